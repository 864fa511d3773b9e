#include "tools/NodeShaping.h"

#include "platform/gometa/Angle.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectLine2d.h"

#include <cmath>

namespace {

// Handles shorter than this have no direction to keep.
const double kMinHandle = static_cast<double>(1e-6f);
constexpr double kFallbackArcAngle = 5.0 * GM_DEG_TO_RAD;

bool Picked(const CSectObject* s, int k)
{
    return (s->GetNodeFlag(k) & NODE_PICKED) != 0;
}

Pt2d* Pts(CSectObject* s)
{
    if (s->GetType() == SECT_BEZIER)
        return static_cast<CSectBezier2d*>(s)->GetPtArray();
    if (s->GetType() == SECT_POLYLINE)
        return static_cast<CSectLine2d*>(s)->GetPtArray();
    return nullptr;
}

int PtCount(const CSectObject* s)
{
    if (s->GetType() == SECT_BEZIER)
        return static_cast<const CSectBezier2d*>(s)->GetPtCount();
    if (s->GetType() == SECT_POLYLINE)
        return static_cast<const CSectLine2d*>(s)->GetPtCount();
    return 0;
}

Pt2d Unit(Pt2d v)
{
    v.Normalize();
    return v;
}

unsigned char KindFlag(int kind)
{
    return kind == NODEKIND_SMOOTH ? (NODE_PICKED | NODE_SMOOTH)
           : kind == NODEKIND_SYMMETRY ? (NODE_PICKED | NODE_SYMMETRY)
                                      : NODE_PICKED;
}

// Rebuilds the arc in place through Create2; the node flags stay with the arc's ends.
bool RebuildArc(CSectObject* s, const Pt2d& start, const Pt2d& end, const Pt2d& dir)
{
    auto* arc = static_cast<CSectArc2d*>(s);
    CSectArc2d trial;
    if (!trial.Create2(start, end, dir))
        return false;
    arc->Create2(start, end, dir);
    return true;
}

// Rebuilds the arc in place so that it arrives at its end in direction dir.
bool RebuildArcArriving(CSectObject* s, const Pt2d& dir)
{
    const Pt2d start = s->GetStart();
    const Pt2d end = s->GetEnd();
    CSectArc2d trial;
    if (!trial.Create2(end, start, -dir))
        return false;
    const unsigned char f0 = s->GetNodeFlag(0);
    const unsigned char f1 = s->GetNodeFlag(1);
    auto* arc = static_cast<CSectArc2d*>(s);
    arc->Create2(end, start, -dir);
    arc->Reverse();
    arc->SetNodeFlag(0, f0);
    arc->SetNodeFlag(1, f1);
    return true;
}

// A handle keeps its length and turns to a direction.
Pt2d TurnHandle(const Pt2d& node, const Pt2d& handle, const Pt2d& dir)
{
    return node + Unit(dir) * handle.Distance(node);
}

bool FitHandles(Pt2d& A, const Pt2d& B, Pt2d& C, Pt2d& fitC, double& l1, double& l2)
{
    l1 = (B - A).Length();
    l2 = (C - B).Length();
    if (l2 <= kMinHandle)
        return false;
    const double k = -l1 / l2;
    fitC = (A * k + B * (k * (k - 1.0)) + C) / (k * k + 1.0);
    // Folded handles give no line to fit.
    return fitC.Distance(B) > kMinHandle;
}

double AlignCoord(const Pt2d& p, int dir)
{
    return dir == ALIGN_TOP || dir == ALIGN_BOTTOM ? p.y : p.x;
}

void SetCoord(Pt2d& p, int dir, double v)
{
    if (dir == ALIGN_TOP || dir == ALIGN_BOTTOM)
        p.y = v;
    else
        p.x = v;
}

bool Better(double v, double ref, int dir)
{
    return dir == ALIGN_TOP || dir == ALIGN_RIGHT ? v > ref : v < ref;
}

} // namespace

int CNodeShaping::GetChainCloseMode(const CSectChain& chain)
{
    int a = 0, l = 0, b = 0;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        switch (s->GetType()) {
        case SECT_ARC: ++a; break;
        case SECT_POLYLINE: l += s->GetSegCount(); break;
        case SECT_BEZIER: b += s->GetSegCount(); break;
        default: break;
        }
    }
    if (a + l + b >= 3)
        return CLOSEMODE_MIDPOINT;
    if (a == 0 && b == 0 && l == 1)
        return CLOSEMODE_NONE;
    if (a == 0 && b == 0 && l == 2)
        return CLOSEMODE_LINE;
    if (l == 0 && ((b == 0 && a == 1) || (b == 1 && a == 0)))
        return CLOSEMODE_LINE;
    return CLOSEMODE_MIDPOINT;
}

