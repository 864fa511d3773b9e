#include "platform/fennix/fill/FillRegion.h"

#include "platform/tresk/Loop.h"
#include "platform/tresk/Paint.h"
#include "platform/tresk/Tresk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

struct LoopListDeleter
{
    void operator()(nc_Loop* list) const { nc_DeleteContours(list); }
};
using LoopPtr = std::unique_ptr<nc_Loop, LoopListDeleter>;

// A list built by appending at its end without walking it each time (the caller owns it).
class ListBuilder
{
public:
    void Append(nc_Loop* list)
    {
        if (!list)
            return;
        if (m_pTail)
            m_pTail->SetNext(list);
        else
            m_pHead = list;
        m_pTail = list;
        while (m_pTail->GetNext())
            m_pTail = m_pTail->GetNext();
    }
    nc_Loop* Head() const { return m_pHead; }

private:
    nc_Loop* m_pHead = nullptr;
    nc_Loop* m_pTail = nullptr;
};

// The loops of a region's polygons, one tag (a list the caller owns).
nc_Loop* ToLoops(const std::vector<FillPoly>& polys, size_t from, size_t to, int tag, double tol)
{
    ListBuilder list;
    for (size_t k = from; k < to; ++k)
        list.Append(nc_Loop::Create(polys[k].m_pts, tag, tol));
    return list.Head();
}

void AppendPolys(const nc_Loop* list, std::vector<FillPoly>& out)
{
    for (const nc_Loop* l = list; l; l = l->GetNext())
        out.push_back(FillPoly{l->GetPoints(), l->IsHole() != 0});
}

} // namespace

Box2d CFillRegion::GetBox() const
{
    Box2d b;
    for (const FillPoly& p : m_polys)
        for (const Pt2d& q : p.m_pts)
            b += q;
    return b;
}

bool CFillRegion::ChainOutline(const CSectChain& chain, double tol, std::vector<Pt2d>& pts)
{
    LoopPtr loop(gf_ChainToLoop(chain, 0, tol));
    if (!loop)
        return false;
    pts = loop->GetPoints();
    return true;
}

namespace {

int Find(std::vector<int>& parent, int k)
{
    while (parent[size_t(k)] != k)
        k = parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
    return k;
}

// Outlines whose boxes touch another's in more pairs than this (copies piled on each other)
// would keep the contour library busy for seconds: such a set makes no region.
constexpr size_t MAX_TOUCHING_PAIRS = 10000000;

// Groups of outlines of one tag whose boxes touch, directly or through others. Outlines in
// different groups neither nest nor overlap, so each group makes its part of the shape alone:
// many small contour passes cost far less than one over a whole page of letters. No group at
// all past MAX_TOUCHING_PAIRS.
std::vector<std::vector<size_t>> TouchingGroups(const std::vector<FillOutline>& outlines)
{
    const size_t n = outlines.size();
    size_t pairs = 0;
    std::vector<Box2d> boxes(n);
    for (size_t k = 0; k < n; ++k)
        for (const Pt2d& p : outlines[k].m_pts)
            boxes[k] += p;
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].x1 < boxes[b].x1; });
    std::vector<int> parent(n);
    for (size_t k = 0; k < n; ++k)
        parent[k] = int(k);
    std::vector<size_t> active;
    for (size_t i : order) {
        const Box2d& b = boxes[i];
        active.erase(std::remove_if(active.begin(), active.end(), [&](size_t a) { return boxes[a].x2 < b.x1; }),
                     active.end());
        for (size_t a : active)
            if (outlines[a].m_nTag == outlines[i].m_nTag && boxes[a].y1 <= b.y2 && b.y1 <= boxes[a].y2) {
                if (++pairs > MAX_TOUCHING_PAIRS)
                    return {};
                parent[size_t(Find(parent, int(a)))] = Find(parent, int(i));
            }
        active.push_back(i);
    }
    std::vector<std::vector<size_t>> groups;
    std::vector<int> groupOf(n, -1);
    for (size_t k = 0; k < n; ++k) {
        const int root = Find(parent, int(k));
        if (groupOf[size_t(root)] < 0) {
            groupOf[size_t(root)] = int(groups.size());
            groups.emplace_back();
        }
        groups[size_t(groupOf[size_t(root)])].push_back(k);
    }
    return groups;
}

