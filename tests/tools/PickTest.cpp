#include "tools/CmdPick.h"
#include "tools/DlgPickByPen.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/ViewHarness.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr unsigned LB = MK_LBUTTON;

// A created view with a drawing area of 400 x 300 pixels at 0.1 units a pixel around (0, 0): the
// visible box is x -20..20, y -15..15, and every point on a 0.1 grid is a whole pixel.
class PickTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        gf_SetClipboardFormat(QStringLiteral("Tolvex Clipboard Format 2x"));
        CreateView(QSize(400, 300));
        SetZoom(0.1);
        pick = dynamic_cast<CCmdPick*>(mgr->GetCmd(QStringLiteral("PICK")));
        ASSERT_NE(pick, nullptr);
        ASSERT_EQ(mgr->GetCurCmd(), pick);
    }
    void TearDown() override
    {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->clear();
        ViewHarness::TearDown();
    }

    // Adds a named entity with no undo history left behind.
    CEntity* Add(CEntity* e, const QString& name)
    {
        e->SetName(name);
        ViewHarness::Add(e);
        undo->Destory();
        return e;
    }
    CEntity* AddRect(double x1, double y1, double x2, double y2, const QString& name)
    {
        return Add(new CEntRect2d(Pt2d(x1, y1), Pt2d(x2, y2)), name);
    }
    // Picks exactly these, as the tool would leave them (scale handles).
    void PickOnly(std::initializer_list<CEntity*> ents)
    {
        dm->ResetPickParam();
        dm->BeginPick();
        for (CEntity* e : ents)
            dm->PickEntity(e, 1);
        dm->EndPick();
        mgr->Run(QStringLiteral("PICK"), 0);
    }

    QString Picked() const
    {
        QStringList names;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            if (e->IsPicked())
                names << e->GetName();
        return names.join(',');
    }
    int Count() const { return dm->GetChildCnt(); }
    static void ExpectBox(const Box2d& b, double x1, double y1, double x2, double y2, const std::string& what = {})
    {
        EXPECT_NEAR(b.x1, x1, 1e-9) << what;
        EXPECT_NEAR(b.y1, y1, 1e-9) << what;
        EXPECT_NEAR(b.x2, x2, 1e-9) << what;
        EXPECT_NEAR(b.y2, y2, 1e-9) << what;
    }
    void SetUser(int rightsOff)
    {
        users = std::make_unique<QUserMgr>();
        auto* user = new QUser;
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, w == rightsOff ? 0 : 1);
        users->AddUser(user);
        users->SetCurUser(user);
        gf_SetUserMgr(users.get());
    }

    std::unique_ptr<QUserMgr> users;
    CCmdPick* pick = nullptr;
};

// ---------------------------------------------------------------- picking

struct Gesture
{
    Pt2d a, b;
    unsigned mods;
};

struct PickCase
{
    const char* what;
    std::vector<Gesture> gestures;
    const char* picked;
};

TEST_F(PickTest, ClickAndRubberBandPickWithShiftAndCtrl)
{
    // A, B and C side by side; H is hidden, L locked: never picked by click or band.
    const PickCase cases[] = {
        {"click on an edge", {{{0, 1}, {0, 1}, 0}}, "A"},
        {"click on empty space unpicks", {{{0, 1}, {0, 1}, 0}, {{3, 10}, {3, 10}, 0}}, ""},
        {"click on another replaces", {{{0, 1}, {0, 1}, 0}, {{5, 1}, {5, 1}, 0}}, "B"},
        {"shift-click adds", {{{0, 1}, {0, 1}, 0}, {{5, 1}, {5, 1}, MK_SHIFT}}, "A,B"},
        {"ctrl-click toggles an unpicked one on", {{{0, 1}, {0, 1}, 0}, {{5, 1}, {5, 1}, MK_CONTROL}}, "A,B"},
        // A press on a picked entity starts a move drag; released in place it only toggles the
        // handle mode, whatever the keys.
        {"click on a picked one keeps it", {{{0, 1}, {0, 1}, 0}, {{5, 1}, {5, 1}, MK_SHIFT}, {{1, 2}, {1, 2}, MK_CONTROL}}, "A,B"},
        {"a band of 4 pixels is a click", {{{0, 1}, {0.4, 1.4}, 0}}, "A"},
        {"band left to right encloses", {{{-1, -1}, {7.5, 3}, 0}}, "A,B"},
        {"band left to right ignores crossed", {{{-1, -1}, {5.5, 3}, 0}}, "A"},
        {"band right to left crosses", {{{5.5, 3}, {-1, -1}, 0}}, "A,B"},
        {"plain band replaces", {{{-1, -1}, {2.5, 3}, 0}, {{9.5, -1}, {12.5, 3}, 0}}, "C"},
        {"shift band only adds", {{{-1, -1}, {2.5, 3}, 0}, {{9.5, -1}, {12.5, 3}, MK_SHIFT}}, "A,C"},
        {"ctrl band only removes", {{{-1, -1}, {12.5, 3}, 0}, {{4.5, -1}, {7.5, 3}, MK_CONTROL}}, "A,C"},
        {"hidden and locked stay out", {{{-1, -6}, {19, 3}, 0}}, "A,B,C"},
        {"dragging from an unpicked entity bands", {{{6, 0}, {13, 3}, 0}}, "C"},
    };
    for (const PickCase& c : cases) {
        dm->DestoryAll();
        AddRect(0, 0, 2, 2, "A");
        AddRect(5, 0, 7, 2, "B");
        AddRect(10, 0, 12, 2, "C");
        AddRect(14, 0, 16, 2, "H")->Hide(1);
        CEntity* l = AddRect(0, -5, 2, -3, "L");
        dm->BeginLock();
        dm->LockEntity(l, 1);
        dm->EndLock();
        for (const Gesture& g : c.gestures)
            Drag(g.a, g.b, g.mods);
        EXPECT_EQ(Picked(), c.picked) << c.what;
        EXPECT_EQ(dm->GetPickCount(), Picked().isEmpty() ? 0 : int(Picked().split(',').size())) << c.what;
        EXPECT_FALSE(undo->CanUndo()) << c.what << ": picking makes no undo step";
    }
}

