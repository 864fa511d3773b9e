#include "app/MainFrame.h"
#include "app/TolvexDoc.h"
#include "app/MenuRouter.h"
#include "app/TolvexView.h"
#include "app/TolvexApp.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/command/PlugMgr.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/imbrel/DIB.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "plugins/halotype/RingUi.h"
#include "tests/plugins/halotype/SerialText.h"
#include "tests/support/AppTest.h"
#include "tests/support/SimBoards.h"
#include "tests/support/UiScripts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

namespace {

// The program started with the built Halotype plug-in in its PLUG folder.
class PlugAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
        ASSERT_TRUE(QFile::copy(HALOTYPE_PLG, workDir.filePath("PLUG/Halotype.plg")));
    }

    CMainFrame* Start(bool board)
    {
        if (board) {
            workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\nSN1=7001\n");
            CTolvexApp* app = StartWithBoard();
            return app ? app->GetMainFrame() : nullptr;
        }
        CTolvexApp* app = NewApp();
        return app->InitInstance() ? app->GetMainFrame() : nullptr;
    }
    // The board's configuration with a rotary axis 0 under the ring, ranging +-1000.
    static ZelCfg RingAxisCfg(const CZelDev* dev)
    {
        ZelCfg cfg = dev->m_cfg;
        cfg.axis[0].nEnable = 1;
        cfg.axis[0].nKind = 0;
        cfg.axis[0].dMin = -1000;
        cfg.axis[0].dMax = 1000;
        return cfg;
    }
    QString RingPar(const char* key) const
    {
        CQIniFile ini(workDir.filePath("PLUG/ring.par"));
        ini.ReadFile();
        return ini.GetValue(QStringLiteral("RINGPARAM"), QString::fromLatin1(key));
    }
};

TEST_F(PlugAppTest, HalotypeIsListedAndSitsInTheLaserMenuBeforeHelp)
{
    CMainFrame* frame = Start(false);
    ASSERT_NE(frame, nullptr);
    CPlugMgr* plugs = gf_GetPlugMgr();
    ASSERT_NE(plugs, nullptr);
    ASSERT_EQ(plugs->GetPlugCount(), 1) << plugs->GetLoadErrors().join("\n").toStdString();
    EXPECT_EQ(plugs->GetRecord(0)->m_strFileName, "Halotype.plg");
    EXPECT_EQ(plugs->GetRecord(0)->m_nVersion, 0x02000000u);
    EXPECT_EQ(plugs->GetRecord(0)->m_bEnabled, 1);
    ASSERT_EQ(plugs->GetPlugCmdCount(), 1);

    const QList<QAction*> tops = frame->menuBar()->actions();
    ASSERT_GE(tops.size(), 2);
    EXPECT_EQ(tops[tops.size() - 2]->text(), "&Laser");
    QAction* item = frame->GetMenuRouter()->GetAction(41000);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Halotype");
    EXPECT_TRUE(tops[tops.size() - 2]->menu()->actions().contains(item));

    // No board: the command stays disabled and is dropped.
    frame->GetMenuRouter()->UpdateAll();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(frame->GetMenuRouter()->Execute(41000));
}

