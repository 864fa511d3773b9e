#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "commands/DlgSpiral.h"
#include "core/DlgHatch.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgEntProp.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

namespace {

class PanelAppTest : public AppTest
{
protected:
    // The program started, with its property panel.
    CDlgEntProp* StartPanel()
    {
        app = NewApp();
        EXPECT_TRUE(app->InitInstance());
        QApplication::processEvents();
        return dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
    }

    CTolvexApp* app = nullptr;
};

TEST_F(PanelAppTest, OneFrameHoldsTheFiveEditsAndTheirTwoIconButtons)
{
    CDlgEntProp* panel = StartPanel();
    ASSERT_NE(panel, nullptr);
    const auto frameOf = [panel](int id) -> QWidget* {
        for (QWidget* w = panel->GetDlgItem<QWidget>(id); w && w != panel; w = w->parentWidget())
            if (qobject_cast<QGroupBox*>(w))
                return w;
        return nullptr;
    };
    QWidget* frame = frameOf(CPosSizeFields::IDC_X);
    ASSERT_NE(frame, nullptr);
    for (int id : {CPosSizeFields::IDC_Y, CPosSizeFields::IDC_Z, CPosSizeFields::IDC_W, CPosSizeFields::IDC_H,
                   CPosSizeFields::IDC_DATUM, CPosSizeFields::IDC_LOCKRATIO})
        EXPECT_EQ(frameOf(id), frame) << id;
    EXPECT_EQ(frameOf(CDlgEntProp::IDC_APPLY), nullptr) << "Apply stands outside the frame";
}

TEST_F(PanelAppTest, ThePanelFollowsThePickInTheObjectPropertyBar)
{
    CDlgEntProp* panel = StartPanel();
    ASSERT_NE(panel, nullptr);
    CFennix* dm = gf_GetFennix();
    ASSERT_NE(dm, nullptr);
    EXPECT_FALSE(panel->IsDlgItemEnabled(CPosSizeFields::IDC_X));

    auto* r = new CEntRect2d(Pt2d(1, 2), Pt2d(6, 4));
    r->UpdateBox(UPDATEBOX_SELF);
    dm->BeginUndo("add");
    dm->BeginPick();
    r->UD_AddToChildTail(dm);
    dm->PickEntity(r, 1);
    dm->EndPick();
    dm->EndUndo();
    EXPECT_TRUE(panel->IsDlgItemEnabled(CPosSizeFields::IDC_X));
    EXPECT_EQ(panel->GetDlgItemText(CPosSizeFields::IDC_W), "5.000");

    panel->SetDlgItemText(CPosSizeFields::IDC_X, "20");
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    EXPECT_DOUBLE_EQ(dm->GetPickHead()->GetBox().x1, 20.0);
    EXPECT_EQ(panel->GetDlgItemText(CPosSizeFields::IDC_X), "20.000");
}

// Nothing left in the panel that could be edited: the five fields blank and disabled, IO and
// Array hidden, and no edit of the page that was shown enabled.
void ExpectNothingEditable(CDlgEntProp* panel)
{
    for (int id : {CPosSizeFields::IDC_X, CPosSizeFields::IDC_Y, CPosSizeFields::IDC_Z,
                   CPosSizeFields::IDC_W, CPosSizeFields::IDC_H}) {
        EXPECT_FALSE(panel->IsDlgItemEnabled(id)) << id;
        EXPECT_EQ(panel->GetDlgItemText(id), "") << id;
    }
    EXPECT_FALSE(panel->IsDlgItemVisible(CDlgEntProp::IDC_ARRAY));
    EXPECT_FALSE(panel->IsDlgItemVisible(CDlgEntProp::IDC_IOCOND));
    EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY));
    if (CPropPage* page = panel->GetCurPage())
        for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
            EXPECT_FALSE(edit->isEnabled() && edit->isVisibleTo(page)) << edit->text().toStdString();
}

