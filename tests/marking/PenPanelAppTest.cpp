#include "core/AppIcons.h"
#include "app/MainFrame.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "marking/DlgMarkRun.h"
#include "marking/DlgPenParam.h"
#include "marking/MarkBar.h"
#include "marking/PenParamBar.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/ui/UpDownEdit.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/AppTest.h"
#include "tests/support/SimBoards.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

namespace {

using F = CPenEditModel;

// The whole program on one simulated board, with its pen panel.
class PenPanelAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n"));
        Start();
    }
    // The program started anew (the last one ended first).
    void Start()
    {
        m_apps.clear();
        app = StartWithBoard();
        ASSERT_NE(app, nullptr);
        frame = app->GetMainFrame();
        bar = frame->GetMarkBar();
        panel = qobject_cast<CDlgPenParam*>(frame->GetPenParamBar()->GetPanel());
        ASSERT_NE(panel, nullptr);
        dm = gf_GetFennix();
    }
    CEntity* AddLine(int pen, double length = 10.0)
    {
        auto* line = new CEntCurve2d(Pt2d(0, 0), Pt2d(length, 0));
        line->SetPen(pen);
        dm->BeginUndo("add");
        line->UD_AddToChildTail(dm);
        dm->EndUndo();
        line->UpdateBox(UPDATEBOX_UP);
        return line;
    }
    MarkParam& Pen(int p) { return dm->GetPenBox()->GetPen(p)->GetParam(); }
    // File > System parameter with the unit chosen on the General page (0 mm, 1 inch).
    void SwitchUnit(int unit)
    {
        ExpectModal<CDlgSysParam>([unit](CDlgSysParam& d) {
            d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, unit);
            d.PressButton(IDOK);
        });
        frame->GetActiveView()->OnCmdMsg(32813);
    }
    // The operator types a frequency in kHz and leaves the edit.
    void TypeFrequency(const char* khz)
    {
        CUpDownEdit* freq = panel->GetEdit(F::F_FREQ);
        freq->selectAll();
        QTest::keyClicks(freq, khz);
        emit freq->editingFinished();
    }
    // Marks the document once; the board's trace records of that kind.
    std::vector<SimTraceRec> MarkOnce(int kind)
    {
        CSimBoard* sim = gf_GetZelDev()->GetSimBoard();
        sim->ClearTrace();
        ExpectModal<CDlgMarkRun>([](CDlgMarkRun& d) {
            d.KillTimer(CDlgMarkRun::RUN_TIMER);
            d.OnTimer(CDlgMarkRun::RUN_TIMER);
        });
        bar->OnMark();
        return TraceOf(*sim, kind);
    }
    // Marks the document once; the mark (or jump) speeds the board was given, in mm/s.
    std::vector<double> MarkSpeedsInMm(int kind = SIMTR_MARKSPEED)
    {
        const double toMm = gf_GetCfg()->m_nUnitType ? 25.4 : 1.0;
        std::vector<double> speeds;
        for (const SimTraceRec& r : MarkOnce(kind))
            speeds.push_back(r.m_dValue * toMm);
        return speeds;
    }
    bool SpiRowShown() const { return panel->IsDlgItemVisible(3191); }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMarkBar* bar = nullptr;
    CDlgPenParam* panel = nullptr;
    CFennix* dm = nullptr;
};

TEST_F(PenPanelAppTest, APickChangeReachesThePanelThroughTheBar)
{
    CEntity* line = AddLine(5);
    dm->BeginPick();
    dm->PickEntity(line, 1);
    dm->EndPick();
    EXPECT_EQ(panel->GetCurPen(), 5);
    EXPECT_EQ(panel->GetDlgItemText(CDlgPenParam::IDC_CURPEN), "5");
}

TEST_F(PenPanelAppTest, TheSpotSizeButtonIsItsIcon)
{
    auto* spot = panel->GetDlgItem<QPushButton>(CDlgPenParam::IDC_SPOTSIZE);
    ASSERT_TRUE(spot);
    EXPECT_EQ(gf_GetButtonIconId(spot), 380);
    EXPECT_TRUE(spot->text().isEmpty());
    EXPECT_FALSE(spot->icon().isNull());
}

TEST_F(PenPanelAppTest, NewDocumentShowsPenZero)
{
    panel->UpdateByLaserType(7);
    ASSERT_EQ(panel->GetCurPen(), 7);
    ASSERT_TRUE(CTolvexDoc::GetActiveDoc()->OnNewDocument());
    EXPECT_EQ(panel->GetCurPen(), 0);
}

