#include "platform/tresk/CrossingCount.h"

#include "platform/tresk/TreskClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace tresk {

using namespace ClipperLib;

namespace {

// Cells an edge may be filed in, and pairs tested, before the count gives up as passed: far
// beyond what the pieces of any pad need, small enough to answer within a second.
constexpr size_t MAX_FILED = 16'000'000;
constexpr size_t MAX_PAIRS = 150'000'000;
constexpr long long MAX_CELLS_SIDE = 4096;

struct Edge
{
    IntPoint a, b;
    uint32_t set, path, index, count;   // count: points of the path
};

IntRect BoxOf(const IntPoint& a, const IntPoint& b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

int Side(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    const __int128 cross = __int128(b.X - a.X) * (c.Y - a.Y) - __int128(b.Y - a.Y) * (c.X - a.X);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

bool Cross(const Edge& e, const Edge& f)
{
    const int s1 = Side(e.a, e.b, f.a), s2 = Side(e.a, e.b, f.b);
    if (s1 == 0 || s2 == 0 || s1 == s2)
        return false;
    const int s3 = Side(f.a, f.b, e.a), s4 = Side(f.a, f.b, e.b);
    return s3 != 0 && s4 != 0 && s3 != s4;
}

// The closed segments meet: they cross, one ends on the other, or they overlap in one line.
bool Meet(const Edge& e, const Edge& f)
{
    const int s1 = Side(e.a, e.b, f.a), s2 = Side(e.a, e.b, f.b);
    const int s3 = Side(f.a, f.b, e.a), s4 = Side(f.a, f.b, e.b);
    if (s1 * s2 > 0 || s3 * s4 > 0)
        return false;
    if (s1 != 0 || s2 != 0 || s3 != 0 || s4 != 0)
        return true;
    // In one line: their boxes overlap.
    return BoxesMeet(BoxOf(e.a, e.b), BoxOf(f.a, f.b));
}

double PointToEdge(const IntPoint& p, const Edge& e)
{
    const double dx = double(e.b.X - e.a.X), dy = double(e.b.Y - e.a.Y);
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp((double(p.X - e.a.X) * dx + double(p.Y - e.a.Y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(double(e.a.X) + t * dx - double(p.X), double(e.a.Y) + t * dy - double(p.Y));
}

// The segments meet or come within gap of each other.
bool Near(const Edge& e, const Edge& f, double gap)
{
    if (Meet(e, f))
        return true;
    return gap > 0
           && std::min(std::min(PointToEdge(e.a, f), PointToEdge(e.b, f)), std::min(PointToEdge(f.a, e), PointToEdge(f.b, e)))
                  <= gap;
}

bool Neighbours(const Edge& e, const Edge& f)
{
    if (e.path != f.path || e.set != f.set)
        return false;
    const uint32_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
    return d <= 1 || d + 1 == e.count;
}

class CGrid
{
public:
    // pad: each edge is filed in every cell that comes within pad of it.
    CGrid(const std::vector<Edge>& edges, const IntRect& box, cInt pad = 0) : m_edges(edges), m_box(box), m_pad(double(pad))
    {
        const double w = double(box.right - box.left) + 1, h = double(box.bottom - box.top) + 1;
        const double cells = std::max(1.0, double(edges.size()));
        const double side = std::sqrt(w * h / cells);
        m_nx = std::clamp<long long>((long long)(w / side), 1, MAX_CELLS_SIDE);
        m_ny = std::clamp<long long>((long long)(h / side), 1, MAX_CELLS_SIDE);
        m_cw = w / double(m_nx);
        m_ch = h / double(m_ny);
    }

    // Files every edge in the cells it passes; false when that is more than MAX_FILED.
    bool File()
    {
        m_start.assign(size_t(m_nx * m_ny) + 1, 0);
        size_t filed = 0;
        for (const Edge& e : m_edges) {
            if (!Visit(e, [&](size_t cell) { ++m_start[cell + 1]; }, filed))
                return false;
        }
        for (size_t k = 1; k < m_start.size(); ++k)
            m_start[k] += m_start[k - 1];
        m_items.resize(filed);
        std::vector<size_t> at(m_start.begin(), m_start.end() - 1);
        size_t again = 0;
        for (uint32_t i = 0; i < m_edges.size(); ++i)
            Visit(m_edges[i], [&](size_t cell) { m_items[at[cell]++] = i; }, again);
        return true;
    }

    // The crossings, counted in the cell that holds each; limit + 1 once passed.
    size_t Count(CCrossingCount::Mode mode, size_t limit) const
    {
        size_t found = 0;
        const bool whole = ForEachPair([&](const Edge& e, const Edge& f, size_t cell) {
            if (e.set == f.set && (mode == CCrossingCount::BETWEEN || Neighbours(e, f)))
                return true;
            if (!Cross(e, f) || CellOfCrossing(e, f) != cell)
                return true;
            return ++found <= limit;
        });
        return whole ? found : limit + 1;
    }

    // Calls fn(e, f, cell) for every two edges filed in one cell, until it returns false; false
    // then, or when the pairs pass MAX_PAIRS.
    template <typename Fn>
    bool ForEachPair(Fn fn) const
    {
        size_t pairs = 0;
        for (size_t cell = 0; cell + 1 < m_start.size(); ++cell) {
            const size_t lo = m_start[cell], hi = m_start[cell + 1];
            if (hi - lo < 2)
                continue;
            pairs += (hi - lo) * (hi - lo - 1) / 2;
            if (pairs > MAX_PAIRS)
                return false;
            for (size_t i = lo; i < hi; ++i)
                for (size_t j = i + 1; j < hi; ++j)
                    if (!fn(m_edges[m_items[i]], m_edges[m_items[j]], cell))
                        return false;
        }
        return true;
    }

private:
    long long Column(double x) const { return std::clamp<long long>((long long)std::floor((x - double(m_box.left)) / m_cw), 0, m_nx - 1); }
    long long Row(double y) const { return std::clamp<long long>((long long)std::floor((y - double(m_box.top)) / m_ch), 0, m_ny - 1); }

    size_t CellOfCrossing(const Edge& e, const Edge& f) const
    {
        const double ex = double(e.b.X - e.a.X), ey = double(e.b.Y - e.a.Y);
        const double fx = double(f.b.X - f.a.X), fy = double(f.b.Y - f.a.Y);
        const double den = ex * fy - ey * fx;
        const double t = (double(f.a.X - e.a.X) * fy - double(f.a.Y - e.a.Y) * fx) / den;
        return size_t(Row(double(e.a.Y) + t * ey) * m_nx + Column(double(e.a.X) + t * ex));
    }

    // Calls fn for each cell the edge passes: column by column, the rows its part in the column
    // spans.
    template <typename Fn>
    bool Visit(const Edge& e, Fn fn, size_t& filed) const
    {
        IntPoint a = e.a, b = e.b;
        if (b.X < a.X)
            std::swap(a, b);
        const long long c0 = Column(double(a.X) - m_pad), c1 = Column(double(b.X) + m_pad);
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
        for (long long c = c0; c <= c1; ++c) {
            double ya = double(a.Y), yb = double(b.Y);
            if (dx > 0) {
                const double xl = std::clamp(double(m_box.left) + double(c) * m_cw - m_pad, double(a.X), double(b.X));
                const double xr = std::clamp(double(m_box.left) + double(c + 1) * m_cw + m_pad, double(a.X), double(b.X));
                ya = double(a.Y) + dy * (xl - double(a.X)) / dx;
                yb = double(a.Y) + dy * (xr - double(a.X)) / dx;
            }
            const long long r0 = Row(std::min(ya, yb) - m_pad), r1 = Row(std::max(ya, yb) + m_pad);
            filed += size_t(r1 - r0 + 1);
            if (filed > MAX_FILED)
                return false;
            for (long long r = r0; r <= r1; ++r)
                fn(size_t(r * m_nx + c));
        }
        return true;
    }

    const std::vector<Edge>& m_edges;
    IntRect m_box;
    double m_pad = 0;
    long long m_nx = 1, m_ny = 1;
    double m_cw = 1, m_ch = 1;
    std::vector<size_t> m_start;     // per cell, where its edges start in m_items
    std::vector<uint32_t> m_items;
};

// The edges of the sets that keep(set, edge's box) takes, and the box of them all.
template <typename Keep>
std::vector<Edge> Edges(const std::vector<const Paths*>& sets, IntRect& all, Keep keep)
{
    std::vector<Edge> edges;
    all = {0, 0, -1, -1};
    for (uint32_t k = 0; k < sets.size(); ++k)
        for (uint32_t p = 0; p < sets[k]->size(); ++p) {
            const Path& path = (*sets[k])[p];
            for (uint32_t i = 0; i < path.size(); ++i) {
                const IntPoint& a = path[i];
                const IntPoint& b = path[(i + 1) % path.size()];
                const IntRect eb = BoxOf(a, b);
                if (!keep(k, eb))
                    continue;
                all = edges.empty() ? eb
                                    : IntRect{std::min(all.left, eb.left), std::min(all.top, eb.top),
                                              std::max(all.right, eb.right), std::max(all.bottom, eb.bottom)};
                edges.push_back({a, b, k, p, i, uint32_t(path.size())});
            }
        }
    return edges;
}

} // namespace

size_t CCrossingCount::Count(const std::vector<const Paths*>& sets, Mode mode, size_t limit)
{
    if (sets.empty() || (mode == BETWEEN && sets.size() < 2))
        return 0;
    std::vector<IntRect> boxes;
    for (const Paths* s : sets)
        boxes.push_back(BoxOf(*s));
    // Between sets only edges that reach into another set's box can cross.
    IntRect all;
    const std::vector<Edge> edges = Edges(sets, all, [&](uint32_t k, const IntRect& eb) {
        bool reaches = mode == WITHIN;
        for (size_t o = 0; o < boxes.size() && !reaches; ++o)
            reaches = o != k && BoxesMeet(eb, boxes[o]);
        return reaches;
    });
    if (edges.size() < 2)
        return 0;
    CGrid grid(edges, all);
    if (!grid.File())
        return limit + 1;
    return grid.Count(mode, limit);
}

bool CCrossingCount::Touching(const std::vector<const Paths*>& sets, std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                              cInt gap)
{
    pairs.clear();
    IntRect all;
    const std::vector<Edge> edges = Edges(sets, all, [](uint32_t, const IntRect&) { return true; });
    if (edges.size() < 2)
        return true;
    CGrid grid(edges, all, gap);
    if (!grid.File())
        return false;
    std::unordered_set<uint64_t> seen;
    const bool whole = grid.ForEachPair([&](const Edge& e, const Edge& f, size_t) {
        if (e.set == f.set)
            return true;
        const uint64_t key = (uint64_t(std::min(e.set, f.set)) << 32) | std::max(e.set, f.set);
        if (!seen.count(key) && Near(e, f, double(gap))) {
            seen.insert(key);
            pairs.emplace_back(std::min(e.set, f.set), std::max(e.set, f.set));
        }
        return true;
    });
    if (!whole)
        pairs.clear();
    return whole;
}

} // namespace tresk
