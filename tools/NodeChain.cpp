#include "tools/NodeChain.h"

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Single-precision thresholds, widened as the stored values were made with.
const double kMinTol = static_cast<double>(0.001f);
const double kMinCircleNodeRadius = static_cast<double>(0.01f);
const double kMinCircleSegRadius = static_cast<double>(0.001f);
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Rebuilt neighbours closer than this need no connecting section.
constexpr double kGapTol = 0.0001;

bool Picked(const CSectObject* s, int k)
{
    return (s->GetNodeFlag(k) & NODE_PICKED) != 0;
}

bool SharesEnds(const CSectObject* s)
{
    const int t = s->GetType();
    return t == SECT_ARC || t == SECT_POLYLINE || t == SECT_BEZIER;
}

Pt2d* BezPts(CSectObject* s)
{
    return static_cast<CSectBezier2d*>(s)->GetPtArray();
}

int ScaledFlagKind(unsigned char f)
{
    if (f & NODE_SYMMETRY)
        return NODE_SYMMETRY;
    if (f & NODE_SMOOTH)
        return NODE_SMOOTH;
    return 0;
}

// The partner handle of a smooth or symmetric node, opposite the moved one: v is the direction
// from the moved handle through the node.
Pt2d Partner(const Pt2d& node, const Pt2d& v, const Pt2d& partner, int kind)
{
    if (kind == NODE_SYMMETRY)
        return node + v;
    Pt2d u = v;
    if (!u.Normalize())
        return partner;
    return node + u * partner.Distance(node);
}

template <class F>
void ForEachChain(CEntity* e, F&& f)
{
    if (!e)
        return;
    if (CSectChain* c = CNodeChain::EditChain(e)) {
        f(e, *c);
        return;
    }
    if ((e->GetType() & 0xFFFF) == ENT_COMBINE)
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            ForEachChain(c, f);
}

} // namespace

// ---------------------------------------------------------------- entities

bool CNodeChain::IsNodeEditable(const CEntity* e)
{
    if (!e)
        return false;
    const int t = e->GetType() & 0xFFFF;
    return (t >= ENT_CURVE && t <= ENT_POLYGON) || t == ENT_COMBINE || t == ENT_PATHTEXT;
}

bool CNodeChain::IsShape(const CEntity* e)
{
    const int t = e ? e->GetType() & 0xFFFF : 0;
    return t >= ENT_RECT && t <= ENT_POLYGON;
}

CSectChain* CNodeChain::EditChain(CEntity* e)
{
    const int t = e ? e->GetType() & 0xFFFF : 0;
    return t == ENT_CURVE || t == ENT_PATHTEXT ? e->GetNodeChain() : nullptr;
}

bool CNodeChain::IsClosedEntity(CEntity* e)
{
    const int t = e ? e->GetType() & 0xFFFF : 0;
    if (t == ENT_CIRCLE || t == ENT_ELLIPSE)
        return true;
    const CSectChain* c = EditChain(e);
    return c && c->IsClosed();
}

bool CNodeChain::HasOpenChain(CEntity* e)
{
    bool open = false;
    ForEachChain(e, [&](CEntity*, CSectChain& c) { open = open || !c.IsClosed(); });
    return open;
}

// ---------------------------------------------------------------- walks

CSectObject* CNodeChain::PrevSect(CSectObject* s, bool closed)
{
    if (!s)
        return nullptr;
    if (s->GetPrev())
        return s->GetPrev();
    return closed ? s->GetTail() : nullptr;
}

CSectObject* CNodeChain::NextSect(CSectObject* s, bool closed)
{
    if (!s)
        return nullptr;
    if (s->GetNext())
        return s->GetNext();
    return closed ? s->GetHead() : nullptr;
}

CSectObject* CNodeChain::GetPrevBezier(CSectObject* s, bool closed)
{
    CSectObject* p = PrevSect(s, closed);
    return p && p->GetType() == SECT_BEZIER ? p : nullptr;
}

CSectObject* CNodeChain::GetNextBezier(CSectObject* s, bool closed)
{
    CSectObject* n = NextSect(s, closed);
    return n && n->GetType() == SECT_BEZIER ? n : nullptr;
}

