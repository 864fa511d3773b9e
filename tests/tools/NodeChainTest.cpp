#include "tools/NodeChain.h"

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectPt(const Pt2d& a, const Pt2d& b, double tol = 1e-9, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

CSectLine2d* Poly(std::vector<Pt2d> pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

CSectBezier2d* Bez(std::vector<Pt2d> pts)
{
    return new CSectBezier2d(int(pts.size()), pts.data());
}

std::unique_ptr<CEntCurve2d> Curve(std::initializer_list<CSectObject*> sects, bool closed = false)
{
    auto c = std::make_unique<CEntCurve2d>();
    for (CSectObject* s : sects)
        c->m_chain.AddSectToTail(s);
    c->m_chain.SetCloseFlag(closed);
    c->m_chain.UpdateBox();
    c->UpdateBox();
    return c;
}

CSectObject* Sect(CEntCurve2d& c, int i)
{
    CSectObject* s = c.m_chain.GetSectHead();
    while (i-- > 0 && s)
        s = s->GetNext();
    return s;
}

void Pick(CEntCurve2d& c, int sect, int node)
{
    CNodeChain::SetNodePick(Sect(c, sect), node, c.m_chain.IsClosed(), true);
}

// Three-node bezier (0,0) (6,0) (12,0) with handles off the axis.
std::vector<Pt2d> ThreeNodeBez()
{
    return {{0, 0}, {2, 4}, {4, 4}, {6, 0}, {8, -4}, {10, -4}, {12, 0}};
}

// ---------------------------------------------------------------- enable mask

TEST(NodeChain, EnableMaskFollowsThePickedNodesAndTheSegmentPick)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> picks;   // (section, node) of the first curve
        int segSect;                              // section of the segment pick, -1 none
        int want, wantClear;
    };
    // Open: polyline (0,0)(5,0)(10,0), then an arc from (10,0) over to (20,0).
    const Case cases[] = {
        {"both open ends unite", {{0, 0}, {1, 1}}, -1, NODEBIT_UNITE | NODEBIT_DELETE | NODEBIT_ALIGN, NODEBIT_SEPARATE},
        {"inner node separates", {{0, 1}}, -1, NODEBIT_SEPARATE | NODEBIT_DELETE, NODEBIT_UNITE | NODEBIT_ALIGN},
        {"start alone: no separate, no kind change", {{0, 0}}, -1, NODEBIT_DELETE,
         NODEBIT_SEPARATE | NODEBIT_TOSMOOTH | NODEBIT_TOSHARP | NODEBIT_TOSYMMETRY},
        {"polyline segment: add, to arc, to bezier", {}, 0, NODEBIT_ADD | NODEBIT_TOARC | NODEBIT_TOBEZIER,
         NODEBIT_TOLINE | NODEBIT_DELETE},
        {"arc segment: add, to line, to bezier", {}, 1, NODEBIT_ADD | NODEBIT_TOLINE | NODEBIT_TOBEZIER, NODEBIT_TOARC},
        {"arc start after a polyline can become smooth", {{1, 0}}, -1, NODEBIT_TOSMOOTH | NODEBIT_SEPARATE, 0},
        {"three picked set the fourteenth bit", {{0, 0}, {0, 1}, {1, 0}}, -1, NODEBIT_MANY | NODEBIT_ALIGN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Curve({Poly({{0, 0}, {5, 0}, {10, 0}}), new CSectArc2d(Pt2d(15, 0), 5, kPi, 0)});
        for (auto [s, k] : c.picks)
            Pick(*curve, s, k);
        const CSectObject* seg = c.segSect >= 0 ? Sect(*curve, c.segSect) : nullptr;
        const int mask = CNodeChain::ComputeMask(curve.get(), seg);
        EXPECT_EQ(mask & c.want, c.want);
        EXPECT_EQ(mask & c.wantClear, 0);
        EXPECT_TRUE(mask & NODEBIT_CLOSE) << "an open chain can be closed";
        EXPECT_TRUE(mask & NODEBIT_DIRECTION);
    }
}

TEST(NodeChain, CombineOfPickedCirclesCannotSeparateAndShapesHaveNoMask)
{
    CEntCombine combine;
    auto ring = Curve({new CSectCircle2d(Pt2d(0, 0), 5)}, true);
    ring->m_chain.GetSectHead()->SetNodePickFlag(0, 1);
    ring.release()->InsertToChildTail(&combine);
    const int mask = CNodeChain::ComputeMask(&combine, nullptr);
    EXPECT_TRUE(mask & NODEBIT_DELETE);
    EXPECT_FALSE(mask & NODEBIT_SEPARATE);
    EXPECT_FALSE(mask & NODEBIT_CLOSE) << "every chain is closed";

    auto circle = Curve({new CSectCircle2d(Pt2d(0, 0), 5)}, true);
    const int onCircle = CNodeChain::ComputeMask(circle.get(), Sect(*circle, 0));
    EXPECT_EQ(onCircle & (NODEBIT_ADD | NODEBIT_TOLINE | NODEBIT_TOARC | NODEBIT_TOBEZIER), 0)
        << "a clicked circle offers neither add nor a conversion";

    CEntRect2d rect(Pt2d(0, 0), Pt2d(4, 2));
    rect.ReCalcCurve();
    rect.InitAllNodeFlag(1);
    EXPECT_EQ(CNodeChain::ComputeMask(&rect, nullptr), 0);
    EXPECT_EQ(CNodeChain::ComputeMask(nullptr, nullptr), 0);
}

// ---------------------------------------------------------------- walks and control segments

TEST(NodeChain, ControlSegmentsAtFirstInnerAndLastNodes)
{
    struct Case
    {
        const char* name;
        int sect, node;
        int inSect, inSeg, outSect, outSeg;   // -1: none
    };
    // Open: bezier (3 nodes), polyline, arc, bezier (2 nodes).
    const Case open[] = {
        {"bezier start of an open chain", 0, 0, -1, 0, 0, 0},
        {"inner bezier node", 0, 1, 0, 0, 0, 1},
        {"last bezier node before a polyline", 0, 2, 0, 1, -1, 0},
        {"polyline start after a bezier", 1, 0, 0, 1, -1, 0},
        {"inner polyline node", 1, 1, -1, 0, -1, 0},
        {"arc end before a bezier", 2, 1, -1, 0, 3, 0},
        {"last node of an open chain", 3, 1, 3, 0, -1, 0},
    };
    auto curve = Curve({Bez(ThreeNodeBez()), Poly({{12, 0}, {14, 2}, {16, 0}}),
                        new CSectArc2d(Pt2d(18, 0), 2, kPi, 0), Bez({{20, 0}, {21, 1}, {22, 1}, {23, 0}})});
    for (const Case& c : open) {
        SCOPED_TRACE(c.name);
        const NodeCtrlSegs s = CNodeChain::FindControlSegments(Sect(*curve, c.sect), c.node, false);
        EXPECT_EQ(s.in.sect, c.inSect < 0 ? nullptr : Sect(*curve, c.inSect));
        EXPECT_EQ(s.out.sect, c.outSect < 0 ? nullptr : Sect(*curve, c.outSect));
        EXPECT_EQ(s.in ? s.in.seg : c.inSeg, c.inSeg);
        EXPECT_EQ(s.out ? s.out.seg : c.outSeg, c.outSeg);
    }

    // Closed wrap: one bezier section of two segments, and one of a single segment.
    auto two = Curve({Bez({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {3, -2}, {1, -2}, {0, 0}})}, true);
    CSectObject* s2 = Sect(*two, 0);
    NodeCtrlSegs w = CNodeChain::FindControlSegments(s2, 0, true);
    EXPECT_EQ(w.in.sect, s2);
    EXPECT_EQ(w.in.seg, 1) << "the closing segment comes in";
    EXPECT_EQ(w.out.seg, 0);
    auto one = Curve({Bez({{0, 0}, {1, 2}, {3, 2}, {0, 0}})}, true);
    CSectObject* s1 = Sect(*one, 0);
    w = CNodeChain::FindControlSegments(s1, 0, true);
    EXPECT_FALSE(w.in) << "a segment is never its own neighbour";
    EXPECT_EQ(w.out.sect, s1);
    w = CNodeChain::FindControlSegments(s1, 1, true);
    EXPECT_EQ(w.in.sect, s1);
    EXPECT_FALSE(w.out);
    EXPECT_FALSE(CNodeChain::GetPrevSeg(s1, 0, true));
    EXPECT_FALSE(CNodeChain::GetNextSeg(s1, 0, true));
}

TEST(NodeChain, PartnerHandleOfSharpSmoothAndSymmetricNodes)
{
    struct Case
    {
        const char* name;
        unsigned char flag;
        Pt2d partner;   // outgoing first handle after handle 1 moved to (4, 2)
    };
    // Node (6,0); its incoming handle (4,4) goes to (4,2); its outgoing handle (8,-4) is
    // sqrt(20) away.
    const double len = std::sqrt(20.0);
    const Case cases[] = {
        {"sharp leaves the partner", 0, {8, -4}},
        {"smooth turns it collinear, keeping its length", NODE_SMOOTH, Pt2d(6, 0) + Pt2d(2, -2) * (len / std::sqrt(8.0))},
        {"symmetric mirrors it", NODE_SYMMETRY, {8, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Curve({Bez(ThreeNodeBez())});
        CSectObject* s = Sect(*curve, 0);
        s->SetNodeFlag(1, c.flag);
        const NodeCtrlSegs segs = CNodeChain::FindControlSegments(s, 1, false);
        CNodeChain::MoveHandle(segs, 1, Pt2d(0, -2));
        const Pt2d* pts = static_cast<CSectBezier2d*>(s)->GetPtArray();
        ExpectPt(pts[2], Pt2d(4, 2));
        ExpectPt(pts[4], c.partner);
        ExpectPt(pts[3], Pt2d(6, 0), 0, "the node stays");
    }
}

// ---------------------------------------------------------------- moving nodes

TEST(NodeChain, MovingTheStartOfAClosedCurveKeepsItClosedWithTheStartFlag)
{
    auto curve = Curve({Poly({{0, 0}, {10, 0}, {10, 10}}), Bez({{10, 10}, {5, 12}, {2, 8}, {0, 0}})}, true);
    CSectObject* head = Sect(*curve, 0);
    head->SetNodeFlag(0, NODE_SMOOTH);
    CNodeChain::SetNodePick(head, 0, false, true);   // only the first section's flag
    ASSERT_TRUE(CNodeChain::MoveChainNodes(curve->m_chain, Pt2d(-1, -2)));
    ExpectPt(head->GetNode(0), Pt2d(-1, -2));
    CSectObject* tail = Sect(*curve, 1);
    ExpectPt(tail->GetEnd(), Pt2d(-1, -2), 0, "the end follows the start");
    ExpectPt(static_cast<CSectBezier2d*>(tail)->GetPtArray()[2], Pt2d(1, 6), 1e-12, "with its handle");
    EXPECT_EQ(tail->GetNodeFlag(1), NODE_SMOOTH | NODE_PICKED);
}

TEST(NodeChain, MovingOneArcEndKeepsTheOtherTangentOrMakesALine)
{
    // Quarter arc from (10,0) counter-clockwise to (0,10).
    auto curve = Curve({new CSectArc2d(Pt2d(0, 0), 10, 0, kPi / 2)});
    auto* arc = static_cast<CSectArc2d*>(Sect(*curve, 0));
    Pt2d tangent = arc->GetTangent(0, 0.0);
    tangent.Normalize();
    arc->SetNodePickFlag(1, 1);
    ASSERT_TRUE(CNodeChain::MoveChainNodes(curve->m_chain, Pt2d(-2, 0)));
    CSectObject* s = Sect(*curve, 0);
    ASSERT_EQ(s->GetType(), SECT_ARC);
    ExpectPt(s->GetStart(), Pt2d(10, 0));
    ExpectPt(s->GetEnd(), Pt2d(-2, 10));
    Pt2d t2 = s->GetTangent(0, 0.0);
    t2.Normalize();
    ExpectPt(t2, tangent, 1e-9, "the fixed start keeps its direction");
    EXPECT_EQ(s->GetNodeFlag(1) & NODE_PICKED, NODE_PICKED);

    // The moved end on the start tangent: no arc fits, a straight section takes its place.
    s->InitAllNodeFlag(0);
    s->SetNodePickFlag(1, 1);
    CNodeChain::MoveChainNodes(curve->m_chain, Pt2d(10, 0) + Pt2d(0, 5) - s->GetEnd());
    s = Sect(*curve, 0);
    ASSERT_EQ(s->GetType(), SECT_POLYLINE);
    ExpectPt(s->GetEnd(), Pt2d(10, 5));
    EXPECT_EQ(s->GetNodeFlag(1), NODE_PICKED);
}

TEST(NodeChain, MovingACircleNodeSetsItsAngleAndARadiusFloor)
{
    struct Case
    {
        const char* name;
        Pt2d d;
        double angle, radius;
    };
    const Case cases[] = {
        {"turned", {-5, 5}, kPi / 2, 5.0},
        {"grown", {1, 0}, 0.0, 6.0},
        {"onto the centre: the floor", {-5, 0}, 0.0, double(0.01f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Curve({new CSectCircle2d(Pt2d(0, 0), 5)}, true);
        auto* circle = static_cast<CSectCircle2d*>(Sect(*curve, 0));
        circle->SetNodePickFlag(0, 1);
        ASSERT_TRUE(CNodeChain::MoveChainNodes(curve->m_chain, c.d));
        EXPECT_NEAR(circle->GetStartAngle(), c.angle, 1e-12);
        EXPECT_NEAR(circle->GetEndAngle() - circle->GetStartAngle(), 2 * kPi, 1e-12) << "still counter-clockwise";
        EXPECT_DOUBLE_EQ(circle->GetRadius(), c.radius);
    }
}

TEST(NodeChain, MovingPickedBezierNodesTakesTheirHandles)
{
    auto curve = Curve({Bez(ThreeNodeBez())});
    CSectObject* s = Sect(*curve, 0);
    s->SetNodePickFlag(0, 1);
    s->SetNodePickFlag(1, 1);
    ASSERT_TRUE(CNodeChain::MoveChainNodes(curve->m_chain, Pt2d(1, 1)));
    const std::vector<Pt2d> want = {{1, 1}, {3, 5}, {5, 5}, {7, 1}, {9, -3}, {10, -4}, {12, 0}};
    for (size_t i = 0; i < want.size(); ++i)
        ExpectPt(static_cast<CSectBezier2d*>(s)->GetPtArray()[i], want[i], 1e-12);
    s->InitAllNodeFlag(0);
    EXPECT_FALSE(CNodeChain::MoveChainNodes(curve->m_chain, Pt2d(1, 1))) << "nothing picked";
}

// ---------------------------------------------------------------- segment drag

TEST(NodeChain, DragBezierPointWeightsAndGuards)
{
    const CBezier base(Pt2d(0, 0), Pt2d(0, 3), Pt2d(3, 3), Pt2d(3, 0));
    CBezier b = base;
    ASSERT_TRUE(CNodeChain::DragBezierPoint(b, 0.5, b.GetPoint(0.5), b.GetPoint(0.5) + Pt2d(0, 3)));
    ExpectPt(b.P[1], base.P[1] + Pt2d(0, 4), 1e-12, "t = 0.5: 4/3 of the offset");
    ExpectPt(b.P[2], base.P[2] + Pt2d(0, 4), 1e-12);

    b = base;
    ASSERT_TRUE(CNodeChain::DragBezierPoint(b, 0.1, b.GetPoint(0.1), b.GetPoint(0.1) + Pt2d(1, 0)));
    EXPECT_NEAR(b.P[1].x - base.P[1].x, 0.99 / (3 * 0.1 * 0.81), 1e-12);
    EXPECT_NEAR(b.P[2].x - base.P[2].x, 0.01 / (3 * 0.01 * 0.9), 1e-12);
    ExpectPt(b.GetPoint(0.1), base.GetPoint(0.1) + Pt2d(1, 0), 1e-12);

    struct Refused
    {
        const char* name;
        double t;
        Pt2d d;
    };
    const Refused refused[] = {
        {"below 0.001 on both axes", 0.5, {0.0009, -0.0009}},
        {"a large negative handle shift near t = 0", 0.001, {-100, 0}},
        {"a large negative handle shift near t = 1", 0.999, {0, -100}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        b = base;
        EXPECT_EQ(CNodeChain::DragBezierPoint(b, r.t, b.GetPoint(r.t), b.GetPoint(r.t) + r.d), 0);
        for (int i = 0; i < 4; ++i)
            ExpectPt(b.P[i], base.P[i], 0);
    }
}

TEST(NodeChain, DraggedPolylineSegmentRefitsTheArcBeforeIt)
{
    // Half arc from (-10,0) over the top to (0,0), then a polyline to (10,0) and (10,-5).
    auto curve = Curve({new CSectArc2d(Pt2d(-5, 0), 5, kPi, 0), Poly({{0, 0}, {10, 0}, {10, -5}})});
    auto* arc = static_cast<CSectArc2d*>(Sect(*curve, 0));
    CSectObject* line = Sect(*curve, 1);
    const Pt2d mid = arc->GetPoint(0, 0.5);
    CNodeChain::DragSegment(curve->m_chain, line, 0, 0.5, Pt2d(5, 0), Pt2d(0, 2));
    ASSERT_EQ(Sect(*curve, 0)->GetType(), SECT_ARC);
    ExpectPt(arc->GetStart(), Pt2d(-10, 0), 1e-9, "far end stays");
    ExpectPt(arc->GetEnd(), Pt2d(0, 2), 1e-9, "joint follows");
    EXPECT_NEAR(arc->GetCentre().Distance(mid), arc->GetRadius(), 1e-9) << "through its old middle";
    ExpectPt(line->GetNode(2), Pt2d(10, -5), 0, "the far node of the next segment stays");
    ExpectPt(line->GetNode(1), Pt2d(10, 2));
}

TEST(NodeChain, DraggedBezierSegmentRealignsSmoothAndSymmetricNeighbours)
{
    struct Case
    {
        const char* name;
        unsigned char flag;
        bool moved, sameLength;
    };
    const Case cases[] = {
        {"sharp: neighbour untouched", 0, false, false},
        {"smooth: collinear, own length", NODE_SMOOTH, true, false},
        {"symmetric: mirrored", NODE_SYMMETRY, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Curve({Bez(ThreeNodeBez())});
        auto* s = static_cast<CSectBezier2d*>(Sect(*curve, 0));
        s->SetNodeFlag(1, c.flag);
        const Pt2d before = s->GetPtArray()[4];
        const Pt2d p = s->GetPoint(0, 0.5);
        CNodeChain::DragSegment(curve->m_chain, s, 0, 0.5, p, Pt2d(0, 2));
        const Pt2d* pts = s->GetPtArray();
        ExpectPt(s->GetPoint(0, 0.5), p + Pt2d(0, 2), 1e-9, "the dragged point follows");
        if (!c.moved) {
            ExpectPt(pts[4], before, 0);
            continue;
        }
        const Pt2d in = pts[3] - pts[2], out = pts[4] - pts[3];
        EXPECT_NEAR(in.Cross(out), 0.0, 1e-9);
        EXPECT_GT(in.Dot(out), 0.0);
        if (c.sameLength)
            EXPECT_NEAR(out.Length(), in.Length(), 1e-9);
        else
            EXPECT_NEAR(out.Length(), before.Distance(pts[3]), 1e-9);
    }
}

TEST(NodeChain, DraggedCircleSegmentKeepsARadiusFloor)
{
    auto curve = Curve({new CSectCircle2d(Pt2d(0, 0), 5)}, true);
    auto* c = static_cast<CSectCircle2d*>(Sect(*curve, 0));
    CNodeChain::DragSegment(curve->m_chain, c, 0, 0.0, Pt2d(5, 0), Pt2d(-5.0005, 0));
    EXPECT_DOUBLE_EQ(c->GetRadius(), double(0.001f));
    CNodeChain::DragSegment(curve->m_chain, c, 0, 0.0, Pt2d(5, 0), Pt2d(2, 0));
    EXPECT_DOUBLE_EQ(c->GetRadius(), 7.0);
}

// ---------------------------------------------------------------- add and delete

TEST(NodeChain, AddedNodesSplitEachKindAndSurviveJoining)
{
    auto poly = Curve({Poly({{0, 0}, {10, 0}})});
    ASSERT_TRUE(CNodeChain::AddNodeAt(poly->m_chain, Sect(*poly, 0), 0, 0.3, Pt2d(7, 0)));
    ExpectPt(Sect(*poly, 0)->GetNode(1), Pt2d(7, 0), 0, "the pick's point, t only gates");

    auto arcCurve = Curve({new CSectArc2d(Pt2d(0, 0), 1, 0, kPi / 2)});
    ASSERT_TRUE(CNodeChain::AddNodeAt(arcCurve->m_chain, Sect(*arcCurve, 0), 0, 0.25, Pt2d()));
    ASSERT_EQ(arcCurve->m_chain.GetSectCount(), 2);
    auto* a = static_cast<CSectArc2d*>(Sect(*arcCurve, 0));
    auto* b = static_cast<CSectArc2d*>(Sect(*arcCurve, 1));
    EXPECT_NEAR(a->GetEndAngle(), kPi / 8, 1e-12);
    EXPECT_NEAR(b->GetStartAngle(), kPi / 8, 1e-12);
    EXPECT_NEAR(b->GetEndAngle(), kPi / 2, 1e-12);
    EXPECT_EQ(arcCurve->m_chain.MergeSection(), 0) << "the new node stays through a join";
    EXPECT_EQ(arcCurve->m_chain.GetNodeCount(), 3);

    auto bez = Curve({Bez({{0, 0}, {0, 3}, {3, 3}, {3, 0}})});
    CSectObject* newSect = nullptr;
    int newNode = -1;
    ASSERT_TRUE(CNodeChain::AddNodeAt(bez->m_chain, Sect(*bez, 0), 0, 0.5, Pt2d(), &newSect, &newNode));
    const auto* s = static_cast<CSectBezier2d*>(Sect(*bez, 0));
    ASSERT_EQ(s->GetPtCount(), 7);
    EXPECT_EQ(newNode, 1);
    const std::vector<Pt2d> halves = {{0, 0}, {0, 1.5}, {0.75, 2.25}, {1.5, 2.25}, {2.25, 2.25}, {3, 1.5}, {3, 0}};
    for (size_t i = 0; i < halves.size(); ++i)
        ExpectPt(s->GetPtArray()[i], halves[i], 1e-12);
    EXPECT_EQ(s->GetNodeFlag(1), NODE_PICKED | NODE_SMOOTH);
    EXPECT_EQ(s->GetNodeFlag(0), 0);
}

TEST(NodeChain, SectionsWithoutPickedNodes)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CEntCurve2d>()> make;
        std::vector<std::pair<int, int>> picks;
        std::vector<std::vector<Pt2d>> want;   // nodes of each rebuilt section; empty: nothing left
    };
    const Case cases[] = {
        {"middle bezier node: the outer handles join",
         [] { return Curve({Bez(ThreeNodeBez())}); }, {{0, 1}}, {{{0, 0}, {12, 0}}}},
        {"first node of A-B-C leaves B-C", [] { return Curve({Poly({{0, 0}, {5, 0}, {5, 5}})}); }, {{0, 0}},
         {{{5, 0}, {5, 5}}}},
        {"arc-polyline junction: a line from the arc start to the next point",
         [] { return Curve({new CSectArc2d(Pt2d(5, 0), 5, kPi, 0), Poly({{10, 0}, {10, -5}})}); }, {{0, 1}},
         {{{0, 0}, {10, -5}}}},
        {"a bezier left with one node becomes a vertex of straight joins",
         [] {
             return Curve({Poly({{-5, 0}, {0, 0}}), Bez({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}}),
                           Poly({{6, 0}, {10, 0}})});
         },
         {{1, 0}, {1, 2}}, {{{-5, 0}, {3, 0}}, {{3, 0}, {10, 0}}}},
        {"all but one node", [] { return Curve({Poly({{0, 0}, {5, 0}, {5, 5}})}); }, {{0, 0}, {0, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = c.make();
        for (auto [s, k] : c.picks)
            Pick(*curve, s, k);
        CSectObject* list = CNodeChain::RebuildChainWithoutPicked(curve->m_chain);
        std::vector<std::vector<Pt2d>> got;
        for (CSectObject* s = list; s; s = s->GetNext()) {
            got.emplace_back();
            for (int k = 0; k < s->GetNodeCount(); ++k)
                got.back().push_back(s->GetNode(k));
        }
        if (list && list->GetType() == SECT_BEZIER) {
            const Pt2d* p = static_cast<CSectBezier2d*>(list)->GetPtArray();
            ExpectPt(p[1], Pt2d(2, 4), 0, "the first node's own outgoing handle");
            ExpectPt(p[2], Pt2d(10, -4), 0, "the last node's own incoming handle");
        }
        gb_DeleteSectChain(list);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), c.want[i].size());
            for (size_t k = 0; k < got[i].size(); ++k)
                ExpectPt(got[i][k], c.want[i][k], 1e-9);
        }
    }
}

} // namespace

// A drag preview marks each moved node once: XOR marks drawn twice vanish.
TEST(NodeChain, MovedNodesGiveSharedAndClosingNodesOnce)
{
    struct Case { const char* name; std::function<std::unique_ptr<CEntCurve2d>()> make; bool all; size_t want; Pt2d last; };
    const Case cases[] = {
        {"two sections, all moved", [] { return Curve({Poly({{0, 0}, {1, 0}, {2, 0}}), Poly({{2, 0}, {3, 1}})}); }, true, 4, {3.5, 1.25}},
        {"closed chain of lines", [] {
             return Curve({Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {1, 1}}), Poly({{1, 1}, {0, 0}})}, true);
         }, true, 3, {1.5, 1.25}},
        {"one section back at its start", [] { return Curve({Poly({{0, 0}, {1, 0}, {1, 1}, {0, 0}})}, true); }, true, 3, {1.5, 1.25}},
        {"a joint alone", [] { return Curve({Poly({{0, 0}, {1, 0}}), Bez({{1, 0}, {1, 1}, {2, 1}, {2, 0}})}); }, false, 1, {1.5, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEntCurve2d> orig = c.make(), copy = c.make();
        if (c.all)
            copy->InitAllNodeFlag(NODE_PICKED);
        else
            CNodeChain::SetNodePick(copy->m_chain.GetSectHead(), 1, false, true);
        ASSERT_TRUE(CNodeChain::MoveChainNodes(copy->m_chain, Pt2d(0.5, 0.25)));
        const std::vector<MovedNode> marks = CNodeChain::MovedNodes(orig->m_chain, copy->m_chain);
        ASSERT_EQ(marks.size(), c.want);
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_EQ(marks[i].head, c.all && i == 0) << i;
        ExpectPt(marks.back().at, c.last);
    }
}
