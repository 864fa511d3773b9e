#include "tools/CmdNode.h"
#include "tools/DlgNodeAlign.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/UiScripts.h"
#include "tests/support/ViewHarness.h"

#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <numbers>
#include <vector>

namespace {

using Pts = std::vector<Pt2d>;

void ExpectPts(const Pts& got, const Pts& want, double tol = 1e-9)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "node " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "node " << i;
    }
}

CEntCurve2d* MakeCurve(std::initializer_list<CSectObject*> sects, bool closed = false)
{
    auto* c = new CEntCurve2d;
    for (CSectObject* s : sects)
        c->m_chain.AddSectToTail(s);
    c->m_chain.SetCloseFlag(closed);
    c->m_chain.UpdateBox();
    c->UpdateBox();
    return c;
}

CSectObject* Poly(Pts pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

CSectObject* Bez(Pts pts)
{
    return new CSectBezier2d(int(pts.size()), pts.data());
}

CEntCombine* MakeCombine(std::initializer_list<CEntity*> children)
{
    auto* k = new CEntCombine;
    for (CEntity* c : children)
        c->InsertToChildTail(k);
    k->UpdateBox(UPDATEBOX_TREE);
    return k;
}

// The chain's nodes in order, each shared node once (a closed chain's start not repeated).
Pts Nodes(CEntity* e)
{
    Pts out;
    const CSectChain* c = e->GetSectChain();
    for (const CSectObject* s = c->GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k + 1 < s->GetNodeCount(); ++k)
            out.push_back(s->GetNode(k));
    if (!c->IsClosed() && c->GetSectTail())
        out.push_back(c->GetSectTail()->GetEnd());
    return out;
}

std::vector<int> Kinds(CEntity* e)
{
    std::vector<int> out;
    for (const CSectObject* s = e->GetSectChain()->GetSectHead(); s; s = s->GetNext())
        out.push_back(s->GetType());
    return out;
}

std::vector<CEntity*> Children(CEntity* e)
{
    std::vector<CEntity*> out;
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

// 400 x 300 pixels at 0.1 units a pixel about (0, 0).
class NodeOpsTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView(QSize(400, 300));
        SetZoom(0.1);
        node = dynamic_cast<CCmdNode*>(mgr->GetCmd(QStringLiteral("NODE")));
        ASSERT_NE(node, nullptr);
    }
    void TearDown() override
    {
        QTest::keyRelease(view.get(), Qt::Key_Control);
        ExpectUiScriptsUsed();
        ViewHarness::TearDown();
    }

    CEntity* Edit(CEntity* e)
    {
        Add(e, true);
        undo->Destory();
        mgr->Run(QStringLiteral("NODE"), 0);
        EXPECT_EQ(node->GetEditEntity(), e);
        return e;
    }
    // Picks the nodes at these points (the first click replaces the pick).
    void PickNodes(const Pts& at)
    {
        for (size_t i = 0; i < at.size(); ++i)
            Click(at[i], i == 0 ? 0 : MK_SHIFT);
        ASSERT_EQ(node->GetPickedNodeCount(), int(at.size()));
    }
    int Run(quint16 code) { return node->OnCtrlMessage(code, nullptr); }
    int Steps() const { return undo->GetCurrUndoTimes(); }
    void ExpectOneStep(const char* name)
    {
        EXPECT_EQ(Steps(), 1);
        EXPECT_EQ(undo->GetLastUndoName(), QString::fromLatin1(name));
    }
    void CtrlZ()
    {
        QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(mgr->OnKeyDown('Z', 1, 0), 1);
        QTest::keyRelease(view.get(), Qt::Key_Control);
    }

    CCmdNode* node = nullptr;
};

} // namespace

