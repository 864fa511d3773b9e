#include "marking/DlgMarkRun.h"
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The run's window, recorded: status texts, messages (with the outputs while each is shown)
// and the pauses of the finish pulse.
struct RecordingUi : CMarkRunUi
{
    CSimBoard* sim = nullptr;
    QStringList status;
    QStringList texts;
    QStringList captions;
    std::vector<unsigned short> outputsDuringMessage;
    std::vector<int> sleeps;
    int invalidates = 0;

    void SetStatusText(const QString& text) override { status << text; }
    int ShowMessage(const QString& text, const QString& caption, unsigned) override
    {
        texts << text;
        captions << caption;
        outputsDuringMessage.push_back(sim ? sim->GetOutputs() : 0);
        return 1;
    }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    void InvalidateView() override { ++invalidates; }
};

struct CountingOwner : CMarkOwner
{
    int count = 0;
    int countShows = 0;
    int GetPartCount() const override { return count; }
    void SetPartCount(int c) override { count = c; }
    void ShowPartCount() override { ++countShows; }
    void ShowPartTime() override {}
    void ShowTotalTime() override {}
};

std::unique_ptr<CEntCurve2d> Square(double x, double y, double side)
{
    const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + side, y), Pt2d(x + side, y + side), Pt2d(x, y + side),
                         Pt2d(x, y)};
    return std::make_unique<CEntCurve2d>(pts, 5);
}

// One instant board, a document with two pens of known speeds, a user with every right.
class MarkRunTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        auto* user = new QUser;
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, 1);
        users.AddUser(user);
        users.SetCurUser(user);
        gf_SetUserMgr(&users);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
        // Own blocks, not the library default.
        fennix->GetPenBox()->GetPen(0)->SetUseDefault(0);
        fennix->GetPenBox()->GetPen(1)->SetUseDefault(0);
        fennix->GetPenBox()->GetPen(0)->GetParam().m_dMarkSpeed = 800.0;
        fennix->GetPenBox()->GetPen(1)->GetParam().m_dMarkSpeed = 500.0;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
        sim = dev->GetSimBoard();
        dev->SetPump([this] {
            ++pumps;
            if (step)
                step();
        });
        ui.sim = sim;
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nTotalCount = 1;
        run->m_nMode = CMarkRun::MODE_MARK;
    }
    void TearDown() override
    {
        run.reset();
        CloseSimBoards(devs);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetUserMgr(nullptr);
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    CEntity* Add(std::unique_ptr<CEntity> ent, int pen = 0)
    {
        ent->SetPen(pen);
        CEntity* e = ent.release();
        e->InsertToChildTail(fennix.get());
        e->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        return e;
    }
    void AddSquares(int n)
    {
        for (int i = 0; i < n; ++i)
            Add(Square(i * 0.5, 0, 10));
    }
    int RunOnce()
    {
        run->Begin();
        EXPECT_TRUE(run->Run());
        return run->GetResult();
    }

    CTolvexCfg cfg;
    QUserMgr users;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    CMakeClock partClock;
    CMakeClock totalClock;
    RecordingUi ui;
    CountingOwner owner;
    std::unique_ptr<CMarkRun> run;
    int pumps = 0;
    std::function<void()> step;
};

TEST_F(MarkRunTest, SquareAndCircleWithTwoPensGiveTraceOutputsAndCount)
{
    Add(Square(0, 0, 10), 0);
    Add(std::make_unique<CEntCircle2d>(Pt2d(30, 0), Pt2d(35, 0)), 1);
    ZelCfg& zc = dev->m_cfg;
    zc.nBusyOutBit = 3;
    zc.nFinishOutBit = 5;
    zc.nFinishPulseMs = 50;
    zc.nEndJumpMode = 6;
    zc.dEndX = 20.0;
    zc.dEndY = 30.0;
    sim->ClearTrace();

    EXPECT_EQ(RunOnce(), 0);

    // Pen 0's speed for the square, pen 1's for the circle.
    std::vector<double> speeds;
    for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARKSPEED))
        speeds.push_back(r.m_dValue);
    EXPECT_EQ(speeds, (std::vector<double>{800.0, 500.0}));
    const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_GT(marks.size(), 8u);
    const double corners[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(marks[i].m_dX, corners[i][0], 1e-9);
        EXPECT_NEAR(marks[i].m_dY, corners[i][1], 1e-9);
    }
    for (size_t i = 4; i < marks.size(); ++i)
        EXPECT_NEAR(std::hypot(marks[i].m_dX - 30.0, marks[i].m_dY), 5.0, 0.01);
    const std::vector<SimTraceRec> jumps = TraceOf(*sim, SIMTR_JUMP);
    ASSERT_FALSE(jumps.empty());
    EXPECT_DOUBLE_EQ(jumps.back().m_dX, 20.0);
    EXPECT_DOUBLE_EQ(jumps.back().m_dY, 30.0);

    // Busy on and off, then one finish pulse of the configured length.
    EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x08, 0x00, 0x20, 0x00}));
    EXPECT_EQ(ui.sleeps, std::vector<int>{50});
    EXPECT_EQ(owner.count, 1);
    EXPECT_EQ(run->GetPartsMarked(), 1);
    EXPECT_TRUE(ui.texts.isEmpty());
    EXPECT_EQ(ui.status.first(), "Marking...");
    EXPECT_EQ(ui.status.last(), "Ready");
}

