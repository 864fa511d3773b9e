#include "tests/platform/fennix/ModelTestUtil.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/SectCircle2d.h"

#include <gtest/gtest.h>

namespace {

class PickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cfg.m_bSnapObject = 1;
        cfg.m_bSnapGrid = 0;
        cfg.m_bSnapGuideLine = 1;
        gf_SetCfg(&cfg);
    }
    void TearDown() override { gf_SetCfg(nullptr); }

    // Adds a built entity at the top of the drawing order.
    CEntity* Add(CEntity* e)
    {
        doc.BeginUndo("add");
        EXPECT_TRUE(e->UD_AddToChildTail(&doc));
        doc.EndUndo();
        return e;
    }

    CTolvexCfg cfg;
    CFennix doc;
    CRecordingWnd wnd;
};

} // namespace

TEST_F(PickTest, PickListKeepsOrderMarksAndBoxes)
{
    CEntity* a = Add(MakeRect(0, 0, 1, 1));
    CEntity* b = Add(MakeRect(5, 5, 6, 7));
    b->m_nArrayCntX = 2;
    b->m_dArrayDistX = 10;
    b->UpdateBox();
    wnd.msgs.clear();

    doc.BeginPick();
    EXPECT_EQ(doc.PickEntity(b, 1), 1);
    EXPECT_EQ(doc.PickEntity(a, 1), 1);
    EXPECT_EQ(doc.PickEntity(a, 1), 1);      // twice: listed once
    EXPECT_EQ(doc.PickEntity(nullptr, 1), 0);
    EXPECT_EQ(doc.PickEntity(&doc, 1), 0);
    EXPECT_EQ(doc.EndPick(), 2);
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_PICKCHANGED, 0, 0}}));

    EXPECT_EQ(doc.GetPickHead(), b);
    EXPECT_EQ(doc.GetPickTail(), a);
    EXPECT_EQ(doc.GetPickEntity(1), a);
    EXPECT_EQ(doc.GetPickEntity(2), nullptr);
    EXPECT_EQ(doc.GetPickEntity(-1), nullptr);
    tagPickItem items[1];
    EXPECT_EQ(doc.CopyPickList(items, 1), 1);
    EXPECT_EQ(items[0].m_pEnt, b);
    EXPECT_EQ(doc.CopyPickList(nullptr, 5), 0);
    EXPECT_TRUE(SameBox(doc.GetPickBox(), Box2d(0, 0, 6, 7)));
    EXPECT_TRUE(SameBox(doc.GetPickArrayBox(), Box2d(0, 0, 16, 7)));

    doc.BeginPick();
    doc.ResetPickParam();
    doc.EndPick();
    EXPECT_EQ(doc.GetPickCount(), 0);
    EXPECT_FALSE(a->IsPicked());
    EXPECT_FALSE(b->IsPicked());
    EXPECT_TRUE(doc.GetPickBox().IsEmpty());
}

TEST_F(PickTest, PickFrameGivesTheNineHandlesInOrder)
{
    Pt2d pts[9];
    ASSERT_EQ(doc.GetPickFrame(Box2d(0, 0, 4, 2), pts, nullptr, 8), 9);
    const Pt2d expect[9] = {{0, 0}, {2, 0}, {4, 0}, {4, 1}, {4, 2}, {2, 2}, {0, 2}, {0, 1}, {2, 1}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pts[i], expect[i]) << i;
    EXPECT_EQ(doc.GetPickFrame(Box2d(), pts, nullptr, 8), 0);

    CDrawDC dc;
    dc.SetWndSize(100, 100);
    dc.SetScale(0.1);
    QPointF dev[9];
    ASSERT_EQ(doc.GetPickFrame(Box2d(0, 0, 4, 2), pts, dev, 8, &dc), 9);
    EXPECT_DOUBLE_EQ(dev[4].x() - dev[0].x(), 40.0);
    EXPECT_DOUBLE_EQ(dev[0].y() - dev[4].y(), 20.0) << "device Y runs down";
}

