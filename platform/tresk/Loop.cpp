#include "platform/tresk/Loop.h"

#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/CrossingCount.h"
#include "platform/tresk/TreskClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace ClipperLib;
using namespace tresk;

nc_Loop* nc_Loop::Create(const std::vector<Pt2d>& pts, int tag, double tol)
{
    Path path;
    path.reserve(pts.size());
    for (const Pt2d& p : pts) {
        IntPoint q;
        if (!ToInt(p.x, q.X) || !ToInt(p.y, q.Y))
            return nullptr;
        if (path.empty() || !(q == path.back()))
            path.push_back(q);
    }
    while (path.size() > 1 && path.back() == path.front())
        path.pop_back();
    if (path.size() < 3)
        return nullptr;
    // Exact test for points all in one line: such a loop encloses nothing.
    bool flat = true;
    const IntPoint& a = path[0];
    const IntPoint& b = path[1];
    for (size_t i = 2; i < path.size() && flat; ++i) {
        const __int128 cross = __int128(b.X - a.X) * (path[i].Y - a.Y) - __int128(b.Y - a.Y) * (path[i].X - a.X);
        flat = cross == 0;
    }
    if (flat)
        return nullptr;

    std::unique_ptr<nc_Loop> l(new nc_Loop);
    l->m_pts.reserve(path.size());
    for (const IntPoint& q : path)
        l->m_pts.emplace_back(ToDoc(q.X), ToDoc(q.Y));
    l->m_nTag = tag;
    l->m_dTol = NormTol(tol);
    return l.release();
}

double nc_Loop::GetArea() const
{
    double a = 0.0;
    const size_t n = m_pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        a += (m_pts[j].x + m_pts[i].x) * (m_pts[j].y - m_pts[i].y);
    return -a * 0.5;
}

Box2d nc_Loop::GetBox() const
{
    Box2d b;
    for (const Pt2d& p : m_pts)
        b += p;
    return b;
}

CSectChain* nc_Loop::GetChain() const
{
    std::vector<Pt2d> pts(m_pts);
    pts.push_back(m_pts.front());
    CSectChain* chain = new CSectChain;
    chain->AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    chain->SetCloseFlag(1);
    chain->UpdateBox();
    return chain;
}

namespace {

// Runs op on the input's shapes, then frees the input.
template <typename Op>
nc_Loop* Guarded(nc_Loop* a, nc_Loop* b, Op op)
{
    nc_Loop* result = NoThrow(op);
    nc_DeleteContours(a);
    nc_DeleteContours(b);
    return result;
}

} // namespace

nc_Loop* nc_Loop::WeldContours(nc_Loop* list)
{
    if (!list)
        return nullptr;
    return Guarded(list, nullptr, [list]() -> LoopList {
        std::vector<Paths> regions;
        ShapeRegions(list, regions);
        Clipper c;
        c.StrictlySimple(true);
        for (const Paths& r : regions)
            c.AddPaths(r, ptSubject, true);
        PolyTree tree;
        if (!c.Execute(ctUnion, tree, pftNonZero, pftNonZero))
            return {};
        return LoopsFromTree(tree, list->m_nTag, list->m_dTol);
    });
}

nc_Loop* nc_Loop::SubtractContours(nc_Loop* target, nc_Loop* source)
{
    if (!target) {
        nc_DeleteContours(source);
        return nullptr;
    }
    return Guarded(target, source, [target, source]() -> LoopList {
        std::vector<Paths> keep, cut;
        ShapeRegions(target, keep);
        ShapeRegions(source, cut);
        Clipper c;
        c.StrictlySimple(true);
        for (const Paths& r : keep)
            c.AddPaths(r, ptSubject, true);
        for (const Paths& r : cut)
            c.AddPaths(r, ptClip, true);
        PolyTree tree;
        if (!c.Execute(ctDifference, tree, pftNonZero, pftNonZero))
            return {};
        return LoopsFromTree(tree, target->m_nTag, target->m_dTol);
    });
}