TEST_F(PickTest, ClickOnLockedEntityShowsItAndUnlockPicksIt)
{
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    CEntity* l = AddRect(5, 0, 7, 2, "L");
    dm->BeginLock();
    dm->LockEntity(l, 1);
    dm->EndLock();
    PickOnly({a});
    Click(Pt2d(5, 1));
    EXPECT_EQ(Picked(), "");
    EXPECT_EQ(pick->GetState(), PDS_LOCKED);
    EXPECT_EQ(dm->GetPickLockCount(), 1);
    EXPECT_TRUE(pick->IsEnable(6));
    EXPECT_TRUE(pick->IsEnable(7));

    mgr->Run("PICK", 6);
    EXPECT_EQ(Picked(), "L");
    EXPECT_FALSE(l->IsLock());
    EXPECT_EQ(pick->GetState(), PDS_SCALE);
    EXPECT_FALSE(pick->IsEnable(6));

    // Lock, then unlock all: nothing locked, nothing picked, no undo step either way.
    mgr->Run("PICK", 5);
    EXPECT_TRUE(l->IsLock());
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(pick->GetState(), PDS_LOCKED);
    mgr->Run("PICK", 7);
    EXPECT_FALSE(l->IsLock());
    EXPECT_EQ(pick->GetState(), PDS_IDLE);
    EXPECT_FALSE(undo->CanUndo());
}

// ---------------------------------------------------------------- handle drags

struct DragCase
{
    const char* what;
    Pt2d from, to;
    unsigned mods;
    double x1, y1, x2, y2;
};

TEST_F(PickTest, HandleDragsTransformAsOneUndoStepWithRedo)
{
    // The picked box is (0, 0) - (10, 5); its handles sit on its corners, side middles and centre.
    const DragCase cases[] = {
        {"corner keeps the ratio (smaller factor)", {10, 5}, {15, 12.5}, 0, 0, 0, 15, 7.5},
        {"corner across the anchor mirrors in X", {0, 0}, {12, -2}, 0, 10, 4, 12, 5},
        {"top side", {5, 5}, {5, 10}, 0, 0, 0, 10, 10},
        {"top side below the bottom mirrors", {5, 5}, {5, -5}, 0, 0, -5, 10, 0},
        {"bottom side", {5, 0}, {5, -5}, 0, 0, -5, 10, 5},
        {"left side", {0, 2.5}, {-5, 2.5}, 0, -5, 0, 10, 5},
        {"right side with Shift scales about the centre", {10, 2.5}, {15, 2.5}, MK_SHIFT, -5, 0, 15, 5},
        {"centre handle puts the centre on the mouse", {5, 2.5}, {8, 4}, 0, 3, 1.5, 13, 6.5},
        {"centre handle with Ctrl keeps the larger axis", {5, 2.5}, {8, 3.5}, MK_CONTROL, 3, 0, 13, 5},
        {"an edge moves by the mouse displacement", {2, 0}, {4, 1}, 0, 2, 1, 12, 6},
    };
    for (const DragCase& c : cases) {
        dm->DestoryAll();
        CEntity* r = AddRect(0, 0, 10, 5, "R");
        PickOnly({r});
        Drag(c.from, c.to, c.mods);
        ExpectBox(dm->GetPickBox(), c.x1, c.y1, c.x2, c.y2, c.what);
        EXPECT_EQ(dm->GetPickCount(), 1) << c.what;
        EXPECT_EQ(Count(), 1) << c.what;
        EXPECT_EQ(pick->GetState(), PDS_SCALE) << c.what;
        EXPECT_EQ(mgr->GetCaptureCmd(), nullptr) << c.what;
        ASSERT_EQ(undo->GetCurrUndoTimes(), 1) << c.what;
        EXPECT_EQ(undo->GetLastUndoName(), "Pick") << c.what;
        undo->Undo();
        dm->UpdataBoundBox(0);
        ExpectBox(dm->GetChildHead()->GetBox(), 0, 0, 10, 5, c.what);
        undo->Redo();
        ExpectBox(dm->GetChildHead()->GetBox(), c.x1, c.y1, c.x2, c.y2, c.what);
    }
}

TEST_F(PickTest, DragPreviewAndStatusTextFollowTheMouse)
{
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    PickOnly({r});
    Press(Pt2d(5, 5));
    Move(Pt2d(5, -5), MK_SHIFT);
    EXPECT_EQ(pick->GetTip(), "Zoom scale : X = 10.000 (100.00%) Y = -5.000 (-100.00%)")
        << "the text shows the anchor factor also with Shift";
    EXPECT_EQ(pick->GetEngine().GetCursorId(), CUR_SCALECENTRE);
    ExpectBox(r->GetBox(), 0, 0, 10, 5, "nothing changes before the release");
    Release(Pt2d(5, -5), MK_SHIFT);
    // Shift: about the centre by 2 * (-1) - 1 = -3.
    ExpectBox(dm->GetChildHead()->GetBox(), 0, -5, 10, 10);

    PickOnly({dm->GetChildHead()});
    Press(Pt2d(5, 2.5));
    Move(Pt2d(8, 3.5), MK_CONTROL);
    EXPECT_EQ(pick->GetTip(), "Move distance : X = 3.000  Y = 0.000");
    Release(Pt2d(8, 3.5), MK_CONTROL);
}

