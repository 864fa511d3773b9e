#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "marking/DlgIoMonitor.h"
#include "marking/DlgMarkRun.h"
#include "marking/DlgMarkWait.h"
#include "marking/IoMonitor.h"
#include "marking/LedCtrl.h"
#include "marking/MarkBar.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/AppTest.h"
#include "tests/support/BarcodeSerial.h"
#include "tests/support/FixedText.h"
#include "tests/support/HostDeath.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SimBoards.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QSet>
#include <QStatusBar>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <thread>

namespace {

// The whole program on instant simulated boards, the mark bar started.
class MarkBarTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
    }
    void TearDown() override
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
        AppTest::TearDown();
    }
    // Starts the program; unit: 0 mm, 1 inch (set before the bar opens the board).
    void Start(int boards, const QByteArray& keys = QByteArray(), int unit = 0)
    {
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=" + QByteArray::number(boards)
                                                        + "\nTIMERATE=" + QByteArray::number(timeRate) + "\n"
                                                        + keys));
        app = StartWithBoard([unit] { gf_GetCfg()->m_nUnitType = unit; });
        ASSERT_NE(app, nullptr);
        frame = app->GetMainFrame();
        bar = frame->GetMarkBar();
        dev = bar->GetZelDev();
    }
    // One square to mark, one part per start out of 100, the start input 2 on its edges and
    // the light input 3.
    void StartWithInputs()
    {
        Start(1);
        AddSquare();
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
        dev->m_cfg.nOnePartPerStart = 1;
        dev->m_cfg.nStartInBit = 2;
        dev->m_cfg.nStartInEdge = 1;
        dev->m_cfg.nLightInBit = 3;
    }
    void AddSquare(double x = 0.0)
    {
        CFennix* dm = gf_GetFennix();
        const Pt2d pts[5] = {Pt2d(x, 0), Pt2d(x + 10, 0), Pt2d(x + 10, 10), Pt2d(x, 10), Pt2d(x, 0)};
        auto* sq = new CEntCurve2d(pts, 5);
        dm->BeginUndo("add");
        sq->UD_AddToChildTail(dm);
        dm->EndUndo();
        sq->UpdateBox(UPDATEBOX_UP);
    }
    // A mark or light window that runs its mode when the script says, never by its own timer.
    static void ExpectRun(std::function<void(CDlgMarkRun&)> before = nullptr)
    {
        ExpectModal<CDlgMarkRun>([before](CDlgMarkRun& d) {
            d.KillTimer(CDlgMarkRun::RUN_TIMER);
            if (before)
                before(d);
            d.OnTimer(CDlgMarkRun::RUN_TIMER);
        });
    }
    // Every mark or light window from now on runs on its own timer and ends itself, as in the
    // program; the script left for one more is dropped with DropRunScript.
    static void RunWindowsAsTheyCome()
    {
        ExpectModal<CDlgMarkRun>([](CDlgMarkRun& d) {
            RunWindowsAsTheyCome();
            QEventLoop loop;
            QObject::connect(&d, &QDialog::finished, &loop, &QEventLoop::quit);
            loop.exec();
        });
    }
    static void DropRunScript()
    {
        EXPECT_EQ(CUiScript::PendingModals(), 1);
        EXPECT_TRUE(CUiScript::Problems().isEmpty()) << CUiScript::Problems().join('|').toStdString();
        CUiScript::Reset();
    }
    static int RunWindows()
    {
        int n = 0;
        for (const CUiScript::ModalRecord& r : CUiScript::Modals())
            n += r.className.contains("CDlgMarkRun");
        return n;
    }
    // A new Code 128 barcode text counting serial numbers (null without the font).
    static CEntText* NewBarcodeSerial()
    {
        const CFontMgr* fonts = gf_GetFontMgr();
        const int id = fonts ? fonts->GetFontID(QStringLiteral("Code 128B")) : -1;
        if (id < 0)
            return nullptr;
        auto* t = new CEntText;
        MakeCode128Serial(*t, id);
        return t;
    }
    QString UsbLog() const
    {
        const QByteArray bytes = workDir.readFile("Usb.log");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMarkBar* bar = nullptr;
    CZelDev* dev = nullptr;
    QProcess holder;
    double timeRate = 0.0;   // of the boards Start opens: 0 instant
};

TEST_F(MarkBarTest, StartUpTakesTheFirstBoardAndWritesItsDefaultConfiguration)
{
    struct Case { int boards; int unit; double field; };
    for (const Case& c : {Case{1, 0, 100.0}, Case{2, 1, 100.0 / 25.4}}) {
        SCOPED_TRACE(c.boards);
        Start(c.boards, "SN1=7001\nSN2=7002\n", c.unit);
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(gf_GetZelDev(), dev);
        EXPECT_EQ(dev->GetCardSN(), 7001);
        EXPECT_EQ(gf_GetMarkWnd(), bar);
        EXPECT_EQ(bar->GetZelCfgPath(), gf_GetZelCfgFileName(7001));
        ZelCfg saved;
        ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(7001)));
        EXPECT_NEAR(saved.dFieldSize, c.field, 1e-12);
        EXPECT_FALSE(QFile::exists(gf_GetZelCfgFileName(7002)));
        EXPECT_TRUE(bar->IsDlgItemEnabled(CMarkBar::IDC_MARK));
        m_apps.clear();
        EXPECT_EQ(gf_GetZelDev(), nullptr);
        QFile::remove(gf_GetZelCfgFileName(7001));
    }
}

// A damaged settings file is kept aside whole before the defaults take its place.
TEST_F(MarkBarTest, StartUpKeepsADamagedBoardConfigurationAside)
{
    Start(1, "SN1=7001\n");
    const QString path = bar->GetZelCfgPath();
    m_apps.clear();
    const QByteArray damaged("not a board configuration");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    Start(1, "SN1=7001\n");
    QFile aside(path + ".bad");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    ZelCfg saved;
    EXPECT_TRUE(gf_ReadZelCfg(saved, path)) << "the defaults are written in its place";
}

// A number out of its range is named at start-up; the board keeps its own value for it.
TEST_F(MarkBarTest, StartUpNamesARefusedBoardValueAndKeepsTheLastGood)
{
    Start(1, "SN1=7001\n");
    const QString path = bar->GetZelCfgPath();
    m_apps.clear();
    ZelCfg cfg;
    ASSERT_TRUE(gf_ReadZelCfg(cfg, path));
    cfg.dGalvoScale[0] = std::numeric_limits<double>::quiet_NaN();
    cfg.nStartDelay = 25;
    ASSERT_TRUE(gf_SaveZelCfg(cfg, path));

    Start(1, "SN1=7001\n");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->m_cfg.dGalvoScale[0], 100.0);
    EXPECT_EQ(dev->m_cfg.nStartDelay, 25);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith(path + ": ")) << BoxTexts()[0].toStdString();
    EXPECT_TRUE(BoxTexts()[0].contains("dGalvoScale[0]"));
}

// Shut-down writes the board's settings as they are then, and names the file when it cannot.
TEST_F(MarkBarTest, ShutDownKeepsTheBoardSettingsOrSaysWhichCouldNotBeSaved)
{
    struct Case { const char* name; bool blocked; };
    for (const Case& c : {Case{"saved", false}, Case{"folder in the file's place", true}}) {
        SCOPED_TRACE(c.name);
        Start(1);
        const QString path = bar->GetZelCfgPath();
        dev->m_cfg.nTotalMarked = 42;
        if (c.blocked) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkdir(path));
            AnswerBoxes({IDOK});
        }
        m_apps.clear();
        EXPECT_EQ(gf_GetZelDev(), nullptr);
        if (c.blocked) {
            EXPECT_EQ(BoxTexts(), QStringList{"The settings could not be saved:\n" + path});
            ASSERT_TRUE(QDir().rmdir(path));
        } else {
            EXPECT_TRUE(BoxTexts().isEmpty());
            ZelCfg saved;
            ASSERT_TRUE(gf_ReadZelCfg(saved, path));
            EXPECT_EQ(saved.nTotalMarked, 42);
        }
    }
}

TEST_F(MarkBarTest, UnplugAndReplugAreLoggedAndFollowedByTheBar)
{
    Start(1);
    dev->m_cfg.nPowerOutBit = 6;
    bar->OnPower();
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_POWER), "Power On");
    CSimBoard* sim = dev->GetSimBoard();
    sim->Unplug();
    QCoreApplication::processEvents();
    EXPECT_EQ(gf_GetZelDev(), nullptr);
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_POWER), "Power Off");
    EXPECT_FALSE(bar->IsDlgItemEnabled(CMarkBar::IDC_MARK));
    // The key takes the same refusal as the button.
    frame->OnMarkKey();
    EXPECT_EQ(RunWindows(), 0);

    sim->Replug();
    QCoreApplication::processEvents();
    ASSERT_NE(gf_GetZelDev(), nullptr);
    EXPECT_EQ(gf_GetZelDev()->IsValidDev(), 1);
    EXPECT_EQ(gf_GetZelDev()->m_cfg.nPowerOutBit, -1) << "the saved configuration is read again";
    const QString log = UsbLog();
    const QRegularExpression line("^[ \\d]{2}:[ \\d]{2}:[ \\d]{2} Zel removed!\r\n[ \\d]{2}:[ \\d]{2}:[ \\d]{2} Zel arrived!\r\n$");
    EXPECT_TRUE(line.match(log).hasMatch()) << log.toStdString();
    EXPECT_FALSE(workDir.readFile("Usb.log").startsWith("\xff\xfe")) << "no byte-order mark";
}

TEST_F(MarkBarTest, MarkCountsPartsKeepsTheTotalMarkedAndRefusesPastTheTotal)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "2");
    dev->m_cfg.nFinishOutBit = 3;
    dev->m_cfg.nFinishPulseMs = 0;
    dev->GetSimBoard()->ClearTrace();
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_PARTCOUNT), "2");
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 2);
    ZelCfg saved;
    ASSERT_TRUE(gf_ReadZelCfg(saved, bar->GetZelCfgPath()));
    EXPECT_EQ(saved.nTotalMarked, 2) << "saved as soon as it changed";
    EXPECT_FALSE(bar->IsBusy());

    dev->m_cfg.nOnePartPerStart = 1;
    AnswerBoxes({IDOK});
    bar->OnMark();
    EXPECT_EQ(BoxTexts(), QStringList{"Current mark count already great total count!"});
    EXPECT_EQ(RunWindows(), 1);

    // The bar's settings go to "Custom.ini" when it closes.
    m_apps.clear();
    CQIniFile custom(workDir.filePath("Custom.ini"));
    custom.ReadFile();
    EXPECT_EQ(custom.GetValueI("MARK", "TOTALNUM"), 2);
}

// An operator resuming a batch, one part per start, types the count reached: Mark goes on from
// it, and refuses a count already past the total.
TEST_F(MarkBarTest, ATypedPartCountIsWhereMarkGoesOn)
{
    Start(1);
    AddSquare();
    dev->m_cfg.nOnePartPerStart = 1;
    auto* edit = qobject_cast<QLineEdit*>(bar->GetDlgItem(CMarkBar::IDC_PARTCOUNT));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isReadOnly());
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "3");

    bar->SetDlgItemText(CMarkBar::IDC_PARTCOUNT, "5");
    AnswerBoxes({IDOK});
    bar->OnMark();
    EXPECT_EQ(BoxTexts(), QStringList{"Current mark count already great total count!"});
    EXPECT_EQ(RunWindows(), 0);

    bar->SetDlgItemText(CMarkBar::IDC_PARTCOUNT, "2");
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(bar->GetPartCount(), 3);
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_PARTCOUNT), "3");
}

// The view shows a cached picture: after a run it is drawn anew, so changed texts show their
// next values.
TEST_F(MarkBarTest, AfterAMarkTheViewIsDrawnAnew)
{
    Start(1);
    AddSquare();
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_NE(dc, nullptr);
    dc->ClearBuffer(2, 0);
    ASSERT_FALSE(dc->IsRedrawNeeded());
    ExpectRun();
    bar->OnMark();
    EXPECT_TRUE(dc->IsRedrawNeeded());
}

TEST_F(MarkBarTest, ConfirmationPromptCanCancelTheMark)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "5");
    dev->m_cfg.nConfirmMark = 1;
    AnswerBoxes({IDCANCEL, IDOK});
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 0);
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(BoxTexts(), (QStringList{"Is Realy start marking?", "Is Realy start marking?"}));
    EXPECT_EQ(bar->GetPartCount(), 5);
}

// Another process holds the marking lock: the mark waits in a window that can be cancelled, and
// a holder that dies frees the lock.
TEST_F(MarkBarTest, MarkingLockHeldByAnotherProcessMakesTheMarkWait)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
    gf_GetCfg()->m_bMarkMutex = 1;
    const QString path = CMarkMutex().GetPath();
    QFile(path).open(QIODevice::WriteOnly);
    holder.start("flock", {"--no-fork", path, "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    CMarkMutex probe;
    QElapsedTimer t;
    t.start();
    while (probe.TryLock() && t.elapsed() < HANG_MS) {
        probe.Unlock();
        QThread::msleep(10);
    }
    ASSERT_FALSE(probe.IsLocked()) << "the other process holds the lock";

    ExpectModal<CDlgMarkWait>([](CDlgMarkWait& d) {
        d.OnTimer(CDlgMarkWait::POLL_TIMER);
        EXPECT_TRUE(d.isVisible());
        d.PressButton(IDCANCEL);
    });
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 0);
    EXPECT_FALSE(bar->IsBusy());

    ExpectModal<CDlgMarkWait>([this](CDlgMarkWait& d) {
        holder.kill();
        holder.waitForFinished();
        d.OnTimer(CDlgMarkWait::POLL_TIMER);
    });
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(bar->GetPartCount(), 1);
    EXPECT_TRUE(probe.TryLock()) << "released after the run";
}

// The start and light inputs and F1 to F3 start what they should, once each.
TEST_F(MarkBarTest, InputsAndFunctionKeysStartExactlyOnce)
{
    StartWithInputs();
    CSimBoard* sim = dev->GetSimBoard();
    ExpectRun();
    sim->SetInput(2, 1);
    for (int i = 0; i < 3; ++i)
        bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 1) << "an edge starts one mark however long the input stays";
    EXPECT_EQ(bar->GetPartCount(), 1);
    sim->SetInput(2, 0);

    auto stopAtOnce = [](CDlgMarkRun& d) { d.m_run.RequestStop(); };
    ExpectRun(stopAtOnce);
    sim->SetInput(3, 1);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    sim->SetInput(3, 0);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 2);

    // The bar claims F1 to F3 before the frame's shortcuts can run them a second time.
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3}) {
        QKeyEvent over(QEvent::ShortcutOverride, key, Qt::NoModifier);
        over.ignore();
        QCoreApplication::sendEvent(frame, &over);
        EXPECT_TRUE(over.isAccepted()) << key;
    }
    // A held F2 (first press, auto-repeats, release) marks once.
    ExpectRun();
    QTest::simulateEvent(frame, true, Qt::Key_F2, Qt::NoModifier, QString(), false);
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(frame, true, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(frame, false, Qt::Key_F2, Qt::NoModifier, QString(), false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(RunWindows(), 3);
    EXPECT_EQ(bar->GetPartCount(), 2);

    ExpectRun(stopAtOnce);
    QTest::keyClick(frame, Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(RunWindows(), 4);

    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDCANCEL); });
    QTest::keyClick(frame, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(CUiScript::Modals().size(), 5);

    // Alt+C toggles the continuous switch, nothing more.
    const int before = bar->GetCheck(CMarkBar::IDC_CONTINUOUS);
    QTest::keyClick(frame, Qt::Key_C, Qt::AltModifier);
    EXPECT_NE(bar->GetCheck(CMarkBar::IDC_CONTINUOUS), before);
    EXPECT_EQ(CUiScript::Modals().size(), 5);
}