// 4 px tolerance at two zoom scales: the same document distance hits at one and misses at
// the other.
TEST_F(PickTest, HitTestAtFourPixelsAtTwoScales)
{
    CEntity* line = Add(MakeLine(Pt2d(0, 0), Pt2d(10, 0)));
    struct Case
    {
        double scale;
        double dy;
        bool hit;
    };
    const Case cases[] = {{0.1, 0.39, true}, {0.1, 0.41, false}, {0.05, 0.19, true},
                          {0.05, 0.3, false}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.scale << " " << cs.dy);
        CDrawDC dc;
        dc.SetScale(cs.scale);
        CPickParam param(dc.DevLenToLogLen(4), 3);
        EXPECT_EQ(doc.GetPickParam(Pt2d(2.5, cs.dy), param) != 0, cs.hit);
        if (cs.hit) {
            ASSERT_EQ(param.m_nHitCount, 1);
            const CPickPoint& h = param.m_hit[0];
            EXPECT_EQ(h.m_pEnt, line);
            EXPECT_EQ(h.m_pSect, static_cast<CEntCurve2d*>(line)->m_chain.GetSectHead());
            EXPECT_EQ(h.m_nSeg, 0);
            EXPECT_NEAR(h.m_pt.x, 2.5, 1e-12);
            EXPECT_NEAR(h.m_pt.y, 0.0, 1e-12);
            EXPECT_NEAR(h.m_t, 0.25, 1e-12);
        }
    }
}

TEST_F(PickTest, HitOrderLocksHiddenGroupsAndArrays)
{
    CEntity* low = Add(MakeLine(Pt2d(0, 0), Pt2d(10, 0)));
    CEntity* high = Add(MakeLine(Pt2d(5, -5), Pt2d(5, 5)));
    CPickParam all(0.4, 3);
    ASSERT_TRUE(doc.GetPickParam(Pt2d(5, 0), all));
    ASSERT_EQ(all.m_nHitCount, 2);
    EXPECT_EQ(all.m_hit[0].m_pEnt, high) << "the entity drawn last is on top";
    EXPECT_EQ(all.m_hit[1].m_pEnt, low);
    CPickParam first(0.4, PICKMODE_CURVE);
    doc.GetPickParam(Pt2d(5, 0), first);
    EXPECT_EQ(first.m_nHitCount, 1);
    CPickParam within(0.4, 3);
    doc.GetPickParam(Pt2d(5, 0), within, low);
    ASSERT_EQ(within.m_nHitCount, 1);
    EXPECT_EQ(within.m_hit[0].m_pEnt, low);

    doc.BeginLock();
    doc.LockEntity(high, 1);
    doc.EndLock();
    high->Hide(0);
    low->Hide(1);
    CPickParam p1(0.4, 3);
    EXPECT_FALSE(doc.GetPickParam(Pt2d(5, 0), p1)) << "locked and hidden entities are not hit";
    CPickParam p2(0.4, 3);
    ASSERT_TRUE(doc.GetLockPickParam(Pt2d(5, 0), p2));
    EXPECT_EQ(p2.m_hit[0].m_pEnt, high);

    auto* g = new CEntGroup;
    CEntity* child = MakeRect(20, 0, 21, 1);
    child->m_nArrayCntX = 2;
    child->m_dArrayDistX = 10;
    child->InsertToChildTail(g);
    g->UpdateBox(UPDATEBOX_TREE);
    Add(g);
    CPickParam p3(0.4, 3);
    ASSERT_TRUE(doc.GetPickParam(Pt2d(30.5, 1.1), p3)) << "the array copy is hit";
    EXPECT_EQ(p3.m_hit[0].m_pEnt, child);
    EXPECT_EQ(p3.m_hit[0].m_pEnt->GetTopEntity(), g);
    EXPECT_NEAR(p3.m_hit[0].m_pt.x, 30.5, 1e-12);
    EXPECT_NEAR(p3.m_hit[0].m_pt.y, 1.0, 1e-12);
    EXPECT_TRUE(g->IntersectWithBox(Box2d(30.2, 0.2, 30.8, 0.8), 0.3));
    EXPECT_FALSE(g->IntersectWithBox(Box2d(30.4, 0.4, 30.6, 0.6), 0.0));
}