TEST_F(PickTest, RotateModeRotatesAndSkewsAndKeepsTheMode)
{
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    // A single entity turns about its own rotation centre.
    r->m_ptRotCen = Pt2d(5, 2.5);
    PickOnly({r});
    // A click without movement on the picked entity toggles between the two handle modes.
    Click(Pt2d(2, 0));
    EXPECT_EQ(pick->GetState(), PDS_ROTATE);
    Click(Pt2d(2, 0));
    EXPECT_EQ(pick->GetState(), PDS_SCALE);
    Click(Pt2d(2, 0));
    ASSERT_EQ(pick->GetState(), PDS_ROTATE);
    EXPECT_FALSE(undo->CanUndo());

    // Corners answer within 7 pixels in rotate mode: a quarter turn about the centre (5, 2.5).
    Press(Pt2d(10.6, 5.6));
    EXPECT_EQ(pick->GetState(), PDS_ROTATEDRAG);
    Move(Pt2d(2.5 - 0.6, 7.5 + 0.6));
    EXPECT_TRUE(pick->GetTip().startsWith("Rotate angle : 90.000")) << pick->GetTip().toStdString();
    Release(Pt2d(2.5 - 0.6, 7.5 + 0.6));
    ExpectBox(dm->GetPickBox(), 2.5, -2.5, 7.5, 7.5);
    EXPECT_EQ(pick->GetState(), PDS_ROTATE);
    undo->Undo();

    // The top handle skews along X: the top edge follows the mouse, the bottom stays.
    PickOnly({dm->GetChildHead()});
    Click(Pt2d(2, 0));
    ASSERT_EQ(pick->GetState(), PDS_ROTATE);
    Drag(Pt2d(5, 5), Pt2d(7, 5));
    ExpectBox(dm->GetPickBox(), 0, 0, 12, 5);
    EXPECT_EQ(pick->GetState(), PDS_ROTATE);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1);

    // Moving the rotation centre of a single entity stores it in the entity.
    Drag(dm->GetPickBox().GetCenterPt(), Pt2d(1, 1));
    EXPECT_EQ(dm->GetPickHead()->m_ptRotCen, Pt2d(1, 1));
    EXPECT_EQ(pick->GetEngine().GetRotateCentre(), Pt2d(1, 1));
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1) << "the centre is no document change";
}

TEST_F(PickTest, CopyDragLeavesTheSourceAndPicksTheCopies)
{
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    PickOnly({r});
    Drag(Pt2d(5, 2.5), Pt2d(8, 2.5), MK_SHIFT);
    EXPECT_EQ(Count(), 2);
    ExpectBox(r->GetBox(), 0, 0, 10, 5);
    EXPECT_FALSE(r->IsPicked());
    ExpectBox(dm->GetPickBox(), 3, 0, 13, 5);
    undo->Undo();
    EXPECT_EQ(Count(), 1);

    // A Shift-click on the centre copies in place.
    PickOnly({dm->GetChildHead()});
    Click(Pt2d(5, 2.5), MK_SHIFT);
    EXPECT_EQ(Count(), 2);
    ExpectBox(dm->GetPickBox(), 0, 0, 10, 5);
}

TEST_F(PickTest, DegenerateDragsNeverMakeNonFiniteSizes)
{
    // A horizontal line dragged by its side handle moves instead of scaling.
    CEntity* line = Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 0)), "line");
    PickOnly({line});
    Drag(Pt2d(5, 0), Pt2d(5, 3));
    ExpectBox(dm->GetPickBox(), 0, 3, 10, 3);

    // A point has a box without size: a corner drag moves it.
    dm->DestoryAll();
    CEntity* pt = Add(new CEntPoint2d(Pt2d(2, 2)), "point");
    PickOnly({pt});
    Drag(Pt2d(2, 2), Pt2d(4, 5));
    ExpectBox(dm->GetPickBox(), 4, 5, 4, 5);

    // Dragging a side onto the opposite one would collapse the box: refused, no undo step.
    dm->DestoryAll();
    undo->Destory();
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    PickOnly({r});
    Drag(Pt2d(5, 5), Pt2d(5, 0));
    ExpectBox(r->GetBox(), 0, 0, 10, 5);
    EXPECT_FALSE(undo->CanUndo());
    Drag(Pt2d(10, 5), Pt2d(0, 0));
    ExpectBox(r->GetBox(), 0, 0, 10, 5);
    EXPECT_FALSE(undo->CanUndo());
    const Box2d b = dm->GetPickBox();
    EXPECT_TRUE(std::isfinite(b.x1) && std::isfinite(b.y2));
}

TEST_F(PickTest, NoEditingModeRefusesEveryTransform)
{
    cfg.m_nWorkMode = 2;
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    PickOnly({r});
    Drag(Pt2d(5, 5), Pt2d(5, 10));
    mgr->OnKeyDown(VK_LEFT, 1, 0);
    mgr->Run("PICK", 23);
    mgr->Run("PICK", 21);
    ExpectBox(r->GetBox(), 0, 0, 10, 5);
    EXPECT_FALSE(undo->CanUndo());
}

// ---------------------------------------------------------------- snapping