// Busy (output 1) and the finish pulse (output 2) drive their own bit with its polarity and
// leave every other output (here 9) as it was.
TEST_F(MarkRunTest, OutputsFollowTheirPolarityAndKeepTheOthers)
{
    Add(Square(0, 0, 5));
    ZelCfg& zc = dev->m_cfg;
    zc.nBusyOutBit = 1;
    zc.nFinishOutBit = 2;
    struct Case { int low; unsigned short idle; std::vector<unsigned> outputs; };
    const Case cases[] = {
        {0, 0x200, {0x202, 0x200, 0x204, 0x200}},
        {1, 0x206, {0x204, 0x206, 0x202, 0x206}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        zc.nBusyOutLow = c.low;
        zc.nFinishOutLow = c.low;
        dev->WritePort(c.idle);
        sim->ClearTrace();
        run->m_nPartCount = 0;
        run->m_nMode = CMarkRun::MODE_MARK;
        EXPECT_EQ(RunOnce(), 0);
        EXPECT_EQ(TraceOutputs(*sim), c.outputs);
        EXPECT_EQ(sim->GetOutputs(), c.idle);
    }
}

TEST_F(MarkRunTest, PartsAreCountedToTheTotal)
{
    Add(Square(0, 0, 5));
    struct Case { int total, start, onePerStart, countReset, marked, count; };
    const Case cases[] = {
        {3, 0, 0, 0, 3, 3},   // the whole total in one run
        {3, 0, 1, 0, 1, 1},   // one part per start
        {2, 5, 0, 1, 1, 0},   // already past the total: one part, then the count returns to 0
        {2, 5, 0, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << "/" << c.start << "/" << c.onePerStart);
        dev->m_cfg.nOnePartPerStart = c.onePerStart;
        dev->m_cfg.nCountReset = c.countReset;
        run->m_nTotalCount = c.total;
        run->m_nPartCount = c.start;
        run->m_nMode = CMarkRun::MODE_MARK;
        sim->ClearTrace();
        EXPECT_EQ(RunOnce(), 0);
        EXPECT_EQ(run->GetPartsMarked(), c.marked);
        EXPECT_EQ(owner.count, c.count);
        EXPECT_EQ(int(TraceOf(*sim, SIMTR_LISTEND).size()), c.marked);
    }
}

// A dynamic file is read again before each part: what the file holds when a part starts is
// what that part marks, placed at the old datum point; the re-read is one undo step.
TEST_F(MarkRunTest, DynamicVectorFileIsReadAgainBeforeEachPart)
{
    const auto hpglRect = [](int w) {
        return "IN;PU0,0;PD" + QByteArray::number(w * 40) + ",0," + QByteArray::number(w * 40) + ",200,0,200,0,0;";
    };
    ASSERT_TRUE(workDir.writeFile("part.plt", hpglRect(10)));
    auto file = std::make_unique<CEntVectorFile>();
    ASSERT_EQ(file->ImportFile(workDir.filePath("part.plt")), 1);
    file->SetFlag(VF_DYNAMIC);
    CEntity* ent = Add(std::move(file));
    CMatrix2d m;
    m.Move(5, 5);
    ent->Transform(m);
    fennix->UpdataBoundBox(0);
    // The file changes while the first part is marked.
    bool rewritten = false;
    step = [&] {
        if (!rewritten && !TraceOf(*sim, SIMTR_LISTEND).empty()) {
            rewritten = workDir.writeFile("part.plt", hpglRect(20));
        }
    };
    run->m_nTotalCount = 2;
    sim->ClearTrace();
    EXPECT_EQ(RunOnce(), 0);
    ASSERT_TRUE(rewritten);
    double firstMax = 0, lastMax = 0;
    bool secondPart = false;
    for (const SimTraceRec& r : TraceOf(*sim, {SIMTR_MARK, SIMTR_LISTEND})) {
        if (r.m_nKind == SIMTR_LISTEND) {
            secondPart = true;
            continue;
        }
        (secondPart ? lastMax : firstMax) = std::max(secondPart ? lastMax : firstMax, r.m_dX);
    }
    EXPECT_NEAR(firstMax, 15, 1e-6);
    EXPECT_NEAR(lastMax, 25, 1e-6);
    CEntity* now = fennix->GetChildHead();
    ASSERT_EQ(now->GetType(), ENT_VECTORFILE);
    EXPECT_NEAR(now->GetBox().x1, 5, 1e-9);
    EXPECT_NEAR(now->GetBox().x2, 25, 1e-9);
    EXPECT_TRUE(undo->CanUndo());
    undo->Undo(1);
    EXPECT_NEAR(fennix->GetChildHead()->GetBox().x2, 15, 1e-9);
}

// A Stop counts whenever it comes: before the first list or while the board works. A stopped
// run shows no message, gives no finish pulse and counts no part, but still parks the head.
TEST_F(MarkRunTest, StopAtAnyMomentEndsWith100WithoutFinishPulse)
{
    AddSquares(40);
    dev->m_cfg.nBusyOutBit = 1;
    dev->m_cfg.nFinishOutBit = 2;
    dev->m_cfg.nEndJumpMode = 1;
    for (int stopAt : {0, 3}) {
        SCOPED_TRACE(stopAt);
        sim->ClearTrace();
        pumps = 0;
        run->m_nMode = CMarkRun::MODE_MARK;
        run->Begin();
        if (stopAt == 0)
            run->RequestStop();
        step = [&] { if (pumps == stopAt) run->RequestStop(); };
        ASSERT_TRUE(run->Run());
        step = nullptr;
        EXPECT_EQ(run->GetResult(), 100);
        EXPECT_EQ(run->GetPartsMarked(), 0);
        EXPECT_EQ(owner.count, 0);
        EXPECT_TRUE(ui.texts.isEmpty());
        EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x2, 0x0})) << "busy only";
        const std::vector<SimTraceRec> jumps = TraceOf(*sim, SIMTR_JUMP);
        ASSERT_FALSE(jumps.empty());
        EXPECT_DOUBLE_EQ(jumps.back().m_dX, 0.0);
        EXPECT_DOUBLE_EQ(jumps.back().m_dY, 0.0);
    }
    EXPECT_LT(TraceOf(*sim, SIMTR_MARK).size(), 40u * 4);
}

