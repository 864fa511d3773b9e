#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Frees what the joiner removes only at the end, so the test can still read it.
class Recorder : public CCurveJoinClient
{
public:
    void BeforeChange(CEntity* a) override { changed.push_back(a); }
    void Remove(CEntity* b) override { removed.push_back(b); }
    std::vector<CEntity*> changed, removed;
};

// The search as a scan of the whole list: the nearest later present curve of the pen below
// 1e7, an equally near later one not replacing it; joined by the same four cases.
void ScanJoin(std::vector<CEntCurve2d*>& ents, std::vector<char>& present, int i, double tol)
{
    CSectChain& a = ents[size_t(i)]->m_chain;
    for (;;) {
        int best = -1;
        double bestD = 1e7;
        for (size_t j = size_t(i) + 1; j < ents.size(); ++j) {
            if (!present[j] || ents[j]->GetPen() != ents[size_t(i)]->GetPen())
                continue;
            const CSectChain& b = ents[j]->m_chain;
            const double d = std::min({a.GetStart().Distance(b.GetStart()), a.GetStart().Distance(b.GetEnd()),
                                       a.GetEnd().Distance(b.GetStart()), a.GetEnd().Distance(b.GetEnd())});
            if (d < bestD) {
                bestD = d;
                best = int(j);
            }
        }
        if (best < 0 || bestD > tol)
            return;
        const CSectChain& b = ents[size_t(best)]->m_chain;
        const double d[4] = {a.GetStart().Distance(b.GetStart()), a.GetStart().Distance(b.GetEnd()),
                             a.GetEnd().Distance(b.GetStart()), a.GetEnd().Distance(b.GetEnd())};
        const double m = std::min({d[0], d[1], d[2], d[3]});
        if (d[0] <= m) {
            a.MoveHeadTo(b.GetStart());
            a.Reverse();
            a.CopyAddChainToTail(&b);
        } else if (d[1] <= m) {
            a.MoveHeadTo(b.GetEnd());
            a.CopyAddChainToHead(&b);
        } else if (d[2] <= m) {
            a.MoveTailTo(b.GetStart());
            a.CopyAddChainToTail(&b);
        } else {
            a.MoveTailTo(b.GetEnd());
            a.CopyAddChainToTail(&b, 1);
        }
        present[size_t(best)] = 0;
    }
}

// Every node of every section in order, each section's nodes on their own.
std::vector<std::vector<Pt2d>> Nodes(const CSectChain& c)
{
    std::vector<std::vector<Pt2d>> out;
    for (const CSectObject* s = c.GetSectHead(); s; s = s->GetNext()) {
        out.emplace_back();
        for (int k = 0; k < s->GetNodeCount(); ++k)
            out.back().push_back(s->GetNode(k));
    }
    return out;
}

// A curve that counts how often its box is made.
class BoxCountingCurve : public CEntCurve2d
{
public:
    using CEntCurve2d::CEntCurve2d;
    void UpdateBox(int mode = UPDATEBOX_SELF) override
    {
        ++boxes;
        CEntCurve2d::UpdateBox(mode);
    }
    int boxes = 0;
};

// n pieces end to end along x, 0.004 apart, every other one drawn backwards, listed from the
// middle outwards (so the joined curve grows at both ends and turns round again and again).
std::vector<std::unique_ptr<CEntCurve2d>> Pieces(int n)
{
    std::vector<std::unique_ptr<CEntCurve2d>> out;
    for (int k = 0; k < n; ++k) {
        const int at = k % 2 ? n / 2 + (k + 1) / 2 : n / 2 - k / 2;
        const Pt2d a(at, 0.001 * (at % 3)), b(at + 0.996, 0.001 * (at % 3));
        out.push_back(at % 2 ? std::make_unique<BoxCountingCurve>(b, a) : std::make_unique<BoxCountingCurve>(a, b));
    }
    return out;
}