NodeSegRef CNodeChain::GetPrevSeg(CSectObject* s, int seg, bool closed)
{
    if (!s || seg < 0 || seg >= s->GetSegCount())
        return {};
    NodeSegRef r;
    if (seg > 0) {
        r = {s, seg - 1};
    } else {
        CSectObject* p = PrevSect(s, closed);
        if (!p || p->GetSegCount() <= 0)
            return {};
        r = {p, p->GetSegCount() - 1};
        if (p == s && r.seg == seg)
            return {};
    }
    if (s->GetType() == SECT_BEZIER && r.sect->GetType() != SECT_BEZIER)
        return {};
    return r;
}

NodeSegRef CNodeChain::GetNextSeg(CSectObject* s, int seg, bool closed)
{
    if (!s || seg < 0 || seg >= s->GetSegCount())
        return {};
    NodeSegRef r;
    if (seg + 1 < s->GetSegCount()) {
        r = {s, seg + 1};
    } else {
        CSectObject* n = NextSect(s, closed);
        if (!n || n->GetSegCount() <= 0)
            return {};
        r = {n, 0};
        if (n == s && seg == 0)
            return {};
    }
    if (s->GetType() == SECT_BEZIER && r.sect->GetType() != SECT_BEZIER)
        return {};
    return r;
}

void CNodeChain::SetNodePick(CSectObject* s, int k, bool closed, bool picked)
{
    if (!s || k < 0 || k >= s->GetNodeCount())
        return;
    if (SharesEnds(s)) {
        if (k == 0)
            if (CSectObject* p = PrevSect(s, closed))
                p->SetNodePickFlag(p->GetNodeCount() - 1, picked);
        if (k + 1 == s->GetNodeCount())
            if (CSectObject* n = NextSect(s, closed))
                n->SetNodePickFlag(0, picked);
    }
    s->SetNodePickFlag(k, picked);
}

NodeCtrlSegs CNodeChain::FindControlSegments(CSectObject* s, int k, bool closed)
{
    NodeCtrlSegs c;
    if (!s || k < 0 || k >= s->GetNodeCount())
        return c;
    const int n = s->GetNodeCount();
    const auto incomingFromPrev = [&] {
        if (CSectObject* p = GetPrevBezier(s, closed))
            c.in = {p, p->GetSegCount() - 1};
    };
    const auto outgoingToNext = [&] {
        if (CSectObject* q = GetNextBezier(s, closed))
            c.out = {q, 0};
    };
    switch (s->GetType()) {
    case SECT_ARC:
        if (k == 0)
            incomingFromPrev();
        else
            outgoingToNext();
        break;
    case SECT_POLYLINE:
        if (k == 0)
            incomingFromPrev();
        else if (k + 1 == n)
            outgoingToNext();
        break;
    case SECT_BEZIER:
        if (k > 0 && k + 1 < n) {
            c.in = {s, k - 1};
            c.out = {s, k};
        } else if (k > 0) {
            c.in = {s, s->GetSegCount() - 1};
            outgoingToNext();
            if (c.out.sect == s && s->GetSegCount() == 1)
                c.out = {};
        } else {
            c.out = {s, 0};
            incomingFromPrev();
            if (c.in.sect == s && c.in.seg == 0)
                c.in = {};
        }
        break;
    default: break;
    }
    return c;
}

// ---------------------------------------------------------------- counts and statistics

int CNodeChain::CountPickedForMove(const CSectChain& chain)
{
    int n = 0;
    const bool open = !chain.IsClosed();
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        const int t = s->GetType();
        if (t == SECT_POINT || t == SECT_CIRCLE) {
            n += Picked(s, 0) ? 1 : 0;
        } else if (SharesEnds(s)) {
            const int nodes = s->GetNodeCount();
            for (int k = 0; k + 1 < nodes; ++k)
                n += Picked(s, k) ? 1 : 0;
            if (!s->GetNext() && open && nodes > 0)
                n += Picked(s, nodes - 1) ? 1 : 0;
        }
    }
    return n;
}

