// The letter list, the ring geometry and the letter-by-letter run on the simulated board.

#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/zel1/MarkMutex.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingPoll.h"
#include "tests/plugins/halotype/RingFixture.h"
#include "tests/support/OtherProgramLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QThread>

namespace {

class RingLettersTest : public RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
        ASSERT_EQ(fonts.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
        gf_SetFontMgr(&fonts);
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        RingTest::TearDown();
    }
    CEntity* AddText(const char* s, double x)
    {
        auto* t = new CEntSuperText;
        t->m_strText = QString::fromLatin1(s);
        t->m_ptPos = Pt2d(x, 0);
        t->SetZ(2.5);
        t->SetPen(3);
        EXPECT_GT(t->RebuildAllStrCurve(), 0);
        t->InsertToChildTail(fennix.get());
        t->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        return t;
    }
    std::vector<double> LetterX1() const
    {
        std::vector<double> v;
        for (const auto& l : ring->m_listLetters)
            v.push_back(l->GetBox().x1);
        return v;
    }

    CFontMgr fonts;
};

TEST_F(RingLettersTest, TextIsSplitIntoLettersSortedAlongTheRing)
{
    CEntity* text = AddText("ABC", 0);
    AddCircle(-50);   // after the text in the document: stays at the end
    ASSERT_EQ(ring->BuildLetterList(0), 0);
    ASSERT_EQ(ring->m_listLetters.size(), 4u);
    const auto x = LetterX1();
    EXPECT_LT(x[0], x[1]);
    EXPECT_LT(x[1], x[2]);
    EXPECT_EQ(ring->m_listLetters[3]->GetType() & 0xffff, ENT_CIRCLE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ring->m_listLetters[i]->GetPen(), 3);
        EXPECT_EQ(ring->m_listLetters[i]->GetZ(), 2.5);
        EXPECT_TRUE(text->GetBox().IsInclude(ring->m_listLetters[i]->GetBox()));
    }

    // A circle before the text is sorted in among the letters by its box.
    fennix->DestoryAll();
    AddCircle(100);
    AddText("ABC", 0);
    AddCircle(-50);
    ASSERT_EQ(ring->BuildLetterList(0), 0);
    ASSERT_EQ(ring->m_listLetters.size(), 5u);
    const auto y = LetterX1();
    EXPECT_TRUE(std::is_sorted(y.begin(), y.begin() + 4));
    EXPECT_EQ(y[3], 99);
    EXPECT_EQ(y[4], -51);
}

TEST_F(RingLettersTest, SelectedOnlyTakesPickedEntitiesAndSkipsControlEntities)
{
    AddCircle(0)->Pick(1);
    AddCircle(5);
    ring->m_bSelectedOnly = 1;
    ring->BuildLetterList(0);
    EXPECT_EQ(LetterX1(), std::vector<double>{-1});
    fennix->GetChildHead()->Pick(0);
    ring->BuildLetterList(0);
    EXPECT_TRUE(ring->m_listLetters.empty());
    ring->MarkRing();
    EXPECT_EQ(ui.BoxTexts(), QStringList{"No data available. Check whether the file was loaded"});
}

