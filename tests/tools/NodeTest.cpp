#include "tools/CmdNode.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/ViewHarness.h"

#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

void ExpectPt(const Pt2d& a, const Pt2d& b, double tol = 1e-9, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

CEntCurve2d* MakeCurve(std::initializer_list<CSectObject*> sects, bool closed = false)
{
    auto* c = new CEntCurve2d;
    for (CSectObject* s : sects)
        c->m_chain.AddSectToTail(s);
    c->m_chain.SetCloseFlag(closed);
    c->m_chain.UpdateBox();
    return c;
}

CSectObject* Poly(std::vector<Pt2d> pts)
{
    return new CSectLine2d(int(pts.size()), pts.data());
}

CSectObject* Bez(std::vector<Pt2d> pts)
{
    return new CSectBezier2d(int(pts.size()), pts.data());
}

// Nodes (0,0) (6,0) (12,0); node 1's handles (4,4) and (8,-4), the outer ones (2,4) and (10,-4).
CSectObject* ThreeNodeBez(double scale = 1.0)
{
    std::vector<Pt2d> pts = {{0, 0}, {2, 4}, {4, 4}, {6, 0}, {8, -4}, {10, -4}, {12, 0}};
    for (Pt2d& p : pts)
        p = p * scale;
    return Bez(pts);
}

const Pt2d* BezPts(CEntity* e)
{
    return static_cast<CSectBezier2d*>(e->GetSectChain()->GetSectHead())->GetPtArray();
}

// A view of 400 x 300 pixels at 0.1 units a pixel about (0, 0): node hits within 0.4 units.
class NodeTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView(QSize(400, 300));
        SetZoom(0.1);
        node = dynamic_cast<CCmdNode*>(mgr->GetCmd(QStringLiteral("NODE")));
        ASSERT_NE(node, nullptr) << "the node tool holds the NODE name";
    }
    void TearDown() override
    {
        QTest::keyRelease(view.get(), Qt::Key_Shift);
        QTest::keyRelease(view.get(), Qt::Key_Control);
        ViewHarness::TearDown();
    }

    // Adds the entity with no undo history left and starts the tool on it.
    CEntity* Edit(CEntity* e)
    {
        Add(e, true);
        undo->Destory();
        mgr->Run(QStringLiteral("NODE"), 0);
        EXPECT_EQ(node->GetEditEntity(), e);
        return e;
    }
    int Steps() const { return undo->GetCurrUndoTimes(); }

    CCmdNode* node = nullptr;
};

TEST_F(NodeTest, StartEditsTheFirstNodeEditablePickAndUnpicksEverything)
{
    auto* group = new CEntGroup("G");
    Add(group, true);
    auto* curve = MakeCurve({Poly({{0, 0}, {10, 0}})});
    Add(curve, true);
    mgr->Run(QStringLiteral("NODE"), 0);
    EXPECT_EQ(node->GetEditEntity(), curve);
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(node->GetEnableMask() & NODEBIT_DIRECTION, NODEBIT_DIRECTION);

    mgr->Run(QStringLiteral("PICK"), 0);
    dm->BeginPick();
    dm->PickEntity(group, 1);
    dm->EndPick();
    mgr->Run(QStringLiteral("NODE"), 0);
    EXPECT_EQ(node->GetEditEntity(), nullptr) << "nothing node-editable picked";
    Click(Pt2d(5, 0));
    EXPECT_EQ(node->GetEditEntity(), curve) << "a click chooses the entity";
}

