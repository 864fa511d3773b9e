#include "commands/CmdUncombine.h"

#include "commands/CmdUngroup.h"
#include "core/CommandFactory.h"
#include "platform/fennix/Language.h"

REGISTER_TOLVEX_COMMAND("UNCOMBINE", CCmdUncombine)

CCmdUncombine::CCmdUncombine() : CEditCmd(QStringLiteral("UNCOMBINE")) {}

QString CCmdUncombine::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("UNCOMBINE"), QStringLiteral("Uncombine"));
}

bool CCmdUncombine::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    if (!CEditCmd::IsEnable(nSubCmd) || !dm)
        return false;
    for (CEntity* e : dm->GetPickList())
        if (e->GetType() == ENT_COMBINE)
            return true;
    return false;
}

void CCmdUncombine::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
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
        for (CEntity* e : picks) {
            if (e->GetType() != ENT_COMBINE) {
                dm->PickEntity(e, 1);
                continue;
            }
            for (CEntity* c = e->GetChildHead(); c;) {
                CEntity* next = c->GetNext();
                CCmdUngroup::MoveOut(dm, c, e);
                c = next;
            }
            e->UD_Delete();
        }
        dm->UpdataBoundBox(1);
    }
    RedrawView();
    StopBySelf();
}
