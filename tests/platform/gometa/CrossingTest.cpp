#include "platform/gometa/Bezier.h"
#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/TagPtList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

CSectLine2d* Poly(std::vector<Pt2d> pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

CSectArc2d* Arc(double sweep, const Pt2d& p1, const Pt2d& p2)
{
    CSectArc2d* a = new CSectArc2d;
    a->Create(sweep, p1, p2);
    return a;
}

// Every tag names a place on its section that is the tag's point.
void ExpectTagsOnCurve(const CTagPtList& l, double tol = 1e-9)
{
    for (int i = 0; i < l.GetCount(); ++i) {
        const CTagPoint* p = l.GetPoint(i);
        const Pt2d q = p->m_pSect->GetPoint(p->m_nSeg, p->m_t);
        EXPECT_NEAR(q.x, p->m_pt.x, tol);
        EXPECT_NEAR(q.y, p->m_pt.y, tol);
        EXPECT_GE(p->m_t, 0.0);
        EXPECT_LE(p->m_t, 1.0);
    }
}

std::vector<Pt2d> SortedPoints(const CTagPtList& l)
{
    std::vector<Pt2d> pts;
    for (int i = 0; i < l.GetCount(); ++i)
        pts.push_back(l.GetPoint(i)->m_pt);
    std::sort(pts.begin(), pts.end(), [](const Pt2d& a, const Pt2d& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return pts;
}

} // namespace

TEST(Crossing, TwoLineSegments)
{
    struct Case
    {
        const char* name;
        Pt2d a0, a1, b0, b1;
        int result;
        double t, u;
    };
    const Case cases[] = {
        {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 0.5, 0.5},
        {"touch at an end", {0, 0}, {2, 0}, {2, 0}, {2, 5}, 1, 1.0, 0.0},
        {"miss", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 0, 0, 0},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, 0, 0},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, 0, 0},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, 0.5, 0.0},
        {"collinear end to end", {0, 0}, {1, 0}, {1, 0}, {3, 0}, 1, 1.0, 0.0},
        {"degenerate on segment", {1, 1}, {1, 1}, {0, 0}, {2, 2}, 1, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double t = -1, u = -1;
        Pt2d pt;
        EXPECT_EQ(GetInt_TwoLineSeg_2D(c.a0, c.a1, c.b0, c.b1, t, u, pt), c.result);
        if (c.result) {
            EXPECT_NEAR(t, c.t, 1e-12);
            EXPECT_NEAR(u, c.u, 1e-12);
        }
    }
}

