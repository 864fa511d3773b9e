// Drawing figures: a full redraw of a document of 100,000 small entities into a 1920 x 1080
// picture (document picture, copy to the shown buffer, present), with the whole document in
// view and zoomed in so that most entities are culled by the window box; and the same with
// 1,000,000 entities all in view, where each is smaller than a pixel.

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kCols = 400;

// n entities on a grid 2 units apart, each about 1 unit: curves (closed squares), rectangles
// and circles in turn.
void Fill(CFennix& doc, int n)
{
    doc.BeginUndo("fill");
    for (int i = 0; i < n; ++i) {
        const double x = (i % kCols) * 2.0, y = (i / kCols) * 2.0;
        CEntity* e = nullptr;
        switch (i % 3) {
        case 0: {
            const Pt2d pts[5] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
            auto* c = new CEntCurve2d(pts, 5);
            c->m_chain.SetCloseFlag(1);
            e = c;
            break;
        }
        case 1: e = new CEntRect2d(Pt2d(x, y), Pt2d(x + 1, y + 0.6)); break;
        default: e = new CEntCircle2d(Pt2d(x + 0.5, y + 0.5), Pt2d(x + 1, y + 0.5)); break;
        }
        e->SetPen(i % 8);
        e->UpdateBox();
        e->UD_AddToChildTail(&doc);
    }
    doc.EndUndo();
    doc.UpdataBoundBox(1);
}

// What a repaint does after a document change.
void FullRedraw(CDrawDC& dc, CFennix& doc)
{
    dc.SetCurBuffer(2);
    dc.ClearBuffer(2, gf_GetColor(0));
    doc.DrawAllEnt(&dc, 0, nullptr, 0);
    dc.CopyBuffer(4, 0, 0, SRCCOPY);
    dc.SetCurBuffer(1);
    dc.Show(1);
}

void BM_Redraw100k(benchmark::State& state, bool zoomed)
{
    CFennix doc;
    Fill(doc, 100000);
    CDrawDC dc;
    dc.SetWndSize(1920, 1080);
    const Box2d box = doc.GetBox();
    if (zoomed) {
        dc.SetScale(0.05);   // about 1,300 entities in view
    } else {
        dc.SetScale(std::max(box.Width() / 1920, box.Height() / 1080) * 1.15);
    }
    dc.SetLogWndCenter(box.GetCenterPt());
    for (auto _ : state) {
        FullRedraw(dc, doc);
        benchmark::DoNotOptimize(dc.GetBuffer(1)->constBits());
    }
    state.counters["entities"] = 100000;
}
BENCHMARK_CAPTURE(BM_Redraw100k, all_in_view, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw100k, zoomed_in, true)->Unit(benchmark::kMillisecond);

// The same walk with nothing to draw on (buffer 0 without a device context): what the
// entities' own flattening and culling cost, apart from the rasteriser.
void BM_WalkOnly100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, 100000);
    CDrawDC dc;
    dc.SetWndSize(1920, 1080);
    const Box2d box = doc.GetBox();
    dc.SetScale(std::max(box.Width() / 1920, box.Height() / 1080) * 1.15);
    dc.SetLogWndCenter(box.GetCenterPt());
    dc.SetCurBuffer(0);
    for (auto _ : state)
        doc.DrawAllEnt(&dc, 0, nullptr, 0);
}
BENCHMARK(BM_WalkOnly100k)->Unit(benchmark::kMillisecond);

// A million entities, the whole document in view: the redraw and the bare walk side by side.
struct Million
{
    Million()
    {
        Fill(doc, 1000000);
        dc.SetWndSize(1920, 1080);
        const Box2d box = doc.GetBox();
        dc.SetScale(std::max(box.Width() / 1920, box.Height() / 1080) * 1.15);
        dc.SetLogWndCenter(box.GetCenterPt());
    }
    CFennix doc;
    CDrawDC dc;
};

void BM_Redraw1M(benchmark::State& state)
{
    Million m;
    for (auto _ : state) {
        FullRedraw(m.dc, m.doc);
        benchmark::DoNotOptimize(m.dc.GetBuffer(1)->constBits());
    }
    state.counters["entities"] = 1000000;
}
BENCHMARK(BM_Redraw1M)->Unit(benchmark::kMillisecond);

void BM_WalkOnly1M(benchmark::State& state)
{
    Million m;
    m.dc.SetCurBuffer(0);
    for (auto _ : state)
        m.doc.DrawAllEnt(&m.dc, 0, nullptr, 0);
}
BENCHMARK(BM_WalkOnly1M)->Unit(benchmark::kMillisecond);

// The overlay path of a drag: cached picture to the shown buffer, an XOR band, present.
void BM_OverlayFrame(benchmark::State& state)
{
    CDrawDC dc;
    dc.SetWndSize(1920, 1080);
    int k = 0;
    for (auto _ : state) {
        dc.CopyBuffer(4, 0, 0, SRCCOPY);
        dc.SetCurBuffer(1);
        dc.XOR_DrawBox(nullptr, Pt2d(-20, -10), Pt2d(k % 40, 10), 0xFFFF, 2, 0, 1);
        dc.Show(1);
        ++k;
    }
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