// The finish pulse follows the parts really marked, however the run ended: a continuous run
// ends only by Stop, and a run can fail after some parts.
TEST_F(MarkRunTest, FinishPulseFollowsThePartsMarkedAfterStopOrError)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nFinishOutBit = 2;
    dev->m_cfg.nFinishPulseMs = 40;
    struct Case {
        const char* name;
        int continuous;
        std::function<void()> setup;
        int result;
    };
    const Case cases[] = {
        {"continuous, stopped after two parts", 1,
         [&] { step = [&] { if (owner.count == 2) run->RequestStop(); }; }, 100},
        {"third part fails", 0, [&] { sim->InjectFault("MarkEntArray", 3, 10); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run->m_nContinuous = c.continuous;
        run->m_nTotalCount = 5;
        run->m_nPartCount = 0;
        owner.count = 0;
        run->m_nMode = CMarkRun::MODE_MARK;
        ui.sleeps.clear();
        sim->ClearTrace();
        c.setup();
        EXPECT_EQ(RunOnce(), c.result);
        step = nullptr;
        EXPECT_GE(run->GetPartsMarked(), 2);
        EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x4, 0x0}));
        EXPECT_EQ(ui.sleeps, std::vector<int>{40});
    }
}

// A document of control steps only has an empty box. Whatever the end-jump mode and the
// red-light mode, the head only goes where the board can go: no corner of the empty box.
TEST_F(MarkRunTest, ControlStepsOnlySendNoCornerOfTheEmptyBox)
{
    Add(std::make_unique<CEntTimer>(5.0));
    auto out = std::make_unique<CEntOutput>();
    out->m_nOutPort = 4;
    Add(std::move(out));
    ZelCfg& zc = dev->m_cfg;
    zc.dEndX = 20.0;
    zc.dEndY = -10.0;
    const double half = zc.dFieldSize / 2.0;
    struct Run { const char* name; int mode; int contour; };
    const Run runs[] = {{"mark", CMarkRun::MODE_MARK, 0},
                        {"light box", CMarkRun::MODE_LIGHT, 0},
                        {"light contour", CMarkRun::MODE_LIGHT, 1}};
    for (const Run& r : runs) {
        for (int endMode = 0; endMode <= 7; ++endMode) {
            SCOPED_TRACE(testing::Message() << r.name << ", end jump " << endMode);
            zc.nEndJumpMode = endMode;
            zc.nRedShowContour = r.contour;
            run->m_nMode = r.mode;
            run->m_nPartCount = 0;
            sim->ClearTrace();
            pumps = 0;
            step = [&] { if (pumps == 5) run->RequestStop(); };
            RunOnce();
            step = nullptr;
            EXPECT_TRUE(ui.texts.isEmpty());
            if (r.mode == CMarkRun::MODE_MARK) {
                EXPECT_EQ(run->GetPartsMarked(), 1);
            }
            const std::vector<SimTraceRec> moves = TraceOf(*sim, {SIMTR_JUMP, SIMTR_MARK});
            for (const SimTraceRec& m : moves) {
                EXPECT_TRUE(std::isfinite(m.m_dX) && std::isfinite(m.m_dY));
                EXPECT_LE(std::fabs(m.m_dX), half);
                EXPECT_LE(std::fabs(m.m_dY), half);
            }
            // Modes that do not depend on the box still park the head.
            if (endMode == 1 || endMode == 6 || endMode == 7) {
                ASSERT_FALSE(moves.empty());
                EXPECT_DOUBLE_EQ(moves.back().m_dX, endMode == 6 ? 20.0 : 0.0);
                EXPECT_DOUBLE_EQ(moves.back().m_dY, endMode == 6 ? -10.0 : 0.0);
            } else {
                EXPECT_TRUE(moves.empty());
            }
        }
    }
}

