#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"
#include "platform/gometa/TagPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

void ExpectPt(const Pt2d& a, const Pt2d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

CSectLine2d* Poly(std::vector<Pt2d> pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

// Polyline (0,0)-(2,0), arc over to (4,0), bezier back down to (4,-2).
void Build(CSectChain& c)
{
    c.AddSectToTail(Poly({{0, 0}, {1, 0}, {2, 0}}));
    c.AddSectToTail(new CSectArc2d(Pt2d(3, 0), 1, kPi, 0));
    c.AddSectToTail(new CSectBezier2d(Pt2d(4, 0), Pt2d(5, -1), Pt2d(5, -1), Pt2d(4, -2)));
    c.UpdateBox();
}

std::vector<Pt2d> Sample(const CSectChain& c)
{
    std::vector<Pt2d> pts;
    for (const CSectObject* s = c.GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k <= 8; ++k)
            pts.push_back(s->GetPoint(k / 8.0));
    return pts;
}

} // namespace

TEST(CSectChain, BuildCopyAndBox)
{
    CSectChain c;
    Build(c);
    EXPECT_EQ(c.GetSectCount(), 3);
    EXPECT_EQ(c.GetSectTail()->GetType(), SECT_BEZIER);
    EXPECT_NEAR(c.GetBox().y2, 1.0, 1e-12);    // arc top
    EXPECT_NEAR(c.GetBox().x2, 4.75, 1e-12);   // bezier's extreme, not its handles (5)
    EXPECT_NEAR(c.GetLength(), 2 + kPi + c.GetSectTail()->GetLength(), 1e-12);

    c.SetCloseFlag(1);
    CSectChain copy(c);
    EXPECT_EQ(copy.IsClosed(), 1);
    EXPECT_EQ(copy.GetSectCount(), 3);
    EXPECT_NE(copy.GetSectHead(), c.GetSectHead());
    const auto a = Sample(c), b = Sample(copy);
    for (size_t i = 0; i < a.size(); ++i)
        ExpectPt(a[i], b[i], 0);
}

TEST(CSectChain, NodeCountsShareJoints)
{
    CSectChain c;
    Build(c);
    // Nodes: 0,1 of the polyline, the arc's start (= polyline end), the arc's end, the bezier end.
    EXPECT_EQ(c.GetNodeCount(), 5);
    c.GetSectHead()->SetNodePickFlag(2, 1);
    c.GetSectHead()->GetNext()->SetNodePickFlag(0, 1);   // the twin of the same node
    c.GetSectTail()->SetNodePickFlag(1, 1);
    EXPECT_EQ(c.GetNodePickCount(), 2);
    c.SetCloseFlag(1);
    EXPECT_EQ(c.GetNodeCount(), 4);     // the end node is the start node
    EXPECT_EQ(c.GetNodePickCount(), 1);
    c.InitAllNodeFlag(0);
    EXPECT_EQ(c.GetNodePickCount(), 0);
}

TEST(CSectChain, ReverseKeepsShapeAndFlags)
{
    CSectChain c;
    Build(c);
    c.GetSectHead()->SetNodeFlag(0, 1);
    const auto before = Sample(c);
    c.Reverse();
    ExpectPt(c.GetStart(), Pt2d(4, -2), 1e-12);
    ExpectPt(c.GetEnd(), Pt2d(0, 0), 1e-12);
    EXPECT_EQ(c.GetSectTail()->GetNodeFlag(2), 1);
    const auto after = Sample(c);
    for (size_t i = 0; i < before.size(); ++i)
        ExpectPt(after[after.size() - 1 - i], before[i], 1e-12);
}

TEST(CSectChain, MergeJoinsSectionsWithoutChangingGeometry)
{
    CSectChain c;
    c.AddSectToTail(Poly({{0, 0}, {1, 0}}));
    c.AddSectToTail(Poly({{1, 0}, {1, 1}, {2, 1}}));
    c.AddSectToTail(new CSectArc2d(Pt2d(2, 0), 1, kPi / 2, kPi / 4));
    c.AddSectToTail(new CSectArc2d(Pt2d(2, 0), 1, kPi / 4, 0));
    c.AddSectToTail(new CSectBezier2d(Pt2d(3, 0), Pt2d(3, -1), Pt2d(4, -1), Pt2d(4, 0)));
    c.AddSectToTail(new CSectBezier2d(Pt2d(4, 0), Pt2d(4, 1), Pt2d(5, 1), Pt2d(5, 0)));
    c.AddSectToTail(Poly({{5.5, 0}, {6, 0}}));   // a gap: not joined
    c.GetSectHead()->SetNodePickFlag(1, 1);
    const double len = c.GetLength();
    EXPECT_EQ(c.MergeSection(), 2);
    ASSERT_EQ(c.GetSectCount(), 5);
    const CSectObject* s = c.GetSectHead();
    EXPECT_EQ(s->GetNodeCount(), 4);
    EXPECT_EQ(s->GetNodeFlag(1), 1);   // the joint keeps its pick
    s = s->GetNext();
    // Two arcs of one circle keep the node between them.
    ASSERT_EQ(s->GetType(), SECT_ARC);
    EXPECT_NEAR(static_cast<const CSectArc2d*>(s)->GetSweep(), -kPi / 4, 1e-12);
    ASSERT_EQ(s->GetNext()->GetType(), SECT_ARC);
    ExpectPt(s->GetNext()->GetStart(), s->GetEnd(), 1e-12);
    EXPECT_EQ(s->GetNext()->GetNext()->GetSegCount(), 2);
    EXPECT_NEAR(c.GetLength(), len, 1e-12);
}

TEST(CSectChain, MoveEndsAdaptOnlyTheEndSections)
{
    CSectChain c;
    Build(c);
    c.MoveHeadTo(Pt2d(-1, 1));
    ExpectPt(c.GetStart(), Pt2d(-1, 1), 0);
    ExpectPt(c.GetSectHead()->GetNode(1), Pt2d(1, 0), 0);

    c.MoveTailTo(Pt2d(4.5, -2.5));
    const CSectBezier2d* b = static_cast<const CSectBezier2d*>(c.GetSectTail());
    ExpectPt(b->GetEnd(), Pt2d(4.5, -2.5), 0);
    ExpectPt(b->GetPtArray()[2], Pt2d(5.5, -1.5), 1e-15);   // the handle follows its node
    // At the head only the first handle follows.
    CSectChain h;
    h.AddSectToTail(new CSectBezier2d(Pt2d(0, 0), Pt2d(0, 1), Pt2d(1, 1), Pt2d(1, 0)));
    EXPECT_EQ(h.MoveHeadTo(Pt2d(-1, 0)), 1);
    const Pt2d* hp = static_cast<const CSectBezier2d*>(h.GetSectHead())->GetPtArray();
    ExpectPt(hp[0], Pt2d(-1, 0), 0);
    ExpectPt(hp[1], Pt2d(-1, 1), 0);
    ExpectPt(hp[2], Pt2d(1, 1), 0);

    // An arc at the end is rebuilt through its middle.
    CSectChain a;
    a.AddSectToTail(new CSectArc2d(Pt2d(0, 0), 1, 0, kPi / 2));
    const Pt2d mid = a.GetSectHead()->GetPoint(0, 0.5);
    a.MoveTailTo(Pt2d(-0.1, 1.05));
    ASSERT_EQ(a.GetSectTail()->GetType(), SECT_ARC);
    ExpectPt(a.GetEnd(), Pt2d(-0.1, 1.05), 1e-12);
    ExpectPt(a.GetStart(), Pt2d(1, 0), 1e-12);
    double t, d;
    Pt2d n;
    a.GetSectTail()->GetNearPtAndDist(mid, 0, t, n, d);
    EXPECT_LT(d, 1e-12);
    // Moving it onto the line through its start and middle leaves a straight section.
    const Pt2d mid2 = a.GetSectTail()->GetPoint(0, 0.5);
    a.MoveTailTo(mid2 * 2.0 - Pt2d(1, 0));
    EXPECT_EQ(a.GetSectTail()->GetType(), SECT_POLYLINE);

    // A circle cannot stretch: a straight piece joins it.
    CSectChain o;
    o.AddSectToTail(new CSectCircle2d(Pt2d(0, 0), 1));
    o.MoveHeadTo(Pt2d(2, 0));
    EXPECT_EQ(o.GetSectCount(), 2);
    ExpectPt(o.GetStart(), Pt2d(2, 0), 0);
    CSectChain empty;
    EXPECT_EQ(empty.MoveTailTo(Pt2d(1, 1)), 0);
}

TEST(CSectChain, MovedPolylineEndIsExactlyThePointGiven)
{
    // Coordinates whose difference does not round-trip: p0 + (p1 - p0) differs from p1.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        CSectChain c;
        c.AddSectToTail(Poly({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}}));
        const Pt2d head(coord(rng) * 1e-3, coord(rng) * 1e3), tail(coord(rng) * 1e-3, coord(rng) * 1e3);
        ASSERT_EQ(c.MoveHeadTo(head), 1);
        ASSERT_EQ(c.MoveTailTo(tail), 1);
        ExpectPt(c.GetStart(), head, 0);
        ExpectPt(c.GetEnd(), tail, 0);
        ExpectPt(c.GetSectTail()->GetPoint(1.0), tail, 0);
        // A part running to the end keeps the stored end point too.
        CSectObject* line = c.GetSectHead();
        const CTagPoint from(line, 0, 0.5, line->GetPoint(0, 0.5));
        std::unique_ptr<CSectObject> part(c.GetSubSectChainCopy(&from, nullptr));
        ASSERT_TRUE(part);
        ExpectPt(part->GetEnd(), tail, 0);
    }
}

