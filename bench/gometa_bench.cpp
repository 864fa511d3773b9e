// Geometry work that grows with the job: crossings of long chains, and the box and length
// of a very long chain.
#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/TagPtList.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wavy chain marching along x: lines, arcs and beziers in turn, one unit per section.
// phase shifts the wave so that two chains cross about twice per wave length.
void BuildWave(CSectChain& chain, int sections, double phase)
{
    auto y = [phase](double x) { return std::sin(0.37 * x + phase) * 3.0 + std::sin(2.1 * x) * 0.4; };
    for (int i = 0; i < sections; ++i) {
        const double x0 = i, x1 = i + 1.0;
        const Pt2d a(x0, y(x0)), b(x1, y(x1));
        CSectObject* s = nullptr;
        switch (i % 3) {
        case 0:
            s = new CSectLine2d(a, b);
            break;
        case 1: {
            CSectArc2d* arc = new CSectArc2d;
            if (arc->Create(a, Pt2d(x0 + 0.5, y(x0 + 0.5)), b)) {
                s = arc;
            } else {
                delete arc;
                s = new CSectLine2d(a, b);
            }
            break;
        }
        default:
            s = new CSectBezier2d(a, Pt2d(x0 + 0.33, y(x0 + 0.33) + 0.3), Pt2d(x0 + 0.66, y(x0 + 0.66) - 0.3), b);
            break;
        }
        chain.AddSectToTail(s);
    }
    chain.UpdateBox();
}

void BM_CrossTwoChains10k(benchmark::State& state)
{
    CSectChain a, b;
    BuildWave(a, 10000, 0.0);
    BuildWave(b, 10000, 1.3);
    long crossings = 0;
    for (auto _ : state) {
        CTagPtList la, lb;
        crossings = GetSectChainSectChainAllInterPts(&a, &b, la, lb);
        benchmark::DoNotOptimize(la.GetCount());
    }
    state.counters["crossings"] = double(crossings);
}
BENCHMARK(BM_CrossTwoChains10k)->Unit(benchmark::kMillisecond);

void BM_CrossChainWithItself10k(benchmark::State& state)
{
    // The wave folded back over itself: the second half runs back along the first.
    CSectChain a, back;
    BuildWave(a, 5000, 0.0);
    BuildWave(back, 5000, 1.3);
    back.Reverse();
    a.MoveTailTo(back.GetStart());
    a.AddChainToTail(back.DetachAll());
    long crossings = 0;
    for (auto _ : state) {
        CTagPtList la, lb;
        crossings = GetSectChainSectChainAllInterPts(&a, &a, la, lb);
        benchmark::DoNotOptimize(la.GetCount());
    }
    state.counters["crossings"] = double(crossings);
}
BENCHMARK(BM_CrossChainWithItself10k)->Unit(benchmark::kMillisecond);

void BM_BoxOfChain100k(benchmark::State& state)
{
    CSectChain c;
    BuildWave(c, 100000, 0.0);
    for (auto _ : state) {
        c.UpdateBox();
        benchmark::DoNotOptimize(c.GetBox());
    }
}
BENCHMARK(BM_BoxOfChain100k)->Unit(benchmark::kMillisecond);

void BM_LengthOfChain100k(benchmark::State& state)
{
    CSectChain c;
    BuildWave(c, 100000, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetLength());
}
BENCHMARK(BM_LengthOfChain100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
