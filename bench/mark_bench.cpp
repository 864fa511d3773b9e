// A marking run of a large document: how long the operator waits from Mark until the board
// gets its first list command, and how fast the run builds lists against the time the board
// takes to mark them (host_over_sim well below 1 keeps the board fed), also for one part of a
// board-counted run and one part ordered for a moving line.
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int ENTITIES = 10000;

struct QuietUi : CMarkRunUi
{
    void SetStatusText(const QString&) override {}
    int ShowMessage(const QString&, const QString&, unsigned) override { return 1; }
    void Sleep(int) override {}
};

struct QuietOwner : CMarkOwner
{
    int count = 0;
    int GetPartCount() const override { return count; }
    void SetPartCount(int c) override { count = c; }
    void ShowPartCount() override {}
    void ShowPartTime() override {}
    void ShowTotalTime() override {}
};

// 10,000 small squares on a grid, each its own top-level entity.
struct Fixture
{
    CFennix fennix;
    std::unique_ptr<CZelDev> dev;
    CSimBoard* sim = nullptr;
    CMakeClock partClock;
    CMakeClock totalClock;
    QuietUi ui;
    QuietOwner owner;

    bool Open()
    {
        gf_SetFennix(&fennix);
        for (int i = 0; i < ENTITIES; ++i) {
            const double x = -50.0 + (i % 100), y = -50.0 + (i / 100);
            const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + 0.5, y), Pt2d(x + 0.5, y + 0.5), Pt2d(x, y + 0.5),
                                 Pt2d(x, y)};
            auto* e = new CEntCurve2d(pts, 5);
            e->InsertToChildTail(&fennix);
            e->UpdateBox(UPDATEBOX_TREE);
        }
        zel_OpenDriver(0);
        CZelDev* devs[8] = {};
        int count = 0;
        if (zel_GetValidDev(devs, count) != 0 || count < 1)
            return false;
        dev.reset(devs[0]);
        for (int i = 1; i < count; ++i)
            DeleteZelDev(devs[i]);
        sim = dev->GetSimBoard();
        sim->SetTimeRate(0.0);
        return true;
    }
    ~Fixture()
    {
        dev.reset();
        zel_CloseDriver();
        gf_SetFennix(nullptr);
    }
    std::unique_ptr<CMarkRun> NewRun()
    {
        auto run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev.get();
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nTotalCount = 1;
        run->m_nMode = CMarkRun::MODE_MARK;
        return run;
    }
};

void BM_MarkToFirstListCommand(benchmark::State& state)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    // A list of one command: the board's first wait (the pump) comes as soon as one is in.
    f.sim->SetListCapacity(1);
    for (auto _ : state) {
        auto run = f.NewRun();
        std::chrono::steady_clock::time_point first{};
        f.dev->SetPump([&] {
            if (first == std::chrono::steady_clock::time_point{}) {
                first = std::chrono::steady_clock::now();
                run->RequestStop();
            }
        });
        const auto t0 = std::chrono::steady_clock::now();
        run->Begin();
        run->Run();
        state.SetIterationTime(std::chrono::duration<double>(first - t0).count());
        f.sim->ClearTrace();
    }
    state.counters["entities"] = ENTITIES;
}
BENCHMARK(BM_MarkToFirstListCommand)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MarkRunListRate(benchmark::State& state)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    f.dev->SetPump(nullptr);
    f.sim->SetListCapacity(1 << 22);
    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        auto run = f.NewRun();
        const auto t0 = std::chrono::steady_clock::now();
        run->Begin();
        run->Run();
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simSeconds += f.sim->GetLastRunTime() / 1e6;
        state.PauseTiming();
        f.sim->ClearTrace();
        state.ResumeTiming();
    }
    state.counters["entities"] = ENTITIES;
    state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
}
BENCHMARK(BM_MarkRunListRate)->Unit(benchmark::kMillisecond);

// One part of the whole document written for a board-counted run, and one part ordered along
// a moving line as one combine; host time over the part's simulated marking time.
void PartRate(benchmark::State& state, bool fly)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    f.dev->SetPump(nullptr);
    f.sim->SetListCapacity(1 << 22);
    ZelCfg& zc = f.dev->m_cfg;
    zc.nFly = fly ? 1 : 0;
    zc.nOnePartPerStart = 1;
    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        auto run = f.NewRun();
        run->m_nPollPauseMs = 0;
        run->m_nContinuous = fly ? 0 : 1;
        const auto t0 = std::chrono::steady_clock::now();
        run->Begin();
        run->Run();
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simSeconds += f.sim->GetLastRunTime() / 1e6;
        state.PauseTiming();
        f.sim->ClearTrace();
        state.ResumeTiming();
    }
    state.counters["entities"] = ENTITIES;
    state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
}

void BM_CountedPartRate(benchmark::State& state)
{
    PartRate(state, false);
}
BENCHMARK(BM_CountedPartRate)->Unit(benchmark::kMillisecond);

void BM_FlyOrderedPartRate(benchmark::State& state)
{
    PartRate(state, true);
}
BENCHMARK(BM_FlyOrderedPartRate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