TEST_F(PickTest, DragsSnapToGridGuideLinesAndObjects)
{
    CEntity* r = AddRect(0, 0, 10, 5, "R");

    // Grid: the top side lands on the grid point within 10 pixels.
    cfg.m_bSnapGrid = 1;
    cfg.m_dGridDist = 1.0;
    PickOnly({r});
    Drag(Pt2d(5, 5), Pt2d(5.2, 9.8));
    ExpectBox(dm->GetPickBox(), 0, 0, 10, 10, "grid");
    undo->Undo();
    cfg.m_bSnapGrid = 0;

    // Guide line: the nearer edge of a moved box lands on a line closer than twice the pick
    // tolerance; the catch wins over the point snap.
    cfg.m_bSnapGuideLine = 1;
    dm->AddGuildLine(new CEntGuideLine(7.0, 'H'));
    PickOnly({dm->GetChildHead()});
    Drag(Pt2d(5, 2.5), Pt2d(5, 4.3));
    ExpectBox(dm->GetPickBox(), 0, 2, 10, 7, "guide line");
    undo->Undo();
    cfg.m_bSnapGuideLine = 0;

    // Object: the right side lands exactly on the other rectangle's left middle point.
    cfg.m_bSnapObject = 1;
    AddRect(15, 2, 17, 3, "S");
    PickOnly({dm->GetChildHead()});
    Drag(Pt2d(10, 2.5), Pt2d(14.8, 2.4));
    ExpectBox(dm->GetPickBox(), 0, 0, 15, 5, "object");
    EXPECT_EQ(pick->GetEngine().GetSnapParam().m_nKind, 0) << "the marker goes with the release";
}

TEST_F(PickTest, GuideLinesCatchTheBoxAsTheBodyDragMovesIt)
{
    // The drag starts on the bottom edge, not on the centre: the box moves by the mouse
    // displacement. The catch limit is twice the pick tolerance of 4 pixels: 0.8.
    const DragCase cases[] = {
        {"top edge within the limit lands on the line", {2, 0}, {2, 1.6}, 0, 0, 2, 10, 7},
        {"beyond the limit nothing is caught", {2, 0}, {2, 4.3}, 0, 0, 4.3, 10, 9.3},
        {"bottom edge lands on the line", {2, 0}, {2, 6.7}, 0, 0, 7, 10, 12},
        {"X and Y are caught each by their line", {2, 0}, {3.7, 6.7}, 0, 2, 7, 12, 12},
    };
    cfg.m_bSnapGuideLine = 1;
    for (const DragCase& c : cases) {
        dm->DestoryAll();   // guide lines too
        dm->AddGuildLine(new CEntGuideLine(7.0, 'H'));
        dm->AddGuildLine(new CEntGuideLine(12.0, 'V'));
        PickOnly({AddRect(0, 0, 10, 5, "R")});
        Drag(c.from, c.to, c.mods);
        ExpectBox(dm->GetPickBox(), c.x1, c.y1, c.x2, c.y2, c.what);
    }
}

// ---------------------------------------------------------------- nodes and guide lines

TEST_F(PickTest, NodeDragMovesOneNodeAsOneStep)
{
    const Pt2d pts[] = {{0, 0}, {3, 5}, {10, 0}};
    CEntity* c = Add(new CEntCurve2d(pts, 3), "curve");
    PickOnly({c});
    Click(Pt2d(3, 5));
    EXPECT_EQ(pick->GetState(), PDS_SCALE);
    EXPECT_FALSE(undo->CanUndo()) << "a node drag that ends where it began changes nothing";

    Drag(Pt2d(3, 5), Pt2d(3, 8));
    EXPECT_EQ(pick->GetState(), PDS_SCALE);
    ExpectBox(dm->GetPickBox(), 0, 0, 10, 8);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1);
    EXPECT_EQ(Picked(), "curve");
    undo->Undo();
    ExpectBox(dm->GetChildHead()->GetBox(), 0, 0, 10, 5);

    // Not for a user without the pick-and-move right: the press bands instead.
    SetUser(QUser::WORD_PICKMOVE);
    PickOnly({dm->GetChildHead()});
    Press(Pt2d(3, 5));
    EXPECT_EQ(pick->GetState(), PDS_BAND);
    Release(Pt2d(3, 5));
}

TEST_F(PickTest, GuideLinesAreDraggedEditedAndDroppedOutOfTheWindow)
{
    auto* line = new CEntGuideLine(7.0, 'H');
    dm->AddGuildLine(line);
    dm->SetModifyFlag(0);
    Drag(Pt2d(-15, 7), Pt2d(-15, 9));
    EXPECT_EQ(line->GetCoor(), 9.0);
    EXPECT_EQ(pick->GetState(), PDS_IDLE);
    EXPECT_EQ(dm->GetModifyFlag(), 1) << "guide lines are saved: a move is a change";

    // A double click offers the coordinate; what is not a number changes nothing.
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgInputText::IDC_VALUE), "9.000");
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "x");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    EXPECT_EQ(mgr->OnLButtonDblClk(LB, Dev(Pt2d(-15, 9))), 1);
    EXPECT_EQ(line->GetCoor(), 9.0);
    EXPECT_EQ(BoxTexts(), QStringList{"Please input a number!"});
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "4.5");
        d.PressButton(IDOK);
    });
    dm->SetModifyFlag(0);
    EXPECT_EQ(mgr->OnLButtonDblClk(LB, Dev(Pt2d(-15, 9))), 1);
    EXPECT_EQ(line->GetCoor(), 4.5);
    EXPECT_EQ(dm->GetModifyFlag(), 1) << "a typed coordinate is a change";
    EXPECT_EQ(mgr->OnLButtonDblClk(LB, Dev(Pt2d(-15, 0))), 0) << "no line there";

    Press(Pt2d(-15, 4.5));
    Move(Pt2d(-15, 14));
    dm->SetModifyFlag(0);
    Release(Pt2d(-15, 17));
    EXPECT_EQ(dm->GetGuildLineCount(), 0);
    EXPECT_EQ(dm->GetModifyFlag(), 1) << "a line dropped out of the window is a change";
    EXPECT_FALSE(undo->CanUndo());
}

