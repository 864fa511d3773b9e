#pragma once

#include "platform/gometa/Box2d.h"

#include <vector>

// One cubic Bezier segment P[0] .. P[3], parameter t from 0 to 1.
class CBezier
{
public:
    Pt2d P[4];

    CBezier() = default;
    CBezier(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3) { Set(p0, p1, p2, p3); }
    explicit CBezier(const Pt2d* pts) { Set(pts); }

    void Set(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3);
    void Set(const Pt2d* pts);

    Pt2d GetPoint(double t) const;
    // Derivative with respect to t.
    Pt2d GetTangent(double t) const;
    // De Casteljau halves at t. 0 when t is not within [0, 1]; both halves are then this curve.
    int SplitToTwo(double t, CBezier& left, CBezier& right) const;
    // Arc length (adaptive Gauss-Legendre).
    double GetLength() const;
    // Parameter at arc length len from the start; 0 when len lies outside [0, length].
    int GetLenParam(double len, double& t) const;
    // True box of the curve (its extremes, not the control points).
    Box2d GetBox() const;
    // Length of the control polygon: 0 only when all four points coincide.
    double GetContexBoxLength() const;
    // Nearest point of the curve to p.
    void GetNearPt(const Pt2d& p, double& t, Pt2d& nearPt, double& dist) const;
    // Crossings with another cubic: parameters on this curve and on the other, and the
    // points, sorted along this curve. Touching points count; an overlapping stretch is given
    // by its ends. Returns the number found.
    int GetInt_Bezier(const CBezier& other, std::vector<double>& tThis, std::vector<double>& tOther,
                      std::vector<Pt2d>& pts) const;
    // Moves the curve point at t from f to g by changing P[1] and P[2] only. Returns 0 and
    // leaves the curve alone when the move is below 0.001 on both axes or a handle would
    // move by more than 20000 on either axis (either sign).
    int DragPoint(double t, const Pt2d& f, const Pt2d& g);
};
