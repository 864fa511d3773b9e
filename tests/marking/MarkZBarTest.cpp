#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "camera/SimCameraDevice.h"
#include "marking/DlgFindFocus.h"
#include "marking/DlgIoMonitor.h"
#include "marking/IoMonitor.h"
#include "marking/LedCtrl.h"
#include "marking/DlgMarkRun.h"
#include "marking/DlgZWarning.h"
#include "marking/MarkZBar.h"
#include "marking/DlgPenParam.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/QComByte.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/SimHeightSensor.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "plugins/halotype/RingParam.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/AppTest.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SimBoards.h"
#include "tests/support/UiScripts.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

#include <functional>

namespace {

const QByteArray Z_BAR = "[TOLVEX_FORZ]\nZMARKBAR=1\n";
const QByteArray SIM_SENSOR = "[AUTOFOCUSPORT]\nENABLE=1\nPORTNAME=sim\n";

// The whole program with the Z bar on an instant simulated board.
class MarkZBarTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        CSimCameraDevice::Reset();
    }
    // Starts the program with custom.ini as given; unit: 0 mm, 1 inch (set before the bar starts).
    void Start(const QByteArray& custom = Z_BAR, int unit = 0)
    {
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n"));
        ASSERT_TRUE(workDir.writeFile("custom.ini", custom));
        app = StartWithBoard([unit] { gf_GetCfg()->m_nUnitType = unit; });
        ASSERT_NE(app, nullptr);
        frame = app->GetMainFrame();
        CMarkBar* plain = frame->GetMarkBar();
        bar = dynamic_cast<CMarkZBar*>(plain);
        // The simulated sensor answers at once; a loaded machine must not turn that into a time-out.
        if (bar && bar->GetCom())
            bar->GetCom()->m_nTimeoutMs = 10000;
        dev = plain->GetZelDev();
        sim = dev ? dev->GetSimBoard() : nullptr;
    }
    // Starts with board axis `axis` as the Z axis (origin: its homing flag, range lo..hi), saved
    // in the board's configuration before the bar starts.
    void StartWithZ(int axis, int origin, const QByteArray& custom = Z_BAR, double lo = -50.0, double hi = 200.0)
    {
        Start(custom);
        dev->m_cfg.axis[1 - axis].nEnable = 0;
        ZelAxisCfg& a = dev->m_cfg.axis[axis];
        a.nEnable = 1;
        a.nKind = 2;
        a.nHoming = origin;
        a.dMin = lo;
        a.dMax = hi;
        ASSERT_TRUE(gf_SaveZelCfg(dev->m_cfg, bar->GetZelCfgPath()));
        m_apps.clear();
        Start(custom);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetZAxis(), axis);
    }
    void StartHomed(const QByteArray& custom = Z_BAR, double lo = -50.0, double hi = 200.0)
    {
        StartWithZ(0, 1, custom, lo, hi);
        bar->OnOrigin();
        ASSERT_EQ(bar->IsHomed(), 1);
    }
    double Z() const { return dev->GetCoor(bar->GetZAxis()); }
    void AddSquareAtZ(double z, double x = 0.0)
    {
        CFennix* dm = gf_GetFennix();
        const Pt2d pts[5] = {Pt2d(x, 0), Pt2d(x + 5, 0), Pt2d(x + 5, 5), Pt2d(x, 5), Pt2d(x, 0)};
        auto* sq = new CEntCurve2d(pts, 5);
        sq->SetZ(z);
        dm->BeginUndo("add");
        sq->UD_AddToChildTail(dm);
        dm->EndUndo();
        sq->UpdateBox(UPDATEBOX_UP);
    }
    std::vector<double> AxisMoves() const
    {
        std::vector<double> v;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            v.push_back(r.m_dValue);
        return v;
    }
    QString Ini(const QString& file, const QString& section, const QString& key) const
    {
        CQIniFile ini(workDir.path() + "/" + file);
        ini.ReadFile();
        return ini.GetValue(section, key);
    }
    QString ZPar(const char* key) const { return Ini("PLUG/MarkZ.par", "ZPARAM", key); }
    // Where one Mark of the document leaves the Z axis (at most one move; none when it is there).
    double MarkTarget()
    {
        sim->ClearTrace();
        ExpectRun();
        bar->OnMark();
        return AxisMoves().size() <= 1 ? Z() : std::nan("");
    }
    // Marks the job once from home, then again in millimetres, inches and millimetres: each run
    // moves the axis `moves` times and takes the same simulated time.
    void ExpectSameJobTimeInBothUnits(size_t moves)
    {
        auto jobTime = [this, moves](const char* when) {
            sim->ClearTrace();
            const double start = sim->GetSimTime();
            ExpectRun();
            bar->OnMark();
            EXPECT_EQ(AxisMoves().size(), moves) << when;
            return sim->GetSimTime() - start;
        };
        jobTime("from home");
        const double inMm = jobTime("in mm");
        for (int unit : {1, 0}) {
            SwitchUnit(unit);
            const char* when = unit ? "in inch" : "back in mm";
            EXPECT_NEAR(jobTime(when), inMm, 1e-6 * inMm) << when;
        }
    }
    // A run window that runs its mode at once.
    static void ExpectRun(std::function<void(CDlgMarkRun&)> before = nullptr)
    {
        ExpectModal<CDlgMarkRun>([before](CDlgMarkRun& d) {
            d.KillTimer(CDlgMarkRun::RUN_TIMER);
            if (before)
                before(d);
            d.OnTimer(CDlgMarkRun::RUN_TIMER);
        });
    }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMarkZBar* bar = nullptr;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
};

