#include "platform/gometa/Box2d.h"

#include <algorithm>
#include <limits>

namespace {
const double kBig = std::numeric_limits<double>::max();
}

Box2d::Box2d(const Pt2d& a, const Pt2d& b)
    : x1(std::min(a.x, b.x)), y1(std::min(a.y, b.y)), x2(std::max(a.x, b.x)), y2(std::max(a.y, b.y))
{
}

void Box2d::EmptyBox()
{
    x1 = y1 = kBig;
    x2 = y2 = -kBig;
}

void Box2d::SetBox(double minX, double minY, double maxX, double maxY)
{
    x1 = minX;
    y1 = minY;
    x2 = maxX;
    y2 = maxY;
}

void Box2d::Adjust()
{
    if (x1 == kBig && x2 == -kBig)
        return;   // leave an empty box empty
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}

Pt2d Box2d::GetCenterPt() const
{
    if (IsEmpty())
        return Pt2d();
    return Pt2d(x1 + (x2 - x1) * 0.5, y1 + (y2 - y1) * 0.5);
}

Box2d& Box2d::operator+=(const Box2d& b)
{
    if (b.IsEmpty())
        return *this;
    if (IsEmpty()) {
        *this = b;
        return *this;
    }
    x1 = std::min(x1, b.x1);
    y1 = std::min(y1, b.y1);
    x2 = std::max(x2, b.x2);
    y2 = std::max(y2, b.y2);
    return *this;
}

Box2d& Box2d::operator+=(const Pt2d& p)
{
    if (IsEmpty()) {
        x1 = x2 = p.x;
        y1 = y2 = p.y;
        return *this;
    }
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
    return *this;
}

void Box2d::Move(const Pt2d& d)
{
    if (IsEmpty())
        return;
    x1 += d.x;
    x2 += d.x;
    y1 += d.y;
    y2 += d.y;
}

bool Box2d::IsInclude(const Box2d& b) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    return b.x1 >= x1 && b.x2 <= x2 && b.y1 >= y1 && b.y2 <= y2;
}

bool Box2d::IsContains(double x, double y, double tol) const
{
    if (IsEmpty())
        return false;
    return x >= x1 - tol && x <= x2 + tol && y >= y1 - tol && y <= y2 + tol;
}

bool Box2d::IsIntersect(const Box2d& b, double tol) const
{
    if (IsEmpty() || b.IsEmpty())
        return false;
    return b.x1 <= x2 + tol && b.x2 >= x1 - tol && b.y1 <= y2 + tol && b.y2 >= y1 - tol;
}
