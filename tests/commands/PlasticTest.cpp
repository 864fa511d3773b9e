#include "tests/commands/DrawViewTest.h"

#include "commands/CmdPlastic.h"
#include "commands/DlgPlastic.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntContour.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/tresk/Loop.h"
#include "tests/support/UiScripts.h"

#include <QTemporaryDir>

#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

CEntity* Rect(const Pt2d& a, const Pt2d& b, int pen = 0)
{
    auto* r = new CEntRect2d(a, b);
    r->SetPen(pen);
    return r;
}

CEntity* Circle(const Pt2d& c, double r, int pen = 0)
{
    auto* e = new CEntCircle2d(c, c + Pt2d(r, 0));
    e->SetPen(pen);
    return e;
}

// Two concentric circles as one combine: a ring.
CEntity* Ring(const Pt2d& c, double outer, double inner, int pen = 0)
{
    auto* combine = new CEntCombine;
    Circle(c, outer, pen)->InsertToChildTail(combine);
    Circle(c, inner, pen)->InsertToChildTail(combine);
    combine->SetPen(pen);
    return combine;
}

// The area the entity's outlines enclose, holes taken off.
double Area(const CEntity* e)
{
    nc_Loop* loops = gf_ConvertEntToLoop(e, 0, 0.001);
    double area = 0;
    for (nc_Loop* l = loops; l; l = l->GetNext())
        area += l->GetArea();
    nc_DeleteContours(loops);
    return area;
}

class PlasticTest : public DrawViewTest
{
protected:
    CDlgPlastic* Open()
    {
        EXPECT_TRUE(mgr->IsEnable("PLASTIC", 0));
        mgr->Run("PLASTIC", 0);
        EXPECT_NE(mgr->GetCurCmdName(), "PLASTIC") << "a one-shot command";
        auto* cmd = dynamic_cast<CCmdPlastic*>(mgr->GetCmd("PLASTIC"));
        return cmd ? cmd->GetPanel() : nullptr;
    }
    // Sets the panel as the operator would, presses the action button and clicks at.
    void Apply(CDlgPlastic* panel, int modeButton, bool keepSource, bool keepTarget, const Pt2d& at)
    {
        panel->PressButton(modeButton);
        if (panel->GetCheck(CDlgPlastic::IDC_KEEP_SOURCE) != int(keepSource))
            panel->PressButton(CDlgPlastic::IDC_KEEP_SOURCE);
        if (panel->GetCheck(CDlgPlastic::IDC_KEEP_TARGET) != int(keepTarget))
            panel->PressButton(CDlgPlastic::IDC_KEEP_TARGET);
        ASSERT_TRUE(panel->PressButton(CDlgPlastic::IDC_APPLY));
        ASSERT_TRUE(panel->IsPicking());
        Click(at);
    }
};

TEST_F(PlasticTest, WeldOfTwoRectanglesAndAnUnpickedCircleIsOneUndoStep)
{
    struct Case { const char* name; bool keep; };
    for (const Case c : {Case{"sources and target go", false}, Case{"both kept", true}}) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* a = AddPicked(Rect({0, 0}, {10, 10}, 1));
        CEntity* b = AddPicked(Rect({5, 0}, {15, 10}, 2));
        CEntity* circle = Add(Circle({15, 5}, 2, 6));
        CDlgPlastic* panel = Open();
        ASSERT_TRUE(panel);
        const int steps = undo->GetCurrUndoTimes();
        Apply(panel, CDlgPlastic::IDC_MODE_WELD, c.keep, c.keep, {17, 5});
        EXPECT_FALSE(panel->IsPicking());
        const auto ents = TopLevel();
        ASSERT_EQ(ents.size(), c.keep ? 4u : 1u);
        CEntity* weld = ents.back();
        ASSERT_EQ(weld->GetType(), ENT_COMBINE);
        EXPECT_NEAR(Area(weld), 150 + 2 * PI, 0.05);
        EXPECT_EQ(weld->GetPen(), 6) << "the target's pen";
        EXPECT_EQ(weld->GetChildHead()->GetPen(), 6);
        EXPECT_TRUE(weld->IsPicked());
        EXPECT_EQ(dm->GetPickCount(), 1) << "kept sources end unpicked";
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        EXPECT_EQ(undo->GetLastUndoName(), "Weld");
        undo->Undo(1);
        EXPECT_EQ(TopLevel(), (std::vector<CEntity*>{a, b, circle}));
        EXPECT_TRUE(a->IsPicked() && b->IsPicked());
    }
}

