#include "tools/CmdNode.h"

#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "core/PickDragEngine.h"
#include "platform/fennix/model/UndoScope.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("NODE", CCmdNode)

namespace {

constexpr int NODE_CURSOR = 160;
constexpr int SNAP_ALL = 0x301F;
constexpr double HIT_PIXELS = 4.0;
constexpr double BAND_TOL_PIXELS = 2.0;
// The node and handle drags need more than the single-precision 0.001 mm; the segment drag at
// least 0.001 mm; in either unit.
const double kDragMinMm = static_cast<double>(0.001f);
constexpr double kSegDragMinMm = 0.001;
constexpr double kAddMinT = 0.000001;
constexpr double kAddMaxT = 0.999999;

// Letter keys and the operation code each sends.
struct NodeKey
{
    unsigned key;
    quint16 code;
};
constexpr NodeKey NODE_KEYS[] = {
    {'A', 4097}, {'D', 4098}, {'J', 4099}, {'B', 4100}, {'L', 4101}, {'R', 4102}, {'C', 4103},
    {'U', 4104}, {'M', 4105}, {'Y', 4106}, {'I', 4107}, {'S', 4108}, {'G', 4109},
};

int CodeBit(int code)
{
    return 1 << (code - CCmdNode::NODECODE_ADD);
}

bool InSubtree(const CEntity* root, const CEntity* e)
{
    if (root == e)
        return true;
    for (const CEntity* c = root->GetChildHead(); c; c = c->GetNext())
        if (InSubtree(c, e))
            return true;
    return false;
}

// True when s is a section of ent's own chain and ent lies in edit's subtree. Compares
// pointers only: either may be gone.
bool OwnsSect(CEntity* edit, CEntity* ent, const CSectObject* s)
{
    if (!edit || !ent || !s || !InSubtree(edit, ent))
        return false;
    const CSectChain* chain = ent->GetNodeChain();
    for (const CSectObject* q = chain ? chain->GetSectHead() : nullptr; q; q = q->GetNext())
        if (q == s)
            return true;
    return false;
}

bool IsSegDragKind(const CSectObject* s)
{
    const int t = s ? s->GetType() : 0;
    return t == SECT_ARC || t == SECT_CIRCLE || t == SECT_ELLIPSE || t == SECT_POLYLINE || t == SECT_BEZIER;
}

bool ChainClosed(CEntity* e)
{
    const CSectChain* c = e ? e->GetNodeChain() : nullptr;
    return c && c->IsClosed();
}

// The entity and section of copy that stand where ent and s stand in orig.
bool MapSect(CEntity* orig, CEntity* copy, CEntity* ent, const CSectObject* s, CEntity*& outEnt,
             CSectObject*& outSect)
{
    if (orig == ent) {
        const CSectChain* a = orig->GetNodeChain();
        const CSectChain* b = copy->GetNodeChain();
        if (!a || !b)
            return false;
        for (CSectObject *p = a->GetSectHead(), *q = b->GetSectHead(); p && q; p = p->GetNext(), q = q->GetNext()) {
            if (p == s) {
                outEnt = copy;
                outSect = q;
                return true;
            }
        }
        return false;
    }
    for (CEntity *p = orig->GetChildHead(), *q = copy->GetChildHead(); p && q; p = p->GetNext(), q = q->GetNext())
        if (MapSect(p, q, ent, s, outEnt, outSect))
            return true;
    return false;
}

// Whether segment seg of a copy's section differs from the original's: its points along it, and
// a bezier's handles.
bool SegMoved(const CSectObject* orig, const CSectObject* copy, int seg)
{
    if (orig->GetType() != copy->GetType() || orig->GetSegCount() != copy->GetSegCount())
        return true;
    for (double t : {0.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0})
        if (orig->GetPoint(seg, t).Distance(copy->GetPoint(seg, t)) > 1e-12)
            return true;
    if (copy->GetType() == SECT_BEZIER) {
        const Pt2d* a = static_cast<const CSectBezier2d*>(orig)->GetPtArray();
        const Pt2d* b = static_cast<const CSectBezier2d*>(copy)->GetPtArray();
        for (int k : {3 * seg + 1, 3 * seg + 2})
            if (a[k].Distance(b[k]) > 1e-12)
                return true;
    }
    return false;
}

// The pen of the edited entity's node marks, drawn in XOR: drawing them again erases them.
QPen NodeMarkPen()
{
    return QPen(QColor::fromRgb(gf_GetXORColor(6)), 0);
}

// Which marks a preview puts on moved nodes: a node drag marks them at size 4 (a chain's first
// node as the head), a dragged polyline segment its ends at size 2, other drags none.
enum class MovedMarks { None, SegmentEnds, Nodes };

// Draws of a changed copy only what moved against its original: the segments that changed, the
// handles of changed bezier segments and the nodes that moved. Chains pair up section by
// section, children child by child.
void DrawMovedParts(CDrawDC* dc, CEntity* orig, CEntity* copy, const QPen& curvePen, const QPen& markPen,
                    MovedMarks marks)
{
    QPainter* p = dc->GetCurDC();
    const CSectChain* a = CNodeChain::EditChain(orig);
    const CSectChain* b = CNodeChain::EditChain(copy);
    if (a && b) {
        for (const CSectObject *o = a->GetSectHead(), *c = b->GetSectHead(); o && c;
             o = o->GetNext(), c = c->GetNext()) {
            const int segs = c->GetSegCount();
            for (int s = 0; s < segs; ++s) {
                if (!SegMoved(o, c, s))
                    continue;
                CSectChain piece;
                piece.AddSectToTail(segs == 1 ? c->GetSelfCopy() : c->GetSubSegCopy(s, s + 1));
                p->setPen(curvePen);
                dc->Draw_Chain(p, &piece, nullptr, 1);
                p->setPen(markPen);
                dc->Draw_BezCtrl(p, c, s);
            }
        }
        if (marks == MovedMarks::None)
            return;
        p->setPen(markPen);
        for (const MovedNode& m : CNodeChain::MovedNodes(*a, *b)) {
            if (marks == MovedMarks::SegmentEnds)
                dc->Draw_Node(p, m.at, m.flag, 2);
            else if (m.head)
                dc->Draw_NodeHead(p, m.at, m.flag, 4);
            else
                dc->Draw_Node(p, m.at, m.flag, 4);
        }
        return;
    }
    for (CEntity *o = orig->GetChildHead(), *c = copy->GetChildHead(); o && c; o = o->GetNext(), c = c->GetNext())
        DrawMovedParts(dc, o, c, curvePen, markPen, marks);
}

// Moves the picked nodes of every chain of e, recording each changed owner first when asked.
bool MovePicked(CEntity* e, const Pt2d& d, bool record)
{
    if (!e)
        return false;
    if (CSectChain* c = CNodeChain::EditChain(e)) {
        if (CNodeChain::CountPickedForMove(*c) == 0)
            return false;
        if (record)
            e->UD_Modify(0);
        CNodeChain::MoveChainNodes(*c, d);
        return true;
    }
    // The caller updates the top entity's box; children's boxes are updated here.
    bool moved = false;
    if ((e->GetType() & 0xFFFF) == ENT_COMBINE)
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            if (MovePicked(c, d, record)) {
                c->UpdateBox(UPDATEBOX_SELF);
                moved = true;
            }
    return moved;
}

} // namespace

