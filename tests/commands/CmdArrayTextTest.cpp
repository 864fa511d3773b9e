#include "commands/CmdArrayText.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/model/UndoMgr.h"
#include "properties/DlgEntProp.h"
#include "properties/PosSizeFields.h"
#include "tests/support/ViewHarness.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A view of 500 x 400 pixels at 0.1 units a pixel (x -25..25, y -20..20) with DejaVu Sans as
// font 0. Texts are "II", 4 high, arrayed by (10, 8): copy 0 at the origin, 1 to its right,
// 2 above it, 3 above 1.
class CmdArrayTextTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
        cfg.m_dNudgeDist = 1;
        cfg.m_dBigNudgeScale = 3;
        cfg.m_dRotateAngle = 90;
        CreateView(QSize(500, 400));
        SetZoom(0.1);
        cmd = dynamic_cast<CCmdArrayText*>(mgr->GetCmd(QStringLiteral("ARRAYTEXT")));
        ASSERT_NE(cmd, nullptr);
    }
    void TearDown() override
    {
        gf_SetUserMgr(nullptr);
        ViewHarness::TearDown();
    }

    CEntSuperText* MakeText(int cols, int rows, int arraySwitch = TEXTARRAY_ON, double x = 0)
    {
        auto* t = new CEntSuperText;
        t->m_strText = QStringLiteral("II");
        t->m_font.m_dHeight = 4;
        t->m_font.m_dWidth = 2;
        t->m_ptPos = Pt2d(x, 0);
        t->m_nArrayCntX = cols;
        t->m_nArrayCntY = rows;
        t->m_dArrayDistX = 10;
        t->m_dArrayDistY = 8;
        t->m_nTextArray = arraySwitch;
        t->RebuildAllStrCurve();
        return t;
    }
    // A picked 2 x 2 text, no undo history, and the command running on it.
    CEntSuperText* Start()
    {
        CEntSuperText* t = MakeText(2, 2);
        Add(t, true);
        undo->Destory();
        EXPECT_EQ(mgr->Run(QStringLiteral("ARRAYTEXT"), 0), 1);
        EXPECT_EQ(cmd->GetText(), t);
        return t;
    }

    std::vector<CEntity*> Copies() const
    {
        std::vector<CEntity*> out;
        for (CEntity* c = cmd->GetFirstChild(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }
    Box2d CopyBox(int j) const { return Copies().at(size_t(j))->GetBox(); }
    // A point on copy j's outline, a quarter up its left side: away from every handle.
    Pt2d Edge(int j) const
    {
        const Box2d b = CopyBox(j);
        return Pt2d(b.x1, b.y1 + b.Height() / 4);
    }
    QString Picked() const
    {
        QStringList out;
        const std::vector<CEntity*> copies = Copies();
        for (size_t j = 0; j < copies.size(); ++j)
            if (copies[j]->IsPicked())
                out << QString::number(j);
        return out.join(',');
    }
    void PickCopies(std::initializer_list<int> js)
    {
        cmd->UnpickAllChildren();
        for (int j : js)
            Copies().at(size_t(j))->Pick(1);
        cmd->GetEngine().SetState(PDS_SCALE);
    }
    void SetUser(int rightOff)
    {
        users = std::make_unique<QUserMgr>();
        auto* user = new QUser;
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, w == rightOff ? 0 : 1);
        users->AddUser(user);
        users->SetCurUser(user);
        gf_SetUserMgr(users.get());
    }
    static void ExpectBox(const Box2d& got, const Box2d& want, double tol = 1e-6)
    {
        EXPECT_NEAR(got.x1, want.x1, tol);
        EXPECT_NEAR(got.y1, want.y1, tol);
        EXPECT_NEAR(got.x2, want.x2, tol);
        EXPECT_NEAR(got.y2, want.y2, tol);
    }
    static Box2d Moved(Box2d b, double dx, double dy)
    {
        b.Move(Pt2d(dx, dy));
        return b;
    }
    static bool Same(const CMatrix2d& a, const CMatrix2d& b)
    {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 2; ++k)
                if (std::fabs(a.m[i][k] - b.m[i][k]) > 1e-9)
                    return false;
        return true;
    }
    static bool Finite(const CMatrix2d& m)
    {
        for (const auto& row : m.m)
            for (double v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    }

    CCmdArrayText* cmd = nullptr;
    std::unique_ptr<QUserMgr> users;
};

} // namespace

