#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/command/PlugProto.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/ZelDriver.h"
#include "plugins/halotype/CmdHalotype.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/PlugMain.h"
#include "plugins/halotype/RingParam.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QFile>
#include <QWidget>

#include <memory>

namespace {

class HalotypeTest : public TolvexTest
{
protected:
    QString RingPar() const { return gf_GetPlugPath() + "ring.par"; }
};

// The first call with a block sets the plug-in folder, so this runs before the others.
TEST_F(HalotypeTest, EntryAnswersEachRequest)
{
    gf_SetPlugPath(QString());
    EXPECT_EQ(Tolvex2PlugMain(nullptr), PLUGRET_NULL_BLOCK);
    EXPECT_TRUE(gf_GetPlugPath().isEmpty());

    tagPlugBlock b;
    for (int code : {0, 4, 5, 6, 7, 8, 9, 12, -1}) {
        b.nCode = code;
        b.nResult = 77;
        EXPECT_EQ(Tolvex2PlugMain(&b), PLUGRET_UNKNOWN) << code;
        EXPECT_EQ(b.nResult, 77) << code;
    }
    EXPECT_EQ(gf_GetPlugPath(), workDir.filePath("PLUG/"));

    char16_t name[PLUG_NAME_LEN] = {};
    b = {PLUGREQ_NAME, 5, name};
    EXPECT_EQ(Tolvex2PlugMain(&b), 0);
    EXPECT_EQ(QString::fromUtf16(name), "Halotype");
    EXPECT_EQ(b.nResult, 5);

    b = {PLUGREQ_VERSION, 0, nullptr};
    EXPECT_EQ(Tolvex2PlugMain(&b), 0);
    EXPECT_EQ(quint32(b.nResult), 0x02000000u);
    b = {PLUGREQ_ENABLED, 0, nullptr};
    EXPECT_EQ(Tolvex2PlugMain(&b), 0);
    EXPECT_EQ(b.nResult, 1);

    tagPlugCmdInfo info;
    info.nFlag4 = 9;
    b = {PLUGREQ_COMMAND, 1, &info};
    EXPECT_EQ(Tolvex2PlugMain(&b), 0);
    EXPECT_EQ(info.pCmd, nullptr);
    EXPECT_EQ(info.nFlag4, 9);
    EXPECT_EQ(info.menuText[0], 0);

    for (int index : {0, -1}) {
        tagPlugCmdInfo filled;
        filled.nFlag4 = 9;
        b = {PLUGREQ_COMMAND, index, &filled};
        EXPECT_EQ(Tolvex2PlugMain(&b), 0);
        std::unique_ptr<CCommand> cmd(filled.pCmd);
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->GetCmdName(), "Halotype");
        EXPECT_EQ(filled.nFlag4, 0);
        EXPECT_EQ(filled.nFlag12, 1);
        EXPECT_EQ(filled.nFlag16, 0);
        EXPECT_EQ(filled.nFlag96, 80);
        EXPECT_EQ(QString::fromUtf16(filled.menuText), "Halotype");
        EXPECT_EQ(QString::fromUtf16(filled.parentText), "&Laser");
    }
}

