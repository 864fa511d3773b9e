#include "core/AppIcons.h"
#include "core/ArrayTextCopies.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "properties/DlgEntProp.h"
#include "properties/DlgPosDatum.h"
#include "properties/TextPageModel.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/FilledSquare.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"
#include "tests/support/ViewHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

using F = CPosSizeFields;

// A page for circles and rectangles that sets the pen it holds, to see the protocol from inside.
class ProbePage : public CPropPage
{
public:
    static constexpr int IDC_PEN = 5001;
    ProbePage() : CPropPage(9001, {ENT_CIRCLE, ENT_RECT}, PAGEKEY_ENTER | PAGEKEY_ALTA)
    {
        AddEdit(IDC_PEN)->setParent(this);
    }
    void Send(int code) { NotifyModified(code); }

    CEntity* ApplyToEntity(CEntity* e) override
    {
        if (!e || !HandlesType(e->GetType()))
            return e;
        ++applies;
        CEntity* c = e->GetTreeCopy();
        c->SetPen(GetDlgItemInt(IDC_PEN));
        c->UpdateBox(UPDATEBOX_SELF);
        e->UD_Replace(c);
        return c;
    }

    int applies = 0;
    int loads = 0;
    bool shownAtLoad = false;

protected:
    void LoadFromEntity(CEntity* e) override
    {
        ++loads;
        shownAtLoad = IsWindowVisible() && IsWindowEnabled();
        SetDlgItemInt(IDC_PEN, e->GetPen());
    }
};

// The running ARRAYTEXT command as the panel sees it: a box of picked copies it moves.
class FakeArrayText : public CCommand, public CArrayTextCopies
{
public:
    FakeArrayText() : CCommand("ARRAYTEXT", nullptr) {}
    void Run(int, quintptr) override {}
    int GetPickedCopyCount() const override { return count; }
    Box2d GetPickedCopyBox() const override { return box; }
    int TransformPickedCopies(const CMatrix2d& m, int kind) override
    {
        ++transforms;
        lastKind = kind;
        Pt2d a(box.x1, box.y1), b(box.x2, box.y2);
        a = a * m;
        b = b * m;
        box = Box2d(a, b);
        return 1;
    }
    int count = 2;
    Box2d box{0, 0, 4, 2};
    int transforms = 0;
    int lastKind = 0;
};

// Counts the replacements the document reports.
class ReplaceCounter : public CEntityWnd
{
public:
    void OnEntityMessage(int msg, quintptr, quintptr) override
    {
        if (msg == WM_ENT_REPLACED)
            ++replaced;
    }
    int replaced = 0;
};

class PanelTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        auto p = std::make_unique<ProbePage>();
        probe = p.get();
        std::vector<std::unique_ptr<CPropPage>> pages;
        pages.push_back(std::move(p));
        panel = std::make_unique<CDlgEntProp>(std::move(pages));
        host = std::make_unique<QWidget>();
        ASSERT_TRUE(panel->Create(host.get(), true));
        panel->ShowWindow(SW_SHOW);
        host->show();
        gf_AddEntityWnd(panel.get());
    }
    void TearDown() override
    {
        gf_SetCmdMgr(mgr);
        arrayMgr.reset();
        gf_RemoveEntityWnd(panel.get());
        gf_SetUserMgr(nullptr);
        panel->DestroyWindow();
        panel.reset();
        host.reset();
        ViewHarness::TearDown();
    }

    QString Text(int id) const { return panel->GetDlgItemText(id); }
    void Type(int id, const QString& text) { panel->SetDlgItemText(id, text); }
    void Apply() { panel->PressButton(CDlgEntProp::IDC_APPLY); }
    void Unpick()
    {
        dm->BeginPick();
        dm->ResetPickParam();
        dm->EndPick();
    }
    Box2d BoxOf(const CEntity* e) const { return e->GetBox(); }
    CEntity* Picked() const { return dm->GetPickHead(); }
    int Icon(int id) const { return gf_GetButtonIconId(panel->GetDlgItem<QAbstractButton>(id)); }

    // Runs a fake ARRAYTEXT in a command manager of its own (the view's holds a stand-in of
    // that name), and tells the panel.
    FakeArrayText* StartArrayText()
    {
        arrayMgr = std::make_unique<CCmdMgr>();
        auto* cmd = new FakeArrayText;
        arrayMgr->RegisterCmd(cmd);
        arrayMgr->Run(cmd, 0);
        gf_SetCmdMgr(arrayMgr.get());
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
        return cmd;
    }
    void StopArrayText()
    {
        gf_SetCmdMgr(mgr);
        arrayMgr.reset();
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    }

    std::unique_ptr<CCmdMgr> arrayMgr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CDlgEntProp> panel;
    ProbePage* probe = nullptr;
};

