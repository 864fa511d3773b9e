#include "app/ObjectPropertyBar.h"

#include "core/EntityTypeName.h"
#include "platform/fennix/EntityWndList.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/Registry.h"
#include "properties/DlgEntProp.h"

CObjectPropertyBar::CObjectPropertyBar() : CObjectPropertyBar(nullptr)
{
}

CObjectPropertyBar::CObjectPropertyBar(std::unique_ptr<CDockPanel> panel)
    : m_dlgProp(panel ? std::move(panel) : std::make_unique<CDlgEntProp>())
{
}

CObjectPropertyBar::~CObjectPropertyBar()
{
    gf_RemoveEntityWnd(this);
    // The panel goes first, while the bar is whole.
    setWidget(nullptr);
    m_dlgProp->DestroyWindow();
    m_dlgProp.reset();
}

int CObjectPropertyBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    m_dlgProp->CreateInBar(this);
    return 0;
}

void CObjectPropertyBar::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    switch (msg) {
    case WM_ENT_PICKCHANGED:
        OnPickChanged(wParam, lParam);
        break;
    case WM_ENT_LOCKCHANGED:
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
    case WM_ENT_LISTRESET:
    case WM_ENT_UNITCHANGED:
        m_dlgProp->OnEntityMessage(msg, wParam, lParam);
        break;
    default:
        break;
    }
}

void CObjectPropertyBar::OnPickChanged(quintptr wParam, quintptr lParam)
{
    m_dlgProp->OnEntityMessage(WM_ENT_PICKCHANGED, wParam, lParam);
    const CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    if (dm->GetPickCount() == 1)
        setWindowTitle(GetEntityTypeName(dm->GetPickHead()));
    else
        setWindowTitle(gf_Str("ENTPROP", "Object property"));
}