nc_Loop* nc_Loop::InterSectContours(nc_Loop* list)
{
    if (!list)
        return nullptr;
    return Guarded(list, nullptr, [list]() -> LoopList {
        std::vector<Paths> regions;
        ShapeRegions(list, regions);
        Paths acc = regions.front();
        for (size_t k = 1; k < regions.size() && !acc.empty(); ++k) {
            Clipper c;
            c.AddPaths(acc, ptSubject, true);
            c.AddPaths(regions[k], ptClip, true);
            Paths next;
            if (!c.Execute(ctIntersection, next, pftNonZero, pftNonZero))
                return {};
            acc.swap(next);
        }
        if (acc.empty())
            return {};
        // One more pass for the nesting of the result.
        Clipper c;
        c.StrictlySimple(true);
        c.AddPaths(acc, ptSubject, true);
        PolyTree tree;
        if (!c.Execute(ctUnion, tree, pftNonZero, pftNonZero))
            return {};
        return LoopsFromTree(tree, list->m_nTag, list->m_dTol);
    });
}

nc_Loop* nc_Loop::RebuildContour(nc_Loop* list, int /*mode*/)
{
    if (!list)
        return nullptr;
    return Guarded(list, nullptr, [list]() -> LoopList {
        std::vector<Paths> regions;
        std::vector<int> tags;
        std::vector<char> ordered;
        ShapeRegions(list, regions, &tags, &ordered);
        LoopList result;
        for (size_t g = 0; g < regions.size(); ++g) {
            if (ordered[g]) {
                result.Append(LoopsFromPaths(regions[g], tags[g], list->m_dTol));
                continue;
            }
            Paths loops, ordered;
            if (!CleanUnion(regions[g], loops))
                continue;
            ResultOrder(loops, ordered);
            result.Append(LoopsFromPaths(ordered, tags[g], list->m_dTol));
        }
        return result;
    });
}

namespace {

size_t PointCount(const Paths& paths)
{
    size_t n = 0;
    for (const Path& p : paths)
        n += p.size();
    return n;
}

// The share of the work done, told to the caller's progress function, and the crossings the
// steps may build.
struct LayerProgress
{
    const std::function<bool(double)>& fn;
    nc_LayerWork* work = nullptr;
    double total = 1;
    double done = 0;
    // The phase under way covers [from, from + part) of the share told: reading the layers,
    // then merging them.
    double from = 0, part = 1;

    bool Step(double points)
    {
        done += points;
        return !fn || fn(from + part * std::min(1.0, done / std::max(total, 1.0)));
    }

    // False, with the work over, when a step on the sets would pass the crossings left.
    bool Afford(const std::vector<const Paths*>& sets, CCrossingCount::Mode mode)
    {
        if (!work)
            return true;
        // One below the largest count, so that passing it can be told.
        const size_t room = std::min(work->maxCrossings - std::min(work->crossings, work->maxCrossings), SIZE_MAX - 1);
        const size_t found = CCrossingCount::Count(sets, mode, room);
        work->crossings += found;
        work->over = found > room;
        return !work->over;
    }

    // Afford for the crossings within a layer's own loops; converts them only when bounded.
    bool AffordLoops(const std::vector<const nc_Loop*>& loops)
    {
        if (!work)
            return true;
        Paths own(loops.size());
        for (size_t i = 0; i < loops.size(); ++i)
            ToPath(*loops[i], own[i]);
        return Afford({&own}, CCrossingCount::WITHIN);
    }
};

// Halves of a run list merged: what the right half exposes, plus what the left half exposes
// outside everything the right half covers.
class CLayerMerge
{
public:
    struct Run
    {
        Paths region;   // the union of the run's layers
        bool clear;
    };

    CLayerMerge(std::vector<Run> runs, LayerProgress& progress) : m_runs(std::move(runs)), m_progress(progress) {}

    // False when the progress function stopped the work.
    bool Merge(Paths& area)
    {
        Part all;
        if (!m_runs.empty() && !Solve(0, m_runs.size(), false, all))
            return false;
        area = std::move(all.area);
        return true;
    }

private:
    struct Part
    {
        Paths area;     // exposed
        Paths cover;    // covered by any layer, exposing or clearing
    };

    bool Solve(size_t lo, size_t hi, bool needCover, Part& out)
    {
        if (hi - lo == 1) {
            Run& r = m_runs[lo];
            if (needCover)
                out.cover = r.region;
            if (!r.clear)
                out.area = std::move(r.region);
            return true;
        }
        const size_t mid = lo + (hi - lo) / 2;
        Part left, right;
        if (!Solve(lo, mid, needCover, left) || !Solve(mid, hi, true, right))
            return false;
        const size_t points = PointCount(left.area) + PointCount(right.area) + PointCount(right.cover);
        if (!left.area.empty()) {
            if (!m_progress.Afford({&left.area, &right.cover}, CCrossingCount::BETWEEN))
                return false;
            left.area = Combine(left.area, right.cover, ctDifference);
        }
        if (right.area.empty()) {
            out.area = std::move(left.area);
        } else if (left.area.empty()) {
            out.area = std::move(right.area);
        } else {
            if (!m_progress.Afford({&right.area, &left.area}, CCrossingCount::BETWEEN))
                return false;
            out.area = Combine(right.area, left.area, ctUnion);
        }
        if (needCover) {
            if (!m_progress.Afford({&left.cover, &right.cover}, CCrossingCount::BETWEEN))
                return false;
            out.cover = Combine(left.cover, right.cover, ctUnion);
        }
        return m_progress.Step(double(points));
    }