TEST_F(MarkRunTest, StopInputGives110AndNamesTheInput)
{
    AddSquares(40);
    ZelCfg& zc = dev->m_cfg;
    zc.wStopHighMask = 0x0010;
    zc.strInputName[4] = QStringLiteral("Door open");
    zc.nErrorOutBit = 7;
    zc.nFinishOutBit = 2;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    step = [&] { if (pumps == 2) sim->SetInputs(0x0010); };
    EXPECT_EQ(RunOnce(), 110);
    EXPECT_EQ(ui.texts, QStringList{"Door open"});
    EXPECT_EQ(ui.captions, QStringList{"Stop signal"});
    ASSERT_EQ(ui.outputsDuringMessage.size(), 1u);
    EXPECT_EQ(ui.outputsDuringMessage[0], 0x80) << "error output on while the message shows";
    EXPECT_EQ(sim->GetOutputs(), 0);
    EXPECT_EQ(run->GetPartsMarked(), 0);
}

// Every way a run can fail says why; the outputs show the error only while it is shown.
TEST_F(MarkRunTest, FailuresAreReportedNeverSilent)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nBusyOutBit = 0;
    dev->m_cfg.nErrorOutBit = 1;
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString text;
        unsigned short outputsDuring;
    };
    const Case cases[] = {
        {"list full", [&] { sim->InjectFault("MarkEntArray", 1, 10); },
         "The board reported an error: Write list failed,list is full (code 10).", 0x3},
        {"code without a text", [&] { sim->InjectFault("MarkEntArray", 1, 55); },
         "The board reported an unknown error (code 55).", 0x3},
        {"laser not ready", [&] { sim->SetLaserReady(0); },
         "The board reported an error: Laser state error (code 111).", 0x0},
        {"command file", [&] { dev->m_cfg.nCmdFile = 1; sim->InjectFault("ExecMarkCmdFile", 1, 3); },
         "The board reported an error: Can not run at current state (code 3).", 0x0},
        {"list start", [&] { sim->InjectFault("StartList", 1, 101); },
         "The marking board was lost (unplugged or switched off). Parts marked in this run: 0.", 0x3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearFaults();
        sim->SetLaserReady(1);
        dev->m_cfg.nCmdFile = 0;
        ui.texts.clear();
        ui.outputsDuringMessage.clear();
        c.setup();
        run->m_nMode = CMarkRun::MODE_MARK;
        EXPECT_NE(RunOnce(), 0);
        EXPECT_EQ(ui.texts, QStringList{c.text});
        ASSERT_EQ(ui.outputsDuringMessage.size(), 1u);
        EXPECT_EQ(ui.outputsDuringMessage[0], c.outputsDuring);
        EXPECT_EQ(sim->GetOutputs(), 0);
        EXPECT_EQ(run->GetPartsMarked(), 0);
    }
}

