// The node operations of CCmdNode that change how curves are joined, what kind a segment or a
// node is, the direction and closing of chains, and node alignment.

#include "tools/CmdNode.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/ui/UiDefs.h"
#include "tools/DlgNodeAlign.h"
#include "tools/NodeShaping.h"
#include "platform/fennix/model/UndoScope.h"

#include <memory>
#include <vector>

namespace {

// Ends closer than this (in either unit) are joined by moving the end, farther ones by a closing
// line.
const double kCloseTolMm = static_cast<double>(0.001f);
constexpr double kFallbackArcAngle = 5.0 * GM_DEG_TO_RAD;

int TypeOf(const CEntity* e)
{
    return e ? e->GetType() & 0xFFFF : 0;
}

bool HasChain(const CEntity* e)
{
    return TypeOf(e) == ENT_CURVE || TypeOf(e) == ENT_PATHTEXT;
}

bool Picked(const CSectObject* s, int k)
{
    return (s->GetNodeFlag(k) & NODE_PICKED) != 0;
}

void Append(CSectObject*& list, CSectObject* s)
{
    if (!s)
        return;
    if (!list)
        list = s;
    else
        list->AddTail(s);
}

// Appends the entity's picked open chain ends (start as node 0, end as its last node).
void FindPickedChainEnds(CEntity* e, NodePosParam ends[2], int& count)
{
    if (!HasChain(e) || count >= 2)
        return;
    CSectChain* chain = e->GetNodeChain();
    CSectObject* head = chain ? chain->GetSectHead() : nullptr;
    if (!head || chain->IsClosed())
        return;
    CSectObject* tail = chain->GetSectTail();
    if (head->GetNodeCount() > 0 && Picked(head, 0))
        ends[count++] = {e, head, 0, 1, head->GetNode(0)};
    if (count >= 2)
        return;
    const int last = tail->GetNodeCount() - 1;
    if (last > 0 && Picked(tail, last))
        ends[count++] = {e, tail, last, 1, tail->GetNode(last)};
}

bool IsChainStart(const NodePosParam& end)
{
    return end.m_nNode == 0 && end.m_pSect == end.m_pEnt->GetNodeChain()->GetSectHead();
}

int PickedInChain(const CSectChain& chain)
{
    int n = 0;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        n += s->GetNodePickCount();
    return n;
}

bool GetEntityAlignRef(CEntity* e, int dir, double& ref)
{
    if (HasChain(e))
        return CNodeShaping::GetChainAlignRef(*e->GetNodeChain(), dir, ref);
    bool found = false;
    if (TypeOf(e) == ENT_COMBINE) {
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext()) {
            double v = 0.0;
            if (GetEntityAlignRef(c, dir, v)
                && (!found || ((dir == ALIGN_TOP || dir == ALIGN_RIGHT) ? v > ref : v < ref))) {
                ref = v;
                found = true;
            }
        }
    }
    return found;
}

// Target kinds of the segment conversions.
enum SegTarget { TARGET_LINE, TARGET_ARC, TARGET_BEZIER };

struct SegConversion
{
    const char* key;
    const char* text;
};
const SegConversion CONVERSIONS[] = {
    {"NODE_TOLINE", "To Line"},
    {"NODE_TOARC", "To arc"},
    {"NODE_TOBEZ", "To bezier"},
};

CSectObject* PolyPart(const Pt2d* p, int from, int to)
{
    return to - from >= 1 ? new CSectLine2d(to - from + 1, p + from) : nullptr;
}

CSectObject* BezPart(const Pt2d* p, int from, int to)
{
    return to - from >= 3 ? new CSectBezier2d(to - from + 1, p + from) : nullptr;
}

CSectObject* ArcThrough(const Pt2d& a, const Pt2d& m, const Pt2d& b)
{
    auto arc = std::make_unique<CSectArc2d>();
    if (arc->Create(a, m, b) || arc->Create(kFallbackArcAngle, a, b))
        return arc.release();
    return nullptr;
}

CSectObject* ArcOfAngle(const Pt2d& a, const Pt2d& b)
{
    auto arc = std::make_unique<CSectArc2d>();
    return arc->Create(kFallbackArcAngle, a, b) ? arc.release() : nullptr;
}

