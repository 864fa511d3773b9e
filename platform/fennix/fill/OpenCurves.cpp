#include "platform/fennix/fill/OpenCurves.h"

#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>

namespace {

std::vector<Pt2d> Flatten(const CSectChain& chain, double tol)
{
    std::vector<Pt2d> pts;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        s->GetPolyline(tol, pts);
    return pts;
}

double SegDistance(const Pt2d& p, const Pt2d& a, const Pt2d& b)
{
    const Pt2d ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
    return p.Distance(a + ab * t);
}

// The cell of a grid of square cells size wide that holds p; false where its index would lie
// beyond limit (or p is not finite).
bool CellOf(const Pt2d& p, double size, double limit, std::int64_t& cx, std::int64_t& cy)
{
    const double fx = std::floor(p.x / size), fy = std::floor(p.y / size);
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > limit || std::fabs(fy) > limit)
        return false;
    cx = std::int64_t(fx);
    cy = std::int64_t(fy);
    return true;
}

// The edges of the outlines in a grid of square cells, each edge in every cell it passes
// through, kept as one list sorted by cell: a long slanted edge sits in a strip of cells, not
// in every cell of its box.
class EdgeGrid
{
public:
    EdgeGrid(const std::vector<FillOutline>& outlines, double reach, long long& looks) : m_outlines(outlines), m_looks(looks)
    {
        // Cells about as long as the edges, never narrower than the reach, so a point's
        // neighbours lie in the 3 x 3 cells around it, and the cells the edges pass through
        // number about as many as the edges.
        double len = 0.0, cells = 0.0;
        size_t edges = 0;
        Box2d box;
        for (const FillOutline& o : outlines)
            for (size_t k = 0; k < o.m_pts.size(); ++k, ++edges) {
                const Pt2d ab = o.m_pts[(k + 1) % o.m_pts.size()] - o.m_pts[k];
                len += ab.Length();
                cells += std::fabs(ab.x) + std::fabs(ab.y);
                box += o.m_pts[k];
            }
        m_dCell = std::max(reach, edges ? len / double(edges) : reach);
        // Cells are counted from one below the lowest corner's.
        std::int64_t x1, y1;
        m_bGrid = Cell(Pt2d(box.x1, box.y1), m_nX0, m_nY0) && Cell(Pt2d(box.x2, box.y2), x1, y1)
                  && x1 - m_nX0 < std::int64_t(UINT32_MAX) - 2 && y1 - m_nY0 < std::int64_t(UINT32_MAX) - 2;
        m_nX0 -= 1;
        m_nY0 -= 1;
        // An edge passes through at most its width and height in cells, and one more each way.
        cells = cells / m_dCell + 3.0 * double(edges);
        if (m_bGrid && cells < 1e9)
            m_filed.reserve(size_t(cells));
        for (size_t i = 0; i < outlines.size(); ++i) {
            const auto& pts = outlines[i].m_pts;
            for (size_t k = 0; k < pts.size(); ++k)
                File(pts[k], pts[(k + 1) % pts.size()], Edge{uint32_t(i), uint32_t(k)});
        }
        std::sort(m_filed.begin(), m_filed.end(), [](const Filed& a, const Filed& b) { return a.key < b.key; });
    }

