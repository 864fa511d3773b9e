#include "commands/CmdAlign.h"

#include "commands/DlgDistribution.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"
#include "core/CommandFactory.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/Matrix2d.h"

#include <memory>

REGISTER_TOLVEX_COMMAND("ALIGN", CCmdAlign)

namespace {

QString AlignName() { return gf_Str(QStringLiteral("ALIGN"), QStringLiteral("Align")); }
QString DistributionName() { return gf_Str(QStringLiteral("DISTRIBUTION"), QStringLiteral("Distribution")); }

// The sort key of a box in one direction of the distribution.
double HorzKey(int mode, const Box2d& b)
{
    switch (mode) {
    case CCmdAlign::DIST_EDGE1: return b.x1;
    case CCmdAlign::DIST_EDGE2: return b.x2;
    default: return b.GetCenterPt().x;
    }
}

double VertKey(int mode, const Box2d& b)
{
    switch (mode) {
    case CCmdAlign::DIST_EDGE1: return b.y2;
    case CCmdAlign::DIST_EDGE2: return b.y1;
    default: return b.GetCenterPt().y;
    }
}

// Positions in pick order, sorted by key with the exchange sort that fixes the order of equal
// keys; mode 0 keeps pick order.
std::vector<int> SortedOrder(int mode, const std::vector<double>& keys)
{
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (mode == CCmdAlign::DIST_NONE)
        return order;
    for (size_t i = 0; i + 1 < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j)
            if (keys[size_t(order[i])] > keys[size_t(order[j])])
                std::swap(order[i], order[j]);
    return order;
}

// One direction of a box.
struct Span { double lo, hi; };

// One direction of the distribution: the move of each entry. edge1IsHi: mode 1 lines up the high
// ends and mode 4 the low ends (vertically, top edges come first).
std::vector<double> DistributeSpans(int mode, const std::vector<Span>& spans, const std::vector<double>& keys,
                                    bool edge1IsHi)
{
    const size_t n = spans.size();
    std::vector<double> moves(n, 0.0);
    if (mode == CCmdAlign::DIST_NONE || n < 3)
        return moves;
    const std::vector<int> order = SortedOrder(mode, keys);
    std::vector<size_t> place(n);
    for (size_t p = 0; p < n; ++p)
        place[size_t(order[p])] = p;
    const Span& first = spans[size_t(order.front())];
    const Span& last = spans[size_t(order.back())];
    const double steps = double(n - 1);
    // sizeBefore[p]: the summed sizes of the sorted entries 1 to p - 1.
    std::vector<double> sizeBefore(n, 0.0);
    for (size_t p = 2; p < n; ++p) {
        const Span& s = spans[size_t(order[p - 1])];
        sizeBefore[p] = sizeBefore[p - 1] + (s.hi - s.lo);
    }
    const double inner = sizeBefore[n - 1];
    const double gap = (last.lo - first.hi - inner) / steps;
    for (size_t i = 0; i < n; ++i) {
        const Span& c = spans[i];
        const double p = double(place[i]);
        const auto even = [&](double a0, double al, double own) { return a0 + p * (al - a0) / steps - own; };
        switch (mode) {
        case CCmdAlign::DIST_EDGE1:
            moves[i] = edge1IsHi ? even(first.hi, last.hi, c.hi) : even(first.lo, last.lo, c.lo);
            break;
        case CCmdAlign::DIST_CENTRE:
            moves[i] = even((first.lo + first.hi) / 2, (last.lo + last.hi) / 2, (c.lo + c.hi) / 2);
            break;
        case CCmdAlign::DIST_SPACE:
            // The outermost entries are left alone.
            if (place[i] > 0 && place[i] + 1 < n)
                moves[i] = p * gap + first.hi + sizeBefore[place[i]] - c.lo;
            break;
        case CCmdAlign::DIST_EDGE2:
            moves[i] = edge1IsHi ? even(first.lo, last.lo, c.lo) : even(first.hi, last.hi, c.hi);
            break;
        default: break;
        }
    }
    return moves;
}

} // namespace