// ---------------------------------------------------------------- enabling and start

TEST_F(CmdArrayTextTest, EnabledOnlyForAPickedArrayedTextAndTheFirstOneIsEdited)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool enabled;
    };
    const Case cases[] = {
        {"array of 1 x 1", [&] { Add(MakeText(1, 1), true); }, false},
        {"array switch off", [&] { Add(MakeText(2, 2, 0), true); }, false},
        {"arrayed text inside a group",
         [&] {
             auto* g = new CEntGroup;
             CEntSuperText* t = MakeText(2, 1);
             t->InsertToChildTail(g);
             g->UpdateBox(UPDATEBOX_TREE);
             Add(g, true);
         },
         false},
        {"a row of two", [&] { Add(MakeText(2, 1), true); }, true},
        {"without the edit right",
         [&] {
             Add(MakeText(2, 2), true);
             SetUser(QUser::WORD_EDITENTITY);
         },
         false},
        {"not picked", [&] { Add(MakeText(2, 2), false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        gf_SetUserMgr(nullptr);
        c.make();
        EXPECT_EQ(cmd->IsEnable(0), c.enabled);
    }

    // Several qualifying texts: the first in pick order is edited, and all lose the pick.
    dm->DestoryAll();
    CEntSuperText* a = MakeText(2, 2);
    CEntSuperText* b = MakeText(2, 2, TEXTARRAY_ON, -20);
    Add(a);
    Add(b);
    Add(MakeText(1, 1, TEXTARRAY_ON, 20));
    dm->BeginPick();
    dm->PickEntity(dm->GetChildHead()->GetNext()->GetNext(), 1);
    dm->PickEntity(b, 1);
    dm->PickEntity(a, 1);
    dm->EndPick();
    ASSERT_EQ(mgr->Run(QStringLiteral("ARRAYTEXT"), 0), 1);
    EXPECT_EQ(mgr->GetCurCmd(), cmd);
    EXPECT_EQ(cmd->GetText(), b);
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(cmd->GetPickChildCount(), 0);
    EXPECT_EQ(cmd->GetTip(), QStringLiteral("No object pick"));

    // Started without a qualifying text it ends at once and the pick is gone too.
    Add(MakeText(1, 1), true);
    mgr->Run(QStringLiteral("PICK"), 0);
    dm->BeginPick();
    dm->PickEntity(TopLevel().back(), 1);
    dm->EndPick();
    mgr->Run(QStringLiteral("ARRAYTEXT"), 0);
    EXPECT_EQ(mgr->GetCurCmd()->GetCmdName(), QStringLiteral("PICK"));
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(cmd->GetText(), nullptr);
}

// ---------------------------------------------------------------- picking

TEST_F(CmdArrayTextTest, ClickAndBandPickCopiesWithShiftAndCtrl)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* picked;
    };
    const auto band = [&](int from, int to, double grow, bool leftwards, unsigned keys = 0) {
        Box2d b = CopyBox(from);
        b += CopyBox(to);
        const Pt2d lo(b.x1 - grow, b.y1 - grow), hi(b.x2 + grow, b.y2 + grow);
        if (leftwards)
            Drag(hi, lo, keys);
        else
            Drag(lo, hi, keys);
    };
    // A band whose right edge runs through the middle of copies 0 and 2.
    const auto halfBand = [&](bool leftwards) {
        const Pt2d lo(-2, -2), hi((CopyBox(0).x1 + CopyBox(0).x2) / 2, 14);
        if (leftwards)
            Drag(hi, lo);
        else
            Drag(lo, hi);
    };
    const Case cases[] = {
        {"click on a copy", [&] { Click(Edge(1)); }, "1"},
        {"press 4 pixels away is still a click at the release",
         [&] { Drag(Edge(2) + Pt2d(-0.4, 0.4), Edge(2)); }, "2"},
        {"5 pixels make a band that encloses nothing", [&] { Drag(Edge(2) + Pt2d(-0.5, 0), Edge(2)); }, ""},
        {"click elsewhere unpicks", [&] { Click(Edge(1)); Click(Pt2d(5, -10)); }, ""},
        {"click on another replaces", [&] { Click(Edge(1)); Click(Edge(3)); }, "3"},
        {"shift adds", [&] { Click(Edge(1)); Click(Edge(3), MK_SHIFT); }, "1,3"},
        {"ctrl adds an unpicked one", [&] { Click(Edge(1)); Click(Edge(0), MK_CONTROL); }, "0,1"},
        {"ctrl toggles a picked one off", [&] { PickCopies({0, 1}); cmd->PickChildren(MK_CONTROL, Edge(1), Edge(1)); }, "0"},
        {"shift with ctrl acts as shift", [&] { PickCopies({0, 1}); cmd->PickChildren(MK_SHIFT | MK_CONTROL, Edge(1), Edge(1)); }, "0,1"},
        {"rightward band encloses", [&] { band(0, 1, 0.5, false); }, "0,1"},
        {"rightward band ignores what it crosses", [&] { halfBand(false); }, ""},
        {"leftward band crosses", [&] { halfBand(true); }, "0,2"},
        {"plain band replaces", [&] { Click(Edge(3)); band(0, 2, 0.5, false); }, "0,2"},
        {"shift band only adds", [&] { Click(Edge(3)); band(0, 2, 0.5, false, MK_SHIFT); }, "0,2,3"},
        {"ctrl band only removes", [&] { PickCopies({0, 1, 3}); cmd->PickChildren(MK_CONTROL, Pt2d(-2, -2), Pt2d(24, 5)); }, "3"},
        {"hidden and locked copies stay out",
         [&] {
             Copies()[1]->Hide(1);
             Copies()[2]->Lock(1);
             band(0, 3, 0.5, false);
         },
         "0,3"},
        {"an empty copy is never picked by a band and loses its pick",
         [&] {
             CEntity* c = Copies()[3];
             for (CEntity* e : c->DetachAllChild())
                 delete e;
             c->UpdateBox(UPDATEBOX_SELF);
             c->Pick(1);
             band(0, 2, 12, false);
         },
         "0,1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        Start();
        c.act();
        EXPECT_EQ(Picked(), c.picked);
        EXPECT_EQ(dm->GetPickCount(), 0);
        EXPECT_FALSE(undo->CanUndo());
    }
}

TEST_F(CmdArrayTextTest, HatchedTextPicksTheHatchsChildrenNeverTheHatch)
{
    CEntSuperText* t = MakeText(2, 1);
    CEntHatchGroup* hatch = t->AttachHatch(std::make_unique<CEntHatchGroup>());
    Add(t, true);
    ASSERT_EQ(mgr->Run(QStringLiteral("ARRAYTEXT"), 0), 1);
    ASSERT_EQ(cmd->GetFirstChild(), hatch->GetChildHead());
    ASSERT_EQ(Copies().size(), 2u);
    Click(Edge(1));
    EXPECT_EQ(Picked(), "1");
    EXPECT_FALSE(hatch->IsPicked());
    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 1);
    auto* now = dynamic_cast<CEntSuperText*>(TopLevel().front());
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now->GetHatch(), nullptr);
    EXPECT_EQ(cmd->GetFirstChild(), now->GetHatch()->GetChildHead());
    EXPECT_EQ(Picked(), "1");
}