// Each kind of run says there is nothing to mark, under its own caption (the counted run under
// "Prompt", the others under the program's title), and counts nothing.
TEST_F(MarkRunTest, NothingToMarkSaysSoAndCountsNothing)
{
    struct Kind { const char* name; bool continuous, fly; const char* caption; };
    const Kind kinds[] = {
        {"one part", false, false, ""},
        {"counted by the board", true, false, "Prompt"},
        {"fly with the encoder", false, true, ""},
    };
    dev->m_cfg.nFinishOutBit = 2;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        fennix->DestroyAllChild();
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = k.fly;
        zc.nEncoderFly = k.fly;
        zc.nOnePartPerStart = k.continuous;
        run->m_nContinuous = k.continuous;
        run->m_nSelectOnly = 0;
        ui.texts.clear();
        ui.captions.clear();
        run->m_nMode = CMarkRun::MODE_MARK;
        EXPECT_EQ(RunOnce(), 0);
        Add(Square(0, 0, 5));
        run->m_nSelectOnly = 1;
        run->m_nMode = CMarkRun::MODE_MARK;
        EXPECT_EQ(RunOnce(), 0);
        EXPECT_EQ(ui.texts, (QStringList{"No data available. Check whether the file was loaded",
                                         "No data available. Check whether the object was selected "}));
        EXPECT_EQ(ui.captions, QStringList(2, QString::fromLatin1(k.caption)));
        EXPECT_EQ(owner.count, 0);
        EXPECT_TRUE(TraceOutputs(*sim).empty()) << "no finish pulse for nothing";
    }
}

// Code 140 from the board ends a counted run as a stop; a fly run tells it as the board's error
// under "Warn", with the error output set while the message shows.
TEST_F(MarkRunTest, CodeHundredFortyIsAStopOfACountedRunAndAnErrorOfAFlyRun)
{
    Add(Square(0, 0, 5));
    ZelCfg& zc = dev->m_cfg;
    zc.nErrorOutBit = 1;
    zc.nEncoderFly = 1;
    zc.dEncoderScale = 1.0;
    sim->SetEncoderSpeed(1e6);
    sim->SetInput(0, 1);

    zc.nFly = 1;
    sim->InjectFault("lsFlyWaitInput", 1, ZEL_ERR_USERSTOPMARK2);
    run->m_nMode = CMarkRun::MODE_MARK;
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK2);
    EXPECT_EQ(ui.texts, QStringList{"The board reported an error: User stop the mark (code 140)."});
    EXPECT_EQ(ui.captions, QStringList{"Warn"});
    ASSERT_EQ(ui.outputsDuringMessage.size(), 1u);
    EXPECT_EQ(ui.outputsDuringMessage[0], 0x2) << "error output on while the message shows";
    EXPECT_EQ(sim->GetOutputs(), 0);

    zc.nFly = 0;
    zc.nOnePartPerStart = 1;
    run->m_nContinuous = 1;
    ui.texts.clear();
    sim->ClearFaults();
    sim->InjectFault("MarkEntArray", 1, ZEL_ERR_USERSTOPMARK2);
    run->m_nMode = CMarkRun::MODE_MARK;
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join(" | ").toStdString();
}

