#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingParam.h"
#include "tests/plugins/halotype/RingDialogRun.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The ring dialog on one simulated board whose configuration file holds cfg.
class HalotypeDlgTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = std::move(devs[0]);
        dev->SetPump([] {});
        gf_SetZelDev(dev.get());
        gf_SetPlugPath(workDir.filePath("PLUG/"));
        gf_InitZelCfg(cfg);
    }
    void TearDown() override
    {
        gf_SetUserMgr(nullptr);
        gf_SetZelDev(nullptr);
        dev.reset();
        zel_CloseDriver();
        TolvexTest::TearDown();
    }
    QString CfgPath() const { return CRingBoard::GetZelCfgPath(dev.get()); }
    // Writes cfg as the board's file, then runs the dialog with script; true when Quit closed it.
    bool Run(const std::function<void(CDlgHalotype&)>& script, bool writeCfg = true)
    {
        if (writeCfg)
            EXPECT_TRUE(gf_SaveZelCfg(cfg, CfgPath()));
        return RunRingDialogScript(dev.get(), script);
    }

    std::unique_ptr<CZelDev> dev;
    ZelCfg cfg;
};

TEST_F(HalotypeDlgTest, CustomIniSwitchesTheDistortionControlsRotationAndJogSteps)
{
    cfg.axis[0].nEnable = 1;
    cfg.axis[0].nKind = 0;
    cfg.axis[0].nDir = 0;
    struct Case
    {
        const char* name;
        const char* custom;
        bool distortion;
        bool ringInside;
        const char* step;
        const char* stepCaption;
    };
    const Case cases[] = {
        {"no custom.ini", nullptr, true, false, "5.00", "Axis step"},
        {"without [HALOTYPE]", "[OTHER]\nX=1\n", true, false, "5.00", "Axis step"},
        {"distortion off", "[HALOTYPE]\nENABLEDISTOR=0\n", false, false, "5.00", "Axis step"},
        {"inverted rotation, angles", "[HALOTYPE]\nROTATION_DIRECTION=1\n[ROTARYPARAM]\nMOVEUSEANGLG=1\n", true, true,
         "1.00", "Move Angle"},
        {"values read up to their first non-digit", "[HALOTYPE]\nENABLEDISTOR=0 (off)\nROTATION_DIRECTION=1 (inverted)\n",
         false, true, "5.00", "Axis step"},
    };
    for (const Case& c : cases) {
        QFile::remove(workDir.filePath("custom.ini"));
        if (c.custom)
            workDir.writeFile("custom.ini", c.custom);
        Run([&](CDlgHalotype& d) {
            for (int id : CDlgHalotype::DISTORTION_CTRLS)
                EXPECT_EQ(d.IsDlgItemVisible(id), c.distortion) << c.name << " " << id;
            EXPECT_TRUE(d.IsDlgItemVisible(CDlgHalotype::IDC_STATUS)) << c.name;
            EXPECT_EQ(d.GetCheck(CDlgHalotype::IDC_RINGINSIDE) == BST_CHECKED, c.ringInside) << c.name;
            const int sel = d.GetCurSel(CDlgHalotype::IDC_AXISSTEP);
            EXPECT_EQ(d.GetItemText(CDlgHalotype::IDC_AXISSTEP, sel), c.step) << c.name;
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_AXISSTEP_LABEL), c.stepCaption) << c.name;
        });
    }
}

TEST_F(HalotypeDlgTest, BoardFileIsReadOrWrittenWithDefaults)
{
    Run([](CDlgHalotype&) {}, false);
    ZelCfg read;
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    ZelCfg defaults;
    gf_InitZelCfg(defaults);
    defaults.nUnitType = 0;   // in the program's unit, recorded
    EXPECT_EQ(read, defaults);

    cfg.nStartInBit = 5;
    Run([](CDlgHalotype&) {});
    EXPECT_EQ(dev->m_cfg.nStartInBit, 5);
}