// ---------------------------------------------------------------- operations

struct OpCase
{
    const char* what;
    std::function<void(CCmdMgr&)> op;
    const char* undoName;
    double x1, y1, x2, y2;
};

TEST_F(PickTest, PickOperationsAreOneUndoStepWithRedo)
{
    cfg.m_nOriginPtNum = 1;
    cfg.m_dToOriginX = -3;
    cfg.m_dToOriginY = -2;
    cfg.m_dNudgeDist = 0.5;
    const OpCase cases[] = {
        {"move to origin", [](CCmdMgr& m) { m.Run("PICK", 21); }, "Pick center", -3, -2, 7, 3},
        {"mirror X", [](CCmdMgr& m) { m.Run("PICK", 23); }, "Mirror X", 0, 0, 10, 5},
        {"mirror Y", [](CCmdMgr& m) { m.Run("PICK", 24); }, "Mirror Y", 0, 0, 10, 5},
        {"panel origin keeps the current name", [](CCmdMgr& m) { m.OnCtrlMessage(4103, nullptr); }, "Pick", -3, -2, 7, 3},
        {"key left", [](CCmdMgr& m) { m.OnKeyDown(VK_LEFT, 1, 0); }, "Pick", -0.5, 0, 9.5, 5},
        {"key up", [](CCmdMgr& m) { m.OnKeyDown(VK_UP, 1, 0); }, "Pick", 0, 0.5, 10, 5.5},
        {"hide", [](CCmdMgr& m) { m.Run("PICK", 26); }, "Hide", 0, 0, 10, 5},
    };
    for (const OpCase& c : cases) {
        dm->DestoryAll();
        // A diagonal line shows the mirrors: its ends trade places.
        CEntity* e = Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 5)), "E");
        PickOnly({e});
        c.op(*mgr);
        ASSERT_EQ(undo->GetCurrUndoTimes(), 1) << c.what;
        EXPECT_EQ(undo->GetLastUndoName(), c.undoName) << c.what;
        ExpectBox(dm->GetChildHead()->GetBox(), c.x1, c.y1, c.x2, c.y2, c.what);
        EXPECT_EQ(Picked(), "E") << c.what;
        const bool mirrored = QString(c.what).startsWith("mirror");
        EXPECT_EQ(pick->HitTestEntity(Pt2d(0, 5)) != nullptr, mirrored) << c.what;
        const Box2d after = dm->GetChildHead()->GetBox();
        undo->Undo();
        ExpectBox(dm->GetChildHead()->GetBox(), 0, 0, 10, 5, c.what);
        undo->Redo();
        ExpectBox(dm->GetChildHead()->GetBox(), after.x1, after.y1, after.x2, after.y2, c.what);
    }
    // Hidden entities stay picked; Show makes them visible in the same place.
    ASSERT_TRUE(dm->GetChildHead()->IsHide());
    mgr->Run("PICK", 25);
    EXPECT_FALSE(dm->GetChildHead()->IsHide());
    EXPECT_EQ(undo->GetLastUndoName(), "Show");
}

TEST_F(PickTest, PickAllInvertAndEscape)
{
    AddRect(0, 0, 2, 2, "A");
    AddRect(5, 0, 7, 2, "B");
    AddRect(10, 0, 12, 2, "H")->Hide(1);
    mgr->Run("PICK", 2);
    EXPECT_EQ(Picked(), "A,B");
    PickOnly({dm->GetChildHead()});
    mgr->Run("PICK", 3);
    EXPECT_EQ(Picked(), "B");
    EXPECT_EQ(mgr->OnKeyDown(VK_ESCAPE, 1, 0), 1);
    EXPECT_EQ(Picked(), "");
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(PickTest, DeleteHonoursTheEditRightOnKeyAndMenu)
{
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    PickOnly({a});
    SetUser(QUser::WORD_EDITENTITY);
    EXPECT_FALSE(mgr->IsEnable("PICK", 1));
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 0);
    EXPECT_EQ(Count(), 1);

    gf_SetUserMgr(nullptr);
    EXPECT_TRUE(mgr->IsEnable("PICK", 1));
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(undo->GetLastUndoName(), "Delete");
    undo->Undo();
    EXPECT_EQ(Count(), 1);
}