TEST(CSectChain, MovingTheEndOfAnEmptySectionFails)
{
    CSectChain c;
    c.AddSectToTail(new CSectLine2d);
    EXPECT_EQ(c.MoveTailTo(Pt2d(1, 1)), 0);
    EXPECT_EQ(c.MoveHeadTo(Pt2d(1, 1)), 0);
    EXPECT_EQ(c.GetSectHead()->GetNodeCount(), 0);
    CSectChain b;
    b.AddSectToTail(new CSectBezier2d);
    EXPECT_EQ(b.MoveTailTo(Pt2d(1, 1)), 0);
}

TEST(CSectChain, TransformReplacesDistortedArcs)
{
    CSectChain c;
    Build(c);
    c.AddSectToTail(new CSectCircle2d(Pt2d(4, -3), 1));
    const auto before = Sample(c);
    const CMatrix2d m = CMatrix2d().Scale(1, 1, 2, 0.5) * CMatrix2d().Rotate(0, 0, 0.3);
    c.Transform(m, 255);
    const CSectObject* arc = c.GetSectHead()->GetNext();
    EXPECT_EQ(arc->GetType(), SECT_BEZIER);
    EXPECT_EQ(c.GetSectTail()->GetType(), SECT_ELLIPSE);
    ExpectPt(arc->GetStart(), Pt2d(2, 0) * m, 1e-12);
    ExpectPt(arc->GetEnd(), Pt2d(4, 0) * m, 1e-12);
    ExpectPt(arc->GetPoint(0.5), Pt2d(3, 1) * m, 1e-5);   // arc top, on the curve at 45 degrees a piece
    ExpectPt(c.GetSectTail()->GetPoint(0.25), Pt2d(4, -2) * m, 1e-12);
    EXPECT_FALSE(c.GetBox().IsEmpty());

    CSectChain r;
    Build(r);
    const CMatrix2d sim = CMatrix2d().Rotate(2, 2, 1.0) * CMatrix2d().Move(3, 4);
    r.Transform(sim);
    EXPECT_EQ(r.GetSectHead()->GetNext()->GetType(), SECT_ARC);
    const auto after = Sample(r);
    for (size_t i = 0; i < 27; ++i)
        ExpectPt(after[i], before[i] * sim, 1e-12);
}

