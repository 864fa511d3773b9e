#include "tests/commands/DrawViewTest.h"

#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"

TEST_F(DrawViewTest, EachControlEntityIsAddedAtTheEndPickedAloneAsOneStep)
{
    struct Case { int sub; int type; const char* name; };
    const Case cases[] = {
        {1, ENT_TIMER, "Timer"},
        {2, ENT_INPUT, "IO Input"},
        {3, ENT_OUTPUT, "IO Output"},
        {4, ENT_EXTAXIS, "Extend axis"},
        {5, ENT_FLYMOVEDIST, "Encoder distance"},
    };
    auto* rect = AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(1, 1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mgr->IsEnable("ENTCONTROL", c.sub));
        EXPECT_EQ(mgr->GetCmd("ENTCONTROL")->GetSubCmdName(c.sub), c.name);
        const size_t before = TopLevel().size();
        const int steps = undo->GetCurrUndoTimes();
        ASSERT_EQ(mgr->Run("ENTCONTROL", c.sub), 1);
        EXPECT_NE(mgr->GetCurCmdName(), "ENTCONTROL") << "a one-shot command";
        const auto ents = TopLevel();
        ASSERT_EQ(ents.size(), before + 1);
        CEntity* e = ents.back();
        EXPECT_EQ(e->GetType(), c.type);
        EXPECT_EQ(e->GetPen(), 7);
        EXPECT_EQ(dm->GetPickCount(), 1);
        EXPECT_EQ(dm->GetPickHead(), e);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        EXPECT_EQ(undo->GetLastUndoName(), c.name);

        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_EQ(TopLevel().size(), before);
        ASSERT_EQ(undo->Redo(1), 1);
        EXPECT_EQ(TopLevel().back(), e);
    }
    EXPECT_FALSE(rect->IsPicked());
    // The constructors' own values stand.
    auto ents = TopLevel();
    EXPECT_EQ(dynamic_cast<CEntTimer*>(ents[1])->GetWaitTime(), CEntTimer().GetWaitTime());
    EXPECT_EQ(dynamic_cast<CEntOutput*>(ents[3])->m_nOutPort, CEntOutput().m_nOutPort);
    EXPECT_EQ(dynamic_cast<CEntFlyMoveDist*>(ents[5])->m_dDist, CEntFlyMoveDist().m_dDist);
}

TEST_F(DrawViewTest, ANewExtendedAxisTakesTheConfigurationsAxisValues)
{
    cfg.m_nExtAxis = 1;
    cfg.m_nExtAxisOriginMode = 2;
    cfg.m_bExtAxisRelative = 1;
    cfg.m_nExtAxisUnitType = 2;
    cfg.m_dExtAxisPulsePerUnit = 12.5;
    cfg.m_dExtAxisTarget = -90;
    cfg.m_dExtAxisMinSpeed = 20;
    cfg.m_dExtAxisMaxSpeed = 3000;
    cfg.m_dExtAxisAccTime = 250;
    mgr->Run("ENTCONTROL", 4);
    auto* axis = dynamic_cast<CEntExtAxis*>(TopLevel().back());
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->m_nAxis, 1);
    EXPECT_EQ(axis->m_nOriginMode, 2);
    EXPECT_EQ(axis->m_bRelative, 1);
    EXPECT_EQ(axis->m_nUnitType, 2);
    EXPECT_EQ(axis->m_dPulsePerUnit, 12.5);
    EXPECT_EQ(axis->m_dTarget, -90);
    EXPECT_EQ(axis->m_dMinSpeed, 20);
    EXPECT_EQ(axis->m_dMaxSpeed, 3000);
    EXPECT_EQ(axis->m_dAccTime, 250);
}

TEST_F(DrawViewTest, OtherSubCommandsAddNothingAndEnd)
{
    auto* rect = AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(1, 1)));
    for (int sub : {0, 6}) {
        EXPECT_EQ(mgr->GetCmd("ENTCONTROL")->GetSubCmdName(sub), "NULL");
        mgr->Run("ENTCONTROL", sub);
        EXPECT_NE(mgr->GetCurCmdName(), "ENTCONTROL");
    }
    EXPECT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1);
    EXPECT_TRUE(rect->IsPicked()) << "nothing made, nothing un-picked";
}
