#include "platform/gometa/Pt2d.h"
#include "platform/gometa/Matrix2d.h"

#include <cmath>

Pt2d Pt2d::operator/(double s) const
{
    if (!(std::fabs(s) > 1e-300))
        return *this;
    return Pt2d(x / s, y / s);
}

Pt2d Pt2d::operator*(const CMatrix2d& m) const
{
    return m.TransformPt(*this);
}

Pt2d& Pt2d::operator*=(const CMatrix2d& m)
{
    *this = m.TransformPt(*this);
    return *this;
}

double Pt2d::Length() const
{
    return std::hypot(x, y);
}

double Pt2d::Distance(const Pt2d& p) const
{
    return std::hypot(x - p.x, y - p.y);
}

double Pt2d::FabsDist(const Pt2d& p) const
{
    return std::fabs(x - p.x) + std::fabs(y - p.y);
}

int Pt2d::Normalize()
{
    const double len = Length();
    if (!(len > 1e-300) || !std::isfinite(len))
        return 0;
    x /= len;
    y /= len;
    return 1;
}

double Pt2d::GetAngle() const
{
    if (x == 0.0 && y == 0.0)
        return 0.0;
    return std::atan2(y, x);
}

double Pt2d::GetAngle(const Pt2d& centre) const
{
    return (*this - centre).GetAngle();
}

void Pt2d::Rotate(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
}

void Pt2d::Rotate(const Pt2d& centre, double angle)
{
    Pt2d v = *this - centre;
    v.Rotate(angle);
    *this = centre + v;
}

double GetVectAng_2D(const Pt2d& v1, const Pt2d& v2)
{
    const double c = v1.Cross(v2), d = v1.Dot(v2);
    if (c == 0.0 && d == 0.0)
        return 0.0;
    return std::atan2(c, d);
}

void VectorRotate_2D(double vec[2], double angle)
{
    Pt2d v(vec[0], vec[1]);
    v.Rotate(angle);
    vec[0] = v.x;
    vec[1] = v.y;
}
