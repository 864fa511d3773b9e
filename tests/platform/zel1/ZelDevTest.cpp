#include "platform/zel1/ZelDev.h"

#include "platform/zel1/SimBoard.h"
#include "platform/zel1/UsbMonitor.h"
#include "platform/zel1/ZelDriver.h"

#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QThread>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Two instant boards, a document whose pen 0 has known timing, board 0 current.
class ZelDevTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        Open();
    }
    void TearDown() override
    {
        Close();
        TolvexTest::TearDown();
    }
    void Open()
    {
        pumps = 0;
        step = nullptr;
        fennix = std::make_unique<CFennix>();
        gf_SetFennix(fennix.get());
        // The tests tune the pens' own blocks, so no pen follows the library default.
        for (int i = 0; i < CPenBox::PEN_COUNT; ++i)
            fennix->GetPenBox()->GetPen(i)->SetUseDefault(0);
        MarkParam& p = fennix->GetPenBox()->GetPen(0)->GetParam();
        p.m_dMarkSpeed = 1000.0;
        p.m_dJumpSpeed = 2000.0;
        p.m_nFrequency = 30000;
        p.m_nLaserOnTC = 100;
        p.m_nLaserOffTC = 200;
        p.m_nPolygonTC = 50;
        p.m_nEndTC = 30;
        p.m_nJumpPositionTC = 400;
        p.m_nJumpDistanceTC = 100;
        p.m_dMaxJumpLength = 10.0;
        p.m_nLoopCount = 1;
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 2, devs, "SN1=501\nSN2=502\nHOMETIMEOUT=2000\n"));
        dev = std::move(devs[0]);
        other = std::move(devs[1]);
        sim = dev->GetSimBoard();
        ASSERT_EQ(sim->GetTimeRate(), 0.0);
        dev->SetPump([this] {
            ++pumps;
            if (step)
                step();
        });
        ASSERT_EQ(dev->InitZel(0, 0), 0);
    }
    void Close()
    {
        gf_SetZelDev(nullptr);
        dev.reset();
        other.reset();
        zel_CloseDriver();
        gf_SetFennix(nullptr);
        fennix.reset();
    }
    static std::unique_ptr<CEntCurve2d> Square(double x, double y, double side)
    {
        const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + side, y), Pt2d(x + side, y + side), Pt2d(x, y + side),
                             Pt2d(x, y)};
        return std::make_unique<CEntCurve2d>(pts, 5);
    }
public:
    static std::unique_ptr<CEntCurve2d> Path(std::initializer_list<Pt2d> pts, int pen = 0)
    {
        const std::vector<Pt2d> v(pts);
        auto e = std::make_unique<CEntCurve2d>(v.data(), int(v.size()));
        e->SetPen(pen);
        return e;
    }
    MarkParam& Pen(int pen) { return fennix->GetPenBox()->GetPen(pen)->GetParam(); }
    // Marks the entities as one job; its simulated time.
    double MarkJob(const std::vector<const CEntity*>& ents)
    {
        EXPECT_EQ(dev->StartList(0), 0);
        for (const CEntity* e : ents)
            EXPECT_EQ(dev->MarkEntArray(e, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        return sim->GetLastRunTime();
    }

protected:
    std::vector<SimTraceRec> Of(int kind) const { return TraceOf(*sim, kind); }

public:
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CZelDev> dev;
    std::unique_ptr<CZelDev> other;
    CSimBoard* sim = nullptr;
    int pumps = 0;
    std::function<void()> step;
};

TEST_F(ZelDevTest, DriverFindsTheBoardsOfTheSettings)
{
    EXPECT_EQ(dev->GetCardSN(), 501);
    EXPECT_EQ(other->GetCardSN(), 502);
    EXPECT_NE(dev->IsBoardSupportFun(0), 0);
    EXPECT_NE(dev->IsBoardSupportFun(14), 0);
    EXPECT_EQ(dev->IsBoardSupportFun(5), 0);
    gf_SetZelDev(dev.get());
    EXPECT_EQ(gf_GetZelDev(), dev.get());

    // An unplugged board is not found again until it comes back.
    other->GetSimBoard()->Unplug();
    EXPECT_EQ(other->IsValidDev(), 0);
    CZelDev* devs[8] = {};
    int count = 0;
    EXPECT_EQ(zel_GetValidDev(devs, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(devs[0]->GetCardSN(), 501);
    DeleteZelDev(devs[0]);
    other->GetSimBoard()->Replug();
    EXPECT_EQ(other->IsValidDev(), 1);

    // Without a settings file the board runs in real time, so an operator can watch it.
    ASSERT_TRUE(QFile::remove(workDir.filePath("ZelSim.ini")));
    EXPECT_EQ(gf_ReadSimSettings().dTimeRate, 1.0);
    EXPECT_EQ(gf_ReadSimSettings().nBoards, 1);
}

// A 10 mm square with pen 0, field offset (1, 2): every record, its place and its time.
TEST_F(ZelDevTest, SquareGivesTheExpectedTraceAndTime)
{
    dev->m_cfg.dFieldOffsetX = 1.0;
    dev->m_cfg.dFieldOffsetY = 2.0;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    auto sq = Square(0, 0, 10);
    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->MarkEntArray(sq.get(), 0, 0.0, 0.0, nullptr), 0);
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);

    struct Rec { int kind; double t, x, y, v; };
    const double j = 1118.034 + 422.361;   // jump to (1, 2): travel + 400 + 100 * len / 10
    const Rec want[] = {
        {SIMTR_JUMPSPEED, 0, 0, 0, 2000},
        {SIMTR_FREQ, 0, 0, 0, 30000},
        {SIMTR_JUMP, 0, 1, 2, 422.361},
        {SIMTR_LASERON, j + 100, 1, 2, 0},
        {SIMTR_MARK, j + 100, 11, 2, 0},
        {SIMTR_MARK, j + 10150, 11, 12, 0},
        {SIMTR_MARK, j + 20200, 1, 12, 0},
        {SIMTR_MARK, j + 30250, 1, 2, 0},
        {SIMTR_LASEROFF, j + 40450, 1, 2, 0},
        {SIMTR_LISTEND, j + 40480, 1, 2, 0},
    };
    const std::vector<SimTraceRec> trace = sim->GetTrace();
    ASSERT_EQ(trace.size(), std::size(want));
    for (size_t i = 0; i < trace.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trace[i].m_nKind, want[i].kind);
        EXPECT_NEAR(trace[i].m_dTime, want[i].t, 1e-3);
        EXPECT_NEAR(trace[i].m_dX, want[i].x, 1e-9);
        EXPECT_NEAR(trace[i].m_dY, want[i].y, 1e-9);
        EXPECT_NEAR(trace[i].m_dValue, want[i].v, 1e-3);
    }
    EXPECT_NEAR(sim->GetLastRunTime(), j + 40480, 1e-3);
    int h = -1, m = -1, s = -1, ms = -1;
    ASSERT_EQ(dev->GetMarkTime(h, m, s, ms), 0);
    EXPECT_EQ(h * 3600000 + m * 60000 + s * 1000 + ms, 42);
    EXPECT_GE(pumps, 1);
}

