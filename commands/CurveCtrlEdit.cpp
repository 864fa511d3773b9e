#include "commands/CurveCtrlEdit.h"

#include "commands/CurveOverlay.h"
#include "commands/CurveSections.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/model/EntCurve2d.h"

using namespace CurveSections;

namespace {

// Points closer than this are the same point for the pending section.
constexpr double SAME_POINT = 1e-5;
// The box pick's tolerance is never below this.
constexpr double MIN_BOX_TOL = 0.001;

} // namespace

void CCurveCtrlEdit::Clear()
{
    m_kind = NONE;
    m_pGrabbed = nullptr;
}

CCurveCtrlEdit::Kind CCurveCtrlEdit::Press(CEntCurve2d* curve, const Pt2d& p)
{
    Clear();
    const double tol = m_pClient->CtrlLogLen(3);
    const auto isNear = [&p, tol](const Pt2d& q) { return q.Distance(p) < tol; };
    const auto nodeDrag = [this, &p] {
        m_kind = NODE;
        m_ptDragStart = p;
        m_ptDragOffset = Pt2d(0, 0);
        return m_kind;
    };
    for (CSectObject* s = curve->m_chain.GetSectHead(); s; s = s->GetNext()) {
        CSectObject* r = s->GetPrev();
        const CBezier b = Bezier(s);
        if (isNear(b.P[0])) {
            if (!IsPicked(s, 0)) {
                curve->InitAllNodeFlag(0);
                s->SetNodePickFlag(0, 1);
                if (r)
                    r->SetNodePickFlag(1, 1);
            }
            return nodeDrag();
        }
        int hit = -1;
        if (IsPicked(s, 0)) {
            // Later hits win.
            if (r) {
                const CBezier rb = Bezier(r);
                if (isNear(rb.P[1]))
                    hit = H_PREV_START;
                if (isNear(rb.P[2]))
                    hit = H_PREV_END;
            }
            if (isNear(b.P[1]))
                hit = H_START;
            if (isNear(b.P[2]))
                hit = H_END;
        }
        if (hit < 0 && !s->GetNext()) {
            if (isNear(b.P[3])) {
                if (!IsPicked(s, 1)) {
                    curve->InitAllNodeFlag(0);
                    s->SetNodePickFlag(1, 1);
                }
                return nodeDrag();
            }
            // The end handle can be grabbed without picking the end node.
            if (isNear(b.P[2]))
                hit = H_END;
        }
        if (hit >= 0) {
            m_kind = HANDLE;
            m_nHandle = hit;
            m_pGrabbed = s;
            m_ptDragStart = p;
            return m_kind;
        }
    }
    for (CSectObject* s = curve->m_chain.GetSectHead(); s; s = s->GetNext()) {
        if (!s->GetBox().IsContains(p, tol))
            continue;
        Pt2d nearPt;
        double dist = 0.0;
        double t = 0.0;
        if (s->GetSegCount() > 0 && s->IsPtOnSegBox(p, 0, tol) && s->GetNearPtAndDist(p, 0, t, nearPt, dist)
            && dist <= tol) {
            m_pClient->CtrlShapeCursor();
            m_kind = SHAPE;
            m_pGrabbed = s;
            m_dGrabT = t;
            m_ptDragStart = p;
            m_ptDragOffset = Pt2d(0, 0);
            curve->InitAllNodeFlag(0);
            return m_kind;
        }
    }
    m_kind = BOX;
    m_ptBoxA = m_ptBoxB = m_pClient->CtrlSnap(p);
    return m_kind;
}

void CCurveCtrlEdit::Move(const Pt2d& pointer)
{
    switch (m_kind) {
    case HANDLE: m_ptDragStart = pointer; break;
    case BOX: m_ptBoxB = pointer; break;
    case NODE:
    case SHAPE: m_ptDragOffset = pointer - m_ptDragStart; break;
    case NONE: break;
    }
}

void CCurveCtrlEdit::Release(CEntCurve2d* curve, CBezier& pending)
{
    const Kind kind = m_kind;
    m_kind = NONE;
    if (!curve) {
        m_pGrabbed = nullptr;
        return;
    }
    switch (kind) {
    case BOX:
        curve->InitAllNodeFlag(0);
        PickNodesInBox(curve->m_chain.GetSectHead(), Box2d(m_ptBoxA, m_ptBoxB), m_pClient->CtrlLogLen(2));
        break;
    case HANDLE: ReleaseHandle(curve, pending); break;
    case NODE: ReleaseNode(curve, pending); break;
    case SHAPE: ReleaseShape(); break;
    case NONE: break;
    }
    m_pGrabbed = nullptr;
}

void CCurveCtrlEdit::ReleaseHandle(CEntCurve2d* curve, CBezier& pending)
{
    CSectObject* sects[2] = {nullptr, nullptr};
    CBezier bez[2];
    const int n = HandleDragResult(m_pGrabbed, m_nHandle, m_ptDragStart, sects, bez);
    if (!n)
        return;
    m_pClient->CtrlCommit([&sects, &bez, n] {
        for (int i = 0; i < n; ++i)
            if (Pt2d* q = Points(sects[i]))
                for (int k = 0; k < 4; ++k)
                    q[k] = bez[i].P[k];
    });
    const CBezier tail = Bezier(curve->m_chain.GetSectTail());
    Pt2d u = tail.P[3] - tail.P[2];
    if (tail.P[3].Distance(tail.P[2]) > SAME_POINT && u.Normalize()) {
        const double len = pending.P[1].Distance(pending.P[0]);
        pending.P[0] = tail.P[3];
        pending.P[1] = pending.P[0] + u * len;
    }
}