TEST_F(PickTest, NodeHitPrefersPickedWithFlagAndMoveKeepsTheCurveClosed)
{
    auto* r = static_cast<CEntCurve2d*>(Add(MakeRect(0, 0, 1, 1)));
    CSectObject* s = r->m_chain.GetSectHead();
    NodePickParam np;
    np.m_dTol = 0.4;
    ASSERT_TRUE(doc.GetPickNodeParam(Pt2d(0.9, 0.1), np, 0, r));
    EXPECT_EQ(np.m_result.m_nNode, 1);
    EXPECT_EQ(np.m_result.m_pSect, s);
    EXPECT_EQ(np.m_result.m_bPicked, 0);
    EXPECT_FALSE(doc.GetPickNodeParam(Pt2d(0.5, 0.5), np, 0, r));

    // Node 2 (1, 1) is picked: flag 1 takes it over the nearer unpicked node 1.
    s->SetNodePickFlag(2, 1);
    np.m_dTol = 1.0;
    ASSERT_TRUE(doc.GetPickNodeParam(Pt2d(1.0, 0.4), np, 1, r));
    EXPECT_EQ(np.m_result.m_nNode, 2);
    EXPECT_EQ(np.m_result.m_bPicked, 1);
    ASSERT_TRUE(doc.GetPickNodeParam(Pt2d(1.0, 0.4), np, 0, r));
    EXPECT_EQ(np.m_result.m_nNode, 1);

    // Moving the start node of the closed outline moves its end too.
    NodePosParam start{r, s, 0, 0, Pt2d(0, 0)};
    ASSERT_TRUE(r->MoveNode(start, Pt2d(-1, -1)));
    EXPECT_EQ(s->GetNode(0), Pt2d(-1, -1));
    EXPECT_EQ(s->GetNode(4), Pt2d(-1, -1));
    EXPECT_TRUE(SameBox(r->GetBox(), Box2d(-1, -1, 1, 1)));
    EXPECT_TRUE(SameBox(doc.GetBox(), Box2d(-1, -1, 1, 1))) << "the move reaches the document box";
}

