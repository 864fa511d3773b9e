#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

void ExpectPt(const Pt2d& a, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, x, tol);
    EXPECT_NEAR(a.y, y, tol);
}

struct MatrixCase
{
    const char* name;
    CMatrix2d m;
    Pt2d in;
    Pt2d out;
};

CMatrix2d M(CMatrix2d m)
{
    return m;
}

} // namespace

TEST(Matrix2d, BuildersMapKnownPoints)
{
    const MatrixCase cases[] = {
        {"identity", CMatrix2d(), {3, 4}, {3, 4}},
        {"move", CMatrix2d().Move(1, -2), {3, 4}, {4, 2}},
        {"scale about a point", CMatrix2d().Scale(1, 1, 2, 3), {2, 2}, {3, 4}},
        {"rotate ccw about a point", CMatrix2d().Rotate(1, 1, kPi / 2), {2, 1}, {1, 2}},
        {"mirror in the diagonal", CMatrix2d().Mirror(0, 0, 1, 1), {1, 0}, {0, 1}},
        {"mirror in a vertical line", CMatrix2d().Mirror(5, 0, 5, 100), {6, 7}, {4, 7}},
        {"mirror in a horizontal line", CMatrix2d().Mirror(0, 2, 100, 2), {6, 3}, {6, 1}},
        {"shear x about py", CMatrix2d().ShearX(0, 1, std::atan(0.5)), {0, 3}, {1, 3}},
        {"shear y about px", CMatrix2d().ShearY(2, 0, kPi / 4), {3, 0}, {3, 1}},
        {"degenerate mirror is identity", CMatrix2d().Mirror(1, 1, 1, 1), {6, 3}, {6, 3}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPt(c.in * c.m, c.out.x, c.out.y);
    }
}

TEST(Matrix2d, BuilderReplacesWhatTheMatrixHeld)
{
    CMatrix2d m;
    m.Move(5, 5);
    const CMatrix2d copy = m.Scale(0, 0, 2, 2);
    ExpectPt(Pt2d(1, 1) * m, 2, 2);
    ExpectPt(Pt2d(1, 1) * copy, 2, 2);
}

TEST(Matrix2d, LeftFactorActsFirst)
{
    const CMatrix2d move = M(CMatrix2d().Move(1, 0));
    const CMatrix2d rot = M(CMatrix2d().Rotate(0, 0, kPi / 2));
    // (1, 0) moved to (2, 0), then turned to (0, 2).
    ExpectPt(Pt2d(1, 0) * (move * rot), 0, 2);
    // Turned to (0, 1), then moved to (1, 1).
    ExpectPt(Pt2d(1, 0) * (rot * move), 1, 1);
    // Move a corner onto the origin, then scale about it.
    const CMatrix2d ms = M(CMatrix2d().Move(-3, -4)) * M(CMatrix2d().Scale(0, 0, 2, 2));
    ExpectPt(Pt2d(4, 5) * ms, 2, 2);
}

TEST(Matrix2d, InverseUndoesComposite)
{
    const CMatrix2d m = M(CMatrix2d().Rotate(2, 3, 0.7)) * M(CMatrix2d().Scale(1, -1, 2.5, 0.4))
                        * M(CMatrix2d().ShearX(0, 2, 0.3)) * M(CMatrix2d().Mirror(0, 0, 1, 2))
                        * M(CMatrix2d().Move(-7, 11));
    CMatrix2d inv;
    ASSERT_EQ(m.GetInverse(inv), 1);
    const CMatrix2d id = m * inv;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(id.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
    for (const Pt2d& p : {Pt2d(0, 0), Pt2d(13.5, -2), Pt2d(-100, 250)}) {
        const Pt2d back = (p * m) * inv;
        ExpectPt(back, p.x, p.y, 1e-10);
    }
}

TEST(Matrix2d, SingularInverseFailsWithIdentity)
{
    const CMatrix2d flat = CMatrix2d().Scale(0, 0, 0, 1);
    CMatrix2d inv = CMatrix2d().Move(3, 3);
    EXPECT_EQ(flat.GetInverse(inv), 0);
    EXPECT_TRUE(inv.IsIdentity());
    EXPECT_TRUE(flat.GetInverse().IsIdentity());
}

TEST(Pt2d, AnglesAndVectors)
{
    EXPECT_NEAR(Pt2d(0, 1).GetAngle(), kPi / 2, 1e-15);
    EXPECT_NEAR(Pt2d(1, 2).GetAngle(Pt2d(1, 1)), kPi / 2, 1e-15);
    EXPECT_EQ(Pt2d().GetAngle(), 0.0);
    EXPECT_NEAR(GetVectAng_2D(Pt2d(1, 0), Pt2d(0, 1)), kPi / 2, 1e-15);
    EXPECT_NEAR(GetVectAng_2D(Pt2d(0, 1), Pt2d(1, 0)), -kPi / 2, 1e-15);
    double v[2] = {1, 0};
    VectorRotate_2D(v, kPi / 2);
    EXPECT_NEAR(v[0], 0, 1e-15);
    EXPECT_NEAR(v[1], 1, 1e-15);

    Pt2d zero;
    EXPECT_EQ(zero.Normalize(), 0);
    ExpectPt(zero, 0, 0);
    Pt2d p(3, 4);
    EXPECT_EQ(p.Normalize(), 1);
    ExpectPt(p, 0.6, 0.8);
    ExpectPt(Pt2d(2, 2) / 0.0, 2, 2);   // no infinities
    EXPECT_DOUBLE_EQ(Pt2d(1, 1).FabsDist(Pt2d(2, -1)), 3.0);
}

TEST(Box2d, EmptyUnionAndTests)
{
    Box2d b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 0.0);
    ExpectPt(b.GetCenterPt(), 0, 0);
    EXPECT_FALSE(b.IsContains(0, 0, 1));

    b += Box2d(0, 0, 2, 1);
    b += Box2d();            // an empty box changes nothing
    b += Box2d(1, -1, 3, 0.5);
    EXPECT_DOUBLE_EQ(b.x1, 0);
    EXPECT_DOUBLE_EQ(b.y1, -1);
    EXPECT_DOUBLE_EQ(b.x2, 3);
    EXPECT_DOUBLE_EQ(b.y2, 1);
    EXPECT_DOUBLE_EQ(b.Width(), 3);
    EXPECT_DOUBLE_EQ(b.Height(), 2);
    ExpectPt(b.GetCenterPt(), 1.5, 0);

    EXPECT_TRUE(b.IsInclude(Box2d(0, 0, 1, 1)));
    EXPECT_FALSE(b.IsInclude(Box2d(0, 0, 4, 1)));
    EXPECT_TRUE(b.IsContains(Pt2d(3.05, 0), 0.1));
    EXPECT_FALSE(b.IsContains(Pt2d(3.2, 0), 0.1));

    Box2d drag;
    drag.SetBox(5, 6, 1, 2);   // corners of a drag in any order
    EXPECT_TRUE(drag.IsEmpty());
    drag.Adjust();
    EXPECT_FALSE(drag.IsEmpty());
    EXPECT_DOUBLE_EQ(drag.x1, 1);
    EXPECT_DOUBLE_EQ(drag.y2, 6);
    Box2d fromCorners(Pt2d(5, 6), Pt2d(1, 2));
    EXPECT_DOUBLE_EQ(fromCorners.x1, 1);
    EXPECT_DOUBLE_EQ(fromCorners.y1, 2);
}