TEST_F(PenPanelAppTest, ParamAndBoardArrivalRefreshTheRows)
{
    CZelDev* dev = gf_GetZelDev();
    ASSERT_NE(dev, nullptr);
    EXPECT_FALSE(SpiRowShown());
    dev->m_cfg.nLaserType = 4;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    bar->OnParam();
    EXPECT_TRUE(SpiRowShown());

    // The board goes with type 0 saved and comes back: the rows follow the board read again.
    dev->m_cfg.nLaserType = 0;
    ASSERT_TRUE(gf_SaveZelCfg(dev->m_cfg, bar->GetZelCfgPath()));
    CSimBoard* sim = dev->GetSimBoard();
    sim->Unplug();
    QCoreApplication::processEvents();
    sim->Replug();
    QCoreApplication::processEvents();
    ASSERT_NE(gf_GetZelDev(), nullptr);
    EXPECT_EQ(gf_GetZelDev()->m_cfg.nLaserType, 0);
    EXPECT_FALSE(SpiRowShown());
}

TEST_F(PenPanelAppTest, OnlyTheOperatorsEditsStoreIntoThePen)
{
    dm->GetPenBox()->GetPen(3)->SetUseDefault(0);
    Pen(3).m_dMarkSpeed = 1234.5678;
    const MarkParam before = Pen(3);
    panel->UpdateByLaserType(3);
    CUpDownEdit* speed = panel->GetEdit(F::F_SPEED);
    CUpDownEdit* power = panel->GetEdit(F::F_POWER);
    EXPECT_EQ(speed->text(), "1234.57");
    // Focus passing through the power edit without a change stores nothing.
    emit power->editingFinished();
    EXPECT_EQ(Pen(3), before);

    speed->selectAll();
    QTest::keyClicks(speed, "900");
    EXPECT_DOUBLE_EQ(Pen(3).m_dMarkSpeed, 900.0);
    speed->DownButton()->click();
    EXPECT_DOUBLE_EQ(Pen(3).m_dMarkSpeed, 850.0);
    EXPECT_EQ(speed->text(), "850.00");

    power->selectAll();
    QTest::keyClicks(power, "150");
    emit power->editingFinished();
    EXPECT_DOUBLE_EQ(Pen(3).m_dPower, 100.0);
    EXPECT_EQ(power->text(), "150") << "the edit keeps what was typed";
}

TEST_F(PenPanelAppTest, ColourDialogAndMarkToggleOfARow)
{
    ExpectModal<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(QColor(10, 20, 30));
        d.accept();
    });
    panel->OnPenMenuCommand(CDlgPenParam::ID_MODIFYCOLOR, 4);
    EXPECT_EQ(dm->GetPenBox()->GetColor(4) & 0xffffff, 0x0a141eu);

    ExpectModal<QColorDialog>([](QColorDialog& d) { d.reject(); });
    panel->OnPenMenuCommand(CDlgPenParam::ID_MODIFYCOLOR, 4);
    EXPECT_EQ(dm->GetPenBox()->GetColor(4) & 0xffffff, 0x0a141eu);

    const int mark = dm->GetPenBox()->IsMark(2);
    panel->OnPenMenuCommand(CDlgPenParam::ID_MARKONOFF, 2);
    EXPECT_NE(dm->GetPenBox()->IsMark(2), mark);
}

TEST_F(PenPanelAppTest, ColourButtonGivesItsPenToThePicks)
{
    CEntity* line = AddLine(1);
    dm->BeginPick();
    dm->PickEntity(line, 1);
    dm->EndPick();
    panel->PressButton(CDlgPenParam::s_colorIds[3]);
    EXPECT_EQ(line->GetPen(), 3);
    // The pick bracket's notice makes the panel show the picked line's new pen.
    EXPECT_EQ(panel->GetCurPen(), 3);
}

