#include "marking/MarkBarKeyFilter.h"

#include "marking/MarkBar.h"
#include "platform/fennix/config/Registry.h"

#include <QKeyEvent>

namespace {

// What a key does on the bar.
struct BarKey
{
    int id = 0;           // the command or check box
    bool toggle = false;  // toggles the check box id instead of posting a command
};

BarKey KeyOf(const QKeyEvent* key, const CMarkBar& bar)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up: return {mods == Qt::ControlModifier && bar.TakesAxisKeys() ? int(CMarkBar::IDC_CTRLUP) : 0};
    case Qt::Key_Down: return {mods == Qt::ControlModifier && bar.TakesAxisKeys() ? int(CMarkBar::IDC_CTRLDOWN) : 0};
    case Qt::Key_F1: return {mods == Qt::NoModifier ? int(CMarkBar::IDC_LIGHT) : 0};
    case Qt::Key_F2: return {mods == Qt::NoModifier ? int(CMarkBar::IDC_MARK) : 0};
    case Qt::Key_F3: return {mods == Qt::NoModifier ? int(CMarkBar::IDC_PARAM) : 0};
    case Qt::Key_C: return {(mods & Qt::AltModifier) ? int(CMarkBar::IDC_CONTINUOUS) : 0, true};
    case Qt::Key_S: return {(mods & Qt::AltModifier) ? int(CMarkBar::IDC_SELECTED) : 0, true};
    default: return {};
    }
}

} // namespace

CMarkBarKeyFilter::CMarkBarKeyFilter(CMarkBar* bar) : m_pBar(bar) {}

bool CMarkBarKeyFilter::Acts() const
{
    return m_pBar && gf_GetMarkWnd() == m_pBar && !m_pBar->IsBusy();
}

bool CMarkBarKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const BarKey k = m_pBar ? KeyOf(key, *m_pBar) : BarKey{};
    if (!k.id || !Acts())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so no shortcut (the frame's F2, a dialog's Alt+C) runs as well.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (k.toggle)
            m_pBar->ToggleCheck(k.id);
        else
            m_pBar->PostCommand(k.id);
    }
    return true;
}
