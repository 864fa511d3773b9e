#include "marking/PenParamBar.h"

#include "marking/DlgPenParam.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/ui/ChildWnd.h"

CPenParamBar::CPenParamBar() : CPenParamBar(nullptr)
{
}

CPenParamBar::CPenParamBar(std::unique_ptr<CDockPanel> panel)
    : CPanelBar(panel ? std::move(panel) : std::make_unique<CDlgPenParam>())
{
}

int CPenParamBar::OnCreate()
{
    const int result = CPanelBar::OnCreate();
    EnableForCurrentUser();
    return result;
}

void CPenParamBar::EnableForCurrentUser()
{
    gf_EnableAllChildWnd(this, gf_HasRight(QUser::WORD_PENPARAM));
    // The title band is the bar's, not the panel's: it stays usable so the bar can be closed.
    if (QWidget* title = titleBarWidget())
        title->setEnabled(true);
}