// In the window, on a board at a slow pace: the bar's poll reads the start input 0 on its edges
// (not latched) while no run holds the board, and the run window marks the part in wall time
// (about a second). A press whose contact bounces three times while its part is marked starts
// that part alone, with and without the save after each part.
TEST_F(MarkBarTest, InTheWindowABouncingPressOfTheStartInputMarksOnePart)
{
    timeRate = 0.05;
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
    ZelCfg& zc = dev->m_cfg;
    zc.nOnePartPerStart = 1;
    zc.nStartInBit = 0;
    zc.nStartInEdge = 1;
    zc.nStartInLatch = 0;
    CSimBoard* sim = dev->GetSimBoard();
    const QString job = workDir.filePath("job.tlx");
    RunWindowsAsTheyCome();
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> changes;   // ms from the first press, the input's level
        int parts;
    } cases[] = {
        {"a press bouncing three times while its part is marked",
         {{0, 1}, {300, 0}, {600, 1}, {640, 0}, {680, 1}, {720, 0}, {760, 1}, {800, 0}},
         1},
    };
    for (const bool save : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (save ? ", saved after each part" : ""));
            zc.nSaveEachPart = save;
            gf_SetCurFileName(save ? job : QString());
            sim->SetInput(0, 0);
            QTest::qWait(150);
            const int before = bar->GetPartCount();
            QElapsedTimer wall;
            wall.start();
            // The contact moves on its own time, whatever window runs meanwhile.
            std::thread contact([&] {
                for (const auto& [ms, level] : c.changes) {
                    std::this_thread::sleep_until(std::chrono::steady_clock::now()
                                                  + std::chrono::milliseconds(std::max<qint64>(0, ms - wall.elapsed())));
                    sim->SetInput(0, level);
                }
            });
            // Until the contact has done and the bar has stood idle for a while.
            QElapsedTimer idle;
            idle.start();
            while ((idle.elapsed() < 800 || wall.elapsed() < c.changes.back().first) && wall.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (bar->IsBusy())
                    idle.restart();
            }
            contact.join();
            EXPECT_EQ(bar->GetPartCount() - before, c.parts) << "in " << wall.elapsed() << " ms";
        }
    DropRunScript();
    gf_SetCurFileName(QString());
}

// With the start input latched on edges, a held input is one press: one mark, however many
// ticks see it latched; the next press marks again, and so does a short pulse.
TEST_F(MarkBarTest, HeldLatchedStartInputMarksOnce)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
    CSimBoard* sim = dev->GetSimBoard();
    dev->m_cfg.nOnePartPerStart = 1;
    dev->m_cfg.nStartInBit = 2;
    dev->m_cfg.nStartInEdge = 1;
    dev->m_cfg.nStartInLatch = 1;
    ExpectRun();
    ExpectRun([sim](CDlgMarkRun&) { sim->SetInput(2, 0); });   // the second press is let go in its run
    sim->SetInput(2, 1);
    for (int i = 0; i < 3; ++i)
        bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 1);

    sim->SetInput(2, 0);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    sim->SetInput(2, 1);
    for (int i = 0; i < 3; ++i)
        bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 2);

    ExpectRun();
    sim->PulseInput(2);
    for (int i = 0; i < 3; ++i)
        bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 3);
    EXPECT_EQ(bar->GetPartCount(), 3);
}

// The polling reads the inputs once per tick, however many steps look at them.
TEST_F(MarkBarTest, PollingReadsTheInputsOncePerTick)
{
    CTolvexCfg stored;
    stored.m_bShowIoMonitor = 1;
    ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &stored));
    Start(1);
    ASSERT_TRUE(IsIoMonitorVisible());
    dev->m_cfg.nStartInBit = 2;
    dev->m_cfg.nLightInBit = 3;
    dev->m_cfg.nPowerOffInBit = 4;
    for (int tick = 1; tick <= 11; ++tick) {
        SCOPED_TRACE(tick);
        // A fault on the second read from now shows whether the tick made it.
        dev->GetSimBoard()->InjectFault("ReadPort", 2, ZEL_ERR_CANNT_RUN);
        bar->OnTimer(CMarkBar::POLL_TIMER);
        unsigned short word = 0;
        EXPECT_EQ(dev->ReadPort(word), ZEL_ERR_CANNT_RUN);
    }
    EXPECT_EQ(RunWindows(), 0);
}

// Parking the head at the centre ends on its own: when the board reports an error, and when it
// still works after the time allowed.
TEST_F(MarkBarTest, JumpToCentreEndsOnErrorAndAfterItsTimeLimit)
{
    Start(1);
    CSimBoard* sim = dev->GetSimBoard();
    dev->m_cfg.nEndJumpMode = 0;
    dev->m_bNeedRunList = 1;
    sim->ClearTrace();
    EXPECT_EQ(bar->JumpToCentre(), 0);
    const std::vector<SimTraceRec> jumps = TraceOf(*sim, SIMTR_JUMP);
    ASSERT_FALSE(jumps.empty());
    EXPECT_DOUBLE_EQ(jumps.back().m_dX, 0.0);
    EXPECT_DOUBLE_EQ(jumps.back().m_dY, 0.0);

    sim->InjectFault("GetState", 1, ZEL_ERR_CANNT_RUN);
    EXPECT_EQ(bar->JumpToCentre(), ZEL_ERR_CANNT_RUN);

    // A board so slow that the jump never ends while the test runs (from away from the centre).
    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->listJumpTo(30.0, 30.0, 0), 0);
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);
    sim->SetTimeRate(1e-12);
    EXPECT_EQ(bar->JumpToCentre(0), ZEL_ERR_CMD_OUTTIME);
    sim->SetTimeRate(0.0);
    sim->ResetBoard();
    dev->m_bNeedRunList = 0;
}

// The jump to the centre runs at 1000 mm/s in either unit.
TEST_F(MarkBarTest, JumpToCentreRunsAtAThousandMillimetresASecondInInches)
{
    Start(1, QByteArray(), 1);
    CSimBoard* sim = dev->GetSimBoard();
    sim->ClearTrace();
    EXPECT_EQ(bar->JumpToCentre(), 0);
    const std::vector<SimTraceRec> speeds = TraceOf(*sim, SIMTR_JUMPSPEED);
    ASSERT_FALSE(speeds.empty());
    EXPECT_NEAR(speeds.back().m_dValue * 25.4, 1000.0, 1e-9);
    EXPECT_EQ(RunWindows(), 0);
}

// The bar's keys are its own only while it acts on them (it is the mark window and idle): then
// nothing else sees them. Otherwise they reach the window they were typed in, whose own
// shortcuts and mnemonics work as usual.
TEST_F(MarkBarTest, KeysTheBarDoesNotActOnReachTheirWindow)
{
    Start(1);
    AddSquare();
    // A window that records the keys reaching it (its shortcut check or the key itself), as the
    // plug-in's dialog uses F1 to F3 and a dialog its Alt+C mnemonic.
    struct KeyLog : QObject
    {
        QSet<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
                keys.insert(static_cast<QKeyEvent*>(e)->key());
            return false;
        }
    } log;
    QDialog window;
    window.installEventFilter(&log);
    window.show();

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool barActs;
        int runs;       // runs the key started
        bool toggled;   // the continuous switch changed
    };
    const Case cases[] = {
        {"F1 on the bar", Qt::Key_F1, Qt::NoModifier, true, 1, false},
        {"F1 in the window", Qt::Key_F1, Qt::NoModifier, false, 0, false},
        {"F2 in the window", Qt::Key_F2, Qt::NoModifier, false, 0, false},
        {"Alt+C on the bar", Qt::Key_C, Qt::AltModifier, true, 0, true},
        {"Alt+C in the window", Qt::Key_C, Qt::AltModifier, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gf_SetMarkWnd(c.barActs ? static_cast<QWidget*>(bar) : &window);
        if (c.runs)
            ExpectRun([](CDlgMarkRun& d) { d.m_run.RequestStop(); });
        log.keys.clear();
        const int runsBefore = RunWindows();
        const int checkBefore = bar->GetCheck(CMarkBar::IDC_CONTINUOUS);
        QTest::keyClick(&window, c.key, c.mods);
        QCoreApplication::processEvents();
        EXPECT_EQ(log.keys.contains(c.key), !c.barActs) << "the window saw the key";
        EXPECT_EQ(RunWindows() - runsBefore, c.runs);
        EXPECT_EQ(bar->GetCheck(CMarkBar::IDC_CONTINUOUS) != checkBefore, c.toggled);
    }
    gf_SetMarkWnd(bar);
}

// An active-low start input on edges marks when it falls, once, and again only after it rose.
TEST_F(MarkBarTest, ActiveLowStartInputMarksOnEachFall)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
    CSimBoard* sim = dev->GetSimBoard();
    dev->m_cfg.nOnePartPerStart = 1;
    dev->m_cfg.nStartInBit = 2;
    dev->m_cfg.nStartInLow = 1;
    dev->m_cfg.nStartInEdge = 1;
    const struct { int level; int ticks; int runs; } steps[] = {
        {1, 2, 0},   // idle
        {0, 3, 1},   // falls and stays low
        {1, 1, 1},
        {0, 1, 2},
    };
    for (const auto& s : steps) {
        if (s.level == 0)
            ExpectRun();
        sim->SetInput(2, s.level);
        for (int i = 0; i < s.ticks; ++i)
            bar->OnTimer(CMarkBar::POLL_TIMER);
        EXPECT_EQ(RunWindows(), s.runs) << s.level;
    }
    EXPECT_EQ(bar->GetPartCount(), 2);
}

TEST_F(MarkBarTest, ParamRefusesConflictingOutputsAndKeepsTheEdit)
{
    Start(1);
    dev->m_cfg.nRedOutBit = 4;
    dev->m_cfg.nBusyOutBit = 4;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    AnswerBoxes({IDOK});
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDCANCEL); });
    bar->OnParam();
    EXPECT_EQ(BoxTexts(), QStringList{"Please attention the outport are conflict!"});
    ZelCfg saved;
    ASSERT_TRUE(gf_ReadZelCfg(saved, bar->GetZelCfgPath()));
    EXPECT_EQ(saved.nRedOutBit, -1) << "the conflicting edit was not applied";

    dev->m_cfg.nBusyOutBit = 5;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    bar->OnParam();
    ASSERT_TRUE(gf_ReadZelCfg(saved, bar->GetZelCfgPath()));
    EXPECT_EQ(saved.nBusyOutBit, 5);
}

TEST_F(MarkBarTest, ParamReportsAnEditThatCannotBeSaved)
{
    Start(1);
    const QString path = bar->GetZelCfgPath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path)) << "a folder in the file's place makes the save fail";
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    AnswerBoxes({IDOK});
    bar->OnParam();
    EXPECT_EQ(BoxTexts(), QStringList{"Save File Error\n" + path});
    EXPECT_FALSE(bar->IsBusy());
}

TEST_F(MarkBarTest, IoMonitorShowsTheSixteenInputsAndOutputs)
{
    CTolvexCfg stored;
    stored.m_bShowIoMonitor = 1;
    ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &stored));
    Start(1);
    EXPECT_TRUE(IsIoMonitorVisible()) << "shown at start when the configuration asks";
    CTolvexView* view = frame->GetActiveView();
    view->OnViewIoState();
    EXPECT_FALSE(IsIoMonitorVisible());
    EXPECT_EQ(gf_GetCfg()->m_bShowIoMonitor, 0);
    view->OnViewIoState();
    ASSERT_TRUE(IsIoMonitorVisible());
    EXPECT_EQ(gf_GetCfg()->m_bShowIoMonitor, 1);
    CDlgIoMonitor* mon = GetIoMonitor();
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(mon->windowTitle(), "IO");

    UpdateIoMonitor(0x0003, 0x8000);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mon->GetInputLed(i)->GetState(), i < 2 ? CLedCtrl::STATE_RED : CLedCtrl::STATE_OFF) << i;
        EXPECT_EQ(mon->GetOutputLed(i)->GetState(), i == 15 ? CLedCtrl::STATE_GREEN : CLedCtrl::STATE_OFF) << i;
    }
    const int loads = mon->GetInputLed(0)->GetLoadCount();
    UpdateIoMonitor(0x0003, 0x8000);
    EXPECT_EQ(mon->GetInputLed(0)->GetLoadCount(), loads);

    // The bar's polling refreshes it about once a second (every 11th tick).
    dev->GetSimBoard()->SetInputs(0x0100);
    dev->WritePort(0x0002);
    for (int i = 0; i < 11; ++i)
        bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(mon->GetInputLed(8)->GetState(), CLedCtrl::STATE_RED);
    EXPECT_EQ(mon->GetInputLed(0)->GetState(), CLedCtrl::STATE_OFF);
    EXPECT_EQ(mon->GetOutputLed(1)->GetState(), CLedCtrl::STATE_GREEN);

    // The close box hides it and stops it showing at the next start.
    mon->close();
    EXPECT_FALSE(IsIoMonitorVisible());
    EXPECT_EQ(gf_GetCfg()->m_bShowIoMonitor, 0);
    view->OnViewIoState();
    EXPECT_TRUE(IsIoMonitorVisible());
    ShowIoMonitor(0);
    EXPECT_EQ(GetIoMonitor(), nullptr);
    EXPECT_FALSE(IsIoMonitorVisible());
}

// The saves of a run (the document after each part, the total-marked counter after the run)
// that fail are told on the bar and the status bar, naming each file, once until they work
// again: no box stops a line whose every part is a run of its own.
TEST_F(MarkBarTest, SavesThatFailDuringRunsAreToldOnceWithoutABox)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "3");
    dev->m_cfg.nSaveEachPart = 1;
    dev->m_cfg.nCountReset = 1;
    const QString doc = workDir.filePath("missing/folder/job.tlx");
    gf_SetCurFileName(doc);
    const QString cfgPath = bar->GetZelCfgPath();
    ASSERT_TRUE(QFile::remove(cfgPath));
    ASSERT_TRUE(QDir().mkdir(cfgPath)) << "a folder in the file's place makes the save fail";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ExpectRun();
        bar->OnMark();
        EXPECT_TRUE(BoxTexts().isEmpty());
        EXPECT_EQ(dev->m_cfg.nTotalMarked, 3 * run);
        EXPECT_TRUE(bar->IsDlgItemVisible(CMarkBar::IDC_SAVEERROR));
        EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR), "Save File Error: " + doc + ", " + cfgPath);
        if (run == 1)
            EXPECT_EQ(frame->statusBar()->currentMessage(), "Save File Error: " + doc + ", " + cfgPath);
        // Told once: the status bar is free for other texts afterwards.
        frame->statusBar()->clearMessage();
        EXPECT_FALSE(bar->IsBusy());
    }
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    ASSERT_TRUE(QDir().rmdir(cfgPath));

    // Saves that work again take the notice away.
    gf_SetCurFileName(workDir.filePath("job.tlx"));
    ExpectRun();
    bar->OnMark();
    EXPECT_TRUE(QFile::exists(workDir.filePath("job.tlx")));
    EXPECT_TRUE(QFile::exists(cfgPath));
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_FALSE(bar->IsDlgItemVisible(CMarkBar::IDC_SAVEERROR));
    gf_SetCurFileName(QString());
}

