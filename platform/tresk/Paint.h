#pragma once

// What a picture paints: elements laid one over the other in paint order, each filling the
// area its outlines enclose by its own fill rule, dark (adds) or in the material's colour (cuts
// what lies beneath it). The contour library does the work; Clipper stays private to tresk.

#include "platform/gometa/Pt2d.h"

#include <functional>
#include <vector>

class CSectChain;

enum nc_PaintRule {
    NC_PAINT_NONZERO = 0,   // every part the outlines wind around
    NC_PAINT_EVENODD,       // parts wound around an odd number of times
    NC_PAINT_DRAWN,         // the nesting rule of drawn outlines (Tresk.h); open chains enclose nothing
};

struct nc_PaintItem
{
    // The element's outlines; with NONZERO and EVENODD an open chain is closed for its area.
    std::vector<const CSectChain*> chains;
    int rule = NC_PAINT_NONZERO;
    bool clear = false;   // painted in the material's colour: cuts what lies beneath
    // When given, the element paints only within the even-odd area of these (a gradient's band).
    std::vector<const CSectChain*> clip;
};

// The area the items leave dark, in paint order, as clean loops: no crossings, outer loops
// counter-clockwise (Y up) and holes clockwise, so the nesting rule read back gives exactly this
// area. Curves are flattened within tol. False (loops empty) when a coordinate lies outside the
// contour range or the contour library gave up, or when progress (called now and then with the
// share done, 0 to 1) returned false: cancelled, when given, then says so.
bool nc_PaintArea(const std::vector<nc_PaintItem>& items, double tol, std::vector<std::vector<Pt2d>>& loops,
                  const std::function<bool(double)>& progress = {}, bool* cancelled = nullptr);