TEST_F(RingTest, RingPointGivesLetterOffsetAndZTarget)
{
    const struct
    {
        const char* name;
        int inside;
        int rotationDirection;
        double y;
    } cases[] = {
        {"outside", 0, 0, 9},
        {"ring inside", 1, 0, -9},
        {"outside, direction inverted", 0, 1, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev->m_cfg.axis[0].nDir = c.inside;
        dev->m_cfg.axis[1].dRefCoor = 30;
        ring->m_axes.m_nRotationDirection = c.rotationDirection;
        param.m_dRingDiameter = 18;
        param.m_dRingHeight = 8;
        param.m_dRingL = 50;
        param.m_dRingAngle = 0;
        sim->SetAxisPos(1, 0, 0);
        sim->ClearTrace();
        ring->OnRefresh();
        EXPECT_DOUBLE_EQ(ring->m_dLetterOffset, -4);
        EXPECT_DOUBLE_EQ(sim->GetAxis(1).dPos, 30 - c.y);
        ring->OnSetAsStd();
        EXPECT_EQ(ring->m_dLetterOffset, 0);
    }
    double x = 0, y = 0;
    dev->m_cfg.axis[0].nDir = 0;
    ring->m_axes.m_nRotationDirection = 0;
    ring->CalcRingPoint(18, 8, 50, 0, x, y);
    EXPECT_DOUBLE_EQ(x, 54);
    EXPECT_DOUBLE_EQ(y, 9);
    EXPECT_EQ(param.m_dStdRingDiameter, 18);
}

TEST_F(RingTest, ZHeightIsAlwaysReachedMovingUp)
{
    dev->m_cfg.axis[1].dRefCoor = 30;   // target 21
    for (double from : {40.0, 10.0}) {
        sim->SetAxisPos(1, from, 0);
        sim->ClearTrace();
        ring->OnRefresh();
        const std::vector<double> expected = from > 21 ? std::vector<double>{20, 21} : std::vector<double>{21};
        EXPECT_EQ(AxisMoves(1), expected) << from;
    }
}

// What the ring moves by a fixed number of millimetres is that far (or that fast) on the machine
// in either unit: the end jump's speed, the jog steps of the two axes, and the stretch below its
// height that Refresh takes the Z axis first.
TEST_F(RingTest, FixedMillimetresAreMillimetresInEitherUnit)
{
    const auto lastMove = [&](int axis, int jog, int sel) {
        ui.stepSel = sel;
        sim->SetAxisPos(axis, 0, 0);
        sim->ClearTrace();
        ring->m_pKeys->OnJog(jog);
        const std::vector<double> m = AxisMoves(axis);
        return m.empty() ? 0.0 : m.back();
    };
    struct Case
    {
        const char* name;
        double mm;
        std::function<double()> effect;   // in the configuration's unit
    };
    const Case cases[] = {
        {"end jump speed", 1000.0, [&] {
             fennix->DestoryAll();
             AddCircle(2);
             ring->BuildLetterList(0);
             ring->m_nPart = 0;
             ring->m_nTotalPart = 1;
             dev->m_cfg.nEndJumpMode = 5;
             sim->ClearTrace();
             ring->OnMark();
             const std::vector<SimTraceRec> speeds = TraceOf(*sim, SIMTR_JUMPSPEED);
             return speeds.empty() ? 0.0 : speeds.back().m_dValue;
         }},
        {"rotary jog, step 6", 5.0, [&] { return lastMove(0, CRingKeys::JOG_LEFT, 6); }},
        {"Z jog, step 3", 0.5, [&] { return lastMove(1, CRingKeys::JOG_ZDOWN, 3); }},
        {"Z jog, step 10", 100.0, [&] { return lastMove(1, CRingKeys::JOG_ZDOWN, 10); }},
        {"Z play under the height", 1.0, [&] {
             dev->m_cfg.axis[1].dRefCoor = 30;
             sim->SetAxisPos(1, 40, 0);
             sim->ClearTrace();
             ring->OnRefresh();
             const std::vector<double> m = AxisMoves(1);
             return m.size() == 2 ? m[1] - m[0] : 0.0;
         }},
    };
    for (const int unit : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unit ? ", inch" : ", mm"));
            cfg.m_nUnitType = unit;
            EXPECT_NEAR(c.effect() * (unit ? 25.4 : 1.0), c.mm, 1e-6 * c.mm);
        }
    }
}

// ---------------------------------------------------------------- the run

TEST_F(RingTest, LetterIsMarkedAtTheCentreWithTheRingTurnedToIt)
{
    AddCircle(12.5, 3);
    ring->BuildLetterList(0);
    ring->m_dLetterOffset = -4;
    ring->m_nTotalPart = 1;
    sim->SetAxisPos(0, 40, 0);
    sim->ClearTrace();
    ring->OnMark();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(AxisMoves(0), (std::vector<double>{27.5, 40}));
    const auto marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_FALSE(marks.empty());
    for (const auto& m : marks) {
        EXPECT_NEAR(m.m_dX, 0, 1.0 + 1e-6);
        EXPECT_NEAR(m.m_dY, -1, 1.0 + 1e-6);   // 3 - 4
    }
    EXPECT_EQ(ring->m_nPart, 1);
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 1);
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
    EXPECT_EQ(ring->m_bBusy, 0);
}

