#pragma once

#include "commands/CurveCtrlEdit.h"
#include "commands/CurveOverlay.h"
#include "commands/DrawCmd.h"
#include "platform/gometa/Bezier.h"

#include <QPointer>

class CEntCurve2d;
class CSectObject;
class QMenu;

// DRAWBEZIER: a curve of cubic Bezier sections drawn node by node. A press places a node and a
// drag from it pulls out the node's handles symmetrically; every release after the first node
// appends a section, each its own undo step "Curve", so the curve is in the document from its
// first section on. While drawing, a press on the start node closes the curve, on the end node
// takes back its handle, on an inner node removes it, and on a section inserts a node; with Ctrl
// nodes, handles, a section's shape and box-picked nodes are dragged. A press on an end of an
// open curve made only of single-segment Bezier sections continues that curve. "U", Ctrl+Z and
// code 4097 take back the last section; Escape, Finish and Close and Finish end the command with
// the curve picked.
class CCmdDrawBezier : public CDrawCmd, private CCurveCtrlClient
{
public:
    // Sub-commands: draw, Finish, Close and Finish.
    enum { SUB_DRAW = 1, SUB_FINISH = 2, SUB_CLOSEFINISH = 3 };
    // Items of the right-click menu; the view runs them as SUB_FINISH and SUB_CLOSEFINISH.
    enum { ID_MENU_FINISH = 32810, ID_MENU_CLOSEFINISH = 32811 };
    // Drawing states.
    enum { STATE_STOPPED = 0, STATE_EMPTY = 1, STATE_FIRSTNODE = 2, STATE_DRAWING = 3 };
    // The gesture between a press and its release.
    enum Gesture {
        G_NONE = 0,   // no button held (or a press that started nothing)
        G_PLAIN,      // a node placed (or the end node's handle taken back); the drag pulls handles
        G_CONTINUE,   // an existing curve is continued from its end
        G_CLOSE,      // the curve was closed on its start node; the drag turns the closing handles
        G_INSERT,     // a node was inserted into a section; the drag pulls its handles
        G_HANDLE,     // Ctrl: one handle is dragged (CCurveCtrlEdit)
        G_NODE,       // Ctrl: the picked nodes are dragged
        G_SHAPE,      // Ctrl: a point of a section is dragged, bending it
        G_BOX,        // Ctrl: a box picks nodes
    };
    static constexpr int CODE_UNDO_SECTION = 4097;
    static constexpr int CODE_NOTHING = 4098;

    CCmdDrawBezier();
    ~CCmdDrawBezier() override;

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopBySelf() override;
    void StopByOther() override;
    void Continue() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;
    void ShowPromptMsg() override;

    // The overlay of the present state, as the next redraw paints it.
    CurveOverlay BuildOverlay() const;

    // The Ctrl gestures' routines (CCurveCtrlEdit).
    static bool DragBezierPoint(CBezier& bez, double t, const Pt2d& f, const Pt2d& g);
    static void PickNodesInBox(CSectObject* head, const Box2d& box, double tol);

    // For tests and the shell.
    int GetState() const { return m_nState; }
    Gesture GetGesture() const { return m_gesture; }
    CEntCurve2d* GetCurve() const { return m_pCurve; }
    const CBezier& GetPending() const { return m_pend; }
    QMenu* GetPopupMenu() const { return m_pMenu.data(); }

protected:
    bool HasPreview() const override;
    void DrawPreview(CDrawDC* dc, QPainter* p) override;

private:
    // --- drawing and its gestures
    void ResetDrawing();
    // Picks the curve drawn so far and forgets it.
    void EndDrawing();
    // The curve is still a top-level entity of the document.
    bool IsCurveInDocument() const;
    void ForgetLostCurve();
    bool TryContinue(const Pt2d& p);
    bool PressSpecialSpot(const Pt2d& p);
    void PressCtrl(const Pt2d& p);
    void MoveHeld(const Pt2d& p);
    void Hover(const Pt2d& p);
    void ReleasePlain(const Pt2d& p);
    void ReleaseContinue();
    void ReleaseClose();
    void ReleaseInsert();
    void ReleaseCtrl();
    static Gesture GestureOf(CCurveCtrlEdit::Kind kind);

    // --- changes of the curve, each one undo step
    // Appends the section (a new curve with the default pen when none exists); a degenerate
    // section is dropped.
    void CreateCurveEntity(const CBezier& bez);
    template <class F>
    void Commit(F change);
    void RemoveLastSection();
    void FinishCurve(bool close);
    // The pending section follows the curve's end when that moved.
    void Realign();
    void PickNewNode(CSectObject* split);

    // --- hit tests
    // The device points of a and b lie within 4 pixels in x and in y.
    bool IsNearPixels(const Pt2d& a, const Pt2d& b) const;
    double LogLen(double pixels) const;
    // The first section (and t) within tol of p, in chain order; null when none.
    CSectObject* SectionAt(const Pt2d& p, double tol, double& t) const;
    // A curve of the document the press continues, with its nearer end; null when none.
    CEntCurve2d* ContinuationAt(const Pt2d& p, bool& atStart) const;

    void Redraw() { RedrawView(); }
    void SetCursorId(int id);

    // CCurveCtrlClient
    double CtrlLogLen(double pixels) const override;
    Pt2d CtrlSnap(const Pt2d& p) override;
    void CtrlCommit(const std::function<void()>& change) override;
    void CtrlShapeCursor() override;

    Pt2d m_ptPointer;          // the last mouse position, snapped
    bool m_bReleased = true;   // no plain, continuing or Ctrl drag press is held
    Gesture m_gesture = G_NONE;
    Pt2d m_ptLast;             // the node of the last plain press
    CBezier m_pend;            // the section the next release appends
    CEntCurve2d* m_pCurve = nullptr;   // the curve being drawn, the document's
    bool m_bCtrlDisplay = false;   // Ctrl went down: the plain rubber band hides
    bool m_bDragged = false;       // the pointer moved since a continuing, closing or insert press
    CSectObject* m_pSplit = nullptr;   // the section that received the inserted node
    CBezier m_copy1;               // insert: the halves; closing: the head and the tail
    CBezier m_copy2;
    CCurveCtrlEdit m_ctrl;         // the Ctrl gestures
};