TEST_F(PlasticTest, ShapesWithHolesKeepThemWhenWeldedOrTrimmed)
{
    struct Case
    {
        const char* name;
        int mode;
        CEntity* (*source)();
        CEntity* (*target)();   // null: the source is clicked itself
        Pt2d click;
        double area;
        int outlines;
        int pen;
    };
    const Case cases[] = {
        {"self-weld of a ring stays a ring", CDlgPlastic::IDC_MODE_WELD, [] { return Ring({0, 0}, 5, 3, 3); }, nullptr,
         {5, 0}, PI * (25 - 9), 2, 3},
        {"trim of a circle gives a hole", CDlgPlastic::IDC_MODE_TRIM, [] { return Circle({5, 5}, 2, 3); },
         [] { return Rect({0, 0}, {10, 10}, 4); }, {0, 5}, 100 - 4 * PI, 2, 4},
        {"a ring as trim source cuts a ring", CDlgPlastic::IDC_MODE_TRIM, [] { return Ring({5, 5}, 3, 1, 3); },
         [] { return Rect({0, 0}, {10, 10}, 4); }, {0, 5}, 100 - 8 * PI, 3, 4},
        {"intersect keeps the common part", CDlgPlastic::IDC_MODE_INTERSECT, [] { return Rect({5, 0}, {15, 10}, 3); },
         [] { return Rect({0, 0}, {10, 10}, 4); }, {0, 5}, 50, 1, 4},
    };
    CDlgPlastic* panel = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        AddPicked(c.source());
        if (c.target)
            Add(c.target());
        Apply(panel, c.mode, false, false, c.click);
        const auto ents = TopLevel();
        ASSERT_EQ(ents.size(), 1u);
        EXPECT_EQ(ents[0]->GetChildCnt(), c.outlines);
        EXPECT_NEAR(Area(ents[0]), c.area, 0.3) << "flattened circles lose a little";
        EXPECT_EQ(ents[0]->GetPen(), c.pen);
    }
}

TEST_F(PlasticTest, OnlyEntitiesThatGaveContoursAreDeletedAsSources)
{
    CEntity* point = AddPicked(new CEntPoint2d(Pt2d(20, 20)));
    CEntity* timer = AddPicked(new CEntTimer);
    AddPicked(Rect({0, 0}, {10, 10}));
    Add(Rect({5, 0}, {15, 10}));
    Apply(Open(), CDlgPlastic::IDC_MODE_WELD, false, false, {15, 5});
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 3u);
    EXPECT_EQ(ents[0], point);
    EXPECT_EQ(ents[1], timer);
    EXPECT_NEAR(Area(ents[2]), 150, 0.01);
    EXPECT_FALSE(point->IsPicked());
}

TEST_F(PlasticTest, AnEmptyResultStillDeletesInOneStep)
{
    AddPicked(Circle({20, 15}, 1));
    Add(Rect({0, 0}, {10, 10}));
    CDlgPlastic* panel = Open();
    const int steps = undo->GetCurrUndoTimes();

    Apply(panel, CDlgPlastic::IDC_MODE_INTERSECT, false, false, {0, 5});
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Intersect");
    undo->Undo(1);
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(PlasticTest, RefusedTargetsEndPickingSilently)
{
    struct Case
    {
        const char* name;
        int mode;
        bool rectPicked;    // a rectangle
        bool lineIsTarget;  // an open line (no contours) is clicked, else the rectangle
    };
    const Case cases[] = {
        {"trim to a picked target", CDlgPlastic::IDC_MODE_TRIM, true, false},
        {"sources without contours", CDlgPlastic::IDC_MODE_WELD, false, false},
        {"a target without contours", CDlgPlastic::IDC_MODE_TRIM, true, true},
    };
    CDlgPlastic* panel = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        Add(Rect({0, 0}, {10, 10}), c.rectPicked);
        Add(new CEntCurve2d(Pt2d(-5, -5), Pt2d(-1, -1)), !c.rectPicked);
        const int steps = undo->GetCurrUndoTimes();
        Apply(panel, c.mode, false, false, c.lineIsTarget ? Pt2d(-3, -3) : Pt2d(0, 5));
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(TopLevel().size(), 2u);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_FALSE(panel->IsPicking());
        ExpectUiScriptsUsed();
    }
}