TEST_F(MarkZBarTest, TheSwitchInCustomIniChoosesTheZBar)
{
    struct Case { const char* name; QByteArray custom; bool zbar; };
    for (const Case& c : {Case{"no key", "", false}, Case{"zero", "[TOLVEX_FORZ]\nZMARKBAR=0\n", false},
                          Case{"set", Z_BAR, true}}) {
        SCOPED_TRACE(c.name);
        Start(c.custom);
        EXPECT_EQ(bar != nullptr, c.zbar);
        EXPECT_EQ(gf_GetMarkWnd(), frame->GetMarkBar());
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, ShowsNoCameraButtonAndLogsNoUnplugOrReplug)
{
    // A camera the plain bar would offer a button for.
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERA=1\nCAMERATYPE=SIMULATED\n"));
    Start();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(bar->IsDlgItemVisible(CMarkBar::IDC_CAMERA));

    sim->Unplug();
    QCoreApplication::processEvents();
    ASSERT_EQ(gf_GetZelDev(), nullptr);
    sim->Replug();
    QCoreApplication::processEvents();
    ASSERT_NE(gf_GetZelDev(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(workDir.filePath("Usb.log")));
}

TEST(MarkZBarAxis, ZAxisIsTheEnabledAxisOfKindTwoAndAxisOneWins)
{
    struct Axis { int enable; int kind; };
    struct Case { const char* name; Axis a0; Axis a1; int z; };
    const Case cases[] = {
        {"none", {0, 2}, {0, 2}, -1},
        {"axis 0", {1, 2}, {0, 0}, 0},
        {"axis 1", {0, 0}, {1, 2}, 1},
        {"both: axis 1", {1, 2}, {1, 2}, 1},
        {"enabled of another kind", {1, 0}, {1, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZelCfg cfg;
        cfg.axis[0].nEnable = c.a0.enable;
        cfg.axis[0].nKind = c.a0.kind;
        cfg.axis[1].nEnable = c.a1.enable;
        cfg.axis[1].nKind = c.a1.kind;
        EXPECT_EQ(CMarkZBar::ChooseZAxis(cfg), c.z);
    }
}

TEST_F(MarkZBarTest, MarkZParIsReadInTheConfigurationUnitAndSaved)
{
    const QByteArray mmFile = "[ZPARAM]\nUNIT=0\nFocusLength=254\nBaseHeight=508\nPartHeight=25.4\nZAdjustment=-2.54\n";
    struct Case { const char* name; QByteArray file; int unit; double want[4]; };
    const double in = 1.0 / 25.4;
    const Case cases[] = {
        {"mm file, mm", mmFile, 0, {254, 508, 25.4, -2.54}},
        {"mm file, inch", mmFile, 1, {10, 20, 1, -0.1}},
        {"inch file, mm", "[ZPARAM]\nUNIT=1\nFocusLength=10\nBaseHeight=20\nPartHeight=1\nZAdjustment=0\n", 0,
         {254, 508, 25.4, 0}},
        {"no file, mm", "", 0, {160, 300, 0, 0}},
        {"no file, inch", "", 1, {160 * in, 300 * in, 0, 0}},
        {"no UNIT key", "[ZPARAM]\nFocusLength=1\nBaseHeight=2\n", 0, {160, 300, 0, 0}},
        {"one key missing", "[ZPARAM]\nUNIT=0\nFocusLength=100\nPartHeight=3\nZAdjustment=1\n", 0, {100, 300, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(workDir.path() + "/PLUG/MarkZ.par");
        if (!c.file.isEmpty())
            ASSERT_TRUE(workDir.writeFile("PLUG/MarkZ.par", c.file));
        Start(Z_BAR, c.unit);
        for (int i = 0; i < CMarkZBar::ZV_COUNT; ++i)
            EXPECT_NEAR(bar->GetZValue(i), c.want[i], 1e-9) << i;
        EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_FOCUSVALUE), QString::number(c.want[0], 'f', 3));
        ASSERT_TRUE(bar->SaveZParam());
        EXPECT_EQ(ZPar("UNIT"), QString::number(c.unit));
        EXPECT_NEAR(ZPar("BaseHeight").toDouble(), c.want[1], 1e-9);
        EXPECT_NEAR(ZPar("ZAdjustment").toDouble(), c.want[3], 1e-9);
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, MarkMovesTheAxisToTheHeightOfEveryEntityAndLightMovesOnce)
{
    StartHomed();
    bar->SetZValue(CMarkZBar::ZV_PARTHEIGHT, 1.0);
    bar->SetZValue(CMarkZBar::ZV_ZADJUSTMENT, -0.5);
    for (double z : {0.0, 2.5, 5.0})
        AddSquareAtZ(z, z * 4);
    // Base Height - (Part Height + Z + Z Adjustment) - Focus Length
    const std::vector<double> want = {139.5, 137.0, 134.5};

    sim->ClearTrace();
    QStringList shown;
    QObject::connect(bar->GetDlgItem<QLineEdit>(CMarkZBar::IDC_ZPOS), &QLineEdit::textChanged,
                     [&shown](const QString& t) { shown << t; });
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(AxisMoves(), want);
    EXPECT_EQ(shown, QStringList({"139.500", "137.000", "134.500"})) << "shown after every move";
    EXPECT_NEAR(Z(), 134.5, 1e-9);
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "134.500") << "shown after the moves";
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 1);

    sim->ClearTrace();
    ExpectRun([this](CDlgMarkRun& d) {
        // Stopped a few steps into the preview, once the axis is there.
        dev->SetPump([this, &d, n = 0]() mutable {
            if (std::fabs(Z() - 139.5) < 1e-9 && ++n == 5)
                d.m_run.RequestStop();
        });
    });
    bar->OnLight();
    // The pump holds the run dialog, which is gone now.
    dev->SetPump({});
    EXPECT_EQ(AxisMoves(), std::vector<double>{139.5}) << "to the first entity, once";
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "139.500");
}

// The axis moves at the machine's speed whatever the unit: a job over three heights takes the
// same simulated time in inches as in millimetres, its moves and its marks alike.
TEST_F(MarkZBarTest, AJobOverSeveralHeightsTakesTheSameSimulatedTimeInBothUnits)
{
    StartHomed();
    for (double z : {0.0, 2.54, 5.08})
        AddSquareAtZ(z, z * 4);
    ExpectSameJobTimeInBothUnits(3);
}

// Heights a hundredth of a millimetre apart are different heights in inches too: the axis moves
// to each of them, and the job takes the same simulated time.
TEST_F(MarkZBarTest, HeightsAHundredthOfAMillimetreApartAreMovedToInBothUnits)
{
    StartHomed();
    for (double z : {0.0, 0.01, 0.02})
        AddSquareAtZ(z, z * 400);
    ExpectSameJobTimeInBothUnits(3);
}

// The run window's bar shows how far the run is: during a long axis move the share of the move
// done, then the share of the part the board has marked, up to full.
TEST_F(MarkZBarTest, RunWindowBarFollowsTheAxisMoveAndThePart)
{
    StartHomed();
    for (int i = 0; i < 10; ++i)
        AddSquareAtZ(0.0, i * 4.0);   // one move, to 140 (7 s at the board's axis speed)
    sim->SetChunk(4);
    struct Sample { double z; int shown; };
    std::vector<Sample> samples;
    ExpectRun([&](CDlgMarkRun& d) {
        auto* progress = d.findChild<QProgressBar*>();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->value(), 0);
        dev->SetPump([&, progress] { samples.push_back({Z(), progress->value()}); });
    });
    bar->OnMark();
    dev->SetPump({});
    ASSERT_NEAR(Z(), 140.0, 1e-9);
    ASSERT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 40u) << "all ten squares marked";
    int moving = 0;
    std::vector<int> marking;
    for (const Sample& s : samples) {
        if (s.z > 0.0 && s.z < 140.0) {
            ++moving;
            EXPECT_NEAR(s.shown, s.z / 140.0 * 100.0, 1.0) << s.z;
        } else if (s.z == 140.0 && (!marking.empty() || s.shown < 100)) {
            marking.push_back(s.shown);
        }
    }
    EXPECT_GT(moving, 100);
    ASSERT_FALSE(marking.empty());
    EXPECT_TRUE(std::is_sorted(marking.begin(), marking.end()));
    EXPECT_TRUE(std::any_of(marking.begin(), marking.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(marking.back(), 100);
}

TEST_F(MarkZBarTest, CommandsFollowTheZAxisItsOriginFlagHomingAndTheBoard)
{
    using B = CMarkZBar;
    const int ids[] = {B::IDC_LIGHT, B::IDC_MARK, B::IDC_ZUP, B::IDC_ORIGIN, B::IDC_FOCUSLENGTH, B::IDC_FINDFOCUS};
    struct Case { const char* name; int axis; int origin; bool home; bool unplug; bool want[6]; };
    const Case cases[] = {
        //                                      Light  Mark   Z+     Origin Value  Find
        {"no Z axis", -1, 0, false, false, {true, true, true, false, false, false}},
        {"origin flag, not homed", 0, 1, false, false, {false, false, false, true, true, false}},
        {"origin flag, homed", 0, 1, true, false, {true, true, true, true, true, true}},
        {"no origin flag", 1, 0, false, false, {false, false, true, false, true, true}},
        {"board unplugged", 0, 1, true, true, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.axis < 0)
            Start();
        else
            StartWithZ(c.axis, c.origin);
        if (c.home)
            bar->OnOrigin();
        if (c.unplug) {
            sim->Unplug();
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bar->IsCommandEnabled(ids[i]), c.want[i]) << ids[i];
        if (c.axis < 0)
            EXPECT_TRUE(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS).isEmpty()) << "no axis to show";
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, JogsMoveByTheStepAndAreRefusedWhenHeldBusyOrOutOfRange)
{
    StartWithZ(0, 1, Z_BAR, -1.0, 1.0);
    bar->SetDlgItemText(CMarkZBar::IDC_STEP, "0.5");
    bar->OnZUp();
    EXPECT_EQ(Z(), 0.0) << "held until homed";
    bar->OnOrigin();

    bar->OnZUp();
    EXPECT_NEAR(Z(), -0.5, 1e-9) << "Z+ lowers the coordinate";
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "-0.500");
    bar->OnZDown();
    bar->OnZDown();
    EXPECT_NEAR(Z(), 0.5, 1e-9);

    // The same key event the operator sends: Ctrl+Down jogs like Z-.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QCoreApplication::sendEvent(bar, &key);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Z(), 1.0, 1e-9);

    AnswerBoxes({IDOK});
    bar->OnZDown();
    EXPECT_EQ(BoxTexts(), QStringList{"Axis out range!"});
    EXPECT_NEAR(Z(), 1.0, 1e-9);
    EXPECT_FALSE(bar->IsBusy());

    ExpectRun([this](CDlgMarkRun&) {
        bar->JogZ(-0.25);
        EXPECT_NEAR(Z(), 1.0, 1e-9) << "refused while a run holds the bar";
    });
    AddSquareAtZ(-139.0);
    bar->OnMark();
}

TEST_F(MarkZBarTest, HomingReportsTimeOutAndOtherFailuresAndLeavesTheAxisUnhomed)
{
    struct Case { const char* name; int fault; bool noSwitch; const char* text; int homed; };
    const Case cases[] = {
        {"homed", 0, false, nullptr, 1},
        {"time-out", 0, true, "Correct axis zero time out!", 0},
        {"other failure", ZEL_ERR_CANNT_RUN, false, "Correct axis zero failed!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithZ(1, 1);
        if (c.noSwitch)
            sim->SetHomeSwitch(1, 0);
        if (c.fault)
            sim->InjectFault("AxisGotoOrigin", 1, c.fault);
        if (c.text)
            AnswerBoxes({IDOK});
        bar->OnOrigin();
        EXPECT_EQ(bar->IsHomed(), c.homed);
        if (c.text) {
            ASSERT_EQ(BoxTexts().size(), 1);
            EXPECT_TRUE(BoxTexts()[0].startsWith(c.text)) << BoxTexts()[0].toStdString();
        }
        EXPECT_EQ(bar->IsCommandEnabled(CMarkZBar::IDC_MARK), c.homed == 1);
        CUiScript::Reset();
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, InputPortsJogOnEveryTickAndTheFirstMatchWins)
{
    StartHomed(Z_BAR + "[ZUPDOWMPORT]\nENABLE=1\nUP_PORT=2\nDOWN_PORT=3\nSTEP=0.25\n" + SIM_SENSOR + "INPORT=4\n");
    const auto tick = [this] { bar->OnTimer(CMarkBar::POLL_TIMER); };
    const auto requests = [this] { return bar->GetSimSensor()->GetRequestCount(); };
    sim->SetInput(4, 1);
    tick();
    tick();
    EXPECT_EQ(requests(), 2) << "auto focus on every tick the input is set";
    sim->SetInput(3, 1);
    tick();
    tick();
    EXPECT_NEAR(Z(), 0.5, 1e-9) << "one port step per tick while held";
    sim->SetInput(2, 1);
    tick();
    EXPECT_NEAR(Z(), 0.25, 1e-9) << "up wins over down";
    EXPECT_EQ(requests(), 2) << "the jog ports come first";
    sim->SetInputs(0);
    tick();
    EXPECT_NEAR(Z(), 0.25, 1e-9);
    EXPECT_EQ(requests(), 2);
}

TEST_F(MarkZBarTest, ValueButtonsStoreAbsoluteValuesAndASignedAdjustment)
{
    StartHomed();
    struct Case { const char* name; int which; int button; const char* typed; int answer; double want; const char* field; };
    const Case cases[] = {
        {"focus length", CMarkZBar::ZV_FOCUSLENGTH, CMarkZBar::IDC_FOCUSLENGTH, "-2.5", IDOK, 2.5, "FocusLength"},
        {"part height", CMarkZBar::ZV_PARTHEIGHT, CMarkZBar::IDC_PARTHEIGHT, "-7", IDOK, 7.0, "PartHeight"},
        {"z adjustment", CMarkZBar::ZV_ZADJUSTMENT, CMarkZBar::IDC_ZADJUSTMENT, "-2.5", IDOK, -2.5, "ZAdjustment"},
        {"cancelled", CMarkZBar::ZV_BASEHEIGHT, CMarkZBar::IDC_BASEHEIGHT, "12", IDCANCEL, 300.0, "BaseHeight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectModal<CDlgInputText>([&c](CDlgInputText& d) {
            d.SetDlgItemText(CDlgInputText::IDC_VALUE, c.typed);
            d.PressButton(c.answer);
        });
        bar->PressButton(c.button);
        EXPECT_EQ(bar->GetZValue(c.which), c.want);
        if (c.answer == IDOK)
            EXPECT_EQ(ZPar(c.field).toDouble(), c.want);
        else
            EXPECT_TRUE(ZPar(c.field).isEmpty() || ZPar(c.field).toDouble() == 300.0);
    }
}

// The values, the step and "MarkZ.par" follow a live switch of the unit once, the next Mark goes
// to the same place in either unit, and a value edited after the switch is stored in its unit.
TEST_F(MarkZBarTest, ALiveUnitSwitchConvertsTheZValuesAndMarkZParOnceAndBack)
{
    ASSERT_TRUE(workDir.writeFile("PLUG/MarkZ.par",
                                  "[ZPARAM]\nUNIT=0\nFocusLength=160\nBaseHeight=300\nPartHeight=12.7\nZAdjustment=-2.54\n"));
    StartHomed();
    AddSquareAtZ(5.08);
    const char* keys[4] = {"FocusLength", "BaseHeight", "PartHeight", "ZAdjustment"};
    const double mm[4] = {160.0, 300.0, 12.7, -2.54};
    const double mmTarget = MarkTarget();
    ASSERT_NEAR(mmTarget, 300.0 - (12.7 + 5.08 - 2.54) - 160.0, 1e-9);

    SwitchUnit(1);
    // The axis position at once, not at the next poll.
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), gf_GetFloatStr(mmTarget / 25.4, 3));
    for (int i = 0; i < CMarkZBar::ZV_COUNT; ++i) {
        EXPECT_NEAR(bar->GetZValue(i), mm[i] / 25.4, 1e-12) << keys[i];
        EXPECT_NEAR(ZPar(keys[i]).toDouble(), mm[i] / 25.4, 1e-12) << keys[i];
    }
    EXPECT_EQ(ZPar("UNIT"), "1");
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_FOCUSVALUE), "6.299");
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_BASEVALUE), "11.811");
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_STEP), "0.039");
    EXPECT_NEAR(MarkTarget() * 25.4, mmTarget, 1e-9) << "the same place in inches";

    // A second notice of the same switch converts nothing.
    gf_SendEntityMessage(WM_ENT_UNITCHANGED);
    EXPECT_NEAR(bar->GetZValue(CMarkZBar::ZV_FOCUSLENGTH), 160.0 / 25.4, 1e-12);
    EXPECT_NEAR(ZPar("FocusLength").toDouble(), 160.0 / 25.4, 1e-12);

    // The step is still 1 mm, not the three decimals its field shows.
    const double z = Z();
    bar->OnZDown();
    EXPECT_NEAR(Z() - z, 1.0 / 25.4, 1e-12);

    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "1");
        d.PressButton(IDOK);
    });
    bar->PressButton(CMarkZBar::IDC_PARTHEIGHT);
    EXPECT_EQ(ZPar("UNIT"), "1") << "inch numbers under the inch flag";
    EXPECT_NEAR(ZPar("FocusLength").toDouble(), 160.0 / 25.4, 1e-12);
    EXPECT_EQ(ZPar("PartHeight").toDouble(), 1.0);

    SwitchUnit(0);
    const double back[4] = {160.0, 300.0, 25.4, -2.54};
    for (int i = 0; i < CMarkZBar::ZV_COUNT; ++i) {
        EXPECT_NEAR(bar->GetZValue(i), back[i], 1e-12) << keys[i];
        EXPECT_NEAR(ZPar(keys[i]).toDouble(), back[i], 1e-12) << keys[i];
    }
    EXPECT_EQ(ZPar("UNIT"), "0");
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_FOCUSVALUE), "160.000");
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_STEP), "1.000");
    EXPECT_NEAR(MarkTarget(), 300.0 - (25.4 + 5.08 - 2.54) - 160.0, 1e-9);
}

