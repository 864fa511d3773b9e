#include "platform/gometa/Matrix2d.h"

#include "platform/gometa/UnitScale.h"

#include <cmath>

CMatrix2d CMatrix2d::Identity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j) ? 1.0 : 0.0;
    return *this;
}

CMatrix2d CMatrix2d::Move(double dx, double dy)
{
    Identity();
    m[2][0] = dx;
    m[2][1] = dy;
    return *this;
}

CMatrix2d CMatrix2d::Scale(double cx, double cy, double sx, double sy)
{
    Identity();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][0] = cx * (1.0 - sx);
    m[2][1] = cy * (1.0 - sy);
    return *this;
}

CMatrix2d CMatrix2d::Rotate(double cx, double cy, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Identity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    m[2][0] = cx - cx * c + cy * s;
    m[2][1] = cy - cx * s - cy * c;
    return *this;
}

CMatrix2d CMatrix2d::Mirror(double x1, double y1, double x2, double y2)
{
    Identity();
    Pt2d u(x2 - x1, y2 - y1);
    if (!u.Normalize())
        return *this;
    const double a = u.x * u.x - u.y * u.y, b = 2.0 * u.x * u.y;
    m[0][0] = a;
    m[0][1] = b;
    m[1][0] = b;
    m[1][1] = -a;
    m[2][0] = x1 - (x1 * m[0][0] + y1 * m[1][0]);
    m[2][1] = y1 - (x1 * m[0][1] + y1 * m[1][1]);
    return *this;
}

CMatrix2d CMatrix2d::ShearX(double px, double py, double angle)
{
    (void)px;
    const double t = std::tan(angle);
    Identity();
    m[1][0] = t;
    m[2][0] = -py * t;
    return *this;
}

CMatrix2d CMatrix2d::ShearY(double px, double py, double angle)
{
    (void)py;
    const double t = std::tan(angle);
    Identity();
    m[0][1] = t;
    m[2][1] = -px * t;
    return *this;
}

namespace {

// The factor when m is nothing but the scale of a change of unit about the origin, else 0. Its
// products are kept as the unit's other lengths are (gb_ScaleLength), so that a document goes
// there and back as exactly as its settings do.
double UnitScaleOf(const CMatrix2d& m)
{
    const double f = m.m[0][0];
    if (f != GB_MM_PER_INCH && f != 1.0 / GB_MM_PER_INCH)
        return 0.0;
    return m.m[1][1] == f && m.m[0][1] == 0.0 && m.m[1][0] == 0.0 && m.m[2][0] == 0.0 && m.m[2][1] == 0.0
                   && m.m[0][2] == 0.0 && m.m[1][2] == 0.0 && m.m[2][2] == 1.0
               ? f
               : 0.0;
}

} // namespace

CMatrix2d CMatrix2d::operator*(const CMatrix2d& s) const
{
    if (const double f = UnitScaleOf(s)) {
        CMatrix2d r = *this;
        for (auto& row : r.m)
            for (int j = 0; j < 2; ++j)
                row[j] = gb_ScaleLength(row[j], f);
        return r;
    }
    if (const double f = UnitScaleOf(*this)) {
        CMatrix2d r = s;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                r.m[i][j] = gb_ScaleLength(r.m[i][j], f);
        return r;
    }
    CMatrix2d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
                v += m[i][k] * s.m[k][j];
            r.m[i][j] = v;
        }
    return r;
}

int CMatrix2d::GetInverse(CMatrix2d& inv) const
{
    inv.Identity();
    const double det = GetDet();
    const double scale = std::fabs(m[0][0]) + std::fabs(m[0][1]) + std::fabs(m[1][0]) + std::fabs(m[1][1]);
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-14 * scale * scale) || !(scale > 0.0))
        return 0;
    const double a = m[1][1] / det, b = -m[0][1] / det, c = -m[1][0] / det, d = m[0][0] / det;
    inv.m[0][0] = a;
    inv.m[0][1] = b;
    inv.m[1][0] = c;
    inv.m[1][1] = d;
    inv.m[2][0] = -(m[2][0] * a + m[2][1] * c);
    inv.m[2][1] = -(m[2][0] * b + m[2][1] * d);
    return 1;
}

CMatrix2d CMatrix2d::GetInverse() const
{
    CMatrix2d inv;
    GetInverse(inv);
    return inv;
}

bool CMatrix2d::IsIdentity() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != ((i == j) ? 1.0 : 0.0))
                return false;
    return true;
}

Pt2d CMatrix2d::TransformPt(const Pt2d& p) const
{
    if (const double f = UnitScaleOf(*this))
        return Pt2d(gb_ScaleLength(p.x, f), gb_ScaleLength(p.y, f));
    return Pt2d(p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]);
}

Pt2d CMatrix2d::TransformVec(const Pt2d& v) const
{
    if (const double f = UnitScaleOf(*this))
        return Pt2d(gb_ScaleLength(v.x, f), gb_ScaleLength(v.y, f));
    return Pt2d(v.x * m[0][0] + v.y * m[1][0], v.x * m[0][1] + v.y * m[1][1]);
}