void ExpectBox(const Box2d& b, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(b.x1, x1, 1e-9);
    EXPECT_NEAR(b.y1, y1, 1e-9);
    EXPECT_NEAR(b.x2, x2, 1e-9);
    EXPECT_NEAR(b.y2, y2, 1e-9);
}

TEST_F(PanelTest, RefreshShowsEachPickState)
{
    struct Case
    {
        const char* name;
        std::function<void()> pick;
        bool xy, z, ioArray, pageShown, pageEnabled;
        QString x, w;
    };
    const Case cases[] = {
        {"no pick", [&] { Unpick(); }, false, false, false, false, false, "", ""},
        {"rectangle", [&] { Unpick(); AddPicked(new CEntRect2d(Pt2d(1, 2), Pt2d(11, 7))); },
         true, true, true, true, true, "1.000", "10.000"},
        {"timer after the rectangle: no box, no position", [&] { Unpick(); AddPicked(new CEntTimer()); },
         false, true, false, true, false, "", ""},
        {"several", [&] { Unpick(); AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(2, 2)));
                          AddPicked(new CEntCircle2d(Pt2d(10, 0), Pt2d(12, 0))); },
         true, false, false, true, false, "0.000", "12.000"},
        {"array text copies", [&] {
             Unpick();
             StartArrayText();
         }, true, false, false, true, false, "0.000", "4.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick();
        EXPECT_EQ(panel->IsDlgItemEnabled(F::IDC_X), c.xy);
        EXPECT_EQ(panel->IsDlgItemEnabled(F::IDC_W), c.xy);
        EXPECT_EQ(panel->IsDlgItemEnabled(F::IDC_Z), c.z);
        EXPECT_EQ(panel->IsDlgItemVisible(CDlgEntProp::IDC_ARRAY), c.ioArray);
        EXPECT_EQ(panel->IsDlgItemVisible(CDlgEntProp::IDC_IOCOND), c.ioArray);
        EXPECT_EQ(probe->IsWindowVisible(), c.pageShown);
        if (c.pageShown) {
            EXPECT_EQ(probe->IsDlgItemEnabled(ProbePage::IDC_PEN), c.pageEnabled);
        }
        if (!c.x.isNull()) {
            EXPECT_EQ(Text(F::IDC_X), c.x);
            EXPECT_EQ(Text(F::IDC_W), c.w);
        }
        EXPECT_FALSE(panel->IsGeometryModified());
        EXPECT_FALSE(panel->IsPageModified());
    }
    // Only the array-text state leaves Apply as its own writes left it.
    EXPECT_TRUE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    StopArrayText();
    EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
}

TEST_F(PanelTest, DatumUpperRightShowsTheCornerAndItsIcon)
{
    cfg.m_nPosDatum = 4;
    panel->DestroyWindow();
    ASSERT_TRUE(panel->Create(host.get(), true));
    AddPicked(new CEntRect2d(Pt2d(1, 2), Pt2d(11, 7)));
    EXPECT_EQ(Text(F::IDC_X), "11.000");
    EXPECT_EQ(Text(F::IDC_Y), "7.000");
    EXPECT_EQ(Icon(F::IDC_DATUM), 291);
}

