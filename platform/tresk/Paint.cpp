#include "platform/tresk/Paint.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/TreskClip.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <map>


using namespace ClipperLib;
using namespace tresk;

namespace {

// The points painting has handed the contour library on this thread (nc_PaintWork).
thread_local unsigned long long t_work = 0;

void Count(const Paths& a, const Paths& b = {})
{
    for (const Paths* p : {&a, &b})
        for (const Path& q : *p)
            t_work += q.size();
}

// Combine, its work counted.
Paths Meet(const Paths& a, const Paths& b, ClipType op)
{
    Count(a, b);
    return Combine(a, b, op);
}

// A chain flattened into contour coordinates; false for a coordinate out of range.
bool ChainPath(const CSectChain& chain, double tol, std::vector<Pt2d>& pts, Path& path)
{
    path.clear();
    FlattenLoop(chain, tol, pts);
    for (const Pt2d& p : pts) {
        IntPoint q;
        if (!ToInt(p.x, q.X) || !ToInt(p.y, q.Y))
            return false;
        path.push_back(q);
    }
    return true;
}

// The area the chains enclose by a fill rule; false for a coordinate out of range.
bool ChainsRegion(const std::vector<const CSectChain*>& chains, PolyFillType rule, double tol, Paths& region)
{
    std::vector<Pt2d> pts;
    Clipper clip;
    Path path;
    for (const CSectChain* c : chains) {
        if (c->IsEmpty())
            continue;
        if (!ChainPath(*c, tol, pts, path))
            return false;
        if (path.size() >= 3)
            clip.AddPath(path, ptSubject, true);
    }
    clip.Execute(ctUnion, region, rule, rule);
    return true;
}

// The point lies inside the path by the even-odd rule.
bool Inside(const IntPoint& p, const Path& path)
{
    bool in = false;
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
        const IntPoint &a = path[i], &b = path[j];
        if ((a.Y > p.Y) != (b.Y > p.Y)
            && double(p.X - a.X) < double(b.X - a.X) * double(p.Y - a.Y) / double(b.Y - a.Y))
            in = !in;
    }
    return in;
}

bool StraightOnly(const CSectChain& chain)
{
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        if (s->GetType() != SECT_POLYLINE)
            return false;
    return true;
}

// The region within the even-odd area of a band's outlines. A band is made of pieces apart
// from each other, each written as its outlines in turn: a stripe; a disc; a ring, its outer
// outline and then the one inside it; or all beyond the last ring, a straight box and then a
// ring that may reach out of it. Each piece is cut from the region on its own, so the cost
// grows with the pieces, not with their square as one sweep of them all would.
bool ClipToBand(Paths& region, const std::vector<const CSectChain*>& clip, double tol)
{
    std::vector<Pt2d> pts;
    Path path;
    std::vector<Paths> pieces;
    bool boxFirst = false;   // the piece begins with straight outlines
    for (const CSectChain* c : clip) {
        if (c->IsEmpty())
            continue;
        if (!ChainPath(*c, tol, pts, path))
            return false;
        if (path.size() < 3)
            continue;
        const bool straight = StraightOnly(*c);
        if (pieces.empty() || !((boxFirst && !straight) || Inside(path.front(), pieces.back().front()))) {
            pieces.emplace_back();
            boxFirst = straight;
        }
        pieces.back().push_back(path);
    }
    std::vector<IntRect> boxes;
    for (const Path& p : region)
        boxes.push_back(BoxOf(p));
    Paths out, near, part;
    for (const Paths& piece : pieces) {
        const IntRect box = BoxOf(piece);
        near.clear();
        for (size_t k = 0; k < region.size(); ++k)
            if (BoxesMeet(boxes[k], box))
                near.push_back(region[k]);
        if (near.empty())
            continue;
        Count(near, piece);
        Clipper c;
        c.AddPaths(near, ptSubject, true);
        c.AddPaths(piece, ptClip, true);
        c.Execute(ctIntersection, part, pftNonZero, pftEvenOdd);
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    region = std::move(out);
    return true;
}

// One element's area as clean paths (no crossings, meeting at most at points); false for a
// coordinate out of range.
bool ItemRegion(const nc_PaintItem& item, double tol, Paths& region)
{
    region.clear();
    if (item.rule == NC_PAINT_DRAWN) {
        LoopList owned;
        std::vector<const nc_Loop*> loops;
        for (const CSectChain* c : item.chains) {
            nc_Loop* l = gf_ChainToLoop(*c, 0, tol);
            if (!l)
                continue;
            owned.Append(l);
            loops.push_back(l);
        }
        // Pieces of the nesting lie side by side and may meet along an edge: united, the area
        // is clean (Paint takes an element's area as it stands).
        Paths side;
        LoopsRegion(loops, side);
        Clipper c;
        c.AddPaths(side, ptSubject, true);
        c.Execute(ctUnion, region, pftNonZero, pftNonZero);
        return true;
    }
    if (!ChainsRegion(item.chains, item.rule == NC_PAINT_EVENODD ? pftEvenOdd : pftNonZero, tol, region))
        return false;
    if (item.clip.empty() || region.empty())
        return true;
    return ClipToBand(region, item.clip, tol);
}

// The caller's progress function asked to stop.
struct Stopped
{
};

// What a run of layers leaves dark and what it covers at all.
struct Layered
{
    Paths dark, cover;
};

// Layers [lo, hi) combined in halves: what lies above covers what lies below, so each step
// meets the outlines of the two halves once instead of laying one layer at a time onto the
// growing area. cover is made only when asked (the top level needs none).
Layered Stack(std::vector<Paths>& regions, const std::vector<char>& clear, size_t lo, size_t hi, bool wantCover,
              const std::function<void()>& step)
{
    Layered out;
    if (hi - lo == 1) {
        if (!clear[lo])
            out.dark = regions[lo];
        if (wantCover)
            out.cover = std::move(regions[lo]);
        return out;
    }
    const size_t mid = lo + (hi - lo) / 2;
    Layered below = Stack(regions, clear, lo, mid, wantCover, step);
    Layered above = Stack(regions, clear, mid, hi, true, step);
    step();
    out.dark = Meet(Meet(below.dark, above.cover, ctDifference), above.dark, ctUnion);
    if (wantCover)
        out.cover = Meet(below.cover, above.cover, ctUnion);
    return out;
}

// The dark area of regions laid in order (taken): runs of one kind are one layer each, dark
// elements united in halves and the same for elements in the material's colour, then the
// layers stacked in halves. step(work) is told each piece of work done.
Paths Paint(std::vector<Paths>& regions, const std::vector<char>& clearOf, const std::function<void(double)>& step)
{
    std::vector<std::vector<Paths>> runs;
    std::vector<char> clear;
    for (size_t k = 0; k < regions.size(); ++k) {
        if (regions[k].empty())
            continue;
        // Clearing below everything clears nothing.
        if (clearOf[k] && runs.empty())
            continue;
        if (runs.empty() || bool(clear.back()) != bool(clearOf[k])) {
            runs.emplace_back();
            clear.push_back(clearOf[k]);
        }
        runs.back().push_back(std::move(regions[k]));
    }
    if (runs.empty())
        return {};
    std::vector<Paths> layers(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        std::vector<Paths*> parts;
        for (Paths& p : runs[r])
            parts.push_back(&p);
        // Elements piled on each other (copies a little apart) cross each other everywhere:
        // one union of them all would meet every crossing in one sweep. One element's area is
        // clean as it stands.
        if (parts.size() == 1)
            layers[r] = std::move(*parts[0]);
        else
            UniteHalves(parts, 0, parts.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(2), true; }, layers[r]);
        runs[r].clear();
    }
    return Stack(layers, clear, 0, layers.size(), false, [&] { step(2); }).dark;
}