TEST_F(PlugAppTest, WithABoardLaserHalotypeOpensTheRingDialog)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(gf_GetZelDev(), nullptr);
    QWidget* before = gf_GetMarkWnd();
    QWidget* ownerBefore = gf_GetZelDev()->GetOwen();
    bool shown = false;
    // The dialog's class lives in the plug-in: it is known here by its window only.
    ExpectModal<CDialog>([&](CDialog& d) {
        shown = gf_GetMarkWnd() == &d && d.windowTitle() == "Mark" && gf_GetZelDev()->GetOwen() == &d;
        d.PressButton(IDOK);   // Quit
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    EXPECT_TRUE(shown);
    EXPECT_EQ(gf_GetMarkWnd(), before);
    EXPECT_EQ(gf_GetZelDev()->GetOwen(), ownerBefore);
}

TEST_F(PlugAppTest, HalotypeMarksAndLightsTheDocumentLetterByLetterOnTheSimulatedBoard)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    CSimBoard* sim = dev->GetSimBoard();
    ASSERT_NE(sim, nullptr);
    // The ring's board file: a rotary axis 0 and the red light on output 4.
    ZelCfg cfg = RingAxisCfg(dev);
    cfg.nRedOutBit = 4;
    ASSERT_TRUE(gf_SaveZelCfg(cfg, gf_GetZelCfgFileName(dev->m_nCardSN)));
    auto* circle = new CEntCircle2d(Pt2d(2, 0), Pt2d(3, 0));
    circle->InsertToChildTail(gf_GetFennix());
    circle->UpdateBox(UPDATEBOX_TREE);
    gf_GetFennix()->UpdataBoundBox(0);

    enum { IDC_PART = 17005, IDC_TOTAL = 17007, IDC_MARK = 17009, IDC_STATUS = 17021, IDC_LIGHT = 17023 };
    CDialog* light = nullptr;
    bool redDuringLight = false;
    dev->SetPump([&] {
        // One pass of the light: the operator sees the letter lit, then cancels.
        if (light) {
            redDuringLight = (dev->GetCurOutPortData() & 0x10) != 0;
            light->PressButton(IDCANCEL);
            light = nullptr;
        }
    });
    ExpectModal<CDialog>([&](CDialog& d) {
        d.SetDlgItemText(IDC_TOTAL, "1");
        sim->ClearTrace();
        d.PressButton(IDC_MARK);
        EXPECT_EQ(d.GetDlgItemText(IDC_PART), "1");
        EXPECT_EQ(d.GetDlgItemText(IDC_STATUS), "Ready");
        EXPECT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());
        std::vector<double> rotary;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            if (r.m_nA == 0)
                rotary.push_back(r.m_dValue);
        EXPECT_EQ(rotary, (std::vector<double>{-2, 0}));

        // The letter light dialog starts its light from its timer; the pump above cancels it.
        ExpectModal<CDialog>([&](CDialog& l) {
            light = &l;
            while (l.isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            light = nullptr;
        });
        d.PressButton(IDC_LIGHT);
        EXPECT_TRUE(redDuringLight);
        EXPECT_EQ(dev->GetCurOutPortData() & 0x10, 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_STATUS), "Ready");
        d.PressButton(IDOK);   // Quit
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    dev->SetPump(nullptr);
}

TEST_F(PlugAppTest, EveryRingMarksTheNextSerialAndTheSaveQuestionNamesTheValues)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    CSimBoard* sim = dev->GetSimBoard();
    CFennix* doc = gf_GetFennix();
    ZelCfg cfg = RingAxisCfg(dev);
    ASSERT_TRUE(gf_SaveZelCfg(cfg, gf_GetZelCfgFileName(dev->m_nCardSN)));

    for (bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "text with a serial element" : "plain serial text");
        doc->DestoryAll();
        doc->GetRunValues().Clear();
        CEntSuperText* text = NewSerialText(elements, QStringLiteral("0001"));
        ASSERT_GT(text->RebuildAllStrCurve(), 0);
        text->InsertToChildTail(doc);
        text->UpdateBox(UPDATEBOX_TREE);
        doc->UpdataBoundBox(0);
        doc->SetModifyFlag(0);
        frame->GetDocument()->SetModifiedFlag(false);

        // Two rings of one part each, the dialog opened for each.
        std::vector<std::vector<std::pair<double, double>>> rings;
        for (int i = 0; i < 2; ++i) {
            ExpectModal<CDialog>([&](CDialog& d) {
                d.SetDlgItemText(IDC_RING_TOTAL, "1");
                sim->ClearTrace();
                d.PressButton(IDC_RING_MARK);
                rings.emplace_back();
                for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
                    rings.back().emplace_back(r.m_dX, r.m_dY);
                d.PressButton(IDOK);
            });
            EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
        }
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_FALSE(rings[0].empty());
        EXPECT_NE(rings[0], rings[1]) << "the second ring marks the next value";
        EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0003");
        EXPECT_TRUE(frame->GetDocument()->IsModified());
        AnswerBoxes({IDCANCEL});
        EXPECT_FALSE(frame->GetDocument()->SaveModified());
        ASSERT_FALSE(BoxTexts().isEmpty());
        EXPECT_TRUE(BoxTexts().last().contains(": 0001 to 0002\n")) << BoxTexts().last().toStdString();
    }
}