TEST_F(PlasticTest, AClickOnNothingAsksAndOkKeepsWaiting)
{
    AddPicked(Rect({0, 0}, {10, 10}));
    Add(Rect({5, 0}, {15, 10}));
    CDlgPlastic* panel = Open();
    ASSERT_TRUE(panel->PressButton(CDlgPlastic::IDC_APPLY));
    AnswerBoxes({IDOK});
    Click({-20, -15});
    EXPECT_EQ(BoxTexts(), QStringList{"No valid object be selected!Select once more?"});
    EXPECT_TRUE(panel->IsPicking());
    EXPECT_EQ(dc->GetWnd()->cursor().shape(), panel->GetModeCursor().shape());
    AnswerBoxes({IDCANCEL});
    Click({-20, -15});
    EXPECT_FALSE(panel->IsPicking());
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(PlasticTest, EscapeARightClickOrAnotherCommandEndTheWait)
{
    AddPicked(Rect({0, 0}, {10, 10}));
    CDlgPlastic* panel = Open();
    const std::function<void()> enders[] = {
        [this] { mgr->OnKeyDown(VK_ESCAPE, 1, 0); },
        [this] { mgr->OnRButtonDown(0, Dev({-20, -15})); },
        [this] { mgr->Run("DRAWRECT", 0); },
    };
    for (const auto& end : enders) {
        ASSERT_TRUE(panel->PressButton(CDlgPlastic::IDC_APPLY));
        ASSERT_TRUE(panel->IsPicking());
        end();
        EXPECT_FALSE(panel->IsPicking());
        EXPECT_EQ(mgr->GetCaptureCmd(), nullptr);
    }
}

TEST_F(PlasticTest, WhatTakesPartAndWhenTheActionButtonIsEnabled)
{
    struct Kind { const char* name; CEntity* (*make)(); int weldable; };
    const Kind kinds[] = {
        {"curve", [] { return static_cast<CEntity*>(new CEntCurve2d(Pt2d(0, 0), Pt2d(1, 0))); }, 1},
        {"rectangle", [] { return Rect({0, 0}, {1, 1}); }, 1},
        {"circle", [] { return Circle({0, 0}, 1); }, 1},
        {"combine", [] { return static_cast<CEntity*>(new CEntCombine); }, 1},
        {"empty group", [] { return static_cast<CEntity*>(new CEntGroup); }, 1},
        {"hatch", [] { return static_cast<CEntity*>(new CEntHatchGroup); }, 1},
        {"point", [] { return static_cast<CEntity*>(new CEntPoint2d(Pt2d(0, 0))); }, 0},
        {"timer", [] { return static_cast<CEntity*>(new CEntTimer); }, 0},
    };
    EXPECT_EQ(IsWeldable(nullptr), 0);
    CDlgPlastic* panel = Open();
    EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgPlastic::IDC_APPLY)) << "nothing picked";
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        dm->DestoryAll();
        CEntity* point = AddPicked(new CEntPoint2d(Pt2d(3, 3)));
        EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgPlastic::IDC_APPLY));
        CEntity* e = AddPicked(k.make());
        EXPECT_EQ(IsWeldable(e), k.weldable);
        EXPECT_EQ(panel->IsDlgItemEnabled(CDlgPlastic::IDC_APPLY), k.weldable != 0);
        Q_UNUSED(point);
    }
}

TEST_F(PlasticTest, TheModesArePushLikeIconButtonsOfOneGroup)
{
    CDlgPlastic* panel = Open();
    ASSERT_TRUE(panel);
    const int ids[] = {CDlgPlastic::IDC_MODE_WELD, CDlgPlastic::IDC_MODE_TRIM, CDlgPlastic::IDC_MODE_INTERSECT};
    QImage pictures[3];
    for (int i = 0; i < 3; ++i) {
        auto* b = panel->GetDlgItem<QPushButton>(ids[i]);
        ASSERT_TRUE(b) << i;
        EXPECT_TRUE(b->isCheckable());
        EXPECT_TRUE(b->text().isEmpty());
        pictures[i] = b->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(pictures[i].isNull());
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_TRUE(panel->GetDlgItem<QPushButton>(ids[0])->isChecked());
    panel->PressButton(ids[2]);
    EXPECT_EQ(panel->GetRadioIndex(ids[0]), 2);
    EXPECT_FALSE(panel->GetDlgItem<QPushButton>(ids[0])->isChecked()) << "one mode at a time";
    panel->PressButton(ids[2]);
    EXPECT_EQ(panel->GetRadioIndex(ids[0]), 2) << "a second press keeps the mode down";
    EXPECT_EQ(panel->GetDlgItemText(CDlgPlastic::IDC_APPLY), "Intersect to...");
}

TEST_F(PlasticTest, ThePanelIsMadeOnceAndKeepsItsOptionsWhileHidden)
{
    CDlgPlastic* panel = Open();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->GetWindowText(), "Plastic");
    EXPECT_EQ(panel->GetDlgItemText(CDlgPlastic::IDC_APPLY), "Weld ...");
    panel->PressButton(CDlgPlastic::IDC_MODE_TRIM);
    panel->PressButton(CDlgPlastic::IDC_KEEP_TARGET);
    EXPECT_EQ(panel->GetDlgItemText(CDlgPlastic::IDC_MODE_LABEL), "Trim:");
    EXPECT_EQ(panel->GetDlgItemText(CDlgPlastic::IDC_APPLY), "Trim to...");
    panel->close();
    EXPECT_FALSE(panel->IsWindowVisible());
    const int windows = mgr->GetEntityWndCount();
    EXPECT_EQ(Open(), panel);
    EXPECT_EQ(mgr->GetEntityWndCount(), windows);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->GetRadioIndex(CDlgPlastic::IDC_MODE_WELD), 1);
    EXPECT_EQ(panel->GetCheck(CDlgPlastic::IDC_KEEP_TARGET), 1);
    // Enter and Escape leave it open.
    panel->SendCommand(IDOK);
    panel->SendCommand(IDCANCEL);
    EXPECT_TRUE(panel->IsWindowVisible());

    // The view's end deletes the command and the panel, which leaves the entity windows first.
    const CEntityWnd* wnd = panel;
    view.reset();
    for (int i = 0; i < gf_GetEntityWndCount(); ++i)
        EXPECT_NE(gf_GetEntityWnd(i), wnd);
}

