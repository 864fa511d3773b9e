#pragma once

// The chain geometry of the node tool (CCmdNode), free of the tool's state and of undo: walks
// along a chain's sections, the picked-node statistics and the enable mask made from them, box
// picking, moving picked nodes, the segment and handle drags, and the section rebuilds of adding
// and deleting nodes. Callers record the entity (UD_Modify) before a change.
//
// Sections share end nodes: the last node of a section and node 0 of the next are one point, and
// in a closed chain the last node of the last section is node 0 of the first. Each section keeps
// its own flag byte for it; a pick sets both (SetNodePick), counts take it once.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <vector>

class CBezier;
class CEntity;
class CSectChain;
class CSectObject;

// A segment of a section; none while sect is null.
struct NodeSegRef
{
    CSectObject* sect = nullptr;
    int seg = 0;
    explicit operator bool() const { return sect != nullptr; }
};

// The bezier segments ending at (incoming) and starting at (outgoing) a node: its two handles
// and, through the far handles, the neighbouring nodes'.
struct NodeCtrlSegs
{
    NodeSegRef in;
    NodeSegRef out;
    bool Any() const { return in.sect || out.sect; }
};

// Statistics of the picked nodes of the edited entity (all zero to start).
struct NodeSelStats
{
    int picked = 0;          // picked nodes, each shared node once, circles included
    int openHead = 0;        // open chains whose start is picked
    int openTail = 0;        // open chains whose end is picked
    int polyPicked = 0;      // picked polyline nodes but each section's last
    int arcStarts = 0;       // arcs whose start is picked
    int bezPicked = 0;       // picked bezier nodes but each section's last
    int circlePicked = 0;    // circles whose node is picked
    int toSharp = 0;         // picked inner bezier nodes that are smooth or symmetric
    int toSmooth = 0;        // ... that are sharp or symmetric, plus joints that can become smooth
    int toSymmetric = 0;     // ... that are sharp or smooth
    int segKind = 0;         // the segment pick's section: 1 polyline, 2 arc, 3 bezier, 4 circle
};

// A node a drag moved, as its preview marks it.
struct MovedNode
{
    Pt2d at;                 // where the copy has it
    unsigned char flag = 0;  // its flag byte in the copy
    bool head = false;       // node 0 of the chain's first section
};

// Enable bits, one per node operation code (bit = 1 << (code - 4097)).
enum NodeOpBit {
    NODEBIT_ADD = 0x1,
    NODEBIT_DELETE = 0x2,
    NODEBIT_UNITE = 0x4,
    NODEBIT_SEPARATE = 0x8,
    NODEBIT_TOLINE = 0x10,
    NODEBIT_TOARC = 0x20,
    NODEBIT_TOBEZIER = 0x40,
    NODEBIT_TOSHARP = 0x80,
    NODEBIT_TOSMOOTH = 0x100,
    NODEBIT_TOSYMMETRY = 0x200,
    NODEBIT_DIRECTION = 0x400,
    NODEBIT_CLOSE = 0x800,
    NODEBIT_ALIGN = 0x1000,
    NODEBIT_MANY = 0x2000,   // three or more picked: the panel's fourteenth code, no operation
};

class CNodeChain
{
public:
    // ---- entities
    // Curves, points, the four shapes, combines and path texts have nodes to edit.
    static bool IsNodeEditable(const CEntity* e);
    static bool IsShape(const CEntity* e);   // rectangle, circle, ellipse, polygon
    // The chain whose nodes the tool edits: that of a curve or path text, else null.
    static CSectChain* EditChain(CEntity* e);
    // Curves and path texts by their chain; circles and ellipses always; all else open.
    static bool IsClosedEntity(CEntity* e);
    // An open chain in the entity or, for a combine, in any child at any depth.
    static bool HasOpenChain(CEntity* e);

    // ---- walks; closed: the chain the section belongs to is closed (the walks wrap)
    static CSectObject* PrevSect(CSectObject* s, bool closed);
    static CSectObject* NextSect(CSectObject* s, bool closed);
    static CSectObject* GetPrevBezier(CSectObject* s, bool closed);
    static CSectObject* GetNextBezier(CSectObject* s, bool closed);
    // The segment ending where segment seg begins / starting where it ends; never the segment
    // itself. A bezier segment's neighbour counts only when it is a bezier segment too.
    static NodeSegRef GetPrevSeg(CSectObject* s, int seg, bool closed);
    static NodeSegRef GetNextSeg(CSectObject* s, int seg, bool closed);
    // Sets the picked bit of node k and, for arcs, polylines and beziers, of its twin in the
    // neighbouring section.
    static void SetNodePick(CSectObject* s, int k, bool closed, bool picked);
    // The bezier segments at node k of a section (none for other kinds of node).
    static NodeCtrlSegs FindControlSegments(CSectObject* s, int k, bool closed);

