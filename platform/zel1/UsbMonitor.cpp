#include "platform/zel1/UsbMonitor.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <deque>

namespace {

struct Monitor
{
    QMutex lock;
    QPointer<QObject> window;
    CZelUsbReceiver* receiver = nullptr;
    std::deque<int> arrived;
    quint64 generation = 0;   // bumped on init and close, so stale notices are dropped
};

Monitor& GetMonitor()
{
    static Monitor m;
    return m;
}

// Points the monitor at window (null: none) and forgets what was pending for the last one.
void Attach(QObject* window, CZelUsbReceiver* receiver)
{
    Monitor& m = GetMonitor();
    QMutexLocker hold(&m.lock);
    m.window = window;
    m.receiver = receiver;
    m.arrived.clear();
    ++m.generation;
}

} // namespace

int gf_InitUsbMonitor(QObject* window)
{
    CZelUsbReceiver* r = dynamic_cast<CZelUsbReceiver*>(window);
    if (!r)
        return 0;
    Attach(window, r);
    return 1;
}

int gf_UsbMonitorGetNewDevice()
{
    Monitor& m = GetMonitor();
    QMutexLocker hold(&m.lock);
    if (m.arrived.empty())
        return -1;
    const int index = m.arrived.front();
    m.arrived.pop_front();
    return index;
}

void gf_CloseUsbMonitor()
{
    Attach(nullptr, nullptr);
}

int gf_UsbMonitorNotify(bool arrived, int index)
{
    if (index < 0 || index >= ZEL_MAX_BOARDS)
        return 0;
    Monitor& m = GetMonitor();
    QMutexLocker hold(&m.lock);
    if (!m.window || !m.receiver)
        return 0;
    if (arrived)
        m.arrived.push_back(index);
    const quint64 gen = m.generation;
    const int msg = arrived ? WM_ZEL_ARRIVED : WM_ZEL_REMOVED;
    // The window itself is the context: a notice for a deleted window is dropped by Qt.
    QMetaObject::invokeMethod(
        m.window.data(),
        [gen, msg, index]() {
            Monitor& mon = GetMonitor();
            CZelUsbReceiver* r = nullptr;
            {
                QMutexLocker hold2(&mon.lock);
                if (mon.generation != gen || !mon.window)
                    return;
                r = mon.receiver;
            }
            r->OnZelUsbMessage(msg, index);
        },
        Qt::QueuedConnection);
    return 1;
}
