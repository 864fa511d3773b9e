#include "platform/fennix/model/EntContour.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A group of a 10 x 10 square marked twice (array spacing 20) and an open line.
CEntGroup* MakeGroup()
{
    auto* group = new CEntGroup();
    auto* rect = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10));
    rect->m_nArrayCntX = 2;
    rect->m_dArrayDistX = 20.0;
    rect->UpdateBox(UPDATEBOX_SELF);
    rect->InsertToChildTail(group);
    (new CEntCurve2d(Pt2d(0, 20), Pt2d(30, 20)))->InsertToChildTail(group);
    group->UpdateBox(UPDATEBOX_TREE);
    return group;
}

} // namespace

TEST(EntContour, ClosedOutlinesBecomeTaggedLoops)
{
    std::unique_ptr<CEntGroup> group(MakeGroup());
    nc_Loop* loops = gf_ConvertEntToLoop(group.get(), 7, TRESK_TOLERANCE);
    int count = 0;
    double area = 0.0;
    for (nc_Loop* l = loops; l; l = l->GetNext()) {
        ++count;
        area += std::fabs(l->GetArea());
        EXPECT_EQ(l->GetTag(), 7);
    }
    EXPECT_EQ(count, 2);   // both copies of the square; the open line encloses nothing
    EXPECT_NEAR(area, 200.0, 1e-6);
    nc_DeleteContours(loops);

    EXPECT_EQ(gf_ConvertEntToLoop(nullptr, 1, TRESK_TOLERANCE), nullptr);
}

TEST(EntContour, CurvesGoAndComeBackAsCurveEntities)
{
    std::unique_ptr<CEntGroup> group(MakeGroup());
    nc_Curve* curves = gf_GetEntityCurve(group.get(), TRESK_TOLERANCE);
    int count = 0, closed = 0;
    Box2d box;
    for (nc_Curve* c = curves; c; c = c->GetNext()) {
        ++count;
        std::unique_ptr<CEntity> ent(gf_CurveToEntity(c));
        ASSERT_NE(ent, nullptr);
        EXPECT_EQ(ent->GetType(), ENT_CURVE);
        EXPECT_EQ(ent->GetParent(), nullptr);
        if (ent->GetSectChain()->IsClosed())
            ++closed;
        box += ent->GetBox();
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(closed, 2);
    EXPECT_NEAR(box.x1, 0.0, 1e-9);
    EXPECT_NEAR(box.x2, 30.0, 1e-9);
    EXPECT_NEAR(box.y2, 20.0, 1e-9);
    nc_DeleteCurves(curves);

    EXPECT_EQ(gf_CurveToEntity(nullptr), nullptr);
}
