#include "commands/CmdDrawSpiral.h"

#include "commands/DlgSpiral.h"
#include "core/CommandFactory.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"

#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("DRAWSPIRAL", CCmdDrawSpiral)

CCmdDrawSpiral::CCmdDrawSpiral() : CDrawCmd(QStringLiteral("DRAWSPIRAL"), 0)
{
}

QString CCmdDrawSpiral::GetSubCmdName(int) const
{
    return gf_Str("SPIRAL", "Spiral");
}

void CCmdDrawSpiral::ShowPromptMsg()
{
    ShowTip(QString());
}

void CCmdDrawSpiral::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    if (const CTolvexCfg* cfg = gf_GetCfg())
        m_spiralParam = cfg->m_spiralParam;
    CDlgSpiral dlg(nullptr);
    dlg.m_spiralParam = m_spiralParam;
    if (dlg.DoModal() == IDOK) {
        m_spiralParam = dlg.m_spiralParam;
        CreateSpiral();
    }
    ShowPromptMsg();
    StopBySelf();
}

void CCmdDrawSpiral::CreateSpiral()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() < 1) {
        AfxMessageBox(gf_Str("SPIRALPROMPTSTR", "Please select entity first!"), MB_OK);
        return;
    }
    std::vector<tagPickItem> items(size_t(dm->GetPickCount()));
    const int n = dm->CopyPickList(items.data(), int(items.size()));
    Box2d redraw = dm->GetArrayBox();
    dm->BeginUndo(GetSubCmdName(m_nCurSubCmd));
    dm->ResetPickParam();
    dm->BeginPick();
    auto spiral = std::make_unique<CEntSpiralHatchGroup>(m_spiralParam);
    // The group joins the document first, so moving the picks into it are recorded moves of the
    // same step.
    if (spiral->UD_AddToChildTail(dm)) {
        CEntSpiralHatchGroup* placed = spiral.release();
        for (int k = 0; k < n; ++k)
            if (CEntity* ent = items[size_t(k)].m_pEnt)
                ent->UD_MoveToChildTail(placed);
        placed->ReSpiralHatchFill(CEntFillGroup::FillTol());
        placed->UpdateBox(UPDATEBOX_UP);
        dm->PickEntity(placed, 1);
        redraw += placed->GetArrayBox();
    }
    dm->EndPick();
    dm->EndUndo();
    redraw += dm->GetArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(redraw);
}
