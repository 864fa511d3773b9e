#include "app/MyDocManager.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "core/DlgImportBmp.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/TolvexTest.h"

#include <QImage>

namespace {

class ImportBmpTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        view = std::make_unique<CTolvexView>();
        ASSERT_EQ(view->OnCreate(), 0);
        mgr.AddDocument(&doc);
        ASSERT_TRUE(doc.OnNewDocument());
        cmds = gf_GetCmdMgr();
        dm = gf_GetFennix();
        ASSERT_TRUE(cmds && dm);
    }
    void TearDown() override
    {
        view->OnDestroy();
        view.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    // A picture of w x h pixels at dpi, written to name.
    QString Picture(const QString& name, int w, int h, int dpi)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(20, 20, 20));
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = workDir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    void GreyFile(const QString& name, int g5)
    {
        CQIniFile ini(workDir.filePath("defaultparambmp.ini"));
        ini.SetValue("PARAM", "NAME", name);
        for (int i = 0; i < 256; ++i)
            ini.SetValueI("VALUE", QStringLiteral("G%1").arg(i), i == 5 ? g5 : 255 - i);
        ASSERT_EQ(ini.WriteFile(), 1);
    }
    static void Choose(const QString& path, bool centre)
    {
        ExpectModal<CDlgImportBmp>([path, centre](CDlgImportBmp& d) {
            d.SetCheck(CDlgImportBmp::IDC_CENTER, centre ? 1 : 0);
            d.selectFile(path);
            d.accept();
        });
    }
    int Count() const
    {
        int n = 0;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            ++n;
        return n;
    }

    CTolvexCfg cfg;
    std::unique_ptr<CTolvexView> view;
    CTolvexDoc doc;
    CMyDocManager mgr;
    CCmdMgr* cmds = nullptr;
    CFennix* dm = nullptr;
};

} // namespace

TEST_F(ImportBmpTest, ImportTakesTheDefaultsAndTheGreyFile)
{
    cfg.m_bBmpGray = 1;
    cfg.m_bBmpBidirScan = 1;
    cfg.m_bBmpFixedDpi = 1;
    cfg.m_nBmpDpi = 127;
    cfg.m_nBmpFlags = CEntBitmap::BMP_OPTIMIZE | CEntBitmap::BMP_INVERT;   // only bits 8 and 9 count
    cfg.m_dBmpDrillTime = 0.5;
    cfg.m_bBmpLineInc = 1;
    cfg.m_nBmpLineInc = 3;
    cfg.m_nDefaultPen = 4;
    GreyFile("DEFAULT", 300);
    Choose(Picture("logo.png", 400, 200, 254), true);
    ASSERT_EQ(cmds->Run("IMPORTBMP", 0), 1);
    ASSERT_EQ(Count(), 1);
    const auto* bmp = static_cast<const CEntBitmap*>(dm->GetChildHead());
    ASSERT_EQ(bmp->GetType(), ENT_BITMAP);
    EXPECT_EQ(bmp->GetName(), "logo.png");
    EXPECT_EQ(bmp->GetFileName(), workDir.filePath("logo.png"));
    EXPECT_EQ(bmp->GetPen(), 4);
    EXPECT_EQ(bmp->m_nScanFlags, CEntBitmap::BMP_GRAY | CEntBitmap::BMP_BIDIR | CEntBitmap::BMP_OPTIMIZE);
    EXPECT_EQ(bmp->m_nFlags, CEntBitmap::BMPFIX_DPI);
    EXPECT_EQ(bmp->m_nDpiX, 127);
    EXPECT_EQ(bmp->m_nDpiY, 127);
    EXPECT_EQ(bmp->m_dDrillTime, 0.5);
    EXPECT_EQ(bmp->m_nLineInc, 3);
    EXPECT_EQ(bmp->m_greyTable[5], 44);       // 300 keeps its low 8 bits
    EXPECT_EQ(bmp->m_greyTable[6], 249);
    // 40 x 20 mm put to centre.
    const Box2d b = bmp->GetBox();
    EXPECT_NEAR(b.x1, -20.0, 1e-9);
    EXPECT_NEAR(b.y1, -10.0, 1e-9);
    EXPECT_NEAR(b.x2, 20.0, 1e-9);
    EXPECT_NEAR(b.y2, 10.0, 1e-9);
    // Fixed DPI: 40 mm at 127 dpi.
    EXPECT_EQ(bmp->GetProcessedImage()->GetWidth(), 200);
    EXPECT_TRUE(bmp->IsPicked());
    EXPECT_EQ(gf_GetUndoMgr()->GetCurrUndoTimes(), 1);
    EXPECT_EQ(gf_GetUndoMgr()->GetLastUndoName(), "BitmapFile");
    EXPECT_EQ(cfg.m_bImportCenter, 1);
}

TEST_F(ImportBmpTest, GreyFileNamedInAnotherCaseIsNotUsed)
{
    GreyFile("Default", 300);
    Choose(Picture("a.png", 10, 10, 254), false);
    cmds->Run("IMPORTBMP", 0);
    ASSERT_EQ(Count(), 1);
    const auto* bmp = static_cast<const CEntBitmap*>(dm->GetChildHead());
    EXPECT_EQ(bmp->m_greyTable[5], 5);
    EXPECT_NEAR(bmp->GetBox().x1, 0.0, 1e-9);
    EXPECT_NEAR(bmp->GetBox().y1, 0.0, 1e-9);
}

TEST_F(ImportBmpTest, UnreadableFileIsReportedAndAddsNothing)
{
    const QString path = workDir.filePath("broken.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    Choose(path, false);
    AnswerBoxes({IDOK});
    cmds->Run("IMPORTBMP", 0);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can not open the image file %1!").arg(path)});
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(gf_GetUndoMgr()->CanUndo());

    // Cancel adds nothing either, but the boxes still reach the configuration.
    cfg.m_bImportPreview = 1;
    ExpectModal<CDlgImportBmp>([](CDlgImportBmp& d) {
        d.SetCheck(CDlgImportBmp::IDC_SHOWPREVIEW, 0);
        d.reject();
    });
    cmds->Run("IMPORTBMP", 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(cfg.m_bImportPreview, 0);
}

// A picture that declares more pixels than a bitmap may have is refused with a message that
// names it and the limits.
TEST_F(ImportBmpTest, PictureBombIsRefusedWithTheLimitInTheMessage)
{
    const QString path = workDir.filePath("bomb.png");
    ASSERT_TRUE(workDir.writeFile("bomb.png", ZeroPng(12000, 12000)));
    Choose(path, false);
    AnswerBoxes({IDOK});
    cmds->Run("IMPORTBMP", 0);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(BoxTexts()[0], CEntBitmap::TooLargeMessage(path));
    EXPECT_TRUE(BoxTexts()[0].contains(path) && BoxTexts()[0].contains(QString::number(CDIB::kMaxPixels)));
    EXPECT_EQ(Count(), 0);
}

TEST(ImportBmpPreview, PictureFitsTheFrame)
{
    struct Case { const char* name; QSize image; QRect want; };
    const QRect frame(2, 2, 200, 150);
    const Case cases[] = {
        {"wide picture fills the width", {1000, 100}, {2, 67, 200, 20}},
        {"tall picture fills the height", {100, 1000}, {95, 2, 15, 150}},
        {"small picture at its own size, centred", {20, 10}, {92, 72, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDlgImportBmp::PreviewRect(frame, c.image), c.want);
    }
}
