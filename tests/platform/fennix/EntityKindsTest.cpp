#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = 0.0174532925199433;
constexpr double TURN = 6.28318530718;

using Maker = std::function<CEntity*()>;

struct Kind
{
    const char* name;
    Maker make;
    bool followsCurve;   // start, end and middle of its curve go where the matrix puts them
};

// One entity of every kind with geometry, each with parameters that show a wrong transform.
std::vector<Kind> GeometricKinds()
{
    return {
        {"points", [] {
             const Pt2d pts[3] = {Pt2d(1, 2), Pt2d(-4, 7), Pt2d(3, -5)};
             return new CEntPoint2d(pts, 3);
         }, true},
        {"rect", [] {
             auto* r = new CEntRect2d(Pt2d(50, 25), Pt2d(10, 5));
             r->m_dRound[CEntRect2d::CORNER_LR] = 50;
             r->m_dRound[CEntRect2d::CORNER_UR] = 100;
             r->m_dRound[CEntRect2d::CORNER_UL] = 20;
             r->ReCalcCurve();
             r->UpdateBox();
             return r;
         }, false},
        {"circle", [] {
             auto* c = new CEntCircle2d(Pt2d(3, 4), Pt2d(3, 9));
             c->m_nDirection = 1;
             c->ReCalcCurve();
             c->UpdateBox();
             return c;
         }, true},
        {"ellipse arc", [] {
             auto* e = new CEntEllpise2d(Pt2d(-10, -5), Pt2d(20, 15));
             e->SetAngles(30 * DEG, 250 * DEG, 0);
             e->ReCalcCurve();
             e->UpdateBox();
             return e;
         }, true},
        {"ellipse clockwise", [] {
             auto* e = new CEntEllpise2d(Pt2d(-10, -5), Pt2d(20, 15));
             e->SetAngles(10 * DEG, 100 * DEG, 1);
             e->ReCalcCurve();
             e->UpdateBox();
             return e;
         }, true},
        {"curve with an arc", [] {
             auto* c = new CEntCurve2d(Pt2d(-3, 1), Pt2d(0, 0));
             auto* arc = new CSectArc2d;
             arc->Create(Pt2d(0, 0), Pt2d(5, 5), Pt2d(10, 0));
             c->m_chain.AddSectToTail(arc);
             c->UpdateBox();
             return c;
         }, true},
        {"star", [] {
             auto* p = new CEntPolygon2d(Pt2d(0, 0), Pt2d(30, 20));
             p->m_nFlag = CEntPolygon2d::POLYF_STAR;
             p->m_nEdgeNum = 7;
             p->ReCalcCurve();
             p->UpdateBox();
             return p;
         }, true},
    };
}

struct Trans
{
    const char* name;
    CMatrix2d m;
    int kind;
    double lengthFactor;   // 0: not a similarity
};

std::vector<Trans> Transforms()
{
    CMatrix2d move, scale, stretch, rotate, shear, mirror, general;
    move.Move(5, -3);
    scale.Scale(1, 2, 2, 2);
    stretch.Scale(-4, 0, 3, 0.5);
    rotate.Rotate(1, 1, 30 * DEG);
    shear.ShearX(0, 2, 20 * DEG);
    mirror.Mirror(0, 0, 0, 1);
    CMatrix2d s15, r70;
    s15.Scale(0, 0, 1.5, 1.5);
    r70.Rotate(2, -1, 70 * DEG);
    general = mirror * s15 * r70;
    CMatrix2d mirrorY;
    mirrorY.Mirror(0, 3, 1, 3);
    return {
        {"move", move, TRANS_MOVE, 1.0},
        {"scale", scale, TRANS_SCALE, 2.0},
        {"stretch", stretch, TRANS_SCALE, 0.0},
        {"rotate", rotate, TRANS_ROTATE, 1.0},
        {"shear", shear, TRANS_SHEAR, 0.0},
        {"mirror-x", mirror, TRANS_GENERAL, 1.0},
        {"mirror-y", mirrorY, TRANS_GENERAL, 1.0},
        {"mirror scale rotate", general, TRANS_GENERAL, 1.5},
    };
}

void ExpectNear(const Pt2d& a, const Pt2d& b, double tol, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

void ExpectBoxNear(const Box2d& a, const Box2d& b, double tol, const std::string& what)
{
    ASSERT_FALSE(a.IsEmpty()) << what;
    EXPECT_NEAR(a.x1, b.x1, tol) << what;
    EXPECT_NEAR(a.y1, b.y1, tol) << what;
    EXPECT_NEAR(a.x2, b.x2, tol) << what;
    EXPECT_NEAR(a.y2, b.y2, tol) << what;
}

QByteArray Bytes(const CEntity& e)
{
    CRecordWriter w;
    EXPECT_EQ(e.Write(w), 1);
    return w.GetData();
}

std::unique_ptr<CEntity> ReadBack(const CEntity& e)
{
    const QByteArray data = Bytes(e);
    CRecordReader r(data);
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    EXPECT_EQ(res, READENT_OK);
    return back;
}

} // namespace