TEST_F(ZelDevTest, ArrayCopiesLoopsAndSkippedPen)
{
    auto a = Square(0, 0, 1);
    a->m_nArrayCntX = 3;
    a->m_dArrayDistX = 20.0;
    auto off = Square(50, 50, 1);
    off->SetPen(1);
    fennix->GetPenBox()->GetPen(1)->SetMark(0);
    auto twice = Square(-10, -10, 1);
    twice->SetPen(2);
    fennix->GetPenBox()->GetPen(2)->GetParam().m_nLoopCount = 2;

    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->MarkEntArray(a.get(), 0, 0.0, 0.0, nullptr), 0);
    ASSERT_EQ(dev->MarkEntArray(off.get(), 0, 0.0, 0.0, nullptr), 0);
    ASSERT_EQ(dev->MarkEntArray(twice.get(), 0, 5.0, 0.0, nullptr), 0);
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);

    const std::vector<SimTraceRec> jumps = Of(SIMTR_JUMP);
    ASSERT_EQ(jumps.size(), 5u);
    const double startX[] = {0, 20, 40, -5, -5};
    for (size_t i = 0; i < jumps.size(); ++i) {
        EXPECT_DOUBLE_EQ(jumps[i].m_dX, startX[i]);
        EXPECT_GT(jumps[i].m_dY, -20.0);
    }
    EXPECT_EQ(Of(SIMTR_MARK).size(), 20u);
    for (const SimTraceRec& r : Of(SIMTR_MARK))
        EXPECT_LT(r.m_dX, 45.0) << "pen 1 is not marked";
}

// Every result code the callers act on, each from the situation that gives it.
TEST_F(ZelDevTest, ResultCodesAreReachable)
{
    struct Case {
        const char* name;
        std::function<int(ZelDevTest&)> run;
        int code;
    };
    auto longList = [](ZelDevTest& t) {
        auto sq = Square(0, 0, 10);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(t.dev->MarkEnt(sq.get(), 0, i * 0.1, 0.0, nullptr), 0);
    };
    const Case cases[] = {
        {"stop request during the wait", [&](ZelDevTest& t) {
             t.dev->StartList(0);
             longList(t);
             t.step = [&t] { if (t.pumps == 3) t.dev->m_nStopRequest = 1; };
             return t.dev->WaitForMarkFinish();
         }, 100},
        {"stop input word", [&](ZelDevTest& t) {
             t.dev->m_cfg.wStopHighMask = 0x0020;
             t.dev->InitZel(0, 0);
             t.dev->StartList(0);
             longList(t);
             t.step = [&t] { if (t.pumps == 2) t.sim->SetInputs(0x0021); };
             const int r = t.dev->WaitForMarkFinish();
             EXPECT_EQ(t.dev->GetStopSignal(), 0x0021);
             return r;
         }, 110},
        {"stop-on-low input", [&](ZelDevTest& t) {
             t.sim->SetInputs(0x0100);
             t.dev->m_cfg.wStopLowMask = 0x0100;
             t.dev->InitZel(0, 0);
             EXPECT_EQ(t.dev->CheckStop(), 0);
             t.step = [&t] { t.sim->SetInputs(0); };
             return t.dev->CheckStop();
         }, 110},
        {"axis out of range", [&](ZelDevTest& t) {
             t.dev->m_cfg.axis[0].nHoming = 1;
             t.dev->m_cfg.axis[0].dMax = 50.0;
             t.dev->InitZel(0, 0);
             const int r = t.dev->AxisMoveTo(0, 60.0, 0, 1);
             EXPECT_EQ(t.dev->GetCoor(0), 0.0);
             EXPECT_EQ(t.dev->AxisMoveTo(0, 40.0, 0, 1), 0);
             EXPECT_EQ(t.dev->GetCoor(0), 40.0);
             return r;
         }, 120},
        {"homing time-out", [&](ZelDevTest& t) {
             t.sim->SetHomeSwitch(1, 0);
             const double t0 = t.sim->GetSimTime();
             const int r = t.dev->AxisGotoOrigin(1, 0);
             EXPECT_NEAR(t.sim->GetSimTime() - t0, 2000e3, 1.0);
             EXPECT_EQ(t.dev->IsAxisGoHome(1), 0);
             return r;
         }, 4},
        {"board lost during the wait", [&](ZelDevTest& t) {
             t.dev->StartList(0);
             t.dev->listWaitForInput(0x1, 1);
             t.step = [&t] { if (t.pumps == 5) t.sim->Unplug(); };
             const int r = t.dev->WaitForMarkFinish();
             unsigned short state = 0;
             EXPECT_EQ(t.dev->GetState(state), 101);
             EXPECT_EQ(t.dev->listJumpTo(0, 0, 0), 101);
             return r;
         }, 101},
        {"injected fault on the second call", [&](ZelDevTest& t) {
             t.sim->InjectFault("listMarkTo", 2, 10);
             EXPECT_EQ(t.dev->listMarkTo(1, 1, 0), 0);
             return t.dev->listMarkTo(2, 2, 0);
         }, 10},
        {"stop request refuses list commands", [&](ZelDevTest& t) {
             t.dev->m_nStopRequest = 1;
             return t.dev->listJumpTo(3, 3, 0);
         }, 100},
        {"stop request during an axis move", [&](ZelDevTest& t) {
             t.step = [&t] { if (t.pumps == 2) t.dev->m_nStopRequest = 1; };
             const int r = t.dev->AxisMoveTo(1, 10.0, 0, 1);
             EXPECT_GT(t.dev->GetCoor(1), 0.0);
             EXPECT_LT(t.dev->GetCoor(1), 10.0);
             return r;
         }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        Open();
        EXPECT_EQ(c.run(*this), c.code);
    }
}

TEST_F(ZelDevTest, InputsLatchedAndCleared)
{
    sim->PulseInput(3);
    unsigned short in = 0xffff, latched = 0;
    ASSERT_EQ(dev->ReadPort(in), 0);
    EXPECT_EQ(in, 0);
    ASSERT_EQ(dev->GetLockInputPort(latched), 0);
    EXPECT_EQ(latched, 0x0008);
    ASSERT_EQ(dev->ClearLockInputPort(), 0);
    ASSERT_EQ(dev->GetLockInputPort(latched), 0);
    EXPECT_EQ(latched, 0);

    // Rising edges only: an input held on through the clear is latched again only when it rises
    // once more.
    sim->SetInput(15, 1);
    ASSERT_EQ(dev->GetLockInputPort(latched), 0);
    EXPECT_EQ(latched, 0x8000);
    ASSERT_EQ(dev->ClearLockInputPort(), 0);
    ASSERT_EQ(dev->GetLockInputPort(latched), 0);
    EXPECT_EQ(latched, 0);
    sim->SetInput(15, 0);
    sim->SetInput(15, 1);
    ASSERT_EQ(dev->GetLockInputPort(latched), 0);
    EXPECT_EQ(latched, 0x8000);

    ASSERT_EQ(dev->WritePort(0x00a5), 0);
    EXPECT_EQ(dev->GetCurOutPortData(), 0x00a5);
    EXPECT_EQ(sim->GetOutputs(), 0x00a5);
}

// One rule for the waits of every list: a wait sees what the inputs do from the time the board
// reaches it on its own clock, at rate 0 and at the wall clock's pace. A press while the part
// before is marked (in real time, while its last stroke still takes its time), or while the
// board had nothing to run, starts nothing; a press once the board stands at the wait does,
// however late the host looks; on an edge a level held on does not, on a level it does.
TEST_F(ZelDevTest, AWaitSeesTheInputsFromTheTimeTheBoardReachesIt)
{
    dev->m_cfg.nStartInBit = 1;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    sim->SetChunk(1);
    const auto sq = Square(0, 0, 2);
    enum Wait { FLY_EDGE, FLY_LEVEL, INPUT_LEVEL };
    enum When { BEFORE_THE_LIST, AT_THE_FIRST_MARK, DURING_THE_LAST_MARK, AT_THE_WAIT, HELD_FROM_THE_FIRST_MARK };
    const struct
    {
        const char* name;
        When when;
        bool seen[3];   // by FLY_EDGE, FLY_LEVEL, INPUT_LEVEL
    } cases[] = {
        {"a press before the list was written", BEFORE_THE_LIST, {false, false, false}},
        {"a press at the part's first mark", AT_THE_FIRST_MARK, {false, false, false}},
        {"a press while the part's last stroke takes its time", DURING_THE_LAST_MARK, {false, false, false}},
        {"a press once the part's last mark ran", AT_THE_WAIT, {true, true, true}},
        {"a press from the part's first mark held on", HELD_FROM_THE_FIRST_MARK, {false, true, true}},
    };
    // Instant, and at a quarter of the wall clock's pace: a stroke takes 8 ms.
    for (const double rate : {0.0, 0.25})
        for (const Wait wait : {FLY_EDGE, FLY_LEVEL, INPUT_LEVEL})
            for (const auto& c : cases) {
                // At rate 0 a stroke takes no time of the host's.
                if (rate == 0.0 && c.when == DURING_THE_LAST_MARK)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (wait == FLY_EDGE    ? ", fly wait on its edge"
                                                    : wait == FLY_LEVEL ? ", fly wait on its level"
                                                                        : ", input wait")
                             + ", rate " + std::to_string(rate));
                // In real time a loaded host may look only after the moment a press is for has
                // passed: the part is marked again until it looks in time.
                bool pressed = false;
                for (int attempt = 0; attempt < (rate > 0.0 ? 8 : 1) && !pressed; ++attempt) {
                    sim->SetTimeRate(rate);
                    sim->SetInputs(0);
                    if (c.when == BEFORE_THE_LIST)
                        sim->PulseInput(1);
                    // A square, then the next part's wait and its square; stopped once the board stands
                    // still.
                    ASSERT_EQ(dev->StartList(0x200), 0);
                    ASSERT_EQ(dev->MarkEnt(sq.get(), 0, 0.0, 0.0, nullptr), 0);
                    ASSERT_EQ(wait == INPUT_LEVEL ? dev->listWaitForInput(0x2, 1)
                                                  : dev->lsFlyWaitInput(0, 1, wait == FLY_EDGE ? 1 : 0),
                              0);
                    ASSERT_EQ(dev->MarkEnt(sq.get(), 0, 0.0, 0.0, nullptr), 0);
                    sim->ClearTrace();
                    double last = -1.0;
                    int still = 0;
                    pressed = false;
                    step = [&] {
                        // In real time the board runs on beside the host: at a look it is where its
                        // clock is.
                        if (rate > 0.0)
                            sim->Step(1 << 16);
                        const size_t marks = Of(SIMTR_MARK).size();
                        // In real time the board's time runs on while it waits: it stands there.
                        const bool stands = rate > 0.0 ? sim->IsStanding() : still > 0;
                        const auto press = [&](bool now) {
                            if (now && !pressed)
                                c.when == HELD_FROM_THE_FIRST_MARK ? sim->SetInput(1, 1) : sim->PulseInput(1);
                            pressed = pressed || now;
                        };
                        press((marks == 1 && (c.when == AT_THE_FIRST_MARK || c.when == HELD_FROM_THE_FIRST_MARK))
                              || (marks == 4 && c.when == DURING_THE_LAST_MARK && !stands)
                              || (marks == 4 && c.when == AT_THE_WAIT && (rate > 0.0 ? stands : still == 0)));
                        if (rate > 0.0)
                            still = stands ? still + 1 : 0;
                        else
                            still = sim->GetSimTime() == last ? still + 1 : 0;
                        last = sim->GetSimTime();
                        if (still > (rate > 0.0 ? 20 : 5))
                            dev->m_nStopRequest = 1;
                    };
                    dev->WaitForMarkFinish();
                    step = nullptr;
                    dev->m_nStopRequest = 0;
                    dev->StopExecute();
                    if (c.when == BEFORE_THE_LIST)
                        break;
                }
                EXPECT_EQ(pressed, c.when != BEFORE_THE_LIST);
                EXPECT_EQ(Of(SIMTR_MARK).size(), c.seen[wait] ? 8u : 4u);
            }
    sim->SetTimeRate(0.0);
}