int CNodeChain::CountPicked(CEntity* e, CSectObject** lastSect, int* lastNode, CEntity** lastEnt)
{
    int n = 0;
    const auto found = [&](CEntity* owner, CSectObject* s, int k) {
        ++n;
        if (lastSect)
            *lastSect = s;
        if (lastNode)
            *lastNode = k;
        if (lastEnt)
            *lastEnt = owner;
    };
    const auto walk = [&](CEntity* owner, CSectChain& chain) {
        const bool open = !chain.IsClosed();
        for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
            const int t = s->GetType();
            const int nodes = s->GetNodeCount();
            if (t == SECT_POINT) {
                if (Picked(s, 0))
                    found(owner, s, 0);
            } else if (t == SECT_CIRCLE || t == SECT_ELLIPSE) {
                for (int k = 0; k < nodes; ++k)
                    if (Picked(s, k))
                        found(owner, s, k);
            } else if (SharesEnds(s)) {
                for (int k = 0; k + 1 < nodes; ++k)
                    if (Picked(s, k))
                        found(owner, s, k);
                if (!s->GetNext() && open && nodes > 0 && Picked(s, nodes - 1))
                    found(owner, s, nodes - 1);
            }
        }
    };
    if (CSectChain* c = EditChain(e))
        walk(e, *c);
    else if (e && (e->GetType() & 0xFFFF) == ENT_COMBINE)
        ForEachChain(e, walk);
    else if (e && e->GetNodeChain() && (e->GetType() & 0xFFFF) == ENT_POINT)
        walk(e, *e->GetNodeChain());
    return n;
}

void CNodeChain::AddChainStats(const CSectChain& chain, NodeSelStats& st)
{
    st.picked += chain.GetNodePickCount();
    const bool closed = chain.IsClosed();
    CSectObject* head = chain.GetSectHead();
    CSectObject* tail = chain.GetSectTail();
    if (!head)
        return;
    if (!closed) {
        st.openHead += head->GetNodeCount() > 0 && Picked(head, 0) ? 1 : 0;
        st.openTail += tail->GetNodeCount() > 0 && Picked(tail, tail->GetNodeCount() - 1) ? 1 : 0;
    }
    for (CSectObject* s = head; s; s = s->GetNext()) {
        const bool chainStart = !closed && s == head;
        switch (s->GetType()) {
        case SECT_POLYLINE:
            if (s->GetNodeCount() > 0 && Picked(s, 0)) {
                ++st.polyPicked;
                if (!chainStart && s->GetPrev() && s->GetPrev()->GetType() != SECT_POLYLINE)
                    ++st.toSmooth;
            }
            for (int k = 1; k < s->GetSegCount(); ++k)
                st.polyPicked += Picked(s, k) ? 1 : 0;
            break;
        case SECT_ARC:
            if (Picked(s, 0)) {
                ++st.arcStarts;
                if (!chainStart)
                    ++st.toSmooth;
            }
            break;
        case SECT_CIRCLE:
            if (Picked(s, 0)) {
                ++st.picked;
                ++st.circlePicked;
            }
            break;
        case SECT_BEZIER:
            for (int k = 0; k < s->GetSegCount(); ++k) {
                if (!Picked(s, k))
                    continue;
                ++st.bezPicked;
                if (chainStart && k == 0)
                    continue;
                switch (ScaledFlagKind(s->GetNodeFlag(k))) {
                case 0: ++st.toSmooth; ++st.toSymmetric; break;
                case NODE_SMOOTH: ++st.toSharp; ++st.toSymmetric; break;
                default: ++st.toSharp; ++st.toSmooth; break;
                }
            }
            break;
        default: break;
        }
    }
    if (closed && head->GetType() == SECT_POLYLINE
        && (tail->GetType() == SECT_ARC || tail->GetType() == SECT_BEZIER) && head->GetNodeCount() > 0
        && Picked(head, 0))
        ++st.toSmooth;
}

NodeSelStats CNodeChain::GetSelStats(CEntity* e, const CSectObject* segSect)
{
    NodeSelStats st;
    if (!e)
        return st;
    switch (segSect ? segSect->GetType() : 0) {
    case SECT_POLYLINE: st.segKind = 1; break;
    case SECT_ARC: st.segKind = 2; break;
    case SECT_BEZIER: st.segKind = 3; break;
    case SECT_CIRCLE: st.segKind = 4; break;
    default: break;
    }
    ForEachChain(e, [&](CEntity*, CSectChain& c) { AddChainStats(c, st); });
    return st;
}