// The bar's notice of a failing save shows its whole text however long its path: it wraps at the
// width the bar gives it, inside the path where it must, the bar takes the lines it needs, and
// its tooltip holds the text too.
TEST_F(MarkBarTest, ASaveErrorOnTheBarIsShownWholeHoweverLongItsPath)
{
    Start(1);
    AddSquare();
    frame->resize(900, 700);
    frame->show();
    dev->m_cfg.nSaveEachPart = 1;
    const QString doc = workDir.filePath(QStringLiteral("missing/") + QString(150, QLatin1Char('d')) + "/job.tlx");
    gf_SetCurFileName(doc);
    ExpectRun();
    bar->OnMark();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    auto* label = qobject_cast<QLabel*>(bar->GetDlgItem(CMarkBar::IDC_SAVEERROR));
    ASSERT_NE(label, nullptr);
    const QString text = label->text();
    ASSERT_TRUE(text.contains(doc)) << text.toStdString();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->toolTip(), text);
    EXPECT_TRUE(bar->rect().contains(label->geometry()));
    const QRect inner = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font()).boundingRect(QRect(0, 0, inner.width(), 1 << 20), Qt::TextWrapAnywhere, text);
    EXPECT_LE(needed.width(), inner.width());
    EXPECT_LE(needed.height(), inner.height()) << "the label is " << inner.width() << " wide";
    gf_SetCurFileName(QString());
}

// A document that cannot be saved after each part is told on the bar and the status bar from
// start-up on, once, never in a box: a box would hold up the line, whose start input marks.
TEST_F(MarkBarTest, ADocumentThatCannotBeSavedAfterEachPartIsToldWithoutABoxFromStartUp)
{
    Start(1);
    const QString cfgPath = bar->GetZelCfgPath();
    m_apps.clear();
    ZelCfg zc;
    ASSERT_TRUE(gf_ReadZelCfg(zc, cfgPath));
    zc.nSaveEachPart = 1;
    zc.nOnePartPerStart = 1;
    zc.nStartInBit = 2;
    zc.nStartInEdge = 1;
    ASSERT_TRUE(gf_SaveZelCfg(zc, cfgPath));
    const QString doc = workDir.filePath("missing/folder/job.tlx");
    app = StartWithBoard([doc] { gf_SetCurFileName(doc); });
    ASSERT_NE(app, nullptr);
    frame = app->GetMainFrame();
    bar = frame->GetMarkBar();
    dev = bar->GetZelDev();
    ASSERT_EQ(dev->m_cfg.nSaveEachPart, 1);
    const QString told = "Save File Error: " + doc;
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(" | ").toStdString();
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR), told);
    EXPECT_TRUE(bar->IsDlgItemVisible(CMarkBar::IDC_SAVEERROR));
    QCoreApplication::processEvents();
    // A note over the message pane, which the pick tool's line does not cover.
    EXPECT_EQ(frame->statusBar()->currentMessage(), told);
    frame->GetActiveView()->repaint();
    EXPECT_EQ(frame->statusBar()->currentMessage(), told);

    // R saves again and fails again: told already.
    frame->statusBar()->clearMessage();
    bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());

    // The start input marks.
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
    CSimBoard* sim = dev->GetSimBoard();
    sim->ClearTrace();
    ExpectRun();
    sim->SetInput(2, 1);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(bar->GetPartCount(), 1);
    EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 4u);
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR), told);

    // Saved again, then failing anew in a run: told again.
    auto press = [&] {
        ExpectRun();
        sim->SetInput(2, 0);
        bar->OnTimer(CMarkBar::POLL_TIMER);
        sim->SetInput(2, 1);
        bar->OnTimer(CMarkBar::POLL_TIMER);
        QCoreApplication::processEvents();
    };
    gf_SetCurFileName(workDir.filePath("job.tlx"));
    press();
    EXPECT_FALSE(bar->IsDlgItemVisible(CMarkBar::IDC_SAVEERROR));
    gf_SetCurFileName(doc);
    press();
    EXPECT_EQ(RunWindows(), 3);
    EXPECT_EQ(frame->statusBar()->currentMessage(), told);
    EXPECT_TRUE(BoxTexts().isEmpty());
    gf_SetCurFileName(QString());
}

// F2 on a continuous run whose barcode serial "SN" grows past the field's edge at SN10000,
// the start input waited for in a short board list: every part inside the field is marked
// whole, the run ends before the refused part and says so, also when it is the first.
TEST_F(MarkBarTest, AContinuousRunFromF2EndsBeforeTheValueOutsideTheField)
{
    Start(1);
    CSimBoard* sim = dev->GetSimBoard();
    CEntText* t = NewBarcodeSerial();
    ASSERT_NE(t, nullptr);
    t->m_strSnPrefix = QStringLiteral("SN");
    auto show = [t](int v) {
        t->m_strSnStart = t->m_strSnCur = QString::number(v);
        t->m_nSnMarkCount = 0;
        t->UpdateValue();
        EXPECT_GT(t->RebuildAllStrCurve(), 0);
        t->UpdateBox(UPDATEBOX_TREE);
    };
    // SN9999, the widest inside, ends 0.3 mm inside the edge.
    const double edge = 32768.0 * dev->m_dScaleX;
    show(9999);
    t->Transform(CMatrix2d().Move(edge - 0.3 - t->GetArrayBox().x2, 0.0));
    show(10000);
    ASSERT_GT(t->GetArrayBox().x2, edge);
    // The marks of each value inside the field.
    std::map<int, size_t> strokes;
    for (int v = 9940; v <= 9999; ++v) {
        std::unique_ptr<CEntity> copy(t->GetTreeCopy());
        auto* fixed = static_cast<CEntText*>(copy.get());
        fixed->m_bVarText = 0;
        fixed->m_strText = QStringLiteral("SN%1").arg(v);
        ASSERT_GT(fixed->RebuildAllStrCurve(), 0);
        sim->ClearTrace();
        ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        ASSERT_EQ(dev->MarkEntArray(fixed, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        strokes[v] = TraceOf(*sim, SIMTR_MARK).size();
    }
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("add");
    t->UD_AddToChildTail(dm);
    dm->EndUndo();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100");
    bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
    dev->m_cfg.nStartInBit = 1;
    dev->m_cfg.nInListWait = 1;
    sim->SetListCapacity(16);
    // The line gives the start input while the run waits for it, never once it is over: the
    // bar would start the next run.
    bool level = false, pacing = false;
    dev->SetPump([&] {
        if (pacing)
            sim->SetInput(1, (level = !level) ? 1 : 0);
        QCoreApplication::processEvents();
    });
    struct PlainPump
    {
        CZelDev* dev;
        ~PlainPump() { dev->SetPump([] { QCoreApplication::processEvents(); }); }
    } plainPump{dev};
    for (int chunk : {1, 4})
        for (int from : {9940, 9950, 9998}) {
            SCOPED_TRACE("from " + std::to_string(from) + ", chunk " + std::to_string(chunk));
            sim->SetChunk(chunk);
            show(from);
            dm->UpdataBoundBox(0);
            bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
            sim->ClearTrace();
            ExpectUiScriptsUsed();
            ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
                d.KillTimer(CDlgMarkRun::RUN_TIMER);
                pacing = true;
                d.OnTimer(CDlgMarkRun::RUN_TIMER);
                pacing = false;
                sim->SetInput(1, level = false);
            });
            QTest::keyClick(frame, Qt::Key_F2);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(RunWindows(), 1);
            const int parts = 10000 - from;
            size_t whole = 0;
            for (int v = from; v < 10000; ++v)
                whole += strokes[v];
            EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), whole);
            EXPECT_EQ(bar->GetPartCount(), parts);
            EXPECT_EQ(t->m_strSnCur, QStringLiteral("10000"));
            ASSERT_EQ(BoxTexts().size(), 1);
            EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("%1 parts marked; the next value SN10000 of ").arg(parts)))
                << BoxTexts()[0].toStdString();
            EXPECT_FALSE(BoxTexts()[0].contains(QLatin1String("cut short"))) << BoxTexts()[0].toStdString();
            if (HasFailure())
                break;
        }
}

// A continuous run's parts run in one list that the board counts: "Part" shows one part's time
// as the board measured it (from one part's end to the next), never the whole list's.
TEST_F(MarkBarTest, PartTimeOfAContinuousRunIsOnePartsTime)
{
    Start(1);
    for (int i = 0; i < 10; ++i)
        AddSquare(i * 3.0);
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "3");
    bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
    dev->m_cfg.nOnePartPerStart = 1;
    CSimBoard* sim = dev->GetSimBoard();
    sim->ClearTrace();
    ExpectRun();
    bar->OnMark();
    ASSERT_EQ(bar->GetPartCount(), 3);
    const std::vector<SimTraceRec> counts = TraceOf(*sim, SIMTR_MARKCOUNT);
    ASSERT_EQ(counts.size(), 3u);
    const qint64 partMs = std::llround((counts[2].m_dTime - counts[1].m_dTime) / 1000.0);
    ASSERT_GT(partMs, 0);
    int h = 0, m = 0, s = 0, ms = 0;
    CMakeClock::SplitMs(partMs, h, m, s, ms);
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_PARTTIME), CMarkBar::FormatTime(h, m, s, ms));
}

TEST_F(MarkBarTest, PowerOffInputSwitchesThePowerOffUntilTheNextMark)
{
    Start(1);
    dev->m_cfg.nPowerOutBit = 6;
    dev->m_cfg.nLampOutBit = 7;
    dev->m_cfg.nPowerOffInBit = 1;
    bar->OnPower();
    ASSERT_EQ(bar->GetPowerState(), 1);
    EXPECT_EQ(bar->GetLampState(), 1);
    EXPECT_EQ(dev->GetCurOutPortData(), 0xC0);
    dev->GetSimBoard()->SetInput(1, 1);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(bar->GetPowerState(), 0);
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_POWER), "Power Off");
    EXPECT_EQ(bar->GetLampState(), 0);
    EXPECT_EQ(dev->GetCurOutPortData(), 0x00);
    dev->GetSimBoard()->SetInput(1, 0);
    bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(bar->GetPowerState(), 0) << "the power stays off";
    EXPECT_EQ(bar->GetPowerOffState(), 0);
}

// A board that comes back while a run still holds the old object is opened after the run.
TEST_F(MarkBarTest, ArrivalDuringARunWaitsForItsEnd)
{
    Start(1);
    AddSquare();
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
    CSimBoard* sim = dev->GetSimBoard();
    // The run starts only when the script says (ExpectRun), however long the removal takes.
    ExpectRun([sim](CDlgMarkRun&) {
        sim->Unplug();
        QCoreApplication::processEvents();
        EXPECT_EQ(gf_GetZelDev(), nullptr);
        sim->Replug();   // the arrival is delivered by the run's own message pumping
    });
    bar->OnMark();
    EXPECT_EQ(bar->GetPartCount(), 1);
    QCoreApplication::processEvents();
    ASSERT_NE(gf_GetZelDev(), nullptr);
    EXPECT_EQ(gf_GetZelDev(), bar->GetZelDev());
    EXPECT_TRUE(UsbLog().endsWith("Zel arrived!\r\n"));
}

// "Tolvex2 --command 3252" started again during a four-part run: the position file's dialog
// opens and the pick moves only once the run has ended, so every part is marked where the run
// found it.
TEST_F(MarkBarTest, CommandOfASecondStartWaitsForTheRunToEnd)
{
    Start(1);
    const Pt2d pts[5] = {Pt2d(10, 0), Pt2d(20, 0), Pt2d(20, 10), Pt2d(10, 10), Pt2d(10, 0)};
    AddPicked(new CEntCurve2d(pts, 5));
    ASSERT_TRUE(workDir.writeFile("moved.pos", "[POS]\nX=40\nY=0\n[SIZE]\nX=10\nY=10\n"));
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "4");
    CSimBoard* sim = dev->GetSimBoard();
    sim->ClearTrace();

    // The second start comes once the first part is marked.
    bool sent = false;
    dev->SetPump([&] {
        QCoreApplication::processEvents();
        if (sent || bar->GetPartCount() < 1)
            return;
        sent = true;
        CTolvexApp* second = NewApp({"--command", QString::number(CTolvexView::ID_APPLY_POSFILE)});
        EXPECT_FALSE(second->InitInstance());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    });
    ExpectRun();
    const QString pos = workDir.filePath("moved.pos");
    ExpectModal<QFileDialog>([pos](QFileDialog& d) {
        d.selectFile(pos);
        static_cast<QDialog&>(d).accept();
    });
    bar->OnMark();
    dev->SetPump([] { QCoreApplication::processEvents(); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(bar->GetPartCount(), 4);
    const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_FALSE(marks.empty());
    for (const SimTraceRec& m : marks)
        ASSERT_TRUE(m.m_dX > 10 - 1e-6 && m.m_dX < 20 + 1e-6) << "a part was marked at x " << m.m_dX;
    EXPECT_NEAR(gf_GetFennix()->GetPickBox().x1, 10, 1e-9) << "nothing moved during the run";

    // Then the command runs as from the menu.
    ASSERT_TRUE(PumpUntil([] { return CUiScript::Modals().size() >= 2; }, "the handed-over command's file dialog"));
    EXPECT_NEAR(gf_GetFennix()->GetPickBox().x1, 40, 1e-9);
    ASSERT_EQ(CUiScript::Modals().size(), 2);
    EXPECT_TRUE(CUiScript::Modals()[0].className.contains("CDlgMarkRun"));
}

TEST(MarkBarHelpers, PenFactorsAndTimeTexts)
{
    MarkParam p;
    p.m_dMarkSpeed = 1000.0;
    CMarkBar::ApplyUsePenM(p, 1.0, 1.0, 2.0);
    EXPECT_EQ(p.m_nLaserOnTC, 2);
    EXPECT_NEAR(p.m_dEndCompensation, 0.001, 1e-12);
    EXPECT_NEAR(p.m_dAccelerationDistance, 0.001, 1e-12);
    EXPECT_EQ(p.m_nEndTC, 50);
    EXPECT_DOUBLE_EQ(p.m_dBreakAngle, 30.0);
    EXPECT_DOUBLE_EQ(p.m_dMarkSpeed, 1000.0);
    // The longest jump is a hundredth of a millimetre in either unit.
    for (const int unit : {0, 1}) {
        CTolvexCfg cfg;
        cfg.m_nUnitType = unit;
        gf_SetCfg(&cfg);
        MarkParam q;
        CMarkBar::ApplyUsePenM(q, 1.0, 1.0, 2.0);
        gf_SetCfg(nullptr);
        EXPECT_NEAR(q.m_dMaxJumpLength * (unit ? 25.4 : 1.0), 0.01, 1e-12) << unit;
    }

    EXPECT_EQ(CMarkBar::FormatTime(0, 0, 0, 7), "00:00:00.007");
    EXPECT_EQ(CMarkBar::FormatTime(1, 2, 3, 0), "01:02:03.000");
}

} // namespace

