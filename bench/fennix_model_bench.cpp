// Document model figures: hit test and box update over 100,000 entities, undo of a step that
// replaced 10,000 entities, and the pick-list work of the pick tool on 100,000 entities. The
// pick-list figures report over_walk: the operation's time over that of a bare walk over the
// same entities, both measured in the same run.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

CEntCurve2d* Rect(double x, double y)
{
    const Pt2d pts[5] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
    auto* e = new CEntCurve2d(pts, 5);
    e->m_chain.SetCloseFlag(1);
    e->UpdateBox();
    return e;
}

// A grid of n unit squares, 2 units apart.
void Fill(CFennix& doc, int n)
{
    const int cols = 316;
    doc.BeginUndo("fill");
    for (int i = 0; i < n; ++i)
        Rect((i % cols) * 2.0, (i / cols) * 2.0)->UD_AddToChildTail(&doc);
    doc.EndUndo();
}

void BM_HitTest100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, 100000);
    int k = 0;
    for (auto _ : state) {
        // Points on edges spread over the grid; the search walks every entity's box.
        const Pt2d p((k % 316) * 2.0 + 0.5, (k % 300) * 2.0 + 1.1);
        CPickParam param(0.4, 3);
        benchmark::DoNotOptimize(doc.GetPickParam(p, param));
        ++k;
    }
}
BENCHMARK(BM_HitTest100k)->Unit(benchmark::kMicrosecond);

void BM_UpdateBox100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, 100000);
    for (auto _ : state) {
        doc.UpdataBoundBox(1);
        benchmark::DoNotOptimize(doc.GetBox());
    }
}
BENCHMARK(BM_UpdateBox100k)->Unit(benchmark::kMillisecond);

void BM_UndoReplace10k(benchmark::State& state)
{
    CFennix doc;
    CUndoMgr undo(&doc);
    Fill(doc, 10000);
    undo.Destory();
    doc.BeginPick();
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        doc.PickEntity(e, 1);
    doc.EndPick();
    std::vector<CEntity*> ents;
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        ents.push_back(e);
    doc.BeginUndo("replace");
    for (CEntity* e : ents)
        e->UD_Replace(e->GetTreeCopy());
    doc.EndUndo();
    for (auto _ : state) {
        undo.Undo(1);
        state.PauseTiming();
        undo.Redo(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoReplace10k)->Unit(benchmark::kMillisecond);

// ---- pick list

constexpr int kPickCount = 100000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A bare walk over the top-level entities that reads each one's marks, as every pick operation
// does.
double WalkSeconds(const CFennix& doc)
{
    const auto t0 = Clock::now();
    int sum = 0;
    for (const CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        sum += e->GetState();
    benchmark::DoNotOptimize(sum);
    return Seconds(t0);
}

// The least time of the measured part over the least time of a bare walk over the same
// document, both taken in every iteration, so a busy machine disturbs both alike.
struct OverWalk
{
    explicit OverWalk(const CFennix& doc) : doc(doc) {}
    // Call with the timing paused, while the document holds the entities.
    void Walk() { walk = std::min(walk, WalkSeconds(doc)); }
    void Add(double seconds) { best = std::min(best, seconds); }
    void Report(benchmark::State& state) const
    {
        state.counters["entities"] = kPickCount;
        state.counters["over_walk"] = best / walk;
        state.counters["walk_ms"] = walk * 1e3;
    }
    const CFennix& doc;
    double walk = 1e9;
    double best = 1e9;
};

// The pick tool's pick all: every visible, unlocked, unpicked top-level entity.
void PickAll(CFennix& doc)
{
    doc.BeginPick();
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        if (!e->IsHide() && !e->IsLock() && !e->IsPicked())
            doc.PickEntity(e, 1);
    doc.EndPick();
}

void BM_PickAll100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, kPickCount);
    OverWalk ratio(doc);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PickAll(doc);
        ratio.Add(Seconds(t0));
        state.PauseTiming();
        doc.ResetPickParam();
        ratio.Walk();
        state.ResumeTiming();
    }
    ratio.Report(state);
}
BENCHMARK(BM_PickAll100k)->Unit(benchmark::kMillisecond);

// Every other entity picked; the invert unpicks those and picks the rest.
void BM_InvertPick100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, kPickCount);
    doc.BeginPick();
    int i = 0;
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        if (i++ % 2 == 0)
            doc.PickEntity(e, 1);
    doc.EndPick();
    OverWalk ratio(doc);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        doc.BeginPick();
        for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
            if (!e->IsHide() && !e->IsLock())
                doc.PickEntity(e, e->IsPicked() ? 0 : 1);
        doc.EndPick();
        ratio.Add(Seconds(t0));
        state.PauseTiming();
        ratio.Walk();
        state.ResumeTiming();
    }
    ratio.Report(state);
}
BENCHMARK(BM_InvertPick100k)->Unit(benchmark::kMillisecond);

// The pick tool's delete of everything picked, as one undo step.
void DeletePicked(CFennix& doc)
{
    const std::vector<CEntity*> picked = doc.GetPickList();
    doc.ResetPickParam();
    doc.BeginUndo("Delete");
    for (CEntity* e : picked)
        e->UD_Delete();
    doc.UpdataBoundBox(0);
    doc.EndUndo();
}

void BM_DeletePicked100k(benchmark::State& state)
{
    CFennix doc;
    CUndoMgr undo(&doc);
    Fill(doc, kPickCount);
    undo.Destory();
    OverWalk ratio(doc);
    for (auto _ : state) {
        state.PauseTiming();
        ratio.Walk();
        PickAll(doc);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        DeletePicked(doc);
        ratio.Add(Seconds(t0));
        state.PauseTiming();
        undo.Undo(1);
        state.ResumeTiming();
    }
    ratio.Report(state);
}
BENCHMARK(BM_DeletePicked100k)->Unit(benchmark::kMillisecond);

void BM_UndoDelete100k(benchmark::State& state)
{
    CFennix doc;
    CUndoMgr undo(&doc);
    Fill(doc, kPickCount);
    undo.Destory();
    OverWalk ratio(doc);
    ratio.Walk();
    PickAll(doc);
    DeletePicked(doc);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        undo.Undo(1);
        ratio.Add(Seconds(t0));
        state.PauseTiming();
        ratio.Walk();
        undo.Redo(1);
        state.ResumeTiming();
    }
    ratio.Report(state);
}
BENCHMARK(BM_UndoDelete100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