TEST_F(PanelTest, WithoutMoveRightTheFieldsAndApplyAreDisabled)
{
    QUserMgr users;
    auto* u = new QUser;
    u->SetName("op");
    u->SetEnPickMove(0);
    u->SetEnEditEntity(1);
    users.AddUser(u);
    users.SetCurUser(u);
    gf_SetUserMgr(&users);
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(1, 1)));
    for (int id : {int(F::IDC_X), int(F::IDC_Z), int(F::IDC_H), int(CDlgEntProp::IDC_ARRAY), int(CDlgEntProp::IDC_APPLY)})
        EXPECT_FALSE(panel->IsDlgItemEnabled(id)) << id;
    EXPECT_TRUE(probe->IsDlgItemEnabled(ProbePage::IDC_PEN));
    gf_SetUserMgr(nullptr);
}

TEST_F(PanelTest, OperatingModeTwoDisablesEveryControlAfterANotification)
{
    cfg.m_nWorkMode = 2;
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(1, 1)));
    for (int id : {int(F::IDC_X), int(F::IDC_W), int(F::IDC_LOCKRATIO), int(F::IDC_DATUM), int(CDlgEntProp::IDC_APPLY)})
        EXPECT_FALSE(panel->IsDlgItemEnabled(id)) << id;
    EXPECT_FALSE(probe->IsDlgItemEnabled(ProbePage::IDC_PEN));
    cfg.m_nWorkMode = 0;
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    EXPECT_TRUE(panel->IsDlgItemEnabled(F::IDC_X));
    EXPECT_TRUE(panel->IsDlgItemEnabled(F::IDC_DATUM));
    EXPECT_TRUE(probe->IsDlgItemEnabled(ProbePage::IDC_PEN));
}

TEST_F(PanelTest, ApplyPlacesAndSizesTheSinglePick)
{
    struct Case
    {
        const char* name;
        std::function<CEntity*()> make;
        int datum;
        QString x, y, w, h;
        Box2d expected;
    };
    const Case cases[] = {
        {"datum 0 puts the lower left corner", [] { return new CEntRect2d(Pt2d(1, 1), Pt2d(11, 6)); },
         0, "10", "20", "", "", Box2d(10, 20, 20, 25)},
        {"datum 8 puts the centre", [] { return new CEntRect2d(Pt2d(1, 1), Pt2d(11, 6)); },
         8, "10", "20", "", "", Box2d(5, 17.5, 15, 22.5)},
        {"W 20 on 10 by 5 scales along X only", [] { return new CEntRect2d(Pt2d(0, 0), Pt2d(10, 5)); },
         0, "", "", "20", "", Box2d(0, 0, 20, 5)},
        {"a group at W 0 becomes 0.001 wide", [] {
             auto* g = new CEntGroup;
             (new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 4)))->InsertToChildTail(g);
             g->UpdateBox(UPDATEBOX_TREE);
             return g;
         }, 0, "", "", "0", "", Box2d(0, 0, 0.001, 4)},
        {"a curve at W -10 is mirrored about the datum", [] { return new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 4)); },
         0, "", "", "-10", "", Box2d(-10, 0, 0, 4)},
        {"a horizontal line keeps its height", [] { return new CEntCurve2d(Pt2d(0, 3), Pt2d(10, 3)); },
         0, "", "", "", "5", Box2d(0, 3, 10, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unpick();
        cfg.m_nPosDatum = c.datum;
        panel->DestroyWindow();
        ASSERT_TRUE(panel->Create(host.get(), true));
        AddPicked(c.make());
        const int steps = undo->GetCurrUndoTimes();
        if (!c.x.isEmpty()) {
            Type(F::IDC_X, c.x);
            Type(F::IDC_Y, c.y);
        }
        if (!c.w.isEmpty())
            Type(F::IDC_W, c.w);
        if (!c.h.isEmpty())
            Type(F::IDC_H, c.h);
        Apply();
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        EXPECT_EQ(undo->GetLastUndoName(), "Modify");
        ASSERT_EQ(dm->GetPickCount(), 1);
        ExpectBox(BoxOf(Picked()), c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2);
        EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    }
}