TEST_F(NodeTest, PressOnHandleNodeSegmentOrNothingByKey)
{
    struct Case
    {
        const char* name;
        Pt2d at;
        unsigned keys;
        int state, picked;
        bool ctrl, band;
    };
    const Case cases[] = {
        {"handle", {4, 4}, 0, CCmdNode::DRAG_HANDLE, 1, true, false},
        {"picked node keeps the selection", {6, 0}, 0, CCmdNode::DRAG_NODE, 1, true, false},
        {"picked node with Shift", {6, 0}, MK_SHIFT, CCmdNode::DRAG_NODE, 1, true, false},
        {"picked node with Ctrl only unpicks", {6, 0}, MK_CONTROL, CCmdNode::DRAG_NONE, 0, false, false},
        {"unpicked node replaces", {12, 0}, 0, CCmdNode::DRAG_NODE, 1, true, false},
        {"unpicked node with Shift adds", {12, 0}, MK_SHIFT, CCmdNode::DRAG_NODE, 2, false, false},
        {"unpicked node with Ctrl adds", {12, 0}, MK_CONTROL, CCmdNode::DRAG_NODE, 2, false, false},
        {"segment", {3, 3}, 0, CCmdNode::DRAG_SEGMENT, 1, true, false},
        {"nothing", {0, 10}, 0, CCmdNode::DRAG_NONE, 1, true, true},
        {"nothing with Ctrl", {0, 10}, MK_CONTROL, CCmdNode::DRAG_NONE, 1, true, true},
    };
    CEntity* curve = Edit(MakeCurve({ThreeNodeBez()}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        curve->InitAllNodeFlag(0);
        Click(Pt2d(6, 0));
        ASSERT_EQ(node->GetPickedNodeCount(), 1);
        ASSERT_TRUE(node->GetCtrlNode().ent);
        Press(c.at, c.keys);
        EXPECT_EQ(node->GetDragState(), c.state);
        EXPECT_EQ(node->GetPickedNodeCount(), c.picked);
        EXPECT_EQ(node->GetCtrlNode().ent != nullptr, c.ctrl);
        EXPECT_EQ(node->IsBanding(), c.band);
        Release(c.at, c.keys);
        EXPECT_EQ(node->GetDragState(), CCmdNode::DRAG_NONE);
    }
    EXPECT_EQ(Steps(), 0) << "presses without a move change nothing";
}

TEST_F(NodeTest, BandOnAShapeIsAClickAtThePressPoint)
{
    auto* curve = MakeCurve({Poly({{10, 0}, {15, 0}})});
    Add(curve);
    CEntity* rect = Edit(new CEntRect2d(Pt2d(-10, -5), Pt2d(-5, 5)));
    EXPECT_EQ(node->GetEnableMask(), 0) << "a shape offers no operation";
    Drag(Pt2d(0, 10), Pt2d(12, 0));
    EXPECT_EQ(node->GetEditEntity(), rect) << "the corner stayed at the empty press point";
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 0);
    Click(Pt2d(12, 0));
    EXPECT_EQ(node->GetEditEntity(), curve);
}

