#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectChain.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(CurveJoinTest, TheGridFindsWhatAScanOfTheWholeListFinds)
{
    for (const double tol : {0.01, 0.3, 2.0}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << "tol " << tol << " seed " << seed);
            auto mine = Scatter(seed, tol);
            auto ref = Scatter(seed, tol);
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
                ASSERT_EQ(a.GetSectCount(), b.GetSectCount()) << i;
                ASSERT_EQ(a.GetStart(), b.GetStart()) << i;
                ASSERT_EQ(a.GetEnd(), b.GetEnd()) << i;
            }
            // Each curve changed is recorded once, before its first change.
            auto changed = rec.changed;
            std::sort(changed.begin(), changed.end());
            EXPECT_EQ(std::adjacent_find(changed.begin(), changed.end()), changed.end());
            EXPECT_FALSE(rec.removed.empty());
        }
    }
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