TEST_F(RingTest, PartsCountAsConfigured)
{
    struct Case
    {
        const char* name;
        int part, total, onePerStart, reset;
        std::vector<int> after;   // m_nPart after each Mark
        int letters;              // letters marked by all the Marks
    };
    const Case cases[] = {
        {"already past the total", 5, 3, 0, 0, {6}, 2},
        {"past the total, reset", 5, 3, 0, 1, {0}, 2},
        {"up to the total", 0, 3, 0, 0, {3}, 6},
        {"one part per start", 0, 2, 1, 0, {1, 2}, 4},
        {"one part per start, reset", 0, 2, 1, 1, {1, 0}, 4},
    };
    AddCircle(1);
    AddCircle(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring->BuildLetterList(0);
        ring->m_nPart = c.part;
        ring->m_nTotalPart = c.total;
        dev->m_cfg.nOnePartPerStart = c.onePerStart;
        dev->m_cfg.nCountReset = c.reset;
        dev->m_cfg.nTotalMarked = 0;
        sim->ClearTrace();
        std::vector<int> after;
        for (size_t i = 0; i < c.after.size(); ++i) {
            ring->OnMark();
            after.push_back(ring->m_nPart);
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(int(TraceOf(*sim, SIMTR_LASERON).size()), c.letters);
        EXPECT_EQ(dev->m_cfg.nTotalMarked, c.letters / 2);
    }
}

TEST_F(RingTest, StopInputIsNamedAndNothingIsCounted)
{
    dev->m_cfg.wStopHighMask = 1u << 3;
    dev->m_cfg.strInputName[3] = QStringLiteral("Door open");
    dev->m_cfg.nFinishOutBit = 5;
    dev->m_cfg.nBusyOutBit = 6;
    ui.ApplyBoardSetup();
    AddCircle(1);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    sim->SetAxisPos(0, 10, 0);
    sim->SetInput(3, 1);
    sim->ClearTrace();
    ring->OnMark();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Door open");
    EXPECT_EQ(ui.boxes[0].caption, "Stop signal");
    EXPECT_EQ(AxisMoves(0), std::vector<double>{9});   // not moved back
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 0);
    // Busy on and off; no finish pulse.
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x40, 0}));
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
}

// The line reads the error output while a failure of the ring is told; a Stop is none.
TEST_F(RingTest, TheErrorOutputIsOnWhileAFailureIsTold)
{
    enum Kind { BOARD_ERROR, STOP_INPUT, VALUE_REFUSED, ESCAPE };
    const struct
    {
        const char* name;
        Kind kind;
        bool told;
    } cases[] = {{"Escape", ESCAPE, false},
                 {"board error", BOARD_ERROR, true},
                 {"text refused its value", VALUE_REFUSED, true},
                 {"stop input", STOP_INPUT, true}};
    sim->SetListCapacity(0);
    sim->SetChunk(1);
    dev->m_cfg.nErrorOutBit = 4;
    dev->m_cfg.nErrorOutLow = 1;
    dev->m_cfg.wStopHighMask = 1u << 3;
    ui.ApplyBoardSetup();
    AddCircle(1);
    auto* t = new CEntText;
    t->m_bVarText = 1;
    t->InsertToChildTail(fennix.get());
    ring->m_nTotalPart = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev->WritePort(0x10);   // active low: off
        if (c.kind == BOARD_ERROR)
            sim->InjectFault("MarkEnt", 1, ZEL_ERR_CONNECTHOST);
        else if (c.kind == STOP_INPUT)
            sim->SetInput(3, 1);
        else if (c.kind == VALUE_REFUSED)
            sim->InjectFault("ChangeEnt", 1, ZEL_ERR_CONNECTHOST);
        else
            step = [this] {
                if (sim->IsRunning()) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    ring->m_pKeys->OnKey(&esc);
                }
            };
        ui.boxes.clear();
        std::vector<unsigned> whileTold;
        ui.onBox = [&](const QString&) { whileTold.push_back(sim->GetOutputs()); };
        ring->BuildLetterList(0);
        sim->ClearTrace();
        ring->OnMark();
        step = nullptr;
        ui.onBox = nullptr;
        sim->SetInput(3, 0);
        sim->ClearFaults();
        EXPECT_EQ(ring->m_nPart, 0);
        ASSERT_FALSE(whileTold.empty());
        EXPECT_EQ(whileTold, std::vector<unsigned>(whileTold.size(), c.told ? 0u : 0x10u))
            << ui.BoxTexts().join('|').toStdString();
        const std::vector<unsigned> pulse{0, 0x10};
        EXPECT_EQ(TraceOutputs(*sim), c.told ? pulse : std::vector<unsigned>());
    }
}

