#pragma once

// Cubic B-spline through data points: global interpolation with chord-length knots and end
// tangents taken from the data, evaluated with the de Boor scheme. With n + 1 data points the
// spline has n + 3 control points (m_nLast = n + 2) and n + 7 knots, clamped at 0 and 1.
// Every operation that cannot build a curve (fewer points than it needs, all points in one
// place, a result that is not finite) returns 0 and leaves the spline empty.

#include "platform/gometa/Pt2d.h"

#include <vector>

// One row a * P(r) + b * P(r + 1) + c * P(r + 2) = right side of a tridiagonal system.
struct TriRow
{
    double a = 0.0;
    double b = 1.0;
    double c = 0.0;
};

// Solves rows 0 .. last in place: the right sides become the unknowns (both coordinates at
// once). The rows are changed on the way (forward elimination without pivoting).
void SolveTridiagonal(TriRow* rows, Pt2d* rights, int last);

class CBSpline
{
public:
    CBSpline() = default;
    // count control points and count + 4 knots, copied.
    CBSpline(const Pt2d* points, const double* knots, int count);

    void Clear();
    bool IsValid() const { return !m_knots.empty() && !m_points.empty() && m_nLast > 0; }

    // Through count (at least 2) data points, end tangents from the data.
    int Interpolate(const Pt2d* q, int count);
    // The same with the given end tangents d[0] (start) and d[1] (end).
    int InterpolateWithTangents(const Pt2d* q, int count, const Pt2d d[2]);
    // A closed form: both tangents from the points around the first.
    int InterpolateClosed(const Pt2d* q, int count);
    // Uniform knots through q[0 .. n]; returns n + 6, 0 on failure.
    int InterpolateUniform(const Pt2d* q, int n);
    // End tangents from the first three and the last three points; each stays as it was where
    // two points coincide or the chords are too unequal.
    static void EndTangents(const Pt2d* q, int n, Pt2d d[2]);
    static void ClosedTangent(const Pt2d* q, int m, Pt2d d[2]);

    // The point at parameter u in knot span k (3 <= k <= m_nLast).
    Pt2d Evaluate(double u, int k) const;
    // Twenty points per non-empty span, then the end of the curve, at most maxCount in all.
    std::vector<Pt2d> Sample(int maxCount) const;
    // Number of runs of (nearly) equal knots from index 4 on.
    int CountSpans() const;
    // Inserts knot u into span k; 0 when k is not a span of the curve.
    int InsertKnot(int k, double u);

    int GetLast() const { return m_nLast; }
    const std::vector<double>& GetKnots() const { return m_knots; }
    const std::vector<Pt2d>& GetPoints() const { return m_points; }

private:
    int InterpolateImpl(const Pt2d* q, int count, const Pt2d* given);

    int m_nLast = 0;
    std::vector<double> m_knots;
    std::vector<Pt2d> m_points;
};
