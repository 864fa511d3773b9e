#pragma once

// The handle and drag engine of the selection tools: handle frame and hit tests, scale, move,
// copy, rotate and skew drags with their matrices and status texts, the rotation centre, point
// snapping and the guide-line catch of a moved box, guide-line drags, the rubber band, cursors
// and the overlays. A tool owns one engine and answers its questions through CPickDragClient
// (what is picked, what lies under the mouse, how a finished drag is applied).

#include "platform/fennix/model/PickParam.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"
#include "core/PointSnap.h"

#include <QString>
#include <Qt>

class CCommand;
class CDrawDC;
class CEntity;
class CEntGuideLine;
class CFennix;
class QCursor;

// Interaction states (the tool's state member).
enum PickDragState {
    PDS_IDLE = 0,          // no handles shown
    PDS_BAND = 1,          // rubber band
    PDS_SCALE = 2,         // scale handles shown
    PDS_ROTATE = 3,        // rotate and skew handles and the rotation centre shown
    PDS_MOVECENTRE = 4,    // the rotation centre is being moved
    PDS_DRAG = 5,          // handle drag or move drag (handle 8 = move)
    PDS_COPYDRAG = 6,      // centre handle dragged with Shift
    PDS_ROTATEDRAG = 7,
    PDS_SKEWX = 8,
    PDS_SKEWY = 9,
    PDS_NODEDRAG = 10,
    PDS_GUIDEDRAG = 11,
    PDS_LOCKED = 12,       // locked picks shown
};

// Cursor resources.
enum PickCursorId {
    CUR_SCALECENTRE = 166,
    CUR_DIAG_A = 147,
    CUR_DIAG_B = 148,
    CUR_VERT = 141,
    CUR_HORZ = 145,
    CUR_ENTITY = 163,
    CUR_MOVE = 142,
    CUR_COPYMOVE = 162,
    CUR_ROTATE = 146,
    CUR_CENTRE = 151,
    CUR_SKEWX = 149,
    CUR_SKEWY = 150,
    CUR_ROTATENODE = 160,
    CUR_NODE = 161,
};

// Transform kinds of a drag (CEntity::Transform); 0 = no transform.
constexpr int PICKTRANS_NONE = 0;

// Snap masks: every drag, and a guide-line drag (a line must not snap to itself).
constexpr int PICK_SNAPMASK = 0x301F;
constexpr int PICK_SNAPMASK_GUIDE = 0x101F;
// A box side shorter than this counts as flat.
constexpr double PICK_FLAT_SIZE = 1e-5;
// Pixel tolerances.
constexpr int PICK_HANDLE_PIXELS = 4;
constexpr int PICK_ROTATE_HANDLE_PIXELS = 7;
constexpr int PICK_CLICK_PIXELS = 4;

class CPickDragClient
{
public:
    virtual ~CPickDragClient() = default;

    // The command that takes the mouse during a drag and shows the status texts.
    virtual CCommand* DragCommand() = 0;
    // What the handles frame.
    virtual Box2d DragPickBox() const = 0;
    // The box to repaint (with array copies).
    virtual Box2d DragPickArrayBox() const = 0;
    virtual int DragPickCount() const = 0;
    virtual CEntity* DragPickHead() const = 0;
    // Whether the operator may start a drag (the hover cursors show regardless).
    virtual bool DragCanPickMove() const { return true; }
    // A picked object under the point, or null.
    virtual CEntity* DragHitPicked(const Pt2d& p) = 0;
    // Any object under the point (hover), or null.
    virtual CEntity* DragHitAny(const Pt2d& p) = 0;
    // A press the engine does not know (a node of the selection): non-zero when it started a drag.
    virtual int DragPressExtra(unsigned flags, const Pt2d& p) { (void)flags; (void)p; return 0; }
    // A hover over something the engine does not know, in the scale or rotate state.
    virtual int DragHoverExtra(int state, unsigned flags, const Pt2d& p) { (void)state; (void)flags; (void)p; return 0; }
    // Mouse move and release in a state the engine does not know.
    virtual int DragMoveExtra(unsigned flags, const Pt2d& p) { (void)flags; (void)p; return 0; }
    virtual int DragUpExtra(unsigned flags, const Pt2d& p, bool moved) { (void)flags; (void)p; (void)moved; return 0; }
    // Applies a finished drag as one undo step; copy: transformed copies are added.
    virtual void DragApply(const CMatrix2d& m, int kind, bool copy) = 0;
    // Picks by a click or a rubber band between a and b.
    virtual void DragPickByBand(unsigned flags, const Pt2d& a, const Pt2d& b) = 0;
    virtual void DragRedraw(int full) = 0;
    virtual void DragShowPrompt() = 0;
    // Draws the picked objects through the matrix with the caller's pen.
    virtual void DragDrawPicked(CDrawDC* dc, const CMatrix2d& m, int kind) = 0;
};

