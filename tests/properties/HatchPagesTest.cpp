// The hatch and spiral pages, standalone with a recording host, and the dialogs that embed them.

#include "commands/CmdHatch.h"
#include "core/DlgHatch.h"
#include "core/DlgIncFill.h"
#include "core/FillIcons.h"
#include "core/HatchParamPage.h"
#include "core/SpiralParamPage.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/ControlsInSight.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

struct RecordingHost : CPropPageHost
{
    std::vector<int> codes;
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override {}
};

class HatchPagesTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        CloseSimBoards(devs);
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    template <class P>
    std::unique_ptr<P> MakePage()
    {
        auto page = std::make_unique<P>();
        page->Create(&parent, true);
        page->ShowWindow(SW_SHOW);
        page->SetNotifyWnd(&host);
        return page;
    }
    // A group of the kind around three rectangles, in the document, picked alone.
    template <class G>
    G* AddGroup(G* g, CPropPage* page = nullptr)
    {
        for (int k = 0; k < 3; ++k)
            (new CEntRect2d(Pt2d(k * 20, 0), Pt2d(k * 20 + 10, 10)))->InsertToChildTail(g);
        g->ReFill();
        fennix->BeginUndo("Add");
        g->UD_AddToChildTail(fennix.get());
        fennix->EndUndo();
        fennix->BeginPick();
        fennix->ResetPickParam();
        fennix->PickEntity(g, 1);
        fennix->EndPick();
        if (page)
            page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
        return g;
    }
    CEntity* Apply(CPropPage& page)
    {
        fennix->BeginUndo("Modify");
        CEntity* r = page.ApplyToEntity(fennix->GetPickHead());
        fennix->EndUndo();
        return r;
    }
    CZelDev* OpenBoard()
    {
        EXPECT_TRUE(OpenSimBoards(workDir, 1, devs));
        gf_SetZelDev(devs[0].get());
        return devs[0].get();
    }

    CTolvexCfg cfg;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    RecordingHost host;
    QWidget parent;
};

using Page = CHatchParamPage;

} // namespace

TEST_F(HatchPagesTest, ABuiltBlockFollowsTheBlockRules)
{
    auto page = MakePage<Page>();
    struct Case { int id; const char* text; double CHatchParam::*real; int CHatchParam::*whole; double want; };
    const Case cases[] = {
        {Page::IDC_LINEDIST, "-0.05", &CHatchParam::m_dLineDist, nullptr, 0.05},
        {Page::IDC_COUNT, "0", nullptr, &CHatchParam::m_nCount, 1},
        {Page::IDC_COUNT, "-4", nullptr, &CHatchParam::m_nCount, 1},
        {Page::IDC_LOOPNUM, "1500", nullptr, &CHatchParam::m_nLoopNum, 1000},
        {Page::IDC_LOOPNUM, "-2", nullptr, &CHatchParam::m_nLoopNum, -2},
        {Page::IDC_LOOPDIST, "-1", &CHatchParam::m_dLoopDist, nullptr, 0},
        {Page::IDC_LINEDIST, "abc", &CHatchParam::m_dLineDist, nullptr, 0.05},   // keeps the last value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        page->SetDlgItemText(c.id, c.text);
        CHatchParam b;
        page->GetBlock(b);
        EXPECT_EQ(c.real ? b.*c.real : double(b.*c.whole), c.want);
    }
    // The type bits are rebuilt: stale ones go.
    CHatchParam odd;
    odd.m_nFlags = HATCHF_BIDIR | HATCHF_JOINED | HATCHF_TYPE4 | 0x100;
    page->SetBlock(odd);
    EXPECT_EQ(page->m_nHatchType, HATCHTYPE_JOINED);
    CHatchParam back;
    page->GetBlock(back);
    EXPECT_EQ(back.m_nFlags, HATCHF_BIDIR | HATCHF_JOINED);
    odd.m_nFlags = HATCHF_RING | HATCHF_BIDIR;
    page->SetBlock(odd);
    EXPECT_EQ(page->m_nHatchType, HATCHTYPE_RING);
}