TEST(CSectChain, InsertRemoveAndOwnership)
{
    CSectChain c;
    Build(c);
    CSectObject* arc = c.GetSectHead()->GetNext();
    CSectObject* pt = new CSectPoint2d(Pt2d(9, 9));
    EXPECT_EQ(c.InsertBefore(pt, arc), 1);
    EXPECT_EQ(c.GetSectHead()->GetNext(), pt);
    EXPECT_EQ(c.InsertBefore(pt, arc), 0);   // already there
    CSectLine2d stranger(Pt2d(0, 0), Pt2d(1, 1));
    CSectLine2d* loose = new CSectLine2d(Pt2d(0, 0), Pt2d(1, 0));
    EXPECT_EQ(c.InsertAfter(loose, &stranger), 0);   // anchor not in the chain
    delete loose;
    ASSERT_EQ(c.RemoveSect(pt), 1);
    delete pt;
    EXPECT_EQ(c.GetSectCount(), 3);
    EXPECT_EQ(c.RemoveSect(&stranger), 0);
    CSectObject* tail = c.GetSectTail();
    ASSERT_EQ(c.RemoveSect(tail), 1);
    EXPECT_EQ(c.GetSectTail(), arc);
    EXPECT_EQ(tail->GetPrev(), nullptr);
    EXPECT_EQ(c.InsertAfter(tail, nullptr), 1);
    EXPECT_EQ(c.GetSectTail(), tail);

    CSectChain d;
    d.CopyAddChainToTail(&c, 1);   // reversed copies
    ExpectPt(d.GetStart(), c.GetEnd(), 1e-12);
    ExpectPt(d.GetEnd(), c.GetStart(), 1e-12);
    d.CopyAddChainToHead(&c);
    EXPECT_EQ(d.GetSectCount(), 6);
    CSectObject* run = d.DetachAll();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(c.AddChainToTail(run), 1);
    EXPECT_EQ(c.GetSectCount(), 9);
}