TEST_F(NodeOpsTest, UniteClosesOneChainByItsClosingMode)
{
    struct Case
    {
        const char* name;
        std::function<CEntity*()> make;
        Pts pick;
        bool closes;
        Pts nodes;
        bool ctrlNode;
    };
    const Case cases[] = {
        {"two lines: a closing line", [] { return MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}})}); }, {{0, 0}, {5, 5}},
         true, {{0, 0}, {5, 0}, {5, 5}}, false},
        {"one line cannot close", [] { return MakeCurve({Poly({{0, 0}, {5, 0}})}); }, {{0, 0}, {5, 0}}, false,
         {{0, 0}, {5, 0}}, false},
        {"three lines: the ends meet half-way",
         [] { return MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}, {1, 5}})}); }, {{0, 0}, {1, 5}}, true,
         {{0.5, 2.5}, {5, 0}, {5, 5}}, false},
        {"one bezier segment: a closing line, the joined node shows its handles",
         [] { return MakeCurve({Bez({{0, 0}, {0, 5}, {5, 5}, {5, 0}})}); }, {{0, 0}, {5, 0}}, true,
         {{0, 0}, {5, 0}}, true},
        {"one arc: a closing line",
         [] {
             auto* arc = new CSectArc2d;
             arc->Create(Pt2d(0, 0), Pt2d(2.5, 2.5), Pt2d(5, 0));
             return MakeCurve({arc});
         },
         {{0, 0}, {5, 0}}, true, {{0, 0}, {5, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestroyAllChild();
        CEntity* curve = Edit(c.make());
        PickNodes(c.pick);
        EXPECT_EQ(Run(CCmdNode::NODECODE_UNITE), 1);
        EXPECT_EQ(curve->GetSectChain()->IsClosed() != 0, c.closes);
        ExpectPts(Nodes(curve), c.nodes);
        if (c.closes) {
            ExpectOneStep("Unite node");
            EXPECT_EQ(node->GetPickedNodeCount(), 1) << "the joined node stays picked";
            EXPECT_EQ(node->GetCtrlNode().ent != nullptr, c.ctrlNode);
        } else {
            EXPECT_EQ(Steps(), 0);
        }
    }
    // Fewer than two ends: nothing.
    dm->DestroyAllChild();
    Edit(MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}})}));
    PickNodes({{0, 0}});
    EXPECT_EQ(node->UniteNode(), 0);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(NodeOpsTest, UniteJoinsTwoCurvesOfACombineAtTheMidpoint)
{
    struct Case
    {
        const char* name;
        Pts a, b, c;   // c empty: a combine of two
        Pts pick;
        int remains;   // index of the curve that remains
        Pts nodes;
    };
    const Case cases[] = {
        {"start with start: the second is reversed and takes the first", {{0, 0}, {5, 0}}, {{0, 1}, {-5, 1}}, {},
         {{0, 0}, {0, 1}}, 1, {{-5, 1}, {0, 0.5}, {5, 0}}},
        {"end with end: the first takes the second reversed", {{0, 0}, {5, 0}}, {{10, 0}, {5, 1}}, {},
         {{5, 0}, {5, 1}}, 0, {{0, 0}, {5, 0.5}, {10, 0}}},
        {"start with end", {{0, 0}, {5, 0}}, {{-5, 0}, {0, 1}}, {}, {{0, 0}, {0, 1}}, 1,
         {{-5, 0}, {0, 0.5}, {5, 0}}},
        {"far ends meet half-way", {{0, 0}, {5, 0}}, {{15, 5}, {10, 5}}, {}, {{5, 0}, {15, 5}}, 0,
         {{0, 0}, {10, 2.5}, {10, 5}}},
        {"curves one and three of three", {{0, 0}, {5, 0}}, {{0, 3}, {5, 3}}, {{0, -6}, {5, -6}},
         {{5, 0}, {5, -6}}, 0, {{0, 0}, {5, -3}, {0, -6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestroyAllChild();
        std::vector<CEntity*> curves = {MakeCurve({Poly(c.a)}), MakeCurve({Poly(c.b)})};
        if (!c.c.empty())
            curves.push_back(MakeCurve({Poly(c.c)}));
        CEntity* combine = Edit(curves.size() == 2 ? MakeCombine({curves[0], curves[1]})
                                                   : MakeCombine({curves[0], curves[1], curves[2]}));
        PickNodes(c.pick);
        EXPECT_EQ(Run(CCmdNode::NODECODE_UNITE), 1);
        ExpectOneStep("Unite node");
        std::vector<CEntity*> want = curves;
        want.erase(want.begin() + (c.c.empty() ? 1 - c.remains : 2));
        EXPECT_EQ(Children(combine), want);
        ExpectPts(Nodes(curves[c.remains]), c.nodes);
        EXPECT_FALSE(curves[c.remains]->GetSectChain()->IsClosed());
        EXPECT_EQ(node->GetPickedNodeCount(), 0);
        if (!c.c.empty())
            ExpectPts(Nodes(curves[1]), c.b);
        EXPECT_EQ(node->GetEditEntity(), combine);
    }
}

TEST_F(NodeOpsTest, SeparateAtTheClickedPoint)
{
    // Open A-B-C-D cut at X on B-C: a combine of A-B-X and X-C-D with the pen, now edited.
    CEntCurve2d* open = MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}, {10, 5}})});
    open->SetPen(7);
    Edit(open);
    Click(Pt2d(5, 2));
    ASSERT_TRUE(node->GetSegPick().IsSet());
    EXPECT_EQ(Run(CCmdNode::NODECODE_SEPARATE), 1);
    ExpectOneStep("Separate node");
    CEntity* combine = node->GetEditEntity();
    ASSERT_NE(combine, nullptr);
    ASSERT_EQ(combine->GetType() & 0xFFFF, ENT_COMBINE);
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{combine});
    const std::vector<CEntity*> pieces = Children(combine);
    ASSERT_EQ(pieces.size(), 2u);
    ExpectPts(Nodes(pieces[0]), {{0, 0}, {5, 0}, {5, 2}});
    ExpectPts(Nodes(pieces[1]), {{5, 2}, {5, 5}, {10, 5}});
    for (CEntity* e : {combine, pieces[0], pieces[1]})
        EXPECT_EQ(e->GetPen(), 7);

    // The tool's Ctrl+Z gives back the cut curve, edited again.
    CtrlZ();
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{open});
    EXPECT_EQ(node->GetEditEntity(), open);

    // A closed square cut on its second side: one open curve from X round to X.
    dm->DestroyAllChild();
    CEntity* square = Edit(MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}})}, true));
    Click(Pt2d(5, 2));
    EXPECT_EQ(Run(CCmdNode::NODECODE_SEPARATE), 1);
    EXPECT_EQ(node->GetEditEntity(), square);
    EXPECT_FALSE(square->GetSectChain()->IsClosed());
    ExpectPts(Nodes(square), {{5, 2}, {5, 5}, {0, 5}, {0, 0}, {5, 0}, {5, 2}});

    // A child of a combine is replaced by its two pieces in its place.
    dm->DestroyAllChild();
    CEntity* first = MakeCurve({Poly({{0, 0}, {10, 0}})});
    CEntity* second = MakeCurve({Poly({{0, 5}, {10, 5}})});
    CEntity* k = Edit(MakeCombine({first, second}));
    Click(Pt2d(4, 0));
    EXPECT_EQ(Run(CCmdNode::NODECODE_SEPARATE), 1);
    const std::vector<CEntity*> now = Children(k);
    ASSERT_EQ(now.size(), 3u);
    ExpectPts(Nodes(now[0]), {{0, 0}, {4, 0}});
    ExpectPts(Nodes(now[1]), {{4, 0}, {10, 0}});
    EXPECT_EQ(now[2], second);
}

