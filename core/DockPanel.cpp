#include "core/DockPanel.h"

#include "core/SizingControlBar.h"

CDockPanel::CDockPanel(int idd) : CDialog(idd, nullptr)
{
}

CDockPanel::~CDockPanel() = default;

bool CDockPanel::CreateInBar(CSizingControlBar* bar)
{
    if (!bar || !Create(bar, true))
        return false;
    // The dock widget's layout keeps its one widget at the size of the bar's client area.
    bar->setWidget(this);
    ShowWindow(SW_SHOW);
    return true;
}