TEST_F(PickTest, SnapPointsByMaskAndSwitches)
{
    Add(MakeRect(0, 0, 4, 2));
    Add(MakeLine(Pt2d(10, -5), Pt2d(10, 5)));
    Add(MakeLine(Pt2d(6, 0.5), Pt2d(15, 0.5)));
    auto* circ = new CEntCurve2d;
    circ->m_chain.AddSectToTail(new CSectCircle2d(Pt2d(20, 20), 3));
    circ->UpdateBox();
    Add(circ);
    ASSERT_TRUE(doc.AddGuildLine(new CEntGuideLine(50, 'H')));

    struct Case
    {
        const char* name;
        Pt2d p;
        int mask;
        int kind;
        Pt2d at;
    };
    const Case cases[] = {
        {"node", {3.9, 0.1}, 0x301F, SNAP_NODE, {4, 0}},
        {"midpoint", {2.1, 2.1}, 0x301F, SNAP_MIDPOINT, {2, 2}},
        {"centre", {20.2, 19.9}, 0x301F, SNAP_CENTER, {20, 20}},
        {"crossing", {10.2, 0.6}, 0x301F, SNAP_CROSSING, {10, 0.5}},
        {"box point", {4.1, 1.1}, SNAP_BOXPOINT, SNAP_BOXPOINT, {4, 1}},
        {"guide line", {0.3, 50.2}, 0x301F, SNAP_GUIDELINE, {0.3, 50}},
        {"guide line masked off", {0.3, 50.2}, 0x101F, 0, {}},
        {"nothing near", {50, -50}, 0x301F, 0, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        SnapPointParam sp;
        sp.m_dTol = 1.0;
        sp.m_nMask = cs.mask;
        sp.m_pt = sp.m_ptRef = cs.p;
        const int found = doc.GetAllSnapPoint(sp);
        EXPECT_EQ(sp.m_nKind, cs.kind);
        EXPECT_EQ(found != 0, cs.kind != 0);
        if (cs.kind) {
            EXPECT_NEAR(sp.m_ptResult.x, cs.at.x, 1e-9);
            EXPECT_NEAR(sp.m_ptResult.y, cs.at.y, 1e-9);
        }
    }

    SnapPointParam sp;
    sp.m_dTol = 1.0;
    sp.m_nMask = 0x301F;
    sp.m_pt = Pt2d(3.9, 0.1);
    cfg.m_bSnapObject = 0;
    EXPECT_FALSE(doc.GetAllSnapPoint(sp)) << "object snapping is switched off";
    cfg.m_bSnapGrid = 1;
    cfg.m_dGridDist = 5.0;
    sp.m_pt = Pt2d(4.6, 0.3);
    ASSERT_TRUE(doc.GetAllSnapPoint(sp));
    EXPECT_EQ(sp.m_nKind, SNAP_GRID);
    EXPECT_EQ(sp.m_ptResult, Pt2d(5, 0));
    sp.m_dTol = 0.0;
    EXPECT_FALSE(doc.GetAllSnapPoint(sp)) << "a zero tolerance finds nothing";
}

TEST_F(PickTest, GuideLinesAreOwnedAndListed)
{
    auto* g1 = new CEntCurve2d(Pt2d(0, 5), Pt2d(10, 5));
    auto* g2 = new CEntCurve2d(Pt2d(5, 0), Pt2d(5, 10));
    g1->UpdateBox();
    g2->UpdateBox();
    ASSERT_TRUE(doc.AddGuildLine(g1));
    ASSERT_TRUE(doc.AddGuildLine(g2));
    EXPECT_FALSE(doc.AddGuildLine(g1)) << "already listed";
    EXPECT_EQ(doc.GetGuildLineHead(), g1);
    EXPECT_EQ(g1->GetNext(), g2);
    EXPECT_EQ(doc.GetChildCnt(), 0) << "guide lines are not document entities";
    CPickParam pp(0.4, 3);
    ASSERT_TRUE(doc.GetPickParamGuildLine(Pt2d(5.1, 9), pp));
    EXPECT_EQ(pp.m_hit[0].m_pEnt, g2);
    std::unique_ptr<CEntity> foreign(MakeLine(Pt2d(0, 0), Pt2d(1, 1)));
    EXPECT_FALSE(doc.RemoveGuildLine(foreign.get()));
    EXPECT_TRUE(doc.RemoveGuildLine(g1));
    EXPECT_EQ(doc.GetGuildLineHead(), g2);
    EXPECT_EQ(doc.GetGuildLineCount(), 1);
}

TEST_F(PickTest, LockListsAndTheirNotification)
{
    CEntity* a = Add(MakeRect(0, 0, 1, 1));
    CEntity* b = Add(MakeRect(2, 0, 3, 1));
    wnd.msgs.clear();
    doc.BeginLock();
    doc.LockEntity(a, 1);
    doc.LockEntity(b, 1);
    doc.EndLock();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_LOCKCHANGED, 0, 0}}));
    EXPECT_EQ(doc.GetLockCount(), 2);
    EXPECT_EQ(doc.AddToPickLockArray(b), 1);
    EXPECT_EQ(doc.AddToPickLockArray(b), 0);
    tagPickItem items[4];
    EXPECT_EQ(doc.CopyLockList(items, 4, 1), 1);
    EXPECT_EQ(items[0].m_pEnt, b);
    EXPECT_EQ(doc.CopyLockList(items, 4, 0), 2);
    doc.BeginLock();
    doc.LockEntity(b, 0);
    doc.EndLock();
    EXPECT_EQ(doc.GetPickLockCount(), 0) << "unlocking drops it from the locked-pick list";
    EXPECT_EQ(doc.AddToPickLockArray(b), 0) << "only locked entities";
    doc.ResetLockParam();
    EXPECT_FALSE(a->IsLock());
    EXPECT_EQ(doc.GetLockCount(), 0);
}
