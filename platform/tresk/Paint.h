#pragma once

// What a picture paints: elements laid one over the other on a white page in paint order, each
// filling the area its outlines enclose by its own fill rule in its colour at its opacity. The
// picture is marked exactly where it is not white, a point being white when every channel is at
// least NC_WHITE_SHARE: an opaque element marks or cuts what lies beneath it by its own colour,
// a translucent one is laid over what lies beneath (the bare page or paint) and cuts only where
// the result is white. A group is painted first as one picture of its own (on nothing) and that
// picture is then laid over what lies beneath at the group's opacity, as a renderer does. The
// contour library does the work; Clipper stays private to tresk.

#include "platform/gometa/Pt2d.h"

#include <algorithm>
#include <functional>
#include <vector>

class CSectChain;

enum nc_PaintRule {
    NC_PAINT_NONZERO = 0,   // every part the outlines wind around
    NC_PAINT_EVENODD,       // parts wound around an odd number of times
    NC_PAINT_DRAWN,         // the nesting rule of drawn outlines (Tresk.h); open chains enclose nothing
    NC_PAINT_GROUP,         // no area: the items up to its NC_PAINT_GROUP_END are one group, laid at fill.a
    NC_PAINT_GROUP_END,     // (groups nest; an end without a start is passed over, a start without an end
                            // lasts to the last item)
};

inline constexpr double NC_WHITE_SHARE = 0.94;
// Groups nested deeper than this are painted as part of the group holding them.
inline constexpr size_t NC_MAX_GROUP_DEPTH = 64;

// A colour laid over the page (sRGB channels 0..1) at an opacity 0..1.
struct nc_Fill
{
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
    nc_Fill() = default;
    nc_Fill(double red, double green, double blue, double alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Opaque, in the material's colour (white, clear) or black.
    nc_Fill(bool clear) : r(clear), g(clear), b(clear) {}
    // White as the material shows it: every channel at least NC_WHITE_SHARE.
    bool IsWhite() const { return std::min({r, g, b}) >= NC_WHITE_SHARE - 1e-9; }
    // This fill laid over the opaque colour beneath.
    nc_Fill Over(const nc_Fill& beneath) const
    {
        const auto mix = [this](double top, double low) { return a * top + (1.0 - a) * low; };
        return {mix(r, beneath.r), mix(g, beneath.g), mix(b, beneath.b), 1.0};
    }
};

struct nc_PaintItem
{
    // The element's outlines; with NONZERO and EVENODD an open chain is closed for its area.
    std::vector<const CSectChain*> chains;
    int rule = NC_PAINT_NONZERO;
    nc_Fill fill;   // black unless said: opaque white (true) cuts what lies beneath
    // When given, the element paints only within the even-odd area of these (a gradient's band):
    // pieces apart from each other, written one after the other, each a stripe, a disc, a ring
    // (its outer outline, then the one inside it) or a straight box with a ring after it.
    std::vector<const CSectChain*> clip;
};

// The area the items leave dark, in paint order, as clean loops: no crossings, outer loops
// counter-clockwise (Y up) and holes clockwise, so the nesting rule read back gives exactly this
// area. Curves are flattened within tol. False (loops empty) when a coordinate lies outside the
// contour range or the contour library gave up, or when progress (called now and then with the
// share done, 0 to 1) returned false: cancelled, when given, then says so.
bool nc_PaintArea(const std::vector<nc_PaintItem>& items, double tol, std::vector<std::vector<Pt2d>>& loops,
                  const std::function<bool(double)>& progress = {}, bool* cancelled = nullptr);

// The points of outlines painting has handed the contour library on this thread so far: its
// work, which grows with the outlines that meet each other.
unsigned long long nc_PaintWork();

// Clean loops such as nc_PaintArea gives (no crossings, meeting at most at points; in any order
// and either direction) in the order of a region: each outer loop counter-clockwise followed by
// its holes clockwise, then the islands in those holes. Loops of no area go. False when a
// coordinate lies outside the contour range (loops untouched) or a hole lies in no piece's
// material (the loops are not clean; those of area are left as given).
bool nc_RegionOrder(std::vector<std::vector<Pt2d>>& loops);
