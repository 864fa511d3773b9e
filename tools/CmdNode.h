#pragma once

// "NODE": edits the nodes of one entity, the edited entity (a curve, point, combine, path text or
// one of the four shapes). Picks nodes by click (Shift and Ctrl add, Ctrl on a picked node
// removes) and by rubber band, drags the picked nodes, a point of a segment or a bezier handle
// with an XOR preview, nudges the picked nodes with the arrow keys, adds a node by a double click
// on a clicked segment and deletes the picked nodes (Delete, D, double click).
//
// Every change is one undo step that also holds a node-selection record: undoing or redoing the
// step while this tool runs gives the tool back the entity it edited then. A step that changed
// nothing is not kept. Before every press, key and operation the tool checks that its edited
// entity is still in the document; when it is not, nothing is edited until one is chosen.
//
// The node operations (NodeOps.cpp, codes 4099 to 4109 from the node panel and the letter keys)
// unite and separate curves, convert the clicked segment, set the kind of the picked nodes,
// reverse and close chains and align the picked nodes.
//
// The drag state is the current sub-command: 0 idle, 1 node drag, 2 segment drag, 20 handle drag.

#include "core/PointSnap.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/PickParam.h"
#include "tools/NodeChain.h"

class CBezier;
class CEntity;

// A point of a segment: the pick of a click, or the anchor of a segment drag.
struct NodeSegPick
{
    CEntity* ent = nullptr;
    CSectObject* sect = nullptr;
    quint16 seg = 0;
    Pt2d pt;
    double t = 0.0;
    bool IsSet() const { return ent && sect; }
};

// The node whose bezier handles are shown.
struct NodeCtrl
{
    CEntity* ent = nullptr;
    NodeCtrlSegs segs;
};

// A handle hit: 0 and 1 on the incoming segment, 2 and 3 on the outgoing one.
struct CtrlPointHit
{
    CEntity* ent = nullptr;
    CSectObject* sect = nullptr;
    quint16 seg = 0;
    quint16 handle = 0;
};

// The node-selection record of an undo step: what the tool edited when the step was made.
struct NodeSelSnapshot
{
    CEntity* edit = nullptr;
    CEntity* segEnt = nullptr;
    CSectObject* segSect = nullptr;
    quint16 seg = 0;
    Pt2d pt;
    double t = 0.0;
};

// The undo callback of NodeSelSnapshot records (code 1: swap with the running tool's state when
// the node tool is current; 2: free). Always 0.
int NodeSelectionUndoProc(int code, int n, void*& data);

class CCmdNode : public CCommand
{
public:
    // Drag states (the current sub-command).
    enum DragState {
        DRAG_NONE = 0,
        DRAG_NODE = 1,
        DRAG_SEGMENT = 2,
        DRAG_HANDLE = 20,
    };
    // Control codes of the node operations (4097 add ... 4109 align; 4110 runs nothing).
    enum NodeCode {
        NODECODE_ADD = 4097,
        NODECODE_DELETE = 4098,
        NODECODE_UNITE = 4099,
        NODECODE_SEPARATE = 4100,
        NODECODE_TOLINE = 4101,
        NODECODE_TOARC = 4102,
        NODECODE_TOBEZIER = 4103,
        NODECODE_TOSHARP = 4104,
        NODECODE_TOSMOOTH = 4105,
        NODECODE_TOSYMMETRY = 4106,
        NODECODE_DIRECTION = 4107,
        NODECODE_CLOSE = 4108,
        NODECODE_ALIGN = 4109,
        NODECODE_LAST = 4110,
    };