TEST_F(MarkRunTest, ErrorTexts)
{
    const struct { unsigned short code; const char* text; } rows[] = {
        {0, "Success"}, {1, "Invalid command"}, {2, "Invalid command parameter"},
        {3, "Can not run at current state"}, {4, "run command outtime"},
        {7, "Clear list failed,list is running"}, {10, "Write list failed,list is full"},
        {100, "User stop the mark"}, {101, "Invalid device handle"}, {111, "Laser state error"},
        {120, "Axis out range!"}, {121, "Fly speed is too fast"}, {130, "Connect host failed!"},
        {131, "Door is opened,please close it!"}, {140, "User stop the mark"},
        {55, "Unknow command:55"}, {static_cast<unsigned short>(-1), "Unknow command:65535"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GetZelErrorText(r.code), r.text) << r.code;
}

TEST_F(MarkRunTest, RedLightBoxOfAPointIsATinyCorrectedSquare)
{
    Add(std::make_unique<CEntPoint2d>(Pt2d(5, 5)));
    ZelCfg& zc = dev->m_cfg;
    zc.nRedShowContour = 0;
    zc.dRedScaleX = 2.0;
    zc.dRedOffsetX = 1.0;
    zc.nEndJumpMode = 0;
    sim->SetListCapacity(16);
    run->m_nMode = CMarkRun::MODE_LIGHT;
    step = [&] { if (pumps == 3) run->RequestStop(); };
    EXPECT_EQ(RunOnce(), 100);
    const std::vector<SimTraceRec> jumps = TraceOf(*sim, SIMTR_JUMP);
    ASSERT_GE(jumps.size(), 4u);
    const double want[4][2] = {{11.02, 5.0}, {11.02, 5.01}, {11.0, 5.01}, {11.0, 5.0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(jumps[i].m_dX, want[i][0], 1e-9);
        EXPECT_NEAR(jumps[i].m_dY, want[i][1], 1e-9);
    }
    EXPECT_TRUE(TraceOf(*sim, SIMTR_LASERON).empty());
    EXPECT_TRUE(ui.texts.isEmpty());
    EXPECT_EQ(run->m_nMarkRequested, 0);
}

// An arrow key during a contour pass moves the entities once, as one undo step, and the
// preview goes on over the new geometry until the operator stops it.
TEST_F(MarkRunTest, RedLightKeysMoveAndScaleBetweenPasses)
{
    CEntity* sq = Add(Square(0, 0, 10));
    cfg.m_dNudgeDist = 2.0;
    dev->m_cfg.nRedShowContour = 1;
    EXPECT_FALSE(run->OnPreviewKey(CMarkRun::KEY_LEFT)) << "not in a marking run";
    run->m_nMode = CMarkRun::MODE_LIGHT;
    int keys = 0;
    step = [&] {
        if (pumps == 2) {
            keys += run->OnPreviewKey(CMarkRun::KEY_LEFT);
            keys += run->OnPreviewKey(CMarkRun::KEY_LEFT);
        }
        if (pumps == 6)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), 100);
    EXPECT_EQ(keys, 2);
    CEntity* moved = fennix->GetChildHead();
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, sq);
    EXPECT_NEAR(moved->GetBox().x1, -2.0, 1e-9) << "two presses in one pass move once";
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Pick move");
    EXPECT_EQ(ui.invalidates, 1);
    EXPECT_TRUE(TraceOf(*sim, SIMTR_LASERON).empty());
    bool before = false, after = false;
    for (const SimTraceRec& r : TraceOf(*sim, SIMTR_JUMP)) {
        before = before || std::fabs(r.m_dX - 10.0) < 1e-9;
        after = after || std::fabs(r.m_dX - 8.0) < 1e-9;
    }
    EXPECT_TRUE(before && after) << "traced before and after the move";

    // Page Up scales about the centre (a scale, not a move).
    step = [&] {
        if (pumps == 2)
            run->OnPreviewKey(CMarkRun::KEY_PRIOR);
        if (pumps == 6)
            run->RequestStop();
    };
    pumps = 0;
    run->m_nMode = CMarkRun::MODE_LIGHT;
    EXPECT_EQ(RunOnce(), 100);
    EXPECT_NEAR(fennix->GetChildHead()->GetBox().Width(), 11.0, 1e-9);
}

