// Curve edit figures. Auto connect of 50,000 line segments that form 500 closed outlines, in a
// shuffled order as an imported drawing gives them, reported over the time of only walking
// their end points (over_walk), both taken in the same run. Break at cross points of a grid of
// 100 by 100 lines (10,000 crossings, each cut once). "Auto connect curve" of N pieces end to
// end 0.004 apart (1,000 / 10,000 / 100,000), as an import joins them: near linear, so the time
// per piece stays about the same as N grows. The same of N lines that all meet at one point
// (5,000 / 20,000 / 80,000), asking Cancel as an import does: the time per line and the asks
// per line stay about the same as N grows. The command's auto connect of N picked lines that all
// meet at one point (2,500 / 10,000; at it exactly, 0, or within the tolerance, 1), each its own
// entity in the document, as one undo step: the time per line stays about the same as N grows.

#include "commands/CmdCurveEdit.h"
#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutlines = 500;
constexpr int kSides = 100;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// kOutlines polygons of kSides segments each, every segment its own curve, shuffled.
std::vector<CEntity*> FillOutlines(CFennix& doc)
{
    std::vector<CEntity*> ents;
    doc.BeginUndo("fill");
    for (int k = 0; k < kOutlines; ++k) {
        const Pt2d c((k % 25) * 3.0, (k / 25) * 3.0);
        for (int i = 0; i < kSides; ++i) {
            const double a0 = 2 * std::numbers::pi * i / kSides, a1 = 2 * std::numbers::pi * (i + 1) / kSides;
            auto* e = new CEntCurve2d(c + Pt2d(std::cos(a0), std::sin(a0)), c + Pt2d(std::cos(a1), std::sin(a1)));
            e->UpdateBox();
            e->UD_AddToChildTail(&doc);
            ents.push_back(e);
        }
    }
    doc.EndUndo();
    std::mt19937 rng(7);
    std::shuffle(ents.begin(), ents.end(), rng);
    return ents;
}

class UndoClient : public CCurveJoinClient
{
public:
    void BeforeChange(CEntity* a) override { a->UD_Modify(0); }
    void Remove(CEntity* b) override { b->UD_Delete(); }
};

double WalkEnds(const std::vector<CEntity*>& ents)
{
    const auto t0 = Clock::now();
    double sum = 0;
    for (const CEntity* e : ents) {
        const CSectChain* c = e->GetSectChain();
        sum += c->GetStart().x + c->GetEnd().y;
    }
    benchmark::DoNotOptimize(sum);
    return Seconds(t0);
}

void BM_AutoConnect50k(benchmark::State& state)
{
    double best = 1e9, walk = 1e9;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CUndoMgr undo;
        CFennix doc;
        doc.SetUndoMgr(&undo);
        const auto ents = FillOutlines(doc);
        walk = std::min(walk, WalkEnds(ents));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        doc.BeginUndo("Auto connect");
        UndoClient client;
        CCurveJoin join(ents, 0.01, &client);
        for (int i = 0; i < join.GetCount(); ++i)
            if (join.IsPresent(i)) {
                join.Take(i);
                join.Join(i);
            }
        doc.EndUndo();
        best = std::min(best, Seconds(t0));
        state.PauseTiming();
        left = doc.GetChildCnt();
        doc.SetUndoMgr(nullptr);
        state.ResumeTiming();
    }
    state.counters["segments"] = kOutlines * kSides;
    state.counters["curves_left"] = left;
    state.counters["join_ms"] = best * 1e3;
    state.counters["walk_ms"] = walk * 1e3;
    state.counters["over_walk"] = best / walk;
}
BENCHMARK(BM_AutoConnect50k)->Unit(benchmark::kMillisecond)->Iterations(3);