// What an element stands for in the list: its own area, or the bounds of a group.
enum ItemKind : char { ITEM_AREA = 0, ITEM_GROUP, ITEM_GROUP_END };

// One colour of the picture where translucent elements lie over paint: a part of the page
// painted alike. At the top level the colour is opaque; within a group it has the coverage the
// group's elements give it so far.
struct Face
{
    nc_Fill colour;
    Paths area;
};

bool SameColour(const nc_Fill& x, const nc_Fill& y)
{
    return std::fabs(x.r - y.r) < 1e-6 && std::fabs(x.g - y.g) < 1e-6 && std::fabs(x.b - y.b) < 1e-6;
}

// top laid over low, both at their coverage (source over).
nc_Fill Blend(const nc_Fill& top, const nc_Fill& low)
{
    const double a = top.a + low.a * (1.0 - top.a);
    if (!(a > 0.0))
        return {0, 0, 0, 0};
    const auto mix = [&](double t, double l) { return (top.a * t + low.a * (1.0 - top.a) * l) / a; };
    return {mix(top.r, low.r), mix(top.g, low.g), mix(top.b, low.b), std::min(1.0, a)};
}

// Per channel, the least value a point may have and still turn white under the translucent
// layers yet to come: below it, no choice of those layers lightens it enough, so the point is
// marked for good unless an opaque element covers it. -HUGE_VAL: any point may turn white.
struct Reach
{
    double c[3] = {NC_WHITE_SHARE - 1e-9, NC_WHITE_SHARE - 1e-9, NC_WHITE_SHARE - 1e-9};
    bool Keeps(const nc_Fill& f) const { return f.r < c[0] || f.g < c[1] || f.b < c[2]; }
    // The reach before a translucent layer of colour s at opacity a (at most: a group's).
    Reach Before(const nc_Fill& s, double a) const
    {
        Reach out = *this;
        const double ch[3] = {s.r, s.g, s.b};
        for (int i = 0; i < 3; ++i)
            if (ch[i] >= c[i])
                out.c[i] = a >= 1.0 ? -HUGE_VAL : std::min(c[i], (c[i] - a * ch[i]) / (1.0 - a));
        return out;
    }
};

// Parts of the page, one for each value (told apart to 1/4096 by its key): parts alike are one,
// so their number stays bounded however many layers cross.
template <typename Value>
struct PartList
{
    std::vector<Value> values;
    std::vector<Paths> areas;
    std::vector<IntRect> boxes;
    std::map<std::array<double, 4>, size_t> index;

    static double Stepped(double v) { return std::round(v * 4096.0) / 4096.0; }
    size_t size() const { return areas.size(); }
    void Add(Paths&& area, const Value& value, std::array<double, 4> key)
    {
        for (double& v : key)
            v = Stepped(v);
        const auto [at, added] = index.try_emplace(key, areas.size());
        if (added) {
            boxes.push_back(BoxOf(area));
            values.push_back(value);
            areas.push_back(std::move(area));
            return;
        }
        Paths& a = areas[at->second];
        a = a.empty() ? std::move(area) : Meet(a, area, ctUnion);
        boxes[at->second] = BoxOf(a);
    }
};

// A picture built element by element. At the top level it lies on the white page and keeps
// apart what stays marked for good (kept: pieces that may overlap anything, laid over by
// translucent elements that cannot lighten them); faces hold the rest, exact outside kept.
// Within a group it starts clear and keeps every colour.
class CPicture
{
public:
    explicit CPicture(bool page) : m_base(page ? nc_Fill(true) : nc_Fill(0, 0, 0, 0)), m_page(page) {}

    // Lays a region at fill; reach: of the layers after it (top level only).
    void Lay(Paths&& region, const nc_Fill& fill, const Reach* reach)
    {
        if (region.empty() || !(fill.a > 0.0))
            return;
        const IntRect box = BoxOf(region);
        std::vector<size_t> near;
        for (size_t k = 0; k < m_faces.size(); ++k)
            if (!m_faces.areas[k].empty() && BoxesMeet(m_faces.boxes[k], box))
                near.push_back(k);
        const auto marked = [&](const nc_Fill& c) { return reach && reach->Keeps(c); };
        if (fill.a >= 1.0) {
            Cut(region, box, near);
            Add(std::move(region), fill, marked(fill));
            return;
        }
        const nc_Fill bare = Blend(fill, m_base);
        bool all = marked(bare);
        for (size_t k : near)
            all = all && marked(Blend(fill, m_faces.values[k]));
        if (all) {
            Cut(region, box, near, false);
            m_kept.push_back(std::move(region));
            return;
        }
        Count(region);
        Clipper outside;
        outside.AddPaths(region, ptSubject, true);
        std::vector<std::pair<nc_Fill, Paths>> laid;
        for (size_t k : near) {
            Paths& area = m_faces.areas[k];
            Count(area);
            outside.AddPaths(area, ptClip, true);
            Paths under = Meet(area, region, ctIntersection);
            if (!under.empty())
                laid.emplace_back(Blend(fill, m_faces.values[k]), std::move(under));
            area = Meet(area, region, ctDifference);
            m_faces.boxes[k] = BoxOf(area);
        }
        Paths rest;
        outside.Execute(ctDifference, rest, pftNonZero, pftNonZero);
        laid.emplace_back(bare, std::move(rest));
        for (auto& [colour, area] : laid)
            Add(std::move(area), colour, marked(colour));
    }