namespace {

// The whole program marking one serial text in the font a new text gets (the work directory's
// DejaVu Sans, which the pumps of the tables below are counted in), each part ended by a jump to
// END.
class ContinuousStopTest : public MarkBarTest
{
protected:
    using Strokes = std::vector<SimStroke>;
    static constexpr double END_X = -40.0, END_Y = -40.0;
    enum Kind { PART_BY_PART, COUNTED, FLY };

    void SetUp() override
    {
        MarkBarTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(1));
        sim = dev->GetSimBoard();
        ZelCfg& zc = dev->m_cfg;
        zc.nEndJumpMode = 6;
        zc.dEndX = END_X;
        zc.dEndY = END_Y;
        auto* t = new CEntText(ENT_TEXT);
        t->m_strText = QStringLiteral("100");
        const FontRecord* font = gf_GetFontMgr()->GetFontRecord(t->m_font.m_nFontID);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->m_strFile[0], workDir.filePath("FONT/DejaVuSans.ttf"));
        ASSERT_GT(t->RebuildAllStrCurve(), 0);
        t->UpdateBox(UPDATEBOX_TREE);
        CFennix* dm = gf_GetFennix();
        dm->BeginUndo("add");
        t->UD_AddToChildTail(dm);
        dm->EndUndo();
        text = t;
        // The strokes of each value the runs mark, marked from a fixed copy.
        for (int v : {100, 101, 102, 111, 112, 113, 128, 129, 130, 139, 140, 141, 144, 145, 146, 188, 189, 190}) {
            std::unique_ptr<CEntity> copy(text->GetTreeCopy());
            auto* c = static_cast<CEntText*>(copy.get());
            c->m_strText = QString::number(v);
            ASSERT_GT(c->RebuildAllStrCurve(), 0);
            c->UpdateBox(UPDATEBOX_TREE);
            sim->ClearTrace();
            ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            ASSERT_EQ(dev->MarkEntArray(c, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
            ASSERT_EQ(dev->WaitForMarkFinish(), 0);
            const std::vector<SimTraceRec> trace = sim->GetTrace();
            double x = 0.0, y = 0.0;
            values[TraceStrokes(trace, 0, trace.size(), x, y)] = v;
        }
        text->m_bVarText = 1;
        text->m_nVarKind = VARTEXT_SERIAL;
    }
    void StartAt(int start)
    {
        text->m_strSnStart = text->m_strSnCur = QString::number(start);
        text->m_nSnMarkCount = 0;
        text->UpdateValue();
        text->RebuildAllStrCurve();
        text->UpdateBox(UPDATEBOX_TREE);
        gf_GetFennix()->UpdataBoundBox(0);
        sim->ClearTrace();
    }
    void SetKind(Kind kind, bool continuous)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nPartByPart = kind == PART_BY_PART;
        zc.nFly = kind == FLY;
        zc.nFlyNoWait = 1;
        zc.nEncoderFly = kind == FLY;
        zc.nFlyPerObject = 0;
        zc.dEncoderScale = 1.0;
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, 1);
        if ((bar->GetCheck(CMarkBar::IDC_CONTINUOUS) == BST_CHECKED) != continuous)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
    }
    // A continuous run from the mark bar whose Stop is pressed in the run window at the
    // stopAt-th pump of the board's wait (0: never; stopWhen asked at every pump instead).
    void RunContinuous(Kind kind, int stopAt, const std::function<bool()>& stopWhen = nullptr)
    {
        SetKind(kind, true);
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100000");
        pumps = 0;
        ExpectRun([&](CDlgMarkRun& d) {
            CDlgMarkRun* dlg = &d;
            dev->SetPump([&, dlg] {
                QCoreApplication::processEvents();
                ++pumps;
                if (pumps == stopAt || (stopWhen && stopWhen()))
                    dlg->PressButton(IDCANCEL);
            });
        });
        bar->OnMark();
        dev->SetPump([] { QCoreApplication::processEvents(); });
    }
    // A second run of one part.
    void RunOneMore()
    {
        SetKind(COUNTED, false);
        dev->m_cfg.nFly = 0;
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QString::number(bar->GetPartCount() + 1));
        ExpectRun();
        bar->OnMark();
    }
    // The value each part of the trace marked, in order (0: not a whole value). Parts end at
    // the end jump, a Stop or the end of a list.
    std::vector<int> MarkedValues() const
    {
        std::vector<int> out;
        const std::vector<SimTraceRec> trace = sim->GetTrace();
        size_t from = 0;
        double x = 0.0, y = 0.0;
        for (size_t i = 0; i <= trace.size(); ++i) {
            const bool end = i == trace.size() || trace[i].m_nKind == SIMTR_STOP || trace[i].m_nKind == SIMTR_LISTEND
                             || (trace[i].m_nKind == SIMTR_JUMP && std::fabs(trace[i].m_dX - END_X) < 1e-6
                                 && std::fabs(trace[i].m_dY - END_Y) < 1e-6);
            if (!end)
                continue;
            const Strokes part = TraceStrokes(trace, from, i, x, y);
            if (!part.empty()) {
                const auto it = values.find(part);
                out.push_back(it == values.end() ? 0 : it->second);
            }
            from = i;
        }
        return out;
    }
    // Over the stopped run and the run after it, every value from start is marked whole once
    // and in order (a part cut short may show between them).
    void ExpectEveryValueOnce(int start, const std::string& where)
    {
        std::vector<int> all = MarkedValues();
        std::vector<int> whole;
        for (int v : all)
            if (v)
                whole.push_back(v);
        std::vector<int> expected;
        for (size_t i = 0; i < whole.size(); ++i)
            expected.push_back(start + int(i));
        std::string seen;
        for (int v : all)
            seen += (v ? std::to_string(v) : std::string("?")) + " ";
        EXPECT_EQ(whole, expected) << where << ": marked " << seen;
    }

    CSimBoard* sim = nullptr;
    CEntText* text = nullptr;
    std::map<Strokes, int> values;
    int pumps = 0;
};

} // namespace

// The operator's Stop in the run window of a continuous run at every pump around the end of its
// first part (its last marks, its end jump, the next part's first), whatever the board runs
// between two pumps and the digits of the values, on the shortest board list; then a run of one
// more part.
TEST_F(ContinuousStopTest, AStopAroundAPartsEndMarksEveryValueWholeOnce)
{
    struct KindCase { const char* name; Kind kind; };
    const KindCase kinds[] = {{"part by part", PART_BY_PART}, {"counted", COUNTED}, {"fly", FLY}};
    sim->SetListCapacity(0);
    for (const KindCase& c : kinds)
        for (int chunk = 1; chunk <= 4; ++chunk)
            for (int start : {111, 128, 139, 144, 188}) {
                const std::string where =
                    std::string(c.name) + ", chunk " + std::to_string(chunk) + ", from " + std::to_string(start);
                SCOPED_TRACE(where);
                sim->SetChunk(chunk);
                // The pump at which the board has run the first part's last mark.
                size_t need = 0;
                for (const auto& [strokes, value] : values)
                    if (value == start)
                        need = strokes.size();
                ASSERT_GT(need, 0u);
                StartAt(start);
                int end = 0;
                RunContinuous(c.kind, 0, [&] {
                    if (!end && TraceOf(*sim, SIMTR_MARK).size() >= need)
                        end = pumps;
                    return end && pumps > end + 2;
                });
                ASSERT_GT(end, 0);
                for (int k = std::max(1, end - 1); k <= end + 2; ++k) {
                    StartAt(start);
                    RunContinuous(c.kind, k);
                    RunOneMore();
                    ExpectEveryValueOnce(start, where + ", stopped at pump " + std::to_string(k));
                    if (HasFailure())
                        return;
                }
            }
}

// At these pumps, on the board's long list, the trace ends with a mark, the laser going off and
// the Stop, yet that mark is not the part's last: the part is cut short, the operator is told
// so, and the next run marks its value again.
TEST_F(ContinuousStopTest, APartCutJustBeforeItsLastMarkIsToldAndMarkedAgain)
{
    struct Case { const char* name; Kind kind; int start, pump, cut; };
    const Case cases[] = {
        {"part by part", PART_BY_PART, 111, 18, 111}, {"part by part", PART_BY_PART, 144, 22, 144},
        {"counted", COUNTED, 144, 29, 145},           {"counted", COUNTED, 139, 63, 139},
        {"fly", FLY, 111, 25, 112},                   {"fly", FLY, 144, 30, 145},
    };
    sim->SetChunk(2);
    for (const Case& c : cases) {
        const std::string where = std::string(c.name) + ", from " + std::to_string(c.start) + ", stopped at pump "
                                  + std::to_string(c.pump);
        SCOPED_TRACE(where);
        StartAt(c.start);
        RunContinuous(c.kind, c.pump);
        const std::vector<int> kinds = TraceKinds(*sim);
        const auto stop = std::find(kinds.begin(), kinds.end(), int(SIMTR_STOP));
        ASSERT_GE(stop - kinds.begin(), 2);
        EXPECT_EQ(std::vector<int>(stop - 2, stop + 1), (std::vector<int>{SIMTR_MARK, SIMTR_LASEROFF, SIMTR_STOP}));
        ASSERT_FALSE(CUiScript::MessageBoxes().isEmpty());
        const QString told = CUiScript::MessageBoxes().back().text;
        EXPECT_TRUE(told.contains("cut short") && told.endsWith(QStringLiteral("\"%1\"").arg(c.cut))) << told.toStdString();
        RunOneMore();
        ExpectEveryValueOnce(c.start, where);
        EXPECT_EQ(MarkedValues().back(), c.cut);
    }
}

// A fly run whose list write fails at its 3rd to 8th write, whole part and part by part: the run
// ends with the board's error, and over it and the next run every value from the first is
// marked whole once, a part cut short by the failure included.
TEST_F(ContinuousStopTest, AFailedFlyWriteGivesTheCutPartsValueToTheNextRun)
{
    sim->SetChunk(2);
    for (const int partByPart : {0, 1})
        for (int write = 3; write <= 8; ++write) {
            const std::string where = std::string(partByPart ? "fly, part by part" : "fly") + ", write "
                                      + std::to_string(write) + " failing";
            SCOPED_TRACE(where);
            StartAt(100);
            SetKind(FLY, true);
            dev->m_cfg.nPartByPart = partByPart;
            bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100000");
            sim->InjectFault("listFlyEnable", write, ZEL_ERR_INVALID_CMD);
            ExpectRun();
            bar->OnMark();
            sim->ClearFaults();
            ASSERT_FALSE(CUiScript::MessageBoxes().isEmpty());
            EXPECT_TRUE(CUiScript::MessageBoxes().back().text.contains("(code 1)"))
                << CUiScript::MessageBoxes().back().text.toStdString();
            RunOneMore();
            ExpectEveryValueOnce(100, where);
        }
}

// "Save after each part" on a continuous run written ahead of the board: a text "SN" + serial +
// "348" (exported) and a Code 128 barcode with its own serial, both from 1001. The file saved
// after a part holds the values that follow that part, never those of the parts written ahead,
// so the program killed after the run and started again on the file marks the next value of
// both texts, none skipped and none twice. Paced by the start input 0 waited for in the list
// (two parts, then Stop while the board waits) and free-running (six parts), each also part by
// part.
TEST_F(MarkBarTest, TheFileSavedAfterEachPartRestartsAtTheValueAfterThatPart)
{
    Start(1);
    CSimBoard* sim = dev->GetSimBoard();
    CFennix* dm = gf_GetFennix();
    const QString exported = workDir.filePath("marked.txt");
    {
        auto* text = new CEntText;
        text->m_font.m_dHeight = 3.0;
        text->m_font.m_dWidth = 1.5;
        text->m_strSnPrefix = QStringLiteral("SN");
        text->m_strSnSuffix = QStringLiteral("348");
        text->m_bExport = 1;
        text->m_strExportFile = exported;
        CEntText* code = NewBarcodeSerial();
        ASSERT_NE(code, nullptr);
        double x = -48.0;
        dm->BeginUndo("add");
        for (CEntText* t : {text, code}) {
            t->m_bVarText = 1;
            t->m_nVarKind = VARTEXT_SERIAL;
            t->m_strSnStart = t->m_strSnCur = QStringLiteral("1001");
            t->UpdateValue();
            ASSERT_GT(t->RebuildAllStrCurve(), 0);
            t->UpdateBox(UPDATEBOX_TREE);
            t->Transform(CMatrix2d().Move(x - t->GetArrayBox().x1, -t->GetArrayBox().y1));
            x = t->GetArrayBox().x2 + 5.0;
            t->UD_AddToChildTail(dm);
        }
        dm->EndUndo();
        dm->UpdataBoundBox(0);
    }
    const QString start = workDir.filePath("start.tlx"), job = workDir.filePath("job.tlx"),
                  afterSixth = workDir.filePath("after6.tlx");
    ASSERT_EQ(SaveTlxFile(start, QString(), QString(), QString(), 0), TLXF_OK);
    auto open = [](const QString& path) {
        QString a, d, c;
        EXPECT_EQ(OpenTlxFile(path, a, d, c), TLXF_OK) << path.toStdString();
    };
    // The serial numbers the document's two texts mark next, which they show.
    auto values = [dm] {
        QStringList out;
        for (const CEntity* e = dm->GetChildHead(); e; e = e->GetNext()) {
            const auto* t = static_cast<const CEntText*>(e);
            EXPECT_TRUE(t->m_strText.contains(t->m_strSnCur)) << t->m_strText.toStdString();
            out << t->m_strSnCur;
        }
        return out;
    };
    // What one part of the document marks with these values (each text marked alone).
    auto partStrokes = [&](const QString& shown, const QString& code) {
        std::vector<SimStroke> out;
        const QString shownAs[2] = {shown, code};
        int i = 0;
        for (const CEntity* e = dm->GetChildHead(); e; e = e->GetNext(), ++i) {
            const std::unique_ptr<CEntSuperText> fixed = FixedTextCopy(*e, shownAs[i]);
            EXPECT_NE(fixed, nullptr);
            if (!fixed)
                return out;
            sim->ClearTrace();
            dev->m_nStopRequest = 0;
            EXPECT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            EXPECT_EQ(dev->MarkEntArray(fixed.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
            EXPECT_EQ(dev->WaitForMarkFinish(), 0);
            const std::vector<SimTraceRec> trace = sim->GetTrace();
            double hx = 0.0, hy = 0.0;
            for (const SimStroke& st : TraceStrokes(trace, 0, trace.size(), hx, hy))
                out.push_back(st);
        }
        std::sort(out.begin(), out.end());
        sim->ClearTrace();
        return out;
    };
    struct PlainPump
    {
        CZelDev* dev;
        ~PlainPump() { dev->SetPump([] { QCoreApplication::processEvents(); }); }
    } plainPump{dev};

    struct Case { const char* name; bool input; int partByPart; };
    for (const Case& c : {Case{"paced by the start input", true, 0}, Case{"paced by the start input, part by part", true, 1},
                          Case{"free-running", false, 0}, Case{"free-running, part by part", false, 1}}) {
        SCOPED_TRACE(c.name);
        open(start);
        ForgetEndedRuns({workDir.filePath("user-state/runs")}, workDir.path());
        QFile::remove(exported);
        QFile::remove(afterSixth);
        gf_SetCurFileName(job);
        ZelCfg& zc = dev->m_cfg;
        zc.nSaveEachPart = 1;
        zc.nPartByPart = c.partByPart;
        zc.nStartInBit = c.input ? 0 : -1;
        zc.nStartInEdge = 1;
        zc.nInListWait = c.input ? 1 : 0;
        sim->SetChunk(1);
        sim->SetInput(0, 0);
        if (bar->GetCheck(CMarkBar::IDC_CONTINUOUS) != BST_CHECKED)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "100000");
        bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
        // Paced: a start pulse while fewer than two parts are counted, then the board waits for
        // the next until Stop. Free-running: Stop once six parts are counted, the file saved then
        // kept aside.
        int waited = 0, seenAtCopy = 0;
        ExpectRun([&](CDlgMarkRun& d) {
            CDlgMarkRun* dlg = &d;
            dev->SetPump([&, dlg] {
                QCoreApplication::processEvents();
                const int count = bar->GetPartCount();
                if (c.input) {
                    if (count < 2)
                        sim->PulseInput(0);
                    else if (++waited == 300)
                        dlg->PressButton(IDCANCEL);
                } else if (count >= 6 && !seenAtCopy) {
                    seenAtCopy = count;
                    EXPECT_TRUE(QFile::copy(job, afterSixth));
                    dlg->PressButton(IDCANCEL);
                }
            });
        });
        bar->OnMark();
        dev->SetPump([] { QCoreApplication::processEvents(); });

        QFile f(exported);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList marked = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.close();
        const int parts = int(marked.size());
        QStringList expected;
        for (int v = 1001; v < 1001 + parts; ++v)
            expected << QStringLiteral("SN%1").arg(v) + "348";
        EXPECT_EQ(marked, expected);
        EXPECT_EQ(bar->GetPartCount(), parts);
        if (c.input) {
            EXPECT_EQ(parts, 2);
        } else {
            ASSERT_EQ(seenAtCopy, 6);
            open(afterSixth);
            EXPECT_EQ(values(), (QStringList{QStringLiteral("1007"), QStringLiteral("1007")}));
        }

        // Killed after the run, started again on the file: the next part goes on from there.
        open(job);
        const int next = 1001 + parts;
        ASSERT_EQ(values(), (QStringList{QString::number(next), QString::number(next)}));
        const std::vector<SimStroke> nextPart = partStrokes(QStringLiteral("SN%1").arg(next) + "348", QString::number(next));
        ASSERT_FALSE(nextPart.empty());
        bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QString::number(bar->GetPartCount() + 1));
        ExpectRun();
        bar->OnMark();
        const std::vector<SimTraceRec> trace = sim->GetTrace();
        double hx = 0.0, hy = 0.0;
        EXPECT_EQ(TraceStrokes(trace, 0, trace.size(), hx, hy), nextPart);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), (expected << QStringLiteral("SN%1").arg(next) + "348").join('\n') + '\n');
        f.close();
        if (HasFailure())
            break;
    }
    gf_SetCurFileName(QString());
}