TEST_F(PlasticTest, WithoutTheEditRightNothingRunsAndTheOpenPanelRefuses)
{
    AddPicked(Rect({0, 0}, {10, 10}));
    CDlgPlastic* panel = Open();
    QUserMgr users;
    auto* user = new QUser;
    for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
        user->SetWord(w, w != QUser::WORD_EDITENTITY);
    users.AddUser(user);
    users.SetCurUser(user);
    gf_SetUserMgr(&users);
    EXPECT_FALSE(mgr->IsEnable("PLASTIC", 0));
    EXPECT_FALSE(mgr->IsEnable("CURVEEDIT", 0));
    EXPECT_FALSE(mgr->IsEnable("CURVEEDIT", 1));
    AnswerBoxes({IDOK});
    panel->PressButton(CDlgPlastic::IDC_APPLY);
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_FALSE(panel->IsPicking());
    gf_SetUserMgr(nullptr);
}

} // namespace

// An imported file takes part with what it paints: a black disc on a black disc is solid, a
// white bar over a disc cuts it; sources and targets alike.
TEST_F(PlasticTest, AnImportedFileTakesPartWithWhatItPaints)
{
    const char* const discs = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="20mm" viewBox="0 0 20 20">
  <circle cx="10" cy="10" r="8"/><circle cx="10" cy="10" r="4"/></svg>)";
    const char* const bar = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="20mm" viewBox="0 0 20 20">
  <circle cx="10" cy="10" r="8"/><rect x="0" y="9" width="20" height="2" fill="#fff"/></svg>)";
    const double disc = PI * 64, cut = disc - 2 * (std::sqrt(63.0) + 64 * std::asin(1 / 8.0));
    struct Case
    {
        const char* name;
        const char* svg;
        int mode;
        bool fileIsTarget;
        double area;
    } cases[] = {
        {"weld of discs on discs with a square apart", discs, CDlgPlastic::IDC_MODE_WELD, false, disc + 4},
        {"a white bar welded with a square apart", bar, CDlgPlastic::IDC_MODE_WELD, false, cut + 4},
        {"a square trimmed from the discs", discs, CDlgPlastic::IDC_MODE_TRIM, true, disc - 4},
        {"the discs intersected with a square in their middle", discs, CDlgPlastic::IDC_MODE_INTERSECT, true, 4},
    };
    // The harness has its work folder: a folder of its own for the file.
    QTemporaryDir dir;
    CDlgPlastic* panel = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        QFile out(dir.filePath("file.svg"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(c.svg) > 0);
        out.close();
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(dir.filePath("file.svg")), 1);
        // Square at the disc's middle when it is cut from the disc, else apart.
        const Pt2d o = file->GetBox().GetCenterPt() + (c.fileIsTarget ? Pt2d(-1, -1) : Pt2d(20, 0));
        CEntity* square = Rect(o, o + Pt2d(2, 2));
        Add(file, !c.fileIsTarget);
        Add(square, c.fileIsTarget);
        Apply(panel, c.mode, false, false, c.fileIsTarget ? file->GetBox().GetCenterPt() + Pt2d(8, 0) : o);
        const auto ents = TopLevel();
        ASSERT_EQ(ents.size(), 1u);
        EXPECT_NEAR(Area(ents[0]), c.area, 0.5);
    }
    // Welded with itself: the solid disc.
    dm->DestoryAll();
    auto* file = new CEntVectorFile;
    ASSERT_EQ(file->ImportFile(dir.filePath("file.svg")), 1);
    AddPicked(file);
    Apply(panel, CDlgPlastic::IDC_MODE_WELD, false, false, file->GetBox().GetCenterPt() + Pt2d(8, 0));
    ASSERT_EQ(TopLevel().size(), 1u);
    EXPECT_NEAR(Area(TopLevel()[0]), disc, 0.5);
}