TEST_F(PickTest, AltArrowsAndAltDeleteThroughTheViewChangeNothing)
{
    cfg.m_dNudgeDist = 1;
    PickOnly({AddRect(0, 0, 2, 2, "A")});
    QWidget* area = view->GetDrawWnd();
    QTest::keyClick(area, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(area, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(area, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(Count(), 1);
    ExpectBox(dm->GetPickBox(), 0, 0, 2, 2);
    EXPECT_FALSE(undo->CanUndo());

    // The same keys without Alt do reach the tool.
    QTest::keyClick(area, Qt::Key_Left);
    ExpectBox(dm->GetPickBox(), -1, 0, 1, 2);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(Count(), 0);
}

TEST_F(PickTest, CopyPasteRoundTripWithThePasteOffset)
{
    cfg.m_dPasteOffsetX = 1;
    cfg.m_dPasteOffsetY = 2;
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    EXPECT_FALSE(mgr->IsEnable("PICK", 20)) << "empty clipboard";
    PickOnly({a});
    mgr->Run("PICK", 19);
    ASSERT_TRUE(mgr->IsEnable("PICK", 20));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("application/x-tolvex-clipboard-format-2x"));

    mgr->Run("PICK", 20);
    // The next rubber band must land in the visible buffer, not the cached picture.
    EXPECT_EQ(dc->GetCurBuffer(), 1);
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    EXPECT_EQ(dc->GetCurBuffer(), 1);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 2);
    EXPECT_EQ(undo->GetLastUndoName(), "Paste");
    // Both pastes sit at the copied place moved by the offset, which does not grow.
    const CEntity* second = a->GetNext();
    ExpectBox(second->GetBox(), 1, 2, 3, 4);
    ExpectBox(second->GetNext()->GetBox(), 1, 2, 3, 4);
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_TRUE(second->GetNext()->IsPicked());
    EXPECT_EQ(second->GetName(), "A");

    // Cut: copy first, then one "Delete" step.
    PickOnly({a});
    mgr->OnCtrlMessage(CTRLMSG_CUT, nullptr);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(undo->GetLastUndoName(), "Delete");
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    ExpectBox(dm->GetPickBox(), 1, 2, 3, 4);

    const int steps = undo->GetCurrUndoTimes();

    CCmdUI ui;
    EXPECT_EQ(mgr->OnUpdateCtrlMessage(CTRLMSG_COPY, &ui), 1);
    EXPECT_TRUE(ui.IsEnabled());

    // A picture becomes one bitmap at the origin, picked, in one step, every pixel kept; copied
    // and pasted again through the private format it keeps them too.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(x * 50, y * 100, 255 - x * y * 10));
    auto* picture = new QMimeData;
    picture->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_TRUE(mgr->IsEnable("PICK", 20));
    cfg.m_nDefaultPen = 7;
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    const CEntity* last = dm->GetChildTail();
    ASSERT_EQ(last->GetType(), ENT_BITMAP);
    EXPECT_TRUE(last->IsPicked());
    EXPECT_EQ(last->GetPen(), 7);
    const auto* pasted = static_cast<const CEntBitmap*>(last);
    EXPECT_NEAR(pasted->GetPosPoint().x, 0.0, 1e-12);
    EXPECT_EQ(pasted->GetSourceImage().GetImage().convertToFormat(QImage::Format_RGB32), image);

    mgr->Run("PICK", 19);
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    ASSERT_EQ(Count(), 5);
    ASSERT_EQ(dm->GetChildTail()->GetType(), ENT_BITMAP);
    EXPECT_EQ(static_cast<const CEntBitmap*>(dm->GetChildTail())->GetSourceImage().GetImage().convertToFormat(QImage::Format_RGB32),
              image);
}

TEST_F(PickTest, PasteThatCannotMoveEveryEntityAddsNothing)
{
    // Shapes and points refuse to leave the coordinate range; a curve would go along.
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    CEntity* b = Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 5)), "B");
    CEntity* c = Add(new CEntPoint2d(Pt2d(3, 3)), "C");
    PickOnly({a, b, c});
    mgr->Run("PICK", 19);
    cfg.m_dPasteOffsetX = 1e13;
    AnswerBoxes({IDOK});
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    EXPECT_EQ(BoxTexts(), QStringList{"The paste offset moves the objects out of range: nothing was pasted!"});
    EXPECT_EQ(Count(), 3);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(Picked(), "A,B,C");
    ExpectBox(dm->GetBox(), 0, 0, 10, 5);
}

TEST_F(PickTest, DamagedClipboardBlockIsReportedAndChangesNothing)
{
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    PickOnly({a});
    auto* bad = new QMimeData;
    bad->setData("application/x-tolvex-clipboard-format-2x", QByteArray("TLXC garbage"));
    QGuiApplication::clipboard()->setMimeData(bad);
    AnswerBoxes({IDOK});
    mgr->OnCtrlMessage(CTRLMSG_PASTE, nullptr);
    EXPECT_EQ(BoxTexts(), QStringList{"The clipboard data is damaged and cannot be pasted!"});
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 0);
    EXPECT_EQ(Picked(), "A");
}

// A rectangle whose data cannot be written, so no copy of it can reach the clipboard.
class CUnwritableRect : public CEntRect2d
{
public:
    using CEntRect2d::CEntRect2d;
    ENTITY_COPY_IMPL(CUnwritableRect)
    int WriteOwn(CRecordWriter&) const override { return 0; }
};

struct FailedCopyCase
{
    const char* name;
    bool noFormat;
    bool unwritable;
    bool byCtrlMessage;
};

void PrintTo(const FailedCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickFailedCutTest : public PickTest, public testing::WithParamInterface<FailedCopyCase>
{
};

TEST_P(PickFailedCutTest, KeepsTheEntities)
{
    const FailedCopyCase& c = GetParam();
    if (c.noFormat)
        gf_SetClipboardFormat(QString());
    CEntity* a = c.unwritable ? Add(new CUnwritableRect(Pt2d(0, 0), Pt2d(2, 2)), "A") : AddRect(0, 0, 2, 2, "A");
    PickOnly({a});
    if (c.byCtrlMessage)
        mgr->OnCtrlMessage(CTRLMSG_CUT, nullptr);
    else
        mgr->Run("PICK", 18);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Picked(), "A");
    EXPECT_EQ(undo->GetCurrUndoTimes(), 0);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data && data->hasFormat("application/x-tolvex-clipboard-format-2x"));
}

INSTANTIATE_TEST_SUITE_P(CopyFails, PickFailedCutTest,
                         testing::Values(FailedCopyCase{"NoFormatMenu", true, false, false},
                                         FailedCopyCase{"NoFormatCtrlCode", true, false, true},
                                         FailedCopyCase{"ExportFailsMenu", false, true, false},
                                         FailedCopyCase{"ExportFailsCtrlCode", false, true, true}),
                         [](const testing::TestParamInfo<FailedCopyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PickTest, PickByPenPicksTheVisibleUnlockedEntitiesOfThatPen)
{
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    CEntity* b = AddRect(5, 0, 7, 2, "B");
    CEntity* c = AddRect(10, 0, 12, 2, "C");
    b->SetPen(2);
    c->SetPen(2);
    c->Hide(1);
    PickOnly({a});
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        d.GetPenList()->selectRow(2);
        d.PressButton(IDOK);
    });
    mgr->OnCtrlMessage(4104, nullptr);
    EXPECT_EQ(Picked(), "B");
}

