#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/text/DlgInputText.h"
#include "properties/BSpline.h"
#include "properties/DlgBmpAdjust.h"
#include "properties/DlgBmpPowerMap.h"
#include "properties/DlgBmpScanParam.h"
#include "properties/DlgPropBitmap.h"
#include "properties/GreyCurveWnd.h"
#include "properties/GreyMapWnd.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QImage>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The panel's part of the protocol: an accepted sub-dialog applies at once.
struct ApplyingHost : CPropPageHost
{
    std::function<void()> apply;
    std::vector<int> codes;
    void OnPageModified(int code) override
    {
        codes.push_back(code);
        if (code == CPropPage::PAGE_APPLY && apply)
            apply();
    }
    void OnPageApplyCommand() override {}
};

QString SavePicture(const QString& path, int w, int h, int grey = 40)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(grey);
    img.setDotsPerMeterX(1000);   // one pixel per millimetre
    img.setDotsPerMeterY(1000);
    EXPECT_TRUE(img.save(path));
    return path;
}

class BitmapPageTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
        page = std::make_unique<CDlgPropBitmap>();
        page->Create(&parent, true);
        page->ShowWindow(SW_SHOW);
        page->SetNotifyWnd(&host);
        host.apply = [this] { applied = Apply(); };
        path = SavePicture(workDir.filePath("pic.png"), 4, 2);
    }
    void TearDown() override
    {
        page->DestroyWindow();
        page.reset();
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    // A bitmap of the picture, the document's one pick, shown on the page.
    CEntBitmap* AddBitmap(bool dynamic = false)
    {
        auto* b = new CEntBitmap;
        if (dynamic)
            b->m_nFlags = CEntBitmap::BMPFIX_DYNAMIC;
        EXPECT_EQ(b->LoadImageFile(path, Pt2d(1, 1)), 1);
        fennix->BeginUndo("Add");
        b->UD_AddToChildTail(fennix.get());
        fennix->EndUndo();
        fennix->BeginPick();
        fennix->ResetPickParam();
        fennix->PickEntity(b, 1);
        fennix->EndPick();
        page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
        return b;
    }
    CEntBitmap* Picked() const { return static_cast<CEntBitmap*>(fennix->GetPickHead()); }
    CEntity* Apply()
    {
        CEntity* e = fennix->GetPickHead();
        fennix->BeginUndo("Modify");
        CEntity* r = page->ApplyToEntity(e);
        fennix->EndUndo();
        return r;
    }
    bool Shown(int id) const { return page->IsDlgItemVisible(id); }

    CTolvexCfg cfg;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    ApplyingHost host;
    QWidget parent;
    std::unique_ptr<CDlgPropBitmap> page;
    QString path;
    CEntity* applied = nullptr;
};

} // namespace

TEST_F(BitmapPageTest, FixingControlsFollowDynamicFileAndFixedDpi)
{
    AddBitmap();
    struct Case { const char* name; bool dyn, dpi, fixW; bool datum, width, height, dpiX; };
    const Case cases[] = {
        {"plain", false, false, false, false, false, false, false},
        {"fixed DPI", false, true, false, false, false, false, true},
        {"dynamic", true, false, false, true, false, false, false},
        {"dynamic, fixed width", true, false, true, true, true, false, false},
        {"fixed width without dynamic stays hidden", false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->SetCheck(CDlgPropBitmap::IDC_DYNAMIC, c.dyn);
        page->SetCheck(CDlgPropBitmap::IDC_FIXEDDPI, c.dpi);
        page->SetCheck(CDlgPropBitmap::IDC_FIXWIDTH, c.fixW);
        // Any check click runs the visibility rule.
        page->SendCommand(CDlgPropBitmap::IDC_PIXELPOWER);
        EXPECT_TRUE(Shown(CDlgPropBitmap::IDC_FIXEDDPI));
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_FIXPOS), c.datum);
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_DATUM_CENTRE), c.datum);
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_WIDTH), c.width);
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_HEIGHT), c.height);
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_DPIX), c.dpiX);
        EXPECT_EQ(Shown(CDlgPropBitmap::IDC_CAP_DPIY), c.dpiX);
    }
    // One datum button at a time; the centre stands for 8.
    page->PressButton(CDlgPropBitmap::IDC_DYNAMIC);
    page->PressButton(CDlgPropBitmap::IDC_DATUM_CENTRE);
    EXPECT_EQ(page->m_nDatum, 8);
    EXPECT_EQ(page->GetCheck(CDlgPropBitmap::IDC_DATUM_CENTRE), BST_CHECKED);
    EXPECT_EQ(page->GetCheck(CDlgPropBitmap::IDC_DATUM_FIRST), BST_UNCHECKED);
}

