#include "platform/tresk/TreskClip.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/CrossingCount.h"
#include "platform/tresk/Loop.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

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
    FlattenLoop(chain, tol, pts);
    return !pts.empty();
}

void FlattenLoop(const CSectChain& chain, double tol, std::vector<Pt2d>& pts)
{
    // Leave room for rounding the points to the scale.
    FlattenSections(chain, NormTol(tol) - 1.0 / TRESK_SCALE, pts);
    while (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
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

bool UniteHalves(std::vector<Paths*>& regions, size_t lo, size_t hi,
                 const std::function<bool(const Paths&, const Paths&)>& before, Paths& out)
{
    if (hi - lo == 1) {
        Clipper c;
        c.AddPaths(*regions[lo], ptSubject, true);
        c.Execute(ctUnion, out, pftNonZero, pftNonZero);
        return true;
    }
    const size_t mid = lo + (hi - lo) / 2;
    Paths left, right;
    if (!UniteHalves(regions, lo, mid, before, left) || !UniteHalves(regions, mid, hi, before, right))
        return false;
    if (!before(left, right))
        return false;
    out = Combine(left, right, ctUnion);
    return true;
}

void CleanRegion(const Path& path, Paths& region)
{
    region.clear();
    SimplifyPolygon(path, region, pftNonZero);
}

bool CleanUnion(const Paths& region, Paths& loops)
{
    Clipper c;
    c.StrictlySimple(true);
    c.AddPaths(region, ptSubject, true);
    return c.Execute(ctUnion, loops, pftNonZero, pftNonZero);
}

IntRect BoxOf(const Path& path)
{
    if (path.empty())
        return {0, 0, 0, 0};
    IntRect r{path.front().X, path.front().Y, path.front().X, path.front().Y};
    for (const IntPoint& q : path) {
        r.left = std::min(r.left, q.X);
        r.right = std::max(r.right, q.X);
        r.top = std::min(r.top, q.Y);
        r.bottom = std::max(r.bottom, q.Y);
    }
    return r;
}

IntRect BoxOf(const Paths& paths)
{
    IntRect r{0, 0, 0, 0};
    bool first = true;
    for (const Path& p : paths) {
        if (p.empty())
            continue;
        const IntRect b = BoxOf(p);
        r = first ? b : BoxAround(r, b);
        first = false;
    }
    return r;
}

IntRect BoxAround(const IntRect& a, const IntRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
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
    double boxArea = 0.0;
    IntRect box{0, 0, 0, 0};
};

double RegionArea(const Paths& paths)
{
    double a = 0.0;
    for (const Path& p : paths)
        a += Area(p);
    return a;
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

// Inner lies within outer. The test is absolute: any piece of inner outside outer that is more
// than a rounding sliver (a thin spike poking out, however small beside inner's area) means
// inner reaches beyond it.
bool Within(const Paths& inner, const Paths& outer)
{
    Clipper c;
    c.AddPaths(inner, ptSubject, true);
    c.AddPaths(outer, ptClip, true);
    PolyTree rest;
    c.Execute(ctDifference, rest, pftNonZero, pftNonZero);
    for (PolyNode* n = rest.GetFirst(); n; n = n->GetNext()) {
        if (n->IsHole())
            continue;
        double area = std::fabs(Area(n->Contour)), perimeter = Perimeter(n->Contour);
        for (const PolyNode* hole : n->Childs) {
            area -= std::fabs(Area(hole->Contour));
            perimeter += Perimeter(hole->Contour);
        }
        if (area * 2.0 > ROUNDING_WIDTH * perimeter)
            return false;
    }
    return true;
}

// The region grown by gap integer units, round at its corners, or sharp (mitred up to twice
// the gap) when asked.
Paths Grown(const Paths& paths, cInt gap, bool sharp = false)
{
    ClipperOffset off(2.0, std::max(1.0, double(gap) * 0.02));
    off.AddPaths(paths, sharp ? jtMiter : jtRound, etClosedPolygon);
    Paths out;
    off.Execute(out, double(gap));
    return out;
}

bool BoxWithin(const IntRect& in, const IntRect& out, cInt gap)
{
    return in.left >= out.left - gap && in.right <= out.right + gap && in.top >= out.top - gap
           && in.bottom <= out.bottom + gap;
}

// The point lies in the clean region (outer loops one way, holes the other).
bool InRegion(const IntPoint& p, const Paths& region)
{
    int winding = 0;
    for (const Path& q : region)
        if (PointInPolygon(p, q) != 0)
            winding += Orientation(q) ? 1 : -1;
    return winding != 0;
}

// The boxes that may hold a point, filed by size: a box lies in the one cell of its level (the
// finest whose cells are at least as large as the box) that holds its lower corner, so the
// boxes that hold a point lie in four cells of each level.
class CBoxIndex
{
public:
    CBoxIndex(const std::vector<IntRect>& boxes, const std::vector<char>& skip, cInt pad) : m_boxes(boxes), m_pad(pad)
    {
        bool first = true;
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (skip[k])
                continue;
            const IntRect& b = boxes[k];
            if (first)
                m_all = b;
            first = false;
            m_all = {std::min(m_all.left, b.left), std::min(m_all.top, b.top), std::max(m_all.right, b.right),
                     std::max(m_all.bottom, b.bottom)};
        }
        m_side = std::max(1.0, double(std::max(m_all.right - m_all.left, m_all.bottom - m_all.top)) + 2.0 * double(pad));
        for (uint32_t k = 0; k < boxes.size(); ++k) {
            if (skip[k])
                continue;
            const IntRect& b = boxes[k];
            const double size = double(std::max(b.right - b.left, b.bottom - b.top)) + 2.0 * double(pad);
            int level = 0;
            while (level < MAX_LEVEL && m_side / double(int64_t(1) << (level + 1)) >= size)
                ++level;
            m_used |= uint32_t(1) << level;
            m_cells[Key(level, Cell(level, double(b.left - pad - m_all.left)), Cell(level, double(b.top - pad - m_all.top)))]
                .push_back(k);
        }
    }

    // The boxes, grown by the pad, that hold the point (the caller tests more).
    template <typename Fn>
    void ForEachAt(const IntPoint& p, Fn fn) const
    {
        for (int level = 0; level <= MAX_LEVEL; ++level) {
            if (!(m_used & (uint32_t(1) << level)))
                continue;
            const int64_t cx = Cell(level, double(p.X - m_all.left)), cy = Cell(level, double(p.Y - m_all.top));
            for (int64_t x = std::max<int64_t>(cx - 1, 0); x <= cx; ++x)
                for (int64_t y = std::max<int64_t>(cy - 1, 0); y <= cy; ++y) {
                    const auto it = m_cells.find(Key(level, x, y));
                    if (it == m_cells.end())
                        continue;
                    for (const uint32_t k : it->second) {
                        const IntRect& b = m_boxes[k];
                        if (p.X >= b.left - m_pad && p.X <= b.right + m_pad && p.Y >= b.top - m_pad && p.Y <= b.bottom + m_pad)
                            fn(k);
                    }
                }
        }
    }

private:
    static constexpr int MAX_LEVEL = 24;
    static uint64_t Key(int level, int64_t x, int64_t y) { return (uint64_t(level) << 56) | (uint64_t(x) << 28) | uint64_t(y); }
    // v from the lower corner of all boxes, less the pad.
    int64_t Cell(int level, double v) const
    {
        const double cell = m_side / double(int64_t(1) << level);
        return std::clamp<int64_t>(int64_t(std::floor((v + double(m_pad)) / cell)), 0, (int64_t(1) << 27) - 1);
    }

    const std::vector<IntRect>& m_boxes;
    cInt m_pad;
    IntRect m_all{0, 0, 0, 0};
    double m_side = 1;
    uint32_t m_used = 0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
};

// Which loops of one shape hold which. Outlines that come within the tolerance of each other
// are taken as touching: a loop that lies within another grown by the tolerance lies inside
// it, and two loops each within the other grown so with sharp corners (each side within the
// tolerance of the other's, whatever their corners) coincide and are one loop (the first kept),
// so a move within the tolerance changes nothing away from the moved outline. Two loops whose
// outlines keep farther apart are nested or apart, which one point of the inner one tells;
// only loops whose outlines come near need the exact test. A loop's parents are the loops that
// hold it with no other between; the first in order of size that holds it is one, and any
// other comes near that one.
class CNesting
{
public:
    CNesting(const std::vector<Piece>& pieces, cInt gap)
        : m_pieces(pieces), m_gap(gap), m_touch(pieces.size()), m_grown(pieces.size()), m_hasGrown(pieces.size(), 0),
          m_sharp(pieces.size()), m_hasSharp(pieces.size(), 0)
    {
        const size_t n = pieces.size();
        dropped.assign(n, 0);
        FindTouching();
        // Coinciding loops: each is one with the first of them.
        for (uint32_t i = 0; i < n; ++i)
            for (const uint32_t k : m_touch[i])
                if (k < i && !dropped[k] && Coincide(k, i)) {
                    dropped[i] = 1;
                    break;
                }
        for (std::vector<uint32_t>& t : m_touch)
            t.erase(std::remove_if(t.begin(), t.end(), [this](uint32_t k) { return dropped[k] != 0; }), t.end());
        m_rank.resize(n);
        std::vector<uint32_t> order(n);
        for (size_t k = 0; k < n; ++k)
            order[k] = uint32_t(k);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return pieces[a].boxArea != pieces[b].boxArea ? pieces[a].boxArea < pieces[b].boxArea
                                                          : pieces[a].area < pieces[b].area;
        });
        for (size_t r = 0; r < n; ++r)
            m_rank[order[r]] = uint32_t(r);
        std::vector<IntRect> boxes;
        boxes.reserve(n);
        for (const Piece& p : pieces)
            boxes.push_back(p.box);
        const CBoxIndex index(boxes, dropped, m_gap);
        m_parents.resize(n);
        for (uint32_t j = 0; j < n; ++j)
            if (!dropped[j])
                FindParents(j, index);
        depth.assign(n, 0);
        m_state.assign(n, 0);
        // Holders mostly come later in the order: their depth is known when a loop's is counted.
        for (size_t r = n; r-- > 0;)
            if (!dropped[order[r]])
                Depth(order[r]);
        for (size_t i = 0; i < n; ++i) {
            if (dropped[i])
                continue;
            apart = apart && m_touch[i].empty();
            for (const uint32_t k : m_touch[i])
                if (k > i && !Holds(i, k) && !Holds(k, i)) {
                    laminar = false;
                    addingMeet = addingMeet || (depth[i] % 2 == 0 && depth[k] % 2 == 0);
                }
        }
    }

    const std::vector<uint32_t>& Parents(size_t j) const { return m_parents[j]; }
    // The loops whose outlines come near loop j's (coinciding loops left out).
    const std::vector<uint32_t>& Near(size_t j) const { return m_touch[j]; }
    // The loops each loop directly holds.
    std::vector<std::vector<uint32_t>> Children() const
    {
        std::vector<std::vector<uint32_t>> children(m_parents.size());
        for (size_t j = 0; j < m_parents.size(); ++j)
            for (const uint32_t p : m_parents[j])
                children[p].push_back(uint32_t(j));
        return children;
    }

    // Loops that coincide with an earlier loop: not part of the shape.
    std::vector<char> dropped;
    // How many loops hold each loop.
    std::vector<size_t> depth;
    // No two loops overlap without one holding the other, so the shape is the loops taken by
    // the parity of their depth.
    bool laminar = true;
    // No two loops' outlines meet.
    bool apart = true;
    // Two adding loops meet, neither holding the other: their areas may overlap.
    bool addingMeet = false;

private:
    static uint64_t Key(size_t a, size_t b) { return (uint64_t(a) << 32) | uint64_t(b); }

    void FindTouching()
    {
        std::vector<const Paths*> sets;
        for (const Piece& p : m_pieces)
            sets.push_back(&p.clean);
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        const bool told = CCrossingCount::Touching(sets, pairs, m_gap);
        // A loop made of several outlines (one that crosses itself into parts) may overlap
        // another without their outlines meeting, and so may loops the grid could not tell:
        // they are held against every loop whose box meets theirs.
        std::vector<uint32_t> byLeft;
        for (uint32_t i = 0; i < m_pieces.size(); ++i)
            byLeft.push_back(i);
        std::sort(byLeft.begin(), byLeft.end(), [this](uint32_t a, uint32_t b) { return m_pieces[a].box.left < m_pieces[b].box.left; });
        std::vector<uint32_t> active;
        for (const uint32_t i : byLeft) {
            const IntRect& b = m_pieces[i].box;
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](uint32_t a) { return m_pieces[a].box.right + m_gap < b.left; }),
                         active.end());
            for (const uint32_t a : active) {
                const bool several = m_pieces[a].clean.size() > 1 || m_pieces[i].clean.size() > 1;
                const IntRect& o = m_pieces[a].box;
                if ((!told || several) && o.top <= b.bottom + m_gap && b.top <= o.bottom + m_gap)
                    pairs.emplace_back(std::min(i, a), std::max(i, a));
            }
            active.push_back(i);
        }
        for (const auto& [a, b] : pairs) {
            m_touch[a].push_back(b);
            m_touch[b].push_back(a);
        }
        for (std::vector<uint32_t>& t : m_touch) {
            std::sort(t.begin(), t.end());
            t.erase(std::unique(t.begin(), t.end()), t.end());
        }
    }

    bool Touch(size_t a, size_t b) const { return std::binary_search(m_touch[a].begin(), m_touch[a].end(), uint32_t(b)); }

    const Paths& GrownOf(size_t k)
    {
        if (!m_hasGrown[k]) {
            m_grown[k] = Grown(m_pieces[k].clean, m_gap);
            m_hasGrown[k] = 1;
        }
        return m_grown[k];
    }

    const Paths& SharpOf(size_t k)
    {
        if (!m_hasSharp[k]) {
            m_sharp[k] = Grown(m_pieces[k].clean, m_gap, true);
            m_hasSharp[k] = 1;
        }
        return m_sharp[k];
    }

    // Inner lies within outer grown by the tolerance (cached).
    bool WithinNear(size_t inner, size_t outer)
    {
        const auto [it, added] = m_within.emplace(Key(outer, inner), false);
        if (added)
            it->second = BoxWithin(m_pieces[inner].box, m_pieces[outer].box, m_gap)
                         && Within(m_pieces[inner].clean, GrownOf(outer));
        return it->second;
    }

    // A copy a little larger reaches past the other's corners by more than the tolerance
    // (0.008 off each side is 0.0113 off at a square corner): growing the other with sharp
    // corners takes it as the same outline.
    bool Coincide(size_t a, size_t b)
    {
        const auto within = [this](size_t inner, size_t outer) {
            return WithinNear(inner, outer)
                   || (BoxWithin(m_pieces[inner].box, m_pieces[outer].box, 2 * m_gap)
                       && Within(m_pieces[inner].clean, SharpOf(outer)));
        };
        return within(a, b) && within(b, a);
    }

    bool Holds(size_t c, size_t j)
    {
        const Piece& outer = m_pieces[c];
        const Piece& inner = m_pieces[j];
        if (c == j || dropped[c] || dropped[j] || !BoxWithin(inner.box, outer.box, m_gap))
            return false;
        if (Touch(c, j))
            return WithinNear(j, c) && !WithinNear(c, j);
        // Outlines apart: inner lies wholly inside or outside, as each of its outlines' points says.
        if (!(outer.area > inner.area))
            return false;
        for (const Path& p : inner.clean)
            if (!InRegion(p.front(), outer.clean))
                return false;
        return true;
    }

    void FindParents(uint32_t j, const CBoxIndex& index)
    {
        const IntRect& box = m_pieces[j].box;
        const IntPoint mid((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        // The boxes that hold j's box, smallest first, until one loop holds it.
        std::vector<uint32_t> candidates;
        index.ForEachAt(mid, [&](uint32_t k) {
            if (k != j && BoxWithin(box, m_pieces[k].box, m_gap))
                candidates.push_back(k);
        });
        const auto later = [this](uint32_t a, uint32_t b) { return m_rank[a] > m_rank[b]; };
        std::make_heap(candidates.begin(), candidates.end(), later);
        uint32_t first = uint32_t(-1);
        while (!candidates.empty()) {
            std::pop_heap(candidates.begin(), candidates.end(), later);
            const uint32_t k = candidates.back();
            candidates.pop_back();
            if (Holds(k, j)) {
                first = k;
                break;
            }
        }
        if (first == uint32_t(-1))
            return;
        std::vector<uint32_t> holders{first};
        for (const uint32_t k : m_touch[first])
            if (Holds(k, j))
                holders.push_back(k);
        for (const uint32_t u : holders) {
            bool direct = true;
            for (const uint32_t v : holders)
                direct = direct && !Holds(u, v);
            if (direct)
                m_parents[j].push_back(u);
        }
    }

    // The loops that hold j: one more than its parent's, or, between crossing holders, every
    // loop above each parent counted once.
    size_t Depth(uint32_t j)
    {
        if (m_state[j] == 2)
            return depth[j];
        if (m_state[j] == 1)
            return 0;   // holding that goes round in a circle (loops within the tolerance)
        m_state[j] = 1;
        const std::vector<uint32_t>& parents = m_parents[j];
        size_t count = 0;
        if (parents.size() == 1) {
            count = Depth(parents.front()) + 1;
        } else if (!parents.empty()) {
            for (const uint32_t p : parents)
                Depth(p);
            if (m_seen.size() != m_pieces.size())
                m_seen.assign(m_pieces.size(), 0);
            ++m_stamp;
            std::vector<uint32_t> todo(parents);
            while (!todo.empty()) {
                const uint32_t k = todo.back();
                todo.pop_back();
                if (m_seen[k] == m_stamp)
                    continue;
                m_seen[k] = m_stamp;
                ++count;
                todo.insert(todo.end(), m_parents[k].begin(), m_parents[k].end());
            }
        }
        depth[j] = count;
        m_state[j] = 2;
        return count;
    }

    const std::vector<Piece>& m_pieces;
    const cInt m_gap;
    std::vector<std::vector<uint32_t>> m_touch;   // the loops whose outlines come near each loop's
    std::vector<Paths> m_grown;                   // each loop grown by the tolerance, when needed
    std::vector<char> m_hasGrown;
    std::vector<Paths> m_sharp;                   // each loop grown so with sharp corners
    std::vector<char> m_hasSharp;
    std::vector<uint32_t> m_rank;                 // by box size, then area
    std::vector<std::vector<uint32_t>> m_parents;
    std::unordered_map<uint64_t, bool> m_within;
    std::vector<char> m_state;
    std::vector<size_t> m_seen;
    size_t m_stamp = 0;
};

// The loops of a solution tree as a result lists them: each outer loop (counter-clockwise)
// followed by its holes (clockwise), then the loops inside those holes.
void TreePaths(const PolyNode* outer, Paths& out)
{
    out.push_back(outer->Contour);
    if (!Orientation(out.back()))
        ReversePath(out.back());
    for (const PolyNode* hole : outer->Childs) {
        out.push_back(hole->Contour);
        if (Orientation(out.back()))
            ReversePath(out.back());
    }
    for (const PolyNode* hole : outer->Childs)
        for (const PolyNode* island : hole->Childs)
            TreePaths(island, out);
}

void TreePaths(const PolyTree& tree, Paths& out)
{
    for (const PolyNode* outer : tree.Childs)
        if (!outer->IsOpen())
            TreePaths(outer, out);
}

// Loops that are nested or apart, each one outline, as a result lists them: each outer loop
// (counter-clockwise) followed by its holes (clockwise), then the islands in those holes.
void TreeOrder(const std::vector<Piece>& pieces, const CNesting& nest, Paths& region)
{
    const std::vector<std::vector<uint32_t>> children = nest.Children();
    std::vector<uint32_t> todo;
    for (size_t j = 0; j < pieces.size(); ++j)
        if (!nest.dropped[j] && nest.Parents(j).empty())
            todo.push_back(uint32_t(j));
    const auto put = [&](uint32_t k, bool outer) {
        region.push_back(pieces[k].clean.front());
        if (Orientation(region.back()) != outer)
            ReversePath(region.back());
    };
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        const uint32_t outer = todo.back();
        todo.pop_back();
        put(outer, true);
        for (const uint32_t hole : children[outer]) {
            put(hole, false);
            todo.insert(todo.end(), children[hole].rbegin(), children[hole].rend());
        }
    }
}

} // namespace