TEST_F(PanelTest, SeveralPicksMoveAsOneBlockInOneStepWithoutZOrPage)
{
    auto* a = AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(2, 2)));
    auto* b = AddPicked(new CEntCircle2d(Pt2d(10, 1), Pt2d(11, 1)));
    const double za = a->m_dZ, zb = b->m_dZ;
    const int steps = undo->GetCurrUndoTimes();
    probe->Send(CPropPage::PAGE_CHANGED);
    Type(F::IDC_X, "5");
    Type(F::IDC_W, "22");
    Apply();
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(probe->applies, 0);
    ExpectBox(dm->GetPickBox(), 5, 0, 27, 2);
    EXPECT_EQ(a->m_dZ, za);
    EXPECT_EQ(b->m_dZ, zb);
    // The transform of the pick told the panel: it shows the new box.
    EXPECT_EQ(Text(F::IDC_X), "5.000");
    EXPECT_EQ(Text(F::IDC_W), "22.000");
}

TEST_F(PanelTest, PageOnlyReplacesOnceAndPageWithPositionTwice)
{
    ReplaceCounter counter;
    gf_AddEntityWnd(&counter);
    AddPicked(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)));
    const int steps = undo->GetCurrUndoTimes();
    probe->SetDlgItemInt(ProbePage::IDC_PEN, 7);
    probe->Send(CPropPage::PAGE_CHANGED);
    EXPECT_TRUE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    Apply();
    EXPECT_EQ(counter.replaced, 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(Picked()->GetPen(), 7);
    ExpectBox(BoxOf(Picked()), -5, -5, 5, 5);

    counter.replaced = 0;
    probe->SetDlgItemInt(ProbePage::IDC_PEN, 9);
    probe->Send(CPropPage::PAGE_CHANGED);
    Type(F::IDC_X, "0");
    Apply();
    EXPECT_EQ(counter.replaced, 2);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 2);
    EXPECT_EQ(Picked()->GetPen(), 9);
    ExpectBox(BoxOf(Picked()), 0, -5, 10, 5);
    gf_RemoveEntityWnd(&counter);
}

TEST_F(PanelTest, ApplyWritesZArrayAndConditionAndUndoRedoRestore)
{
    auto* r = AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    r->m_nArrayFlag = 0x10;
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    panel->m_nArrayCntX = 0;
    panel->m_nArrayCntY = 3;
    panel->m_dArrayDistX = 1.5;
    panel->m_bColumnFirst = 0;
    panel->m_bZigzag = 1;
    panel->m_nInputMustOn = 0x3;
    Type(F::IDC_Z, "2.5");
    Apply();
    CEntity* e = Picked();
    EXPECT_EQ(e->m_dZ, 2.5);
    EXPECT_EQ(e->m_nArrayCntX, 1);
    EXPECT_EQ(e->m_nArrayCntY, 3);
    EXPECT_EQ(e->m_dArrayDistX, 1.5);
    EXPECT_EQ(e->m_nArrayFlag, 0x10 | ARRAYF_ZIGZAG);
    EXPECT_EQ(e->m_nInputMustOn, 0x3);

    ASSERT_EQ(undo->Undo(), 1);
    EXPECT_EQ(TopLevel().front()->m_dZ, 0.0);
    EXPECT_EQ(TopLevel().front()->m_nArrayCntY, 1);
    ASSERT_EQ(undo->Redo(), 1);
    EXPECT_EQ(TopLevel().front()->m_dZ, 2.5);
    EXPECT_EQ(TopLevel().front()->m_nArrayCntY, 3);
}

TEST_F(PanelTest, ZReachesTheFillOfHatchAndSpiral)
{
    auto hatch = [] { return static_cast<CEntFillGroup*>(HatchedSquare()); };
    auto spiral = [] { return static_cast<CEntFillGroup*>(SpiralSquare()); };
    for (auto make : {std::function<CEntFillGroup*()>(hatch), std::function<CEntFillGroup*()>(spiral)}) {
        Unpick();
        CEntFillGroup* g = make();
        AddPicked(g);
        SCOPED_TRACE(g->GetType());
        Type(F::IDC_Z, "3");
        Apply();
        ASSERT_TRUE(CEntFillGroup::GetFillOf(Picked()));
        std::vector<MarkCurve> curves;
        ASSERT_GT(Picked()->GetMarkCurves(curves), 0);
        for (const MarkCurve& c : curves)
            EXPECT_EQ(c.m_dZ, 3.0) << "a curve of pen " << c.m_nPen;
    }
}