TEST_F(PanelAppTest, DeleteAndAUnitSwitchLeaveNothingOfTheDeletedEntityToEdit)
{
    CDlgEntProp* panel = StartPanel();
    ASSERT_NE(panel, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    AddPicked(new CEntEllpise2d(Pt2d(10, 20), Pt2d(30, 32)));
    ASSERT_NE(panel->GetCurPage(), nullptr);
    ASSERT_TRUE(panel->IsDlgItemEnabled(CPosSizeFields::IDC_X));

    // The operator's Delete key in the view.
    QTest::keyClick(frame->GetActiveView()->GetDrawWnd(), Qt::Key_Delete);
    ASSERT_EQ(gf_GetFennix()->GetChildCnt(), 0);
    ExpectNothingEditable(panel);

    ExpectModal<CDlgSysParam>([](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, 1);
        d.PressButton(IDOK);
    });
    frame->GetActiveView()->OnCmdMsg(32813);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    EXPECT_EQ(panel->GetDlgItemText(CPosSizeFields::IDC_SIZECAPTION), "Size[inch]");
    ExpectNothingEditable(panel);
}

TEST_F(PanelAppTest, AnEntityWithoutABoxShowsNoPosition)
{
    CDlgEntProp* panel = StartPanel();
    ASSERT_NE(panel, nullptr);
    AddPicked(new CEntTimer());
    ASSERT_TRUE(gf_GetFennix()->GetPickHead()->GetBox().IsEmpty());
    for (int id : {CPosSizeFields::IDC_X, CPosSizeFields::IDC_Y, CPosSizeFields::IDC_W, CPosSizeFields::IDC_H}) {
        EXPECT_EQ(panel->GetDlgItemText(id), "") << id;
        EXPECT_FALSE(panel->IsDlgItemEnabled(id)) << id;
    }
    // Its Z is still its own.
    EXPECT_TRUE(panel->IsDlgItemEnabled(CPosSizeFields::IDC_Z));
    EXPECT_EQ(panel->GetDlgItemText(CPosSizeFields::IDC_Z), "0.000");
}

} // namespace

// The whole program: Ctrl+H's menu item hatches the pick through the dialog, the panel shows the
// hatch on its page and applies an edit of it; the Spiral item does the same for a spiral.
TEST_F(AppTest, HatchAndSpiralFromTheMenuAndTheirPages)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    QApplication::processEvents();
    CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
    auto* panel = dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
    CFennix* dm = gf_GetFennix();
    ASSERT_TRUE(router && panel && dm);
    auto addPicked = [dm] {
        auto* r = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10));
        r->UpdateBox(UPDATEBOX_SELF);
        dm->BeginUndo("add");
        dm->BeginPick();
        dm->ResetPickParam();
        r->UD_AddToChildTail(dm);
        dm->PickEntity(r, 1);
        dm->EndPick();
        dm->EndUndo();
    };

    addPicked();
    ExpectModal<CDlgHatch>([](CDlgHatch& d) {
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(router->Execute(32806));
    auto* hatch = dynamic_cast<CEntHatchGroup*>(dm->GetPickHead());
    ASSERT_TRUE(hatch);
    ASSERT_TRUE(hatch->GetFillEntity());
    auto* page = dynamic_cast<CHatchParamPage*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    page->SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "2");
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    auto* applied = dynamic_cast<CEntHatchGroup*>(dm->GetPickHead());
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->m_hatchParam[0].m_dLineDist, 2);
    EXPECT_EQ(applied->GetFillEntity()->GetChildCnt(), 5);

    addPicked();
    ExpectModal<CDlgSpiral>([](CDlgSpiral& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(router->Execute(32886));
    ASSERT_TRUE(dynamic_cast<CEntSpiralHatchGroup*>(dm->GetPickHead()));
    EXPECT_TRUE(dynamic_cast<CSpiralParamPage*>(panel->GetCurPage()));
}
