#include "commands/EditCmd.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

namespace {

constexpr int WORKMODE_NOEDIT = 2;

} // namespace

CEditCmd::CEditCmd(const QString& name) : CCommand(name, nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

bool CEditCmd::HasEditRight()
{
    return gf_HasRight(QUser::WORD_EDITENTITY);
}

bool CEditCmd::IsNoEditMode()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == WORKMODE_NOEDIT;
}

int CEditCmd::GetDefaultPen()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nDefaultPen : 0;
}

bool CEditCmd::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return HasEditRight() && IsCmdEnable();
}

std::vector<CEntity*> CEditCmd::CopyPicks(const CFennix* dm)
{
    return dm ? dm->GetPickList() : std::vector<CEntity*>();
}

bool CEditCmd::ShareParent(const std::vector<CEntity*>& ents)
{
    for (CEntity* e : ents)
        if (e->GetParent() != ents.front()->GetParent())
            return false;
    return true;
}

void CEditCmd::RedrawView()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (dc && GetCmdMgr())
        GetCmdMgr()->Draw(dc, 0);
}

void CEditCmd::DissolvePicks(const std::function<bool(CFennix* dm, CEntity* e)>& dissolve)
{
    ShowNavWindow();
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0) {
        StopBySelf();
        return;
    }
    const std::vector<CEntity*> picks = CopyPicks(dm);
    {
        CPickScope pickStep(dm);
        CUndoScope step(dm, GetSubCmdName(GetCurSubCmd()));
        dm->ResetPickParam();
        for (CEntity* e : picks)
            if (!dissolve(dm, e))
                dm->PickEntity(e, 1);
        dm->UpdataBoundBox(1);
    }
    RedrawView();
    StopBySelf();
}