// The text tests lay characters out in an outline font of their own.
class PanelTextTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        ASSERT_EQ(fm.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
        viewFonts = gf_GetFontMgr();
        gf_SetFontMgr(&fm);
    }
    void TearDown() override
    {
        gf_SetFontMgr(viewFonts);
        PanelTest::TearDown();
    }

    CFontMgr fm{FONTATTR_TRUETYPE};
    CFontMgr* viewFonts = nullptr;
};

TEST_F(PanelTextTest, AFixedWidthTextTakesTheTypedHeightAsItsCharacterHeight)
{
    for (int fixed : {1, 0}) {
        SCOPED_TRACE(fixed);
        Unpick();
        auto* t = new CEntSuperText;
        t->m_strText = QStringLiteral("AB");
        t->m_font.m_nFontID = fm.GetFontID(QStringLiteral("DejaVu Sans"));
        t->m_bFixedWidth = fixed;
        ASSERT_EQ(t->RebuildAllStrCurve(), 2);
        t->UpdateBox(UPDATEBOX_SELF);
        AddPicked(t);
        const Box2d b = t->GetBox();
        Type(F::IDC_H, QString::number(2.0 * b.Height(), 'f', 6));
        Apply();
        auto* now = static_cast<CEntSuperText*>(Picked());
        // Drawn at the typed size either way; the fixed-width text holds it as its height.
        ExpectBox(BoxOf(now), b.x1, b.y1, b.x2, b.y1 + 2.0 * b.Height());
        EXPECT_NEAR(now->m_font.m_dHeight, fixed ? 20.0 : 10.0, 1e-6);
        ASSERT_EQ(undo->Undo(), 1);
        EXPECT_EQ(static_cast<CEntSuperText*>(TopLevel().back())->m_font.m_dHeight, 10.0);
    }
}

TEST_F(PanelTest, AnInputKeepsItsConditionWhenMoved)
{
    auto* in = new CEntInput;
    in->m_nInputMustOn = 0x5;
    in->m_nInputMustOff = 0x2;
    AddPicked(in);
    Type(F::IDC_X, "3");
    Apply();
    EXPECT_EQ(Picked()->m_nInputMustOn, 0x5);
    EXPECT_EQ(Picked()->m_nInputMustOff, 0x2);
}

TEST_F(PanelTest, KeepRatioCouplesWidthAndHeight)
{
    cfg.m_bKeepRatio = 1;
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(10, 5)));
    Type(F::IDC_W, "20");
    EXPECT_EQ(Text(F::IDC_H), "10.000");
    Type(F::IDC_H, "1");
    EXPECT_EQ(Text(F::IDC_W), "2.000");

    Unpick();
    AddPicked(new CEntCurve2d(Pt2d(0, 3), Pt2d(10, 3)));   // ratio 1.0 without a height
    Type(F::IDC_W, "7");
    EXPECT_EQ(Text(F::IDC_H), "7.000");

    Unpick();
    AddPicked(new CEntCurve2d(Pt2d(2, 0), Pt2d(2, 10)));   // ratio 0: no height for a width
    Type(F::IDC_W, "7");
    EXPECT_EQ(Text(F::IDC_H), "10.000");
    Apply();
    ExpectBox(BoxOf(Picked()), 2, 0, 2, 10);

    panel->PressButton(F::IDC_LOCKRATIO);
    EXPECT_EQ(cfg.m_bKeepRatio, 0);
    EXPECT_EQ(Icon(F::IDC_LOCKRATIO), F::ICON_UNLOCKED);
}

