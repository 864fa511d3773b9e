#include "tools/CmdNode.h"
#include "tools/NavNodeDlg.h"
#include "tools/NavPickDlg.h"

#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/AppTest.h"

#include <QCoreApplication>

namespace {

// The running program: "NODE" shows its panel in the navigation strip, the panel follows the
// tool's mask in the frame's update pass and its buttons run the operations.
TEST_F(AppTest, NodePanelRunsTheNodeOperationsInTheProgram)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(frame && mgr && dm);
    CNavNodeDlg* panel = frame->GetNavNode();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());

    const Pt2d pts[] = {{0, 0}, {4, 0}, {4, 3}};
    auto* curve = new CEntCurve2d(pts, 3);
    curve->UpdateBox();
    dm->BeginUndo("add");
    curve->UD_AddToChildTail(dm);
    dm->BeginPick();
    dm->PickEntity(curve, 1);
    dm->EndPick();
    dm->EndUndo();
    mgr->Run(QStringLiteral("NODE"), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(frame->GetNavPick()->isVisible());

    frame->UpdateBars();
    EXPECT_TRUE(panel->IsDlgItemEnabled(1236)) << "close curve";
    EXPECT_FALSE(panel->IsDlgItemEnabled(1179)) << "unite: no ends picked";
    EXPECT_FALSE(panel->IsDlgItemVisible(CNavNodeDlg::ID_HIDDEN));
    ASSERT_TRUE(panel->PressButton(1236));
    EXPECT_TRUE(curve->GetSectChain()->IsClosed());
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "Close curve");
    frame->UpdateBars();
    EXPECT_FALSE(panel->IsDlgItemEnabled(1236)) << "nothing left to close";

    mgr->Run(QStringLiteral("PICK"), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
