#include "tests/commands/DrawViewTest.h"

#include "core/DatumGrid.h"
#include "commands/CmdTransform.h"
#include "commands/DlgTransform.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/UiScripts.h"

#include <QLineEdit>

namespace {

constexpr double EPS = 1e-9;

// A rectangle that records the last matrix and kind it was transformed with.
class CRecordingRect : public CEntRect2d
{
public:
    ENTITY_COPY_IMPL(CRecordingRect)
    CRecordingRect(const Pt2d& a, const Pt2d& b) : CEntRect2d(a, b) {}
    int Transform(const CMatrix2d& m, int kind) override
    {
        m_last = m;
        m_nKind = kind;
        return CEntRect2d::Transform(m, kind);
    }
    CMatrix2d m_last;
    int m_nKind = 0;
};

void ExpectPt(const Pt2d& got, const Pt2d& want, const char* what = "")
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
}

class TransformTest : public DrawViewTest
{
protected:
    CRecordingRect* Rect(double x1, double y1, double x2, double y2)
    {
        return AddPicked(new CRecordingRect(Pt2d(x1, y1), Pt2d(x2, y2)));
    }
    CDlgTransform* Panel()
    {
        if (!mgr->Run("TRANSFORM", 0))
            return nullptr;
        return dynamic_cast<CCmdTransform*>(mgr->GetCmd("TRANSFORM"))->GetPanel();
    }
    void PickOnly(CEntity* e)
    {
        dm->BeginPick();
        dm->ResetPickParam();
        if (e)
            dm->PickEntity(e, 1);
        dm->UpdatePickBox();
        dm->EndPick();
    }
    CRecordingRect* Picked(int i = 0) const { return dynamic_cast<CRecordingRect*>(dm->GetPickEntity(i)); }
    static Pt2d Values(CTransPage& p)
    {
        return Pt2d(p.GetDlgItemText(CTransPage::IDC_EDITX).toDouble(), p.GetDlgItemText(CTransPage::IDC_EDITY).toDouble());
    }
    static void Type(CTransPage& p, double x, double y)
    {
        p.SetDlgItemText(CTransPage::IDC_EDITX, QString::number(x));
        p.SetDlgItemText(CTransPage::IDC_EDITY, QString::number(y));
    }
    // Presses Apply (or Apply to copy) and returns how many steps it added.
    int Press(CTransPage& p, bool copy = false)
    {
        const int steps = undo->GetCurrUndoTimes();
        EXPECT_TRUE(p.PressButton(copy ? CTransPage::IDC_APPLYCOPY : CTransPage::IDC_APPLY));
        return undo->GetCurrUndoTimes() - steps;
    }
};

} // namespace

TEST_F(TransformTest, ThePanelIsMadeOnceRegisteredAndKeepsItsStateWhenClosed)
{
    const int windows = mgr->GetEntityWndCount();
    CDlgTransform* panel = Panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK") << "the command ends at once";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(mgr->GetEntityWndCount(), windows + 1);
    EXPECT_EQ(panel->GetWindowText(), "Transform");
    // Nothing picked: the pages are disabled, the page buttons not.
    EXPECT_FALSE(panel->m_pageRotate.IsDlgItemEnabled(CTransPage::IDC_APPLY));
    EXPECT_TRUE(panel->IsDlgItemEnabled(CDlgTransform::IDC_SHEAR));

    ASSERT_TRUE(panel->PressButton(CDlgTransform::IDC_SCALE));
    EXPECT_TRUE(panel->m_pageScale.IsWindowVisible());
    EXPECT_FALSE(panel->m_pagePosition.IsWindowVisible());
    panel->m_pageScale.SetDlgItemText(CTransPage::IDC_EDITX, "70");
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    // Enter and Escape leave it alone.
    panel->SendCommand(IDOK);
    panel->SendCommand(IDCANCEL);

    EXPECT_EQ(Panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(mgr->GetEntityWndCount(), windows + 1);
    EXPECT_TRUE(panel->m_pageScale.IsWindowVisible());
    EXPECT_EQ(panel->m_pageScale.GetDlgItemText(CTransPage::IDC_EDITX), "70");
}

TEST_F(TransformTest, EveryPageShowsItsPictureBesideTheGridAndAFrameThroughIt)
{
    CDlgTransform* panel = Panel();
    ASSERT_TRUE(panel);
    CTransPage* pages[] = {&panel->m_pagePosition, &panel->m_pageRotate, &panel->m_pageScale,
                           &panel->m_pageSize, &panel->m_pageShear};
    QImage pictures[5];
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CTransPage* page = pages[i];
        page->resize(page->sizeHint().expandedTo(QSize(200, 300)));
        page->layout()->activate();
        auto* grid = page->findChild<CDatumGrid*>();
        auto* picture = page->findChild<QLabel*>(QStringLiteral("TransPicture"));
        ASSERT_TRUE(grid);
        ASSERT_TRUE(picture);
        pictures[i] = picture->pixmap().toImage();
        EXPECT_FALSE(pictures[i].isNull());
        EXPECT_EQ(picture->frameShadow(), QFrame::Sunken);
        EXPECT_GE(picture->x(), grid->geometry().right()) << "beside the grid";
        EXPECT_LT(picture->y(), grid->geometry().bottom());
        // The frame runs from box to box: between the upper-left and top-centre boxes it is drawn.
        const QRect a = page->GetDlgItem<QWidget>(CDatumGrid::IdOfIndex(6))->geometry();
        const QRect b = page->GetDlgItem<QWidget>(CDatumGrid::IdOfIndex(5))->geometry();
        const QImage shot = grid->grab().toImage();
        const QPoint between((a.right() + b.left()) / 2, a.center().y());
        EXPECT_NE(shot.pixel(between), shot.pixel(between + QPoint(0, 4))) << "a line through the boxes";
    }
    EXPECT_NE(pictures[1], pictures[0]) << "Rotate has its own picture";
    EXPECT_EQ(pictures[2], pictures[0]);
}