    // A run of opaque elements, each marked for good or in the page's colour (clear set), laid
    // at once: what they leave dark is made in halves, and what lay beneath is cut once by
    // all they cover.
    void LayOpaqueRun(std::vector<Paths>& regions, const std::vector<char>& clear, const std::function<void(double)>& step)
    {
        IntRect box{0, 0, 0, 0};
        bool first = true, cuts = false;
        for (size_t k = 0; k < regions.size(); ++k) {
            if (regions[k].empty())
                continue;
            box = first ? BoxOf(regions[k]) : BoxAround(box, BoxOf(regions[k]));
            first = false;
            cuts = cuts || clear[k];
        }
        if (first)
            return;
        std::vector<size_t> near;
        for (size_t k = 0; k < m_faces.size(); ++k)
            if (!m_faces.areas[k].empty() && BoxesMeet(m_faces.boxes[k], box))
                near.push_back(k);
        // What lies beneath is covered only where the run paints; dark paint over what is
        // marked for good keeps it marked.
        std::vector<size_t> keptNear;
        if (cuts)
            for (size_t k = 0; k < m_kept.size(); ++k)
                if (!m_kept[k].empty() && BoxesMeet(BoxOf(m_kept[k]), box))
                    keptNear.push_back(k);
        if (!near.empty() || !keptNear.empty()) {
            std::vector<Paths> copies;
            std::vector<Paths*> parts;
            copies.reserve(regions.size());
            for (const Paths& r : regions)
                if (!r.empty())
                    copies.push_back(r);
            for (Paths& p : copies)
                parts.push_back(&p);
            Paths cover;
            UniteHalves(parts, 0, parts.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(1), true; }, cover);
            Cut(cover, box, near, false);
            if (!keptNear.empty()) {
                std::vector<Paths*> kept;
                for (size_t k : keptNear)
                    kept.push_back(&m_kept[k]);
                Paths whole;
                UniteHalves(kept, 0, kept.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(1), true; }, whole);
                for (size_t k : keptNear)
                    m_kept[k].clear();
                m_kept.push_back(Meet(whole, cover, ctDifference));
            }
        }
        m_kept.push_back(Paint(regions, clear, step));
    }

    // Where the picture is not white, taken; step is told each union.
    Paths Dark(const std::function<void(double)>& step)
    {
        std::vector<Paths*> dark;
        for (Paths& p : m_kept)
            if (!p.empty())
                dark.push_back(&p);
        for (size_t k = 0; k < m_faces.size(); ++k)
            if (!m_faces.areas[k].empty() && !m_faces.values[k].Over(m_base).IsWhite())
                dark.push_back(&m_faces.areas[k]);
        Paths out;
        if (!dark.empty())
            UniteHalves(dark, 0, dark.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(1), true; }, out);
        return out;
    }

    // The group's picture, taken: its faces, apart from each other.
    std::vector<Face> Faces()
    {
        std::vector<Face> out;
        for (size_t k = 0; k < m_faces.size(); ++k)
            if (!m_faces.areas[k].empty())
                out.push_back({m_faces.values[k], std::move(m_faces.areas[k])});
        return out;
    }

private:
    // Covers the faces near the region (and what is kept, when asked) with it.
    void Cut(const Paths& region, const IntRect& box, const std::vector<size_t>& near, bool kept = true)
    {
        for (size_t k : near) {
            m_faces.areas[k] = Meet(m_faces.areas[k], region, ctDifference);
            m_faces.boxes[k] = BoxOf(m_faces.areas[k]);
        }
        if (!kept)
            return;
        for (Paths& p : m_kept)
            if (!p.empty() && BoxesMeet(BoxOf(p), box))
                p = Meet(p, region, ctDifference);
    }

    void Add(Paths&& area, const nc_Fill& colour, bool marked)
    {
        if (area.empty())
            return;
        if (marked) {
            m_kept.push_back(std::move(area));
            return;
        }
        // Paint in the page's own colour, or none, is as the bare page.
        if (m_page ? colour.a >= 1.0 && SameColour(colour, m_base) : !(colour.a > 0.0))
            return;
        const auto step = PartList<nc_Fill>::Stepped;
        const nc_Fill kept(step(colour.r), step(colour.g), step(colour.b), step(colour.a));
        m_faces.Add(std::move(area), kept, {kept.r, kept.g, kept.b, kept.a});
    }

    nc_Fill m_base;
    bool m_page;
    PartList<nc_Fill> m_faces;
    std::vector<Paths> m_kept;
};

// The index of the end of each group that starts at k (the list's end when it has none); an
// end without a start is passed over.
std::vector<size_t> GroupEnds(const std::vector<char>& kinds)
{
    std::vector<size_t> end(kinds.size(), kinds.size()), open;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k] == ITEM_GROUP)
            open.push_back(k);
        else if (kinds[k] == ITEM_GROUP_END && !open.empty()) {
            end[open.back()] = k;
            open.pop_back();
        }
    }
    return end;
}

// The faces of the group whose elements are [lo, hi) (regions taken), painted on clear.
std::vector<Face> GroupFaces(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
                             const std::vector<size_t>& ends, size_t lo, size_t hi, const std::function<void(double)>& step)
{
    CPicture pic(false);
    for (size_t k = lo; k < hi; ++k) {
        if (kinds[k] == ITEM_GROUP) {
            const size_t end = std::min(ends[k], hi);
            for (Face& f : GroupFaces(regions, fills, kinds, ends, k + 1, end, step))
                pic.Lay(std::move(f.area), {f.colour.r, f.colour.g, f.colour.b, f.colour.a * fills[k].a}, nullptr);
            k = end;
            continue;
        }
        step(2);
        if (kinds[k] == ITEM_AREA)
            pic.Lay(std::move(regions[k]), fills[k], nullptr);
    }
    return pic.Faces();
}

// The lightest colour and the opacity a group may lay at most.
void GroupLayer(const std::vector<nc_Fill>& fills, const std::vector<char>& kinds, size_t lo, size_t hi, nc_Fill& s)
{
    s = nc_Fill(0, 0, 0, fills[lo].a);
    for (size_t k = lo + 1; k < hi; ++k)
        if (kinds[k] == ITEM_AREA && fills[k].a > 0.0) {
            s.r = std::max(s.r, fills[k].r);
            s.g = std::max(s.g, fills[k].g);
            s.b = std::max(s.b, fills[k].b);
        }
}

