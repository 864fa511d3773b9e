#include "marking/PenParamBar.h"

#include "marking/DlgPenParam.h"
#include "platform/fennix/EntityWndList.h"
#include "platform/fennix/QUser.h"
#include "platform/fennix/QUserMgr.h"
#include "platform/ui/ChildWnd.h"

CPenParamBar::CPenParamBar() : CPenParamBar(nullptr)
{
}

CPenParamBar::CPenParamBar(std::unique_ptr<CDockPanel> panel)
    : m_dlgPenParam(panel ? std::move(panel) : std::make_unique<CDlgPenParam>())
{
}

CPenParamBar::~CPenParamBar()
{
    gf_RemoveEntityWnd(this);
    // The panel goes first, while the bar is whole.
    setWidget(nullptr);
    m_dlgPenParam->DestroyWindow();
    m_dlgPenParam.reset();
}

int CPenParamBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    m_dlgPenParam->CreateInBar(this);
    EnableForCurrentUser();
    return 0;
}

void CPenParamBar::EnableForCurrentUser()
{
    gf_EnableAllChildWnd(this, gf_HasRight(QUser::WORD_PENPARAM));
    // The title band is the bar's, not the panel's: it stays usable so the bar can be closed.
    if (QWidget* title = titleBarWidget())
        title->setEnabled(true);
}

void CPenParamBar::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    switch (msg) {
    case WM_ENT_PICKCHANGED:
    case WM_ENT_LOCKCHANGED:
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
    case WM_ENT_LISTRESET:
    case WM_ENT_UNITCHANGED:
        m_dlgPenParam->OnEntityMessage(msg, wParam, lParam);
        break;
    default:
        break;
    }
}