TEST_F(NodeOpsTest, SeparateAtPickedNodes)
{
    struct Case
    {
        const char* name;
        Pts pts;
        bool closed;
        Pts pick;
        std::vector<Pts> pieces;
    };
    const Case cases[] = {
        {"two interior nodes of an open curve: three pieces", {{0, 0}, {5, 0}, {5, 5}, {10, 5}}, false,
         {{5, 0}, {5, 5}}, {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}, {{5, 5}, {10, 5}}}},
        {"one interior node: two pieces", {{0, 0}, {5, 0}, {5, 5}}, false, {{5, 0}},
         {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}}},
        {"two nodes of a closed curve: two pieces, one through the start",
         {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, true, {{5, 0}, {0, 5}},
         {{{5, 0}, {5, 5}, {0, 5}}, {{0, 5}, {0, 0}, {5, 0}}}},
        {"the first node of an open curve is no cut", {{0, 0}, {5, 0}, {5, 5}}, false, {{0, 0}},
         {{{0, 0}, {5, 0}, {5, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestroyAllChild();
        Edit(MakeCurve({Poly(c.pts)}, c.closed));
        PickNodes(c.pick);
        EXPECT_EQ(Run(CCmdNode::NODECODE_SEPARATE), 1);
        ExpectOneStep("Separate node");
        CEntity* made = node->GetEditEntity();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(TopLevel(), std::vector<CEntity*>{made});
        const std::vector<CEntity*> pieces =
            (made->GetType() & 0xFFFF) == ENT_COMBINE ? Children(made) : std::vector<CEntity*>{made};
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            ExpectPts(Nodes(pieces[i]), c.pieces[i]);
            EXPECT_FALSE(pieces[i]->GetSectChain()->IsClosed());
        }
        EXPECT_EQ(node->GetPickedNodeCount(), 0);
    }

    // In a combine, each cut child goes and its pieces come at the end.
    dm->DestroyAllChild();
    CEntity* cut = MakeCurve({Poly({{0, 0}, {5, 0}, {10, 0}})});
    CEntity* whole = MakeCurve({Poly({{0, 5}, {5, 5}})});
    CEntity* k = Edit(MakeCombine({cut, whole}));
    PickNodes({{5, 0}});
    EXPECT_EQ(Run(CCmdNode::NODECODE_SEPARATE), 1);
    const std::vector<CEntity*> now = Children(k);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], whole);
    ExpectPts(Nodes(now[1]), {{0, 0}, {5, 0}});
    ExpectPts(Nodes(now[2]), {{5, 0}, {10, 0}});
}

