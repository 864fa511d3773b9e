#include "tools/NodeShaping.h"

#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

void ExpectPt(const Pt2d& a, const Pt2d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

CSectObject* Poly(std::vector<Pt2d> pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

CSectObject* Bez(std::vector<Pt2d> pts)
{
    return new CSectBezier2d(int(pts.size()), pts.data());
}

CSectObject* Arc(const Pt2d& a, const Pt2d& m, const Pt2d& b)
{
    auto* arc = new CSectArc2d;
    arc->Create(a, m, b);
    return arc;
}

void Fill(CSectChain& chain, std::initializer_list<CSectObject*> sects, bool closed = false)
{
    for (CSectObject* s : sects)
        chain.AddSectToTail(s);
    chain.SetCloseFlag(closed);
}

Pt2d Unit(Pt2d v)
{
    v.Normalize();
    return v;
}

Pt2d* Pts(CSectObject* s)
{
    return static_cast<CSectBezier2d*>(s)->GetPtArray();
}

} // namespace

TEST(NodeShaping, CloseModeByTheSegmentsOfTheChain)
{
    struct Case
    {
        const char* name;
        std::function<void(CSectChain&)> build;
        int mode;
    };
    const Case cases[] = {
        {"one line", [](CSectChain& c) { Fill(c, {Poly({{0, 0}, {1, 0}})}); }, CLOSEMODE_NONE},
        {"two lines", [](CSectChain& c) { Fill(c, {Poly({{0, 0}, {1, 0}, {1, 1}})}); }, CLOSEMODE_LINE},
        {"two lines in two sections",
         [](CSectChain& c) { Fill(c, {Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {1, 1}})}); }, CLOSEMODE_LINE},
        {"one arc", [](CSectChain& c) { Fill(c, {Arc({0, 0}, {1, 1}, {2, 0})}); }, CLOSEMODE_LINE},
        {"one bezier segment", [](CSectChain& c) { Fill(c, {Bez({{0, 0}, {0, 1}, {1, 1}, {1, 0}})}); },
         CLOSEMODE_LINE},
        {"three lines", [](CSectChain& c) { Fill(c, {Poly({{0, 0}, {1, 0}, {1, 1}, {0, 2}})}); },
         CLOSEMODE_MIDPOINT},
        {"arc and line", [](CSectChain& c) { Fill(c, {Arc({0, 0}, {1, 1}, {2, 0}), Poly({{2, 0}, {3, 0}})}); },
         CLOSEMODE_MIDPOINT},
        {"two bezier segments",
         [](CSectChain& c) { Fill(c, {Bez({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {2, -1}, {2, 0}})}); },
         CLOSEMODE_MIDPOINT},
        {"empty", [](CSectChain&) {}, CLOSEMODE_MIDPOINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectChain chain;
        c.build(chain);
        EXPECT_EQ(CNodeShaping::GetChainCloseMode(chain), c.mode);
    }
}

TEST(NodeShaping, HandlesOnOneLineThroughTheNode)
{
    struct Case
    {
        const char* name;
        Pt2d a, c;
        bool symmetric;
        int result;
        Pt2d a2, c2;
    };
    const double s = std::sqrt(0.5);
    // Lengths 1 and 3: the least-squares line runs along (1, 9).
    const Pt2d u19 = Unit(Pt2d(1, 9));
    const Case cases[] = {
        {"smooth, equal lengths", {-1, 1}, {1, 1}, false, 1, {-1, 0}, {1, 0}},
        {"symmetric, lengths 1 and 3", {-1, 0}, {0, 3}, true, 1, u19 * -2.0, u19 * 2.0},
        {"smooth, lengths 1 and 3", {-1, 0}, {0, 3}, false, 1, {-0.1, -0.9}, {0.3, 2.7}},
        {"already smooth", {-s, -s}, {2 * s, 2 * s}, false, 1, {-s, -s}, {2 * s, 2 * s}},
        {"short outgoing handle", {-1, 1}, {1e-7, 0}, false, 0, {-1, 1}, {1e-7, 0}},
        {"folded handles", {1, 0}, {1, 0}, false, 0, {1, 0}, {1, 0}},
        {"folded handles, symmetric", {0, 2}, {0, 2}, true, 0, {0, 2}, {0, 2}},
    };
    const Pt2d B(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pt2d a = c.a, cc = c.c;
        const int r = c.symmetric ? CNodeShaping::SymmetryBezierHandles(a, B, cc)
                                  : CNodeShaping::SmoothBezierHandles(a, B, cc);
        EXPECT_EQ(r, c.result);
        ExpectPt(a, c.a2);
        ExpectPt(cc, c.c2);
    }
}

