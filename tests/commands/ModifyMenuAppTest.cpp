#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "commands/CmdPlastic.h"
#include "commands/DlgBreakCross.h"
#include "commands/DlgPlastic.h"
#include "core/DlgHatch.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"
#include "tests/support/UiScripts.h"

#include <QAction>

namespace {

CEntity* AddEnt(CFennix* dm, CEntity* e, bool picked)
{
    e->UpdateBox();
    dm->BeginUndo("add");
    e->UD_AddToChildTail(dm);
    dm->BeginPick();
    dm->PickEntity(e, picked ? 1 : 0);
    dm->EndPick();
    dm->EndUndo();
    return e;
}

} // namespace

// The whole program: Modify > plastic (Ctrl+I) and both Curve edit items reach their commands,
// and the panel takes its target from a click in the view.
TEST_F(AppTest, ModifyMenuPlasticAndCurveEditWorkInTheProgram)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && mgr && dc && dm);
    EXPECT_EQ(router->GetAction(32827)->shortcut(), QKeySequence("Ctrl+I"));

    AddEnt(dm, new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10)), true);
    CEntity* target = AddEnt(dm, new CEntRect2d(Pt2d(5, 0), Pt2d(15, 10)), false);
    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32827)->isEnabled());
    ASSERT_TRUE(router->Execute(32827));
    auto* panel = dynamic_cast<CCmdPlastic*>(mgr->GetCmd("PLASTIC"))->GetPanel();
    ASSERT_TRUE(panel && panel->IsWindowVisible());
    ASSERT_TRUE(panel->PressButton(CDlgPlastic::IDC_APPLY));
    const QPoint at = dc->LPtoDP(Pt2d(15, 5)).toPoint();
    mgr->OnMouseMove(0, at);
    mgr->OnLButtonDown(MK_LBUTTON, at);
    mgr->OnLButtonUp(0, at);
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_NE(dm->GetChildHead(), target);
    EXPECT_EQ(dm->GetChildHead()->GetType(), ENT_COMBINE);

    dm->DestoryAll();
    AddEnt(dm, new CEntCurve2d(Pt2d(0, 0), Pt2d(10, 0)), true);
    AddEnt(dm, new CEntCurve2d(Pt2d(10.005, 0), Pt2d(20, 0)), true);
    AddEnt(dm, new CEntCurve2d(Pt2d(5, -5), Pt2d(5, 5)), true);
    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32858)->isEnabled());
    ExpectModal<CDlgInputText>([](CDlgInputText& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(router->Execute(32858));
    EXPECT_EQ(dm->GetChildCnt(), 2);
    ExpectModal<CDlgBreakCross>([](CDlgBreakCross& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgBreakCross::IDC_CROSSLEN), "0.02");
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(router->Execute(32872));
    EXPECT_EQ(dm->GetChildCnt(), 3);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "Break cross point");
}

// The whole program: Ctrl+H on an outline in open pieces says there is nothing to fill and
// leaves the pieces picked, with no hatch and no undo step, so the Auto Connect it suggests
// joins them at once and Ctrl+H then fills.
TEST_F(AppTest, AHatchOfOpenCurvesLeavesThePickForAutoConnect)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && dm);
    const Pt2d c[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k)
        AddEnt(dm, new CEntCurve2d(c[k], c[(k + 1) % 4]), true);
    const QString before = dm->GetUndoMgr()->GetLastUndoName();
    const auto hatchOk = [](CDlgHatch& d) {
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.PressButton(IDOK);
    };

    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32806)->isEnabled());
    ExpectModal<CDlgHatch>(hatchOk);
    AnswerBoxes({IDOK});
    ASSERT_TRUE(router->Execute(32806));
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("no closed outline"));
    EXPECT_EQ(dm->GetChildCnt(), 4);
    EXPECT_EQ(dm->GetPickCount(), 4);
    for (const CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        EXPECT_EQ(e->GetType(), ENT_CURVE);
    EXPECT_EQ(dm->GetUndoMgr()->GetLastUndoName(), before);

    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32858)->isEnabled());
    ExpectModal<CDlgInputText>([](CDlgInputText& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(router->Execute(32858));
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetPickCount(), 1);

    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32806)->isEnabled());
    ExpectModal<CDlgHatch>(hatchOk);
    ASSERT_TRUE(router->Execute(32806));
    auto* hatch = dynamic_cast<CEntHatchGroup*>(dm->GetChildHead());
    ASSERT_TRUE(hatch);
    EXPECT_TRUE(hatch->GetFillEntity());
    EXPECT_FALSE(hatch->IsNoOutline());
    EXPECT_EQ(dm->GetPickHead(), hatch);
}