// An inch value stored after the switch is read as inches after a restart.
TEST_F(MarkZBarTest, AValueEditedAfterASwitchToInchesIsReadBackAfterARestart)
{
    StartHomed();
    SwitchUnit(1);
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "0.5");
        d.PressButton(IDOK);
    });
    bar->PressButton(CMarkZBar::IDC_ZADJUSTMENT);
    m_apps.clear();
    Start(Z_BAR, 1);
    EXPECT_NEAR(bar->GetZValue(CMarkZBar::ZV_FOCUSLENGTH), 160.0 / 25.4, 1e-12);
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_FOCUSVALUE), "6.299");
    EXPECT_EQ(bar->GetZValue(CMarkZBar::ZV_ZADJUSTMENT), 0.5);
}

// The field of the axis position follows the axis when something else moves it, as the ring
// plug-in does while its own window is the mark window.
TEST_F(MarkZBarTest, TheZFieldShowsTheAxisAfterAMoveOutsideTheBar)
{
    StartHomed();
    bar->JogZ(2.0);
    ASSERT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "2.000");
    QWidget ring;
    gf_SetMarkWnd(&ring);
    ASSERT_EQ(dev->AxisMoveTo(bar->GetZAxis(), -3.0, 0, 1), ZEL_OK);
    EXPECT_TRUE(PumpUntil([&] { return bar->GetDlgItemText(CMarkZBar::IDC_ZPOS) == "-3.000"; }, "the Z field at -3"))
        << bar->GetDlgItemText(CMarkZBar::IDC_ZPOS).toStdString();
    gf_SetMarkWnd(bar);
}