// ---------------------------------------------------------------- undo record

int NodeSelectionUndoProc(int code, int n, void*& data)
{
    Q_UNUSED(n);
    auto* rec = static_cast<NodeSelSnapshot*>(data);
    if (code == 2) {
        delete rec;
        data = nullptr;
        return 0;
    }
    if (code != 1 || !rec)
        return 0;
    CCmdMgr* mgr = gf_GetCmdMgr();
    if (!mgr || mgr->GetCurCmdName() != QLatin1String("NODE"))
        return 0;
    auto* tool = dynamic_cast<CCmdNode*>(mgr->GetCurCmd());
    if (!tool)
        return 0;
    auto* now = new NodeSelSnapshot;
    now->edit = tool->m_pEdit;
    now->segEnt = tool->m_segPick.ent;
    now->segSect = tool->m_segPick.sect;
    now->seg = tool->m_segPick.seg;
    now->pt = tool->m_segPick.pt;
    now->t = tool->m_segPick.t;
    // Only the entity comes back: the step rebuilt the sections the other pointers named.
    tool->m_pEdit = rec->edit;
    tool->m_segPick = NodeSegPick();
    tool->m_dragPick = NodeSegPick();
    tool->ClearCtrl();
    delete rec;
    data = now;
    return 0;
}

void CCmdNode::PushSelectionUndo()
{
    CFennix* dm = GetDM();
    CUndoMgr* undo = dm && dm->GetUndoMgr() ? dm->GetUndoMgr() : gf_GetUndoMgr();
    if (!undo)
        return;
    auto* rec = new NodeSelSnapshot;
    rec->edit = m_pEdit;
    rec->segEnt = m_segPick.ent;
    rec->segSect = m_segPick.sect;
    rec->seg = m_segPick.seg;
    rec->pt = m_segPick.pt;
    rec->t = m_segPick.t;
    undo->AddUndoData([](int code, int n, void*& data) { NodeSelectionUndoProc(code, n, data); }, 0, rec);
}

// ---------------------------------------------------------------- command

CCmdNode::CCmdNode(CCmdMgr* mgr) : CCommand(QStringLiteral("NODE"), mgr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdNode::~CCmdNode() = default;

QString CCmdNode::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return QString();
}

bool CCmdNode::IsEnable(int nSubCmd) const
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_nWorkMode == 2)
        return false;
    return IsCmdEnable() && nSubCmd == 0;
}

void CCmdNode::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    m_nCurSubCmd = nSubCmd;
    m_dwRunValue = 0;
    SetNodeCursor();
    ClearCtrl();
    SelectEditEntity();
    UpdateEnableMask();
}

void CCmdNode::StopByOther()
{
    ClearEdit();
    m_bBand = false;
    m_nCurSubCmd = DRAG_NONE;
    Redraw();
    CCommand::StopByOther();
}

void CCmdNode::Continue()
{
    CCommand::Continue();
    CheckEditEntity();
    Redraw();
}

int CCmdNode::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    if (nMsg == CMD_DOCUMENT_OPENED)
        ClearEdit();
    return 0;
}

void CCmdNode::ShowPromptMsg()
{
}

