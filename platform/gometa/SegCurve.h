#pragma once

// Private to gometa: one segment of a section as a parametric curve on [0, 1], with the
// numerics every section kind shares (boxes, lengths, nearest points, crossings).

#include "platform/gometa/Box2d.h"

#include <vector>

struct SegCurve
{
    enum Kind { KPoint, KLine, KArc, KEllipse, KBezier };

    Kind kind = KPoint;
    // Point: p[0]. Line: p[0] -> p[1]. Arc: centre p[0], radius r, start angle a0, sweep sw.
    // Ellipse: centre p[0], axes p[1] (U) and p[2] (V): c + U cos th + V sin th, th = a0 + t sw.
    // Bezier: control points p[0..3].
    Pt2d p[4];
    double r = 0.0;
    double a0 = 0.0;
    double sw = 0.0;

    static SegCurve MakePoint(const Pt2d& a);
    static SegCurve MakeLine(const Pt2d& a, const Pt2d& b);
    static SegCurve MakeArc(const Pt2d& c, double radius, double start, double sweep);
    static SegCurve MakeEllipse(const Pt2d& c, const Pt2d& u, const Pt2d& v, double start, double sweep);
    static SegCurve MakeBezier(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3);

    Pt2d Point(double t) const;
    Pt2d Deriv(double t) const;
    Pt2d Deriv2(double t) const;
    // Exact box of the part between t0 and t1.
    Box2d Box(double t0 = 0.0, double t1 = 1.0) const;
    // Arc length between t0 and t1 (t0 <= t1).
    double Length(double t0 = 0.0, double t1 = 1.0) const;
    // The parameter at arc length s from the start; s is clamped to [0, Length()].
    double ParamAtLength(double s) const;
    // Nearest point of the curve to q.
    void Near(const Pt2d& q, double& t, Pt2d& nearPt, double& dist) const;
    // The part between t0 and t1, as a curve of the same kind.
    SegCurve Sub(double t0, double t1) const;
    // Appends points after the start so that the chords stay within tol of the curve.
    void Flatten(double tol, std::vector<Pt2d>& out) const;
};

struct SegHit
{
    double t;   // on the first curve
    double u;   // on the second curve
    Pt2d pt;
};

// All crossings and touching points of two segments. Overlapping stretches are reported by
// their end points. Hits are sorted by t.
int SegCurveCross(const SegCurve& a, const SegCurve& b, std::vector<SegHit>& hits);
// Crossings of a cubic segment with itself (a loop): t < u.
int SegCurveSelfCross(const SegCurve& a, std::vector<SegHit>& hits);
// Line segment crossing: 0 none, 1 one point, 2 collinear overlap (its first point given).
int SegLineLine(const Pt2d& a0, const Pt2d& a1, const Pt2d& b0, const Pt2d& b1, double& t, double& u, Pt2d& pt);

// De Casteljau halves of the cubic p at t; left and right must not overlap p.
void BezSplit(const Pt2d* p, double t, Pt2d* left, Pt2d* right);

// Normalises an angle into [0, 2 pi).
double AngleNorm(double a);