namespace {

// A serial text "SN" from start, listing what it marks in marked.txt of the work folder.
void AddListedSerial(const QString& start, const QString& listing)
{
    auto* text = new CEntText;
    text->m_font.m_dHeight = 3.0;
    text->m_font.m_dWidth = 1.5;
    text->m_bVarText = 1;
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strSnPrefix = QStringLiteral("SN");
    text->m_strSnStart = text->m_strSnCur = start;
    text->m_bExport = 1;
    text->m_strExportFile = listing;
    text->UpdateValue();
    text->RebuildAllStrCurve();
    text->UpdateBox(UPDATEBOX_TREE);
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("add");
    text->UD_AddToChildTail(dm);
    dm->EndUndo();
    dm->UpdataBoundBox(0);
}

QString SerialNow()
{
    const auto* text = static_cast<const CEntText*>(gf_GetFennix()->GetChildHead());
    return text ? text->m_strSnCur : QString();
}

// Program 1 of the tests below holds job, saved with a serial text "SN" from 1001 listed in
// listing, "Save after each part" on and one part a run.
bool HoldListedJob(CZelDev* dev, CMarkBar* bar, const QString& job, const QString& listing)
{
    AddListedSerial(QStringLiteral("1001"), listing);
    if (SaveTlxFile(job, QString(), QString(), QString(), 0) != TLXF_OK)
        return false;
    gf_GetFennix()->SetModifyFlag(0);
    QString open = job;
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    dev->m_cfg.nSaveEachPart = 1;
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
    return gf_GetCurFileName() == job;
}

// Another version of the job, its serial at serial, put over its file as another program's save
// does; the document stays as it is.
bool PutVersionOver(const QString& job, const QString& serial)
{
    auto* text = static_cast<CEntText*>(gf_GetFennix()->GetChildHead());
    const QString held = text->m_strSnCur, other = job + QStringLiteral(".other");
    text->m_strSnCur = serial;
    const bool saved = SaveTlxFile(other, QString(), QString(), QString(), 0) == TLXF_OK;
    text->m_strSnCur = held;
    return saved && QFile::remove(job) && QFile::rename(other, job);
}

// The message boxes shown since the last look.
class BoxesSince
{
public:
    QStringList operator()()
    {
        const QStringList all = BoxTexts();
        const QStringList out = all.mid(m_seen);
        m_seen = all.size();
        return out;
    }

private:
    qsizetype m_seen = 0;
};

// Opening a job changed on disk again before a run gives up only what was saved: unsaved edits
// are asked about as any opening asks, and Cancel there keeps them and marks nothing.
TEST_F(MarkBarTest, OpeningAChangedJobAgainAsksAboutUnsavedEditsFirst)
{
    Start(1);
    const QString job = workDir.filePath("job.tlx"), listing = workDir.filePath("marked.txt");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    ASSERT_TRUE(PutVersionOver(job, QStringLiteral("1022")));
    frame->GetDocument()->SetModifiedFlag(true);

    BoxesSince newBoxes;
    AnswerBoxes({IDYES, IDCANCEL});
    bar->OnMark();
    QStringList boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Do you want to save"))) << boxes[1].toStdString();
    EXPECT_EQ(RunWindows(), 0);
    EXPECT_TRUE(frame->GetDocument()->IsModified());
    EXPECT_FALSE(QFile::exists(listing));

    // No at the save question gives the edits up: the file as it is marks 1022.
    AnswerBoxes({IDYES, IDNO});
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(newBoxes().size(), 2);
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1022\n"));
    gf_SetCurFileName(QString());
}

// Program 1 holds job.tlx; program 2 (another work folder) marks the same file, dies, starts
// again and settles it at 1022. While program 2 marks, program 1 sees its lock on opening and
// at F2 and does not mark; once the file changed on disk, F2 asks first: opened again it marks
// from 1022, never 1001 again, and its save after the part does not write the file back. A file
// touched with the same bytes asks nothing.
TEST_F(MarkBarTest, AJobAnotherProgramMarksOrMarkedIsNotMarkedFromWhatThisOneHeld)
{
    Start(1);
    const QString job = workDir.filePath("job.tlx"), listing = workDir.filePath("marked.txt");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    QString open = job;

    // Program 2 marks: it holds the job's file locked, its note beside the job names it.
    holder.start(QStringLiteral("bash"), {QStringLiteral("-c"), LockedBy, job});
    ASSERT_TRUE(holder.waitForStarted());
    while (!OtherProgramLock(holder.processId()).contains("\nsleep\n") && holder.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_TRUE(CJobLock::IsHeldElsewhere(job));
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("job.tlx.lock"), OtherProgramLock(holder.processId())));
    const QString held = job + QStringLiteral(" is being marked by another program (process %1 on %2)")
                                   .arg(holder.processId())
                                   .arg(QSysInfo::machineHostName());
    BoxesSince newBoxes;
    AnswerBoxes({IDOK});
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 0);
    QStringList boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(held)) << boxes[0].toStdString();
    // Whoever holds it, its lock goes with its process: nothing is for the operator to delete.
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("delete"))) << boxes[0].toStdString();
    // Its record of the parts it sent stands beside the job: opened here, that is no run left
    // over to settle.
    {
        CRunRecord record;
        record.Begin(job + QStringLiteral(".run"), job, true);
        CPartTexts part;
        part.Add(gf_GetFennix()->GetChildHead());
        ASSERT_TRUE(record.Sent(part, QStringLiteral("SN1001")));
    }
    const QByteArray itsRecord = workDir.readFile("job.tlx.run");
    AnswerBoxes({IDOK});
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 1) << "seen on opening, nothing settled: " << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(held)) << boxes[0].toStdString();
    EXPECT_EQ(workDir.readFile("job.tlx.run"), itsRecord);
    EXPECT_EQ(SerialNow(), QStringLiteral("1001"));

    // Killed, restarted and settled: the file holds 1022, its lock is stale.
    holder.kill();
    holder.waitForFinished();
    ASSERT_TRUE(PutVersionOver(job, QStringLiteral("1022")));
    ASSERT_TRUE(QFile::remove(job + QStringLiteral(".run")));
    const QByteArray settled = workDir.readFile("job.tlx");

    // Cancel marks nothing and changes nothing.
    AnswerBoxes({IDCANCEL});
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 0);
    boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(job + QStringLiteral(" was changed on disk"))) << boxes[0].toStdString();
    EXPECT_EQ(workDir.readFile("job.tlx"), settled);
    EXPECT_FALSE(QFile::exists(listing));

    // Opened again from the disk: marks 1022 and saves 1023.
    AnswerBoxes({IDYES});
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(newBoxes().size(), 1);
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1022\n"));
    EXPECT_EQ(SerialNow(), QStringLiteral("1023"));
    EXPECT_FALSE(QFile::exists(job + QStringLiteral(".lock"))) << "the run's lock goes with it";

    // Touched, the same bytes: no question.
    const QByteArray saved = workDir.readFile("job.tlx");
    ASSERT_TRUE(QFile::remove(job));
    ASSERT_TRUE(workDir.writeFile("job.tlx", saved));
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 2);
    EXPECT_TRUE(newBoxes().isEmpty());
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1022\nSN1023\n"));

    // Changed again, to a version at 1500, kept as this program holds it: 1024 to 1499 stay
    // used (named in the question, SN1024 refused); set past them it marks 1500, and asks no more
    // about that file.
    {
        auto* text = static_cast<CEntText*>(gf_GetFennix()->GetChildHead());
        const QString held = text->m_strSnCur;
        text->m_strSnCur = QStringLiteral("1500");
        ASSERT_EQ(SaveTlxFile(workDir.filePath("other.tlx"), QString(), QString(), QString(), 0), TLXF_OK);
        text->m_strSnCur = held;
        ASSERT_TRUE(QFile::remove(job));
        ASSERT_TRUE(QFile::rename(workDir.filePath("other.tlx"), job));
    }
    dev->m_cfg.nSaveEachPart = 0;
    for (int run = 3; run <= 4; ++run) {
        if (run == 3)
            AnswerBoxes({IDNO});
        ExpectRun();
        bar->OnMark();
        EXPECT_EQ(RunWindows(), run);
        boxes = newBoxes();
        ASSERT_EQ(boxes.size(), run == 3 ? 2 : 0) << run << boxes.join('|').toStdString();
        if (run == 3) {
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"SN1024\" to \"SN1499\" on it: they stay used")))
                << boxes[0].toStdString();
            EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("SN1024\nis already marked!"))) << boxes[1].toStdString();
            static_cast<CEntText*>(gf_GetFennix()->GetChildHead())->m_strSnCur = QStringLiteral("1500");
        }
    }
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1022\nSN1023\nSN1500\n"));
    gf_SetCurFileName(QString());
}

