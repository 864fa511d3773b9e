#include "tests/commands/DrawViewTest.h"

#include "commands/CmdDrawBezier.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectLine2d.h"

#include <QImage>
#include <QMenu>
#include <QPainter>

#include <functional>

namespace {

std::vector<CBezier> Sections(const CEntity* e)
{
    std::vector<CBezier> out;
    const auto* c = dynamic_cast<const CEntCurve2d*>(e);
    for (const CSectObject* s = c ? c->m_chain.GetSectHead() : nullptr; s; s = s->GetNext()) {
        CBezier b;
        static_cast<const CSectBezier2d*>(s)->GetBezier(0, b);
        out.push_back(b);
    }
    return out;
}

void ExpectPt(const Pt2d& got, const Pt2d& want, const char* what)
{
    EXPECT_NEAR(got.Distance(want), 0.0, 1e-9) << what << ": (" << got.x << ", " << got.y << ") for (" << want.x
                                               << ", " << want.y << ")";
}

void ExpectBez(const CBezier& b, const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3)
{
    ExpectPt(b.P[0], p0, "P0");
    ExpectPt(b.P[1], p1, "P1");
    ExpectPt(b.P[2], p2, "P2");
    ExpectPt(b.P[3], p3, "P3");
}

Pt2d Mirror(const Pt2d& a, const Pt2d& n)
{
    return n * 2.0 - a;
}

// An open curve of single-segment Bezier sections through the points, handles a third along.
CEntCurve2d* BezierCurve(std::initializer_list<Pt2d> nodes)
{
    auto* c = new CEntCurve2d;
    const std::vector<Pt2d> n(nodes);
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        const Pt2d d = (n[i + 1] - n[i]) * (1.0 / 3.0);
        c->m_chain.AddSectToTail(new CSectBezier2d(n[i], n[i] + d + Pt2d(0, 0.5), n[i + 1] - d, n[i + 1]));
    }
    c->m_chain.UpdateBox();
    return c;
}

} // namespace

// The curve command at a zoom: 0.1 and 0.02 units a pixel. The points are on whole pixels at both.
class CurveTest : public DrawViewTest, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        DrawViewTest::SetUp();
        SetZoom(GetParam());
    }
    CCmdDrawBezier* Cmd() const { return static_cast<CCmdDrawBezier*>(mgr->GetCmd("DRAWBEZIER")); }
    void Start()
    {
        dm->BeginUndo("clear");
        for (CEntity* e : TopLevel())
            e->UD_Delete();
        dm->EndUndo();
        ASSERT_EQ(mgr->Run("DRAWBEZIER", 1), 1);
    }
    void Hover(const Pt2d& p, unsigned keys = 0) { mgr->OnMouseMove(keys, Dev(p)); }
    // A node with a drag: press at p, pull to handle, release there.
    void Pull(const Pt2d& p, const Pt2d& handle)
    {
        Hover(p);
        Drag(p, handle);
    }
    void Key(unsigned key) { mgr->OnKeyDown(key, 1, 0); }
    std::vector<CBezier> Drawn() const { return Sections(Cmd()->GetCurve()); }
    // A pixel in document units.
    double Px() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Zooms, CurveTest, ::testing::Values(0.1, 0.02));