int CNodeChain::ComputeMask(CEntity* e, const CSectObject* segSect)
{
    if (!e)
        return 0;
    const NodeSelStats st = GetSelStats(e, segSect);
    const int type = e->GetType() & 0xFFFF;
    int mask = NODEBIT_DIRECTION;
    if (HasOpenChain(e))
        mask |= NODEBIT_CLOSE;
    const auto common = [&] {
        if (st.picked > 0)
            mask |= NODEBIT_DELETE;
        if (st.picked > 1)
            mask |= NODEBIT_ALIGN;
        if (st.picked > 2)
            mask |= NODEBIT_MANY;
        if (st.openHead + st.openTail == 2)
            mask |= NODEBIT_UNITE;
        if (st.toSharp > 0)
            mask |= NODEBIT_TOSHARP;
        if (st.toSmooth > 0)
            mask |= NODEBIT_TOSMOOTH;
        if (st.toSymmetric > 0)
            mask |= NODEBIT_TOSYMMETRY;
        if (st.segKind != 0)
            mask |= NODEBIT_ADD;
    };
    const bool toLine = st.arcStarts || st.bezPicked || st.segKind == 2 || st.segKind == 3;
    const bool toArc = st.polyPicked || st.bezPicked || st.segKind == 1 || st.segKind == 3;
    const bool toBezier = st.polyPicked || st.arcStarts || st.segKind == 1 || st.segKind == 2;
    switch (type) {
    case ENT_CURVE:
    case ENT_COMBINE:
        common();
        if (st.picked - st.openHead - st.openTail > 0)
            mask |= NODEBIT_SEPARATE;
        if (type == ENT_COMBINE && !st.polyPicked && !st.bezPicked && st.picked == st.circlePicked)
            mask &= ~NODEBIT_SEPARATE;
        if (segSect) {
            mask |= toLine ? NODEBIT_TOLINE : 0;
            mask |= toArc ? NODEBIT_TOARC : 0;
            mask |= toBezier ? NODEBIT_TOBEZIER : 0;
        }
        if (segSect && segSect->GetType() == SECT_CIRCLE)
            mask &= ~NODEBIT_ADD;
        break;
    case ENT_PATHTEXT: {
        common();
        const bool closed = IsClosedEntity(e);
        if (closed && (st.picked == 1 || st.segKind != 0))
            mask |= NODEBIT_SEPARATE;
        mask |= toLine ? NODEBIT_TOLINE : 0;
        mask |= toArc ? NODEBIT_TOARC : 0;
        mask |= toBezier ? NODEBIT_TOBEZIER : 0;
        break;
    }
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON: mask = 0; break;
    default: break;
    }
    return mask;
}

// ---------------------------------------------------------------- box picking

void CNodeChain::BoxPickNodes(CEntity* e, const Box2d& box, int mode, double tol)
{
    if (!(tol >= kMinTol))
        tol = kMinTol;
    ForEachChain(e, [&](CEntity*, CSectChain& chain) {
        for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
            for (int k = 0; k < s->GetNodeCount(); ++k) {
                const bool in = box.IsContains(s->GetNode(k), tol);
                if (in && mode != 2)
                    s->SetNodePickFlag(k, 1);
                else if (in || mode == 0)
                    s->SetNodePickFlag(k, 0);
            }
        }
    });
}

// ---------------------------------------------------------------- moving nodes

void CNodeChain::ReplaceSect(CSectChain& chain, CSectObject* oldSect, CSectObject* newSect)
{
    chain.InsertAfter(newSect, oldSect);
    chain.RemoveSect(oldSect);
    delete oldSect;
}

