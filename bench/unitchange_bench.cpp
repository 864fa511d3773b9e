// Unit-change figure: switching a document of 100,000 rectangles from millimetres to inches
// (one undo step of tree copies, then the history emptied), reported as over_transform: its
// least time over the least time of one in-place Transform pass over the same entities.

#include "app/UnitChange.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Matrix2d.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kCount = 100000;

void Fill(CFennix& doc)
{
    doc.BeginUndo("add");
    for (int i = 0; i < kCount; ++i) {
        const double x = (i % 300) * 2.0, y = (i / 300) * 2.0;
        auto* r = new CEntRect2d(Pt2d(x, y), Pt2d(x + 1, y + 1));
        r->UD_AddToChildTail(&doc);
    }
    doc.EndUndo();
    doc.UpdataBoundBox(1);
}

double TransformPassSeconds(CFennix& doc)
{
    CMatrix2d m;
    m.Scale(0, 0, 1 / 25.4, 1 / 25.4);
    const auto t0 = Clock::now();
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext()) {
        e->Transform(m, TRANS_SCALE);
        e->UpdateBox(UPDATEBOX_SELF);
    }
    return Seconds(t0);
}

void BM_UnitChange100k(benchmark::State& state)
{
    double best = std::numeric_limits<double>::max();
    double pass = std::numeric_limits<double>::max();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CFennix>();
        CUndoMgr undo(doc.get());
        doc->SetUndoMgr(&undo);
        Fill(*doc);
        pass = std::min(pass, TransformPassSeconds(*doc));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ChangeDocUnitTo(doc.get(), 1));
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = kCount;
    state.counters["over_transform"] = best / pass;
}
BENCHMARK(BM_UnitChange100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
