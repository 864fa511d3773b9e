#include "properties/BSpline.h"

#include <cmath>

namespace {

bool Finite(const Pt2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double Dist(const Pt2d& a, const Pt2d& b)
{
    return (b - a).Length();
}

// The two tests shared by the tangent rules: chords long enough and not too unequal; beta out.
bool Beta(double d1, double d2, double& beta)
{
    if (d1 < 1e-6 || d2 < 1e-6)
        return false;
    beta = d1 / (d1 + d2);
    return beta >= 0.0001 && beta <= 0.9999;
}

} // namespace

void SolveTridiagonal(TriRow* m, Pt2d* r, int last)
{
    for (int i = 1; i <= last; ++i) {
        m[i].a = -m[i].a / m[i - 1].b;
        m[i].b = m[i].a * m[i - 1].c + m[i].b;
        r[i] = r[i] + r[i - 1] * m[i].a;
    }
    r[last] = r[last] / m[last].b;
    for (int i = last - 1; i >= 0; --i)
        r[i] = (r[i] - r[i + 1] * m[i].c) / m[i].b;
}

CBSpline::CBSpline(const Pt2d* points, const double* knots, int count)
{
    if (!points || !knots || count < 1)
        return;
    m_points.assign(points, points + count);
    m_knots.assign(knots, knots + count + 4);
    m_nLast = count - 1;
}

void CBSpline::Clear()
{
    m_knots.clear();
    m_points.clear();
    m_nLast = 0;
}

void CBSpline::EndTangents(const Pt2d* q, int n, Pt2d d[2])
{
    if (n < 2)
        return;
    double beta = 0.0;
    if (Beta(Dist(q[0], q[1]), Dist(q[1], q[2]), beta)) {
        const Pt2d c = (q[1] - q[0]) / beta;
        const Pt2d f = (q[2] - q[1]) / (1.0 - beta);
        const Pt2d h = (c + f) * 0.5;
        d[0] = c * 2.0 - h;
    }
    if (Beta(Dist(q[n - 2], q[n - 1]), Dist(q[n - 1], q[n]), beta)) {
        const Pt2d c = (q[n - 1] - q[n - 2]) / beta;
        const Pt2d f = (q[n] - q[n - 1]) / (1.0 - beta);
        const Pt2d h = (c + f) * 0.5;
        d[1] = f * 2.0 - h;
    }
}

void CBSpline::ClosedTangent(const Pt2d* q, int m, Pt2d d[2])
{
    double beta = 0.0;
    if (m < 1 || !Beta(Dist(q[m - 1], q[0]), Dist(q[0], q[1]), beta))
        return;
    d[0] = d[1] = ((q[0] - q[m - 1]) / beta + (q[1] - q[0]) / (1.0 - beta)) * 0.5;
}

int CBSpline::Interpolate(const Pt2d* q, int count)
{
    return InterpolateImpl(q, count, nullptr);
}

int CBSpline::InterpolateWithTangents(const Pt2d* q, int count, const Pt2d d[2])
{
    return InterpolateImpl(q, count, d);
}

int CBSpline::InterpolateClosed(const Pt2d* q, int count)
{
    Pt2d d[2] = {Pt2d(0, 0), Pt2d(0, 0)};
    if (!q || count < 3)
        return 0;
    ClosedTangent(q, count - 1, d);
    return InterpolateWithTangents(q, count, d);
}

int CBSpline::InterpolateImpl(const Pt2d* q, int count, const Pt2d* given)
{
    Clear();
    if (!q || count < 2)
        return 0;
    const int n = count - 1;
    double len = 0.0;
    for (int i = 0; i < n; ++i)
        len += Dist(q[i], q[i + 1]);
    if (!(len > 0.0) || !std::isfinite(len))
        return 0;
    std::vector<double> u(size_t(n) + 7, 0.0);
    for (int k = n + 3; k <= n + 6; ++k)
        u[size_t(k)] = 1.0;
    double run = 0.0;
    for (int k = 1; k <= n - 1; ++k) {
        run += Dist(q[k - 1], q[k]);
        u[size_t(k) + 3] = run / len;
    }
    Pt2d d[2] = {Pt2d(0, 0), Pt2d(0, 0)};
    if (given) {
        d[0] = given[0];
        d[1] = given[1];
    } else {
        EndTangents(q, n, d);
    }
    std::vector<Pt2d> p(size_t(n) + 3);
    std::vector<TriRow> rows(size_t(n) + 1);
    std::vector<Pt2d> r(size_t(n) + 1);
    r[0] = q[0] + d[0] * ((u[4] - u[3]) / 3.0);
    r[size_t(n)] = q[n] - d[1] * ((u[size_t(n) + 3] - u[size_t(n) + 2]) / 3.0);
    for (int i = 2; i <= n; ++i) {
        const size_t I = size_t(i);
        TriRow& row = rows[I - 1];
        const double d31 = u[I + 3] - u[I], d41 = u[I + 4] - u[I + 1];
        row.a = (u[I + 3] - u[I + 2]) * (u[I + 3] - u[I + 2]) / d31;
        row.b = (u[I + 3] - u[I + 2]) * (u[I + 2] - u[I]) / d31
              + (u[I + 2] - u[I + 1]) * (u[I + 4] - u[I + 2]) / d41;
        row.c = (u[I + 2] - u[I + 1]) * (u[I + 2] - u[I + 1]) / d41;
        r[I - 1] = q[i - 1] * (u[I + 3] - u[I + 1]);
    }
    SolveTridiagonal(rows.data(), r.data(), n);
    p[0] = q[0];
    for (int i = 0; i <= n; ++i)
        p[size_t(i) + 1] = r[size_t(i)];
    p[size_t(n) + 2] = q[n];
    for (const Pt2d& pt : p)
        if (!Finite(pt))
            return 0;
    m_nLast = n + 2;
    m_knots = std::move(u);
    m_points = std::move(p);
    return 1;
}

int CBSpline::InterpolateUniform(const Pt2d* q, int n)
{
    Clear();
    if (!q || n < 1)
        return 0;
    double len = 0.0;
    for (int i = 0; i < n; ++i)
        len += Dist(q[i], q[i + 1]);
    if (!(len > 0.0) || !std::isfinite(len))
        return 0;
    std::vector<TriRow> rows(size_t(n) + 1, TriRow{1.0, 4.0, 1.0});
    rows[0] = TriRow{0.0, 6.0, 0.0};
    rows[size_t(n)] = TriRow{0.0, 6.0, 0.0};
    std::vector<Pt2d> r(size_t(n) + 1);
    for (int s = 1; s <= n + 1; ++s)
        r[size_t(s) - 1] = q[s - 1] * 6.0;
    SolveTridiagonal(rows.data(), r.data(), n);
    std::vector<Pt2d> p(size_t(n) + 3);
    for (int i = 0; i <= n; ++i)
        p[size_t(i) + 1] = r[size_t(i)];
    p[0] = p[1] * 2.0 - p[2];
    p[size_t(n) + 2] = p[size_t(n) + 1] * 2.0 - p[size_t(n)];
    std::vector<double> u(size_t(n) + 7);
    for (int h = 0; h <= n + 6; ++h)
        u[size_t(h)] = h * (len / (n + 6)) / len;
    m_nLast = n + 2;
    m_knots = std::move(u);
    m_points = std::move(p);
    return n + 6;
}

Pt2d CBSpline::Evaluate(double t, int k) const
{
    if (!IsValid() || k < 3 || k > m_nLast)
        return Pt2d(0, 0);
    Pt2d d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = m_points[size_t(k - 3 + i)];
    for (int j = 1; j <= 3; ++j) {
        for (int i = 0; i <= 3 - j; ++i) {
            const double lo = m_knots[size_t(k - 3 + j + i)];
            const double delta = m_knots[size_t(k + 1 + i)] - lo;
            const double alpha = delta >= 1e-6 ? (t - lo) / delta : 0.0;
            d[i] = d[i] * (1.0 - alpha) + d[i + 1] * alpha;
        }
    }
    return d[0];
}

std::vector<Pt2d> CBSpline::Sample(int maxCount) const
{
    std::vector<Pt2d> out;
    if (!IsValid() || maxCount <= 0)
        return out;
    for (int i = 3; i <= m_nLast; ++i) {
        const double u0 = m_knots[size_t(i)], u1 = m_knots[size_t(i) + 1];
        if (!(u1 > u0))
            continue;
        for (int j = 0; j < 20; ++j) {
            out.push_back(Evaluate(u0 + j * (u1 - u0) / 20.0, i));
            if (int(out.size()) >= maxCount)
                return out;
        }
    }
    out.push_back(Evaluate(m_knots[size_t(m_nLast) + 1], m_nLast));
    return out;
}

int CBSpline::CountSpans() const
{
    if (!IsValid())
        return 0;
    int runs = 0;
    int i = 4;
    while (i <= m_nLast + 3) {
        int j = i;
        while (j + 1 <= m_nLast + 3 && j - i < 2 && m_knots[size_t(j) + 1] - m_knots[size_t(j)] < 0.0001)
            ++j;
        ++runs;
        i = j + 1;
    }
    return runs;
}

int CBSpline::InsertKnot(int k, double u)
{
    if (!IsValid() || k < 3 || k > m_nLast || u < m_knots[size_t(k)] || u > m_knots[size_t(k) + 1])
        return 0;
    int s = 0;
    for (int i = 0; i <= k; ++i)
        if (std::fabs(m_knots[size_t(i)] - u) < 0.0001)
            ++s;
    std::vector<double> knots(m_knots.begin(), m_knots.begin() + k + 1);
    knots.push_back(u);
    knots.insert(knots.end(), m_knots.begin() + k + 1, m_knots.end());
    std::vector<Pt2d> pts(size_t(m_nLast) + 2);
    for (int i = 0; i <= k - 3; ++i)
        pts[size_t(i)] = m_points[size_t(i)];
    for (int j = k - 2; j <= k - s; ++j) {
        const double den = m_knots[size_t(j) + 3] - m_knots[size_t(j)];
        const double alpha = std::fabs(den) < 1e-6 ? 0.0 : (u - m_knots[size_t(j)]) / den;
        pts[size_t(j)] = m_points[size_t(j) - 1] * (1.0 - alpha) + m_points[size_t(j)] * alpha;
    }
    for (int i = k - s + 1; i <= m_nLast + 1; ++i)
        pts[size_t(i)] = m_points[size_t(i) - 1];
    ++m_nLast;
    m_knots = std::move(knots);
    m_points = std::move(pts);
    return 1;
}
