#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "commands/DlgToDashed.h"
#include "commands/NavOffsetDlg.h"
#include "commands/NavResortDlg.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"
#include "tests/support/UiScripts.h"

namespace {

struct PickCounter : CEntityWnd
{
    int picks = 0;
    void OnEntityMessage(int msg, quintptr, quintptr) override { picks += msg == WM_ENT_PICKCHANGED; }
};

} // namespace

// The whole program: the menu items of the editing commands, and the offset and resort panels in
// the frame's navigation strip.
TEST_F(AppTest, EditMenuItemsAndTheirPanelsWorkInTheProgram)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    CMenuRouter* router = frame->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    CUndoMgr* undo = gf_GetUndoMgr();
    ASSERT_TRUE(router && mgr && dc && dm && undo);
    const auto dev = [dc](double x, double y) { return dc->LPtoDP(Pt2d(x, y)).toPoint(); };
    const auto click = [&](double x, double y) {
        mgr->OnMouseMove(0, dev(x, y));
        mgr->OnLButtonDown(MK_LBUTTON, dev(x, y));
        mgr->OnLButtonUp(0, dev(x, y));
    };
    const auto add = [&](CEntity* e) {
        e->UpdateBox();
        dm->BeginUndo("add");
        e->UD_AddToChildTail(dm);
        dm->EndUndo();
        return e;
    };

    // Offset without a pick: the panel shows, a click picks the line, a second click offsets it
    // and the entity windows hear of the new pick.
    CEntity* line = add(new CEntCurve2d(Pt2d(0, 0), Pt2d(40, 0)));
    ASSERT_TRUE(router->Execute(32882));
    ASSERT_EQ(mgr->GetCurCmdName(), "OFFSET");
    EXPECT_TRUE(frame->GetNavOffset()->IsWindowVisible());
    EXPECT_FALSE(frame->GetNavResort()->IsWindowVisible());
    click(20, 0);
    EXPECT_TRUE(line->IsPicked());
    PickCounter counter;
    gf_AddEntityWnd(&counter);
    click(20, 5);
    gf_RemoveEntityWnd(&counter);
    EXPECT_GE(counter.picks, 1);
    ASSERT_EQ(dm->GetChildCnt(), 2);
    EXPECT_NEAR(dm->GetChildTail()->GetSectChain()->GetStart().y, 1.0, 1e-9);
    mgr->OnRButtonDown(MK_RBUTTON, dev(60, 60));
    mgr->OnRButtonDown(MK_RBUTTON, dev(60, 60));
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");

    // Resort with both picked: the row button of the frame's panel sorts them.
    CEntity* second = dm->GetChildTail();
    dm->BeginPick();
    dm->PickEntity(second, 1);
    dm->PickEntity(line, 1);
    dm->EndPick();
    ASSERT_TRUE(router->Execute(32885));
    ASSERT_EQ(mgr->GetCurCmdName(), "RESORT");
    EXPECT_TRUE(frame->GetNavResort()->IsWindowVisible());
    frame->UpdateBars();
    ASSERT_TRUE(frame->GetNavResort()->PressButton(CNavResortDlg::IDC_BYROW));
    EXPECT_EQ(dm->GetPickHead(), line);
    mgr->OnRButtonDown(MK_RBUTTON, dev(60, 60));

    // Group, order, ungroup, to curve, to dashed and trim from their menu items.
    ASSERT_TRUE(router->Execute(32771));
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetChildHead()->GetType(), ENT_GROUP);
    ASSERT_TRUE(router->Execute(32772));
    EXPECT_EQ(dm->GetChildCnt(), 2);
    EXPECT_EQ(undo->GetLastUndoName(), "UnGroup");
    ASSERT_TRUE(router->Execute(32879));
    EXPECT_EQ(undo->GetLastUndoName(), "Change Order");

    CEntity* rect = add(new CEntRect2d(Pt2d(10, -10), Pt2d(30, 10)));
    dm->BeginPick();
    dm->ResetPickParam();
    dm->PickEntity(rect, 1);
    dm->EndPick();
    ASSERT_TRUE(router->Execute(32795));
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_CURVE);
    EXPECT_EQ(undo->GetLastUndoName(), "To Curve");
    ExpectModal<CDlgToDashed>([](CDlgToDashed& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(router->Execute(32881));
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_GROUP);

    add(new CEntCurve2d(Pt2d(10, -5), Pt2d(10, 5)));
    ASSERT_TRUE(router->Execute(32875));
    ASSERT_EQ(mgr->GetCurCmdName(), "TRIM");
    const int before = dm->GetChildCnt();
    // The first line is crossed at x = 10: the part beyond stays in its place.
    click(5, 0);
    EXPECT_EQ(dm->GetChildCnt(), before);
    EXPECT_EQ(undo->GetLastUndoName(), "Trim");
    mgr->OnRButtonDown(MK_RBUTTON, dev(60, 60));
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}