TEST(Crossing, LineAndCircle)
{
    CSectCircle2d circle(Pt2d(0, 0), 1);
    struct Case
    {
        const char* name;
        Pt2d a, b;
        std::vector<Pt2d> pts;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {"through", {-2, 0}, {2, 0}, {{-1, 0}, {1, 0}}},
        {"diagonal", {-2, -2}, {2, 2}, {{-s, -s}, {s, s}}},
        {"tangent", {-2, 1}, {2, 1}, {{0, 1}}},
        {"ends inside", {-0.5, 0}, {0.5, 0}, {}},
        {"ends on the circle", {0, 1}, {0, 3}, {{0, 1}}},
        {"outside", {-2, 1.1}, {2, 1.1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectLine2d line(c.a, c.b);
        CTagPtList onLine, onCircle;
        EXPECT_EQ(GetSectSectAllInterPts(&line, &circle, onLine, onCircle), int(c.pts.size()));
        ASSERT_EQ(onLine.GetCount(), int(c.pts.size()));
        ASSERT_EQ(onCircle.GetCount(), int(c.pts.size()));
        ExpectTagsOnCurve(onLine);
        ExpectTagsOnCurve(onCircle);
        const auto got = SortedPoints(onLine);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.pts[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, c.pts[i].y, 1e-9);
        }
    }
}

TEST(Crossing, TwoArcs)
{
    const double h = std::sqrt(3.0) / 2;
    // Upper halves of two unit circles one apart: only the upper crossing.
    CSectArc2d a(Pt2d(0, 0), 1, 0, kPi), b(Pt2d(1, 0), 1, kPi, 0);
    CTagPtList la, lb;
    ASSERT_EQ(GetSectSectAllInterPts(&a, &b, la, lb), 1);
    EXPECT_NEAR(la.GetPoint(0)->m_pt.x, 0.5, 1e-12);
    EXPECT_NEAR(la.GetPoint(0)->m_pt.y, h, 1e-12);
    EXPECT_NEAR(la.GetPoint(0)->m_t, 1.0 / 3, 1e-12);
    EXPECT_NEAR(lb.GetPoint(0)->m_t, 1.0 / 3, 1e-12);

    // Full circles: both crossings; touching circles: one; same circle: the arcs' shared ends.
    CSectCircle2d c1(Pt2d(0, 0), 1), c2(Pt2d(1, 0), 1), c3(Pt2d(2, 0), 1);
    CTagPtList l1, l2;
    EXPECT_EQ(GetSectSectAllInterPts(&c1, &c2, l1, l2), 2);
    ExpectTagsOnCurve(l1);
    ExpectTagsOnCurve(l2);
    l1.RemoveAll();
    l2.RemoveAll();
    EXPECT_EQ(GetSectSectAllInterPts(&c1, &c3, l1, l2), 1);
    EXPECT_NEAR(l1.GetPoint(0)->m_pt.x, 1, 1e-9);
    l1.RemoveAll();
    l2.RemoveAll();
    CSectArc2d q1(Pt2d(0, 0), 1, 0, 2), q2(Pt2d(0, 0), 1, 1, 3);
    EXPECT_EQ(GetSectSectAllInterPts(&q1, &q2, l1, l2), 2);
}

TEST(Crossing, TwoBeziers)
{
    const CBezier arch(Pt2d(0, 0), Pt2d(1, 1), Pt2d(2, 1), Pt2d(3, 0));
    std::vector<double> ta, tb;
    std::vector<Pt2d> pts;
    // A straight cubic along y = 0.5: x = 3t on the arch, so the crossings are known.
    ASSERT_EQ(arch.GetInt_Bezier(CBezier(Pt2d(0, 0.5), Pt2d(1, 0.5), Pt2d(2, 0.5), Pt2d(3, 0.5)), ta, tb, pts), 2);
    const double r = 0.5 / std::sqrt(3.0);
    EXPECT_NEAR(ta[0], 0.5 - r, 1e-10);
    EXPECT_NEAR(ta[1], 0.5 + r, 1e-10);
    EXPECT_NEAR(pts[0].x, 3 * (0.5 - r), 1e-10);
    EXPECT_NEAR(tb[0], 0.5 - r, 1e-10);

    // Touching the top.
    ASSERT_EQ(arch.GetInt_Bezier(CBezier(Pt2d(0, 0.75), Pt2d(1, 0.75), Pt2d(2, 0.75), Pt2d(3, 0.75)), ta, tb, pts), 1);
    EXPECT_NEAR(pts[0].x, 1.5, 1e-6);
    EXPECT_NEAR(pts[0].y, 0.75, 1e-12);

    // An S curve crossing a wave three times, and a dense pair checked by residuals.
    const CBezier s(Pt2d(0, 0), Pt2d(1, 3), Pt2d(2, -3), Pt2d(3, 0));
    ASSERT_EQ(s.GetInt_Bezier(CBezier(Pt2d(-1, 0), Pt2d(0.5, 0), Pt2d(2.5, 0), Pt2d(4, 0)), ta, tb, pts), 3);
    EXPECT_NEAR(pts[1].x, 1.5, 1e-10);
    const CBezier w1(Pt2d(0, 0), Pt2d(10, 20), Pt2d(-5, -20), Pt2d(5, 1));
    const CBezier w2(Pt2d(-1, 1), Pt2d(12, -15), Pt2d(-7, 15), Pt2d(6, -2));
    const int n = w1.GetInt_Bezier(w2, ta, tb, pts);
    EXPECT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        const Pt2d d = w1.GetPoint(ta[size_t(i)]) - w2.GetPoint(tb[size_t(i)]);
        EXPECT_LT(d.Length(), 1e-8);
    }
    EXPECT_EQ(arch.GetInt_Bezier(CBezier(Pt2d(0, 2), Pt2d(1, 2), Pt2d(2, 2), Pt2d(3, 2)), ta, tb, pts), 0);
    // The same curve twice, or a part of it: the shared stretch by its ends.
    EXPECT_EQ(arch.GetInt_Bezier(arch, ta, tb, pts), 2);
    CBezier left, right, mid, rest;
    arch.SplitToTwo(0.75, left, right);
    left.SplitToTwo(1.0 / 3, rest, mid);   // the arch from 0.25 to 0.75
    ASSERT_EQ(arch.GetInt_Bezier(mid, ta, tb, pts), 2);
    EXPECT_NEAR(ta[0], 0.25, 1e-9);
    EXPECT_NEAR(ta[1], 0.75, 1e-9);
    EXPECT_NEAR(tb[0], 0.0, 1e-9);
    EXPECT_NEAR(tb[1], 1.0, 1e-9);
}

