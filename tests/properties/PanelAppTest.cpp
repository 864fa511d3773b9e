#include "app/MainFrame.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "platform/fennix/EntRect2d.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Registry.h"
#include "properties/DlgEntProp.h"
#include "tests/support/AppTest.h"

#include <QApplication>

namespace {

class PanelAppTest : public AppTest
{
};

TEST_F(PanelAppTest, ThePanelFollowsThePickInTheObjectPropertyBar)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    QApplication::processEvents();
    auto* panel = dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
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

} // namespace