void CCmdNode::SetNodeCursor()
{
    const CDrawDC* dc = gf_GetDrawDC();
    if (QWidget* wnd = dc ? dc->GetWnd() : nullptr)
        wnd->setCursor(CPickDragEngine::LoadCursor(NODE_CURSOR));
}

double CCmdNode::PixelLen(double pixels) const
{
    const CDrawDC* dc = gf_GetDrawDC();
    return dc ? dc->DevLenToLogLen(pixels) : 0.0;
}

Pt2d CCmdNode::SnapPoint(const Pt2d& p)
{
    return m_snap.Snap(p, SNAP_ALL);
}

// ---------------------------------------------------------------- edited entity

void CCmdNode::ClearEdit()
{
    m_pEdit = nullptr;
    m_segPick = NodeSegPick();
    m_dragPick = NodeSegPick();
    m_dragNode = NodePosParam();
    ClearCtrl();
    m_nMask = 0;
}

bool CCmdNode::CheckEditEntity()
{
    const CFennix* dm = GetDM();
    if (m_pEdit && (!dm || !InSubtree(dm, m_pEdit)))
        ClearEdit();
    if (!m_pEdit) {
        ClearEdit();
        return false;
    }
    if (m_segPick.ent && !OwnsSect(m_pEdit, m_segPick.ent, m_segPick.sect))
        m_segPick = NodeSegPick();
    if (m_dragPick.ent && !OwnsSect(m_pEdit, m_dragPick.ent, m_dragPick.sect))
        m_dragPick = NodeSegPick();
    const NodeCtrlSegs& c = m_ctrl.segs;
    if (m_ctrl.ent && ((c.in.sect && !OwnsSect(m_pEdit, m_ctrl.ent, c.in.sect))
                       || (c.out.sect && !OwnsSect(m_pEdit, m_ctrl.ent, c.out.sect))))
        ClearCtrl();
    return true;
}

void CCmdNode::ResetNodeFlags(CEntity* e)
{
    if (e)
        e->InitAllNodeFlag(CNodeChain::IsShape(e) ? 1 : 0);
}

void CCmdNode::SelectEditEntity()
{
    m_nMask = 0;
    ClearEdit();
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0)
        return;
    for (CEntity* e : std::vector<CEntity*>(dm->GetPickList())) {
        if (CNodeChain::IsNodeEditable(e)) {
            m_pEdit = e;
            break;
        }
    }
    // Nothing stays picked while the tool runs.
    dm->BeginPick();
    dm->ResetPickParam();
    dm->EndPick();
    if (m_pEdit) {
        ResetNodeFlags(m_pEdit);
        Redraw();
    }
}

void CCmdNode::SelectEntityAt(const Pt2d& p)
{
    CFennix* dm = GetDM();
    if (!dm)
        return;
    CPickParam param(dm->GetPickTol(), 3);
    if (dm->GetPickParam(p, param) && param.GetHead() && param.GetHead()->m_pEnt) {
        CEntity* top = param.GetHead()->m_pEnt->GetTopEntity();
        ClearEdit();
        m_pEdit = CNodeChain::IsNodeEditable(top) ? top : nullptr;
    }
    if (m_pEdit) {
        ResetNodeFlags(m_pEdit);
        ClearCtrl();
    }
    UpdateEnableMask();
}

void CCmdNode::UpdateEnableMask()
{
    m_nMask = CNodeChain::ComputeMask(m_pEdit, m_segPick.IsSet() ? m_segPick.sect : nullptr);
}

int CCmdNode::GetPickedNodeCount() const
{
    return m_pEdit ? CNodeChain::GetSelStats(m_pEdit, nullptr).picked : 0;
}

bool CCmdNode::IsBandEntity() const
{
    const int t = m_pEdit ? m_pEdit->GetType() & 0xFFFF : 0;
    return t == ENT_CURVE || t == ENT_COMBINE;
}

// ---------------------------------------------------------------- node picking

void CCmdNode::UnpickAllNodes()
{
    if (!m_pEdit)
        return;
    ClearCtrl();
    // Shapes have an empty mask: their node flags are not the operator's.
    if (m_nMask & ~NODEBIT_CLOSE)
        m_pEdit->InitAllNodeFlag(0);
    UpdateEnableMask();
}

NodeCtrlSegs CCmdNode::FindControlSegments(const NodePosParam& node) const
{
    if (!node.m_pEnt || !node.m_pSect)
        return {};
    return CNodeChain::FindControlSegments(node.m_pSect, node.m_nNode, ChainClosed(node.m_pEnt));
}

void CCmdNode::ToggleNodePick(NodePosParam& node)
{
    if (!node.m_pEnt || !node.m_pSect)
        return;
    const bool pick = !node.m_bPicked;
    CNodeChain::SetNodePick(node.m_pSect, node.m_nNode, ChainClosed(node.m_pEnt), pick);
    ClearCtrl();
    if (pick && GetPickedNodeCount() == 1) {
        const NodeCtrlSegs segs = FindControlSegments(node);
        if (segs.Any())
            m_ctrl = {node.m_pEnt, segs};
    }
    UpdateEnableMask();
}

