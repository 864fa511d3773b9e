#include "platform/fennix/EntPolygon2d.h"

#include "platform/fennix/EntityFactory.h"
#include "platform/fennix/RecordReader.h"
#include "platform/fennix/RecordWriter.h"
#include "platform/gometa/SectLine2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

REGISTER_ENTITY_KIND(CEntPolygon2d, ENT_POLYGON)

namespace {

// Coordinates beyond this are a broken transformation, not a drawing.
constexpr double MAX_COORD = 1e12;
// Largest factor of a matrix's linear part (a shear of about 89.99999994 degrees).
constexpr double MAX_FACTOR = 1e9;

bool IsMatrixSane(const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            if (!std::isfinite(m.m[r][c]) || std::fabs(m.m[r][c]) > (r < 2 ? MAX_FACTOR : MAX_COORD))
                return false;
    const double det = m.GetDet();
    return std::isfinite(det) && std::fabs(det) > 1e-300;
}

bool IsBoxSane(const Box2d& b)
{
    return !b.IsEmpty() && std::fabs(b.x1) <= MAX_COORD && std::fabs(b.x2) <= MAX_COORD &&
           std::fabs(b.y1) <= MAX_COORD && std::fabs(b.y2) <= MAX_COORD;
}

// Only a move and a scale along the axes (mirrors included).
bool IsAxisAligned(const CMatrix2d& m)
{
    const double s = std::max(std::fabs(m.m[0][0]), std::fabs(m.m[1][1]));
    return std::fabs(m.m[0][1]) <= 1e-12 * s && std::fabs(m.m[1][0]) <= 1e-12 * s;
}

void WriteMatrix(CRecordWriter& w, const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            w.WriteDouble(m.m[r][c]);
}

int ReadMatrix(CRecordReader& r, CMatrix2d& m)
{
    CMatrix2d t;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            if (!r.ReadDouble(t.m[i][c]))
                return 0;
    m = t;
    return 1;
}

} // namespace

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

int CEntPolygon2d::ReCalcCurve()
{
    if (!std::isfinite(m_ptMin.x) || !std::isfinite(m_ptMin.y) || !std::isfinite(m_ptMax.x) ||
        !std::isfinite(m_ptMax.y))
        return 0;
    m_nEdgeNum = std::clamp(m_nEdgeNum, MIN_EDGES, MAX_EDGES);
    const int n = m_nEdgeNum;
    const Pt2d c = (m_ptMin + m_ptMax) * 0.5;
    const double rx = 0.5 * std::fabs(m_ptMax.x - m_ptMin.x);
    const double ry = 0.5 * std::fabs(m_ptMax.y - m_ptMin.y);
    const double step = 2.0 * std::numbers::pi / n;
    const double inner = GetStarRatio(n);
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
    pts.push_back(pts.front());
    CSectChain chain;
    chain.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    if (m_bUseMatrix)
        chain.Transform(m_matrix, TRANS_GENERAL);
    chain.SetCloseFlag(1);
    chain.UpdateBox();
    m_chain = chain;
    UpdateBox(UPDATEBOX_SELF);
    return 1;
}

void CEntPolygon2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = m_bUseMatrix ? m_matrix * m : m;
    // The outline is symmetric left to right but not top to bottom, so only an upward Y fits
    // into the rectangle.
    if (!IsAxisAligned(total) || !(total.m[1][1] > 0.0)) {
        m_matrix = total;
        m_bUseMatrix = 1;
        return;
    }
    const Pt2d a = m_ptMin * total, b = m_ptMax * total;
    m_ptMin.Set(std::min(a.x, b.x), std::min(a.y, b.y));
    m_ptMax.Set(std::max(a.x, b.x), std::max(a.y, b.y));
    m_matrix.Identity();
    m_bUseMatrix = 0;
}

int CEntPolygon2d::Transform(const CMatrix2d& m, int kind)
{
    if (!IsMatrixSane(m))
        return 0;
    CEntPolygon2d trial(*this);
    trial.ApplyMatrix(m);
    if ((trial.m_bUseMatrix && !IsMatrixSane(trial.m_matrix)) || !trial.ReCalcCurve() ||
        !IsBoxSane(trial.m_chain.GetBox()))
        return 0;
    *this = trial;
    return CEntity::Transform(m, kind);
}

int CEntPolygon2d::MoveNode(const NodePosParam& node, const Pt2d& p)
{
    (void)node;
    (void)p;
    return 0;
}

int CEntPolygon2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptMin);
    w.WritePt(m_ptMax);
    w.WriteI32(m_nFlag);
    w.WriteI32(m_nEdgeNum);
    WriteMatrix(w, m_matrix);
    w.WriteI32(m_bUseMatrix);
    return 1;
}

int CEntPolygon2d::ReadOwn(CRecordReader& r)
{
    CEntPolygon2d t;
    qint32 flag, edges, use;
    if (!r.ReadPt(t.m_ptMin) || !r.ReadPt(t.m_ptMax) || !r.ReadI32(flag) || !r.ReadI32(edges) ||
        !ReadMatrix(r, t.m_matrix) || !r.ReadI32(use))
        return 0;
    t.m_nFlag = flag;
    t.m_nEdgeNum = std::clamp(int(edges), MIN_EDGES, MAX_EDGES);
    t.m_bUseMatrix = use ? 1 : 0;
    if (t.m_bUseMatrix && !IsMatrixSane(t.m_matrix))
        return 0;
    if (!t.ReCalcCurve() || !IsBoxSane(t.m_chain.GetBox()))
        return 0;
    m_ptMin = t.m_ptMin;
    m_ptMax = t.m_ptMax;
    m_nFlag = t.m_nFlag;
    m_nEdgeNum = t.m_nEdgeNum;
    m_matrix = t.m_matrix;
    m_bUseMatrix = t.m_bUseMatrix;
    m_chain = t.m_chain;
    return 1;
}