// While Mark asks whether to mark a job changed on disk, the bar is busy: F2 pressed three
// times, F1, the start input and the light input start nothing over the question, which stands
// alone; its answer marks once, and nothing pressed meanwhile acts afterwards.
TEST_F(MarkBarTest, WhileMarkAsksNoKeyOrInputStartsAnotherMarkOrAPreview)
{
    StartWithInputs();
    CSimBoard* sim = dev->GetSimBoard();
    const QString job = workDir.filePath("job.tlx");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    gf_SetCurFileName(job);
    ASSERT_TRUE(workDir.writeFile("job.tlx", workDir.readFile("job.tlx") + "x"));

    AnswerBox([&] {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(frame, Qt::Key_F2);
        QTest::keyClick(frame, Qt::Key_F1);
        for (int input : {2, 3}) {
            sim->SetInput(input, 1);
            bar->OnTimer(CMarkBar::POLL_TIMER);
            sim->SetInput(input, 0);
            bar->OnTimer(CMarkBar::POLL_TIMER);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(BoxTexts().size(), 1) << BoxTexts().join('|').toStdString();
        EXPECT_EQ(CUiScript::Modals().size(), 0) << "no mark or preview runs over the question";
        ExpectRun();   // the answer's own
        return IDNO;
    });
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    EXPECT_EQ(bar->GetPartCount(), 1);
    QCoreApplication::processEvents();
    bar->OnTimer(CMarkBar::POLL_TIMER);
    EXPECT_EQ(CUiScript::Modals().size(), 1);
    EXPECT_EQ(BoxTexts().size(), 1);
    gf_SetCurFileName(QString());
}

namespace {

// The test below started again as another program: its role, the job and the parts.
constexpr const char* kOtherRole = "TOLVEX_TEST_OTHER_PROGRAM";
constexpr const char* kOtherJob = "TOLVEX_TEST_OTHER_JOB";

// Program 2 says where it is on its output and waits on its input for program 1.
void Say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

bool Hear()
{
    return std::getchar() != EOF;
}

} // namespace

// Two programs on one job, each in a process and a work folder of its own. Program 1 holds
// job.tlx at SN1001 with "Save after each part" on. Program 2 opens the same file and marks it
// part by part; program 1's F2 meanwhile is told and marks nothing. Program 2 is killed after
// SN1019 and started again, which gives it the job back. Program 1's F2 then asks first: opened
// again from the disk, it marks on from where program 2 left the file, never SN1001 again, and
// its save does not write the file back to 1002. Program 2 marking once more, program 1 opening
// the job is told, leaves program 2's record alone and marks nothing. With saves off, program 1
// marks on from program 2's record.
TEST_F(MarkBarTest, TwoProgramsOnOneJobNeverMarkAValueTwice)
{
    if (const QString role = qEnvironmentVariable(kOtherRole); !role.isEmpty()) {
        // Program 2: "open" opens the job only; "pause,kill" marks it continuously, waits for
        // program 1 after part pause and is killed after part kill; "pause" alone marks pause + 1
        // parts and ends; a third field 0: no save after each part.
        Start(1);
        QString job = qEnvironmentVariable(kOtherJob);
        gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&job));
        ASSERT_EQ(gf_GetCurFileName(), job);
        if (role == QStringLiteral("open")) {
            std::printf("SERIAL %s\n", qPrintable(SerialNow()));
            return;
        }
        const QStringList parts = role.split(QLatin1Char(','));
        const int pause = parts[0].toInt(), kill = parts.size() > 1 ? parts[1].toInt() : 0;
        dev->m_cfg.nSaveEachPart = parts.size() > 2 ? parts[2].toInt() : 1;
        if (kill)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QString::number(kill ? 100000 : pause + 1));
        bool paused = false;
        dev->SetPump([&] {
            QCoreApplication::processEvents();
            const int count = bar->GetPartCount();
            if (count == pause && !paused) {
                paused = true;
                Say("PAUSED");
                Hear();
            } else if (kill && count == kill) {
                Say("KILLME");
                Hear();
                std::_Exit(2);
            }
        });
        ExpectRun();
        bar->OnMark();
        EXPECT_EQ(bar->GetPartCount(), pause + 1);
        return;
    }

    Start(1);
    const QString folder = workDir.filePath("jobs"), job = folder + QStringLiteral("/job.tlx"),
                  listing = folder + QStringLiteral("/marked.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    QString open = job;
    auto readFile = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto listed = [&](int from, int to) {
        QByteArray out;
        for (int v = from; v <= to; ++v)
            out += "SN" + QByteArray::number(v) + '\n';
        return out;
    };

    // Program 2 in role; its output so far.
    QByteArray said;
    auto startOther = [&](const char* role) {
        said.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The one case, whatever slice of the cases this process runs.
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("GTEST_")))
                env.remove(name);
        env.insert(QString::fromLatin1(kOtherRole), QString::fromLatin1(role));
        env.insert(QString::fromLatin1(kOtherJob), job);
        holder.setProcessEnvironment(env);
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=MarkBarTest.TwoProgramsOnOneJobNeverMarkAValueTwice")});
        return holder.waitForStarted();
    };
    // Waits until program 2 says word or ends.
    auto hearOther = [&](const QByteArray& word) {
        while (!said.contains(word) && holder.state() == QProcess::Running && holder.waitForReadyRead(60000))
            said += holder.readAll();
        said += holder.readAll();
        return said.contains(word);
    };
    auto endOther = [&] {
        holder.closeWriteChannel();
        holder.waitForFinished(60000);
        said += holder.readAll();
        return holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
    };
    BoxesSince newBoxes;
    // F2 answered so: one box, which starts with told, and no run.
    auto noRun = [&](int answer, const QString& told) {
        const int runs = RunWindows();
        AnswerBoxes({answer});
        bar->OnMark();
        EXPECT_EQ(RunWindows(), runs);
        const QStringList boxes = newBoxes();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(told)) << boxes[0].toStdString();
    };
    auto held = [&] {
        return job + QStringLiteral(" is being marked by another program (process %1 on %2)")
                         .arg(holder.processId())
                         .arg(QSysInfo::machineHostName());
    };

    // Program 2 marks: program 1's F2 is told and marks nothing.
    ASSERT_TRUE(startOther("5,19"));
    ASSERT_TRUE(hearOther("PAUSED")) << said.toStdString();
    noRun(IDOK, held());
    EXPECT_EQ(readFile(listing), listed(1001, 1005));

    // Killed after SN1019, started again: it has the job back.
    holder.write("\n");
    ASSERT_TRUE(hearOther("KILLME")) << said.toStdString();
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(readFile(listing), listed(1001, 1019));
    ASSERT_TRUE(startOther("open"));
    ASSERT_TRUE(endOther()) << said.toStdString();
    // The parts it had written ahead of the board stay used.
    EXPECT_TRUE(said.contains("SERIAL 1022\n")) << said.toStdString();
    EXPECT_EQ(readFile(listing), listed(1001, 1021));
    const QByteArray settled = readFile(job);

    // Program 1's F2 asks first; Cancel marks and changes nothing.
    noRun(IDCANCEL, job + QStringLiteral(" was changed on disk"));
    EXPECT_EQ(readFile(job), settled);
    EXPECT_EQ(readFile(listing), listed(1001, 1021));

    // Opened again from the disk: it marks on from program 2's last value.
    AnswerBoxes({IDYES});
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 1);
    // Program 2 left the job as its run had it, not saved: opened again here, the same.
    QStringList boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("The job is back as its run had it"))) << boxes[1].toStdString();
    EXPECT_EQ(readFile(listing), listed(1001, 1022));
    EXPECT_EQ(SerialNow(), QStringLiteral("1023"));

    // Program 2 marks once more, from the file program 1 saved: program 1 opening the job (its
    // document not saved) is told, settles nothing of program 2's record and marks nothing.
    ASSERT_TRUE(startOther("1"));
    ASSERT_TRUE(hearOther("PAUSED")) << said.toStdString();
    const QByteArray itsRecord = readFile(job + QStringLiteral(".run"));
    EXPECT_FALSE(itsRecord.isEmpty());
    AnswerBoxes({IDNO, IDOK});
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Do you want to save"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith(held())) << boxes[1].toStdString();
    EXPECT_EQ(SerialNow(), QStringLiteral("1024"));
    noRun(IDOK, held());
    EXPECT_EQ(readFile(listing), listed(1001, 1023));
    EXPECT_EQ(readFile(job + QStringLiteral(".run")), itsRecord);
    // Nor saved over: the file stays program 2's.
    const QByteArray itsFile = readFile(job);
    AnswerBoxes({IDOK});
    EXPECT_FALSE(frame->GetDocument()->DoFileSave());
    boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(held())) << boxes[0].toStdString();
    EXPECT_EQ(readFile(job), itsFile);
    EXPECT_EQ(readFile(job + QStringLiteral(".run")), itsRecord);
    holder.write("\n");
    ASSERT_TRUE(endOther()) << said.toStdString();
    EXPECT_EQ(readFile(listing), listed(1001, 1024));

    // Saves off: program 2 marks SN1025 and SN1026 and leaves the file as it was. Program 1,
    // holding that file (opened and saved), takes program 2's record in at F2 and marks SN1027.
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    ASSERT_EQ(SerialNow(), QStringLiteral("1025"));
    ASSERT_TRUE(frame->GetDocument()->DoFileSave());
    dev->m_cfg.nSaveEachPart = 0;
    newBoxes();
    ASSERT_TRUE(startOther("1,0,0"));
    ASSERT_TRUE(hearOther("PAUSED")) << said.toStdString();
    holder.write("\n");
    ASSERT_TRUE(endOther()) << said.toStdString();
    EXPECT_EQ(readFile(listing), listed(1001, 1026));
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(RunWindows(), 2);
    boxes = newBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The job is back as its run had it"))) << boxes[0].toStdString();
    EXPECT_EQ(readFile(listing), listed(1001, 1027));
    gf_SetCurFileName(QString());
}

namespace {

// The disk the run's record goes to, that looks before each write of the record whether the
// record as it stands knows the job's file as it stands: what a program killed then leaves.
class CKnownAtEveryWrite : public CRunRecordDisk
{
public:
    explicit CKnownAtEveryWrite(const QString& job) : m_job(job), m_pBefore(CRunRecord::SetDisk(this)) {}
    CKnownAtEveryWrite(const CKnownAtEveryWrite&) = delete;
    CKnownAtEveryWrite& operator=(const CKnownAtEveryWrite&) = delete;
    ~CKnownAtEveryWrite() override { CRunRecord::SetDisk(m_pBefore); }

    qint64 Write(int fd, const char* data, qint64 size) override
    {
        Look();
        return CRunRecordDisk::Write(fd, data, size);
    }
    bool Save(const QString& path, const QByteArray& data) override
    {
        Look();
        return CRunRecordDisk::Save(path, data);
    }

    int looks = 0;
    int unknown = 0;

private:
    void Look()
    {
        // A record not begun yet (its first write to come) is none: nothing was sent.
        CRunRecord::Left left;
        QFile f(m_job);
        if (!CRunRecord::Read(m_job + QStringLiteral(".run"), left) || !f.open(QIODevice::ReadOnly))
            return;
        ++looks;
        unknown += !left.Knows(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }

    QString m_job;
    CRunRecordDisk* m_pBefore;
};

} // namespace

// "Save after each part": a program killed at any write of its run's record leaves a job file
// the record knows (the record learns the content before the file holds it), so the job comes
// back as it ran, not refused.
TEST_F(MarkBarTest, APartSaveLeavesAFileTheRunsRecordKnowsAtEveryMoment)
{
    Start(1);
    const QString job = workDir.filePath("job.tlx");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, workDir.filePath("marked.txt")));
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "3");
    CKnownAtEveryWrite disk(job);
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1001\nSN1002\nSN1003\n"));
    EXPECT_GT(disk.looks, 3);
    EXPECT_EQ(disk.unknown, 0);
    gf_SetCurFileName(QString());
}

namespace {

// A disk that takes the records but no note of a record's values (a folder filling up between
// the two).
class CNoNotesDisk : public CRunRecordDisk
{
public:
    CNoNotesDisk() : m_pBefore(CRunRecord::SetDisk(this)) {}
    CNoNotesDisk(const CNoNotesDisk&) = delete;
    CNoNotesDisk& operator=(const CNoNotesDisk&) = delete;
    ~CNoNotesDisk() override { CRunRecord::SetDisk(m_pBefore); }

    bool Rename(const QString& from, const QString& to) override
    {
        static const QRegularExpression note(QStringLiteral("^[0-9a-f]{40}\\.[0-9a-f]+$"));
        if (note.match(QFileInfo(to).fileName()).hasMatch())
            return ++refused, false;
        return CRunRecordDisk::Rename(from, to);
    }

    int refused = 0;

private:
    CRunRecordDisk* m_pBefore;
};

// The records in folder of the run key.
QStringList RecordsOfRun(const QString& folder, const QByteArray& key)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.run")}, QDir::Files | QDir::Hidden)) {
        CRunRecord::Left left;
        if (CRunRecord::Read(dir.filePath(name), left, false) && left.key == key)
            out << name;
    }
    return out;
}

} // namespace

// A run writes its record where the record of the run before it stands, which the document
// took in (saves off, not saved since). The old record goes only once the notes of its values
// stand: where they cannot be written, it stays beside the new one, and goes at the save that
// can write them.
TEST_F(MarkBarTest, ARecordReplacedByTheNextRunStaysWhereItsNotesCannotBeWritten)
{
    Start(1);
    const QString job = workDir.filePath("job.tlx"), listing = workDir.filePath("marked.txt");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    dev->m_cfg.nSaveEachPart = 0;
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "3");
    ExpectRun();
    bar->OnMark();
    ASSERT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1001\nSN1002\nSN1003\n"));
    CRunRecord::Left first;
    ASSERT_TRUE(CRunRecord::Read(job + QStringLiteral(".run"), first, false));
    ASSERT_FALSE(first.key.isEmpty());

    for (const int parts : {1, 2}) {
        SCOPED_TRACE(parts);
        const CNoNotesDisk disk;
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QString::number(bar->GetPartCount() + parts));
        ExpectRun();
        bar->OnMark();
        EXPECT_GT(disk.refused, 0);
        EXPECT_EQ(RecordsOfRun(workDir.path(), first.key), QStringList{QStringLiteral("job.tlx.run")});
    }
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("SN1001\nSN1002\nSN1003\nSN1004\nSN1005\nSN1006\n"));

    // The notes written at last, the save ends it.
    ASSERT_TRUE(frame->GetDocument()->DoFileSave());
    EXPECT_TRUE(RecordsOfRun(workDir.path(), first.key).isEmpty());
    gf_SetCurFileName(QString());
}

// A job in a read-only folder with "Save after each part" on: the save that fails is told at
// the first part on the bar and the status bar, never in a box, and the run marks every part,
// a run of three parts or a continuous one.
TEST_F(MarkBarTest, APartSaveAReadOnlyFolderRefusesIsToldAtTheFirstPartAndTheRunGoesOn)
{
    Start(1);
    const QString folder = workDir.filePath("share"), job = folder + QStringLiteral("/job.tlx");
    ASSERT_TRUE(QDir().mkpath(folder));
    AddListedSerial(QStringLiteral("1001"), workDir.filePath("marked.txt"));
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    gf_SetCurFileName(job);
    dev->m_cfg.nSaveEachPart = 1;
    const QByteArray before = workDir.readFile("share/job.tlx");
    const CReadOnlyFolder readOnly(folder);
    ASSERT_TRUE(readOnly.IsReadOnly());
    const QString told = QStringLiteral("Save File Error: ") + job;
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous, stopped after three parts" : "three parts");
        // A save that works takes the notice away first.
        gf_SetCurFileName(workDir.filePath("saved.tlx"));
        bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
        ASSERT_TRUE(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).isEmpty());
        gf_SetCurFileName(job);
        frame->statusBar()->clearMessage();
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, continuous ? "100000" : "3");
        if ((bar->GetCheck(CMarkBar::IDC_CONTINUOUS) == BST_CHECKED) != continuous)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        QFile::remove(workDir.filePath("marked.txt"));
        QStringList atFirst;
        CDlgMarkRun* run = nullptr;
        bool locked = false;
        dev->SetPump([&] {
            // The folder takes no lock: the program's own state folder holds it.
            locked = locked || QFile::exists(CJobLock::StatePathFor(job));
            if (atFirst.isEmpty() && bar->GetPartCount() == 1)
                atFirst << bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR) << frame->statusBar()->currentMessage();
            if (run && bar->GetPartCount() >= 3)
                run->m_run.RequestStop();
            QCoreApplication::processEvents();
        });
        ExpectRun([&](CDlgMarkRun& d) { run = &d; });
        bar->OnMark();
        dev->SetPump([] { QCoreApplication::processEvents(); });
        EXPECT_EQ(atFirst, (QStringList{told, told}));
        EXPECT_TRUE(locked);
        // Never in a box (a Stop may cut a part, which is told).
        EXPECT_FALSE(BoxTexts().join('|').contains(QStringLiteral("Save File Error"))) << BoxTexts().join('|').toStdString();
        EXPECT_EQ(bar->GetPartCount(), 3);
        EXPECT_EQ(workDir.readFile("marked.txt"), continuous ? QByteArray("SN1004\nSN1005\nSN1006\n")
                                                             : QByteArray("SN1001\nSN1002\nSN1003\n"));
        EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR), told);
        EXPECT_EQ(workDir.readFile("share/job.tlx"), before);
    }
    gf_SetCurFileName(QString());
}


// Another program on the job: this test program started again in a role (kLockRole), in a work
// folder and a home of its own.
constexpr const char* kLockRole = "TOLVEX_TEST_LOCK_ROLE";
constexpr const char* kLockState = "TOLVEX_TEST_LOCK_STATE";
constexpr const char* kLockReadOnly = "TOLVEX_TEST_LOCK_READONLY";