TEST_F(PanelTest, TextThatIsNoNumberIsRefusedAndNothingApplied)
{
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    const int steps = undo->GetCurrUndoTimes();
    Type(F::IDC_X, "3");
    Type(F::IDC_W, "abc");
    AnswerBoxes({IDOK});
    Apply();
    EXPECT_EQ(BoxTexts(), QStringList{"Please enter a number."});
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    ExpectBox(BoxOf(Picked()), 0, 0, 4, 2);
    EXPECT_TRUE(panel->IsGeometryModified());
}

TEST_F(PanelTest, ADatumChangeAppliesAtOnceAndLeavesTheEntityWhereItIs)
{
    auto* r = AddPicked(new CEntRect2d(Pt2d(0.00012, 0.00034), Pt2d(10.00056, 5.00078)));
    const Box2d before = r->GetBox();
    const int steps = undo->GetCurrUndoTimes();
    ExpectModal<CDlgPosDatum>([](CDlgPosDatum& d) {
        d.PressButton(1128);
        d.PressButton(IDOK);
    });
    panel->PressButton(F::IDC_DATUM);
    EXPECT_EQ(panel->GetDatum(), 8);
    EXPECT_EQ(cfg.m_nPosDatum, 8);
    EXPECT_EQ(Icon(F::IDC_DATUM), 295);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    const Box2d after = Picked()->GetBox();
    EXPECT_EQ(after.x1, before.x1);
    EXPECT_EQ(after.y2, before.y2);

    // A one-field edit moves along that field only, exactly.
    Type(F::IDC_X, "20");
    Apply();
    EXPECT_NEAR(Picked()->GetBox().GetCenterPt().x, 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(Picked()->GetBox().y1, before.y1);
    EXPECT_DOUBLE_EQ(Picked()->GetBox().Width(), before.Width());

    ExpectModal<CDlgPosDatum>([](CDlgPosDatum& d) {
        d.PressButton(1130);
        d.PressButton(IDCANCEL);
    });
    panel->PressButton(F::IDC_DATUM);
    EXPECT_EQ(panel->GetDatum(), 8);
}

TEST_F(PanelTest, ArrayTextBranchMovesThePickedCopiesThroughTheCommand)
{
    FakeArrayText* cmd = StartArrayText();
    const int steps = undo->GetCurrUndoTimes();
    Type(F::IDC_X, "10");
    Type(F::IDC_W, "0");
    Apply();
    EXPECT_EQ(cmd->transforms, 1);
    EXPECT_EQ(cmd->lastKind, TRANS_GENERAL);
    ExpectBox(cmd->box, 10, 0, 10.001, 2);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);

    cmd->count = 0;
    Apply();
    EXPECT_EQ(cmd->transforms, 1);
}

TEST_F(PanelTest, PageProtocolCodesAndKeys)
{
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    EXPECT_TRUE(probe->shownAtLoad);   // the panel's refresh came first
    EXPECT_EQ(probe->loads, 1);

    probe->Send(CPropPage::PAGE_CHANGED);
    EXPECT_TRUE(panel->IsPageModified());
    EXPECT_TRUE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    probe->Send(CPropPage::PAGE_CLEAN);
    EXPECT_FALSE(panel->IsPageModified());
    EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    probe->Send(7);
    EXPECT_FALSE(panel->IsPageModified());

    const int steps = undo->GetCurrUndoTimes();
    probe->Send(CPropPage::PAGE_APPLY);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(probe->applies, 1);
    // Enter in a field of the panel applies too.
    auto* x = panel->GetDlgItem<QLineEdit>(F::IDC_X);
    x->setText("1");
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_NEAR(Picked()->GetBox().x1, 1.0, 1e-9);

    auto* edit = probe->GetDlgItem<QLineEdit>(ProbePage::IDC_PEN);
    host->activateWindow();
    edit->setFocus();
    edit->setText("3");
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "3a");
    EXPECT_EQ(probe->applies, 1);
    edit->setText("3");
    QTest::keyClick(edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(probe->applies, 2);
    EXPECT_EQ(Picked()->GetPen(), 3);
    probe->SetDlgItemInt(ProbePage::IDC_PEN, 4);
    probe->Send(CPropPage::PAGE_CHANGED);
    QTest::keyClick(probe->GetDlgItem<QLineEdit>(ProbePage::IDC_PEN), Qt::Key_Return);
    EXPECT_EQ(probe->applies, 3);
    EXPECT_EQ(Picked()->GetPen(), 4);

    // Without a host a page says nothing.
    ProbePage alone;
    alone.Send(CPropPage::PAGE_APPLY);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 4);
}