void CCmdNode::BoxPickNodes(CEntity* e, const Box2d& box, int mode, double tol)
{
    CNodeChain::BoxPickNodes(e, box, mode, tol);
    ClearCtrl();
    CSectObject* sect = nullptr;
    int k = 0;
    CEntity* owner = nullptr;
    if (CNodeChain::CountPicked(m_pEdit, &sect, &k, &owner) == 1) {
        const NodeCtrlSegs segs = CNodeChain::FindControlSegments(sect, k, ChainClosed(owner));
        if (segs.Any())
            m_ctrl = {owner, segs};
    }
    UpdateEnableMask();
}

// ---------------------------------------------------------------- hit tests

bool CCmdNode::HitTestNode(const Pt2d& p, NodePosParam& node) const
{
    CFennix* dm = GetDM();
    if (!m_pEdit || !dm || !gf_GetDrawDC())
        return false;
    NodePickParam param;
    param.m_dTol = PixelLen(HIT_PIXELS);
    if (!dm->GetPickNodeParam(p, param, 0, m_pEdit) || !param.m_result.m_pEnt)
        return false;
    node = param.m_result;
    return true;
}

bool CCmdNode::HitTestSegment(const Pt2d& p, CPickPoint& hit) const
{
    CFennix* dm = GetDM();
    if (!m_pEdit || !dm || !gf_GetDrawDC())
        return false;
    const int t = m_pEdit->GetType() & 0xFFFF;
    CPickParam param(PixelLen(HIT_PIXELS), 3);
    if (t == ENT_PATHTEXT) {
        // The path, not the characters.
        if (!static_cast<CEntSuperText*>(m_pEdit)->IsPointOnTextPath(p, param))
            return false;
    } else if (t != ENT_CURVE && t != ENT_POINT && t != ENT_COMBINE) {
        // The four shapes have no segment to hit.
        return false;
    } else if (!dm->GetPickParam(p, param, m_pEdit)) {
        return false;
    }
    if (!param.GetHead() || !param.GetHead()->m_pSect)
        return false;
    hit = *param.GetHead();
    return true;
}

bool CCmdNode::HitTestControlHandles(const Pt2d& p, CtrlPointHit& hit) const
{
    if (!m_pEdit || !m_ctrl.ent || !m_ctrl.segs.Any())
        return false;
    const double tol = PixelLen(HIT_PIXELS);
    for (int h = 0; h < 4; ++h) {
        const NodeSegRef& r = h < 2 ? m_ctrl.segs.in : m_ctrl.segs.out;
        if (!r)
            continue;
        const Pt2d q = CNodeChain::HandlePos(m_ctrl.segs, h);
        if (std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol) {
            hit = {m_ctrl.ent, r.sect, quint16(r.seg), quint16(h)};
            return true;
        }
    }
    return false;
}

void CCmdNode::StartControlDrag(const CtrlPointHit& hit)
{
    m_nHandle = hit.handle;
    const NodeCtrlSegs segs = m_ctrl.segs;
    // A far handle belongs to the neighbouring node, which becomes the control node.
    NodePosParam node;
    if (hit.handle == 0 && segs.in && (!segs.out || segs.in.sect == segs.out.sect))
        node = {m_ctrl.ent, segs.in.sect, segs.in.seg, 1, Pt2d()};
    else if (hit.handle == 3 && segs.out && (!segs.in || segs.in.sect == segs.out.sect))
        node = {m_ctrl.ent, segs.out.sect, segs.out.seg + 1, 1, Pt2d()};
    if (node.m_pSect) {
        m_ctrl.segs = FindControlSegments(node);
        m_nHandle = hit.handle == 0 ? 2 : 1;
        if (!m_ctrl.segs.Any())
            m_ctrl.ent = nullptr;
    }
    UpdateEnableMask();
}

// ---------------------------------------------------------------- mouse

int CCmdNode::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    CheckEditEntity();
    m_nPressFlags = nFlags;
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->CaptureCursor();
    const Pt2d s = SnapPoint(point);
    m_ptPress = m_ptCorner = s;
    m_dx = m_dy = 0.0;
    if (m_pEdit) {
        m_segPick = NodeSegPick();
        const bool shift = (nFlags & MK_SHIFT) != 0;
        const bool ctrl = (nFlags & MK_CONTROL) != 0;
        CtrlPointHit handle;
        if (HitTestControlHandles(point, handle)) {
            const Pt2d* pts = static_cast<CSectBezier2d*>(handle.sect)->GetPtArray();
            m_ptHandleStart = pts[3 * handle.seg + (handle.handle % 2 == 0 ? 1 : 2)];
            StartControlDrag(handle);
            m_nCurSubCmd = DRAG_HANDLE;
            return 1;
        }
        NodePosParam node;
        if (HitTestNode(point, node)) {
            if (node.m_bPicked && ctrl) {
                ToggleNodePick(node);
                Redraw();
                return 1;
            }
            if (!node.m_bPicked) {
                if (!shift && !ctrl)
                    UnpickAllNodes();
                ToggleNodePick(node);
            }
            m_nCurSubCmd = DRAG_NODE;
            if (CNodeChain::IsShape(m_pEdit)) {
                m_ptNodeStart = point;
                m_dragNode = node;
            } else {
                m_ptNodeStart = node.m_pSect->GetNode(node.m_nNode);
            }
            Redraw();
            return 1;
        }
        CPickPoint hit;
        if (HitTestSegment(point, hit)) {
            m_nCurSubCmd = DRAG_SEGMENT;
            if (IsSegDragKind(hit.m_pSect))
                m_dragPick = {hit.m_pEnt, hit.m_pSect, quint16(hit.m_nSeg), hit.m_pt, hit.m_t};
            else
                m_dragPick = NodeSegPick();
            Redraw();
            return 1;
        }
    }
    if (IsBandEntity())
        CPickDragEngine::XorBand(gf_GetDrawDC(), m_ptPress, m_ptCorner);
    m_bBand = true;
    m_nCurSubCmd = DRAG_NONE;
    return 1;
}

