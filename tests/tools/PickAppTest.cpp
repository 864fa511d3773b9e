#include "tools/CmdPick.h"

#include "app/MainFrame.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

// The running program: the pick tool is the default command, and its context menu's Cut goes
// through the frame's routing back to it as a control code.
TEST_F(AppTest, PickToolRunsInTheProgramAndItsMenuCutsThroughTheFrame)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CCmdMgr* mgr = gf_GetCmdMgr();
    CFennix* dm = gf_GetFennix();
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_TRUE(mgr && dm && dc);
    auto* pick = dynamic_cast<CCmdPick*>(mgr->GetCmd("PICK"));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(mgr->GetCurCmd(), pick);

    auto* rect = new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2));
    rect->UpdateBox();
    dm->BeginUndo("add");
    rect->UD_AddToChildTail(dm);
    dm->EndUndo();
    const QPoint edge = dc->LPtoDP(Pt2d(0, 1)).toPoint();
    mgr->OnLButtonDown(MK_LBUTTON, edge);
    mgr->OnLButtonUp(0, edge);
    ASSERT_EQ(dm->GetPickCount(), 1);

    mgr->OnRButtonDown(MK_RBUTTON, edge);
    QMenu* menu = pick->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    QAction* cut = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 57635)
            cut = a;
    ASSERT_NE(cut, nullptr);
    cut->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->GetChildCnt(), 0);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "Delete");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data && data->hasFormat(CCmdPick::GetClipboardMimeType()));
    QGuiApplication::clipboard()->clear();
}

} // namespace