TEST(NodeShaping, EveryJunctionPairBecomesTangentContinuous)
{
    // direction of travel into and out of the junction
    const auto arriving = [](const CSectObject* s) { return Unit(s->GetTangent(s->GetSegCount() - 1, 1.0)); };
    const auto leaving = [](const CSectObject* s) { return Unit(s->GetTangent(0, 0.0)); };
    struct Case
    {
        const char* name;
        std::function<CSectObject*()> p, q;
        int kind;
        bool smoothed;
    };
    const auto bezIn = [] { return Bez({{0, 0}, {0, 1}, {1, 1}, {2, 0}}); };
    const auto bezFlatIn = [] { return Bez({{0, 0}, {0, 1}, {1, 0}, {2, 0}}); };
    const auto polyIn = [] { return Poly({{0, 0}, {2, 0}}); };
    const auto arcIn = [] { return Arc({0, 0}, {1, 1}, {2, 0}); };
    const Case cases[] = {
        {"polyline, bezier", polyIn, [] { return Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}}); }, 2, true},
        {"polyline, arc", polyIn, [] { return Arc({2, 0}, {3, 1}, {2, 2}); }, 2, true},
        {"bezier, polyline", bezIn, [] { return Poly({{2, 0}, {4, 0}}); }, 2, true},
        {"bezier, bezier smooth", bezIn, [] { return Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}}); }, 2, true},
        {"bezier, bezier symmetric", bezIn, [] { return Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}}); }, 4, true},
        {"bezier, arc", bezIn, [] { return Arc({2, 0}, {3, 1}, {4, 0}); }, 2, true},
        {"bezier, arc along its chord: the handle turns", bezFlatIn, [] { return Arc({2, 0}, {3, 1}, {4, 0}); }, 2,
         true},
        {"arc, polyline", arcIn, [] { return Poly({{2, 0}, {3, 1}}); }, 2, true},
        {"arc, bezier", arcIn, [] { return Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}}); }, 2, true},
        {"arc, arc", arcIn, [] { return Arc({2, 0}, {3, 1}, {4, 0}); }, 2, true},
        {"arc, arc along the second's chord: the first is rebuilt", arcIn,
         [] { return Arc({2, 0}, {2.5, -1}, {2, -2}); }, 2, true},
        {"polyline, polyline", polyIn, [] { return Poly({{2, 0}, {3, 1}}); }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectChain chain;
        CSectObject* P = c.p();
        CSectObject* Q = c.q();
        Fill(chain, {P, Q});
        const Pt2d start = P->GetStart(), joint = P->GetEnd(), end = Q->GetEnd();
        const Pt2d in0 = arriving(P), out0 = leaving(Q);
        CNodeShaping::SmoothSectJunction(P, Q, c.kind);
        ExpectPt(P->GetStart(), start);
        ExpectPt(P->GetEnd(), joint);
        ExpectPt(Q->GetStart(), joint);
        ExpectPt(Q->GetEnd(), end);
        if (c.smoothed) {
            ExpectPt(arriving(P), leaving(Q));
        } else {
            ExpectPt(arriving(P), in0);
            ExpectPt(leaving(Q), out0);
        }
    }
}