// Where many translucent layers lighten what lies beneath (white veils over paint), laying the
// elements from the top down decides each point by the few layers over it: a point's share of
// each channel that would still turn white (Reach, per point) is carried down, and the point is
// settled once no colour beneath can change the answer. Groups are painted from the bottom up.
class CFromTop
{
public:
    explicit CFromTop(const IntRect& box)
    {
        const Paths all{{{box.left - 1, box.top - 1}, {box.right + 1, box.top - 1}, {box.right + 1, box.bottom + 1}, {box.left - 1, box.bottom + 1}}};
        const Reach page;
        m_open.Add(Paths(all), page, {page.c[0], page.c[1], page.c[2], 0.0});
    }

    // The element beneath those laid so far.
    void Lay(const Paths& region, const nc_Fill& fill)
    {
        if (region.empty() || !(fill.a > 0.0))
            return;
        const IntRect box = BoxOf(region);
        // What lies beneath this layer is filed once the layer is laid everywhere: filed at
        // once, a part could join a part alike not yet met and take the layer twice.
        std::vector<std::pair<Paths, Reach>> beneath;
        for (size_t k = 0; k < m_open.size(); ++k) {
            if (m_open.areas[k].empty() || !BoxesMeet(m_open.boxes[k], box))
                continue;
            Paths part = Meet(m_open.areas[k], region, ctIntersection);
            if (part.empty())
                continue;
            m_open.areas[k] = Meet(m_open.areas[k], region, ctDifference);
            m_open.boxes[k] = BoxOf(m_open.areas[k]);
            const Reach r = m_open.values[k];
            if (fill.a >= 1.0) {
                if (r.Keeps(fill))
                    m_dark.push_back(std::move(part));
                continue;
            }
            Reach below;
            const double s[3] = {fill.r, fill.g, fill.b};
            bool dark = false, white = true;
            for (int i = 0; i < 3; ++i) {
                below.c[i] = (r.c[i] - fill.a * s[i]) / (1.0 - fill.a);
                dark = dark || below.c[i] > 1.0;
                white = white && below.c[i] <= 0.0;
            }
            if (dark)
                m_dark.push_back(std::move(part));
            else if (!white)
                beneath.emplace_back(std::move(part), below);
        }
        for (auto& [part, below] : beneath)
            m_open.Add(std::move(part), below, {below.c[0], below.c[1], below.c[2], 0.0});
    }

    // A run of opaque black and white elements beneath those laid so far, laid at once: black
    // settles every open point as marked, white as not.
    void LayRun(std::vector<Paths>& regions, const std::vector<char>& clear, const std::function<void(double)>& step)
    {
        std::vector<Paths> copies;
        std::vector<Paths*> parts;
        for (const Paths& r : regions)
            if (!r.empty())
                copies.push_back(r);
        if (copies.empty())
            return;
        for (Paths& p : copies)
            parts.push_back(&p);
        Paths cover;
        UniteHalves(parts, 0, parts.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(1), true; }, cover);
        const Paths dark = Paint(regions, clear, step);
        const IntRect box = BoxOf(cover);
        for (size_t k = 0; k < m_open.size(); ++k) {
            if (m_open.areas[k].empty() || !BoxesMeet(m_open.boxes[k], box))
                continue;
            m_dark.push_back(Meet(m_open.areas[k], dark, ctIntersection));
            m_open.areas[k] = Meet(m_open.areas[k], cover, ctDifference);
            m_open.boxes[k] = BoxOf(m_open.areas[k]);
        }
    }

    // Where the picture is not white: what is open lies on the white page, which settles it
    // white.
    Paths Dark(const std::function<void(double)>& step)
    {
        std::vector<Paths*> dark;
        for (Paths& p : m_dark)
            if (!p.empty())
                dark.push_back(&p);
        Paths out;
        if (!dark.empty())
            UniteHalves(dark, 0, dark.size(), [&](const Paths& a, const Paths& b) { return Count(a, b), step(1), true; }, out);
        return out;
    }

private:
    PartList<Reach> m_open;
    std::vector<Paths> m_dark;
};

// The picture laid from the top down (no groups). Opaque black and white runs are laid at once.
Paths FromTop(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::function<void(double)>& step)
{
    IntRect box{0, 0, 0, 0};
    bool first = true;
    for (const Paths& r : regions)
        if (!r.empty()) {
            box = first ? BoxOf(r) : BoxAround(box, BoxOf(r));
            first = false;
        }
    if (first)
        return {};
    CFromTop pic(box);
    const auto plain = [](const nc_Fill& f) {
        return f.a >= 1.0 && (std::max({f.r, f.g, f.b}) <= 0.0 || std::min({f.r, f.g, f.b}) >= 1.0);
    };
    for (size_t k = regions.size(); k-- > 0;) {
        if (plain(fills[k])) {
            size_t lo = k;
            while (lo > 0 && plain(fills[lo - 1]))
                --lo;
            std::vector<Paths> run(std::make_move_iterator(regions.begin() + long(lo)), std::make_move_iterator(regions.begin() + long(k) + 1));
            std::vector<char> clear;
            for (size_t i = lo; i <= k; ++i)
                clear.push_back(fills[i].r >= 1.0);
            pic.LayRun(run, clear, step);
            k = lo;
            continue;
        }
        step(2);
        pic.Lay(regions[k], fills[k]);
    }
    return pic.Dark(step);
}

// How a picture is laid: from the bottom up or from the top down.
enum LayOrder { LAY_CHOOSE = -1, LAY_BOTTOM_UP = 0, LAY_TOP_DOWN = 1 };

// The reach after each element, from the last one back: only translucent layers count.
std::vector<Reach> ReachAfter(const std::vector<nc_Fill>& fills, const std::vector<char>& kinds, const std::vector<size_t>& ends)
{
    const size_t n = fills.size();
    std::vector<Reach> after(n + 1);
    std::vector<long> owner(n, -1);   // the top-level group an element lies in
    for (size_t k = 0; k < n; ++k)
        if (kinds[k] == ITEM_GROUP && owner[k] < 0)
            for (size_t i = k; i < std::min(ends[k] + 1, n); ++i)
                owner[i] = long(k);
    for (size_t k = n; k-- > 0;) {
        after[k] = after[k + 1];
        if (owner[k] >= 0 && size_t(owner[k]) != k)
            continue;
        if (kinds[k] == ITEM_GROUP) {
            nc_Fill s;
            GroupLayer(fills, kinds, k, std::min(ends[k], n), s);
            after[k] = after[std::min(ends[k], n - 1) + 1].Before(s, s.a);
        } else if (kinds[k] == ITEM_AREA && fills[k].a > 0.0 && fills[k].a < 1.0) {
            after[k] = after[k + 1].Before(fills[k], fills[k].a);
        }
    }
    return after;
}