TEST_P(CurveTest, NodesAndHandlesFromClicksAndDrags)
{
    const Pt2d a(0, 0), b(2, 0), c(2, 2), d(3, 1);
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"clicks give handles on their nodes, each section in the document at its release",
         [&] {
             Click(a);
             EXPECT_TRUE(TopLevel().empty());
             Click(b);
             ASSERT_EQ(TopLevel().size(), 1u);
             Click(c);
         },
         [&] {
             const auto s = Sections(TopLevel().front());
             ASSERT_EQ(s.size(), 2u);
             ExpectBez(s[0], a, a, b, b);
             ExpectBez(s[1], b, b, c, c);
             EXPECT_EQ(TopLevel().front()->GetPen(), 7);
             EXPECT_FALSE(TopLevel().front()->IsPicked());
         }},
        {"a drag at every node gives symmetric handles; the first handle is the raw release point",
         [&] {
             Pull(a, Pt2d(0, 1));
             Pull(b, Pt2d(2, 1));
             Pull(c, Pt2d(3, 2));
         },
         [&] {
             const auto s = Drawn();
             ASSERT_EQ(s.size(), 2u);
             ExpectBez(s[0], a, Pt2d(0, 1), Pt2d(2, -1), b);
             ExpectBez(s[1], b, Pt2d(2, 1), Pt2d(1, 2), c);
             ExpectPt(Cmd()->GetPending().P[0], c, "next start");
             ExpectPt(Cmd()->GetPending().P[1], Pt2d(3, 2), "next handle");
         }},
        {"clicking the start node of one section closes the curve and starts afresh",
         [&] {
             Click(a);
             Click(b);
             Click(a);
         },
         [&] {
             ASSERT_EQ(TopLevel().size(), 1u);
             auto* curve = static_cast<CEntCurve2d*>(TopLevel().front());
             EXPECT_TRUE(curve->m_chain.IsClosed());
             const auto s = Sections(curve);
             ASSERT_EQ(s.size(), 2u);
             ExpectPt(s[1].P[3], a, "closing end");
             EXPECT_FALSE(curve->IsPicked());
             EXPECT_EQ(Cmd()->GetState(), CCmdDrawBezier::STATE_EMPTY);
             EXPECT_FALSE(Cmd()->GetCurve());
             EXPECT_EQ(mgr->GetCurCmdName(), "DRAWBEZIER");
         }},
        {"a drag from the end node appends a loop at that node",
         [&] {
             Click(a);
             Click(b);
             Pull(b, Pt2d(2, 1));
         },
         [&] {
             const auto s = Drawn();
             ASSERT_EQ(s.size(), 2u);
             ExpectBez(s[1], b, b, Pt2d(2, -1), b);
         }},
        {"clicking the end node without a drag appends nothing",
         [&] {
             Click(a);
             Click(b);
             Click(b);
             Click(c);
         },
         [&] {
             const auto s = Drawn();
             ASSERT_EQ(s.size(), 2u);
             ExpectBez(s[1], b, b, c, c);
         }},
        {"clicking an inner node merges its sections, keeping the outer handles",
         [&] {
             Pull(a, Pt2d(0, 1));
             Pull(b, Pt2d(2, 1));
             Pull(c, Pt2d(3, 2));
             Click(b);
         },
         [&] {
             const auto s = Drawn();
             ASSERT_EQ(s.size(), 1u);
             ExpectBez(s[0], a, Pt2d(0, 1), Pt2d(1, 2), c);
         }},
        {"Escape keeps the sections drawn, picked, and drops the pending one",
         [&] {
             Click(a);
             Click(b);
             Click(c);
             Hover(d);
             Key(VK_ESCAPE);
         },
         [&] {
             ASSERT_EQ(TopLevel().size(), 1u);
             EXPECT_EQ(Sections(TopLevel().front()).size(), 2u);
             EXPECT_TRUE(TopLevel().front()->IsPicked());
             EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
         }},
        {"Finish keeps the curve open",
         [&] {
             Click(a);
             Click(b);
             Click(c);
             mgr->Run("DRAWBEZIER", CCmdDrawBezier::SUB_FINISH);
         },
         [&] {
             auto* curve = static_cast<CEntCurve2d*>(TopLevel().front());
             EXPECT_EQ(Sections(curve).size(), 2u);
             EXPECT_FALSE(curve->m_chain.IsClosed());
             EXPECT_TRUE(curve->IsPicked());
             EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
         }},
        {"Close and Finish closes with smooth joints",
         [&] {
             Pull(a, Pt2d(0, 1));
             Pull(b, Pt2d(2, 1));
             Pull(c, Pt2d(3, 2));
             mgr->Run("DRAWBEZIER", CCmdDrawBezier::SUB_CLOSEFINISH);
         },
         [&] {
             auto* curve = static_cast<CEntCurve2d*>(TopLevel().front());
             const auto s = Sections(curve);
             ASSERT_EQ(s.size(), 3u);
             EXPECT_TRUE(curve->m_chain.IsClosed());
             ExpectBez(s[2], c, Mirror(s[1].P[2], c), Mirror(s[0].P[1], a), a);
             EXPECT_TRUE(curve->IsPicked());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        k.draw();
        k.check();
    }
}

