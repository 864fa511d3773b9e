#include "marking/PenEditModel.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace {

struct RecordingSink : CPenEditSink
{
    QStringList texts;
    void PenMessage(const QString& text) override { texts << text; }
};

// A document with its undo history and, on request, one instant simulated board.
class PenEditModelTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        NewDocument();
        gf_GetParamLib()->CreateDefault();
        model.SetSink(&sink);
        model.SetInitialised(true);
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        CloseSimBoards(devs);
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetCfg(nullptr);
        gf_GetParamLib()->CreateDefault();
        TolvexTest::TearDown();
    }

    void NewDocument()
    {
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix.reset();
        undo.reset();
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
    }

    void OpenBoard(int laserType)
    {
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
        sim = dev->GetSimBoard();
        dev->m_cfg.nLaserType = laserType;
        gf_SetZelDev(dev);
    }

    // Pen p with its own block, changed by f.
    MarkParam& OwnPen(int p, const std::function<void(MarkParam&)>& f = {})
    {
        CMarkPen* pen = fennix->GetPenBox()->GetPen(p);
        pen->SetUseDefault(0);
        if (f)
            f(pen->GetParam());
        return pen->GetParam();
    }
    MarkParam& Pen(int p) { return fennix->GetPenBox()->GetPen(p)->GetParam(); }

    CEntity* Add(CEntity* e, int pen)
    {
        e->SetPen(pen);
        e->InsertToChildTail(fennix.get());
        return e;
    }
    CEntity* Line(int pen) { return Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 0)), pen); }
    void Pick(std::initializer_list<CEntity*> ents)
    {
        fennix->BeginPick();
        for (CEntity* e : ents)
            fennix->PickEntity(e, 1);
        fennix->EndPick();
    }

    CTolvexCfg cfg;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    RecordingSink sink;
    CPenEditModel model;
};

TEST_F(PenEditModelTest, SpeedOffsetIsShownAndTakenBackAcrossEditsAndSpins)
{
    model.m_dSpeedOffset = 10.0;
    OwnPen(2, [](MarkParam& m) { m.m_dMarkSpeed = 1000.0; });
    ASSERT_TRUE(model.ShowPen(2));
    EXPECT_EQ(model.FieldText(CPenEditModel::F_SPEED), "1010.00");
    model.EditText(CPenEditModel::F_SPEED, "1010");
    EXPECT_DOUBLE_EQ(Pen(2).m_dMarkSpeed, 1000.0);
    model.Spin(CPenEditModel::F_SPEED, +1);
    EXPECT_EQ(model.FieldText(CPenEditModel::F_SPEED), "1060.00");
    EXPECT_DOUBLE_EQ(Pen(2).m_dMarkSpeed, 1050.0);
}