    // The point lies within d of an edge (d not above the cell size).
    bool Near(const Pt2d& p, double d) const
    {
        const auto near = [&](const Edge& e) {
            ++m_looks;
            const auto& pts = m_outlines[e.outline].m_pts;
            return SegDistance(p, pts[e.k], pts[(e.k + 1) % pts.size()]) <= d;
        };
        if (std::any_of(m_far.begin(), m_far.end(), near))
            return true;
        std::int64_t cx, cy;
        if (!Cell(p, cx, cy))
            return false;
        cx -= m_nX0;
        cy -= m_nY0;
        const std::int64_t top = std::int64_t(UINT32_MAX);
        for (std::int64_t x = std::max<std::int64_t>(cx - 1, 0); x <= std::min(cx + 1, top); ++x) {
            // The three cells of a column lie together in the list.
            const std::int64_t y0 = std::max<std::int64_t>(cy - 1, 0), y1 = std::min(cy + 1, top);
            if (y0 > y1)
                continue;
            const std::uint64_t from = Key(x, y0), to = Key(x, y1);
            auto it = std::lower_bound(m_filed.begin(), m_filed.end(), from,
                                       [](const Filed& f, std::uint64_t k) { return f.key < k; });
            for (; it != m_filed.end() && it->key <= to; ++it)
                if (near(it->edge))
                    return true;
        }
        return false;
    }

    double GetCell() const { return m_dCell; }

private:
    struct Edge
    {
        uint32_t outline, k;
    };
    struct Filed
    {
        std::uint64_t key;
        Edge edge;
    };
    static std::uint64_t Key(std::int64_t x, std::int64_t y) { return (std::uint64_t(x) << 32) | std::uint64_t(y); }

    // The edge a-b in each cell it passes through: column by column, the rows its stretch over
    // the column spans (a hair more, so no cell it touches is missed to rounding).
    void File(const Pt2d& a, const Pt2d& b, const Edge& e)
    {
        std::int64_t ax, ay, bx, by;
        if (!m_bGrid || !Cell(a, ax, ay) || !Cell(b, bx, by)) {
            m_far.push_back(e);   // beyond the grid's range: tried for every point
            return;
        }
        const std::int64_t x0 = std::min(ax, bx), x1 = std::max(ax, bx);
        const double dx = b.x - a.x, dy = b.y - a.y, pad = m_dCell * 1e-6;
        const auto row = [this](double v) { return std::int64_t(std::floor(v / m_dCell)); };
        for (std::int64_t x = x0; x <= x1; ++x) {
            double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
            if (x0 != x1 && dx != 0.0) {
                // The edge's stretch over the column, clamped to the edge.
                const double c0 = std::max(double(x) * m_dCell, std::min(a.x, b.x));
                const double c1 = std::min(double(x + 1) * m_dCell, std::max(a.x, b.x));
                const double y0 = a.y + (c0 - a.x) / dx * dy, y1 = a.y + (c1 - a.x) / dx * dy;
                ylo = std::max(ylo, std::min(y0, y1));
                yhi = std::min(yhi, std::max(y0, y1));
            }
            const std::int64_t r0 = std::max(std::min(ay, by), row(ylo - pad));
            const std::int64_t r1 = std::min(std::max(ay, by), row(yhi + pad));
            for (std::int64_t y = r0; y <= r1; ++y)
                m_filed.push_back(Filed{Key(x - m_nX0, y - m_nY0), e});
        }
    }
    bool Cell(const Pt2d& p, std::int64_t& cx, std::int64_t& cy) const { return CellOf(p, m_dCell, 1e15, cx, cy); }

    const std::vector<FillOutline>& m_outlines;
    long long& m_looks;
    double m_dCell = 1.0;
    bool m_bGrid = false;
    std::int64_t m_nX0 = 0, m_nY0 = 0;   // the cell counted as 0, 0
    std::vector<Filed> m_filed;          // by cell: column, then row
    std::vector<Edge> m_far;
};

// Every point of the polyline, and points along its edges a cell apart, lie within d of the
// outlines.
bool LiesAlong(const std::vector<Pt2d>& pts, const EdgeGrid& grid, double d)
{
    for (size_t k = 0; k < pts.size(); ++k) {
        if (!grid.Near(pts[k], d))
            return false;
        if (k + 1 == pts.size())
            break;
        const Pt2d ab = pts[k + 1] - pts[k];
        const int steps = int(std::min(1e6, std::ceil(ab.Length() / grid.GetCell())));
        for (int s = 1; s < steps; ++s)
            if (!grid.Near(pts[k] + ab * (double(s) / steps), d))
                return false;
    }
    return true;
}