TEST_F(TransformTest, ReferencePointsOfABox)
{
    const Box2d b(0, 0, 20, 10);
    const Pt2d want[9] = {{0, 0}, {10, 0}, {20, 0}, {20, 5}, {20, 10}, {10, 10}, {0, 10}, {0, 5}, {10, 5}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ExpectPt(CTransPage::RefPoint(b, i), want[i]);
    }
    ExpectPt(CTransPage::RefPoint(b, 12), want[8], "any other index is the centre");

    Rect(0, 0, 20, 10);
    CDlgTransform* panel = Panel();
    CDlgTransPosition& pos = panel->m_pagePosition;
    CDlgTransRotate& rot = panel->m_pageRotate;
    ExpectPt(Values(pos), {0, 0}, "the position page starts on the lower left");
    ASSERT_TRUE(pos.PressButton(1134));   // upper right
    ExpectPt(Values(pos), {20, 10});
    ASSERT_TRUE(pos.PressButton(CDlgTransPosition::IDC_RELATIVE));
    ExpectPt(Values(pos), {20, 10}, "relative: the full width and height");
    ASSERT_TRUE(pos.PressButton(1128));
    ExpectPt(Values(pos), {0, 0});

    ASSERT_TRUE(rot.PressButton(CDlgTransRotate::IDC_RELATIVE));
    ASSERT_TRUE(rot.PressButton(1128));
    ExpectPt(Values(rot), {0, 0});
    ASSERT_TRUE(rot.PressButton(1134));
    ExpectPt(Values(rot), {10, 5}, "relative: half the width and height");
}

