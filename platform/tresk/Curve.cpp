#include "platform/tresk/Curve.h"

#include "platform/tresk/Loop.h"
#include "platform/tresk/TreskClip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace ClipperLib;
using namespace tresk;

nc_Curve::nc_Curve(double tol) : m_dTol(NormTol(tol)) {}

nc_Curve::nc_Curve(const CSectChain& chain, double tol) : m_dTol(NormTol(tol))
{
    m_chain.CopyAddChainToTail(&chain);
    m_chain.SetCloseFlag(chain.IsClosed());
    m_chain.UpdateBox();
}

int nc_Curve::IsClosed() const
{
    return (m_chain.IsClosed() || m_chain.IsCanClose(m_dTol)) ? 1 : 0;
}

nc_Point2d nc_Curve::GetPoint(const double& t) const
{
    if (m_chain.IsEmpty())
        return nc_Point2d();
    if (!(t > 0.0))
        return m_chain.GetStart();
    if (t >= 1.0)
        return m_chain.GetEnd();
    const double target = t * m_chain.GetLength();
    double sum = 0.0;
    for (const CSectObject* s = m_chain.GetSectHead(); s; s = s->GetNext()) {
        const double len = s->GetLength();
        if (target <= sum + len) {
            double u = 0.0;
            int seg = 0;
            s->GetLenPtParam(target - sum, u, seg);
            return s->GetPoint(seg, u);
        }
        sum += len;
    }
    return m_chain.GetEnd();
}

int nc_Curve::AddSect(CSectObject* sect)
{
    if (!sect || !m_chain.AddSectToTail(sect))
        return 0;
    m_chain.UpdateBox();
    Reset();
    return 1;
}

void nc_Curve::Reset()
{
    m_nStage = 0;
    m_bClosed = false;
    m_poly.clear();
    m_crossings.clear();
    m_pieces.clear();
}

namespace {

bool InRange(const Pt2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= TRESK_MAX_COORD
        && std::fabs(p.y) <= TRESK_MAX_COORD;
}

} // namespace

int nc_Curve::SelfIntersection()
{
    Reset();
    m_nStage = 1;
    m_bClosed = IsClosed() != 0;
    if (m_bClosed)
        FlattenChain(m_chain, m_dTol, m_poly);
    else
        FlattenSections(m_chain, m_dTol - 1.0 / TRESK_SCALE, m_poly);
    // Outlines the integer scale cannot hold give nothing (and keep NaN out of the sort).
    if (!std::all_of(m_poly.begin(), m_poly.end(), InRange))
        m_poly.clear();
    const int n = int(m_poly.size());
    const int segs = m_bClosed ? n : n - 1;
    if (segs < 2)
        return 0;

    struct Seg
    {
        double x1, x2, y1, y2;
    };
    std::vector<Seg> box(static_cast<size_t>(segs));
    for (int k = 0; k < segs; ++k) {
        const Pt2d& a = m_poly[size_t(k)];
        const Pt2d& b = m_poly[size_t((k + 1) % n)];
        box[size_t(k)] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    }
    std::vector<int> order(static_cast<size_t>(segs));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&box](int a, int b) {
        return box[size_t(a)].x1 < box[size_t(b)].x1 || (box[size_t(a)].x1 == box[size_t(b)].x1 && a < b);
    });
    for (size_t oa = 0; oa < order.size(); ++oa) {
        const int sa = order[oa];
        for (size_t ob = oa + 1; ob < order.size() && box[size_t(order[ob])].x1 <= box[size_t(sa)].x2; ++ob) {
            const int sb = order[ob];
            const int i = std::min(sa, sb), j = std::max(sa, sb);
            if (j - i == 1 || (m_bClosed && i == 0 && j == segs - 1))
                continue;
            if (box[size_t(i)].y1 > box[size_t(j)].y2 || box[size_t(j)].y1 > box[size_t(i)].y2)
                continue;
            const Pt2d& a0 = m_poly[size_t(i)];
            const Pt2d d1 = m_poly[size_t((i + 1) % n)] - a0;
            const Pt2d& b0 = m_poly[size_t(j)];
            const Pt2d d2 = m_poly[size_t((j + 1) % n)] - b0;
            const double den = d1.Cross(d2);
            // Parallel stretches close nothing off.
            if (std::fabs(den) <= 1e-15 * d1.Length() * d2.Length())
                continue;
            const Pt2d w = b0 - a0;
            const double t = w.Cross(d2) / den, u = w.Cross(d1) / den;
            // Half-open ranges: a crossing through a node is counted once.
            if (t >= 0.0 && t < 1.0 && u >= 0.0 && u < 1.0)
                m_crossings.push_back({i, j, a0 + d1 * t});
        }
    }
    std::sort(m_crossings.begin(), m_crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.i < b.i || (a.i == b.i && a.j < b.j); });
    return int(m_crossings.size());
}

int nc_Curve::BreakByIntersection()
{
    if (m_nStage < 1)
        SelfIntersection();
    m_nStage = 2;
    m_pieces.clear();
    if (m_bClosed) {
        // Clipper splits a closed outline at its crossings itself.
        if (!m_poly.empty())
            m_pieces.push_back(m_poly);
    } else {
        // Each crossing closes off the stretch between its two passes.
        for (const Crossing& c : m_crossings) {
            std::vector<Pt2d> piece;
            piece.push_back(c.pt);
            piece.insert(piece.end(), m_poly.begin() + c.i + 1, m_poly.begin() + c.j + 1);
            m_pieces.push_back(std::move(piece));
        }
    }
    return int(m_crossings.size());
}

nc_Loop* nc_Curve::BulidLoop()
{
    if (m_nStage < 2)
        BreakByIntersection();
    return NoThrow([this]() -> LoopList {
        Clipper c;
        c.StrictlySimple(true);
        Path path;
        Paths region;
        for (const std::vector<Pt2d>& piece : m_pieces) {
            ToPath(piece, path);
            CleanRegion(path, region);
            c.AddPaths(region, ptSubject, true);
        }
        PolyTree tree;
        if (!c.Execute(ctUnion, tree, pftNonZero, pftNonZero))
            return {};
        return LoopsFromTree(tree, 0, m_dTol);
    });
}