TEST_F(PenEditModelTest, TypedValuesAreLimitedOnStoring)
{
    struct Case { CPenEditModel::Field f; const char* text; std::function<double(const MarkParam&)> get; double want; };
    const std::vector<Case> cases = {
        {CPenEditModel::F_SPEED, "0", [](const MarkParam& m) { return m.m_dMarkSpeed; }, 0.001},
        {CPenEditModel::F_POWER, "150", [](const MarkParam& m) { return m.m_dPower; }, 100.0},
        {CPenEditModel::F_POWER, "-3", [](const MarkParam& m) { return m.m_dPower; }, 0.0},
        {CPenEditModel::F_FREQ, "0.5", [](const MarkParam& m) { return m.m_nFrequency; }, 500},
        {CPenEditModel::F_FREQ, "0.0004", [](const MarkParam& m) { return m.m_nFrequency; }, 1},
        {CPenEditModel::F_LOOP, "0", [](const MarkParam& m) { return m.m_nLoopCount; }, 1},
        {CPenEditModel::F_LOOP, "abc", [](const MarkParam& m) { return m.m_nLoopCount; }, 1},
        {CPenEditModel::F_LOOP, "20000", [](const MarkParam& m) { return m.m_nLoopCount; }, 10000},
        {CPenEditModel::F_QPULSE, "0.01", [](const MarkParam& m) { return m.m_dQPulseWidth; }, 0.05},
        {CPenEditModel::F_LASERON_TC, "-2000000", [](const MarkParam& m) { return m.m_nLaserOnTC; }, -1000000},
        {CPenEditModel::F_LASEROFF_TC, "20000", [](const MarkParam& m) { return m.m_nLaserOffTC; }, 10000},
        {CPenEditModel::F_END_TC, "-5", [](const MarkParam& m) { return m.m_nEndTC; }, 0},
        {CPenEditModel::F_POLY_TC, "2000000", [](const MarkParam& m) { return m.m_nPolygonTC; }, 1000000},
        {CPenEditModel::F_SPIWAVE, "300", [](const MarkParam& m) { return m.m_nSpiWave; }, 255},
        {CPenEditModel::F_POINTDIST, "0", [](const MarkParam& m) { return m.m_dPointDistance; }, 0.001},
        {CPenEditModel::F_FLYSPEED, "-1", [](const MarkParam& m) { return m.m_dFlySpeed; }, 0.0},
    };
    for (const Case& c : cases) {
        OwnPen(5) = MarkParam();
        model.ShowPen(5);
        model.EditText(c.f, QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(c.get(Pen(5)), c.want) << c.text;
    }
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(PenEditModelTest, EverySpinRowStepsWithinItsLimits)
{
    using F = CPenEditModel;
    struct Case
    {
        CPenEditModel::Field f;
        double start;
        int delta;
        double want;
        std::function<double&(MarkParam&)> num;   // decimal fields
        std::function<int&(MarkParam&)> whole;    // integer fields
    };
    auto speed = [](MarkParam& m) -> double& { return m.m_dMarkSpeed; };
    auto power = [](MarkParam& m) -> double& { return m.m_dPower; };
    auto width = [](MarkParam& m) -> double& { return m.m_dQPulseWidth; };
    auto dist = [](MarkParam& m) -> double& { return m.m_dPointDistance; };
    auto fly = [](MarkParam& m) -> double& { return m.m_dFlySpeed; };
    auto loop = [](MarkParam& m) -> int& { return m.m_nLoopCount; };
    auto freq = [](MarkParam& m) -> int& { return m.m_nFrequency; };
    auto on = [](MarkParam& m) -> int& { return m.m_nLaserOnTC; };
    auto off = [](MarkParam& m) -> int& { return m.m_nLaserOffTC; };
    auto end = [](MarkParam& m) -> int& { return m.m_nEndTC; };
    auto poly = [](MarkParam& m) -> int& { return m.m_nPolygonTC; };
    auto wave = [](MarkParam& m) -> int& { return m.m_nSpiWave; };
    const std::vector<Case> cases = {
        {F::F_LOOP, 1, -1, 1, {}, loop}, {F::F_LOOP, 1, +1, 2, {}, loop},
        {F::F_SPEED, 49, -1, 49, speed, {}}, {F::F_SPEED, 50, -1, 0.001, speed, {}},
        {F::F_POWER, 95, +1, 95, power, {}}, {F::F_POWER, 90, +1, 100, power, {}},
        {F::F_POWER, 9, -1, 9, power, {}}, {F::F_POWER, 10, -1, 0, power, {}},
        {F::F_FREQ, 1000, -1, 1000, {}, freq}, {F::F_FREQ, 1500, -1, 500, {}, freq},
        {F::F_QPULSE, 0.05, +1, 0.05, width, {}}, {F::F_QPULSE, 0.05, -1, 0.05, width, {}},
        {F::F_QPULSE, 0.1, +1, 0.2, width, {}}, {F::F_QPULSE, 1, +1, 2, width, {}},
        {F::F_QPULSE, 10, +1, 20, width, {}}, {F::F_QPULSE, 10, -1, 9, width, {}},
        {F::F_QPULSE, 1, -1, 0.9, width, {}}, {F::F_QPULSE, 20, -1, 10, width, {}},
        {F::F_LASERON_TC, 49, -1, 49, {}, on}, {F::F_LASERON_TC, 50, -1, 0, {}, on},
        {F::F_LASEROFF_TC, 10, -1, 10, {}, off}, {F::F_LASEROFF_TC, 11, -1, 1, {}, off},
        {F::F_END_TC, 0, +1, 50, {}, end}, {F::F_POLY_TC, 100, -1, 50, {}, poly},
        {F::F_SPIWAVE, 0, -1, 0, {}, wave}, {F::F_SPIWAVE, 255, +1, 255, {}, wave},
        {F::F_POINTDIST, 2.0, -1, 0.9, dist, {}}, {F::F_POINTDIST, 1.05, -1, 0.95, dist, {}},
        {F::F_POINTDIST, 0.1, -1, 0.1, dist, {}}, {F::F_POINTDIST, 0.9, +1, 1.0, dist, {}},
        {F::F_POINTDIST, 1.0, +1, 2.0, dist, {}},
        {F::F_FLYSPEED, 10, -1, 10, fly, {}}, {F::F_FLYSPEED, 10, +1, 20, fly, {}},
    };
    for (const Case& c : cases) {
        MarkParam& m = OwnPen(7);
        m = MarkParam();
        if (c.num)
            c.num(m) = c.start;
        else
            c.whole(m) = int(c.start);
        model.ShowPen(7);
        model.Spin(c.f, c.delta);
        MarkParam block = model.GetBlock();
        const double got = c.num ? c.num(block) : c.whole(block);
        EXPECT_NEAR(got, c.want, 1e-9) << "field " << c.f << " from " << c.start << " by " << c.delta;
    }
}

TEST_F(PenEditModelTest, PowerAndFrequencySpinsReachThePenWithTheNextStore)
{
    OwnPen(1, [](MarkParam& m) { m.m_dPower = 50; });
    model.ShowPen(1);
    model.Spin(CPenEditModel::F_POWER, +1);
    EXPECT_DOUBLE_EQ(Pen(1).m_dPower, 50.0);
    model.EditText(CPenEditModel::F_LOOP, "3");
    EXPECT_DOUBLE_EQ(Pen(1).m_dPower, 60.0);
}

TEST_F(PenEditModelTest, ShowingAPenLeavesItAsItWas)
{
    MarkParam& own = OwnPen(3, [](MarkParam& m) {
        m.m_dMarkSpeed = 1234.5678;
        m.m_nLoopCount = 0;
    });
    const MarkParam before = own;
    model.m_dSpeedOffset = 10.0;
    model.ShowPen(3);
    EXPECT_EQ(Pen(3), before);
    EXPECT_EQ(model.FieldText(CPenEditModel::F_LOOP), "1");

    // A pen that follows the library default keeps its own block too.
    CMarkPen* pen = fennix->GetPenBox()->GetPen(4);
    pen->GetParam().m_dPower = 12.0;
    gf_GetParamLib()->FindParam("Default")->m_dPower = 77.0;
    model.ShowPen(4);
    EXPECT_DOUBLE_EQ(model.GetBlock().m_dPower, 77.0);
    EXPECT_DOUBLE_EQ(pen->GetParam().m_dPower, 12.0);
    EXPECT_FALSE(model.Rows().bPower);
}

TEST_F(PenEditModelTest, StoresGoToTheShownPenWhichAPickChangeMakesThePickedOne)
{
    OwnPen(1);
    OwnPen(2);
    OwnPen(9);
    CEntity* line = Line(2);
    model.ShowPen(9);
    model.EditText(CPenEditModel::F_LOOP, "4");
    EXPECT_EQ(Pen(9).m_nLoopCount, 4);

    Pick({line});
    ASSERT_TRUE(model.ShowPickedPen());
    EXPECT_EQ(model.GetCurPen(), 2);
    model.EditText(CPenEditModel::F_LOOP, "5");
    EXPECT_EQ(Pen(2).m_nLoopCount, 5);
    EXPECT_EQ(Pen(9).m_nLoopCount, 4);

    // The panel shows another pen while the line stays picked (after a change of unit):
    // the edit goes to that pen, not over the picked one.
    model.ShowPen(1);
    model.EditText(CPenEditModel::F_LOOP, "6");
    EXPECT_EQ(Pen(1).m_nLoopCount, 6);
    EXPECT_EQ(Pen(2).m_nLoopCount, 5);
}

TEST_F(PenEditModelTest, UseDefaultAndCwChecksStoreIntoTheShownPen)
{
    OwnPen(6, [](MarkParam& m) { m.m_dPower = 33; });
    model.ShowPen(6);
    model.SetCW(1);
    EXPECT_TRUE(Pen(6).m_nFlags & MARKPARAM_FLAG_CW);
    EXPECT_FALSE(model.Rows().bFreq);
    EXPECT_FALSE(model.Rows().bQPulse);
    model.SetUseDefault(1);
    EXPECT_TRUE(fennix->GetPenBox()->GetPen(6)->IsUseDefault());
    EXPECT_DOUBLE_EQ(model.GetBlock().m_dPower, 50.0);
    EXPECT_DOUBLE_EQ(Pen(6).m_dPower, 33.0);
}

TEST_F(PenEditModelTest, PulseWidthAboveThePeriodOfACurrentLaserIsStoredAndReported)
{
    OpenBoard(1);
    OwnPen(0, [](MarkParam& m) { m.m_nFrequency = 20000; });
    model.ShowPen(0);
    model.EditText(CPenEditModel::F_QPULSE, "60");
    EXPECT_DOUBLE_EQ(Pen(0).m_dQPulseWidth, 60.0);
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("= 20000 HZ"));
    EXPECT_TRUE(sink.texts[0].contains("= 50.00Us"));
}

TEST_F(PenEditModelTest, FrequencyOutsideTheBoardRangeIsReportedAndStored)
{
    OpenBoard(0);
    dev->m_cfg.nMaxFreq = 50000;
    dev->m_cfg.nMinFreq = 2000;
    OwnPen(0);
    model.ShowPen(0);
    model.CommitFrequency("60");
    model.CommitFrequency("1");
    EXPECT_EQ(Pen(0).m_nFrequency, 1000);
    ASSERT_EQ(sink.texts.size(), 2);
    EXPECT_TRUE(sink.texts[0].contains("= 50000 HZ"));
    EXPECT_TRUE(sink.texts[1].contains("= 2000 HZ"));
}

TEST_F(PenEditModelTest, PointDistanceModeDerivesTheSpeed)
{
    OpenBoard(0);
    dev->m_cfg.nPointDistFlag = 1;
    OwnPen(0, [](MarkParam& m) { m.m_nFrequency = 20000; });
    model.ShowPen(0);
    model.EditText(CPenEditModel::F_POINTDIST, "0.01");
    EXPECT_DOUBLE_EQ(Pen(0).m_dMarkSpeed, 200.0);
    model.CommitFrequency("30");
    EXPECT_DOUBLE_EQ(Pen(0).m_dMarkSpeed, 300.0);
}

PenBoardInfo Board(int type, std::function<void(PenBoardInfo&)> f = {})
{
    PenBoardInfo b;
    b.nLaserType = type;
    if (f)
        f(b);
    return b;
}

TEST(PenRowsTest, RowsFollowTheLaserType)
{
    struct Case
    {
        const char* name;
        std::optional<PenBoardInfo> board;
        bool current, qpulse, index, spi, pointDist, cw, analog;
        QString analogCaption;
    };
    const QString set = "Set Analog";
    const QString apply = "Apply";
    auto pulse = [](int kind, int cap) {
        return Board(3, [=](PenBoardInfo& b) {
            b.nFiberType = kind;
            b.nPulseWidthFlag = 1;
            b.bPulseWidthFun = cap;
        });
    };
    const std::vector<Case> cases = {
        {"co2", Board(0), false, false, false, false, false, false, false, set},
        {"co2 analog", Board(0, [](PenBoardInfo& b) { b.nPowerAnalogOut = 1; }), false, false, false, false,
         false, false, true, set},
        {"co2 analog mark time", Board(0, [](PenBoardInfo& b) { b.nFreqAnalogOut = 1; b.nMarkTimeFlag = 1; }),
         false, false, false, false, false, false, false, set},
        {"co2 point dist", Board(0, [](PenBoardInfo& b) { b.nPointDistFlag = 1; }), false, false, false, false,
         true, false, false, set},
        {"yag 1", Board(1), true, true, false, false, false, false, false, set},
        {"yag 2", Board(2, [](PenBoardInfo& b) { b.nPowerAnalogOut = 1; }), true, true, false, false, false,
         false, true, set},
        {"ipg 1", pulse(1, 1), false, true, false, false, false, false, true, apply},
        {"ipg 11", pulse(11, 1), false, true, true, false, false, false, true, apply},
        {"ipg other", pulse(4, 1), false, false, false, false, false, false, false, apply},
        {"ipg 1 no cap 12", pulse(1, 0), false, false, false, false, false, false, false, apply},
        {"spi", Board(4, [](PenBoardInfo& b) { b.nPowerAnalogOut = 1; }), false, false, false, true, false, true,
         false, set},
        {"no board", std::nullopt, false, false, false, false, false, false, false, set},
    };
    for (const Case& c : cases) {
        const PenRows r = CPenEditModel::RowsFor(c.board ? &*c.board : nullptr, false, false);
        EXPECT_EQ(r.bCurrentLaser, c.current) << c.name;
        EXPECT_EQ(r.bQPulseShown, c.qpulse) << c.name;
        EXPECT_EQ(r.bPulseIndex, c.index) << c.name;
        EXPECT_EQ(r.bSpiShown, c.spi) << c.name;
        EXPECT_EQ(r.bPointDistShown, c.pointDist) << c.name;
        EXPECT_EQ(r.bCwShown, c.cw) << c.name;
        EXPECT_EQ(r.bAnalogShown, c.analog) << c.name;
        EXPECT_EQ(r.strAnalogCaption, c.analogCaption) << c.name;
        EXPECT_FALSE(r.bOutputShown) << c.name;
    }
    const PenRows yag = CPenEditModel::RowsFor(&*cases[4].board, false, false);
    EXPECT_EQ(yag.strPowerCaption, "Current(A)");
    EXPECT_EQ(yag.strQPulseCaption, "Q Pulse Width(us)");
    EXPECT_EQ(CPenEditModel::RowsFor(&*cases[6].board, false, false).strQPulseCaption, "Q Pulse Width(ns)");
    EXPECT_EQ(CPenEditModel::RowsFor(&*cases[7].board, false, false).strQPulseCaption, "Pulse Width Index(0-63)");
    EXPECT_EQ(CPenEditModel::RowsFor(nullptr, false, false).strPowerCaption, "Power%");
}

TEST(PenRowsTest, EnablingFollowsDefaultCwPointDistanceAndOutputs)
{
    const PenBoardInfo pd = Board(0, [](PenBoardInfo& b) { b.nPointDistFlag = 1; });
    const PenRows own = CPenEditModel::RowsFor(&pd, false, false);
    EXPECT_FALSE(own.bSpeed);
    EXPECT_FALSE(own.bPolyTC);
    EXPECT_TRUE(own.bPointDist);
    const PenRows def = CPenEditModel::RowsFor(&pd, true, false);
    EXPECT_FALSE(def.bPointDist);
    EXPECT_FALSE(def.bBlockButtons);
    EXPECT_FALSE(def.bLoop);

    // A YAG block with CW keeps frequency and pulse width disabled although the check is hidden.
    const PenBoardInfo yag = Board(1);
    const PenRows cw = CPenEditModel::RowsFor(&yag, false, true);
    EXPECT_FALSE(cw.bCwShown);
    EXPECT_FALSE(cw.bFreq);
    EXPECT_FALSE(cw.bQPulse);

    const PenBoardInfo outs = Board(2, [](PenBoardInfo& b) {
        b.nLaserOutFlag = 1;
        b.laserOutputs = {"A", "B"};
    });
    EXPECT_EQ(CPenEditModel::RowsFor(&outs, false, false).outputs, QStringList({"A", "B"}));
    const PenBoardInfo none = Board(2, [](PenBoardInfo& b) { b.nLaserOutFlag = 1; });
    EXPECT_FALSE(CPenEditModel::RowsFor(&none, false, false).bOutputShown);
    const PenBoardInfo fibre = Board(3, [](PenBoardInfo& b) {
        b.nLaserOutFlag = 1;
        b.laserOutputs = {"A"};
    });
    EXPECT_FALSE(CPenEditModel::RowsFor(&fibre, false, false).bOutputShown);
}

TEST_F(PenEditModelTest, BoardCapabilitiesComeFromTheSimulatedBoard)
{
    OpenBoard(4);
    EXPECT_EQ(PenBoardInfo::FromDev(dev).bWavePortFun, 1);
    sim->SetSupportFun(ZEL_FUN_SPIWAVEPORT, 0);
    sim->SetSupportFun(ZEL_FUN_IPGPULSEWIDTH, 0);
    const PenBoardInfo b = PenBoardInfo::FromDev(dev);
    EXPECT_EQ(b.bWavePortFun, 0);
    EXPECT_EQ(b.bPulseWidthFun, 0);
    EXPECT_EQ(b.nLaserType, 4);
}

TEST_F(PenEditModelTest, PickOnAnAnalogCo2BoardSendsThatPensPower)
{
    OpenBoard(0);
    dev->m_cfg.nPowerAnalogOut = 1;
    OwnPen(8, [](MarkParam& m) { m.m_dPower = 42.0; });
    Pick({Line(8)});
    model.ShowPickedPen();
    EXPECT_DOUBLE_EQ(sim->GetLaserState().dPowerAnalog, 42.0);

    // Nothing before the panel was initialised.
    CPenEditModel early;
    OwnPen(8).m_dPower = 43.0;
    early.ShowPickedPen();
    EXPECT_DOUBLE_EQ(sim->GetLaserState().dPowerAnalog, 42.0);
}

TEST_F(PenEditModelTest, SpiWaveAndCwGoToTheirOutputBitsOnly)
{
    OpenBoard(4);
    OwnPen(0, [](MarkParam& m) {
        m.m_nSpiWave = 5;
        m.m_nFlags |= MARKPARAM_FLAG_CW_SPI;
        m.m_dPower = 20.0;
    });
    model.ShowPen(0);
    ASSERT_EQ(dev->WritePort(0xF0F3), 0);
    sim->ClearTrace();
    EXPECT_EQ(model.ApplyLaserSource(true), 0);
    EXPECT_EQ(dev->GetCurOutPortData(), 0xF000 | 0x03 | (5 << 3) | 4);
    EXPECT_DOUBLE_EQ(sim->GetLaserState().dPowerAnalog, 20.0);
    EXPECT_EQ(TraceOutputs(*sim).size(), 1u);
    model.ApplyLaserSource(true);
    EXPECT_EQ(TraceOutputs(*sim).size(), 1u) << "unchanged word written again";

    // A wave beyond the port's field (a block from elsewhere) never reaches bits 8 and up.
    Pen(0).m_nSpiWave = 200;
    model.ShowPen(0);
    model.ApplyLaserSource(true);
    EXPECT_EQ(dev->GetCurOutPortData() & 0xFF00, 0xF000);
    model.EditText(CPenEditModel::F_SPIWAVE, "200");
    EXPECT_EQ(Pen(0).m_nSpiWave, CPenEditModel::SPI_WAVE_PORT_MAX);

    // Without the port capability CW is output bit 11, written every time.
    sim->SetSupportFun(ZEL_FUN_SPIWAVEPORT, 0);
    dev->WritePort(0x0001);
    sim->ClearTrace();
    model.ApplyLaserSource(true);
    EXPECT_EQ(dev->GetCurOutPortData(), 0x0801);
    model.SetCW(0);
    model.ApplyLaserSource(true);
    EXPECT_EQ(dev->GetCurOutPortData(), 0x0001);
    EXPECT_EQ(TraceOutputs(*sim).size(), 2u);
}

TEST_F(PenEditModelTest, IpgPulseWidthIsSentEvenWhenTheListCannotOpen)
{
    OpenBoard(3);
    dev->m_cfg.nFiberType = 1;
    dev->m_cfg.nPulseWidthFlag = 1;
    OwnPen(0, [](MarkParam& m) {
        m.m_dQPulseWidth = 120.7;
        m.m_dPower = 65.0;
        m.m_nFrequency = 30000;
    });
    model.ShowPen(0);
    sim->ClearTrace();
    sim->InjectFault("StartList", 1, ZEL_ERR_INVALID_HAN);
    EXPECT_NE(model.ApplyLaserSource(false), 0);
    EXPECT_EQ(sim->GetLaserState().nPulseWidth, 120);
    EXPECT_DOUBLE_EQ(sim->GetLaserState().dPowerAnalog, 65.0);
    EXPECT_TRUE(TraceOf(*sim, SIMTR_FREQ).empty());
    EXPECT_TRUE(sink.texts.isEmpty()) << "an implicit send stays silent";
    EXPECT_EQ(dev->m_cfg.nPowerAnalogOut, 0);

    // The operator's Apply reports the failure.
    sim->InjectFault("StartList", 1, ZEL_ERR_INVALID_HAN);
    model.ApplyLaserSource(true);
    EXPECT_EQ(sink.texts.size(), 1);

    // With the list open the frequency goes out as well.
    sim->ClearTrace();
    EXPECT_EQ(model.ApplyLaserSource(true), 0);
    const auto freqs = TraceOf(*sim, SIMTR_FREQ);
    ASSERT_EQ(freqs.size(), 1u);
    EXPECT_DOUBLE_EQ(freqs[0].m_dValue, 30000.0);
}

TEST_F(PenEditModelTest, AnalogSendsOnCurrentLasersAndTheirFailures)
{
    OpenBoard(1);
    dev->m_cfg.nPowerAnalogOut = 1;
    dev->m_cfg.nFreqAnalogOut = 1;
    OwnPen(0, [](MarkParam& m) {
        m.m_dCurrent = 12.5;
        m.m_nFrequency = 8000;
    });
    model.ShowPen(0);
    EXPECT_EQ(model.ApplyLaserSource(true), 0);
    EXPECT_DOUBLE_EQ(sim->GetLaserState().dCurrent, 12.5);
    EXPECT_EQ(sim->GetLaserState().nFreqAnalog, 8000);
    sim->InjectFault("SetCurrent", 1, ZEL_ERR_INVALID_HAN);
    EXPECT_NE(model.ApplyLaserSource(true), 0);
    EXPECT_EQ(sink.texts.size(), 1);
}

// A hatch around a line and a spiral around a line, both on pen 1.
struct FillTree
{
    CEntHatchGroup* hatch;
    CEntity* hatchChild;
    CEntSpiralHatchGroup* spiral;
    CEntity* spiralChild;
};

TEST_F(PenEditModelTest, GivingAPenToPicksFollowsCtrlAndTheKeepFillSwitch)
{
    struct Case { bool ctrl; int keep; bool fill; };
    for (const Case c : {Case{false, 0, true}, Case{true, 0, false}, Case{false, 1, false}, Case{true, 1, true}}) {
        NewDocument();
        FillTree t;
        t.hatch = static_cast<CEntHatchGroup*>(Add(new CEntHatchGroup, 1));
        for (CHatchParam& b : t.hatch->m_hatchParam)
            b.m_nPen = 1;
        t.hatchChild = new CEntCurve2d(Pt2d(0, 0), Pt2d(5, 5));
        t.hatchChild->SetPen(1);
        t.hatchChild->InsertToChildTail(t.hatch);
        t.spiral = static_cast<CEntSpiralHatchGroup*>(Add(new CEntSpiralHatchGroup, 1));
        t.spiral->m_spiralParam.m_nPen = 1;
        t.spiralChild = new CEntCurve2d(Pt2d(0, 0), Pt2d(5, 5));
        t.spiralChild->SetPen(1);
        t.spiralChild->InsertToChildTail(t.spiral);
        Pick({t.hatch, t.spiral});
        model.m_nKeepFillPens = c.keep;
        model.ShowPen(0);

        model.ApplyPenToPicks(3, c.ctrl);
        SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " keep " << c.keep);
        EXPECT_EQ(t.hatch->GetPen(), 3);
        EXPECT_EQ(t.hatchChild->GetPen(), 3);
        EXPECT_EQ(t.hatch->m_hatchParam[0].m_nPen, c.fill ? 3 : 1);
        EXPECT_EQ(t.hatch->m_hatchParam[2].m_nPen, c.fill ? 3 : 1);
        EXPECT_EQ(t.spiral->GetPen(), 3);
        EXPECT_EQ(t.spiral->m_spiralParam.m_nPen, c.fill ? 3 : 1);
        EXPECT_EQ(t.spiralChild->GetPen(), c.fill ? 1 : 3);
        EXPECT_EQ(model.GetCurPen(), 0);

        EXPECT_EQ(undo->GetCurrUndoTimes(), 1);
        EXPECT_EQ(undo->GetLastUndoName(), "Modify");
        ASSERT_EQ(undo->Undo(), 1);
        EXPECT_EQ(t.hatch->GetPen(), 1);
        EXPECT_EQ(t.hatchChild->GetPen(), 1);
        EXPECT_EQ(t.hatch->m_hatchParam[0].m_nPen, 1);
        EXPECT_EQ(t.spiral->m_spiralParam.m_nPen, 1);
        EXPECT_EQ(t.spiralChild->GetPen(), 1);
    }
}