TEST(Crossing, SelfCrossingChain)
{
    // A closed bow tie of a polyline, an arc and a bezier: one crossing; the joints and the
    // closing point are not crossings.
    CSectChain bow;
    bow.AddSectToTail(Poly({{0, 0}, {2, 2}}));
    bow.AddSectToTail(Arc(-1.0, Pt2d(2, 2), Pt2d(2, 0)));   // bows outwards
    bow.AddSectToTail(new CSectBezier2d(Pt2d(2, 0), Pt2d(4.0 / 3, 2.0 / 3), Pt2d(2.0 / 3, 4.0 / 3), Pt2d(0, 2)));
    bow.AddSectToTail(Poly({{0, 2}, {0, 1}, {0, 0}}));
    bow.SetCloseFlag(1);
    CTagPtList la, lb;
    ASSERT_EQ(GetSectChainSectChainAllInterPts(&bow, &bow, la, lb), 1);
    ASSERT_EQ(la.GetCount(), 2);   // both places of the crossing
    ExpectTagsOnCurve(la);
    la.Sort();
    EXPECT_EQ(la.GetPoint(0)->m_pSect, bow.GetSectHead());
    EXPECT_NEAR(la.GetPoint(0)->m_t, 0.5, 1e-9);
    EXPECT_EQ(la.GetPoint(1)->m_pSect->GetType(), SECT_BEZIER);
    EXPECT_NEAR(la.GetPoint(1)->m_pt.x, 1, 1e-9);

    // A square crosses nowhere.
    CSectChain square;
    square.AddSectToTail(Poly({{0, 0}, {1, 0}, {1, 1}}));
    square.AddSectToTail(Poly({{1, 1}, {0, 1}, {0, 0}}));
    square.SetCloseFlag(1);
    la.RemoveAll();
    lb.RemoveAll();
    EXPECT_EQ(GetSectChainSectChainAllInterPts(&square, &square, la, lb), 0);

    // A loop inside one cubic segment, and a polyline section crossing itself.
    CSectChain loop;
    loop.AddSectToTail(new CSectBezier2d(Pt2d(0, 0), Pt2d(3, 3), Pt2d(-1, 3), Pt2d(2, 0)));
    la.RemoveAll();
    ASSERT_EQ(GetSectChainSectChainAllInterPts(&loop, &loop, la, lb), 1);
    ExpectTagsOnCurve(la);
    EXPECT_GT(std::fabs(la.GetPoint(0)->m_t - la.GetPoint(1)->m_t), 0.1);

    const Pt2d sp[] = {{0, 0}, {2, 0}, {1, 1}, {1, -1}};
    CSectLine2d star(4, sp);
    CTagPtList sa, sb;
    EXPECT_EQ(GetSectSectAllInterPts(&star, &star, sa, sb), 1);
    ExpectTagsOnCurve(sa);
}

TEST(Crossing, SectionsMeetingAtAJointReportIt)
{
    // Neighbouring sections of one chain: the shared end is found, at Q's end and R's start.
    CSectLine2d q(Pt2d(0, 0), Pt2d(1, 0)), r(Pt2d(1, 0), Pt2d(1, 1));
    CTagPtList lq, lr;
    ASSERT_EQ(GetSectSectAllInterPts(&q, &r, lq, lr), 1);
    EXPECT_EQ(lq.GetPoint(0)->m_t, 1.0);
    EXPECT_EQ(lr.GetPoint(0)->m_t, 0.0);
    // A crossing through a polyline's vertex is one crossing, named at the later segment.
    const Pt2d zp[] = {{0, 0}, {1, 1}, {2, 0}};
    CSectLine2d z(3, zp);
    CSectLine2d cut(Pt2d(1, 0), Pt2d(1, 2));
    CTagPtList lz, lc;
    ASSERT_EQ(GetSectSectAllInterPts(&z, &cut, lz, lc), 1);
    EXPECT_EQ(lz.GetPoint(0)->m_nSeg, 1);
    EXPECT_EQ(lz.GetPoint(0)->m_t, 0.0);
}

