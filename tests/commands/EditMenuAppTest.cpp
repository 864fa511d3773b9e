#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "commands/CmdTransform.h"
#include "commands/DlgArray.h"
#include "commands/DlgDistribution.h"
#include "commands/DlgTransform.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"
#include "tests/support/UiScripts.h"

#include <QAction>

// The whole program: Modify > Align, Distribution, Array and Transform reach their commands.
TEST_F(AppTest, ModifyMenuAlignsDistributesArraysAndTransforms)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CFennix* dm = gf_GetFennix();
    CUndoMgr* undo = gf_GetUndoMgr();
    ASSERT_TRUE(router && mgr && dm && undo);

    dm->BeginUndo("add");
    dm->BeginPick();
    for (double x : {0.0, 12.0, 30.0}) {
        auto* e = new CEntRect2d(Pt2d(x, x), Pt2d(x + (x == 12.0 ? 2 : 10), x + 1));
        e->UpdateBox();
        e->UD_AddToChildTail(dm);
        dm->PickEntity(e, 1);
    }
    dm->UpdatePickBox();
    dm->EndPick();
    dm->EndUndo();
    router->UpdateAll();
    for (int id : {32849, 32850, 32851, 32852, 32853, 32854, 32855, 32883, 32871, 32818})
        EXPECT_TRUE(router->GetAction(id)->isEnabled()) << id;

    ExpectModal<CDlgDistribution>([](CDlgDistribution& d) {
        d.PressButton(CDlgDistribution::IDC_HSPACE);
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(router->Execute(32883));
    EXPECT_EQ(undo->GetLastUndoName(), "Distribution");
    EXPECT_DOUBLE_EQ(dm->GetPickEntity(1)->GetBox().x1, 19);

    ASSERT_TRUE(router->Execute(32852));
    EXPECT_EQ(undo->GetLastUndoName(), "Align");
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(dm->GetPickEntity(i)->GetBox().y2, 31) << "tops on the last picked";

    ExpectModal<CDlgArray>([](CDlgArray& d) {
        d.PressButton(CDlgArray::IDC_RECT);
        d.RectPage().SetDlgItemText(CDlgArrayRect::IDC_COUNTX, "2");
        d.RectPage().SetDlgItemText(CDlgArrayRect::IDC_COUNTY, "1");
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(router->Execute(32871));
    EXPECT_EQ(undo->GetLastUndoName(), "Array object");
    EXPECT_EQ(dm->GetChildCnt(), 6);

    ASSERT_TRUE(router->Execute(32818));
    auto* panel = dynamic_cast<CCmdTransform*>(mgr->GetCmd("TRANSFORM"))->GetPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    panel->m_pageShear.SetDlgItemText(CTransPage::IDC_EDITX, "10");
    ASSERT_TRUE(panel->m_pageShear.PressButton(CTransPage::IDC_APPLY));
    EXPECT_EQ(undo->GetLastUndoName(), "Transform");
    EXPECT_EQ(dm->GetPickCount(), 3);
}