// Closed by a straight chord, the polyline encloses an area wider than the tolerance.
bool EnclosesArea(const std::vector<Pt2d>& pts, double tol)
{
    double twice = 0.0, len = 0.0;
    for (size_t k = 0; k < pts.size(); ++k) {
        const Pt2d a = pts[k], b = pts[(k + 1) % pts.size()];
        twice += a.x * b.y - b.x * a.y;
        len += a.Distance(b);
    }
    return std::fabs(twice) * 0.5 > tol * len;
}

// Curves of copies of the chains (owned by curves), to be joined.
std::vector<CEntity*> Curves(const std::vector<const CSectChain*>& chains, std::vector<std::unique_ptr<CEntity>>& curves)
{
    std::vector<CEntity*> ents;
    for (const CSectChain* c : chains) {
        auto curve = std::make_unique<CEntCurve2d>();
        CSectChain copy(*c);
        curve->m_chain.AddSectToTail(copy.DetachAll());
        ents.push_back(curve.get());
        curves.push_back(std::move(curve));
    }
    return ents;
}

bool Closes(const CSectChain& run, double tol)
{
    return run.IsClosed() || run.GetStart().Distance(run.GetEnd()) <= tol;
}

std::uint64_t CellKey(std::int64_t cx, std::int64_t cy)
{
    return (std::uint64_t(cx) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(cy) + 0x632BE59BD9B4E019ull);
}

// Asks goOn once every so many steps; false once it answered false.
class Asker
{
public:
    explicit Asker(const std::function<bool()>& goOn) : m_goOn(goOn) {}
    bool Step()
    {
        if (m_goOn && !m_bStopped && m_nSteps++ % 1024 == 0 && !m_goOn())
            m_bStopped = true;
        return !m_bStopped;
    }
    bool IsStopped() const { return m_bStopped; }

private:
    const std::function<bool()>& m_goOn;
    long long m_nSteps = 0;
    bool m_bStopped = false;
};

// The gaps between the ends: each end and the nearest other one within reach, where those lie
// farther apart than tol, each pair once. The ends are taken in order of x; of equally near
// ones, the earliest of those before the end in that order, else the latest of those after it.
// The ends near each are found in a grid of cells a hair wider than reach, so ends that share
// one x do not all look at one another.
std::vector<std::pair<Pt2d, Pt2d>> Gaps(const std::vector<Pt2d>& ends, double tol, double reach, Asker& ask)
{
    const size_t n = ends.size();
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
    const double size = reach * (1.0 + 1e-9);
    const auto cellOf = [size](const Pt2d& p, std::int64_t& cx, std::int64_t& cy) { return CellOf(p, size, 4e18, cx, cy); };
    // Places in the order, by cell; those without a cell are looked at from every end.
    std::unordered_map<std::uint64_t, std::vector<size_t>> grid;
    std::vector<size_t> far;
    for (size_t a = 0; a < n; ++a) {
        std::int64_t cx, cy;
        if (cellOf(ends[order[a]], cx, cy))
            grid[CellKey(cx, cy)].push_back(a);
        else
            far.push_back(a);
    }
    std::set<std::pair<size_t, size_t>> seen;
    std::vector<std::pair<Pt2d, Pt2d>> gaps;
    for (size_t a = 0; a < n && ask.Step(); ++a) {
        const Pt2d& p = ends[order[a]];
        size_t best = SIZE_MAX, bestLook = 0;
        double nearest = reach;
        const auto look = [&](size_t b) {
            const Pt2d& q = ends[order[b]];
            if (b == a || !(b > a ? q.x - p.x <= reach : p.x - q.x <= reach))
                return;
            const double d = p.Distance(q);
            // Of equally near ones, the last a walk along the order would meet: forward from
            // the end, then back from it.
            const size_t at = b > a ? b : n + (a - b);
            if (d <= nearest && (best == SIZE_MAX || d < nearest || at > bestLook)) {
                nearest = d;
                best = b;
                bestLook = at;
            }
        };
        std::int64_t cx, cy;
        if (cellOf(p, cx, cy)) {
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    if (const auto it = grid.find(CellKey(cx + dx, cy + dy)); it != grid.end())
                        for (const size_t b : it->second)
                            look(b);
            for (const size_t b : far)
                look(b);
        } else {
            for (size_t b = 0; b < n; ++b)
                look(b);
        }
        if (best != SIZE_MAX && nearest > tol
            && seen.emplace(std::min(order[a], order[best]), std::max(order[a], order[best])).second)
            gaps.emplace_back(p, ends[order[best]]);
    }
    return gaps;
}

