#include "tests/commands/DrawViewTest.h"

#include "platform/fennix/command/CmdDefs.h"
#include "commands/CmdDrawPoint.h"
#include "commands/NavPointDlg.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/UiScripts.h"

namespace {

// Closed, length 30: 10 along the bottom, 5 up, 10 back along the top, 5 down.
CSectChain Loop30()
{
    const Pt2d pts[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}};
    CSectChain c;
    c.AddSectToTail(new CSectLine2d(5, pts));
    c.SetCloseFlag(1);
    c.UpdateBox();
    return c;
}

// Open, length 20, in two sections.
CSectChain Line20()
{
    CSectChain c;
    c.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(12, 0)));
    c.AddSectToTail(new CSectLine2d(Pt2d(12, 0), Pt2d(20, 0)));
    c.UpdateBox();
    return c;
}

void ExpectPts(const std::vector<Pt2d>& got, const std::vector<Pt2d>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i].Distance(want[i]), 0.0, 1e-6) << "point " << i;
}

} // namespace

TEST(CmdDrawPointDistribution, PointsWrapAroundTheCurveAndAreCapped)
{
    const CSectChain loop = Loop30();
    const CSectChain line = Line20();
    struct Case
    {
        const char* name;
        std::vector<Pt2d> got;
        std::vector<Pt2d> want;
    };
    const Pt2d a(0, 0), b(10, 0), c(5, 5), d(0, 5);
    const Case cases[] = {
        {"count 5, 10 apart on 30: the last two wrap", CCmdDrawPoint::PointsByCount(loop, 5, 0, 10), {a, b, c, a, b}},
        {"count with a negative distance runs backwards", CCmdDrawPoint::PointsByCount(loop, 3, 0, -10), {a, c, b}},
        {"count from a negative offset", CCmdDrawPoint::PointsByCount(loop, 2, -5, 10), {d, Pt2d(5, 0)}},
        {"count below 1 gives none", CCmdDrawPoint::PointsByCount(loop, 0, 0, 10), {}},
        {"distance 10 on 30 stops before the end", CCmdDrawPoint::PointsAlongCurve(loop, 0, 10), {a, b, c}},
        {"a negative distance counts as its size", CCmdDrawPoint::PointsAlongCurve(loop, 0, -10), {a, b, c}},
        {"a negative offset starts on the end part", CCmdDrawPoint::PointsAlongCurve(loop, -5, 10),
         {d, Pt2d(5, 0), Pt2d(10, 5), d}},
        {"across a section joint", CCmdDrawPoint::PointsAlongCurve(line, 6, 7), {Pt2d(6, 0), Pt2d(13, 0)}},
        {"an offset beyond the end gives none", CCmdDrawPoint::PointsAlongCurve(line, 20, 1), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectPts(k.got, k.want);
    }
    EXPECT_EQ(CCmdDrawPoint::PointsByCount(loop, 5000, 0, 1).size(), 2000u);
    for (double dist : {0.0, 0.0005}) {
        const auto pts = CCmdDrawPoint::PointsAlongCurve(line, 0, dist);
        ASSERT_EQ(pts.size(), 10001u) << dist;
        EXPECT_NEAR(pts.back().x, 10.0, 1e-6) << "steps of 0.001";
    }
}

class DrawPointTest : public DrawViewTest
{
protected:
    void SetUp() override
    {
        DrawViewTest::SetUp();
        panel = new CNavPointDlg(view.get());
        ASSERT_TRUE(panel->Create(view.get(), CNavPointDlg::IDD, 0, 40119));
        ASSERT_EQ(mgr->CmdAttachNavWindow("DRAWPOINT", panel), 1);
    }
    // Runs the command in a mode chosen on the panel, with the panel's fields as typed.
    void RunWith(int mode, const QString& count, const QString& dist, const QString& offset)
    {
        panel->SetDlgItemText(CNavPointDlg::IDC_COUNT_EDIT, count);
        panel->SetDlgItemText(CNavPointDlg::IDC_DIST_EDIT, dist);
        panel->SetDlgItemText(CNavPointDlg::IDC_OFFSET_EDIT, offset);
        panel->m_nMode = mode;
        ASSERT_EQ(mgr->Run("DRAWPOINT", 1), 1);
    }
    CNavPointDlg* panel = nullptr;
};

TEST_F(DrawPointTest, ASwitchOfUnitConvertsThePanelsDistances)
{
    panel->SetDlgItemText(CNavPointDlg::IDC_DIST_EDIT, "25.4");
    panel->SetDlgItemText(CNavPointDlg::IDC_OFFSET_EDIT, "12.7");
    cfg.m_nUnitType = 1;
    mgr->OnMessage(CMD_UNIT_CHANGED, 0, 1);
    EXPECT_DOUBLE_EQ(panel->GetDlgItemDouble(CNavPointDlg::IDC_DIST_EDIT), 1.0);
    EXPECT_DOUBLE_EQ(panel->GetDlgItemDouble(CNavPointDlg::IDC_OFFSET_EDIT), 0.5);
    EXPECT_EQ(panel->GetDlgItemText(CNavPointDlg::IDC_DIST_UNIT), "inch");
    cfg.m_nUnitType = 0;
}

TEST_F(DrawPointTest, SinglePointsSnapAndStayUntilTheRightButtonIsReleased)
{
    cfg.m_bSnapObject = 1;
    Add(new CEntRect2d(Pt2d(0, 0), Pt2d(10, 5)));
    RunWith(CNavPointDlg::MODE_SINGLE, "1", "1", "0");
    EXPECT_EQ(mgr->GetTip(), "Point:Input point");
    // 0.5 is 5 pixels from the corner: within the snap radius.
    Click(Pt2d(10.5, 5.3));
    ASSERT_EQ(TopLevel().size(), 2u);
    auto* p = dynamic_cast<CEntPoint2d*>(TopLevel().back());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetPtCount(), 1);
    EXPECT_NEAR(p->GetPt(0).Distance(Pt2d(10, 5)), 0.0, 1e-9);
    EXPECT_NEAR(p->m_ptRotCen.Distance(Pt2d(10, 5)), 0.0, 1e-9);
    EXPECT_EQ(p->GetPen(), 7);
    EXPECT_TRUE(p->IsPicked());
    EXPECT_EQ(undo->GetLastUndoName(), "Point");
    Click(Pt2d(30, 30));
    EXPECT_EQ(TopLevel().size(), 3u);
    EXPECT_EQ(dm->GetPickCount(), 1);

    mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(0, 0)));
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWPOINT") << "the right press alone does nothing";
    mgr->OnRButtonUp(0, Dev(Pt2d(0, 0)));
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}