TEST_F(PanelTest, SizeCaptionFollowsTheUnit)
{
    EXPECT_EQ(Text(F::IDC_SIZECAPTION), "Size[mm]");
    cfg.m_nUnitType = 1;
    panel->SetTexts();
    EXPECT_EQ(Text(F::IDC_SIZECAPTION), "Size[inch]");
    cfg.m_nUnitType = 0;
    gf_SendEntityMessage(WM_ENT_UNITCHANGED);
    EXPECT_EQ(Text(F::IDC_SIZECAPTION), "Size[mm]");
}

// Barcodes made with the barcode fonts' own records (a 0.05 beam inset in every dark area).
class PanelBarCodeTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        ASSERT_GT(fm.Create(QString(), false), 0);
        viewFonts = gf_GetFontMgr();
        gf_SetFontMgr(&fm);
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
    }
    void TearDown() override
    {
        CloseSimBoards(devs);
        gf_SetFontMgr(viewFonts);
        PanelTest::TearDown();
    }
    CEntSuperText* AddBarCode(const char* type, const QString& text, int flags = 0)
    {
        auto* t = new CEntSuperText;
        t->m_strText = text;
        t->m_font.m_nFontID = fm.GetFontID(QString::fromLatin1(type));
        CBarCodeFont rec = CBarCodeFont::InCfgUnit();
        rec.m_dHeight = 6.0;
        rec.m_nFlags = flags;
        t->m_strBarCodeFont = BarCodeToText(rec);
        EXPECT_GT(t->RebuildAllStrCurve(), 0);
        t->UpdateBox(UPDATEBOX_SELF);
        return AddPicked(t);
    }
    // The box of the dark pixels of what the board marked with a 0.05 spot, in field units.
    static Box2d MarkedBox(const QImage& img, const PictureFrame& frame)
    {
        Box2d b;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    b += Pt2d(frame.window.x1 + (x + 0.5) / frame.pxPerUnit, frame.window.y2 - (y + 0.5) / frame.pxPerUnit);
        return b;
    }

    CFontMgr fm{FONTATTR_BARCODE};
    CFontMgr* viewFonts = nullptr;
    std::vector<std::unique_ptr<CZelDev>> devs;
};

TEST_F(PanelBarCodeTest, ACodeOfPointsTakesAnySize)
{
    AddBarCode("DATAMATRIX", QStringLiteral("SN 0042-A7"), BCF_POINTMODE);
    const qsizetype told = BoxTexts().size();
    Type(F::IDC_W, "0.5");
    Type(F::IDC_H, "0.5");
    Apply();
    EXPECT_EQ(BoxTexts().size(), told);
    EXPECT_NEAR(BoxOf(Picked()).Width(), 0.5, 1e-9);
}