TEST_F(NodeOpsTest, SegmentConversions)
{
    // Three bezier segments bowing up: nodes at x = -9, -3, 3, 9; each segment's middle at y = 1.5.
    const auto threeBez = [] {
        Pts p;
        for (int s = 0; s < 3; ++s) {
            const double x = -9 + 6 * s;
            if (s == 0)
                p.push_back({x, 0});
            p.insert(p.end(), {{x + 2, 2}, {x + 4, 2}, {x + 6, 0}});
        }
        return MakeCurve({Bez(p)});
    };
    const Pts bezNodes = {{-9, 0}, {-3, 0}, {3, 0}, {9, 0}};
    constexpr int L = SECT_POLYLINE, A = SECT_ARC, B = SECT_BEZIER;
    struct Case
    {
        const char* name;
        std::function<CEntity*()> make;
        Pt2d click;
        quint16 code;
        std::vector<int> kinds;   // empty: unchanged, no undo step
        Pts nodes;
        const char* step;
    };
    const Case cases[] = {
        {"to line, middle bezier segment", threeBez, {0, 1.5}, CCmdNode::NODECODE_TOLINE, {B, L, B}, bezNodes,
         "To Line"},
        {"to line, first bezier segment", threeBez, {-6, 1.5}, CCmdNode::NODECODE_TOLINE, {L, B}, bezNodes,
         "To Line"},
        {"to line, last bezier segment", threeBez, {6, 1.5}, CCmdNode::NODECODE_TOLINE, {B, L}, bezNodes,
         "To Line"},
        {"to arc, last bezier segment", threeBez, {6, 1.5}, CCmdNode::NODECODE_TOARC, {B, A}, bezNodes, "To arc"},
        {"to arc, only polyline segment", [] { return MakeCurve({Poly({{0, 0}, {10, 0}})}); }, {5, 0},
         CCmdNode::NODECODE_TOARC, {A}, {{0, 0}, {10, 0}}, "To arc"},
        {"to bezier, middle polyline segment", [] { return MakeCurve({Poly({{-3, 3}, {0, 0}, {3, 0}, {3, 3}})}); },
         {1.5, 0}, CCmdNode::NODECODE_TOBEZIER, {L, B, L}, {{-3, 3}, {0, 0}, {3, 0}, {3, 3}}, "To bezier"},
        {"to line on a polyline", [] { return MakeCurve({Poly({{0, 0}, {10, 0}})}); }, {5, 0},
         CCmdNode::NODECODE_TOLINE, {}, {{0, 0}, {10, 0}}, ""},
        {"to bezier on a bezier", threeBez, {0, 1.5}, CCmdNode::NODECODE_TOBEZIER, {}, bezNodes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestroyAllChild();
        CEntity* curve = Edit(c.make());
        const std::vector<int> before = Kinds(curve);
        Click(c.click);
        ASSERT_TRUE(node->GetSegPick().IsSet());
        EXPECT_EQ(Run(c.code), 1);
        EXPECT_FALSE(node->GetSegPick().IsSet());
        ExpectPts(Nodes(curve), c.nodes);
        if (c.kinds.empty()) {
            EXPECT_EQ(Kinds(curve), before);
            EXPECT_EQ(Steps(), 0);
        } else {
            EXPECT_EQ(Kinds(curve), c.kinds);
            ExpectOneStep(c.step);
        }
    }

    // The polyline's new bezier keeps the straight shape: handles at thirds.
    dm->DestroyAllChild();
    CEntity* line = Edit(MakeCurve({Poly({{0, 0}, {3, 0}})}));
    Click(Pt2d(1.5, 0));
    Run(CCmdNode::NODECODE_TOBEZIER);
    const auto* made = static_cast<const CSectBezier2d*>(line->GetSectChain()->GetSectHead());
    ASSERT_EQ(made->GetType(), SECT_BEZIER);
    ExpectPts(Pts(made->GetPtArray(), made->GetPtArray() + 4), {{0, 0}, {1, 0}, {2, 0}, {3, 0}});

    // A straight bezier segment becomes the 5-degree arc, bowing to the right of its way.
    dm->DestroyAllChild();
    CEntity* straight = Edit(MakeCurve({Bez({{0, 0}, {2, 0}, {4, 0}, {6, 0}})}));
    Click(Pt2d(3, 0));
    Run(CCmdNode::NODECODE_TOARC);
    const auto* arc = static_cast<const CSectArc2d*>(straight->GetSectChain()->GetSectHead());
    ASSERT_EQ(arc->GetType(), SECT_ARC);
    EXPECT_NEAR(arc->GetSweep(), 5 * std::numbers::pi / 180, 1e-12);
    EXPECT_LT(arc->GetPoint(0, 0.5).y, 0.0);

    // An arc to bezier keeps the chain's ends.
    dm->DestroyAllChild();
    auto* round = new CSectArc2d;
    round->Create(Pt2d(0, 0), Pt2d(3, 3), Pt2d(6, 0));
    CEntity* bent = Edit(MakeCurve({round}));
    Click(Pt2d(3, 3));
    Run(CCmdNode::NODECODE_TOBEZIER);
    EXPECT_EQ(Kinds(bent), std::vector<int>{B});
    ExpectPts({bent->GetSectChain()->GetStart(), bent->GetSectChain()->GetEnd()}, {{0, 0}, {6, 0}});
}

TEST_F(NodeOpsTest, NodeKindsChangeOnlyChildrenThatCanTakeThem)
{
    // Node (0, 0) with handles (-1, 1) and (1, 1); the other child has no picked node.
    CEntity* bez = MakeCurve({Bez({{-3, 0}, {-2, 1}, {-1, 1}, {0, 0}, {1, 1}, {2, 1}, {3, 0}})});
    CEntity* other = MakeCurve({Bez({{-3, 5}, {-2, 6}, {-1, 6}, {0, 5}, {1, 6}, {2, 6}, {3, 5}})});
    CEntity* k = Edit(MakeCombine({bez, other}));
    PickNodes({{0, 0}});
    EXPECT_EQ(Run(CCmdNode::NODECODE_TOSMOOTH), 1);
    ExpectOneStep("To smooth");
    const Pt2d* p = static_cast<CSectBezier2d*>(bez->GetSectChain()->GetSectHead())->GetPtArray();
    ExpectPts({p[2], p[4]}, {{-1, 0}, {1, 0}});
    EXPECT_EQ(bez->GetSectChain()->GetSectHead()->GetNodeFlag(1), NODE_PICKED | NODE_SMOOTH);
    EXPECT_EQ(node->GetEnableMask() & NODEBIT_TOSMOOTH, 0);
    EXPECT_EQ(node->GetEnableMask() & NODEBIT_TOSHARP, NODEBIT_TOSHARP);
    EXPECT_EQ(node->GetEditEntity(), k);

    // Nothing can take the kind: no step.
    EXPECT_EQ(Run(CCmdNode::NODECODE_TOSMOOTH), 1);
    EXPECT_EQ(Steps(), 1);
    CtrlZ();
    // Undo rebuilt the chain: read its points afresh.
    p = static_cast<CSectBezier2d*>(bez->GetSectChain()->GetSectHead())->GetPtArray();
    ExpectPts({p[2], p[4]}, {{-1, 1}, {1, 1}});
    EXPECT_EQ(node->GetEditEntity(), k);
}

TEST_F(NodeOpsTest, ChangeDirectionReversesEveryChildWithItsFlags)
{
    CEntity* bez = MakeCurve({Bez({{-3, 0}, {-2, 1}, {-1, 1}, {0, 0}, {1, 1}, {2, 1}, {3, 0}})});
    CEntity* line = MakeCurve({Poly({{0, 5}, {5, 5}, {5, 8}})});
    Edit(MakeCombine({bez, line}));
    bez->GetSectChain()->GetSectHead()->SetNodeFlag(1, NODE_SYMMETRY);
    bez->GetSectChain()->GetSectHead()->SetNodeFlag(0, NODE_SMOOTH);
    EXPECT_EQ(Run(CCmdNode::NODECODE_DIRECTION), 1);
    ExpectOneStep("Change dir");
    ExpectPts(Nodes(bez), {{3, 0}, {0, 0}, {-3, 0}});
    ExpectPts(Nodes(line), {{5, 8}, {5, 5}, {0, 5}});
    const CSectObject* s = bez->GetSectChain()->GetSectHead();
    EXPECT_EQ(s->GetNodeFlag(1) & NODE_SYMMETRY, NODE_SYMMETRY);
    EXPECT_EQ(s->GetNodeFlag(2) & NODE_SMOOTH, NODE_SMOOTH) << "the flag went with its node";

    // A clicked segment stays the one clicked: its index now counts from the other end.
    dm->DestroyAllChild();
    CEntity* three = Edit(MakeCurve({Bez({{-9, 0}, {-7, 2}, {-5, 2}, {-3, 0}, {-1, 2}, {1, 2}, {3, 0}, {5, 2},
                                          {7, 2}, {9, 0}})}));
    Click(Pt2d(-6, 1.5));
    ASSERT_TRUE(node->GetSegPick().IsSet());
    Run(CCmdNode::NODECODE_DIRECTION);
    Run(CCmdNode::NODECODE_TOLINE);
    EXPECT_EQ(Kinds(three), (std::vector<int>{SECT_BEZIER, SECT_POLYLINE}));
    ExpectPts(Nodes(three), {{9, 0}, {3, 0}, {-3, 0}, {-9, 0}});
}

TEST_F(NodeOpsTest, CloseCurveClosesOpenChildrenAndUpdatesTheBoxes)
{
    // Ends 0.0005 apart: the end moves onto the start (and the box loses the old end).
    CEntity* near = MakeCurve({Poly({{0, 0}, {5, 5}, {-0.0005, 0}})});
    CEntity* far = MakeCurve({Poly({{0, 6}, {5, 8}, {0.002, 6}})});
    CEntity* closed = MakeCurve({Poly({{-5, -5}, {-3, -5}, {-3, -3}, {-5, -5}})}, true);
    CEntity* k = Edit(MakeCombine({near, far, closed}));
    ASSERT_DOUBLE_EQ(k->GetBox().x1, -5);
    EXPECT_EQ(Run(CCmdNode::NODECODE_CLOSE), 1);
    ExpectOneStep("Close curve");
    EXPECT_TRUE(near->GetSectChain()->IsClosed());
    EXPECT_EQ(near->GetSectChain()->GetSectCount(), 1);
    EXPECT_EQ(near->GetSectChain()->GetEnd(), Pt2d(0, 0));
    EXPECT_EQ(near->GetBox().x1, 0.0) << "the entity's box follows";
    EXPECT_TRUE(far->GetSectChain()->IsClosed());
    EXPECT_EQ(far->GetSectChain()->GetSectCount(), 2) << "a closing line";
    EXPECT_EQ(Nodes(closed).size(), 3u);
    EXPECT_EQ(closed->GetSectChain()->GetSectCount(), 1);
    EXPECT_EQ(node->GetPickedNodeCount(), 0);

    // The document's box follows too.
    dm->DestroyAllChild();
    CEntity* alone = Edit(MakeCurve({Poly({{0, 0}, {5, 5}, {-0.0008, 0}})}));
    dm->UpdataBoundBox(0);
    ASSERT_DOUBLE_EQ(dm->GetBox().x1, -0.0008);
    Run(CCmdNode::NODECODE_CLOSE);
    EXPECT_EQ(alone->GetBox().x1, 0.0);
    EXPECT_EQ(dm->GetBox().x1, 0.0);
}

// Which ends close by moving the end and which by a line is decided in millimetres in either
// unit.
TEST_F(NodeOpsTest, CloseDecidesByMillimetresInEitherUnit)
{
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "inch" : "mm");
        cfg.m_nUnitType = unit;
        const double mm = unit ? 1 / 25.4 : 1.0;
        dm->DestroyAllChild();
        CEntity* near = MakeCurve({Poly({{0, 0}, {5 * mm, 5 * mm}, {-0.0005 * mm, 0}})});
        CEntity* far = MakeCurve({Poly({{0, 6 * mm}, {5 * mm, 8 * mm}, {0.002 * mm, 6 * mm}})});
        Edit(MakeCombine({near, far}));
        EXPECT_EQ(Run(CCmdNode::NODECODE_CLOSE), 1);
        EXPECT_EQ(near->GetSectChain()->GetSectCount(), 1) << "the end moved onto the start";
        EXPECT_EQ(far->GetSectChain()->GetSectCount(), 2) << "a closing line";
    }
}