TEST(NodeShaping, KindFlagsOfChains)
{
    struct Case
    {
        const char* name;
        std::function<void(CSectChain&)> build;
        int kind;
        std::vector<std::vector<int>> flags;   // per section
    };
    const auto pickAll = [](CSectChain& c) { c.InitAllNodeFlag(NODE_PICKED); };
    const Case cases[] = {
        {"open bezier: first node takes the kind, the last stays sharp",
         [&](CSectChain& c) {
             Fill(c, {Bez({{0, 0}, {0, 1}, {1, 1}, {2, 0}, {3, -1}, {4, 0}, {5, 0}})});
             pickAll(c);
         },
         NODEKIND_SMOOTH, {{3, 3, 1}}},
        {"polyline then bezier: the junction stays sharp",
         [&](CSectChain& c) {
             Fill(c, {Poly({{0, 0}, {2, 0}}), Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}})});
             c.GetSectHead()->SetNodeFlag(1, NODE_PICKED);
             c.GetSectTail()->SetNodeFlag(0, NODE_PICKED);
         },
         NODEKIND_SYMMETRY, {{0, 1}, {1, 0}}},
        {"bezier then bezier: the junction takes the kind",
         [&](CSectChain& c) {
             Fill(c, {Bez({{0, 0}, {0, 1}, {1, 1}, {2, 0}}), Bez({{2, 0}, {3, 1}, {4, 1}, {5, 0}})});
             c.GetSectHead()->SetNodeFlag(1, NODE_PICKED);
             c.GetSectTail()->SetNodeFlag(0, NODE_PICKED);
         },
         NODEKIND_SYMMETRY, {{0, 5}, {5, 0}}},
        {"closed: the closing junction of bezier and polyline",
         [&](CSectChain& c) {
             Fill(c, {Poly({{0, 0}, {2, 0}}), Bez({{2, 0}, {3, 2}, {1, 3}, {0, 0}})}, true);
             c.GetSectHead()->SetNodeFlag(0, NODE_PICKED);
             c.GetSectTail()->SetNodeFlag(1, NODE_PICKED);
         },
         NODEKIND_SMOOTH, {{1, 0}, {0, 1}}},
        {"sharp clears the kind",
         [&](CSectChain& c) {
             Fill(c, {Bez({{0, 0}, {0, 1}, {1, 1}, {2, 0}, {3, -1}, {4, 0}, {5, 0}})});
             c.InitAllNodeFlag(NODE_PICKED | NODE_SMOOTH);
         },
         NODEKIND_SHARP, {{1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectChain chain;
        c.build(chain);
        CNodeShaping::SetChainNodeKind(chain, c.kind);
        int i = 0;
        for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext(), ++i) {
            ASSERT_LT(i, int(c.flags.size()));
            for (int k = 0; k < s->GetNodeCount(); ++k)
                EXPECT_EQ(s->GetNodeFlag(k), c.flags[i][k]) << "section " << i << " node " << k;
        }
    }

    // The closing junction is made tangent: the bezier's last handle turns along the polyline.
    CSectChain closed;
    Fill(closed, {Poly({{0, 0}, {2, 0}}), Bez({{2, 0}, {3, 2}, {1, 3}, {0, 0}})}, true);
    closed.GetSectHead()->SetNodeFlag(0, NODE_PICKED);
    closed.GetSectTail()->SetNodeFlag(1, NODE_PICKED);
    CNodeShaping::SetChainNodeKind(closed, NODEKIND_SMOOTH);
    ExpectPt(Pts(closed.GetSectTail())[2], Pt2d(-std::sqrt(10.0), 0));

    // Sharp leaves the geometry.
    CSectChain sharp;
    Fill(sharp, {Bez({{0, 0}, {0, 1}, {1, 1}, {2, 0}, {3, -1}, {4, 0}, {5, 0}})});
    sharp.InitAllNodeFlag(NODE_PICKED);
    CNodeShaping::SetChainNodeKind(sharp, NODEKIND_SHARP);
    ExpectPt(Pts(sharp.GetSectHead())[2], Pt2d(1, 1), 0);
    ExpectPt(Pts(sharp.GetSectHead())[4], Pt2d(3, -1), 0);
}

