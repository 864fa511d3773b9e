#pragma once

// The area a fill covers, and what a fill makes of it: the region layer shared by the hatch and
// the spiral fill engines, on the contour library (tresk).
//
// A region is a list of clean polygons in document units: outer polygons counter-clockwise, each
// followed by its holes (clockwise), then the islands inside those holes the same way. Outlines
// become regions by the contour library's rule (Tresk.h): outlines with one tag make one shape,
// in which an outline lying wholly within an odd number of the others cuts a hole from those
// that hold it and any other adds.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <functional>
#include <vector>

class CSectChain;

// One closed outline (the closing point not repeated) and the shape it belongs to. A loop of a
// painted area (clean: no crossings, outer loops counter-clockwise, holes clockwise) carries the
// area's number, the same for all its loops.
struct FillOutline
{
    std::vector<Pt2d> m_pts;
    int m_nTag = 0;
    int m_nArea = 0;   // 0: a drawn outline
};

// One polyline of a fill with the pen it is marked with; a closed loop repeats its first point.
struct FillPath
{
    int m_nPen = 0;
    std::vector<Pt2d> m_pts;
};

struct FillPoly
{
    std::vector<Pt2d> m_pts;   // closing point not repeated
    bool m_bHole = false;
};

class CFillRegion
{
public:
    std::vector<FillPoly> m_polys;

    bool IsEmpty() const { return m_polys.empty(); }
    Box2d GetBox() const;

    // The outline of a closed chain (or one whose ends meet), flattened within tol; false for an
    // open or empty chain or one that encloses nothing.
    static bool ChainOutline(const CSectChain& chain, double tol, std::vector<Pt2d>& pts);
    // One region per tag, in order of the tags' first appearance, by the rule above. Outlines
    // repeated within a tag count once. A tag that holds one painted area and nothing else is
    // that area as it stands: its loops are clean already, and nesting them again as outlines
    // would cost time that grows far faster than the loops. None at all for outlines piled on each other in more
    // than 10000000 pairs (such a pile would keep the contour library busy for many seconds);
    // refused, when given, is then set.
    // progress, when given, is told the share done now and then; false there stops the work
    // (no region at all).
    static std::vector<CFillRegion> FromOutlines(const std::vector<FillOutline>& outlines, double tol,
                                                 bool* refused = nullptr,
                                                 const std::function<bool(double)>& progress = {});
    // All outlines as one shape.
    static CFillRegion OneShape(const std::vector<FillOutline>& outlines, double tol, bool* refused = nullptr,
                                const std::function<bool(double)>& progress = {});

    // The region with its outer polygons moved inward by dOuter and its holes moved out into the
    // material by dHole (negative values move the other way); sharp corners, or round ones
    // (within tol) when asked. Empty when nothing remains or a distance is not finite.
    CFillRegion Offset(double dOuter, double dHole, double tol, bool round = false) const;
    CFillRegion Erode(double d, double tol) const { return Offset(d, d, tol); }
    // The points lying at least d from the region's edge (round corners, so within tol of
    // that distance exactly).
    CFillRegion ErodeRound(double d, double tol) const { return Offset(d, d, tol, true); }

    // Each polygon as a closed path (first point repeated) with the pen.
    void AppendLoops(int pen, std::vector<FillPath>& out) const;

    // The point lies in the region or on its edge (within 1e-7).
    bool Contains(const Pt2d& p) const;
    // Every point of the straight segment a-b lies in the region or on its edge: a link that
    // may be marked without leaving the part.
    bool SegmentInside(const Pt2d& a, const Pt2d& b) const;
};
