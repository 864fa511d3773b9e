#include "commands/CmdUngroup.h"

#include "core/CommandFactory.h"
#include "core/ImportProgress.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>

#include <memory>

REGISTER_TOLVEX_COMMAND("UNGROUP", CCmdUngroup)

namespace {

bool IsUngroupable(const CEntity* e)
{
    const int type = e->GetType();
    return type == ENT_GROUP || type == ENT_HATCH || type == ENT_VECTORFILE;
}

// A new group for some of c's children, in the document before a; null when it cannot be
// linked.
CEntity* NewGroupBefore(CEntity* a, int pen, const QString& name)
{
    auto group = std::make_unique<CEntGroup>(name);
    group->SetPen(pen);
    if (!group->UD_AddBefore(a))
        return nullptr;
    return group.release();
}

void FinishGroup(CFennix* dm, CEntity* group)
{
    group->UpdateBox(UPDATEBOX_TREE);
    group->UpdateBox(UPDATEBOX_UP);
    group->m_ptRotCen = group->GetBox().GetCenterPt();
    group->Pick(0);
    dm->PickEntity(group, 1);
}

// Below this share of its picture, a file filled as drawn marks what its picture marks (the two
// follow the same curves within the fill's tolerance).
constexpr double SAME_FILL_SHARE = 0.001;

} // namespace

QString CCmdUngroup::GetColoursDroppedText(const CEntity* e, const std::function<bool(double)>& progress, bool* cancelled)
{
    const auto* file = e->GetType() == ENT_VECTORFILE ? dynamic_cast<const CEntVectorFile*>(e) : nullptr;
    double painted = 0.0, extra = 0.0, missed = 0.0;
    if (!file || !file->CompareDrawnFill(painted, extra, missed, progress, cancelled) || !(painted > 0.0)
        || extra + missed <= SAME_FILL_SHARE * painted)
        return QString();
    const auto share = [painted](double part) { return QString::number(100.0 * part / painted, 'f', 1) + '%'; };
    return gf_Str("UNGROUPCOLOURS", "UnGroup drops the colours of %1: its curves are now filled as drawn, where an outline "
                                    "lying inside an odd number of others cuts a hole, so a hatch of them marks %2 of its "
                                    "picture's area more, where the picture is white, and leaves %3 of it unmarked.")
        .arg(QFileInfo(file->GetFileName()).fileName(), share(extra), share(missed));
}

CCmdUngroup::CCmdUngroup() : CEditCmd(QStringLiteral("UNGROUP")) {}

QString CCmdUngroup::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("UNGROUP"), QStringLiteral("UnGroup"));
}

bool CCmdUngroup::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    if (!CEditCmd::IsEnable(nSubCmd) || !dm)
        return false;
    for (CEntity* e : dm->GetPickList())
        if (IsUngroupable(e))
            return true;
    return false;
}

void CCmdUngroup::MoveOut(CFennix* dm, CEntity* child, CEntity* anchor)
{
    if (child->UD_MoveToBefore(anchor)) {
        child->Pick(0);
        dm->PickEntity(child, 1);
    }
}

void CCmdUngroup::MoveChildrenOut(CFennix* dm, CEntity* c, CEntity* anchor)
{
    for (CEntity* k = c->GetChildHead(); k;) {
        CEntity* next = k->GetNext();
        MoveOut(dm, k, anchor);
        k = next;
    }
}