    // ---- counts and statistics
    // Picked nodes as moved: each shared node once, point and circle nodes included.
    static int CountPickedForMove(const CSectChain& chain);
    // Picked nodes of the entity (combine children summed) as a rubber band counts them:
    // circle and ellipse nodes included. last gets the last one found (section, node).
    static int CountPicked(CEntity* e, CSectObject** lastSect = nullptr, int* lastNode = nullptr,
                           CEntity** lastEnt = nullptr);
    // Adds one chain's picks.
    static void AddChainStats(const CSectChain& chain, NodeSelStats& st);
    // The entity's statistics (every chain); segSect is the segment pick's section or null.
    static NodeSelStats GetSelStats(CEntity* e, const CSectObject* segSect);
    // The enable mask of an edited entity (null: 0).
    static int ComputeMask(CEntity* e, const CSectObject* segSect);

    // ---- box picking: mode 0 replace, 1 add, 2 remove; tol at least 0.001
    static void BoxPickNodes(CEntity* e, const Box2d& box, int mode, double tol);

    // ---- moving picked nodes (node drag, nudge). False when nothing was picked. The chain's
    // box is left to the caller (CEntity::UpdateBox recomputes it).
    static bool MoveChainNodes(CSectChain& chain, const Pt2d& d);
    // Puts the last node of the chain's last section at p (a closed chain's end following its
    // start); that node's flag becomes 0.
    static void SetChainTailPoint(CSectChain& chain, const Pt2d& p);
    // The nodes of copy that lie elsewhere than in orig (sections paired in order, nodes by
    // index), in chain order. A node two sections share, and a chain's start where its end
    // meets it, is given once: a mark drawn twice in XOR vanishes.
    static std::vector<MovedNode> MovedNodes(const CSectChain& orig, const CSectChain& copy);

    // ---- segment drag: segment seg of s is bent or moved so that its point at t (pickPt)
    // goes to pickPt + d; its neighbours follow. Returns the box of what changed.
    static Box2d DragSegment(CSectChain& chain, CSectObject* s, int seg, double t, const Pt2d& pickPt,
                             const Pt2d& d);
    // Moves the handles of one bezier so that its point at t goes from oldPt to newPt; 0 and
    // unchanged below 0.001 on both axes or when a handle would move beyond 20000.
    static int DragBezierPoint(CBezier& bez, double t, const Pt2d& oldPt, const Pt2d& newPt);

    // ---- handle drag: handle 0/1 of the incoming segment, 2/3 of the outgoing one. A smooth
    // node keeps its partner handle collinear, a symmetric one also of the same length.
    static void MoveHandle(const NodeCtrlSegs& c, int handle, const Pt2d& d);
    // The position of a handle (point 3s + 1 for 0 and 2, 3s + 2 for 1 and 3).
    static Pt2d HandlePos(const NodeCtrlSegs& c, int handle);

    // ---- add and delete
    // Adds a node on segment seg at parameter t (point pt on a polyline). newNode gets the new
    // node's section and index (a bezier's new node is picked and smooth). 0 for other kinds.
    static int AddNodeAt(CSectChain& chain, CSectObject* s, int seg, double t, const Pt2d& pt,
                         CSectObject** newSect = nullptr, int* newNode = nullptr);
    // A copy without the picked nodes (an unlinked section, the caller's), or null when none
    // is left.
    static CSectObject* CopySectWithoutPicked(const CSectObject* s);
    // The chain's sections without the picked nodes, gaps joined; an unlinked list (the
    // caller's) or null when nothing is left.
    static CSectObject* RebuildChainWithoutPicked(const CSectChain& chain);

private:
    static void FitJoint(const NodeSegRef& nb, bool jointAtEnd, const Pt2d& joint, const CSectObject* dragged,
                         int draggedSeg, Box2d& dirty);
    static void ReplaceSect(CSectChain& chain, CSectObject* oldSect, CSectObject* newSect);
};
