#include "app/MainFrame.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "core/DlgImportBmp.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "properties/DlgEntProp.h"
#include "properties/DlgPropBitmap.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QImage>

// In the running program: a picture imported with Ctrl+W's command shows on the bitmap page,
// the page's apply changes it, and it survives a save and an open.
TEST_F(AppTest, BitmapImportEditSaveAndOpenInTheProgram)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    QApplication::processEvents();
    QImage img(30, 20, QImage::Format_Grayscale8);
    img.fill(60);
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    const QString path = workDir.filePath("logo.png");
    ASSERT_TRUE(img.save(path));

    ExpectModal<CDlgImportBmp>([path](CDlgImportBmp& d) {
        d.selectFile(path);
        d.accept();
    });
    gf_GetCmdMgr()->Run("IMPORTBMP", 0);
    CFennix* dm = gf_GetFennix();
    ASSERT_EQ(dm->GetChildCnt(), 1);
    ASSERT_EQ(dm->GetPickCount(), 1);

    auto* panel = dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
    ASSERT_NE(panel, nullptr);
    auto* page = dynamic_cast<CDlgPropBitmap*>(panel->GetCurPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(page->GetDlgItemText(CDlgPropBitmap::IDC_FILE), path);

    page->PressButton(CDlgPropBitmap::IDC_INVERT);
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    auto* bmp = static_cast<CEntBitmap*>(dm->GetPickHead());
    ASSERT_EQ(bmp->GetType(), ENT_BITMAP);
    EXPECT_EQ(bmp->GetProcessedImage()->GetPixelGrayLever(0, 0), 195);

    const QString doc = workDir.filePath("job.tlx");
    ASSERT_EQ(SaveTlxFile(doc, "", "", "", 0), 0);
    QString a, d, c;
    ASSERT_EQ(OpenTlxFile(doc, a, d, c), 0);
    ASSERT_EQ(dm->GetChildCnt(), 1);
    const auto* back = static_cast<const CEntBitmap*>(dm->GetChildHead());
    ASSERT_EQ(back->GetType(), ENT_BITMAP);
    EXPECT_EQ(back->m_nScanFlags & CEntBitmap::BMP_INVERT, CEntBitmap::BMP_INVERT);
    EXPECT_EQ(back->GetProcessedImage()->GetPixelGrayLever(29, 19), 195);
    EXPECT_NEAR(back->GetWidth(), 30.0, 1e-9);
}
