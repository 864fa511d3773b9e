#pragma once

// Plain records of the hit tests and of snapping (CFennix::GetPickParam, GetPickNodeParam,
// GetAllSnapPoint and the entities' own hit tests).

#include "platform/gometa/Pt2d.h"

class CEntity;
class CSectObject;

// One hit: the entity whose curve was hit (not its top-level group), the section and segment
// hit, the nearest point on it and the segment parameter there. Section and segment are null
// and -1 for hits that are not on a section (a bitmap's frame, for example).
struct CPickPoint
{
    CEntity* m_pEnt = nullptr;
    CSectObject* m_pSect = nullptr;
    int m_nSeg = -1;
    Pt2d m_pt;
    double m_t = 0.0;
    double m_dDist = 0.0;   // distance from the query point
};

// Request bits of CPickParam::m_nMode.
enum PickMode {
    PICKMODE_CURVE = 1,     // hit the entities' curves within the tolerance
    PICKMODE_ALL = 2,       // record every hit (up to PICK_MAX_HITS); without it stop at the first
};

constexpr int PICK_MAX_HITS = 32;

// Hit-test request and result. Callers set the tolerance (document units), the mode (3: all
// curve hits), the hit count 0 and the flag 0. The hits come out topmost entity first; within one
// entity the nearest section first.
struct CPickParam
{
    double m_dTol = 0.0;
    int m_nMode = PICKMODE_CURVE | PICKMODE_ALL;
    int m_nHitCount = 0;
    CPickPoint m_hit[PICK_MAX_HITS];
    int m_nFlag = 0;        // reserved, 0

    CPickParam() = default;
    CPickParam(double tol, int mode = PICKMODE_CURVE | PICKMODE_ALL) : m_dTol(tol), m_nMode(mode) {}
    // The first (topmost) hit, or null.
    const CPickPoint* GetHead() const { return m_nHitCount > 0 ? &m_hit[0] : nullptr; }
    // Adds a hit; 0 when the table is full.
    int AddHit(const CPickPoint& h)
    {
        if (m_nHitCount < 0)
            m_nHitCount = 0;
        if (m_nHitCount >= PICK_MAX_HITS)
            return 0;
        m_hit[m_nHitCount++] = h;
        return 1;
    }
    // Stop searching: one hit is enough, or the table is full.
    bool IsDone() const
    {
        return m_nHitCount >= PICK_MAX_HITS || (m_nHitCount > 0 && !(m_nMode & PICKMODE_ALL));
    }
};

// A node found by a node hit test.
struct NodePosParam
{
    CEntity* m_pEnt = nullptr;
    CSectObject* m_pSect = nullptr;
    int m_nNode = -1;       // node index within the section
    int m_bPicked = 0;      // the node was picked when it was hit
    Pt2d m_pt;              // the node's position
};

// Node hit-test request (tolerance in document units) and its result.
struct NodePickParam
{
    double m_dTol = 0.0;
    int m_nFlag = 0;        // 1: a picked node wins over nearer unpicked ones
    NodePosParam m_result;
};

// Snap mask bits (SnapPointParam::m_nMask) and snap kinds (m_nKind: the bit of the source
// that gave the point, 0 for none). The object bits are honoured only while the configuration's
// "snap to object" is on, the grid bit while "snap to grid" is on, the guide-line bit while
// "snap to guide line" is on. The pick and node tools pass 0x301F (everything); a guide-line
// drag passes 0x101F (everything but guide lines, so a line does not snap to itself).
enum SnapMask {
    SNAP_NODE = 0x0001,         // nodes of curves (section ends included)
    SNAP_MIDPOINT = 0x0002,     // middle of straight segments
    SNAP_CENTER = 0x0004,       // centres of arcs, circles and ellipses
    SNAP_BOXPOINT = 0x0008,     // the nine handle points of each top-level entity's box
    SNAP_CROSSING = 0x0010,     // crossings of two straight segments of curves
    SNAP_OBJECT_MASK = 0x001F,
    SNAP_GRID = 0x1000,         // grid points
    SNAP_GUIDELINE = 0x2000,    // guide lines (nearest point on the line)
};

// Snap request: tolerance (document units), mask, query point, reference point; result: the
// snapped point and its kind (0 = no snap point).
struct SnapPointParam
{
    double m_dTol = 0.0;
    int m_nMask = 0;
    Pt2d m_pt;
    Pt2d m_ptRef;
    Pt2d m_ptResult;
    int m_nKind = 0;
};
