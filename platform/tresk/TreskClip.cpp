#include "platform/tresk/TreskClip.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Loop.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tresk {

using namespace ClipperLib;

double NormTol(double tol)
{
    if (!(tol > 0.0) || !std::isfinite(tol))
        tol = TRESK_TOLERANCE;
    return std::max(tol, 4.0 / TRESK_SCALE);
}

bool ToInt(double v, cInt& out)
{
    if (!std::isfinite(v) || std::fabs(v) > TRESK_MAX_COORD)
        return false;
    out = cInt(std::llround(v * TRESK_SCALE));
    return true;
}

double ToDoc(cInt v)
{
    return double(v) / TRESK_SCALE;
}

void ToPath(const std::vector<Pt2d>& pts, Path& path)
{
    path.clear();
    path.reserve(pts.size());
    for (const Pt2d& p : pts) {
        cInt x = 0, y = 0;
        ToInt(p.x, x);
        ToInt(p.y, y);
        path.emplace_back(x, y);
    }
}

void ToPath(const nc_Loop& loop, Path& path)
{
    ToPath(loop.GetPoints(), path);
}

void FlattenSections(const CSectChain& chain, double tol, std::vector<Pt2d>& pts)
{
    pts.clear();
    std::vector<Pt2d> part;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        part.clear();
        s->GetPolyline(tol, part);
        for (const Pt2d& p : part)
            if (pts.empty() || p != pts.back())
                pts.push_back(p);
    }
}

