// The object list's share of a big change: 10,000 rectangles added in one undo step, with the
// object list shown and following the notifications, against the same without a list. The
// "ratio" counter is the time with the list over the time without, both taken in the same
// iteration (target: under 2).

#include "app/ObjectListBar.h"
#include "core/BarStyles.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kCount = 10000;

double AddAll(CFennix& doc)
{
    std::vector<CEntRect2d*> made;
    made.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const double x = (i % 100) * 2.0, y = (i / 100) * 2.0;
        auto* e = new CEntRect2d(Pt2d(x, y), Pt2d(x + 1, y + 1));
        e->UpdateBox();
        made.push_back(e);
    }
    const auto t0 = std::chrono::steady_clock::now();
    doc.BeginUndo("add");
    for (CEntRect2d* e : made)
        e->UD_AddToChildTail(&doc);
    doc.EndUndo();
    // What the operator waits for: the list laid out and painted as well.
    QApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Add10kWithList(benchmark::State& state)
{
    CTolvexCfg cfg;
    gf_SetCfg(&cfg);
    CUndoMgr undo;
    CFennix doc;
    doc.SetUndoMgr(&undo);
    gf_SetFennix(&doc);

    QMainWindow frame;
    auto* bar = new CObjectListBar;
    bar->CreateBar("Object list", &frame, 135, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP);
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.resize(400, 700);
    frame.show();
    QApplication::processEvents();

    double without = 0, with = 0;
    for (auto _ : state) {
        const double a = AddAll(doc);
        doc.DestoryAll();
        gf_AddEntityWnd(bar);
        const double b = AddAll(doc);
        doc.DestoryAll();
        gf_RemoveEntityWnd(bar);
        QApplication::processEvents();
        without += a;
        with += b;
        state.SetIterationTime(b);
    }
    state.counters["without_ms"] = benchmark::Counter(without * 1000 / state.iterations());
    state.counters["with_ms"] = benchmark::Counter(with * 1000 / state.iterations());
    state.counters["ratio"] = without > 0 ? with / without : 0;

    delete bar;
    gf_SetFennix(nullptr);
    gf_SetCfg(nullptr);
}
BENCHMARK(BM_Add10kWithList)->UseManualTime()->Unit(benchmark::kMillisecond);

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