TEST_F(HatchPagesTest, BoardStepByAngleWithAndWithoutABoard)
{
    auto page = MakePage<Page>();
    struct Case { const char* angle; int axis; };   // 0 keeps the default, 1 X step, 2 Y step
    const Case cases[] = {{"0", 2}, {"-0.00005", 2}, {"90", 1}, {"-90", 1}, {"45", 0}, {"180", 0}};
    const double none = 100.0 / 65535.0;
    for (const Case& c : cases) {
        page->SetDlgItemText(Page::IDC_ANGLE, c.angle);
        CHatchParam b;
        page->GetBlock(b);
        EXPECT_EQ(b.m_dBoardStep, none) << c.angle;
    }
    CZelDev* dev = OpenBoard();
    ASSERT_TRUE(dev);
    const int one = 1;
    const double x = dev->P2D_X(one), y = dev->P2D_Y(one);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        page->SetDlgItemText(Page::IDC_ANGLE, c.angle);
        CHatchParam b;
        page->GetBlock(b);
        EXPECT_EQ(b.m_dBoardStep, c.axis == 1 ? x : c.axis == 2 ? y : none);
        // The hatch command's rule: enabled blocks with even distribution only.
        for (int enable : {0, 1}) {
            CHatchParam cmd;
            cmd.m_bEnable = enable;
            cmd.m_dAngle = QString(c.angle).toDouble();
            CCmdHatch::ApplyBoardStep(cmd);
            EXPECT_EQ(cmd.m_dBoardStep, enable && c.axis ? (c.axis == 1 ? x : y) : none);
        }
    }
}

// Where no board gives the step, a block built in inches takes the millimetre default converted:
// the evenly spaced lines then keep the spacing asked for (a 1-inch square at 45 degrees, 0.01
// inch: 141 lines, not 132 lines 6.8% too far apart), and the hatch dialog closed unchanged keeps
// the converted step of the defaults.
TEST_F(HatchPagesTest, ABlockBuiltInInchesTakesTheDefaultBoardStepConverted)
{
    struct Case { const char* name; int unit; const char* dist; int lines; };
    const Case cases[] = {
        {"mm, 0.254", 0, "0.254", 141}, {"inch, 0.01", 1, "0.01", 141},
        {"mm, 0.127", 0, "0.127", 284}, {"inch, 0.005", 1, "0.005", 284},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg = CTolvexCfg();
        ChangeCfgUnitType(&cfg, c.unit);
        const double step = gf_MmToUnit(100.0 / 65535.0, c.unit);
        ASSERT_EQ(cfg.m_hatchParam[0].m_dBoardStep, step);
        CDlgHatch dlg;
        ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(IDOK); });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        for (const CHatchParam& b : cfg.m_hatchParam)
            EXPECT_EQ(b.m_dBoardStep, step);

        auto page = MakePage<Page>();
        page->SetBlock(cfg.m_hatchParam[0]);
        page->SetDlgItemText(Page::IDC_LINEDIST, c.dist);
        page->SetDlgItemText(Page::IDC_ANGLE, "45");
        CHatchParam b;
        page->GetBlock(b);
        EXPECT_EQ(b.m_dBoardStep, step);
        b.m_bEnable = 1;
        ASSERT_TRUE(b.m_nFlags & HATCHF_AVERAGE);
        const double side = c.unit ? 1.0 : 25.4;
        CHatchFill engine(gf_MmToUnit(0.01, c.unit));
        engine.AddOutline({Pt2d(0, 0), Pt2d(side, 0), Pt2d(side, side), Pt2d(0, side)}, 0);
        std::vector<FillPath> paths;
        EXPECT_EQ(engine.Fill(&b, 1, paths), c.lines);
    }
}

TEST_F(HatchPagesTest, BlocksKeepTheirEditsAndTheApplyTakesAllThree)
{
    auto page = MakePage<Page>();
    auto* hatch = AddGroup(new CEntHatchGroup, page.get());
    page->SetDlgItemText(Page::IDC_LINEDIST, "0.5");
    page->PressButton(Page::IDC_BLOCK2);
    EXPECT_EQ(page->GetDlgItemDouble(Page::IDC_LINEDIST), 1.0);
    page->PressButton(Page::IDC_ENABLE);
    page->SetDlgItemText(Page::IDC_ANGLE, "45");
    page->PressButton(Page::IDC_BLOCK1);
    EXPECT_EQ(page->GetDlgItemDouble(Page::IDC_LINEDIST), 0.5);
    // Clicking the block on show drops what was not kept.
    page->SetDlgItemText(Page::IDC_LINEDIST, "0.75");
    page->PressButton(Page::IDC_BLOCK1);
    EXPECT_EQ(page->GetDlgItemDouble(Page::IDC_LINEDIST), 0.5);
    page->PressButton(Page::IDC_BLOCK2);

    const int steps = undo->GetCurrUndoTimes();
    auto* applied = dynamic_cast<CEntHatchGroup*>(Apply(*page));
    ASSERT_TRUE(applied);
    EXPECT_NE(applied, hatch);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(applied->m_hatchParam[0].m_dLineDist, 0.5) << "the block switched away from is kept";
    EXPECT_EQ(applied->m_hatchParam[1].m_bEnable, 1);
    EXPECT_EQ(applied->m_hatchParam[1].m_dAngle, 45);
    ASSERT_TRUE(applied->GetFillEntity());
    EXPECT_EQ(cfg.m_hatchParam[1].m_dAngle, 45);
    EXPECT_TRUE(QFileInfo::exists(workDir.filePath(gf_GetCfgFileName())));
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(fennix->GetChildHead(), hatch);
}