TEST_F(HalotypeDlgTest, RingParDiameterReachesTheRotaryAxis)
{
    cfg.axis[1].nEnable = 1;
    cfg.axis[1].nKind = 0;
    cfg.axis[1].nRotary = 1;
    workDir.writeFile("PLUG/ring.par", "[RINGPARAM]\nm_dRingDiameter=30\n");
    Run([](CDlgHalotype& d) {
        EXPECT_EQ(d.m_pRing->m_axes.m_nRotaryAxis, 1);
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_DIAMETER), "30.000");
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_HEIGHT), "8.000");
    });
    EXPECT_DOUBLE_EQ(dev->m_cfg.axis[1].dDiameter, 30);
    // In memory only: the board file keeps its diameter.
    ZelCfg read;
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    EXPECT_DOUBLE_EQ(read.axis[1].dDiameter, cfg.axis[1].dDiameter);
}

TEST_F(HalotypeDlgTest, RightsDisableMarkAndParam)
{
    QUserMgr users;
    auto* user = new QUser;
    user->SetEnMark(1);
    user->SetEnDevParam(0);
    ASSERT_TRUE(users.AddUser(user));
    users.SetCurUser(user);
    gf_SetUserMgr(&users);
    Run([](CDlgHalotype& d) {
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgHalotype::IDC_MARK));
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgHalotype::IDC_PARAM));
        d.OnParam();   // F3 is refused as the button is
    });
    user->SetEnMark(0);
    user->SetEnDevParam(1);
    Run([](CDlgHalotype& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgHalotype::IDC_MARK));
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgHalotype::IDC_PARAM));
    });
}

TEST_F(HalotypeDlgTest, EscapeKeepsItOpenQuitClosesAndTheBoardsOwnerComesBack)
{
    QWidget hostWindow;
    dev->SetOwen(&hostWindow);
    bool closedByEscape = false;
    QWidget* statusCtrl = nullptr;
    const bool closed = Run([&](CDlgHalotype& d) {
        EXPECT_EQ(dev->GetOwen(), &d);
        statusCtrl = dev->m_pStatusCtrl;
        const QMetaObject::Connection c = QObject::connect(&d, &QDialog::finished, [&] { closedByEscape = true; });
        d.PressButton(IDCANCEL);
        QObject::disconnect(c);
    });
    EXPECT_FALSE(closedByEscape);
    EXPECT_TRUE(closed);
    EXPECT_NE(statusCtrl, nullptr);
    EXPECT_EQ(dev->m_pStatusCtrl, nullptr);
    EXPECT_EQ(dev->GetOwen(), &hostWindow);
}

TEST_F(HalotypeDlgTest, FailedBoardSetUpIsShown)
{
    // The board's code 2 is not mistaken for a refused nine-point file.
    dev->GetSimBoard()->InjectFault("MIO_WriteCorTable", 1, 2);
    Run([](CDlgHalotype& d) {
        EXPECT_TRUE(d.GetDlgItemText(CDlgHalotype::IDC_STATUS).contains("Invalid command parameter"));
    });

    cfg.nUseCorFile = 1;
    cfg.strCorFile = workDir.filePath("nine.cor");
    workDir.writeFile("nine.cor", "[CORFILE]\nMODE=9\n");
    AnswerBoxes({IDOK});
    Run([](CDlgHalotype&) {});
    ASSERT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(BoxTexts().first(), "Halotype don't supported the 9 point correction mode!");
}

TEST_F(HalotypeDlgTest, ParamIsBehindThePasswordAndSavesTheBoardFile)
{
    gf_SetZelCfgPassword(cfg, "SECRET");
    cfg.axis[0].nEnable = 1;
    cfg.axis[0].nKind = 0;

    // Wrong password: refused, nothing opens, nothing changes.
    Run([&](CDlgHalotype& d) {
        ExpectModal<CDialog>([](CDialog& pwd) {
            pwd.SetDlgItemText(1001, "wrong");
            pwd.PressButton(IDOK);
        });
        AnswerBoxes({IDOK});
        d.OnParam();
        EXPECT_EQ(BoxTexts(), QStringList{"The password is unvalid!"});
    });
    EXPECT_DOUBLE_EQ(dev->m_cfg.dFieldSize, cfg.dFieldSize);

    // Typed in lower case: accepted; the edited configuration is the board's and its file's.
    Run([&](CDlgHalotype& d) {
        ExpectModal<CDialog>([](CDialog& pwd) {
            pwd.SetDlgItemText(1001, "secret");
            pwd.PressButton(IDOK);
        });
        ExpectModal<CDlgSetCfg>([](CDlgSetCfg& set) {
            set.SetDlgItemText(set.GetFieldId("FIELDSIZE"), "120");
            set.SetDlgItemText(set.GetFieldId("AXIS0DIAMETER"), "22");
            set.PressButton(IDOK);
        });
        d.OnParam();
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_DIAMETER), "22.000");
    }, false);
    EXPECT_DOUBLE_EQ(dev->m_cfg.dFieldSize, 120);
    ZelCfg read;
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    EXPECT_DOUBLE_EQ(read.dFieldSize, 120);
    CRingParam ring;
    ring.Load(CRingParam::FileName());
    EXPECT_DOUBLE_EQ(ring.m_dRingDiameter, 22);
}

} // namespace