bool CNodeChain::MoveChainNodes(CSectChain& chain, const Pt2d& d)
{
    if (CountPickedForMove(chain) == 0)
        return false;
    CSectObject* next = nullptr;
    for (CSectObject* s = chain.GetSectHead(); s; s = next) {
        next = s->GetNext();
        switch (s->GetType()) {
        case SECT_POLYLINE: {
            Pt2d* pts = static_cast<CSectLine2d*>(s)->GetPtArray();
            for (int k = 0; k < s->GetNodeCount(); ++k)
                if (Picked(s, k))
                    pts[k] += d;
            break;
        }
        case SECT_BEZIER: {
            Pt2d* pts = BezPts(s);
            const int n = s->GetNodeCount();
            for (int k = 0; k < n; ++k) {
                if (!Picked(s, k))
                    continue;
                pts[3 * k] += d;
                if (k > 0)
                    pts[3 * k - 1] += d;
                if (k + 1 < n)
                    pts[3 * k + 1] += d;
            }
            break;
        }
        case SECT_POINT:
            if (Picked(s, 0))
                s->SetNode(0, s->GetNode(0) + d);
            break;
        case SECT_CIRCLE: {
            if (!Picked(s, 0))
                break;
            auto* c = static_cast<CSectCircle2d*>(s);
            const Pt2d node = c->GetNode(0) + d;
            const bool clockwise = c->GetStartAngle() > c->GetEndAngle();
            const double a = node.GetAngle(c->GetCentre());
            c->SetStartAngle(a);
            c->SetEndAngle(clockwise ? a - kTwoPi : a + kTwoPi);
            const double r = node.Distance(c->GetCentre());
            c->SetRadius(r < kMinCircleNodeRadius ? kMinCircleNodeRadius : r);
            break;
        }
        case SECT_ARC: {
            auto* a = static_cast<CSectArc2d*>(s);
            const unsigned char f0 = a->GetNodeFlag(0), f1 = a->GetNodeFlag(1);
            const bool p0 = (f0 & NODE_PICKED) != 0, p1 = (f1 & NODE_PICKED) != 0;
            if (p0 && p1) {
                a->SetCentre(a->GetCentre() + d);
                break;
            }
            if (!p0 && !p1)
                break;
            const Pt2d start = a->GetStart() + (p0 ? d : Pt2d(0, 0));
            const Pt2d end = a->GetEnd() + (p1 ? d : Pt2d(0, 0));
            // The fixed end keeps its tangent.
            bool ok = false;
            if (p0) {
                ok = a->Create2(a->GetEnd(), start, -a->GetTangent(0, 1.0)) != 0;
                if (ok)
                    a->Reverse();
            } else {
                ok = a->Create2(a->GetStart(), end, a->GetTangent(0, 0.0)) != 0;
            }
            if (ok) {
                a->SetNodeFlag(0, f0);
                a->SetNodeFlag(1, f1);
            } else {
                auto* line = new CSectLine2d(start, end);
                line->SetNodeFlag(0, f0);
                line->SetNodeFlag(1, f1);
                ReplaceSect(chain, a, line);
            }
            break;
        }
        default: break;
        }
    }
    if (chain.IsClosed() && chain.GetSectHead()) {
        CSectObject* head = chain.GetSectHead();
        const unsigned char f = head->GetNodeFlag(0);
        SetChainTailPoint(chain, head->GetNode(0));
        CSectObject* tail = chain.GetSectTail();
        tail->SetNodeFlag(tail->GetNodeCount() - 1, f);
    }
    return true;
}

void CNodeChain::SetChainTailPoint(CSectChain& chain, const Pt2d& p)
{
    CSectObject* s = chain.GetSectTail();
    if (!s)
        return;
    const int last = s->GetNodeCount() - 1;
    switch (s->GetType()) {
    case SECT_ARC: {
        auto* a = static_cast<CSectArc2d*>(s);
        const unsigned char f0 = a->GetNodeFlag(0);
        const Pt2d start = a->GetStart();
        if (a->Create(start, a->GetPoint(0, 0.5), p)) {
            a->SetNodePickFlag(1, 0);
        } else {
            auto* line = new CSectLine2d(start, p);
            line->SetNodeFlag(0, f0 & NODE_PICKED);
            ReplaceSect(chain, a, line);
        }
        break;
    }
    case SECT_POLYLINE:
        if (last >= 0) {
            static_cast<CSectLine2d*>(s)->GetPtArray()[last] = p;
            s->SetNodeFlag(last, 0);
        }
        break;
    case SECT_BEZIER:
        if (last > 0) {
            Pt2d* pts = BezPts(s);
            const int n = static_cast<CSectBezier2d*>(s)->GetPtCount();
            const Pt2d off = p - pts[n - 1];
            pts[n - 1] = p;
            pts[n - 2] += off;
            s->SetNodeFlag(last, 0);
        }
        break;
    default: break;
    }
}

std::vector<MovedNode> CNodeChain::MovedNodes(const CSectChain& orig, const CSectChain& copy)
{
    std::vector<MovedNode> moved;
    // Only section ends can be shared: node 0 with the previous section's last node, and a last
    // node with the chain's start.
    std::optional<Pt2d> start, prevEnd;
    const auto same = [](const Pt2d& a, const Pt2d& b) { return a.Distance(b) <= 1e-12; };
    for (const CSectObject *o = orig.GetSectHead(), *c = copy.GetSectHead(); o && c;
         o = o->GetNext(), c = c->GetNext()) {
        const bool head = c == copy.GetSectHead();
        const int nodes = std::min(o->GetNodeCount(), c->GetNodeCount());
        std::optional<Pt2d> end;
        for (int k = 0; k < nodes; ++k) {
            const Pt2d at = c->GetNode(k);
            if (same(o->GetNode(k), at))
                continue;
            const bool last = k == nodes - 1 && k > 0;
            if ((k == 0 && prevEnd && same(*prevEnd, at)) || (last && start && same(*start, at))) {
                if (last)
                    end = at;
                continue;
            }
            moved.push_back({at, c->GetNodeFlag(k), head && k == 0});
            if (head && k == 0)
                start = at;
            if (last)
                end = at;
        }
        prevEnd = end;
    }
    return moved;
}