void ResultOrder(const Paths& paths, Paths& region)
{
    region.clear();
    std::vector<Piece> pieces;
    pieces.reserve(paths.size());
    for (const Path& p : paths) {
        Piece pc;
        pc.clean = {p};
        if (!Orientation(pc.clean.front()))
            ReversePath(pc.clean.front());
        pc.area = Area(pc.clean.front());
        if (!(pc.area > 0.0))
            continue;
        pc.box = BoxOf(pc.clean);
        pc.boxArea = double(pc.box.right - pc.box.left) * double(pc.box.bottom - pc.box.top);
        pieces.push_back(std::move(pc));
    }
    // Loops of a result meet at most at points: one integer unit tells those apart.
    const CNesting nest(pieces, 1);
    TreeOrder(pieces, nest, region);
}

namespace {

// The shape of the loops: a loop held by an odd number of the others cuts a hole, any other
// adds; adding loops unite, and each loses what lies within the loops it directly holds (so a
// hole cuts only the loops that hold it, and an island in a hole adds again). way, when given,
// is the nesting of a whole shape of which these loops are a cluster: its steps are taken, so
// that the cluster's loops come out as from the whole.
void NestedRegion(const std::vector<Piece>& pieces, const CNesting& nest, Paths& region, bool* ordered,
                  const CNesting* way = nullptr)
{
    const bool apart = way ? way->apart : nest.apart;
    const bool laminar = way ? way->laminar : nest.laminar;
    const bool addingMeet = way ? way->addingMeet : nest.addingMeet;
    if (apart && ordered
        && std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.clean.size() == 1; })) {
        // Nested or apart, outlines meeting nowhere: the loops themselves in their order,
        // without a union whose sweep would meet every ring of a target at every step.
        TreeOrder(pieces, nest, region);
        *ordered = true;
        return;
    }
    if (laminar) {
        // Loops nested or apart: the loops wound by the parity of their depth. Where no
        // outlines meet, they are the clean area as they stand.
        Clipper all;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (nest.dropped[i])
                continue;
            Paths p = pieces[i].clean;
            if (nest.depth[i] % 2)
                for (Path& q : p)
                    ReversePath(q);
            if (apart)
                region.insert(region.end(), p.begin(), p.end());
            else
                all.AddPaths(p, ptSubject, true);
        }
        if (!apart)
            all.Execute(ctUnion, region, pftPositive, pftPositive);
        return;
    }
    const std::vector<std::vector<uint32_t>> children = nest.Children();
    // Each adding loop's own area: the loop less the loops it directly holds, its loops in the
    // order of a result.
    std::vector<Paths> owns;
    for (size_t a = 0; a < pieces.size(); ++a) {
        if (nest.dropped[a] || nest.depth[a] % 2)
            continue;
        owns.emplace_back();
        if (children[a].empty() && pieces[a].clean.size() == 1) {
            owns.back() = pieces[a].clean;
            if (!Orientation(owns.back().front()))
                ReversePath(owns.back().front());
            continue;
        }
        Clipper c;
        c.StrictlySimple(true);
        c.AddPaths(pieces[a].clean, ptSubject, true);
        for (const uint32_t k : children[a])
            c.AddPaths(pieces[k].clean, ptClip, true);
        PolyTree tree;
        c.Execute(ctDifference, tree, pftNonZero, pftNonZero);
        TreePaths(tree, owns.back());
    }
    if (addingMeet) {
        Clipper all;
        for (const Paths& own : owns)
            all.AddPaths(own, ptSubject, true);
        all.Execute(ctUnion, region, pftNonZero, pftNonZero);
        return;
    }
    // Adding loops that overlap nowhere (rings with a bar across them, a frame with its holes)
    // give their own areas side by side; where those meet nowhere, as a result lists them.
    std::vector<const Paths*> sets;
    for (Paths& own : owns) {
        region.insert(region.end(), own.begin(), own.end());
        sets.push_back(&own);
    }
    std::vector<std::pair<uint32_t, uint32_t>> meet;
    if (ordered)
        *ordered = CCrossingCount::Touching(sets, meet) && meet.empty();
}