TEST_F(NodeOpsTest, NodeAlignDialogStartsAtTopAndCancelChangesNothing)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 1}, {-2, 5}, {4, 3}, {9, 9}})}));
    PickNodes({{0, 1}, {-2, 5}, {4, 3}});
    ExpectModal<CDlgNodeAlign>([](CDlgNodeAlign& d) {
        EXPECT_EQ(d.windowTitle(), "Node align");
        EXPECT_EQ(d.GetCheck(CDlgNodeAlign::IDC_TOP), 1);
        EXPECT_EQ(d.GetCheck(CDlgNodeAlign::IDC_ALIGN_CTRL), 1);
        d.PressButton(CDlgNodeAlign::IDC_ALIGN_CTRL);
        EXPECT_EQ(d.m_nAlignCtrl, 0);
        d.PressButton(CDlgNodeAlign::IDC_LEFT);
        EXPECT_EQ(d.GetCheck(CDlgNodeAlign::IDC_TOP), 0);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(Run(CCmdNode::NODECODE_ALIGN), 1);
    ExpectOneStep("Node algin");
    ExpectPts(Nodes(curve), {{-2, 1}, {-2, 5}, {-2, 3}, {9, 9}});
    EXPECT_EQ(node->GetPickedNodeCount(), 0);

    PickNodes({{-2, 1}, {9, 9}});
    ExpectModal<CDlgNodeAlign>([](CDlgNodeAlign& d) {
        EXPECT_EQ(d.m_nDirection, 0) << "Top again, whatever was chosen last";
        EXPECT_EQ(d.GetCheck(CDlgNodeAlign::IDC_ALIGN_CTRL), 1);
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(Run(CCmdNode::NODECODE_ALIGN), 1);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(node->GetPickedNodeCount(), 2) << "the node selection stays";
    ExpectPts(Nodes(curve), {{-2, 1}, {-2, 5}, {-2, 3}, {9, 9}});
}

TEST_F(NodeOpsTest, ShapeNodeDragsAreOneUndoStepInTheNodeAndPickTools)
{
    Edit(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    Drag(Pt2d(4, 2), Pt2d(6, 3));
    EXPECT_EQ(Steps(), 1);
    auto* rect = dynamic_cast<CEntRect2d*>(node->GetEditEntity());
    ASSERT_NE(rect, nullptr) << "still a rectangle";
    EXPECT_EQ(rect->m_ptMin, Pt2d(0, 0));
    EXPECT_EQ(rect->m_ptMax, Pt2d(6, 3));
    CtrlZ();
    ASSERT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(static_cast<CEntRect2d*>(TopLevel()[0])->m_ptMax, Pt2d(4, 2));

    dm->DestroyAllChild();
    mgr->Run(QStringLiteral("PICK"), 0);
    // The node away from the pick frame's handles.
    Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(1.2, 1.6)), true);
    undo->Destory();
    Drag(Pt2d(1.2, 1.6), Pt2d(0, 3));
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(TopLevel().size(), 1u);
    auto* circle = dynamic_cast<CEntCircle2d*>(TopLevel()[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->m_dRadius, 3);
}
