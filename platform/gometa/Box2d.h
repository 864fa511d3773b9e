#pragma once

#include "platform/gometa/Pt2d.h"

// Axis-parallel box: x1, y1 the minimum corner, x2, y2 the maximum corner.
// A default box is empty (x1 > x2); the union with an empty box is the other box.
class Box2d
{
public:
    double x1, y1, x2, y2;

    Box2d() { EmptyBox(); }
    // The bounds as given; Adjust orders them.
    Box2d(double minX, double minY, double maxX, double maxY) : x1(minX), y1(minY), x2(maxX), y2(maxY) {}
    // The box spanned by two corners, in any order.
    Box2d(const Pt2d& a, const Pt2d& b);

    void EmptyBox();
    void SetBox(double minX, double minY, double maxX, double maxY);
    bool IsEmpty() const { return x1 > x2 || y1 > y2; }
    // Orders the corners, so a box set from any two points becomes proper.
    void Adjust();

    double Width() const { return IsEmpty() ? 0.0 : x2 - x1; }
    double Height() const { return IsEmpty() ? 0.0 : y2 - y1; }
    Pt2d GetCenterPt() const;
    Pt2d GetMinPt() const { return Pt2d(x1, y1); }
    Pt2d GetMaxPt() const { return Pt2d(x2, y2); }

    Box2d& operator+=(const Box2d& b);   // union
    Box2d& operator+=(const Pt2d& p);    // grows to hold the point
    Box2d operator+(const Box2d& b) const { Box2d r(*this); r += b; return r; }

    void Move(const Pt2d& d);
    void Move(double dx, double dy) { Move(Pt2d(dx, dy)); }

    // The given box lies inside this one (bounds included); false when either is empty.
    bool IsInclude(const Box2d& b) const;
    // The point lies inside the box grown by tol on every side.
    bool IsContains(double x, double y, double tol = 0.0) const;
    bool IsContains(const Pt2d& p, double tol = 0.0) const { return IsContains(p.x, p.y, tol); }
    // The boxes overlap, each grown by tol.
    bool IsIntersect(const Box2d& b, double tol = 0.0) const;
};
