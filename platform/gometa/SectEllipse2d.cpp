#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SegCurve.h"

#include <cmath>

CSectEllipse2d::CSectEllipse2d(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double startParam, double endParam)
    : m_centre(centre), m_u(u), m_v(v), m_startParam(startParam), m_endParam(endParam)
{
    ResizeFlags();
}

Pt2d CSectEllipse2d::GetNode(int) const
{
    return m_centre + m_u * std::cos(m_startParam) + m_v * std::sin(m_startParam);
}

CSectObject* CSectEllipse2d::GetSelfCopy() const
{
    CSectEllipse2d* c = new CSectEllipse2d(m_centre, m_u, m_v, m_startParam, m_endParam);
    c->m_flags = m_flags;
    return c;
}

void CSectEllipse2d::Reverse()
{
    std::swap(m_startParam, m_endParam);
}

int CSectEllipse2d::Transform(const CMatrix2d& m)
{
    m_centre = m.TransformPt(m_centre);
    m_u = m.TransformVec(m_u);
    m_v = m.TransformVec(m_v);
    return 1;
}

int CSectEllipse2d::GetSegCurve(int seg, SegCurve& c) const
{
    if (seg != 0)
        return 0;
    c = SegCurve::MakeEllipse(m_centre, m_u, m_v, m_startParam, m_endParam - m_startParam);
    return 1;
}

int CSectEllipse2d::Create(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double startParam, double endParam)
{
    const double sweep = endParam - startParam;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(u.x) || !std::isfinite(u.y)
        || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(sweep))
        return 0;
    if (!(std::fabs(u.Cross(v)) > 1e-12 * (u.Dot(u) + v.Dot(v))) || !(std::fabs(sweep) > 1e-15)
        || std::fabs(sweep) > GM_MAX_SWEEP)
        return 0;
    m_centre = centre;
    m_u = u;
    m_v = v;
    m_startParam = startParam;
    m_endParam = endParam;
    return 1;
}

int CSectEllipse2d::Create(const Pt2d& centre, double rx, double ry, double rotation, double startParam, double endParam)
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    return Create(centre, Pt2d(rx * c, rx * s), Pt2d(-ry * s, ry * c), startParam, endParam);
}

CSectBezier2d* CSectEllipse2d::ConvertToBezier() const
{
    return gb_EllipticToBezier(m_centre, m_u, m_v, m_startParam, m_endParam, GetNodeFlag(0), 0);
}

CSectObject* CSectEllipse2d::SubCopy(double p0, double p1) const
{
    const double sweep = m_endParam - m_startParam;
    CSectEllipse2d* c = new CSectEllipse2d(m_centre, m_u, m_v, m_startParam + p0 * sweep, m_startParam + p1 * sweep);
    c->SetNodeFlag(0, FlagAtPos(p0));
    return c;
}
