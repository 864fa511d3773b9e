#include "platform/fennix/fill/OpenCurves.h"

#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The edges of the outlines in a grid of square cells, each edge in every cell its box meets.
class EdgeGrid
{
public:
    EdgeGrid(const std::vector<FillOutline>& outlines, double reach) : m_outlines(outlines)
    {
        // Cells about as long as the edges, never narrower than the reach, so a point's
        // neighbours lie in the 3 x 3 cells around it.
        double len = 0.0;
        size_t edges = 0;
        for (const FillOutline& o : outlines)
            for (size_t k = 0; k < o.m_pts.size(); ++k, ++edges)
                len += o.m_pts[k].Distance(o.m_pts[(k + 1) % o.m_pts.size()]);
        m_dCell = std::max(reach, edges ? len / double(edges) : reach);
        for (size_t i = 0; i < outlines.size(); ++i) {
            const auto& pts = outlines[i].m_pts;
            for (size_t k = 0; k < pts.size(); ++k) {
                const Pt2d a = pts[k], b = pts[(k + 1) % pts.size()];
                std::int64_t x0, y0, x1, y1;
                if (!Cell(Pt2d(std::min(a.x, b.x), std::min(a.y, b.y)), x0, y0) || !Cell(Pt2d(std::max(a.x, b.x), std::max(a.y, b.y)), x1, y1))
                    continue;
                // An edge across very many cells (far longer than the others) is kept aside.
                if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
                    m_long.push_back({uint32_t(i), uint32_t(k)});
                    continue;
                }
                for (std::int64_t x = x0; x <= x1; ++x)
                    for (std::int64_t y = y0; y <= y1; ++y)
                        m_cells[Key(x, y)].push_back({uint32_t(i), uint32_t(k)});
            }
        }
    }

    // The point lies within d of an edge (d not above the cell size).
    bool Near(const Pt2d& p, double d) const
    {
        const auto near = [&](const Edge& e) {
            const auto& pts = m_outlines[e.outline].m_pts;
            return SegDistance(p, pts[e.k], pts[(e.k + 1) % pts.size()]) <= d;
        };
        if (std::any_of(m_long.begin(), m_long.end(), near))
            return true;
        std::int64_t cx, cy;
        if (!Cell(p, cx, cy))
            return false;
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x)
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
                if (const auto it = m_cells.find(Key(x, y)); it != m_cells.end() && std::any_of(it->second.begin(), it->second.end(), near))
                    return true;
        return false;
    }

    double GetCell() const { return m_dCell; }

private:
    struct Edge
    {
        uint32_t outline, k;
    };
    bool Cell(const Pt2d& p, std::int64_t& cx, std::int64_t& cy) const
    {
        const double fx = std::floor(p.x / m_dCell), fy = std::floor(p.y / m_dCell);
        if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e15 || std::fabs(fy) > 1e15)
            return false;
        cx = std::int64_t(fx);
        cy = std::int64_t(fy);
        return true;
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return (std::uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(y) + 0x632BE59BD9B4E019ull);
    }

    const std::vector<FillOutline>& m_outlines;
    double m_dCell = 1.0;
    std::unordered_map<std::uint64_t, std::vector<Edge>> m_cells;
    std::vector<Edge> m_long;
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
        const EdgeGrid grid(outlines, reach);
        for (size_t k = 0; k < m_chains.size(); ++k)
            if (!LiesAlong(Flatten(*m_chains[k], m_dTol), grid, reach))
                told.push_back(k);
    }
    // The others joined as Auto Connect joins them.
    std::vector<std::unique_ptr<CEntity>> curves;
    std::vector<CEntity*> ents;
    for (const size_t k : told) {
        auto curve = std::make_unique<CEntCurve2d>();
        CSectChain copy(*m_chains[k]);
        curve->m_chain.AddSectToTail(copy.DetachAll());
        ents.push_back(curve.get());
        curves.push_back(std::move(curve));
    }
    const std::vector<int> into = CCurveJoin::JoinAll(ents, m_dTol);
    std::vector<int> members(ents.size(), 0);
    for (const int i : into)
        ++members[size_t(i)];
    for (size_t i = 0; i < ents.size(); ++i) {
        if (into[i] != int(i))
            continue;
        const CSectChain& run = *ents[i]->GetSectChain();
        const std::vector<Pt2d> pts = Flatten(run, m_dTol);
        const bool closes = run.IsClosed() || run.GetStart().Distance(run.GetEnd()) <= m_dTol;
        if (!EnclosesArea(pts, m_dTol))
            continue;
        v.told += members[i];
        for (const Pt2d& p : pts)
            v.box += p;
        if (closes) {
            v.joinable += members[i];
            continue;
        }
        v.open += members[i];
        if (++v.runs <= MAX_NAMED)
            v.named.emplace_back(run.GetStart(), run.GetEnd());
    }
    return v;
}