// Every kind under every kind of transformation lands where the transformed curve lands: the
// same box, the same start, end and middle, and lengths scaled by a similarity's factor.
TEST(EntityKinds, TransformFollowsTheMatrix)
{
    for (const Kind& k : GeometricKinds()) {
        for (const Trans& t : Transforms()) {
            const std::string what = std::string(k.name) + " / " + t.name;
            std::unique_ptr<CEntity> e(k.make());
            std::unique_ptr<CSectChain> expected(e->GetSectChain()->GetChainCopy());
            const double lengthBefore = expected->GetLength();
            expected->Transform(t.m, t.kind);
            expected->UpdateBox();
            const Box2d before = e->GetBox();

            ASSERT_EQ(e->Transform(t.m, t.kind), 1) << what;
            const CSectChain* got = e->GetSectChain();
            ASSERT_FALSE(before.IsEmpty()) << what;
            ExpectBoxNear(e->GetBox(), expected->GetBox(), 1e-7, what + " box");
            if (t.lengthFactor > 0.0) {
                EXPECT_NEAR(got->GetLength(), lengthBefore * t.lengthFactor, 1e-6 * lengthBefore) << what;
            }
            if (k.followsCurve) {
                ExpectNear(got->GetStart(), expected->GetStart(), 1e-7, what + " start");
                ExpectNear(got->GetEnd(), expected->GetEnd(), 1e-7, what + " end");
                ExpectNear(got->GetSectHead()->GetPoint(0.5), expected->GetSectHead()->GetPoint(0.5), 1e-7,
                           what + " middle");
            }
        }
    }
}

// Moves and axis scales change the rectangle itself: its corners stay round and keep their
// share of the shorter side.
TEST(EntityKinds, RectRoundingFollowsTheSize)
{
    CEntRect2d r(Pt2d(0, 0), Pt2d(40, 20));
    r.m_dRound[CEntRect2d::CORNER_LL] = 100;
    r.ReCalcCurve();
    CMatrix2d m;
    m.Scale(0, 0, 2, 3);   // 80 x 60
    ASSERT_EQ(r.Transform(m, TRANS_SCALE), 1);
    EXPECT_EQ(r.m_bUseMatrix, 0);
    EXPECT_DOUBLE_EQ(r.GetCornerRadius(CEntRect2d::CORNER_LL), 30.0);
    EXPECT_NEAR(r.GetSectChain()->GetLength(), 280.0 - 60.0 + 15.0 * PI, 1e-9);

    // A mirror takes each rounding to the mirrored corner.
    m.Mirror(40, 0, 40, 1);
    ASSERT_EQ(r.Transform(m, TRANS_GENERAL), 1);
    EXPECT_EQ(r.m_dRound[CEntRect2d::CORNER_LL], 0.0);
    EXPECT_EQ(r.m_dRound[CEntRect2d::CORNER_LR], 100.0);
    EXPECT_NEAR(r.GetBox().x1, 0.0, 1e-9);
    EXPECT_NEAR(r.GetBox().x2, 80.0, 1e-9);
}

// A circle stays parametric under similarities; a stretch is kept as a pending matrix and
// folded back once the matrices add up to a similarity again.
TEST(EntityKinds, CirclePendingMatrix)
{
    CEntCircle2d c(Pt2d(1, 1), Pt2d(1, 3));
    EXPECT_DOUBLE_EQ(c.m_dRadius, 2.0);
    EXPECT_DOUBLE_EQ(c.m_dStartAngle, 0.5 * PI);

    CMatrix2d m;
    m.Scale(0, 0, 3, 3);
    ASSERT_EQ(c.Transform(m, TRANS_SCALE), 1);
    EXPECT_EQ(c.m_bUseMatrix, 0);
    EXPECT_DOUBLE_EQ(c.m_dRadius, 6.0);
    ExpectNear(c.m_ptCenter, Pt2d(3, 3), 1e-12, "centre");

    m.Scale(3, 3, 2, 1);
    ASSERT_EQ(c.Transform(m, TRANS_SCALE), 1);
    EXPECT_EQ(c.m_bUseMatrix, 1);
    EXPECT_DOUBLE_EQ(c.m_dRadius, 6.0);
    EXPECT_NEAR(c.GetBox().Width(), 24.0, 1e-9);
    EXPECT_NEAR(c.GetBox().Height(), 12.0, 1e-9);

    m.Scale(3, 3, 0.5, 1);
    ASSERT_EQ(c.Transform(m, TRANS_SCALE), 1);
    EXPECT_EQ(c.m_bUseMatrix, 0);
    EXPECT_NEAR(c.m_dRadius, 6.0, 1e-12);

    m.Mirror(0, 0, 1, 0);
    ASSERT_EQ(c.Transform(m, TRANS_GENERAL), 1);
    EXPECT_EQ(c.m_nDirection, 1);
    EXPECT_NEAR(c.m_dStartAngle, -0.5 * PI, 1e-12);
}