int CCmdNode::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    SetNodeCursor();
    const Pt2d s = SnapPoint(point);
    switch (m_nCurSubCmd) {
    case DRAG_NODE:
    case DRAG_SEGMENT:
    case DRAG_HANDLE: {
        const Pt2d from = m_nCurSubCmd == DRAG_NODE      ? m_ptNodeStart
                          : m_nCurSubCmd == DRAG_SEGMENT ? m_dragPick.pt
                                                         : m_ptHandleStart;
        m_dx = s.x - from.x;
        m_dy = s.y - from.y;
        Redraw();
        break;
    }
    default:
        if (!m_bBand) {
            m_snap.Clear();
        } else if (IsBandEntity()) {
            CDrawDC* dc = gf_GetDrawDC();
            CPickDragEngine::XorBand(dc, m_ptPress, m_ptCorner);
            m_ptCorner = s;
            CPickDragEngine::XorBand(dc, m_ptPress, m_ptCorner);
        }
        break;
    }
    return 1;
}

int CCmdNode::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->ReleaseCursor();
    m_snap.Clear();
    const int state = m_nCurSubCmd;
    m_nCurSubCmd = DRAG_NONE;
    const double dragMin = gf_MmToCfgUnit(kDragMinMm);
    const double segDragMin = gf_MmToCfgUnit(kSegDragMinMm);
    switch (state) {
    case DRAG_NODE:
        if (std::fabs(m_dx) > dragMin || std::fabs(m_dy) > dragMin)
            StretchNodes(m_dx, m_dy);
        break;
    case DRAG_SEGMENT:
        if (std::fabs(m_dx) >= segDragMin || std::fabs(m_dy) >= segDragMin) {
            // The release point itself, not the last snapped one.
            StretchSegment(point.x - m_dragPick.pt.x, point.y - m_dragPick.pt.y);
        } else {
            m_segPick = m_dragPick.IsSet() && IsSegDragKind(m_dragPick.sect) ? m_dragPick : NodeSegPick();
            UnpickAllNodes();
        }
        break;
    case DRAG_HANDLE:
        if (std::fabs(m_dx) > dragMin || std::fabs(m_dy) > dragMin)
            StretchControlPoint(m_dx, m_dy);
        break;
    default: {
        if (!m_bBand)
            return 1;
        if (IsBandEntity())
            CPickDragEngine::XorBand(gf_GetDrawDC(), m_ptPress, m_ptCorner);
        m_bBand = false;
        const double tol = PixelLen(HIT_PIXELS);
        if (std::fabs(m_ptPress.x - m_ptCorner.x) <= tol && std::fabs(m_ptPress.y - m_ptCorner.y) <= tol) {
            SelectEntityAt(m_ptCorner);
        } else if (CheckEditEntity()) {
            const int mode = (nFlags & MK_CONTROL) ? 2 : (nFlags & MK_SHIFT) ? 1 : 0;
            BoxPickNodes(m_pEdit, Box2d(m_ptPress, m_ptCorner), mode, PixelLen(BAND_TOL_PIXELS));
        }
        ShowPromptMsg();
        break;
    }
    }
    m_dx = m_dy = 0.0;
    Redraw();
    return 1;
}

int CCmdNode::OnLButtonDblClk(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    CheckEditEntity();
    if (m_segPick.IsSet())
        AddNode();
    else if (m_pEdit && GetPickedNodeCount() > 0)
        DeleteNode();
    return 1;
}

int CCmdNode::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    return 1;
}

// ---------------------------------------------------------------- keys and codes

int CCmdNode::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    CheckEditEntity();
    if (nChar == VK_ESCAPE)
        return 1;
    if (nChar == VK_DELETE && (m_nMask & NODEBIT_DELETE)) {
        DeleteNode();
        return 1;
    }
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    CFennix* dm = GetDM();
    CUndoMgr* undo = dm ? dm->GetUndoMgr() : nullptr;
    if (nChar == 'Z' && (mods & Qt::ControlModifier) && undo && undo->CanUndo()) {
        // The undone step's selection record gives back the entity edited then.
        ClearEdit();
        m_bBand = false;
        m_dx = m_dy = 0.0;
        undo->Undo(1);
        dm->UpdataBoundBox(1);
        dm->UpdatePickParam();
        if (dm->GetPickCount() > 0)
            dm->ResetPickParam();
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->Invalidate();
        return 1;
    }
    if (m_pEdit && GetPickedNodeCount() > 0
        && (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN)) {
        const CTolvexCfg* cfg = gf_GetCfg();
        double d = cfg ? cfg->m_dNudgeDist : 1.0;
        if (mods & Qt::ShiftModifier)
            d *= cfg ? cfg->m_dBigNudgeScale : 1.0;
        const double dx = nChar == VK_LEFT ? -d : nChar == VK_RIGHT ? d : 0.0;
        const double dy = nChar == VK_DOWN ? -d : nChar == VK_UP ? d : 0.0;
        StretchNodes(dx, dy);
        Redraw();
        return 1;
    }
    for (const NodeKey& k : NODE_KEYS) {
        if (k.key != nChar)
            continue;
        if (m_nMask & CodeBit(k.code))
            OnCtrlMessage(k.code, nullptr);
        return 1;
    }
    return 0;
}