// The sections that replace segment seg of s (leading part, new segment, trailing part); empty
// when the segment has the target kind already or cannot be converted.
std::vector<std::unique_ptr<CSectObject>> BuildReplacement(const CSectObject* s, int seg, int target)
{
    std::vector<std::unique_ptr<CSectObject>> out;
    const auto add = [&out](CSectObject* part) {
        if (part)
            out.emplace_back(part);
    };
    if (s->GetType() == SECT_ARC) {
        if (target == TARGET_LINE)
            add(new CSectLine2d(s->GetStart(), s->GetEnd()));
        else if (target == TARGET_BEZIER)
            add(static_cast<const CSectArc2d*>(s)->ConvertToBezier());
    } else if (s->GetType() == SECT_POLYLINE && target != TARGET_LINE) {
        const auto* line = static_cast<const CSectLine2d*>(s);
        const Pt2d* p = line->GetPtArray();
        const int n = line->GetPtCount();
        if (seg < 0 || seg >= n - 1)
            return out;
        CSectObject* mid = nullptr;
        if (target == TARGET_ARC) {
            mid = ArcOfAngle(p[seg], p[seg + 1]);
        } else {
            const Pt2d third = (p[seg + 1] - p[seg]) / 3.0;
            mid = new CSectBezier2d(p[seg], p[seg] + third, p[seg + 1] - third, p[seg + 1]);
        }
        if (!mid)
            return out;
        add(PolyPart(p, 0, seg));
        add(mid);
        add(PolyPart(p, seg + 1, n - 1));
    } else if (s->GetType() == SECT_BEZIER && target != TARGET_BEZIER) {
        const auto* bez = static_cast<const CSectBezier2d*>(s);
        const Pt2d* p = bez->GetPtArray();
        const int k = bez->GetSegCount();
        if (seg < 0 || seg >= k)
            return out;
        const Pt2d& a = p[3 * seg];
        const Pt2d& b = p[3 * seg + 3];
        CSectObject* mid = target == TARGET_LINE ? new CSectLine2d(a, b)
                                                 : ArcThrough(a, CBezier(p + 3 * seg).GetPoint(0.5), b);
        if (!mid)
            return out;
        add(BezPart(p, 0, 3 * seg));
        add(mid);
        add(BezPart(p, 3 * seg + 3, 3 * k));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- frame

void CCmdNode::FinishOp(const Box2d& dirty, bool overlay)
{
    UpdateEnableMask();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    if (overlay)
        Redraw();
}

// ---------------------------------------------------------------- unite

int CCmdNode::UniteNode()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    ClearCtrl();
    m_segPick = NodeSegPick();
    NodePosParam ends[2];
    int count = 0;
    if (TypeOf(m_pEdit) == ENT_COMBINE) {
        for (CEntity* c = m_pEdit->GetChildHead(); c && count < 2; c = c->GetNext())
            FindPickedChainEnds(c, ends, count);
    } else {
        FindPickedChainEnds(m_pEdit, ends, count);
    }
    if (count < 2) {
        UpdateEnableMask();
        return 0;
    }
    Box2d dirty;
    {
        CUndoScope step(dm, gf_Str("NODE_UNITE", "Unite node"));
        PushSelectionUndo();
        if (ends[0].m_pEnt == ends[1].m_pEnt)
            CloseAtPickedEnds(ends[0].m_pEnt, dirty);
        else
            UniteTwoCurves(ends, dirty);
        m_pEdit->UpdateBox(UPDATEBOX_SELF);
        m_pEdit->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    FinishOp(dirty);
    return 1;
}

void CCmdNode::CloseAtPickedEnds(CEntity* e, Box2d& dirty)
{
    CSectChain* chain = e->GetNodeChain();
    const int mode = CNodeShaping::GetChainCloseMode(*chain);
    // A path text only closes by the midpoint.
    if (mode == CLOSEMODE_NONE || (mode == CLOSEMODE_LINE && TypeOf(e) == ENT_PATHTEXT))
        return;
    e->UD_Modify(0);
    dirty = e->GetArrayBox();
    const Pt2d S = chain->GetSectHead()->GetStart();
    const Pt2d E = chain->GetSectTail()->GetEnd();
    if (mode == CLOSEMODE_MIDPOINT) {
        const Pt2d M = (S + E) * 0.5;
        chain->MoveHeadTo(M);
        chain->MoveTailTo(M);
    } else {
        chain->AddSectToTail(new CSectLine2d(E, S));
    }
    chain->MergeSection();
    chain->UpdateBox();
    chain->InitAllNodeFlag(0);
    chain->SetCloseFlag(1);
    RefreshPathText(e);
    e->UpdateBox(UPDATEBOX_SELF);
    dirty += e->GetArrayBox();
    // The joined node stays picked and shows its handles.
    CSectObject* head = chain->GetSectHead();
    CSectObject* tail = chain->GetSectTail();
    head->SetNodePickFlag(0, 1);
    tail->SetNodePickFlag(tail->GetNodeCount() - 1, 1);
    const NodeCtrlSegs segs = FindControlSegments({e, head, 0, 1, head->GetNode(0)});
    if (segs.Any())
        m_ctrl = {e, segs};
}

void CCmdNode::UniteTwoCurves(const NodePosParam ends[2], Box2d& dirty)
{
    CEntity* e1 = ends[0].m_pEnt;
    CEntity* e2 = ends[1].m_pEnt;
    dirty = e1->GetArrayBox();
    dirty += e2->GetArrayBox();
    e1->UD_Modify(0);
    e2->UD_Modify(0);
    CSectChain* c1 = e1->GetNodeChain();
    CSectChain* c2 = e2->GetNodeChain();
    const Pt2d M = (ends[0].m_pt + ends[1].m_pt) * 0.5;
    const bool start2 = IsChainStart(ends[1]);
    CEntity* keep = nullptr;
    // The curve whose end comes first in the joined chain takes the other's sections.
    if (IsChainStart(ends[0])) {
        c1->MoveHeadTo(M);
        if (start2) {
            c2->MoveHeadTo(M);
            c2->Reverse();
        } else {
            c2->MoveTailTo(M);
        }
        c2->AddChainToTail(c1->DetachAll());
        c2->SetCloseFlag(0);
        e1->UD_Delete();
        keep = e2;
    } else {
        c1->MoveTailTo(M);
        if (start2) {
            c2->MoveHeadTo(M);
        } else {
            c2->MoveTailTo(M);
            c2->Reverse();
        }
        c1->AddChainToTail(c2->DetachAll());
        c1->SetCloseFlag(0);
        e2->UD_Delete();
        keep = e1;
    }
    CSectChain* chain = keep->GetNodeChain();
    chain->MergeSection();
    chain->InitAllNodeFlag(0);
    chain->UpdateBox();
    keep->UpdateBox(UPDATEBOX_TREE);
    dirty += keep->GetArrayBox();
}

// ---------------------------------------------------------------- separate

int CCmdNode::SeparateNode()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    ClearCtrl();
    Box2d dirty;
    if (m_segPick.IsSet())
        SeparateAtSegPick(dirty);
    else
        SeparateAtPickedNodes(dirty);
    m_segPick = NodeSegPick();
    FinishOp(dirty);
    return 1;
}

int CCmdNode::SeparateAtSegPick(Box2d& dirty)
{
    CFennix* dm = GetDM();
    CEntity* ent = m_segPick.ent;
    if (!dm || !m_segPick.IsSet() || TypeOf(ent) != ENT_CURVE)
        return 0;
    CSectChain* chain = ent->GetNodeChain();
    CSectObject* A = nullptr;
    CSectObject* B = nullptr;
    bool started = false;
    for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
        if (s == m_segPick.sect) {
            Append(A, s->GetSubSegCopy(0, 0.0, m_segPick.seg, m_segPick.t));
            Append(B, s->GetSubSegCopy(m_segPick.seg, m_segPick.t, s->GetSegCount() - 1, 1.0));
            started = true;
        } else {
            Append(started ? B : A, s->GetSelfCopy());
        }
    }
    if (!A || !B) {
        gb_DeleteSectChain(A);
        gb_DeleteSectChain(B);
        return 0;
    }
    CUndoScope step(dm, gf_Str("NODE_SEPARATE", "Separate node"));
    PushSelectionUndo();
    dirty += ent->GetArrayBox();
    const int pen = ent->GetPen();
    if (chain->IsClosed()) {
        // The chain then starts and ends at the cut.
        ent->UD_Modify(0);
        chain->DestroyAll();
        chain->AddChainToTail(B);
        chain->AddChainToTail(A);
        chain->MergeSection();
        chain->InitAllNodeFlag(0);
        chain->SetCloseFlag(0);
        chain->UpdateBox();
        ent->UpdateBox(UPDATEBOX_SELF);
        ent->UpdateBox(UPDATEBOX_UP);
        dirty += ent->GetArrayBox();
    } else {
        std::unique_ptr<CEntity> pieces[2];
        CSectObject* lists[2] = {A, B};
        for (int i = 0; i < 2; ++i) {
            auto curve = std::make_unique<CEntCurve2d>();
            curve->m_chain.AddChainToTail(lists[i]);
            curve->m_chain.MergeSection();
            curve->m_chain.InitAllNodeFlag(0);
            curve->m_chain.UpdateBox();
            curve->UpdateBox(UPDATEBOX_SELF);
            curve->SetPen(pen);
            pieces[i] = std::move(curve);
        }
        if (ent == m_pEdit) {
            auto combine = std::make_unique<CEntCombine>();
            pieces[0].release()->InsertToChildTail(combine.get());
            pieces[1].release()->InsertToChildTail(combine.get());
            combine->SetPen(pen);
            combine->UpdateBox(UPDATEBOX_TREE);
            CEntity* made = combine.get();
            if (made->UD_AddBefore(ent)) {
                combine.release();
                ent->UD_Delete();
                m_pEdit = made;
                made->UpdateBox(UPDATEBOX_UP);
                dirty += made->GetArrayBox();
            }
        } else {
            CEntity* parent = ent->GetParent();
            for (auto& piece : pieces)
                if (piece->UD_AddBefore(ent))
                    piece.release();
            ent->UD_Delete();
            parent->UpdateBox(UPDATEBOX_SELF);
            parent->UpdateBox(UPDATEBOX_UP);
            dirty += parent->GetArrayBox();
        }
    }
    dm->UpdataBoundBox(0);
    return 1;
}

