#include "tests/commands/EditViewTest.h"

#include "commands/CmdTrim.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Gometa.h"

namespace {

class TrimTest : public EditViewTest
{
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        cmd = dynamic_cast<CCmdTrim*>(mgr->GetCmd(QStringLiteral("TRIM")));
        ASSERT_TRUE(cmd);
    }
    // The kept piece's ends, or false when there is none.
    bool PieceEnds(Pt2d& a, Pt2d& b) const
    {
        if (!cmd->GetPiece())
            return false;
        a = cmd->GetPiece()->GetStart();
        b = cmd->GetPiece()->GetTail()->GetEnd();
        return true;
    }
    static void ExpectPt(const Pt2d& got, const Pt2d& want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
    }
    // The straight curves of the document from start to end, in document order.
    std::vector<std::pair<Pt2d, Pt2d>> Curves() const
    {
        std::vector<std::pair<Pt2d, Pt2d>> out;
        for (CEntity* e : TopLevel())
            out.emplace_back(e->GetSectChain()->GetStart(), e->GetSectChain()->GetEnd());
        return out;
    }

    CCmdTrim* cmd = nullptr;
};

} // namespace

TEST_F(TrimTest, ALineCrossedTwiceLosesThePieceUnderThePointer)
{
    struct Case { const char* name; Pt2d hover; Pt2d from, to; std::vector<std::pair<Pt2d, Pt2d>> kept; };
    const Case cases[] = {
        {"between the crossings", Pt2d(5, 0), Pt2d(3, 0), Pt2d(7, 0),
         {{Pt2d(7, 0), Pt2d(10, 0)}, {Pt2d(0, 0), Pt2d(3, 0)}}},
        {"before the first crossing", Pt2d(1, 0), Pt2d(0, 0), Pt2d(3, 0), {{Pt2d(3, 0), Pt2d(10, 0)}}},
        {"after the last crossing", Pt2d(9, 0), Pt2d(7, 0), Pt2d(10, 0), {{Pt2d(0, 0), Pt2d(7, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* line = Line("L", Pt2d(0, 0), Pt2d(10, 0), 4);
        Line("a", Pt2d(3, -2), Pt2d(3, 2));
        Line("b", Pt2d(7, -2), Pt2d(7, 2));
        ASSERT_EQ(mgr->Run("TRIM", 0), 1);
        Move(c.hover);
        Pt2d a, b;
        ASSERT_TRUE(PieceEnds(a, b));
        ExpectPt(a, c.from);
        ExpectPt(b, c.to);
        const Shot before = Take();
        Click(c.hover);
        EXPECT_EQ(mgr->GetCurCmdName(), "TRIM");
        const auto curves = Curves();
        ASSERT_EQ(curves.size(), c.kept.size() + 2);
        for (size_t i = 0; i < c.kept.size(); ++i) {
            ExpectPt(curves[i].first, c.kept[i].first);
            ExpectPt(curves[i].second, c.kept[i].second);
            EXPECT_EQ(TopLevel()[i]->GetPen(), 4);
            EXPECT_EQ(TopLevel()[i]->GetType(), ENT_CURVE);
        }
        EXPECT_FALSE(cmd->GetPiece());
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_TRUE(Take().tree == before.tree);
        EXPECT_EQ(TopLevel().front(), line);
        mgr->OnRButtonDown(0, Dev(Pt2d(0, 0)));
        EXPECT_NE(mgr->GetCurCmdName(), "TRIM");
    }
}

TEST_F(TrimTest, AClosedCurveIsCutAtItsStartToo)
{
    // A circle starting at (5, 0), crossed at (4, 3) and (-4, 3).
    auto* circle = new CEntCurve2d;
    circle->m_chain.AddSectToTail(new CSectCircle2d(Pt2d(0, 0), 5));
    circle->m_chain.SetCloseFlag(1);
    circle->m_chain.UpdateBox();
    Add(circle);
    Line("l", Pt2d(-8, 3), Pt2d(8, 3));
    mgr->Run("TRIM", 0);
    struct Case { const char* name; double angle; Pt2d from, to; bool hasA, hasB; };
    const Case cases[] = {
        {"from the start to the nearer crossing", 20, Pt2d(5, 0), Pt2d(4, 3), false, true},
        {"from the last crossing to the start", -30, Pt2d(-4, 3), Pt2d(5, 0), true, false},
        {"between the crossings", 90, Pt2d(4, 3), Pt2d(-4, 3), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double r = c.angle * GM_DEG_TO_RAD;
        Move(Pt2d(5 * std::cos(r), 5 * std::sin(r)));
        Pt2d a, b;
        ASSERT_TRUE(PieceEnds(a, b));
        EXPECT_NEAR(a.Distance(c.from), 0.0, 1e-9);
        EXPECT_NEAR(b.Distance(c.to), 0.0, 1e-9);
        EXPECT_EQ(cmd->GetPointA() != nullptr, c.hasA);
        EXPECT_EQ(cmd->GetPointB() != nullptr, c.hasB);
    }
}

TEST_F(TrimTest, AnUncrossedShapeGoesWholeAndGroupsNeitherCutNorAreCut)
{
    CEntity* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    auto* g = new CEntGroup;
    (new CEntCurve2d(Pt2d(2, -1), Pt2d(2, 3)))->InsertToChildTail(g);
    g->UpdateBox(UPDATEBOX_TREE);
    Add(g);
    mgr->Run("TRIM", 0);
    Move(Pt2d(2, 2.5));
    EXPECT_FALSE(cmd->GetPiece()) << "a curve inside a group is not hovered";
    Move(Pt2d(3, 0));
    ASSERT_TRUE(cmd->GetPiece());
    EXPECT_FALSE(cmd->GetPointA());
    EXPECT_FALSE(cmd->GetPointB());
    Click(Pt2d(3, 0));
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{g});
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel().front(), rect);
}

TEST_F(TrimTest, MovingOffTheCurveForgetsThePieceAndAClickThenDoesNothing)
{
    Line("L", Pt2d(0, 0), Pt2d(10, 0));
    mgr->Run("TRIM", 0);
    Move(Pt2d(5, 0));
    ASSERT_TRUE(cmd->GetPiece());
    Move(Pt2d(5, 5));
    EXPECT_FALSE(cmd->GetPiece());
    const int steps = undo->GetCurrUndoTimes();
    Click(Pt2d(5, 5));
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
}

TEST_F(TrimTest, APieceShowsThePieceCursorAndACutTheCutCursor)
{
    const auto picture = [](const QCursor& c) { return c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage piece = picture(CDrawCmd::GetCommandCursor(CDrawCmd::CURSOR_TRIM_PIECE));
    const QImage cut = picture(CDrawCmd::GetCommandCursor(CDrawCmd::CURSOR_TRIM_CUT));
    ASSERT_FALSE(piece.isNull());
    ASSERT_FALSE(cut.isNull());
    EXPECT_NE(piece, cut);
    QWidget* wnd = mgr->GetParantWnd();
    Line("L", Pt2d(0, 0), Pt2d(10, 0));
    Line("a", Pt2d(5, -2), Pt2d(5, 2));
    mgr->Run("TRIM", 0);
    Move(Pt2d(2, 0));
    ASSERT_TRUE(cmd->GetPiece());
    EXPECT_EQ(wnd->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(picture(wnd->cursor()), piece);
    EXPECT_EQ(wnd->cursor().hotSpot(), QPoint(8, 8));
    Click(Pt2d(2, 0));
    EXPECT_EQ(picture(wnd->cursor()), cut);
    Move(Pt2d(2, 5));
    EXPECT_FALSE(wnd->testAttribute(Qt::WA_SetCursor)) << "off a piece the view's own cursor";
}

TEST_F(TrimTest, TheKeptCrossingsFollowAChangeOfTheDocument)
{
    Line("L", Pt2d(0, 0), Pt2d(10, 0));
    Line("a", Pt2d(3, -2), Pt2d(3, 2));
    mgr->Run("TRIM", 0);
    Move(Pt2d(6, 0));
    Pt2d a, b;
    ASSERT_TRUE(PieceEnds(a, b));
    ExpectPt(b, Pt2d(10, 0));
    Line("b", Pt2d(8, -2), Pt2d(8, 2));
    Move(Pt2d(6.1, 0));
    ASSERT_TRUE(PieceEnds(a, b));
    ExpectPt(b, Pt2d(8, 0));
}

TEST_F(TrimTest, NoCutWhenAKeptPartCannotBeBuilt)
{
    CEntity* line = Line("L", Pt2d(0, 0), Pt2d(10, 0));
    Line("a", Pt2d(3, -2), Pt2d(3, 2));
    Line("b", Pt2d(7, -2), Pt2d(7, 2));
    mgr->Run("TRIM", 0);
    Move(Pt2d(5, 0));
    ASSERT_TRUE(cmd->GetPointA());
    // The curve's sections are replaced behind the command's back: the kept crossings no
    // longer name places on it.
    CSectChain* chain = line->GetSectChain();
    auto* other = new CSectLine2d(Pt2d(0, 0), Pt2d(10, 0));
    chain->DestroyAll();
    chain->AddSectToTail(other);
    const int steps = undo->GetCurrUndoTimes();
    EXPECT_FALSE(cmd->CutPiece());
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(TopLevel().front(), line);
}