// Segments whose ends sit near the points of a lattice as wide as the tolerance, so ends fall on
// both sides of the grid's cell borders and many candidates tie or nearly tie.
std::vector<std::unique_ptr<CEntCurve2d>> Scatter(unsigned seed, double tol)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(0, 12);
    std::uniform_int_distribution<int> jitter(-2, 2);
    std::uniform_int_distribution<int> pen(0, 1);
    const auto at = [&] { return Pt2d(node(rng) * tol + jitter(rng) * tol / 4, node(rng) * tol + jitter(rng) * tol / 4); };
    std::vector<std::unique_ptr<CEntCurve2d>> out;
    for (int k = 0; k < 400; ++k) {
        auto c = std::make_unique<CEntCurve2d>(at(), at());
        c->SetPen(pen(rng));
        out.push_back(std::move(c));
    }
    return out;
}

// Joins two like lists, one by the joiner and one by ScanJoin, curve by curve in list order,
// and expects the same curves of them.
void ExpectJoinsAsAScan(const std::function<std::vector<std::unique_ptr<CEntCurve2d>>()>& make, double tol)
{
    auto mine = make();
    auto ref = make();
    std::vector<CEntity*> list;
    std::vector<CEntCurve2d*> refList;
    for (size_t k = 0; k < mine.size(); ++k) {
        list.push_back(mine[k].get());
        refList.push_back(ref[k].get());
    }
    Recorder rec;
    CCurveJoin join(list, tol, &rec);
    std::vector<char> present(refList.size(), 1);
    for (int i = 0; i < join.GetCount(); ++i) {
        ASSERT_EQ(join.IsPresent(i), present[size_t(i)] != 0) << i;
        if (!join.IsPresent(i))
            continue;
        join.Take(i);
        present[size_t(i)] = 0;
        join.Join(i);
        ScanJoin(refList, present, i, tol);
        const CSectChain& a = mine[size_t(i)]->m_chain;
        const CSectChain& b = refList[size_t(i)]->m_chain;
        ASSERT_EQ(Nodes(a), Nodes(b)) << i;
    }
    // Each curve changed is recorded once, before its first change.
    auto changed = rec.changed;
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(std::adjacent_find(changed.begin(), changed.end()), changed.end());
    EXPECT_FALSE(rec.removed.empty());
}

TEST(CurveJoinTest, TheGridFindsWhatAScanOfTheWholeListFinds)
{
    for (const double tol : {0.01, 0.3, 2.0}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << "tol " << tol << " seed " << seed);
            ExpectJoinsAsAScan([&] { return Scatter(seed, tol); }, tol);
        }
    }
}

