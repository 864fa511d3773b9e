#include "platform/fennix/fill/SpiralFill.h"

#include "platform/fennix/fill/HatchFill.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MAX_RINGS = 10000;
constexpr int MAX_EDGE_LOOPS = 1000;

bool Finite(double v)
{
    return std::isfinite(v);
}

// The pitch from ring k to ring k + 1.
double Pitch(const CSpiralHatchParam& p, int k)
{
    const double inc = p.m_dPitchInc > 0.0 ? p.m_dPitchInc : 0.0;
    switch (p.m_nSpiralType) {
    case SPIRAL_DENSE_CENTRE: return std::max(p.m_dMinPitch, p.m_dMaxPitch - k * inc);
    case SPIRAL_DENSE_EDGE: return std::min(std::max(p.m_dMaxPitch, p.m_dMinPitch), p.m_dMinPitch + k * inc);
    default: return p.m_dMinPitch;
    }
}

void AppendLoops(const CFillRegion& r, bool holes, int pen, std::vector<FillPath>& out)
{
    CFillRegion part;
    for (const FillPoly& poly : r.m_polys)
        if (poly.m_bHole == holes)
            part.m_polys.push_back(poly);
    part.AppendLoops(pen, out);
}

} // namespace

void CSpiralFill::AddOutline(const std::vector<Pt2d>& pts, int tag)
{
    if (pts.size() >= 3)
        m_outlines.push_back(FillOutline{pts, tag});
}

void CSpiralFill::AddChain(const CSectChain& chain, int tag)
{
    std::vector<Pt2d> pts;
    if (CFillRegion::ChainOutline(chain, m_dTol, pts))
        AddOutline(pts, tag);
}

void CSpiralFill::AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag)
{
    ++m_nAreas;
    for (const std::vector<Pt2d>& pts : loops)
        if (pts.size() >= 3)
            m_outlines.push_back(FillOutline{pts, tag, m_nAreas});
}

int CSpiralFill::Fill(const CSpiralHatchParam& p, std::vector<FillPath>& out) const
{
    if (!Finite(p.m_dMinPitch) || p.m_dMinPitch <= 0.0 || !Finite(p.m_dMinRadius))
        return 0;
    if (p.m_nSpiralType == SPIRAL_DENSE_CENTRE || p.m_nSpiralType == SPIRAL_DENSE_EDGE)
        if (!Finite(p.m_dMaxPitch) || !Finite(p.m_dPitchInc))
            return 0;
    // As many outlines as a hatch takes at most.
    if (m_outlines.size() > CHatchFill::MAX_OUTLINES)
        return 0;
    const CFillRegion region = CFillRegion::OneShape(m_outlines, m_dTol);
    if (region.IsEmpty())
        return 0;
    const size_t before = out.size();
    const double edgePitch = Pitch(p, 0);
    const int outLoops = std::clamp(p.m_nOutEdgeLoops, 0, MAX_EDGE_LOOPS);
    const int inLoops = std::clamp(p.m_nInEdgeLoops, 0, MAX_EDGE_LOOPS);
    // Step by step: one deep offset of a finely flattened outline costs far more.
    CFillRegion loop = region;
    for (int i = 0; i < outLoops && !loop.IsEmpty(); ++i, loop = loop.Offset(edgePitch, 0.0, m_dTol))
        AppendLoops(loop, false, p.m_nPen, out);
    loop = region;
    for (int i = 0; i < inLoops && !loop.IsEmpty(); ++i, loop = loop.Offset(0.0, edgePitch, m_dTol))
        AppendLoops(loop, true, p.m_nPen, out);

    const CFillRegion area = region.Offset(outLoops * edgePitch, inLoops * edgePitch, m_dTol);
    const double minRadius = std::max(0.0, p.m_dMinRadius);
    const Box2d box = area.GetBox();
    if (area.IsEmpty() || std::min(box.Width(), box.Height()) / 2.0 / std::min(edgePitch, p.m_dMinPitch) > MAX_RINGS)
        return int(out.size() - before);
    std::vector<FillPath> spiral;
    double lastPitch = edgePitch;
    CFillRegion ring = area;
    for (int k = 0; k < MAX_RINGS; ++k) {
        if (ring.IsEmpty() || (minRadius > 0.0 && ring.Erode(minRadius, m_dTol).IsEmpty()))
            break;
        const double pitch = Pitch(p, k);
        for (const FillPoly& poly : ring.m_polys) {
            const std::vector<Pt2d>& pts = poly.m_pts;
            size_t start = 0;
            bool join = false;
            if (!spiral.empty()) {
                const Pt2d end = spiral.back().m_pts.back();
                double best = HUGE_VAL;
                for (size_t n = 0; n < pts.size(); ++n) {
                    const double d = end.Distance(pts[n]);
                    if (d < best) {
                        best = d;
                        start = n;
                    }
                }
                // A link across a hole would mark where the part is not.
                join = best <= 2.0 * std::max(lastPitch, pitch) + 1e-9 && area.SegmentInside(end, pts[start]);
            }
            if (!join) {
                spiral.emplace_back();
                spiral.back().m_nPen = p.m_nPen;
            }
            std::vector<Pt2d>& path = spiral.back().m_pts;
            for (size_t n = 0; n <= pts.size(); ++n)
                path.push_back(pts[(start + n) % pts.size()]);
        }
        lastPitch = pitch;
        ring = ring.Erode(pitch, m_dTol);
    }
    if (p.m_nDirection) {
        std::reverse(spiral.begin(), spiral.end());
        for (FillPath& path : spiral)
            std::reverse(path.m_pts.begin(), path.m_pts.end());
    }
    for (FillPath& path : spiral)
        out.push_back(std::move(path));
    return int(out.size() - before);
}