// ---------------------------------------------------------------- transforms

TEST_F(CmdArrayTextTest, FirstEditTurnsTheCommonMatrixIntoTheListAndMultipliesOnTheRight)
{
    CEntSuperText* t = MakeText(2, 2);
    const CMatrix2d common = CMatrix2d().Scale(0, 0, 2, 2);
    t->m_matArrayCommon = common;
    t->RebuildAllStrCurve();
    Add(t, true);
    undo->Destory();
    mgr->Run(QStringLiteral("ARRAYTEXT"), 0);
    const Box2d before[] = {CopyBox(0), CopyBox(1), CopyBox(2), CopyBox(3)};
    Click(Edge(1));
    Click(Edge(2), MK_SHIFT);
    ASSERT_EQ(Picked(), "1,2");

    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 1);
    auto* now = dynamic_cast<CEntSuperText*>(TopLevel().front());
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, t);
    EXPECT_EQ(cmd->GetText(), now);
    ASSERT_EQ(now->m_arrayCopyMats.size(), 4u);
    EXPECT_TRUE(now->m_matArrayCommon.IsIdentity());
    // The entry's own transform first, then the move: the move is not scaled.
    const CMatrix2d moved = common * CMatrix2d().Move(1, 0);
    for (int j : {0, 3})
        EXPECT_TRUE(Same(now->m_arrayCopyMats[size_t(j)], common)) << j;
    for (int j : {1, 2})
        EXPECT_TRUE(Same(now->m_arrayCopyMats[size_t(j)], moved)) << j;
    ExpectBox(CopyBox(0), before[0]);
    ExpectBox(CopyBox(1), Moved(before[1], 1, 0));
    ExpectBox(CopyBox(2), Moved(before[2], 1, 0));
    ExpectBox(CopyBox(3), before[3]);
    EXPECT_EQ(Picked(), "1,2");
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Array Text"));
    EXPECT_EQ(cmd->GetTip().left(8), QStringLiteral("Pick: 2P"));

    // Ctrl turns the picked copies a quarter about their box centre; Shift makes the step bigger.
    const Box2d pair = cmd->GetPickChildBox();
    QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    EXPECT_EQ(mgr->OnKeyDown(VK_LEFT, 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Control);
    const Pt2d c = pair.GetCenterPt();
    ExpectBox(cmd->GetPickChildBox(), Box2d(c.x - pair.Height() / 2, c.y - pair.Width() / 2,
                                            c.x + pair.Height() / 2, c.y + pair.Width() / 2));
    const Box2d turned = cmd->GetPickChildBox();
    QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(mgr->OnKeyDown(VK_DOWN, 1, 0), 1);
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    ExpectBox(cmd->GetPickChildBox(), Moved(turned, 0, -3));
    // Delete and C do nothing while single copies are edited; other keys are not taken.
    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 1);
    EXPECT_EQ(mgr->OnKeyDown('Q', 1, 0), 0);
    EXPECT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 3);

    // Undo back to the start: the command lets go of the text it no longer finds.
    undo->Undo(3);
    ASSERT_EQ(TopLevel().front(), t);
    EXPECT_TRUE(t->m_arrayCopyMats.empty());
    EXPECT_TRUE(Same(t->m_matArrayCommon, common));
    EXPECT_EQ(mgr->GetCurCmd()->GetCmdName(), QStringLiteral("PICK"));
    EXPECT_EQ(cmd->GetText(), nullptr);
    for (CEntity* e = t->GetChildHead(); e; e = e->GetNext())
        EXPECT_FALSE(e->IsPicked()) << "the undone text keeps no picked copies";
}