bool FlattenChain(const CSectChain& chain, double tol, std::vector<Pt2d>& pts)
{
    pts.clear();
    tol = NormTol(tol);
    if (chain.IsEmpty() || !(chain.IsClosed() || chain.IsCanClose(tol)))
        return false;
    // Leave room for rounding the points to the scale.
    FlattenSections(chain, tol - 1.0 / TRESK_SCALE, pts);
    while (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    return !pts.empty();
}

Paths Combine(const Paths& a, const Paths& b, ClipType op)
{
    Clipper c;
    c.AddPaths(a, ptSubject, true);
    c.AddPaths(b, ptClip, true);
    Paths out;
    c.Execute(op, out, pftNonZero, pftNonZero);
    return out;
}

void CleanRegion(const Path& path, Paths& region)
{
    region.clear();
    SimplifyPolygon(path, region, pftNonZero);
}

IntRect BoxOf(const Paths& paths)
{
    IntRect r{0, 0, 0, 0};
    bool first = true;
    for (const Path& p : paths)
        for (const IntPoint& q : p) {
            if (first) {
                r = {q.X, q.Y, q.X, q.Y};
                first = false;
            }
            r.left = std::min(r.left, q.X);
            r.right = std::max(r.right, q.X);
            r.top = std::min(r.top, q.Y);
            r.bottom = std::max(r.bottom, q.Y);
        }
    return r;
}

bool BoxesMeet(const IntRect& a, const IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

namespace {

struct Piece
{
    Paths clean;
    double area = 0.0;
    IntRect box{0, 0, 0, 0};
};

double RegionArea(const Paths& paths)
{
    double a = 0.0;
    for (const Path& p : paths)
        a += Area(p);
    return a;
}

bool BoxInside(const IntRect& in, const IntRect& out)
{
    return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

// What rounding to the integer grid may leave of a loop outside one it touches: pieces whose
// mean width (twice the area over the perimeter) is at most this many integer units.
constexpr double ROUNDING_WIDTH = 4.0;

double Perimeter(const Path& p)
{
    double len = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const IntPoint& a = p[k];
        const IntPoint& b = p[(k + 1) % p.size()];
        len += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
    }
    return len;
}

// What is left of a after cutting b away (or after intersecting it with b) holds more than
// rounding slivers.
bool MoreThanSlivers(const Paths& a, const Paths& b, ClipType op)
{
    Clipper c;
    c.AddPaths(a, ptSubject, true);
    c.AddPaths(b, ptClip, true);
    PolyTree rest;
    c.Execute(op, rest, pftNonZero, pftNonZero);
    for (PolyNode* n = rest.GetFirst(); n; n = n->GetNext()) {
        if (n->IsHole())
            continue;
        double area = std::fabs(Area(n->Contour)), perimeter = Perimeter(n->Contour);
        for (const PolyNode* hole : n->Childs) {
            area -= std::fabs(Area(hole->Contour));
            perimeter += Perimeter(hole->Contour);
        }
        if (area * 2.0 > ROUNDING_WIDTH * perimeter)
            return true;
    }
    return false;
}

// Inner lies within the area. The test is absolute: any piece of inner outside it that is more
// than a rounding sliver (a thin spike poking out, however small beside inner's area) means
// inner reaches beyond it.
bool Within(const Paths& inner, const Paths& area)
{
    return !MoreThanSlivers(inner, area, ctDifference);
}

// How the loops of one shape lie to each other.
struct Nesting
{
    std::vector<std::vector<size_t>> around;   // the loops each loop lies within
    std::vector<std::vector<size_t>> inside;   // the loops lying within each loop
    // The larger loops each loop overlaps without lying within them, for loops that lie within
    // some loop (only there can a crossing decide whether a loop cuts a hole).
    std::vector<std::vector<size_t>> crossing;
    bool anyCrossing = false;
};

Nesting FindNesting(const std::vector<Piece>& pieces)
{
    const size_t n = pieces.size();
    Nesting nest;
    nest.around.resize(n);
    nest.inside.resize(n);
    nest.crossing.resize(n);
    // Equal loops do not hold each other, so a loop drawn twice stays filled.
    const auto larger = [&](size_t i, size_t j) { return pieces[j].area > pieces[i].area ? j : i; };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const size_t big = larger(i, j), small = big == i ? j : i;
            if (pieces[big].area > pieces[small].area && BoxInside(pieces[small].box, pieces[big].box)
                && Within(pieces[small].clean, pieces[big].clean)) {
                nest.around[small].push_back(big);
                nest.inside[big].push_back(small);
            }
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const size_t big = larger(i, j), small = big == i ? j : i;
            if (!(pieces[big].area > pieces[small].area) || nest.around[small].empty()
                || !BoxesMeet(pieces[i].box, pieces[j].box)
                || std::find(nest.around[small].begin(), nest.around[small].end(), big) != nest.around[small].end())
                continue;
            if (MoreThanSlivers(pieces[small].clean, pieces[big].clean, ctIntersection)) {
                nest.crossing[small].push_back(big);
                nest.anyCrossing = true;
            }
        }
    return nest;
}

// The area of the adding loops among some, each less the holes that lie within it.
Paths AddedArea(const std::vector<Piece>& pieces, const Nesting& nest, const std::vector<char>& adds,
                const std::vector<size_t>& some)
{
    Clipper all;
    for (const size_t i : some) {
        if (!adds[i])
            continue;
        const auto holes = std::count_if(nest.inside[i].begin(), nest.inside[i].end(), [&](size_t j) { return !adds[j]; });
        if (holes == 0) {
            all.AddPaths(pieces[i].clean, ptSubject, true);
            continue;
        }
        Clipper c;
        c.AddPaths(pieces[i].clean, ptSubject, true);
        for (const size_t j : nest.inside[i])
            if (!adds[j])
                c.AddPaths(pieces[j].clean, ptClip, true);
        Paths kept;
        c.Execute(ctDifference, kept, pftNonZero, pftNonZero);
        all.AddPaths(kept, ptSubject, true);
    }
    Paths area;
    all.Execute(ctUnion, area, pftNonZero, pftNonZero);
    return area;
}

// Loops that cross. Taken from the largest to the smallest, a loop that lies wholly within the
// area the larger loops fill bounds a hole in the loops around it; any other loop adds its
// area, also over the holes it crosses. A piece crossing into a ring's hole thus fills, while
// the ring keeps its hole and a bar across a letter keeps the letter's counter.
void CrossingRegion(const std::vector<Piece>& pieces, const Nesting& nest, Paths& region)
{
    const size_t n = pieces.size();
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pieces[a].area > pieces[b].area; });
    std::vector<char> adds(n, 1);
    for (const size_t i : order) {
        // The larger loops that reach into this one: those around it and those it crosses.
        std::vector<size_t> larger = nest.around[i];
        larger.insert(larger.end(), nest.crossing[i].begin(), nest.crossing[i].end());
        if (nest.crossing[i].empty()) {
            // Filled under it where an adding loop around it holds no hole around it.
            bool filled = false;
            for (const size_t a : larger) {
                bool holed = !adds[a];
                for (const size_t c : larger)
                    holed = holed || (!adds[c] && std::find(nest.inside[a].begin(), nest.inside[a].end(), c)
                                                      != nest.inside[a].end());
                filled = filled || !holed;
            }
            adds[i] = !filled;
            continue;
        }
        adds[i] = !Within(pieces[i].clean, AddedArea(pieces, nest, adds, larger));
    }
    order.assign(n, 0);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    region = AddedArea(pieces, nest, adds, order);
}