TEST_F(PenEditModelTest, AHatchsLinesTakeTheNewPenOfItsBlocksAndUndoGivesTheOldOnesBack)
{
    auto* hatch = static_cast<CEntHatchGroup*>(Add(new CEntHatchGroup, 1));
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_nPen = 1;
    const Pt2d square[5] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
    (new CEntCurve2d(square, 5))->InsertToChildTail(hatch);
    hatch->ReHatchFill();
    Pick({hatch});
    auto linePen = [hatch] { return hatch->GetFillEntity()->GetChildHead()->GetPen(); };
    ASSERT_EQ(linePen(), 1);
    model.ApplyPenToPicks(3, false);
    EXPECT_EQ(linePen(), 3);
    ASSERT_EQ(undo->Undo(), 1);
    EXPECT_EQ(linePen(), 1);
}

TEST_F(PenEditModelTest, GivingAPenWithNothingPickedOnlyShowsIt)
{
    CEntity* line = Line(1);
    model.ApplyPenToPicks(4, false);
    EXPECT_EQ(model.GetCurPen(), 4);
    EXPECT_EQ(line->GetPen(), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 0);
    model.ApplyPenToPicks(-1, false);
    EXPECT_EQ(model.GetCurPen(), 4);
}

TEST_F(PenEditModelTest, BlockCommandsRenameReplaceAndWriteTheDefaultSet)
{
    OwnPen(2);
    model.ShowPen(2);
    model.SetBlockName(QString(300, QChar('n')));
    EXPECT_EQ(Pen(2).m_strName.size(), 255);

    MarkParam other;
    other.m_dPower = 11.0;
    model.ReplaceBlock(other);
    EXPECT_DOUBLE_EQ(Pen(2).m_dPower, 11.0);
    ASSERT_TRUE(model.ApplyToDefault());
    EXPECT_DOUBLE_EQ(gf_GetParamLib()->FindParam("Default")->m_dPower, 11.0);
    EXPECT_TRUE(QFile::exists(gf_GetParamLibFileName()));
    model.ShowPen(20);
    EXPECT_DOUBLE_EQ(model.GetBlock().m_dPower, 11.0);

    gf_GetParamLib()->DeleteParam("Default");
    QFile::remove(gf_GetParamLibFileName());
    EXPECT_FALSE(model.ApplyToDefault());
    EXPECT_FALSE(QFile::exists(gf_GetParamLibFileName()));
}