int CCmdNode::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    if (nCode < NODECODE_ADD || nCode > NODECODE_ALIGN)
        return 0;
    RunNodeOp(nCode);
    return 1;
}

int CCmdNode::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    if (!pCmdUI || !GetNavWindow() || nCode < NODECODE_ADD || nCode > NODECODE_LAST)
        return 0;
    pCmdUI->Enable((m_nMask & CodeBit(nCode)) != 0);
    return 1;
}

int CCmdNode::RunNodeOp(quint16 code)
{
    CheckEditEntity();
    switch (code) {
    case NODECODE_ADD: return AddNode();
    case NODECODE_DELETE: return DeleteNode();
    case NODECODE_UNITE: return UniteNode();
    case NODECODE_SEPARATE: return SeparateNode();
    case NODECODE_TOLINE: return ToLine();
    case NODECODE_TOARC: return ToArc();
    case NODECODE_TOBEZIER: return ToBezier();
    case NODECODE_TOSHARP: return ToSharp();
    case NODECODE_TOSMOOTH: return ToSmooth();
    case NODECODE_TOSYMMETRY: return ToSymmetry();
    case NODECODE_DIRECTION: return ChangeDirection();
    case NODECODE_CLOSE: return CloseCurve();
    case NODECODE_ALIGN: return AlignNodes();
    default: return 0;
    }
}

// ---------------------------------------------------------------- changes

int CCmdNode::StretchNodes(double dx, double dy)
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    Box2d dirty = m_pEdit->GetArrayBox();
    {
        CUndoScope step(dm, gf_Str(QStringLiteral("STRETH"), QStringLiteral("Move nodes")));
        PushSelectionUndo();
        if (CNodeChain::IsShape(m_pEdit)) {
            std::unique_ptr<CEntity> copy(m_pEdit->GetTreeCopy());
            NodePosParam node = m_dragNode;
            node.m_pEnt = copy.get();
            if (copy && copy->MoveNode(node, m_ptNodeStart + Pt2d(dx, dy))) {
                copy->InitAllNodeFlag(1);
                copy->UpdateBox(UPDATEBOX_TREE);
                CEntity* made = copy.get();
                if (m_pEdit->UD_Replace(made)) {
                    copy.release();
                    m_pEdit = made;
                }
            }
        } else if (MovePicked(m_pEdit, Pt2d(dx, dy), true)) {
            RefreshPathText(m_pEdit);
        }
        m_pEdit->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    CheckEditEntity();
    UpdateEnableMask();
    if (m_pEdit)
        dirty += m_pEdit->GetArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    return 1;
}

int CCmdNode::StretchControlPoint(double dx, double dy)
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity() || !m_ctrl.ent || !m_ctrl.segs.Any())
        return 0;
    CEntity* ent = m_ctrl.ent;
    Box2d dirty = ent->GetArrayBox();
    {
        CUndoScope step(dm, gf_Str(QStringLiteral("CTRL_STRETH"), QStringLiteral("Move handle")));
        PushSelectionUndo();
        ent->UD_Modify(0);
        CNodeChain::MoveHandle(m_ctrl.segs, m_nHandle, Pt2d(dx, dy));
        if (CSectChain* c = ent->GetNodeChain())
            c->UpdateBox();
        RefreshPathText(ent);
        ent->UpdateBox(UPDATEBOX_SELF);
        ent->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    UpdateEnableMask();
    dirty += ent->GetArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    return 1;
}

int CCmdNode::StretchSegment(double dx, double dy)
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity() || !m_dragPick.IsSet())
        return 0;
    CEntity* ent = m_dragPick.ent;
    CSectChain* chain = ent->GetNodeChain();
    if (!chain)
        return 0;
    Box2d dirty = ent->GetArrayBox();
    {
        CUndoScope step(dm, gf_Str(QStringLiteral("TOLVEXSTR_CURVE_STRETH"), QStringLiteral("Reshape segment")));
        PushSelectionUndo();
        ent->UD_Modify(0);
        dirty += CNodeChain::DragSegment(*chain, m_dragPick.sect, m_dragPick.seg, m_dragPick.t, m_dragPick.pt,
                                         Pt2d(dx, dy));
        RefreshPathText(ent);
        ent->UpdateBox(UPDATEBOX_UP);
        m_pEdit->UpdateBox(UPDATEBOX_SELF);
        m_pEdit->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    UpdateEnableMask();
    dirty += ent->GetArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    return 1;
}