// Applied on the page, a hatch is made again with the import's progress window, worded as a
// hatch; Cancel there keeps the hatch as it was, with no step to undo.
TEST_F(HatchPagesTest, ApplyShowsProgressAndCancelKeepsTheHatch)
{
    auto page = MakePage<Page>();
    auto* hatch = AddGroup(new CEntHatchGroup, page.get());
    page->SetCheck(Page::IDC_ENABLE, BST_CHECKED);
    const int steps = undo->GetCurrUndoTimes();
    {
        CProgressCancel cancel;
        EXPECT_EQ(Apply(*page), hatch);
        EXPECT_EQ(cancel.GetLabel(), QStringLiteral("Hatching ..."));
    }
    EXPECT_EQ(fennix->GetChildHead(), hatch);
    EXPECT_EQ(hatch->m_hatchParam[0].m_bEnable, 0);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    // Pressed at the last reports, while the curves are made or after: seen all the same.
    for (const double at : {0.99, 0.999, 1.0}) {
        SCOPED_TRACE(at);
        CProgressCancel cancel(at);
        EXPECT_EQ(Apply(*page), hatch);
        EXPECT_TRUE(cancel.IsPressed());
        EXPECT_EQ(fennix->GetChildHead(), hatch);
        EXPECT_EQ(hatch->m_hatchParam[0].m_bEnable, 0);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    }
}

// In inch the lengths read as short numbers, yet a length left alone keeps every digit.
TEST_F(HatchPagesTest, LengthsShowAtTheFieldsDecimalsInEitherUnit)
{
    auto page = MakePage<Page>();
    auto* hatch = new CEntHatchGroup;
    hatch->m_hatchParam[0].m_dLineDist = 0.1 / 25.4;
    hatch->m_hatchParam[0].m_dEdgeOffset = 0.5 / 25.4;
    hatch->m_hatchParam[0].m_dLoopDist = 0.25;
    AddGroup(hatch, page.get());
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_LINEDIST), "0.0039");
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_EDGEOFFSET), "0.0197");
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_LOOPDIST), "0.25") << "no zeros after the last digit";
    auto* applied = dynamic_cast<CEntHatchGroup*>(Apply(*page));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->m_hatchParam[0].m_dLineDist, 0.1 / 25.4) << "left alone: exact";
    page->SetDlgItemText(Page::IDC_LINEDIST, "0.004");
    applied = dynamic_cast<CEntHatchGroup*>(Apply(*page));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->m_hatchParam[0].m_dLineDist, 0.004) << "typed: as typed";
}

// Applied on the page, a hatch of four sides that are separate curves fills nothing: the
// operator is told so, as the hatch command tells.
TEST_F(HatchPagesTest, ApplyOnAHatchOfOpenCurvesSaysItFoundNoOutline)
{
    auto page = MakePage<Page>();
    auto* hatch = new CEntHatchGroup;
    const Pt2d c[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k)
        (new CEntCurve2d(c[k], c[(k + 1) % 4]))->InsertToChildTail(hatch);
    fennix->BeginUndo("Add");
    hatch->UD_AddToChildTail(fennix.get());
    fennix->EndUndo();
    fennix->BeginPick();
    fennix->PickEntity(hatch, 1);
    fennix->EndPick();
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    page->SetCheck(Page::IDC_ENABLE, BST_CHECKED);
    AnswerBoxes({IDOK});
    auto* applied = dynamic_cast<CEntHatchGroup*>(Apply(*page));
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->GetFillEntity());
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(BoxTexts()[0], CEntHatchGroup::GetNoOutlineText());
}