TEST_F(DrawPointTest, PointsGoOnTheCurveItselfInsideAGroupAndEndTheCommand)
{
    auto* curve = new CEntCurve2d(Pt2d(0, 0), Pt2d(20, 0));
    auto* group = new CEntGroup;
    curve->InsertToChildTail(group);
    Add(group);
    Add(new CEntCurve2d(Pt2d(0, 10), Pt2d(20, 10)), true);
    RunWith(CNavPointDlg::MODE_COUNT, "3", "5", "2");
    EXPECT_EQ(mgr->GetTip(), "Point:Pick a curve");
    EXPECT_EQ(dm->GetPickCount(), 0) << "the run clears the picks";

    const auto shownIs = [this](int id) {
        return mgr->GetParantWnd()->cursor().pixmap().toImage() == CDrawCmd::GetCommandCursor(id).pixmap().toImage();
    };
    mgr->OnMouseMove(0, Dev(Pt2d(8, 0)));
    EXPECT_TRUE(shownIs(CDrawCmd::CURSOR_ARROW_CURVE)) << "a curve under the cursor, even in a group";
    const int steps = undo->GetCurrUndoTimes();
    Click(Pt2d(8, 3));
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps) << "beside every curve: no step";
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWPOINT");

    Click(Pt2d(8, 0));
    ASSERT_EQ(TopLevel().size(), 3u);
    auto* p = dynamic_cast<CEntPoint2d*>(TopLevel().back());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetPtCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p->GetPt(i).Distance(Pt2d(2 + 5 * i, 0)), 0.0, 1e-6);
    EXPECT_EQ(group->GetChildHead(), curve);
    EXPECT_TRUE(p->IsPicked());
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}