// Laid from the bottom up, what stays marked for good is set apart; where a good share of the
// elements could still be lightened by veils laid later, the picture is laid from the top down:
// from the bottom up, each veil would meet every colour left beneath it (the elements marked
// for good, laid from the top, are settled at once by what they meet). Both give one area.
LayOrder ChooseOrder(const std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
                     const std::vector<Reach>& after)
{
    const size_t n = regions.size();
    size_t open = 0, areas = 0;
    bool groups = false;
    for (size_t k = 0; k < n; ++k) {
        groups = groups || kinds[k] != ITEM_AREA;
        if (kinds[k] != ITEM_AREA || regions[k].empty() || !(fills[k].a > 0.0))
            continue;
        ++areas;
        const bool page = fills[k].a >= 1.0 && SameColour(fills[k], nc_Fill(true));
        open += !page && !after[k + 1].Keeps(Blend(fills[k], nc_Fill(true))) && !after[k + 1].Keeps(Blend(fills[k], nc_Fill(false)));
    }
    return !groups && 4 * open > areas ? LAY_TOP_DOWN : LAY_BOTTOM_UP;
}

// The area regions laid in order (taken) leave not white: each element laid over what lies
// beneath it, a group painted as one picture first and laid at its opacity. Runs of opaque
// elements that mark for good or cut are laid at once. order: as chosen for a whole picture
// this is part of (the top down only without groups), else chosen here.
Paths Composite(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
                const std::function<void(double)>& step, LayOrder order = LAY_CHOOSE)
{
    const size_t n = regions.size();
    const std::vector<size_t> ends = GroupEnds(kinds);
    const std::vector<Reach> after = ReachAfter(fills, kinds, ends);
    if (order == LAY_CHOOSE)
        order = ChooseOrder(regions, fills, kinds, after);
    if (order == LAY_TOP_DOWN && std::all_of(kinds.begin(), kinds.end(), [](char k) { return k == ITEM_AREA; }))
        return FromTop(regions, fills, step);
    CPicture pic(true);
    std::vector<Paths> run;
    std::vector<char> clear;
    const auto flush = [&] {
        if (!run.empty())
            pic.LayOpaqueRun(run, clear, step);
        run.clear();
        clear.clear();
    };
    for (size_t k = 0; k < n; ++k) {
        if (kinds[k] == ITEM_GROUP) {
            flush();
            const size_t end = std::min(ends[k], n);
            const Reach& reach = after[std::min(end + 1, n)];
            for (Face& f : GroupFaces(regions, fills, kinds, ends, k + 1, end, step))
                pic.Lay(std::move(f.area), {f.colour.r, f.colour.g, f.colour.b, f.colour.a * fills[k].a}, &reach);
            k = end;
            continue;
        }
        if (kinds[k] != ITEM_AREA)
            continue;
        const nc_Fill& fill = fills[k];
        const bool page = fill.a >= 1.0 && SameColour(fill, nc_Fill(true));
        if (fill.a >= 1.0 && (page || after[k + 1].Keeps(fill))) {
            run.push_back(std::move(regions[k]));
            clear.push_back(page);
            continue;
        }
        flush();
        step(2);
        pic.Lay(std::move(regions[k]), fill, &after[k + 1]);
    }
    flush();
    return pic.Dark(step);
}

// The dark area of regions laid in order (taken). Opaque elements mark or cut by their own
// colour alone; once one is translucent or a group is painted on its own, what lies beneath
// counts.
Paths Layers(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
             const std::function<void(double)>& step, LayOrder order = LAY_CHOOSE)
{
    std::vector<char> clear(regions.size());
    for (size_t k = 0; k < regions.size(); ++k) {
        if (kinds[k] != ITEM_AREA || (fills[k].a > 0.0 && fills[k].a < 1.0))
            return Composite(regions, fills, kinds, step, order);
        if (!(fills[k].a > 0.0))
            regions[k].clear();
        clear[k] = fills[k].IsWhite();
    }
    return Paint(regions, clear, step);
}

// Elements per tile: a sweep over a wide picture meets every outline across it at each step,
// so a picture of many elements is painted tile by tile, each tile holding the elements that
// reach into it cut to its edges.
constexpr size_t TILE_ITEMS = 64;
// The elements may reach into this many times as many tiles as they are, at most: where they
// reach further (elements wide for the tiles, fades split into many bands) the tiles of a picture
// laid from the top down are made larger, any other picture is painted whole, and so is one
// whose elements each reach across it.
constexpr size_t TILE_SHARE = 4;

// The union of clean areas that overlap only at their edges: loops of one whose boxes meet
// nothing of the other stand as they are, and only the loops near the seam are united.
Paths UniteAtSeam(Paths& a, Paths& b)
{
    if (a.empty())
        return std::move(b);
    if (b.empty())
        return std::move(a);
    const IntRect boxA = BoxOf(a), boxB = BoxOf(b);
    Paths out, nearA, nearB;
    for (Path& p : a)
        (BoxesMeet(BoxOf(p), boxB) ? nearA : out).push_back(std::move(p));
    for (Path& p : b)
        (BoxesMeet(BoxOf(p), boxA) ? nearB : out).push_back(std::move(p));
    Paths seam = Meet(nearA, nearB, ctUnion);
    out.insert(out.end(), std::make_move_iterator(seam.begin()), std::make_move_iterator(seam.end()));
    return out;
}

Paths UniteTiles(std::vector<Paths>& tiles, size_t lo, size_t hi)
{
    if (hi - lo == 1)
        return std::move(tiles[lo]);
    const size_t mid = lo + (hi - lo) / 2;
    Paths left = UniteTiles(tiles, lo, mid);
    Paths right = UniteTiles(tiles, mid, hi);
    return UniteAtSeam(left, right);
}

// The tile index of (i, j) on a square grid whose side is a power of two, in Z order: halves
// of the index range are halves of the grid, so the tiles are joined block by block.
size_t ZOrder(size_t i, size_t j)
{
    size_t z = 0;
    for (unsigned b = 0; b < 32; ++b)
        z |= ((i >> b) & 1u) << (2 * b) | ((j >> b) & 1u) << (2 * b + 1);
    return z;
}