TEST_F(PlugAppTest, WithTheFreshBoardFileTheRingIsNotMarkedAndTheOperatorLearnsWhatToSet)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    CSimBoard* sim = dev->GetSimBoard();
    auto* text = new CEntSuperText;
    text->m_strText = QStringLiteral("ACME-1001");
    ASSERT_GT(text->RebuildAllStrCurve(), 0);
    text->InsertToChildTail(gf_GetFennix());
    text->UpdateBox(UPDATEBOX_TREE);
    gf_GetFennix()->UpdataBoundBox(0);

    ExpectModal<CDialog>([&](CDialog& d) {
        d.SetDlgItemText(IDC_RING_TOTAL, "1");
        sim->ClearTrace();
        for (int button : {IDC_RING_MARK, IDC_RING_LEFT, IDC_RING_RIGHT, IDC_RING_ZUP, IDC_RING_ZDOWN})
            d.PressButton(button);
        EXPECT_TRUE(TraceOf(*sim, {SIMTR_MARK, SIMTR_AXISMOVE}).empty());
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "0");
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    const QStringList boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(boxes[i].startsWith("No rotary axis is set up")) << boxes[i].toStdString();
    for (int i = 3; i < 5; ++i)
        EXPECT_TRUE(boxes[i].startsWith("No Z axis is set up")) << boxes[i].toStdString();
    EXPECT_TRUE(boxes[0].contains("Param(F3)"));
}

TEST_F(PlugAppTest, TheRingsWorkAreaStaysAfterQuitAndAUnitSwitchConvertsIt)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CTolvexCfg* cfg = gf_GetCfg();
    const auto type = [](const char* value) {
        ExpectModal<CDialog>([value](CDialog& in) {
            in.SetDlgItemText(CDlgInputText::IDC_VALUE, value);
            in.PressButton(IDOK);
        });
    };
    ExpectModal<CDialog>([&](CDialog& d) {
        type("17.35");
        d.PressButton(IDC_RING_DIAMETER_BTN);
        type("6.25");
        d.PressButton(IDC_RING_HEIGHT_BTN);
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    const double width = 17.35 * 3.14159265359;
    const auto ringsArea = [&](double f) {
        EXPECT_NEAR(cfg->m_dWorkAreaLeft, -width / 2 * f, 1e-9);
        EXPECT_NEAR(cfg->m_dWorkAreaBottom, -6.25 / 2 * f, 1e-9);
        EXPECT_NEAR(cfg->m_dWorkAreaWidth, width * f, 1e-9);
        EXPECT_NEAR(cfg->m_dWorkAreaHeight, 6.25 * f, 1e-9);
    };
    ringsArea(1);
    SwitchUnit(1);
    ringsArea(1 / 25.4);
    SwitchUnit(0);
    ringsArea(1);
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(57600));   // File > New
    ringsArea(1);
    // The configuration file the switches wrote holds the ring's area.
    CTolvexCfg saved;
    ASSERT_TRUE(ReadTolvexCfg(gf_GetWorkFile(gf_GetCfgFileName()), &saved));
    EXPECT_NEAR(saved.m_dWorkAreaWidth, width, 1e-9);
    EXPECT_NEAR(saved.m_dWorkAreaHeight, 6.25, 1e-9);
}

TEST_F(PlugAppTest, HalotypeScansTheRingIntoAStripUnderTheDocument)
{
    // The camera shown in the view and ring scanning enabled.
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERA=1\nCAMERATYPE=SIMULATED\n"));
    ASSERT_TRUE(workDir.writeFile("Scanimage.ini", "[PARAM]\nENABLE=1\n"));
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->m_bShowCamera, 1);
    ZelCfg cfg = RingAxisCfg(dev);
    ASSERT_TRUE(gf_SaveZelCfg(cfg, gf_GetZelCfgFileName(dev->m_nCardSN)));
    ASSERT_TRUE(workDir.writeFile("PLUG/ring.par", "[RINGPARAM]\nm_dRingDiameter=20\n"));

    enum { IDC_SCAN = 1011, IDC_STATUS = 17021 };
    ExpectModal<CDialog>([&](CDialog& d) {
        EXPECT_TRUE(d.IsDlgItemVisible(IDC_SCAN));
        EXPECT_EQ(dc->m_bRingScan, 1);
        d.PressButton(IDC_SCAN);
        d.PressButton(IDOK);   // Quit
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    const CDIB* strip = dc->GetRingScanPicture();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetWidth(), 180 * 50);   // the default count and band width
    EXPECT_DOUBLE_EQ(dc->GetRingScanLength(), 20 * 3.14159265359);
    EXPECT_EQ(dev->GetSimBoard()->GetAxis(0).dPos, 0);   // the ring turned back
}