TEST_F(NodeTest, BandPicksTheClosingNodeOfAClosedBezierOnceAndShowsItsHandles)
{
    CEntity* curve = Edit(MakeCurve({Bez({{0, 0}, {3, 4}, {7, 4}, {10, 0}}), Bez({{10, 0}, {7, -4}, {3, -4}, {0, 0}})}, true));
    CSectObject* a = curve->GetSectChain()->GetSectHead();
    CSectObject* b = a->GetNext();
    Drag(Pt2d(-1, -1), Pt2d(1, 1));
    EXPECT_EQ(a->GetNodeFlag(0) & NODE_PICKED, NODE_PICKED);
    EXPECT_EQ(b->GetNodeFlag(1) & NODE_PICKED, NODE_PICKED);
    EXPECT_EQ(node->GetPickedNodeCount(), 1);
    ASSERT_EQ(node->GetCtrlNode().ent, curve);
    EXPECT_EQ(node->GetCtrlNode().segs.in.sect, b);
    EXPECT_EQ(node->GetCtrlNode().segs.out.sect, a);

    Drag(Pt2d(11, -1), Pt2d(9, 1), MK_SHIFT);
    EXPECT_EQ(node->GetPickedNodeCount(), 2) << "Shift adds";
    EXPECT_FALSE(node->GetCtrlNode().ent) << "handles only for a single node";
    Drag(Pt2d(-1, -1), Pt2d(1, 1), MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(node->GetPickedNodeCount(), 1) << "Ctrl removes, even with Shift";
    EXPECT_EQ(Steps(), 0);
}

TEST_F(NodeTest, HandleZeroOfAnInnerNodeDragsThePreviousNodesOutgoingHandle)
{
    CEntity* curve = Edit(MakeCurve({ThreeNodeBez()}));
    Click(Pt2d(6, 0));
    Press(Pt2d(2, 4));
    EXPECT_EQ(node->GetGrabbedHandle(), 2);
    EXPECT_EQ(node->GetCtrlNode().segs.out.seg, 0);
    EXPECT_FALSE(node->GetCtrlNode().segs.in) << "node 0 starts the open curve";
    Move(Pt2d(2, 5));
    Move(Pt2d(2, 6));
    Release(Pt2d(2, 6));
    ExpectPt(BezPts(curve)[1], Pt2d(2, 6));
    ExpectPt(BezPts(curve)[2], Pt2d(4, 4), 0, "node 1's handle stays");
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Move handle"));
}

TEST_F(NodeTest, ASegmentDragEndsAtTheReleasePointNotTheSnappedOne)
{
    cfg.m_bSnapObject = 1;
    Add(MakeCurve({Poly({{5, 5.5}, {15, 5.5}})}));
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {10, 0}})}));
    Press(Pt2d(5, 0));
    Move(Pt2d(5, 5));
    Release(Pt2d(5, 5));
    const CSectObject* s = curve->GetSectChain()->GetSectHead();
    ExpectPt(s->GetNode(0), Pt2d(0, 5), 1e-9);
    ExpectPt(s->GetNode(1), Pt2d(10, 5), 1e-9);
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Reshape segment"));
}

// At 0.0001 mm a pixel the drag thresholds are whole pixels; they are millimetres in either unit
// (in inches the cases on a threshold itself are left to the pixel grid).
TEST_F(NodeTest, DragThresholds)
{
    struct Case
    {
        const char* name;
        int kind;   // 0 node, 1 segment, 2 handle
        double off;
        bool applied;
    };
    const Case cases[] = {
        {"node 0.0009", 0, 0.0009, false},      {"node 0.001", 0, 0.001, false},
        {"node 0.0011", 0, 0.0011, true},       {"segment 0.0009", 1, 0.0009, false},
        {"segment 0.001", 1, 0.001, true},      {"handle 0.001", 2, 0.001, false},
        {"handle 0.0011", 2, 0.0011, true},
    };
    for (const int unit : {0, 1})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (unit ? ", inch" : ", mm"));
        if (unit && c.off == 0.001)
            continue;
        cfg.m_nUnitType = unit;
        const double mm = unit ? 1 / 25.4 : 1.0;
        SetZoom(0.0001 * mm);
        dm->BeginUndo("clear");
        for (CEntity* e : TopLevel())
            e->UD_Delete();
        dm->EndUndo();
        undo->Destory();
        CEntity* e = c.kind == 1 ? MakeCurve({Poly({{-0.01 * mm, -0.005 * mm}, {0.01 * mm, -0.005 * mm}})})
                                 : MakeCurve({ThreeNodeBez(0.001 * mm)});
        Edit(e);
        Pt2d from(0.006 * mm, 0.0);
        if (c.kind == 1)
            from = Pt2d(0, -0.005 * mm);
        Click(Pt2d(0.006 * mm, 0));
        if (c.kind == 2)
            from = Pt2d(0.004 * mm, 0.004 * mm);
        Press(from);
        Move(from + Pt2d(c.off * mm, 0));
        Release(from + Pt2d(c.off * mm, 0));
        EXPECT_EQ(Steps(), c.applied ? 1 : 0);
    }
}

