#include "platform/gometa/SegCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const double kPi = std::numbers::pi;
const double kTwoPi = 2.0 * kPi;
const double kParamEps = 1e-9;

// Gauss-Legendre, 8 points on [-1, 1].
const double kGLx[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
const double kGLw[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

template <class F>
double GaussLegendre(const F& f, double a, double b)
{
    const double h = 0.5 * (b - a), m = 0.5 * (a + b);
    double s = 0.0;
    for (int i = 0; i < 4; ++i)
        s += kGLw[i] * (f(m - h * kGLx[i]) + f(m + h * kGLx[i]));
    return s * h;
}

template <class F>
double AdaptiveGL(const F& f, double a, double b, double whole, double tol, int depth)
{
    const double m = 0.5 * (a + b);
    const double left = GaussLegendre(f, a, m), right = GaussLegendre(f, m, b);
    const double sum = left + right;
    if (depth <= 0 || std::fabs(sum - whole) <= tol)
        return sum;
    return AdaptiveGL(f, a, m, left, tol * 0.5, depth - 1) + AdaptiveGL(f, m, b, right, tol * 0.5, depth - 1);
}

// Minimum of f on [a, b] by golden-section search; fx is f at the returned x.
template <class F>
double GoldenMin(const F& f, double a, double b, double& fx)
{
    const double g = 0.6180339887498949;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    for (int it = 0; it < 100 && b - a > 1e-15; ++it) {
        if (f1 <= f2) {
            b = x2; x2 = x1; f2 = f1;
            x1 = b - g * (b - a);
            f1 = f(x1);
        } else {
            a = x1; x1 = x2; f1 = f2;
            x2 = a + g * (b - a);
            f2 = f(x2);
        }
    }
    const double x = 0.5 * (a + b);
    fx = f(x);
    return x;
}

// Real roots of a t^2 + b t + c in (lo, hi).
int QuadRoots(double a, double b, double c, double lo, double hi, double out[2])
{
    int n = 0;
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (!(scale > 0.0))
        return 0;
    if (std::fabs(a) <= 1e-12 * scale) {
        if (std::fabs(b) > 1e-300) {
            const double t = -c / b;
            if (t > lo && t < hi)
                out[n++] = t;
        }
        return n;
    }
    double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) {
        if (disc < -1e-12 * b * b)
            return 0;
        disc = 0.0;
    }
    const double sq = std::sqrt(disc);
    const double q = -0.5 * (b + (b >= 0.0 ? sq : -sq));
    double r1 = q / a;
    double r2 = (std::fabs(q) > 1e-300) ? c / q : r1;
    if (r1 > lo && r1 < hi)
        out[n++] = r1;
    if (r2 > lo && r2 < hi && (n == 0 || std::fabs(r2 - r1) > 1e-15))
        out[n++] = r2;
    return n;
}

// Parameters in (lo, hi) where x' or y' of the cubic p vanishes (x roots first).
int BezTurns(const Pt2d* p, double lo, double hi, double out[4])
{
    const Pt2d d0 = p[1] - p[0], d1 = p[2] - p[1], d2 = p[3] - p[2];
    const Pt2d qa = d0 - d1 * 2.0 + d2, qb = (d1 - d0) * 2.0;
    const int n = QuadRoots(qa.x, qb.x, d0.x, lo, hi, out);
    return n + QuadRoots(qa.y, qb.y, d0.y, lo, hi, out + n);
}

double Clamp01(double t)
{
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

// Parameter of angle phi on an arc starting at a0 with sweep sw; false when not on it.
bool ArcParam(double a0, double sw, double phi, double& u)
{
    const double asw = std::fabs(sw);
    if (!(asw > 0.0))
        return false;
    const double d = sw > 0.0 ? AngleNorm(phi - a0) : AngleNorm(a0 - phi);
    const double eps = 1e-9;
    if (asw >= kTwoPi - 1e-12) {
        u = Clamp01(d / asw);
        return true;
    }
    if (d <= asw + eps) {
        u = Clamp01(d / asw);
        return true;
    }
    if (d >= kTwoPi - eps) {
        u = 0.0;
        return true;
    }
    return false;
}

Pt2d BezPoint(const Pt2d* p, double t)
{
    const double s = 1.0 - t;
    const double b0 = s * s * s, b1 = 3.0 * s * s * t, b2 = 3.0 * s * t * t, b3 = t * t * t;
    return Pt2d(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y);
}

double Scale(const Box2d& b)
{
    if (b.IsEmpty())
        return 0.0;
    return std::max(b.Width(), b.Height());
}

} // namespace

void BezSplit(const Pt2d* p, double t, Pt2d* left, Pt2d* right)
{
    const Pt2d p01 = p[0] + (p[1] - p[0]) * t, p12 = p[1] + (p[2] - p[1]) * t, p23 = p[2] + (p[3] - p[2]) * t;
    const Pt2d a = p01 + (p12 - p01) * t, b = p12 + (p23 - p12) * t;
    const Pt2d m = a + (b - a) * t;
    left[0] = p[0]; left[1] = p01; left[2] = a; left[3] = m;
    right[0] = m; right[1] = b; right[2] = p23; right[3] = p[3];
}

double AngleNorm(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

SegCurve SegCurve::MakePoint(const Pt2d& a)
{
    SegCurve c;
    c.kind = KPoint;
    c.p[0] = a;
    return c;
}

SegCurve SegCurve::MakeLine(const Pt2d& a, const Pt2d& b)
{
    SegCurve c;
    c.kind = KLine;
    c.p[0] = a;
    c.p[1] = b;
    return c;
}

SegCurve SegCurve::MakeArc(const Pt2d& ctr, double radius, double start, double sweep)
{
    SegCurve c;
    c.kind = KArc;
    c.p[0] = ctr;
    c.r = radius;
    c.a0 = start;
    c.sw = sweep;
    return c;
}

SegCurve SegCurve::MakeEllipse(const Pt2d& ctr, const Pt2d& u, const Pt2d& v, double start, double sweep)
{
    SegCurve c;
    c.kind = KEllipse;
    c.p[0] = ctr;
    c.p[1] = u;
    c.p[2] = v;
    c.a0 = start;
    c.sw = sweep;
    return c;
}

SegCurve SegCurve::MakeBezier(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3)
{
    SegCurve c;
    c.kind = KBezier;
    c.p[0] = p0;
    c.p[1] = p1;
    c.p[2] = p2;
    c.p[3] = p3;
    return c;
}

Pt2d SegCurve::Point(double t) const
{
    switch (kind) {
    case KPoint:
        return p[0];
    case KLine:
        // The end is the stored point: p0 + (p1 - p0) may round away from p1.
        return t >= 1.0 ? p[1] : p[0] + (p[1] - p[0]) * t;
    case KArc: {
        const double a = a0 + t * sw;
        return Pt2d(p[0].x + r * std::cos(a), p[0].y + r * std::sin(a));
    }
    case KEllipse: {
        const double a = a0 + t * sw;
        return p[0] + p[1] * std::cos(a) + p[2] * std::sin(a);
    }
    case KBezier:
        return BezPoint(p, t);
    }
    return p[0];
}

Pt2d SegCurve::Deriv(double t) const
{
    switch (kind) {
    case KPoint:
        return Pt2d();
    case KLine:
        return p[1] - p[0];
    case KArc: {
        const double a = a0 + t * sw;
        return Pt2d(-std::sin(a), std::cos(a)) * (r * sw);
    }
    case KEllipse: {
        const double a = a0 + t * sw;
        return (p[2] * std::cos(a) - p[1] * std::sin(a)) * sw;
    }
    case KBezier: {
        const double s = 1.0 - t;
        return ((p[1] - p[0]) * (s * s) + (p[2] - p[1]) * (2.0 * s * t) + (p[3] - p[2]) * (t * t)) * 3.0;
    }
    }
    return Pt2d();
}

Pt2d SegCurve::Deriv2(double t) const
{
    switch (kind) {
    case KPoint:
    case KLine:
        return Pt2d();
    case KArc: {
        const double a = a0 + t * sw;
        return Pt2d(std::cos(a), std::sin(a)) * (-r * sw * sw);
    }
    case KEllipse: {
        const double a = a0 + t * sw;
        return (p[1] * std::cos(a) + p[2] * std::sin(a)) * (-sw * sw);
    }
    case KBezier:
        return ((p[2] - p[1] * 2.0 + p[0]) * (1.0 - t) + (p[3] - p[2] * 2.0 + p[1]) * t) * 6.0;
    }
    return Pt2d();
}

Box2d SegCurve::Box(double t0, double t1) const
{
    if (t0 > t1)
        std::swap(t0, t1);
    Box2d b;
    b += Point(t0);
    b += Point(t1);
    switch (kind) {
    case KPoint:
    case KLine:
        break;
    case KArc:
    case KEllipse: {
        double lo = a0 + t0 * sw, hi = a0 + t1 * sw;
        if (lo > hi)
            std::swap(lo, hi);
        // Angles where x' or y' vanish, each repeating every pi.
        double base[2];
        if (kind == KArc) {
            base[0] = 0.0;           // x extremes at 0, pi
            base[1] = 0.5 * kPi;     // y extremes at pi/2, 3pi/2
        } else {
            base[0] = std::atan2(p[2].x, p[1].x);
            base[1] = std::atan2(p[2].y, p[1].y);
        }
        if (hi - lo > 8.0 * kPi)
            hi = lo + 8.0 * kPi;
        for (double bs : base) {
            // Counted steps: at huge angles adding pi to a double no longer changes it.
            const double k = std::ceil((lo - bs) / kPi);
            for (int i = 0; i <= 9; ++i) {
                const double a = bs + (k + i) * kPi;
                if (!(a <= hi))
                    break;
                if (kind == KArc)
                    b += Pt2d(p[0].x + r * std::cos(a), p[0].y + r * std::sin(a));
                else
                    b += p[0] + p[1] * std::cos(a) + p[2] * std::sin(a);
            }
        }
        break;
    }
    case KBezier: {
        double roots[4];
        const int n = BezTurns(p, t0, t1, roots);
        for (int i = 0; i < n; ++i)
            b += BezPoint(p, roots[i]);
        break;
    }
    }
    return b;
}

double SegCurve::Length(double t0, double t1) const
{
    if (t1 < t0)
        std::swap(t0, t1);
    switch (kind) {
    case KPoint:
        return 0.0;
    case KLine:
        return p[0].Distance(p[1]) * (t1 - t0);
    case KArc:
        return std::fabs(r * sw) * (t1 - t0);
    case KEllipse:
    case KBezier: {
        if (!(t1 > t0))
            return 0.0;
        auto speed = [this](double t) { return Deriv(t).Length(); };
        const double whole = GaussLegendre(speed, t0, t1);
        double hull;
        if (kind == KBezier)
            hull = p[0].Distance(p[1]) + p[1].Distance(p[2]) + p[2].Distance(p[3]);
        else
            hull = (p[1].Length() + p[2].Length()) * std::fabs(sw);
        const double tol = 1e-14 * std::max(hull, whole) + 1e-300;
        return AdaptiveGL(speed, t0, t1, whole, tol, 40);
    }
    }
    return 0.0;
}

double SegCurve::ParamAtLength(double s) const
{
    const double total = Length();
    if (!(total > 0.0))
        return 0.0;
    if (s <= 0.0)
        return 0.0;
    if (s >= total)
        return 1.0;
    if (kind == KLine || kind == KArc)
        return s / total;
    double lo = 0.0, hi = 1.0;
    double t = s / total, len = Length(0.0, t);
    for (int it = 0; it < 100; ++it) {
        const double err = len - s;
        if (std::fabs(err) <= 1e-13 * total)
            break;
        if (err > 0.0)
            hi = t;
        else
            lo = t;
        const double speed = Deriv(t).Length();
        double nt = (speed > 1e-300) ? t - err / speed : 0.5 * (lo + hi);
        if (!(nt > lo && nt < hi))
            nt = 0.5 * (lo + hi);
        len += (nt > t) ? Length(t, nt) : -Length(nt, t);
        t = nt;
        if (hi - lo < 1e-16)
            break;
    }
    return Clamp01(t);
}

void SegCurve::Near(const Pt2d& q, double& t, Pt2d& nearPt, double& dist) const
{
    switch (kind) {
    case KPoint:
        t = 0.0;
        nearPt = p[0];
        dist = q.Distance(p[0]);
        return;
    case KLine: {
        const Pt2d d = p[1] - p[0];
        const double l2 = d.Dot(d);
        t = (l2 > 1e-300) ? Clamp01((q - p[0]).Dot(d) / l2) : 0.0;
        nearPt = Point(t);
        dist = q.Distance(nearPt);
        return;
    }
    case KArc: {
        const Pt2d v = q - p[0];
        double u;
        if (v.Length() > 1e-300 && ArcParam(a0, sw, v.GetAngle(), u)) {
            t = u;
            nearPt = Point(t);
            dist = q.Distance(nearPt);
            return;
        }
        const Pt2d s = Point(0.0), e = Point(1.0);
        if (q.Distance(s) <= q.Distance(e)) {
            t = 0.0;
            nearPt = s;
        } else {
            t = 1.0;
            nearPt = e;
        }
        dist = q.Distance(nearPt);
        return;
    }
    case KEllipse:
    case KBezier: {
        const int n = 32;
        double best = -1.0, bestT = 0.0;
        double d[n + 1];
        for (int i = 0; i <= n; ++i)
            d[i] = q.Distance(Point(double(i) / n));
        for (int i = 0; i <= n; ++i) {
            const bool localMin = (i == 0 || d[i] <= d[i - 1]) && (i == n || d[i] <= d[i + 1]);
            if (!localMin)
                continue;
            // Golden-section search around the sample.
            double fc;
            double cand = GoldenMin([&](double x) { return q.Distance(Point(x)); }, double(std::max(i - 1, 0)) / n,
                                    double(std::min(i + 1, n)) / n, fc);
            if (d[i] < fc) {
                cand = double(i) / n;
                fc = d[i];
            }
            if (best < 0.0 || fc < best) {
                best = fc;
                bestT = cand;
            }
        }
        // The distance is flat at its minimum: polish t with Newton on (P - q) . P' = 0.
        t = Clamp01(bestT);
        double dt = q.Distance(Point(t));
        for (int it = 0; it < 8; ++it) {
            const Pt2d pt = Point(t), d1 = Deriv(t), d2 = Deriv2(t);
            const double g = (pt - q).Dot(d1), gd = d1.Dot(d1) + (pt - q).Dot(d2);
            if (!(gd > 1e-300))
                break;
            const double nt = Clamp01(t - g / gd);
            const double nd = q.Distance(Point(nt));
            if (!(nd <= dt))
                break;
            const bool done = std::fabs(nt - t) < 1e-15;
            t = nt;
            dt = nd;
            if (done)
                break;
        }
        nearPt = Point(t);
        dist = q.Distance(nearPt);
        return;
    }
    }
}

SegCurve SegCurve::Sub(double t0, double t1) const
{
    SegCurve c = *this;
    switch (kind) {
    case KPoint:
        break;
    case KLine:
        c.p[0] = Point(t0);
        c.p[1] = Point(t1);
        break;
    case KArc:
    case KEllipse:
        c.a0 = a0 + t0 * sw;
        c.sw = (t1 - t0) * sw;
        break;
    case KBezier: {
        Pt2d l[4], r[4];
        if (t1 >= 1.0) {
            BezSplit(p, t0, l, r);
            for (int i = 0; i < 4; ++i)
                c.p[i] = r[i];
        } else {
            BezSplit(p, t1, l, r);
            if (t0 > 0.0 && t1 > 0.0) {
                Pt2d l2[4], r2[4];
                BezSplit(l, t0 / t1, l2, r2);
                for (int i = 0; i < 4; ++i)
                    c.p[i] = r2[i];
            } else {
                for (int i = 0; i < 4; ++i)
                    c.p[i] = l[i];
            }
        }
        // Keep the exact end points.
        c.p[0] = Point(t0);
        c.p[3] = Point(t1);
        break;
    }
    }
    return c;
}

namespace {

// Largest distance of the cubic p from its chord segment. Each point of the curve is a blend of
// the control points with the weight on the handles at most 3/4, so the curve keeps within 3/4
// of the handles' offset across the chord and 3/4 of their overshoot beyond either end. The
// chord line alone is not enough: handles that run past the end along the chord are off the
// segment while on its line. The curve also spans the whole chord, so the bound holds both ways.
double BezierChordError(const Pt2d* p)
{
    const Pt2d chord = p[3] - p[0];
    const double len = chord.Length();
    if (!(len > 1e-300))
        return 0.75 * std::max(p[1].Distance(p[0]), p[2].Distance(p[0]));
    double across = 0.0, beyond = 0.0;
    for (int i = 1; i <= 2; ++i) {
        const Pt2d v = p[i] - p[0];
        across = std::max(across, std::fabs(v.Cross(chord)) / len);
        const double along = v.Dot(chord) / len;
        beyond = std::max({beyond, -along, along - len});
    }
    return 0.75 * std::hypot(across, beyond);
}

void FlattenBezier(const Pt2d* p, double tol, int depth, std::vector<Pt2d>& out)
{
    if (depth <= 0 || BezierChordError(p) <= tol) {
        out.push_back(p[3]);
        return;
    }
    Pt2d l[4], r[4];
    BezSplit(p, 0.5, l, r);
    FlattenBezier(l, tol, depth - 1, out);
    FlattenBezier(r, tol, depth - 1, out);
}

int RoundSteps(double sweep, double radius, double tol)
{
    double step = kPi * 0.5;
    if (radius > tol)
        step = std::min(step, 2.0 * std::acos(1.0 - tol / radius));
    if (!(step > 1e-6))
        step = 1e-6;
    const double n = std::ceil(std::fabs(sweep) / step);
    return int(std::clamp(n, 1.0, 100000.0));
}

} // namespace

void SegCurve::Flatten(double tol, std::vector<Pt2d>& out) const
{
    if (!(tol > 0.0) || !std::isfinite(tol))
        tol = 0.001;
    switch (kind) {
    case KPoint:
        return;
    case KLine:
        out.push_back(p[1]);
        return;
    case KArc: {
        const int n = RoundSteps(sw, r, tol);
        for (int i = 1; i <= n; ++i)
            out.push_back(Point(double(i) / n));
        return;
    }
    case KEllipse: {
        const int n = std::max(2, RoundSteps(sw, std::hypot(p[1].Length(), p[2].Length()), tol));
        for (int i = 1; i <= n; ++i)
            out.push_back(Point(double(i) / n));
        return;
    }
    case KBezier:
        FlattenBezier(p, tol, 18, out);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Crossings

int SegLineLine(const Pt2d& a0, const Pt2d& a1, const Pt2d& b0, const Pt2d& b1, double& t, double& u, Pt2d& pt)
{
    t = u = 0.0;
    pt = a0;
    const Pt2d d1 = a1 - a0, d2 = b1 - b0, w = b0 - a0;
    const double l1 = d1.Length(), l2 = d2.Length();
    const double size = std::max({l1, l2, w.Length(), 1e-300});
    const double tiny = 1e-12 * size;
    if (l1 <= tiny || l2 <= tiny) {
        if (l1 <= tiny && l2 <= tiny) {
            if (a0.Distance(b0) <= tiny)
                return 1;
            return 0;
        }
        // One segment is a point: is it on the other?
        const bool aPoint = l1 <= tiny;
        const Pt2d q = aPoint ? a0 : b0;
        const Pt2d s0 = aPoint ? b0 : a0;
        const Pt2d d = aPoint ? d2 : d1;
        const double l = aPoint ? l2 : l1;
        const double par = (q - s0).Dot(d) / (l * l);
        if (par < -kParamEps || par > 1.0 + kParamEps)
            return 0;
        if (std::fabs((q - s0).Cross(d)) / l > tiny)
            return 0;
        if (aPoint) {
            t = 0.0;
            u = Clamp01(par);
        } else {
            u = 0.0;
            t = Clamp01(par);
        }
        pt = q;
        return 1;
    }
    const double den = d1.Cross(d2);
    if (std::fabs(den) > 1e-12 * l1 * l2) {
        const double tt = w.Cross(d2) / den, uu = w.Cross(d1) / den;
        if (tt < -kParamEps || tt > 1.0 + kParamEps || uu < -kParamEps || uu > 1.0 + kParamEps)
            return 0;
        t = Clamp01(tt);
        u = Clamp01(uu);
        pt = a0 + d1 * t;
        return 1;
    }
    // Parallel: only collinear segments meet.
    if (std::fabs(w.Cross(d1)) / l1 > tiny)
        return 0;
    const double s0 = w.Dot(d1) / (l1 * l1), s1 = (b1 - a0).Dot(d1) / (l1 * l1);
    const double lo = std::max(0.0, std::min(s0, s1)), hi = std::min(1.0, std::max(s0, s1));
    if (lo > hi + kParamEps)
        return 0;
    t = Clamp01(lo);
    pt = a0 + d1 * t;
    u = Clamp01((pt - b0).Dot(d2) / (l2 * l2));
    return (hi - lo > kParamEps) ? 2 : 1;
}

namespace {

void AddHit(std::vector<SegHit>& hits, double t, double u, const Pt2d& pt)
{
    t = Clamp01(t);
    u = Clamp01(u);
    for (const SegHit& h : hits)
        if (std::fabs(h.t - t) < 1e-7 && std::fabs(h.u - u) < 1e-7)
            return;
    hits.push_back({t, u, pt});
}

// End points of each curve lying on the other: how an overlap is reported.
void OverlapEnds(const SegCurve& a, const SegCurve& b, double tol, std::vector<SegHit>& hits)
{
    for (double t : {0.0, 1.0}) {
        const Pt2d q = a.Point(t);
        double u, d;
        Pt2d n;
        b.Near(q, u, n, d);
        if (d <= tol)
            AddHit(hits, t, u, q);
    }
    for (double u : {0.0, 1.0}) {
        const Pt2d q = b.Point(u);
        double t, d;
        Pt2d n;
        a.Near(q, t, n, d);
        if (d <= tol)
            AddHit(hits, t, u, q);
    }
}

void LineArc(const SegCurve& line, const SegCurve& arc, bool swapped, std::vector<SegHit>& hits)
{
    const Pt2d d = line.p[1] - line.p[0], f = line.p[0] - arc.p[0];
    const double A = d.Dot(d);
    const double len = std::sqrt(A);
    if (!(len > 1e-12 * (arc.r + f.Length())) || !(arc.r > 0.0)) {
        // A point-like line: on the arc?
        double u, dist;
        Pt2d n;
        arc.Near(line.p[0], u, n, dist);
        if (dist <= 1e-10 * std::max(arc.r, 1e-300) + 1e-12) {
            if (swapped)
                AddHit(hits, u, 0.0, line.p[0]);
            else
                AddHit(hits, 0.0, u, line.p[0]);
        }
        return;
    }
    const double tm = -f.Dot(d) / A;
    const double h = std::fabs(f.Cross(d)) / len;
    const double tol = 1e-10 * arc.r;
    double ts[2];
    int n = 0;
    if (h > arc.r + tol)
        return;
    if (std::fabs(h - arc.r) <= tol) {
        ts[n++] = tm;
    } else {
        const double half = std::sqrt(std::max(0.0, arc.r * arc.r - h * h)) / len;
        ts[n++] = tm - half;
        ts[n++] = tm + half;
    }
    for (int i = 0; i < n; ++i) {
        const double t = ts[i];
        if (t < -kParamEps || t > 1.0 + kParamEps)
            continue;
        const Pt2d pt = line.p[0] + d * Clamp01(t);
        double u;
        if (!ArcParam(arc.a0, arc.sw, (pt - arc.p[0]).GetAngle(), u))
            continue;
        if (swapped)
            AddHit(hits, u, t, pt);
        else
            AddHit(hits, t, u, pt);
    }
}

void ArcArc(const SegCurve& a, const SegCurve& b, std::vector<SegHit>& hits)
{
    const Pt2d dv = b.p[0] - a.p[0];
    const double dist = dv.Length();
    const double rs = a.r + b.r;
    const double tol = 1e-10 * std::max(rs, 1e-300);
    if (dist <= tol) {
        if (std::fabs(a.r - b.r) <= tol)
            OverlapEnds(a, b, tol * 10.0, hits);
        return;
    }
    if (dist > rs + tol || dist < std::fabs(a.r - b.r) - tol)
        return;
    const double along = (a.r * a.r - b.r * b.r + dist * dist) / (2.0 * dist);
    const double h2 = a.r * a.r - along * along;
    const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
    const Pt2d m = a.p[0] + dv * (along / dist);
    Pt2d pts[2];
    int n = 0;
    if (h <= tol) {
        pts[n++] = m;
    } else {
        const Pt2d perp(-dv.y / dist, dv.x / dist);
        pts[n++] = m + perp * h;
        pts[n++] = m - perp * h;
    }
    for (int i = 0; i < n; ++i) {
        double t, u;
        if (!ArcParam(a.a0, a.sw, (pts[i] - a.p[0]).GetAngle(), t))
            continue;
        if (!ArcParam(b.a0, b.sw, (pts[i] - b.p[0]).GetAngle(), u))
            continue;
        AddHit(hits, t, u, pts[i]);
    }
}

// Newton on a(t) - b(u) = 0 from (t, u). Returns true when it converged onto a meeting point.
bool NewtonMeet(const SegCurve& a, const SegCurve& b, double& t, double& u, double tol)
{
    for (int it = 0; it < 40; ++it) {
        const Pt2d f = a.Point(t) - b.Point(u);
        if (f.Length() <= tol * 1e-3)
            return true;
        const Pt2d da = a.Deriv(t), db = b.Deriv(u);
        // [da, -db] (dt, du)^T = -f
        const double det = -da.x * db.y + db.x * da.y;
        if (std::fabs(det) <= 1e-300)
            break;
        double dt = (-f.x * -db.y - -db.x * -f.y) / det;
        double du = (da.x * -f.y - -f.x * da.y) / det;
        // Damp wild steps.
        const double m = std::max(std::fabs(dt), std::fabs(du));
        if (m > 0.25) {
            dt *= 0.25 / m;
            du *= 0.25 / m;
        }
        t = std::clamp(t + dt, -0.05, 1.05);
        u = std::clamp(u + du, -0.05, 1.05);
        if (std::fabs(dt) < 1e-16 && std::fabs(du) < 1e-16)
            break;
    }
    return (a.Point(t) - b.Point(u)).Length() <= tol;
}

// Where two curves touch, Newton lands anywhere in a short stretch along which they stay
// within tolerance; such runs of hits are one touching point, found by the least distance.
void MergeTouching(const SegCurve& a, const SegCurve& b, std::vector<SegHit>& found, double scale)
{
    if (found.size() < 2)
        return;
    std::sort(found.begin(), found.end(), [](const SegHit& x, const SegHit& y) { return x.t < y.t; });
    const double gapTol = 1e-6 * scale;
    std::vector<SegHit> out;
    size_t i = 0;
    while (i < found.size()) {
        size_t j = i;
        while (j + 1 < found.size()) {
            const SegHit& p = found[j];
            const SegHit& q = found[j + 1];
            if (q.t - p.t > 1e-3 || std::fabs(q.u - p.u) > 1e-3)
                break;
            const Pt2d m = a.Point(0.5 * (p.t + q.t)) - b.Point(0.5 * (p.u + q.u));
            if (m.Length() > gapTol)
                break;
            ++j;
        }
        if (j == i) {
            out.push_back(found[i]);
            ++i;
            continue;
        }
        double ulo = found[i].u, uhi = found[i].u;
        for (size_t k = i; k <= j; ++k) {
            ulo = std::min(ulo, found[k].u);
            uhi = std::max(uhi, found[k].u);
        }
        const double tlo = found[i].t, thi = found[j].t;
        const double mt = 0.5 * (thi - tlo) + 1e-9, mu = 0.5 * (uhi - ulo) + 1e-9;
        const double u0 = Clamp01(ulo - mu), u1 = Clamp01(uhi + mu);
        double bestU = 0.5 * (ulo + uhi);
        auto distAt = [&](double t) {
            const Pt2d p = a.Point(t);
            double fu;
            const double u = GoldenMin([&](double v) { return p.Distance(b.Point(v)); }, u0, u1, fu);
            bestU = u;
            return fu;
        };
        double fd;
        const double t = GoldenMin(distAt, Clamp01(tlo - mt), Clamp01(thi + mt), fd);
        distAt(t);
        out.push_back({t, bestU, a.Point(t)});
        i = j + 1;
    }
    found.swap(out);
}

struct Pair
{
    double ta0, ta1, tb0, tb1;
};

// ba and bb: the boxes of a and b.
void Generic(const SegCurve& a, const SegCurve& b, const Box2d& ba, const Box2d& bb, std::vector<SegHit>& hits)
{
    const double scale = std::max({Scale(ba), Scale(bb), 1e-300});
    const double boxTol = 1e-12 * scale;
    const double stopSize = 1e-6 * scale;
    const double meetTol = 1e-9 * scale;
    // Curves that run along each other would split into endless overlapping pieces: when
    // ends of one lie on the other and the stretch between them does too, report those ends.
    {
        std::vector<SegHit> ends;
        const double onTol = 1e-7 * scale;
        OverlapEnds(a, b, onTol, ends);
        if (ends.size() >= 2) {
            double tlo = 1.0, thi = 0.0;
            for (const SegHit& h : ends) {
                tlo = std::min(tlo, h.t);
                thi = std::max(thi, h.t);
            }
            bool along = thi - tlo > 1e-6;
            for (int k = 1; along && k < 8; ++k) {
                double u, d;
                Pt2d n;
                b.Near(a.Point(tlo + (thi - tlo) * k / 8.0), u, n, d);
                along = d <= onTol;
            }
            if (along) {
                for (const SegHit& h : ends)
                    AddHit(hits, h.t, h.u, h.pt);
                return;
            }
        }
    }
    std::vector<Pair> stack{{0.0, 1.0, 0.0, 1.0}};
    std::vector<SegHit> found;
    long budget = 50000;
    while (!stack.empty()) {
        if (--budget < 0) {
            // Too many overlapping pieces: the curves run along each other.
            found.clear();
            OverlapEnds(a, b, 1e-7 * scale, found);
            break;
        }
        const Pair pr = stack.back();
        stack.pop_back();
        const Box2d ra = a.Box(pr.ta0, pr.ta1), rb = b.Box(pr.tb0, pr.tb1);
        if (!ra.IsIntersect(rb, boxTol))
            continue;
        const double sa = Scale(ra), sb = Scale(rb);
        if ((sa <= stopSize && sb <= stopSize) || (pr.ta1 - pr.ta0 < 1e-13 && pr.tb1 - pr.tb0 < 1e-13)) {
            double t = 0.5 * (pr.ta0 + pr.ta1), u = 0.5 * (pr.tb0 + pr.tb1);
            if (NewtonMeet(a, b, t, u, meetTol)) {
                if (t >= -kParamEps && t <= 1.0 + kParamEps && u >= -kParamEps && u <= 1.0 + kParamEps)
                    AddHit(found, t, u, a.Point(Clamp01(t)));
            } else {
                t = 0.5 * (pr.ta0 + pr.ta1);
                u = 0.5 * (pr.tb0 + pr.tb1);
                if ((a.Point(t) - b.Point(u)).Length() <= meetTol)
                    AddHit(found, t, u, a.Point(t));
            }
            continue;
        }
        const double ma = 0.5 * (pr.ta0 + pr.ta1), mb = 0.5 * (pr.tb0 + pr.tb1);
        if (sa > stopSize && sb > stopSize) {
            stack.push_back({pr.ta0, ma, pr.tb0, mb});
            stack.push_back({pr.ta0, ma, mb, pr.tb1});
            stack.push_back({ma, pr.ta1, pr.tb0, mb});
            stack.push_back({ma, pr.ta1, mb, pr.tb1});
        } else if (sa > stopSize) {
            stack.push_back({pr.ta0, ma, pr.tb0, pr.tb1});
            stack.push_back({ma, pr.ta1, pr.tb0, pr.tb1});
        } else {
            stack.push_back({pr.ta0, pr.ta1, pr.tb0, mb});
            stack.push_back({pr.ta0, pr.ta1, mb, pr.tb1});
        }
    }
    MergeTouching(a, b, found, scale);
    for (const SegHit& h : found)
        AddHit(hits, h.t, h.u, h.pt);
}

} // namespace

int SegCurveCross(const SegCurve& a, const SegCurve& b, std::vector<SegHit>& hits)
{
    hits.clear();
    if (a.kind == SegCurve::KPoint || b.kind == SegCurve::KPoint)
        return 0;
    const Box2d ba = a.Box(), bb = b.Box();
    if (!ba.IsIntersect(bb, 1e-12 * std::max({Scale(ba), Scale(bb), 1e-300})))
        return 0;
    if (a.kind == SegCurve::KLine && b.kind == SegCurve::KLine) {
        double t, u;
        Pt2d pt;
        const int n = SegLineLine(a.p[0], a.p[1], b.p[0], b.p[1], t, u, pt);
        if (n == 1)
            AddHit(hits, t, u, pt);
        else if (n == 2)
            OverlapEnds(a, b, 1e-10 * std::max(Scale(ba), Scale(bb)), hits);
    } else if (a.kind == SegCurve::KLine && b.kind == SegCurve::KArc) {
        LineArc(a, b, false, hits);
    } else if (a.kind == SegCurve::KArc && b.kind == SegCurve::KLine) {
        LineArc(b, a, true, hits);
    } else if (a.kind == SegCurve::KArc && b.kind == SegCurve::KArc) {
        ArcArc(a, b, hits);
    } else {
        Generic(a, b, ba, bb, hits);
    }
    std::sort(hits.begin(), hits.end(), [](const SegHit& x, const SegHit& y) { return x.t < y.t; });
    return int(hits.size());
}

int SegCurveSelfCross(const SegCurve& a, std::vector<SegHit>& hits)
{
    hits.clear();
    if (a.kind != SegCurve::KBezier)
        return 0;
    // Split where x' or y' vanish: pieces monotone in x and y cannot cross themselves, and a
    // loop spans at least three of them, so only pieces that are not neighbours can meet.
    double roots[4];
    const int n = BezTurns(a.p, 1e-9, 1.0 - 1e-9, roots);
    std::vector<double> cuts{0.0, 1.0};
    cuts.insert(cuts.end(), roots, roots + n);
    std::sort(cuts.begin(), cuts.end());
    const int pieces = int(cuts.size()) - 1;
    if (pieces < 3)
        return 0;
    const double scale = std::max(Scale(a.Box()), 1e-300);
    for (int i = 0; i < pieces; ++i)
        for (int j = i + 2; j < pieces; ++j) {
            const SegCurve pa = a.Sub(cuts[i], cuts[i + 1]), pb = a.Sub(cuts[j], cuts[j + 1]);
            std::vector<SegHit> sub;
            SegCurveCross(pa, pb, sub);
            for (const SegHit& h : sub) {
                const double t = cuts[i] + h.t * (cuts[i + 1] - cuts[i]);
                const double u = cuts[j] + h.u * (cuts[j + 1] - cuts[j]);
                // Polish on the whole curve, but never let it slide onto the trivial t == u.
                double rt = t, ru = u;
                if (NewtonMeet(a, a, rt, ru, 1e-9 * scale) && ru - rt > 1e-7 && std::fabs(rt - t) < 1e-4
                    && std::fabs(ru - u) < 1e-4)
                    AddHit(hits, rt, ru, a.Point(Clamp01(rt)));
                else if (u - t > 1e-7)
                    AddHit(hits, t, u, a.Point(t));
            }
        }
    return int(hits.size());
}