TEST_F(RingTest, FinishPulseFollowsAMarkedPart)
{
    dev->m_cfg.nFinishOutBit = 5;
    dev->m_cfg.nFinishOutLow = 1;
    dev->m_cfg.nFinishPulseMs = 70;
    AddCircle(1);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    dev->WritePort(0x20);
    sim->ClearTrace();
    ui.onSleep = [this](int) { EXPECT_EQ(sim->GetOutputs(), 0u); };
    ring->OnMark();
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0, 0x20}));
    EXPECT_EQ(ui.sleeps, std::vector<int>{70});
}

TEST_F(RingTest, EmptyListAndLaserNotReadyAreReportedAndEndReady)
{
    ring->m_nTotalPart = 1;
    ring->OnMark();
    EXPECT_EQ(ui.BoxTexts(), QStringList{"No data available. Check whether the file was loaded"});
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");

    ui.boxes.clear();
    AddCircle(1);
    ring->BuildLetterList(0);
    sim->SetLaserReady(0);
    sim->ClearTrace();
    ring->OnMark();
    EXPECT_EQ(ui.BoxTexts(), QStringList{"Laser is not ready!"});
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 0);
    EXPECT_EQ(ring->m_bBusy, 0);
}

TEST_F(RingLettersTest, VariableTextThatCannotChangeAbortsThePart)
{
    AddCircle(-20);
    auto* t = new CEntText;
    t->m_bVarText = 1;   // a serial number: changes before every part
    t->InsertToChildTail(fennix.get());
    fennix->UpdataBoundBox(0);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    ASSERT_TRUE(dev->IsEntWillChange(t));
    sim->InjectFault("ChangeEnt", 1, ZEL_ERR_CONNECTHOST);
    ring->OnMark();
    EXPECT_EQ(ui.BoxTexts(), QStringList{"Connect host failed!"});
    // The circle gathered before the text is not marked either.
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_EQ(dev->m_cfg.nTotalMarked, 0);
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
}

TEST_F(RingTest, EndJumpGoesToTheConfiguredCorner)
{
    AddCircle(10, 20);   // box 9..11 x 19..21
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    const struct
    {
        int mode;
        double x, y;
    } cases[] = {{2, 9, 21}, {3, 11, 21}, {4, 11, 19}, {5, 9, 19}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        dev->m_cfg.nEndJumpMode = c.mode;
        sim->ClearTrace();
        ring->OnMark();
        const auto jumps = TraceOf(*sim, SIMTR_JUMP);
        ASSERT_FALSE(jumps.empty());
        EXPECT_NEAR(jumps.back().m_dX, c.x, 1e-6);
        EXPECT_NEAR(jumps.back().m_dY, c.y, 1e-6);
    }
    // "Mark Selected" with nothing picked: no end jump.
    dev->m_cfg.nEndJumpMode = 5;
    ring->m_bSelectedOnly = 1;
    sim->ClearTrace();
    ring->JumpToBox();
    EXPECT_TRUE(TraceOf(*sim, SIMTR_JUMP).empty());
}

