#include "tests/commands/DrawViewTest.h"

#include "commands/CmdCurveEdit.h"
#include "commands/DlgBreakCross.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/gometa/SectBezier2d.h"
#include "tests/support/UiScripts.h"

#include <vector>
#include <QGroupBox>

namespace {

struct Seg
{
    Pt2d a, b;
    int pen = 0;
};

CEntCurve2d* Line(const Seg& s)
{
    auto* c = new CEntCurve2d(s.a, s.b);
    c->SetPen(s.pen);
    return c;
}

::testing::AssertionResult Near(const Pt2d& got, const Pt2d& want)
{
    if (got.Distance(want) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

class CurveEditTest : public DrawViewTest
{
protected:
    // Runs auto connect with the tolerance typed as text (null: Cancel).
    void Connect(const char* tol)
    {
        ExpectModal<CDlgInputText>([tol](CDlgInputText& d) {
            EXPECT_EQ(d.windowTitle(), "Auto connect error");
            if (tol) {
                d.SetDlgItemText(CDlgInputText::IDC_VALUE, tol);
                d.PressButton(IDOK);
            } else {
                d.PressButton(IDCANCEL);
            }
        });
        ASSERT_TRUE(mgr->IsEnable("CURVEEDIT", 0));
        mgr->Run("CURVEEDIT", 0);
        EXPECT_NE(mgr->GetCurCmdName(), "CURVEEDIT");
    }
    void Break(const char* len)
    {
        ExpectModal<CDlgBreakCross>([len](CDlgBreakCross& d) {
            if (len) {
                d.SetDlgItemText(CDlgBreakCross::IDC_CROSSLEN, len);
                d.PressButton(IDOK);
            } else {
                d.PressButton(IDCANCEL);
            }
        });
        ASSERT_TRUE(mgr->IsEnable("CURVEEDIT", 1));
        mgr->Run("CURVEEDIT", 1);
    }
    CCmdCurveEdit* Cmd() const { return dynamic_cast<CCmdCurveEdit*>(mgr->GetCmd("CURVEEDIT")); }
    std::vector<CEntity*> Curves() const
    {
        std::vector<CEntity*> out;
        for (CEntity* e : TopLevel())
            if (e->GetType() == ENT_CURVE)
                out.push_back(e);
        return out;
    }
    static Pt2d Start(const CEntity* e) { return e->GetSectChain()->GetStart(); }
    static Pt2d End(const CEntity* e) { return e->GetSectChain()->GetEnd(); }
};

// ---------------------------------------------------------------- auto connect

TEST_F(CurveEditTest, TheBreakDialogFramesItsPictureAndField)
{
    CDlgBreakCross d(nullptr);
    auto* frame = d.GetDlgItem<QWidget>(CDlgBreakCross::IDC_CROSSLEN)->parentWidget();
    ASSERT_TRUE(qobject_cast<QGroupBox*>(frame));
    for (int id : {CDlgBreakCross::IDC_PICTURE, CDlgBreakCross::IDC_LABEL, CDlgBreakCross::IDC_UNIT})
        EXPECT_EQ(d.GetDlgItem<QWidget>(id)->parentWidget(), frame) << id;
    EXPECT_NE(d.GetDlgItem<QWidget>(IDOK)->parentWidget(), frame) << "the buttons stand outside";
}

TEST_F(CurveEditTest, AutoConnectJoinsNearEndsOfOnePenAsOneStep)
{
    struct Case
    {
        const char* name;
        std::vector<Seg> segs;   // picked in this order
        const char* tol;
        // the curves left, each by start and end
        std::vector<std::pair<Pt2d, Pt2d>> want;
    };
    const Case cases[] = {
        {"ends 0.005 apart join at the default", {{{0, 0}, {10, 0}}, {{10.005, 0}, {20, 0}}}, "0.010", {{{0, 0}, {20, 0}}}},
        {"never across pens", {{{0, 0}, {10, 0}, 1}, {{10.005, 0}, {20, 0}, 2}}, "0.010",
         {{{0, 0}, {10, 0}}, {{10.005, 0}, {20, 0}}}},
        {"grown ends join again", {{{0, 0}, {1, 0}}, {{2.005, 0}, {3, 0}}, {{1.005, 0}, {2, 0}}}, "0.01", {{{0, 0}, {3, 0}}}},
        {"a far curve joins others later", {{{0, 0}, {1, 0}}, {{5, 0}, {6, 0}}, {{6.005, 0}, {7, 0}}}, "0.01",
         {{{0, 0}, {1, 0}}, {{5, 0}, {7, 0}}}},
        // Equal distances: start-start before start-end before end-start before end-end.
        {"start-start over start-end", {{{0, 0}, {10, 0}}, {{-0.003, 0.004}, {-0.003, -0.004}}}, "0.01",
         {{{10, 0}, {-0.003, -0.004}}}},
        {"start-end over end-start", {{{0, 0}, {10, 0}}, {{10.005, 0}, {-0.005, 0}}}, "0.01", {{{10.005, 0}, {10, 0}}}},
        {"end-start over end-end", {{{0, 0}, {10, 0}}, {{10.003, 0.004}, {10.003, -0.004}}}, "0.01",
         {{{0, 0}, {10.003, -0.004}}}},
        {"start-start over end-end", {{{0, 0}, {10, 0}}, {{0, 0.005}, {10, 0.005}}}, "0.01", {{{10, 0}, {10, 0.005}}}},
        {"end-end appends reversed", {{{0, 0}, {10, 0}}, {{20, 0}, {10.005, 0}}}, "0.01", {{{0, 0}, {20, 0}}}},
        {"0 becomes the 0.0001 floor", {{{0, 0}, {1, 0}}, {{1.00005, 0}, {2, 0}}, {{2.0005, 0}, {3, 0}}}, "0",
         {{{0, 0}, {2, 0}}, {{2.0005, 0}, {3, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        for (const Seg& s : c.segs)
            AddPicked(Line(s));
        const int steps = undo->GetCurrUndoTimes();
        Connect(c.tol);
        const auto curves = Curves();
        ASSERT_EQ(curves.size(), c.want.size());
        for (size_t k = 0; k < curves.size(); ++k) {
            EXPECT_TRUE(Near(Start(curves[k]), c.want[k].first)) << k;
            EXPECT_TRUE(Near(End(curves[k]), c.want[k].second)) << k;
            EXPECT_TRUE(curves[k]->IsPicked());
        }
        EXPECT_EQ(dm->GetPickCount(), int(curves.size()));
        const bool joined = curves.size() < c.segs.size();
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + (joined ? 1 : 0)) << "a join records one step, none records none";
        if (joined) {
            EXPECT_EQ(undo->GetLastUndoName(), "Auto connect");
            undo->Undo(1);
            EXPECT_EQ(Curves().size(), c.segs.size());
            EXPECT_TRUE(Near(Start(Curves()[0]), c.segs[0].a));
            EXPECT_TRUE(Near(End(Curves()[0]), c.segs[0].b));
        }
    }
    EXPECT_DOUBLE_EQ(Cmd()->GetJoinTol(), 0.0001);
}

TEST_F(CurveEditTest, AutoConnectInsideAGroupJoinsLaterSiblingsAndNestedCombines)
{
    auto* group = new CEntGroup;
    Line({{0, 0}, {1, 0}})->InsertToChildTail(group);
    Line({{5, 5}, {6, 5}, 3})->InsertToChildTail(group);   // another pen: never joined
    Line({{1.005, 0}, {2, 0}})->InsertToChildTail(group);
    auto* combine = new CEntCombine;
    Line({{0, 9}, {1, 9}})->InsertToChildTail(combine);
    Line({{1.005, 9}, {2, 9}})->InsertToChildTail(combine);
    combine->InsertToChildTail(group);
    // Joins stay within one parent: this sibling of the group is not picked.
    Add(Line({{2.005, 0}, {3, 0}}));
    AddPicked(group);
    Connect("0.01");
    ASSERT_EQ(group->GetChildCnt(), 3);
    EXPECT_TRUE(Near(End(group->GetChildHead()), Pt2d(2, 0)));
    ASSERT_EQ(combine->GetChildCnt(), 1);
    EXPECT_TRUE(Near(End(combine->GetChildHead()), Pt2d(2, 9)));
    EXPECT_TRUE(group->IsPicked());
    EXPECT_EQ(TopLevel().size(), 2u);
    undo->Undo(1);
    EXPECT_EQ(group->GetChildCnt(), 4);
    EXPECT_EQ(combine->GetChildCnt(), 2);
}

TEST_F(CurveEditTest, CancelledAutoConnectChangesNothing)
{
    AddPicked(Line({{0, 0}, {1, 0}}));
    AddPicked(Line({{1.005, 0}, {2, 0}}));
    const int steps = undo->GetCurrUndoTimes();
    Connect(nullptr);
    EXPECT_EQ(Curves().size(), 2u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(dm->GetPickCount(), 2);
    EXPECT_DOUBLE_EQ(Cmd()->GetJoinTol(), 0.01);
}

// ---------------------------------------------------------------- break at cross points

// Every piece is a curve of the pen; the lengths add up to the whole less one cross length per cut.
void ExpectPieces(const std::vector<CEntity*>& pieces, int pen, double whole, int cuts, double crossLen)
{
    double total = 0;
    for (CEntity* e : pieces) {
        EXPECT_EQ(e->GetType(), ENT_CURVE);
        EXPECT_EQ(e->GetPen(), pen);
        total += e->GetSectChain()->GetLength();
    }
    EXPECT_NEAR(total, whole - cuts * crossLen, 1e-6);
}

TEST_F(CurveEditTest, BreakCutsOnlyTheFirstPickedOfTwoCrossingLinesCentredOnTheCrossing)
{
    AddPicked(Line({{0, 0}, {10, 0}, 2}));
    CEntity* other = AddPicked(Line({{5, -5}, {5, 5}}));
    Break("0.02");
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 3u);
    EXPECT_TRUE(Near(Start(ents[0]), Pt2d(0, 0)));
    EXPECT_TRUE(Near(End(ents[0]), Pt2d(4.99, 0)));
    EXPECT_TRUE(Near(Start(ents[1]), Pt2d(5.01, 0)));
    EXPECT_TRUE(Near(End(ents[1]), Pt2d(10, 0)));
    ExpectPieces({ents[0], ents[1]}, 2, 10, 1, 0.02);
    EXPECT_EQ(ents[2], other);
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(undo->GetLastUndoName(), "Break cross point");
    undo->Undo(1);
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(CurveEditTest, BreakCutsClosedShapesAndSelfCrossingsOnce)
{
    struct Case
    {
        const char* name;
        std::vector<CEntity*> (*make)();
        size_t pieces;     // curves in the first pick's place
        int cuts;          // -1: a piece vanished, the lengths do not add up
    };
    const Case cases[] = {
        {"rectangle crossed by a line", [] {
             auto* r = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10));
             r->SetPen(4);
             return std::vector<CEntity*>{r, Line({{5, -5}, {5, 15}})};
         }, 3, 2},
        {"polyline crossing itself", [] {
             const Pt2d pts[] = {{0, 0}, {10, 0}, {10, 5}, {5, -5}};
             auto* c = new CEntCurve2d(pts, 4);
             c->SetPen(4);
             return std::vector<CEntity*>{c};
         }, 2, 1},
        {"bezier crossing itself", [] {
             const Pt2d pts[] = {{0, 0}, {3, 0}, {7, 0}, {10, 0}, {14, 0}, {14, 8}, {6, -6}};
             auto* c = new CEntCurve2d;
             c->SetPen(4);
             c->GetSectChain()->AddSectToTail(new CSectBezier2d(7, pts));
             return std::vector<CEntity*>{c};
         }, 2, 1},
        {"a piece shorter than the gap vanishes", [] {
             auto* c = Line({{0, 0}, {10, 0}, 4});
             return std::vector<CEntity*>{c, Line({{5, -1}, {5, 1}}), Line({{5.01, -1}, {5.01, 1}})};
         }, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        const auto made = c.make();
        for (CEntity* e : made)
            AddPicked(e);
        const double whole = made[0]->GetSectChain()->GetLength();
        Break("0.02");
        auto ents = TopLevel();
        ASSERT_EQ(ents.size(), c.pieces + made.size() - 1);
        ents.resize(c.pieces);
        if (c.cuts >= 0)
            ExpectPieces(ents, 4, whole, c.cuts, 0.02);
        for (size_t k = 1; k < made.size(); ++k)
            EXPECT_EQ(TopLevel()[c.pieces + k - 1], made[k]) << "later picks stay whole";
    }
}

TEST_F(CurveEditTest, BreakLeavesEntitiesWithoutCurvesAndRefusesLengthsOutsideTheRange)
{
    CEntity* point = AddPicked(new CEntPoint2d(Pt2d(5, 0)));
    CEntity* timer = AddPicked(new CEntTimer);
    AddPicked(Line({{0, 0}, {10, 0}}));
    AddPicked(Line({{5, -5}, {5, 5}}));
    const int steps = undo->GetCurrUndoTimes();

    Break("0.001");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(TopLevel().size(), 4u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_DOUBLE_EQ(Cmd()->GetCrossLen(), 0.001) << "kept as the next default";
    EXPECT_EQ(dm->GetPickCount(), 4) << "a refused length changes nothing";

    Break(nullptr);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);

    // Half of 10 from each side of the cut at 5 leaves nothing of the line.
    Break("10");
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 3u);
    EXPECT_EQ(ents[0], point);
    EXPECT_EQ(ents[1], timer);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_DOUBLE_EQ(Cmd()->GetCrossLen(), 10);
}

TEST_F(CurveEditTest, BothOperationsNeedAPick)
{
    EXPECT_FALSE(mgr->IsEnable("CURVEEDIT", 0));
    AddPicked(Line({{0, 0}, {1, 0}}));
    EXPECT_TRUE(mgr->IsEnable("CURVEEDIT", 0));
    EXPECT_TRUE(mgr->IsEnable("CURVEEDIT", 1));
    EXPECT_FALSE(mgr->IsEnable("CURVEEDIT", 2));
}

} // namespace
