#include "tests/commands/EditViewTest.h"

#include "commands/CmdOffset.h"
#include "commands/DlgOffset.h"
#include "commands/NavOffsetDlg.h"
#include "platform/gometa/Gometa.h"
#include "tests/support/UiScripts.h"

#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

class OffsetTest : public EditViewTest
{
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        CDlgOffset::ResetStatics();
        host = std::make_unique<QWidget>();
        panel = new CNavOffsetDlg;
        ASSERT_TRUE(panel->Create(host.get(), CNavOffsetDlg::IDD, 0, 40117));
        mgr->CmdAttachNavWindow(QStringLiteral("OFFSET"), panel);
        cmd = dynamic_cast<CCmdOffset*>(mgr->GetCmd(QStringLiteral("OFFSET")));
        ASSERT_TRUE(cmd);
    }
    void TearDown() override
    {
        host.reset();
        EditViewTest::TearDown();
    }

    // A counter-clockwise circle of radius r about c as a curve starting at angle 0.
    CEntity* Circle(const Pt2d& c, double r, int pen = 0)
    {
        auto* e = new CEntCurve2d;
        e->m_chain.AddSectToTail(new CSectCircle2d(c, r));
        e->m_chain.SetCloseFlag(1);
        e->m_chain.UpdateBox();
        e->SetPen(pen);
        return Add(e);
    }
    void SetPanel(const char* dist, const char* count, int delOld = 0)
    {
        panel->SetDlgItemText(CNavOffsetDlg::IDC_DIST, dist);
        panel->SetDlgItemText(CNavOffsetDlg::IDC_COUNT, count);
        panel->SetCheck(CNavOffsetDlg::IDC_DELOLD, delOld);
        panel->m_bDelOldCurve = delOld;
    }
    // Every node of the curve lies at r from c, and it is r round.
    static void ExpectRound(const CEntity* e, const Pt2d& c, double r)
    {
        const CSectChain* ch = e->GetSectChain();
        ASSERT_TRUE(ch);
        EXPECT_TRUE(ch->IsClosed());
        EXPECT_NEAR(ch->GetLength(), 2 * PI * r, 1e-6);
        for (const CSectObject* s = ch->GetSectHead(); s; s = s->GetNext())
            EXPECT_NEAR(s->GetStart().Distance(c), r, 1e-9);
    }

    std::unique_ptr<QWidget> host;
    CNavOffsetDlg* panel = nullptr;
    CCmdOffset* cmd = nullptr;
};

} // namespace

