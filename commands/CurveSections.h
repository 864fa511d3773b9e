#pragma once

// Reading and changing the sections of a curve drawn by the curve command: cubic Bezier
// sections of one segment each, points P0 (start node), P1 (start handle), P2 (end handle) and
// P3 (end node). Any other section reads as a curve at the origin and is never changed.

#include "platform/gometa/Bezier.h"
#include "platform/gometa/SectBezier2d.h"

namespace CurveSections {

// The mirror of a about n.
inline Pt2d Mirror(const Pt2d& a, const Pt2d& n)
{
    return n * 2.0 - a;
}

// The four points of the section, to change in place, or null for another kind of section.
inline Pt2d* Points(CSectObject* s)
{
    auto* b = dynamic_cast<CSectBezier2d*>(s);
    return (b && b->GetPtCount() >= 4) ? b->GetPtArray() : nullptr;
}

inline CBezier Bezier(const CSectObject* s)
{
    CBezier b;
    if (const auto* z = dynamic_cast<const CSectBezier2d*>(s))
        z->GetBezier(0, b);
    return b;
}

// The handle other at node, turned to point away from moved, keeping its own length; unchanged
// when moved lies on the node.
inline Pt2d TurnAway(const Pt2d& node, const Pt2d& moved, const Pt2d& other)
{
    Pt2d u = node - moved;
    if (!u.Normalize())
        return other;
    return node + u * other.Distance(node);
}

// Node k (0 start, 1 end) of the section is picked.
inline bool IsPicked(const CSectObject* s, int k)
{
    return (s->GetNodeFlag(k) & NODE_PICKED) != 0;
}

} // namespace CurveSections