double Length(const std::vector<Pt2d>& pts)
{
    double len = 0.0;
    for (size_t k = 1; k < pts.size(); ++k)
        len += pts[k - 1].Distance(pts[k]);
    return len;
}

// For each end, the nearest end of another run (-1 when none): a tree of the ends split at
// the middle by x and y in turn, each part with its box, so ends that share an x or a y are
// passed over by their box. Of equally near ends, the first the search meets.
std::vector<int> NearestOtherEnds(const std::vector<Pt2d>& ends, Asker& ask)
{
    std::vector<int> tree;
    for (size_t k = 0; k < ends.size(); ++k)
        if (std::isfinite(ends[k].x) && std::isfinite(ends[k].y))
            tree.push_back(int(k));
    // The box of the part whose middle is at k.
    std::vector<Box2d> boxes(tree.size());
    const auto build = [&](auto&& self, size_t lo, size_t hi, int depth) -> void {
        if (lo >= hi)
            return;
        const size_t mid = lo + (hi - lo) / 2;
        const auto at = [&](int k) { return depth % 2 ? ends[size_t(k)].y : ends[size_t(k)].x; };
        std::nth_element(tree.begin() + std::ptrdiff_t(lo), tree.begin() + std::ptrdiff_t(mid), tree.begin() + std::ptrdiff_t(hi),
                         [&](int a, int b) { return at(a) < at(b); });
        for (size_t k = lo; k < hi; ++k)
            boxes[mid] += ends[size_t(tree[k])];
        self(self, lo, mid, depth + 1);
        self(self, mid + 1, hi, depth + 1);
    };
    build(build, 0, tree.size(), 0);
    // The square of the distance from p to the box.
    const auto away = [](const Pt2d& p, const Box2d& b) {
        const double dx = std::max({b.x1 - p.x, 0.0, p.x - b.x2}), dy = std::max({b.y1 - p.y, 0.0, p.y - b.y2});
        return dx * dx + dy * dy;
    };
    std::vector<int> nearest(ends.size(), -1);
    for (const int e : tree) {
        if (!ask.Step())
            break;
        const Pt2d& q = ends[size_t(e)];
        double best2 = std::numeric_limits<double>::infinity();
        int best = -1;
        const auto search = [&](auto&& self, size_t lo, size_t hi) -> void {
            if (lo >= hi)
                return;
            const size_t mid = lo + (hi - lo) / 2;
            if (!(away(q, boxes[mid]) < best2))
                return;
            const int c = tree[mid];
            // The two ends of one run are 2k and 2k + 1.
            if (c / 2 != e / 2) {
                const Pt2d d = ends[size_t(c)] - q;
                if (const double d2 = d.x * d.x + d.y * d.y; d2 < best2) {
                    best2 = d2;
                    best = c;
                }
            }
            const size_t l = lo + (mid - lo) / 2, h = mid + 1 + (hi - mid - 1) / 2;
            const bool lowFirst = mid == lo || (hi > mid + 1 && away(q, boxes[l]) <= away(q, boxes[h]));
            self(self, lowFirst ? lo : mid + 1, lowFirst ? mid : hi);
            self(self, lowFirst ? mid + 1 : lo, lowFirst ? hi : mid);
        };
        search(search, 0, tree.size());
        nearest[size_t(e)] = best;
    }
    return nearest;
}

