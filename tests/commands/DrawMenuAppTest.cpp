#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "commands/CmdDrawBezier.h"
#include "commands/CmdDrawLine.h"
#include "commands/NavPointDlg.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

// The whole program: the Draw menu's items start the commands, and the line's right-click menu
// reaches the view through the main frame.
TEST_F(AppTest, DrawMenuItemsAndTheLineMenuGoThroughTheFrame)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && mgr && dc && dm);
    const auto dev = [dc](double x, double y) { return dc->LPtoDP(Pt2d(x, y)).toPoint(); };

    ASSERT_TRUE(router->Execute(32776));
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWRECT");
    router->UpdateAll();
    EXPECT_TRUE(router->GetAction(32776)->isChecked());
    mgr->OnLButtonDown(MK_LBUTTON, dev(10, 10));
    mgr->OnMouseMove(MK_LBUTTON, dev(30, 20));
    mgr->OnLButtonUp(0, dev(30, 20));
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_RECT);

    ASSERT_TRUE(router->Execute(32784));
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_INPUT);
    EXPECT_NE(mgr->GetCurCmdName(), "ENTCONTROL");

    ASSERT_TRUE(router->Execute(32859));
    ASSERT_EQ(mgr->GetCurCmdName(), "DRAWLINE");
    for (const QPoint p : {dev(0, 0), dev(15, 0)}) {
        mgr->OnLButtonDown(MK_LBUTTON, p);
        mgr->OnLButtonUp(0, p);
    }
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_CURVE);
    mgr->OnRButtonDown(MK_RBUTTON, dev(15, 0));
    auto* line = dynamic_cast<CCmdDrawLine*>(mgr->GetCurCmd());
    ASSERT_TRUE(line && line->GetPopupMenu());
    QMenu* menu = line->GetPopupMenu();
    menu->actions().first()->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    EXPECT_EQ(dm->GetChildCnt(), 3);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "Line");
}

// The whole program: Curve, Point and Combine from their menu items, the curve's Close and
// Finish from its right-click menu, and the point panel in the frame's navigation strip.
TEST_F(AppTest, CurvePointAndCombineWorkFromTheirMenuItems)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    CMenuRouter* router = frame->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && mgr && dc && dm);
    const auto dev = [dc](double x, double y) { return dc->LPtoDP(Pt2d(x, y)).toPoint(); };
    const auto click = [mgr](const QPoint& p) {
        mgr->OnMouseMove(0, p);
        mgr->OnLButtonDown(MK_LBUTTON, p);
        mgr->OnLButtonUp(0, p);
    };

    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32775)->isEnabled());
    ASSERT_TRUE(router->Execute(32775));
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWBEZIER");
    router->UpdateAll();
    EXPECT_TRUE(router->GetAction(32775)->isChecked());
    for (const QPoint& p : {dev(0, 0), dev(20, 0), dev(20, 20)})
        click(p);
    mgr->OnRButtonDown(MK_RBUTTON, dev(20, 20));
    auto* curve = dynamic_cast<CCmdDrawBezier*>(mgr->GetCurCmd());
    ASSERT_TRUE(curve && curve->GetPopupMenu());
    QMenu* menu = curve->GetPopupMenu();
    menu->actions().at(1)->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    ASSERT_EQ(dm->GetChildCnt(), 1);
    auto* drawn = dynamic_cast<CEntCurve2d*>(dm->GetChildHead());
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->m_chain.IsClosed());
    EXPECT_EQ(drawn->m_chain.GetSectCount(), 3);
    EXPECT_TRUE(drawn->IsPicked());

    CNavPointDlg* panel = frame->GetNavPoint();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisibleTo(frame));
    ASSERT_TRUE(router->Execute(32774));
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWPOINT");
    EXPECT_TRUE(panel->isVisibleTo(frame));
    EXPECT_EQ(panel->GetDlgItemText(CNavPointDlg::IDC_DIST_LABEL), "Point dist");
    click(dev(-30, -30));
    ASSERT_EQ(dm->GetChildCnt(), 2);
    EXPECT_EQ(dm->GetChildTail()->GetType(), ENT_POINT);
    mgr->OnRButtonUp(0, dev(0, 0));
    EXPECT_FALSE(panel->isVisibleTo(frame));

    dm->BeginPick();
    dm->PickEntity(drawn, 1);
    dm->EndPick();
    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32796)->isEnabled());
    ASSERT_TRUE(router->Execute(32796));
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetChildHead()->GetType(), ENT_COMBINE);
    EXPECT_EQ(dm->GetChildHead()->GetChildCnt(), 2);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "Combine");
    router->UpdateAll();
    EXPECT_FALSE(router->GetAction(32796)->isEnabled()) << "one pick cannot be combined";
}