bool BoxesEqual(const IntRect& a, const IntRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The shape of the loops cluster by cluster: loops whose outlines come near each other, directly
// or through others, make a cluster; outlines of different clusters keep apart, so a cluster's
// part of the shape depends on the rest only through the loops that hold it all, which count
// the same for each of its loops. Each cluster, a loop near no other too, is worked on alone by
// the steps the whole shape would take, in a frame that stands for those holders when they are
// odd in number. A sweep over the whole shape would meet every outline across it at each step.
// The loops are those of the whole shape's steps but where clipping cuts a needle of no width
// (an outline doubling back on itself) elsewhere along it. False (region untouched) when one
// cluster holds most loops, or the holders do not count the same for a cluster's loops: the
// whole shape is then worked on at once.
bool ClusterRegion(const std::vector<Piece>& pieces, const CNesting& nest, cInt gap, Paths& region)
{
    const size_t n = pieces.size();
    std::vector<uint32_t> root(n);
    for (uint32_t k = 0; k < n; ++k)
        root[k] = k;
    const auto find = [&](uint32_t k) {
        while (root[k] != k)
            k = root[k] = root[root[k]];
        return k;
    };
    for (uint32_t i = 0; i < n; ++i) {
        if (nest.dropped[i])
            continue;
        for (const uint32_t k : nest.Near(i))
            root[find(k)] = find(i);
        // Holders that overlap without holding each other make a loop's holders no plain chain:
        // it goes with them, and the cluster's context is one loop again.
        if (nest.Parents(i).size() > 1)
            for (const uint32_t k : nest.Parents(i))
                root[find(k)] = find(i);
    }
    std::vector<std::vector<uint32_t>> clusters;
    std::vector<int> clusterOf(n, -1);
    for (uint32_t k = 0; k < n; ++k) {
        if (nest.dropped[k])
            continue;
        const uint32_t r = find(k);
        if (clusterOf[r] < 0) {
            clusterOf[r] = int(clusters.size());
            clusters.emplace_back();
        }
        clusters[size_t(clusterOf[r])].push_back(k);
        if (2 * clusters[size_t(clusterOf[r])].size() > n)
            return false;
    }
    // Each cluster's part, and its frame (none: all zero). As the whole shape's loops would be,
    // the parts are cleaned when one of them needs it.
    std::vector<Paths> parts(clusters.size());
    std::vector<IntRect> frames(clusters.size(), IntRect{0, 0, 0, 0});
    bool clean = false;
    for (size_t c = 0; c < clusters.size(); ++c) {
        const std::vector<uint32_t>& cluster = clusters[c];
        const Piece& first = pieces[cluster.front()];
        std::vector<Piece> local;
        local.reserve(cluster.size() + 1);
        size_t held = SIZE_MAX;
        IntRect box = first.box;
        for (const uint32_t k : cluster) {
            local.push_back(pieces[k]);
            held = std::min(held, nest.depth[k]);
            box = BoxAround(box, pieces[k].box);
        }
        // An odd number of holders: the cluster lies in a hole of theirs, as in the frame.
        if (held % 2) {
            const cInt margin = 4 * gap + 16;
            const IntRect frame{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
            Piece f;
            f.clean = {{{frame.left, frame.top}, {frame.right, frame.top}, {frame.right, frame.bottom}, {frame.left, frame.bottom}}};
            f.area = RegionArea(f.clean);
            f.box = frame;
            f.boxArea = double(frame.right - frame.left) * double(frame.bottom - frame.top);
            local.push_back(std::move(f));
            frames[c] = frame;
        }
        const CNesting sub(local, gap);
        for (size_t j = 0; j < cluster.size(); ++j)
            if (sub.dropped[j] || sub.depth[j] % 2 != nest.depth[cluster[j]] % 2)
                return false;
        bool inOrder = false;
        NestedRegion(local, sub, parts[c], &inOrder, &nest);
        clean = clean || !inOrder;
    }
    Paths loops;
    for (size_t c = 0; c < clusters.size(); ++c) {
        Paths cleaned;
        if (clean && !CleanUnion(parts[c], cleaned))
            return false;
        const IntRect& frame = frames[c];
        const bool framed = frame.right > frame.left;
        for (Path& p : clean ? cleaned : parts[c])
            if (!framed || p.size() != 4 || !BoxesEqual(BoxOf(p), frame))
                loops.push_back(std::move(p));
    }
    ResultOrder(loops, region);
    return true;
}

// strict: the region's loops also meet nowhere at a point (a pass that grows with the square
// of a loop's points). ordered, when given, is set when the region is such loops already in
// the order of a result (LoopsFromPaths takes them as they are).
void GroupRegion(const std::vector<const nc_Loop*>& loops, Paths& region, bool strict = true, bool* ordered = nullptr)
{
    region.clear();
    if (ordered)
        *ordered = false;
    // Outlines within the loops' tolerance of each other touch (CNesting); measured between
    // flattened outlines, each of which may lie up to that tolerance inside its curve.
    double tol = 0;
    for (const nc_Loop* l : loops)
        tol = std::max(tol, l->GetTolerance());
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
        pc.boxArea = double(pc.box.right - pc.box.left) * double(pc.box.bottom - pc.box.top);
        pieces.push_back(std::move(pc));
    }
    if (pieces.size() == 1) {
        region = std::move(pieces[0].clean);
        return;
    }
    const cInt gap = cInt(std::llround(NormTol(tol) * TRESK_SCALE));
    const CNesting nest(pieces, gap);
    if (strict && ordered && !nest.apart && ClusterRegion(pieces, nest, gap, region)) {
        *ordered = true;
        return;
    }
    NestedRegion(pieces, nest, region, strict ? ordered : nullptr);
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

} // namespace

void ShapeRegions(const nc_Loop* list, std::vector<Paths>& regions, std::vector<int>* tags, std::vector<char>* ordered)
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
    if (ordered)
        ordered->assign(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
        bool inOrder = false;
        GroupRegion(groups[g], regions[g], true, &inOrder);
        if (ordered)
            (*ordered)[g] = inOrder;
    }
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

LoopList LoopsFromPaths(const Paths& paths, int tag, double tol, bool reverse)
{
    LoopList out;
    for (const Path& p : paths)
        Emit(p, Orientation(p), tag, tol, reverse, out);
    return out;
}

LoopList LoopsFromTree(const PolyTree& tree, int tag, double tol, bool reverse)
{
    Paths paths;
    TreePaths(tree, paths);
    return LoopsFromPaths(paths, tag, tol, reverse);
}

} // namespace tresk
