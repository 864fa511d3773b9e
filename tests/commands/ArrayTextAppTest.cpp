#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"

#include <QAction>
#include <QFile>

// The whole program: Modify > Array Text is enabled by a picked arrayed text, edits one copy
// and leaves the rest of the text where it was.
TEST_F(AppTest, ModifyMenuArrayTextEditsOneCopyInTheProgram)
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), font.readAll()));
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    CCmdMgr* mgr = gf_GetCmdMgr();
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && mgr && dc && dm);

    auto* text = new CEntSuperText;
    text->m_strText = QStringLiteral("II");
    text->m_font.m_dHeight = 4;
    text->m_font.m_dWidth = 2;
    text->m_nArrayCntX = 2;
    text->m_dArrayDistX = 10;
    ASSERT_GT(text->RebuildAllStrCurve(), 0);
    text->UpdateBox();
    dm->BeginUndo("add");
    text->UD_AddToChildTail(dm);
    dm->BeginPick();
    dm->PickEntity(text, 1);
    dm->EndPick();
    dm->EndUndo();
    router->UpdateAll();
    EXPECT_FALSE(router->GetAction(32890)->isEnabled()) << "the text's own array is still off";

    dm->BeginUndo("array");
    auto* arrayed = static_cast<CEntSuperText*>(text->GetTreeCopy());
    arrayed->m_nTextArray = TEXTARRAY_ON;
    arrayed->RebuildAllStrCurve();
    text->UD_Replace(arrayed);
    dm->BeginPick();
    dm->PickEntity(arrayed, 1);
    dm->EndPick();
    dm->EndUndo();
    router->UpdateAll();
    ASSERT_TRUE(router->GetAction(32890)->isEnabled());
    ASSERT_TRUE(router->Execute(32890));
    ASSERT_EQ(mgr->GetCurCmd()->GetCmdName(), QStringLiteral("ARRAYTEXT"));

    CEntity* second = arrayed->GetChildHead()->GetNext();
    const Box2d b0 = arrayed->GetChildHead()->GetBox(), b1 = second->GetBox();
    const QPoint at = dc->LPtoDP(Pt2d(b1.x1, b1.y1 + 1)).toPoint();
    mgr->OnMouseMove(0, at);
    mgr->OnLButtonDown(MK_LBUTTON, at);
    mgr->OnLButtonUp(0, at);
    EXPECT_EQ(mgr->OnKeyDown(VK_UP, 1, 0), 1);
    auto* now = dynamic_cast<CEntSuperText*>(dm->GetChildHead());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), QStringLiteral("Array Text"));
    EXPECT_NEAR(now->GetChildHead()->GetBox().y1, b0.y1, 1e-9);
    EXPECT_GT(now->GetChildHead()->GetNext()->GetBox().y1, b1.y1 + 0.5);
}