TEST_P(CurveTest, OnlyLaterNodesSnap)
{
    cfg.m_bSnapObject = 1;
    Start();
    Add(new CEntCurve2d(Pt2d(-3, -3), Pt2d(3, -3)));
    ASSERT_EQ(mgr->Run("DRAWBEZIER", 1), 1);
    const Pt2d first(3 + 3 * Px(), -3 + 2 * Px());
    Pull(first, first + Pt2d(5 * Px(), 0));
    Click(Pt2d(-3 + 3 * Px(), -3 - 2 * Px()));
    const auto s = Drawn();
    ASSERT_EQ(s.size(), 1u);
    ExpectPt(s[0].P[0], first, "the first node as pressed");
    ExpectPt(s[0].P[1], first + Pt2d(5 * Px(), 0), "the first handle as released");
    ExpectPt(s[0].P[3], Pt2d(-3, -3), "the second node snapped");
    EXPECT_EQ(TopLevel().size(), 2u) << "a straight curve is not continued";
}

TEST_P(CurveTest, InsertingANodeKeepsTheShape)
{
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "with a drag" : "a click");
        Start();
        Pull(Pt2d(0, 0), Pt2d(0, 2));
        Pull(Pt2d(3, 0), Pt2d(3, -2));
        Hover(Pt2d(4, 1));
        const CBezier before = Drawn().front();
        // A pixel on the section.
        const Pt2d on = At(before.GetPoint(0.4));
        double t = 0;
        Pt2d nearPt;
        double dist = 0;
        before.GetNearPt(on, t, nearPt, dist);
        ASSERT_LT(dist, 2 * Px());
        const Pt2d pulled = At(nearPt + Pt2d(Px() * 10, 0));
        if (drag) {
            Pull(on, pulled);
        } else {
            Hover(on);
            Click(on);
        }
        const auto s = Drawn();
        ASSERT_EQ(s.size(), 2u);
        ExpectPt(s[0].P[3], nearPt, "the new node");
        ExpectPt(s[1].P[0], nearPt, "the new node");
        const auto* head = Cmd()->GetCurve()->m_chain.GetSectHead();
        EXPECT_TRUE(head->GetNodeFlag(1) & NODE_PICKED);
        EXPECT_TRUE(head->GetNext()->GetNodeFlag(0) & NODE_PICKED);
        if (drag) {
            ExpectPt(s[1].P[1], pulled, "outgoing handle under the pointer");
            ExpectPt(s[0].P[2], Mirror(pulled, nearPt), "incoming handle opposite");
            continue;
        }
        // Sampled along t, both halves lie on the old section.
        for (const CBezier& half : s) {
            for (int i = 0; i <= 20; ++i) {
                double u = 0;
                Pt2d q;
                double d = 1;
                before.GetNearPt(half.GetPoint(i / 20.0), u, q, d);
                EXPECT_LT(d, 1e-6) << i;
            }
        }
    }
}