// Rounded rectangles: the outline's length from the corner roundings (percent of half the
// shorter side; values outside 0..100 count as the nearest limit).
TEST(EntityKinds, RectReCalcCurveLength)
{
    struct Case
    {
        double w, h;
        double round[4];
        double length;
    } cases[] = {
        {40, 20, {0, 0, 0, 0}, 120.0},
        {40, 20, {50, 50, 50, 50}, 120.0 - 40.0 + 10.0 * PI},
        {40, 20, {100, 0, 0, 0}, 120.0 - 20.0 + 5.0 * PI},
        {40, 20, {0, 100, 100, 0}, 120.0 - 40.0 + 10.0 * PI},
        {20, 20, {100, 100, 100, 100}, 20.0 * PI},
        {20, 20, {150, -5, 0, 0}, 80.0 - 20.0 + 5.0 * PI},
        {0, 20, {100, 100, 100, 100}, 40.0},
    };
    for (const Case& c : cases) {
        CEntRect2d r(Pt2d(c.w, c.h), Pt2d(0, 0));
        std::copy(c.round, c.round + 4, r.m_dRound);
        ASSERT_EQ(r.ReCalcCurve(), 1);
        const CSectChain* chain = r.GetSectChain();
        EXPECT_NEAR(chain->GetLength(), c.length, 1e-9) << c.w << "x" << c.h << " " << c.round[0];
        EXPECT_TRUE(chain->IsClosed());
        ExpectNear(chain->GetStart(), chain->GetEnd(), 1e-9, "closed");
    }
}

TEST(EntityKinds, PolygonAndStarVertices)
{
    const double in5 = 10.0 * std::cos(72 * DEG) / std::cos(36 * DEG);
    struct Case
    {
        Pt2d a, b;
        int edges;
        int star;
        std::vector<Pt2d> pts;   // the first vertices, from the top counter-clockwise
        int count;               // nodes of the closed outline
    } cases[] = {
        {Pt2d(-10, -10), Pt2d(10, 10), 4, 0, {Pt2d(0, 10), Pt2d(-10, 0), Pt2d(0, -10), Pt2d(10, 0)}, 5},
        {Pt2d(20, 10), Pt2d(-20, -10), 3, 0,
         {Pt2d(0, 10), Pt2d(-20 * std::cos(30 * DEG), -5), Pt2d(20 * std::cos(30 * DEG), -5)}, 4},
        {Pt2d(-10, -10), Pt2d(10, 10), 5, 1,
         {Pt2d(0, 10), Pt2d(in5 * std::cos(126 * DEG), in5 * std::sin(126 * DEG)),
          Pt2d(10 * std::cos(162 * DEG), 10 * std::sin(162 * DEG))}, 11},
        {Pt2d(-10, -10), Pt2d(10, 10), 2, 0, {Pt2d(0, 10)}, 4},       // up to 3
        {Pt2d(-10, -10), Pt2d(10, 10), 501, 1, {Pt2d(0, 10)}, 1001},  // down to 500
    };
    for (const Case& c : cases) {
        CEntPolygon2d p(c.a, c.b);
        p.m_nEdgeNum = c.edges;
        p.m_nFlag = c.star ? CEntPolygon2d::POLYF_STAR : 0;
        ASSERT_EQ(p.ReCalcCurve(), 1);
        const CSectObject* s = p.GetSectChain()->GetSectHead();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetNodeCount(), c.count) << c.edges;
        for (size_t i = 0; i < c.pts.size(); ++i)
            ExpectNear(s->GetNode(int(i)), c.pts[i], 1e-9, "vertex " + std::to_string(i));
        ExpectNear(s->GetNode(0), s->GetNode(s->GetNodeCount() - 1), 0.0, "closed");
    }
}

// Start and end angles with the direction: where the curve starts, ends and runs through.
TEST(EntityKinds, EllipseReCalcCurve)
{
    const double c45 = std::cos(45 * DEG);
    struct Case
    {
        double s, e;
        int cw;
        Pt2d start, end, middle;
        bool arc;
    } cases[] = {
        {0, 90 * DEG, 0, Pt2d(10, 0), Pt2d(0, 5), Pt2d(10 * c45, 5 * c45), true},
        {0, 90 * DEG, 1, Pt2d(10, 0), Pt2d(0, 5), Pt2d(-10 * c45, -5 * c45), true},
        {180 * DEG, 0, 1, Pt2d(-10, 0), Pt2d(10, 0), Pt2d(0, 5), true},
        {0, 0, 0, Pt2d(10, 0), Pt2d(10, 0), Pt2d(-10, 0), false},
    };
    for (const Case& c : cases) {
        CEntEllpise2d e(Pt2d(10, 5), Pt2d(-10, -5));
        e.m_nFlag = c.cw ? CEntEllpise2d::ELLF_CLOCKWISE : 0;
        e.m_dStartAngle = c.s;
        e.m_dEndAngle = c.e;
        ASSERT_EQ(e.ReCalcCurve(), 1);
        const CSectChain* chain = e.GetSectChain();
        const std::string what = std::to_string(c.s) + " " + std::to_string(c.e) + " cw " + std::to_string(c.cw);
        ExpectNear(chain->GetStart(), c.start, 1e-9, what + " start");
        ExpectNear(chain->GetEnd(), c.end, 1e-9, what + " end");
        ExpectNear(chain->GetSectHead()->GetPoint(0.5), c.middle, 1e-9, what + " middle");
        EXPECT_EQ(e.IsArc(), c.arc) << what;
        EXPECT_EQ(chain->IsClosed() != 0, !c.arc) << what;
    }
}

