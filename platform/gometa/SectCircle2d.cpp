#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SegCurve.h"

#include <cmath>

CSectCircle2d::CSectCircle2d(const Pt2d& centre, double radius) : m_centre(centre), m_radius(radius)
{
    ResizeFlags();
}

Pt2d CSectCircle2d::GetNode(int) const
{
    return Pt2d(m_centre.x + m_radius * std::cos(m_startAngle), m_centre.y + m_radius * std::sin(m_startAngle));
}

CSectObject* CSectCircle2d::GetSelfCopy() const
{
    CSectCircle2d* c = new CSectCircle2d(m_centre, m_radius);
    c->m_startAngle = m_startAngle;
    c->m_endAngle = m_endAngle;
    c->m_flags = m_flags;
    return c;
}

void CSectCircle2d::Reverse()
{
    m_endAngle = m_startAngle - (m_endAngle - m_startAngle);
}

int CSectCircle2d::Transform(const CMatrix2d& m)
{
    return gb_TransformCircular(m, m_centre, m_radius, m_startAngle, m_endAngle);
}

int CSectCircle2d::GetSegCurve(int seg, SegCurve& c) const
{
    if (seg != 0)
        return 0;
    c = SegCurve::MakeArc(m_centre, m_radius, m_startAngle, m_endAngle - m_startAngle);
    return 1;
}

int CSectCircle2d::Create(const Pt2d& centre, double radius)
{
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) || !(radius > 0.0))
        return 0;
    m_centre = centre;
    m_radius = radius;
    m_startAngle = 0.0;
    m_endAngle = 6.283185307179586;
    return 1;
}

CSectBezier2d* CSectCircle2d::ConvertToBezier() const
{
    const Pt2d u(m_radius, 0.0), v(0.0, m_radius);
    return gb_EllipticToBezier(m_centre, u, v, m_startAngle, m_endAngle, GetNodeFlag(0), GetNodeFlag(0));
}

CSectEllipse2d* CSectCircle2d::ConvertToEllipse() const
{
    CSectEllipse2d* e = new CSectEllipse2d(m_centre, Pt2d(m_radius, 0.0), Pt2d(0.0, m_radius), m_startAngle, m_endAngle);
    e->SetNodeFlag(0, GetNodeFlag(0));
    return e;
}

CSectObject* CSectCircle2d::SubCopy(double p0, double p1) const
{
    if (p0 <= 0.0 && p1 >= 1.0)
        return GetSelfCopy();
    const double sweep = m_endAngle - m_startAngle;
    CSectArc2d* c = new CSectArc2d(m_centre, m_radius, m_startAngle + p0 * sweep, m_startAngle + p1 * sweep);
    c->SetNodeFlag(0, FlagAtPos(p0));
    // The circle's one node is both its start and its end.
    c->SetNodeFlag(1, FlagAtPos(p1 >= 1.0 - 1e-12 ? 0.0 : p1));
    return c;
}
