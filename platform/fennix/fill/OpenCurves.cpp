#include "platform/fennix/fill/OpenCurves.h"

#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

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
    bool Cell(const Pt2d& p, std::int64_t& cx, std::int64_t& cy) const
    {
        const double fx = std::floor(p.x / m_dCell), fy = std::floor(p.y / m_dCell);
        if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e15 || std::fabs(fy) > 1e15)
            return false;
        cx = std::int64_t(fx);
        cy = std::int64_t(fy);
        return true;
    }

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

// The gaps between the ends: each end and the nearest other one within reach, where those lie
// farther apart than tol, each pair once.
std::vector<std::pair<Pt2d, Pt2d>> Gaps(const std::vector<Pt2d>& ends, double tol, double reach)
{
    std::vector<size_t> order(ends.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
    std::set<std::pair<size_t, size_t>> seen;
    std::vector<std::pair<Pt2d, Pt2d>> gaps;
    for (size_t a = 0; a < order.size(); ++a) {
        const Pt2d& p = ends[order[a]];
        size_t best = SIZE_MAX;
        double nearest = reach;
        const auto look = [&](size_t b) {
            if (const double d = p.Distance(ends[order[b]]); d <= nearest) {
                nearest = d;
                best = order[b];
            }
        };
        for (size_t b = a + 1; b < order.size() && ends[order[b]].x - p.x <= reach; ++b)
            look(b);
        for (size_t b = a; b-- > 0 && p.x - ends[order[b]].x <= reach;)
            look(b);
        if (best != SIZE_MAX && nearest > tol && seen.emplace(std::min(order[a], best), std::max(order[a], best)).second)
            gaps.emplace_back(p, ends[best]);
    }
    return gaps;
}

} // namespace

void COpenCurves::Add(const CSectChain& chain)
{
    m_chains.push_back(std::make_unique<CSectChain>(chain));
}

COpenCurves::Verdict COpenCurves::Judge(const std::vector<FillOutline>& outlines) const
{
    Verdict v;
    // The curves along the outlines change nothing.
    std::vector<size_t> told;
    if (outlines.empty()) {
        for (size_t k = 0; k < m_chains.size(); ++k)
            told.push_back(k);
    } else if (!m_chains.empty()) {
        const double reach = 2.0 * m_dTol;
        const EdgeGrid grid(outlines, reach, v.looks);
        for (size_t k = 0; k < m_chains.size(); ++k)
            if (!LiesAlong(Flatten(*m_chains[k], m_dTol), grid, reach))
                told.push_back(k);
    }
    // The others joined as Auto Connect joins them.
    std::vector<std::unique_ptr<CEntity>> curves;
    std::vector<const CSectChain*> chains;
    for (const size_t k : told)
        chains.push_back(m_chains[k].get());
    const std::vector<CEntity*> ents = Curves(chains, curves);
    const std::vector<int> into = CCurveJoin::JoinAll(ents, m_dTol);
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
        const std::vector<int> wideInto = CCurveJoin::JoinAll(wide, reach);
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
        for (const auto& [a, b] : Gaps(ends, m_dTol, reach)) {
            v.widest = std::max(v.widest, a.Distance(b));
            if (++v.gaps <= MAX_NAMED)
                v.gapsAt.push_back((a + b) * 0.5);
        }
    }
    for (size_t i = 0; i < ents.size(); ++i) {
        if (into[i] != int(i))
            continue;
        const CSectChain& run = *ents[i]->GetSectChain();
        const std::vector<Pt2d> pts = Flatten(run, m_dTol);
        if (!nearly[i] && !EnclosesArea(pts, m_dTol))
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