// In real time the board runs on while the host does not look: once its clock has passed the
// marks, the jump and the pen change before a wait, it stands at that wait however long ago the
// host last stepped it, and a trigger given then counts for the wait. Before its clock gets there
// it does not stand, and the trigger counts for nothing.
TEST_F(ZelDevTest, InRealTimeTheBoardStandsAtAWaitOnceItsClockPassedWhatCameBefore)
{
    dev->m_cfg.nStartInBit = 1;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    Pen(1).m_dMarkSpeed = 500.0;
    auto sq = Square(0, 0, 2);
    const struct
    {
        const char* name;
        double delayMs;   // before the jump; the rest takes some 40 ms of the board's time
        bool stands;
    } cases[] = {
        {"a square, a jump and a pen change before the wait", 0.0, true},
        {"a delay far longer than the test before them", 1.0e9, false},
    };
    // A millisecond of the wall clock is a second of the board's.
    constexpr double RATE = 1000.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->SetTimeRate(RATE);
        sim->SetInputs(0);
        sim->ClearTrace();
        ASSERT_EQ(dev->StartList(0x200), 0);
        ASSERT_EQ(dev->MarkEnt(sq.get(), 0, 0.0, 0.0, nullptr), 0);
        if (c.delayMs > 0.0)
            ASSERT_EQ(dev->listDelayTime(c.delayMs), 0);
        ASSERT_EQ(dev->listJumpTo(50.0, 0.0), 0);
        ASSERT_EQ(dev->listSetMarkParam(Pen(1)), 0);
        ASSERT_EQ(dev->lsFlyWaitInput(0, 1, 1), 0);
        ASSERT_EQ(dev->MarkEnt(sq.get(), 0, 0.0, 0.0, nullptr), 0);
        // One step starts the board's clock; then the host looks away for 20 s of the board's time.
        QElapsedTimer wall;
        wall.start();
        sim->Step(1);
        while (wall.elapsed() < 20)
            QThread::msleep(1);
        EXPECT_EQ(sim->IsStanding(), c.stands);
        sim->SetInput(1, 1);
        sim->Step(1 << 16);
        EXPECT_EQ(Of(SIMTR_FLYWAIT).size(), c.stands ? 1u : 0u) << "the trigger counted for the wait";
        sim->Abort(ZEL_ERR_USERSTOPMARK);
    }
    sim->SetTimeRate(0.0);
}