    std::vector<Run> m_runs;
    LayerProgress& m_progress;
};

// One layer's region and how its outline lies around the centre.
struct LayerShape
{
    Paths region;
    bool clear = false;
    double near = 0, far = 0;   // distance of the outline from the centre, integer units
    bool holdsCentre = false;
};

double SegmentDistance(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(c.X - a.X)) * dx + (double(c.Y - a.Y)) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(double(a.X) + t * dx - double(c.X), double(a.Y) + t * dy - double(c.Y));
}

// The layers as regions, and their groups: layers whose outline distances from the centre
// overlap (or touch) share a group, so outlines of different groups never meet. Groups run
// from the centre outwards, each its layers' indices in list order.
bool PrepareLayers(const std::vector<nc_Layer>& layers, const Pt2d& centre, LayerProgress& progress,
                   std::vector<LayerShape>& shapes, std::vector<std::vector<size_t>>& groups)
{
    IntPoint c(0, 0);
    ToInt(centre.x, c.X);
    ToInt(centre.y, c.Y);
    shapes.assign(layers.size(), LayerShape());
    std::vector<const nc_Loop*> loops;
    std::vector<size_t> order;
    for (size_t k = 0; k < layers.size(); ++k) {
        LayerShape& s = shapes[k];
        s.clear = layers[k].clear;
        loops.clear();
        for (const nc_Loop* l = layers[k].loops; l; l = l->GetNext())
            loops.push_back(l);
        if (!progress.AffordLoops(loops))
            return false;
        LoopsRegion(loops, s.region);
        double points = 0;
        for (const nc_Loop* l : loops)
            points += l->GetPtCount();
        if (!progress.Step(points))
            return false;
        if (s.region.empty())
            continue;
        s.near = std::numeric_limits<double>::infinity();
        int winding = 0;
        for (const Path& p : s.region) {
            for (size_t i = 0; i < p.size(); ++i) {
                s.near = std::min(s.near, SegmentDistance(p[i], p[(i + 1) % p.size()], c));
                s.far = std::max(s.far, std::hypot(double(p[i].X - c.X), double(p[i].Y - c.Y)));
            }
            if (PointInPolygon(c, p) == 1)
                winding += Orientation(p) ? 1 : -1;
        }
        s.holdsCentre = winding > 0;
        order.push_back(k);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shapes[a].near < shapes[b].near; });
    groups.clear();
    double reach = -1;
    for (const size_t k : order) {
        // A few integer units of slack: outlines that touch after rounding meet.
        if (groups.empty() || shapes[k].near > reach + 4) {
            groups.emplace_back();
            reach = shapes[k].far;
        }
        reach = std::max(reach, shapes[k].far);
        groups.back().push_back(k);
    }
    for (auto& g : groups)
        std::sort(g.begin(), g.end());
    return true;
}

size_t GroupPoints(const std::vector<LayerShape>& shapes, const std::vector<size_t>& group)
{
    size_t n = 0;
    for (const size_t k : group)
        n += PointCount(shapes[k].region);
    return n;
}

// How many times the halves handle each point: about three times a level.
double MergePasses(size_t layers)
{
    int levels = 0;
    while ((size_t(1) << levels) < layers)
        ++levels;
    return 1.0 + 3.0 * levels;
}