TEST_F(TransformTest, PositionPutsTheReferenceOnThePointOrMovesByIt)
{
    Rect(0, 0, 20, 10);
    CDlgTransPosition& pos = Panel()->m_pagePosition;
    Type(pos, 100, 50);
    EXPECT_EQ(Press(pos), 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Transform");
    ExpectPt(dm->GetPickBox().GetMinPt(), {100, 50});
    EXPECT_EQ(Picked()->m_nKind, TRANS_MOVE);
    ExpectPt(Values(pos), {100, 50}, "the refresh shows the new place");

    ASSERT_TRUE(pos.PressButton(CDlgTransPosition::IDC_RELATIVE));
    Type(pos, 5, -5);
    EXPECT_EQ(Press(pos), 1);
    ExpectPt(dm->GetPickBox().GetMinPt(), {105, 45});
    ExpectPt(Values(pos), {5, -5}, "a typed displacement survives the pick change");
}

TEST_F(TransformTest, RotateTurnsAboutTheCentreAndStoresIt)
{
    Rect(0, 0, 20, 10);
    CDlgTransRotate& rot = Panel()->m_pageRotate;
    EXPECT_EQ(rot.GetDlgItemText(CDlgTransRotate::IDC_ANGLE), "45");
    rot.GetDlgItem<CUpDownEdit>(CDlgTransRotate::IDC_ANGLE)->StepBy(1);
    EXPECT_EQ(rot.GetDlgItemText(CDlgTransRotate::IDC_ANGLE), "50.00");
    rot.SetDlgItemText(CDlgTransRotate::IDC_ANGLE, "90");
    EXPECT_EQ(Press(rot), 1);
    CRecordingRect* r = Picked();
    EXPECT_EQ(r->m_nKind, TRANS_ROTATE);
    // A quarter turn about the lower-left corner.
    ExpectPt(r->m_last.TransformPt(Pt2d(20, 0)), {0, 20});
    ExpectPt(r->m_ptRotCen, {0, 0});

    ASSERT_TRUE(rot.PressButton(CDlgTransRotate::IDC_RELATIVE));
    Type(rot, 1, 2);
    const Pt2d c = dm->GetPickBox().GetCenterPt();
    EXPECT_EQ(Press(rot), 1);
    ExpectPt(Picked()->m_ptRotCen, c + Pt2d(1, 2));
}

TEST_F(TransformTest, ScaleLinksPercentagesAndMirrorsBothWaysToAHalfTurn)
{
    Rect(0, 0, 20, 10);
    CDlgTransScale& sc = Panel()->m_pageScale;
    sc.GetDlgItem<CUpDownEdit>(CTransPage::IDC_EDITX)->StepBy(1);
    ExpectPt(Values(sc), {105, 105});
    sc.SetDlgItemText(CTransPage::IDC_EDITX, "50");
    emit sc.GetDlgItem<QLineEdit>(CTransPage::IDC_EDITX)->editingFinished();
    EXPECT_EQ(sc.GetDlgItemText(CTransPage::IDC_EDITY), "50") << "as typed";

    Type(sc, 100, 100);
    ASSERT_TRUE(sc.PressButton(CDlgTransScale::IDC_MIRRORH));
    ASSERT_TRUE(sc.PressButton(CDlgTransScale::IDC_MIRRORV));
    EXPECT_EQ(Press(sc), 1);
    CRecordingRect* r = Picked();
    EXPECT_EQ(r->m_nKind, TRANS_GENERAL);
    ExpectPt(r->m_last.TransformPt(Pt2d(0, 0)), {20, 10}, "a half turn about the centre");
    ExpectPt(r->m_last.TransformPt(Pt2d(20, 0)), {0, 10});

    ASSERT_TRUE(sc.PressButton(CDlgTransScale::IDC_MIRRORH));
    ASSERT_TRUE(sc.PressButton(CDlgTransScale::IDC_MIRRORV));
    ASSERT_TRUE(sc.PressButton(CDlgTransScale::IDC_PROPORTIONAL));
    ASSERT_TRUE(sc.PressButton(1137));   // left centre
    Type(sc, 200, 100);
    EXPECT_EQ(Press(sc), 1);
    EXPECT_EQ(Picked()->m_nKind, TRANS_SCALE);
    const Box2d b = dm->GetPickBox();
    EXPECT_NEAR(b.x1, 0, EPS);
    EXPECT_NEAR(b.Width(), 40, EPS);
    EXPECT_NEAR(b.Height(), 10, EPS);
}

TEST_F(TransformTest, SizeFollowsThePickAndKeepsItsAspect)
{
    CEntity* small = Rect(100, 100, 104, 101);
    Rect(0, 0, 20, 10);
    PickOnly(TopLevel()[1]);
    CDlgTransform* panel = Panel();
    ASSERT_TRUE(panel->PressButton(CDlgTransform::IDC_SIZE));
    CDlgTransSize& size = panel->m_pageSize;
    ExpectPt(Values(size), {20, 10});
    size.GetDlgItem<CUpDownEdit>(CTransPage::IDC_EDITX)->StepBy(1);
    ExpectPt(Values(size), {21, 10.5});
    Type(size, 40, 5);
    EXPECT_EQ(Press(size), 1);
    EXPECT_EQ(Picked()->m_nKind, TRANS_SCALE);
    const Box2d b = dm->GetPickBox();
    ExpectPt(b.GetMinPt(), {-10, 2.5}, "about the centre");
    ExpectPt(b.GetMaxPt(), {30, 7.5});

    // A pick change while Size is shown refreshes the hidden pages too.
    PickOnly(small);
    ExpectPt(Values(size), {4, 1});
    ExpectPt(Values(panel->m_pagePosition), {100, 100});
    ExpectPt(Values(panel->m_pageRotate), {100, 100});
    PickOnly(nullptr);
    EXPECT_FALSE(panel->m_pageShear.IsDlgItemEnabled(CTransPage::IDC_APPLY));
}

TEST_F(TransformTest, ShearGoesAlongXThenAlongY)
{
    Rect(0, 0, 10, 10);
    CDlgTransShear& sh = Panel()->m_pageShear;
    Type(sh, 45, 45);
    EXPECT_EQ(Press(sh), 1);
    CRecordingRect* r = Picked();
    EXPECT_EQ(r->m_nKind, TRANS_SHEAR);
    // About the centre (5, 5): (10, 10) goes to (15, 10) along X, then to (15, 20) along Y.
    ExpectPt(r->m_last.TransformPt(Pt2d(10, 10)), {15, 20});
}

TEST_F(TransformTest, ApplyToCopyKeepsTheOriginalsAndPicksTheCopies)
{
    CEntity* a = Rect(0, 0, 10, 10);
    CEntity* b = Rect(20, 0, 30, 10);
    CDlgTransPosition& pos = Panel()->m_pagePosition;
    ASSERT_TRUE(pos.PressButton(CDlgTransPosition::IDC_RELATIVE));
    Type(pos, 0, 50);
    EXPECT_EQ(Press(pos, true), 1);
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 4u);
    EXPECT_EQ(ents[0], a);
    EXPECT_EQ(ents[2], b) << "each copy right after its original";
    EXPECT_FALSE(a->IsPicked());
    EXPECT_FALSE(b->IsPicked());
    EXPECT_EQ(dm->GetPickCount(), 2);
    EXPECT_EQ(dm->GetPickEntity(0), ents[1]);
    EXPECT_NEAR(ents[1]->GetBox().y1, 50, EPS);
    EXPECT_NEAR(a->GetBox().y1, 0, EPS);
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel(), (std::vector<CEntity*>{a, b}));
}