TEST_P(CurveTest, TakingBackSectionsAndUndoingThem)
{
    const Pt2d a(0, 0), b(2, 0), c(2, 2);
    struct Case
    {
        const char* name;
        std::function<void()> takeBack;
    };
    const Case cases[] = {
        {"U", [&] { Key('U'); }},
        {"Ctrl+Z", [&] { QTest::keyClick(view->GetDrawWnd(), Qt::Key_Z, Qt::ControlModifier); }},
        {"code 4097", [&] { mgr->OnCtrlMessage(4097, nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        Pull(a, Pt2d(0, 1));
        Click(b);
        ASSERT_EQ(TopLevel().size(), 1u);
        k.takeBack();
        EXPECT_TRUE(TopLevel().empty()) << "the only section goes with its curve";
        EXPECT_EQ(undo->GetLastUndoName(), "Curve");
        EXPECT_EQ(Cmd()->GetState(), CCmdDrawBezier::STATE_FIRSTNODE);
        ExpectPt(Cmd()->GetPending().P[0], a, "back at the first node");
        ExpectPt(Cmd()->GetPending().P[1], Pt2d(0, 1), "with its handle");
        EXPECT_EQ(mgr->GetCurCmdName(), "DRAWBEZIER");
        Click(b);
        Click(c);
        k.takeBack();
        ASSERT_EQ(Drawn().size(), 1u);
        Click(c);
        ASSERT_EQ(Drawn().size(), 2u);
    }

    // Each section is its own step, undone and redone.
    Start();
    Click(a);
    Click(b);
    Click(c);
    CEntity* curve = TopLevel().front();
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(Sections(curve).size(), 1u);
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_TRUE(TopLevel().empty());
    ASSERT_EQ(undo->Redo(2), 2);
    ASSERT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(Sections(TopLevel().front()).size(), 2u);
}

TEST_P(CurveTest, AnOpenBezierCurveIsContinuedFromEitherEnd)
{
    const Pt2d s(-2, 0), m(0, 1), e(2, 0), n(3, 2);
    for (bool fromStart : {false, true}) {
        SCOPED_TRACE(fromStart ? "from the start" : "from the end");
        Start();
        auto* old = static_cast<CEntCurve2d*>(Add(BezierCurve({s, m, e})));
        old->SetPen(3);
        Hover(fromStart ? s : e);
        Click(fromStart ? s : e);
        EXPECT_EQ(Cmd()->GetCurve(), old);
        EXPECT_EQ(undo->GetLastUndoName(), fromStart ? "Curve" : "add") << "the reversal is a step of its own";
        ExpectPt(old->m_chain.GetEnd(), fromStart ? s : e, "the clicked end is the end");
        const CBezier tail = Sections(old).back();
        Click(n);
        const auto after = Sections(old);
        ASSERT_EQ(after.size(), 3u);
        ExpectBez(after[2], tail.P[3], Mirror(tail.P[2], tail.P[3]), n, n);
        EXPECT_EQ(old->GetPen(), 3);
    }

    // A drag from the end of a one-section curve makes the curve anew, with the default pen.
    Start();
    auto* one = static_cast<CEntCurve2d*>(Add(BezierCurve({s, e})));
    one->SetPen(3);
    const CBezier only = Sections(one).front();
    Pull(e, Pt2d(2, 1));
    ASSERT_EQ(TopLevel().size(), 1u);
    EXPECT_NE(TopLevel().front(), one);
    EXPECT_EQ(TopLevel().front()->GetPen(), 7);
    const auto s1 = Sections(TopLevel().front());
    ASSERT_EQ(s1.size(), 1u);
    ExpectBez(s1[0], only.P[0], only.P[1], Pt2d(2, -1), e);
}

TEST_P(CurveTest, OnlyOpenCurvesOfSingleBezierSegmentsAreContinued)
{
    const Pt2d s(-2, 0), e(2, 0);
    struct Case
    {
        const char* name;
        std::function<CEntCurve2d*()> make;
    };
    const Case cases[] = {
        {"closed", [&] {
             CEntCurve2d* c = BezierCurve({s, Pt2d(0, 2), e});
             c->m_chain.SetCloseFlag(1);
             return c;
         }},
        {"a straight section", [&] {
             CEntCurve2d* c = BezierCurve({s, Pt2d(0, 2)});
             c->m_chain.AddSectToTail(new CSectLine2d(Pt2d(0, 2), e));
             return c;
         }},
        {"a section of two segments", [&] {
             const Pt2d pts[] = {s, s + Pt2d(0, 1), Pt2d(0, 1), Pt2d(0, 0), Pt2d(0, -1), e + Pt2d(0, 1), e};
             auto* c = new CEntCurve2d;
             c->m_chain.AddSectToTail(new CSectBezier2d(7, pts));
             return c;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        CEntity* other = Add(k.make());
        const int sections = other->GetSectChain()->GetSectCount();
        Hover(e);
        Click(e);
        EXPECT_FALSE(Cmd()->GetCurve());
        EXPECT_EQ(Cmd()->GetState(), CCmdDrawBezier::STATE_FIRSTNODE);
        EXPECT_EQ(other->GetSectChain()->GetSectCount(), sections);
    }
}

TEST_P(CurveTest, TheRightClickMenuFinishesAndARightClickWithNothingPlacedEnds)
{
    Start();
    Click(Pt2d(0, 0));
    Click(Pt2d(2, 0));
    mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(2, 0)));
    QMenu* menu = Cmd()->GetPopupMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->data().toInt(), CCmdDrawBezier::ID_MENU_FINISH);
    EXPECT_EQ(menu->actions().at(1)->data().toInt(), CCmdDrawBezier::ID_MENU_CLOSEFINISH);
    EXPECT_EQ(menu->actions().at(1)->text(), "&Close and Finish");
    menu->close();
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWBEZIER");

    Start();
    mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(2, 0)));
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}

