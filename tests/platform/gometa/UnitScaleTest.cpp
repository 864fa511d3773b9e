#include "platform/gometa/UnitScale.h"

#include "platform/gometa/Matrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

double ToInch(double v) { return gb_ScaleLength(v, gb_UnitFactor(1)); }
double ToMm(double v) { return gb_ScaleLength(v, gb_UnitFactor(0)); }

// What the operator types comes back bit for bit, from either unit and after any number of trips.
TEST(UnitScale, TypedLengthsComeBackFromEveryTrip)
{
    struct Typed { double value; int unit; };
    const Typed typed[] = {
        {10, 0}, {1, 0}, {0.5, 0}, {0.1, 0}, {5, 0}, {12.7, 0}, {-50, 0}, {0.001, 0}, {9.99, 0},
        {123456.789, 0}, {1e-6, 0}, {-0.0254, 0}, {0.3937, 1}, {0.5, 1}, {0.0001, 1}, {12.345678, 1},
        {-1.968503937, 1}, {100, 1}, {0.393700787401575, 1},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(testing::Message() << t.value << (t.unit ? " inch" : " mm"));
        double v = t.value, other = 0;
        for (int trip = 1; trip <= 50; ++trip) {
            const double there = t.unit ? ToMm(v) : ToInch(v);
            if (trip > 1)
                ASSERT_EQ(there, other) << "trip " << trip;
            other = there;
            v = t.unit ? ToInch(there) : ToMm(there);
            ASSERT_EQ(v, t.value) << "trip " << trip;
        }
    }
    // Every length of three decimals up to 300 mm, and of four up to 12 inches.
    for (int k = -300000; k <= 300000; k += 7) {
        const double mm = k / 1000.0, inch = k / 25000.0;
        ASSERT_EQ(ToMm(ToInch(mm)), mm);
        ASSERT_EQ(ToInch(ToMm(inch)), inch);
    }
}

// A length no one typed moves at most by a few units in its last place, once.
TEST(UnitScale, OtherLengthsSettleAfterTheirFirstTrip)
{
    for (double v : {1.0 / 3.0, std::numbers::pi * 100, std::sqrt(2.0) / 1000, 100.0 / 65535.0, -7.0 / 9.0}) {
        SCOPED_TRACE(v);
        const double first = ToMm(ToInch(v));
        EXPECT_LE(std::fabs(first - v), 16 * std::fabs(std::nextafter(v, 0.0) - v));
        double w = first;
        for (int trip = 0; trip < 50; ++trip)
            w = ToMm(ToInch(w));
        EXPECT_EQ(w, first);
    }
}

TEST(UnitScale, OtherFactorsAndOddValuesAreMultipliedPlainly)
{
    EXPECT_EQ(gb_ScaleLength(3.0, 2.0), 6.0);
    EXPECT_EQ(gb_ScaleLength(0.1, 3.0), 0.1 * 3.0);
    EXPECT_EQ(ToInch(0.0), 0.0);
    EXPECT_TRUE(std::isinf(ToMm(INFINITY)));
    EXPECT_TRUE(std::isnan(ToInch(NAN)));
    EXPECT_EQ(ToInch(254.0), 10.0);
    EXPECT_EQ(ToMm(10.0), 254.0);
}

// The matrices of a change of unit carry points, directions and other matrices there and back
// as the lengths go; any other matrix multiplies plainly.
TEST(UnitScale, TheUnitsMatricesCarryGeometryBackExactly)
{
    const CMatrix2d toInch = CMatrix2d().Scale(0, 0, gb_UnitFactor(1), gb_UnitFactor(1));
    const CMatrix2d toMm = CMatrix2d().Scale(0, 0, gb_UnitFactor(0), gb_UnitFactor(0));
    const Pt2d p(35.4, -12.7);
    EXPECT_EQ(toMm.TransformPt(toInch.TransformPt(p)), p);
    EXPECT_EQ(toMm.TransformVec(toInch.TransformVec(p)), p);
    CMatrix2d placed = CMatrix2d().Scale(0, 0, 2.5, 0.3) * CMatrix2d().Move(10, -3.3);
    const CMatrix2d back = placed * toInch * toMm;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(back.m[i][j], placed.m[i][j]) << i << "," << j;
    const CMatrix2d twice = CMatrix2d().Scale(0, 0, 2, 2);
    EXPECT_EQ(twice.TransformPt(Pt2d(0.1, 0.7)), Pt2d(0.1 * 2, 0.7 * 2));
}

} // namespace
