// Contour work that grows with the job: welding many overlapping circles (each its own shape,
// as picked entities are), and rebuilding them as one shape (the offset command's path).
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 40 by 25 circles of radius 12 mm, 20 mm apart: each overlaps its neighbours.
std::vector<std::unique_ptr<CSectChain>> CircleGrid()
{
    std::vector<std::unique_ptr<CSectChain>> chains;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j) {
            auto c = std::make_unique<CSectChain>();
            c->AddSectToTail(new CSectCircle2d(Pt2d(i * 20.0, j * 20.0), 12.0));
            c->SetCloseFlag(1);
            chains.push_back(std::move(c));
        }
    return chains;
}

nc_Loop* Loops(const std::vector<std::unique_ptr<CSectChain>>& chains, bool oneShape)
{
    nc_Loop* list = nullptr;
    nc_Loop* tail = nullptr;
    int tag = 0;
    for (const auto& c : chains) {
        nc_Loop* l = gf_ChainToLoop(*c, oneShape ? 0 : tag++, TRESK_TOLERANCE);
        if (!l)
            continue;
        if (tail)
            tail->SetNext(l);
        else
            list = l;
        tail = l;
    }
    return list;
}

void BM_WeldCircles1000(benchmark::State& state)
{
    const auto chains = CircleGrid();
    int loops = 0;
    for (auto _ : state) {
        nc_Loop* r = nc_Loop::WeldContours(Loops(chains, false));
        loops = 0;
        for (const nc_Loop* l = r; l; l = l->GetNext())
            ++loops;
        nc_DeleteContours(r);
    }
    state.counters["loops"] = loops;
}
BENCHMARK(BM_WeldCircles1000)->Unit(benchmark::kMillisecond);

void BM_RebuildCirclesOneShape1000(benchmark::State& state)
{
    const auto chains = CircleGrid();
    for (auto _ : state) {
        nc_Loop* r = nc_Loop::RebuildContour(Loops(chains, true), 0);
        nc_DeleteContours(r);
    }
}
BENCHMARK(BM_RebuildCirclesOneShape1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