// The picture painted tile by tile; false (out untouched) when the elements are too few to gain
// from it or each reaches across the picture.
bool PaintTiles(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
                const std::function<void(double)>& step, Paths& out)
{
    const size_t n = regions.size();
    if (n < 4 * TILE_ITEMS)
        return false;
    size_t side = 1;
    while (side * side * TILE_ITEMS < n)
        side *= 2;
    std::vector<IntRect> boxes(n);
    IntRect all{0, 0, 0, 0};
    bool first = true;
    for (size_t k = 0; k < n; ++k) {
        if (regions[k].empty())
            continue;
        boxes[k] = BoxOf(regions[k]);
        all = first ? boxes[k] : BoxAround(all, boxes[k]);
        first = false;
    }
    // Each tile is laid as the whole picture would be: a tile holds fewer of the veils laid over
    // its elements and might take its order for the other, far dearer one.
    const std::vector<size_t> ends = GroupEnds(kinds);
    const LayOrder lay = ChooseOrder(regions, fills, kinds, ReachAfter(fills, kinds, ends));
    cInt w = 1, h = 1;
    const auto column = [&](cInt x) { return size_t(std::min<cInt>(cInt(side) - 1, (x - all.left) / w)); };
    const auto row = [&](cInt y) { return size_t(std::min<cInt>(cInt(side) - 1, (y - all.top) / h)); };
    size_t reach = 0;
    for (;; side /= 2) {
        if (side < 2)
            return false;
        w = std::max<cInt>(1, (all.right - all.left) / cInt(side) + 1);
        h = std::max<cInt>(1, (all.bottom - all.top) / cInt(side) + 1);
        reach = 0;
        for (size_t k = 0; k < n; ++k)
            if (!regions[k].empty())
                reach += (column(boxes[k].right) - column(boxes[k].left) + 1) * (row(boxes[k].bottom) - row(boxes[k].top) + 1);
        if (reach <= TILE_SHARE * n)
            break;
        // Laid from the bottom up, the whole picture meets only what boxes meet: no gain.
        if (lay != LAY_TOP_DOWN)
            return false;
    }
    // A tile holds the bounds of the groups its elements lie in, in their places among them:
    // the group each element lies in (innermost), and the group each group lies in.
    std::vector<long> holder(n, -1);
    {
        std::vector<size_t> open;
        for (size_t k = 0; k < n; ++k) {
            while (!open.empty() && ends[open.back()] < k)
                open.pop_back();
            holder[k] = open.empty() ? -1 : long(open.back());
            if (kinds[k] == ITEM_GROUP)
                open.push_back(k);
        }
    }
    std::vector<size_t> seen(n, SIZE_MAX);   // the tile that last took the group's bounds
    std::vector<std::vector<size_t>> inTile(side * side);
    for (size_t k = 0; k < n; ++k) {
        if (regions[k].empty())
            continue;
        for (size_t i = column(boxes[k].left); i <= column(boxes[k].right); ++i)
            for (size_t j = row(boxes[k].top); j <= row(boxes[k].bottom); ++j)
                inTile[ZOrder(i, j)].push_back(k);
    }
    std::vector<Paths> tiles(side * side);
    for (size_t i = 0; i < side; ++i)
        for (size_t j = 0; j < side; ++j) {
            const size_t t = ZOrder(i, j);
            if (inTile[t].empty())
                continue;
            const cInt x0 = all.left + cInt(i) * w, y0 = all.top + cInt(j) * h;
            const IntRect rect{x0, y0, x0 + w, y0 + h};
            const Paths cut{{{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}}};
            std::vector<size_t> order = inTile[t];
            for (size_t k : inTile[t])
                for (long g = holder[k]; g >= 0 && seen[size_t(g)] != t; g = holder[size_t(g)]) {
                    seen[size_t(g)] = t;
                    order.push_back(size_t(g));
                    if (ends[size_t(g)] < n)
                        order.push_back(ends[size_t(g)]);
                }
            std::sort(order.begin(), order.end());
            std::vector<Paths> part;
            std::vector<nc_Fill> partFills;
            std::vector<char> partKinds;
            for (size_t k : order) {
                const IntRect& b = boxes[k];
                const bool within = b.left >= rect.left && b.right <= rect.right && b.top >= rect.top && b.bottom <= rect.bottom;
                part.push_back(kinds[k] != ITEM_AREA || within ? regions[k] : Meet(regions[k], cut, ctIntersection));
                partFills.push_back(fills[k]);
                partKinds.push_back(kinds[k]);
            }
            tiles[t] = Layers(part, partFills, partKinds, [&](double work) { step(work * double(n) / double(reach)); }, lay);
        }
    out = UniteTiles(tiles, 0, tiles.size());
    return true;
}

// An element outside every group, or a group with all it holds: items [first, last), within box.
struct Unit
{
    size_t first, last;
    IntRect box;
};

// Splits units [lo, hi) where a line across one axis passes between their boxes, then each
// piece across the other axis, and so on until no line passes: the pieces in parts. Past
// depth levels a piece is taken as it is.
void SplitApart(std::vector<Unit>& units, size_t lo, size_t hi, bool alongX, bool tried, int depth,
                std::vector<std::pair<size_t, size_t>>& parts)
{
    const auto from = [alongX](const Unit& u) { return alongX ? u.box.left : u.box.top; };
    const auto to = [alongX](const Unit& u) { return alongX ? u.box.right : u.box.bottom; };
    std::sort(units.begin() + long(lo), units.begin() + long(hi), [&](const Unit& a, const Unit& b) { return from(a) < from(b); });
    std::vector<size_t> cuts{lo};
    cInt reach = to(units[lo]);
    for (size_t k = lo + 1; k < hi; ++k) {
        if (from(units[k]) > reach)
            cuts.push_back(k);
        reach = std::max(reach, to(units[k]));
    }
    cuts.push_back(hi);
    if (cuts.size() == 2) {
        if (tried || depth <= 0)
            parts.emplace_back(lo, hi);
        else
            SplitApart(units, lo, hi, !alongX, true, depth - 1, parts);
        return;
    }
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        SplitApart(units, cuts[k], cuts[k + 1], !alongX, false, depth - 1, parts);
}