int CCmdNode::RefreshPathText(CEntity* e)
{
    if (!e || (e->GetType() & 0xFFFF) != ENT_PATHTEXT)
        return 0;
    auto* text = static_cast<CEntSuperText*>(e);
    if (!text->PathFromNodeChain())
        return 0;
    const CFennix* doc = e->GetFennix();
    if (!doc || !doc->IsUndoOpen()) {
        text->RebuildAllStrCurve(0, 1);
        return 1;
    }
    // The characters are children, which the step's record of the text leaves out: the new
    // ones come in and the old ones go as steps of their own, so undo brings the old ones back.
    std::unique_ptr<CEntity> laid(e->GetTreeCopy());
    if (!laid || static_cast<CEntSuperText*>(laid.get())->RebuildAllStrCurve(0, 1) <= 0)
        return 1;
    std::vector<CEntity*> old;
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        old.push_back(c);
    for (CEntity* c : old)
        c->UD_Delete();
    for (CEntity* c : laid->DetachAllChild())
        if (!c->UD_AddToChildTail(e))
            delete c;
    e->UpdateBox(UPDATEBOX_SELF);
    return 1;
}

int CCmdNode::AddNode()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity() || !m_segPick.IsSet())
        return 0;
    CEntity* ent = m_segPick.ent;
    const int type = ent->GetType() & 0xFFFF;
    CSectObject* sect = m_segPick.sect;
    CSectChain* chain = ent->GetNodeChain();
    if ((type != ENT_CURVE && type != ENT_PATHTEXT) || !chain || m_segPick.seg >= sect->GetSegCount()
        || !(m_segPick.t > kAddMinT && m_segPick.t < kAddMaxT))
        return 0;
    ClearCtrl();
    Box2d whole = ent->GetArrayBox();
    Box2d segBox = sect->CalcSegBox2d(m_segPick.seg);
    {
        CUndoScope step(dm, gf_Str("NODE_ADD", "Add node"));
        PushSelectionUndo();
        ent->UD_Modify(0);
        CSectObject* newSect = nullptr;
        int newNode = 0;
        if (CNodeChain::AddNodeAt(*chain, sect, m_segPick.seg, m_segPick.t, m_segPick.pt, &newSect, &newNode)
            && sect->GetType() == SECT_BEZIER) {
            const NodeCtrlSegs segs = CNodeChain::FindControlSegments(newSect, newNode, chain->IsClosed());
            if (segs.Any())
                m_ctrl = {ent, segs};
            segBox += sect->CalcSegBox2d(newNode - 1);
            segBox += sect->CalcSegBox2d(newNode);
        }
        chain->UpdateBox();
        RefreshPathText(ent);
        ent->UpdateBox(UPDATEBOX_UP);
        m_pEdit->UpdateBox(UPDATEBOX_SELF);
        m_pEdit->UpdateBox(UPDATEBOX_UP);
        whole += ent->GetArrayBox();
        dm->UpdataBoundBox(0);
    }
    const Box2d dirty = type == ENT_PATHTEXT ? whole : segBox;
    m_segPick = NodeSegPick();
    UpdateEnableMask();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    Redraw();
    return 1;
}

int CCmdNode::DeleteNode()
{
    CFennix* dm = GetDM();
    if (!dm || !CheckEditEntity())
        return 0;
    ClearCtrl();
    m_segPick = NodeSegPick();
    Box2d dirty;
    {
        CUndoScope step(dm, gf_Str("NODE_DELETE", "Delete node"));
        PushSelectionUndo();
        if (DeletePickedNodes(m_pEdit, dirty) == 1) {
            m_pEdit->UD_Delete();
            ClearEdit();
        } else {
            m_pEdit->UpdateBox(UPDATEBOX_SELF);
            m_pEdit->UpdateBox(UPDATEBOX_UP);
        }
        dm->UpdataBoundBox(0);
    }
    UpdateEnableMask();
    if (CDrawDC* dc = gf_GetDrawDC(); dc && !dirty.IsEmpty())
        dc->InvalidateRect(dirty);
    Redraw();
    return 1;
}

int CCmdNode::DeletePickedNodes(CEntity* e, Box2d& dirty)
{
    if (!e)
        return 3;
    const int type = e->GetType() & 0xFFFF;
    if (CSectChain* chain = CNodeChain::EditChain(e)) {
        // Circles and ellipses are nodes too, which the chain's own pick count leaves out.
        int picked = chain->GetNodePickCount();
        for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext())
            if ((s->GetType() == SECT_CIRCLE || s->GetType() == SECT_ELLIPSE) && (s->GetNodeFlag(0) & NODE_PICKED))
                ++picked;
        if (picked < 1)
            return 3;
        dirty += e->GetArrayBox();
        if (picked >= chain->GetNodeCount())
            return 1;
        CSectObject* rest = CNodeChain::RebuildChainWithoutPicked(*chain);
        if (!rest)
            return 1;
        e->UD_Modify(0);
        chain->DestroyAll();
        chain->AddChainToHead(rest);
        if (type == ENT_PATHTEXT) {
            chain->InitAllNodeFlag(0);
            RefreshPathText(e);
        } else {
            chain->UpdateBox();
        }
        e->UpdateBox(UPDATEBOX_SELF);
        return 2;
    }
    if (type != ENT_COMBINE)
        return 3;
    int result = 3;
    CEntity* next = nullptr;
    for (CEntity* c = e->GetChildHead(); c; c = next) {
        next = c->GetNext();
        const int r = DeletePickedNodes(c, dirty);
        if (r == 1)
            c->UD_Delete();
        if (r == 1 || r == 2)
            result = 2;
    }
    if (!e->GetChildHead())
        return 1;
    if (result == 2)
        e->UpdateBox(UPDATEBOX_SELF);
    return result;
}