TEST(Crossing, TwoChainsAndChainOrder)
{
    // A zigzag crossed by a wave of arcs: every crossing found once, sorted along the zigzag.
    CSectChain zig, wave;
    std::vector<Pt2d> zp;
    for (int i = 0; i <= 10; ++i)
        zp.push_back(Pt2d(i, (i % 2) ? 2.0 : -2.0));
    zig.AddSectToTail(new CSectLine2d(int(zp.size()), zp.data()));
    for (int i = 0; i < 5; ++i)
        wave.AddSectToTail(new CSectArc2d(Pt2d(2 * i + 1, 0), 1, kPi, (i % 2) ? 2 * kPi : 0.0));
    CTagPtList lz, lw;
    const int n = GetSectChainSectChainAllInterPts(&zig, &wave, lz, lw);
    EXPECT_EQ(n, 10);   // one per zigzag leg
    ExpectTagsOnCurve(lz);
    ExpectTagsOnCurve(lw);
    lz.Sort();
    for (int i = 1; i < lz.GetCount(); ++i) {
        EXPECT_TRUE(CTagPtList::IsPtABeforePtB(lz.GetPoint(i - 1), lz.GetPoint(i)));
        EXPECT_FALSE(CTagPtList::IsPtABeforePtB(lz.GetPoint(i), lz.GetPoint(i - 1)));
        EXPECT_LT(lz.GetPoint(i - 1)->m_pt.x, lz.GetPoint(i)->m_pt.x);
    }
    lw.Sort();
    for (int i = 1; i < lw.GetCount(); ++i)
        EXPECT_LT(lw.GetPoint(i - 1)->m_pt.x, lw.GetPoint(i)->m_pt.x);
}

TEST(CTagPtList, SortsInChainOrderAndRemoves)
{
    CSectChain c;
    c.AddSectToTail(Poly({{0, 0}, {1, 0}, {2, 0}}));
    c.AddSectToTail(Poly({{2, 0}, {3, 0}}));
    CSectObject* a = c.GetSectHead();
    CSectObject* b = a->GetNext();
    CTagPtList l;
    l.AddPt(b, 0, 0.5, Pt2d(2.5, 0));
    l.AddPt(a, 1, 0.2, Pt2d(1.2, 0));
    l.AddPt(a, 0, 0.9, Pt2d(0.9, 0));
    l.AddPt(a, 1, 0.1, Pt2d(1.1, 0));
    l.Sort();
    const double xs[] = {0.9, 1.1, 1.2, 2.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(l.GetPoint(i)->m_pt.x, xs[i]);
    EXPECT_EQ(CTagPtList::IsPtABeforePtB(l.GetPoint(3), l.GetPoint(0)), 0);
    EXPECT_EQ(CTagPtList::IsPtABeforePtB(l.GetPoint(0), l.GetPoint(0)), 0);

    CTagPtList copy(l);
    EXPECT_EQ(l.Remove(l.GetPoint(1)), 1);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.Remove(copy.GetPoint(0)), 0);   // not in this list
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(l.GetPoint(7), nullptr);
}

TEST(Crossing, ChainSweepFindsWhatPairwiseSearchFinds)
{
    // Two long waves of mixed sections: the chain search must miss no section pair.
    auto build = [](CSectChain& c, double phase) {
        auto y = [phase](double x) { return std::sin(0.37 * x + phase) * 3.0 + std::sin(2.1 * x) * 0.4; };
        for (int i = 0; i < 300; ++i) {
            const Pt2d a(i * 0.9, y(i)), b((i + 1) * 0.9, y(i + 1.0));
            if (i % 3 == 0) {
                c.AddSectToTail(new CSectLine2d(a, b));
            } else if (i % 3 == 1) {
                CSectArc2d* arc = new CSectArc2d;
                ASSERT_EQ(arc->Create(a, Pt2d((i + 0.5) * 0.9, y(i + 0.5)), b), 1);
                c.AddSectToTail(arc);
            } else {
                c.AddSectToTail(new CSectBezier2d(a, a + Pt2d(0.3, 1), b - Pt2d(0.3, -1), b));
            }
        }
    };
    CSectChain a, b;
    build(a, 0.0);
    build(b, 1.3);
    CTagPtList la, lb;
    const int n = GetSectChainSectChainAllInterPts(&a, &b, la, lb);
    int pairwise = 0;
    for (CSectObject* q = a.GetSectHead(); q; q = q->GetNext())
        for (CSectObject* r = b.GetSectHead(); r; r = r->GetNext()) {
            CTagPtList lq, lr;
            pairwise += GetSectSectAllInterPts(q, r, lq, lr);
        }
    EXPECT_GT(n, 20);
    EXPECT_EQ(n, pairwise);
    ExpectTagsOnCurve(la, 1e-8);
    ExpectTagsOnCurve(lb, 1e-8);
}
