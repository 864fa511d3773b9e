#pragma once

// The chain geometry of the node tool's operations, free of the tool and of undo: how a chain
// can be closed, node kinds (sharp, smooth, symmetric) with the handle and arc changes that make
// a node tangent-continuous, and aligning picked nodes to one line. Callers record the entity
// (UD_Modify) before a change and update boxes afterwards.
//
// Arcs are rebuilt in place (the same section object), so section pointers held by the tool stay
// valid. An arc that cannot be rebuilt as asked stays as it was.

#include "platform/gometa/Pt2d.h"

class CSectChain;
class CSectObject;

// Node kinds as the operations take them (the flag byte written adds the picked bit).
enum NodeKind {
    NODEKIND_SHARP = 1,
    NODEKIND_SMOOTH = 2,
    NODEKIND_SYMMETRY = 4,
};

// How a chain with both ends picked is closed.
enum ChainCloseMode {
    CLOSEMODE_NONE = 0,      // a single straight segment cannot enclose anything
    CLOSEMODE_MIDPOINT = 1,  // both ends move onto their midpoint
    CLOSEMODE_LINE = 2,      // a straight line from the end back to the start
};

// Alignment sides; 0 and 2 align y, 1 and 3 align x.
enum NodeAlignDir {
    ALIGN_TOP = 0,
    ALIGN_RIGHT = 1,
    ALIGN_BOTTOM = 2,
    ALIGN_LEFT = 3,
};

class CNodeShaping
{
public:
    // Two straight segments (or one arc, or one bezier segment) close by a line; three or more
    // segments, or any other mix, by the midpoint; one straight segment (or none) not at all.
    static int GetChainCloseMode(const CSectChain& chain);

    // Handles A and C of node B put on one line through B on opposite sides, keeping the ratio of
    // their lengths, as near the old pair as can be (least squares). Unchanged (0) when C is
    // shorter than 1e-6 or the fitted C falls on B (handles folded onto each other).
    static int SmoothBezierHandles(Pt2d& A, const Pt2d& B, Pt2d& C);
    // The same line, both handles the mean of the two lengths.
    static int SymmetryBezierHandles(Pt2d& A, const Pt2d& B, Pt2d& C);
    // Makes the junction of P (ending there) and Q (starting there) tangent-continuous by turning
    // a bezier handle or rebuilding an arc; polyline-polyline and point, circle or ellipse
    // sections are left alone.
    static void SmoothSectJunction(CSectObject* P, CSectObject* Q, int kind);
    // Writes the kind into every picked node of the chain (the closing junction first); see
    // SetSectNodeKind for what each section keeps. The last node of an open chain gets sharp.
    static void SetChainNodeKind(CSectChain& chain, int kind);
    // Node 0 and, for beziers, the interior nodes. Arcs and polylines only hold sharp nodes.
    static void SetSectNodeKind(CSectObject* s, int kind);

    // The reference of an alignment over the picked nodes: the largest y (top), x (right), the
    // smallest y (bottom), x (left). False when no node is picked.
    static bool GetSectAlignRef(const CSectObject* s, int dir, double& ref);
    static bool GetChainAlignRef(const CSectChain& chain, int dir, double& ref);
    // Puts the picked nodes on the line; ctrl set: bezier handles go onto it too where the
    // neighbour node is picked or the node is smooth or symmetric; clear: the handles keep their
    // offsets from the node. An arc keeps its middle half-way with its moved ends (the 5-degree
    // arc when no arc fits). 1 when a picked node was found.
    static int AlignSectNodes(CSectObject* s, int dir, int ctrl, double v);
    static int AlignChainNodes(CSectChain& chain, int dir, int ctrl, double v);
};