// The switch converts the pens; the panel then shows the converted pen, and a later edit of
// another field keeps that pen's speed, so the board marks at the speed it had.
TEST_F(PenPanelAppTest, AfterAUnitSwitchThePanelShowsAndKeepsTheConvertedPen)
{
    AddLine(2);
    dm->GetPenBox()->GetPen(2)->SetUseDefault(0);
    CUpDownEdit* speed = panel->GetEdit(F::F_SPEED);
    for (bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "line picked" : "nothing picked");
        Pen(2).m_dMarkSpeed = 500.0;
        if (picked) {
            // The switch replaces every entity by its converted copy.
            dm->BeginPick();
            dm->PickEntity(dm->GetChildHead(), 1);
            dm->EndPick();
        } else {
            panel->UpdateByLaserType(2);
        }
        ASSERT_EQ(panel->GetCurPen(), 2);
        ASSERT_EQ(speed->text(), "500.00");

        SwitchUnit(1);
        ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
        EXPECT_NEAR(Pen(2).m_dMarkSpeed, 500.0 / 25.4, 1e-9);
        EXPECT_EQ(speed->text(), "19.69");
        EXPECT_EQ(panel->GetDlgItemText(1285), "Speed(inch/s)");
        TypeFrequency("30");
        EXPECT_EQ(Pen(2).m_nFrequency, 30000);
        EXPECT_NEAR(Pen(2).m_dMarkSpeed, 500.0 / 25.4, 1e-9);
        std::vector<double> speeds = MarkSpeedsInMm();
        ASSERT_FALSE(speeds.empty());
        EXPECT_NEAR(speeds.back(), 500.0, 1e-6);

        SwitchUnit(0);
        EXPECT_EQ(speed->text(), "500.00");
        EXPECT_EQ(panel->GetDlgItemText(1285), "Speed(mm/s)");
        TypeFrequency("40");
        EXPECT_EQ(Pen(2).m_nFrequency, 40000);
        EXPECT_NEAR(Pen(2).m_dMarkSpeed, 500.0, 1e-9);
        speeds = MarkSpeedsInMm();
        ASSERT_FALSE(speeds.empty());
        EXPECT_NEAR(speeds.back(), 500.0, 1e-6);
    }
}

// The controls the panel keeps hidden still do their work when they are reached.
TEST_F(PenPanelAppTest, HiddenLaserKindControlsSetTheConfigurationAndRefresh)
{
    using P = CDlgPenParam;
    for (int id : {int(P::IDC_CO2), int(P::IDC_YAGKIND), int(P::IDC_IPG), int(P::IDC_SPI), int(P::IDC_YAG),
                   int(P::IDC_HEATING), int(P::IDC_MAXV_CAP), int(P::IDC_T1_CAP), int(P::IDC_MAXV), int(P::IDC_T1),
                   int(P::IDC_PARAMNAME_CAP)}) {
        SCOPED_TRACE(id);
        ASSERT_NE(panel->GetDlgItem(id), nullptr);
        EXPECT_FALSE(panel->IsDlgItemVisible(id));
    }
    EXPECT_FALSE(panel->PressButton(P::IDC_HEATING)) << "an operator cannot reach it";
    // Like the other block buttons, the heating energy is off while a pen uses the default.
    dm->GetPenBox()->GetPen(5)->SetUseDefault(1);
    panel->UpdateByLaserType(5);
    EXPECT_FALSE(panel->IsDlgItemEnabled(P::IDC_HEATING));

    // Each radio: the kind is set and saved; the pen shown keeps the panel's block.
    dm->GetPenBox()->GetPen(0)->SetUseDefault(0);
    panel->UpdateByLaserType(0);
    const QString cfgFile = gf_GetWorkPath() + gf_GetCfgFileName();
    const struct { int id; int kind; } radios[] = {
        {P::IDC_SPI, 4}, {P::IDC_YAGKIND, 1}, {P::IDC_IPG, 3}, {P::IDC_CO2, 0},
    };
    for (const auto& r : radios) {
        SCOPED_TRACE(r.kind);
        Pen(0).m_dMarkSpeed = 777.0;   // changed behind the panel's back
        panel->SetCheck(r.id, BST_CHECKED);
        panel->SendCommand(r.id, BN_CLICKED);
        EXPECT_EQ(gf_GetCfg()->m_nPenLaserType, r.kind);
        CTolvexCfg saved;
        ASSERT_TRUE(ReadTolvexCfg(cfgFile, &saved));
        EXPECT_EQ(saved.m_nPenLaserType, r.kind);
        EXPECT_EQ(Pen(0), panel->GetModel().GetBlock());
        EXPECT_NE(Pen(0).m_dMarkSpeed, 777.0);
    }

    // The YAG check sets the kind to its value without saving; a list reset shows the kind.
    panel->SetCheck(P::IDC_YAG, BST_CHECKED);
    panel->SendCommand(P::IDC_YAG, BN_CLICKED);
    EXPECT_EQ(gf_GetCfg()->m_nPenLaserType, 1);
    CTolvexCfg saved;
    ASSERT_TRUE(ReadTolvexCfg(cfgFile, &saved));
    EXPECT_EQ(saved.m_nPenLaserType, 0);
    panel->SetCheck(P::IDC_YAG, BST_UNCHECKED);
    panel->SendCommand(P::IDC_YAG, BN_CLICKED);
    EXPECT_EQ(gf_GetCfg()->m_nPenLaserType, 0);
    gf_GetCfg()->m_nPenLaserType = 1;
    panel->FillPenList();
    EXPECT_EQ(panel->GetCheck(P::IDC_YAG), BST_CHECKED);
}