int CCmdNode::SeparateAtPickedNodes(Box2d& dirty)
{
    CFennix* dm = GetDM();
    if (!dm)
        return 0;
    CUndoScope step(dm, gf_Str("NODE_SEPARATE", "Separate node"));
    PushSelectionUndo();
    const int type = TypeOf(m_pEdit);
    if (type == ENT_CURVE) {
        auto combine = std::make_unique<CEntCombine>();
        if (SplitCurveAtPicked(m_pEdit, combine.get())) {
            std::unique_ptr<CEntity> made;
            if (combine->GetChildCnt() > 1) {
                made = std::move(combine);
            } else {
                CEntity* piece = combine->GetChildHead();
                piece->Remove();
                made.reset(piece);
            }
            made->SetPen(m_pEdit->GetPen());
            made->UpdateBox(UPDATEBOX_TREE);
            dirty += m_pEdit->GetArrayBox();
            CEntity* ent = made.get();
            if (ent->UD_AddBefore(m_pEdit)) {
                made.release();
                m_pEdit->UD_Delete();
                m_pEdit = ent;
                ent->UpdateBox(UPDATEBOX_UP);
                dirty += ent->GetArrayBox();
            }
        }
    } else if (type == ENT_COMBINE) {
        auto temp = std::make_unique<CEntCombine>();
        bool any = false;
        CEntity* next = nullptr;
        for (CEntity* c = m_pEdit->GetChildHead(); c; c = next) {
            next = c->GetNext();
            if (TypeOf(c) == ENT_CURVE && SplitCurveAtPicked(c, temp.get())) {
                c->UD_Delete();
                any = true;
            }
        }
        if (any) {
            dirty += m_pEdit->GetArrayBox();
            for (CEntity* piece : temp->DetachAllChild()) {
                std::unique_ptr<CEntity> own(piece);
                if (piece->UD_AddToChildTail(m_pEdit))
                    own.release();
                piece->UpdateBox(UPDATEBOX_TREE);
            }
            m_pEdit->UpdateBox(UPDATEBOX_SELF);
            m_pEdit->UpdateBox(UPDATEBOX_UP);
            dirty += m_pEdit->GetArrayBox();
        }
    }
    dm->UpdataBoundBox(0);
    return 1;
}