// The panel's buttons and the menu's sub-commands reach the same operations: each pair, run
// on the same document, must leave the same document, clipboard, tool state and step count.
struct PanelCodeCase
{
    const char* what;
    quint16 code;
    int sub;
};

TEST_F(PickTest, EachPanelCodeDoesWhatItsSubCommandDoes)
{
    const PanelCodeCase cases[] = {
        {"delete", 4097, 1},       {"pick all", 4098, 2},    {"invert", 4099, 3},
        {"lock", 4100, 5},         {"unlock", 4101, 6},      {"unlock all", 4102, 7},
        {"origin", 4103, 21},      {"by pen", 4104, 22},     {"mirror X", 4105, 23},
        {"mirror Y", 4106, 24},    {"show", 4107, 25},       {"hide", 4108, 26},
        {"cut", CTRLMSG_CUT, 18},  {"copy", CTRLMSG_COPY, 19}, {"paste", CTRLMSG_PASTE, 20},
    };
    cfg.m_dToOriginX = -3;
    cfg.m_dPasteOffsetX = 1;
    const QString mime = QStringLiteral("application/x-tolvex-clipboard-format-2x");
    // A and C picked (unequal, so both mirrors move them), B of pen 2, L locked.
    const auto build = [&](const PanelCodeCase& c) {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->clear();
        dm->ResetPickLockParam();
        dm->ResetLockParam();
        dm->DestoryAll();
        CEntity* a = AddRect(0, 0, 2, 2, "A");
        CEntity* cc = AddRect(5, 0, 6, 1, "C");
        AddRect(10, 0, 12, 2, "B")->SetPen(2);
        CEntity* l = AddRect(15, 0, 17, 2, "L");
        dm->BeginLock();
        dm->LockEntity(l, 1);
        dm->EndLock();
        PickOnly({a, cc});
        if (c.sub == 25)
            a->Hide(1);
        if (c.sub == 6)
            Click(Pt2d(15, 1));
        if (c.sub == 20)
            mgr->Run("PICK", 19);
        if (c.sub == 22)
            ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
                d.GetPenList()->selectRow(2);
                d.PressButton(IDOK);
            });
        undo->Destory();
    };
    const auto snapshot = [&] {
        QStringList s;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext()) {
            const Box2d b = e->GetBox();
            s << QString::asprintf("%s %.3f %.3f %.3f %.3f %c%c%c", qUtf8Printable(e->GetName()), b.x1, b.y1, b.x2,
                                   b.y2, e->IsPicked() ? 'p' : '-', e->IsLock() ? 'l' : '-', e->IsHide() ? 'h' : '-');
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        s << QString::asprintf("picks %d locked picks %d state %d steps %d clip %d", dm->GetPickCount(),
                               dm->GetPickLockCount(), pick->GetState(), undo->GetCurrUndoTimes(),
                               data && data->hasFormat(mime) ? 1 : 0);
        return s.join(QLatin1Char('\n')).toStdString();
    };
    for (const PanelCodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        build(c);
        const std::string before = snapshot();
        mgr->Run("PICK", c.sub);
        const std::string bySub = snapshot();
        EXPECT_NE(bySub, before) << "the case must change something to tell the operations apart";
        build(c);
        EXPECT_EQ(mgr->OnCtrlMessage(c.code, nullptr), 1);
        EXPECT_EQ(snapshot(), bySub);
    }
}

TEST_F(PickTest, StatusLineShowsCountAndSize)
{
    CEntity* a = AddRect(0, 0, 2, 2, "A");
    CEntity* b = AddRect(5, 0, 7, 1, "B");
    PickOnly({});
    EXPECT_EQ(pick->GetTip(), "No object pick");
    PickOnly({a});
    EXPECT_TRUE(pick->GetTip().startsWith("Pick: 1Pick object object:")) << pick->GetTip().toStdString();
    EXPECT_TRUE(pick->GetTip().endsWith("Size: X2.000 Y2.000")) << pick->GetTip().toStdString();
    PickOnly({a, b});
    EXPECT_EQ(pick->GetTip(), "Pick: 2Pick object Size: X7.00 Y2.00");
    // A bitmap adds the resolution it marks at: its pixels per inch, or the fixed pair.
    QImage img(50, 20, QImage::Format_Grayscale8);
    img.setDotsPerMeterX(10000);   // 254 dpi
    img.setDotsPerMeterY(5000);
    auto* bmp = new CEntBitmap;
    ASSERT_EQ(bmp->Create(img, Pt2d(10, 10)), 1);
    Add(bmp, "BMP");
    PickOnly({bmp});
    EXPECT_TRUE(pick->GetTip().endsWith("X5.000 Y4.000 DPI(254,127)")) << pick->GetTip().toStdString();
    bmp->m_nFlags = CEntBitmap::BMPFIX_DPI;
    bmp->m_nDpiX = 600;
    bmp->m_nDpiY = 300;
    PickOnly({bmp});
    EXPECT_TRUE(pick->GetTip().endsWith(" DPI(600,300)")) << pick->GetTip().toStdString();
}