TEST_F(MarkZBarTest, ParamComparesThreeOutputsAndChoosesTheZAxisAgain)
{
    Start();
    ASSERT_EQ(bar->GetZAxis(), -1);
    dev->m_cfg.nRedOutBit = 3;
    dev->m_cfg.nFinishOutBit = 3;
    dev->m_cfg.axis[1].nEnable = 1;
    dev->m_cfg.axis[1].nKind = 2;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    bar->OnParam();
    EXPECT_TRUE(BoxTexts().isEmpty()) << "the finish output is not compared";
    EXPECT_EQ(bar->GetZAxis(), 1);
    EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "0.000");

    // Only the output message, even with the start input in a stop mask.
    dev->m_cfg.nPowerOutBit = 3;
    dev->m_cfg.nStartInBit = 2;
    dev->m_cfg.wStopHighMask = 1u << 2;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    AnswerBoxes({IDOK});
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDCANCEL); });
    bar->OnParam();
    EXPECT_EQ(BoxTexts(), QStringList{"Please attention the outport are conflict!"});
    EXPECT_FALSE(bar->IsBusy());
}

TEST_F(MarkZBarTest, IoMonitorIsRefreshedTwiceAsOftenWhenIdleAndAlsoDuringARun)
{
    Start();
    ShowIoMonitor(1);
    CDlgIoMonitor* mon = GetIoMonitor();
    ASSERT_NE(mon, nullptr);
    const auto ticks = [this](int n) {
        for (int i = 0; i < n; ++i)
            bar->OnTimer(CMarkBar::POLL_TIMER);
    };
    sim->SetInputs(0x0200);
    ticks(6);
    EXPECT_EQ(mon->GetInputLed(9)->GetState(), CLedCtrl::STATE_RED) << "two steps per idle tick";

    AddSquareAtZ(0.0);
    ExpectRun([&](CDlgMarkRun&) {
        sim->SetInputs(0x0100);
        ticks(11);
        EXPECT_EQ(mon->GetInputLed(8)->GetState(), CLedCtrl::STATE_RED) << "while busy";
    });
    bar->OnMark();
    ShowIoMonitor(0);
}

// ---------------------------------------------------------------- auto focus

TEST_F(MarkZBarTest, ASensorPortThatDoesNotOpenIsNamedAndLeavesTheFocusButtonsHidden)
{
    AnswerBoxes({IDOK});
    Start(Z_BAR + "[AUTOFOCUSPORT]\nENABLE=1\nCOMPORT=250\n");
    EXPECT_EQ(BoxTexts(), QStringList{"Open serial port failed!COM250:"});
    EXPECT_EQ(bar->GetCom(), nullptr);
    EXPECT_FALSE(bar->IsDlgItemVisible(CMarkZBar::IDC_AUTOFOCUS));
    EXPECT_FALSE(bar->IsDlgItemVisible(CMarkZBar::IDC_FINDFOCUS));
}