TEST_F(RingTest, AFailedLetterOrEndJumpLeavesNothingOnTheBoardForTheNextRun)
{
    AddCircle(12.5, 3);
    ring->m_dLetterOffset = -4;
    ring->m_nTotalPart = 1;
    const auto run = [this] {
        ring->BuildLetterList(0);
        sim->ClearTrace();
        ring->OnMark();
        return TraceKinds(*sim);
    };
    run();
    // A second run: the board already holds the pen's speeds and traces no change of them.
    const std::vector<int> clean = run();
    ASSERT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());

    struct Case { const char* name; int endJump; std::function<CEntity*()> add; const char* box; };
    const Case cases[] = {
        // A letter that waits between its curves goes to the board curve by curve; the one after
        // the wait lies beyond the field.
        {"letter half written", 0, [this]() -> CEntity* {
             auto* g = new CEntGroup;
             (new CEntCircle2d(Pt2d(30, 0), Pt2d(31, 0)))->InsertToChildTail(g);
             (new CEntTimer(5.0))->InsertToChildTail(g);
             (new CEntCircle2d(Pt2d(30, 120), Pt2d(31, 120)))->InsertToChildTail(g);
             g->InsertToChildTail(fennix.get());
             g->UpdateBox(UPDATEBOX_TREE);
             return g;
         }, "Invalid command parameter"},
        // The letters fit, the document's corner does not.
        {"end jump beyond the field", 3, [this] { return AddCircle(150); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEntity> added(c.add());
        fennix->UpdataBoundBox(0);
        dev->m_cfg.nEndJumpMode = c.endJump;
        ui.boxes.clear();
        run();
        EXPECT_EQ(ui.BoxTexts(), c.box ? QStringList{c.box} : QStringList{});
        EXPECT_FALSE(sim->IsRunning());
        EXPECT_EQ(sim->GetPendingCount(), 0);

        added->Remove();
        fennix->UpdataBoundBox(0);
        dev->m_cfg.nEndJumpMode = 0;
        EXPECT_EQ(run(), clean) << "the next run holds its own letter alone";
    }
}

TEST_F(RingTest, MarkingLockHeldElsewhereIsAwaitedOrGivenUp)
{
    cfg.m_bMarkMutex = 1;
    AddCircle(1);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    CMarkMutex other;
    ASSERT_TRUE(other.TryLock());
    int waits = 0;
    ui.onWait = [&](CMarkMutex*) {
        ++waits;
        EXPECT_EQ(ring->m_bBusy, 1);
        return false;   // the operator gives up
    };
    ring->OnMark();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_EQ(ring->m_bBusy, 0);

    ui.onWait = [&](CMarkMutex* m) {
        other.Unlock();
        return m->TryLock();
    };
    ring->OnMark();
    EXPECT_EQ(ring->m_nPart, 1);
    // Released after the run: another program gets it at once.
    EXPECT_TRUE(other.TryLock());
    other.Unlock();
}

// The board's command file runs before a ring and after it: once the before-run call has run,
// the after-run call follows on every way out; a job the ring does not mark (another program
// marks it, or the operator leaves it after it changed on disk) runs neither. Whatever the ring
// asks stands alone: F2 meanwhile starts nothing.
TEST_F(RingTest, EveryRunOfTheCommandFileBeforeARingIsFollowedByItsAfterRunCall)
{
    constexpr int NO_CALL = -1, AFTER_RUN = 0;
    AddCircle(1);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 100;
    dev->m_cfg.nCmdFile = 1;
    dev->m_cfg.nOnePartPerStart = 1;
    const QString job = workDir.filePath(QStringLiteral("job.tlx"));
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    gf_SetCurFileName(job);
    QProcess other;
    CMarkMutex otherMutex;
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        int lastCall;   // the last command-file call: none, or the after-run one
        int boxes;
        int marked;
    };
    const Case cases[] = {
        {"another program marks the job",
         [&] {
             other.start(QStringLiteral("bash"), {QStringLiteral("-c"), LockedBy, job});
             ASSERT_TRUE(other.waitForStarted());
             while (!OtherProgramLock(other.processId()).contains("\nsleep\n") && other.state() == QProcess::Running)
                 QThread::msleep(5);
             ASSERT_TRUE(workDir.writeFile(QStringLiteral("job.tlx.lock"), OtherProgramLock(other.processId())));
         },
         NO_CALL, 1, 0},
        {"changed on disk and left",
         [&] {
             other.kill();
             other.waitForFinished();
             ASSERT_TRUE(workDir.writeFile(QStringLiteral("job.tlx"), workDir.readFile(QStringLiteral("job.tlx")) + "x"));
             ui.answers = {IDCANCEL};
         },
         NO_CALL, 1, 0},
        {"the marking lock given up",
         [&] {
             ui.answers = {IDOK};
             cfg.m_bMarkMutex = 1;
             ASSERT_TRUE(otherMutex.TryLock());
             ui.onWait = [](CMarkMutex*) { return false; };
         },
         AFTER_RUN, 1, 0},
        {"marked", [&] { otherMutex.Unlock(); }, AFTER_RUN, 0, 1},
    };
    int depth = 0;
    ui.onBox = [&](const QString&) {
        if (depth++ == 0)
            ring->OnMark();   // F2 while the box stands
        --depth;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ui.boxes.clear();
        sim->UpdateLaserState([](SimLaserState& st) { st.nCmdFile = -1; });
        const int before = ring->m_nPart;
        ring->OnMark();
        EXPECT_EQ(sim->GetLaserState().nCmdFile, c.lastCall);
        EXPECT_EQ(int(ui.boxes.size()), c.boxes) << ui.BoxTexts().join('|').toStdString();
        EXPECT_EQ(ring->m_nPart - before, c.marked);
        EXPECT_EQ(ring->m_bBusy, 0);
        if (HasFailure())
            break;
    }
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
    gf_SetCurFileName(QString());
}