// A plain text, or a hatch whose first child is one, ends the line with the text's string;
// every other kind of text, alone or under a hatch, does not.
TEST_F(PickTest, StatusLineOfAPlainTextEndsWithItsString)
{
    auto text = [](int type, const char* s) {
        auto* t = new CEntText(type);
        t->m_strText = QString::fromLatin1(s);
        return t;
    };
    auto hatchOf = [](CEntity* child) {
        auto* hatch = new CEntHatchGroup;
        child->InsertToChildTail(hatch);
        return hatch;
    };
    auto* elements = new CEntSuperText;
    elements->m_strText = QStringLiteral("CD34");
    auto* hatchedElements = new CEntSuperText;
    hatchedElements->m_strText = QStringLiteral("EF56");
    auto* rectHatch = hatchOf(new CEntRect2d(Pt2d(0, 0), Pt2d(2, 2)));
    struct Case { const char* name; CEntity* e; const char* tail; };
    const Case cases[] = {
        {"plain text", Add(text(ENT_TEXT, "AB12"), "T1"), "Text:AB12"},
        {"hatch of a plain text", Add(hatchOf(text(ENT_TEXT, "GH78")), "H1"), "Text:GH78"},
        {"circle text", Add(text(ENT_CIRCLETEXT, "IJ90"), "T3"), nullptr},
        {"path text", Add(text(ENT_PATHTEXT, "KL12"), "T4"), nullptr},
        {"text with elements", Add(elements, "T2"), nullptr},
        {"hatch of a circle text", Add(hatchOf(text(ENT_CIRCLETEXT, "MN34")), "H3"), nullptr},
        {"hatch of a text with elements", Add(hatchOf(hatchedElements), "H4"), nullptr},
        {"hatch of a rectangle", Add(rectHatch, "H2"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickOnly({c.e});
        const QString tip = pick->GetTip();
        const QRegularExpression withText(QStringLiteral("Size: X\\d+\\.\\d{3} Y\\d+\\.\\d{3}Text:"));
        if (c.tail)
            EXPECT_TRUE(tip.endsWith(QString::fromLatin1(c.tail)) && tip.contains(withText)) << tip.toStdString();
        else
            EXPECT_FALSE(tip.contains(QStringLiteral("Text:"))) << tip.toStdString();
    }
}

TEST_F(PickTest, AnotherCommandDropsADragWithoutApplyingIt)
{
    mgr->RegisterCmd(new CCommand(QStringLiteral("OTHER"), nullptr));
    CEntity* r = AddRect(0, 0, 10, 5, "R");
    PickOnly({r});
    Press(Pt2d(5, 5));
    Move(Pt2d(5, 9));
    mgr->SetCaptureCmd(nullptr);
    mgr->Run("OTHER", 0);
    EXPECT_EQ(pick->GetState(), PDS_SCALE);
    EXPECT_FALSE(dc->IsCaptureCursor());
    Release(Pt2d(5, 9));
    ExpectBox(r->GetBox(), 0, 0, 10, 5);
    EXPECT_FALSE(undo->CanUndo());
}

} // namespace

namespace {

TEST_F(PickTest, CtrlArrowsRotateAndShiftArrowsNudgeFurther)
{
    cfg.m_dRotateAngle = 90;
    cfg.m_dNudgeDist = 1;
    cfg.m_dBigNudgeScale = 3;
    CEntity* r = AddRect(0, 0, 10, 4, "R");
    PickOnly({r});
        QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    EXPECT_EQ(mgr->OnKeyDown(VK_LEFT, 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Control);
    ExpectBox(dm->GetPickBox(), 3, -3, 7, 7, "a quarter turn about the box centre");
    QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    ExpectBox(dm->GetPickBox(), 6, -3, 10, 7, "Shift multiplies the step");
    EXPECT_EQ(undo->GetCurrUndoTimes(), 2);
    EXPECT_EQ(mgr->OnKeyDown('Q', 1, 0), 0);
}

} // namespace

namespace {

// An operation whose runs the manager remembers for the repeat entries.
class CRepeatProbe : public CCommand
{
public:
    CRepeatProbe() : CCommand(QStringLiteral("REPEATPROBE"), nullptr) { m_nClassValue = CMDCLASS_REPEAT; }
    QString GetSubCmdName(int) const override { return QStringLiteral("Group"); }
    void Run(int, quintptr) override { StopBySelf(); }
};

// With no main frame (a view on its own), a chosen item still reaches the view, and only once
// the menu has closed.
TEST_F(PickTest, PickContextMenuWithoutAFrameGoesToTheViewAfterTheMenu)
{
    PickOnly({AddRect(0, 0, 2, 2, "A")});
    EXPECT_EQ(mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(1, 1))), 1);
    QMenu* menu = pick->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    QAction* cut = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 57635)
            cut = a;
    ASSERT_NE(cut, nullptr);
    cut->trigger();
    EXPECT_EQ(Count(), 1) << "ran while the menu was open";
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(undo->GetLastUndoName(), "Delete");
}

TEST_F(PickTest, ContextMenuOffersRepeatSnapsAndClipboard)
{
    mgr->RegisterCmd(new CRepeatProbe);
    EXPECT_EQ(mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(1, 1))), 1);
    QMenu* menu = pick->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    QList<int> ids;
    for (QAction* a : menu->actions())
        ids << (a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, (QList<int>{32790, 32788, 32789, 57635, 57634, 57637}));
    EXPECT_EQ(menu->actions().at(3)->text(), "Cu&t\tCtrl+X");
    menu->close();

    mgr->Run("REPEATPROBE", 0);
    mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(1, 1)));
    menu = pick->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->data().toInt(), 40004);
    EXPECT_EQ(menu->actions().at(0)->text(), "Repeat command1:Group");
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    menu->close();
}

} // namespace
