#include "platform/tresk/Loop.h"

#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/TreskClip.h"

#include <cmath>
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
        ShapeRegions(list, regions, &tags);
        LoopList result;
        for (size_t g = 0; g < regions.size(); ++g) {
            Clipper c;
            c.StrictlySimple(true);
            c.AddPaths(regions[g], ptSubject, true);
            PolyTree tree;
            if (c.Execute(ctUnion, tree, pftNonZero, pftNonZero))
                result.Append(LoopsFromTree(tree, tags[g], list->m_dTol));
        }
        return result;
    });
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