// The picture painted part by part where its parts lie apart: what lies apart never meets, so
// each part is painted as a picture of its own and the areas are put together as they are.
// A part of many elements is painted tile by tile.
Paths PaintApart(std::vector<Paths>& regions, const std::vector<nc_Fill>& fills, const std::vector<char>& kinds,
                 const std::function<void(double)>& step)
{
    constexpr int DEPTH = 64;
    const size_t n = regions.size();
    const std::vector<size_t> ends = GroupEnds(kinds);
    std::vector<Unit> units;
    for (size_t k = 0; k < n;) {
        const size_t last = kinds[k] == ITEM_GROUP ? std::min(ends[k], n - 1) + 1 : k + 1;
        bool any = false;
        IntRect box{0, 0, 0, 0};
        for (size_t i = k; i < last; ++i)
            if (!regions[i].empty()) {
                box = any ? BoxAround(box, BoxOf(regions[i])) : BoxOf(regions[i]);
                any = true;
            }
        if (any)
            units.push_back({k, last, box});
        k = last;
    }
    std::vector<std::pair<size_t, size_t>> parts;
    if (!units.empty())
        SplitApart(units, 0, units.size(), true, false, DEPTH, parts);
    const auto paint = [&](std::vector<Paths>& r, const std::vector<nc_Fill>& f, const std::vector<char>& kind) {
        Paths out;
        if (!PaintTiles(r, f, kind, step, out))
            out = Layers(r, f, kind, step);
        return out;
    };
    if (parts.size() <= 1)
        return paint(regions, fills, kinds);
    Paths out;
    for (const auto& [lo, hi] : parts) {
        // The part's units in paint order.
        std::sort(units.begin() + long(lo), units.begin() + long(hi), [](const Unit& a, const Unit& b) { return a.first < b.first; });
        std::vector<Paths> r;
        std::vector<nc_Fill> f;
        std::vector<char> kind;
        for (size_t u = lo; u < hi; ++u)
            for (size_t i = units[u].first; i < units[u].last; ++i) {
                r.push_back(std::move(regions[i]));
                f.push_back(fills[i]);
                kind.push_back(kinds[i]);
            }
        Paths part = paint(r, f, kind);
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

} // namespace

bool nc_PaintArea(const std::vector<nc_PaintItem>& items, double tol, std::vector<std::vector<Pt2d>>& loops,
                  const std::function<bool(double)>& progress, bool* cancelled)
{
    loops.clear();
    if (cancelled)
        *cancelled = false;
    tol = NormTol(tol);
    // Reading the elements is about a third of the work, uniting them in halves the rest.
    // Told once per thousandth.
    double done = 0;
    const double total = 3.0 * double(std::max<size_t>(items.size(), 1));
    int told = -1;
    const auto step = [&](double work) {
        done += work;
        const double share = std::min(1.0, done / total);
        if (!progress || int(share * 1000) == told)
            return;
        told = int(share * 1000);
        if (!progress(share))
            throw Stopped();
    };
    try {
        std::vector<Paths> regions(items.size());
        std::vector<nc_Fill> fills(items.size());
        std::vector<char> kinds(items.size(), ITEM_AREA);
        // The open groups; those nested deeper than NC_MAX_GROUP_DEPTH are passed over (their
        // elements belong to the group holding them).
        std::vector<char> passed;
        for (size_t k = 0; k < items.size(); ++k) {
            fills[k] = items[k].fill;
            if (items[k].rule == NC_PAINT_GROUP) {
                passed.push_back(passed.size() >= NC_MAX_GROUP_DEPTH);
                if (!passed.back())
                    kinds[k] = ITEM_GROUP;
            } else if (items[k].rule == NC_PAINT_GROUP_END) {
                if (!passed.empty() && !passed.back())
                    kinds[k] = ITEM_GROUP_END;
                if (!passed.empty())
                    passed.pop_back();
            } else if (!ItemRegion(items[k], tol, regions[k])) {
                return false;
            }
            step(1);
        }
        Paths dark = PaintApart(regions, fills, kinds, step);
        // Clipper's union gives outer loops counter-clockwise (Y up) and holes clockwise. (A
        // tree of the loops would cost a search among all outer loops for every hole.)
        for (const Path& p : dark) {
            if (p.size() < 3)
                continue;
            std::vector<Pt2d> pts;
            pts.reserve(p.size());
            for (const IntPoint& q : p)
                pts.emplace_back(ToDoc(q.X), ToDoc(q.Y));
            loops.push_back(std::move(pts));
        }
        return true;
    } catch (const Stopped&) {
        loops.clear();
        if (cancelled)
            *cancelled = true;
        return false;
    } catch (...) {
        loops.clear();
        return false;
    }
}

namespace {

// One edge of a loop that is not level, in the loop's own direction.
struct LoopEdge
{
    Pt2d a, b;
    uint32_t loop;
    double MinX() const { return std::min(a.x, b.x); }
    double MaxX() const { return std::max(a.x, b.x); }
    // Crossed by the level y: each end below it counts, so an edge through a vertex on the
    // level is met once where the outline passes it.
    bool Spans(double y) const { return std::min(a.y, b.y) <= y && y < std::max(a.y, b.y); }
    double XAt(double y) const { return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y); }
};

// The edges filed by rows of height, each row's by their left ends with the rightmost end so
// far: the nearest edge left of a point is found among few.
class CEdgeRows
{
public:
    explicit CEdgeRows(std::vector<LoopEdge>&& edges) : m_edges(std::move(edges))
    {
        if (m_edges.empty())
            return;
        m_y0 = m_edges.front().a.y;
        double y1 = m_y0, spans = 0;
        for (const LoopEdge& e : m_edges) {
            m_y0 = std::min({m_y0, e.a.y, e.b.y});
            y1 = std::max({y1, e.a.y, e.b.y});
            spans += std::fabs(e.b.y - e.a.y);
        }
        const double height = y1 - m_y0;
        // As many rows as keep the edges filed about five times over at most.
        const double n = double(m_edges.size());
        m_nRows = height > 0.0 ? size_t(std::clamp(std::floor(4.0 * n * height / spans), 1.0, n)) : 1;
        m_dRow = height > 0.0 ? height / double(m_nRows) : 1.0;
        m_rows.resize(m_nRows);
        for (uint32_t k = 0; k < m_edges.size(); ++k) {
            const LoopEdge& e = m_edges[k];
            for (size_t r = Row(std::min(e.a.y, e.b.y)), last = Row(std::max(e.a.y, e.b.y)); r <= last; ++r)
                m_rows[r].push_back(k);
        }
        m_reach.resize(m_nRows);
        for (size_t r = 0; r < m_nRows; ++r) {
            std::vector<uint32_t>& row = m_rows[r];
            std::sort(row.begin(), row.end(), [this](uint32_t a, uint32_t b) { return m_edges[a].MinX() < m_edges[b].MinX(); });
            double reach = -HUGE_VAL;
            for (const uint32_t k : row)
                m_reach[r].push_back(reach = std::max(reach, m_edges[k].MaxX()));
        }
    }

    // The edge of another loop than skip that crosses the level y nearest left of x; none: -1.
    long Left(double x, double y, uint32_t skip) const
    {
        if (m_rows.empty())
            return -1;
        const std::vector<uint32_t>& row = m_rows[Row(y)];
        const std::vector<double>& reach = m_reach[Row(y)];
        size_t i = size_t(std::partition_point(row.begin(), row.end(), [&](uint32_t k) { return m_edges[k].MinX() < x; })
                          - row.begin());
        long best = -1;
        double bestX = -HUGE_VAL;
        while (i-- > 0 && reach[i] > bestX) {
            const LoopEdge& e = m_edges[row[i]];
            if (e.loop == skip || !e.Spans(y))
                continue;
            const double at = e.XAt(y);
            if (at < x && at > bestX) {
                bestX = at;
                best = long(row[i]);
            }
        }
        return best;
    }
    const LoopEdge& Edge(long k) const { return m_edges[size_t(k)]; }

private:
    size_t Row(double y) const { return std::min(m_nRows - 1, size_t(std::max(0.0, (y - m_y0) / m_dRow))); }

    std::vector<LoopEdge> m_edges;
    double m_y0 = 0, m_dRow = 1;
    size_t m_nRows = 0;
    std::vector<std::vector<uint32_t>> m_rows;
    std::vector<std::vector<double>> m_reach;
};

// Levels across a loop between its vertices, the widest gaps first: there other outlines are
// least likely to meet it.
std::vector<double> Levels(const std::vector<Pt2d>& loop, size_t most)
{
    std::vector<double> ys;
    for (const Pt2d& p : loop)
        ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<std::pair<double, double>> gaps;
    for (size_t k = 1; k < ys.size(); ++k)
        gaps.emplace_back(ys[k] - ys[k - 1], (ys[k] + ys[k - 1]) / 2);
    most = std::min(most, gaps.size());
    std::partial_sort(gaps.begin(), gaps.begin() + long(most), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> levels;
    for (size_t k = 0; k < most; ++k)
        levels.push_back(gaps[k].second);
    return levels;
}

// Each hole's outer loop, by the edge nearest left of the hole on a level across it: left of
// the hole lies the material of its piece, so that edge faces the material; an outer loop's
// edge is the piece's own outer loop, a hole's leads to that hole's. Where outlines meet on the
// level the edge found may not face the material, and holes that hook into each other may each
// lead to the other: other levels are tried. False when none serves (the loops are not clean).
bool HoleOwners(const std::vector<std::vector<Pt2d>>& loops, const std::vector<char>& outer, bool ccw, std::vector<long>& owner)
{
    constexpr size_t LEVELS = 8;
    std::vector<LoopEdge> edges;
    for (uint32_t k = 0; k < loops.size(); ++k) {
        const std::vector<Pt2d>& p = loops[k];
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if (p[j].y != p[i].y)
                edges.push_back({p[j], p[i], k});
    }
    const CEdgeRows rows(std::move(edges));
    // The loops left of hole k on its levels, the first few (all: most) that face material.
    const auto neighbours = [&](uint32_t k, size_t most) {
        std::vector<uint32_t> found;
        const std::vector<Pt2d>& p = loops[k];
        for (const double y : Levels(p, LEVELS)) {
            double x = HUGE_VAL;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                const LoopEdge e{p[j], p[i], k};
                if (p[j].y != p[i].y && e.Spans(y))
                    x = std::min(x, e.XAt(y));
            }
            const long left = rows.Left(x, y, k);
            // Material lies left of every edge of a clean region's loops as they run.
            if (left >= 0 && (rows.Edge(left).b.y < rows.Edge(left).a.y) == ccw) {
                found.push_back(rows.Edge(left).loop);
                if (found.size() >= most)
                    break;
            }
        }
        return found;
    };
    owner.assign(loops.size(), -1);
    std::vector<std::vector<uint32_t>> waiting(loops.size());
    std::vector<uint32_t> known;
    const auto take = [&](uint32_t k, const std::vector<uint32_t>& next) {
        for (const uint32_t n : next) {
            if (outer[n] || owner[n] >= 0) {
                owner[k] = outer[n] ? long(n) : owner[n];
                known.push_back(k);
                return;
            }
        }
        for (const uint32_t n : next)
            waiting[n].push_back(k);
    };
    const auto spread = [&] {
        while (!known.empty()) {
            const uint32_t h = known.back();
            known.pop_back();
            for (const uint32_t k : waiting[h])
                if (owner[k] < 0) {
                    owner[k] = owner[h];
                    known.push_back(k);
                }
            waiting[h].clear();
        }
    };
    for (uint32_t k = 0; k < loops.size(); ++k)
        if (!outer[k])
            take(k, neighbours(k, 1));
    spread();
    for (uint32_t k = 0; k < loops.size(); ++k)
        if (!outer[k] && owner[k] < 0)
            take(k, neighbours(k, LEVELS));
    spread();
    for (uint32_t k = 0; k < loops.size(); ++k)
        if (!outer[k] && owner[k] < 0)
            return false;
    return true;
}

double SignedArea(const std::vector<Pt2d>& pts)
{
    double a = 0.0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        a += (pts[j].x - pts[0].x) * (pts[i].y - pts[0].y) - (pts[i].x - pts[0].x) * (pts[j].y - pts[0].y);
    return a / 2.0;
}

} // namespace