// Control entities run as their waits, outputs and moves, in document order.
TEST_F(ZelDevTest, ControlEntitiesBecomeWaitsOutputsAndMoves)
{
    CEntTimer timer;
    timer.m_dWaitTime = 250.0;
    CEntOutput out;
    out.m_nOutPort = 4;
    out.m_nLevel = 1;
    out.m_bPulse = 1;
    out.m_dPulseTime = 10.0;
    CEntInput input;
    input.m_nMustOn = 0x0004;
    input.m_nMustOff = 0x0001;
    CEntExtAxis axis;
    axis.m_nAxis = 1;
    axis.m_nUnitType = 0;
    axis.m_dTarget = 500.0;
    axis.m_dMaxSpeed = 1000.0;
    CEntFlyMoveDist fly;
    fly.m_dDist = 2.0;
    dev->m_cfg.dEncoderScale = 0.01;

    sim->SetInputs(0x0001);
    ASSERT_EQ(dev->StartList(0), 0);
    for (const CEntity* e : {static_cast<const CEntity*>(&timer), static_cast<const CEntity*>(&out),
                             static_cast<const CEntity*>(&input), static_cast<const CEntity*>(&axis),
                             static_cast<const CEntity*>(&fly)})
        ASSERT_EQ(dev->MarkEnt(e, 0, 0.0, 0.0, nullptr), 0);
    // The input wait holds the list until the test's step sets the inputs, then the encoder
    // wait until the line has moved 200 pulses.
    step = [this] {
        if (pumps == 3)
            sim->SetInputs(0x0004);
        if (pumps == 6)
            sim->MoveEncoder(150);
        if (pumps == 8)
            sim->MoveEncoder(60);
    };
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);
    EXPECT_GE(pumps, 8);

    const std::vector<int> kinds = TraceKinds(*sim);
    const std::vector<int> want = {SIMTR_DELAY, SIMTR_OUTPUT, SIMTR_DELAY, SIMTR_OUTPUT, SIMTR_INPUTWAIT,
                                   SIMTR_AXISMOVE, SIMTR_ENCODERRESET, SIMTR_ENCODERWAIT, SIMTR_LISTEND};
    EXPECT_EQ(kinds, want);
    const std::vector<SimTraceRec> outs = Of(SIMTR_OUTPUT);
    EXPECT_EQ(outs[0].m_nA, 0x0010u);
    EXPECT_EQ(outs[1].m_nA, 0u);
    EXPECT_NEAR(outs[1].m_dTime - outs[0].m_dTime, 10000.0, 1e-6);
    EXPECT_EQ(Of(SIMTR_DELAY)[0].m_dValue, 250000.0);
    EXPECT_EQ(Of(SIMTR_INPUTWAIT)[0].m_nA, 0x0004u);
    EXPECT_EQ(Of(SIMTR_INPUTWAIT)[0].m_nB, 0x0001u);
    EXPECT_EQ(Of(SIMTR_ENCODERWAIT)[0].m_nA, 200u);
    EXPECT_EQ(dev->GetCoor(1), 500.0);
    // 500 pulses at 1000 pulses/s.
    EXPECT_NEAR(sim->GetLastRunTime(), 260000.0 + 500000.0, 1e-3);
}

// A wait inside a group comes between the group's curves, at each array copy of the group.
TEST_F(ZelDevTest, StepsInsideAGroupRunBetweenItsCurves)
{
    CEntGroup group;
    Square(0, 0, 1).release()->InsertToChildTail(&group);
    auto* timer = new CEntTimer();
    timer->m_dWaitTime = 5.0;
    timer->InsertToChildTail(&group);
    Square(2, 0, 1).release()->InsertToChildTail(&group);
    group.m_nArrayCntX = 2;
    group.m_dArrayDistX = 10.0;
    group.UpdateBox(UPDATEBOX_TREE);

    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->MarkEnt(&group, 0, 0.0, 0.0, nullptr), 0);
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);

    std::vector<double> jumpsX;
    std::vector<int> order;
    for (const SimTraceRec& r : sim->GetTrace()) {
        if (r.m_nKind == SIMTR_JUMP) {
            jumpsX.push_back(r.m_dX);
            order.push_back(SIMTR_JUMP);
        } else if (r.m_nKind == SIMTR_DELAY) {
            order.push_back(SIMTR_DELAY);
        }
    }
    EXPECT_EQ(jumpsX, (std::vector<double>{0.0, 2.0, 10.0, 12.0}));
    EXPECT_EQ(order, (std::vector<int>{SIMTR_JUMP, SIMTR_DELAY, SIMTR_JUMP, SIMTR_JUMP, SIMTR_DELAY,
                                       SIMTR_JUMP}));
}

TEST_F(ZelDevTest, RedLightTracesContourAndBoxWithTheLaserOff)
{
    dev->m_cfg.dRedSpeed = 500.0;
    dev->m_cfg.dRedOffsetX = 1.0;
    auto sq = Square(0, 0, 10);
    ASSERT_EQ(dev->StartList(2), 0);
    ASSERT_EQ(dev->MarkEntArray(sq.get(), 0x1002, 0.0, 0.0, nullptr), 0);
    EXPECT_EQ(Of(SIMTR_JUMP).size(), 5u);
    EXPECT_EQ(Of(SIMTR_JUMP)[1].m_dX, 11.0);
    EXPECT_EQ(Of(SIMTR_JUMPSPEED).back().m_dValue, 500.0);
    EXPECT_TRUE(Of(SIMTR_MARK).empty());
    EXPECT_TRUE(Of(SIMTR_LASERON).empty());

    sim->ClearTrace();
    ASSERT_EQ(dev->MarkEnt(sq.get(), 0x1001, 0.0, 0.0, nullptr), 0);
    const std::vector<SimTraceRec> box = Of(SIMTR_JUMP);
    ASSERT_EQ(box.size(), 5u);
    EXPECT_EQ(box[0].m_dX, 11.0);
    EXPECT_EQ(box[0].m_dY, 0.0);
    EXPECT_EQ(box[2].m_dX, 1.0);
    EXPECT_EQ(box[2].m_dY, 10.0);

    // The start input during a pass asks for marking: 104 and the status bit.
    dev->m_cfg.nStartInBit = 2;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    step = [this] { sim->SetInput(2, 1); };
    sim->SetChunk(2);
    EXPECT_EQ(dev->MarkEntArray(sq.get(), 0x1002, 0.0, 0.0, nullptr), 104);
    EXPECT_NE(dev->m_wStatus & 0x1000, 0);
}

