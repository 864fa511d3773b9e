#include "app/ObjectPropertyBar.h"

#include "core/EntityTypeName.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgEntProp.h"

CObjectPropertyBar::CObjectPropertyBar() : CObjectPropertyBar(nullptr)
{
}

CObjectPropertyBar::CObjectPropertyBar(std::unique_ptr<CDockPanel> panel)
    : CPanelBar(panel ? std::move(panel) : std::make_unique<CDlgEntProp>())
{
}

void CObjectPropertyBar::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    CPanelBar::OnEntityMessage(msg, wParam, lParam);
    if (msg != WM_ENT_PICKCHANGED)
        return;
    const CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    if (dm->GetPickCount() == 1)
        setWindowTitle(GetEntityTypeName(dm->GetPickHead()));
    else
        setWindowTitle(gf_Str("ENTPROP", "Object property"));
}
