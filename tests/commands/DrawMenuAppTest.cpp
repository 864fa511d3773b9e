#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "commands/CmdDrawLine.h"
#include "platform/fennix/CmdDefs.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/UndoMgr.h"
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