// The red-light keys move only what the pick tool could move, under its right and mode.
TEST_F(MarkRunTest, RedLightKeysLeaveLockedAndHiddenEntitiesAndRespectRightAndMode)
{
    cfg.m_dNudgeDist = 2.0;
    dev->m_cfg.nRedShowContour = 1;
    struct Case {
        const char* name;
        int workMode;
        int pickMove;
        bool lockA, hideA, lockB;
        bool taken;
        double ax, bx;   // left edges of A and B after the preview
    };
    const Case cases[] = {
        {"both move", 0, 1, false, false, false, true, -2.0, 18.0},
        {"locked A stays", 0, 1, true, false, false, true, 0.0, 18.0},
        {"hidden A stays", 0, 1, false, true, false, true, 0.0, 18.0},
        {"nothing movable", 0, 1, true, false, true, false, 0.0, 20.0},
        {"no pick-move right", 0, 0, false, false, false, false, 0.0, 20.0},
        {"no-editing mode", 2, 1, false, false, false, false, 0.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennix->DestoryAll();
        CEntity* a = Add(Square(0, 0, 10));
        CEntity* b = Add(Square(20, 0, 10));
        a->Lock(c.lockA);
        a->Hide(c.hideA);
        b->Lock(c.lockB);
        cfg.m_nWorkMode = c.workMode;
        users.GetCurUser()->SetEnPickMove(c.pickMove);
        bool taken = false;
        pumps = 0;
        step = [&] {
            if (pumps == 2)
                taken = run->OnPreviewKey(CMarkRun::KEY_LEFT);
            if (pumps == 6)
                run->RequestStop();
        };
        run->m_nMode = CMarkRun::MODE_LIGHT;
        EXPECT_EQ(RunOnce(), 100);
        step = nullptr;
        EXPECT_EQ(taken, c.taken);
        ASSERT_NE(fennix->GetChildHead(), nullptr);
        ASSERT_NE(fennix->GetChildHead()->GetNext(), nullptr);
        EXPECT_NEAR(fennix->GetChildHead()->GetBox().x1, c.ax, 1e-9);
        EXPECT_NEAR(fennix->GetChildHead()->GetNext()->GetBox().x1, c.bx, 1e-9);
    }
    cfg.m_nWorkMode = 0;
}

// Page Up scales what moves about its own centre, not about a locked neighbour's box.
TEST_F(MarkRunTest, RedLightScaleKeyScalesAboutTheMovableEntities)
{
    dev->m_cfg.nRedShowContour = 1;
    Add(Square(0, 0, 10));
    Add(Square(100, 0, 10))->Lock(1);
    step = [&] {
        if (pumps == 2)
            run->OnPreviewKey(CMarkRun::KEY_PRIOR);
        if (pumps == 6)
            run->RequestStop();
    };
    run->m_nMode = CMarkRun::MODE_LIGHT;
    EXPECT_EQ(RunOnce(), 100);
    const Box2d box = fennix->GetChildHead()->GetBox();
    EXPECT_NEAR(box.x1, -0.5, 1e-9);
    EXPECT_NEAR(box.x2, 10.5, 1e-9);
    EXPECT_NEAR(fennix->GetChildHead()->GetNext()->GetBox().x1, 100.0, 1e-9);
}

TEST_F(MarkRunTest, RedLightWithNothingVisibleOnlyWaitsAndBoardFaultsAreReported)
{
    CEntity* sq = Add(Square(0, 0, 10));
    sq->Hide(1);
    dev->m_cfg.nRedShowContour = 1;
    run->m_nMode = CMarkRun::MODE_LIGHT;
    step = [&] { if (pumps == 3) run->RequestStop(); };
    EXPECT_EQ(RunOnce(), 100);
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_TRUE(ui.texts.isEmpty());

    sq->Hide(0);
    sim->InjectFault("listJumpSpeed", 1, 3);
    run->m_nMode = CMarkRun::MODE_LIGHT;
    EXPECT_EQ(RunOnce(), 3);
    EXPECT_EQ(ui.texts, QStringList{"The board reported an error: Can not run at current state (code 3)."});
}

// The window: an unknown mode closes at once; a run detaches the window from the board.
TEST_F(MarkRunTest, DialogRunsItsModeOnceAndLeavesTheBoardFree)
{
    Add(Square(0, 0, 5));
    {
        CDlgMarkRun dlg(&owner);
        dlg.m_run.m_pZelDev = dev;
        dlg.m_run.m_nMode = 7;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(CUiScript::Modals().size(), 0) << "no modal loop was entered";
    }
    CDlgMarkRun dlg(&owner);
    dlg.m_run.m_pZelDev = dev;
    dlg.m_run.m_nMode = CMarkRun::MODE_MARK;
    dlg.m_run.m_nTotalCount = 1;
    QWidget* ownerDuring = nullptr;
    ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
        ownerDuring = dev->GetOwen();
        d.PressButton(IDOK);   // Enter does nothing
        // ... not even with the Stop button focused.
        QPushButton* stop = d.GetDlgItem<QPushButton>(IDCANCEL);
        stop->setFocus();
        QTest::keyClick(stop, Qt::Key_Return);
        QTest::keyClick(stop, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(d.isVisible());
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_run.GetResult(), 0) << "not stopped";
    EXPECT_EQ(ownerDuring, &dlg);
    EXPECT_EQ(dev->GetOwen(), nullptr);
    EXPECT_EQ(dev->m_pStatusCtrl, nullptr);
    EXPECT_EQ(owner.count, 1);
}

// Stop in the window during the run (through the board's pump) ends it; with the red-light
// continuous flag the window offers Mark instead, which also asks for a mark.
TEST_F(MarkRunTest, DialogStopAndMarkButtons)
{
    AddSquares(40);
    CDlgMarkRun dlg(&owner);
    dlg.m_run.m_pZelDev = dev;
    dlg.m_run.m_nMode = CMarkRun::MODE_MARK;
    dlg.m_run.m_nTotalCount = 1;
    ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
        step = [&] { if (pumps == 2) d.PressButton(IDCANCEL); };
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_run.GetResult(), 100);

    dev->m_cfg.nRedContinue = 1;
    dev->m_cfg.nRedShowContour = 1;
    CDlgMarkRun light(&owner);
    light.m_run.m_pZelDev = dev;
    light.m_run.m_nMode = CMarkRun::MODE_LIGHT;
    pumps = 0;
    ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgMarkRun::IDC_MARK));
        EXPECT_FALSE(d.IsDlgItemVisible(IDCANCEL));
        step = [&] { if (pumps == 2) d.PressButton(CDlgMarkRun::IDC_MARK); };
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
    });
    light.DoModal();
    EXPECT_EQ(light.m_run.m_nMarkRequested, 1);
}

