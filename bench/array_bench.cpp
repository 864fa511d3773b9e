// Array figure: a 100 x 100 grid of one group of ten curves (9,999 copies) made by the ARRAY
// command's work as one undo step, reported as over_copies: its least time over the least time
// of making the same tree copies, moved, outside the document, both taken in every iteration.

#include "commands/CmdArray.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Matrix2d.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kSide = 100;

// A group of ten small closed curves, added to the document and picked.
CEntity* AddGroup(CFennix& doc)
{
    auto* group = new CEntGroup;
    for (int i = 0; i < 10; ++i) {
        const double x = i * 1.5;
        const Pt2d pts[5] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}};
        auto* c = new CEntCurve2d(pts, 5);
        c->m_chain.SetCloseFlag(1);
        c->UpdateBox();
        c->InsertToChildTail(group);
    }
    group->UpdateBox(UPDATEBOX_TREE);
    doc.BeginUndo("add");
    group->UD_AddToChildTail(&doc);
    doc.BeginPick();
    doc.PickEntity(group, 1);
    doc.EndPick();
    doc.EndUndo();
    doc.UpdatePickBox();
    return group;
}

double CopiesSeconds(const CEntity* group)
{
    std::vector<std::unique_ptr<CEntity>> copies;
    copies.reserve(kSide * kSide);
    const auto t0 = Clock::now();
    for (int k = 1; k < kSide * kSide; ++k) {
        std::unique_ptr<CEntity> c(group->GetTreeCopy());
        c->Transform(CMatrix2d().Move((k % kSide) * 20.0, (k / kSide) * 2.0), TRANS_MOVE);
        c->UpdateBox(UPDATEBOX_SELF);
        copies.push_back(std::move(c));
    }
    const double s = Seconds(t0);
    benchmark::DoNotOptimize(copies.data());
    return s;
}

void BM_ArrayGrid100x100(benchmark::State& state)
{
    ArraySettings s;
    s.nCountX = kSide;
    s.nCountY = kSide;
    s.nDistMode = ArraySettings::DIST_OFFSET;
    s.fDistX = 20;
    s.fDistY = 2;
    double best = std::numeric_limits<double>::max();
    double copies = std::numeric_limits<double>::max();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CFennix>();
        CUndoMgr undo(doc.get());
        doc->SetUndoMgr(&undo);
        const CEntity* group = AddGroup(*doc);
        copies = std::min(copies, CopiesSeconds(group));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(CCmdArray::ArrayPicked(doc.get(), s));
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        doc.reset();   // empties the history while the tree exists
        state.ResumeTiming();
    }
    state.counters["copies"] = kSide * kSide - 1;
    state.counters["over_copies"] = best / copies;
}
BENCHMARK(BM_ArrayGrid100x100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
