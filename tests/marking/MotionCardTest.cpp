#include "marking/MotionCard.h"
#include "marking/Mpc08Axis.h"
#include "marking/Mpc08Lib.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/mpcsim/SimMotionCard.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

namespace {

class MotionCardTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CSimMotionCard::Reset();
        gf_GetMpc08Lib()->Free();
        FreeAxes();
        CMpc08Axis::SetWaitMargin(10000);
    }
    void TearDown() override
    {
        FreeAxes();
        gf_GetMpc08Lib()->Free();
        CSimMotionCard::Reset();
        TolvexTest::TearDown();
    }

    void WriteFile(const char* name, const QByteArray& text)
    {
        QFile f(workDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Starts the card; the axis 0 of the table.
    CMpc08Axis* Start()
    {
        EXPECT_EQ(InitMotionCard(), 1);
        EXPECT_TRUE(BoxTexts().isEmpty());
        return GetAxis(0);
    }

    static CSimMotionCard* Card() { return CSimMotionCard::Get(); }
};

TEST_F(MotionCardTest, InitFailuresShowTheirMessage)
{
    struct Case
    {
        const char* name;
        const char* sim;
        int fault;
        const char* message;
    };
    const Case cases[] = {
        {"no library", "[SIMMOTION]\nON=0\n", 0, "运动卡初始错误!"},
        {"auto_set", "", CSimMotionCard::FAULT_AUTOSET, "运动卡自动设置错误!"},
        {"init_board", "", CSimMotionCard::FAULT_INITBOARD, "运动卡初始化错误!"},
        {"three axes", "[SIMMOTION]\nAXES=3\n", 0, "mpc08卡可控制的轴=3错误!"},
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimMotionCard::Reset();
        WriteFile("ZelSim.ini", c.sim);
        if (CSimMotionCard* card = CSimMotionCard::Get())
            card->SetFault(c.fault);
        EXPECT_EQ(InitMotionCard(), 0);
        ASSERT_EQ(BoxTexts().size(), ++shown);
        EXPECT_EQ(BoxTexts().back(), QString::fromUtf8(c.message));
        EXPECT_NE(GetAxis(3), nullptr);   // the axes stay
    }
    EXPECT_EQ(GetAxis(4), nullptr);
}

TEST_F(MotionCardTest, StartSwitchesOutputsAndReadsParameters)
{
    WriteFile("MotorParam.ini", "[MOTOR1]\nm_dDistPerPulse=0.005\nm_dMaxSpeed=50\nm_nHomeFlag=1\n"
                                "[MOTOR2]\nm_dDistPerPulse=0\nm_dMinSpeed=-3\nm_dMaxCoor=abc\nm_dHomeOffset=\n");
    Start();
    EXPECT_EQ(GetMotionOutputs(), 0b111);   // outputs 0 and 1 share bit 0
    EXPECT_TRUE(Card()->GetTrace().contains("outport_bit(1,3,1)"));
    Card()->SetInputs(0xF0);
    EXPECT_EQ(ReadMotionInputs() & 0xFF, 0x0F);

    EXPECT_DOUBLE_EQ(GetAxis(1)->m_dDistPerPulse, 0.005);
    EXPECT_DOUBLE_EQ(GetAxis(1)->m_dMaxSpeed, 50.0);
    EXPECT_EQ(GetAxis(1)->m_nHomeFlag, 1);
    // Bad values and a missing file keep the defaults.
    for (int i : {0, 2}) {
        const CMpc08Axis* a = GetAxis(i);
        EXPECT_DOUBLE_EQ(a->m_dDistPerPulse, 0.01);
        EXPECT_DOUBLE_EQ(a->m_dMinSpeed, 10.0);
        EXPECT_DOUBLE_EQ(a->m_dMaxCoor, 10000.1);
        EXPECT_DOUBLE_EQ(a->m_dHomeOffset, 0.0);
    }

    ASSERT_TRUE(SaveMotorParams());
    CQIniFile ini(workDir.filePath("MotorParam.ini"));
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_DOUBLE_EQ(ini.GetValueF("MOTOR1", "m_dDistPerPulse"), 0.005);
    EXPECT_EQ(ini.GetValueI("MOTOR3", "m_nHomeFlag"), 0);
}

TEST_F(MotionCardTest, MovesAreRangeCheckedAndTruncatedToPulses)
{
    CMpc08Axis* a = Start();
    struct Case
    {
        double target;
        int result;
    };
    for (const Case& c : {Case{10000.1, 0}, Case{-10000.1, 0}, Case{10000.0, 1}, Case{0.0, 1}}) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(a->MoveTo(c.target, 0, 1), c.result);
    }
    ASSERT_EQ(BoxTexts().size(), 2);
    EXPECT_EQ(BoxTexts()[0], QString::fromUtf8("运动超出工作范围！10000.100(-10000.100,10000.100)"));

    Card()->ClearTrace();
    EXPECT_EQ(a->MoveTo(1.005, 0, 1), 1);
    EXPECT_TRUE(Card()->GetTrace().contains("fast_pmove(1,100)"));
    EXPECT_EQ(a->m_nPulse, 100);
    EXPECT_EQ(Card()->GetPhysical(1), 100);

    // Pulses beyond int are a range error too.
    a->m_dDistPerPulse = 1e-9;
    EXPECT_EQ(a->MoveTo(5000.0, 0, 1), 0);
    EXPECT_EQ(BoxTexts().size(), 3);
    EXPECT_FALSE(a->SetDistPerPulse(0.0));
    EXPECT_FALSE(a->SetDistPerPulse(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(a->m_dDistPerPulse, 1e-9);
    EXPECT_TRUE(a->SetDistPerPulse(0.02));
    EXPECT_DOUBLE_EQ(Card()->GetMaxSpeed(1), 5000.0);   // 100 mm/s in pulses
}

TEST_F(MotionCardTest, HomingFindsTheSwitchStepsOffItAndTakesTheOffset)
{
    WriteFile("ZelSim.ini", "[SIMMOTION]\nHOME1=-2000\nHOME2=3000\nHOMEWIDTH=50\n");
    WriteFile("MotorParam.ini", "[MOTOR1]\nm_nHomeFlag=1\nm_dHomeOffset=2.5\n[MOTOR0]\nm_nHomeFlag=7\n");
    Start();
    struct Case
    {
        int axis;
        long start;       // physical pulses before homing
        const char* hmove;
        long stop;        // physical position where the switch was found
        double offset;
    };
    const Case cases[] = {
        {0, 500, "con_hmove(1,-1)", -1950, 0.0},     // any flag but 1 homes towards -
        {1, 0, "con_hmove(2,1)", 2950, 2.5},
        {0, -2000, "con_hmove(1,-1)", -1950, 0.0},   // on the switch: steps off in + first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hmove);
        CMpc08Axis* a = GetAxis(c.axis);
        Card()->SetPhysical(a->GetChannel(), c.start);
        Card()->ClearTrace();
        ASSERT_EQ(a->GoHome(1), 1);
        EXPECT_TRUE(Card()->GetTrace().contains(c.hmove));
        EXPECT_EQ(a->m_bHomed, 1);
        EXPECT_DOUBLE_EQ(a->m_dPos, c.offset);
        EXPECT_NEAR(a->GetUserPos(), 0.0, 1e-12);
        EXPECT_EQ(Card()->GetPhysical(a->GetChannel()), c.stop + long(c.offset / 0.01));
    }
    EXPECT_TRUE(Card()->GetTrace().contains("fast_pmove(1,100)"));   // the step off the switch
}

TEST_F(MotionCardTest, WaitDoneGivesUpOnAStuckAxis)
{
    CMpc08Axis* a = Start();
    CMpc08Axis::SetWaitMargin(50);
    Card()->SetStuck(1, true);
    EXPECT_EQ(a->MoveTo(0.05, 0, 1), 0);
    EXPECT_EQ(a->GoHome(1), 0);
    EXPECT_EQ(a->m_bHomed, 0);
    Card()->SetStuck(1, false);
    EXPECT_EQ(a->MoveTo(0.05, 0, 1), 1);   // the old move ends, the new one is 0 steps
}

TEST_F(MotionCardTest, WithoutTheLibraryMovesOnlyUpdateThePosition)
{
    CMpc08Axis a(0);
    EXPECT_EQ(a.MoveTo(3.0, 0, 1), 1);
    EXPECT_DOUBLE_EQ(a.m_dPos, 3.0);
    EXPECT_EQ(a.IsMoving(), 0);
    EXPECT_EQ(a.UpdatePosition(), 1);
    EXPECT_DOUBLE_EQ(a.m_dPos, 3.0);
    EXPECT_EQ(SetMotionOutput(2, 1), 0);
    EXPECT_EQ(MoveTwoAxes(1, 10, 2, 20), 1);
}

} // namespace