TEST(EntityKinds, EllipseAngleNormalisation)
{
    struct Case
    {
        int cw;
        double s, e;
        double outS, outE;
        bool arc;
    } cases[] = {
        {0, 0, 360 * DEG, 0, 360 * DEG, false},
        {0, 0, 90 * DEG, 0, 90 * DEG, true},
        {0, 90 * DEG, 90 * DEG, 90 * DEG, 90 * DEG + TURN, false},
        {1, 0, 90 * DEG, TURN, 90 * DEG, true},
        {0, -90 * DEG, 0, TURN - 90 * DEG, TURN, true},
        {0, 0, 0.0005, 0, TURN, false},
    };
    for (const Case& c : cases) {
        double s = c.s, e = c.e;
        ASSERT_EQ(CEntEllpise2d::NormalizeAngles(c.cw, s, e), 1);
        EXPECT_NEAR(s, c.outS, 1e-12) << c.s << " " << c.e;
        EXPECT_NEAR(e, c.outE, 1e-12) << c.s << " " << c.e;
        EXPECT_EQ(CEntEllpise2d::IsArcSweep(s, e), c.arc) << c.s << " " << c.e;
    }

    // Angles so large that a turn no longer changes them still end in the stored form.
    const double big = std::numeric_limits<double>::max();
    const double huge[][2] = {{1e300, -1e300}, {1e17, 3}, {-1e20, 1e20}, {big, -big}, {5e15, 5e15 + 1}};
    for (const auto& h : huge) {
        for (int cw = 0; cw < 2; ++cw) {
            double s = h[0], e = h[1];
            ASSERT_EQ(CEntEllpise2d::NormalizeAngles(cw, s, e), 1) << h[0];
            const double sweep = cw ? s - e : e - s;
            EXPECT_GT(sweep, 0.001) << h[0];
            EXPECT_LE(sweep, TURN) << h[0];
            EXPECT_GE(std::min(s, e), 0.0) << h[0];
            EXPECT_LE(std::max(s, e), 2 * TURN) << h[0];
        }
    }

    // Not numbers: refused, nothing changes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CEntEllpise2d ell(Pt2d(0, 0), Pt2d(4, 2));
    ASSERT_EQ(ell.SetAngles(10 * DEG, 20 * DEG, 0), 1);
    const double bad[][2] = {{nan, 1}, {1, nan}, {inf, 0}, {0, -inf}};
    for (const auto& b : bad) {
        double s = b[0], e = b[1];
        EXPECT_EQ(CEntEllpise2d::NormalizeAngles(0, s, e), 0);
        EXPECT_EQ(ell.SetAngles(b[0], b[1], 1), 0);
        EXPECT_DOUBLE_EQ(ell.m_dStartAngle, 10 * DEG);
        EXPECT_DOUBLE_EQ(ell.m_dEndAngle, 20 * DEG);
        EXPECT_FALSE(ell.IsClockwise());
    }
    ell.m_dEndAngle = nan;
    EXPECT_EQ(ell.ReCalcCurve(), 0);
    EXPECT_TRUE(std::isfinite(ell.GetSectChain()->GetLength()));
}

// Shears at 90 degrees, flattening scales and matrices that are not numbers fail and leave
// every kind as it was.
TEST(EntityKinds, DegenerateTransformsFail)
{
    CMatrix2d shearX, shearY, shearXNeg, flat, nanM, thin;
    shearX.ShearX(0, 0, 0.5 * PI);
    shearY.ShearY(3, 0, 0.5 * PI);
    shearXNeg.ShearX(1, 1, -0.5 * PI);
    flat.Scale(0, 0, 0, 1);
    nanM.Move(std::numeric_limits<double>::quiet_NaN(), 0);
    thin.Scale(0, 0, 1e-200, 1e-200);
    const CMatrix2d bad[] = {shearX, shearY, shearXNeg, flat, nanM, thin};
    for (const Kind& k : GeometricKinds()) {
        for (const CMatrix2d& m : bad) {
            std::unique_ptr<CEntity> e(k.make());
            const QByteArray before = Bytes(*e);
            const Box2d box = e->GetBox();
            EXPECT_EQ(e->Transform(m, TRANS_SHEAR), 0) << k.name;
            EXPECT_EQ(Bytes(*e), before) << k.name;
            ExpectBoxNear(e->GetBox(), box, 0.0, k.name);
        }
    }
}