// Every ring.par in the field was written before the file recorded its unit: a switch of unit
// must convert it then, while the old unit is known, even when the ring dialog never opened.
TEST_F(PlugAppTest, ARingParWithoutItsUnitIsConvertedByTheSwitchOfUnit)
{
    ASSERT_TRUE(workDir.writeFile("PLUG/ring.par",
                                  "[RINGPARAM]\nm_dRingDiameter=18\nm_dRingHeight=8\nm_dRingL=50\nDISTRX=0.1\n"));
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    CSimBoard* sim = dev->GetSimBoard();
    // A rotary axis 0 under the ring, and a letter 10 mm along it.
    ZelCfg zc = RingAxisCfg(dev);
    zc.axis[0].nRotary = 1;
    zc.axis[0].dDiameter = 18;
    dev->m_cfg = zc;
    ASSERT_TRUE(gf_SaveZelCfg(zc, gf_GetZelCfgFileName(dev->m_nCardSN)));
    auto* letter = new CEntCircle2d(Pt2d(10, 0), Pt2d(11, 0));
    letter->InsertToChildTail(gf_GetFennix());
    letter->UpdateBox(UPDATEBOX_TREE);
    gf_GetFennix()->UpdataBoundBox(0);

    SwitchUnit(1);
    EXPECT_EQ(RingPar("UNITTYPE"), "1");
    EXPECT_NEAR(RingPar("m_dRingDiameter").toDouble(), 18 / 25.4, 1e-12);
    EXPECT_NEAR(RingPar("m_dRingL").toDouble(), 50 / 25.4, 1e-12);
    EXPECT_EQ(RingPar("DISTRX"), "0.1");   // not a length

    ExpectModal<CDialog>([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_DIAMETER_EDIT), "0.709");
        EXPECT_NEAR(dev->m_cfg.axis[0].dDiameter, 18 / 25.4, 1e-12);
        d.SetDlgItemText(IDC_RING_TOTAL, "1");
        sim->ClearTrace();
        d.PressButton(IDC_RING_MARK);
        // The ring turns by the letter's 10 mm along an 18 mm ring, whatever the unit.
        std::vector<double> degrees;
        const ZelAxisCfg& a = dev->m_cfg.axis[0];
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            if (r.m_nA == 0)
                degrees.push_back(r.m_dValue / dev->m_dDistPerPulse[0] * 360.0 / (a.dRatio * a.dPulsePerRev));
        ASSERT_EQ(degrees.size(), 2u);
        EXPECT_NEAR(degrees[0], -63.662, 1e-3);
        d.PressButton(IDC_RING_REFRESH);   // saves ring.par and sets the work area
        EXPECT_NEAR(gf_GetCfg()->m_dWorkAreaWidth, 18 / 25.4 * 3.14159265359, 1e-9);
        d.PressButton(IDOK);               // Quit
    });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(41000));
    EXPECT_NEAR(gf_GetCfg()->m_dWorkAreaWidth, 18 / 25.4 * 3.14159265359, 1e-9) << "kept after Quit";

    SwitchUnit(0);
    EXPECT_EQ(RingPar("UNITTYPE"), "0");
    EXPECT_NEAR(RingPar("m_dRingDiameter").toDouble(), 18, 1e-9);
    ZelCfg saved;
    ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(dev->m_nCardSN)));
    EXPECT_NEAR(saved.axis[0].dDiameter, 18, 1e-9);
}

TEST_F(PlugAppTest, PlugInIdsMapToCommandIndicesAndWithoutAManagerItemsKeepTheirState)
{
    CMainFrame* frame = Start(true);
    ASSERT_NE(frame, nullptr);
    CTolvexView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    CPlugMgr* plugs = gf_GetPlugMgr();
    ASSERT_NE(plugs, nullptr);
    struct Case
    {
        int id;
        bool manager;
        bool touched;
        bool enabled;
    };
    const Case cases[] = {
        {41000, true, true, true},     // index 0: Halotype, a board present
        {41001, true, true, false},    // index 1: no such command
        {41199, true, true, false},    // the last id of the range
        {41000, false, false, false},  // no manager: the item keeps its state
    };
    for (const Case& c : cases) {
        gf_SetPlugMgr(c.manager ? plugs : nullptr);
        CCmdUI ui(c.id);
        view->OnUpdatePlugCommand(&ui);
        EXPECT_EQ(ui.IsEnableSet(), c.touched) << c.id;
        if (c.touched)
            EXPECT_EQ(ui.IsEnabled(), c.enabled) << c.id;
        // An id without a command, or no manager: nothing runs (an unscripted dialog would fail).
        if (!c.enabled)
            view->OnPlugCommand(c.id);
    }
    gf_SetPlugMgr(plugs);
}

} // namespace
