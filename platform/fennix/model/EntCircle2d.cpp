#include "platform/fennix/model/EntCircle2d.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectCircle2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

REGISTER_ENTITY_KIND(CEntCircle2d, ENT_CIRCLE)

namespace {

// A rotation and uniform scale, with or without a mirror: circles stay circles.
bool IsSimilarity(const CMatrix2d& m, bool& mirror)
{
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double tol = 1e-9 * std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    if (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) {
        mirror = false;
        return true;
    }
    if (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol) {
        mirror = true;
        return true;
    }
    return false;
}

} // namespace

CEntCircle2d::CEntCircle2d(const Pt2d& centre, const Pt2d& onCircle)
    : m_ptCenter(centre), m_dRadius(centre.Distance(onCircle)), m_dStartAngle(onCircle.GetAngle(centre))
{
    ReCalcCurve();
}

int CEntCircle2d::ReCalcCurve()
{
    if (!std::isfinite(m_dStartAngle))
        return 0;
    CSectCircle2d* circle = new CSectCircle2d;
    if (!circle->Create(m_ptCenter, m_dRadius)) {
        delete circle;
        return 0;
    }
    const double turn = 2.0 * std::numbers::pi;
    circle->SetStartAngle(m_dStartAngle);
    circle->SetEndAngle(m_nDirection ? m_dStartAngle - turn : m_dStartAngle + turn);
    CSectChain chain;
    chain.AddSectToTail(circle);
    return SetOutline(chain, 1);
}

int CEntCircle2d::MoveLocalNode(const Pt2d& from, const Pt2d& to)
{
    (void)from;
    const double r = m_ptCenter.Distance(to);
    if (!(r >= kMinShapeSize))
        return 0;
    m_dRadius = r;
    return 1;
}

void CEntCircle2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = GetTotalMatrix(m);
    bool mirror = false;
    if (!IsSimilarity(total, mirror)) {
        KeepPending(total);
        return;
    }
    const Pt2d start = m_ptCenter + Pt2d(std::cos(m_dStartAngle), std::sin(m_dStartAngle)) * m_dRadius;
    m_ptCenter = m_ptCenter * total;
    m_dRadius = gb_ScaleLength(m_dRadius, std::sqrt(std::fabs(total.GetDet())));   // a change of unit's own factor
    if (m_dRadius > 0.0)
        m_dStartAngle = (start * total).GetAngle(m_ptCenter);
    if (mirror)
        m_nDirection = m_nDirection ? 0 : 1;
    ClearPending();
}

int CEntCircle2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptCenter);
    w.WriteDouble(m_dRadius);
    w.WriteDouble(m_dStartAngle);
    w.WriteI32(m_nDirection);
    WriteShapeMatrix(w);
    return 1;
}

int CEntCircle2d::ReadOwn(CRecordReader& r)
{
    CEntCircle2d t;
    qint32 dir;
    if (!r.ReadPt(t.m_ptCenter) || !r.ReadDouble(t.m_dRadius) || !r.ReadDouble(t.m_dStartAngle) ||
        !r.ReadI32(dir) || !t.ReadShapeMatrix(r))
        return 0;
    t.m_nDirection = dir ? 1 : 0;
    if (!t.IsShapeValid())
        return 0;
    m_ptCenter = t.m_ptCenter;
    m_dRadius = t.m_dRadius;
    m_dStartAngle = t.m_dStartAngle;
    m_nDirection = t.m_nDirection;
    TakeShapeFrom(t);
    return 1;
}
