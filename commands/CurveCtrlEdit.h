#pragma once

// Ctrl editing of the curve being drawn by the curve command: with Ctrl held a press on a node
// drags the picked nodes (picking that node alone first when it was not picked), a press on a
// handle of the picked node (or on the last section's end handle) drags that handle while the
// other handle at its node turns to stay opposite, a press on a section bends it through the
// pointer, and a press anywhere else drags a box that picks nodes. Each finished drag changes the
// curve in one undo step through the client; a box pick only changes node pick flags.
//
// The curve's sections are single-segment Beziers (CurveSections.h). Node pick flags belong to
// the sections; a node between two sections is picked in both.

#include "platform/gometa/Bezier.h"

#include <functional>

class CEntCurve2d;
class CSectObject;
struct CurveOverlay;

// What the Ctrl gestures ask of the curve command.
class CCurveCtrlClient
{
public:
    virtual ~CCurveCtrlClient() = default;
    // The document length of a number of view pixels.
    virtual double CtrlLogLen(double pixels) const = 0;
    // The point as the drawing commands snap it.
    virtual Pt2d CtrlSnap(const Pt2d& p) = 0;
    // Changes the curve in one undo step of the command and shows it.
    virtual void CtrlCommit(const std::function<void()>& change) = 0;
    // The pointer is over a section's shape.
    virtual void CtrlShapeCursor() = 0;
};

class CCurveCtrlEdit
{
public:
    // The gesture from a Ctrl press to its release.
    enum Kind {
        NONE = 0,
        HANDLE,   // one handle
        NODE,     // the picked nodes with their handles
        SHAPE,    // a point of one section, bending it
        BOX,      // a box picking nodes
    };
    // Handles of a handle drag at section S with previous section R.
    enum { H_PREV_START = 0, H_PREV_END = 1, H_START = 2, H_END = 3 };

    explicit CCurveCtrlEdit(CCurveCtrlClient* client) : m_pClient(client) {}

    Kind GetKind() const { return m_kind; }
    // Drops the gesture (the curve's sections it pointed at may be gone).
    void Clear();
    // Starts the gesture a Ctrl press at p on the curve starts; a box when nothing is hit.
    Kind Press(CEntCurve2d* curve, const Pt2d& p);
    // The snapped pointer moved; the gesture goes on whatever Ctrl does meanwhile.
    void Move(const Pt2d& pointer);
    // Ends the gesture on the curve. pending, the section the command appends next, follows the
    // curve's end: moved with a dragged end node, turned with a dragged end handle.
    void Release(CEntCurve2d* curve, CBezier& pending);
    // The sections the gesture would change, as they would be, and the box.
    void AddToOverlay(const CEntCurve2d* curve, CurveOverlay& o) const;

    // The section with new handles such that its point at t moves from f to g; unchanged (and
    // false) for a move below 0.001 on both axes or a handle correction beyond 20000 either way.
    static bool DragBezierPoint(CBezier& bez, double t, const Pt2d& f, const Pt2d& g);
    // Sets the pick flag of every node of the sections from head on by whether the box (grown by
    // tol, at least 0.001) holds it.
    static void PickNodesInBox(CSectObject* head, const Box2d& box, double tol);
    // The sections a drag of handle (H_*) at section s to pos changes: the one holding the
    // handle and, when it exists, the neighbour whose handle turns. Returns how many.
    static int HandleDragResult(CSectObject* s, int handle, const Pt2d& pos, CSectObject* sects[2], CBezier bez[2]);

private:
    void ReleaseHandle(CEntCurve2d* curve, CBezier& pending);
    void ReleaseNode(CEntCurve2d* curve, CBezier& pending);
    void ReleaseShape();

    CCurveCtrlClient* m_pClient;
    Kind m_kind = NONE;
    CSectObject* m_pGrabbed = nullptr;   // the section of a handle or shape drag
    double m_dGrabT = 0.0;               // the parameter grabbed by a shape drag
    int m_nHandle = 0;
    Pt2d m_ptDragStart;                  // the press; during a handle drag the handle's position
    Pt2d m_ptDragOffset;                 // pointer minus press during a node or shape drag
    Pt2d m_ptBoxA;
    Pt2d m_ptBoxB;
};
