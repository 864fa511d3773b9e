// Guarded axis moves, angle conversions and the homing prompt of the ring operations.

#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingLight.h"
#include "tests/plugins/halotype/RingFixture.h"

namespace {

using RingAxesTest = RingTest;

TEST_F(RingAxesTest, HomedAxisRefusesTargetsOutsideItsRange)
{
    dev->m_cfg.axis[0].dMin = 0;
    dev->m_cfg.axis[0].dMax = 360;
    Home(0, 10);
    EXPECT_EQ(ring->m_axes.MoveRotaryAxis(361, 0), ZEL_ERR_OUTRANGE);
    EXPECT_EQ(sim->GetAxis(0).dPos, 10);
    EXPECT_TRUE(AxisMoves(0).empty());
    EXPECT_EQ(ui.applied, 1);   // Home's own set-up only: no rebase
    EXPECT_EQ(ring->m_axes.MoveRotaryAxis(360, 0), 0);
    EXPECT_EQ(sim->GetAxis(0).dPos, 360);
}

TEST_F(RingAxesTest, FreeRotaryAxisIsRebasedBeforeThePulseCounterOverflows)
{
    sim->SetAxisPos(0, 7000, 0);
    ring->m_axes.m_dRotaryStart = 7010;
    EXPECT_EQ(ring->m_axes.MoveRotaryAxis(7400, 0), 0);
    EXPECT_EQ(ui.applied, 1);
    EXPECT_DOUBLE_EQ(ring->m_axes.m_dRotaryStart, 10);
    EXPECT_EQ(AxisMoves(0), std::vector<double>{400});
    EXPECT_DOUBLE_EQ(sim->GetAxis(0).dPos, 400);
}

TEST_F(RingAxesTest, RebaseStartsAtTheWindowEdgeEitherWay)
{
    const struct
    {
        const char* name;
        double target;
        bool rebased;
    } cases[] = {
        {"7340031 pulses", 7340.031, true},
        {"7340030 pulses", 7340.030, false},
        // Rounding adds half a pulse before truncating toward zero, also below zero.
        {"-7340.032: -7340031 pulses", -7340.032, true},
        {"-7340.031: -7340030 pulses", -7340.031, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.applied = 0;
        sim->SetAxisPos(0, 0, 0);
        EXPECT_EQ(ring->m_axes.MoveRotaryAxis(c.target, 0), 0);
        EXPECT_EQ(ui.applied, c.rebased ? 1 : 0);
    }
}

TEST_F(RingAxesTest, FailedResetLeavesTheStartCoordinate)
{
    sim->SetAxisPos(0, 7000, 0);
    ring->m_axes.m_dRotaryStart = 7010;
    sim->InjectFault("Reset", 1, ZEL_ERR_INVALID_HAN);
    EXPECT_EQ(ring->m_axes.MoveRotaryAxis(7400, 0), ZEL_ERR_INVALID_HAN);
    EXPECT_EQ(ring->m_axes.m_dRotaryStart, 7010);
    EXPECT_EQ(sim->GetAxis(0).dPos, 7000);
}

TEST_F(RingAxesTest, MissingRoleMovesNothing)
{
    dev->m_cfg.axis[1].nEnable = 0;
    ui.ApplyBoardSetup();
    EXPECT_EQ(ring->m_axes.m_nZAxis, -1);
    EXPECT_EQ(ring->m_axes.MoveZAxis(5, 0), 0);
    EXPECT_TRUE(sim->GetTrace().empty());
}

TEST_F(RingAxesTest, AnglesConvertOnlyOnRotaryAxes)
{
    // 10000 x 1 pulses a revolution at 0.001 per pulse: 10 units are 360 degrees.
    sim->SetAxisPos(0, 2.5, 0);
    dev->UpdateCurAxisCoor(0);
    dev->m_cfg.axis[0].nRotary = 1;
    EXPECT_DOUBLE_EQ(ring->m_axes.AxisCoorToAngle(0), 90);
    EXPECT_DOUBLE_EQ(ring->m_axes.AngleToAxisCoor(0, 90), 2.5);
    dev->m_cfg.axis[0].nRotary = 0;
    EXPECT_DOUBLE_EQ(ring->m_axes.AxisCoorToAngle(0), 2.5);
    EXPECT_DOUBLE_EQ(ring->m_axes.AngleToAxisCoor(0, 90), 90);
}

// Each operation asks before it uses an axis that must be homed, and goes on (or not) as the
// operator and the homing decide.
TEST_F(RingAxesTest, HomingPromptPerOperation)
{
    enum Answer { ANS_NO, ANS_YES, ANS_TIMEOUT };
    // What shows that the operation went on: a part marked, "Ready", or (for jogs) a move.
    enum Sign { PART, READY, MOVED };
    struct Case
    {
        const char* name;
        int axis;
        bool homed;
        Answer answer;
        std::function<void(CRingMark&)> run;
        int questions;                // AXISMUSTGOHOME boxes
        Sign sign;
        bool wentOn;                  // the operation did its work after the prompt
    };
    auto mark = [](CRingMark& r) { r.OnMark(); };
    auto left = [](CRingMark& r) { r.m_pKeys->OnJog(CRingKeys::JOG_LEFT); };
    auto zup = [](CRingMark& r) { r.m_pKeys->OnJog(CRingKeys::JOG_ZUP); };
    auto xorigin = [](CRingMark& r) { r.m_pKeys->OnRotaryHome(); };
    auto zorigin = [](CRingMark& r) { r.m_pKeys->OnZHome(); };
    const Case cases[] = {
        {"mark, No", 0, false, ANS_NO, mark, 1, PART, false},
        {"mark, Yes: homes and marks", 0, false, ANS_YES, mark, 1, PART, true},
        {"mark, time-out", 0, false, ANS_TIMEOUT, mark, 1, PART, false},
        {"mark, already homed", 0, true, ANS_YES, mark, 0, PART, true},
        {"left, Yes: homes, no jog", 0, false, ANS_YES, left, 1, MOVED, false},
        {"z up, Yes: homes, no jog", 1, false, ANS_YES, zup, 1, MOVED, false},
        {"x origin asks although homed", 0, true, ANS_YES, xorigin, 1, READY, true},
        {"z origin homes without a question", 1, false, ANS_YES, zorigin, 0, READY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        ring->m_nPart = 0;
        ring->m_nTotalPart = 1;
        fennix->DestoryAll();
        AddCircle(2);
        ring->BuildLetterList(0);
        for (int a = 0; a < 2; ++a)
            dev->m_cfg.axis[a].nHoming = 0;
        dev->m_cfg.axis[c.axis].nHoming = 1;
        sim->SetAxisPos(c.axis, 3, c.homed ? 1 : 0);
        sim->SetHomeSwitch(c.axis, c.answer == ANS_TIMEOUT ? 0 : 1);
        ui.ApplyBoardSetup();
        if (c.answer == ANS_NO)
            ui.answers = {IDNO};
        sim->ClearTrace();
        c.run(*ring);
        int questions = 0;
        for (const auto& b : ui.boxes)
            questions += b.text.startsWith("Axis Must Be Homed") ? 1 : 0;
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(ui.BoxTexts().contains("Correct axis zero time out!"), c.answer == ANS_TIMEOUT);
        switch (c.sign) {
        case PART: EXPECT_EQ(ring->m_nPart, c.wentOn ? 1 : 0); break;
        case READY: EXPECT_EQ(ui.texts[IDC_RING_STATUS] == "Ready", c.wentOn); break;
        case MOVED: EXPECT_EQ(!AxisMoves(c.axis).empty(), c.wentOn); break;   // homing is no AXISMOVE
        }
        if (c.answer == ANS_YES) {
            EXPECT_EQ(sim->GetAxis(c.axis).bHomed, 1);
        }
        ui.texts.clear();
        sim->SetHomeSwitch(c.axis, 1);
    }
}

} // namespace