TEST_F(OffsetTest, CopiesGoToTheClickedSideAtOneTwoAndThreeTimesTheDistance)
{
    struct Case { const char* name; Pt2d side; double radii[3]; };
    const Case cases[] = {
        {"outside", Pt2d(0, 8.5), {6, 7, 8}},
        {"inside", Pt2d(0, 3.5), {4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* src = Circle(Pt2d(0, 0), 5, 3);
        ASSERT_EQ(mgr->Run("OFFSET", 0), 1);
        SetPanel("1", "3");
        Click(Pt2d(0, 5));
        ASSERT_EQ(cmd->GetState(), CCmdOffset::STATE_PICKSIDE);
        EXPECT_TRUE(src->IsPicked());
        const Shot before = Take();
        const int steps = undo->GetCurrUndoTimes();
        Click(c.side);
        const auto top = TopLevel();
        ASSERT_EQ(top.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            ExpectRound(top[size_t(i) + 1], Pt2d(0, 0), c.radii[i]);
            EXPECT_EQ(top[size_t(i) + 1]->GetPen(), 3);
        }
        EXPECT_EQ(dm->GetPickList(), std::vector<CEntity*>{top[3]});
        ASSERT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_EQ(TopLevel(), std::vector<CEntity*>{src});
        EXPECT_TRUE(Take().tree == before.tree);
        mgr->OnRButtonDown(0, Dev(Pt2d(40, 40)));
        mgr->OnRButtonDown(0, Dev(Pt2d(40, 40)));
        EXPECT_NE(mgr->GetCurCmdName(), "OFFSET");
    }
}

TEST_F(OffsetTest, TheSideIsTheNormalsUnlessTheClickLiesAgainstIt)
{
    CEntity* line = Line("L", Pt2d(0, 0), Pt2d(10, 0));
    PickOnly({line});
    struct Case { const char* name; Pt2d p; bool normalSide; };
    const Case cases[] = {
        {"on the normal's side", Pt2d(5, 2), true},
        {"against the normal", Pt2d(5, -2), false},
        {"at a right angle beyond the end", Pt2d(12, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cmd->IsOnNormalSide(c.p), c.normalSide);
    }
}

TEST_F(OffsetTest, ClosedCopiesStartOneLengthUnitFurtherOn)
{
    struct Case { const char* name; int unit; double r; double d; double along; };
    const Case cases[] = {
        {"millimetres", 0, 5.0, -1.0, 1.0},
        {"inches", 1, 0.2, -0.1, 1.0 / 25.4},
        // 2 pi 0.15 is shorter than 1: the start wraps round to the remainder.
        {"shorter than the length", 0, 0.1, -0.05, 1.0 - 2 * PI * 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.unit;
        dm->DestoryAll();
        CEntity* circle = Circle(Pt2d(0, 0), c.r);
        const auto made = CCmdOffset::OffsetByChain(circle, c.d, CCmdOffset::CHAIN_TOLERANCE);
        ASSERT_EQ(made.size(), 1u);
        const double r = c.r - c.d;
        const double a = c.along / r;
        const Pt2d start = made[0]->m_chain.GetStart();
        EXPECT_NEAR(start.x, r * std::cos(a), 1e-9);
        EXPECT_NEAR(start.y, r * std::sin(a), 1e-9);
        EXPECT_TRUE(made[0]->m_chain.IsClosed());
        EXPECT_NEAR(made[0]->m_chain.GetEnd().Distance(start), 0.0, 1e-9);
    }
    cfg.m_nUnitType = 0;
}

TEST_F(OffsetTest, DeleteOldGoesInTheSameStepAsTheCopies)
{
    CEntity* src = Circle(Pt2d(0, 0), 5);
    mgr->Run("OFFSET", 0);
    SetPanel("1", "1", 1);
    Click(Pt2d(5, 0));
    Click(Pt2d(8, 0));
    auto top = TopLevel();
    ASSERT_EQ(top.size(), 1u);
    ExpectRound(top[0], Pt2d(0, 0), 6);
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{src});
}

TEST_F(OffsetTest, NothingToOffsetBeepsAndChangesNothing)
{
    struct Case { const char* name; const char* dist; const char* count; Pt2d side; };
    const Case cases[] = {
        {"count 0", "1", "0", Pt2d(8, 0)},
        {"inward past the radius", "6", "1", Pt2d(2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* src = Circle(Pt2d(0, 0), 5);
        mgr->Run("OFFSET", 0);
        SetPanel(c.dist, c.count);
        Click(Pt2d(5, 0));
        const Shot before = Take();
        const int steps = undo->GetCurrUndoTimes();
        const int beeps = CCmdOffset::GetBeepCount();
        Click(c.side);
        EXPECT_EQ(CCmdOffset::GetBeepCount(), beeps + 2);
        EXPECT_TRUE(Take() == before);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_TRUE(src->IsPicked());
    }
}

TEST_F(OffsetTest, APanelFieldThatIsNoNumberIsRefusedByName)
{
    Circle(Pt2d(0, 0), 5);
    mgr->Run("OFFSET", 0);
    Click(Pt2d(5, 0));
    struct Case { const char* dist; const char* count; const char* named; };
    const Case cases[] = {{"1x", "1", "Offset dist."}, {"1", "two", "Count"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        SetPanel(c.dist, c.count);
        const int steps = undo->GetCurrUndoTimes();
        AnswerBoxes({IDOK});
        Click(Pt2d(8, 0));
        ASSERT_EQ(BoxTexts().size(), 1);
        EXPECT_TRUE(BoxTexts().back().contains(c.named)) << BoxTexts().back().toStdString();
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_EQ(TopLevel().size(), 1u);
        ExpectUiScriptsUsed();
    }
}

TEST_F(OffsetTest, DialogModeOffsetsTheRebuiltOutlinesIntoOneGroup)
{
    struct Case { const char* name; std::function<void()> add; const char* dist; int inside; Box2d within; };
    const Case cases[] = {
        {"two overlapping circles",
         [this] {
             Circle(Pt2d(0, 0), 5, 4);
             Circle(Pt2d(6, 0), 5, 4);
         },
         "1", 0, Box2d(-6.01, -6.01, 12.01, 6.01)},
        {"an open curve closed by a straight line",
         [this] {
             const Pt2d v[] = {{0, 0}, {10, 10}, {20, 0}};
             Add(new CEntCurve2d(v, 3));
         },
         "1", 1, Box2d(0, 0, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        c.add();
        PickOnly(TopLevel());
        ExpectModal<CDlgOffset>([&](CDlgOffset& d) {
            d.SetDlgItemText(CDlgOffset::IDC_DIST, c.dist);
            d.SetCheck(CDlgOffset::IDC_INSIDE, c.inside);
            d.PressButton(IDOK);
        });
        const Shot before = Take();
        ASSERT_EQ(mgr->Run("OFFSET", 0), 1);
        EXPECT_NE(mgr->GetCurCmdName(), "OFFSET");
        const auto top = TopLevel();
        ASSERT_EQ(top.size(), 1u) << "the picks are deleted";
        CEntity* g = top[0];
        EXPECT_EQ(g->GetType(), ENT_GROUP);
        ASSERT_EQ(g->GetChildCnt(), 1);
        EXPECT_EQ(g->GetChildHead()->GetPen(), 0);
        EXPECT_EQ(g->GetChildHead()->GetZ(), 0.0);
        EXPECT_TRUE(c.within.IsInclude(g->GetBox()));
        EXPECT_EQ(dm->GetPickList(), std::vector<CEntity*>{g});
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_TRUE(Take() == before);
    }
}

TEST_F(OffsetTest, DialogModeWithoutResultKeepsThePicks)
{
    CEntity* src = Circle(Pt2d(0, 0), 1);
    PickOnly({src});
    ExpectModal<CDlgOffset>([](CDlgOffset& d) {
        d.SetDlgItemText(CDlgOffset::IDC_DIST, "5");
        d.PressButton(IDOK);
    });
    const Shot before = Take();
    const int steps = undo->GetCurrUndoTimes();
    mgr->Run("OFFSET", 0);
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
}

TEST_F(OffsetTest, TheDialogStartsFromItsLastOkAndRaisesSmallDistances)
{
    struct Case { const char* typed; const char* shownNext; };
    const Case cases[] = {{"0", "0.001"}, {"abc", "0.001"}, {"2.5", "2.500"}};
    CEntity* src = Circle(Pt2d(0, 0), 1);
    QString first;
    int checks[3] = {-1, -1, -1};
    PickOnly({src});
    ExpectModal<CDlgOffset>([&](CDlgOffset& d) {
        first = d.GetDlgItemText(CDlgOffset::IDC_DIST);
        checks[0] = d.GetCheck(CDlgOffset::IDC_DELOLD);
        checks[1] = d.GetCheck(CDlgOffset::IDC_INSIDE);
        checks[2] = d.GetCheck(CDlgOffset::IDC_ARCCORNER);
        d.PressButton(IDCANCEL);
    });
    mgr->Run("OFFSET", 0);
    EXPECT_EQ(first, "0.100");
    EXPECT_EQ(checks[0], 1);
    EXPECT_EQ(checks[1], 1);
    EXPECT_EQ(checks[2], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgOffset dlg;
        ExpectModal<CDlgOffset>([&](CDlgOffset& d) {
            d.SetDlgItemText(CDlgOffset::IDC_DIST, c.typed);
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        QString shown;
        CDlgOffset next;
        ExpectModal<CDlgOffset>([&](CDlgOffset& d) {
            shown = d.GetDlgItemText(CDlgOffset::IDC_DIST);
            d.PressButton(IDCANCEL);
        });
        next.DoModal();
        EXPECT_EQ(shown, c.shownNext);
    }
}

TEST_F(OffsetTest, ThePanelShowsTheNewUnitAfterAChangeOfUnit)
{
    EXPECT_EQ(panel->GetDlgItemText(CNavOffsetDlg::IDC_UNIT), "mm");
    cfg.m_nUnitType = 1;
    mgr->OnMessage(CMD_UNIT_CHANGED, 0, 0);
    EXPECT_EQ(panel->GetDlgItemText(CNavOffsetDlg::IDC_UNIT), "inch");
    cfg.m_nUnitType = 0;
}

TEST_F(OffsetTest, ASwitchOfUnitConvertsThePanelsAndTheDialogsDistances)
{
    panel->SetDlgItemText(CNavOffsetDlg::IDC_DIST, "2.54");   // typed, not yet used
    CDlgOffset::ResetStatics();
    cfg.m_nUnitType = 1;
    mgr->OnMessage(CMD_UNIT_CHANGED, 0, 1);
    EXPECT_DOUBLE_EQ(panel->GetDlgItemDouble(CNavOffsetDlg::IDC_DIST), 0.1);
    EXPECT_EQ(panel->GetDlgItemText(CNavOffsetDlg::IDC_UNIT), "inch");
    QString offered;
    ExpectModal<CDlgOffset>([&](CDlgOffset& d) {
        offered = d.GetDlgItemText(CDlgOffset::IDC_DIST);
        d.PressButton(IDCANCEL);
    });
    CDlgOffset().DoModal();
    EXPECT_EQ(offered, "0.004") << "0.1 mm in inch";
    cfg.m_nUnitType = 0;
    mgr->OnMessage(CMD_UNIT_CHANGED, 1, 0);
    EXPECT_DOUBLE_EQ(panel->GetDlgItemDouble(CNavOffsetDlg::IDC_DIST), 2.54);
    CDlgOffset::ResetStatics();
}
