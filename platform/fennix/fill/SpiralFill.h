#pragma once

// The spiral fill engine: fills the closed outlines of a spiral group with rings that run inward
// at the pitch, joined into one path.
//
// - All outlines make one shape (CFillRegion's rule: holes inside, overlaps merged).
// - Edge loops first: m_nOutEdgeLoops loops along the outer outlines, m_nInEdgeLoops along the
//   holes, one pitch apart, the first on the outline. The rings fill what the loops leave: the
//   outer outlines moved in and the holes moved out by their loop counts times the pitch.
// - Rings: the first on the edge of that region, each next one the pitch further in. Type 0 keeps
//   the minimum pitch; type 1 starts at the maximum pitch at the edge and narrows by the
//   increment down to the minimum towards the centre; type 2 starts at the minimum and widens by
//   the increment up to the maximum. A ring is left out, and the rings end, where less than the
//   minimum radius would remain inside it. Each ring starts at its point nearest to where the
//   previous one ended and joins it with a straight link when that link is at most twice the
//   pitch and stays inside the region; otherwise it starts a new path (a jump).
// - Direction flag set: the rings run outward (the same paths, backwards, last first).
//
// Guards: a pitch that is not a positive number, or values that are not finite, give nothing; a
// region that would take more than 10000 rings gives none, and edge loops stop at 1000 each.

#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/fill/FillRegion.h"

#include <vector>

enum SpiralType {
    SPIRAL_EVEN = 0,        // one pitch throughout
    SPIRAL_DENSE_CENTRE = 1, // maximum pitch at the edge down to the minimum at the centre
    SPIRAL_DENSE_EDGE = 2,   // minimum pitch at the edge up to the maximum at the centre
};

class CSpiralFill
{
public:
    explicit CSpiralFill(double tol = 0.01) : m_dTol(tol > 0.0 ? tol : 0.01) {}

    void AddOutline(const std::vector<Pt2d>& pts, int tag);
    void AddChain(const CSectChain& chain, int tag);
    // The clean loops of a painted area (FillOutline), as placed, of the shape tag.
    void AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag);

    // Appends the paths with the parameters' pen; the number appended.
    int Fill(const CSpiralHatchParam& p, std::vector<FillPath>& out) const;

private:
    double m_dTol;
    std::vector<FillOutline> m_outlines;
    int m_nAreas = 0;
};