class CPickDragEngine
{
public:
    explicit CPickDragEngine(CPickDragClient* client);
    CPickDragEngine(const CPickDragEngine&) = delete;
    CPickDragEngine& operator=(const CPickDragEngine&) = delete;

    // ---- mouse; answers 1 when handled
    int OnLButtonDown(unsigned flags, const Pt2d& p);
    int OnMouseMove(unsigned flags, const Pt2d& p);
    int OnLButtonUp(unsigned flags, const Pt2d& p);
    // A double click on a guide line offers its coordinate for typing; 1 when a line was hit
    // (also when the typing was cancelled or was no number, which leaves the line).
    int OnLButtonDblClk(const Pt2d& p);

    // ---- hit tests
    // The handle under the point (-1 for none); false when nothing is picked or no drawing
    // context. Rotate mode: corners within 7 pixels, sides within 4, the rotation centre
    // within 7; otherwise the nine handles within 4. The first match wins.
    bool HitTestHandle(const Pt2d& p, int& handle) const;
    // The guide line under the point, or null.
    CEntGuideLine* HitTestGuideLine(const Pt2d& p) const;

    // ---- snapping
    // The nearest snap point within 10 pixels for the mask, or p; keeps the snap kind.
    Pt2d SnapPoint(const Pt2d& p, int mask);
    // Moves p, the last point of a move drag, so that the nearer edge of the pick box as the drag
    // moves it (shifted by p minus the start point) lands on a guide line closer than twice the
    // pick tolerance, independently in X and Y. True when a line caught it.
    bool SnapBoxToGuideLines(Pt2d& p) const;

    // ---- transforms
    // The matrix and kind of the current drag, with its status text (also shown). Leaves the
    // identity and 0 when the drag gives no transform, and refuses (identity, 0) a matrix that
    // would make sizes that are not finite or collapse an axis.
    void DragTransform(CMatrix2d& m, int& kind, QString* tip = nullptr);
    // Shows the picked objects as the drag would leave them.
    void DrawDragPreview();
    // The step of an arrow key about the centre of the picked objects: with Ctrl, Left and Up
    // turn by the configured angle and Right and Down back; otherwise a move by the configured
    // step (times the Shift factor with Shift), Up towards larger y. Returns the kind
    // (TRANS_ROTATE, TRANS_MOVE), or PICKTRANS_NONE for any other key.
    static int KeyTransform(unsigned key, Qt::KeyboardModifiers mods, const Pt2d& centre, CMatrix2d& m);

    // ---- drawing
    // The handle frame of the state (nothing in the drag states).
    void DrawPickFrame(CDrawDC* dc);
    void DrawSnapMark(CDrawDC* dc) const;
    void XorBand(const Pt2d& a, const Pt2d& b) const;
    // The rubber band of the selection tools between two document points, drawn in XOR.
    static void XorBand(CDrawDC* dc, const Pt2d& a, const Pt2d& b);
    void XorGuideLine(CEntGuideLine* line) const;
    // Rotation-centre marker.
    static void DrawRotateCentre(CDrawDC* dc, const Pt2d& centre);

    // ---- cursors
    void SetCursor(int id);
    int GetCursorId() const { return m_nCursor; }
    static QCursor LoadCursor(int id);
    // The cursor of a handle in the scale state (handle 8: by Shift).
    static int ScaleHandleCursor(int handle, bool shift);
    static int RotateHandleCursor(int handle);

    // ---- state
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    Pt2d GetLastPoint() const { return m_ptLast; }
    void SetLastPoint(const Pt2d& p) { m_ptLast = p; }
    Pt2d GetRotateCentre() const { return m_ptRotCen; }
    // The single picked object's own rotation centre, or the centre of the pick box.
    void SetRotateCentreFromPick();
    void SetRotateFrameEnt(CEntity* e) { m_pRotFrameEnt = e; }
    const SnapPointParam& GetSnapParam() const { return m_snap.GetParam(); }
    // Drops every drag without applying it (another command took over, a new document).
    void Reset(int state);
    // True when the release point is not the device pixel of the press point.
    bool IsMoved(const Pt2d& p) const;

private:
    void Capture();
    void ReleaseCapture();
    void EnterRotateMode();
    // Repaint the union of the box before a change and the pick array box after it.
    void InvalidateUnion(const Box2d& before);

    CPickDragClient* m_pClient;
    int m_nState = PDS_IDLE;
    int m_nStateBeforeDrag = PDS_IDLE;
    int m_nStateBeforeGuide = PDS_IDLE;
    Pt2d m_ptStart;
    Pt2d m_ptLast;
    int m_nHitHandle = -1;
    Pt2d m_ptRotCen;
    CEntity* m_pRotFrameEnt = nullptr;
    CPointSnap m_snap;
    bool m_bSnapX = false;
    bool m_bSnapY = false;
    CEntGuideLine* m_pDragGuide = nullptr;
    unsigned m_nFlags = 0;   // mouse flags of the last mouse message: Shift and Ctrl as they are now
    int m_nCursor = 0;
};