TEST_F(HalotypeTest, HostCompatibilityAtTheVersionEdges)
{
    struct Case
    {
        const char* name;
        quint32 version;
        bool ok;
    };
    const Case cases[] = {
        {"TOLVEX", 0x00FFFFFF, false},           {"TOLVEX", 0x01000000, true},
        {"TOLVEX", 0xFFFFFFFF, true},            {"Tolvex", 0x02000000, false},
        {"\\\\.\\vzeld.vxd", 0x02000000, true},  {"\\\\.\\vzeld.vxd", 0x02000001, false},
        {"\\\\.\\VZELD.VXD", 0x01000000, false}, {"", 0x02000000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHostCompatible(QString::fromLatin1(c.name), c.version), c.ok) << c.name << " " << c.version;

    tagPlugHostInfo host;
    std::copy(std::begin(u"TOLVEX"), std::end(u"TOLVEX"), host.name);
    host.version = 0x02000000;
    tagPlugBlock b{PLUGREQ_HOST, 0, &host};
    EXPECT_EQ(Tolvex2PlugMain(&b), 0);
    EXPECT_EQ(b.nResult, 1);
}

TEST_F(HalotypeTest, CommandNeedsABoardAndGivesTheMarkWindowBack)
{
    CCmdHalotype cmd;
    gf_SetZelDev(nullptr);
    EXPECT_FALSE(cmd.IsEnable(0));
    EXPECT_FALSE(cmd.IsEnable(-1));

    QWidget previous;
    gf_SetMarkWnd(&previous);
    QWidget* during = nullptr;
    ExpectModal<CDlgHalotype>([&](CDlgHalotype& d) {
        during = gf_GetMarkWnd();
        EXPECT_EQ(during, &d);
        d.PressButton(IDOK);
    });
    cmd.Run(0, 0);
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(gf_GetMarkWnd(), &previous);
    cmd.Run(1, 0);   // shows nothing
    gf_SetMarkWnd(nullptr);
}

TEST_F(HalotypeTest, RingParKeepsForeignKeysAndMovesTheWorkArea)
{
    workDir.writeFile("PLUG/ring.par",
                      "[RINGPARAM]\nm_dRingDiameter=30\nm_dRingHeight=\nDISTRX=0.1\nDONNTSHOWAGAIN=1\n");
    CRingParam p;
    p.Load(RingPar());
    EXPECT_DOUBLE_EQ(p.m_dRingDiameter, 30);
    EXPECT_DOUBLE_EQ(p.m_dRingHeight, 8);   // empty: initial value stays
    EXPECT_DOUBLE_EQ(p.m_dStdRingDiameter, 18);
    EXPECT_DOUBLE_EQ(p.m_dDistRX, 0.1);

    p.m_dRingDiameter = 18;
    ASSERT_TRUE(p.Save(RingPar()));
    CQIniFile ini(RingPar());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("RINGPARAM", "DISTRX").toDouble(), 0.1);
    EXPECT_EQ(ini.GetValue("RINGPARAM", "DONNTSHOWAGAIN"), "1");
    EXPECT_DOUBLE_EQ(ini.GetValue("RINGPARAM", "m_dFocusLength").toDouble(), 100);

    CTolvexCfg cfg;
    p.ApplyWorkArea(&cfg);
    EXPECT_NEAR(cfg.m_dWorkAreaWidth, 56.54866776462, 1e-9);
    EXPECT_DOUBLE_EQ(cfg.m_dWorkAreaHeight, 8);
    EXPECT_NEAR(cfg.m_dWorkAreaLeft, -28.27433388231, 1e-9);
    EXPECT_DOUBLE_EQ(cfg.m_dWorkAreaBottom, -4);
}

TEST_F(HalotypeTest, FailedWriteOfRingParIsReported)
{
    CDlgHalotype dlg;
    gf_SetPlugPath(workDir.filePath("MISSING/"));
    AnswerBoxes({IDOK});
    dlg.SaveRingParam();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts().first().contains("ring.par"));
}

TEST_F(HalotypeTest, DistortionInputsAreLimitedAndCancelWritesNothing)
{
    struct Case
    {
        int which;
        const char* typed;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0.35", 0.2, "0.20"},
        {2, "-1", -0.2, "-0.20"},
        {1, "0.123", 0.123, "0.12"},
    };
    CDlgHalotype dlg;
    const int values[] = {CDlgHalotype::IDC_DISTRX_VALUE, CDlgHalotype::IDC_DISTRY_VALUE, CDlgHalotype::IDC_TRAPEX_VALUE};
    for (const Case& c : cases) {
        ExpectModal<CDlgInputText>([&](CDlgInputText& in) {
            in.SetDlgItemText(CDlgInputText::IDC_VALUE, QString::fromLatin1(c.typed));
            in.PressButton(IDOK);
        });
        dlg.OnDistortion(c.which);
        EXPECT_EQ(dlg.GetDlgItemText(values[c.which]), QString::fromLatin1(c.shown)) << c.typed;
        CRingParam read;
        read.Load(RingPar());
        const double stored[] = {read.m_dDistRX, read.m_dDistRY, read.m_dTrapeX};
        EXPECT_DOUBLE_EQ(stored[c.which], c.stored) << c.typed;
    }

    QFile::remove(RingPar());
    ExpectModal<CDlgInputText>([](CDlgInputText& in) {
        in.SetDlgItemText(CDlgInputText::IDC_VALUE, "0.1");
        in.PressButton(IDCANCEL);
    });
    dlg.OnDistortion(0);
    EXPECT_FALSE(QFile::exists(RingPar()));
    EXPECT_EQ(dlg.GetDlgItemText(CDlgHalotype::IDC_DISTRX_VALUE), "0.20");
}

} // namespace
