// The red light around the ring, and the dialog's keys, jogs and edits.

#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingLight.h"
#include "tests/plugins/halotype/RingFixture.h"

#include <QKeyEvent>

#include <functional>

namespace {

class RingLightTest : public RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        dev->m_cfg.nRedOutBit = 4;
        // The letter light dialog lights the first letter; the board stops its third pass.
        ui.onLetterLight = [this] {
            lightMO = sim->GetLaserState().bMOOpen;
            sim->InjectFault("MarkEnt", 3, ZEL_ERR_USERSTOPMARK);
            lightResult = ring->MarkLetter(ring->m_listLetters.front().get(), 1);
        };
    }
    int lightMO = -1;
    int lightResult = -1;
};

TEST_F(RingLightTest, PlainLaserOnlySwitchesTheRedLightAndTurnsTheRingBack)
{
    dev->m_cfg.nLaserType = 0;
    AddCircle(30);
    ring->BuildLetterList(0);
    sim->SetAxisPos(0, 10, 0);
    sim->ClearTrace();
    ring->m_pLight->OnLight();
    EXPECT_EQ(lightResult, ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x10, 0}));
    EXPECT_EQ(AxisMoves(0), (std::vector<double>{-20, 10}));
    EXPECT_TRUE(ui.sleeps.empty());
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
    EXPECT_EQ(ring->m_bBusy, 0);
}

TEST_F(RingLightTest, FibreLaserGuideBitAndOscillatorReopening)
{
    dev->m_cfg.nLaserType = 3;
    dev->m_cfg.nFiberType = 4;
    sim->SetSupportFun(ZEL_FUN_GUIDEBIT8, 0);
    dev->IPG_OpenMO();
    AddCircle(30);
    ring->BuildLetterList(0);
    std::vector<int> moAtSleep;
    ui.onSleep = [&](int) { moAtSleep.push_back(sim->GetLaserState().bMOOpen); };
    sim->ClearTrace();
    ring->m_pLight->OnLight();
    EXPECT_EQ(lightMO, 0);
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x4, 0x14, 0x4, 0}));
    EXPECT_EQ(ui.sleeps, (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(moAtSleep, (std::vector<int>{1, 0, 1}));
}

TEST_F(RingLightTest, FailedReturnStillSwitchesTheGuideOffAndReopens)
{
    dev->m_cfg.nLaserType = 3;
    dev->m_cfg.nFiberType = 1;
    dev->m_cfg.nMoDelay = 15;
    sim->SetSupportFun(ZEL_FUN_GUIDEBIT8, 1);
    AddCircle(30);
    ring->BuildLetterList(0);
    sim->ClearTrace();
    sim->InjectFault("AxisMoveTo", 3, ZEL_ERR_INVALID_HAN);   // Z, rotary to the letter, then the return
    ring->m_pLight->OnLight();
    EXPECT_EQ(TraceOutputs(*sim).back(), 0u);
    EXPECT_EQ(sim->GetLaserState().bMOOpen, 1);
    EXPECT_EQ(ui.sleeps, std::vector<int>{15});
    EXPECT_EQ(ui.BoxTexts(), QStringList{"Invalid device handle"});
}

TEST_F(RingLightTest, NoLettersStillEndsTheLight)
{
    dev->m_cfg.nLaserType = 0;
    ring->m_pLight->OnLight();
    EXPECT_EQ(lightResult, -1);
    EXPECT_EQ(ui.BoxTexts(), QStringList{"No data available. Check whether the file was loaded"});
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x10, 0}));
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
}

// ---------------------------------------------------------------- keys and edits

bool Key(CRingMark& ring, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    return ring.m_pKeys->OnKey(&e);
}

TEST_F(RingTest, JogKeysMoveByTheSelectedStep)
{
    struct Case
    {
        const char* name;
        int useAngle, sel, key, axis;
        double from, to;
    };
    const Case cases[] = {
        {"left, 5 mm", 0, 6, Qt::Key_Left, 0, 10, 15},
        {"right, 5 mm", 0, 6, Qt::Key_Right, 0, 10, 5},
        {"left, 30 degrees", 1, 8, Qt::Key_Left, 0, 10, 10 + 10.0 * 30 / 360},
        {"z up, 20 mm in angle mode too", 1, 8, Qt::Key_Up, 1, 50, 30},
        {"z down, 0.01 mm as a float", 0, 0, Qt::Key_Down, 1, 50, 50 + double(0.01f)},
    };
    dev->m_cfg.axis[0].nRotary = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring->m_axes.m_bMoveUseAngle = c.useAngle;
        ui.stepSel = c.sel;
        sim->SetAxisPos(c.axis, c.from, 0);
        EXPECT_FALSE(Key(*ring, c.key));   // without Ctrl the dialog has it
        EXPECT_EQ(sim->GetAxis(c.axis).dPos, c.from);
        EXPECT_TRUE(Key(*ring, c.key, Qt::ControlModifier));
        EXPECT_NEAR(sim->GetAxis(c.axis).dPos, c.to, 1e-9);
    }
}