// strict: the region's loops also meet nowhere at a point (a pass that grows with the square
// of a loop's points).
void GroupRegion(const std::vector<const nc_Loop*>& loops, Paths& region, bool strict = true)
{
    region.clear();
    std::vector<Piece> pieces;
    pieces.reserve(loops.size());
    Path path;
    for (const nc_Loop* l : loops) {
        Piece pc;
        ToPath(*l, path);
        if (strict) {
            CleanRegion(path, pc.clean);
        } else {
            Clipper c;
            c.AddPath(path, ptSubject, true);
            c.Execute(ctUnion, pc.clean, pftNonZero, pftNonZero);
        }
        pc.area = RegionArea(pc.clean);
        if (pc.clean.empty() || !(pc.area > 0.0))
            continue;
        pc.box = BoxOf(pc.clean);
        pieces.push_back(std::move(pc));
    }
    if (pieces.size() == 1) {
        region = std::move(pieces[0].clean);
        return;
    }
    const Nesting nest = FindNesting(pieces);
    if (nest.anyCrossing) {
        CrossingRegion(pieces, nest, region);
        return;
    }
    // Nothing crosses: a loop inside an odd number of the others bounds a hole.
    Clipper c;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (nest.around[i].size() % 2)
            for (Path& p : pieces[i].clean)
                ReversePath(p);
        c.AddPaths(pieces[i].clean, ptSubject, true);
    }
    c.Execute(ctUnion, region, pftPositive, pftPositive);
}

void Emit(const Path& path, bool wantPositive, int tag, double tol, bool reverse, LoopList& out)
{
    std::vector<Pt2d> pts;
    pts.reserve(path.size());
    for (const IntPoint& q : path)
        pts.emplace_back(ToDoc(q.X), ToDoc(q.Y));
    if (Orientation(path) != wantPositive)
        std::reverse(pts.begin(), pts.end());
    if (reverse)
        std::reverse(pts.begin(), pts.end());
    out.Append(nc_Loop::Create(pts, tag, tol));
}

void EmitOuter(const PolyNode* outer, int tag, double tol, bool reverse, LoopList& out)
{
    Emit(outer->Contour, true, tag, tol, reverse, out);
    for (const PolyNode* hole : outer->Childs)
        Emit(hole->Contour, false, tag, tol, reverse, out);
    for (const PolyNode* hole : outer->Childs)
        for (const PolyNode* island : hole->Childs)
            EmitOuter(island, tag, tol, reverse, out);
}

} // namespace

void ShapeRegions(const nc_Loop* list, std::vector<Paths>& regions, std::vector<int>* tags)
{
    regions.clear();
    std::map<int, size_t> index;
    std::vector<std::vector<const nc_Loop*>> groups;
    std::vector<int> order;
    for (const nc_Loop* l = list; l; l = l->GetNext()) {
        auto it = index.find(l->GetTag());
        if (it == index.end()) {
            it = index.emplace(l->GetTag(), groups.size()).first;
            groups.emplace_back();
            order.push_back(l->GetTag());
        }
        groups[it->second].push_back(l);
    }
    regions.resize(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        GroupRegion(groups[g], regions[g]);
    if (tags)
        *tags = order;
}

void LoopsRegion(const std::vector<const nc_Loop*>& loops, Paths& region)
{
    GroupRegion(loops, region, false);
}

LoopList::~LoopList()
{
    nc_DeleteContours(m_pHead);
}

void LoopList::Append(nc_Loop* loops)
{
    if (!loops)
        return;
    if (m_pTail)
        m_pTail->SetNext(loops);
    else
        m_pHead = loops;
    m_pTail = loops;
    while (m_pTail->GetNext())
        m_pTail = m_pTail->GetNext();
}

nc_Loop* LoopList::Release()
{
    nc_Loop* head = m_pHead;
    m_pHead = m_pTail = nullptr;
    return head;
}

LoopList LoopsFromTree(const PolyTree& tree, int tag, double tol, bool reverse)
{
    LoopList out;
    for (const PolyNode* outer : tree.Childs)
        if (!outer->IsOpen())
            EmitOuter(outer, tag, tol, reverse, out);
    return out;
}

} // namespace tresk
