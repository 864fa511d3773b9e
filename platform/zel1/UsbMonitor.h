#pragma once

// Hot-plug notices of marking boards. The board library (the simulated board on these machines)
// reports a plug or unplug with gf_UsbMonitorNotify; the monitor posts WM_ZEL_ARRIVED or
// WM_ZEL_REMOVED to the registered window as a queued call, and keeps the index of each
// arrived board for gf_UsbMonitorGetNewDevice.

#include <QtGlobal>

class QObject;

constexpr int WM_ZEL_REMOVED = 0x5f4;
constexpr int WM_ZEL_ARRIVED = 0x5f5;
constexpr int ZEL_MAX_BOARDS = 8;

// Implemented by the window that follows the boards (a QObject as well).
class CZelUsbReceiver
{
public:
    virtual ~CZelUsbReceiver() = default;
    // msg WM_ZEL_ARRIVED or WM_ZEL_REMOVED; index of the board (0..7).
    virtual void OnZelUsbMessage(int msg, int index) = 0;
};

// window: a QObject that implements CZelUsbReceiver; 0 when it is not one. A second call
// replaces the window.
int gf_InitUsbMonitor(QObject* window);
// Index 0..7 of the oldest arrived board not asked for yet, else -1.
int gf_UsbMonitorGetNewDevice();
// Stops posting, forgets the window, the pending boards and notices not yet delivered.
void gf_CloseUsbMonitor();
// Called by the board library. Non-zero when a notice was posted (a monitor runs and the
// index is 0..7).
int gf_UsbMonitorNotify(bool arrived, int index);