TEST(MarkZBarSensor, AnswersGiveAReadingOnlyAfterTheHeaderAndNeverFromErr)
{
    struct Case { const char* name; QByteArray answer; int result; double reading; };
    const Case cases[] = {
        {"value", "M0,1.250\r\n", CMarkZBar::SENSOR_OK, 1.25},
        {"negative", "M0,-0.3\r\n", CMarkZBar::SENSOR_OK, -0.3},
        {"out of range", "M0,Err\r\n", CMarkZBar::SENSOR_RANGE, 0},
        {"wrong header", "M1,1.0\r\n", CMarkZBar::SENSOR_FORMAT, 0},
        {"short", "M0\n", CMarkZBar::SENSOR_FORMAT, 0},
        {"not a number", "M0,abc\r\n", CMarkZBar::SENSOR_FORMAT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double r = 0.0;
        EXPECT_EQ(CMarkZBar::ParseSensorAnswer(c.answer, r), c.result);
        EXPECT_DOUBLE_EQ(r, c.reading);
    }
}

TEST_F(MarkZBarTest, TheSimulatedSensorAnswersOverTheSerialPort)
{
    StartHomed(Z_BAR + SIM_SENSOR);
    CSimHeightSensor* sensor = bar->GetSimSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(bar->IsDlgItemVisible(CMarkZBar::IDC_AUTOFOCUS));
    sensor->SetZero(0.5);
    sensor->SetGain(2.0);
    sensor->SetFocusPos(1.0);
    bar->JogZ(3.0);
    struct Case { const char* name; int answer; const char* text; };
    const Case cases[] = {
        {"value", CSimHeightSensor::ANSWER_VALUE, nullptr},
        {"Err", CSimHeightSensor::ANSWER_ERR, "Focus out range!"},
        {"wrong header", CSimHeightSensor::ANSWER_HEADER, "Get focus failed! Format error!"},
        {"short", CSimHeightSensor::ANSWER_SHORT, "Get focus failed! Format error!"},
        {"silence", CSimHeightSensor::ANSWER_SILENT, "Get focus failed! Out time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensor->SetAnswer(c.answer);
        bar->GetCom()->m_nTimeoutMs = c.answer == CSimHeightSensor::ANSWER_SILENT ? 100 : 5000;
        if (c.text)
            AnswerBoxes({IDOK});
        double r = -1.0;
        EXPECT_EQ(bar->ReadFocusSensor(r), c.text ? 0 : 1);
        if (c.text)
            EXPECT_EQ(BoxTexts().value(0), c.text);
        else
            EXPECT_DOUBLE_EQ(r, 4.5) << "0.5 + 2 x (3 - 1)";
        CUiScript::Reset();
    }
}

TEST_F(MarkZBarTest, OldMethodConvertsOneReadingThroughTheCalibrationPoints)
{
    struct Case { const char* name; QByteArray keys; double reading; double want; const char* text; };
    const Case cases[] = {
        {"defaults", "", 0.7, 0.7, nullptr},
        {"two points", "STD1=5\nSTD2=10\nREAL1=1\nREAL2=2\n", 1.5, 7.5, nullptr},
        {"equal readings", "REAL1=2\nREAL2=2\n", 1.5, 0.0, "The two calibration readings are equal!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(workDir.path() + "/PLUG/MarkZ.par");
        StartHomed(Z_BAR + SIM_SENSOR + c.keys);
        bar->GetSimSensor()->SetGain(0.0);
        bar->GetSimSensor()->SetZero(c.reading);
        if (c.text)
            AnswerBoxes({IDOK});
        bar->PressButton(CMarkZBar::IDC_AUTOFOCUS);
        EXPECT_NEAR(bar->GetZValue(CMarkZBar::ZV_PARTHEIGHT), c.want, 1e-9);
        if (c.text)
            EXPECT_EQ(BoxTexts(), QStringList{c.text});
        else
            EXPECT_NEAR(ZPar("PartHeight").toDouble(), c.want, 1e-9);
        EXPECT_FALSE(bar->IsBusy());
        CUiScript::Reset();
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, NewMethodMovesTheAxisToTheSensorZeroFromEitherSide)
{
    // The reading grows with the axis coordinate and is 0 at focus.
    struct Case { const char* name; double focus; double end; };
    const Case cases[] = {
        {"from below: coarse up, fine back down", 3.35, 3.3},
        {"from above: coarse down, fine back up", -2.45, -2.4},
        {"first reading exactly zero", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartHomed(Z_BAR + SIM_SENSOR + "USENEWMETHOD=1\nZEROVALUE=0\nMOVEDISTMAX=1\nMOVEDISTMIN=0.1\n");
        EXPECT_FALSE(bar->IsDlgItemVisible(CMarkZBar::IDC_FOCUSLENGTH)) << "the new method hides it";
        bar->GetSimSensor()->SetFocusPos(c.focus);
        EXPECT_EQ(bar->AutoFocus(), 1);
        EXPECT_NEAR(Z(), c.end, 1e-6);
        const double part = 300.0 - 160.0 - 0.0 - Z();
        EXPECT_NEAR(bar->GetZValue(CMarkZBar::ZV_PARTHEIGHT), part, 1e-9);
        EXPECT_NEAR(ZPar("PartHeight").toDouble(), part, 1e-6);
        m_apps.clear();
    }
}

TEST_F(MarkZBarTest, NewMethodRefusesWithoutZAxisAndEndsASearchThatFindsNoZero)
{
    const QByteArray keys = Z_BAR + SIM_SENSOR + "USENEWMETHOD=1\nZEROVALUE=0\nMOVEDISTMAX=10\nMOVEDISTMIN=1\n";
    Start(keys);
    AnswerBoxes({IDOK});
    EXPECT_EQ(bar->AutoFocus(), 0);
    EXPECT_EQ(BoxTexts(), QStringList{"Auto focus needs a Z axis!"});
    CUiScript::Reset();
    m_apps.clear();

    // An axis without an origin flag has no range check: only the search's own bound ends it.
    StartWithZ(0, 0, keys, -100.0, 100.0);
    bar->GetSimSensor()->SetGain(0.0);
    bar->GetSimSensor()->SetZero(-1.0);
    AnswerBoxes({IDOK});
    EXPECT_EQ(bar->AutoFocus(), 0);
    EXPECT_EQ(BoxTexts(), QStringList{"Focus not found within the axis range!"});
    EXPECT_NEAR(Z(), 210.0, 1e-6) << "21 coarse steps over a range of 200";
    EXPECT_FALSE(bar->IsBusy());
}

TEST_F(MarkZBarTest, AlwaysCheckFocusRunsAutoFocusBeforeMarkAndCancelsItOnFailure)
{
    StartHomed(Z_BAR + SIM_SENSOR + "ALWAYSFINDFOCUS=7\n");
    AddSquareAtZ(0.0);
    EXPECT_EQ(bar->GetCheck(CMarkZBar::IDC_ALWAYSCHECK), BST_CHECKED);

    bar->GetSimSensor()->SetAnswer(CSimHeightSensor::ANSWER_ERR);
    AnswerBoxes({IDOK});
    bar->OnMark();
    EXPECT_EQ(BoxTexts(), QStringList{"Focus out range!"});
    EXPECT_EQ(Ini("custom.ini", "AUTOFOCUSPORT", "ALWAYSFINDFOCUS"), "1") << "written when set";
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 0) << "no run";
    CUiScript::Reset();

    bar->SetCheck(CMarkZBar::IDC_ALWAYSCHECK, BST_UNCHECKED);
    workDir.writeFile("custom.ini", Z_BAR + SIM_SENSOR + "ALWAYSFINDFOCUS=7\n");
    const int requests = bar->GetSimSensor()->GetRequestCount();
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 1);
    EXPECT_EQ(bar->GetSimSensor()->GetRequestCount(), requests) << "no auto focus";
    EXPECT_EQ(Ini("custom.ini", "AUTOFOCUSPORT", "ALWAYSFINDFOCUS"), "7") << "not written when clear";

    // A Mark while one runs is refused before it asks the sensor.
    bar->SetCheck(CMarkZBar::IDC_ALWAYSCHECK, BST_CHECKED);
    bar->GetSimSensor()->SetAnswer(CSimHeightSensor::ANSWER_VALUE);
    ExpectRun([this](CDlgMarkRun&) {
        const int before = bar->GetSimSensor()->GetRequestCount();
        bar->OnMark();
        EXPECT_EQ(bar->GetSimSensor()->GetRequestCount(), before);
    });
    bar->OnMark();
    EXPECT_EQ(bar->GetSimSensor()->GetRequestCount(), requests + 1) << "one auto focus, then the run";
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 2);
}

// ---------------------------------------------------------------- focus dialog

// Waits (pumping) until the board has marked at least n pieces.
::testing::AssertionResult MarksAppear(CSimBoard* sim, size_t n)
{
    QElapsedTimer t;
    t.start();
    while (TraceOf(*sim, SIMTR_MARK).size() < n) {
        if (t.elapsed() > 60000)
            return ::testing::AssertionFailure() << "no marks from the worker";
        QThread::msleep(1);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MarkZBarTest, FocusDialogMarksCirclesAndRestartsTheWorkerAroundEveryMove)
{
    StartHomed();
    sim->SetListCapacity(64);
    bar->SetDlgItemText(CMarkZBar::IDC_STEP, "0.1");
    const int starts = CDlgFindFocus::GetWorkerStarts();
    ExpectModal<CDlgFindFocus>([this, starts](CDlgFindFocus& d) {
        EXPECT_EQ(dev->GetOwen(), &d);
        d.PressButton(CDlgFindFocus::IDC_LASER);
        EXPECT_EQ(d.GetDlgItemText(CDlgFindFocus::IDC_LASER), "Laser Off");
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 1);
        sim->ClearTrace();
        ASSERT_TRUE(MarksAppear(sim, 400));
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            ASSERT_NEAR(std::hypot(r.m_dX, r.m_dY), 2.0, 1e-9);

        for (int i = 0; i < 5; ++i)
            d.PressButton(CDlgFindFocus::IDC_ZUP);
        EXPECT_EQ(d.windowTitle(), "Find focus(0.500)");
        EXPECT_EQ(CDlgFindFocus::GetWorkerStarts() - starts, 6) << "stopped and started again per move";
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 1);
        EXPECT_EQ(bar->GetDlgItemText(CMarkZBar::IDC_ZPOS), "-0.500");

        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(d.GetDlgItem(CDlgFindFocus::IDC_STEP), &down);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(d.GetDlgItem(CDlgFindFocus::IDC_STEP), &up);
        QCoreApplication::sendEvent(d.GetDlgItem(CDlgFindFocus::IDC_STEP), &up);
        EXPECT_EQ(d.windowTitle(), "Find focus(0.600)");
        d.PressButton(IDCANCEL);
    });
    bar->OnFindFocus();
    EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0) << "Cancel stops the worker";
    EXPECT_EQ(dev->GetOwen(), nullptr) << "the dialog leaves the board";
    EXPECT_NEAR(Z(), -0.6, 1e-9) << "the axis stays";
    EXPECT_EQ(bar->GetZValue(CMarkZBar::ZV_FOCUSLENGTH), 160.0) << "Cancel changes nothing";
    EXPECT_FALSE(bar->IsBusy());
}