CCmdAlign::CCmdAlign() : CCommand(QStringLiteral("ALIGN"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

QString CCmdAlign::GetSubCmdName(int nSubCmd) const
{
    return nSubCmd == SUB_DISTRIBUTE ? DistributionName() : AlignName();
}

bool CCmdAlign::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    const int need = nSubCmd == SUB_DISTRIBUTE ? 3 : 2;
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable() && dm && dm->GetPickCount() >= need;
}

void CCmdAlign::Run(int nSubCmd, quintptr dwValue)
{
    CCommand::Run(nSubCmd, dwValue);
    CFennix* dm = GetDM();
    if (dm && dm->GetPickCount() > 0) {
        if (nSubCmd == SUB_DISTRIBUTE)
            Distribute();
        else
            Align(nSubCmd);
    }
    StopBySelf();
}

Pt2d CCmdAlign::AlignOffset(int nSubCmd, const Box2d& ref, const Box2d& own)
{
    const Pt2d rc = ref.GetCenterPt();
    const Pt2d oc = own.GetCenterPt();
    switch (nSubCmd) {
    case SUB_LEFT: return Pt2d(ref.x1 - own.x1, 0);
    case SUB_RIGHT: return Pt2d(ref.x2 - own.x2, 0);
    case SUB_VCENTER: return Pt2d(rc.x - oc.x, 0);
    case SUB_TOP: return Pt2d(0, ref.y2 - own.y2);
    case SUB_BOTTOM: return Pt2d(0, ref.y1 - own.y1);
    case SUB_HCENTER: return Pt2d(0, rc.y - oc.y);
    case SUB_CENTER: return rc - oc;
    default: return Pt2d(0, 0);
    }
}

std::vector<Pt2d> CCmdAlign::DistributeOffsets(int nHorzMode, int nVertMode, const std::vector<Box2d>& boxes)
{
    std::vector<Span> xs, ys;
    std::vector<double> hKeys, vKeys;
    for (const Box2d& b : boxes) {
        xs.push_back({b.x1, b.x2});
        ys.push_back({b.y1, b.y2});
        hKeys.push_back(HorzKey(nHorzMode, b));
        vKeys.push_back(VertKey(nVertMode, b));
    }
    // Vertically the first mode lines up the top edges (the high end of a span).
    const std::vector<double> dx = DistributeSpans(nHorzMode, xs, hKeys, false);
    const std::vector<double> dy = DistributeSpans(nVertMode, ys, vKeys, true);
    std::vector<Pt2d> moves(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        moves[i] = Pt2d(dx[i], dy[i]);
    return moves;
}

void CCmdAlign::Align(int nSubCmd)
{
    CFennix* dm = GetDM();
    const Box2d ref = dm->GetPickTail()->GetArrayBox();
    std::vector<Pt2d> offsets;
    for (const CEntity* e : dm->GetPickList())
        offsets.push_back(AlignOffset(nSubCmd, ref, e->GetBox()));
    MovePicked(AlignName(), offsets);
}

void CCmdAlign::Distribute()
{
    CFennix* dm = GetDM();
    if (dm->GetPickCount() < 3)
        return;
    CDlgDistribution dlg(m_settings);
    if (dlg.DoModal() != IDOK)
        return;
    m_settings = dlg.GetSettings();
    if (m_settings.nHorzMode == DIST_NONE && m_settings.nVertMode == DIST_NONE)
        return;
    std::vector<Box2d> boxes;
    for (const CEntity* e : dm->GetPickList())
        boxes.push_back(e->GetArrayBox());
    MovePicked(DistributionName(), DistributeOffsets(m_settings.nHorzMode, m_settings.nVertMode, boxes));
}

void CCmdAlign::MovePicked(const QString& stepName, const std::vector<Pt2d>& offsets)
{
    CFennix* dm = GetDM();
    const std::vector<CEntity*> picked = dm->GetPickList();
    {
        CUndoScope step(dm, stepName);
        dm->ResetPickParam();
        CPickScope picks(dm);
        for (size_t i = 0; i < picked.size(); ++i) {
            CEntity* e = picked[i];
            std::unique_ptr<CEntity> copy(e->GetTreeCopy());
            if (!copy)
                continue;
            const Pt2d d = offsets[i];
            if (d.x != 0 || d.y != 0)
                copy->Transform(CMatrix2d().Move(d.x, d.y), TRANS_MOVE);
            copy->UpdateBox(UPDATEBOX_SELF);
            if (!e->UD_Replace(copy.get()))
                continue;
            CEntity* c = copy.release();   // the document holds it now
            c->Pick(0);
            dm->PickEntity(c, 1);
        }
        dm->UpdataBoundBox(0);
        dm->UpdatePickBox();
    }
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
}