TEST_F(RingTest, EscapeStopsARunAndNothingNestsMeanwhile)
{
    AddCircle(1);
    AddCircle(5);
    ring->BuildLetterList(0);
    ring->m_nTotalPart = 1;
    sim->SetAxisPos(0, 10, 0);
    int pumps = 0;
    step = [&] {
        // Once the first letter's list runs.
        if (!sim->IsRunning() || ++pumps != 1)
            return;
        // Mark and a jog during the run are refused; Escape stops it.
        ring->OnMark();
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_TRUE(ring->m_pKeys->OnKey(&left));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(ring->m_pKeys->OnKey(&esc));
    };
    sim->SetChunk(1);   // the board pumps between the commands of a list
    sim->ClearTrace();
    ring->OnMark();
    step = nullptr;
    EXPECT_GE(pumps, 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_EQ(AxisMoves(0), std::vector<double>{9});   // the first letter only, not moved back
    EXPECT_EQ(TraceOf(*sim, SIMTR_STOP).size(), 1u);
    EXPECT_EQ(ui.texts[IDC_RING_STATUS], "Ready");
    // With nothing running Escape is the dialog's.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(ring->m_pKeys->OnKey(&esc));
}

} // namespace

// The dialog's poll takes the start input only while no Mark runs: a second press, one look
// long, at looks of a ring and at every look around its end and of the wait after it, starts the
// next ring exactly when it comes once the Mark has ended. The poll runs at every look, as the dialog's timer does
// inside the ring's own waits. Over the board's chunks, with and without the save after each ring;
// and on the board in real time, where a ring's strokes and moves take the wall clock's time and
// the second press comes at moments of the wall clock across the ring and the wait after it:
// there each press is judged by whether the ring was busy as it came, and both outcomes are
// required of the instant board only.
TEST_F(RingTest, AStartPressCountsOnlyWhileTheRingMarksNothing)
{
    struct Client : CRingPollClient
    {
        CRingMark* ring = nullptr;
        bool marking = false;   // a Mark started by the input runs
        bool IsMarkWindow() const override { return true; }
        bool IsRunBusy() const override { return ring->m_bBusy != 0; }
        void OnStartInput() override
        {
            marking = true;
            ring->OnMark();
            marking = false;
        }
        void OnLightInput() override {}
        void ShowPartTime() override {}
        void ShowStatus(const QString&) override {}
    } client;
    client.ring = ring.get();
    AddCircle(1);
    AddCircle(6);
    ZelCfg& zc = dev->m_cfg;
    zc.nStartInBit = 0;
    // On its level: the poll sees the press whenever it reads it (the latch compares with the
    // reading before the Mark).
    zc.nStartInLatch = 0;
    zc.nOnePartPerStart = 1;
    const QString job = workDir.filePath("job.tlx");
    // Simulated seconds per second in real time: a ring takes some 25 ms of the wall clock.
    constexpr double REAL_TIME_RATE = 40.0;
    // Where a run stands: on the instant board the looks so far, in real time the microseconds
    // of the wall clock since the first press.
    bool realTime = false;
    // The rings marked with the second press at moment at (none when negative; the first press at
    // look 0); whether the ring was busy then; the moment the first ring was last busy.
    const auto run = [&](qint64 at, bool& busyAtPress) {
        CRingPoll poll;
        ring->BuildLetterList(0);
        ring->m_nPart = 0;
        ring->m_nTotalPart = 1000;
        sim->SetInputs(0);
        sim->ClearTrace();
        QElapsedTimer wall;
        wall.start();
        int look = 0;
        qint64 lastBusy = -1;
        bool pressed = false, released = false;
        const auto now = [&] { return realTime ? wall.nsecsElapsed() / 1000 : qint64(look); };
        const auto onLook = [&] {
            const qint64 t = now();
            if (look == 0) {
                sim->SetInput(0, 1);
            } else if (look == 1) {
                sim->SetInput(0, 0);
            } else if (at >= 0 && !pressed && t >= at) {
                busyAtPress = client.marking;
                sim->SetInput(0, 1);
                pressed = true;
            } else if (pressed && !released) {
                sim->SetInput(0, 0);
                released = true;
            }
            if (client.marking)
                lastBusy = t;
            ++look;
            poll.Tick(dev, client);
        };
        step = onLook;
        // The timer ticks until the ring has stood idle a while after the last press: six looks,
        // or in real time 5 ms, looking every 100 µs.
        const qint64 idle = realTime ? 5000 : 6;
        while (now() < std::max(at, lastBusy) + idle || (at >= 0 && !released)) {
            onLook();
            if (realTime)
                QThread::usleep(100);
        }
        step = nullptr;
        return std::make_pair(int(TraceOf(*sim, SIMTR_LASERON).size()) / 2, lastBusy);
    };
    // In real time the board runs what its clock allows between two looks, up to the program's
    // own chunk of commands.
    for (const double rate : {0.0, REAL_TIME_RATE})
    for (const int chunk : rate > 0.0 ? std::vector<int>{64} : std::vector<int>{1, 2, 3, 4})
        for (const bool save : {false, true}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + (save ? ", saved after each ring" : "")
                         + (rate > 0.0 ? ", in real time" : ""));
            realTime = rate > 0.0;
            sim->SetTimeRate(rate);
            sim->SetChunk(chunk);
            zc.nSaveEachPart = save;
            gf_SetCurFileName(save ? job : QString());
            bool busy = false;
            const auto [alone, ringBusy] = run(-1, busy);
            ASSERT_EQ(alone, 1);
            ASSERT_GT(ringBusy, 2);
            std::set<bool> outcomes;
            // Every look around the ring's end, a tenth of them before: a Mark takes none. In
            // real time, every eighth of the first ring's time, up to half of it past its end.
            std::vector<qint64> moments;
            if (realTime)
                for (int eighth = 1; eighth <= 12; ++eighth)
                    moments.push_back(ringBusy * eighth / 8);
            else
                for (qint64 at = 2, stride = std::max<qint64>(1, ringBusy / 10); at <= ringBusy + 3;
                     at += at + stride < ringBusy - 3 ? stride : 1)
                    moments.push_back(at);
            for (const qint64 at : moments) {
                const int rings = run(at, busy).first;
                outcomes.insert(busy);
                EXPECT_EQ(rings, busy ? 1 : 2) << "pressed at " << at << (realTime ? " µs" : "")
                                               << ", the first ring busy until " << ringBusy;
                if (HasFailure())
                    return;
            }
            if (!realTime)
                EXPECT_EQ(outcomes.size(), 2u);
        }
    sim->SetTimeRate(0.0);
    gf_SetCurFileName(QString());
}