int CCmdNode::SplitCurveAtPicked(CEntity* curve, CEntity* combine)
{
    CSectChain* chain = curve ? curve->GetNodeChain() : nullptr;
    if (!chain || !combine)
        return 0;
    const bool closed = chain->IsClosed();
    bool any = false;
    const auto add = [&](CEntity* piece) {
        if (piece) {
            piece->InsertToChildTail(combine);
            any = true;
        }
    };
    CSectObject* firstSect = nullptr;
    CSectObject* lastSect = nullptr;
    int firstNode = 0;
    int lastNode = 0;
    for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
        const int t = s->GetType();
        if (t != SECT_ARC && t != SECT_POLYLINE && t != SECT_BEZIER)
            continue;
        for (int i = 0; i <= s->GetNodeCount() - 2; ++i) {
            if (!Picked(s, i))
                continue;
            if (!firstSect) {
                firstSect = s;
                firstNode = i;
                if (!closed)
                    add(CopySubCurve(curve, nullptr, 0, s, i));
            } else {
                add(CopySubCurve(curve, lastSect, lastNode, s, i));
            }
            lastSect = s;
            lastNode = i;
        }
    }
    if (!firstSect)
        return 0;
    if (closed) {
        std::unique_ptr<CEntity> P(CopySubCurve(curve, nullptr, 0, firstSect, firstNode));
        CEntity* Q = CopySubCurve(curve, lastSect, lastNode, nullptr, 0);
        if (Q) {
            // One piece runs from the last cut through the chain's start to the first cut.
            if (P) {
                CSectChain* q = Q->GetNodeChain();
                q->AddChainToTail(P->GetNodeChain()->DetachAll());
                q->MergeSection();
                q->InitAllNodeFlag(0);
                q->UpdateBox();
                Q->UpdateBox(UPDATEBOX_SELF);
            }
            add(Q);
        } else {
            add(P.release());
        }
        return any ? 1 : 0;
    }
    add(CopySubCurve(curve, lastSect, lastNode, nullptr, 0));
    return any ? 1 : 0;
}