void CCmdUngroup::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    // A painted file's colours go with it: said once the step is done. Comparing its picture with
    // its curves filled as drawn takes a while for a large file.
    QStringList dropped;
    if (const CFennix* dm = GetDM()) {
        CImportProgress progress(GetSubCmdName(0), gf_Str("UNGROUPCOMPARING", "Comparing the pictures with their curves filled as drawn ..."));
        const auto report = progress.Function();
        const std::vector<CEntity*> picks = dm->GetPickList();
        for (size_t n = 0; n < picks.size(); ++n) {
            bool cancelled = false;
            const QString text = GetColoursDroppedText(
                picks[n], [&](double share) { return report(share < 0 ? share : (double(n) + share) / double(picks.size())); },
                &cancelled);
            if (cancelled)
                return;
            if (!text.isEmpty())
                dropped.append(text);
        }
    }
    DissolvePicks([this](CFennix* dm, CEntity* e) {
        switch (e->GetType()) {
        case ENT_HATCH:
            // The generated fill lines stay as lines of their own, unpicked.
            if (const CEntity* fill = CEntFillGroup::GetFillOf(e)) {
                std::unique_ptr<CEntity> copy(fill->GetTreeCopy());
                if (copy) {
                    copy->Pick(0);
                    if (copy->UD_AddBefore(e))
                        copy.release();
                }
            }
            MoveChildrenOut(dm, e, e);
            e->UD_Delete();
            return true;
        case ENT_GROUP:
        case ENT_VECTORFILE:
            UngroupEntity(e, e);
            e->UD_Delete();
            return true;
        default:
            // Stays as it was, picked.
            return false;
        }
    });
    if (!dropped.isEmpty())
        AfxMessageBox(dropped.join('\n'), MB_OK | MB_ICONINFORMATION);
}

void CCmdUngroup::UngroupEntity(CEntity* c, CEntity* a)
{
    const int type = c->GetType();
    if ((type != ENT_GROUP && type != ENT_VECTORFILE) || !c->GetChildHead())
        return;
    CEntity* only = c->GetChildHead();
    if (c->GetChildCnt() == 1 && only->GetType() == ENT_GROUP) {
        UngroupEntity(only, a);
        only->UD_Delete();
        return;
    }
    if (type == ENT_VECTORFILE && UngroupVectorFile(c, a))
        return;
    if (c->GetChildCnt() <= MAX_LOOSE_CHILDREN) {
        MoveChildrenOut(GetDM(), c, a);
        return;
    }
    SplitIntoGroups(c, a);
}

bool CCmdUngroup::UngroupVectorFile(CEntity* c, CEntity* a)
{
    CFennix* dm = GetDM();
    bool allGroups = true;
    bool pensDiffer = false;
    const int pen = c->GetChildHead()->GetPen();
    for (CEntity* k = c->GetChildHead(); k; k = k->GetNext()) {
        allGroups = allGroups && k->GetType() == ENT_GROUP;
        pensDiffer = pensDiffer || k->GetPen() != pen;
    }
    if (allGroups) {
        // The groups come out unopened, before the file itself.
        for (CEntity* k = c->GetChildHead(); k;) {
            CEntity* next = k->GetNext();
            if (k->UD_MoveToBefore(c))
                dm->PickEntity(k, 1);
            k = next;
        }
        return true;
    }
    if (!pensDiffer)
        return false;
    // One group per pen, in the order the pens first appear.
    while (CEntity* head = c->GetChildHead()) {
        const int groupPen = head->GetPen();
        CEntity* group = NewGroupBefore(a, groupPen, QString::asprintf("Pen%d", groupPen));
        if (!group)
            return true;
        for (CEntity* k = c->GetChildHead(); k;) {
            CEntity* next = k->GetNext();
            if (k->GetPen() == groupPen && k->UD_MoveToChildTail(group))
                k->Pick(0);
            k = next;
        }
        FinishGroup(dm, group);
    }
    return true;
}

void CCmdUngroup::SplitIntoGroups(CEntity* c, CEntity* a)
{
    const int n = c->GetChildCnt();
    const int per = n / 10;
    const int groups = n / per + (n % per ? 1 : 0);
    for (int g = 0; g < groups && c->GetChildHead(); ++g) {
        // A group that would receive nothing never enters the document.
        CEntity* group = NewGroupBefore(a, c->GetPen(), QString());
        if (!group)
            return;
        for (int moved = 0; moved < per + 1 && c->GetChildHead(); ++moved) {
            CEntity* k = c->GetChildHead();
            if (!k->UD_MoveToChildTail(group))
                return;
            k->Pick(0);
        }
        FinishGroup(GetDM(), group);
    }
}