// Curves refuse what the other kinds refuse: a matrix that would carry them beyond the range
// of coordinates, or factors only a broken transformation makes.
TEST(EntityKinds, CurveRefusesTransformsBeyondTheRange)
{
    CMatrix2d far, huge, farButIn;
    far.Move(2e12, 0);
    huge.Scale(0, 0, 1e10, 1e10);
    farButIn.Move(9e11, 0);
    CEntCurve2d curve(Pt2d(0, 1), Pt2d(10, 1));
    for (const CMatrix2d& m : {far, huge}) {
        const QByteArray before = Bytes(curve);
        EXPECT_FALSE(curve.CanTransform(m));
        EXPECT_EQ(curve.Transform(m, TRANS_GENERAL), 0);
        EXPECT_EQ(Bytes(curve), before);
    }
    EXPECT_TRUE(curve.CanTransform(farButIn));
    EXPECT_EQ(curve.Transform(farButIn, TRANS_MOVE), 1);
}

// A group whose last child refuses the matrix stays whole: no child is transformed.
TEST(EntityKinds, GroupRefusingAChildIsLeftUnchanged)
{
    CEntGroup group;
    auto* curve = new CEntCurve2d(Pt2d(0, 1), Pt2d(10, 1));
    ASSERT_TRUE(curve->InsertToChildTail(&group));
    ASSERT_TRUE((new CEntRect2d(Pt2d(5000, 5000), Pt2d(5005, 5005)))->InsertToChildTail(&group));
    group.UpdateBox(UPDATEBOX_TREE);
    const QByteArray before = Bytes(group);
    CMatrix2d scale;
    scale.Scale(0, 0, 1e9, 1e9);   // the curve stays in range, the far rectangle does not
    EXPECT_TRUE(curve->CanTransform(scale));
    EXPECT_FALSE(group.CanTransform(scale));
    EXPECT_EQ(group.Transform(scale, TRANS_SCALE), 0);
    EXPECT_EQ(Bytes(group), before);
    EXPECT_EQ(curve->GetSectChain()->GetEnd().x, 10.0);
}