// JoinAll of n pieces, piece(k) giving the ends of piece k, timed without making them; the asks
// of its goOn counted.
template <class Piece>
void TimeJoinAll(benchmark::State& state, Piece piece)
{
    const int n = int(state.range(0));
    long long asks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CEntCurve2d>> pieces;
        std::vector<CEntity*> ents;
        pieces.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            const auto [a, b] = piece(k);
            pieces.push_back(std::make_unique<CEntCurve2d>(a, b));
            ents.push_back(pieces.back().get());
        }
        asks = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CCurveJoin::JoinAll(ents, 0.01, [&asks] { return ++asks > 0; }));
    }
    state.counters["pieces"] = n;
    state.counters["asks"] = double(asks);
    state.counters["s_per_piece"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AutoConnectChain(benchmark::State& state)
{
    TimeJoinAll(state, [](int k) { return std::pair(Pt2d(k * 0.1, 0), Pt2d(k * 0.1 + 0.096, 0.01 * (k % 2))); });
}
BENCHMARK(BM_AutoConnectChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// From the hub to the nodes of a grid 0.5 apart, so that only the hub's ends meet.
void BM_AutoConnectStar(benchmark::State& state)
{
    TimeJoinAll(state, [](int k) { return std::pair(Pt2d(-1, -1), Pt2d((k % 300) * 0.5, (k / 300) * 0.5)); });
}
BENCHMARK(BM_AutoConnectStar)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document with its undo manager, the current document while it lives.
struct CurrentDoc
{
    CUndoMgr undo;
    CFennix doc;
    CurrentDoc()
    {
        doc.SetUndoMgr(&undo);
        gf_SetFennix(&doc);
    }
    ~CurrentDoc()
    {
        gf_SetFennix(nullptr);
        doc.SetUndoMgr(nullptr);
    }
};

void BM_AutoConnectCommandStar(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CurrentDoc current;
        CFennix& doc = current.doc;
        doc.BeginUndo("fill");
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> near(-0.003, 0.003);
        for (int k = 0; k < n; ++k) {
            // The hub within the tolerance (drawn by hand, or imported), the other ends apart.
            const Pt2d hub = state.range(1) ? Pt2d(near(rng), near(rng)) : Pt2d(0, 0);
            auto* e = new CEntCurve2d(hub, Pt2d(1 + (k % 100) * 0.5, (k / 100) * 0.5));
            e->UpdateBox();
            e->UD_AddToChildTail(&doc);
        }
        doc.EndUndo();
        doc.BeginPick();
        for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
            doc.PickEntity(e, 1);
        doc.EndPick();
        CCmdCurveEdit cmd;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        cmd.ConnectPicked();
        state.SetIterationTime(Seconds(t0));
        state.counters["curves_left"] = doc.GetChildCnt();
    }
    state.counters["lines"] = n;
    state.counters["s_per_line"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Timed without making the document and letting it go.
BENCHMARK(BM_AutoConnectCommandStar)->ArgsProduct({{2500, 10000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BreakGrid100x100(benchmark::State& state)
{
    int pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CurrentDoc current;
        CFennix& doc = current.doc;
        std::vector<tagPickItem> picks;
        doc.BeginUndo("fill");
        for (int k = 0; k < 200; ++k) {
            const double at = (k % 100) + 0.5;
            auto* e = k < 100 ? new CEntCurve2d(Pt2d(0, at), Pt2d(100, at)) : new CEntCurve2d(Pt2d(at, 0), Pt2d(at, 100));
            e->UpdateBox();
            e->UD_AddToChildTail(&doc);
            picks.push_back({e});
        }
        doc.EndUndo();
        CCmdCurveEdit cmd;
        state.ResumeTiming();
        for (size_t i = 0; i < picks.size(); ++i)
            cmd.BreakEntity(picks[i].m_pEnt, 0.02, picks.data() + i, int(picks.size() - i));
        if (doc.IsUndoOpen())
            doc.EndUndo();
        pieces = doc.GetChildCnt();
    }
    state.counters["entities_after"] = pieces;
}
BENCHMARK(BM_BreakGrid100x100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
