#include "tests/commands/DrawViewTest.h"

#include "commands/CmdAlign.h"
#include "commands/DlgDistribution.h"
#include "platform/fennix/model/EntRect2d.h"
#include "tests/support/UiScripts.h"

namespace {

constexpr double EPS = 1e-9;

class AlignTest : public DrawViewTest
{
protected:
    // Adds a w by h rectangle at (x, y), picked.
    CEntity* Rect(double x, double y, double w = 5, double h = 5)
    {
        return AddPicked(new CEntRect2d(Pt2d(x, y), Pt2d(x + w, y + h)));
    }
    std::vector<double> Lefts() const
    {
        std::vector<double> out;
        for (CEntity* e : TopLevel())
            out.push_back(e->GetBox().x1);
        return out;
    }
    CCmdAlign* Cmd() const { return dynamic_cast<CCmdAlign*>(mgr->GetCmd("ALIGN")); }
};

} // namespace

TEST_F(AlignTest, AlignLeftReplacesEveryPickOnTheLastPickedAndUndoesInOneStep)
{
    Rect(0, 0);
    CEntity* b = Rect(20, 7);
    CEntity* last = Rect(10, 3);
    const std::vector<CEntity*> before = TopLevel();
    const int steps = undo->GetCurrUndoTimes();

    ASSERT_EQ(mgr->Run("ALIGN", CCmdAlign::SUB_LEFT), 1);
    EXPECT_NE(mgr->GetCurCmdName(), "ALIGN") << "a one-shot command";
    EXPECT_EQ(Lefts(), (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(TopLevel()[1]->GetBox().y1, 7) << "a left alignment moves nothing up or down";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(TopLevel()[i], before[i]) << "entity " << i << " is replaced, moved or not";
    EXPECT_EQ(dm->GetPickCount(), 3);
    EXPECT_EQ(dm->GetPickTail(), TopLevel()[2]) << "the pick keeps its order";
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Align");

    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel(), before);
    EXPECT_EQ(Lefts(), (std::vector<double>{0, 20, 10}));
    EXPECT_EQ(b->GetBox().y1, 7);
    EXPECT_EQ(dm->GetPickTail(), last);
}

TEST_F(AlignTest, EachAlignmentMovesTheOwnBoxOntoTheReferenceBox)
{
    struct Case { int sub; Pt2d move; };
    // Reference box (10, 10)-(20, 30), moved box (0, 0)-(4, 6).
    const Case cases[] = {
        {CCmdAlign::SUB_LEFT, {10, 0}},   {CCmdAlign::SUB_RIGHT, {16, 0}}, {CCmdAlign::SUB_VCENTER, {13, 0}},
        {CCmdAlign::SUB_TOP, {0, 24}},    {CCmdAlign::SUB_BOTTOM, {0, 10}}, {CCmdAlign::SUB_HCENTER, {0, 17}},
        {CCmdAlign::SUB_CENTER, {13, 17}}, {9, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        const Pt2d d = CCmdAlign::AlignOffset(c.sub, Box2d(10, 10, 20, 30), Box2d(0, 0, 4, 6));
        EXPECT_NEAR(d.x, c.move.x, EPS);
        EXPECT_NEAR(d.y, c.move.y, EPS);
    }
}

TEST_F(AlignTest, TheReferenceCountsItsArrayCopiesTheMovedEntityNot)
{
    CEntity* moved = Rect(0, 0);
    moved->m_nArrayCntX = 3;
    moved->m_dArrayDistX = 10;
    moved->UpdateBox();
    CEntity* ref = Rect(50, 0);
    ref->m_nArrayCntX = 2;
    ref->m_dArrayDistX = 10;   // array box reaches x = 65
    ref->UpdateBox();
    dm->UpdatePickBox();
    ASSERT_EQ(mgr->Run("ALIGN", CCmdAlign::SUB_RIGHT), 1);
    EXPECT_NEAR(TopLevel()[0]->GetBox().x2, 65, EPS);
    EXPECT_NEAR(TopLevel()[1]->GetBox().x2, 65, EPS) << "the reference itself lines up on its array box";
}

TEST_F(AlignTest, AlignNeedsTwoPicksAndDistributionThree)
{
    Rect(0, 0);
    EXPECT_FALSE(mgr->IsEnable("ALIGN", 0));
    Rect(10, 0);
    EXPECT_TRUE(mgr->IsEnable("ALIGN", 0));
    EXPECT_TRUE(mgr->IsEnable("ALIGN", 6));
    EXPECT_FALSE(mgr->IsEnable("ALIGN", 7));
    Rect(20, 0);
    EXPECT_TRUE(mgr->IsEnable("ALIGN", 7));
    EXPECT_EQ(Cmd()->GetSubCmdName(7), "Distribution");
    EXPECT_EQ(Cmd()->GetSubCmdName(3), "Align");
}

TEST_F(AlignTest, DistributionSpacesAndLinesUpBetweenTheOutermost)
{
    struct Case
    {
        const char* name;
        int horz, vert;
        std::vector<Box2d> boxes;
        std::vector<Pt2d> moves;
    };
    const Case cases[] = {
        {"equal gaps", CCmdAlign::DIST_SPACE, 0,
         {Box2d(0, 0, 10, 1), Box2d(12, 0, 14, 1), Box2d(30, 0, 40, 1)}, {{0, 0}, {7, 0}, {0, 0}}},
        {"equal gaps, pick order mixed", CCmdAlign::DIST_SPACE, 0,
         {Box2d(30, 0, 40, 1), Box2d(12, 0, 14, 1), Box2d(0, 0, 10, 1)}, {{0, 0}, {7, 0}, {0, 0}}},
        {"left edges", CCmdAlign::DIST_EDGE1, 0,
         {Box2d(0, 0, 1, 1), Box2d(5, 0, 9, 1), Box2d(30, 0, 31, 1)}, {{0, 0}, {10, 0}, {0, 0}}},
        {"right edges", CCmdAlign::DIST_EDGE2, 0,
         {Box2d(0, 0, 1, 1), Box2d(5, 0, 9, 1), Box2d(30, 0, 31, 1)}, {{0, 0}, {7, 0}, {0, 0}}},
        // Keys 2, 2, 1: the exchange sort gives third, second, first, so the second is the middle.
        {"equal keys", CCmdAlign::DIST_CENTRE, 0,
         {Box2d(1, 0, 3, 1), Box2d(1, 5, 3, 6), Box2d(0, 0, 2, 1)}, {{0, 0}, {-0.5, 0}, {0, 0}}},
        {"vertical only", 0, CCmdAlign::DIST_SPACE,
         {Box2d(0, 0, 1, 10), Box2d(9, 12, 20, 14), Box2d(3, 30, 4, 40)}, {{0, 0}, {0, 7}, {0, 0}}},
        {"top edges", 0, CCmdAlign::DIST_EDGE1,
         {Box2d(0, 0, 1, 1), Box2d(0, 2, 1, 4), Box2d(0, 9, 1, 11)}, {{0, 0}, {0, 2}, {0, 0}}},
        {"bottom edges", 0, CCmdAlign::DIST_EDGE2,
         {Box2d(0, 0, 1, 1), Box2d(0, 2, 1, 4), Box2d(0, 9, 1, 11)}, {{0, 0}, {0, 2.5}, {0, 0}}},
        {"both", CCmdAlign::DIST_CENTRE, CCmdAlign::DIST_CENTRE,
         {Box2d(0, 0, 2, 2), Box2d(3, 7, 5, 9), Box2d(10, 10, 12, 12)}, {{0, 0}, {2, -2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Pt2d> got = CCmdAlign::DistributeOffsets(c.horz, c.vert, c.boxes);
        ASSERT_EQ(got.size(), c.moves.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.moves[i].x, EPS) << i;
            EXPECT_NEAR(got[i].y, c.moves[i].y, EPS) << i;
        }
    }
}

TEST_F(AlignTest, DistributionDialogRunsOneStepAndKeepsItsChoices)
{
    Rect(0, 0, 10, 1);
    Rect(12, 0, 2, 1);
    Rect(30, 0, 10, 1);
    const int steps = undo->GetCurrUndoTimes();
    ExpectModal<CDlgDistribution>([](CDlgDistribution& d) {
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_HSPACE), BST_UNCHECKED);
        d.PressButton(CDlgDistribution::IDC_LEFT);
        d.PressButton(CDlgDistribution::IDC_HSPACE);
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_LEFT), BST_UNCHECKED) << "one choice a group";
        d.PressButton(CDlgDistribution::IDC_TOP);
        d.PressButton(CDlgDistribution::IDC_TOP);
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_TOP), BST_UNCHECKED) << "a second click clears the group";
        d.PressButton(IDOK);
    });
    ASSERT_EQ(mgr->Run("ALIGN", CCmdAlign::SUB_DISTRIBUTE), 1);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    EXPECT_NEAR(TopLevel()[1]->GetBox().x1, 19, EPS);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Distribution");

    // The next opening shows the last OK; Cancel and an OK with nothing chosen change nothing.
    ExpectModal<CDlgDistribution>([](CDlgDistribution& d) {
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_HSPACE), BST_CHECKED);
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_TOP), BST_UNCHECKED);
        d.PressButton(CDlgDistribution::IDC_LEFT);
        d.PressButton(IDCANCEL);
    });
    mgr->Run("ALIGN", CCmdAlign::SUB_DISTRIBUTE);
    ExpectModal<CDlgDistribution>([](CDlgDistribution& d) {
        EXPECT_EQ(d.GetCheck(CDlgDistribution::IDC_HSPACE), BST_CHECKED) << "Cancel kept nothing";
        d.PressButton(CDlgDistribution::IDC_HSPACE);
        d.PressButton(IDOK);
    });
    mgr->Run("ALIGN", CCmdAlign::SUB_DISTRIBUTE);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}
