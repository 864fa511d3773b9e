#include "platform/gometa/Bezier.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

void ExpectPt(const Pt2d& a, const Pt2d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

double PolylineLength(const CBezier& b, int n)
{
    double len = 0.0;
    Pt2d prev = b.GetPoint(0.0);
    for (int i = 1; i <= n; ++i) {
        const Pt2d p = b.GetPoint(double(i) / n);
        len += p.Distance(prev);
        prev = p;
    }
    return len;
}

} // namespace

TEST(SectArc2d, ThroughThreePoints)
{
    struct Case
    {
        const char* name;
        Pt2d p1, pm, p2;
        Pt2d centre;
        double radius, sweep;
    };
    const Case cases[] = {
        {"upper half ccw", {1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1, kPi},
        {"upper half cw", {-1, 0}, {0, 1}, {1, 0}, {0, 0}, 1, -kPi},
        {"bump over a chord", {0, 0}, {1, 1}, {2, 0}, {1, 0}, 1, -kPi},
        {"three quarters", {2, 0}, {0, 2}, {0, -2}, {0, 0}, 2, 1.5 * kPi},
        {"small and off centre", {10, 10}, {10.5, 10.1}, {11, 10}, {10.5, 8.8}, 1.3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectArc2d arc;
        ASSERT_EQ(arc.Create(c.p1, c.pm, c.p2), 1);
        ExpectPt(arc.GetCentre(), c.centre);
        EXPECT_NEAR(arc.GetRadius(), c.radius, 1e-9);
        if (c.sweep != 0.0) {
            EXPECT_NEAR(arc.GetSweep(), c.sweep, 1e-12);
        }
        ExpectPt(arc.GetStart(), c.p1);
        ExpectPt(arc.GetEnd(), c.p2);
        // The middle point lies on the arc between the ends.
        double t, d;
        Pt2d n;
        arc.GetNearPtAndDist(c.pm, 0, t, n, d);
        EXPECT_LT(d, 1e-9);
        EXPECT_GT(t, 0.0);
        EXPECT_LT(t, 1.0);
    }
}

TEST(SectArc2d, ThreePointFailuresLeaveArcUnchanged)
{
    CSectArc2d arc(Pt2d(5, 5), 2, 0, 1);
    EXPECT_EQ(arc.Create(Pt2d(0, 0), Pt2d(1, 1), Pt2d(2, 2)), 0);               // collinear
    EXPECT_EQ(arc.Create(Pt2d(0, 0), Pt2d(1, 1), Pt2d(3, 3.0000000000001)), 0);  // collinear within rounding
    EXPECT_EQ(arc.Create(Pt2d(0, 0), Pt2d(1, 0), Pt2d(0, 0)), 0);               // ends coincide
    EXPECT_EQ(arc.Create(Pt2d(0, 0), Pt2d(0, 0), Pt2d(1, 0)), 0);
    EXPECT_EQ(arc.Create(Pt2d(0, 0), Pt2d(NAN, 1), Pt2d(1, 0)), 0);
    ExpectPt(arc.GetCentre(), Pt2d(5, 5), 0);
    EXPECT_EQ(arc.GetRadius(), 2);
    EXPECT_EQ(arc.GetEndAngle(), 1);
}

TEST(SectArc2d, SweepBetweenTwoPoints)
{
    CSectArc2d arc;
    ASSERT_EQ(arc.Create(kPi / 2, Pt2d(0, 0), Pt2d(1, 0)), 1);
    ExpectPt(arc.GetStart(), Pt2d(0, 0));
    ExpectPt(arc.GetEnd(), Pt2d(1, 0));
    EXPECT_NEAR(arc.GetSweep(), kPi / 2, 1e-12);
    ExpectPt(arc.GetCentre(), Pt2d(0.5, 0.5));
    EXPECT_LT(arc.GetPoint(0, 0.5).y, 0.0);   // positive sweep bows to the right of the way

    const double fiveDeg = 0.08726646259972222;
    ASSERT_EQ(arc.Create(fiveDeg, Pt2d(3, 4), Pt2d(-2, 7)), 1);
    ExpectPt(arc.GetStart(), Pt2d(3, 4));
    ExpectPt(arc.GetEnd(), Pt2d(-2, 7));
    EXPECT_NEAR(arc.GetSweep(), fiveDeg, 1e-12);
    ASSERT_EQ(arc.Create(-fiveDeg, Pt2d(0, 0), Pt2d(1, 0)), 1);
    EXPECT_GT(arc.GetPoint(0, 0.5).y, 0.0);

    EXPECT_EQ(arc.Create(0.0, Pt2d(0, 0), Pt2d(1, 0)), 0);
    EXPECT_EQ(arc.Create(2 * kPi, Pt2d(0, 0), Pt2d(1, 0)), 0);
    EXPECT_EQ(arc.Create(1.0, Pt2d(1, 1), Pt2d(1, 1)), 0);
}

TEST(SectArc2d, StartEndAndStartDirection)
{
    CSectArc2d arc;
    ASSERT_EQ(arc.Create2(Pt2d(0, 0), Pt2d(1, 1), Pt2d(3, 0)), 1);
    ExpectPt(arc.GetCentre(), Pt2d(0, 1));
    EXPECT_NEAR(arc.GetRadius(), 1, 1e-12);
    EXPECT_NEAR(arc.GetSweep(), kPi / 2, 1e-12);
    ExpectPt(arc.GetEnd(), Pt2d(1, 1));

    // Turning right, and going away from the end first (more than half a circle).
    struct Case
    {
        Pt2d s, e, dir;
    };
    const Case cases[] = {{{0, 0}, {1, -1}, {1, 0}}, {{0, 0}, {0, -1}, {1, 0}}, {{2, 3}, {1, 3.5}, {1, 1}}};
    for (const Case& c : cases) {
        ASSERT_EQ(arc.Create2(c.s, c.e, c.dir), 1);
        ExpectPt(arc.GetStart(), c.s);
        ExpectPt(arc.GetEnd(), c.e);
        Pt2d tan = arc.GetTangent(0, 0.0), dir = c.dir;
        tan.Normalize();
        dir.Normalize();
        ExpectPt(tan, dir, 1e-9);
    }

    EXPECT_EQ(arc.Create2(Pt2d(0, 0), Pt2d(2, 2), Pt2d(1, 1)), 0);    // along the chord
    EXPECT_EQ(arc.Create2(Pt2d(0, 0), Pt2d(2, 2), Pt2d(-1, -1)), 0);  // against the chord
    EXPECT_EQ(arc.Create2(Pt2d(0, 0), Pt2d(2, 2), Pt2d(0, 0)), 0);
    EXPECT_EQ(arc.Create2(Pt2d(1, 1), Pt2d(1, 1), Pt2d(1, 0)), 0);
}

TEST(SectArc2d, BoxLengthAndBezierForm)
{
    CSectArc2d arc(Pt2d(0, 0), 2, kPi / 4, 3 * kPi / 4);
    const Box2d b = arc.GetBox();
    EXPECT_NEAR(b.y2, 2, 1e-12);   // the top of the circle, not an end point
    EXPECT_NEAR(b.y1, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(b.x1, -std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(arc.GetLength(), kPi, 1e-12);

    arc.SetNodeFlag(0, 3);
    arc.SetNodeFlag(1, 5);
    std::unique_ptr<CSectBezier2d> bez(arc.ConvertToBezier());
    ASSERT_TRUE(bez);
    EXPECT_EQ(bez->GetSegCount(), 2);
    ExpectPt(bez->GetStart(), arc.GetStart(), 1e-12);
    ExpectPt(bez->GetEnd(), arc.GetEnd(), 1e-12);
    EXPECT_EQ(bez->GetNodeFlag(0), 3);
    EXPECT_EQ(bez->GetNodeFlag(2), 5);
    for (int i = 0; i <= 40; ++i) {
        const Pt2d p = bez->GetPoint(i / 40.0);
        EXPECT_NEAR(p.Length(), 2.0, 2 * 5e-6);
    }
    EXPECT_NEAR(bez->GetLength(), kPi, 1e-5);
}

TEST(CBezier, SplitLengthAndBox)
{
    const CBezier b(Pt2d(0, 0), Pt2d(0, 1), Pt2d(1, 1), Pt2d(1, 0));
    CBezier l, r;
    ASSERT_EQ(b.SplitToTwo(0.5, l, r), 1);
    ExpectPt(l.P[1], Pt2d(0, 0.5), 1e-15);
    ExpectPt(l.P[2], Pt2d(0.25, 0.75), 1e-15);
    ExpectPt(l.P[3], Pt2d(0.5, 0.75), 1e-15);
    ExpectPt(r.P[1], Pt2d(0.75, 0.75), 1e-15);
    ExpectPt(r.P[2], Pt2d(1, 0.5), 1e-15);
    EXPECT_EQ(b.SplitToTwo(1.5, l, r), 0);
    ExpectPt(l.P[2], b.P[2], 0);

    const Box2d box = b.GetBox();
    EXPECT_NEAR(box.y2, 0.75, 1e-15);   // the curve's top, not the handles
    EXPECT_NEAR(box.x1, 0.0, 1e-15);
    EXPECT_NEAR(box.x2, 1.0, 1e-15);

    struct Case
    {
        const char* name;
        CBezier b;
    };
    const Case cases[] = {
        {"arch", b},
        {"cusp", CBezier(Pt2d(0, 0), Pt2d(1, 1), Pt2d(0, 1), Pt2d(1, 0))},
        {"loop", CBezier(Pt2d(0, 0), Pt2d(3, 3), Pt2d(-1, 3), Pt2d(2, 0))},
        {"long and flat", CBezier(Pt2d(-50, 3), Pt2d(10, 3.2), Pt2d(40, 2.9), Pt2d(120, 3))},
        {"handles on nodes", CBezier(Pt2d(0, 0), Pt2d(0, 0), Pt2d(2, 1), Pt2d(2, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double fine = PolylineLength(c.b, 400000);
        EXPECT_NEAR(c.b.GetLength(), fine, 1e-8 * fine);
        // The parameter at half the length splits the curve into halves of equal length.
        double t;
        ASSERT_EQ(c.b.GetLenParam(0.5 * c.b.GetLength(), t), 1);
        c.b.SplitToTwo(t, l, r);
        EXPECT_NEAR(l.GetLength(), r.GetLength(), 1e-9 * fine);
    }
    // Handles at thirds of a chord: exactly straight.
    EXPECT_NEAR(CBezier(Pt2d(0, 0), Pt2d(1, 0), Pt2d(2, 0), Pt2d(3, 0)).GetLength(), 3.0, 1e-13);
    EXPECT_EQ(CBezier(Pt2d(1, 1), Pt2d(1, 1), Pt2d(1, 1), Pt2d(1, 1)).GetContexBoxLength(), 0.0);
    double t;
    EXPECT_EQ(b.GetLenParam(-1.0, t), 0);
    EXPECT_EQ(b.GetLenParam(b.GetLength() + 1.0, t), 0);
    EXPECT_EQ(t, 1.0);
}

namespace {

// Independent of the library: plain Bernstein form.
Pt2d Bernstein(const CBezier& b, double t)
{
    const double u = 1.0 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    Pt2d p;
    for (int i = 0; i < 4; ++i)
        p += b.P[i] * w[i];
    return p;
}

double SegmentDistance(const Pt2d& q, const Pt2d& a, const Pt2d& b)
{
    const Pt2d d = b - a;
    const double len2 = d.x * d.x + d.y * d.y;
    const double t = len2 > 0.0 ? std::clamp(((q - a).x * d.x + (q - a).y * d.y) / len2, 0.0, 1.0) : 0.0;
    return q.Distance(a + d * t);
}

// Distance from q to a polyline. The search starts at the segment nearest to the previous
// query, as queries walk along the line, and skips blocks whose box is farther than the best.
class PolylineNear
{
public:
    explicit PolylineNear(std::vector<Pt2d> pts) : m_pts(std::move(pts))
    {
        for (size_t i = 0; i + 1 < m_pts.size(); i += kBlock) {
            Box2d box;
            for (size_t j = i; j <= std::min(i + kBlock, m_pts.size() - 1); ++j)
                box += m_pts[j];
            m_boxes.push_back(box);
        }
    }

    double Distance(const Pt2d& q)
    {
        if (m_pts.size() < 2)
            return m_pts.empty() ? 0.0 : q.Distance(m_pts[0]);
        double best = SegmentDistance(q, m_pts[m_last], m_pts[m_last + 1]);
        for (size_t k = 0; k < m_boxes.size(); ++k) {
            const Box2d& b = m_boxes[k];
            const double dx = std::max({b.x1 - q.x, 0.0, q.x - b.x2});
            const double dy = std::max({b.y1 - q.y, 0.0, q.y - b.y2});
            if (std::hypot(dx, dy) >= best)
                continue;
            const size_t i0 = k * kBlock, i1 = std::min(i0 + kBlock, m_pts.size() - 1);
            for (size_t i = i0; i < i1; ++i) {
                const double d = SegmentDistance(q, m_pts[i], m_pts[i + 1]);
                if (d < best) {
                    best = d;
                    m_last = i;
                }
            }
        }
        return best;
    }

private:
    static constexpr size_t kBlock = 64;
    std::vector<Pt2d> m_pts;
    std::vector<Box2d> m_boxes;
    size_t m_last = 0;
};

// Largest distance between the flattened polyline and the curve, both ways.
double FlattenError(const CBezier& b, double tol)
{
    CSectBezier2d sect(4, b.P);
    std::vector<Pt2d> flat;
    sect.GetPolyline(tol, flat);
    const int n = 4096;
    std::vector<Pt2d> dense;
    for (int i = 0; i <= n; ++i)
        dense.push_back(Bernstein(b, double(i) / n));
    double err = 0.0;
    PolylineNear toFlat(flat);
    for (const Pt2d& p : dense)
        err = std::max(err, toFlat.Distance(p));
    PolylineNear toCurve(dense);
    for (size_t i = 0; i + 1 < flat.size(); ++i)
        for (int k = 0; k <= 8; ++k)
            err = std::max(err, toCurve.Distance(flat[i] + (flat[i + 1] - flat[i]) * (k / 8.0)));
    return err;
}

} // namespace

TEST(CBezier, FlattenedChordsStayWithinToleranceOfTheCurve)
{
    struct Case
    {
        const char* name;
        CBezier b;
    };
    const Case shapes[] = {
        {"handles past the far end", CBezier(Pt2d(0, 0), Pt2d(30, 0), Pt2d(30, 0), Pt2d(10, 0))},
        {"handles behind the start", CBezier(Pt2d(0, 0), Pt2d(-8, 0.001), Pt2d(4, 0), Pt2d(5, 0))},
        {"handles on nodes", CBezier(Pt2d(0, 0), Pt2d(0, 0), Pt2d(40, 3), Pt2d(40, 3))},
        {"loop", CBezier(Pt2d(0, 0), Pt2d(30, 30), Pt2d(-10, 30), Pt2d(20, 0))},
        {"closed", CBezier(Pt2d(0, 0), Pt2d(10, 10), Pt2d(-10, 10), Pt2d(0, 0))},
    };
    const double tols[] = {0.005, 0.01, 0.1};
    for (const Case& c : shapes)
        for (double tol : tols) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(tol);
            EXPECT_LE(FlattenError(c.b, tol), tol * (1.0 + 1e-3));
        }

    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    int broken = 0;
    for (int i = 0; i < 600; ++i) {
        CBezier b;
        for (Pt2d& p : b.P)
            p = Pt2d(coord(rng), coord(rng));
        const double tol = tols[i % 3];
        const double err = FlattenError(b, tol);
        if (err > tol * (1.0 + 1e-3)) {
            ++broken;
            ADD_FAILURE() << "cubic " << i << " tolerance " << tol << " error " << err;
        }
    }
    EXPECT_EQ(broken, 0);
}

TEST(CSectObject, LengthParametersOnEachKind)
{
    const Pt2d pl[] = {{0, 0}, {3, 0}, {3, 4}};
    CSectLine2d poly(3, pl);
    CSectArc2d arc(Pt2d(0, 0), 2, 0, kPi);
    CSectBezier2d bez(Pt2d(0, 0), Pt2d(0, 1), Pt2d(1, 1), Pt2d(1, 0));
    CSectCircle2d circle(Pt2d(1, 1), 1);
    const CSectObject* sects[] = {&poly, &arc, &bez, &circle};
    for (const CSectObject* s : sects) {
        SCOPED_TRACE(s->GetType());
        const double len = s->GetLength();
        for (double f : {0.0, 0.1, 0.5, 0.77, 1.0}) {
            double t;
            int seg;
            ASSERT_EQ(s->GetLenPtParam(f * len, t, seg), 1);
            // The length up to the point found is the one asked for.
            std::unique_ptr<CSectObject> part(s->GetSubSegCopy(0, 0.0, seg, t));
            const double got = part ? part->GetLength() : 0.0;
            EXPECT_NEAR(got, f * len, 1e-9 * len);
        }
        double t;
        int seg;
        EXPECT_EQ(s->GetLenPtParam(-0.1, t, seg), 0);
        EXPECT_EQ(s->GetLenPtParam(len + 0.1, t, seg), 0);
        EXPECT_EQ(seg, s->GetSegCount() - 1);
        EXPECT_EQ(t, 1.0);
    }
    double t;
    int seg;
    ASSERT_EQ(poly.GetLenPtParam(4.0, t, seg), 1);
    EXPECT_EQ(seg, 1);
    EXPECT_NEAR(t, 0.25, 1e-15);
    EXPECT_EQ(CSectPoint2d(Pt2d(1, 1)).GetLenPtParam(0.0, t, seg), 0);
}

TEST(CSectObject, SubSegmentCopies)
{
    const Pt2d pl[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    CSectLine2d poly(4, pl);
    poly.SetNodeFlag(2, 5);
    std::unique_ptr<CSectObject> a(poly.GetSubSegCopy(0, 0.5, 2, 0.5));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->GetNodeCount(), 4);
    ExpectPt(a->GetStart(), Pt2d(0.5, 0));
    ExpectPt(a->GetNode(1), Pt2d(1, 0));
    ExpectPt(a->GetEnd(), Pt2d(2.5, 0));
    EXPECT_EQ(a->GetNodeFlag(2), 5);   // a whole node keeps its flag
    EXPECT_EQ(a->GetNodeFlag(3), 0);   // a cut end gets none
    std::unique_ptr<CSectObject> nodes(poly.GetSubSegCopy(1, 3));
    ASSERT_TRUE(nodes);
    EXPECT_EQ(nodes->GetNodeCount(), 3);
    ExpectPt(nodes->GetStart(), Pt2d(1, 0));
    EXPECT_EQ(poly.GetSubSegCopy(1, 0.5, 1, 0.5), nullptr);   // empty
    EXPECT_EQ(poly.GetSubSegCopy(2, 0.0, 1, 0.0), nullptr);   // backwards
    EXPECT_EQ(poly.GetSubSegCopy(2, 2), nullptr);

    const Pt2d bp[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {2, -1}, {2, 0}};
    CSectBezier2d bez(7, bp);
    std::unique_ptr<CSectObject> b(bez.GetSubSegCopy(0, 0.25, 1, 0.5));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetType(), SECT_BEZIER);
    EXPECT_EQ(b->GetSegCount(), 2);
    ExpectPt(b->GetStart(), bez.GetPoint(0, 0.25), 1e-14);
    ExpectPt(b->GetNode(1), Pt2d(1, 0), 1e-14);
    ExpectPt(b->GetEnd(), bez.GetPoint(1, 0.5), 1e-14);
    ExpectPt(b->GetPoint(0, 0.5), bez.GetPoint(0, 0.625), 1e-12);

    CSectCircle2d circle(Pt2d(0, 0), 1);
    std::unique_ptr<CSectObject> c(circle.GetSubSegCopy(0, 0.25, 0, 0.5));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetType(), SECT_ARC);
    ExpectPt(c->GetStart(), Pt2d(0, 1));
    ExpectPt(c->GetEnd(), Pt2d(-1, 0));
    EXPECT_EQ(CSectPoint2d(Pt2d(1, 1)).GetSubSegCopy(0, 0.0, 0, 1.0), nullptr);
}

TEST(CSectObject, PartOfACircleEndingAtItsNodeKeepsTheNodeFlag)
{
    CSectCircle2d circle(Pt2d(0, 0), 1);
    circle.SetNodeFlag(0, 5);
    struct Case
    {
        const char* name;
        double t0, t1;
        unsigned char startFlag, endFlag;
    };
    const Case cases[] = {
        {"from the node", 0.0, 0.5, 5, 0},
        {"to the node", 0.25, 1.0, 0, 5},
        {"between", 0.25, 0.5, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CSectObject> part(circle.GetSubSegCopy(0, k.t0, 0, k.t1));
        ASSERT_TRUE(part);
        ASSERT_EQ(part->GetType(), SECT_ARC);
        EXPECT_EQ(part->GetNodeFlag(0), k.startFlag);
        EXPECT_EQ(part->GetNodeFlag(1), k.endFlag);
    }
}

TEST(CSectObject, ReverseCarriesFlagsWithNodes)
{
    const Pt2d bp[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {2, -1}, {2, 0}};
    CSectBezier2d bez(7, bp);
    bez.SetNodeFlag(0, 1);
    bez.SetNodeFlag(1, 3);
    bez.Reverse();
    ExpectPt(bez.GetStart(), Pt2d(2, 0), 0);
    EXPECT_EQ(bez.GetNodeFlag(2), 1);
    EXPECT_EQ(bez.GetNodeFlag(1), 3);

    CSectArc2d arc(Pt2d(0, 0), 1, 0, kPi / 2);
    arc.SetNodeFlag(0, 1);
    arc.Reverse();
    ExpectPt(arc.GetStart(), Pt2d(0, 1));
    ExpectPt(arc.GetEnd(), Pt2d(1, 0));
    EXPECT_EQ(arc.GetNodeFlag(1), 1);
    EXPECT_LT(arc.GetSweep(), 0.0);

    CSectCircle2d circle(Pt2d(0, 0), 1);
    circle.Reverse();
    ExpectPt(circle.GetPoint(0, 0.25), Pt2d(0, -1));
}

TEST(CSectObject, NearestPointNormalAndHitTest)
{
    CSectBezier2d arch(Pt2d(0, 0), Pt2d(1, 1), Pt2d(2, 1), Pt2d(3, 0));
    double t, d;
    Pt2d n;
    ASSERT_EQ(arch.GetNearPtAndDist(Pt2d(1.5, 2), 0, t, n, d), 1);
    EXPECT_NEAR(t, 0.5, 1e-9);
    ExpectPt(n, Pt2d(1.5, 0.75));
    EXPECT_NEAR(d, 1.25, 1e-12);
    EXPECT_EQ(arch.GetNearPtAndDist(Pt2d(1.5, 2), 1, t, n, d), 0);

    Pt2d normal;
    ASSERT_EQ(arch.GetNormal(0, 0.5, normal), 1);
    ExpectPt(normal, Pt2d(0, 1));   // left of the way
    CSectBezier2d flatStart(Pt2d(0, 0), Pt2d(0, 0), Pt2d(1, 0), Pt2d(2, 0));
    ASSERT_EQ(flatStart.GetNormal(0, 0.0, normal), 1);   // handle on its node
    ExpectPt(normal, Pt2d(0, 1), 1e-6);

    CSectArc2d arc(Pt2d(0, 0), 1, 0, kPi);
    int seg;
    ASSERT_EQ(arc.GetNearPt(Pt2d(0, 3), seg, t, n, d), 1);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(d, 2, 1e-12);
    ASSERT_EQ(arc.GetNearPt(Pt2d(2, -1), seg, t, n, d), 1);   // beside the arc: its end
    EXPECT_EQ(t, 0.0);

    CSectLine2d line(Pt2d(0, 0), Pt2d(10, 10));
    EXPECT_EQ(line.IsPtOnSegBox(Pt2d(5, 5.5), 0, 1.0), 1);
    EXPECT_EQ(line.IsPtOnSegBox(Pt2d(2, 8), 0, 1.0), 0);   // inside the box, far from the line
    EXPECT_EQ(line.IsPtOnSegBox(Pt2d(5, 5), 1, 1.0), 0);
}

TEST(CSectObject, TransformKeepsKindsExactWhereTheyCan)
{
    const CMatrix2d rotMirror = CMatrix2d().Rotate(1, 2, 0.4) * CMatrix2d().Mirror(0, 0, 1, 3) * CMatrix2d().Scale(0, 0, 2, 2);
    CSectArc2d arc(Pt2d(1, 1), 2, 0.2, 1.9);
    CSectArc2d moved(Pt2d(1, 1), 2, 0.2, 1.9);
    ASSERT_EQ(moved.Transform(rotMirror), 1);
    for (double t : {0.0, 0.3, 1.0})
        ExpectPt(moved.GetPoint(0, t), arc.GetPoint(0, t) * rotMirror, 1e-12);
    EXPECT_LT(moved.GetSweep(), 0.0);   // a mirror turns the sense
    EXPECT_NEAR(moved.GetRadius(), 4, 1e-12);

    const CMatrix2d stretch = CMatrix2d().Scale(0, 0, 3, 1) * CMatrix2d().ShearX(0, 0, 0.3);
    EXPECT_EQ(moved.Transform(stretch), 0);   // no arc can hold it: unchanged
    ExpectPt(moved.GetStart(), arc.GetStart() * rotMirror, 1e-12);

    CSectCircle2d circle(Pt2d(1, 2), 1.5);
    std::unique_ptr<CSectEllipse2d> ell(circle.ConvertToEllipse());
    ASSERT_EQ(ell->Transform(stretch), 1);
    for (double t : {0.0, 0.1, 0.5, 0.9})
        ExpectPt(ell->GetPoint(0, t), circle.GetPoint(0, t) * stretch, 1e-12);
}

// Far from zero, adding a quarter turn no longer changes an angle: boxes must still end.
TEST(CSectObject, HugeAnglesStillGiveABox)
{
    for (double start : {1e17, -1e17, 1e300}) {
        CSectArc2d arc(Pt2d(0, 0), 1.0, start, start + 1.0);
        const Box2d box = arc.GetBox();
        EXPECT_TRUE(std::isfinite(box.x1) && std::isfinite(box.y2)) << start;
        EXPECT_LE(box.Width(), 2.0 + 1e-9) << start;
    }
}

TEST(CSectObject, DegenerateSectionsGiveFiniteAnswers)
{
    auto finite = [](const Pt2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const Pt2d same[] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    CSectArc2d flatArc(Pt2d(1, 1), 0.0, 0.0, 0.0);
    CSectCircle2d zeroCircle(Pt2d(1, 1), 0.0);
    CSectEllipse2d flatEllipse(Pt2d(1, 1), Pt2d(1, 1), Pt2d(2, 2), 0, 1);
    std::vector<std::unique_ptr<CSectObject>> sects;
    sects.emplace_back(new CSectBezier2d(4, same));
    sects.emplace_back(new CSectBezier2d(2, same));   // too few points for a segment
    sects.emplace_back(new CSectLine2d(1, same));
    sects.emplace_back(new CSectLine2d(4, same));
    sects.emplace_back(new CSectLine2d());
    sects.emplace_back(new CSectPoint2d(Pt2d(1, 1)));
    sects.emplace_back(flatArc.GetSelfCopy());
    sects.emplace_back(zeroCircle.GetSelfCopy());
    sects.emplace_back(flatEllipse.GetSelfCopy());
    const CMatrix2d flatten = CMatrix2d().Scale(0, 0, 0, 0);
    for (auto& s : sects) {
        SCOPED_TRACE(s->GetType());
        EXPECT_TRUE(std::isfinite(s->GetLength()));
        EXPECT_TRUE(finite(s->GetStart()));
        EXPECT_TRUE(finite(s->GetEnd()));
        EXPECT_TRUE(finite(s->GetPoint(0.5)));
        EXPECT_TRUE(finite(s->GetTangent(0, 0.5)));
        Pt2d n;
        s->GetNormal(0, 0.0, n);
        EXPECT_TRUE(finite(n));
        double t = 0, d = 0;
        int seg = 0;
        s->GetLenPtParam(0.0, t, seg);
        EXPECT_TRUE(std::isfinite(t));
        Pt2d q;
        s->GetNearPt(Pt2d(3, 4), seg, t, q, d);
        EXPECT_TRUE(std::isfinite(t) && std::isfinite(d) && finite(q));
        std::vector<Pt2d> poly;
        s->GetPolyline(0.01, poly);
        for (const Pt2d& p : poly)
            EXPECT_TRUE(finite(p));
        std::unique_ptr<CSectObject> copy(s->GetSelfCopy());
        copy->Transform(flatten);
        EXPECT_TRUE(finite(copy->GetStart()));
        EXPECT_FALSE(std::isnan(s->GetBox().x1));
    }
    std::unique_ptr<CSectBezier2d> bez(flatArc.ConvertToBezier());
    EXPECT_TRUE(finite(bez->GetPoint(0.5)));
}

TEST(BezierDragPoint, CurvePassesThroughTargetInEachWeightRange)
{
    for (double t : {0.1, 0.5, 0.8}) {
        CBezier b(Pt2d(0, 0), Pt2d(1, 2), Pt2d(3, 2), Pt2d(4, 0));
        const Pt2d f = b.GetPoint(t);
        const Pt2d g(f.x + 0.7, f.y - 1.3);
        ASSERT_EQ(b.DragPoint(t, f, g), 1) << t;
        ExpectPt(b.GetPoint(t), g, 1e-9);
        ExpectPt(b.P[0], Pt2d(0, 0));
        ExpectPt(b.P[3], Pt2d(4, 0));
    }
    // At the middle both handles move by 4/3 of the drag.
    CBezier mid(Pt2d(0, 0), Pt2d(1, 2), Pt2d(3, 2), Pt2d(4, 0));
    mid.DragPoint(0.5, mid.GetPoint(0.5), mid.GetPoint(0.5) + Pt2d(0, 3));
    ExpectPt(mid.P[1], Pt2d(1, 6));
    ExpectPt(mid.P[2], Pt2d(3, 6));
}

TEST(BezierDragPoint, RefusedMovesLeaveTheCurve)
{
    const CBezier start(Pt2d(0, 0), Pt2d(1, 2), Pt2d(3, 2), Pt2d(4, 0));
    const struct
    {
        double t;
        Pt2d d;
    } cases[] = {
        {0.5, Pt2d(0.0009, -0.0009)},  // too small a move
        {1e-6, Pt2d(50, 0)},           // huge first-handle correction
        {1e-6, Pt2d(-50, 0)},          // the same, negative
        {1.0 - 1e-6, Pt2d(0, -50)},    // huge second-handle correction, negative
    };
    for (const auto& c : cases) {
        CBezier b = start;
        const Pt2d f = b.GetPoint(c.t);
        EXPECT_EQ(b.DragPoint(c.t, f, f + c.d), 0) << c.t;
        for (int i = 0; i < 4; ++i)
            ExpectPt(b.P[i], start.P[i]);
    }
}