TEST(CSectChain, SubChainBetweenTagPoints)
{
    CSectChain c;
    c.AddSectToTail(Poly({{0, 0}, {1, 0}, {2, 0}}));
    c.AddSectToTail(new CSectArc2d(Pt2d(3, 0), 1, kPi, 0));
    c.AddSectToTail(Poly({{4, 0}, {5, 0}, {6, 0}}));
    CSectObject* first = c.GetSectHead();
    CSectObject* arc = first->GetNext();
    CSectObject* last = c.GetSectTail();
    const CTagPoint x(first, 1, 0.5, Pt2d(1.5, 0));
    const CTagPoint y(last, 0, 0.25, Pt2d(4.25, 0));
    const CTagPoint onArc(arc, 0, 0.5, Pt2d(3, 1));

    CSectObject* part = c.GetSubSectChainCopy(&x, &y);
    ASSERT_TRUE(part);
    ExpectPt(part->GetStart(), Pt2d(1.5, 0));
    ExpectPt(part->GetTail()->GetEnd(), Pt2d(4.25, 0));
    EXPECT_EQ(part->GetNext()->GetType(), SECT_ARC);
    gb_DeleteSectChain(part);

    part = c.GetSubSectChainCopy(nullptr, &x);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetNext(), nullptr);
    EXPECT_EQ(part->GetNodeCount(), 3);
    ExpectPt(part->GetEnd(), Pt2d(1.5, 0));
    gb_DeleteSectChain(part);

    part = c.GetSubSectChainCopy(&onArc, nullptr);
    ASSERT_TRUE(part);
    ExpectPt(part->GetStart(), Pt2d(3, 1), 1e-12);
    ExpectPt(part->GetTail()->GetEnd(), Pt2d(6, 0));
    gb_DeleteSectChain(part);

    EXPECT_EQ(c.GetSubSectChainCopy(&y, &x), nullptr);
    EXPECT_EQ(c.GetSubSectChainCopy(&x, &x), nullptr);
    CSectLine2d stranger(Pt2d(0, 0), Pt2d(1, 1));
    const CTagPoint off(&stranger, 0, 0.5, Pt2d());
    EXPECT_EQ(c.GetSubSectChainCopy(&off, nullptr), nullptr);
}

TEST(CSectChain, CloseTestAndNearestPoint)
{
    CSectChain c;
    c.AddSectToTail(Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0.0005}}));
    EXPECT_EQ(c.IsCanClose(), 1);
    c.MoveTailTo(Pt2d(0, 0.002));
    EXPECT_EQ(c.IsCanClose(), 0);
    CSectChain stub;
    stub.AddSectToTail(Poly({{0, 0}, {0.0001, 0}}));
    EXPECT_EQ(stub.IsCanClose(), 0);

    CSectObject* s;
    int seg;
    double t, d;
    Pt2d n;
    ASSERT_EQ(c.GetNearPt(Pt2d(3, 1), s, seg, t, n, d), 1);
    EXPECT_EQ(seg, 1);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(d, 1, 1e-12);
    CSectChain empty;
    EXPECT_EQ(empty.GetNearPt(Pt2d(3, 1), s, seg, t, n, d), 0);
}
