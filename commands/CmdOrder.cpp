#include "commands/CmdOrder.h"

#include "core/CommandFactory.h"
#include "platform/fennix/config/Language.h"

REGISTER_TOLVEX_COMMAND("ORDER", CCmdOrder)

CCmdOrder::CCmdOrder() : CEditCmd(QStringLiteral("ORDER")) {}

QString CCmdOrder::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("ORDER"), QStringLiteral("Order"));
}

bool CCmdOrder::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    return CEditCmd::IsEnable(nSubCmd) && !IsNoEditMode() && dm && dm->GetPickCount() > 0;
}

void CCmdOrder::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    CFennix* dm = GetDM();
    const std::vector<CEntity*> picks = CopyPicks(dm);
    if (picks.empty() || !ShareParent(picks)) {
        StopBySelf();
        return;
    }
    CEntity* p0 = picks.front();
    CEntity* parent = p0->GetParent();
    {
        CPickScope pickStep(dm);
        CUndoScope step(dm, gf_Str(QStringLiteral("CHANGEORDER"), QStringLiteral("Change Order")));
        switch (nSubCmd) {
        case ORDER_PREV: {
            CEntity* before = p0->GetPrev();
            while (before && before->IsPicked())
                before = before->GetPrev();
            if (before)
                p0->UD_MoveToBefore(before);
            break;
        }
        case ORDER_NEXT: {
            CEntity* after = picks.back()->GetNext();
            while (after && after->IsPicked())
                after = after->GetNext();
            if (after)
                p0->UD_MoveToAfter(after);
            break;
        }
        case ORDER_TOP:
            if (parent->GetChildHead() != p0)
                p0->UD_MoveToBefore(parent->GetChildHead());
            break;
        case ORDER_BOTTOM:
            if (parent->GetChildTail() != p0)
                p0->UD_MoveToAfter(parent->GetChildTail());
            break;
        default:
            break;
        }
        for (size_t i = 1; i < picks.size(); ++i)
            picks[i]->UD_MoveToAfter(picks[i - 1]);
    }
    RedrawView();
    StopBySelf();
}
