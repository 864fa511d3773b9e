#include "tests/commands/EditViewTest.h"
#include "tests/support/FilledSquare.h"

#include "commands/CmdResort.h"
#include "commands/NavResortDlg.h"
#include "commands/ResortList.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/EntOutput.h"

#include <QWidget>

namespace {

// Keys of the list from head to tail, and the same read backwards from the tail.
std::string Keys(const CResortList& l)
{
    std::string fwd, back;
    int n = 0;
    for (CResortNode* x = l.GetHead(); x; x = x->m_pNext, ++n)
        fwd += std::to_string(int(x->m_dKey)) + char('a' + x->m_nIndex);
    for (CResortNode* x = l.GetTail(); x; x = x->m_pPrev)
        back = std::to_string(int(x->m_dKey)) + char('a' + x->m_nIndex) + back;
    EXPECT_EQ(fwd, back) << "links agree both ways";
    EXPECT_EQ(n, l.GetCount());
    return fwd;
}

CResortNode* Node(double key, int index)
{
    auto* n = new CResortNode;
    n->m_dKey = key;
    n->m_nIndex = index;
    return n;
}

class ResortTest : public EditViewTest
{
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        host = std::make_unique<QWidget>();
        panel = new CNavResortDlg;
        ASSERT_TRUE(panel->Create(host.get(), CNavResortDlg::IDD, 0, 40117));
        mgr->CmdAttachNavWindow(QStringLiteral("RESORT"), panel);
    }
    void TearDown() override
    {
        host.reset();
        EditViewTest::TearDown();
    }
    // A small circle named by a letter whose outline starts at p.
    CEntity* At(const char* name, const Pt2d& p)
    {
        auto* e = new CEntCurve2d(p, p + Pt2d(0.5, 0.5));
        e->SetName(name);
        return Add(e);
    }
    std::string PickNames() const
    {
        std::string s;
        for (CEntity* e : dm->GetPickList())
            s += e->GetName().toStdString();
        return s;
    }
    // Presses a panel button as the operator does, after the update pass.
    void Press(int id)
    {
        panel->UpdateDialogControls();
        ASSERT_TRUE(panel->PressButton(id));
    }

    std::unique_ptr<QWidget> host;
    CNavResortDlg* panel = nullptr;
};

} // namespace

TEST(ResortList, InsertsAfterEqualKeysSortsStablyReversesAndRemoves)
{
    CResortList l;
    EXPECT_EQ(l.InsertSorted(nullptr), 0);
    l.InsertSorted(Node(2, 0));
    l.InsertSorted(Node(1, 1));
    l.InsertSorted(Node(2, 2));
    l.InsertSorted(Node(3, 3));
    l.InsertSorted(Node(1, 4));
    EXPECT_EQ(Keys(l), "1b1e2a2c3d");
    l.Reverse();
    EXPECT_EQ(Keys(l), "3d2c2a1e1b");
    l.Sort();
    // Stable: equal keys keep the order they had before the sort.
    EXPECT_EQ(Keys(l), "1e1b2c2a3d");
    CResortNode* head = l.GetHead();
    CResortNode* tail = l.GetTail();
    l.Remove(head);
    l.Remove(tail);
    EXPECT_EQ(Keys(l), "1b2c2a");
    l.InsertAfter(head, nullptr);
    l.InsertAfter(tail, l.GetTail());
    EXPECT_EQ(Keys(l), "1e1b2c2a3d");
    l.RemoveAll();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetHead(), nullptr);
}