void CCurveCtrlEdit::ReleaseNode(CEntCurve2d* curve, CBezier& pending)
{
    const Pt2d d = m_ptDragOffset;
    CSectChain& chain = curve->m_chain;
    // A node moves together with its handles.
    m_pClient->CtrlCommit([&chain, d] {
        for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
            Pt2d* q = Points(s);
            if (!q)
                continue;
            if (IsPicked(s, 0)) {
                q[0] += d;
                q[1] += d;
            }
            if (IsPicked(s, 1)) {
                q[2] += d;
                q[3] += d;
            }
        }
    });
    const Pt2d end = chain.GetEnd();
    if (end.Distance(pending.P[0]) > SAME_POINT) {
        pending.P[1] = end + (pending.P[1] - pending.P[0]);
        pending.P[0] = end;
    }
}

void CCurveCtrlEdit::ReleaseShape()
{
    CSectObject* s = m_pGrabbed;
    if (!s)
        return;
    CBezier b = Bezier(s);
    // A move too small to change the section records no step.
    if (!DragBezierPoint(b, m_dGrabT, m_ptDragStart, m_ptDragStart + m_ptDragOffset))
        return;
    m_pClient->CtrlCommit([s, &b] {
        if (Pt2d* q = Points(s)) {
            q[1] = b.P[1];
            q[2] = b.P[2];
        }
    });
}

void CCurveCtrlEdit::AddToOverlay(const CEntCurve2d* curve, CurveOverlay& o) const
{
    const QRgb drag = gf_GetColor(8);
    switch (m_kind) {
    case HANDLE: {
        CSectObject* sects[2] = {nullptr, nullptr};
        CBezier bez[2];
        const int n = HandleDragResult(m_pGrabbed, m_nHandle, m_ptDragStart, sects, bez);
        for (int i = 0; i < n; ++i)
            o.AddWithArms(bez[i], drag);
        break;
    }
    case NODE:
        for (const CSectObject* s = curve ? curve->m_chain.GetSectHead() : nullptr; s; s = s->GetNext()) {
            const bool start = IsPicked(s, 0);
            const bool end = IsPicked(s, 1);
            if (!start && !end)
                continue;
            CBezier b = Bezier(s);
            if (start) {
                b.P[0] += m_ptDragOffset;
                b.P[1] += m_ptDragOffset;
            }
            if (end) {
                b.P[2] += m_ptDragOffset;
                b.P[3] += m_ptDragOffset;
            }
            o.curves.push_back({b, drag});
        }
        break;
    case SHAPE:
        if (m_pGrabbed) {
            CBezier b = Bezier(m_pGrabbed);
            DragBezierPoint(b, m_dGrabT, m_ptDragStart, m_ptDragStart + m_ptDragOffset);
            o.AddWithArms(b, drag);
        }
        break;
    case BOX:
        o.box = true;
        o.boxA = m_ptBoxA;
        o.boxB = m_ptBoxB;
        break;
    case NONE: break;
    }
}

int CCurveCtrlEdit::HandleDragResult(CSectObject* s, int handle, const Pt2d& pos, CSectObject* sects[2], CBezier bez[2])
{
    if (!s)
        return 0;
    CSectObject* r = s->GetPrev();
    CSectObject* n = s->GetNext();
    CSectObject* moved = nullptr;
    CSectObject* turned = nullptr;
    int movedIndex = 0;
    int turnedIndex = 0;
    // The head and the tail are no neighbours, even in a closed curve.
    switch (handle) {
    case H_PREV_START: moved = r; movedIndex = 1; turned = r ? r->GetPrev() : nullptr; turnedIndex = 2; break;
    case H_PREV_END: moved = r; movedIndex = 2; turned = s; turnedIndex = 1; break;
    case H_START: moved = s; movedIndex = 1; turned = r; turnedIndex = 2; break;
    default: moved = s; movedIndex = 2; turned = n; turnedIndex = 1; break;
    }
    if (!moved)
        return 0;
    sects[0] = moved;
    bez[0] = Bezier(moved);
    bez[0].P[movedIndex] = pos;
    if (!turned)
        return 1;
    // The node both handles share: the moved section's start for P1, its end for P2.
    const Pt2d node = movedIndex == 1 ? bez[0].P[0] : bez[0].P[3];
    sects[1] = turned;
    bez[1] = Bezier(turned);
    bez[1].P[turnedIndex] = TurnAway(node, pos, bez[1].P[turnedIndex]);
    return 2;
}

bool CCurveCtrlEdit::DragBezierPoint(CBezier& bez, double t, const Pt2d& f, const Pt2d& g)
{
    return bez.DragPoint(t, f, g) != 0;
}

void CCurveCtrlEdit::PickNodesInBox(CSectObject* head, const Box2d& box, double tol)
{
    if (tol < MIN_BOX_TOL)
        tol = MIN_BOX_TOL;
    for (CSectObject* s = head; s; s = s->GetNext()) {
        for (int k = 0; k < s->GetNodeCount(); ++k) {
            const bool inside = box.IsContains(s->GetNode(k), tol);
            if (IsPicked(s, k) != inside)
                s->SetNodePickFlag(k, inside ? 1 : 0);
        }
    }
}