unsigned long long nc_PaintWork()
{
    return t_work;
}

bool nc_RegionOrder(std::vector<std::vector<Pt2d>>& loops)
{
    std::vector<std::vector<Pt2d>> kept;
    std::vector<double> areas;
    for (std::vector<Pt2d>& loop : loops) {
        for (const Pt2d& p : loop) {
            cInt q;
            if (!ToInt(p.x, q) || !ToInt(p.y, q))
                return false;
        }
        const double a = loop.size() < 3 ? 0.0 : SignedArea(loop);
        if (a == 0.0)
            continue;
        kept.push_back(std::move(loop));
        areas.push_back(a);
    }
    loops.clear();
    if (kept.empty())
        return true;
    // The leftmost loop is an outer one: its turn tells the outer loops' turn (a mirrored
    // area's run clockwise).
    size_t first = 0;
    double left = kept[0][0].x;
    for (size_t k = 0; k < kept.size(); ++k)
        for (const Pt2d& q : kept[k])
            if (q.x < left) {
                left = q.x;
                first = k;
            }
    const bool ccw = areas[first] > 0.0;
    std::vector<char> outer(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        outer[k] = (areas[k] > 0.0) == ccw;
    std::vector<long> owner;
    if (!HoleOwners(kept, outer, ccw, owner)) {
        loops = std::move(kept);
        return false;
    }
    std::vector<std::vector<size_t>> holes(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        if (!outer[k])
            holes[size_t(owner[k])].push_back(k);
    loops.reserve(kept.size());
    const auto put = [&](size_t k) {
        loops.push_back(std::move(kept[k]));
        if (!ccw)
            std::reverse(loops.back().begin(), loops.back().end());
    };
    for (size_t k = 0; k < kept.size(); ++k) {
        if (!outer[k])
            continue;
        put(k);
        for (const size_t h : holes[k])
            put(h);
    }
    return true;
}