// ---------------------------------------------------------------- segment drag

int CNodeChain::DragBezierPoint(CBezier& bez, double t, const Pt2d& oldPt, const Pt2d& newPt)
{
    return bez.DragPoint(t, oldPt, newPt);
}

void CNodeChain::FitJoint(const NodeSegRef& nb, bool jointAtEnd, const Pt2d& joint, const CSectObject* dragged,
                          int draggedSeg, Box2d& dirty)
{
    if (!nb)
        return;
    CSectObject* s = nb.sect;
    dirty += s->CalcSegBox2d(nb.seg);
    switch (s->GetType()) {
    case SECT_POLYLINE:
        s->SetNode(jointAtEnd ? nb.seg + 1 : nb.seg, joint);
        break;
    case SECT_BEZIER: {
        Pt2d* pts = BezPts(s);
        const int idx = jointAtEnd ? 3 * nb.seg + 3 : 3 * nb.seg;
        const int h = jointAtEnd ? idx - 1 : idx + 1;
        const Pt2d off = joint - pts[idx];
        pts[idx] = joint;
        pts[h] += off;
        break;
    }
    case SECT_ARC: {
        auto* a = static_cast<CSectArc2d*>(s);
        const Pt2d far = jointAtEnd ? a->GetStart() : a->GetEnd();
        const auto fit = [&](const Pt2d& mid) {
            return jointAtEnd ? a->Create(far, mid, joint) : a->Create(joint, mid, far);
        };
        if (!fit(a->GetPoint(0, 0.5)))
            fit(dragged->GetPoint(draggedSeg, 0.25));
        break;
    }
    default: break;
    }
    dirty += s->CalcSegBox2d(nb.seg);
}

Box2d CNodeChain::DragSegment(CSectChain& chain, CSectObject* s, int seg, double t, const Pt2d& pickPt,
                              const Pt2d& d)
{
    Box2d dirty;
    if (!s || seg < 0 || seg >= s->GetSegCount())
        return dirty;
    const bool closed = chain.IsClosed();
    const Pt2d target = pickPt + d;
    dirty += s->CalcSegBox2d(seg);
    switch (s->GetType()) {
    case SECT_POLYLINE: {
        Pt2d* pts = static_cast<CSectLine2d*>(s)->GetPtArray();
        pts[seg] += d;
        pts[seg + 1] += d;
        FitJoint(GetPrevSeg(s, seg, closed), true, pts[seg], s, seg, dirty);
        FitJoint(GetNextSeg(s, seg, closed), false, pts[seg + 1], s, seg, dirty);
        break;
    }
    case SECT_ARC: {
        auto* a = static_cast<CSectArc2d*>(s);
        a->Create(a->GetStart(), target, a->GetEnd());
        break;
    }
    case SECT_CIRCLE: {
        auto* c = static_cast<CSectCircle2d*>(s);
        const double r = c->GetCentre().Distance(target);
        c->SetRadius(r < kMinCircleSegRadius ? kMinCircleSegRadius : r);
        break;
    }
    case SECT_BEZIER: {
        CBezier b;
        if (!static_cast<CSectBezier2d*>(s)->GetBezier(seg, b) || !DragBezierPoint(b, t, pickPt, target))
            break;
        Pt2d* pts = BezPts(s);
        pts[3 * seg + 1] = b.P[1];
        pts[3 * seg + 2] = b.P[2];
        // Smooth and symmetric joints turn the neighbour's handle with the dragged one.
        if (NodeSegRef p = GetPrevSeg(s, seg, closed)) {
            const int kind = ScaledFlagKind(p.sect->GetNodeFlag(p.seg + 1));
            if (kind) {
                Pt2d* pp = BezPts(p.sect);
                const Pt2d joint = pts[3 * seg];
                pp[3 * p.seg + 2] = Partner(joint, joint - pts[3 * seg + 1], pp[3 * p.seg + 2], kind);
                dirty += p.sect->CalcSegBox2d(p.seg);
            }
        }
        if (NodeSegRef n = GetNextSeg(s, seg, closed)) {
            const int kind = ScaledFlagKind(n.sect->GetNodeFlag(n.seg));
            if (kind) {
                Pt2d* np = BezPts(n.sect);
                const Pt2d joint = pts[3 * seg + 3];
                np[3 * n.seg + 1] = Partner(joint, joint - pts[3 * seg + 2], np[3 * n.seg + 1], kind);
                dirty += n.sect->CalcSegBox2d(n.seg);
            }
        }
        break;
    }
    default: break;
    }
    dirty += s->CalcSegBox2d(seg);
    chain.UpdateBox();
    return dirty;
}