TEST_F(DrawPointTest, AFieldThatIsNoNumberIsNamedAndNothingIsMade)
{
    Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(20, 0)));
    struct Case
    {
        int mode;
        const char* count;
        const char* dist;
        const char* offset;
        const char* message;
    };
    const Case cases[] = {
        {CNavPointDlg::MODE_COUNT, "2x", "1", "0", "Point num: Please enter a number."},
        {CNavPointDlg::MODE_DISTANCE, "1", "1e999", "0", "Point dist: Please enter a number."},
        {CNavPointDlg::MODE_DISTANCE, "1", "1", "", "Start offset: Please enter a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AnswerBoxes({IDOK});
        RunWith(c.mode, c.count, c.dist, c.offset);
        AnswerBoxes({IDOK});
        const int steps = undo->GetCurrUndoTimes();
        Click(Pt2d(8, 0));
        EXPECT_EQ(BoxTexts(), QStringList({c.message, c.message}));
        EXPECT_EQ(TopLevel().size(), 1u);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        ExpectUiScriptsUsed();
    }
    // A count below 1 makes nothing and leaves no step; the command waits for another pick.
    RunWith(CNavPointDlg::MODE_COUNT, "0", "1", "0");
    const int steps = undo->GetCurrUndoTimes();
    Click(Pt2d(8, 0));
    EXPECT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWPOINT");
    // The count field plays no part in distance mode, but must still be a number.
    RunWith(CNavPointDlg::MODE_DISTANCE, "-4", "10", "0");
    Click(Pt2d(8, 0));
    ASSERT_EQ(TopLevel().size(), 2u);
    EXPECT_EQ(static_cast<CEntPoint2d*>(TopLevel().back())->GetPtCount(), 2);
}

TEST_F(DrawPointTest, ThePanelButtonsSwitchTheModeAndTheFields)
{
    ASSERT_EQ(mgr->Run("DRAWPOINT", 1), 1);
    auto* cmd = static_cast<CCmdDrawPoint*>(mgr->GetCmd("DRAWPOINT"));
    struct Case
    {
        int button;
        int sub;
        bool countOn;
        bool distOn;
        const char* tip;
    };
    const Case cases[] = {
        {CNavPointDlg::IDC_COUNT, CCmdDrawPoint::SUB_COUNT, true, true, "Point:Pick a curve"},
        {CNavPointDlg::IDC_DISTANCE, CCmdDrawPoint::SUB_DISTANCE, false, true, "Point:Pick a curve"},
        {CNavPointDlg::IDC_SINGLE, CCmdDrawPoint::SUB_SINGLE, false, false, "Point:Input point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(panel->PressButton(c.button));
        EXPECT_EQ(cmd->GetCurSubCmd(), c.sub);
        EXPECT_EQ(mgr->GetTip(), c.tip);
        for (int b : {CNavPointDlg::IDC_SINGLE, CNavPointDlg::IDC_COUNT, CNavPointDlg::IDC_DISTANCE})
            EXPECT_EQ(panel->GetCheck(b), b == c.button ? BST_CHECKED : BST_UNCHECKED) << b;
        EXPECT_EQ(panel->IsDlgItemEnabled(CNavPointDlg::IDC_COUNT_EDIT), c.countOn);
        EXPECT_EQ(panel->IsDlgItemEnabled(CNavPointDlg::IDC_DIST_EDIT), c.distOn);
        EXPECT_EQ(panel->IsDlgItemEnabled(CNavPointDlg::IDC_OFFSET_EDIT), c.distOn);
    }
    EXPECT_EQ(cmd->OnCtrlMessage(4100, nullptr), 0);
    // The panel's mode outlives the command: the next run starts in it.
    panel->PressButton(CNavPointDlg::IDC_DISTANCE);
    mgr->OnRButtonUp(0, Dev(Pt2d(0, 0)));
    ASSERT_EQ(mgr->Run("DRAWPOINT", 1), 1);
    EXPECT_EQ(cmd->GetCurSubCmd(), CCmdDrawPoint::SUB_DISTANCE);
}