CEntity* CCmdNode::CopySubCurve(CEntity* e, CSectObject* a, int na, CSectObject* b, int nb)
{
    CSectChain* chain = e ? e->GetNodeChain() : nullptr;
    if (!chain || chain->IsEmpty())
        return nullptr;
    if (!a) {
        a = chain->GetSectHead();
        na = 0;
    }
    if (!b) {
        b = chain->GetSectTail();
        nb = b->GetSegCount();
    }
    CSectObject* list = nullptr;
    for (CSectObject* s = a; s; s = s->GetNext()) {
        const int from = s == a ? na : 0;
        const int to = s == b ? nb : s->GetSegCount();
        Append(list, s->GetSubSegCopy(from, to));
        if (s == b)
            break;
    }
    if (!list)
        return nullptr;
    auto* curve = new CEntCurve2d;
    curve->SetPen(e->GetPen());
    curve->m_chain.AddChainToHead(list);
    curve->m_chain.MergeSection();
    curve->m_chain.InitAllNodeFlag(0);
    curve->m_chain.SetCloseFlag(0);
    curve->m_chain.UpdateBox();
    curve->UpdateBox(UPDATEBOX_SELF);
    return curve;
}

// ---------------------------------------------------------------- segment conversion

int CCmdNode::ToLine()
{
    return ConvertSegment(&CCmdNode::SegToLine);
}

int CCmdNode::ToArc()
{
    return ConvertSegment(&CCmdNode::SegToArc);
}

int CCmdNode::ToBezier()
{
    return ConvertSegment(&CCmdNode::SegToBezier);
}

int CCmdNode::ConvertSegment(int (CCmdNode::*worker)(Box2d&))
{
    if (!GetDM() || !CheckEditEntity())
        return 0;
    ClearCtrl();
    Box2d dirty;
    if (m_segPick.IsSet())
        (this->*worker)(dirty);
    m_segPick = NodeSegPick();
    FinishOp(dirty);
    return 1;
}

int CCmdNode::SegToLine(Box2d& dirty)
{
    return ReplaceSegPick(dirty, TARGET_LINE);
}

int CCmdNode::SegToArc(Box2d& dirty)
{
    return ReplaceSegPick(dirty, TARGET_ARC);
}

int CCmdNode::SegToBezier(Box2d& dirty)
{
    return ReplaceSegPick(dirty, TARGET_BEZIER);
}