    explicit CCmdNode(CCmdMgr* mgr = nullptr);
    ~CCmdNode() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopByOther() override;
    void Continue() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonDblClk(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;
    void ShowPromptMsg() override;
    int Draw(CDrawDC* pDC, int full) override;

    // ---- selection
    // The first node-editable entity of the pick list; the pick list is emptied.
    void SelectEditEntity();
    // The entity under the point becomes the edited one (none when it cannot be node-edited);
    // nothing hit: it stays.
    void SelectEntityAt(const Pt2d& p);
    void UpdateEnableMask();
    void UnpickAllNodes();
    void ToggleNodePick(NodePosParam& node);
    NodeCtrlSegs FindControlSegments(const NodePosParam& node) const;
    void BoxPickNodes(CEntity* e, const Box2d& box, int mode, double tol);

    // ---- hit tests (4 pixels)
    bool HitTestNode(const Pt2d& p, NodePosParam& node) const;
    bool HitTestSegment(const Pt2d& p, CPickPoint& hit) const;
    bool HitTestControlHandles(const Pt2d& p, CtrlPointHit& hit) const;

    // ---- changes, each one undo step
    int StretchNodes(double dx, double dy);
    int StretchControlPoint(double dx, double dy);
    int StretchSegment(double dx, double dy);
    int AddNode();
    int DeleteNode();
    // 1 when the entity was deleted as a whole, 2 changed, 3 nothing to do.
    int DeletePickedNodes(CEntity* e, Box2d& dirty);
    // A path text takes its path from the edited node chain and lays its characters along it
    // (in a document's open undo step as undoable changes); 1 when e is a path text so
    // refreshed, else 0.
    int RefreshPathText(CEntity* e);
    void PushSelectionUndo();

    // ---- node operations (NodeOps.cpp), codes 4099 to 4109; each 0 without an edited entity.
    // Every change is one undo step holding the node-selection record.
    int UniteNode();
    int SeparateNode();
    // A cut at the segment pick / at every picked node; 1 when an undo step was opened.
    int SeparateAtSegPick(Box2d& dirty);
    int SeparateAtPickedNodes(Box2d& dirty);
    // One new curve per piece between picked nodes, as children of combine (not undoable: the
    // combine is outside the document); 1 when a piece was added.
    static int SplitCurveAtPicked(CEntity* curve, CEntity* combine);
    // A new open curve with e's pen holding its chain from node na of a (null: the start) to
    // node nb of b (null: the end); null when that part is empty.
    static CEntity* CopySubCurve(CEntity* e, CSectObject* a, int na, CSectObject* b, int nb);
    int ToLine();
    int ToArc();
    int ToBezier();
    // The segment pick's segment replaced by a line, arc or bezier; 1 when replaced.
    int SegToLine(Box2d& dirty);
    int SegToArc(Box2d& dirty);
    int SegToBezier(Box2d& dirty);
    int ToSharp();
    int ToSmooth();
    int ToSymmetry();
    int SetEntityNodeKind(CEntity* e, int kind);
    int ChangeDirection();
    int CloseCurve();
    // Asks for the side in the Node Align dialog; 1 also when cancelled.
    int AlignNodes();
    int ApplyNodeAlign(int dir, int ctrl);
    void ReverseEntity(CEntity* e);
    void CloseEntity(CEntity* e, Box2d& dirty);
    int AlignEntityNodes(CEntity* e, int dir, int ctrl, double v);

    void Redraw();

    // ---- state, for the view and tests
    int GetDragState() const { return m_nCurSubCmd; }
    CEntity* GetEditEntity() const { return m_pEdit; }
    int GetEnableMask() const { return m_nMask; }
    const NodeSegPick& GetSegPick() const { return m_segPick; }
    const NodeSegPick& GetDragPick() const { return m_dragPick; }
    const NodeCtrl& GetCtrlNode() const { return m_ctrl; }
    int GetGrabbedHandle() const { return m_nHandle; }
    bool IsBanding() const { return m_bBand; }
    // Picked nodes of the edited entity (0 without one).
    int GetPickedNodeCount() const;

private:
    friend int NodeSelectionUndoProc(int code, int n, void*& data);

    Pt2d SnapPoint(const Pt2d& p);
    double PixelLen(double pixels) const;
    // Forgets the edited entity when it left the document, and any section pointer that no
    // longer belongs to it. True while an entity is edited.
    bool CheckEditEntity();
    void ClearEdit();
    void ClearCtrl() { m_ctrl = NodeCtrl(); }
    void StartControlDrag(const CtrlPointHit& hit);
    void ResetNodeFlags(CEntity* e);
    bool IsBandEntity() const;
    void SetNodeCursor();

    // Operations of the frame: control codes 4097 to 4109.
    int RunNodeOp(quint16 code);
    // The end of an operation: mask, repaint of dirty, overlay.
    void FinishOp(const Box2d& dirty, bool overlay = true);
    int ConvertSegment(int (CCmdNode::*worker)(Box2d&));
    int SetNodeKindOp(int kind, const char* key, const char* text);
    int ReplaceSegPick(Box2d& dirty, int target);
    // Unite: both picked ends of e's own chain, or the picked ends of two curves.
    void CloseAtPickedEnds(CEntity* e, Box2d& dirty);
    static void UniteTwoCurves(const NodePosParam ends[2], Box2d& dirty);

    // The edit a release would make, done on a copy of the edited entity for the previews.
    void DrawDragPreview(CDrawDC* dc);

    bool m_bBand = false;
    Pt2d m_ptPress;
    Pt2d m_ptCorner;
    int m_nMask = 0;
    CEntity* m_pEdit = nullptr;
    NodePosParam m_dragNode;
    NodeSegPick m_segPick;
    NodeSegPick m_dragPick;
    NodeCtrl m_ctrl;
    int m_nHandle = 0;
    Pt2d m_ptHandleStart;
    Pt2d m_ptNodeStart;
    double m_dx = 0.0;
    double m_dy = 0.0;
    unsigned m_nPressFlags = 0;
    CPointSnap m_snap;
};