// The outlines without repeats: a loop drawn twice in one shape adds nothing to it (equal loops
// do not contain each other), and array copies laid on one another would only cost time.
std::vector<FillOutline> WithoutRepeats(const std::vector<FillOutline>& outlines)
{
    std::vector<FillOutline> kept;
    std::unordered_map<size_t, std::vector<size_t>> seen;
    for (const FillOutline& o : outlines) {
        size_t h = std::hash<int>()(o.m_nTag);
        for (const Pt2d& p : o.m_pts)
            h = h * 1000003u ^ (std::hash<double>()(p.x) * 31u + std::hash<double>()(p.y));
        std::vector<size_t>& same = seen[h];
        bool repeat = false;
        for (size_t k : same)
            repeat = repeat || (kept[k].m_nTag == o.m_nTag && kept[k].m_pts == o.m_pts);
        if (repeat)
            continue;
        same.push_back(kept.size());
        kept.push_back(o);
    }
    return kept;
}

// Twice the signed area (counter-clockwise positive).
double Area(const std::vector<Pt2d>& pts)
{
    double a = 0.0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        a += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
    return a;
}

// The tags whose outlines are all loops of one painted area (the area's number by tag).
std::map<int, int> PaintedTags(const std::vector<FillOutline>& outlines)
{
    std::map<int, int> areaOf;
    for (const FillOutline& o : outlines) {
        const auto [it, added] = areaOf.emplace(o.m_nTag, o.m_nArea);
        if (!added && it->second != o.m_nArea)
            it->second = 0;
    }
    for (auto it = areaOf.begin(); it != areaOf.end();)
        it = it->second ? std::next(it) : areaOf.erase(it);
    return areaOf;
}

} // namespace

std::vector<CFillRegion> CFillRegion::FromOutlines(const std::vector<FillOutline>& all, double tol, bool* refused,
                                                   const std::function<bool(double)>& progress)
{
    // One region per tag, in order of first appearance.
    std::vector<CFillRegion> regions;
    std::map<int, size_t> regionOf;
    for (const FillOutline& o : all)
        if (regionOf.emplace(o.m_nTag, regions.size()).second)
            regions.emplace_back();
    std::map<int, int> painted = PaintedTags(all);
    std::map<int, std::vector<std::vector<Pt2d>>> areas;
    for (const FillOutline& o : all)
        if (painted.count(o.m_nTag))
            areas[o.m_nTag].push_back(o.m_pts);
    for (auto& [tag, loops] : areas) {
        if (!nc_RegionOrder(loops)) {
            painted.erase(tag);   // beyond the contour range: nested as drawn outlines, which says so
            continue;
        }
        for (std::vector<Pt2d>& pts : loops) {
            const bool hole = Area(pts) < 0.0;
            regions[regionOf[tag]].m_polys.push_back(FillPoly{std::move(pts), hole});
        }
    }
    std::vector<FillOutline> drawn;
    for (const FillOutline& o : all)
        if (!painted.count(o.m_nTag))
            drawn.push_back(o);
    const std::vector<FillOutline> outlines = WithoutRepeats(drawn);
    const std::vector<std::vector<size_t>> groups = TouchingGroups(outlines);
    if (refused && groups.empty() && !outlines.empty())
        *refused = true;
    // Told by outlines nested, once per hundredth.
    size_t done = 0;
    int told = -1;
    for (const std::vector<size_t>& group : groups) {
        done += group.size();
        const int share = int(100 * done / std::max<size_t>(outlines.size(), 1));
        if (progress && share != told && !progress(share / 100.0))
            return {};
        told = share;
        ListBuilder list;
        for (size_t k : group)
            list.Append(nc_Loop::Create(outlines[k].m_pts, outlines[k].m_nTag, tol));
        LoopPtr clean(nc_Loop::RebuildContour(list.Head(), 0));
        for (const nc_Loop* l = clean.get(); l; l = l->GetNext())
            regions[regionOf[l->GetTag()]].m_polys.push_back(FillPoly{l->GetPoints(), l->IsHole() != 0});
    }
    regions.erase(std::remove_if(regions.begin(), regions.end(), [](const CFillRegion& r) { return r.IsEmpty(); }),
                  regions.end());
    return regions;
}

CFillRegion CFillRegion::OneShape(const std::vector<FillOutline>& outlines, double tol, bool* refused,
                                  const std::function<bool(double)>& progress)
{
    std::vector<FillOutline> one = outlines;
    for (FillOutline& o : one)
        o.m_nTag = 0;
    std::vector<CFillRegion> r = FromOutlines(one, tol, refused, progress);
    return r.empty() ? CFillRegion() : std::move(r.front());
}

