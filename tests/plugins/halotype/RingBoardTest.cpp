#include "plugins/halotype/RingBoard.h"

#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One instant simulated board with the default configuration, current, in a fresh work folder.
class RingBoardTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = std::move(devs[0]);
        dev->SetPump([] {});
        gf_InitZelCfg(dev->m_cfg);
        gf_SetZelDev(dev.get());
        gf_SetPlugPath(workDir.filePath("PLUG/"));
        sim = dev->GetSimBoard();
        sim->ClearCallLog();
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        dev.reset();
        zel_CloseDriver();
        TolvexTest::TearDown();
    }
    // The low-level calls the board received, in order.
    std::vector<std::string> MioCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& op : sim->GetCallLog())
            if (op.rfind("MIO_", 0) == 0)
                out.push_back(op);
        return out;
    }
    quint16 CorX(int i, int j) const { return sim->GetCorTable()[size_t((i + 32) * 65 + (j + 32)) * 2]; }

    std::unique_ptr<CZelDev> dev;
    CSimBoard* sim = nullptr;
};

TEST_F(RingBoardTest, PlainConfigurationWritesAZeroTableThenTheSettingsInOrder)
{
    ZelCfg& c = dev->m_cfg;
    c.nLaserType = 3;   // fine timing: tick 1
    c.nStandbyPulseWidth = 10;
    c.nStandbyFreq = 20000;
    c.nStandbyEnable = 1;
    c.nFpkEnable = 1;
    c.nFpkLength = 7;
    c.nPwmUse = 1;
    c.nPwmFreq = 20000;
    c.nAnalogOut2Use = 1;
    c.nFpkMode = 3;
    dev->m_dPower = 50;
    for (int a = 0; a < 2; ++a) {
        c.axis[a].nEnable = 1;
        c.axis[a].nHoming = 1;
    }
    c.axis[0].nRotary = 1;
    c.axis[0].dDiameter = 20;
    c.axis[0].dRatio = 2;
    c.axis[0].dPulsePerRev = 1000;
    c.axis[0].dOriginSpeed = 10;
    c.axis[1].dLeadPerRev = 5;
    c.axis[1].dPulsePerRev = 1000;
    c.axis[1].dExtraRatio = 2;
    c.axis[1].dOriginSpeed = 5.7;
    c.nBoardShift = 0x10;

    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 1, 1), 0);

    const std::vector<std::string> expected = {
        "MIO_WriteCorTable", "MIO_EnableLaser",  "MIO_SetControlMode",      "MIO_SetLaserMode",
        "MIO_SetDelayMode",  "MIO_SetTiming",    "MIO_SetStandby",          "MIO_SetFirstPulseKiller",
        "MIO_SetPwmHalfPeriod", "MIO_SetPwmPulseWidth", "MIO_Cmd",          "MIO_SetAxisOriginParam"};
    EXPECT_EQ(MioCalls(), expected);
    EXPECT_EQ(sim->GetCorFlag(), 0);
    const std::vector<unsigned short> table = sim->GetCorTable();
    ASSERT_EQ(table.size(), size_t(65 * 65 * 2));
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](unsigned short w) { return w == 0; }));

    const SimLaserState s = sim->GetLaserState();
    EXPECT_EQ(s.nTick, 1);
    EXPECT_EQ(s.nStandbyPulseWidth, 200);    // 10 us in 50 ns ticks
    EXPECT_EQ(s.nStandbyHalfPeriod, 500);    // 20 MHz / (2 x 20 kHz)
    EXPECT_EQ(s.bStandby, 1);
    EXPECT_EQ(s.nFirstPulseKiller, 35);
    EXPECT_EQ(s.nPwmHalfPeriod, 500);
    EXPECT_EQ(s.nPwmPulseWidth, 500);
    EXPECT_EQ(s.nAnalog2, 4094);             // 100 % x 40.949999...: just below 4095
    EXPECT_EQ(s.nAnalog1, 2047);             // power 50 on the linear curve x 40.95
    EXPECT_EQ(s.nAxisOriginSpeed, 5);        // the slower axis 1 sets the speed
    EXPECT_EQ(s.nAxisOriginFlags, 0x11);
    EXPECT_DOUBLE_EQ(dev->m_dDistPerPulse[0], 20 * 3.14159265359 / 2000);
    EXPECT_DOUBLE_EQ(dev->m_dDistPerPulse[1], 0.0025);
    EXPECT_EQ(dev->m_nShiftValue, 0x1000);
    EXPECT_EQ(s.nFpkMode, 0);                // the second analog output clears the mode,
    EXPECT_EQ(c.nFpkMode, 0);                // in the configuration too
    EXPECT_NEAR(dev->m_dScaleX, 100.0 / 65535, 1e-15);
}

TEST_F(RingBoardTest, CoarseTimingWithoutFineLaserOrFastPwm)
{
    ZelCfg& c = dev->m_cfg;
    c.nLaserType = 0;
    c.nPwmUse = 1;
    c.nPwmFreq = 20000;
    c.nStandbyFreq = 1;
    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 0);
    const SimLaserState s = sim->GetLaserState();
    EXPECT_EQ(s.nTick, 20);
    EXPECT_EQ(s.nStandbyHalfPeriod, 65535);
    EXPECT_EQ(s.nPwmHalfPeriod, 25);         // 1 MHz / 20 kHz = 50 ticks
    EXPECT_EQ(s.nAxisOriginSpeed, -1);       // no axis asked for
}