TEST(NodeShaping, AlignPutsPickedNodesOnTheReferenceLine)
{
    // Each side's reference over three picked polyline nodes.
    for (const auto& [dir, ref] : {std::pair{ALIGN_TOP, 5.0}, std::pair{ALIGN_RIGHT, 4.0},
                                   std::pair{ALIGN_BOTTOM, 1.0}, std::pair{ALIGN_LEFT, -2.0}}) {
        SCOPED_TRACE(dir);
        CSectChain chain;
        Fill(chain, {Poly({{0, 1}, {-2, 5}, {4, 3}, {9, 9}})});
        for (int k = 0; k < 3; ++k)
            chain.GetSectHead()->SetNodeFlag(k, NODE_PICKED);
        double v = 0.0;
        ASSERT_TRUE(CNodeShaping::GetChainAlignRef(chain, dir, v));
        EXPECT_EQ(v, ref);
        EXPECT_EQ(CNodeShaping::AlignChainNodes(chain, dir, 1, v), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dir % 2 == 0 ? chain.GetSectHead()->GetNode(k).y : chain.GetSectHead()->GetNode(k).x, ref);
        ExpectPt(chain.GetSectHead()->GetNode(3), Pt2d(9, 9), 0);
    }

    // Bezier node 1 with handles (1, 2) and (3, 0), picked alone, aligned to y = -1.
    struct Case
    {
        const char* name;
        int ctrl;
        unsigned char flag;
        Pt2d in, node, out;
    };
    const Case cases[] = {
        {"flag clear: the handles keep their offsets", 0, NODE_PICKED, {1, 0}, {2, -1}, {3, -2}},
        {"flag set, sharp: the handles stay", 1, NODE_PICKED, {1, 2}, {2, -1}, {3, 0}},
        {"flag set, smooth: the handles go onto the line", 1, NODE_PICKED | NODE_SMOOTH, {1, -1}, {2, -1}, {3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSectObject> bez(Bez({{0, 0}, {0, 1}, {1, 2}, {2, 1}, {3, 0}, {4, 1}, {5, 0}}));
        bez->SetNodeFlag(1, c.flag);
        EXPECT_EQ(CNodeShaping::AlignSectNodes(bez.get(), ALIGN_BOTTOM, c.ctrl, -1.0), 1);
        const Pt2d* p = Pts(bez.get());
        ExpectPt(p[2], c.in, 0);
        ExpectPt(p[3], c.node, 0);
        ExpectPt(p[4], c.out, 0);
        ExpectPt(p[1], Pt2d(0, 1), 0);
        ExpectPt(p[5], Pt2d(4, 1), 0);
    }

    // An arc's start alone: the arc runs through its middle moved by half the start's move.
    CSectArc2d arc;
    ASSERT_TRUE(arc.Create(Pt2d(0, 0), Pt2d(2, 2), Pt2d(4, 0)));
    arc.SetNodeFlag(0, NODE_PICKED);
    const Pt2d mid = arc.GetPoint(0, 0.5);
    EXPECT_EQ(CNodeShaping::AlignSectNodes(&arc, ALIGN_TOP, 1, 1.0), 1);
    ExpectPt(arc.GetStart(), Pt2d(0, 1));
    ExpectPt(arc.GetEnd(), Pt2d(4, 0));
    double t = 0, dist = 1;
    Pt2d near;
    arc.GetNearPtAndDist(mid + Pt2d(0, 0.5), 0, t, near, dist);
    EXPECT_NEAR(dist, 0.0, 1e-9);

    // Nothing picked, or a side that does not exist: nothing moves.
    std::unique_ptr<CSectObject> poly(Poly({{0, 0}, {1, 1}}));
    EXPECT_EQ(CNodeShaping::AlignSectNodes(poly.get(), ALIGN_TOP, 1, 5.0), 0);
    poly->SetNodeFlag(0, NODE_PICKED);
    EXPECT_EQ(CNodeShaping::AlignSectNodes(poly.get(), 4, 1, 5.0), 0);
    ExpectPt(poly->GetNode(0), Pt2d(0, 0), 0);
}
