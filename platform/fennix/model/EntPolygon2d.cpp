#include "platform/fennix/model/EntPolygon2d.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectLine2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

REGISTER_ENTITY_KIND(CEntPolygon2d, ENT_POLYGON)

CEntPolygon2d::CEntPolygon2d(const Pt2d& p1, const Pt2d& p2)
    : m_ptMin(std::min(p1.x, p2.x), std::min(p1.y, p2.y)),
      m_ptMax(std::max(p1.x, p2.x), std::max(p1.y, p2.y))
{
    ReCalcCurve();
}

double CEntPolygon2d::GetStarRatio(int n)
{
    if (n < 5)
        return 0.5;
    return std::cos(2.0 * std::numbers::pi / n) / std::cos(std::numbers::pi / n);
}

double CEntPolygon2d::GetInnerRatio() const
{
    return m_dInnerRatio > 0.0 && std::isfinite(m_dInnerRatio) ? m_dInnerRatio : GetStarRatio(m_nEdgeNum);
}

std::vector<Pt2d> CEntPolygon2d::LocalVertices() const
{
    const int n = std::clamp(m_nEdgeNum, MIN_EDGES, MAX_EDGES);
    const Pt2d c = (m_ptMin + m_ptMax) * 0.5;
    const double rx = 0.5 * std::fabs(m_ptMax.x - m_ptMin.x);
    const double ry = 0.5 * std::fabs(m_ptMax.y - m_ptMin.y);
    const double step = 2.0 * std::numbers::pi / n;
    const double inner = GetInnerRatio();
    std::vector<Pt2d> pts;
    pts.reserve(size_t(2 * n + 1));
    for (int k = 0; k < n; ++k) {
        const double a = 0.5 * std::numbers::pi + k * step;
        pts.push_back(c + Pt2d(rx * std::cos(a), ry * std::sin(a)));
        if (IsStar()) {
            const double b = a + 0.5 * step;
            pts.push_back(c + Pt2d(inner * rx * std::cos(b), inner * ry * std::sin(b)));
        }
    }
    return pts;
}

int CEntPolygon2d::MoveLocalNode(const Pt2d& from, const Pt2d& to)
{
    const std::vector<Pt2d> pts = LocalVertices();
    size_t nearest = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i].Distance(from) < pts[nearest].Distance(from))
            nearest = i;
    const Pt2d c = (m_ptMin + m_ptMax) * 0.5;
    const Pt2d v = pts[nearest] - c;
    const Pt2d q = to - c;
    const double len = v.Length();
    if (!(len >= kMinShapeSize) || !(q.Length() >= kMinShapeSize))
        return 0;
    if (IsStar() && nearest % 2 == 1) {
        // The inner vertex moves along its ray: the ratio takes the part of p along it.
        const double along = q.Dot(v) / len;
        if (!(along >= kMinShapeSize))
            return 0;
        m_dInnerRatio = GetInnerRatio() * along / len;
        return 1;
    }
    const double f = q.Length() / len;
    const double half_w = 0.5 * std::fabs(m_ptMax.x - m_ptMin.x) * f;
    const double half_h = 0.5 * std::fabs(m_ptMax.y - m_ptMin.y) * f;
    m_ptMin = c - Pt2d(half_w, half_h);
    m_ptMax = c + Pt2d(half_w, half_h);
    const double turn = GetVectAng_2D(v, q);
    if (std::fabs(turn) > 1e-12) {
        CMatrix2d r;
        r.Rotate(c.x, c.y, turn);
        KeepPending(m_bUseMatrix ? r * m_matrix : r);
    }
    return 1;
}

int CEntPolygon2d::ReCalcCurve()
{
    if (!std::isfinite(m_ptMin.x) || !std::isfinite(m_ptMin.y) || !std::isfinite(m_ptMax.x) ||
        !std::isfinite(m_ptMax.y))
        return 0;
    m_nEdgeNum = std::clamp(m_nEdgeNum, MIN_EDGES, MAX_EDGES);
    std::vector<Pt2d> pts = LocalVertices();
    pts.push_back(pts.front());
    CSectChain chain;
    chain.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    return SetOutline(chain, 1);
}

void CEntPolygon2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = GetTotalMatrix(m);
    // The outline is symmetric left to right but not top to bottom, so only an upward Y fits
    // into the rectangle.
    if (!IsAxisAligned(total) || !(total.m[1][1] > 0.0)) {
        KeepPending(total);
        return;
    }
    TransformBox(total, m_ptMin, m_ptMax);
    ClearPending();
}

int CEntPolygon2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptMin);
    w.WritePt(m_ptMax);
    w.WriteI32(m_nFlag);
    w.WriteI32(m_nEdgeNum);
    WriteShapeMatrix(w);
    w.WriteDouble(m_dInnerRatio);
    return 1;
}

int CEntPolygon2d::ReadOwn(CRecordReader& r)
{
    CEntPolygon2d t;
    qint32 flag, edges;
    if (!r.ReadPt(t.m_ptMin) || !r.ReadPt(t.m_ptMax) || !r.ReadI32(flag) || !r.ReadI32(edges) ||
        !t.ReadShapeMatrix(r))
        return 0;
    if (!r.IsAtEnd() && !r.ReadDouble(t.m_dInnerRatio))
        return 0;
    t.m_nFlag = flag;
    t.m_nEdgeNum = std::clamp(int(edges), MIN_EDGES, MAX_EDGES);
    if (!t.IsShapeValid())
        return 0;
    m_ptMin = t.m_ptMin;
    m_ptMax = t.m_ptMax;
    m_nFlag = t.m_nFlag;
    m_nEdgeNum = t.m_nEdgeNum;
    m_dInnerRatio = t.m_dInnerRatio;
    TakeShapeFrom(t);
    return 1;
}
