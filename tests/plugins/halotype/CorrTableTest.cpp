#include "plugins/halotype/CorrTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

quint16 X(const CorrTable& t, int i, int j)
{
    return t[size_t((i + 32) * CORR_POINTS + (j + 32)) * 2];
}
quint16 Y(const CorrTable& t, int i, int j)
{
    return t[size_t((i + 32) * CORR_POINTS + (j + 32)) * 2 + 1];
}

TEST(CorrTable, NearOneMeansNoCorrection)
{
    CorrTable t;
    t.fill(7);
    EXPECT_EQ(BuildCorrTable(CorrCoefs{}, t), 0);
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](quint16 v) { return v == 0; }));

    // 1.0005 adds no term, but the other coefficient still makes a table.
    CorrCoefs c;
    c.dBarrel1 = 1.0005;
    c.dTrape2 = 1.2;
    EXPECT_EQ(BuildCorrTable(c, t), 1);
    EXPECT_EQ(X(t, 0, 32), 0);
    EXPECT_EQ(Y(t, 32, 32), 4095);
}

TEST(CorrTable, BarrelFollowsTheArcAndTrapeziumIsLimitedPerTerm)
{
    CorrTable t;
    CorrCoefs barrel;
    barrel.dBarrel1 = 1.1;
    ASSERT_EQ(BuildCorrTable(barrel, t), 1);
    EXPECT_EQ(X(t, 0, 32), 3276);
    EXPECT_EQ(X(t, 0, -32), 0x8000 + 3276);
    EXPECT_EQ(X(t, 32, 32), 0);
    EXPECT_EQ(X(t, -32, 32), 0);
    for (int i : {-32, 0, 17})
        for (int j : {-32, 5, 32})
            EXPECT_EQ(Y(t, i, j), 0);

    CorrCoefs trape;
    trape.dTrape1 = 1.2;
    ASSERT_EQ(BuildCorrTable(trape, t), 1);
    EXPECT_EQ(X(t, 32, 32), 4095);
    EXPECT_EQ(X(t, -32, 32), 0x8000 + 4095);
    EXPECT_EQ(X(t, -32, -32), 4095);
    EXPECT_EQ(X(t, 0, 32), 0);
}

TEST(CorrTable, PackingAndTheOperatorsAdditions)
{
    EXPECT_EQ(PackCorr(-5), 0x8005);
    EXPECT_EQ(PackCorr(5), 5);
    EXPECT_EQ(PackCorr(0), 0);

    CorrCoefs base;
    const CorrCoefs plain = AddDistortion(base, 0.1, 0.2, -0.1, false);
    EXPECT_DOUBLE_EQ(plain.dBarrel1, 1.1);
    EXPECT_DOUBLE_EQ(plain.dBarrel2, 1.2);
    EXPECT_DOUBLE_EQ(plain.dTrape1, 0.9);
    EXPECT_DOUBLE_EQ(plain.dTrape2, 1.0);
    const CorrCoefs swapped = AddDistortion(base, 0.1, 0.2, -0.1, true);
    EXPECT_DOUBLE_EQ(swapped.dBarrel2, 1.1);
    EXPECT_DOUBLE_EQ(swapped.dBarrel1, 1.2);
    EXPECT_DOUBLE_EQ(swapped.dTrape2, 0.9);
    EXPECT_DOUBLE_EQ(swapped.dTrape1, 1.0);
}

} // namespace