TEST_F(PenEditModelTest, PenFactorsAndPanelKeysComeFromTheirFiles)
{
    ASSERT_TRUE(workDir.writeFile("UsePenM.ini", "[PARAM]\nENABLE=1\n[OFFSET]\nPOWER=2.5\nFREQ=\nSPEED=10\n"));
    ASSERT_TRUE(workDir.writeFile("custom.ini", "[PENPARAM]\nPENLISTSHOWNAME=0\nPENBTNNOTCHANGEHATCH=1\n"));
    CPenEditModel m;
    m.LoadPenFactors(workDir.filePath("UsePenM.ini"));
    m.LoadPanelKeys(workDir.filePath("custom.ini"));
    EXPECT_EQ(m.m_nPenFactor, 1);
    EXPECT_DOUBLE_EQ(m.m_dPowerOffset, 2.5);
    EXPECT_DOUBLE_EQ(m.m_dFreqOffset, 0.0);
    EXPECT_DOUBLE_EQ(m.m_dSpeedOffset, 10.0);
    EXPECT_EQ(m.m_nShowNames, 0);
    EXPECT_EQ(m.m_nKeepFillPens, 1);
    EXPECT_EQ(m.m_nHideTCs, 1) << "the pen factors hide the TC rows";
}

} // namespace

namespace {

// A change of unit converts every length of every library set, as a load of the library in the
// other unit does, so the library saved in the new unit holds the same lengths.
TEST_F(PenEditModelTest, UnitChangeConvertsEveryLengthOfTheLibrary)
{
    MarkParam* set = gf_GetParamLib()->GetParam(0);
    ASSERT_NE(set, nullptr);
    set->m_dMarkSpeed = 254.0;
    set->m_dMaxJumpLength = 25.4;
    set->m_dWobbleDiameter = 2.54;
    set->m_dPointDistance = 0.254;
    cfg.m_nUnitType = 1;
    model.OnUnitChanged();
    EXPECT_DOUBLE_EQ(set->m_dMarkSpeed, 10.0);
    EXPECT_DOUBLE_EQ(set->m_dMaxJumpLength, 1.0);
    EXPECT_DOUBLE_EQ(set->m_dWobbleDiameter, 0.1);
    EXPECT_DOUBLE_EQ(set->m_dPointDistance, 0.01);
}

} // namespace