TEST_F(RingTest, JogIsGuardedAndRefusedWhileBusy)
{
    dev->m_cfg.axis[0].dMin = 0;
    dev->m_cfg.axis[0].dMax = 12;
    Home(0, 10);
    ui.stepSel = 6;
    EXPECT_TRUE(Key(*ring, Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(sim->GetAxis(0).dPos, 10);   // 15 is out of range
    ring->m_bBusy = 1;
    EXPECT_TRUE(Key(*ring, Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(sim->GetAxis(0).dPos, 10);
    EXPECT_TRUE(Key(*ring, Qt::Key_Escape));
    EXPECT_EQ(dev->m_nStopRequest.load(), 1);
    ring->m_bBusy = 0;
    EXPECT_TRUE(Key(*ring, Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(sim->GetAxis(0).dPos, 5);
}

TEST_F(RingLightTest, WhatCannotMoveItsAxisIsRefusedAndNamesWhatToSet)
{
    const QString noRotary = "No rotary axis is set up, so the ring cannot turn. In Param(F3), on the Axes "
                             "page, enable an axis and set its kind to 0 (rotary).";
    const QString noZ = "No Z axis is set up, so the height cannot be set. In Param(F3), on the Axes page, "
                        "enable an axis and set its kind to 2 (Z).";
    struct Case
    {
        const char* name;
        int missing;   // the board axis switched off
        std::function<void()> act;
        QString box;
    };
    const Case cases[] = {
        {"mark", 0, [this] { ring->OnMark(); }, noRotary},
        {"light", 0, [this] { ring->m_pLight->OnLight(); }, noRotary},
        {"left", 0, [this] { Key(*ring, Qt::Key_Left, Qt::ControlModifier); }, noRotary},
        {"right", 0, [this] { Key(*ring, Qt::Key_Right, Qt::ControlModifier); }, noRotary},
        {"z up", 1, [this] { Key(*ring, Qt::Key_Up, Qt::ControlModifier); }, noZ},
        {"z down", 1, [this] { Key(*ring, Qt::Key_Down, Qt::ControlModifier); }, noZ},
    };
    AddCircle(1);
    AddCircle(6);
    ring->m_nTotalPart = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->m_cfg.axis[0].nEnable = dev->m_cfg.axis[1].nEnable = 1;
        dev->m_cfg.axis[c.missing].nEnable = 0;
        ui.ApplyBoardSetup();
        ring->BuildLetterList(0);
        ui.boxes.clear();
        sim->ClearTrace();
        c.act();
        EXPECT_EQ(ui.BoxTexts(), QStringList{c.box});
        EXPECT_TRUE(TraceOf(*sim, {SIMTR_MARK, SIMTR_AXISMOVE}).empty());
        EXPECT_TRUE(TraceOutputs(*sim).empty());
        EXPECT_EQ(ring->m_nPart, 0);
        EXPECT_EQ(dev->m_cfg.nTotalMarked, 0);
        EXPECT_EQ(ring->m_bBusy, 0);
    }
}

TEST_F(RingTest, PageKeysStepThroughTheComboWithinItsEnds)
{
    const struct
    {
        int key, from, to;
    } cases[] = {
        {Qt::Key_PageUp, 10, 10}, {Qt::Key_PageUp, 3, 4}, {Qt::Key_PageDown, 0, 0}, {Qt::Key_PageDown, 3, 2}};
    for (const auto& c : cases) {
        ui.stepSel = c.from;
        EXPECT_TRUE(Key(*ring, c.key));
        EXPECT_EQ(ui.stepSel, c.to) << c.from;
    }
}

TEST_F(RingTest, GeometryEditsAreBoundedAndSaved)
{
    ui.inputs = {{IDOK, "0"}};
    ring->m_pKeys->OnEdit(CRingKeys::EDIT_DIAMETER);
    EXPECT_EQ(param.m_dRingDiameter, 0.001);
    EXPECT_EQ(dev->m_cfg.axis[0].dDiameter, 0.001);
    EXPECT_EQ(ui.texts[17042], "0.001");
    EXPECT_EQ(ui.ringSaved, 1);
    EXPECT_EQ(ui.applied, 1);

    ui.inputs = {{IDOK, "-120.5"}};
    ring->m_pKeys->OnEdit(CRingKeys::EDIT_FOCUS);
    EXPECT_EQ(param.m_dFocusLength, 120.5);
    EXPECT_EQ(ui.ringSaved, 2);
    ui.inputs = {{IDCANCEL, ""}};
    ring->m_pKeys->OnEdit(CRingKeys::EDIT_FOCUS);
    EXPECT_EQ(param.m_dFocusLength, 120.5);
    EXPECT_EQ(ui.ringSaved, 3);   // saved although cancelled

    ui.inputs = {{IDOK, "0.5"}};
    ring->m_pKeys->OnEdit(CRingKeys::EDIT_HEIGHT);
    EXPECT_EQ(param.m_dRingHeight, 1.0);
    ui.inputs = {{IDCANCEL, ""}};
    ring->m_pKeys->OnEdit(CRingKeys::EDIT_L);
    EXPECT_EQ(ui.ringSaved, 4);   // the height, not the cancelled L
}

TEST_F(RingTest, RingInsideFollowsTheRotationDirection)
{
    const struct
    {
        int check, direction, dir;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    for (const auto& c : cases) {
        ring->m_axes.m_nRotationDirection = c.direction;
        ring->m_pKeys->OnRingInside(c.check);
        EXPECT_EQ(dev->m_cfg.axis[0].nDir, c.dir) << c.check << c.direction;
    }
    EXPECT_EQ(ui.cfgSaved, 4);
}

} // namespace
