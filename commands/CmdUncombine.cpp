#include "commands/CmdUncombine.h"

#include "commands/CmdUngroup.h"
#include "core/CommandFactory.h"
#include "platform/fennix/config/Language.h"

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
    DissolvePicks([](CFennix* dm, CEntity* e) {
        if (e->GetType() != ENT_COMBINE)
            return false;
        CCmdUngroup::MoveChildrenOut(dm, e, e);
        e->UD_Delete();
        return true;
    });
}