// A continuous run writes its parts into one list that the board counts: the window's bar
// starts again with each part and grows while the board marks it.
TEST_F(MarkRunTest, DialogBarStartsAgainWithEachPartOfAContinuousRun)
{
    for (int i = 0; i < 200; ++i)
        Add(Square((i % 40) * 1.0, (i / 40) * 2.0, 5));
    CDlgMarkRun dlg(&owner);
    dlg.m_run.m_pZelDev = dev;
    dlg.m_run.m_nMode = CMarkRun::MODE_MARK;
    dlg.m_run.m_nContinuous = 1;
    dlg.m_run.m_nTotalCount = 1000;
    dlg.m_run.m_nPollPauseMs = 0;
    std::map<int, std::vector<int>> shown;   // board's count of finished parts -> bar meanwhile
    ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
        auto* progress = d.findChild<QProgressBar*>();
        if (!progress)
            ADD_FAILURE() << "no progress bar";
        step = [&, progress] {
            const int n = sim->GetMarkCount();
            if (progress)
                shown[n].push_back(progress->value());
            if (n >= 3)
                d.m_run.RequestStop();
        };
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
    });
    dlg.DoModal();
    step = nullptr;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const std::vector<int>& v = shown[n];
        ASSERT_FALSE(v.empty());
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        EXPECT_LT(v.front(), 30);
        EXPECT_GT(v.back(), 70);
    }
}

} // namespace

// A dynamic bitmap reads its file again before the part is marked; another keeps its picture.
TEST_F(MarkRunTest, DynamicBitmapIsReadAgainForEveryPart)
{
    const QString path = workDir.filePath("serial.png");
    auto save = [&path](int rows) {
        QImage img(4, rows, QImage::Format_Grayscale8);
        img.fill(0);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        ASSERT_TRUE(img.save(path));
    };
    save(2);
    auto dyn = std::make_unique<CEntBitmap>();
    dyn->m_nFlags = CEntBitmap::BMPFIX_DYNAMIC;
    ASSERT_EQ(dyn->LoadImageFile(path, Pt2d(0, 0)), 1);
    auto fixed = std::make_unique<CEntBitmap>(*dyn);
    fixed->m_nFlags = 0;
    CEntBitmap* d = static_cast<CEntBitmap*>(Add(std::move(dyn)));
    Add(std::move(fixed));
    save(3);
    EXPECT_EQ(RunOnce(), 0);
    // Three lines of the new picture, then two of the kept one.
    EXPECT_EQ(TraceOf(*sim, SIMTR_PIXELLINE).size(), 5u);
    EXPECT_EQ(d->GetProcessedImage()->GetHeight(), 3);
}