TEST(CurveDragPoint, TheCurvePassesThroughTheTargetOrStaysAsItWas)
{
    const CBezier start(Pt2d(0, 0), Pt2d(1, 3), Pt2d(4, 3), Pt2d(5, 0));
    struct Case
    {
        const char* name;
        double t;
        Pt2d move;
        bool changed;   // the handles moved
        bool through;   // the point at t lands on its target
    };
    const Case cases[] = {
        {"t in the first third", 0.2, Pt2d(0.5, -1), true, true},
        {"t in the middle", 0.5, Pt2d(-2, 1), true, true},
        {"t in the last third", 0.8, Pt2d(1, 1), true, true},
        {"a move below 0.001", 0.5, Pt2d(0.0009, -0.0009), false, false},
        {"weights near zero change nothing", 1e-7, Pt2d(1, 1), false, false},
        {"a huge positive correction", 0.001, Pt2d(100, 0), false, false},
        {"a huge negative correction", 0.001, Pt2d(0, -100), false, false},
        {"a huge negative correction of the end handle", 0.999, Pt2d(-100, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezier b = start;
        const Pt2d f = b.GetPoint(c.t);
        CCmdDrawBezier::DragBezierPoint(b, c.t, f, f + c.move);
        ExpectPt(b.P[0], start.P[0], "P0 stays");
        ExpectPt(b.P[3], start.P[3], "P3 stays");
        EXPECT_EQ(b.P[1] != start.P[1] || b.P[2] != start.P[2], c.changed);
        if (c.through) {
            EXPECT_NEAR(b.GetPoint(c.t).Distance(f + c.move), 0.0, 1e-9);
        }
    }
}

// Ctrl editing of the curve being drawn: a, b, c with symmetric handles, the pointer at d.
class CurveCtrlTest : public CurveTest
{
protected:
    void Draw3()
    {
        Start();
        Pull(a, Pt2d(0, 1));
        Pull(b, Pt2d(2, 1));
        Pull(c, Pt2d(3, 2));
        Hover(Pt2d(4, 0));
    }
    void CtrlDrag(const Pt2d& from, const Pt2d& to)
    {
        Hover(from, MK_CONTROL);
        Press(from, MK_CONTROL);
        Move((from + to) * 0.5, MK_CONTROL);
        Move(to, MK_CONTROL);
        Release(to, MK_CONTROL);
    }
    std::vector<bool> Picks() const
    {
        std::vector<bool> out;
        for (const CSectObject* s = Cmd()->GetCurve()->m_chain.GetSectHead(); s; s = s->GetNext()) {
            out.push_back(s->GetNodeFlag(0) & NODE_PICKED);
            if (!s->GetNext())
                out.push_back(s->GetNodeFlag(1) & NODE_PICKED);
        }
        return out;
    }
    const Pt2d a{0, 0}, b{2, 0}, c{2, 2};
};

INSTANTIATE_TEST_SUITE_P(Zooms, CurveCtrlTest, ::testing::Values(0.1, 0.02));

TEST_P(CurveCtrlTest, NodesAndHandlesFollowTheCtrlDrags)
{
    // Before: (a, (0,1), (2,-1), b) and (b, (2,1), (1,2), c).
    const Pt2d up(0, 1);
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::vector<CBezier> want;
        std::vector<bool> picks;
    };
    const Case cases[] = {
        {"an unpicked node is picked alone and dragged with its handles",
         [&] { CtrlDrag(b, b + up); },
         {CBezier(a, Pt2d(0, 1), Pt2d(2, 0), Pt2d(2, 1)), CBezier(Pt2d(2, 1), Pt2d(2, 2), Pt2d(1, 2), c)},
         {false, true, false}},
        {"box-picked nodes move together",
         [&] {
             CtrlDrag(Pt2d(3.5, -1.5), Pt2d(1.7, 2.5));
             CtrlDrag(b, b + up);
         },
         {CBezier(a, Pt2d(0, 1), Pt2d(2, 0), Pt2d(2, 1)), CBezier(Pt2d(2, 1), Pt2d(2, 2), Pt2d(1, 3), Pt2d(2, 3))},
         {false, true, true}},
        {"the outgoing handle of a picked node turns the incoming one, keeping its length",
         [&] {
             CtrlDrag(b, b);
             CtrlDrag(Pt2d(2, 1), Pt2d(3, 0));
         },
         {CBezier(a, Pt2d(0, 1), Pt2d(1, 0), b), CBezier(b, Pt2d(3, 0), Pt2d(1, 2), c)},
         {false, true, false}},
        {"the incoming handle of a picked node turns the outgoing one",
         [&] {
             CtrlDrag(b, b);
             CtrlDrag(Pt2d(2, -1), Pt2d(4, 0));
         },
         {CBezier(a, Pt2d(0, 1), Pt2d(4, 0), b), CBezier(b, Pt2d(1, 0), Pt2d(1, 2), c)},
         {false, true, false}},
        {"the start node's handle turns nothing: head and tail are no neighbours",
         [&] {
             CtrlDrag(a, a);
             CtrlDrag(Pt2d(0, 1), Pt2d(-1, 1));
         },
         {CBezier(a, Pt2d(-1, 1), Pt2d(2, -1), b), CBezier(b, Pt2d(2, 1), Pt2d(1, 2), c)},
         {true, false, false}},
        {"the end handle is grabbed without picking the end node",
         [&] { CtrlDrag(Pt2d(1, 2), Pt2d(2, 1)); },
         {CBezier(a, Pt2d(0, 1), Pt2d(2, -1), b), CBezier(b, Pt2d(2, 1), Pt2d(2, 1), c)},
         {false, false, false}},
        {"a box around no node leaves every node unpicked",
         [&] {
             CtrlDrag(b, b);
             CtrlDrag(Pt2d(-3, -3), Pt2d(-2, -2));
         },
         {CBezier(a, Pt2d(0, 1), Pt2d(2, -1), b), CBezier(b, Pt2d(2, 1), Pt2d(1, 2), c)},
         {false, false, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Draw3();
        k.edit();
        const auto s = Drawn();
        ASSERT_EQ(s.size(), k.want.size());
        for (size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectBez(s[i], k.want[i].P[0], k.want[i].P[1], k.want[i].P[2], k.want[i].P[3]);
        }
        EXPECT_EQ(Picks(), k.picks);
        EXPECT_EQ(undo->GetLastUndoName(), "Curve");
        // The pending section starts at the curve's end, leaving it smoothly.
        const CBezier& pend = Cmd()->GetPending();
        ExpectPt(pend.P[0], s.back().P[3], "pending start");
        Pt2d out = pend.P[1] - pend.P[0];
        Pt2d in = s.back().P[3] - s.back().P[2];
        ASSERT_TRUE(out.Normalize() && in.Normalize());
        ExpectPt(out, in, "pending direction");
    }
}

TEST_P(CurveCtrlTest, AShapeDragBendsTheSectionThroughThePointer)
{
    Draw3();
    const CBezier before = Drawn().back();
    const Pt2d on = At(before.GetPoint(0.5));
    double t = 0;
    Pt2d nearPt;
    double dist = 0;
    before.GetNearPt(on, t, nearPt, dist);
    const int steps = undo->GetCurrUndoTimes();
    Hover(on, MK_CONTROL);
    Press(on, MK_CONTROL);
    EXPECT_EQ(Cmd()->GetGesture(), CCmdDrawBezier::G_SHAPE);
    Release(on, MK_CONTROL);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps) << "no move, no step";
    ExpectBez(Drawn().back(), before.P[0], before.P[1], before.P[2], before.P[3]);

    const Pt2d to = on + Pt2d(20 * Px(), -10 * Px());
    CtrlDrag(on, to);
    const CBezier after = Drawn().back();
    ExpectPt(after.P[0], before.P[0], "P0 stays");
    ExpectPt(after.P[3], before.P[3], "P3 stays");
    EXPECT_NEAR(after.GetPoint(t).Distance(nearPt + (to - on)), 0.0, 1e-9) << "the grabbed point follows the pointer";
    EXPECT_EQ(undo->GetLastUndoName(), "Curve");
    ASSERT_EQ(undo->Undo(1), 1);
    const CBezier undone = Sections(TopLevel().front()).back();
    ExpectBez(undone, before.P[0], before.P[1], before.P[2], before.P[3]);
}

TEST_P(CurveCtrlTest, ACtrlPressAwayFromTheCurveStartsABoxNotANode)
{
    Draw3();
    Hover(Pt2d(-3, -3), MK_CONTROL);
    Press(Pt2d(-3, -3), MK_CONTROL);
    EXPECT_EQ(Cmd()->GetGesture(), CCmdDrawBezier::G_BOX);
    // Letting Ctrl go does not end the gesture.
    Move(Pt2d(-2, -2));
    EXPECT_EQ(Cmd()->GetGesture(), CCmdDrawBezier::G_BOX);
    Release(Pt2d(-2, -2));
    EXPECT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Cmd()->GetGesture(), CCmdDrawBezier::G_NONE);
}

TEST_P(CurveCtrlTest, ThePreviewShowsWhatTheGestureWillChange)
{
    struct Shown
    {
        size_t curves, arms, squares, handles, nodes;
    };
    struct Case
    {
        const char* name;
        std::function<void()> act;
        Shown want;
    };
    const Case cases[] = {
        {"the first node's drag: two arms and four squares, no section",
         [&] {
             Hover(a);
             Press(a);
             Move(a + Pt2d(0, 1));
         },
         {0, 2, 4, 0, 0}},
        {"hovering before any section: the first handle and its node",
         [&] {
             Click(a);
             Hover(b);
         },
         {0, 1, 2, 0, 0}},
        {"hovering after a section: only the outgoing handle",
         [&] {
             Click(a);
             Click(b);
             Hover(c);
         },
         {0, 1, 1, 0, 2}},
        {"a held button shows the next section",
         [&] {
             Click(a);
             Click(b);
             Hover(c);
             Press(c);
             Move(c + Pt2d(0, 1));
         },
         {1, 3, 4, 0, 2}},
        {"Ctrl hides the rubber band, leaving the nodes",
         [&] {
             Click(a);
             Click(b);
             Hover(c);
             Press(c);
             Key(VK_CONTROL);
         },
         {0, 0, 0, 0, 2}},
        {"a move without Ctrl shows it again",
         [&] {
             Click(a);
             Click(b);
             Hover(c);
             Press(c);
             Key(VK_CONTROL);
             Move(c + Pt2d(0, 1));
         },
         {1, 3, 4, 0, 2}},
        {"a closing press before a move shows no closing section",
         [&] {
             Click(a);
             Click(b);
             Hover(a);
             Press(a);
         },
         {0, 0, 0, 0, 3}},
        {"a closing drag shows the start and closing sections",
         [&] {
             Click(a);
             Click(b);
             Hover(a);
             Press(a);
             Move(a + Pt2d(0, 1));
         },
         {2, 0, 0, 0, 3}},
        {"one picked inner node shows the handles of both its sections",
         [&] {
             Draw3();
             CtrlDrag(b, b);
         },
         {0, 1, 1, 4, 3}},
        {"two picked nodes show no handles",
         [&] {
             Draw3();
             CtrlDrag(Pt2d(3.5, -1.5), Pt2d(1.7, 2.5));
         },
         {0, 1, 1, 0, 3}},
        {"a handle drag shows both sections it changes, with their arms",
         [&] {
             Draw3();
             CtrlDrag(b, b);
             Hover(Pt2d(2, 1), MK_CONTROL);
             Press(Pt2d(2, 1), MK_CONTROL);
             Move(Pt2d(3, 0), MK_CONTROL);
         },
         {2, 4, 4, 0, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        k.act();
        const CurveOverlay o = Cmd()->BuildOverlay();
        EXPECT_EQ(o.curves.size(), k.want.curves);
        EXPECT_EQ(o.arms.size(), k.want.arms);
        EXPECT_EQ(o.squares.size(), k.want.squares);
        EXPECT_EQ(o.handles.size(), k.want.handles);
        EXPECT_EQ(o.nodes.size(), k.want.nodes);
        Release(c);
    }
}

TEST_P(CurveTest, ACurveDeletedElsewhereIsLeftAloneAndDrawingGoesOnAsANewCurve)
{
    Start();
    Click(Pt2d(0, 0));
    Click(Pt2d(2, 0));
    // The object list deletes it while the command runs.
    dm->BeginUndo("delete");
    TopLevel().front()->UD_Delete();
    dm->EndUndo();
    Hover(Pt2d(2, 2));
    Click(Pt2d(2, 2));
    ASSERT_EQ(TopLevel().size(), 1u);
    const auto s = Sections(TopLevel().front());
    ASSERT_EQ(s.size(), 1u);
    ExpectPt(s[0].P[0], Pt2d(2, 0), "from where the deleted curve ended");
    Key('U');
    EXPECT_TRUE(TopLevel().empty());
    Key(VK_ESCAPE);
    EXPECT_EQ(dm->GetPickCount(), 0);
}

TEST_P(CurveCtrlTest, TheOverlayIsDrawnInXorSoThatDrawingItAgainRemovesIt)
{
    Draw3();
    CtrlDrag(b, b);
    Hover(Pt2d(2, 1), MK_CONTROL);
    Press(Pt2d(2, 1), MK_CONTROL);
    Move(Pt2d(3, 0), MK_CONTROL);
    CurveOverlay o = Cmd()->BuildOverlay();
    o.box = true;
    o.boxA = Pt2d(-1, -1);
    o.boxB = Pt2d(1, 1);
    QImage picture(dc->GetDevWndWidth(), dc->GetDevWndHeight(), QImage::Format_RGB32);
    picture.fill(qRgb(250, 250, 240));
    QImage shown = picture;
    QPainter p(&shown);
    o.Paint(dc, &p);
    EXPECT_NE(shown, picture);
    o.Paint(dc, &p);
    p.end();
    EXPECT_EQ(shown, picture);
    Release(Pt2d(3, 0), MK_CONTROL);
}

TEST_P(CurveTest, TheCursorTellsWhatAPressWouldDo)
{
    const auto shownIs = [this](int id) {
        const QImage shown = mgr->GetParantWnd()->cursor().pixmap().toImage();
        return !shown.isNull() && shown == CDrawCmd::GetCommandCursor(id).pixmap().toImage();
    };
    Start();
    Add(BezierCurve({Pt2d(-4, -3), Pt2d(-2, -3)}));
    ASSERT_EQ(mgr->Run("DRAWBEZIER", 1), 1);
    Hover(Pt2d(-2, -3));
    EXPECT_TRUE(shownIs(CDrawCmd::CURSOR_CURVE_CONTINUE));
    Hover(Pt2d(3, 3));
    EXPECT_TRUE(shownIs(CDrawCmd::CURSOR_CURVE));
    Click(Pt2d(0, 0));
    Click(Pt2d(2, 0));
    Click(Pt2d(2, 2));
    struct Case
    {
        const char* name;
        Pt2d at;
        unsigned keys;
        int cursor;
    };
    const Case cases[] = {
        {"the start node closes", Pt2d(0, 0), 0, CDrawCmd::CURSOR_CURVE_START},
        {"the end node", Pt2d(2, 2), 0, CDrawCmd::CURSOR_CURVE_END},
        {"an inner node is removed", Pt2d(2, 0), 0, CDrawCmd::CURSOR_CURVE_INNER},
        {"a section takes a node", Pt2d(1, 0), 0, CDrawCmd::CURSOR_CURVE_SECTION},
        {"Ctrl over a section bends it", Pt2d(1, 0), MK_CONTROL, CDrawCmd::CURSOR_ARROW},
        {"elsewhere a new node", Pt2d(3, 1), 0, CDrawCmd::CURSOR_CURVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(c.at, c.keys);
        EXPECT_TRUE(shownIs(c.cursor));
    }
}