class COtherProgram
{
public:
    COtherProgram() = default;
    COtherProgram(const COtherProgram&) = delete;
    COtherProgram& operator=(const COtherProgram&) = delete;
    ~COtherProgram() { Kill(); }

    // role on job; state: the state folder it keeps records in (empty: its own); readOnly: a
    // folder it cannot write in either.
    bool Start(const QString& home, const QString& role, const QString& job, const QString& state = QString(),
               const QString& readOnly = QString())
    {
        said.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("GTEST_")))
                env.remove(name);
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QString::fromLatin1(kLockRole), role);
        env.insert(QString::fromLatin1(kOtherJob), job);
        env.insert(QString::fromLatin1(kLockState), state);
        env.insert(QString::fromLatin1(kLockReadOnly), readOnly);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        return m_process.waitForStarted();
    }
    // Waits until it says word, or ends.
    bool Hear(const QByteArray& word)
    {
        while (!said.contains(word) && m_process.state() == QProcess::Running && m_process.waitForReadyRead(60000))
            said += m_process.readAll();
        said += m_process.readAll();
        return said.contains(word);
    }
    // Lets it go on to its end.
    bool End()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(60000);
        said += m_process.readAll();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 Pid() const { return m_process.processId(); }

    QByteArray said;

private:
    QProcess m_process;
};

// The lines of a listing that stand in it more than once.
QStringList Twice(const QByteArray& listing)
{
    QStringList twice;
    QSet<QByteArray> seen;
    for (const QByteArray& line : listing.split('\n')) {
        if (!line.isEmpty() && seen.contains(line))
            twice << QString::fromUtf8(line);
        seen.insert(line);
    }
    return twice;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class JobLockTest : public MarkBarTest
{
protected:
    // This process is the other program of the test: it plays its role and says true.
    //  "mark[,saves][,edited]": marks the job continuously (its saves after each part on unless
    //    saves is 0; edited: unsaved edits first) and waits after the first part until killed;
    //  "hold": opens the job, says whether it came back as a run left it, waits for its end;
    //  "start": starts without a document and says whether it holds one;
    //  "save": opens the job and saves it with the serial at 1018, then says what it was told;
    //  "run": marks two parts of the job, saving after each, and ends.
    bool PlaysOtherProgram()
    {
        const QString role = qEnvironmentVariable(kLockRole);
        if (role.isEmpty())
            return false;
        const QString readOnly = qEnvironmentVariable(kLockReadOnly), state = qEnvironmentVariable(kLockState);
        std::unique_ptr<CReadOnlyFolder> folder;
        if (!readOnly.isEmpty())
            folder = std::make_unique<CReadOnlyFolder>(readOnly);
        if (!state.isEmpty())
            CRunRecord::SetStateFolder(state);
        Start(1);
        if (role == QStringLiteral("start")) {
            std::printf("DOC %d\n", gf_GetFennix()->GetChildHead() ? 1 : 0);
            std::fflush(stdout);
            CRunRecord::SetStateFolder(QString());
            return true;
        }
        QString job = qEnvironmentVariable(kOtherJob);
        gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&job));
        EXPECT_EQ(gf_GetCurFileName(), job);
        if (role == QStringLiteral("hold")) {
            Say(gf_GetFennix()->GetModifyFlag() ? "BACK" : "NOTBACK");
            Hear();
        } else if (role == QStringLiteral("save")) {
            static_cast<CEntText*>(gf_GetFennix()->GetChildHead())->m_strSnCur = QStringLiteral("1018");
            frame->GetDocument()->SetModifiedFlag(true);
            Say(frame->GetDocument()->DoFileSave() ? "SAVED" : "NOTSAVED");
            std::printf("TOLD %s\n", qPrintable(BoxTexts().join('|')));
            std::fflush(stdout);
        } else if (role == QStringLiteral("run")) {
            dev->m_cfg.nSaveEachPart = 1;
            bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QStringLiteral("2"));
            ExpectRun();
            bar->OnMark();
            EXPECT_EQ(bar->GetPartCount(), 2) << BoxTexts().join('|').toStdString();
        } else {
            const QStringList parts = role.split(QLatin1Char(','));
            dev->m_cfg.nSaveEachPart = parts.value(1, QStringLiteral("1")).toInt();
            if (parts.contains(QStringLiteral("edited"))) {
                AddSquare(-30.0);
                frame->GetDocument()->SetModifiedFlag(true);
            }
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
            bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QStringLiteral("100000"));
            dev->SetPump([this] {
                QCoreApplication::processEvents();
                if (bar->GetPartCount() == 1) {
                    Say("PAUSED");
                    Hear();
                    std::_Exit(2);
                }
            });
            ExpectRun();
            bar->OnMark();
            // Not paused: what stopped it, for the test to say.
            std::printf("ENDED after %d parts: %s\n", bar->GetPartCount(), qPrintable(BoxTexts().join('|')));
            std::fflush(stdout);
        }
        gf_SetCurFileName(QString());
        CRunRecord::SetStateFolder(QString());
        return true;
    }
    // The listing after this program marked on from a run another program left: more than that
    // run's part, and no value twice.
    static void ExpectMarkedOnAndOnce(const QByteArray& marked)
    {
        EXPECT_GT(marked.count('\n'), 1) << marked.toStdString();
        EXPECT_TRUE(Twice(marked).isEmpty()) << marked.toStdString();
    }
    QString Home(const char* name) const { return workDir.filePath(QStringLiteral("home-%1").arg(name)); }
    // F2 answered so marks nothing and shows one box, which starts with told.
    void NoRun(const QString& told, int answer = IDOK)
    {
        const int runs = RunWindows();
        const qsizetype before = BoxTexts().size();
        AnswerBoxes({answer});
        bar->OnMark();
        EXPECT_EQ(RunWindows(), runs);
        const QStringList boxes = BoxTexts().mid(before);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(told)) << boxes[0].toStdString();
    }
};

// Program 2 marks the job, in a home and a work folder of its own, opened where program 1's
// lock is not where a file beside it would stand for both: in a folder neither may write in,
// or through a link. Program 1's F2 is told and marks nothing, its save does not write over
// the job; killed, program 2 leaves no lock, and program 1 marks on past what it marked.
TEST_F(JobLockTest, ASecondProgramSeesTheJobTakenWhateverItsHomeItsFolderOrTheLinkItOpened)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    struct Case
    {
        const char* name;
        bool readOnly;
        bool link;
    };
    for (const Case& c : {Case{"read-only", true, false}, Case{"link", false, true}}) {
        SCOPED_TRACE(c.name);
        gf_GetFennix()->DestoryAll();
        const QString folder = workDir.filePath(QStringLiteral("jobs-%1").arg(c.name)),
                      job = folder + QStringLiteral("/job.tlx"),
                      listing = workDir.filePath(QStringLiteral("marked-%1.txt").arg(c.name)),
                      link = workDir.filePath(QStringLiteral("docs-%1/link.tlx").arg(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
        ASSERT_TRUE(QFile::link(job, link));
        std::unique_ptr<CReadOnlyFolder> readOnly;
        if (c.readOnly) {
            readOnly = std::make_unique<CReadOnlyFolder>(folder);
            ASSERT_TRUE(readOnly->IsReadOnly());
        }
        const QByteArray before = ReadAll(job);
        COtherProgram other;
        ASSERT_TRUE(other.Start(Home(c.name), QStringLiteral("mark"), c.link ? link : job, QString(),
                                c.readOnly ? folder : QString()));
        ASSERT_TRUE(other.Hear("PAUSED")) << other.said.toStdString();
        const QString told = job + QStringLiteral(" is being marked by another program");
        NoRun(told);
        if (c.link)
            EXPECT_TRUE(BoxTexts().constLast().startsWith(
                told + QStringLiteral(" (process %1 on %2)").arg(other.Pid()).arg(QSysInfo::machineHostName())))
                << BoxTexts().constLast().toStdString();
        AnswerBoxes({IDOK});
        EXPECT_FALSE(frame->GetDocument()->DoFileSave());
        EXPECT_TRUE(BoxTexts().constLast().startsWith(told)) << BoxTexts().constLast().toStdString();
        if (c.readOnly)
            EXPECT_EQ(ReadAll(job), before);
        EXPECT_EQ(ReadAll(listing), QByteArray("SN1001\n"));

        // Killed: the lock went with it.
        other.Kill();
        EXPECT_FALSE(CJobLock::IsHeldElsewhere(job));
        EXPECT_FALSE(CJobLock::IsHeldElsewhere(link));
        if (c.link) {
            // Its part save changed the file, and its record is left: marked from there, never twice.
            AnswerBoxes({IDYES});
            const qsizetype before = BoxTexts().size();
            ExpectRun();
            bar->OnMark();
            const QStringList boxes = BoxTexts().mid(before);
            ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes[0].startsWith(job + QStringLiteral(" was changed on disk"))) << boxes[0].toStdString();
            ExpectMarkedOnAndOnce(ReadAll(listing));
        }
    }
    gf_SetCurFileName(QString());
}

// Killed with parts sent (saves off): two programs started on the job after it. The first gets
// the job back and holds it while it holds the document; the second, opening the job, is told
// and neither takes the record nor marks. Once the first has ended, the second's F2 takes the
// record in and marks past every value sent.
TEST_F(JobLockTest, AJobGivenBackAfterACrashIsTheProgramsItWentTo)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString folder = workDir.filePath("jobs"), job = folder + QStringLiteral("/job.tlx"),
                  listing = workDir.filePath("marked.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    dev->m_cfg.nSaveEachPart = 0;
    {
        COtherProgram dead;
        ASSERT_TRUE(dead.Start(Home("dead"), QStringLiteral("mark,0"), job));
        ASSERT_TRUE(dead.Hear("PAUSED")) << dead.said.toStdString();
    }
    ASSERT_TRUE(QFile::exists(job + QStringLiteral(".run")));
    const QByteArray record = workDir.readFile("jobs/job.tlx.run");

    COtherProgram first;
    ASSERT_TRUE(first.Start(Home("first"), QStringLiteral("hold"), job));
    ASSERT_TRUE(first.Hear("BACK")) << first.said.toStdString();
    ASSERT_FALSE(first.said.contains("NOTBACK")) << first.said.toStdString();

    qsizetype before = BoxTexts().size();
    QString open = job;
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    const QStringList boxes = BoxTexts().mid(before);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    // It holds the job, marking nothing.
    const QString held = job + QStringLiteral(" is held by another program (process %1").arg(first.Pid());
    EXPECT_TRUE(boxes[0].startsWith(held)) << boxes[0].toStdString();
    EXPECT_EQ(SerialNow(), QStringLiteral("1001"));
    EXPECT_FALSE(gf_GetFennix()->GetModifyFlag());
    NoRun(held);
    EXPECT_EQ(workDir.readFile("jobs/job.tlx.run"), record);

    ASSERT_TRUE(first.End()) << first.said.toStdString();
    before = BoxTexts().size();
    ExpectRun();
    bar->OnMark();
    EXPECT_TRUE(BoxTexts().mid(before).join('|').contains(QStringLiteral("The job is back as its run had it")))
        << BoxTexts().mid(before).join('|').toStdString();
    ExpectMarkedOnAndOnce(workDir.readFile("marked.txt"));
    gf_SetCurFileName(QString());
}

// A run marks a job with unsaved edits (its record holds the document) and the job's file moves
// away: a program started without a document leaves that live run's record alone. Once the
// run is dead, a start without a document gives its job back.
TEST_F(JobLockTest, AStartWithoutADocumentLeavesTheRecordOfARunMarkingNowAlone)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString folder = workDir.filePath("jobs"), job = folder + QStringLiteral("/job.tlx"),
                  listing = workDir.filePath("marked.txt"), state = workDir.filePath("state");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    gf_SetCurFileName(QString());
    COtherProgram running;
    ASSERT_TRUE(running.Start(Home("running"), QStringLiteral("mark,0,edited"), job, state));
    ASSERT_TRUE(running.Hear("PAUSED")) << running.said.toStdString();
    ASSERT_TRUE(QFile::rename(job, folder + QStringLiteral("/moved.tlx")));
    const QByteArray record = workDir.readFile("jobs/job.tlx.run");
    ASSERT_FALSE(record.isEmpty());

    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive ? "the run marks" : "the run was killed");
        if (!alive)
            running.Kill();
        COtherProgram starting;
        ASSERT_TRUE(starting.Start(Home(alive ? "alive" : "dead"), QStringLiteral("start"), QString(), state));
        ASSERT_TRUE(starting.End()) << starting.said.toStdString();
        EXPECT_TRUE(starting.said.contains(alive ? "DOC 0\n" : "DOC 1\n")) << starting.said.toStdString();
        if (alive)
            EXPECT_EQ(workDir.readFile("jobs/job.tlx.run"), record);
    }
}

// Killed with parts sent (saves off, an edit unsaved), a program's job is given back to another,
// which holds it; then the job's file is renamed. A program started without a document leaves
// that job alone while its holder lives, and gives it back once it has ended.
TEST_F(JobLockTest, AStartWithoutADocumentLeavesAJobHeldUnderANewNameAlone)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString folder = workDir.filePath("jobs"), job = folder + QStringLiteral("/job.tlx"),
                  state = workDir.filePath("state");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(HoldListedJob(dev, bar, job, workDir.filePath("marked.txt")));
    gf_SetCurFileName(QString());
    {
        COtherProgram dead;
        ASSERT_TRUE(dead.Start(Home("dead"), QStringLiteral("mark,0,edited"), job, state));
        ASSERT_TRUE(dead.Hear("PAUSED")) << dead.said.toStdString();
    }
    ASSERT_TRUE(QFile::exists(job + QStringLiteral(".run")));
    COtherProgram holder;
    ASSERT_TRUE(holder.Start(Home("holder"), QStringLiteral("hold"), job));
    ASSERT_TRUE(holder.Hear("BACK")) << holder.said.toStdString();
    ASSERT_FALSE(holder.said.contains("NOTBACK")) << holder.said.toStdString();
    ASSERT_TRUE(QFile::rename(job, folder + QStringLiteral("/renamed.tlx")));

    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "its holder ended");
        if (!held)
            ASSERT_TRUE(holder.End()) << holder.said.toStdString();
        COtherProgram starting;
        ASSERT_TRUE(starting.Start(Home(held ? "while" : "after"), QStringLiteral("start"), QString(), state));
        ASSERT_TRUE(starting.End()) << starting.said.toStdString();
        EXPECT_TRUE(starting.said.contains(held ? "DOC 0\n" : "DOC 1\n")) << starting.said.toStdString();
    }
}