int CNodeShaping::SmoothBezierHandles(Pt2d& A, const Pt2d& B, Pt2d& C)
{
    Pt2d fitC;
    double l1 = 0.0, l2 = 0.0;
    if (!FitHandles(A, B, C, fitC, l1, l2))
        return 0;
    const double k = -l1 / l2;
    A = B * (1.0 - k) + fitC * k;
    C = fitC;
    return 1;
}

int CNodeShaping::SymmetryBezierHandles(Pt2d& A, const Pt2d& B, Pt2d& C)
{
    Pt2d fitC;
    double l1 = 0.0, l2 = 0.0;
    if (!FitHandles(A, B, C, fitC, l1, l2))
        return 0;
    const Pt2d u = Unit(fitC - B);
    const double L = (l1 + l2) * 0.5;
    C = B + u * L;
    A = B - u * L;
    return 1;
}

void CNodeShaping::SmoothSectJunction(CSectObject* P, CSectObject* Q, int kind)
{
    if (!P || !Q)
        return;
    const int tp = P->GetType();
    const int tq = Q->GetType();
    const int np = PtCount(P);
    Pt2d* p = Pts(P);
    Pt2d* q = Pts(Q);
    if (tp == SECT_POLYLINE && np >= 2) {
        const Pt2d dir = p[np - 1] - p[np - 2];
        if (tq == SECT_BEZIER && q)
            q[1] = TurnHandle(q[0], q[1], dir);
        else if (tq == SECT_ARC)
            RebuildArc(Q, Q->GetStart(), Q->GetEnd(), Unit(dir));
        return;
    }
    if (tp == SECT_BEZIER && np >= 4) {
        if (tq == SECT_POLYLINE && q && PtCount(Q) >= 2) {
            p[np - 2] = p[np - 1] - Unit(q[1] - q[0]) * p[np - 1].Distance(p[np - 2]);
        } else if (tq == SECT_BEZIER && q && PtCount(Q) >= 4) {
            if (kind == NODEKIND_SYMMETRY)
                SymmetryBezierHandles(p[np - 2], q[0], q[1]);
            else
                SmoothBezierHandles(p[np - 2], q[0], q[1]);
        } else if (tq == SECT_ARC) {
            const Pt2d c = p[np - 1] - p[np - 2];
            if (!RebuildArc(Q, Q->GetStart(), Q->GetEnd(), c))
                p[np - 2] = p[np - 1] - Unit(Q->GetTangent(0, 0.0)) * c.Length();
        }
        return;
    }
    if (tp == SECT_ARC) {
        const Pt2d t1 = Unit(P->GetTangent(0, 1.0));
        if (tq == SECT_POLYLINE && q && PtCount(Q) >= 2) {
            // The arc is rebuilt to arrive at the junction along the polyline's first segment.
            RebuildArcArriving(P, q[1] - q[0]);
        } else if (tq == SECT_BEZIER && q && PtCount(Q) >= 4) {
            q[1] = TurnHandle(q[0], q[1], t1);
        } else if (tq == SECT_ARC) {
            if (!RebuildArc(Q, Q->GetStart(), Q->GetEnd(), t1))
                RebuildArcArriving(P, Q->GetTangent(0, 0.0));
        }
    }
}

void CNodeShaping::SetSectNodeKind(CSectObject* s, int kind)
{
    switch (s->GetType()) {
    case SECT_ARC:
    case SECT_POLYLINE:
        if (Picked(s, 0))
            s->SetNodeFlag(0, NODE_PICKED);
        break;
    case SECT_BEZIER: {
        if (Picked(s, 0))
            s->SetNodeFlag(0, KindFlag(kind));
        Pt2d* pts = Pts(s);
        for (int i = 1; i <= s->GetNodeCount() - 2; ++i) {
            if (!Picked(s, i))
                continue;
            s->SetNodeFlag(i, KindFlag(kind));
            if (kind == NODEKIND_SMOOTH)
                SmoothBezierHandles(pts[3 * i - 1], pts[3 * i], pts[3 * i + 1]);
            else if (kind == NODEKIND_SYMMETRY)
                SymmetryBezierHandles(pts[3 * i - 1], pts[3 * i], pts[3 * i + 1]);
        }
        break;
    }
    default: break;
    }
}