// Every kind comes back from its record with all its values.
TEST(EntityKinds, SerialiseRoundTrip)
{
    struct Case
    {
        const char* name;
        Maker make;
        std::function<void(const CEntity&, const CEntity&)> same;
    };
    const Case cases[] = {
        {"points", [] {
             const Pt2d pts[2] = {Pt2d(1.25, -2), Pt2d(1e6, 0.1)};
             return new CEntPoint2d(pts, 2);
         },
         [](const CEntity& a, const CEntity& b) {
             auto& x = static_cast<const CEntPoint2d&>(a);
             auto& y = static_cast<const CEntPoint2d&>(b);
             ASSERT_EQ(y.GetPtCount(), 2);
             EXPECT_EQ(y.GetPt(1), x.GetPt(1));
         }},
        {"rect", [] {
             auto* r = new CEntRect2d(Pt2d(1, 2), Pt2d(31, 12));
             const double rounds[4] = {10, 20, 33.9, 100};
             std::copy(rounds, rounds + 4, r->m_dRound);
             CMatrix2d m;
             m.Rotate(0, 0, 0.3);
             r->Transform(m, TRANS_ROTATE);
             return r;
         },
         [](const CEntity& a, const CEntity& b) {
             auto& x = static_cast<const CEntRect2d&>(a);
             auto& y = static_cast<const CEntRect2d&>(b);
             EXPECT_EQ(y.m_ptMin, x.m_ptMin);
             EXPECT_EQ(y.m_ptMax, x.m_ptMax);
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(y.m_dRound[i], x.m_dRound[i]);
             EXPECT_EQ(y.m_bUseMatrix, 1);
             EXPECT_EQ(y.m_matrix.m[1][0], x.m_matrix.m[1][0]);
         }},
        {"circle", [] {
             auto* c = new CEntCircle2d(Pt2d(-3, 4), Pt2d(0, 8));
             c->m_nDirection = 1;
             CMatrix2d m;
             m.Scale(0, 0, 1, 2);
             c->Transform(m, TRANS_SCALE);
             return c;
         },
         [](const CEntity& a, const CEntity& b) {
             auto& x = static_cast<const CEntCircle2d&>(a);
             auto& y = static_cast<const CEntCircle2d&>(b);
             EXPECT_EQ(y.m_ptCenter, x.m_ptCenter);
             EXPECT_EQ(y.m_dRadius, 5.0);
             EXPECT_EQ(y.m_dStartAngle, x.m_dStartAngle);
             EXPECT_EQ(y.m_nDirection, 1);
             EXPECT_EQ(y.m_bUseMatrix, 1);
             EXPECT_EQ(y.m_matrix.m[1][1], 2.0);
         }},
        {"ellipse", [] {
             auto* e = new CEntEllpise2d(Pt2d(0, 0), Pt2d(8, 3));
             e->SetAngles(20 * DEG, 300 * DEG, 1);
             e->ReCalcCurve();
             return e;
         },
         [](const CEntity& a, const CEntity& b) {
             auto& x = static_cast<const CEntEllpise2d&>(a);
             auto& y = static_cast<const CEntEllpise2d&>(b);
             EXPECT_EQ(y.m_ptMax, Pt2d(8, 3));
             EXPECT_EQ(y.m_nFlag, CEntEllpise2d::ELLF_CLOCKWISE | CEntEllpise2d::ELLF_ARC);
             EXPECT_EQ(y.m_dStartAngle, x.m_dStartAngle);
             EXPECT_EQ(y.m_dEndAngle, x.m_dEndAngle);
         }},
        {"polygon", [] {
             auto* p = new CEntPolygon2d(Pt2d(0, 0), Pt2d(8, 3));
             p->m_nEdgeNum = 9;
             p->m_nFlag = CEntPolygon2d::POLYF_STAR;
             p->ReCalcCurve();
             return p;
         },
         [](const CEntity&, const CEntity& b) {
             auto& y = static_cast<const CEntPolygon2d&>(b);
             EXPECT_EQ(y.m_nEdgeNum, 9);
             EXPECT_TRUE(y.IsStar());
             EXPECT_EQ(y.m_ptMax, Pt2d(8, 3));
         }},
        {"hatch", [] {
             auto* h = new CEntHatchGroup;
             h->m_nMarkContour = 0;
             h->m_nToggleFlag = 1;
             CHatchParam& p = h->m_hatchParam[2];
             p.m_bEnable = 1; p.m_nPen = 7; p.m_nFlags = 0x40C; p.m_dEdgeOffset = 0.1;
             p.m_dLineDist = 0.05; p.m_dStartOffset = 0.2; p.m_dEndOffset = 0.3; p.m_dAngle = 45;
             p.m_dAutoRotateAngle = 12; p.m_dLineReduction = 0.4; p.m_dLoopDist = 0.6;
             p.m_dBoardStep = 0.002; p.m_nLoopNum = 3; p.m_nCount = 2; p.m_bIncFill = 1;
             p.m_dIncLineDist = -0.01; p.m_dIncLoopDist = 0.02;
             h->m_hatchParam[0].m_nPen = 255;
             auto* child = new CEntCircle2d(Pt2d(0, 0), Pt2d(1, 0));
             child->InsertToChildTail(h);
             h->UpdateBox();
             return h;
         },
         [](const CEntity& a, const CEntity& b) {
             auto& x = static_cast<const CEntHatchGroup&>(a);
             auto& y = static_cast<const CEntHatchGroup&>(b);
             EXPECT_EQ(y.m_nMarkContour, 0);
             EXPECT_EQ(y.m_nToggleFlag, 1);
             for (int i = 0; i < 3; ++i)
                 EXPECT_TRUE(y.m_hatchParam[i] == x.m_hatchParam[i]) << i;
             ASSERT_EQ(y.GetChildCnt(), 1);
             EXPECT_EQ(y.GetChildHead()->GetType(), ENT_CIRCLE);
         }},
        {"spiral", [] {
             CSpiralHatchParam p;
             p.m_nPen = 9; p.m_nSpiralType = 2; p.m_dMinPitch = 0.2; p.m_dMaxPitch = 0.7;
             p.m_dPitchInc = 0.05; p.m_dMinRadius = 1.5; p.m_nOutEdgeLoops = 2; p.m_nInEdgeLoops = 4;
             p.m_nDirection = 1;
             return new CEntSpiralHatchGroup(p);
         },
         [](const CEntity& a, const CEntity& b) {
             EXPECT_TRUE(static_cast<const CEntSpiralHatchGroup&>(b).GetSpiralParam() ==
                         static_cast<const CEntSpiralHatchGroup&>(a).GetSpiralParam());
         }},
        {"guide line", [] { return new CEntGuideLine(-12.5, 'V'); },
         [](const CEntity&, const CEntity& b) {
             auto& y = static_cast<const CEntGuideLine&>(b);
             EXPECT_FALSE(y.IsHorizontal());
             EXPECT_EQ(y.GetCoor(), -12.5);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CEntity> e(c.make());
        e->SetPen(3);
        std::unique_ptr<CEntity> back = ReadBack(*e);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->GetType(), e->GetType()) << c.name;
        c.same(*e, *back);
        EXPECT_EQ(Bytes(*back), Bytes(*e)) << c.name;

        // A copy is whole and on its own.
        std::unique_ptr<CEntity> copy(e->GetTreeCopy());
        const QByteArray original = Bytes(*e);
        EXPECT_EQ(Bytes(*copy), original) << c.name;
        CMatrix2d move;
        move.Move(1, 2);
        copy->Transform(move, TRANS_MOVE);
        EXPECT_EQ(Bytes(*e), original) << c.name;
        if (!e->GetBox().IsEmpty()) {
            ExpectBoxNear(back->GetBox(), e->GetBox(), 0.0, c.name);
        }
    }
}

// Values that the pages may leave outside their range survive a save: they read back as
// they were or at the nearest meaningful value, never as a lost entity.
TEST(EntityKinds, OutOfRangeValuesSurviveASave)
{
    CEntRect2d r(Pt2d(0, 0), Pt2d(4, 4));
    r.m_dRound[2] = 150;
    CEntPolygon2d p(Pt2d(0, 0), Pt2d(4, 4));
    p.m_nEdgeNum = 501;   // written as it stands, without a rebuild
    CEntOutput o;
    o.m_nOutPort = 16;

    std::unique_ptr<CEntity> rb(ReadBack(r));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(static_cast<CEntRect2d&>(*rb).m_dRound[2], 150.0);
    EXPECT_DOUBLE_EQ(static_cast<CEntRect2d&>(*rb).GetCornerRadius(2), 2.0);
    std::unique_ptr<CEntity> pb(ReadBack(p));
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(static_cast<CEntPolygon2d&>(*pb).m_nEdgeNum, 500);
    std::unique_ptr<CEntity> ob(ReadBack(o));
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(static_cast<CEntOutput&>(*ob).m_nOutPort, -1);

    // A circle without a size cannot be rebuilt: its record is damaged.
    CEntCircle2d c(Pt2d(0, 0), Pt2d(1, 0));
    c.m_dRadius = -1;
    const QByteArray data = Bytes(c);
    CRecordReader rd(data);
    int res = -1;
    std::unique_ptr<CEntity> cb(gf_ReadEntity(rd, &res));
    EXPECT_EQ(cb, nullptr);
    EXPECT_EQ(res, READENT_DAMAGED);

    // A value that is not a number is not written (the reader would refuse the file).
    CEntTimer t;
    t.m_dWaitTime = std::numeric_limits<double>::quiet_NaN();
    CRecordWriter w;
    EXPECT_EQ(t.Write(w), 0);
    EXPECT_EQ(t.SetWaitTime(std::numeric_limits<double>::infinity()), 0);
}

// The control entities: marking steps without geometry whose values reach the board layer.
TEST(EntityKinds, ControlEntityFields)
{
    CEntTimer timer;
    timer.SetWaitTime(12.5);
    EXPECT_EQ(timer.GetName(), QStringLiteral("12.500ms"));

    CEntInput input;
    input.m_nMustOn = 0x8001;
    input.m_nMustOff = 0x0F00;
    input.m_bMessage = 1;
    input.SetPrompt(QStringLiteral("Insert part\nthen press start"));

    CEntOutput output;
    EXPECT_EQ(output.m_nOutPort, -1);
    EXPECT_EQ(output.GetName(), QStringLiteral("OUT=-"));
    output.m_nOutPort = 3;
    output.m_nLevel = 0;
    output.m_bPulse = 1;
    output.m_dPulseTime = 60000;
    output.m_nAllOutMask = 0x5;
    output.UpdateName();
    EXPECT_EQ(output.GetName(), QStringLiteral("OUT3=0 60000.000ms"));
    output.m_bAllOut = 1;
    output.UpdateName();
    EXPECT_EQ(output.GetName(), QStringLiteral("OUT=0x5"));

    CTolvexCfg cfg;
    cfg.m_nExtAxis = 1; cfg.m_nExtAxisOriginMode = 2; cfg.m_bExtAxisRelative = 1;
    cfg.m_nExtAxisUnitType = 2; cfg.m_dExtAxisPulsePerUnit = 12.5; cfg.m_dExtAxisTarget = -90;
    cfg.m_dExtAxisMinSpeed = 10; cfg.m_dExtAxisMaxSpeed = 5000; cfg.m_dExtAxisAccTime = 7;
    CEntExtAxis axis;
    axis.CopyFromCfg(cfg);

    CEntFlyMoveDist fly;
    fly.m_dDist = 250.25;
    fly.UpdateName();
    EXPECT_EQ(fly.GetName(), QStringLiteral("250.250mm"));

    CEntity* all[] = {&timer, &input, &output, &axis, &fly};
    CMatrix2d rotate;
    rotate.Rotate(5, 5, 1.0);
    for (CEntity* e : all) {
        const QByteArray before = Bytes(*e);
        EXPECT_EQ(e->Transform(rotate, TRANS_ROTATE), 1) << e->GetType();
        EXPECT_TRUE(e->GetBox().IsEmpty()) << e->GetType();
        std::vector<MarkCurve> curves;
        EXPECT_EQ(e->GetMarkCurves(curves), 0) << e->GetType();
        // Nothing but the common rotation centre moves.
        e->m_ptRotCen = Pt2d();
        EXPECT_EQ(Bytes(*e), before) << e->GetType();
    }

    std::unique_ptr<CEntity> t(ReadBack(timer));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<CEntTimer&>(*t).m_dWaitTime, 12.5);
    EXPECT_EQ(t->GetName(), QStringLiteral("12.500ms"));

    std::unique_ptr<CEntity> i(ReadBack(input));
    ASSERT_NE(i, nullptr);
    auto& in = static_cast<CEntInput&>(*i);
    EXPECT_EQ(in.m_nMustOn, 0x8001);
    EXPECT_EQ(in.m_nMustOff, 0x0F00);
    EXPECT_EQ(in.m_bMessage, 1);
    EXPECT_EQ(in.GetPrompt(), input.GetPrompt());

    std::unique_ptr<CEntity> o(ReadBack(output));
    ASSERT_NE(o, nullptr);
    auto& out = static_cast<CEntOutput&>(*o);
    EXPECT_EQ(out.m_nOutPort, 3);
    EXPECT_EQ(out.m_nLevel, 0);
    EXPECT_EQ(out.m_bPulse, 1);
    EXPECT_EQ(out.m_dPulseTime, 60000.0);
    EXPECT_EQ(out.m_bAllOut, 1);
    EXPECT_EQ(out.m_nAllOutMask, 0x5);
    EXPECT_EQ(out.GetName(), QStringLiteral("OUT=0x5"));

    std::unique_ptr<CEntity> a(ReadBack(axis));
    ASSERT_NE(a, nullptr);
    CTolvexCfg back;
    static_cast<CEntExtAxis&>(*a).CopyToCfg(back);
    EXPECT_EQ(back.m_nExtAxis, 1);
    EXPECT_EQ(back.m_nExtAxisOriginMode, 2);
    EXPECT_EQ(back.m_bExtAxisRelative, 1);
    EXPECT_EQ(back.m_nExtAxisUnitType, 2);
    EXPECT_EQ(back.m_dExtAxisPulsePerUnit, 12.5);
    EXPECT_EQ(back.m_dExtAxisTarget, -90.0);
    EXPECT_EQ(back.m_dExtAxisMinSpeed, 10.0);
    EXPECT_EQ(back.m_dExtAxisMaxSpeed, 5000.0);
    EXPECT_EQ(back.m_dExtAxisAccTime, 7.0);

    std::unique_ptr<CEntity> f(ReadBack(fly));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<CEntFlyMoveDist&>(*f).m_dDist, 250.25);
}