// Ends crowded at one point join as a scan of the whole list joins them: a star of lines of two
// pens, drawn from or to the hub, the hub on a corner of the grid's cells or its ends scattered
// within the tolerance of it (so many that their cells are searched on a finer grid), copies of
// one line, and pieces of no length at the hub.
TEST(CurveJoinTest, EndsCrowdedAtOnePointJoinAsAScanJoinsThem)
{
    const double tol = 0.01;
    using Make = std::function<std::vector<std::unique_ptr<CEntCurve2d>>()>;
    const auto star = [](Pt2d hub, bool toHub, double scatter, int pens) -> Make {
        return [=] {
            std::vector<std::unique_ptr<CEntCurve2d>> out;
            for (int k = 0; k < 120; ++k) {
                const Pt2d at = hub + Pt2d(scatter * ((k * 7) % 5 - 2) / 2, scatter * ((k * 3) % 5 - 2) / 2);
                const Pt2d far = hub + Pt2d((k % 12) * 0.5 + 1, (k / 12) * 0.5 + 1) * (k % 4 < 2 ? 1.0 : -1.0);
                out.push_back(toHub ? std::make_unique<CEntCurve2d>(far, at) : std::make_unique<CEntCurve2d>(at, far));
                out.back()->SetPen(k % 7 % pens);
            }
            return out;
        };
    };
    const struct
    {
        const char* name;
        Make make;
    } cases[] = {
        {"a star from the hub", star({1, 1}, false, 0, 1)},
        {"a star to the hub, two pens", star({1, 1}, true, 0, 2)},
        {"the hub on a corner of cells", star({0.03, 0.02}, false, 0, 2)},
        {"ends scattered round the hub", star({1, 1}, true, 0.004, 2)},
        {"copies of one line",
         [] {
             std::vector<std::unique_ptr<CEntCurve2d>> out;
             for (int k = 0; k < 50; ++k)
                 out.push_back(k % 3 ? std::make_unique<CEntCurve2d>(Pt2d(0, 0), Pt2d(3, 0)) : std::make_unique<CEntCurve2d>(Pt2d(3, 0), Pt2d(0, 0)));
             return out;
         }},
        {"many ends scattered at random round a corner of cells",
         [] {
             std::vector<std::unique_ptr<CEntCurve2d>> out;
             std::mt19937 rng(11);
             std::uniform_real_distribution<double> near(-0.004, 0.004);
             for (int k = 0; k < 600; ++k) {
                 out.push_back(std::make_unique<CEntCurve2d>(Pt2d(0.02 + near(rng), 0.03 + near(rng)),
                                                             Pt2d((k % 30) * 0.5 + 1, (k / 30) * 0.5 + 1)));
                 out.back()->SetPen(k % 5 == 0);
             }
             return out;
         }},
        {"pieces of no length at the hub",
         [&star] {
             auto out = star({1, 1}, false, 0, 1)();
             for (int k = 0; k < 40; ++k)
                 out.insert(out.begin() + 3 * k, std::make_unique<CEntCurve2d>(Pt2d(1, 1), Pt2d(1, 1)));
             return out;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectJoinsAsAScan(c.make, tol);
    }
}

// Lines from a hub, each its own curve, in any order, joined in list order as auto connect
// joins them: the curves the searches read grow about as the lines, whether the hub ends meet
// at one point or lie scattered within the tolerance of it (and so crowd a few cells that thin
// out as they join).
TEST(CurveJoinTest, AStarCostsAboutItsLinesWhereverItsHubEndsLie)
{
    const double tol = 0.01;
    for (const double scatter : {0.0, 0.003}) {
        SCOPED_TRACE(testing::Message() << "scatter " << scatter);
        long long looks[2] = {};
        for (const int n : {2500, 10000}) {
            std::mt19937 rng(3);
            std::uniform_real_distribution<double> near(-scatter, scatter);
            std::vector<std::unique_ptr<CEntCurve2d>> lines;
            std::vector<CEntity*> list;
            for (int k = 0; k < n; ++k) {
                lines.push_back(std::make_unique<CEntCurve2d>(Pt2d(near(rng), near(rng)), Pt2d(1 + (k % 100) * 0.5, (k / 100) * 0.5)));
                list.push_back(lines.back().get());
            }
            std::shuffle(list.begin(), list.end(), rng);
            Recorder rec;
            CCurveJoin join(list, tol, &rec);
            for (int i = 0; i < join.GetCount(); ++i)
                if (join.IsPresent(i)) {
                    join.Take(i);
                    join.Join(i);
                }
            EXPECT_EQ(rec.removed.size(), size_t(n / 2));
            looks[n == 10000] = join.GetLooks();
            // An end too far is judged by its own point: about one curve read for each join.
            EXPECT_LT(join.GetLooks(), 2 * n);
        }
        EXPECT_LT(looks[1], 6 * looks[0]);
    }
}

// A curve grown from pieces costs the pieces: its box is made once, however many join it and
// whichever of its ends they join, and it comes out as joining piece by piece makes it.
TEST(CurveJoinTest, ALongCurveIsBoxedOnceAndJoinsAsPieceByPiece)
{
    const int n = 1000;
    auto mine = Pieces(n);
    auto ref = Pieces(n);
    std::vector<CEntity*> list;
    std::vector<CEntCurve2d*> refList;
    for (size_t k = 0; k < mine.size(); ++k) {
        list.push_back(mine[k].get());
        refList.push_back(ref[k].get());
    }
    auto* grown = static_cast<BoxCountingCurve*>(mine.front().get());
    grown->boxes = 0;
    Recorder rec;
    CCurveJoin join(list, 0.01, &rec);
    join.Take(0);
    EXPECT_EQ(join.Join(0), n - 1);
    std::vector<char> present(size_t(n), 1);
    present[0] = 0;
    ScanJoin(refList, present, 0, 0.01);
    EXPECT_EQ(Nodes(grown->m_chain), Nodes(ref.front()->m_chain));
    EXPECT_EQ(grown->boxes, 1);
    ref.front()->UpdateBox();
    const Box2d got = grown->GetBox(), want = ref.front()->GetBox();
    EXPECT_EQ(std::vector<double>({got.x1, got.y1, got.x2, got.y2}), std::vector<double>({want.x1, want.y1, want.x2, want.y2}));
}

// A stop asked while one curve grows is seen within GOON_EVERY joins of that curve, and what
// was joined stays joined (the curve is not closed on the way).
TEST(CurveJoinTest, AStopIsSeenInsideOneLongJoin)
{
    const int n = 5000;
    std::vector<std::unique_ptr<CEntCurve2d>> pieces;
    std::vector<CEntity*> list;
    for (int k = 0; k < n; ++k) {
        pieces.push_back(std::make_unique<CEntCurve2d>(Pt2d(k, 0), Pt2d(k + 0.996, 0)));
        list.push_back(pieces.back().get());
    }
    for (const int stopAt : {1, 2, 3}) {
        SCOPED_TRACE(stopAt);
        std::vector<std::unique_ptr<CEntCurve2d>> copies;
        std::vector<CEntity*> ents;
        for (const auto& p : pieces) {
            copies.push_back(std::make_unique<CEntCurve2d>(*p));
            ents.push_back(copies.back().get());
        }
        int asked = 0;
        bool stopped = false;
        const std::vector<int> into = CCurveJoin::JoinAll(ents, 0.01, [&] { return ++asked < stopAt; }, &stopped);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(asked, stopAt);
        const long joined = std::count(into.begin(), into.end(), 0);
        EXPECT_LE(joined, long(stopAt - 1) * CCurveJoin::GOON_EVERY + 1);
        EXPECT_EQ(copies.front()->m_chain.GetSectCount(), int(joined));
    }
    // Unstopped, goOn is asked as the joining goes, not only between curves.
    int asked = 0;
    bool stopped = true;
    const std::vector<int> into = CCurveJoin::JoinAll(list, 0.01, [&] { return ++asked > 0; }, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(std::count(into.begin(), into.end(), 0), n);
    EXPECT_GE(asked, 2 * n / CCurveJoin::GOON_EVERY - 1);
}

TEST(CurveJoinTest, EndsWithoutFiniteCoordinatesAndOtherKindsNeverJoin)
{
    const double inf = std::numeric_limits<double>::infinity();
    CEntCurve2d a(Pt2d(0, 0), Pt2d(1, 0));
    CEntCurve2d far(Pt2d(1, 0), Pt2d(inf, 0));
    CEntCurve2d empty;
    CEntCurve2d b(Pt2d(1.0005, 0), Pt2d(2, 0));
    Recorder rec;
    CCurveJoin join({&a, &far, &empty, &b}, 0.0, &rec);   // 0 is taken as 0.0001: no join
    join.Take(0);
    EXPECT_EQ(join.Join(0), 0);
    CCurveJoin wider({&a, &empty, &b}, 0.001, &rec);
    wider.Take(0);
    EXPECT_EQ(wider.Join(0), 1);
    EXPECT_EQ(a.m_chain.GetEnd(), Pt2d(2, 0));
    EXPECT_EQ(rec.removed, std::vector<CEntity*>{&b});
}

} // namespace