TEST_F(PenPanelAppTest, HeatingEnergyScalesTheLoopsThePenMarks)
{
    AddLine(3);
    dm->GetPenBox()->GetPen(3)->SetUseDefault(0);
    const struct { const char* name; int loops, energy; const char* typed; int newEnergy, newLoops; } cases[] = {
        {"halved", 4, 200, "100", 100, 2},
        {"truncated", 3, 200, "100", 100, 1},
        {"same energy keeps the loops", 2, 300, "300", 300, 2},
        {"raised", 7, 100, "1000", 1000, 70},
        {"at least one loop", 2, 100, "10", 10, 1},
        {"no number is 1", 5, 100, "abc", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pen(3).m_nLoopCount = c.loops;
        Pen(3).m_nHeatingEnergy = c.energy;
        panel->UpdateByLaserType(3);
        QString shown;
        ExpectModal<CDlgInputText>([&](CDlgInputText& d) {
            shown = d.GetDlgItemText(CDlgInputText::IDC_VALUE);
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8("最大加热总能"));
            d.SetDlgItemText(CDlgInputText::IDC_VALUE, QString::fromLatin1(c.typed));
            d.PressButton(IDOK);
        });
        panel->SendCommand(CDlgPenParam::IDC_HEATING, BN_CLICKED);
        EXPECT_EQ(shown, QString::number(c.energy));
        EXPECT_EQ(Pen(3).m_nHeatingEnergy, c.newEnergy);
        EXPECT_EQ(Pen(3).m_nLoopCount, c.newLoops);
        EXPECT_EQ(panel->GetEdit(F::F_LOOP)->text(), QString::number(c.newLoops));
        EXPECT_EQ(int(MarkOnce(SIMTR_MARK).size()), c.newLoops);
    }

    // Cancel changes nothing.
    const MarkParam before = Pen(3);
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, QStringLiteral("5000"));
        d.PressButton(IDCANCEL);
    });
    panel->SendCommand(CDlgPenParam::IDC_HEATING, BN_CLICKED);
    EXPECT_EQ(Pen(3), before);
}

// Without a parameter library the default set is built at start: in millimetres, converted into
// the unit the program starts in. Pen 0, a new pen and a pen with its own block of built-in
// values mark and jump at the same mm/s in either unit, after a restart and a switch back.
TEST_F(PenPanelAppTest, BuiltInSpeedsMarkTheSameMmPerSecondAfterARestartInEitherUnit)
{
    // A new document's three lines marked once: the simulated time from the first mark to the
    // last, which the mark and jump speeds set.
    auto markTime = [this] {
        EXPECT_FALSE(QFileInfo::exists(workDir.filePath("PARAM/MarkParam.lib")));
        EXPECT_TRUE(CTolvexDoc::GetActiveDoc()->OnNewDocument());
        dm->GetPenBox()->GetPen(9)->SetUseDefault(0);
        // The same 10 mm lines in either unit.
        for (int pen : {0, 5, 9})
            AddLine(pen, gf_MmToCfgUnit(10.0));
        // The board is told a speed when it changes: each one told is the built-in in mm/s.
        for (double v : MarkSpeedsInMm(SIMTR_MARKSPEED))
            EXPECT_NEAR(v, 1000.0, 1e-6);
        const double toMm = gf_GetCfg()->m_nUnitType ? 25.4 : 1.0;
        for (const SimTraceRec& r : TraceOf(*gf_GetZelDev()->GetSimBoard(), SIMTR_JUMPSPEED))
            EXPECT_NEAR(r.m_dValue * toMm, 10000.0, 1e-6);
        const std::vector<SimTraceRec> marks = TraceOf(*gf_GetZelDev()->GetSimBoard(), SIMTR_MARK);
        EXPECT_EQ(marks.size(), 3u);
        return marks.empty() ? 0.0 : marks.back().m_dTime - marks.front().m_dTime;
    };
    auto shownSpeed = [this] {
        panel->UpdateByLaserType(0);
        return panel->GetEdit(F::F_SPEED)->text();
    };
    const double inMm = markTime();
    ASSERT_GT(inMm, 0.0);
    EXPECT_EQ(shownSpeed(), "1000.00");

    SwitchUnit(1);
    Start();
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    EXPECT_NEAR(markTime(), inMm, 1e-6 * inMm) << "started in inch";
    EXPECT_EQ(shownSpeed(), "39.37");

    SwitchUnit(0);
    EXPECT_NEAR(markTime(), inMm, 1e-6 * inMm) << "switched back to mm";
    EXPECT_EQ(shownSpeed(), "1000.00");
}

} // namespace