TEST_F(HatchPagesTest, TypesShowTheirControls)
{
    auto page = MakePage<Page>();
    page->PressButton(Page::IDC_ENABLE);
    auto* type = page->GetDlgItem<QPushButton>(Page::IDC_TYPE);
    std::vector<int> icons;
    for (int k = 0; k < 6; ++k) {
        icons.push_back(gf_GetFillIcon(type));
        if (page->m_nHatchType == HATCHTYPE_RING) {
            EXPECT_TRUE(page->IsDlgItemVisible(Page::IDC_REVERSE));
            EXPECT_FALSE(page->IsDlgItemVisible(Page::IDC_ALLCALC));
            EXPECT_FALSE(page->IsDlgItemVisible(Page::IDC_CROSS));
            for (int id : {Page::IDC_ANGLE, Page::IDC_STARTOFFSET, Page::IDC_LOOPNUM, Page::IDC_AUTOANGLE, Page::IDC_AVERAGE})
                EXPECT_FALSE(page->IsDlgItemEnabled(id)) << id;
            EXPECT_TRUE(page->IsDlgItemEnabled(Page::IDC_LINEDIST));
        } else {
            EXPECT_FALSE(page->IsDlgItemVisible(Page::IDC_REVERSE));
            EXPECT_TRUE(page->IsDlgItemEnabled(Page::IDC_ANGLE));
        }
        page->PressButton(Page::IDC_TYPE);
    }
    EXPECT_EQ(icons, (std::vector<int>{183, 184, 182, 337, 17009, 183}));

    // Types 3 and 4 grey the offsets even without even distribution; the check brings them back.
    page->SetCheck(Page::IDC_AVERAGE, BST_UNCHECKED);
    while (page->m_nHatchType != HATCHTYPE_JOINED)
        page->PressButton(Page::IDC_TYPE);
    EXPECT_FALSE(page->IsDlgItemEnabled(Page::IDC_STARTOFFSET));
    page->PressButton(Page::IDC_AVERAGE);
    page->PressButton(Page::IDC_AVERAGE);
    EXPECT_TRUE(page->IsDlgItemEnabled(Page::IDC_STARTOFFSET));
    EXPECT_TRUE(page->IsDlgItemEnabled(Page::IDC_ENDOFFSET));
    // "Enable" off greys the block.
    page->PressButton(Page::IDC_ENABLE);
    EXPECT_FALSE(page->IsDlgItemEnabled(Page::IDC_LINEDIST));
    EXPECT_TRUE(page->IsDlgItemEnabled(Page::IDC_MARKCONTOUR));
}

TEST_F(HatchPagesTest, ReverseAndTheToggleMarkThePageModified)
{
    auto page = MakePage<Page>();
    for (int k = 0; k < 2; ++k)
        page->PressButton(Page::IDC_TYPE);
    host.codes.clear();
    page->PressButton(Page::IDC_REVERSE);
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_CHANGED});
    const int before = gf_GetFillIcon(page->GetDlgItem<QPushButton>(Page::IDC_TOGGLE));
    page->PressButton(Page::IDC_TOGGLE);
    EXPECT_EQ(page->m_nToggleFlag, 1);
    EXPECT_EQ(before, Page::ICON_TOGGLE_CLEAR);
    EXPECT_EQ(gf_GetFillIcon(page->GetDlgItem<QPushButton>(Page::IDC_TOGGLE)), Page::ICON_TOGGLE_SET);
    EXPECT_EQ(host.codes.size(), 2u);
}

