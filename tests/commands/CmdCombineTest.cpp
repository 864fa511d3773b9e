#include "tests/commands/DrawViewTest.h"
#include "tests/support/FilledSquare.h"

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"

#include <functional>

namespace {

CEntCurve2d* Line(double y, int pen)
{
    auto* c = new CEntCurve2d(Pt2d(0, y), Pt2d(10, y));
    c->SetPen(pen);
    return c;
}

// A container holding the entities, ready to be added.
CEntity* Holding(CEntity* box, std::initializer_list<CEntity*> children)
{
    for (CEntity* c : children) {
        c->UpdateBox();
        c->InsertToChildTail(box);
    }
    box->UpdateBox(UPDATEBOX_TREE);
    return box;
}

} // namespace

TEST_F(DrawViewTest, CombineCollectsTheCurvesOfEveryPickedEntityInOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<CEntity*>()> pick;   // entities to add picked, in pick order
        int children;                                   // curves of the combine
        int pen;                                        // its pen
        std::vector<int> childPens;
    };
    const Case cases[] = {
        {"two curves of one pen", [] { return std::vector<CEntity*>{Line(0, 3), Line(1, 3)}; }, 2, 3, {3, 3}},
        {"two pens give the default pen", [] { return std::vector<CEntity*>{Line(0, 3), Line(1, 4)}; }, 2, 7, {3, 4}},
        {"shapes become curves of their outlines",
         [] {
             auto* r = new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2));
             r->SetPen(5);
             auto* c = new CEntCircle2d(Pt2d(10, 0), Pt2d(12, 0));
             c->SetPen(6);
             return std::vector<CEntity*>{r, c};
         },
         2, 7, {5, 6}},
        {"nested groups are flattened",
         [] {
             CEntity* inner = Holding(new CEntGroup, {Line(0, 2), Line(1, 2)});
             return std::vector<CEntity*>{Holding(new CEntGroup, {inner, Line(2, 2)}), Line(3, 2)};
         },
         4, 2, {2, 2, 2, 2}},
        {"two combines become one",
         [] {
             return std::vector<CEntity*>{Holding(new CEntCombine, {Line(0, 1), Line(1, 1)}),
                                          Holding(new CEntCombine, {Line(2, 1)})};
         },
         3, 1, {1, 1, 1}},
        {"a hatch gives its outlines",
         [] { return std::vector<CEntity*>{Holding(new CEntHatchGroup, {Line(0, 1)}), Line(1, 1)}; }, 2, 1, {1, 1}},
        {"a hatch adds copies of its hatch lines after its outline",
         [] { return std::vector<CEntity*>{HatchedSquare(), Line(20, 5)}; }, 12, 7,
         {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"a spiral adds a copy of its rings after its outline",
         [] { return std::vector<CEntity*>{SpiralSquare(), Line(20, 4)}; }, 3, 7, {1, 4, 4}},
        {"an entity without curves is dropped",
         [] { return std::vector<CEntity*>{new CEntTimer, Line(1, 9)}; }, 1, 9, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->BeginUndo("clear");
        for (CEntity* e : TopLevel())
            e->UD_Delete();
        dm->EndUndo();
        CEntity* untouched = Add(Line(50, 1));
        const std::vector<CEntity*> picked = c.pick();
        std::vector<Box2d> boxes;
        for (CEntity* e : picked)
            boxes.push_back(Add(e, true)->GetBox());
        ASSERT_TRUE(mgr->IsEnable("COMBINE", 0));
        ASSERT_EQ(mgr->Run("COMBINE", 0), 1);
        EXPECT_EQ(mgr->GetCurCmdName(), "PICK");

        const auto top = TopLevel();
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0], untouched);
        ASSERT_EQ(top[1]->GetType(), ENT_COMBINE);
        CEntity* combine = top[1];
        EXPECT_EQ(combine->GetChildCnt(), c.children);
        EXPECT_EQ(combine->GetPen(), c.pen);
        std::vector<int> pens;
        double minY = 1e9;
        for (CEntity* k = combine->GetChildHead(); k; k = k->GetNext()) {
            EXPECT_EQ(k->GetType(), ENT_CURVE);
            EXPECT_FALSE(k->IsPicked());
            pens.push_back(k->GetPen());
            minY = std::min(minY, k->GetBox().y1);
        }
        EXPECT_EQ(pens, c.childPens) << "children keep the pick order";
        EXPECT_EQ(dm->GetPickCount(), 1);
        EXPECT_TRUE(combine->IsPicked());
        EXPECT_NEAR(combine->m_ptRotCen.Distance(combine->GetBox().GetCenterPt()), 0.0, 1e-9);
        Box2d all;
        for (const Box2d& b : boxes)
            all += b;
        EXPECT_NEAR(combine->GetBox().Width(), all.Width(), 1e-6);
        EXPECT_EQ(undo->GetLastUndoName(), "Combine");

        // One undo brings every picked entity back, picked, and the combine goes.
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_EQ(undo->GetLastUndoName(), "add");
        const auto back = TopLevel();
        ASSERT_EQ(back.size(), picked.size() + 1);
        for (size_t i = 0; i < picked.size(); ++i) {
            EXPECT_EQ(back[i + 1], picked[i]);
            EXPECT_TRUE(picked[i]->IsPicked());
        }
        ASSERT_EQ(undo->Redo(1), 1);
        EXPECT_EQ(TopLevel().size(), 2u);
    }
}

TEST_F(DrawViewTest, CombineWithNothingToCollectChangesNothing)
{
    CEntity* a = Add(new CEntTimer, true);
    CEntity* b = Add(Holding(new CEntGroup, {new CEntTimer}), true);
    const int steps = undo->GetCurrUndoTimes();
    ASSERT_EQ(mgr->Run("COMBINE", 0), 1);
    EXPECT_EQ(TopLevel(), (std::vector<CEntity*>{a, b}));
    EXPECT_EQ(b->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetPickCount(), 2);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");

    // One pick is not enough to combine.
    dm->BeginPick();
    dm->PickEntity(a, 0);
    dm->EndPick();
    EXPECT_FALSE(mgr->IsEnable("COMBINE", 0));
}