// Runs that are the sides of a plate whose corners are open however wide: each end joined to
// the end of another run where each is the other's nearest and their gap is no wider than
// share of either run, the runs go round in a ring of three or more that, gaps bridged,
// encloses an area. runs: places in all, whose points go from each run's start to its end.
std::vector<char> PlateSides(const std::vector<std::vector<Pt2d>>& all, const std::vector<size_t>& runs, double tol, double share,
                             Asker& ask)
{
    const size_t n = runs.size();
    const auto pts = [&](size_t r) -> const std::vector<Pt2d>& { return all[runs[r]]; };
    std::vector<Pt2d> ends;
    std::vector<double> len(n);
    for (size_t r = 0; r < n; ++r) {
        ends.push_back(pts(r).front());
        ends.push_back(pts(r).back());
        len[r] = Length(pts(r));
    }
    const std::vector<int> nearest = NearestOtherEnds(ends, ask);
    std::vector<int> link(ends.size(), -1);
    for (size_t e = 0; e < ends.size(); ++e) {
        const int o = nearest[e];
        if (o >= 0 && nearest[size_t(o)] == int(e)
            && ends[e].Distance(ends[size_t(o)]) <= share * std::min(len[e / 2], len[size_t(o) / 2]))
            link[e] = o;
    }
    std::vector<char> side(n, 0), seen(n, 0);
    for (size_t r = 0; r < n && ask.Step(); ++r) {
        if (seen[r])
            continue;
        // From r's end round the links, each run from the end the link comes to.
        std::vector<std::pair<size_t, bool>> ring{{r, false}};
        seen[r] = 1;
        int e = int(2 * r + 1);
        bool closed = false;
        for (;;) {
            const int o = link[size_t(e)];
            if (o < 0)
                break;
            const size_t q = size_t(o) / 2;
            if (q == r) {
                closed = true;
                break;
            }
            if (seen[q])
                break;
            seen[q] = 1;
            ring.emplace_back(q, o % 2 != 0);
            e = o ^ 1;
        }
        if (!closed || ring.size() < 3)
            continue;
        std::vector<Pt2d> round;
        for (const auto& [q, reversed] : ring) {
            if (reversed)
                round.insert(round.end(), pts(q).rbegin(), pts(q).rend());
            else
                round.insert(round.end(), pts(q).begin(), pts(q).end());
        }
        if (EnclosesArea(round, tol))
            for (const auto& [q, reversed] : ring)
                side[q] = 1;
    }
    return side;
}

} // namespace

void COpenCurves::Add(const CSectChain& chain)
{
    m_chains.push_back(std::make_unique<CSectChain>(chain));
}