namespace {

TEST_F(HalotypeDlgTest, DistortionInputRebuildsTheBoardsTableCancelLeavesTheBoardAlone)
{
    Run([&](CDlgHalotype& d) {
        CSimBoard* sim = dev->GetSimBoard();
        ExpectModal<CDialog>([](CDialog& in) {
            in.SetDlgItemText(CDlgInputText::IDC_VALUE, "0.1");
            in.PressButton(IDOK);
        });
        d.OnDistortion(0);
        EXPECT_EQ(sim->GetCorFlag(), 1);
        EXPECT_EQ(sim->GetCorTable()[size_t(32 * 65 + 64) * 2], 3276);   // middle row, right edge

        sim->ClearCallLog();
        ExpectModal<CDialog>([](CDialog& in) { in.PressButton(IDCANCEL); });
        d.OnDistortion(1);
        const std::vector<std::string> calls = sim->GetCallLog();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "MIO_WriteCorTable"), 0);
    });
}

TEST_F(HalotypeDlgTest, CaptionsAreTheRingDialogsAndTheLetterLightsOwn)
{
    Run([&](CDlgHalotype& d) {
        EXPECT_EQ(d.windowTitle(), "Mark");
        const std::pair<int, const char*> captions[] = {
            {CDlgHalotype::IDC_QUIT, "Quit(F5)"},      {CDlgHalotype::IDC_MARK, "Mark(F2)"},
            {CDlgHalotype::IDC_PARAM, "Param(F3)"},    {CDlgHalotype::IDC_LIGHT, "Light(F1)"},
            {CDlgHalotype::IDC_PART_LABEL, "Part"},    {CDlgHalotype::IDC_RESETPART, "R"},
            {CDlgHalotype::IDC_TOTALPART_LABEL, "Total num"},
            {CDlgHalotype::IDC_PARTTIME_LABEL, "Time part"},
            {CDlgHalotype::IDC_TOTALTIME_LABEL, "Time Total"},
            {CDlgHalotype::IDC_ROTARY_LABEL, "X"},     {CDlgHalotype::IDC_Z_LABEL, "Z"},
            {CDlgHalotype::IDC_RINGINSIDE, "Ring Inside"}, {CDlgHalotype::IDC_SELECTED, "Mark Selected"},
            {CDlgHalotype::IDC_AXISSTEP_LABEL, "Axis step"},
            {CDlgHalotype::IDC_ROTARYHOME, "X Origin"}, {CDlgHalotype::IDC_ZHOME, "Z Origin"},
            {IDC_RING_DIAMETER_BTN, "Ring Diameter"}, {IDC_RING_HEIGHT_BTN, "Ring Height"},
            {IDC_RING_L_BTN, "L"},                      {IDC_RING_ANGLE_BTN, "Angle"},
            {CDlgHalotype::IDC_RING_ANGLE_UNIT, "Degree"}, {CDlgHalotype::IDC_REFRESH, "Refresh"},
            {CDlgHalotype::IDC_SETASSTD, "Set As Std"}, {CDlgHalotype::IDC_SCANIMAGE, "Scan image"},
            {CDlgHalotype::IDC_FOCUS_LENGTH_BTN, "Focus Length"},
            {CDlgHalotype::IDC_BASE_HEIGHT_BTN, "Base Height"},
        };
        for (const auto& [id, text] : captions)
            EXPECT_EQ(d.GetDlgItemText(id), text) << id;
    });
    CDlgLetterLight light;
    EXPECT_EQ(light.windowTitle(), "Light");
    for (const auto& [id, text] : {std::pair<int, const char*>{CDlgLetterLight::IDC_PREV, "Prev"},
                                   {CDlgLetterLight::IDC_NEXT, "Next"}, {IDCANCEL, "Cancel"}})
        EXPECT_EQ(light.GetDlgItemText(id), text) << id;
}