// The worker thread cannot be started (the platform refuses a thread): the operator is told,
// the dialog stays open and usable, no worker counts as running, and a later move starts it.
TEST_F(MarkZBarTest, AWorkerThatCannotStartIsToldAndTheDialogGoesOn)
{
    StartHomed();
    bar->SetDlgItemText(CMarkZBar::IDC_STEP, "0.5");
    struct Restore
    {
        ~Restore() { CDlgFindFocus::SetThreadStarter(nullptr); }
    } restore;
    CDlgFindFocus::SetThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const int starts = CDlgFindFocus::GetWorkerStarts();
    ExpectModal<CDlgFindFocus>([this, starts](CDlgFindFocus& d) {
        d.PressButton(CDlgFindFocus::IDC_LASER);
        EXPECT_EQ(BoxTexts(), QStringList{"CreateMarkThread Failed!"});
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0);
        EXPECT_EQ(d.GetDlgItemText(CDlgFindFocus::IDC_LASER), "Laser Off");
        EXPECT_TRUE(d.IsLaserOn());
        // A move still moves, and tries the worker again.
        d.PressButton(CDlgFindFocus::IDC_ZUP);
        EXPECT_EQ(d.windowTitle(), "Find focus(0.500)");
        EXPECT_EQ(BoxTexts().size(), 2);
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0);
        EXPECT_EQ(CDlgFindFocus::GetWorkerStarts(), starts);
        CDlgFindFocus::SetThreadStarter(nullptr);
        sim->ClearTrace();
        d.PressButton(CDlgFindFocus::IDC_ZUP);
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 1);
        EXPECT_TRUE(MarksAppear(sim, 10));
        d.PressButton(IDOK);
    });
    bar->OnFindFocus();
    EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0);
    EXPECT_NEAR(Z(), -1.0, 1e-9);
    EXPECT_FALSE(bar->IsBusy());
}

TEST_F(MarkZBarTest, LeavingTheFocusDialogAnyWayTakesTheCircleOffTheBoardBeforeTheNextJob)
{
    StartHomed();
    AddSquareAtZ(0.0, 10.0);
    // The next job marks the square's four sides and nothing else.
    const auto expectSquareAlone = [this] {
        EXPECT_FALSE(sim->IsRunning()) << "the board is left idle";
        EXPECT_EQ(sim->GetPendingCount(), 0);
        sim->ClearTrace();
        ExpectRun();
        bar->OnMark();
        const auto marks = TraceOf(*sim, SIMTR_MARK);
        EXPECT_EQ(marks.size(), 4u);
        for (const SimTraceRec& r : marks) {
            ASSERT_TRUE(r.m_dX >= 10.0 - 1e-9 && r.m_dX <= 15.0 + 1e-9 && r.m_dY >= -1e-9 && r.m_dY <= 5.0 + 1e-9)
                << "a mark off the square at " << r.m_dX << ", " << r.m_dY;
        }
    };
    const auto press = [](int id) { return [id](CDlgFindFocus& d) { d.PressButton(id); }; };
    struct Case { const char* name; std::function<void(CDlgFindFocus&)> leave; };
    const Case cases[] = {
        {"OK", press(IDOK)},
        {"Cancel", press(IDCANCEL)},
        {"Escape", [](CDlgFindFocus& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &esc);
         }},
        {"close box", [](CDlgFindFocus& d) { d.close(); }},
        {"Laser Off, then OK", [](CDlgFindFocus& d) {
             d.PressButton(CDlgFindFocus::IDC_LASER);
             d.PressButton(IDOK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectModal<CDlgFindFocus>([this, &c](CDlgFindFocus& d) {
            d.PressButton(CDlgFindFocus::IDC_LASER);
            ASSERT_TRUE(WaitForQueued(*sim, 1000));
            c.leave(d);
        });
        bar->OnFindFocus();
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0);
        expectSquareAlone();
    }

    SCOPED_TRACE("destroyed while the laser is on");
    {
        CDlgFindFocus d(nullptr);
        d.m_pZelDev = dev;
        d.StartLaserThread();
        ASSERT_TRUE(WaitForQueued(*sim, 1000));
    }
    expectSquareAlone();
}

// The focus dialog on a bare simulated board, small enough for a run under ThreadSanitizer.
class FocusWorkerTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
    }
    void TearDown() override
    {
        CloseSimBoards(devs);
        TolvexTest::TearDown();
    }

    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
};