TEST_F(PanelBarCodeTest, ATypedSizeAndPlaceAreWhatIsMarkedAndKeptOverSaveAndReopen)
{
    struct Case
    {
        const char* name;
        const char* type;
        QString text;
        double x, y, w, h;
        ZXing::BarcodeFormat fmt;
    };
    const Case cases[] = {
        {"QR code 12 x 12", "QRCODE", QStringLiteral("TOLVEX-PLATE-0001-XYZ"), 0, 0, 12, 12, ZXing::BarcodeFormat::QRCode},
        {"Data Matrix at -38, -24, 10 x 10", "DATAMATRIX", QStringLiteral("SN 0042-A7"), -38, -24, 10, 10,
         ZXing::BarcodeFormat::DataMatrix},
        {"Code 128B 40 x 7.5", "Code 128B", QStringLiteral("Tolvex-128"), 3.25, -7.5, 40, 7.5,
         ZXing::BarcodeFormat::Code128},
    };
    const QString path = workDir.filePath(QStringLiteral("plate.tlx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unpick();
        CEntSuperText* t = AddBarCode(c.type, c.text);
        Type(F::IDC_X, QString::number(c.x));
        Type(F::IDC_Y, QString::number(c.y));
        Type(F::IDC_W, QString::number(c.w));
        Type(F::IDC_H, QString::number(c.h));
        Apply();
        auto* placed = static_cast<CEntSuperText*>(Picked());
        ASSERT_NE(placed, t);
        ExpectBox(BoxOf(placed), c.x, c.y, c.x + c.w, c.y + c.h);
        EXPECT_EQ(Text(F::IDC_W), QString::number(c.w, 'f', 3));
        EXPECT_EQ(Text(F::IDC_H), QString::number(c.h, 'f', 3));

        ASSERT_EQ(SaveTlxFile(path, {}, {}, {}, 0), TLXF_OK);
        QString author, date, comment;
        ASSERT_EQ(OpenTlxFile(path, author, date, comment), TLXF_OK);
        auto* read = static_cast<CEntSuperText*>(TopLevel().back());
        ExpectBox(BoxOf(read), c.x, c.y, c.x + c.w, c.y + c.h);
        dm->BeginPick();
        dm->PickEntity(read, 1);
        dm->EndPick();
        EXPECT_EQ(Text(F::IDC_X), QString::number(c.x, 'f', 3));
        EXPECT_EQ(Text(F::IDC_Y), QString::number(c.y, 'f', 3));
        EXPECT_EQ(Text(F::IDC_W), QString::number(c.w, 'f', 3));
        EXPECT_EQ(Text(F::IDC_H), QString::number(c.h, 'f', 3));

        // The barcode dialog's narrow width: the typed width over the modules across.
        CBarCodeFont rec;
        BarCodeFromText(read->m_strBarCodeFont, rec);
        rec.SetFontName(QString::fromLatin1(c.type));
        BarCodeSymbol s;
        ASSERT_TRUE(EncodeBarCode(rec, c.text, s));
        CTextPageModel::ScaleBarcode(rec, read->GetPlacement(), true);
        if (!s.linear)
            EXPECT_NEAR(rec.m_dWidth, c.w / s.cols, 1e-12);

        // What the board marks spans the typed box and scans.
        PictureFrame frame;
        frame.window = Box2d(c.x - 1, c.y - 1, c.x + c.w + 1, c.y + c.h + 1);
        const QImage marked = MarkAndDraw(*devs[0], *read, frame, 0.05);
        ASSERT_FALSE(marked.isNull());
        const Box2d ink = MarkedBox(marked, frame);
        const double px = 1.0 / frame.pxPerUnit;
        EXPECT_NEAR(ink.x1, c.x, px);
        EXPECT_NEAR(ink.y1, c.y, px);
        EXPECT_NEAR(ink.x2, c.x + c.w, px);
        EXPECT_NEAR(ink.y2, c.y + c.h, px);
        EXPECT_EQ(DecodePicture(marked, c.fmt), c.text.toStdString());
        // A size whose modules would be narrower than the beam is refused and said so.
        const int steps = undo->GetCurrUndoTimes();
        Type(F::IDC_W, "0.5");
        Type(F::IDC_H, "0.5");
        const qsizetype told = BoxTexts().size();
        AnswerBoxes({IDOK});
        Apply();
        ASSERT_EQ(BoxTexts().size(), told + 1);
        EXPECT_TRUE(BoxTexts().back().contains(QStringLiteral("narrower than the laser beam (0.050)")))
            << BoxTexts().back().toStdString();
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        ExpectBox(BoxOf(Picked()), c.x, c.y, c.x + c.w, c.y + c.h);
        // Reopening emptied the document: the next case starts afresh.
        dm->BeginUndo("clear");
        read->UD_Remove();
        dm->EndUndo();
    }
}

} // namespace