TEST_F(CmdArrayTextTest, RefusedWithoutEditingOrKindOrMatchingCopies)
{
    CEntSuperText* t = Start();
    PickCopies({0});
    const CMatrix2d m = CMatrix2d().Move(1, 0);

    cfg.m_nWorkMode = 2;
    EXPECT_EQ(cmd->TransformPickChildren(m, TRANS_MOVE), 0);
    EXPECT_EQ(mgr->OnKeyDown(VK_RIGHT, 1, 0), 0);
    cfg.m_nWorkMode = 0;
    EXPECT_EQ(cmd->TransformPickChildren(m, 0), 0);
    EXPECT_EQ(cmd->TransformPickChildren(CMatrix2d().Scale(0, 0, 0, 1), TRANS_SCALE), 0);
    cmd->UnpickAllChildren();
    EXPECT_EQ(cmd->TransformPickChildren(m, TRANS_MOVE), 0);

    // Copies that do not match the counts (three for 2 x 2), or a list of another length.
    PickCopies({3});
    CEntity* extra = Copies()[3];
    extra->Remove();
    PickCopies({2});
    EXPECT_EQ(cmd->TransformPickChildren(m, TRANS_MOVE), 0);
    delete extra;
    t->RebuildAllStrCurve();
    t->m_arrayCopyMats.assign(5, CMatrix2d());
    PickCopies({3});
    EXPECT_EQ(cmd->TransformPickChildren(m, TRANS_MOVE), 0);
    EXPECT_EQ(t->m_arrayCopyMats.size(), 5u);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(TopLevel().front(), t);
}

