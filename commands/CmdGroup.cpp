#include "commands/CmdGroup.h"

#include "core/CommandFactory.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/config/Language.h"

#include <memory>

REGISTER_TOLVEX_COMMAND("GROUP", CCmdGroup)

CCmdGroup::CCmdGroup() : CEditCmd(QStringLiteral("GROUP")) {}

QString CCmdGroup::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("GROUP"), QStringLiteral("Group"));
}

bool CCmdGroup::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    return CEditCmd::IsEnable(nSubCmd) && dm && dm->GetPickCount() > 1;
}

void CCmdGroup::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    ShowNavWindow();
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() < 2) {
        StopBySelf();
        return;
    }
    // Document order; picks inside containers stay where they are.
    std::vector<CEntity*> members;
    for (CEntity* e = dm->GetChildHead(); e && int(members.size()) < dm->GetPickCount(); e = e->GetNext())
        if (e->IsPicked())
            members.push_back(e);
    {
        CPickScope picks(dm);
        CUndoScope step(dm, GetSubCmdName(GetCurSubCmd()));
        dm->ResetPickParam();
        if (!members.empty()) {
            CEntity* anchor = members.front()->GetPrev();
            auto group = std::make_unique<CEntGroup>();
            int pen = members.front()->GetPen();
            for (CEntity* e : members)
                if (e->GetPen() != pen)
                    pen = -1;
            group->SetPen(pen >= 0 ? pen : GetDefaultPen());
            // In the document first: the members move from one place of it to another.
            const int added = anchor ? group->UD_AddAfter(anchor) : group->UD_AddToChildHead(dm);
            if (added) {
                CEntity* g = group.release();
                for (CEntity* e : members)
                    e->UD_MoveToChildTail(g);
                g->UpdateBox(UPDATEBOX_TREE);
                g->UpdateBox(UPDATEBOX_UP);
                g->m_ptRotCen = g->GetBox().GetCenterPt();
                dm->PickEntity(g, 1);
            }
        }
    }
    RedrawView();
    StopBySelf();
}
