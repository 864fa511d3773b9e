#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/AppTest.h"
#include "tests/support/SimBoards.h"


namespace {

class SysParamBoardTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", workDir.path().toUtf8());
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\nSN1=7001\n"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    // Starts the program with its board; the configuration file decides the unit.
    CZelDev* Start() { return StartWithBoard() ? gf_GetZelDev() : nullptr; }

    // Switches the unit through File > System parameter.
    void SwitchUnit(int unit)
    {
        ExpectModal<CDlgSysParam>([unit](CDlgSysParam& d) {
            d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, unit);
            d.PressButton(IDOK);
        });
        m_apps.back()->GetMainFrame()->GetActiveView()->OnCmdMsg(32813);
    }

    QByteArray m_oldRuntime;
};

TEST_F(SysParamBoardTest, BoardIsConvertedAtOnceAndAFileLeftInTheOldUnitWhenNextRead)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    const double field = dev->m_cfg.dFieldSize;
    ExpectModal<CDlgSysParam>([](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, 1);
        d.PressButton(IDOK);
    });
    CMainFrame* frame = m_apps.back()->GetMainFrame();
    frame->GetActiveView()->OnCmdMsg(32813);
    EXPECT_NEAR(dev->m_cfg.dFieldSize, field / 25.4, 1e-12);
    ZelCfg saved;
    ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(7001)));
    EXPECT_NEAR(saved.dFieldSize, field / 25.4, 1e-12);
    EXPECT_EQ(saved.nUnitType, 1);

    // The board's file goes back to millimetres, as if the board had been absent during a switch.
    saved.dFieldSize = field;
    saved.nUnitType = 0;
    ASSERT_TRUE(gf_SaveZelCfg(saved, gf_GetZelCfgFileName(7001)));
    frame->close();
    m_apps.clear();
    dev = Start();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    EXPECT_NEAR(dev->m_cfg.dFieldSize, field / 25.4, 1e-12);
    ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(7001)));
    EXPECT_EQ(saved.nUnitType, 1);
}

// A turning axis counts its coordinate along the workpiece's surface (diameter x pi per
// revolution), so its range is a length and must follow the unit like the targets do.
TEST_F(SysParamBoardTest, RotaryAxisRangeKeepsTheSameTargetsAfterASwitch)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    for (ZelAxisCfg& a : dev->m_cfg.axis) {
        a.nEnable = a.nHoming = 1;
        a.dMin = 10;
        a.dMax = 100;
        a.dRefCoor = 40;
    }
    dev->m_cfg.axis[0].nRotary = 1;
    ASSERT_EQ(dev->InitZel(0, 0), ZEL_OK);
    const struct { double mm; int code; } targets[] = {
        {5, ZEL_ERR_OUTRANGE}, {10.5, ZEL_OK}, {50, ZEL_OK}, {99.5, ZEL_OK}, {150, ZEL_ERR_OUTRANGE},
    };
    CSimBoard* sim = dev->GetSimBoard();
    // Each axis, in millimetres and then in inches: the accepted targets reach the board.
    auto moveAll = [&](double factor) {
        sim->ClearTrace();
        std::vector<std::pair<unsigned, double>> accepted, reached;
        for (unsigned axis = 0; axis < ZEL_AXIS_COUNT; ++axis)
            for (const auto& t : targets) {
                SCOPED_TRACE(testing::Message() << "axis " << axis << " target " << t.mm << " mm");
                EXPECT_EQ(dev->AxisMoveTo(int(axis), t.mm * factor, 0, 0), t.code);
                if (t.code == ZEL_OK)
                    accepted.emplace_back(axis, t.mm * factor);
            }
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            reached.emplace_back(r.m_nA, r.m_dValue);
        EXPECT_EQ(reached, accepted);
    };
    moveAll(1);
    SwitchUnit(1);
    ASSERT_EQ(dev->m_cfg.nUnitType, 1);
    moveAll(1 / 25.4);
    for (const ZelAxisCfg& a : dev->m_cfg.axis) {
        EXPECT_NEAR(a.dMin, 10 / 25.4, 1e-12);
        EXPECT_NEAR(a.dMax, 100 / 25.4, 1e-12);
        EXPECT_NEAR(a.dRefCoor, 40 / 25.4, 1e-12);
    }
    SwitchUnit(0);
    moveAll(1);
}

} // namespace