// The board counts finished parts while the host writes parts ahead of it.
TEST_F(ZelDevTest, BoardCountsPartsWrittenAhead)
{
    int count = -1;
    ASSERT_EQ(dev->GetMarkCount(1, count), 0);
    auto sq = Square(0, 0, 5);
    ASSERT_EQ(dev->StartList(0), 0);
    const int parts = 300;
    int seen = 0;
    for (int i = 0; i < parts; ++i) {
        ASSERT_EQ(dev->MarkEntArray(sq.get(), 0, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->listChangeMarkCount(1), 0);
        ASSERT_EQ(dev->StartList(dev->m_wStatus), 0);   // while running: the list goes on
        ASSERT_EQ(dev->GetMarkCount(0, count), 0);
        EXPECT_GE(count, seen);
        seen = count;
        EXPECT_LE(i + 1 - count, 256 + 1);
        while (i + 1 - count >= 256) {
            ASSERT_EQ(dev->CheckStop(), 0);
            ASSERT_EQ(dev->GetMarkCount(0, count), 0);
        }
    }
    ASSERT_EQ(dev->listEndOfList(), 0);
    unsigned short state = 1;
    while (state) {
        ASSERT_EQ(dev->GetState(state), 0);
    }
    ASSERT_EQ(dev->GetMarkCount(0, count), 0);
    EXPECT_EQ(count, parts);
    EXPECT_EQ(Of(SIMTR_MARKCOUNT).back().m_nA, unsigned(parts));
}

TEST_F(ZelDevTest, LaserSourceStateIsObservable)
{
    EXPECT_EQ(dev->SetCurrent(12.5), 0);
    EXPECT_EQ(dev->SetPowerAnalogOutput(40.0), 0);
    EXPECT_EQ(dev->IPG_OpenMO(), 0);
    EXPECT_EQ(dev->IPGSetPulseWidthIndex(dev->m_nMaxPulseWidthIndex + 1), 2);
    const SimLaserState s = sim->GetLaserState();
    EXPECT_EQ(s.dCurrent, 12.5);
    EXPECT_EQ(s.dPowerAnalog, 40.0);
    EXPECT_EQ(s.bMOOpen, 1);
    EXPECT_NE(dev->CheckLaserState(1), 0);
    sim->SetLaserReady(0);
    EXPECT_EQ(dev->CheckLaserState(1), 0);
}

TEST_F(ZelDevTest, FlyPartsWaitForTriggerAndEncoder)
{
    dev->m_cfg.nStartInBit = 1;
    ASSERT_EQ(dev->InitZel(0, 0), 0);
    int passed = -1;
    ASSERT_EQ(dev->GetFlyWaitCount(1, passed), 0);
    auto sq = Square(0, 0, 2);
    ASSERT_EQ(dev->StartList(0x200), 0);
    for (int part = 0; part < 2; ++part) {
        ASSERT_EQ(dev->listFlyEnable(1), 0);
        ASSERT_EQ(dev->lsFlyWaitInput(0, 1, 0), 0);
        ASSERT_EQ(dev->listFlyEncoderCount(3, 0, 5, 1, 0), 0);   // 5 x 10 pulses
        ASSERT_EQ(dev->MarkEnt(sq.get(), 2, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->listFlyEnable(0), 0);
    }
    // Each part: a trigger pulse, then the line moves on.
    step = [this] {
        if (pumps % 3 == 1)
            sim->PulseInput(1);
        if (pumps % 3 == 2)
            sim->MoveEncoder(20);
    };
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);
    ASSERT_EQ(dev->GetFlyWaitCount(0, passed), 0);
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(Of(SIMTR_FLYWAIT).size(), 2u);
    EXPECT_EQ(Of(SIMTR_ENCODERWAIT).size(), 2u);
    EXPECT_EQ(Of(SIMTR_ENCODERWAIT)[0].m_nA, 50u);
    EXPECT_EQ(Of(SIMTR_MARK).size(), 8u);
}

// The pulses (count x 1, 10 or 100) are 32 bits on the board: a count whose product does not fit
// is refused before anything reaches the list, not sent as a wrapped short wait.
TEST_F(ZelDevTest, FlyEncoderCountRefusesCountsThatDoNotFit)
{
    ASSERT_EQ(dev->StartList(0x200), 0);
    const struct { int count, scaleIndex, result; } cases[] = {
        {INT_MAX, 0, 0},
        {429496729, 1, 0},
        {429496730, 1, ZEL_ERR_INVALID_PARAM},
        {42949672, 2, 0},
        {42949673, 2, ZEL_ERR_INVALID_PARAM},
        {INT_MAX, 2, ZEL_ERR_INVALID_PARAM},
        {-1, 0, ZEL_ERR_INVALID_PARAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x scale " << c.scaleIndex);
        const int before = sim->GetPendingCount();
        EXPECT_EQ(dev->listFlyEncoderCount(3, 0, c.count, c.scaleIndex, 0), c.result);
        EXPECT_EQ(sim->GetPendingCount() - before, c.result == 0 ? 1 : 0);
    }
}

// Analog tables hold (output, input) pairs; the input dMax is looked up between them and the
// result kept inside dMin..dMax.
TEST(ZelDevMapTest, AnalogTableLookup)
{
    CZelDev dev(nullptr);
    double identity[ZEL_TABLE_SIZE][2];
    double half[ZEL_TABLE_SIZE][2];
    for (int i = 0; i < ZEL_TABLE_SIZE; ++i) {
        identity[i][0] = identity[i][1] = 10.0 * i;
        half[i][0] = 5.0 * i;
        half[i][1] = 10.0 * i;
    }
    const struct {
        const char* what;
        const double (*table)[2];
        double dMin, dMax, want;
    } cases[] = {
        {"identity", identity, 0, 55, 55},
        {"between two pairs", half, 0, 55, 27.5},
        {"kept above dMin", half, 30, 55, 30},
        {"input past the table", half, 0, 120, 120},
        {"no table", nullptr, 0, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(dev.GetRealMap(c.dMin, c.dMax, c.table), c.want);
    }
}

class UsbReceiver : public QObject, public CZelUsbReceiver
{
public:
    void OnZelUsbMessage(int msg, int index) override { got.push_back({msg, index}); }
    std::vector<std::pair<int, int>> got;
};

TEST_F(ZelDevTest, UnplugAndReplugReachTheUsbMonitor)
{
    UsbReceiver rx;
    ASSERT_NE(gf_InitUsbMonitor(&rx), 0);
    other->GetSimBoard()->Unplug();
    other->GetSimBoard()->Replug();
    QCoreApplication::processEvents();
    gf_CloseUsbMonitor();
    const std::vector<std::pair<int, int>> want = {{WM_ZEL_REMOVED, 1}, {WM_ZEL_ARRIVED, 1}};
    EXPECT_EQ(rx.got, want);
}

// Real time (the program's default) runs the same list and lets messages through meanwhile.
TEST_F(ZelDevTest, RealTimeRunsAndStops)
{
    sim->SetTimeRate(100.0);
    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->listDelayTime(500.0), 0);   // 5 ms of wall time
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);
    EXPECT_GT(pumps, 1);
    EXPECT_NEAR(sim->GetLastRunTime(), 500000.0, 1e-6);

    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->listDelayTime(1.0e6), 0);   // far longer than the test
    step = [this] { if (pumps > 20) dev->m_nStopRequest = 1; };
    EXPECT_EQ(dev->WaitForMarkFinish(), 100);
}