TEST_F(ResortTest, SortsAGridIntoASnakeByRowsOrColumnsAndReverse)
{
    struct Case { const char* name; int code; int reverse; const char* want; };
    // The grid, picked in any order:   g h i   (y 20)
    //                                  d e f   (y 10)
    //                                  a b c   (y 0)
    const Case cases[] = {
        {"rows", CNavResortDlg::CODE_BYROW, 0, "abcfedghi"},
        {"rows reversed", CNavResortDlg::CODE_BYROW, 1, "ihgdefcba"},
        {"columns", CNavResortDlg::CODE_BYCOLUMN, 0, "adgheb cfi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* first = Line("x", Pt2d(50, 50), Pt2d(51, 51));
        std::vector<CEntity*> grid;
        const char* names = "ebihcgafd";
        for (const char* n = names; *n; ++n) {
            const int k = *n - 'a';
            grid.push_back(At(std::string(1, *n).c_str(), Pt2d(10.0 * (k % 3), 10.0 * (k / 3))));
        }
        CEntity* last = Line("z", Pt2d(50, 50), Pt2d(51, 51));
        PickOnly(grid);
        ASSERT_EQ(mgr->Run("RESORT", 0), 1);
        panel->SetCheck(CNavResortDlg::IDC_REVERSE, c.reverse);
        const Shot before = Take();
        Press(c.code == CNavResortDlg::CODE_BYROW ? CNavResortDlg::IDC_BYROW : CNavResortDlg::IDC_BYCOLUMN);
        std::string want = c.want;
        want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
        EXPECT_EQ(PickNames(), want);
        EXPECT_EQ(Names(dm), "x" + want + "z");
        EXPECT_EQ(TopLevel().front(), first);
        EXPECT_EQ(TopLevel().back(), last);
        EXPECT_EQ(mgr->GetCurCmdName(), "RESORT") << "it stays for the next sort";
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_TRUE(Take().tree == before.tree);
        mgr->OnRButtonDown(0, Dev(Pt2d(0, 0)));
        EXPECT_NE(mgr->GetCurCmdName(), "RESORT");
    }
}

TEST_F(ResortTest, BandsAndAnchors)
{
    struct Case
    {
        const char* name;
        std::function<void()> add;     // adds the entities; the picks are those named in upper case
        const char* pickOrder;
        const char* wantDoc;
    };
    const Case cases[] = {
        // Band coordinates within 0.0001: one band, by the key alone, equal keys in pick order.
        {"flat band", [this] { At("A", Pt2d(5, 0)); At("B", Pt2d(1, 0.00005)); At("C", Pt2d(1, 0)); },
         "ABC", "BCA"},
        // Two picks: two bands, the lower one first.
        {"two picks", [this] { At("A", Pt2d(0, 10)); At("B", Pt2d(9, 0)); }, "AB", "BA"},
        {"control entities start at the origin",
         [this] {
             At("A", Pt2d(3, 1));
             Add(Named(new CEntTimer, "T"));
             Add(Named(new CEntOutput, "O"));
         },
         "ATO", "TOA"},
        // The first pick's neighbour before it is picked: the picks go behind the entity before both.
        {"picked anchor",
         [this] { At("x", Pt2d(0, 0)); At("B", Pt2d(1, 1)); At("A", Pt2d(9, 9)); At("C", Pt2d(5, 5)); }, "ABC",
         "xBCA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        c.add();
        std::vector<CEntity*> picks;
        for (const char* n = c.pickOrder; *n; ++n)
            for (CEntity* e : TopLevel())
                if (e->GetName() == QString(QChar(*n)))
                    picks.push_back(e);
        PickOnly(picks);
        mgr->Run("RESORT", 0);
        const int steps = undo->GetCurrUndoTimes();
        Press(CNavResortDlg::IDC_BYROW);
        EXPECT_EQ(Names(dm), c.wantDoc);
        EXPECT_TRUE(EachOnce());
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        mgr->OnRButtonDown(0, Dev(Pt2d(0, 0)));
    }
}

TEST_F(ResortTest, TheOrderPathIsDrawnInXorOverTheDrawing)
{
    CEntity* a = At("a", Pt2d(-30, 0));
    CEntity* b = At("b", Pt2d(30, 0));
    // Lines across the path in a pen of their own: where the path crosses them it shows their
    // colour XOR the path's, as over the background.
    for (int x = -20; x <= 20; x += 2)
        Line("|", Pt2d(x + 0.3, -4), Pt2d(x + 0.3, 4), 3);
    PickOnly({a, b});
    ASSERT_EQ(mgr->Run("RESORT", 0), 1);
    mgr->Draw(dc, 1);   // a full repaint: the document, then the path over it
    const QImage* shown = dc->GetBuffer(1);
    const QImage* doc = dc->GetBuffer(2);
    const QRgb xorPen = gf_GetXORColor(7) & 0xffffff;
    const QRgb linePen = dm->GetPenBox()->GetColor(3) & 0xffffff;
    int changed = 0, overLines = 0;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x) {
            const QRgb s = shown->pixel(x, y) & 0xffffff, d = doc->pixel(x, y) & 0xffffff;
            if (s == d)
                continue;
            ++changed;
            overLines += d == linePen;
            ASSERT_EQ(s ^ d, xorPen) << x << "," << y;
        }
    EXPECT_GT(changed, 0);
    EXPECT_GT(overLines, 0) << "the path crosses the lines";
}

TEST_F(ResortTest, ReverseCountsOnlyWhenAButtonIsPressed)
{
    CEntity* a = At("a", Pt2d(0, 0));
    CEntity* b = At("b", Pt2d(10, 0));
    PickOnly({b, a});
    mgr->Run("RESORT", 0);
    panel->SetCheck(CNavResortDlg::IDC_REVERSE, 1);
    EXPECT_EQ(panel->m_bReverseOrder, 0);
    Press(CNavResortDlg::IDC_BYCOLUMN);
    EXPECT_EQ(panel->m_bReverseOrder, 1);
    EXPECT_EQ(PickNames(), "ba");
}

TEST_F(ResortTest, PicksOfDifferentParentsAreNotMoved)
{
    CEntity* a = At("a", Pt2d(5, 5));
    auto* g = new CEntGroup(QStringLiteral("G"));
    (new CEntCurve2d(Pt2d(0, 0), Pt2d(1, 1)))->InsertToChildTail(g);
    g->UpdateBox(UPDATEBOX_TREE);
    Add(g);
    PickOnly({a, g->GetChildHead()});
    mgr->Run("RESORT", 0);
    const int steps = undo->GetCurrUndoTimes();
    Press(CNavResortDlg::IDC_BYROW);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(Names(dm), "aG");
}

TEST(ResortPath, ArrowsPointAlongTheOrderAndSkipCoincidingPoints)
{
    std::vector<std::vector<Pt2d>> arrows;
    CCmdResort::GetOrderPath({Pt2d(0, 0), Pt2d(10, 0), Pt2d(10, 0), Pt2d(10, 10)}, 1.0, arrows);
    ASSERT_EQ(arrows.size(), 2u);
    // The tip at the middle, both sides behind it.
    EXPECT_NEAR(arrows[0][1].x, 5.0, 1e-12);
    EXPECT_LT(arrows[0][0].x, 5.0);
    EXPECT_LT(arrows[0][2].x, 5.0);
    EXPECT_NEAR(arrows[1][1].y, 5.0, 1e-12);
    EXPECT_LT(arrows[1][0].y, 5.0);
}

TEST(ResortStart, ASpiralStartsWhereItsRingStartsAndWithoutRingHasNoStart)
{
    std::unique_ptr<CEntSpiralHatchGroup> spiral(SpiralSquare());
    const CEntity* ring = spiral->GetFillEntity();
    ASSERT_TRUE(ring);
    const Pt2d ringStart = ring->GetChildHead()->GetSectChain()->GetStart();
    Pt2d p(-1, -1);
    ASSERT_TRUE(CCmdResort::GetEntityStartPoint(spiral.get(), p));
    EXPECT_EQ(p, ringStart);
    EXPECT_NE(p, Pt2d(0, 0)) << "not the outline's start";

    // Without a fill the point is left as it was.
    CEntSpiralHatchGroup bare;
    SquareOutline("")->InsertToChildTail(&bare);
    p = Pt2d(7, 7);
    EXPECT_FALSE(CCmdResort::GetEntityStartPoint(&bare, p));
    EXPECT_EQ(p, Pt2d(7, 7));
}
