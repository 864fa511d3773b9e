#pragma once

#include "platform/gometa/Pt2d.h"

// 2-D affine transformation for row vectors: p' = p * M, so in a product M * S the left
// factor M acts first. Layout (nine doubles, row by row):
//   | m[0][0] m[0][1] 0 |     x' = x*m[0][0] + y*m[1][0] + m[2][0]
//   | m[1][0] m[1][1] 0 |     y' = x*m[0][1] + y*m[1][1] + m[2][1]
//   | m[2][0] m[2][1] 1 |
// Angles are radians, positive counter-clockwise with Y up. Each builder (Move, Scale, ...)
// turns this matrix into that transformation, replacing what it held, and returns a copy.
class CMatrix2d
{
public:
    double m[3][3];

    CMatrix2d() { Identity(); }

    CMatrix2d Identity();
    CMatrix2d Move(double dx, double dy);
    CMatrix2d Scale(double cx, double cy, double sx, double sy);
    CMatrix2d Rotate(double cx, double cy, double angle);
    // Reflection in the line through (x1, y1) and (x2, y2); the identity when the points coincide.
    CMatrix2d Mirror(double x1, double y1, double x2, double y2);
    // X += (Y - py) * tan(angle).
    CMatrix2d ShearX(double px, double py, double angle);
    // Y += (X - px) * tan(angle).
    CMatrix2d ShearY(double px, double py, double angle);

    CMatrix2d operator*(const CMatrix2d& s) const;
    CMatrix2d& operator*=(const CMatrix2d& s) { *this = *this * s; return *this; }

    // The inverse; the identity when the matrix cannot be inverted.
    CMatrix2d GetInverse() const;
    // 0 (and inv = identity) when the matrix cannot be inverted.
    int GetInverse(CMatrix2d& inv) const;

    double GetDet() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }
    bool IsIdentity() const;

    Pt2d TransformPt(const Pt2d& p) const;
    // Transforms a direction: the linear part only.
    Pt2d TransformVec(const Pt2d& v) const;
};