TEST_F(HatchPagesTest, IncrementalFillAppliesOnlyOnOk)
{
    auto page = MakePage<Page>();
    AddGroup(new CEntHatchGroup, page.get());
    const int steps = undo->GetCurrUndoTimes();
    ASSERT_TRUE(page->IsDlgItemVisible(Page::IDC_INCFILL));
    host.codes.clear();
    ExpectModal<CDlgIncFill>([](CDlgIncFill& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgIncFill::IDC_LINEINC), "0.0000");
        d.PressButton(CDlgIncFill::IDC_ENABLE);
        d.SetDlgItemText(CDlgIncFill::IDC_LINEINC, "-0.1");
        d.PressButton(IDCANCEL);
    });
    page->PressButton(Page::IDC_INCFILL);
    EXPECT_TRUE(host.codes.empty());
    EXPECT_EQ(page->m_bIncFill, 0);
    ExpectModal<CDlgIncFill>([](CDlgIncFill& d) {
        d.PressButton(CDlgIncFill::IDC_ENABLE);
        d.SetDlgItemText(CDlgIncFill::IDC_LINEINC, "-0.1");
        d.SetDlgItemText(CDlgIncFill::IDC_LOOPINC, "-0.2");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    page->PressButton(Page::IDC_INCFILL);
    // The page applies it as a step of its own, the hatch picked in its new form.
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Hatch");
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_CLEAN});
    ASSERT_EQ(fennix->GetPickCount(), 1);
    ASSERT_EQ(fennix->GetPickHead()->GetType(), ENT_HATCH);
    const auto* now = static_cast<const CEntHatchGroup*>(fennix->GetPickHead());
    EXPECT_EQ(now->m_hatchParam[0].m_bIncFill, 1);
    EXPECT_EQ(now->m_hatchParam[0].m_dIncLineDist, -0.1);
    EXPECT_EQ(page->m_bIncFill, 1);
    EXPECT_EQ(page->m_dIncLineDist, -0.1);
    EXPECT_EQ(page->m_dIncLoopDist, 0.0);
    CHatchParam b;
    page->GetBlock(b);
    EXPECT_EQ(b.m_bIncFill, 1);
    EXPECT_EQ(b.m_dIncLineDist, -0.1);
}

// The operator typed a line distance, then set the incremental fill: once the page applied it,
// the keys go to the drawing again, not to the field last edited.
TEST_F(HatchPagesTest, AfterTheIncrementalFillTheDrawingViewHasTheFocus)
{
    QWidget view(&parent);
    view.setFocusPolicy(Qt::StrongFocus);
    gf_SetActiveWnd(&view);
    parent.show();
    QApplication::setActiveWindow(&parent);
    auto page = MakePage<Page>();
    AddGroup(new CEntHatchGroup, page.get());
    if (page->GetCheck(Page::IDC_ENABLE) != BST_CHECKED)
        page->PressButton(Page::IDC_ENABLE);
    QWidget* lineDist = page->GetDlgItem(Page::IDC_LINEDIST);
    lineDist->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), lineDist);
    ExpectModal<CDlgIncFill>([](CDlgIncFill& d) {
        d.PressButton(CDlgIncFill::IDC_ENABLE);
        d.PressButton(IDOK);
    });
    page->PressButton(Page::IDC_INCFILL);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.focusWidget(), &view) << "the window gives the keys to the view when it is active again";
    EXPECT_EQ(static_cast<const CEntHatchGroup*>(fennix->GetPickHead())->m_hatchParam[0].m_bIncFill, 1);
    gf_SetActiveWnd(nullptr);
}

TEST_F(HatchPagesTest, DeleteHatchAndDeleteSpiralLeaveTheOutlinesPickedInOrder)
{
    auto hatchPage = MakePage<Page>();
    auto spiralPage = MakePage<CSpiralParamPage>();
    for (int k = 0; k < 2; ++k) {
        CEntity* g = k == 0 ? static_cast<CEntity*>(AddGroup(new CEntHatchGroup))
                            : static_cast<CEntity*>(AddGroup(new CEntSpiralHatchGroup));
        std::vector<CEntity*> kids;
        for (CEntity* c = g->GetChildHead(); c; c = c->GetNext())
            kids.push_back(c);
        const int steps = undo->GetCurrUndoTimes();
        if (k == 0)
            hatchPage->PressButton(Page::IDC_DELHATCH);
        else
            spiralPage->PressButton(CSpiralParamPage::IDC_DELSPIRAL);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        EXPECT_EQ(undo->GetLastUndoName(), k == 0 ? "Delete Hatch" : "Delete Spiral");
        std::vector<CEntity*> top;
        for (CEntity* c = fennix->GetChildHead(); c; c = c->GetNext())
            top.push_back(c);
        EXPECT_EQ(top, kids);
        EXPECT_EQ(fennix->GetPickCount(), 3);
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_EQ(fennix->GetChildHead(), g);
        fennix->BeginUndo("Clear");
        g->UD_Delete();
        fennix->EndUndo();
    }
}