COpenCurves::Verdict COpenCurves::Judge(const std::vector<FillOutline>& outlines, const std::function<bool()>& goOn) const
{
    Verdict v;
    Asker ask(goOn);
    const auto stopped = [&v] {
        v = Verdict();
        v.stopped = true;
        return v;
    };
    // The curves along the outlines change nothing.
    std::vector<size_t> told;
    if (outlines.empty()) {
        for (size_t k = 0; k < m_chains.size(); ++k)
            told.push_back(k);
    } else if (!m_chains.empty()) {
        const double reach = 2.0 * m_dTol;
        const EdgeGrid grid(outlines, reach, v.looks);
        for (size_t k = 0; k < m_chains.size() && ask.Step(); ++k)
            if (!LiesAlong(Flatten(*m_chains[k], m_dTol), grid, reach))
                told.push_back(k);
    }
    if (ask.IsStopped())
        return stopped();
    // The others joined as Auto Connect joins them.
    std::vector<std::unique_ptr<CEntity>> curves;
    std::vector<const CSectChain*> chains;
    for (const size_t k : told)
        chains.push_back(m_chains[k].get());
    const std::vector<CEntity*> ents = Curves(chains, curves);
    bool halted = false;
    const std::vector<int> into = CCurveJoin::JoinAll(ents, m_dTol, goOn, &halted);
    if (halted)
        return stopped();
    std::vector<int> members(ents.size(), 0);
    for (const int i : into)
        ++members[size_t(i)];
    // The runs that stay open joined again, ends up to NEAR_SHARE tolerances apart: those that
    // then close nearly meet (a plate of lines whose corners lie 0.015 apart).
    std::vector<size_t> loose;
    for (size_t i = 0; i < ents.size(); ++i)
        if (into[i] == int(i) && !Closes(*ents[i]->GetSectChain(), m_dTol))
            loose.push_back(i);
    std::vector<char> nearly(ents.size(), 0);
    if (!loose.empty()) {
        const double reach = NEAR_SHARE * m_dTol;
        chains.clear();
        for (const size_t i : loose)
            chains.push_back(ents[i]->GetSectChain());
        std::vector<std::unique_ptr<CEntity>> wideCurves;
        const std::vector<CEntity*> wide = Curves(chains, wideCurves);
        const std::vector<int> wideInto = CCurveJoin::JoinAll(wide, reach, goOn, &halted);
        if (halted)
            return stopped();
        std::vector<char> closed(wide.size(), 0);
        for (size_t w = 0; w < wide.size(); ++w)
            closed[w] = wideInto[w] == int(w) && Closes(*wide[w]->GetSectChain(), reach)
                        && EnclosesArea(Flatten(*wide[w]->GetSectChain(), m_dTol), m_dTol);
        std::vector<Pt2d> ends;
        for (size_t l = 0; l < loose.size(); ++l)
            if (closed[size_t(wideInto[l])]) {
                const CSectChain& run = *ents[loose[l]]->GetSectChain();
                nearly[loose[l]] = 1;
                v.nearly += members[loose[l]];
                ends.push_back(run.GetStart());
                ends.push_back(run.GetEnd());
            }
        for (const auto& [a, b] : Gaps(ends, m_dTol, reach, ask)) {
            v.widest = std::max(v.widest, a.Distance(b));
            if (++v.gaps <= MAX_NAMED)
                v.gapsAt.push_back((a + b) * 0.5);
        }
    }
    // Of the runs left open, those that are the sides of a plate whose gaps are wider still.
    std::vector<std::vector<Pt2d>> runPts(ents.size());
    std::vector<size_t> apart;
    for (const size_t i : loose)
        if (!nearly[i]) {
            runPts[i] = Flatten(*ents[i]->GetSectChain(), m_dTol);
            if (runPts[i].size() >= 2)
                apart.push_back(i);
        }
    std::vector<char> plate(ents.size(), 0);
    if (apart.size() >= 3) {
        const std::vector<char> side = PlateSides(runPts, apart, m_dTol, PLATE_GAP, ask);
        for (size_t k = 0; k < apart.size(); ++k)
            plate[apart[k]] = side[k];
    }
    if (ask.IsStopped())
        return stopped();
    for (size_t i = 0; i < ents.size(); ++i) {
        if (into[i] != int(i))
            continue;
        const CSectChain& run = *ents[i]->GetSectChain();
        const std::vector<Pt2d> pts = runPts[i].empty() ? Flatten(run, m_dTol) : std::move(runPts[i]);
        if (!nearly[i] && !plate[i] && !EnclosesArea(pts, m_dTol))
            continue;
        v.told += members[i];
        for (const Pt2d& p : pts)
            v.box += p;
        if (nearly[i])
            continue;
        if (Closes(run, m_dTol)) {
            v.joinable += members[i];
            continue;
        }
        v.open += members[i];
        if (++v.runs <= MAX_NAMED)
            v.named.emplace_back(run.GetStart(), run.GetEnd());
    }
    return v;
}