TEST_F(NodeTest, ClickOnASegmentThenDoubleClickAddsANodeThere)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {10, 0}, {10, 10}})}));
    Click(Pt2d(0, 0));
    ASSERT_EQ(node->GetPickedNodeCount(), 1);
    Click(Pt2d(4, 0));
    EXPECT_TRUE(node->GetSegPick().IsSet());
    EXPECT_EQ(node->GetPickedNodeCount(), 0) << "a segment click unpicks the nodes";
    const int mask = node->GetEnableMask();
    EXPECT_EQ(mask & (NODEBIT_ADD | NODEBIT_TOARC | NODEBIT_TOBEZIER), NODEBIT_ADD | NODEBIT_TOARC | NODEBIT_TOBEZIER);
    EXPECT_EQ(mask & NODEBIT_TOLINE, 0);
    mgr->OnLButtonDblClk(MK_LBUTTON, Dev(Pt2d(4, 0)));
    const CSectObject* s = curve->GetSectChain()->GetSectHead();
    ASSERT_EQ(s->GetNodeCount(), 4);
    ExpectPt(s->GetNode(1), Pt2d(4, 0), 1e-9);
    EXPECT_FALSE(node->GetSegPick().IsSet());
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Add node"));

    // The tool's own Ctrl+Z: the segment pick named a section the undo rebuilds.
    Click(Pt2d(7, 0));
    ASSERT_TRUE(node->GetSegPick().IsSet());
    QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(mgr->OnKeyDown('Z', 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Control);
    EXPECT_EQ(curve->GetSectChain()->GetSectHead()->GetNodeCount(), 3);
    EXPECT_EQ(node->GetEditEntity(), curve);
    EXPECT_FALSE(node->GetSegPick().IsSet());
    EXPECT_EQ(node->GetEnableMask(), 0) << "empty until the next press";
    Click(Pt2d(7, 0));
    EXPECT_TRUE(node->GetSegPick().IsSet()) << "the restored entity is edited again";
}

TEST_F(NodeTest, DeleteKeysRemoveNodesThenTheCurveAndCtrlZGivesItBack)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}})}));
    Click(Pt2d(0, 0));
    EXPECT_EQ(mgr->OnKeyDown('D', 1, 0), 1);
    const CSectObject* s = curve->GetSectChain()->GetSectHead();
    ASSERT_EQ(s->GetNodeCount(), 2);
    ExpectPt(s->GetNode(0), Pt2d(5, 0), 0, "A-B-C without A is B-C");
    Click(Pt2d(5, 0));
    Click(Pt2d(5, 5), MK_SHIFT);
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 1);
    EXPECT_EQ(node->GetEditEntity(), nullptr) << "a curve without nodes is gone";
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_EQ(Steps(), 2);

    QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(mgr->OnKeyDown('Z', 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Control);
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{curve});
    EXPECT_EQ(node->GetEditEntity(), curve) << "the step's record gives the entity back";
    EXPECT_FALSE(node->GetSegPick().IsSet());
    EXPECT_EQ(mgr->OnKeyDown('Z', 1, 0), 0) << "Z alone is not handled";
}

TEST_F(NodeTest, UndoWhileAnotherToolRunsLeavesTheNodeToolAlone)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}})}));
    Click(Pt2d(0, 0));
    mgr->OnKeyDown('D', 1, 0);
    mgr->Run(QStringLiteral("PICK"), 0);
    EXPECT_EQ(node->GetEditEntity(), nullptr) << "another tool took over";
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(node->GetEditEntity(), nullptr);
    ASSERT_EQ(undo->Redo(1), 1);
    ASSERT_EQ(undo->Undo(1), 1);
    mgr->Run(QStringLiteral("NODE"), 0);
    EXPECT_EQ(curve->GetSectChain()->GetSectHead()->GetNodeCount(), 3);
}

