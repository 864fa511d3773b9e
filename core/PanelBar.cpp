#include "core/PanelBar.h"

#include "platform/fennix/model/EntityWndList.h"

CPanelBar::CPanelBar(std::unique_ptr<CDockPanel> panel) : m_pPanel(std::move(panel))
{
}

CPanelBar::~CPanelBar()
{
    gf_RemoveEntityWnd(this);
    // The panel goes first, while the bar is whole.
    setWidget(nullptr);
    m_pPanel->DestroyWindow();
    m_pPanel.reset();
}

int CPanelBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    m_pPanel->CreateInBar(this);
    return 0;
}

QSize CPanelBar::WholeContentSize() const
{
    return m_pPanel->WholeSize();
}

void CPanelBar::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    switch (msg) {
    case WM_ENT_PICKCHANGED:
    case WM_ENT_LOCKCHANGED:
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
    case WM_ENT_LISTRESET:
    case WM_ENT_UNITCHANGED:
        m_pPanel->OnEntityMessage(msg, wParam, lParam);
        break;
    default:
        break;
    }
}