TEST_F(BitmapPageTest, ApplyReprocessesOrReadsTheFileAgain)
{
    CEntBitmap* b = AddBitmap();
    // Same path, not dynamic: the picture in memory is processed again, the file is not read.
    SavePicture(path, 8, 2);
    page->SetCheck(CDlgPropBitmap::IDC_INVERT, BST_CHECKED);
    auto* r = static_cast<CEntBitmap*>(Apply());
    ASSERT_NE(r, b);
    EXPECT_EQ(r->GetSourceImage().GetWidth(), 4);
    EXPECT_EQ(r->GetProcessedImage()->GetPixelGrayLever(0, 0), 255 - 40);
    EXPECT_NEAR(r->GetPosPoint().x, 1.0, 1e-9);
    EXPECT_EQ(undo->GetLastUndoName(), "Modify");

    // Dynamic: read again even with the same path.
    page->SetCheck(CDlgPropBitmap::IDC_DYNAMIC, BST_CHECKED);
    r = static_cast<CEntBitmap*>(Apply());
    EXPECT_EQ(r->GetSourceImage().GetWidth(), 8);
    EXPECT_NEAR(r->GetWidth(), 8.0, 1e-9);

    // A path that differs only in letter case is another file.
    page->SetCheck(CDlgPropBitmap::IDC_DYNAMIC, BST_UNCHECKED);
    const QString upper = SavePicture(workDir.filePath("PIC.png"), 3, 3);
    page->SetDlgItemText(CDlgPropBitmap::IDC_FILE, upper);
    r = static_cast<CEntBitmap*>(Apply());
    EXPECT_EQ(r->GetFileName(), upper);
    EXPECT_EQ(r->GetSourceImage().GetWidth(), 3);
}

TEST_F(BitmapPageTest, FailedLoadOrRefusedFieldChangesNothing)
{
    CEntBitmap* b = AddBitmap();
    const int steps = undo->GetCurrUndoTimes();
    const QString missing = workDir.filePath("gone.png");
    page->SetDlgItemText(CDlgPropBitmap::IDC_FILE, missing);
    AnswerBoxes({IDOK});
    EXPECT_EQ(Apply(), b);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Read file %1 failed!").arg(missing)});
    EXPECT_EQ(Picked(), b);
    EXPECT_EQ(b->GetFileName(), path);
    EXPECT_FALSE(QFile::exists(workDir.filePath(gf_GetCfgFileName())));
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);

    // A drill time out of range is refused: nothing of the page reaches the bitmap.
    page->SetDlgItemText(CDlgPropBitmap::IDC_FILE, path);
    page->SetCheck(CDlgPropBitmap::IDC_GRAY, BST_CHECKED);
    page->SetDlgItemText(CDlgPropBitmap::IDC_DRILLTIME, "200000");
    AnswerBoxes({IDOK});
    EXPECT_EQ(Apply(), b);
    EXPECT_EQ(b->m_nScanFlags & CEntBitmap::BMP_GRAY, 0);
}

TEST_F(BitmapPageTest, ResolutionsAreLimitedAndTheAppliedValuesBecomeDefaults)
{
    AddBitmap();
    page->SetCheck(CDlgPropBitmap::IDC_FIXEDDPI, BST_CHECKED);
    page->SetDlgItemText(CDlgPropBitmap::IDC_DPIX, "5");
    page->SetDlgItemText(CDlgPropBitmap::IDC_DPIY, "3000");
    page->SetCheck(CDlgPropBitmap::IDC_BIDIR, BST_CHECKED);
    page->SetDlgItemText(CDlgPropBitmap::IDC_DRILLTIME, "2.5");
    AnswerBoxes({IDOK, IDOK});
    auto* r = static_cast<CEntBitmap*>(Apply());
    EXPECT_EQ(BoxTexts().size(), 2);
    EXPECT_EQ(r->m_nDpiX, 10);
    EXPECT_EQ(r->m_nDpiY, 2000);
    EXPECT_EQ(r->m_nFlags & CEntBitmap::BMPFIX_DPI, CEntBitmap::BMPFIX_DPI);
    EXPECT_EQ(cfg.m_nBmpDpi, 10);              // the X resolution only
    EXPECT_EQ(cfg.m_bBmpFixedDpi, 1);
    EXPECT_EQ(cfg.m_bBmpBidirScan, 1);
    EXPECT_EQ(cfg.m_dBmpDrillTime, 2.5);
    EXPECT_EQ(cfg.m_nBmpFlags, r->m_nScanFlags);
    EXPECT_TRUE(QFile::exists(workDir.filePath(gf_GetCfgFileName())));
}

