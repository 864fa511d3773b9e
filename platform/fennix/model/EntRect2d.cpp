#include "platform/fennix/model/EntRect2d.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectLine2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

REGISTER_ENTITY_KIND(CEntRect2d, ENT_RECT)

CEntRect2d::CEntRect2d(const Pt2d& p1, const Pt2d& p2)
    : m_ptMin(std::min(p1.x, p2.x), std::min(p1.y, p2.y)),
      m_ptMax(std::max(p1.x, p2.x), std::max(p1.y, p2.y))
{
    ReCalcCurve();
}

double CEntRect2d::GetCornerRadius(int corner) const
{
    if (corner < 0 || corner > 3)
        return 0.0;
    const double pct = std::isfinite(m_dRound[corner]) ? std::clamp(m_dRound[corner], 0.0, 100.0) : 0.0;
    const double w = std::fabs(m_ptMax.x - m_ptMin.x);
    const double h = std::fabs(m_ptMax.y - m_ptMin.y);
    return pct * 0.01 * 0.5 * std::min(w, h);
}

int CEntRect2d::BuildLocal(CSectChain& chain) const
{
    const double x1 = std::min(m_ptMin.x, m_ptMax.x), x2 = std::max(m_ptMin.x, m_ptMax.x);
    const double y1 = std::min(m_ptMin.y, m_ptMax.y), y2 = std::max(m_ptMin.y, m_ptMax.y);
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        return 0;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = GetCornerRadius(i);
    constexpr double pi = std::numbers::pi;

    // Edges from the bottom one counter-clockwise, each between the roundings of its two
    // corners; each rounding is a quarter arc. The outline starts and ends at the lower left.
    const Pt2d edge[4][2] = {
        {Pt2d(x1 + r[0], y1), Pt2d(x2 - r[1], y1)},
        {Pt2d(x2, y1 + r[1]), Pt2d(x2, y2 - r[2])},
        {Pt2d(x2 - r[2], y2), Pt2d(x1 + r[3], y2)},
        {Pt2d(x1, y2 - r[3]), Pt2d(x1, y1 + r[0])},
    };
    const Pt2d centre[4] = {Pt2d(x1 + r[0], y1 + r[0]), Pt2d(x2 - r[1], y1 + r[1]),
                            Pt2d(x2 - r[2], y2 - r[2]), Pt2d(x1 + r[3], y2 - r[3])};
    const double arcStart[4] = {pi, -0.5 * pi, 0.0, 0.5 * pi};
    for (int i = 0; i < 4; ++i) {
        if (edge[i][0] != edge[i][1])
            chain.AddSectToTail(new CSectLine2d(edge[i][0], edge[i][1]));
        const int c = (i + 1) % 4;   // the corner at the end of edge i
        if (r[c] > 0.0) {
            CSectArc2d* arc = new CSectArc2d;
            if (arc->Create(centre[c], r[c], arcStart[c], arcStart[c] + 0.5 * pi))
                chain.AddSectToTail(arc);
            else
                delete arc;
        }
    }
    if (chain.IsEmpty())
        return 0;
    chain.MergeSection();
    return 1;
}

int CEntRect2d::ReCalcCurve()
{
    CSectChain chain;
    if (!BuildLocal(chain))
        return 0;
    return SetOutline(chain, 1);
}

int CEntRect2d::MoveLocalNode(const Pt2d& from, const Pt2d& to)
{
    const double x1 = std::min(m_ptMin.x, m_ptMax.x), x2 = std::max(m_ptMin.x, m_ptMax.x);
    const double y1 = std::min(m_ptMin.y, m_ptMax.y), y2 = std::max(m_ptMin.y, m_ptMax.y);
    const Pt2d corners[4] = {Pt2d(x1, y1), Pt2d(x2, y1), Pt2d(x2, y2), Pt2d(x1, y2)};
    int nearest = 0;
    for (int i = 1; i < 4; ++i)
        if (corners[i].Distance(from) < corners[nearest].Distance(from))
            nearest = i;
    const Pt2d stay = corners[(nearest + 2) % 4];
    if (std::fabs(to.x - stay.x) < kMinShapeSize || std::fabs(to.y - stay.y) < kMinShapeSize)
        return 0;
    m_ptMin.Set(std::min(stay.x, to.x), std::min(stay.y, to.y));
    m_ptMax.Set(std::max(stay.x, to.x), std::max(stay.y, to.y));
    return 1;
}

void CEntRect2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = GetTotalMatrix(m);
    if (!IsAxisAligned(total)) {
        KeepPending(total);
        return;
    }
    // A mirror brings each rounding to the mirrored corner.
    if (total.m[0][0] < 0.0) {
        std::swap(m_dRound[CORNER_LL], m_dRound[CORNER_LR]);
        std::swap(m_dRound[CORNER_UL], m_dRound[CORNER_UR]);
    }
    if (total.m[1][1] < 0.0) {
        std::swap(m_dRound[CORNER_LL], m_dRound[CORNER_UL]);
        std::swap(m_dRound[CORNER_LR], m_dRound[CORNER_UR]);
    }
    TransformBox(total, m_ptMin, m_ptMax);
    ClearPending();
}

int CEntRect2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptMin);
    w.WritePt(m_ptMax);
    for (double r : m_dRound)
        w.WriteDouble(r);
    WriteShapeMatrix(w);
    return 1;
}

int CEntRect2d::ReadOwn(CRecordReader& r)
{
    CEntRect2d t;
    if (!r.ReadPt(t.m_ptMin) || !r.ReadPt(t.m_ptMax))
        return 0;
    // Roundings outside 0..100 are kept as written; the outline takes the nearest limit.
    for (double& v : t.m_dRound)
        if (!r.ReadDouble(v))
            return 0;
    if (!t.ReadShapeMatrix(r))
        return 0;
    if (!t.IsShapeValid())
        return 0;
    m_ptMin = t.m_ptMin;
    m_ptMax = t.m_ptMax;
    std::copy(t.m_dRound, t.m_dRound + 4, m_dRound);
    TakeShapeFrom(t);
    return 1;
}
