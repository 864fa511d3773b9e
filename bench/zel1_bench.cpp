// Turning a document into board lists must stay far quicker than the board marks it: the
// figure of interest is host time / simulated marking time (well below 1).
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// 1,000 zigzag polylines of 100 segments each: 100,000 line segments in all.
std::vector<std::unique_ptr<CEntCurve2d>> BuildDocument()
{
    std::vector<std::unique_ptr<CEntCurve2d>> doc;
    std::vector<Pt2d> pts(101);
    for (int c = 0; c < 1000; ++c) {
        for (int i = 0; i <= 100; ++i)
            pts[size_t(i)] = Pt2d(-50.0 + i, -50.0 + c * 0.1 + ((i % 2) ? 0.05 : 0.0));
        doc.push_back(std::make_unique<CEntCurve2d>(pts.data(), 101));
    }
    return doc;
}

void BM_DocumentToLists(benchmark::State& state)
{
    CFennix fennix;
    gf_SetFennix(&fennix);
    zel_OpenDriver(0);
    CZelDev* devs[8] = {};
    int count = 0;
    if (zel_GetValidDev(devs, count) != 0 || count < 1) {
        state.SkipWithError("no board");
        return;
    }
    std::unique_ptr<CZelDev> dev(devs[0]);
    for (int i = 1; i < count; ++i)
        DeleteZelDev(devs[i]);
    dev->SetPump(nullptr);
    CSimBoard* sim = dev->GetSimBoard();
    sim->SetTimeRate(0.0);
    sim->SetListCapacity(1 << 22);
    const auto doc = BuildDocument();

    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        dev->StartList(0);
        for (const auto& e : doc)
            dev->MarkEntArray(e.get(), 0, 0.0, 0.0, nullptr);
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        dev->WaitForMarkFinish();
        simSeconds += sim->GetLastRunTime() / 1e6;
        sim->ClearTrace();
        state.ResumeTiming();
    }
    state.counters["segments"] = 100000;
    state.counters["sim_s_per_doc"] = simSeconds / double(state.iterations());
    state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
    dev.reset();
    zel_CloseDriver();
    gf_SetFennix(nullptr);
}
BENCHMARK(BM_DocumentToLists)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