TEST_F(TransformTest, NothingToDoMakesNoStepButCopiesStillCopy)
{
    Rect(0, 0, 20, 10);
    CDlgTransform* panel = Panel();
    ASSERT_TRUE(panel->m_pagePosition.PressButton(CDlgTransPosition::IDC_RELATIVE));
    Type(panel->m_pagePosition, 0, 0);
    panel->m_pageRotate.SetDlgItemText(CDlgTransRotate::IDC_ANGLE, "0");
    CTransPage* pages[] = {&panel->m_pagePosition, &panel->m_pageRotate, &panel->m_pageScale,
                           &panel->m_pageSize, &panel->m_pageShear};
    for (CTransPage* p : pages) {
        SCOPED_TRACE(p->GetDlgId());
        EXPECT_EQ(Press(*p), 0);
    }
    const size_t before = TopLevel().size();
    EXPECT_EQ(Press(panel->m_pageScale, true), 1);
    EXPECT_EQ(TopLevel().size(), before + 1);
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(TransformTest, ValuesWithoutAFiniteResultAreRefusedWithAMessage)
{
    Rect(0, 0, 20, 10);
    CDlgTransform* panel = Panel();
    struct Case
    {
        const char* name;
        CTransPage* page;
        double x, y;
        const char* text;
    };
    const Case cases[] = {
        {"shear 90", &panel->m_pageShear, 90, 0, "A shear of 90 degrees cannot be applied."},
        {"shear -90", &panel->m_pageShear, 0, -90, "A shear of 90 degrees cannot be applied."},
        {"scale", &panel->m_pageScale, 0.0001, 100, "A scale must be at least 0.001 %."},
        {"size", &panel->m_pageSize, 20, 0.0005, "A size must be at least 0.001."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUiScript::Reset();
        AnswerBoxes({IDOK});
        Type(*c.page, c.x, c.y);
        EXPECT_EQ(Press(*c.page), 0);
        EXPECT_EQ(BoxTexts(), QStringList{c.text});
    }
}

TEST_F(TransformTest, AFlatPickTakesNoSizeInItsFlatDirection)
{
    Rect(0, 0, 20, 0);   // a horizontal line
    CDlgTransform* panel = Panel();
    CDlgTransSize& size = panel->m_pageSize;
    EXPECT_EQ(size.m_dAspect, 0);
    Type(size, 40, 3);
    AnswerBoxes({IDOK});
    EXPECT_EQ(Press(size), 0);
    EXPECT_EQ(BoxTexts(), QStringList{"The picked entities have no height: the height cannot be set."});
    Type(size, 40, 0);
    EXPECT_EQ(Press(size), 1);
    EXPECT_NEAR(dm->GetPickBox().Width(), 40, EPS);
    EXPECT_NEAR(dm->GetPickBox().Height(), 0, EPS);
}

TEST_F(TransformTest, WithoutTheEditRightApplyIsDisabled)
{
    QUserMgr users;
    auto* viewer = new QUser;
    viewer->SetName("viewer");
    viewer->SetWord(QUser::WORD_PICKMOVE, 1);
    users.AddUser(viewer);
    CDlgTransform* panel = Panel();
    gf_SetUserMgr(&users);
    users.SetCurUser(viewer);
    EXPECT_FALSE(mgr->IsEnable("TRANSFORM", 0));
    Rect(0, 0, 20, 10);
    for (CTransPage* p : {static_cast<CTransPage*>(&panel->m_pagePosition), static_cast<CTransPage*>(&panel->m_pageShear)}) {
        EXPECT_TRUE(p->IsDlgItemEnabled(CTransPage::IDC_EDITX));
        EXPECT_FALSE(p->IsDlgItemEnabled(CTransPage::IDC_APPLY));
        EXPECT_FALSE(p->IsDlgItemEnabled(CTransPage::IDC_APPLYCOPY));
        EXPECT_FALSE(p->Apply(false));
    }
    gf_SetUserMgr(nullptr);
}