// What a group leaves exposed, as clean paths. Outside the group's outlines every layer of
// the other groups covers the group's whole ring or none of it; the last one that covers it
// (base, none when negative) lies below the group's own later layers. A covering base that
// exposes is worked as its opposite: the group's layers with their kinds turned, over nothing,
// give the loops of the same boundary, wound the other way.
bool GroupArea(std::vector<LayerShape>& shapes, const std::vector<size_t>& group, long base, LayerProgress& progress,
               Paths& out)
{
    const bool flip = base >= 0 && !shapes[size_t(base)].clear;
    std::vector<CLayerMerge::Run> runs;
    for (size_t i = 0; i < group.size();) {
        if (long(group[i]) < base) {
            ++i;
            continue;
        }
        const bool clear = shapes[group[i]].clear != flip;
        std::vector<Paths*> run;
        for (; i < group.size() && (shapes[group[i]].clear != flip) == clear; ++i)
            run.push_back(&shapes[group[i]].region);
        // Clearing below everything clears nothing.
        if (clear && runs.empty())
            continue;
        runs.push_back({{}, clear});
        const auto afford = [&progress](const Paths& left, const Paths& right) {
            return progress.Afford({&left, &right}, CCrossingCount::BETWEEN)
                   && progress.Step(double(PointCount(left) + PointCount(right)));
        };
        if (!UniteHalves(run, 0, run.size(), afford, runs.back().region))
            return false;
    }
    Paths area;
    CLayerMerge merge(std::move(runs), progress);
    if (!merge.Merge(area))
        return false;
    for (Path& p : area) {
        if (flip)
            ReversePath(p);
        out.push_back(std::move(p));
    }
    return true;
}

} // namespace

nc_Loop* nc_Loop::LayerContours(std::vector<nc_Layer>& layers, const std::function<bool(double)>& progress,
                                const Pt2d& centre, nc_LayerWork* work)
{
    const nc_Loop* first = nullptr;
    for (const nc_Layer& l : layers)
        if (!first)
            first = l.loops;
    const int tag = first ? first->m_nTag : 0;
    const double tol = first ? first->m_dTol : TRESK_TOLERANCE;
    nc_Loop* result = NoThrow([&]() -> LoopList {
        std::vector<LayerShape> shapes;
        std::vector<std::vector<size_t>> groups;
        // Reading each layer's loops (a union each) costs about what merging them costs where
        // they lie apart; the share of the merge is known only once they are read.
        LayerProgress told{progress, work};
        told.part = 0.5;
        told.total = 0;
        for (const nc_Layer& l : layers)
            for (const nc_Loop* p = l.loops; p; p = p->GetNext())
                told.total += p->GetPtCount();
        if (!PrepareLayers(layers, centre, told, shapes, groups))
            return {};
        told.from = 0.5;
        told.total = 1;
        told.done = 0;
        std::vector<double> weight;
        for (const auto& g : groups) {
            weight.push_back(double(GroupPoints(shapes, g)) * MergePasses(g.size()));
            told.total += weight.back();
        }
        // From the outside in, the last layer so far that covers everything inside it.
        std::vector<long> base(groups.size(), -1);
        long cover = -1;
        for (size_t g = groups.size(); g-- > 0;) {
            base[g] = cover;
            for (const size_t k : groups[g])
                if (shapes[k].holdsCentre)
                    cover = std::max(cover, long(k));
        }
        Paths area;
        double before = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!GroupArea(shapes, groups[g], base[g], told, area))
                return {};
            // The group's share is done, however its merges counted.
            before += weight[g];
            told.done = std::max(told.done, before);
            if (!told.Step(0))
                return {};
        }
        LoopList out;
        std::vector<Pt2d> pts;
        for (const Path& p : area) {
            pts.clear();
            for (const IntPoint& q : p)
                pts.emplace_back(ToDoc(q.X), ToDoc(q.Y));
            out.Append(nc_Loop::Create(pts, tag, tol));
            if (!told.Step(0))
                return {};
        }
        return out;
    });
    for (nc_Layer& l : layers)
        nc_DeleteContours(l.loops);
    return result;
}

nc_Loop* nc_Loop::OffsetContour(int direction, const double& distance, int cornerMode) const
{
    if (!std::isfinite(distance) || std::fabs(distance) > TRESK_MAX_COORD)
        return nullptr;
    return NoThrow([&]() -> LoopList {
        Path path;
        ToPath(*this, path);
        // A hole's area lies outside its polygon: its polygon moves the other way.
        const bool hole = !Orientation(path);
        if (hole)
            ReversePath(path);
        const double towardsArea = direction == 1 ? -distance : distance;
        const double delta = (hole ? -towardsArea : towardsArea) * TRESK_SCALE;
        const JoinType join = cornerMode == 1 ? jtRound : cornerMode == 2 ? jtSquare : jtMiter;
        ClipperOffset off(2.0, m_dTol * TRESK_SCALE);
        off.AddPath(path, join, etClosedPolygon);
        PolyTree tree;
        off.Execute(tree, delta);
        return LoopsFromTree(tree, m_nTag, m_dTol, hole);
    });
}