TEST_F(HatchPagesTest, EachDeleteButtonLeavesAGroupOfTheOtherKindAlone)
{
    auto hatchPage = MakePage<Page>();
    auto spiralPage = MakePage<CSpiralParamPage>();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "spiral picked, Delete Hatch" : "hatch picked, Delete Spiral");
        CEntity* g = k == 0 ? static_cast<CEntity*>(AddGroup(new CEntSpiralHatchGroup))
                            : static_cast<CEntity*>(AddGroup(new CEntHatchGroup));
        const int steps = undo->GetCurrUndoTimes();
        if (k == 0)
            hatchPage->PressButton(Page::IDC_DELHATCH);
        else
            spiralPage->PressButton(CSpiralParamPage::IDC_DELSPIRAL);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_EQ(fennix->GetChildHead(), g);
        EXPECT_EQ(g->GetNext(), nullptr);
        EXPECT_EQ(fennix->GetPickCount(), 1);
        fennix->BeginUndo("Clear");
        g->UD_Delete();
        fennix->EndUndo();
    }
}

TEST_F(HatchPagesTest, TheHatchDialogReturnsTheSetAndKeepsItAsDefault)
{
    cfg.m_nHatchToggleFlag = 1;
    cfg.m_hatchParam[2].m_dAngle = 60;
    {
        SCOPED_TRACE("OK");
        CDlgHatch dlg;
        ExpectModal<CDlgHatch>([](CDlgHatch& d) {
            Page& p = d.GetPage();
            EXPECT_EQ(p.GetCount(Page::IDC_PEN), 256);
            EXPECT_EQ(p.GetItemText(Page::IDC_PEN, 255), "255");
            EXPECT_FALSE(p.IsDlgItemVisible(Page::IDC_DELHATCH));
            EXPECT_FALSE(d.IsDlgItemVisible(CDlgHatch::IDC_DELHATCH)) << "offered only when asked for";
            EXPECT_FALSE(d.IsDlgItemVisible(CDlgHatch::IDC_ONEBYONE));
            p.SetDlgItemText(Page::IDC_LINEDIST, "0.3");
            p.PressButton(Page::IDC_BLOCK3);
            EXPECT_EQ(p.GetDlgItemDouble(Page::IDC_ANGLE), 60);
            p.SetDlgItemText(Page::IDC_ANGLE, "15");
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nToggleFlag, 1);
        EXPECT_EQ(dlg.m_hatchParam[0].m_dLineDist, 0.3);
        EXPECT_EQ(dlg.m_hatchParam[2].m_dAngle, 15);
        EXPECT_EQ(cfg.m_hatchParam[0].m_dLineDist, 0.3);
        EXPECT_FALSE(QFileInfo::exists(workDir.filePath("custom.ini")));
    }
    {
        SCOPED_TRACE("a caller's own set");
        CDlgHatch dlg;
        dlg.m_bUseCfgDefaults = 0;
        dlg.m_nMarkContour = 0;
        ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(IDOK); });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(cfg.m_nHatchToggleFlag, 0);
        EXPECT_EQ(cfg.m_nHatchMarkContour, 0);
    }
    {
        SCOPED_TRACE("Delete Hatch");
        const CTolvexCfg kept = cfg;
        CDlgHatch dlg;
        dlg.m_bShowOneByOne = 1;
        dlg.m_bShowDelete = 1;
        ExpectModal<CDlgHatch>([](CDlgHatch& d) {
            d.GetPage().SetDlgItemText(Page::IDC_LINEDIST, "4");
            d.PressButton(CDlgHatch::IDC_ONEBYONE);
            d.PressButton(CDlgHatch::IDC_DELHATCH);
        });
        EXPECT_EQ(dlg.DoModal(), CDlgHatch::DELETE_HATCH);
        EXPECT_EQ(cfg.m_hatchParam[0].m_dLineDist, kept.m_hatchParam[0].m_dLineDist);
        EXPECT_FALSE(QFileInfo::exists(workDir.filePath("custom.ini")));
    }
}