// Program 2 saves its version of the job over the one program 1 opened: program 1's save, and
// its save before opening another file, ask before they write over it; No keeps program 2's
// file, Yes writes.
TEST_F(JobLockTest, ASaveOverAFileAnotherProgramSavedSinceAsksFirst)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString job = workDir.filePath("job.tlx");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, workDir.filePath("marked.txt")));
    ASSERT_EQ(SaveTlxFile(workDir.filePath("other.tlx"), QString(), QString(), QString(), 0), TLXF_OK);
    COtherProgram other;
    ASSERT_TRUE(other.Start(Home("other"), QStringLiteral("save"), job));
    ASSERT_TRUE(other.End()) << other.said.toStdString();
    ASSERT_TRUE(other.said.contains("SAVED\n")) << other.said.toStdString();
    const QByteArray itsFile = workDir.readFile("job.tlx");
    const QString asked = job + QStringLiteral(" was changed on disk");

    // A save nobody asked for at this moment (after a part, at a reset of the count) does not
    // write over it: the bar says why.
    dev->m_cfg.nSaveEachPart = 1;
    bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
    dev->m_cfg.nSaveEachPart = 0;
    EXPECT_EQ(workDir.readFile("job.tlx"), itsFile);
    EXPECT_TRUE(bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).contains(job + QStringLiteral(" was changed on disk by another program")))
        << bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).toStdString();

    CTolvexDoc* doc = frame->GetDocument();
    qsizetype before = BoxTexts().size();
    AnswerBoxes({IDNO});
    EXPECT_FALSE(doc->DoFileSave());
    QStringList boxes = BoxTexts().mid(before);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(asked)) << boxes[0].toStdString();
    EXPECT_EQ(workDir.readFile("job.tlx"), itsFile);

    // The save before opening another file: No keeps the file and this document.
    doc->SetModifiedFlag(true);
    QString open = workDir.filePath("other.tlx");
    before = BoxTexts().size();
    AnswerBoxes({IDYES, IDNO});
    gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
    boxes = BoxTexts().mid(before);
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].startsWith(asked)) << boxes[1].toStdString();
    EXPECT_EQ(gf_GetCurFileName(), job);
    EXPECT_EQ(workDir.readFile("job.tlx"), itsFile);

    AnswerBoxes({IDYES});
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_NE(workDir.readFile("job.tlx"), itsFile);
    EXPECT_EQ(SerialNow(), QStringLiteral("1001"));
    before = BoxTexts().size();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(BoxTexts().size(), before) << "its own save asks nothing";
    gf_SetCurFileName(QString());
}

// A run's values the job's file does not hold yet (no save after each part) keep the job this
// program's: another program saves nothing over it until this one has saved it.
TEST_F(JobLockTest, AProgramHoldsTheJobWhileItsFileLacksItsRunsValues)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString job = workDir.filePath("job.tlx");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, workDir.filePath("marked.txt")));
    dev->m_cfg.nSaveEachPart = 0;
    ExpectRun();
    bar->OnMark();
    ASSERT_EQ(SerialNow(), QStringLiteral("1002"));
    const QByteArray file = workDir.readFile("job.tlx");
    {
        // Told that this program holds it, idle: not that it marks it.
        COtherProgram other;
        ASSERT_TRUE(other.Start(Home("other"), QStringLiteral("save"), job));
        ASSERT_TRUE(other.End()) << other.said.toStdString();
        EXPECT_TRUE(other.said.contains("NOTSAVED\n")) << other.said.toStdString();
        const QString held = QStringLiteral("TOLD %1 is held by another program (process %2 on %3), which marks nothing now")
                                 .arg(job, QString::number(QCoreApplication::applicationPid()), QSysInfo::machineHostName());
        EXPECT_TRUE(other.said.contains(held.toUtf8())) << other.said.toStdString();
        EXPECT_FALSE(other.said.contains("being marked")) << other.said.toStdString();
    }
    EXPECT_EQ(workDir.readFile("job.tlx"), file);

    // Saved here, the job is free again.
    ASSERT_TRUE(frame->GetDocument()->DoFileSave());
    COtherProgram after;
    ASSERT_TRUE(after.Start(Home("after"), QStringLiteral("save"), job));
    ASSERT_TRUE(after.End()) << after.said.toStdString();
    EXPECT_TRUE(after.said.contains("SAVED\n") && !after.said.contains("NOTSAVED")) << after.said.toStdString();
    gf_SetCurFileName(QString());
}

// Program 2 marks SN1001 and SN1002 of the job program 1 holds at SN1001, saving after each
// part, and ends. Program 1's F2 asks first and names them; answered No, its document stays as
// it is, and its run marks neither of them but says why. Set past them, it marks SN1003.
TEST_F(JobLockTest, KeptOverAnotherProgramsRunThatRunsValuesStayUsed)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    const QString job = workDir.filePath("job.tlx"), listing = workDir.filePath("marked.txt");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
    COtherProgram other;
    ASSERT_TRUE(other.Start(Home("other"), QStringLiteral("run"), job));
    ASSERT_TRUE(other.End()) << other.said.toStdString();
    ASSERT_EQ(ReadAll(listing), QByteArray("SN1001\nSN1002\n"));

    qsizetype before = BoxTexts().size();
    AnswerBoxes({IDNO, IDOK});
    ExpectRun();
    bar->OnMark();
    QStringList boxes = BoxTexts().mid(before);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes[0].startsWith(job + QStringLiteral(" was changed on disk"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"SN1001\" to \"SN1002\""))) << boxes[0].toStdString();
    EXPECT_EQ(ReadAll(listing), QByteArray("SN1001\nSN1002\n")) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.join('|').contains(QStringLiteral("SN1001\nis already marked!"))) << boxes.join('|').toStdString();
    EXPECT_EQ(SerialNow(), QStringLiteral("1001"));

    static_cast<CEntText*>(gf_GetFennix()->GetChildHead())->m_strSnCur = QStringLiteral("1003");
    ExpectRun();
    bar->OnMark();
    EXPECT_EQ(ReadAll(listing), QByteArray("SN1001\nSN1002\nSN1003\n"));
    gf_SetCurFileName(QString());
}

// Program 2 marks the job, saving after each part, and waits after its first with a part sent
// ahead: its part save put a new file in the job's place. Opened here from a hard link to the
// job's file as it was, or from a file put over the job meanwhile, the job's values stay used
// and this program neither marks nor lists that live run's values again. The link is a name of
// the job program 2 marks, which holds it: no run starts there.
TEST_F(JobLockTest, AnotherFileOfALiveJobListsNoneOfItsValuesInFlight)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a hard link" : "a file put over the job");
        // A job made anew: nothing the first case refused holds for it.
        gf_GetFennix()->DestoryAll();
        gf_ForgetLeftRuns(gf_GetFennix());
        const QString folder = workDir.filePath(link ? "linked" : "over"), job = folder + QStringLiteral("/job.tlx"),
                      listing = folder + QStringLiteral("/marked.txt"),
                      open = link ? folder + QStringLiteral("/link.tlx") : job;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
        gf_SetCurFileName(QString());
        const QByteArray file = ReadAll(job);
        if (link)
            ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(open).constData()), 0);
        COtherProgram other;
        ASSERT_TRUE(other.Start(Home(link ? "link" : "over"), QStringLiteral("mark"), job));
        ASSERT_TRUE(other.Hear("PAUSED")) << other.said.toStdString();
        const QByteArray listed = ReadAll(listing);
        ASSERT_EQ(listed, QByteArray("SN1001\n"));
        if (!link) {
            QFile put(folder + QStringLiteral("/put.tlx"));
            ASSERT_TRUE(put.open(QIODevice::WriteOnly) && put.write(file) == file.size());
            put.close();
            ASSERT_TRUE(QFile::remove(job) && QFile::rename(put.fileName(), job));
        }

        qsizetype before = BoxTexts().size();
        QString path = open;
        gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&path));
        ASSERT_EQ(gf_GetCurFileName(), open);
        EXPECT_EQ(ReadAll(listing), listed) << BoxTexts().mid(before).join('|').toStdString();
        if (!link)
            ExpectRun();
        bar->OnMark();
        EXPECT_EQ(ReadAll(listing), listed) << BoxTexts().mid(before).join('|').toStdString();
        if (link)
            EXPECT_TRUE(BoxTexts().mid(before).join('|').contains(QStringLiteral("is being marked by another program")))
                << BoxTexts().mid(before).join('|').toStdString();
        other.Kill();
    }
    gf_SetCurFileName(QString());
}

// The job's file moves to another folder during a run with "Save after each part", or is
// removed: its part saves follow it where the run's lock holds it, or, gone, make no file in
// its old place and say so on the bar, the run marking on.
TEST_F(JobLockTest, PartSavesFollowTheJobMovedDuringTheRunOrStop)
{
    Start(1);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "moved");
        gf_GetFennix()->DestoryAll();
        const QString folder = workDir.filePath(removed ? "removed" : "moved"),
                      job = folder + QStringLiteral("/job.tlx"), listing = folder + QStringLiteral("/marked.txt"),
                      moved = workDir.filePath("elsewhere/job.tlx");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
        gf_GetFennix()->SetModifyFlag(0);
        ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, QStringLiteral("3"));
        bar->SetDlgItemText(CMarkBar::IDC_PARTCOUNT, QStringLiteral("0"));
        QByteArray atMove;
        dev->SetPump([&] {
            QCoreApplication::processEvents();
            if (bar->GetPartCount() == 1 && atMove.isEmpty()) {
                atMove = ReadAll(job);
                ASSERT_TRUE(removed ? QFile::remove(job) : QFile::rename(job, moved));
            }
        });
        ExpectRun();
        bar->OnMark();
        dev->SetPump(nullptr);
        ASSERT_FALSE(atMove.isEmpty());
        EXPECT_EQ(ReadAll(listing), QByteArray("SN1001\nSN1002\nSN1003\n"));
        EXPECT_FALSE(QFile::exists(job)) << "no file made in the job's old place";
        const QString told = bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR);
        if (removed) {
            EXPECT_TRUE(told.contains(job)) << told.toStdString();
            EXPECT_TRUE(gf_GetFennix()->GetModifyFlag());
            EXPECT_EQ(SerialNow(), QStringLiteral("1004"));
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            EXPECT_EQ(gf_GetCurFileName(), moved);
            EXPECT_NE(ReadAll(moved), atMove) << "the part saves went on in the moved file";
            QFile::remove(moved);
        }
    }
    gf_SetCurFileName(QString());
}

// Program 2 marks SN1001 and SN1002 of the job program 1 holds at SN1001, saving after each
// part, and ends. A file program 1 writes from its document then (under another name, over the
// job when its save asks, or in the job's place after the job's file was renamed and a copy put
// over it there) holds SN1001: program 1 names both, once, and the file carries them as used. A
// run marks neither, here (also with no save first) or on that file opened anew.
TEST_F(JobLockTest, AFileWrittenFromADocumentAnotherProgramMarkedPastKeepsThatRunsValuesUsed)
{
    if (PlaysOtherProgram())
        return;
    Start(1);
    enum Way { SAVE_AS, WRITE_OVER, RENAMED_SAVED, RENAMED };
    const struct
    {
        const char* name;
        Way way;
    } cases[] = {{"saved under another name", SAVE_AS},
                 {"written over the job", WRITE_OVER},
                 {"the job renamed, a copy put over it, saved", RENAMED_SAVED},
                 {"the job renamed, a copy put over it, a run here", RENAMED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gf_GetFennix()->DestoryAll();
        gf_ForgetLeftRuns(gf_GetFennix());
        const QString folder = workDir.filePath(QStringLiteral("way%1").arg(int(c.way))),
                      job = folder + QStringLiteral("/job.tlx"), listing = folder + QStringLiteral("/marked.txt"),
                      written = c.way == SAVE_AS ? folder + QStringLiteral("/job2.tlx") : job;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(HoldListedJob(dev, bar, job, listing));
        COtherProgram other;
        ASSERT_TRUE(other.Start(Home(c.name), QStringLiteral("run"), job));
        ASSERT_TRUE(other.End()) << other.said.toStdString();
        const QByteArray marked("SN1001\nSN1002\n");
        ASSERT_EQ(ReadAll(listing), marked);

        BoxesSince boxes;
        boxes();
        QStringList told;
        if (c.way == RENAMED || c.way == RENAMED_SAVED) {
            const QString moved = folder + QStringLiteral("/moved.tlx"), put = folder + QStringLiteral("/put.tlx");
            ASSERT_TRUE(QFile::rename(job, moved) && QFile::copy(moved, put) && QFile::remove(moved)
                        && QFile::rename(put, moved));
        }
        if (c.way != RENAMED) {
            CTolvexDoc* doc = frame->GetDocument();
            doc->SetModifiedFlag(true);
            AnswerBoxes({c.way == WRITE_OVER ? IDYES : IDOK});
            ASSERT_TRUE(c.way == SAVE_AS ? doc->DoSave(written) : doc->DoFileSave());
            ASSERT_EQ(gf_GetCurFileName(), written);
            told = boxes();
            EXPECT_EQ(told.size(), 1) << told.join('|').toStdString();
        }

        ExpectRun();
        bar->OnMark();
        told += boxes();
        EXPECT_EQ(ReadAll(listing), marked) << told.join('|').toStdString();
        EXPECT_TRUE(told.join('|').contains(QStringLiteral("\"SN1001\" to \"SN1002\""))) << told.join('|').toStdString();
        EXPECT_TRUE(told.join('|').contains(QStringLiteral("SN1001\nis already marked!"))) << told.join('|').toStdString();

        if (c.way == RENAMED)
            continue;
        QString open = written;
        gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
        ASSERT_EQ(gf_GetCurFileName(), written);
        ExpectRun();
        bar->OnMark();
        told = boxes();
        EXPECT_EQ(ReadAll(listing), marked) << told.join('|').toStdString();
    }
    gf_SetCurFileName(QString());
}

// What stands as "job.tlx.lock" when no program marks the job only ever said who held it: a
// run, an opening and a save go on as with none, at once, whatever it holds.
TEST_F(JobLockTest, ALockFileOfNoLiveProgramKeepsNoOneOffTheJob)
{
    Start(1);
    const QString job = workDir.filePath("job.tlx"), note = job + QStringLiteral(".lock");
    ASSERT_TRUE(HoldListedJob(dev, bar, job, workDir.filePath("marked.txt")));
    dev->m_cfg.nSaveEachPart = 1;
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForFinished());
    struct Case
    {
        const char* name;
        QByteArray bytes;   // "fifo": a pipe; "huge": 64 MB without a line end
    };
    const Case cases[] = {{"empty", ""},
                          {"no number", "abc\nTolvex\nhost\n"},
                          {"zero", "0\n"},
                          {"below zero", "-7\n"},
                          {"a process gone", OtherProgramLock(gone.processId())},
                          {"a pipe", "fifo"},
                          {"huge", "huge"}};
    int runs = RunWindows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(note);
        if (c.bytes == "fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0644), 0);
        } else {
            QFile f(note);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (c.bytes == "huge")
                ASSERT_TRUE(f.resize(qint64(64) << 20));
            else
                f.write(c.bytes);
        }
        const qsizetype before = BoxTexts().size();
        ExpectRun();
        bar->OnMark();
        EXPECT_EQ(RunWindows(), ++runs);
        EXPECT_TRUE(frame->GetDocument()->DoFileSave());
        QString open = job;
        gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&open));
        EXPECT_EQ(BoxTexts().mid(before), QStringList());
    }
    const QByteArray marked = workDir.readFile("marked.txt");
    EXPECT_EQ(marked.count('\n'), 7) << marked.toStdString();
    EXPECT_TRUE(Twice(marked).isEmpty()) << marked.toStdString();
    QFile::remove(note);
    gf_SetCurFileName(QString());
}

} // namespace
