// The node tool on one curve of 100,000 nodes: a rubber band over every node (picks, the count
// and control-node search, the enable mask) and an arrow nudge of every picked node as one undo
// step. Each figure reports over_walk: its time over that of one walk reading every node of the
// same curve, both measured in the same run; the target is within 5.
// A node drag's preview, which marks every moved node once, on one polyline of 10,000 and of
// 40,000 nodes all moved: x4_nodes is the time of the second over that of the first, in the same
// run; four times the nodes are to take at most about eight times the time.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "tools/NodeChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kNodes = 100000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

CEntCurve2d* WaveCurve(int nodes = kNodes)
{
    std::vector<Pt2d> pts(nodes);
    for (int i = 0; i < nodes; ++i)
        pts[i] = Pt2d(i * 0.01, std::sin(i * 0.01));
    auto* e = new CEntCurve2d;
    e->m_chain.AddSectToTail(new CSectLine2d(nodes, pts.data()));
    e->m_chain.UpdateBox();
    e->UpdateBox();
    return e;
}

double WalkSeconds(CEntity* e)
{
    const auto t0 = Clock::now();
    double sum = 0.0;
    for (CSectObject* s = e->GetSectChain()->GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k < s->GetNodeCount(); ++k)
            sum += s->GetNode(k).x + s->GetNodeFlag(k);
    benchmark::DoNotOptimize(sum);
    return Seconds(t0);
}

struct Doc
{
    CFennix doc;
    CUndoMgr undo{&doc};
    CEntity* curve = nullptr;
    Doc()
    {
        curve = WaveCurve();
        doc.BeginUndo("add");
        curve->UD_AddToChildTail(&doc);
        doc.EndUndo();
        undo.Destory();
    }
};

void Report(benchmark::State& state, double best, double walk)
{
    state.counters["nodes"] = kNodes;
    state.counters["over_walk"] = best / walk;
}

void BM_BandPickAllNodes(benchmark::State& state)
{
    Doc d;
    const Box2d all = d.curve->GetBox();
    double best = std::numeric_limits<double>::max(), walk = best;
    for (auto _ : state) {
        state.PauseTiming();
        d.curve->InitAllNodeFlag(0);
        walk = std::min(walk, WalkSeconds(d.curve));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        CNodeChain::BoxPickNodes(d.curve, all, 0, 0.001);
        CSectObject* last = nullptr;
        int k = 0;
        benchmark::DoNotOptimize(CNodeChain::CountPicked(d.curve, &last, &k));
        benchmark::DoNotOptimize(CNodeChain::ComputeMask(d.curve, nullptr));
        best = std::min(best, Seconds(t0));
    }
    Report(state, best, walk);
}
BENCHMARK(BM_BandPickAllNodes)->Unit(benchmark::kMillisecond);

void BM_NudgeAllNodes(benchmark::State& state)
{
    Doc d;
    d.curve->InitAllNodeFlag(NODE_PICKED);
    double best = std::numeric_limits<double>::max(), walk = best;
    for (auto _ : state) {
        state.PauseTiming();
        walk = std::min(walk, WalkSeconds(d.curve));
        state.ResumeTiming();
        // What an arrow key does: one undo step that records the curve and moves its nodes.
        const auto t0 = Clock::now();
        d.doc.BeginUndo("STRETH");
        d.curve->UD_Modify(0);
        CNodeChain::MoveChainNodes(*d.curve->GetSectChain(), Pt2d(0.1, 0));
        d.curve->UpdateBox(UPDATEBOX_UP);
        d.doc.EndUndo();
        best = std::min(best, Seconds(t0));
    }
    Report(state, best, walk);
}
BENCHMARK(BM_NudgeAllNodes)->Unit(benchmark::kMillisecond);

// The best time of the preview's marks for a curve of n nodes, every one moved.
double MovedNodesSeconds(int n, int rounds)
{
    std::unique_ptr<CEntCurve2d> orig(WaveCurve(n));
    std::unique_ptr<CEntCurve2d> copy(WaveCurve(n));
    copy->InitAllNodeFlag(NODE_PICKED);
    CNodeChain::MoveChainNodes(*copy->GetSectChain(), Pt2d(0.1, 0.1));
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(CNodeChain::MovedNodes(*orig->GetSectChain(), *copy->GetSectChain()));
        best = std::min(best, Seconds(t0));
    }
    return best;
}

void BM_DragPreviewMarks(benchmark::State& state)
{
    double small = 0.0, large = 0.0;
    for (auto _ : state) {
        small = MovedNodesSeconds(10000, 3);
        large = MovedNodesSeconds(40000, 3);
    }
    state.counters["ms_10k"] = small * 1e3;
    state.counters["ms_40k"] = large * 1e3;
    state.counters["x4_nodes"] = large / small;
}
BENCHMARK(BM_DragPreviewMarks)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