TEST_F(FocusWorkerTest, LaserOnOffMovesAndAStartStopLoopNeverLeaveOrOverlapWorkers)
{
    CDlgFindFocus dlg(nullptr);
    dlg.m_pZelDev = dev;
    dlg.m_nZAxis = 1;
    dlg.m_dStep = 0.1;
    ExpectModal<CDlgFindFocus>([](CDlgFindFocus& d) {
        d.PressButton(CDlgFindFocus::IDC_LASER);
        d.PressButton(CDlgFindFocus::IDC_LASER);
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0) << "On, Off leaves none";
        EXPECT_EQ(d.GetDlgItemText(CDlgFindFocus::IDC_LASER), "Laser On");
        d.PressButton(CDlgFindFocus::IDC_LASER);
        for (int i = 0; i < 20; ++i)
            d.PressButton(i % 2 ? CDlgFindFocus::IDC_ZUP : CDlgFindFocus::IDC_ZDOWN);
        EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 1);
        for (int i = 0; i < 200; ++i) {
            d.StartLaserThread();
            if (i % 2)
                d.StartLaserThread();
            d.StopLaserThread();
            ASSERT_EQ(CDlgFindFocus::GetWorkersRunning(), 0) << i;
        }
        d.StartLaserThread();
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CDlgFindFocus::GetWorkersRunning(), 0) << "closing stops the worker";
    EXPECT_EQ(CDlgFindFocus::GetWorkersPeak(), 1);
    EXPECT_EQ(dev->GetOwen(), nullptr);
}

TEST_F(MarkZBarTest, FocusDialogOkDerivesFocusLengthAndTheNewMethodKeepsTheSensorZero)
{
    struct Case { const char* name; QByteArray keys; bool zero; };
    for (const Case& c : {Case{"old method", "", false}, Case{"new method", "USENEWMETHOD=1\nALWAYSFINDFOCUS=0\n", true}}) {
        SCOPED_TRACE(c.name);
        StartHomed(Z_BAR + SIM_SENSOR + c.keys);
        bar->GetSimSensor()->SetZero(0.25);
        bar->SetDlgItemText(CMarkZBar::IDC_STEP, "2");
        ExpectModal<CDlgFindFocus>([](CDlgFindFocus& d) {
            d.PressButton(CDlgFindFocus::IDC_ZDOWN);
            d.PressButton(IDOK);
        });
        bar->OnFindFocus();
        // Base Height - (Part Height + Z Adjustment) - position
        EXPECT_NEAR(bar->GetZValue(CMarkZBar::ZV_FOCUSLENGTH), 298.0, 1e-9);
        EXPECT_NEAR(ZPar("FocusLength").toDouble(), 298.0, 1e-9);
        const QString zero = Ini("custom.ini", "AUTOFOCUSPORT", "ZEROVALUE");
        if (c.zero) {
            EXPECT_NEAR(zero.toDouble(), 2.25, 1e-9) << "the reading at the focus";
            EXPECT_EQ(Ini("custom.ini", "AUTOFOCUSPORT", "ALWAYSFINDFOCUS"), "0");
        } else {
            EXPECT_TRUE(zero.isEmpty());
        }
        m_apps.clear();
    }
}

// ---------------------------------------------------------------- Z warning

class ZWarningTest : public TolvexTest
{
protected:
    QByteArray RingPar() const { return workDir.readFile("PLUG/ring.par"); }
};

TEST_F(ZWarningTest, OkStoresTheCheckInRingParKeepingItsOtherLinesAndCancelStoresNothing)
{
    const QByteArray ring = "[RINGPARAM]\nDIAMETER=50\nDONNTSHOWAGAIN=1\n; the plug-in's note\n[HOME]\nX=1\n";
    struct Case { const char* name; bool check; int button; const char* stored; };
    const Case cases[] = {
        {"OK, checked", true, IDOK, "1"},
        {"OK, clear", false, IDOK, "0"},
        {"Cancel", true, IDCANCEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(workDir.writeFile("PLUG/ring.par", ring));
        ExpectModal<CDlgZWarning>([&c](CDlgZWarning& d) {
            EXPECT_EQ(d.GetCheck(CDlgZWarning::IDC_DONTSHOW), BST_UNCHECKED) << "cleared at opening";
            d.SetCheck(CDlgZWarning::IDC_DONTSHOW, c.check ? BST_CHECKED : BST_UNCHECKED);
            d.PressButton(c.button);
        });
        CDlgZWarning dlg;
        EXPECT_EQ(dlg.DoModal(), c.button);
        if (!c.stored) {
            EXPECT_EQ(RingPar(), ring);
            continue;
        }
        QByteArray want = ring;
        want.replace("DONNTSHOWAGAIN=1", QByteArray("DONNTSHOWAGAIN=") + c.stored);
        EXPECT_EQ(RingPar(), want);
    }
}

} // namespace