int CCmdNode::ReplaceSegPick(Box2d& dirty, int target)
{
    CFennix* dm = GetDM();
    CEntity* ent = m_segPick.ent;
    const int type = TypeOf(ent);
    if (!dm || !m_segPick.IsSet()
        || !(type == ENT_CURVE || type == ENT_PATHTEXT || (type == ENT_CIRCLE && target != TARGET_LINE)))
        return 0;
    const SegConversion& conv = CONVERSIONS[target];
    CUndoScope step(dm, gf_Str(conv.key, conv.text));
    PushSelectionUndo();
    dirty += ent->GetArrayBox();
    CSectChain* chain = CNodeChain::EditChain(ent);
    // A segment of the target kind already (or a circle) is left as it is, and no change is
    // recorded, so the step is not kept.
    auto parts = chain ? BuildReplacement(m_segPick.sect, m_segPick.seg, target)
                       : std::vector<std::unique_ptr<CSectObject>>();
    if (parts.empty()) {
        dm->UpdataBoundBox(0);
        return 0;
    }
    ent->UD_Modify(0);
    for (auto& part : parts) {
        part->InitAllNodeFlag(0);
        if (chain->InsertBefore(part.get(), m_segPick.sect))
            part.release();
    }
    std::unique_ptr<CSectObject> old(m_segPick.sect);
    chain->RemoveSect(old.get());
    old->Destroy();
    m_segPick.sect = nullptr;
    chain->MergeSection();
    chain->InitAllNodeFlag(0);
    chain->UpdateBox();
    RefreshPathText(ent);
    ent->UpdateBox(UPDATEBOX_SELF);
    ent->UpdateBox(UPDATEBOX_TREE);
    ent->UpdateBox(UPDATEBOX_UP);
    dirty += ent->GetArrayBox();
    dm->UpdataBoundBox(0);
    return 1;
}

// ---------------------------------------------------------------- node kinds

int CCmdNode::ToSharp()
{
    return SetNodeKindOp(NODEKIND_SHARP, "NODE_TOSHARP", "To sharp");
}

int CCmdNode::ToSmooth()
{
    return SetNodeKindOp(NODEKIND_SMOOTH, "NODE_TOSMOOTH", "To smooth");
}

int CCmdNode::ToSymmetry()
{
    return SetNodeKindOp(NODEKIND_SYMMETRY, "NODE_TOSYMMETRY", "To symmetry");
}

int CCmdNode::SetNodeKindOp(int kind, const char* key, const char* text)
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    Box2d dirty;
    {
        CUndoScope step(dm, gf_Str(key, text));
        PushSelectionUndo();
        const Box2d before = m_pEdit->GetArrayBox();
        if (SetEntityNodeKind(m_pEdit, kind)) {
            m_pEdit->UpdateBox(UPDATEBOX_SELF);
            m_pEdit->UpdateBox(UPDATEBOX_UP);
            dirty = before;
            dirty += m_pEdit->GetArrayBox();
        }
        dm->UpdataBoundBox(0);
    }
    FinishOp(dirty);
    return 1;
}

int CCmdNode::SetEntityNodeKind(CEntity* e, int kind)
{
    if (HasChain(e)) {
        CSectChain* chain = e->GetNodeChain();
        NodeSelStats st;
        CNodeChain::AddChainStats(*chain, st);
        const int able = kind == NODEKIND_SHARP ? st.toSharp : kind == NODEKIND_SMOOTH ? st.toSmooth : st.toSymmetric;
        if (able == 0)
            return 0;
        e->UD_Modify(0);
        CNodeShaping::SetChainNodeKind(*chain, kind);
        chain->UpdateBox();
        RefreshPathText(e);
        e->UpdateBox(UPDATEBOX_TREE);
        return 1;
    }
    if (TypeOf(e) != ENT_COMBINE)
        return 0;
    int changed = 0;
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        changed |= SetEntityNodeKind(c, kind);
    if (changed)
        e->UpdateBox(UPDATEBOX_TREE);
    return changed;
}

// ---------------------------------------------------------------- direction and closing

int CCmdNode::ChangeDirection()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    Box2d dirty = m_pEdit->GetArrayBox();
    {
        CUndoScope step(dm, gf_Str("NODE_CHANGEDIR", "Change dir"));
        PushSelectionUndo();
        ReverseEntity(m_pEdit);
    }
    // The sections stay; their segments now count from the other end.
    const auto flip = [](CSectObject* s, int seg) { return s ? s->GetSegCount() - 1 - seg : seg; };
    if (m_segPick.IsSet()) {
        m_segPick.seg = quint16(flip(m_segPick.sect, m_segPick.seg));
        m_segPick.t = 1.0 - m_segPick.t;
    }
    if (m_ctrl.segs.Any()) {
        const NodeSegRef in = m_ctrl.segs.in;
        const NodeSegRef out = m_ctrl.segs.out;
        m_ctrl.segs.in = {out.sect, flip(out.sect, out.seg)};
        m_ctrl.segs.out = {in.sect, flip(in.sect, in.seg)};
    }
    UpdateEnableMask();
    RefreshPathText(m_pEdit);
    m_pEdit->UpdateBox(UPDATEBOX_SELF);
    m_pEdit->UpdateBox(UPDATEBOX_UP);
    dirty += m_pEdit->GetArrayBox();
    FinishOp(dirty);
    return 1;
}