// The focus worker and the user-interface thread on one board (run under ThreadSanitizer).
TEST_F(ZelDevTest, WorkerAndUiThreadShareTheBoard)
{
    std::atomic<int> done{0};
    std::thread worker([this, &done] {
        for (int i = 0; i < 50 && !dev->m_nStopRequest.load(); ++i) {
            dev->UpdateCurAxisCoor(0);
            dev->AxisMoveTo(0, (i % 2) ? 1.0 : 0.0, 0, 1);
            unsigned short w = 0;
            dev->ReadPort(w);
            dev->StartList(0);
            dev->listJumpTo(i, 0, 0);
            dev->listMarkTo(i, 1, 0);
            dev->WaitForMarkFinish();
        }
        done = 1;
    });
    int polls = 0;
    while (!done.load()) {
        unsigned short w = 0;
        dev->GetLockInputPort(w);
        sim->PulseInput(polls % 16);
        (void)sim->GetTrace().size();
        dev->GetCoor(0);
        if (++polls == 200)
            dev->m_nStopRequest = 1;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(done.load());
}

// Pen 0 of the fixture: mark 1000 mm/s, jump 2000 mm/s, laser on 100, off 200, polygon 50, end 30,
// jump delay 400 + 100 x length / 10 (length up to 10 mm), break angle 89 degrees. Totals in µs,
// from the board's rest at (0, 0).
TEST_F(ZelDevTest, SmallJobsTakeTheirHandComputedTimes)
{
    struct Case {
        const char* name;
        std::function<std::vector<std::unique_ptr<CEntity>>(ZelDevTest&)> job;
        double us;
    };
    const Case cases[] = {
        // jump 5 mm: 2500 travel + 450 delay; on 100; 10 mm: 10000; off 200; end 30.
        {"one line", [](ZelDevTest&) {
             std::vector<std::unique_ptr<CEntity>> v;
             v.push_back(Path({Pt2d(3, 4), Pt2d(13, 4)}));
             return v;
         }, 2500 + 450 + 100 + 10000 + 200 + 30},
        // jump 0 mm: 400; on 100; 4 x 10000; three 90-degree corners: 3 x 50; off 200; end 30.
        {"square with three corners", [](ZelDevTest&) {
             std::vector<std::unique_ptr<CEntity>> v;
             v.push_back(Square(0, 0, 10));
             return v;
         }, 400 + 100 + 40000 + 150 + 200 + 30},
        // Turns of 36.9, 53.1 and 90 degrees: only the last pays its 50.
        {"bends below the break angle run on", [](ZelDevTest&) {
             std::vector<std::unique_ptr<CEntity>> v;
             v.push_back(Path({Pt2d(0, 0), Pt2d(10, 0), Pt2d(18, 6), Pt2d(18, 16), Pt2d(8, 16)}));
             return v;
         }, 400 + 100 + 40000 + 50 + 200 + 30},
        // Pen 0: 400 + 100 + 10000, then its own off 200 and end 30 when pen 1 comes in.
        // Pen 1 (mark 500, on 50, off 80, end 20, jump delay 300): 300 + 50 + 20000 + 80 + 20.
        {"two pens", [](ZelDevTest& t) {
             MarkParam& p = t.Pen(1);
             p.m_dMarkSpeed = 500.0;
             p.m_dJumpSpeed = 1000.0;
             p.m_nLaserOnTC = 50;
             p.m_nLaserOffTC = 80;
             p.m_nPolygonTC = 10;
             p.m_nEndTC = 20;
             p.m_nJumpPositionTC = 300;
             p.m_nJumpDistanceTC = 0;
             std::vector<std::unique_ptr<CEntity>> v;
             v.push_back(Path({Pt2d(0, 0), Pt2d(10, 0)}));
             v.push_back(Path({Pt2d(10, 0), Pt2d(10, 10)}, 1));
             return v;
         }, 400 + 100 + 10000 + 200 + 30 + 300 + 50 + 20000 + 80 + 20},
        // Three lines of 10 mm (100 + 10000 + 200 + 30 each) after jumps of 0 mm (400),
        // 10 mm (5000 + 500) and 20 mm (10000 + 500: the distance part stops at 10 mm).
        {"jumps between lines", [](ZelDevTest&) {
             std::vector<std::unique_ptr<CEntity>> v;
             v.push_back(Path({Pt2d(0, 0), Pt2d(10, 0)}));
             v.push_back(Path({Pt2d(10, 10), Pt2d(0, 10)}));
             v.push_back(Path({Pt2d(0, 30), Pt2d(10, 30)}));
             return v;
         }, 400 + 5500 + 10500 + 3 * (100 + 10000 + 200 + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        Open();
        const auto job = c.job(*this);
        std::vector<const CEntity*> ents;
        for (const auto& e : job)
            ents.push_back(e.get());
        EXPECT_NEAR(MarkJob(ents), c.us, 1e-6);
    }
}

TEST_F(ZelDevTest, JumpTurnsTheLaserOffWhereTheMarkEnded)
{
    ASSERT_EQ(dev->StartList(0), 0);
    ASSERT_EQ(dev->listMarkSpeed(1000.0), 0);
    ASSERT_EQ(dev->listLaserOffDelay(200.0), 0);
    ASSERT_EQ(dev->listJumpTo(0, 0), 0);
    ASSERT_EQ(dev->listMarkTo(5, 0), 0);
    ASSERT_EQ(dev->listJumpTo(5, 5), 0);
    ASSERT_EQ(dev->listMarkTo(0, 5), 0);
    ASSERT_EQ(dev->WaitForMarkFinish(), 0);

    const std::vector<int> kinds = TraceKinds(*sim);
    const std::vector<int> want = {SIMTR_JUMP, SIMTR_LASERON, SIMTR_MARK, SIMTR_LASEROFF, SIMTR_JUMP,
                                   SIMTR_LASERON, SIMTR_MARK, SIMTR_LASEROFF, SIMTR_LISTEND};
    ASSERT_EQ(kinds, want);
    const SimTraceRec off = Of(SIMTR_LASEROFF)[0];
    EXPECT_EQ(off.m_dX, 5.0);
    EXPECT_EQ(off.m_dY, 0.0);
    EXPECT_NEAR(off.m_dTime - Of(SIMTR_MARK)[0].m_dTime, 5000.0 + 200.0, 1e-6);
    EXPECT_EQ(Of(SIMTR_JUMP)[1].m_dTime, off.m_dTime);
}

// No parameter of the next pen may show up while the last pen's curve still burns.
TEST_F(ZelDevTest, PenChangeTurnsTheLaserOffWithTheOldPensDelaysFirst)
{
    MarkParam& p1 = Pen(1);
    p1 = Pen(0);
    p1.m_nFrequency = 40000;
    p1.m_dPower = 80.0;
    p1.m_nLaserOffTC = 80;
    p1.m_nEndTC = 20;
    auto a = Path({Pt2d(0, 0), Pt2d(10, 0)});
    auto b = Path({Pt2d(10, 0), Pt2d(10, 10)}, 1);
    MarkJob({a.get(), b.get()});

    bool laserOn = false;
    for (const SimTraceRec& r : sim->GetTrace()) {
        if (r.m_nKind == SIMTR_LASERON || r.m_nKind == SIMTR_LASEROFF)
            laserOn = r.m_nKind == SIMTR_LASERON;
        const bool param = r.m_nKind == SIMTR_FREQ || r.m_nKind == SIMTR_POWER
            || r.m_nKind == SIMTR_MARKSPEED || r.m_nKind == SIMTR_JUMPSPEED;
        EXPECT_FALSE(param && laserOn) << "record " << r.m_nKind << " at " << r.m_dTime;
    }
    const std::vector<SimTraceRec> offs = Of(SIMTR_LASEROFF);
    ASSERT_EQ(offs.size(), 2u);
    EXPECT_NEAR(offs[0].m_dTime - Of(SIMTR_MARK)[0].m_dTime, 10000.0 + 200.0, 1e-6);
    EXPECT_NEAR(Of(SIMTR_JUMP)[1].m_dTime - offs[0].m_dTime, 30.0, 1e-6);
    EXPECT_NEAR(sim->GetLastRunTime() - offs[1].m_dTime, 20.0, 1e-6);
}

// Two pens that differ only in power give different traces.
TEST_F(ZelDevTest, PowerChangesAreTracedLikeFrequencyChanges)
{
    Pen(1) = Pen(0);
    Pen(1).m_dPower = 80.0;
    auto a = Path({Pt2d(0, 0), Pt2d(10, 0)});
    auto b = Path({Pt2d(0, 5), Pt2d(10, 5)}, 1);
    auto c = Path({Pt2d(0, 10), Pt2d(10, 10)});
    MarkJob({a.get(), b.get(), c.get()});
    const std::vector<SimTraceRec> power = Of(SIMTR_POWER);
    ASSERT_EQ(power.size(), 2u);
    EXPECT_EQ(power[0].m_dValue, 80.0);
    EXPECT_EQ(power[1].m_dValue, 50.0);
    EXPECT_GT(power[0].m_dTime, Of(SIMTR_LASEROFF)[0].m_dTime);
    EXPECT_LT(power[0].m_dTime, Of(SIMTR_LASERON)[1].m_dTime);
}

// A turn pays the polygon delay only when it is larger than the pen's break angle.
TEST_F(ZelDevTest, PolygonDelayOnlyWhereThePathTurnsMoreThanTheBreakAngle)
{
    const struct { double turn, breakAngle; bool pays; } cases[] = {
        {90.0, 89.0, true},  {88.9, 89.0, false}, {89.1, 89.0, true},  {45.0, 89.0, false},
        {30.0, 20.0, true},  {180.0, 179.0, true}, {0.0, 0.0, false},  {10.0, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << ", break angle " << c.breakAngle);
        Close();
        Open();
        Pen(0).m_dBreakAngle = c.breakAngle;
        const double a = c.turn * std::numbers::pi / 180.0;
        auto e = Path({Pt2d(0, 0), Pt2d(10, 0), Pt2d(10 + 10 * std::cos(a), 10 * std::sin(a))});
        // jump 0 mm 400, on 100, 2 x 10000, off 200, end 30; 50 at the bend when it pays.
        EXPECT_NEAR(MarkJob({e.get()}), 400 + 100 + 20000 + (c.pays ? 50 : 0) + 200 + 30, 1e-6);
    }
}

// A round outline runs on through its many small turns: its time is its length, whatever the
// number of sides it was flattened into.
TEST_F(ZelDevTest, CurveTimeDoesNotDependOnHowFinelyItIsFlattened)
{
    const double r = 5.0;
    for (int sides : {36, 360, 3600}) {
        SCOPED_TRACE(sides);
        std::vector<Pt2d> pts;
        for (int i = 0; i <= sides; ++i) {
            const double a = 2.0 * std::numbers::pi * i / sides;
            pts.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        CEntCurve2d polygon(pts.data(), int(pts.size()));
        sim->ClearTrace();
        MarkJob({&polygon});
        const double perimeter = 2.0 * sides * r * std::sin(std::numbers::pi / sides);
        EXPECT_NEAR(Of(SIMTR_LASEROFF)[0].m_dTime - Of(SIMTR_LASERON)[0].m_dTime,
                    perimeter / 1000.0 * 1e6 + 200.0, 1e-6);
    }
    // A circle entity, flattened by the board layer: its chords fall short of the arc by
    // about 10 µs of marking.
    CEntCircle2d circle(Pt2d(0, 0), Pt2d(r, 0));
    sim->ClearTrace();
    MarkJob({&circle});
    EXPECT_NEAR(Of(SIMTR_LASEROFF)[0].m_dTime - Of(SIMTR_LASERON)[0].m_dTime,
                2.0 * std::numbers::pi * r / 1000.0 * 1e6 + 200.0, 20.0);
}

// A negative laser-on delay switches the laser on before the motion: within the jump delay
// before it, and by waiting at the start point for what that does not cover.
TEST_F(ZelDevTest, NegativeLaserOnDelayLeadsTheMotion)
{
    const struct {
        const char* name;
        double onDelay;
        bool delayBeforeMark;
        double on, motion;   // µs after the jump began (jump delay 400, no travel)
    } cases[] = {
        {"positive", 100.0, false, 500.0, 500.0},
        {"inside the jump delay", -100.0, false, 300.0, 400.0},
        {"the whole jump delay", -400.0, false, 0.0, 400.0},
        {"longer than the jump delay", -600.0, false, 0.0, 600.0},
        {"after a list delay of 1000", -100.0, true, 1400.0, 1500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        Open();
        ASSERT_EQ(dev->StartList(0), 0);
        ASSERT_EQ(dev->SetJumpDelayTC(400.0, 0.0), 0);
        ASSERT_EQ(dev->listLaserOnDelay(c.onDelay), 0);
        ASSERT_EQ(dev->listMarkSpeed(1000.0), 0);
        ASSERT_EQ(dev->listJumpTo(0, 0), 0);
        if (c.delayBeforeMark) {
            ASSERT_EQ(dev->listDelayTimeUs(1000.0), 0);
        }
        ASSERT_EQ(dev->listMarkTo(10, 0), 0);
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        const double t0 = Of(SIMTR_JUMP)[0].m_dTime;
        EXPECT_NEAR(Of(SIMTR_LASERON)[0].m_dTime - t0, c.on, 1e-6);
        EXPECT_NEAR(Of(SIMTR_MARK)[0].m_dTime - t0, c.motion, 1e-6);
        EXPECT_NEAR(Of(SIMTR_LASEROFF)[0].m_dTime - t0, c.motion + 10000.0, 1e-6);
    }

    // From a pen as well: on 150 µs before the motion, inside the 400 µs jump delay.
    Close();
    Open();
    Pen(0).m_nLaserOnTC = -150;
    auto line = Path({Pt2d(0, 0), Pt2d(10, 0)});
    EXPECT_NEAR(MarkJob({line.get()}), 400 + 10000 + 200 + 30, 1e-6);
    EXPECT_NEAR(Of(SIMTR_LASERON)[0].m_dTime - Of(SIMTR_JUMP)[0].m_dTime, 250.0, 1e-6);
}

TEST_F(ZelDevTest, JobThatMarksNothingReportsNoMarkTime)
{
    auto sq = Square(0, 0, 10);
    EXPECT_GT(MarkJob({sq.get()}), 0.0);
    fennix->GetPenBox()->GetPen(1)->SetMark(0);
    auto unmarked = Path({Pt2d(0, 0), Pt2d(10, 0)}, 1);
    EXPECT_EQ(MarkJob({unmarked.get()}), 0.0);
    int h = -1, m = -1, s = -1, ms = -1;
    ASSERT_EQ(dev->GetMarkTime(h, m, s, ms), 0);
    EXPECT_EQ(h + m + s + ms, 0);
}

// Positions that are not numbers or lie beyond the galvos' range (a 100 mm field: +-50 mm), and
// axis targets that are not numbers, are refused before anything reaches the list.
TEST_F(ZelDevTest, PositionsTheBoardCannotTakeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto far = Path({Pt2d(0, 0), Pt2d(10, 0), Pt2d(60, 0)});
    auto sq = Square(0, 0, 10);
    CEntExtAxis axis;
    axis.m_nAxis = 1;
    axis.m_dTarget = nan;
    const struct {
        const char* name;
        std::function<int()> call;
        int code;
    } cases[] = {
        {"jump to NaN", [&] { return dev->listJumpTo(nan, 0); }, ZEL_ERR_INVALID_PARAM},
        {"mark to infinity", [&] { return dev->listMarkTo(0, inf); }, ZEL_ERR_INVALID_PARAM},
        {"jump past the field", [&] { return dev->listJumpTo(50.001, 0); }, ZEL_ERR_INVALID_PARAM},
        {"mark past the field", [&] { return dev->listMarkTo(0, -50.001); }, ZEL_ERR_INVALID_PARAM},
        {"jump to the field's corner", [&] { return dev->listJumpTo(50, -50); }, ZEL_OK},
        {"entity leaving the field", [&] { return dev->MarkEntArray(far.get(), 0, 0, 0, nullptr); },
         ZEL_ERR_INVALID_PARAM},
        {"entity moved by NaN", [&] { return dev->MarkEnt(sq.get(), 0, nan, 0, nullptr); },
         ZEL_ERR_INVALID_PARAM},
        {"axis entity to NaN", [&] { return dev->MarkEnt(&axis, 0, 0, 0, nullptr); }, ZEL_ERR_INVALID_PARAM},
        {"red light leaving the field", [&] { return dev->MarkEntArray(far.get(), 0x1002, 0, 0, nullptr); },
         ZEL_ERR_INVALID_PARAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(dev->StartList(0), 0);
        sim->ClearTrace();
        const int before = sim->GetPendingCount();
        EXPECT_EQ(c.call(), c.code);
        if (c.code != ZEL_OK) {
            EXPECT_EQ(sim->GetPendingCount(), before);
        }
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        for (const SimTraceRec& r : sim->GetTrace()) {
            EXPECT_TRUE(std::isfinite(r.m_dX) && std::isfinite(r.m_dY) && std::isfinite(r.m_dValue));
            EXPECT_LE(std::fabs(r.m_dX), 50.0);
            EXPECT_LE(std::fabs(r.m_dY), 50.0);
        }
    }
}

} // namespace

namespace {

// Frequency and jump speed of the last pen block the board took.
std::pair<double, double> LastFreqAndJumpSpeed(const CSimBoard& sim)
{
    double freq = -1, jump = -1;
    for (const SimTraceRec& r : sim.GetTrace()) {
        if (r.m_nKind == SIMTR_FREQ)
            freq = r.m_dValue;
        if (r.m_nKind == SIMTR_JUMPSPEED)
            jump = r.m_dValue;
    }
    return {freq, jump};
}

} // namespace

// A pen that follows the library default marks with the set "Default", not with its own block;
// without that set it takes the library's first set, as the pen panel shows it.
TEST_F(ZelDevTest, UseDefaultPenMarksWithTheLibrarySetDefault)
{
    CMarkParamLib* lib = gf_GetParamLib();
    lib->CreateDefault();
    lib->GetParam(0)->m_nFrequency = 45000;
    lib->GetParam(0)->m_dJumpSpeed = 3000.0;
    auto* other = new MarkParam;
    other->m_strName = QStringLiteral("other");
    other->m_nFrequency = 12000;
    other->m_dJumpSpeed = 1500.0;

    auto sq = Square(0, 0, 5);
    struct Case { const char* name; int useDefault; bool otherFirst; double freq, jump; };
    const Case cases[] = {
        {"own block", 0, false, 30000, 2000},
        {"library Default", 1, false, 45000, 3000},
        {"no Default: first set", 1, true, 12000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherFirst) {
            lib->DeleteParam(QStringLiteral("Default"));
            lib->AddMarkParam(other);
        }
        fennix->GetPenBox()->GetPen(0)->SetUseDefault(c.useDefault);
        MarkJob({sq.get()});
        const auto [freq, jump] = LastFreqAndJumpSpeed(*sim);
        EXPECT_EQ(freq, c.freq);
        EXPECT_EQ(jump, c.jump);
    }
    lib->CreateDefault();
}

namespace {

// 4 x 2 pixels of 1 mm: top row black, white, black, white; bottom row white.
std::unique_ptr<CEntBitmap> SmallBitmap(double x, double y)
{
    QImage img(4, 2, QImage::Format_Grayscale8);
    img.fill(255);
    img.scanLine(0)[0] = 0;
    img.scanLine(0)[2] = 0;
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    auto b = std::make_unique<CEntBitmap>();
    b->Create(img, Pt2d(x, y));
    return b;
}

std::vector<int> Levels(const SimTraceRec& r)
{
    return r.m_pLine ? std::vector<int>(r.m_pLine->levels.begin(), r.m_pLine->levels.end()) : std::vector<int>();
}

} // namespace

// A bitmap reaches the board as lines of pixels: a jump to each line's run-in, then the line at
// the pen's mark speed with its levels; timing, copies, turning and drill dots follow the bitmap.
TEST_F(ZelDevTest, BitmapMarksAsLinesOfPixels)
{
    auto bmp = SmallBitmap(0, 0);
    bmp->m_dAccDist = 0.5;
    bmp->m_dDecDist = 0.25;
    bmp->FilterBitmap();
    const double t = MarkJob({bmp.get()});
    const std::vector<SimTraceRec> lines = Of(SIMTR_PIXELLINE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Levels(lines[0]), (std::vector<int>{255, 0, 255, 0}));
    EXPECT_EQ(Levels(lines[1]), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(lines[0].m_dX, 0.0);
    EXPECT_DOUBLE_EQ(lines[0].m_dY, 1.5);
    EXPECT_DOUBLE_EQ(lines[0].m_dValue, 1.0);
    const std::vector<SimTraceRec> jumps = Of(SIMTR_JUMP);
    ASSERT_GE(jumps.size(), 2u);
    EXPECT_DOUBLE_EQ(jumps[0].m_dX, -0.5);   // the run-in before the first pixel
    // Each line travels 0.5 + 4 + 0.25 mm at 1000 mm/s.
    const double lineUs = 4.75 / 1000.0 * 1e6;
    const double jumpUs = jumps[0].m_dValue + jumps[1].m_dValue
                        + (std::hypot(0.5, 1.5) + std::hypot(4.75 + 0.0, 1.0)) / 2000.0 * 1e6;
    EXPECT_NEAR(t, 2 * lineUs + jumpUs, 1.0);

    // Drill dots add their time at every lit pixel; the pen's loops repeat the lines.
    sim->ClearTrace();
    bmp->m_nScanFlags = CEntBitmap::BMP_DRILL | CEntBitmap::BMP_OPTIMIZE;
    bmp->m_dDrillTime = 2.0;
    bmp->m_dAccDist = bmp->m_dDecDist = 0.0;
    bmp->FilterBitmap();
    Pen(0).m_nLoopCount = 2;
    const double drilled = MarkJob({bmp.get()});
    ASSERT_EQ(Of(SIMTR_PIXELLINE).size(), 2u);
    EXPECT_EQ(Of(SIMTR_PIXELLINE)[0].m_pLine->dotUs, 2000.0);
    EXPECT_GT(drilled, 2 * 2 * 2000.0);
    Pen(0).m_nLoopCount = 1;

    // Array copies and a turned bitmap.
    sim->ClearTrace();
    bmp->m_nScanFlags = 0;
    bmp->FilterBitmap();
    bmp->m_nArrayCntX = 2;
    bmp->m_dArrayDistX = 10.0;
    CMatrix2d r;
    r.Rotate(0.0, 0.0, std::numbers::pi / 2);
    ASSERT_EQ(bmp->Transform(r), 1);
    MarkJob({bmp.get()});
    const std::vector<SimTraceRec> turned = Of(SIMTR_PIXELLINE);
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_NEAR(turned[0].m_pLine->dirX, 0.0, 1e-12);
    EXPECT_NEAR(turned[0].m_pLine->dirY, 1.0, 1e-12);
    EXPECT_NEAR(turned[0].m_dX, -1.5, 1e-9);
    EXPECT_NEAR(turned[2].m_dX, 8.5, 1e-9);

    // A pen that does not mark gives nothing.
    sim->ClearTrace();
    bmp->SetPen(1);
    fennix->GetPenBox()->GetPen(1)->SetMark(0);
    MarkJob({bmp.get()});
    EXPECT_TRUE(Of(SIMTR_PIXELLINE).empty());
}

TEST_F(ZelDevTest, BitmapLightOutlineGroupsAndStop)
{
    auto bmp = SmallBitmap(1, 1);
    ASSERT_EQ(dev->StartList(2), 0);
    ASSERT_EQ(dev->MarkEntArray(bmp.get(), 0x1002, 0.0, 0.0, nullptr), 0);
    const std::vector<SimTraceRec> outline = Of(SIMTR_JUMP);
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_DOUBLE_EQ(outline[2].m_dX, 5.0);
    EXPECT_DOUBLE_EQ(outline[2].m_dY, 3.0);
    EXPECT_TRUE(Of(SIMTR_PIXELLINE).empty());

    // In a group the bitmap's lines come between the curves around it.
    sim->ClearTrace();
    auto group = std::make_unique<CEntGroup>();
    Path({Pt2d(0, 0), Pt2d(1, 0)}).release()->InsertToChildTail(group.get());
    SmallBitmap(0, 0).release()->InsertToChildTail(group.get());
    Path({Pt2d(0, 5), Pt2d(1, 5)}).release()->InsertToChildTail(group.get());
    group->UpdateBox(UPDATEBOX_TREE);
    MarkJob({group.get()});
    const std::vector<SimTraceRec> order = TraceOf(*sim, {SIMTR_MARK, SIMTR_PIXELLINE});
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].m_nKind, SIMTR_MARK);
    EXPECT_EQ(order[1].m_nKind, SIMTR_PIXELLINE);
    EXPECT_EQ(order[3].m_nKind, SIMTR_MARK);

    // Stop in the middle of a tall bitmap: the board ends with 100 before its last line.
    sim->ClearTrace();
    QImage tall(2, 150, QImage::Format_Grayscale8);   // 96 dpi: 40 mm tall
    tall.fill(0);
    CEntBitmap big;
    ASSERT_EQ(big.Create(tall, Pt2d(0, -20)), 1);
    sim->SetChunk(4);
    sim->SetListCapacity(16);
    step = [this] { if (pumps == 5) dev->m_nStopRequest = 1; };
    pumps = 0;
    ASSERT_EQ(dev->StartList(0), 0);
    EXPECT_EQ(dev->MarkEntArray(&big, 0, 0.0, 0.0, nullptr), 100);
    EXPECT_GT(Of(SIMTR_PIXELLINE).size(), 0u);
    EXPECT_LT(Of(SIMTR_PIXELLINE).size(), 150u);
}