TEST_F(CmdArrayTextTest, HandleDragsScaleMirrorMoveAndRotateTheCopies)
{
    struct Case
    {
        const char* name;
        // Gets the picked box; drives the mouse.
        std::function<void(const Box2d&)> drag;
        // Checks the box after against the box before.
        std::function<void(const Box2d&, const Box2d&)> check;
    };
    const Case cases[] = {
        {"a corner past the anchor mirrors both axes about it, keeping the shape",
         [&](const Box2d& b) { Drag(Pt2d(b.x2, b.y2), Pt2d(b.x1 - b.Width(), b.y1 - b.Height())); },
         [](const Box2d& a, const Box2d& b) {
             EXPECT_NEAR(a.x2, b.x1, 1e-6);
             EXPECT_NEAR(a.y2, b.y1, 1e-6);
             EXPECT_NEAR(a.Width() / a.Height(), b.Width() / b.Height(), 1e-6);
         }},
        {"shift on a side handle scales about the centre",
         [&](const Box2d& b) { Drag(Pt2d(b.x2, (b.y1 + b.y2) / 2), Pt2d(b.x2 + 1, (b.y1 + b.y2) / 2), MK_SHIFT); },
         [&](const Box2d& a, const Box2d& b) {
             EXPECT_NEAR(a.GetCenterPt().x, b.GetCenterPt().x, 1e-6);
             EXPECT_NEAR(a.Height(), b.Height(), 1e-6);
             EXPECT_GT(a.Width(), b.Width() + 1);
         }},
        {"ctrl keeps the larger move", [&](const Box2d&) { Drag(Edge(1), Edge(1) + Pt2d(1, 3), MK_CONTROL); },
         [](const Box2d& a, const Box2d& b) { ExpectBox(a, Moved(b, 0, 3), 1e-6); }},
        {"ctrl keeps x on a tie", [&](const Box2d&) { Drag(Edge(1), Edge(1) + Pt2d(2, 2), MK_CONTROL); },
         [](const Box2d& a, const Box2d& b) { ExpectBox(a, Moved(b, 2, 0), 1e-6); }},
        {"shift on the centre moves and never copies",
         [&](const Box2d& b) { Drag(b.GetCenterPt(), b.GetCenterPt() + Pt2d(0, -3), MK_SHIFT); },
         [&](const Box2d& a, const Box2d& b) {
             EXPECT_NEAR(a.GetCenterPt().y, b.GetCenterPt().y - 3, 0.051);
             EXPECT_EQ(Copies().size(), 4u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        Start();
        Click(Edge(1));
        const Box2d before = cmd->GetPickChildBox();
        const Box2d other = CopyBox(0);
        c.drag(before);
        EXPECT_EQ(undo->GetCurrUndoTimes(), 1);
        EXPECT_EQ(Picked(), "1");
        EXPECT_EQ(cmd->GetState(), PDS_SCALE);
        c.check(cmd->GetPickChildBox(), before);
        ExpectBox(CopyBox(0), other);
    }

    // The status line shows the single factor while Shift doubles it about the centre.
    dm->DestoryAll();
    CEntSuperText* start = Start();
    const Box2d startBox = start->GetBox();
    Click(Edge(1));
    const Box2d b = cmd->GetPickChildBox();
    const Pt2d from = At(Pt2d(b.x2, (b.y1 + b.y2) / 2)), to = At(from + Pt2d(1, 0));
    Press(from, MK_SHIFT);
    Move(to, MK_SHIFT);
    const double sx = (to.x - b.x1) / (from.x - b.x1);
    EXPECT_TRUE(cmd->GetTip().contains(QString::asprintf("(%.2f%%)", sx * 100))) << cmd->GetTip().toStdString();
    Release(to, MK_SHIFT);
    EXPECT_NEAR(cmd->GetPickChildBox().Width(), b.Width() * (2 * sx - 1), 1e-6);

    // A click on a picked copy toggles rotate mode; a corner drag there turns the copy.
    Click(Edge(1));
    ASSERT_EQ(cmd->GetState(), PDS_ROTATE);
    const Box2d r = cmd->GetPickChildBox();
    Drag(Pt2d(r.x2, r.y2), Pt2d(r.x1 - 3, r.y2));
    EXPECT_EQ(cmd->GetState(), PDS_ROTATE);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 2);
    const auto* now = dynamic_cast<const CEntSuperText*>(TopLevel().front());
    ASSERT_NE(now, nullptr);
    EXPECT_GT(std::fabs(now->m_arrayCopyMats[1].m[0][1]), 0.1) << "a turn, not a scale";

    // Both drags undone: the text as it was, without a copy list.
    undo->Undo(2);
    ASSERT_EQ(TopLevel().front(), start);
    EXPECT_TRUE(start->m_arrayCopyMats.empty());
    ExpectBox(start->GetBox(), startBox);
}

TEST_F(CmdArrayTextTest, ZeroWidthCopyNeverGetsANonFiniteMatrix)
{
    CEntSuperText* t = Start();
    // Copy 1 becomes a vertical line: no width at all.
    CEntity* copy = Copies()[1];
    for (CEntity* e : copy->DetachAllChild())
        delete e;
    auto* line = new CEntCurve2d(Pt2d(12, 0), Pt2d(12, 4));
    line->UpdateBox();
    line->InsertToChildTail(copy);
    copy->UpdateBox(UPDATEBOX_SELF);
    t->UpdateBox(UPDATEBOX_TREE);
    Click(Pt2d(12, 1));
    ASSERT_EQ(Picked(), "1");
    ASSERT_EQ(cmd->GetPickChildBox().Width(), 0.0);

    // A corner dragged out: the press lies on the anchor's vertical line.
    Drag(Pt2d(12, 4), Pt2d(14, 6));
    auto* now = dynamic_cast<CEntSuperText*>(TopLevel().front());
    ASSERT_NE(now, nullptr);
    for (const CMatrix2d& m : now->m_arrayCopyMats)
        EXPECT_TRUE(Finite(m));

    // A vertical skew of a box without width does nothing, not even an undo step.
    dm->DestoryAll();
    t = Start();
    copy = Copies()[1];
    for (CEntity* e : copy->DetachAllChild())
        delete e;
    line = new CEntCurve2d(Pt2d(12, 0), Pt2d(12, 4));
    line->UpdateBox();
    line->InsertToChildTail(copy);
    copy->UpdateBox(UPDATEBOX_SELF);
    t->UpdateBox(UPDATEBOX_TREE);
    Click(Pt2d(12, 1));
    Click(Pt2d(12, 1));
    ASSERT_EQ(cmd->GetState(), PDS_ROTATE);
    Drag(Pt2d(12, 2), Pt2d(12, 5));
    EXPECT_FALSE(undo->CanUndo());
}

// ---------------------------------------------------------------- states

TEST_F(CmdArrayTextTest, StatesFollowPressesAndReleases)
{
    Start();
    EXPECT_EQ(cmd->GetState(), PDS_IDLE);
    Press(Pt2d(5, -10));
    EXPECT_EQ(cmd->GetState(), PDS_BAND);
    Release(Pt2d(5, -10));
    EXPECT_EQ(cmd->GetState(), PDS_SCALE);
    Click(Edge(1));
    Click(Edge(3), MK_SHIFT);
    EXPECT_EQ(cmd->GetState(), PDS_SCALE);
    // The frame's centre handle: a press moves; released on the centre pixel it opens rotate
    // mode about the box centre.
    const Pt2d centre = cmd->GetPickChildBox().GetCenterPt();
    Press(centre);
    EXPECT_EQ(cmd->GetState(), PDS_DRAG);
    Release(centre);
    EXPECT_EQ(cmd->GetState(), PDS_ROTATE);
    EXPECT_NEAR(cmd->GetEngine().GetRotateCentre().x, centre.x, 1e-9);
    // In rotate mode a click on the rotation centre that does not move it goes back.
    Press(centre);
    EXPECT_EQ(cmd->GetState(), PDS_MOVECENTRE);
    Release(centre);
    EXPECT_EQ(cmd->GetState(), PDS_SCALE);
    // A click on a picked copy opens rotate mode, which belongs to the first picked copy.
    Click(Edge(1));
    ASSERT_EQ(cmd->GetState(), PDS_ROTATE);
    PickCopies({2});
    cmd->GetEngine().SetState(PDS_ROTATE);
    cmd->Draw(dc, 0);
    EXPECT_EQ(cmd->GetState(), PDS_SCALE);
    // The right button is swallowed.
    EXPECT_EQ(mgr->OnRButtonDown(MK_RBUTTON, Dev(Edge(0))), 1);
    EXPECT_EQ(mgr->GetCurCmd(), cmd);
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(CmdArrayTextTest, CursorsShowTheCommandHandlesAndCopiesUnderTheMouse)
{
    // The command's own cursor over nothing; no hover cursors before a pick; the view's own
    // cursor again once the command lets go.
    Start();
    EXPECT_EQ(cmd->GetEngine().GetCursorId(), CUR_SCALECENTRE);
    EXPECT_TRUE(dc->GetWnd()->testAttribute(Qt::WA_SetCursor));
    Move(Edge(1));
    EXPECT_EQ(cmd->GetEngine().GetCursorId(), CUR_SCALECENTRE);
    Click(Edge(1));
    const Box2d b = cmd->GetPickChildBox();
    struct Case { const char* name; Pt2d at; int cursor; };
    const Case cases[] = {
        {"lower-left corner", Pt2d(b.x1, b.y1), CUR_DIAG_A},
        {"lower-right corner", Pt2d(b.x2, b.y1), CUR_DIAG_B},
        {"right middle", Pt2d(b.x2, (b.y1 + b.y2) / 2), CUR_HORZ},
        {"another copy", Edge(3), CUR_ENTITY},
        {"nothing", Pt2d(5, -10), CUR_SCALECENTRE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Move(c.at);
        EXPECT_EQ(cmd->GetEngine().GetCursorId(), c.cursor);
    }
    mgr->Run(QStringLiteral("PICK"), 0);
    EXPECT_EQ(cmd->GetText(), nullptr);
    EXPECT_FALSE(dc->GetWnd()->testAttribute(Qt::WA_SetCursor));
}

// ---------------------------------------------------------------- the text changing under the command

TEST_F(CmdArrayTextTest, FollowsAReplacedTextAndStopsWhenItIsGone)
{
    CEntSuperText* t = Start();
    Click(Edge(1));
    // A page's Modify: the text is replaced by an edited copy.
    auto* edited = static_cast<CEntSuperText*>(t->GetTreeCopy());
    edited->m_strText = QStringLiteral("III");
    edited->RebuildAllStrCurve();
    dm->BeginUndo("page");
    ASSERT_TRUE(t->UD_Replace(edited));
    dm->EndUndo();
    EXPECT_EQ(cmd->GetText(), edited);
    EXPECT_EQ(mgr->GetCurCmd(), cmd);
    EXPECT_EQ(cmd->GetPickChildCount(), 0);
    Click(Edge(1));
    EXPECT_EQ(mgr->OnKeyDown(VK_UP, 1, 0), 1);
    EXPECT_EQ(TopLevel().front()->GetType(), ENT_SUPERTEXT);

    struct Case
    {
        const char* name;
        std::function<void(CEntSuperText*)> act;
    };
    const Case cases[] = {
        {"replaced by a text without array",
         [&](CEntSuperText* x) {
             auto* plain = static_cast<CEntSuperText*>(x->GetTreeCopy());
             plain->m_nTextArray = 0;
             plain->RebuildAllStrCurve();
             dm->BeginUndo("page");
             x->UD_Replace(plain);
             dm->EndUndo();
         }},
        {"deleted",
         [&](CEntSuperText* x) {
             dm->BeginUndo("delete");
             x->UD_Delete();
             dm->EndUndo();
         }},
        {"a new document", [&](CEntSuperText*) { dm->DestoryAll(); }},
        {"another document opened", [&](CEntSuperText*) { mgr->OnMessage(CMD_DOCUMENT_OPENED, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntSuperText* x = Start();
        Click(Edge(0));
        c.act(x);
        EXPECT_EQ(cmd->GetText(), nullptr);
        EXPECT_EQ(mgr->GetCurCmd()->GetCmdName(), QStringLiteral("PICK"));
        // Nothing of the old text is touched any more.
        EXPECT_EQ(cmd->GetPickChildCount(), 0);
        EXPECT_EQ(mgr->OnKeyDown(VK_UP, 1, 0), 0);
        cmd->Draw(dc, 1);
    }
}

TEST_F(CmdArrayTextTest, PanelShowsAndMovesThePickedCopies)
{
    QWidget host;
    auto panel = std::make_unique<CDlgEntProp>();
    ASSERT_TRUE(panel->Create(&host, true));
    host.show();
    gf_AddEntityWnd(panel.get());
    Start();
    Click(Edge(1));
    const Box2d b = cmd->GetPickChildBox();
    using F = CPosSizeFields;
    EXPECT_EQ(panel->GetDlgItemText(F::IDC_W), gf_GetFloatStr(b.Width(), 3));
    EXPECT_TRUE(panel->IsDlgItemEnabled(F::IDC_X));
    EXPECT_FALSE(panel->IsDlgItemEnabled(F::IDC_Z));

    const double x = panel->GetDlgItemText(F::IDC_X).toDouble();
    panel->SetDlgItemText(F::IDC_X, QString::number(x + 2));
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    ExpectBox(cmd->GetPickChildBox(), Moved(b, 2, 0), 1e-3);
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Array Text"));
    EXPECT_EQ(Picked(), "1");
    // Every change of the copies refreshes the panel through the command manager.
    const double y = panel->GetDlgItemText(F::IDC_Y).toDouble();
    EXPECT_EQ(mgr->OnKeyDown(VK_UP, 1, 0), 1);
    EXPECT_NEAR(panel->GetDlgItemText(F::IDC_Y).toDouble(), y + 1, 1e-9);
    Click(Pt2d(5, -10));
    EXPECT_FALSE(panel->IsDlgItemEnabled(F::IDC_X));
    gf_RemoveEntityWnd(panel.get());
    panel->DestroyWindow();
    panel.reset();
}