TEST_F(HalotypeDlgTest, StoredDistortionReachesTheBoardWhenTheDialogOpens)
{
    struct Case
    {
        const char* name;
        bool rotary;   // with a rotary axis ring.par's diameter sets the board up a second time
    };
    for (const Case c : {Case{"no rotary axis", false}, Case{"rotary axis", true}}) {
        cfg.axis[0].nEnable = c.rotary ? 1 : 0;
        cfg.axis[0].nKind = 0;
        workDir.writeFile("PLUG/ring.par", "[RINGPARAM]\nDISTRX=0.1\nTRAPEX=-0.05\n");
        Run([&](CDlgHalotype& d) {
            CSimBoard* sim = dev->GetSimBoard();
            EXPECT_EQ(sim->GetCorFlag(), 1) << c.name;
            EXPECT_EQ(sim->GetCorTable()[size_t(32 * 65 + 64) * 2], 3276) << c.name;   // middle row, right edge
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_DISTRX_VALUE), "0.10") << c.name;
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_DISTRY_VALUE), "0.00") << c.name;
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_TRAPEX_VALUE), "-0.05") << c.name;
        });
    }
}

TEST_F(HalotypeDlgTest, RefusedValuesAreNamedOnceAndTheLastGoodOnesKept)
{
    cfg.dBarrel[0] = std::numeric_limits<double>::quiet_NaN();
    cfg.dBarrel[1] = 1e300;
    workDir.writeFile("PLUG/ring.par",
                      "[RINGPARAM]\nDISTRX=1e300\nDISTRY=0.1\nm_dRingHeight=0.5\nm_dRingDiameter=30\n");
    Run([&](CDlgHalotype& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_DISTRX_VALUE), "0.00");
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_DISTRY_VALUE), "0.10");
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_HEIGHT), "8.000");
        EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_DIAMETER), "30.000");
        // Only DISTRY's 0.1 reaches the table: middle column, last row.
        EXPECT_EQ(dev->GetSimBoard()->GetCorTable()[size_t(64 * 65 + 32) * 2 + 1], 3276);
        EXPECT_EQ(dev->GetSimBoard()->GetCorTable()[size_t(32 * 65 + 64) * 2], 0);
    });
    EXPECT_EQ(dev->m_cfg.dBarrel[0], 1.0);
    EXPECT_EQ(dev->m_cfg.dBarrel[1], 1.0);
    ASSERT_EQ(BoxTexts().size(), 1);
    const QString box = BoxTexts().first();
    for (const char* named : {"markcfg", "dBarrel", "ring.par", "DISTRX", "m_dRingHeight"})
        EXPECT_TRUE(box.contains(QLatin1String(named))) << named;
    EXPECT_FALSE(box.contains(QLatin1String("DISTRY")));
}

TEST_F(HalotypeDlgTest, AxisPositionsShowTheRolesCoordinatesInDegreesOnRequest)
{
    cfg.axis[0].nEnable = 1;
    cfg.axis[0].nKind = 2;   // Z on axis 0
    cfg.axis[1].nEnable = 1;
    cfg.axis[1].nKind = 0;   // rotary on axis 1
    cfg.axis[1].nRotary = 1;
    cfg.axis[1].dRevFactor[0] = 1000;
    cfg.axis[1].dRevFactor[1] = 2;
    struct Case
    {
        const char* name;
        const char* custom;
        const char* rotary;
    };
    const Case cases[] = {
        {"coordinate", "", "12.500"},
        {"degrees: 12.5 / 0.01 pulses of 2000 a turn", "[ROTARYPARAM]\nMOVEUSEANGLG=1\n", "225.000"},
    };
    for (const Case& c : cases) {
        workDir.writeFile("custom.ini", c.custom);
        Run([&](CDlgHalotype& d) {
            dev->m_dDistPerPulse[1] = 0.01;
            dev->m_dCurCoor[0] = -3.25;
            dev->m_dCurCoor[1] = 12.5;
            d.ShowAxisPositions();
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_ROTARY_POS), c.rotary) << c.name;
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_Z_POS), "-3.250") << c.name;
        });
    }
}

} // namespace
