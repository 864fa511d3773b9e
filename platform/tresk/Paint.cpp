#include "platform/tresk/Paint.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/TreskClip.h"

#include <algorithm>


using namespace ClipperLib;
using namespace tresk;

namespace {

// One element's area as clean paths; false for a coordinate out of range.
bool ItemRegion(const nc_PaintItem& item, double tol, Paths& region)
{
    region.clear();
    std::vector<Pt2d> pts;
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
        LoopsRegion(loops, region);
        return true;
    }
    Clipper clip;
    Path path;
    for (const CSectChain* c : item.chains) {
        if (c->IsEmpty())
            continue;
        FlattenLoop(*c, tol, pts);
        if (pts.size() < 3)
            continue;
        path.clear();
        for (const Pt2d& p : pts) {
            IntPoint q;
            if (!ToInt(p.x, q.X) || !ToInt(p.y, q.Y))
                return false;
            path.push_back(q);
        }
        clip.AddPath(path, ptSubject, true);
    }
    const PolyFillType rule = item.rule == NC_PAINT_EVENODD ? pftEvenOdd : pftNonZero;
    clip.Execute(ctUnion, region, rule, rule);
    return true;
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
    out.dark = Combine(Combine(below.dark, above.cover, ctDifference), above.dark, ctUnion);
    if (wantCover)
        out.cover = Combine(below.cover, above.cover, ctUnion);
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
        // Runs of one kind are one layer each: dark elements united in halves, and the same for
        // elements in the material's colour.
        std::vector<std::vector<Paths>> runs;
        std::vector<char> clear;
        Paths region;
        for (const nc_PaintItem& item : items) {
            if (!ItemRegion(item, tol, region))
                return false;
            step(1);
            if (region.empty())
                continue;
            // Clearing below everything clears nothing.
            if (item.clear && runs.empty())
                continue;
            if (runs.empty() || bool(clear.back()) != item.clear) {
                runs.emplace_back();
                clear.push_back(item.clear);
            }
            runs.back().push_back(std::move(region));
        }
        if (runs.empty())
            return true;
        std::vector<Paths> layers(runs.size());
        for (size_t r = 0; r < runs.size(); ++r) {
            std::vector<Paths*> parts;
            for (Paths& p : runs[r])
                parts.push_back(&p);
            // Elements piled on each other (copies a little apart) cross each other everywhere:
            // one union of them all would meet every crossing in one sweep.
            UniteHalves(parts, 0, parts.size(), [&](const Paths&, const Paths&) { return step(2), true; }, layers[r]);
            runs[r].clear();
        }
        // Clipper's union gives outer loops counter-clockwise (Y up) and holes clockwise. (A
        // tree of the loops would cost a search among all outer loops for every hole.)
        for (const Path& p : Stack(layers, clear, 0, layers.size(), false, [&] { step(2); }).dark) {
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