// Every kind of stored length through a switch mm -> inch -> mm in the running program: each is
// converted once, a Mark marks and moves the same in both units, and all come back unchanged.
TEST_F(MarkZBarTest, EveryStoredLengthIsConvertedOnceAndMarksTheSameInBothUnits)
{
    ASSERT_TRUE(workDir.writeFile("PLUG/MarkZ.par",
                                  "[ZPARAM]\nUNIT=0\nFocusLength=160\nBaseHeight=300\nPartHeight=12.7\nZAdjustment=-2.54\n"));
    // The ring plug-in beside its ring.par as written before the file recorded its unit.
    ASSERT_TRUE(QFile::copy(HALOTYPE_PLG, workDir.filePath("PLUG/Halotype.plg")));
    ASSERT_TRUE(workDir.writeFile("PLUG/ring.par", "[RINGPARAM]\nm_dRingDiameter=18\n"));
    // Files of lengths that record no unit: the camera's place, its calibration, the focus
    // sensor's heights and steps, the pen factors' speed offset, and a parameter library
    // written before it recorded its unit.
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERA=1\nCAMERATYPE=SIMULATED\nCAMERACORNER1X=-50\n"
                                                   "CAMERACORNER1Y=-40\nCAMERACORNER2X=50\nCAMERACORNER2Y=40\n"
                                                   "CAMERAOFFSETX=2.54\nCAMERAOFFSETY=-1\n"));
    ASSERT_TRUE(workDir.writeFile("CameraCalibration.cal", "[CALIBRATION]\nCENTERX=10\nSPACINGX=5\nHorDist=40\n"));
    ASSERT_TRUE(workDir.writeFile("UsePenM.ini", "[PARAM]\nENABLE=0\n[OFFSET]\nSPEED=10\nPOWER=3\n"));
    {
        CMarkParamLib lib;
        lib.CreateDefault();
        lib.GetParam(0)->m_dMarkSpeed = 500.0;
        const QString path = workDir.filePath("PARAM/MarkParam.lib");
        ASSERT_TRUE(lib.SaveParamLib(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Magic and version, then the unit record (tag, length, one int): cut it out.
        bytes = bytes.left(8) + bytes.mid(20, bytes.size() - 24);
        gf_AppendCrc32(bytes);
        ASSERT_TRUE(workDir.writeFile("PARAM/MarkParam.lib", bytes));
    }
    StartHomed(Z_BAR + SIM_SENSOR + "STD1=2\nSTD2=12.7\nREAL2=3\nMOVEDISTMAX=1\nMOVEDISTMIN=0.1\n");
    CFennix* dm = gf_GetFennix();
    CTolvexCfg* cfg = gf_GetCfg();
    cfg->m_dGridDist = 10.0;
    cfg->m_dNudgeDist = 0.1;
    cfg->m_dWorkAreaWidth = 100.0;
    // A rotary axis beside the Z axis.
    ZelAxisCfg& rotary = dev->m_cfg.axis[0];
    rotary.nEnable = 1;
    rotary.nKind = 0;
    rotary.nRotary = 1;
    rotary.dDiameter = 18.0;
    rotary.dMin = -40.0;
    rotary.dMax = 60.0;
    // A square at Z 5.08 arrayed twice 20 apart, and a hatched square.
    AddSquareAtZ(5.08);
    CEntity* square = dm->GetChildTail();
    square->m_nArrayCntX = 2;
    square->m_dArrayDistX = 20.0;
    {
        auto hatch = std::make_unique<CEntHatchGroup>();
        hatch->m_hatchParam[0] = CHatchParam();
        hatch->m_hatchParam[0].m_bEnable = 1;
        hatch->m_hatchParam[0].m_dLineDist = 0.5;
        const Pt2d pts[5] = {Pt2d(0, 10), Pt2d(5, 10), Pt2d(5, 15), Pt2d(0, 15), Pt2d(0, 10)};
        (new CEntCurve2d(pts, 5))->InsertToChildTail(hatch.get());
        hatch->ReHatchFill();
        hatch->SetZ(5.08);
        dm->BeginUndo("add");
        hatch.release()->UD_AddToChildTail(dm);
        dm->EndUndo();
    }
    dm->UpdataBoundBox(0);
    CMarkPen* pen = dm->GetPenBox()->GetPen(0);
    pen->SetUseDefault(0);
    pen->GetParam().m_dMarkSpeed = 500.0;
    CDlgPenParam* panel = CDlgPenParam::GetPenPanel();
    ASSERT_NE(panel, nullptr);
    panel->UpdateByLaserType(0);

    // The ring as the plug-in reads it in the configuration's unit.
    auto ring = [] {
        CRingParam p;
        p.ChangeUnitTo(CRingParam::CfgUnit());
        p.Load(CRingParam::FileName());
        return p.m_dRingDiameter;
    };
    auto hatchDist = [dm] {
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            if ((e->GetType() & 0xffff) == ENT_HATCH)
                return static_cast<CEntHatchGroup*>(e)->GetHatchParam(0)->m_dLineDist;
        return std::nan("");
    };
    auto ini = [this](const char* file, const char* section, const char* key) {
        return [=, this] { return Ini(file, section, key).toDouble(); };
    };
    auto libSpeed = [] {
        CMarkParamLib lib;
        lib.LoadParamLib(gf_GetParamLibFileName());
        return lib.GetParamNum() ? lib.GetParam(0)->m_dMarkSpeed : std::nan("");
    };
    ASSERT_EQ(libSpeed(), 500.0) << "the library as written before it recorded its unit";
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->m_bShowCamera, 1);
    struct Length { const char* name; std::function<double()> now; double mm; };
    const Length lengths[] = {
        {"document: width", [dm] { return dm->GetChildHead()->GetBox().Width(); }, 5.0},
        {"document: array step", [dm] { return dm->GetChildHead()->m_dArrayDistX; }, 20.0},
        {"document: Z", [dm] { return dm->GetChildHead()->GetZ(); }, 5.08},
        {"hatch line distance", hatchDist, 0.5},
        {"pen speed", [pen] { return pen->GetParam().m_dMarkSpeed; }, 500.0},
        {"pen panel's block", [panel] { return panel->GetModel().GetBlock().m_dMarkSpeed; }, 500.0},
        {"board field", [this] { return dev->m_cfg.dFieldSize; }, dev->m_cfg.dFieldSize},
        {"rotary diameter", [this] { return dev->m_cfg.axis[0].dDiameter; }, 18.0},
        {"rotary minimum", [this] { return dev->m_cfg.axis[0].dMin; }, -40.0},
        {"rotary maximum", [this] { return dev->m_cfg.axis[0].dMax; }, 60.0},
        {"ring diameter", ring, 18.0},
        {"ring.par's diameter", ini("PLUG/ring.par", "RINGPARAM", "m_dRingDiameter"), 18.0},
        {"Z focus length", [this] { return bar->GetZValue(CMarkZBar::ZV_FOCUSLENGTH); }, 160.0},
        {"Z part height", [this] { return bar->GetZValue(CMarkZBar::ZV_PARTHEIGHT); }, 12.7},
        {"grid", [cfg] { return cfg->m_dGridDist; }, 10.0},
        {"nudge", [cfg] { return cfg->m_dNudgeDist; }, 0.1},
        {"work area width", [cfg] { return cfg->m_dWorkAreaWidth; }, 100.0},
        {"camera corner 1 X", ini("res/param.ini", "PARAM", "CAMERACORNER1X"), -50.0},
        {"camera corner 2 Y", ini("res/param.ini", "PARAM", "CAMERACORNER2Y"), 40.0},
        {"camera offset X", ini("res/param.ini", "PARAM", "CAMERAOFFSETX"), 2.54},
        {"camera picture's corner", [dc] { return dc->m_ptCamCorner1.x; }, -50.0},
        {"camera picture's far corner", [dc] { return dc->m_ptCamCorner2.y; }, 40.0},
        {"calibration centre", ini("CameraCalibration.cal", "CALIBRATION", "CENTERX"), 10.0},
        {"calibration spacing", ini("CameraCalibration.cal", "CALIBRATION", "SPACINGX"), 5.0},
        {"auto-focus height", ini("custom.ini", "AUTOFOCUSPORT", "STD2"), 12.7},
        {"Z bar's height of a reading", [this] { return bar->HeightFromReading(3); }, 12.7},
        {"auto-focus coarse step", ini("custom.ini", "AUTOFOCUSPORT", "MOVEDISTMAX"), 1.0},
        {"auto-focus fine step", ini("custom.ini", "AUTOFOCUSPORT", "MOVEDISTMIN"), 0.1},
        {"pen factors' speed offset", ini("UsePenM.ini", "OFFSET", "SPEED"), 10.0},
        {"pen panel's speed offset", [panel] { return panel->GetModel().m_dSpeedOffset; }, 10.0},
        {"library set speed", libSpeed, 500.0},
    };
    // One Mark: the marks' ends, where it left the Z axis, and the simulated time of its marks.
    struct Run { std::vector<double> coords; double time = 0.0; };
    auto mark = [this] {
        sim->ClearTrace();
        ExpectRun();
        bar->OnMark();
        Run run;
        const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
        for (const SimTraceRec& r : marks)
            run.coords.insert(run.coords.end(), {r.m_dX, r.m_dY});
        run.coords.push_back(Z());
        if (!marks.empty())
            run.time = marks.back().m_dTime - marks.front().m_dTime;
        return run;
    };
    const Run inMm = mark();
    ASSERT_FALSE(inMm.coords.empty());

    for (int unit : {1, 0}) {
        SCOPED_TRACE(unit ? "in inch" : "back in mm");
        SwitchUnit(unit);
        const double f = unit ? 1.0 / 25.4 : 1.0;
        for (const Length& l : lengths)
            EXPECT_NEAR(l.now(), l.mm * f, 1e-9 * std::max(1.0, std::fabs(l.mm))) << l.name;
        // Not lengths: the sensor's readings and the pen factors' power offset.
        EXPECT_EQ(Ini("custom.ini", "AUTOFOCUSPORT", "REAL2"), "3");
        EXPECT_EQ(Ini("UsePenM.ini", "OFFSET", "POWER"), "3");
        const Run now = mark();
        ASSERT_EQ(now.coords.size(), inMm.coords.size()) << BoxTexts().join('|').toStdString();
        for (size_t i = 0; i < now.coords.size(); ++i)
            EXPECT_NEAR(now.coords[i] / f, inMm.coords[i], 1e-4) << i;   // 0.1 µm
        EXPECT_NEAR(now.time, inMm.time, 1e-6 * inMm.time) << "the same run in simulated time";
    }
}