TEST_F(BitmapPageTest, TheScanDialogHasOkAtTheTopRightWithCancelBelow)
{
    CDlgBmpScanParam d(nullptr);
    d.resize(d.sizeHint());
    d.layout()->activate();
    const QRect ok = d.GetDlgItem<QWidget>(IDOK)->geometry();
    const QRect cancel = d.GetDlgItem<QWidget>(IDCANCEL)->geometry();
    for (int id : {CDlgBmpScanParam::IDC_YSCAN, CDlgBmpScanParam::IDC_ACC, CDlgBmpScanParam::IDC_BIDIROFFSET}) {
        const QRect field = d.GetDlgItem<QWidget>(id)->geometry();
        EXPECT_GT(ok.left(), field.right()) << id;
    }
    EXPECT_LE(ok.top(), d.GetDlgItem<QWidget>(CDlgBmpScanParam::IDC_YSCAN)->geometry().bottom()) << "at the top";
    EXPECT_EQ(cancel.left(), ok.left());
    EXPECT_GT(cancel.top(), ok.bottom()) << "Cancel below OK";
}

TEST_F(BitmapPageTest, ScanParametersOpenOnThePagesValuesWithOrWithoutAPick)
{
    CEntBitmap* b = AddBitmap();
    b->m_nLowGrey = 7;
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    // With nothing picked the page keeps its values and the button opens on them.
    fennix->BeginPick();
    fennix->ResetPickParam();
    fennix->EndPick();
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    bool opened = false;
    ExpectModal<CDlgBmpScanParam>([&opened](CDlgBmpScanParam& d) {
        opened = true;
        EXPECT_EQ(d.GetDlgItemText(CDlgBmpScanParam::IDC_LOWGREY), "7");
        d.PressButton(IDCANCEL);
    });
    page->OnScanParam();
    EXPECT_TRUE(opened);
    fennix->BeginPick();
    fennix->PickEntity(b, 1);
    fennix->EndPick();
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    ExpectModal<CDlgBmpScanParam>([](CDlgBmpScanParam& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgBmpScanParam::IDC_LOWGREY), "7");
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgBmpScanParam::IDC_LOWGREY));
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgBmpScanParam::IDC_CURVE));
        d.PressButton(CDlgBmpScanParam::IDC_YSCAN);
        d.PressButton(CDlgBmpScanParam::IDC_LINEINC);
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgBmpScanParam::IDC_LINEINC_VALUE));
        d.SetDlgItemText(CDlgBmpScanParam::IDC_LINEINC_VALUE, "4");
        d.SetDlgItemText(CDlgBmpScanParam::IDC_ACC, "0.5");
        d.PressButton(IDOK);
    });
    page->OnScanParam();
    ASSERT_TRUE(applied);
    auto* r = static_cast<CEntBitmap*>(applied);
    EXPECT_EQ(r->m_nScanFlags & CEntBitmap::BMP_YSCAN, CEntBitmap::BMP_YSCAN);
    EXPECT_EQ(r->m_bLineInc, 1);
    EXPECT_EQ(r->m_nLineInc, 4);
    EXPECT_EQ(r->m_dAccDist, 0.5);

    // The dialog on its own starts from two curve points and the identity table.
    CDlgBmpScanParam fresh;
    EXPECT_EQ(fresh.m_nCurvePoints, 2);
    EXPECT_EQ(fresh.m_curvePoints[1].grey, 255);
    EXPECT_EQ(fresh.m_greyTable[77], 77);
    ExpectModal<CDlgBmpScanParam>([](CDlgBmpScanParam& d) {
        d.SetDlgItemText(CDlgBmpScanParam::IDC_LINEINC_VALUE, "101");
        AnswerBoxes({IDOK});
        d.PressButton(IDOK);
        EXPECT_EQ(BoxTexts().size(), 1) << "refused increment keeps the dialog open";
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(fresh.DoModal(), IDCANCEL);
}

TEST_F(BitmapPageTest, AdjustWithoutAPictureIsReported)
{
    auto* empty = new CEntBitmap;
    fennix->BeginUndo("Add");
    empty->UD_AddToChildTail(fennix.get());
    fennix->EndUndo();
    fennix->BeginPick();
    fennix->PickEntity(empty, 1);
    fennix->EndPick();
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    AnswerBoxes({IDOK});
    page->OnAdjust();
    EXPECT_EQ(BoxTexts(), QStringList{"The bitmap holds no picture to adjust!"});
    // The power map opens on no picture: the whole range, nothing drawn.
    ExpectModal<CDlgBmpPowerMap>([](CDlgBmpPowerMap& d) {
        EXPECT_EQ(d.m_nMinGrey, 0);
        EXPECT_EQ(d.m_nMaxGrey, 255);
        d.OnLButtonDown(QPoint(10, 10));
        d.PressButton(IDCANCEL);
    });
    page->OnPowerMap();
}

TEST_F(BitmapPageTest, PowerMapOkWritesTheGreyFileEvenWhenTheApplyFails)
{
    const QString ini = workDir.filePath("defaultparambmp.ini");
    AddBitmap();
    ExpectModal<CDlgBmpPowerMap>([](CDlgBmpPowerMap& d) {
        d.m_greyTable[3] = 9;
        d.PressButton(IDOK);
    });
    page->OnPowerMap();
    ASSERT_TRUE(applied);
    EXPECT_EQ(static_cast<CEntBitmap*>(applied)->m_greyTable[3], 9);
    unsigned char table[256] = {};
    ASSERT_EQ(CEntBitmap::ReadDefaultGreyTable(table), 1);
    EXPECT_EQ(table[3], 9);
    EXPECT_EQ(table[200], 200);

    // The operator's table is kept for new bitmaps even when the apply fails (the file went
    // away): the failure is reported, the table is not lost.
    QFile::remove(ini);
    page->SetDlgItemText(CDlgPropBitmap::IDC_FILE, workDir.filePath("gone.png"));
    ExpectModal<CDlgBmpPowerMap>([](CDlgBmpPowerMap& d) {
        d.m_greyTable[3] = 50;
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    page->OnPowerMap();
    EXPECT_EQ(BoxTexts().size(), 1);
    ASSERT_EQ(CEntBitmap::ReadDefaultGreyTable(table), 1);
    EXPECT_EQ(table[3], 50);
    QFile::remove(ini);
    // Cancel writes nothing either.
    ExpectModal<CDlgBmpPowerMap>([](CDlgBmpPowerMap& d) { d.PressButton(IDCANCEL); });
    page->OnPowerMap();
    EXPECT_FALSE(QFile::exists(ini));
}

TEST(GreyFile, RoundTripAndNameCheck)
{
    TestWorkDir dir;
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = (unsigned char)(255 - i);
    ASSERT_EQ(CEntBitmap::WriteDefaultGreyTable(table), 1);
    unsigned char back[256] = {};
    ASSERT_EQ(CEntBitmap::ReadDefaultGreyTable(back), 1);
    EXPECT_EQ(std::memcmp(table, back, 256), 0);
    CQIniFile ini(dir.filePath("defaultparambmp.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    EXPECT_EQ(ini.GetValue("PARAM", "NAME"), "DEFAULT");
    EXPECT_EQ(ini.GetValueI("VALUE", "G0"), 255);
    ini.SetValue("PARAM", "NAME", "Default");
    ASSERT_EQ(ini.WriteFile(), 1);
    back[0] = 1;
    EXPECT_EQ(CEntBitmap::ReadDefaultGreyTable(back), 0);
    EXPECT_EQ(back[0], 1);
}

// ---- the power map dialog ----

TEST_F(BitmapPageTest, PowerMapResetMinMaxAndModify)
{
    // Greys 200 and 30: darkness 55 .. 225.
    QImage img(2, 1, QImage::Format_Grayscale8);
    img.scanLine(0)[0] = 200;
    img.scanLine(0)[1] = 30;
    const CDIB dib(img);
    CDlgBmpPowerMap dlg;
    dlg.m_pImage = &dib;
    ExpectModal<CDlgBmpPowerMap>([](CDlgBmpPowerMap& d) {
        EXPECT_EQ(d.m_nMinGrey, 55);
        EXPECT_EQ(d.m_nMaxGrey, 225);
        // A click before the picture was drawn maps to nothing.
        int px = -1, py = -1;
        EXPECT_FALSE(d.PixelFromPoint(QPoint(5, 5), px, py));
        d.OnLButtonDown(QPoint(5, 5));
        EXPECT_TRUE(d.GetList()->selectedRanges().isEmpty());

        d.m_dMinPower = 10.0;
        d.m_dMaxPower = 90.0;
        d.PressButton(CDlgBmpPowerMap::IDC_RESET);
        EXPECT_EQ(d.m_greyTable[0], 26);
        EXPECT_EQ(d.m_greyTable[55], 26);
        EXPECT_EQ(d.m_greyTable[140], 128);
        EXPECT_EQ(d.m_greyTable[225], 230);
        EXPECT_EQ(d.m_greyTable[255], 230);

        // Set min above 100 stores 100; set max below the minimum stores the minimum.
        AnswerBoxes({});
        CUiScript::PushModal([](QDialog* in) { static_cast<CDlgInputText*>(in)->SetDlgItemText(CDlgInputText::IDC_VALUE, "120"); static_cast<CDlgInputText*>(in)->PressButton(IDOK); });
        d.PressButton(CDlgBmpPowerMap::IDC_SETMIN);
        EXPECT_EQ(d.m_dMinPower, 100.0);
        CUiScript::PushModal([](QDialog* in) { static_cast<CDlgInputText*>(in)->SetDlgItemText(CDlgInputText::IDC_VALUE, "20"); static_cast<CDlgInputText*>(in)->PressButton(IDOK); });
        d.PressButton(CDlgBmpPowerMap::IDC_SETMAX);
        EXPECT_EQ(d.m_dMaxPower, 100.0);

        // Modify keeps the table non-decreasing.
        for (int i = 0; i < 256; ++i)
            d.m_greyTable[i] = (unsigned char)(i < 10 ? 20 : 100);
        d.GetList()->clearSelection();
        d.GetList()->setRangeSelected(QTableWidgetSelectionRange(10, 0, 20, 1), true);
        CUiScript::PushModal([](QDialog* in) {
            auto* t = static_cast<CDlgInputText*>(in);
            EXPECT_EQ(t->windowTitle(), "Modify");
            t->SetDlgItemText(CDlgInputText::IDC_VALUE, "50");
            t->PressButton(IDOK);
        });
        d.PressButton(CDlgBmpPowerMap::IDC_MODIFY);
        EXPECT_EQ(d.m_greyTable[9], 20);
        EXPECT_EQ(d.m_greyTable[10], 127);
        EXPECT_EQ(d.m_greyTable[20], 127);
        EXPECT_EQ(d.m_greyTable[21], 127);
        EXPECT_EQ(d.m_greyTable[255], 127);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
}

TEST(PowerMapImage, PictureFitsAndClickFindsItsRow)
{
    EXPECT_EQ(CDlgBmpPowerMap::ImageRect(QRect(0, 0, 200, 150), QSize(1000, 100)), QRect(0, 65, 200, 20));
    EXPECT_EQ(CDlgBmpPowerMap::ImageRect(QRect(0, 0, 200, 150), QSize(20, 10)), QRect(90, 70, 20, 10));
}

// ---- the image adjust dialog ----

TEST_F(BitmapPageTest, AdjustSlidersAndTypedValues)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 60, 200));
    img.setPixel(1, 0, qRgb(250, 240, 230));
    const CDIB dib(img);
    CDlgBmpAdjust dlg;
    dlg.m_pImage = &dib;
    dlg.m_bLighten = 1;
    dlg.m_dBright = 0.2;
    ExpectModal<CDlgBmpAdjust>([&](CDlgBmpAdjust& d) {
        EXPECT_EQ(d.GetDlgItemInt(CDlgBmpAdjust::IDC_BRIGHT_SLIDER), 120);
        d.SetDlgItemInt(CDlgBmpAdjust::IDC_BRIGHT_SLIDER, 150);
        EXPECT_DOUBLE_EQ(d.m_dBright, 0.5);
        d.SetDlgItemInt(CDlgBmpAdjust::IDC_CONTRAST_SLIDER, 0);
        EXPECT_DOUBLE_EQ(d.m_dContrast, -1.0);
        // A typed value moves its slider and the preview.
        d.SetDlgItemText(CDlgBmpAdjust::IDC_CONTRAST, "0.3");
        EXPECT_EQ(d.GetDlgItemInt(CDlgBmpAdjust::IDC_CONTRAST_SLIDER), 130);
        d.PressButton(CDlgBmpAdjust::IDC_MIRRORX);
        d.PressButton(CDlgBmpAdjust::IDC_INVERT);
        CDIB want(img);
        CEntBitmap::ProcessImage(want, CEntBitmap::BMP_MIRRORX | CEntBitmap::BMP_INVERT | CEntBitmap::BMP_LIGHTEN,
                                 0.5, 0.3);
        EXPECT_EQ(d.GetPreview().GetImage(), want.GetImage());
        // Clearing Lighten hides its controls but keeps the values.
        d.PressButton(CDlgBmpAdjust::IDC_LIGHTEN);
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgBmpAdjust::IDC_BRIGHT));
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bLighten, 0);
    EXPECT_DOUBLE_EQ(dlg.m_dBright, 0.5);
    EXPECT_DOUBLE_EQ(dlg.m_dContrast, 0.3);
    EXPECT_EQ(dlg.m_bMirrorX, 1);
}

// ---- B-spline and the grey curve ----

TEST(BSpline, TridiagonalAndInterpolationExactValues)
{
    // 2x + y = 4, x + 3y + z = 9.5, y + 2z = 7: x = 1, y = 2, z = 2.5 (both coordinates).
    TriRow rows[3] = {{0, 2, 1}, {1, 3, 1}, {1, 2, 0}};
    Pt2d r[3] = {Pt2d(4, 8), Pt2d(9.5, 19), Pt2d(7, 14)};
    SolveTridiagonal(rows, r, 2);
    EXPECT_NEAR(r[0].x, 1.0, 1e-12);
    EXPECT_NEAR(r[1].x, 2.0, 1e-12);
    EXPECT_NEAR(r[2].x, 2.5, 1e-12);
    EXPECT_NEAR(r[2].y, 5.0, 1e-12);

    // The curve runs through its data points, at the knots of the chord lengths.
    const Pt2d q[4] = {Pt2d(0, 0), Pt2d(3, 4), Pt2d(6, 0), Pt2d(9, 4)};
    CBSpline s;
    ASSERT_EQ(s.Interpolate(q, 4), 1);
    EXPECT_EQ(s.GetLast(), 5);
    const std::vector<double>& u = s.GetKnots();
    ASSERT_EQ(u.size(), 10u);
    EXPECT_DOUBLE_EQ(u[4], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(u[5], 2.0 / 3.0);
    for (int k = 3; k <= 5; ++k) {
        const Pt2d p = s.Evaluate(u[size_t(k)], k);
        EXPECT_NEAR(p.x, q[k - 3].x, 1e-9) << k;
        EXPECT_NEAR(p.y, q[k - 3].y, 1e-9) << k;
    }
    const std::vector<Pt2d> samples = s.Sample(1000);
    EXPECT_EQ(samples.size(), 61u);
    EXPECT_NEAR(samples.back().x, 9.0, 1e-9);

    // Coinciding first points leave both tangents as they were.
    const Pt2d same[3] = {Pt2d(1, 1), Pt2d(1, 1), Pt2d(5, 2)};
    Pt2d d[2] = {Pt2d(0, 0), Pt2d(0, 0)};
    CBSpline::EndTangents(same, 2, d);
    EXPECT_EQ(d[0], Pt2d(0, 0));
    EXPECT_EQ(d[1], Pt2d(0, 0));
}

TEST(GreyCurve, TableInsertDragAndDelete)
{
    CGreyCurveWnd curve;
    curve.resize(256, 256);   // W = H = 255: one pixel per level
    unsigned char t[256];
    curve.ComputeTable(t);
    for (int g = 0; g < 256; ++g)
        ASSERT_EQ(t[g], g);

    // A press on the line adds a point there and drags it; it cannot pass its neighbour.
    int changes = 0;
    curve.m_onChanged = [&changes] { ++changes; };
    curve.OnLButtonDown(100, 155, false);   // (100, 100) lies on the line
    ASSERT_TRUE(curve.IsDragging());
    ASSERT_EQ(curve.m_points.size(), 3u);
    curve.OnMouseMove(300, 55, false);
    curve.OnLButtonUp(300, 55);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(curve.m_points[1].grey, 254);
    EXPECT_EQ(curve.m_points[1].power, 200);
    // The table passes through the points and holds the ends.
    curve.m_points = {{20, 40}, {128, 200}, {230, 250}};
    curve.ComputeTable(t);
    EXPECT_EQ(t[0], 40);
    EXPECT_EQ(t[20], 40);
    EXPECT_EQ(t[128], 200);
    EXPECT_EQ(t[255], 250);

    // Ctrl and a click on the first or last point neither deletes nor drags.
    curve.OnLButtonDown(0, 215, true);
    EXPECT_EQ(curve.m_points.size(), 3u);
    EXPECT_FALSE(curve.IsDragging());
    const QPoint mid = curve.ToPixel(curve.m_points[1]);
    curve.OnLButtonDown(mid.x(), mid.y(), true);
    EXPECT_EQ(curve.m_points.size(), 2u);

    // Twenty points at most; with twenty the table still covers the whole range.
    curve.m_points.clear();
    for (int i = 0; i < 20; ++i)
        curve.m_points.push_back({i * 255 / 19, i * 255 / 19});
    EXPECT_EQ(curve.InsertPoint(5, 250), -1);
    curve.ComputeTable(t);
    EXPECT_NEAR(t[250], 250, 1);
    EXPECT_EQ(t[255], 255);
}

TEST(GreyMap, BandSelectsThePointsInsideAndAPressOnOneMovesThemUnlimited)
{
    CGreyMapWnd map;
    map.resize(255, 255);   // value v at index i lies at (i, 255 - v)
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(map.m_nValue[i], i);

    // A band drawn from its lower right to its upper left: points on its edges count.
    map.OnLButtonDown(20, 235);
    EXPECT_TRUE(map.IsSelecting());
    map.OnMouseMove(10, 245);
    map.OnLButtonUp(10, 245);
    EXPECT_FALSE(map.IsSelecting());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(map.m_bSelected[i], i >= 10 && i <= 20 ? 1 : 0) << i;

    // A press within 2 pixels of a selected point moves every selected value by the drag.
    map.OnLButtonDown(16, 238);   // (15, 240) is selected
    EXPECT_TRUE(map.IsMoving());
    map.OnMouseMove(16, 198);
    map.OnLButtonUp(16, 198);
    EXPECT_FALSE(map.IsMoving());
    EXPECT_EQ(map.m_nValue[10], 50);
    EXPECT_EQ(map.m_nValue[20], 60);
    EXPECT_EQ(map.m_nValue[21], 21);
    // Values are not limited to 0 .. 255.
    map.m_bSelected.fill(0);
    map.m_bSelected[250] = 1;
    const QPoint p = map.ToPixel(250);
    map.OnLButtonDown(p.x(), p.y());
    map.OnLButtonUp(p.x(), p.y() - 30);
    EXPECT_EQ(map.m_nValue[250], 280);

    // A press three pixels away selects instead; an empty band unselects all.
    map.OnLButtonDown(p.x() + 3, p.y() - 30);
    EXPECT_TRUE(map.IsSelecting());
    map.OnLButtonUp(p.x() + 3, p.y() - 30);
    EXPECT_EQ(std::count(map.m_bSelected.begin(), map.m_bSelected.end(), 1), 0);
}

TEST(GreyMap, PaintsTheTableTheMovedSelectionAndTheBand)
{
    CGreyMapWnd map;
    map.resize(255, 255);
    map.m_bSelected[100] = 1;
    const auto picture = [&map] {
        QImage image(map.size(), QImage::Format_RGB32);
        map.render(&image);
        return image;
    };
    QImage image = picture();
    EXPECT_EQ(image.pixelColor(50, 205), QColor(Qt::blue)) << "an unselected point";
    EXPECT_EQ(image.pixelColor(100, 155), QColor(Qt::red)) << "a selected point";
    EXPECT_EQ(image.pixelColor(200, 10), QColor(55, 55, 55)) << "the grey ramp";

    // While moving, the selected point is drawn where the mouse took it.
    map.OnLButtonDown(100, 155);
    map.OnMouseMove(100, 135);
    image = picture();
    EXPECT_EQ(image.pixelColor(100, 135), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(100, 155), QColor(Qt::red));
    map.OnLButtonUp(100, 135);

    // While selecting, the band's outline is red.
    map.OnLButtonDown(150, 10);
    map.OnMouseMove(200, 40);
    image = picture();
    EXPECT_EQ(image.pixelColor(175, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(175, 25), QColor(255 - 175, 255 - 175, 255 - 175));
}