TEST(EntityKinds, GuideLineCoordinate)
{
    CEntGuideLine h(5.0, 'H');
    CEntGuideLine v(-2.0, 'x');   // anything but 'H' is vertical
    EXPECT_TRUE(h.IsHorizontal());
    EXPECT_FALSE(v.IsHorizontal());
    EXPECT_EQ(h.SetCoor(Pt2d(100, 7.5)), 1);
    EXPECT_EQ(v.SetCoor(Pt2d(3.25, 100)), 1);
    EXPECT_EQ(h.GetCoor(), 7.5);
    EXPECT_EQ(v.GetCoor(), 3.25);
    EXPECT_EQ(h.SetCoor(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(h.GetCoor(), 7.5);
    EXPECT_TRUE(h.GetBox().IsEmpty());
    CMatrix2d move;
    move.Move(2, 3);
    EXPECT_EQ(h.Transform(move, TRANS_MOVE), 1);
    EXPECT_EQ(v.Transform(move, TRANS_MOVE), 1);
    EXPECT_EQ(h.GetCoor(), 10.5);
    EXPECT_EQ(v.GetCoor(), 5.25);
    EXPECT_EQ(h.SetCoor(7.5), 1);
    EXPECT_EQ(v.SetCoor(3.25), 1);

    CPickParam near(0.5), far(0.5);
    EXPECT_EQ(h.HitTest(Pt2d(-1e6, 7.9), near), 1);
    EXPECT_EQ(near.GetHead()->m_pEnt, &h);
    EXPECT_EQ(h.HitTest(Pt2d(0, 8.1), far), 0);

    // Snapping: the nearest point of the nearest line within the distance.
    double best = 1.0;
    Pt2d pt;
    int kind = 0;
    EXPECT_EQ(h.GetSnapPoint(Pt2d(4, 7), SNAP_NODE, best, pt, kind), 0);
    EXPECT_EQ(h.GetSnapPoint(Pt2d(4, 7), SNAP_GUIDELINE, best, pt, kind), 1);
    EXPECT_EQ(v.GetSnapPoint(Pt2d(4, 7), SNAP_GUIDELINE, best, pt, kind), 0);   // 0.75 away
    EXPECT_EQ(pt, Pt2d(4, 7.5));
    EXPECT_EQ(kind, SNAP_GUIDELINE);
    EXPECT_EQ(best, 0.5);
}