TEST_F(RingBoardTest, OperatorAdditionsReachTheBoardsTable)
{
    RingDistortion add;
    add.dDistRX = 0.1;
    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), add, 0, 0), 0);
    EXPECT_EQ(sim->GetCorFlag(), 1);
    EXPECT_EQ(CorX(0, 32), 3276);
    EXPECT_EQ(CorX(32, 32), 0);

    // Swapped galvos: the X addition goes to the second galvo, whose barrel bends Y.
    dev->m_cfg.nSwapXY = 1;
    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), add, 0, 0), 0);
    EXPECT_EQ(CorX(0, 32), 0);
    EXPECT_EQ(dev->m_nChannelX, 1);
    EXPECT_EQ(dev->m_nChannelY, 0);
}

TEST_F(RingBoardTest, CorrectionFileGivesTheScaleAndNinePointIsRefused)
{
    dev->m_cfg.nUseCorFile = 1;
    dev->m_cfg.strCorFile = workDir.filePath("ring.cor");
    QByteArray points = "[CORFILE]\nMODE=1\n";
    for (int p = 0; p <= 10; ++p)
        points += QByteArray("P") + QByteArray::number(p) + "=" + QByteArray::number((p - 5) * 10) + " " +
                  QByteArray::number((p - 5) * -20) + "\n";
    workDir.writeFile("ring.cor", points);
    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 0);
    EXPECT_NEAR(dev->m_dScaleX, 10 / 4095.9375, 1e-12);
    EXPECT_NEAR(dev->m_dScaleY, 20 / 4095.9375, 1e-12);

    workDir.writeFile("ring.cor", "[CORFILE]\nMODE=9\n");
    sim->ClearCallLog();
    EXPECT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 1, 1), CRingBoard::RET_NINEPOINT);
    EXPECT_TRUE(MioCalls().empty());
}

TEST_F(RingBoardTest, RefusedStepsEndTheSetUpWithTheirCodeAndRetriesAreBounded)
{
    sim->InjectFault("MIO_WriteCorTable", 1, 2);
    EXPECT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 2);
    EXPECT_EQ(MioCalls(), std::vector<std::string>{"MIO_WriteCorTable"});

    // A board that is busy for a while is waited for ...
    for (int i = 0; i < 3; ++i)
        sim->InjectFault("MIO_SetTiming", 1, 3);
    EXPECT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 0);
    // ... one that never answers is not.
    for (int i = 0; i < CRingBoard::MIO_TRIES; ++i)
        sim->InjectFault("MIO_SetTiming", 1, 3);
    sim->ClearCallLog();
    EXPECT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 3);
    const std::vector<std::string> calls = MioCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MIO_SetTiming"), CRingBoard::MIO_TRIES);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MIO_SetStandby"), 0);
}

TEST_F(RingBoardTest, QSwitchOutputRunsAsAList)
{
    dev->m_cfg.nQSwitchOpt = 1;
    dev->m_cfg.nFpkLength = 5000;
    dev->m_nPostQSwitch = 9;
    ASSERT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 0);
    EXPECT_EQ(sim->GetLaserState().nQsOutput, 4095);
    EXPECT_EQ(dev->m_nPostQSwitch, 0);

    sim->InjectFault("QS_Digtal_Output", 1, 7);
    EXPECT_EQ(CRingBoard::InitBoard(dev.get(), RingDistortion{}, 0, 0), 7);
}

TEST(RingBoard, PowerCurveInterpolatesBetweenItsPairs)
{
    double curve[ZEL_TABLE_SIZE][2];
    for (int i = 0; i < ZEL_TABLE_SIZE; ++i) {
        curve[i][0] = 20.0 * i;   // output
        curve[i][1] = 10.0 * i;   // input
    }
    struct Case
    {
        const char* name;
        double value;
        double out;
    };
    const Case cases[] = {
        {"on a pair", 30, 60}, {"between pairs", 35, 70}, {"below the first input", -5, -10},
        {"above the last input", 150, 200},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LookupPowerCurve(c.value, curve), c.out) << c.name;

    curve[2][1] = curve[1][1];   // two pairs on one input: no division by zero
    EXPECT_TRUE(std::isfinite(LookupPowerCurve(10, curve)));
}

TEST(RingBoard, AxisRolesOfTheEnabledAxes)
{
    struct Case
    {
        const char* name;
        int enable0, kind0, enable1, kind1;
        int rotary, axis1, z;
    };
    const Case cases[] = {
        {"rotary and Z", 1, 0, 1, 2, 0, -1, 1},
        {"both rotary: axis 1 wins", 1, 0, 1, 0, 1, -1, -1},
        {"disabled axis has no role", 0, 0, 1, 1, -1, 1, -1},
        {"any other role is Z", 1, 7, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        ZelCfg cfg;
        cfg.axis[0].nEnable = c.enable0;
        cfg.axis[0].nKind = c.kind0;
        cfg.axis[1].nEnable = c.enable1;
        cfg.axis[1].nKind = c.kind1;
        const RingAxisRoles r = CRingBoard::GetAxisRoles(cfg);
        EXPECT_EQ(r.nRotary, c.rotary) << c.name;
        EXPECT_EQ(r.nAxis1, c.axis1) << c.name;
        EXPECT_EQ(r.nZ, c.z) << c.name;
    }
}

TEST(RingBoard, ErrorTextsAreTakenModulo65536)
{
    EXPECT_EQ(GetRingErrorText(65536 + 3), "Can not run at current state");
    EXPECT_EQ(GetRingErrorText(111), "Unknow command:111");
    EXPECT_EQ(GetRingErrorText(131), "Door is opened,please close it!");
}

} // namespace
