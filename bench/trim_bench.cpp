// The trim command's hover in a document of 10,000 top-level curves: the time of one mouse move
// over a curve crossed by another, when every move enters a new curve (its crossings searched
// afresh) and when it moves along the same curve (its crossings kept), against a move over a
// lone curve. Target: a move within one frame (16 ms). "ratio" is the fresh move over the lone
// one, both taken in the same run.

#include "commands/CmdTrim.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kCells = 4999;    // two crossing curves each, and one lone curve: 10,000
constexpr int kRow = 70;

Pt2d CellOrigin(int k)
{
    return Pt2d(3.0 * (k % kRow), 3.0 * (k / kRow));
}

void Fill(CFennix& doc)
{
    doc.BeginUndo("add");
    for (int k = 0; k < kCells; ++k) {
        const Pt2d o = CellOrigin(k);
        for (auto* e : {new CEntCurve2d(o, o + Pt2d(2, 2)), new CEntCurve2d(o + Pt2d(0, 2), o + Pt2d(2, 0))}) {
            e->UpdateBox();
            e->UD_AddToChildTail(&doc);
        }
    }
    auto* lone = new CEntCurve2d(Pt2d(500, 500), Pt2d(502, 500));
    lone->UpdateBox();
    lone->UD_AddToChildTail(&doc);
    doc.EndUndo();
}

double MoveTime(CCmdTrim& trim, const Pt2d& p)
{
    const auto t0 = std::chrono::steady_clock::now();
    trim.OnMouseMove(0, p);
    benchmark::DoNotOptimize(trim.GetPiece());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TrimHover10k(benchmark::State& state)
{
    CTolvexCfg cfg;
    gf_SetCfg(&cfg);
    CUndoMgr undo;
    CFennix doc;
    doc.SetUndoMgr(&undo);
    doc.SetPickTol(0.05);
    gf_SetFennix(&doc);
    Fill(doc);
    CCmdTrim trim;
    trim.Run(0, 0);

    double fresh = 0, along = 0, lone = 0;
    int k = 0;
    for (auto _ : state) {
        // A new crossed curve each time, then a second move along it, then the lone curve.
        const Pt2d o = CellOrigin(k++ % kCells);
        const double a = MoveTime(trim, o + Pt2d(0.5, 0.5));
        const double b = MoveTime(trim, o + Pt2d(0.6, 0.6));
        const double c = MoveTime(trim, Pt2d(501, 500));
        if (!trim.GetPiece())
            state.SkipWithError("no piece over the lone curve");
        fresh += a;
        along += b;
        lone += c;
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["fresh_ms"] = benchmark::Counter(fresh * 1000 / n);
    state.counters["along_ms"] = benchmark::Counter(along * 1000 / n);
    state.counters["lone_ms"] = benchmark::Counter(lone * 1000 / n);
    state.counters["ratio"] = lone > 0 ? fresh / lone : 0;

    trim.StopByOther();
    gf_SetFennix(nullptr);
    gf_SetCfg(nullptr);
}
BENCHMARK(BM_TrimHover10k)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