// ---------------------------------------------------------------- drawing

void CCmdNode::Redraw()
{
    if (CDrawDC* dc = gf_GetDrawDC())
        Draw(dc, 0);
}

int CCmdNode::Draw(CDrawDC* pDC, int full)
{
    CFennix* dm = GetDM();
    if (!pDC || !dm)
        return 1;
    CCommand::Draw(pDC, full);
    const int oldBuffer = pDC->GetCurBuffer();
    pDC->SetCurBuffer(1);
    QPainter* p = pDC->GetCurDC();
    if (!p) {
        pDC->SetCurBuffer(oldBuffer);
        return 1;
    }
    m_snap.DrawMark(pDC);
    if (CheckEditEntity()) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->setBrush(Qt::NoBrush);
        p->setPen(NodeMarkPen());
        m_pEdit->DrawNode(pDC, 0, nullptr, 0);
        if (m_ctrl.ent && m_ctrl.segs.Any()) {
            p->setPen(QPen(QColor::fromRgb(gf_GetXORColor(7)), 0, Qt::DotLine));
            if (m_ctrl.segs.in)
                pDC->Draw_BezCtrl(nullptr, m_ctrl.segs.in.sect, m_ctrl.segs.in.seg);
            if (m_ctrl.segs.out)
                pDC->Draw_BezCtrl(nullptr, m_ctrl.segs.out.sect, m_ctrl.segs.out.seg);
        }
        if (m_segPick.IsSet()) {
            p->setPen(QPen(QColor::fromRgb(gf_GetColor(6)), 0));
            pDC->Draw_PickPoint(nullptr, m_segPick.pt);
        }
        if (m_nCurSubCmd == DRAG_NODE || m_nCurSubCmd == DRAG_SEGMENT || m_nCurSubCmd == DRAG_HANDLE)
            DrawDragPreview(pDC);
        p->restore();
    }
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    return 1;
}

void CCmdNode::DrawDragPreview(CDrawDC* dc)
{
    QPainter* p = dc->GetCurDC();
    std::unique_ptr<CEntity> copy(m_pEdit->GetTreeCopy());
    if (!p || !copy)
        return;
    const Pt2d d(m_dx, m_dy);
    bool changed = false;
    MovedMarks marks = MovedMarks::None;
    switch (m_nCurSubCmd) {
    case DRAG_NODE:
        if (CNodeChain::IsShape(m_pEdit)) {
            NodePosParam node = m_dragNode;
            node.m_pEnt = copy.get();
            changed = copy->MoveNode(node, m_ptNodeStart + d) != 0;
        } else {
            changed = MovePicked(copy.get(), d, false);
            marks = MovedMarks::Nodes;
        }
        break;
    case DRAG_SEGMENT: {
        CEntity* ent = nullptr;
        CSectObject* sect = nullptr;
        if (m_dragPick.IsSet() && MapSect(m_pEdit, copy.get(), m_dragPick.ent, m_dragPick.sect, ent, sect)) {
            CNodeChain::DragSegment(*ent->GetNodeChain(), sect, m_dragPick.seg, m_dragPick.t, m_dragPick.pt, d);
            changed = true;
            if (sect->GetType() == SECT_POLYLINE)
                marks = MovedMarks::SegmentEnds;
        }
        break;
    }
    case DRAG_HANDLE: {
        NodeCtrlSegs segs;
        CEntity* ent = nullptr;
        if (m_ctrl.segs.in)
            MapSect(m_pEdit, copy.get(), m_ctrl.ent, m_ctrl.segs.in.sect, ent, segs.in.sect);
        if (m_ctrl.segs.out)
            MapSect(m_pEdit, copy.get(), m_ctrl.ent, m_ctrl.segs.out.sect, ent, segs.out.sect);
        segs.in.seg = m_ctrl.segs.in.seg;
        segs.out.seg = m_ctrl.segs.out.seg;
        if (segs.Any()) {
            CNodeChain::MoveHandle(segs, m_nHandle, d);
            changed = true;
        }
        break;
    }
    default: break;
    }
    if (!changed)
        return;
    if (!CNodeChain::IsShape(m_pEdit)) {
        // Curves show only what moves: the changed segments, their handles and moved nodes.
        DrawMovedParts(dc, m_pEdit, copy.get(), QPen(QColor::fromRgb(gf_GetXORColor(7)), 0),
                       QPen(QColor::fromRgb(gf_GetXORColor(7)), 0, Qt::DotLine), marks);
        return;
    }
    // The shape's own node marks are drawn once more, which erases them: only the moved copy's stay.
    p->setPen(NodeMarkPen());
    m_pEdit->DrawNode(dc, 0, nullptr, 0);
    copy->UpdateBox(UPDATEBOX_TREE);
    const QRgb colour = gf_GetXORColor(8);
    p->setPen(QPen(QColor::fromRgb(colour), 0));
    const QRgb old = dc->GetColor();
    dc->SetColor(colour);
    copy->Draw(dc, ENTDRAW_CALLERCOLOR, nullptr, 0);
    dc->SetColor(old);
    p->setPen(QPen(QColor::fromRgb(gf_GetXORColor(7)), 0, Qt::DotLine));
    copy->DrawNode(dc, 0, nullptr, 0);
}