void CNodeShaping::SetChainNodeKind(CSectChain& chain, int kind)
{
    CSectObject* prev = chain.IsClosed() ? chain.GetSectTail() : nullptr;
    for (CSectObject* q = chain.GetSectHead(); q; q = q->GetNext()) {
        const int last = prev ? prev->GetNodeCount() - 1 : -1;
        if (prev && last >= 0 && Picked(prev, last) && q->GetNodeCount() > 0) {
            unsigned char flag = NODE_PICKED;
            if (kind != NODEKIND_SHARP) {
                SmoothSectJunction(prev, q, kind);
                if (prev->GetType() == SECT_BEZIER && q->GetType() == SECT_BEZIER)
                    flag = KindFlag(kind);
            }
            prev->SetNodeFlag(last, flag);
            q->SetNodeFlag(0, flag);
        }
        SetSectNodeKind(q, kind);
        // The bezier's own node 0 flag stands only where it starts the walk; at a junction the
        // pair's flag above is the one that holds, so it is written again.
        if (prev && last >= 0 && Picked(prev, last) && q->GetType() == SECT_BEZIER)
            q->SetNodeFlag(0, prev->GetNodeFlag(last));
        prev = q;
    }
    CSectObject* tail = chain.GetSectTail();
    if (!chain.IsClosed() && tail && tail->GetNodeCount() > 0 && Picked(tail, tail->GetNodeCount() - 1))
        tail->SetNodeFlag(tail->GetNodeCount() - 1, NODE_PICKED);
}

bool CNodeShaping::GetSectAlignRef(const CSectObject* s, int dir, double& ref)
{
    bool found = false;
    for (int k = 0; k < s->GetNodeCount(); ++k) {
        if (!Picked(s, k))
            continue;
        const double v = AlignCoord(s->GetNode(k), dir);
        if (!found || Better(v, ref, dir))
            ref = v;
        found = true;
    }
    return found;
}

bool CNodeShaping::GetChainAlignRef(const CSectChain& chain, int dir, double& ref)
{
    bool found = false;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        double v = 0.0;
        if (GetSectAlignRef(s, dir, v) && (!found || Better(v, ref, dir))) {
            ref = v;
            found = true;
        }
    }
    return found;
}

int CNodeShaping::AlignSectNodes(CSectObject* s, int dir, int ctrl, double v)
{
    if (dir < ALIGN_TOP || dir > ALIGN_LEFT || s->GetNodePickCount() == 0)
        return 0;
    switch (s->GetType()) {
    case SECT_POLYLINE: {
        Pt2d* pts = Pts(s);
        for (int k = 0; k < PtCount(s); ++k)
            if (Picked(s, k))
                SetCoord(pts[k], dir, v);
        return 1;
    }
    case SECT_BEZIER: {
        Pt2d* pts = Pts(s);
        const int last = s->GetNodeCount() - 1;
        for (int i = 0; i <= last; ++i) {
            if (!Picked(s, i))
                continue;
            Pt2d& node = pts[3 * i];
            if (ctrl) {
                const bool shaped = (s->GetNodeFlag(i) & (NODE_SMOOTH | NODE_SYMMETRY)) != 0;
                SetCoord(node, dir, v);
                if (i > 0 && (Picked(s, i - 1) || shaped))
                    SetCoord(pts[3 * i - 1], dir, v);
                if (i < last && (Picked(s, i + 1) || shaped))
                    SetCoord(pts[3 * i + 1], dir, v);
            } else {
                const double d = v - AlignCoord(node, dir);
                SetCoord(node, dir, v);
                if (i > 0)
                    SetCoord(pts[3 * i - 1], dir, AlignCoord(pts[3 * i - 1], dir) + d);
                if (i < last)
                    SetCoord(pts[3 * i + 1], dir, AlignCoord(pts[3 * i + 1], dir) + d);
            }
        }
        return 1;
    }
    case SECT_ARC: {
        auto* arc = static_cast<CSectArc2d*>(s);
        const Pt2d oldS = s->GetNode(0);
        const Pt2d oldE = s->GetNode(1);
        Pt2d S = oldS, E = oldE;
        if (Picked(s, 0))
            SetCoord(S, dir, v);
        if (Picked(s, 1))
            SetCoord(E, dir, v);
        const Pt2d M = s->GetPoint(0, 0.5) + ((S - oldS) + (E - oldE)) * 0.5;
        CSectArc2d trial;
        if (trial.Create(S, M, E))
            arc->Create(S, M, E);
        else
            arc->Create(kFallbackArcAngle, S, E);
        return 1;
    }
    case SECT_CIRCLE:
    case SECT_ELLIPSE: {
        if (!Picked(s, 0))
            return 0;
        Pt2d n = s->GetNode(0);
        const Pt2d old = n;
        SetCoord(n, dir, v);
        CMatrix2d m;
        m.Move(n.x - old.x, n.y - old.y);
        s->Transform(m);
        return 1;
    }
    default: return 0;
    }
}

int CNodeShaping::AlignChainNodes(CSectChain& chain, int dir, int ctrl, double v)
{
    int moved = 0;
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        moved |= AlignSectNodes(s, dir, ctrl, v);
    chain.UpdateBox();
    return moved;
}