TEST_F(NodeTest, ArrowsNudgePickedNodesAndShiftMultiplies)
{
    cfg.m_dNudgeDist = 1;
    cfg.m_dBigNudgeScale = 3;
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}})}));
    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 0) << "nothing picked";
    Click(Pt2d(0, 0));
    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 1);
    QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(mgr->OnKeyDown(VK_UP, 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    ExpectPt(curve->GetSectChain()->GetSectHead()->GetNode(0), Pt2d(1, 3), 1e-12);
    ExpectPt(curve->GetSectChain()->GetSectHead()->GetNode(1), Pt2d(5, 0), 0);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Move nodes"));
}

TEST_F(NodeTest, LetterKeysRunOnlyEnabledOperationsButAreAlwaysTaken)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}, {5, 5}})}));
    EXPECT_EQ(mgr->OnKeyDown('D', 1, 0), 1) << "delete not enabled: taken, nothing done";
    EXPECT_EQ(mgr->OnKeyDown('J', 1, 0), 1);
    EXPECT_EQ(mgr->OnKeyDown('Q', 1, 0), 0);
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 0) << "Delete passes on when nothing is picked";
    EXPECT_EQ(curve->GetSectChain()->GetSectHead()->GetNodeCount(), 3);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(node->OnCtrlMessage(4110, nullptr), 0) << "the fourteenth code runs nothing";
}

TEST_F(NodeTest, AStepThatChangesNothingIsNotKept)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}})}));
    Click(Pt2d(0, 0));
    mgr->OnKeyDown(VK_RIGHT, 1, 0);
    ASSERT_EQ(undo->Undo(1), 1);
    ASSERT_TRUE(undo->CanRedo());
    ASSERT_EQ(node->GetEditEntity(), curve);
    Click(Pt2d(0, 10));   // empty space: the nodes are unpicked
    ASSERT_EQ(node->GetPickedNodeCount(), 0);
    node->StretchNodes(1, 0);
    node->DeleteNode();
    EXPECT_FALSE(undo->CanUndo()) << "no empty Undo offered";
    EXPECT_TRUE(undo->CanRedo()) << "the redo history stays";
    ExpectPt(curve->GetSectChain()->GetSectHead()->GetNode(0), Pt2d(0, 0), 0);

    // An arc dragged onto its chord cannot bend through the point: it stays, and so no step.
    CEntity* arc = Edit(MakeCurve({new CSectArc2d(Pt2d(5, 10), 5, std::numbers::pi, 0)}));
    Press(Pt2d(5, 15));
    Move(Pt2d(5, 12));
    Move(Pt2d(5, 10));
    Release(Pt2d(5, 10));
    EXPECT_EQ(node->GetEditEntity(), arc);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_NEAR(arc->GetSectChain()->GetSectHead()->GetPoint(0, 0.5).y, 15.0, 1e-9);
}

TEST_F(NodeTest, AnEntityThatLeftTheDocumentIsNoLongerEdited)
{
    CEntity* curve = Edit(MakeCurve({Poly({{0, 0}, {5, 0}})}));
    Click(Pt2d(0, 0));
    Click(Pt2d(2, 0));
    ASSERT_TRUE(node->GetSegPick().IsSet());
    // Another part of the program replaces the entity meanwhile.
    dm->BeginUndo("replace");
    CEntity* copy = curve->GetTreeCopy();
    ASSERT_TRUE(curve->UD_Replace(copy));
    dm->EndUndo();
    EXPECT_EQ(node->OnCtrlMessage(CCmdNode::NODECODE_ADD, nullptr), 1);
    EXPECT_EQ(node->GetEditEntity(), nullptr);
    EXPECT_EQ(Steps(), 1) << "the stale segment pick added nothing";
    EXPECT_EQ(mgr->OnKeyDown(VK_LEFT, 1, 0), 0);
    EXPECT_EQ(node->StretchNodes(1, 0), 0);
    Click(Pt2d(2, 0));
    EXPECT_EQ(node->GetEditEntity(), copy) << "a click chooses again";
}

