#pragma once

// Internal to tresk: how many points a clipping step would have to build where outlines cross,
// counted before the step runs, so that work growing with the square of the input (a grid of
// bars crossing bars) is refused instead of done; and which outlines meet at all, on the same
// grid of edges, so that only those are held against each other exactly.
//
// A crossing is a point inside two edges that cross (touching ends and overlapping collinear
// edges are not counted). Edges of one set cross edges of the other sets; with Within, also
// edges of the same set, except neighbours along one path. The count is exact up to crossings
// that fall on a grid cell's edge (counted in no cell or in two); it stops once it passes the
// limit, and a work bound of its own ends it as passed too.

#include <clipper.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tresk {

class CCrossingCount
{
public:
    enum Mode { BETWEEN = 0, WITHIN = 1 };

    // The crossings among the sets, or limit + 1 once they pass limit (limit below SIZE_MAX).
    static size_t Count(const std::vector<const ClipperLib::Paths*>& sets, Mode mode, size_t limit);
    // The pairs of sets (lower index first) whose outlines meet: cross, touch or run along each
    // other, or come within gap integer units of each other. False, with no pairs, when the
    // edges are piled too densely to tell within the work bound.
    static bool Touching(const std::vector<const ClipperLib::Paths*>& sets,
                         std::vector<std::pair<uint32_t, uint32_t>>& pairs, ClipperLib::cInt gap = 0);
};

} // namespace tresk
