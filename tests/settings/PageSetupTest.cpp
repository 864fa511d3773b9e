#include "settings/DlgPageSetup.h"
#include "settings/PagePreviewWnd.h"
#include "core/PickDragEngine.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>

namespace {

class PageSetupTest : public TolvexTest
{
protected:
    // A 50 x 30 mm picture on A4 with the default margins of 10 mm.
    void SetUp() override
    {
        TolvexTest::SetUp();
        dlg = std::make_unique<CDlgPageSetup>();
        dlg->m_dNaturalWidth = 50;
        dlg->m_dNaturalHeight = 30;
        QImage pic(300, 180, QImage::Format_RGB32);
        pic.fill(Qt::black);
        dlg->SetPicture(pic);
        dlg->Create(nullptr);
        dlg->resize(600, 500);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dlg.reset();
        TolvexTest::TearDown();
    }
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        CPagePreviewWnd* w = dlg->GetPreview();
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    std::unique_ptr<CDlgPageSetup> dlg;
};

} // namespace

// Every position on A4 within margins of 10: a free area of 190 x 277 mm.
TEST_F(PageSetupTest, PositionsPlaceThePictureInsideTheMargins)
{
    struct Case
    {
        int index;
        double x, y;
    } const cases[] = {
        {CDlgPageSetup::POS_CENTER, 70, 123.5},       {CDlgPageSetup::POS_CENTER_UP, 70, 0},
        {CDlgPageSetup::POS_CENTER_LEFT, 0, 123.5},   {CDlgPageSetup::POS_CENTER_RIGHT, 140, 123.5},
        {CDlgPageSetup::POS_CENTER_DOWN, 70, 247},    {CDlgPageSetup::POS_LEFT_UP, 0, 0},
        {CDlgPageSetup::POS_RIGHT_UP, 140, 0},        {CDlgPageSetup::POS_LEFT_DOWN, 0, 247},
        {CDlgPageSetup::POS_RIGHT_DOWN, 140, 247},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        dlg->m_dX = dlg->m_dY = -1;
        dlg->SelectItem(CDlgPageSetup::IDC_POSITION, c.index);
        EXPECT_DOUBLE_EQ(dlg->m_dX, c.x);
        EXPECT_DOUBLE_EQ(dlg->m_dY, c.y);
        EXPECT_DOUBLE_EQ(dlg->GetDlgItemDouble(CDlgPageSetup::IDC_X), c.x);
        Box2d placed;
        dlg->GetPlacedBox(placed);
        EXPECT_DOUBLE_EQ(placed.x1, 10 + c.x);
        EXPECT_DOUBLE_EQ(placed.y1, 10 + c.y);
        EXPECT_DOUBLE_EQ(placed.Width(), 50);
        EXPECT_DOUBLE_EQ(placed.Height(), 30);
    }
    // Free placement keeps the offsets.
    dlg->SelectItem(CDlgPageSetup::IDC_POSITION, CDlgPageSetup::POS_RIGHT_DOWN);
    dlg->SelectItem(CDlgPageSetup::IDC_POSITION, CDlgPageSetup::POS_RANDOM);
    EXPECT_DOUBLE_EQ(dlg->m_dX, 140);
    EXPECT_DOUBLE_EQ(dlg->m_dY, 247);
}

TEST_F(PageSetupTest, PageFillStretchesToTheFreeAreaWithTwoScales)
{
    dlg->SelectItem(CDlgPageSetup::IDC_POSITION, CDlgPageSetup::POS_FILL);
    EXPECT_DOUBLE_EQ(dlg->m_dScaleX, 190.0 / 50);
    EXPECT_DOUBLE_EQ(dlg->m_dScaleY, 277.0 / 30);
    Box2d placed;
    dlg->GetPlacedBox(placed);
    EXPECT_DOUBLE_EQ(placed.x1, 10);
    EXPECT_DOUBLE_EQ(placed.y1, 10);
    EXPECT_NEAR(placed.x2, 200, 1e-9);
    EXPECT_NEAR(placed.y2, 287, 1e-9);
}

TEST_F(PageSetupTest, TypedOffsetsSwitchToFreePlacementAndSpinsMoveOneMillimetre)
{
    dlg->SelectItem(CDlgPageSetup::IDC_POSITION, CDlgPageSetup::POS_CENTER);
    dlg->SetDlgItemText(CDlgPageSetup::IDC_Y, QStringLiteral("12.5"));
    EXPECT_EQ(dlg->GetCurSel(CDlgPageSetup::IDC_POSITION), CDlgPageSetup::POS_RANDOM);
    EXPECT_DOUBLE_EQ(dlg->m_dY, 12.5);
    EXPECT_DOUBLE_EQ(dlg->GetPreview()->m_dPicY, 12.5);

    auto* left = dlg->GetDlgItem<CUpDownEdit>(CDlgPageSetup::IDC_MARGINLEFT);
    left->StepBy(1);
    EXPECT_DOUBLE_EQ(dlg->m_dMarginLeft, 11);
    left->StepBy(-1);
    left->StepBy(-1);
    EXPECT_DOUBLE_EQ(dlg->m_dMarginLeft, 9);
    EXPECT_DOUBLE_EQ(dlg->GetPreview()->m_dMarginLeft, 9);
    EXPECT_DOUBLE_EQ(dlg->GetDlgItemDouble(CDlgPageSetup::IDC_MARGINLEFT), 9);
}