TEST_F(NodeTest, CombineLosesChildrenWithoutNodesAndGoesWhenNoneIsLeft)
{
    auto* combine = new CEntCombine;
    MakeCurve({Poly({{0, 0}, {5, 0}})})->InsertToChildTail(combine);
    MakeCurve({Poly({{0, 5}, {5, 5}, {5, 8}})})->InsertToChildTail(combine);
    combine->UpdateBox(UPDATEBOX_TREE);
    Edit(combine);
    Drag(Pt2d(-1, -1), Pt2d(6, 1));
    EXPECT_EQ(node->GetPickedNodeCount(), 2);
    mgr->OnKeyDown(VK_DELETE, 1, 0);
    ASSERT_EQ(combine->GetChildCnt(), 1);
    Drag(Pt2d(-1, 4), Pt2d(6, 9));
    mgr->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_EQ(node->GetEditEntity(), nullptr);
}

TEST_F(NodeTest, DragPreviewsDrawOnlyThePartsThatMove)
{
    const auto polyline = [] {
        return MakeCurve({Poly({{-15, 0}, {-10, 0}, {-5, 0}, {0, 0}, {5, 0}, {10, 0}, {15, 0}})});
    };
    // The three-node bezier, then a straight tail down from its end.
    const auto bezier = [] { return MakeCurve({ThreeNodeBez(), Poly({{12, 0}, {12, -10}})}); };
    const struct
    {
        const char* what;
        std::function<CEntCurve2d*()> make;
        std::optional<Pt2d> pick;   // clicked first: the control node
        Pt2d press, to;
        int state;
        Pt2d moved;                 // on the preview
        Pt2d still[2];              // parts that do not move: not drawn again
    } cases[] = {
        {"a node", polyline, {}, Pt2d(0, 0), Pt2d(0, 4), CCmdNode::DRAG_NODE, Pt2d(-2.5, 2),
         {Pt2d(-12.5, 0), Pt2d(-7.5, 0)}},
        {"a segment", polyline, {}, Pt2d(7.5, 0), Pt2d(7.5, 4), CCmdNode::DRAG_SEGMENT, Pt2d(7.5, 4),
         {Pt2d(-12.5, 0), Pt2d(-7.5, 0)}},
        {"a handle", bezier, Pt2d(6, 0), Pt2d(4, 4), Pt2d(4, 6), CCmdNode::DRAG_HANDLE, Pt2d(3, 3.75),
         {Pt2d(12, -7), Pt2d(12, -3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dm->DestoryAll();
        CEntCurve2d* curve = c.make();
        Add(curve, true);
        mgr->Run("NODE", 0);
        ASSERT_EQ(node->GetEditEntity(), curve);
        if (c.pick)
            Click(*c.pick);
        // Drawn within a pixel of p.
        const auto overlay = [&](const Pt2d& p) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QPoint d = Dev(p) + QPoint(dx, dy);
                    if (dc->GetBuffer(1)->pixel(d) != dc->GetBuffer(2)->pixel(d))
                        return true;
                }
            return false;
        };
        Press(c.press);
        Move(c.to);
        ASSERT_EQ(node->GetDragState(), c.state);
        EXPECT_TRUE(overlay(c.moved)) << "what moves is previewed";
        for (const Pt2d& p : c.still)
            EXPECT_FALSE(overlay(p)) << "what stays is not drawn again " << p.x << "," << p.y;
        Release(c.to);
    }
}

TEST_F(NodeTest, DragPreviewsEraseAShapesOwnNodeMarksAndMarkSegmentEndsSmall)
{
    // Overlay pixels (the XOR picture over the document) within r pixels of p.
    const auto overlayNear = [&](const Pt2d& p, int r) {
        int n = 0;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) {
                const QPoint d = Dev(p) + QPoint(dx, dy);
                n += dc->GetBuffer(1)->pixel(d) != dc->GetBuffer(2)->pixel(d);
            }
        return n;
    };
    const struct
    {
        const char* what;
        std::function<CEntity*()> make;
    } shapes[] = {
        {"rectangle", [] { return new CEntRect2d(Pt2d(-5, -5), Pt2d(5, 5)); }},
        {"circle", [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)); }},
        {"ellipse", [] { return new CEntEllpise2d(Pt2d(-5, -3), Pt2d(5, 3)); }},
        {"polygon", [] { return new CEntPolygon2d(Pt2d(-5, -5), Pt2d(5, 5)); }},
    };
    for (const auto& c : shapes) {
        SCOPED_TRACE(c.what);
        dm->DestoryAll();
        CEntity* shape = Edit(c.make());
        const Pt2d corner = shape->GetNodeChain()->GetSectHead()->GetNode(0);
        node->Redraw();
        ASSERT_GT(overlayNear(corner, 4), 0) << "the node's mark";
        Press(corner);
        Move(corner + Pt2d(3, 2));
        ASSERT_EQ(node->GetDragState(), CCmdNode::DRAG_NODE);
        EXPECT_EQ(overlayNear(corner, 4), 0) << "nothing stays at the dragged node's old place";
        Release(corner + Pt2d(3, 2));
    }

    // A dragged polyline segment: its ends marked at size 2, the joint of two sections once.
    dm->DestoryAll();
    Edit(MakeCurve({Poly({{-15, 0}, {-10, 0}, {-5, 0}, {0, 0}, {5, 0}}), Poly({{5, 0}, {10, 0}, {15, 0}})}));
    Press(Pt2d(2.5, 0));
    Move(Pt2d(2.5, 4));
    ASSERT_EQ(node->GetDragState(), CCmdNode::DRAG_SEGMENT);
    for (const Pt2d end : {Pt2d(0, 4), Pt2d(5, 4)}) {
        SCOPED_TRACE(end.x);
        // The segment and its neighbour cross each ring of pixels around the end once each.
        EXPECT_GT(overlayNear(end, 2) - overlayNear(end, 1), 2) << "a mark of size 2";
        EXPECT_LE(overlayNear(end, 4) - overlayNear(end, 3), 2) << "no mark of size 4";
    }
    Release(Pt2d(2.5, 4));
}

