#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "marking/MarkBar.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TolvexCfg.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/AppTest.h"

#include <QCoreApplication>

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
    CZelDev* Start()
    {
        CTolvexApp* app = NewApp();
        if (!app->InitInstance())
            return nullptr;
        CMarkBar* bar = app->GetMainFrame()->GetMarkBar();
        for (int i = 0; i < 100 && !bar->IsStarted(); ++i)
            QCoreApplication::processEvents();
        return gf_GetZelDev();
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

} // namespace