void CCmdNode::ReverseEntity(CEntity* e)
{
    e->UD_Modify(0);
    if (HasChain(e)) {
        e->GetNodeChain()->Reverse();
    } else if (TypeOf(e) == ENT_COMBINE) {
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            ReverseEntity(c);
    }
}

int CCmdNode::CloseCurve()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    UnpickAllNodes();
    Box2d dirty;
    {
        CUndoScope step(dm, gf_Str("NODE_TIP_CLOSE", "Close curve"));
        PushSelectionUndo();
        CloseEntity(m_pEdit, dirty);
        // Hit tests, the pick frame and repaints use these boxes.
        m_pEdit->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    FinishOp(dirty);
    return 1;
}

void CCmdNode::CloseEntity(CEntity* e, Box2d& dirty)
{
    e->UD_Modify(0);
    if (HasChain(e)) {
        CSectChain* chain = e->GetNodeChain();
        if (chain->IsClosed() || chain->IsEmpty())
            return;
        const Pt2d S = chain->GetSectHead()->GetStart();
        const Pt2d E = chain->GetSectTail()->GetEnd();
        if (S.Distance(E) >= gf_MmToCfgUnit(kCloseTolMm)) {
            auto* line = new CSectLine2d(E, S);
            line->InitAllNodeFlag(0);
            dirty += line->GetBox();
            chain->AddSectToTail(line);
        } else {
            dirty += chain->GetSectHead()->GetBox();
            dirty += chain->GetSectTail()->GetBox();
            chain->MoveTailTo(S);
        }
        chain->SetCloseFlag(1);
        chain->InitAllNodeFlag(0);
        chain->UpdateBox();
        e->UpdateBox(UPDATEBOX_SELF);
    } else if (TypeOf(e) == ENT_COMBINE) {
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            CloseEntity(c, dirty);
        e->UpdateBox(UPDATEBOX_SELF);
    }
}

// ---------------------------------------------------------------- align

int CCmdNode::AlignNodes()
{
    CDlgNodeAlign dlg(gf_GetActiveWnd());
    if (dlg.DoModal() == IDOK)
        ApplyNodeAlign(dlg.m_nDirection, dlg.m_nAlignCtrl);
    return 1;
}

int CCmdNode::ApplyNodeAlign(int dir, int ctrl)
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    ClearCtrl();
    m_segPick = NodeSegPick();
    Box2d dirty = m_pEdit->GetArrayBox();
    bool moved = false;
    {
        CUndoScope step(dm, gf_Str("NODE_ALIGN", "Node algin"));
        PushSelectionUndo();
        double ref = 0.0;
        if (GetEntityAlignRef(m_pEdit, dir, ref))
            moved = AlignEntityNodes(m_pEdit, dir, ctrl, ref) != 0;
        if (moved) {
            m_pEdit->UpdateBox(UPDATEBOX_SELF);
            m_pEdit->UpdateBox(UPDATEBOX_UP);
            dirty += m_pEdit->GetArrayBox();
        }
        dm->UpdataBoundBox(0);
    }
    FinishOp(moved ? dirty : Box2d(), false);
    return 1;
}

int CCmdNode::AlignEntityNodes(CEntity* e, int dir, int ctrl, double v)
{
    if (HasChain(e)) {
        CSectChain* chain = e->GetNodeChain();
        if (PickedInChain(*chain) == 0)
            return 0;
        e->UD_Modify(0);
        CNodeShaping::AlignChainNodes(*chain, dir, ctrl, v);
        chain->MergeSection();
        chain->InitAllNodeFlag(0);
        chain->UpdateBox();
        RefreshPathText(e);
        e->UpdateBox(UPDATEBOX_TREE);
        return 1;
    }
    if (TypeOf(e) != ENT_COMBINE)
        return 0;
    int moved = 0;
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        moved |= AlignEntityNodes(c, dir, ctrl, v);
    if (moved)
        e->UpdateBox(UPDATEBOX_TREE);
    return moved;
}
