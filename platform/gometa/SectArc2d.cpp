#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/UnitScale.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SegCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const double kPi = std::numbers::pi;
const double kTwoPi = 2.0 * kPi;

bool Finite(const Pt2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

CSectBezier2d* gb_EllipticToBezier(const Pt2d& c, const Pt2d& u, const Pt2d& v, double th0, double th1,
                                   unsigned char startFlag, unsigned char endFlag)
{
    const double sweep = th1 - th0;
    int n = int(std::ceil(std::fabs(sweep) / (kPi / 4.0) - 1e-9));
    if (n < 1)
        n = 1;
    if (n > 4096)
        n = 4096;
    const double phi = sweep / n;
    const double k = 4.0 / 3.0 * std::tan(phi / 4.0);
    std::vector<Pt2d> pts;
    pts.reserve(size_t(3 * n + 1));
    auto at = [&](double th) { return c + u * std::cos(th) + v * std::sin(th); };
    auto der = [&](double th) { return v * std::cos(th) - u * std::sin(th); };
    pts.push_back(at(th0));
    for (int i = 0; i < n; ++i) {
        const double a = th0 + phi * i, b = (i == n - 1) ? th1 : th0 + phi * (i + 1);
        const Pt2d p0 = pts.back(), p3 = at(b);
        pts.push_back(p0 + der(a) * k);
        pts.push_back(p3 - der(b) * k);
        pts.push_back(p3);
    }
    CSectBezier2d* bez = new CSectBezier2d(int(pts.size()), pts.data());
    bez->SetNodeFlag(0, startFlag);
    bez->SetNodeFlag(n, endFlag);
    return bez;
}

int gb_TransformCircular(const CMatrix2d& m, Pt2d& centre, double& radius, double& startAngle, double& endAngle)
{
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double n1 = a * a + b * b, n2 = c * c + d * d;
    const double det = a * d - b * c;
    if (!(std::fabs(det) > 1e-300) || std::fabs(n1 - n2) > 1e-9 * (n1 + n2) || std::fabs(a * c + b * d) > 1e-9 * (n1 + n2))
        return 0;
    const double s = std::sqrt(std::fabs(det));
    const Pt2d start(centre.x + radius * std::cos(startAngle), centre.y + radius * std::sin(startAngle));
    const Pt2d nc = m.TransformPt(centre), ns = m.TransformPt(start);
    const double sweep = (endAngle - startAngle) * (det < 0.0 ? -1.0 : 1.0);
    centre = nc;
    radius = gb_ScaleLength(radius, s);   // s is the factor itself for a change of unit
    startAngle = (ns - nc).GetAngle();
    endAngle = startAngle + sweep;
    return 1;
}

CSectArc2d::CSectArc2d(const Pt2d& centre, double radius, double startAngle, double endAngle)
    : m_centre(centre), m_radius(radius), m_startAngle(startAngle), m_endAngle(endAngle)
{
    ResizeFlags();
}

Pt2d CSectArc2d::GetNode(int k) const
{
    const double a = k <= 0 ? m_startAngle : m_endAngle;
    return Pt2d(m_centre.x + m_radius * std::cos(a), m_centre.y + m_radius * std::sin(a));
}

CSectObject* CSectArc2d::GetSelfCopy() const
{
    CSectArc2d* c = new CSectArc2d(m_centre, m_radius, m_startAngle, m_endAngle);
    c->m_flags = m_flags;
    return c;
}

void CSectArc2d::Reverse()
{
    std::swap(m_startAngle, m_endAngle);
    std::swap(m_flags[0], m_flags[1]);
}

int CSectArc2d::Transform(const CMatrix2d& m)
{
    return gb_TransformCircular(m, m_centre, m_radius, m_startAngle, m_endAngle);
}

int CSectArc2d::GetSegCurve(int seg, SegCurve& c) const
{
    if (seg != 0)
        return 0;
    c = SegCurve::MakeArc(m_centre, m_radius, m_startAngle, m_endAngle - m_startAngle);
    return 1;
}

int CSectArc2d::Create(const Pt2d& centre, double radius, double startAngle, double endAngle)
{
    const double sweep = endAngle - startAngle;
    if (!Finite(centre) || !std::isfinite(radius) || !(radius > 0.0) || !std::isfinite(sweep)
        || !(std::fabs(sweep) > 1e-15) || std::fabs(sweep) > GM_MAX_SWEEP)
        return 0;
    m_centre = centre;
    m_radius = radius;
    m_startAngle = startAngle;
    m_endAngle = endAngle;
    return 1;
}

int CSectArc2d::Create(double angle, const Pt2d& p1, const Pt2d& p2)
{
    if (!std::isfinite(angle) || !Finite(p1) || !Finite(p2))
        return 0;
    const double a = std::fabs(angle);
    if (!(a > 1e-12) || a >= kTwoPi - 1e-12)
        return 0;
    const Pt2d c = p2 - p1;
    const double len = c.Length();
    if (!(len > 1e-12 * (1.0 + p1.Length())))
        return 0;
    const Pt2d n(-c.y / len, c.x / len);
    const Pt2d centre = (p1 + p2) * 0.5 + n * ((len * 0.5) / std::tan(angle * 0.5));
    const double radius = (len * 0.5) / std::fabs(std::sin(angle * 0.5));
    if (!Finite(centre) || !std::isfinite(radius))
        return 0;
    const double start = (p1 - centre).GetAngle();
    return Create(centre, radius, start, start + angle);
}

int CSectArc2d::Create(const Pt2d& p1, const Pt2d& pm, const Pt2d& p2)
{
    if (!Finite(p1) || !Finite(pm) || !Finite(p2))
        return 0;
    const Pt2d b = pm - p1, c = p2 - p1;
    const double lb = b.Length(), lc = c.Length(), lbc = (p2 - pm).Length();
    const double size = std::max({lb, lc, lbc});
    const double tiny = 1e-12 * (size + p1.Length());
    if (!(lb > tiny) || !(lc > tiny) || !(lbc > tiny))
        return 0;
    const double cr = b.Cross(c);
    if (!(std::fabs(cr) > 1e-10 * lb * lc))
        return 0;
    const double d = 2.0 * cr;
    const double bb = b.Dot(b), cc = c.Dot(c);
    const Pt2d u((c.y * bb - b.y * cc) / d, (b.x * cc - c.x * bb) / d);
    const Pt2d centre = p1 + u;
    const double radius = u.Length();
    const double a0 = (p1 - centre).GetAngle(), a2 = (p2 - centre).GetAngle();
    const double sweep = cr > 0.0 ? AngleNorm(a2 - a0) : -AngleNorm(a0 - a2);
    return Create(centre, radius, a0, a0 + sweep);
}

int CSectArc2d::Create2(const Pt2d& start, const Pt2d& end, const Pt2d& dir)
{
    if (!Finite(start) || !Finite(end) || !Finite(dir))
        return 0;
    Pt2d u = dir;
    if (!u.Normalize())
        return 0;
    const Pt2d c = end - start;
    const double len = c.Length();
    if (!(len > 1e-12 * (1.0 + start.Length())))
        return 0;
    const Pt2d n(-u.y, u.x);
    const double nc = n.Dot(c);
    if (!(std::fabs(nc) > 1e-9 * len))
        return 0;
    const double s = len * len / (2.0 * nc);
    const Pt2d centre = start + n * s;
    const double a0 = (start - centre).GetAngle(), a2 = (end - centre).GetAngle();
    const double sweep = s > 0.0 ? AngleNorm(a2 - a0) : -AngleNorm(a0 - a2);
    return Create(centre, std::fabs(s), a0, a0 + sweep);
}

CSectBezier2d* CSectArc2d::ConvertToBezier() const
{
    const Pt2d u(m_radius, 0.0), v(0.0, m_radius);
    return gb_EllipticToBezier(m_centre, u, v, m_startAngle, m_endAngle, GetNodeFlag(0), GetNodeFlag(1));
}

CSectObject* CSectArc2d::SubCopy(double p0, double p1) const
{
    const double sweep = m_endAngle - m_startAngle;
    CSectArc2d* c = new CSectArc2d(m_centre, m_radius, m_startAngle + p0 * sweep, m_startAngle + p1 * sweep);
    c->SetNodeFlag(0, FlagAtPos(p0));
    c->SetNodeFlag(1, FlagAtPos(p1));
    return c;
}
