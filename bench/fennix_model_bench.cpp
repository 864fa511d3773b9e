// Document model figures: hit test and box update over 100,000 entities, undo of a step that
// replaced 10,000 entities.

#include "platform/fennix/EntCurve2d.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/UndoMgr.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
