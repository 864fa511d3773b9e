#include "marking/IoMonitor.h"

#include "marking/DlgIoMonitor.h"
#include "platform/fennix/config/Registry.h"

namespace {
CDlgIoMonitor* g_pIoMonitor = nullptr;
}

void ShowIoMonitor(int show)
{
    if (show) {
        if (!g_pIoMonitor) {
            g_pIoMonitor = new CDlgIoMonitor;
            g_pIoMonitor->Create(gf_GetActiveWnd());
        }
        g_pIoMonitor->ShowWindow(SW_SHOW);
        g_pIoMonitor->repaint();
        return;
    }
    if (g_pIoMonitor) {
        CDlgIoMonitor* dlg = g_pIoMonitor;
        g_pIoMonitor = nullptr;
        dlg->DestroyWindow();
        delete dlg;
    }
}

bool IsIoMonitorVisible()
{
    return g_pIoMonitor && g_pIoMonitor->isVisible();
}

void UpdateIoMonitor(unsigned short inputs, unsigned short outputs)
{
    if (g_pIoMonitor)
        g_pIoMonitor->Update(inputs, outputs);
}

CDlgIoMonitor* GetIoMonitor()
{
    return g_pIoMonitor;
}