// The page stands at the top left, OK, Cancel, Delete Hatch and the one-by-one choice in a
// column beside it, in that order, every one whole in sight.
TEST_F(HatchPagesTest, TheHatchDialogsButtonsStandBesideThePage)
{
    CDlgHatch dlg;
    dlg.m_bShowOneByOne = 1;
    dlg.m_bShowDelete = 1;
    ExpectModal<CDlgHatch>([](CDlgHatch& d) {
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(ControlsOutOfSight(d), QString());
        auto place = [&d](int id) {
            const QWidget* w = d.GetDlgItem<QWidget>(id);
            return w ? QRect(w->mapTo(&d, QPoint(0, 0)), w->size()) : QRect();
        };
        const QRect frame = place(CDlgHatch::IDC_FRAME);
        const QRect inside = d.contentsRect();
        EXPECT_LE(frame.left() - inside.left(), 12);
        EXPECT_LE(frame.top() - inside.top(), 12);
        int above = frame.top() - 1;
        for (int id : {IDOK, IDCANCEL, int(CDlgHatch::IDC_DELHATCH), int(CDlgHatch::IDC_ONEBYONE)}) {
            SCOPED_TRACE(id);
            const QRect r = place(id);
            EXPECT_TRUE(d.IsDlgItemVisible(id));
            EXPECT_GT(r.left(), frame.right()) << "beside the page, not under it";
            EXPECT_GT(r.top(), above);
            EXPECT_LT(r.bottom(), frame.bottom());
            above = r.bottom();
        }
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HatchPagesTest, SpiralPageLimitsTypesPenAndApply)
{
    auto page = MakePage<CSpiralParamPage>();
    using S = CSpiralParamPage;
    page->SetDlgItemText(S::IDC_MINPITCH, "0.5");
    page->SetDlgItemText(S::IDC_MAXPITCH, "0.2");
    page->SetDlgItemText(S::IDC_OUTLOOPS, "-3");
    page->SetDlgItemText(S::IDC_INLOOPS, "x");
    CSpiralHatchParam p;
    page->GetParams(p);
    EXPECT_EQ(p.m_dMaxPitch, 0.5);
    EXPECT_EQ(p.m_nOutEdgeLoops, 0);
    EXPECT_EQ(p.m_nInEdgeLoops, 0);

    std::vector<int> icons;
    for (int k = 0; k < 4; ++k) {
        icons.push_back(gf_GetFillIcon(page->GetDlgItem<QPushButton>(S::IDC_TYPE)));
        EXPECT_EQ(page->IsDlgItemEnabled(S::IDC_MAXPITCH), k % 3 != 0);
        EXPECT_EQ(page->IsDlgItemEnabled(S::IDC_PITCHINC), k % 3 != 0);
        page->PressButton(S::IDC_TYPE);
    }
    EXPECT_EQ(icons, (std::vector<int>{389, 17010, 17011, 389}));
    page->PressButton(S::IDC_DIRECTION);
    EXPECT_EQ(gf_GetFillIcon(page->GetDlgItem<QPushButton>(S::IDC_DIRECTION)), S::ICON_OUTWARD);

    auto* spiral = AddGroup(new CEntSpiralHatchGroup, page.get());
    host.codes.clear();
    page->SelectItem(S::IDC_PEN, 12);
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_CHANGED}) << "a new pen is a change";
    auto* applied = dynamic_cast<CEntSpiralHatchGroup*>(Apply(*page));
    ASSERT_TRUE(applied);
    EXPECT_NE(applied, spiral);
    EXPECT_EQ(applied->m_spiralParam.m_nPen, 12);
    ASSERT_TRUE(applied->GetFillEntity());
    EXPECT_EQ(applied->GetFillEntity()->GetChildHead()->GetPen(), 12);
    EXPECT_EQ(cfg.m_spiralParam.m_nPen, 12);
}

TEST_F(HatchPagesTest, UnitTextsFollowAChangeOfUnit)
{
    auto hatch = MakePage<Page>();
    auto spiral = MakePage<CSpiralParamPage>();
    EXPECT_EQ(hatch->GetDlgItemText(Page::IDC_UNIT6), "mm");
    cfg.m_nUnitType = 1;
    hatch->OnEntityMessage(WM_ENT_UNITCHANGED, 0, 0);
    spiral->OnEntityMessage(WM_ENT_UNITCHANGED, 0, 0);
    for (int id : {Page::IDC_UNIT1, Page::IDC_UNIT6})
        EXPECT_EQ(hatch->GetDlgItemText(id), "inch");
    EXPECT_EQ(spiral->GetDlgItemText(CSpiralParamPage::IDC_UNIT4), "inch");
    ExpectModal<CDlgIncFill>([](CDlgIncFill& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgIncFill::IDC_UNIT1), "inch");
        d.PressButton(IDCANCEL);
    });
    hatch->ShowDlgItem(Page::IDC_INCFILL, true);
    hatch->PressButton(Page::IDC_INCFILL);
}