// ---------------------------------------------------------------- handles

Pt2d CNodeChain::HandlePos(const NodeCtrlSegs& c, int handle)
{
    const NodeSegRef& r = handle < 2 ? c.in : c.out;
    if (!r)
        return Pt2d();
    return BezPts(r.sect)[3 * r.seg + (handle % 2 == 0 ? 1 : 2)];
}

void CNodeChain::MoveHandle(const NodeCtrlSegs& c, int handle, const Pt2d& d)
{
    Pt2d* in = c.in ? BezPts(c.in.sect) + 3 * c.in.seg : nullptr;
    Pt2d* out = c.out ? BezPts(c.out.sect) + 3 * c.out.seg : nullptr;
    switch (handle) {
    case 0:
        if (in)
            in[1] += d;
        break;
    case 1:
        if (!in)
            break;
        in[2] += d;
        if (const int kind = ScaledFlagKind(c.in.sect->GetNodeFlag(c.in.seg + 1)); kind && out)
            out[1] = Partner(in[3], in[3] - in[2], out[1], kind);
        break;
    case 2:
        if (!out)
            break;
        out[1] += d;
        if (const int kind = ScaledFlagKind(c.out.sect->GetNodeFlag(c.out.seg)); kind && in)
            in[2] = Partner(out[0], out[0] - out[1], in[2], kind);
        break;
    case 3:
        if (out)
            out[2] += d;
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- add and delete

int CNodeChain::AddNodeAt(CSectChain& chain, CSectObject* s, int seg, double t, const Pt2d& pt,
                          CSectObject** newSect, int* newNode)
{
    if (!s || seg < 0 || seg >= s->GetSegCount())
        return 0;
    switch (s->GetType()) {
    case SECT_ARC: {
        auto* a = static_cast<CSectArc2d*>(s);
        const double split = a->GetStartAngle() + (a->GetEndAngle() - a->GetStartAngle()) * t;
        auto* rest = new CSectArc2d(a->GetCentre(), a->GetRadius(), split, a->GetEndAngle());
        rest->InitAllNodeFlag(0);
        // The old end node stays what it was; only the new node starts plain.
        rest->SetNodeFlag(1, a->GetNodeFlag(1));
        chain.InsertAfter(rest, a);
        a->SetEndAngle(split);
        a->SetNodeFlag(1, 0);
        if (newSect)
            *newSect = rest;
        if (newNode)
            *newNode = 0;
        return 1;
    }
    case SECT_POLYLINE:
        if (!static_cast<CSectLine2d*>(s)->InsertPt(seg + 1, pt, 0))
            return 0;
        if (newSect)
            *newSect = s;
        if (newNode)
            *newNode = seg + 1;
        return 1;
    case SECT_BEZIER: {
        auto* b = static_cast<CSectBezier2d*>(s);
        CBezier whole, left, right;
        if (!b->GetBezier(seg, whole) || !whole.SplitToTwo(t, left, right))
            return 0;
        const Pt2d* old = b->GetPtArray();
        const int count = b->GetPtCount();
        std::vector<Pt2d> pts(old, old + 3 * seg + 1);
        pts.insert(pts.end(), {left.P[1], left.P[2], left.P[3], right.P[1], right.P[2]});
        pts.insert(pts.end(), old + 3 * seg + 3, old + count);
        std::vector<unsigned char> flags;
        for (int k = 0; k < b->GetNodeCount(); ++k) {
            flags.push_back(b->GetNodeFlag(k));
            if (k == seg)
                flags.push_back(NODE_PICKED | NODE_SMOOTH);
        }
        b->SetPtArray(int(pts.size()), pts.data(), flags.data());
        if (newSect)
            *newSect = s;
        if (newNode)
            *newNode = seg + 1;
        return 1;
    }
    default: return 0;
    }
}

CSectObject* CNodeChain::CopySectWithoutPicked(const CSectObject* s)
{
    if (!s)
        return nullptr;
    const int n = s->GetNodeCount();
    switch (s->GetType()) {
    case SECT_ARC: {
        const bool p0 = Picked(s, 0), p1 = Picked(s, 1);
        if (p0 && p1)
            return nullptr;
        if (p0 || p1) {
            const int keep = p0 ? 1 : 0;
            auto* pt = new CSectPoint2d(s->GetNode(keep));
            pt->SetNodeFlag(0, s->GetNodeFlag(keep));
            return pt;
        }
        return s->GetSelfCopy();
    }
    case SECT_POLYLINE: {
        std::vector<Pt2d> pts;
        std::vector<unsigned char> flags;
        for (int k = 0; k < n; ++k) {
            if (Picked(s, k))
                continue;
            pts.push_back(s->GetNode(k));
            flags.push_back(s->GetNodeFlag(k));
        }
        if (pts.empty())
            return nullptr;
        if (pts.size() == 1) {
            auto* pt = new CSectPoint2d(pts[0]);
            pt->SetNodeFlag(0, flags[0]);
            return pt;
        }
        auto* line = new CSectLine2d;
        line->SetPtArray(int(pts.size()), pts.data(), flags.data());
        return line;
    }
    case SECT_BEZIER: {
        const Pt2d* src = static_cast<const CSectBezier2d*>(s)->GetPtArray();
        std::vector<int> kept;
        for (int k = 0; k < n; ++k)
            if (!Picked(s, k))
                kept.push_back(k);
        if (kept.empty())
            return nullptr;
        if (kept.size() == 1) {
            auto* pt = new CSectPoint2d(src[3 * kept[0]]);
            pt->SetNodeFlag(0, s->GetNodeFlag(kept[0]));
            return pt;
        }
        // Kept neighbours a, b join through a's outgoing and b's incoming handle.
        std::vector<Pt2d> pts{src[3 * kept[0]]};
        std::vector<unsigned char> flags{s->GetNodeFlag(kept[0])};
        for (size_t i = 1; i < kept.size(); ++i) {
            const int a = kept[i - 1], b = kept[i];
            pts.insert(pts.end(), {src[3 * a + 1], src[3 * b - 1], src[3 * b]});
            flags.push_back(s->GetNodeFlag(b));
        }
        auto* bez = new CSectBezier2d;
        bez->SetPtArray(int(pts.size()), pts.data(), flags.data());
        return bez;
    }
    default:
        // A circle, ellipse or point section stays unless its node is deleted.
        return n > 0 && Picked(s, 0) ? nullptr : s->GetSelfCopy();
    }
}

CSectObject* CNodeChain::RebuildChainWithoutPicked(const CSectChain& chain)
{
    std::vector<CSectObject*> kept;
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        if (CSectObject* q = CopySectWithoutPicked(s))
            kept.push_back(q);
    if (kept.empty())
        return nullptr;
    CSectObject* head = nullptr;
    CSectObject* tail = nullptr;
    const auto append = [&](CSectObject* q) {
        if (!head)
            head = q;
        else {
            tail->SetNext(q);
            q->SetPrev(tail);
        }
        tail = q;
    };
    // A closed chain's closing join comes first.
    const CSectObject* prev = chain.IsClosed() ? kept.back() : nullptr;
    for (CSectObject* q : kept) {
        if (prev) {
            const Pt2d e = prev->GetEnd(), s = q->GetStart();
            if (e.FabsDist(s) >= kGapTol) {
                if (prev->GetType() == SECT_BEZIER && q->GetType() == SECT_BEZIER) {
                    // Leaves and arrives along the neighbours' own tangents.
                    const auto* pb = static_cast<const CSectBezier2d*>(prev);
                    const auto* qb = static_cast<const CSectBezier2d*>(q);
                    const double third = e.Distance(s) / 3.0;
                    Pt2d u1 = e - pb->GetPtArray()[pb->GetPtCount() - 2];
                    Pt2d u2 = s - qb->GetPtArray()[1];
                    u1.Normalize();
                    u2.Normalize();
                    append(new CSectBezier2d(e, e + u1 * third, s + u2 * third, s));
                } else {
                    append(new CSectLine2d(e, s));
                }
            }
        }
        prev = q;
        // A point section only lends its point to the joins.
        if (q->GetType() != SECT_POINT)
            append(q);
    }
    for (CSectObject* q : kept)
        if (q->GetType() == SECT_POINT)
            delete q;
    return head;
}