CFillRegion CFillRegion::Offset(double dOuter, double dHole, double tol, bool round) const
{
    CFillRegion result;
    if (!std::isfinite(dOuter) || !std::isfinite(dHole))
        return result;
    if (dOuter == 0.0 && dHole == 0.0)
        return *this;
    // Each outer polygon with the holes that follow it is one piece; pieces do not overlap, so
    // each is offset on its own.
    ListBuilder pieces;
    for (size_t k = 0; k < m_polys.size();) {
        size_t end = k + 1;
        while (end < m_polys.size() && m_polys[end].m_bHole)
            ++end;
        LoopPtr outer(ToLoops(m_polys, k, k + 1, 0, tol));
        const int corners = round ? 1 : 3;
        nc_Loop* shrunk = outer ? outer->OffsetContour(1, dOuter, corners) : nullptr;
        ListBuilder grown;
        for (size_t h = k + 1; h < end && shrunk; ++h) {
            LoopPtr hole(ToLoops(m_polys, h, h + 1, 0, tol));
            if (hole)
                grown.Append(hole->OffsetContour(1, dHole, corners));
        }
        nc_Loop* holes = grown.Head();
        if (shrunk && holes)
            shrunk = nc_Loop::SubtractContours(shrunk, nc_Loop::WeldContours(holes));
        else
            nc_DeleteContours(holes);
        // One tag per piece: each piece is a shape of its own in the union below.
        for (nc_Loop* l = shrunk; l; l = l->GetNext())
            l->SetTag(int(k));
        pieces.Append(shrunk);
        k = end;
    }
    if (!pieces.Head())
        return result;
    // Grown pieces may overlap: the region is their union. Under the one-shape nesting rule a
    // grown island lying over a grown frame would cut rings out of both.
    LoopPtr clean(dOuter < 0.0 || dHole < 0.0 ? nc_Loop::WeldContours(pieces.Head()) : pieces.Head());
    AppendPolys(clean.get(), result.m_polys);
    return result;
}

void CFillRegion::AppendLoops(int pen, std::vector<FillPath>& out) const
{
    for (const FillPoly& p : m_polys) {
        if (p.m_pts.size() < 3)
            continue;
        FillPath path;
        path.m_nPen = pen;
        path.m_pts = p.m_pts;
        path.m_pts.push_back(p.m_pts.front());
        out.push_back(std::move(path));
    }
}

namespace {

// Points this close to an edge count as on it.
constexpr double ON_EDGE = 1.0e-7;

double Cross(const Pt2d& o, const Pt2d& a, const Pt2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double DistToSegment(const Pt2d& p, const Pt2d& a, const Pt2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

} // namespace

bool CFillRegion::Contains(const Pt2d& p) const
{
    bool inside = false;
    for (const FillPoly& poly : m_polys) {
        const std::vector<Pt2d>& pts = poly.m_pts;
        for (size_t k = 0, j = pts.size() - 1; k < pts.size(); j = k++) {
            const Pt2d& a = pts[j];
            const Pt2d& b = pts[k];
            if (DistToSegment(p, a, b) <= ON_EDGE)
                return true;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

bool CFillRegion::SegmentInside(const Pt2d& a, const Pt2d& b) const
{
    // The segment is cut where it meets an edge; each piece between cuts lies wholly in or out,
    // which its middle tells.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    std::vector<double> cuts = {0.0, 1.0};
    const auto param = [&](const Pt2d& p) { return ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2; };
    for (const FillPoly& poly : m_polys) {
        const std::vector<Pt2d>& pts = poly.m_pts;
        for (size_t k = 0, j = pts.size() - 1; len2 > 0.0 && k < pts.size(); j = k++) {
            const Pt2d& p = pts[j];
            const Pt2d& q = pts[k];
            const double o1 = Cross(a, b, p), o2 = Cross(a, b, q);
            const double o3 = Cross(p, q, a), o4 = Cross(p, q, b);
            if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
                cuts.push_back(o3 / (o3 - o4));
            if (DistToSegment(p, a, b) <= ON_EDGE)
                cuts.push_back(param(p));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double t0 = std::clamp(cuts[k], 0.0, 1.0), t1 = std::clamp(cuts[k + 1], 0.0, 1.0);
        const double t = (t0 + t1) / 2.0;
        if (t1 > t0 && !Contains(Pt2d(a.x + t * dx, a.y + t * dy)))
            return false;
    }
    return Contains(a) && Contains(b);
}
