#include "tests/commands/DrawViewTest.h"

#include "commands/CmdDrawLine.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/SectLine2d.h"

#include <QAction>
#include <QMenu>

namespace {

// The polyline's points: the start of every section and the end of the last.
std::vector<Pt2d> Points(const CEntCurve2d* c)
{
    std::vector<Pt2d> pts;
    for (const CSectObject* s = c->m_chain.GetSectHead(); s; s = s->GetNext()) {
        if (pts.empty())
            pts.push_back(s->GetStartPt());
        pts.push_back(s->GetEndPt());
    }
    return pts;
}

void ExpectPoints(const CEntity* e, const std::vector<Pt2d>& want)
{
    auto* c = dynamic_cast<const CEntCurve2d*>(e);
    ASSERT_TRUE(c);
    const auto got = Points(c);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
    EXPECT_FALSE(c->m_chain.IsClosed());
}

} // namespace

TEST(CmdDrawLineParse, TypedCoordinates)
{
    const Pt2d base(1, 2);
    struct Case { const char* text; bool ok; Pt2d want; };
    const Case cases[] = {
        {"10,20", true, Pt2d(10, 20)},
        {"@10,20", true, Pt2d(11, 22)},
        {"10<90", true, Pt2d(1, 12)},
        {"  1 0 , 2 0  ", true, Pt2d(10, 20)},
        {"-2.5,+.5", true, Pt2d(-2.5, 0.5)},
        {"@-1,-2", true, Pt2d(0, 0)},
        {"2<180", true, Pt2d(-1, 2)},
        {"@10<0", true, Pt2d(11, 2)},   // '@' changes nothing for polar input
        {"10", false, {}},
        {"10,20,30", false, {}},
        {"10<20<30", false, {}},
        {"10,20<30", false, {}},
        {",20", false, {}},
        {"10,", false, {}},
        {"@", false, {}},
        {"x1,2", false, {}},
        {"1@,2", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        {"1.2.3,4", false, {}},
        {"1-2,4", false, {}},
        {"1e3,4", false, {}},
        {"1,\t2", false, {}},
    };
    for (const Case& c : cases) {
        Pt2d pt(-7, -7);
        EXPECT_EQ(CCmdDrawLine::ParseCoordinate(c.text, pt, base), c.ok ? 1 : 0) << c.text;
        const Pt2d want = c.ok ? c.want : Pt2d(-7, -7);
        EXPECT_NEAR(pt.x, want.x, 1e-9) << c.text;
        EXPECT_NEAR(pt.y, want.y, 1e-9) << c.text;
    }
}

TEST_F(DrawViewTest, ClicksMakeOnePolylineEachPointOneUndoStep)
{
    ASSERT_EQ(mgr->Run("DRAWLINE", 0), 1);
    EXPECT_EQ(mgr->GetTip(), "Line:Input point(Click mouse right button to input coordinate)");
    const Pt2d a(0, 0), b(5, 0), c(5, 4);
    Click(a);
    EXPECT_TRUE(TopLevel().empty()) << "one point is no curve yet";
    EXPECT_FALSE(undo->CanUndo());
    Click(b);
    ASSERT_EQ(TopLevel().size(), 1u);
    CEntity* curve = TopLevel().front();
    Click(c);
    Click(c);   // on the last point: nothing
    Click(a);   // back to the start: the curve stays open
    ASSERT_EQ(TopLevel().size(), 1u);
    ExpectPoints(curve, {a, b, c, a});
    EXPECT_EQ(curve->GetPen(), 7);
    EXPECT_FALSE(curve->IsPicked());
    EXPECT_EQ(undo->GetCurrUndoTimes(), 3);
    EXPECT_EQ(undo->GetLastUndoName(), "Line");
    EXPECT_NEAR(curve->GetBox().Height(), 4.0, 1e-9);
    // Turned alone by the pick tool, the curve turns about its own centre.
    EXPECT_NEAR(curve->m_ptRotCen.Distance(Pt2d(2.5, 2)), 0.0, 1e-9);

    ASSERT_EQ(undo->Undo(1), 1);
    ExpectPoints(curve, {a, b, c});
    EXPECT_NEAR(curve->GetBox().Height(), 4.0, 1e-9);
    ASSERT_EQ(undo->Undo(1), 1);
    ExpectPoints(curve, {a, b});
    EXPECT_NEAR(curve->GetBox().Height(), 0.0, 1e-9);
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_TRUE(TopLevel().empty()) << "undoing the second point's step removes the curve";
    ASSERT_EQ(undo->Redo(3), 3);
    ASSERT_EQ(TopLevel().size(), 1u);
    ExpectPoints(TopLevel().front(), {a, b, c, a});
}

TEST_F(DrawViewTest, ThePolylineGoesOnAfterABreakButNotAfterAnotherCommand)
{
    const Pt2d a(0, 0), b(2, 0), c(2, 2), d(0, 3);
    mgr->Run("DRAWLINE", 0);
    Click(a);
    Click(b);
    Click(c);
    CEntity* curve = TopLevel().front();
    // Run again while it is remembered: it goes on from c.
    mgr->Run("DRAWLINE", 0);
    Click(d);
    ExpectPoints(curve, {a, b, c, d});

    // Another command replaces the line: the next run starts afresh.
    mgr->Run("DRAWRECT", 0);
    mgr->Run("DRAWLINE", 0);
    Click(Pt2d(10, 10));
    EXPECT_EQ(TopLevel().size(), 1u);
    Click(Pt2d(12, 10));
    ASSERT_EQ(TopLevel().size(), 2u);
    ExpectPoints(curve, {a, b, c, d});

    // A remembered curve that was hidden is not continued.
    CEntity* second = TopLevel().back();
    second->Hide(1);
    mgr->Run("DRAWLINE", 0);
    Click(Pt2d(20, 20));
    Click(Pt2d(22, 20));
    EXPECT_EQ(TopLevel().size(), 3u);
    ExpectPoints(second, {Pt2d(10, 10), Pt2d(12, 10)});
}

TEST_F(DrawViewTest, ACurveThatLeftTheDocumentIsNotExtended)
{
    struct Case
    {
        const char* what;
        std::vector<Pt2d> clicks;
    };
    // The next line starts at the last click, not at the start of the last segment.
    const Case cases[] = {
        {"one segment", {Pt2d(0, 0), Pt2d(4, 0)}},
        {"two segments", {Pt2d(0, 0), Pt2d(4, 0), Pt2d(4, 4)}},
        {"three segments", {Pt2d(0, 0), Pt2d(4, 0), Pt2d(4, 4), Pt2d(1, 5)}},
    };
    const Pt2d next(-3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr->Run("PICK", 0);
        dm->DestoryAll();
        mgr->Run("DRAWLINE", 0);
        for (const Pt2d& p : c.clicks)
            Click(p);
        CEntity* curve = TopLevel().front();
        // Taken out behind the command's back (as the object list could).
        dm->BeginUndo("delete");
        curve->UD_Delete();
        dm->EndUndo();
        Click(next);
        ASSERT_EQ(TopLevel().size(), 1u);
        ExpectPoints(TopLevel().front(), {c.clicks.back(), next});
        undo->Undo(2);
        ASSERT_EQ(TopLevel().size(), 1u);
        // The deleted curve comes back unchanged.
        ExpectPoints(TopLevel().front(), c.clicks);
    }
}

TEST_F(DrawViewTest, RightClickMenuFinishesOrAsksForACoordinate)
{
    mgr->Run("DRAWLINE", 0);
    Click(Pt2d(1, 1));
    auto* cmd = dynamic_cast<CCmdDrawLine*>(mgr->GetCmd("DRAWLINE"));
    ASSERT_TRUE(cmd);
    const auto choose = [&](int id) {
        EXPECT_EQ(mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(1, 1))), 1);
        QMenu* menu = cmd->GetPopupMenu();
        ASSERT_TRUE(menu);
        QStringList texts;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->data().toInt() == id)
                chosen = action;
        }
        EXPECT_EQ(texts, QStringList({"&Finish", "&Input coordinate"}));
        ASSERT_TRUE(chosen);
        chosen->trigger();
        menu->close();
        QCoreApplication::processEvents();
    };

    // Typed: a bad text brings the box back as typed, with a note; then a relative point.
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        EXPECT_EQ(d.GetWindowText(), "Input Coordinate");
        EXPECT_EQ(d.GetDlgItemText(CDlgInputText::IDC_VALUE), "");
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "3;4");
        d.PressButton(IDOK);
    });
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgInputText::IDC_VALUE), "3;4");
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgInputText::IDC_NOTE));
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "@3,4");
        d.PressButton(IDOK);
    });
    choose(CCmdDrawLine::ID_MENU_COOR);
    ASSERT_EQ(TopLevel().size(), 1u);
    ExpectPoints(TopLevel().front(), {Pt2d(1, 1), Pt2d(4, 5)});
    EXPECT_TRUE(BoxTexts().isEmpty());

    // Cancel changes nothing.
    ExpectModal<CDlgInputText>([](CDlgInputText& d) { d.PressButton(IDCANCEL); });
    choose(CCmdDrawLine::ID_MENU_COOR);
    ExpectPoints(TopLevel().front(), {Pt2d(1, 1), Pt2d(4, 5)});
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWLINE");

    choose(CCmdDrawLine::ID_MENU_FINISH);
    EXPECT_NE(mgr->GetCurCmdName(), "DRAWLINE");
    ExpectPoints(TopLevel().front(), {Pt2d(1, 1), Pt2d(4, 5)});

    // One point and Finish leave nothing behind.
    mgr->Run("DRAWLINE", 0);
    Click(Pt2d(8, 8));
    choose(CCmdDrawLine::ID_MENU_FINISH);
    EXPECT_EQ(TopLevel().size(), 1u);
    // A new line starts afresh after Finish.
    mgr->Run("DRAWLINE", 0);
    Click(Pt2d(9, 9));
    Click(Pt2d(9, 12));
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(DrawViewTest, TypedPointsEachFormAndTheFirstIsRelativeToTheLastLine)
{
    auto* cmd = dynamic_cast<CCmdDrawLine*>(mgr->GetCmd("DRAWLINE"));
    ASSERT_TRUE(cmd);
    const auto type = [&](const char* text) {
        ExpectModal<CDlgInputText>([text](CDlgInputText& d) {
            d.SetDlgItemText(CDlgInputText::IDC_VALUE, text);
            d.PressButton(IDOK);
        });
        mgr->Run("DRAWLINE", CCmdDrawLine::SUB_INPUT);
    };
    mgr->Run("DRAWLINE", 0);
    type("10,20");
    type("@5,0");
    type("5<90");
    ASSERT_EQ(TopLevel().size(), 1u);
    ExpectPoints(TopLevel().front(), {Pt2d(10, 20), Pt2d(15, 20), Pt2d(15, 25)});

    // Typed points are not snapped.
    cfg.m_bSnapGrid = 1;
    type("@0.3,0");
    ExpectPoints(TopLevel().front(), {Pt2d(10, 20), Pt2d(15, 20), Pt2d(15, 25), Pt2d(15.3, 25)});

    // A new polyline's first typed point is taken from the last point of the previous one.
    mgr->Run("DRAWLINE", CCmdDrawLine::SUB_FINISH);
    mgr->Run("DRAWLINE", 0);
    type("@1,1");
    type("@1,0");
    ASSERT_EQ(TopLevel().size(), 2u);
    ExpectPoints(TopLevel().back(), {Pt2d(16.3, 26), Pt2d(17.3, 26)});
}

TEST_F(DrawViewTest, LineClicksSnapAndTheRunUnpicks)
{
    cfg.m_bSnapObject = 1;
    auto* rect = AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(6, 4)));
    mgr->Run("DRAWLINE", 0);
    EXPECT_FALSE(rect->IsPicked());
    EXPECT_EQ(dm->GetPickCount(), 0);
    // 0.1 a pixel: within 10 pixels of the corners.
    mgr->OnMouseMove(0, Dev(Pt2d(6.4, 4.3)));
    auto* cmd = dynamic_cast<CCmdDrawLine*>(mgr->GetCurCmd());
    ASSERT_TRUE(cmd);
    EXPECT_NE(cmd->GetSnapParam().m_nKind, 0) << "the marker shows before the first click";
    Click(Pt2d(6.4, 4.3));
    Click(Pt2d(-0.5, 0.2));
    ExpectPoints(TopLevel().back(), {Pt2d(6, 4), Pt2d(0, 0)});
}
