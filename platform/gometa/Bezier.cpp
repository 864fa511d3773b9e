#include "platform/gometa/Bezier.h"
#include "platform/gometa/SegCurve.h"

#include <cmath>

namespace {

SegCurve Curve(const CBezier& b)
{
    return SegCurve::MakeBezier(b.P[0], b.P[1], b.P[2], b.P[3]);
}

} // namespace

void CBezier::Set(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3)
{
    P[0] = p0;
    P[1] = p1;
    P[2] = p2;
    P[3] = p3;
}

void CBezier::Set(const Pt2d* pts)
{
    if (!pts)
        return;
    for (int i = 0; i < 4; ++i)
        P[i] = pts[i];
}

Pt2d CBezier::GetPoint(double t) const
{
    return Curve(*this).Point(t);
}

Pt2d CBezier::GetTangent(double t) const
{
    return Curve(*this).Deriv(t);
}

int CBezier::SplitToTwo(double t, CBezier& left, CBezier& right) const
{
    if (!(t >= 0.0 && t <= 1.0)) {
        left = *this;
        right = *this;
        return 0;
    }
    const CBezier src = *this;   // left or right may be this curve
    BezSplit(src.P, t, left.P, right.P);
    return 1;
}

double CBezier::GetLength() const
{
    return Curve(*this).Length();
}

int CBezier::GetLenParam(double len, double& t) const
{
    const SegCurve c = Curve(*this);
    const double total = c.Length();
    const double margin = 1e-9 * (1.0 + total);
    if (!std::isfinite(len) || len < -margin || len > total + margin) {
        t = (std::isfinite(len) && len > total) ? 1.0 : 0.0;
        return 0;
    }
    t = c.ParamAtLength(len);
    return 1;
}

Box2d CBezier::GetBox() const
{
    return Curve(*this).Box();
}

double CBezier::GetContexBoxLength() const
{
    return P[0].Distance(P[1]) + P[1].Distance(P[2]) + P[2].Distance(P[3]);
}

void CBezier::GetNearPt(const Pt2d& p, double& t, Pt2d& nearPt, double& dist) const
{
    Curve(*this).Near(p, t, nearPt, dist);
}

int CBezier::GetInt_Bezier(const CBezier& other, std::vector<double>& tThis, std::vector<double>& tOther,
                           std::vector<Pt2d>& pts) const
{
    tThis.clear();
    tOther.clear();
    pts.clear();
    std::vector<SegHit> hits;
    SegCurveCross(Curve(*this), Curve(other), hits);
    for (const SegHit& h : hits) {
        tThis.push_back(h.t);
        tOther.push_back(h.u);
        pts.push_back(h.pt);
    }
    return int(hits.size());
}

int CBezier::DragPoint(double t, const Pt2d& f, const Pt2d& g)
{
    // The thresholds are single-precision values widened, as the stored files were made with.
    const double minMove = static_cast<double>(0.001f);
    const double minWeight = static_cast<double>(1e-6f);
    const double maxShift = 20000.0;
    const double dx = g.x - f.x;
    const double dy = g.y - f.y;
    if (std::fabs(dx) < minMove && std::fabs(dy) < minMove)
        return 0;
    const double m = 1.0 - t;
    const double b1 = 3.0 * t * m * m;
    const double b2 = 3.0 * t * t * m;
    double w1 = m;
    double w2 = t;
    if (t < 0.3333) {
        w1 = 1.0 - t * t;
        w2 = t * t;
    } else if (t >= 0.6666) {
        w1 = m * m;
        w2 = 1.0 - m * m;
    }
    Pt2d d1(0.0, 0.0);
    Pt2d d2(0.0, 0.0);
    if (b1 >= minWeight)
        d1 = Pt2d(dx * w1 / b1, dy * w1 / b1);
    if (b2 >= minWeight)
        d2 = Pt2d(dx * w2 / b2, dy * w2 / b2);
    // A huge correction of either sign would fling the handle off the page.
    if (std::fabs(d1.x) > maxShift || std::fabs(d1.y) > maxShift || std::fabs(d2.x) > maxShift ||
        std::fabs(d2.y) > maxShift)
        return 0;
    P[1] = Pt2d(P[1].x + d1.x, P[1].y + d1.y);
    P[2] = Pt2d(P[2].x + d2.x, P[2].y + d2.y);
    return 1;
}