TEST_F(PageSetupTest, DraggingThePictureSetsTheOffsets)
{
    CPagePreviewWnd* w = dlg->GetPreview();
    w->Layout();
    const QRect pic = w->GetPictureRect();
    ASSERT_FALSE(pic.isEmpty());
    const double pxPerMm = (w->GetPaperRect().bottom() - w->GetPaperRect().top()) / 297.0;
    const QPoint grab = pic.center();
    const QPoint to = grab + QPoint(40, 60);
    SendMouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, grab + QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(dlg->GetCurSel(CDlgPageSetup::IDC_POSITION), CDlgPageSetup::POS_RANDOM);
    // The drag shows the pick tool's four-arrow move picture.
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->cursor().pixmap().toImage(), CPickDragEngine::LoadCursor(CUR_MOVE).pixmap().toImage());
    SendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(w->IsDragging());
    // One pixel of rounding where the picture rectangle was truncated.
    EXPECT_NEAR(dlg->m_dX, 40 / pxPerMm, 1.0 / pxPerMm + 1e-9);
    EXPECT_NEAR(dlg->m_dY, 60 / pxPerMm, 1.0 / pxPerMm + 1e-9);
    EXPECT_DOUBLE_EQ(dlg->GetDlgItemDouble(CDlgPageSetup::IDC_X), dlg->m_dX);

    // Without a picture nothing can be dragged.
    dlg->SetPicture(QImage());
    const double x = dlg->m_dX;
    SendMouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, grab + QPoint(30, 0), Qt::LeftButton);
    EXPECT_FALSE(w->IsDragging());
    EXPECT_DOUBLE_EQ(dlg->m_dX, x);
}

TEST_F(PageSetupTest, PaperComesFromThePageLayout)
{
    struct Case
    {
        const char* name;
        QPageLayout layout;
        double w, h;
    } const cases[] = {
        {"A4", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()), 210, 297},
        {"Letter", QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()), 215.9, 279.4},
        {"A4 landscape", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()), 297, 210},
        {"200 x 297",
         QPageLayout(QPageSize(QSizeF(200, 297), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()), 200,
         297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->SetPageLayout(c.layout);
        EXPECT_NEAR(dlg->GetPreview()->m_dPaperWidth, c.w, 0.05);
        EXPECT_NEAR(dlg->GetPreview()->m_dPaperHeight, c.h, 0.05);
    }
}

TEST_F(PageSetupTest, OkKeepsAScaleOfAHundredthOrLess)
{
    struct Case { const char* typed; double scale; };
    const Case cases[] = {{"0.01", 0.01}, {"0.005", 0.005}, {"0", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg->show();
        dlg->SetDlgItemText(CDlgPageSetup::IDC_SCALEX, QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg->PressButton(IDOK));
        EXPECT_EQ(dlg->result(), IDOK);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(BoxTexts().isEmpty());
        EXPECT_DOUBLE_EQ(dlg->m_dScaleX, c.scale);
        Box2d placed;
        dlg->GetPlacedBox(placed);
        EXPECT_NEAR(placed.Width(), 50 * c.scale, 1e-12);
        // The preview keeps the last size it could show.
        EXPECT_DOUBLE_EQ(dlg->GetPreview()->m_dPicWidth, 50);
    }
    EXPECT_FALSE(dlg->GetDlgItemText(CDlgPageSetup::IDC_SCALEX_LABEL).contains(QLatin1Char('%')));
}

// The margins and offsets are paper millimetres whatever unit the drawing is held in, and
// their labels say so.
TEST_F(PageSetupTest, LengthsAreLabelledInMillimetresInEitherUnit)
{
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        CTolvexCfg cfg;
        cfg.m_nUnitType = unit;
        gf_SetCfg(&cfg);
        CDlgPageSetup fresh;
        fresh.Create(nullptr);
        gf_SetCfg(nullptr);
        for (int id : {CDlgPageSetup::IDC_UNITLEFT, CDlgPageSetup::IDC_UNITRIGHT, CDlgPageSetup::IDC_UNITTOP,
                       CDlgPageSetup::IDC_UNITBOTTOM, CDlgPageSetup::IDC_UNITX, CDlgPageSetup::IDC_UNITY})
            EXPECT_EQ(fresh.GetDlgItemText(id), QStringLiteral("mm")) << id;
        EXPECT_DOUBLE_EQ(fresh.m_dMarginLeft, 10);
    }
}