TEST_F(NodeTest, ToolbarCommandStartsTheToolAndTheViewShowsNodesAndTheDragPreview)
{
    auto* curve = MakeCurve({Poly({{-10, 0}, {10, 0}})});
    Add(curve, true);
    ASSERT_TRUE(view->OnCmdMsg(32787));
    ASSERT_EQ(mgr->GetCurCmd(), node);
    EXPECT_EQ(node->GetEditEntity(), curve);
    const auto overlay = [&](const Pt2d& p) {
        const QPoint d = Dev(p);
        return dc->GetBuffer(1)->pixel(d) != dc->GetBuffer(2)->pixel(d);
    };
    node->Redraw();
    EXPECT_TRUE(overlay(Pt2d(-10, 0) + Pt2d(0.2, 0.2))) << "node marks over the picture";
    EXPECT_FALSE(overlay(Pt2d(0, 5)));
    Press(Pt2d(10, 0));
    Move(Pt2d(10, 5));
    EXPECT_TRUE(overlay(Pt2d(6, 4))) << "the moved line is previewed";
    EXPECT_EQ(curve->GetSectChain()->GetSectHead()->GetNode(1).y, 0.0) << "nothing changes before the release";
    Release(Pt2d(10, 5));
    ExpectPt(curve->GetSectChain()->GetSectHead()->GetNode(1), Pt2d(10, 5), 1e-9);
    node->Redraw();
    EXPECT_FALSE(overlay(Pt2d(0, 5))) << "the preview is gone";
}

} // namespace
