#include "core/FontComboBox.h"
#include "core/NotifyEdit.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QAbstractItemView>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <set>

namespace {

// A stroke font "Strokes" (design height 10, narrow advance 10, wide 20) with:
// 'I' a vertical bar at x 0; 'D' a lone point at (0, 5); 'L' one stroke of 1500 points along y 5 from x 0 to 15;
// 'Z' (the last glyph in the file) a bar at x 0 and a second stroke whose header the file lacks.
QByteArray StrokeFont()
{
    JSF_FontHeader h;
    h.m_fDesignHeight = 10.0f;
    h.m_fNarrowAdvance = 10.0f;
    h.m_fWideAdvance = 20.0f;
    h.m_strName = QStringLiteral("Strokes");
    std::map<quint32, JsfGlyph> glyphs;
    glyphs['I'].m_strokes.push_back({JSF_LINESTRIP, {Pt2d(0, 0), Pt2d(0, 10)}});
    glyphs['D'].m_strokes.push_back({JSF_POINTS, {Pt2d(0, 5)}});
    JsfStroke longStroke;
    for (int k = 0; k < 1500; ++k)
        longStroke.m_pts.emplace_back(k * 0.01, 5.0);
    glyphs['L'].m_strokes.push_back(longStroke);
    glyphs['Z'].m_strokes.push_back({JSF_LINESTRIP, {Pt2d(0, 0), Pt2d(0, 10)}});
    glyphs['Z'].m_strokes.push_back({JSF_LINESTRIP, {Pt2d(5, 0), Pt2d(5, 10)}});
    QByteArray data = WriteJsfFont(h, glyphs);
    data.chop(3 + 2 * 8);   // the second stroke of 'Z', header and all
    return data;
}

class FontComboBoxTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/Strokes.jsf"), StrokeFont()));
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
        fm.Create(workDir.filePath(QStringLiteral("FONT")), false);
        gf_SetFontMgr(&fm);
        ASSERT_GE(fm.GetFontID(QStringLiteral("Strokes")), 0);
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        TolvexTest::TearDown();
    }

    // The preview's drawing of text in the font named into a white 200 x 40 image.
    QImage Draw(const QString& font, const QString& text)
    {
        QImage img(CTextPreviewWnd::PREVIEW_W, CTextPreviewWnd::PREVIEW_H, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        preview.DrawSample(fm.GetFontID(font), text, p, img.rect());
        return img;
    }
    // Columns with black pixels inside the frame (rows 3 to 36).
    static std::set<int> InkColumns(const QImage& img, int row0 = 3, int row1 = 36)
    {
        std::set<int> cols;
        for (int x = 3; x < img.width() - 3; ++x)
            for (int y = row0; y <= row1; ++y)
                if (img.pixel(x, y) == qRgb(0, 0, 0))
                    cols.insert(x);
        return cols;
    }

    CFontMgr fm{7 | FONTATTR_BARCODE};
    CTextPreviewWnd preview;
};

} // namespace

TEST(FontMarkTest, TheFirstKindBitInOrderChoosesTheMark)
{
    struct Case { int attrib; CFontComboBox::FontMark mark; };
    const Case cases[] = {
        {FONTATTR_JSF, CFontComboBox::MARK_JSF},
        {FONTATTR_DOTMATRIX, CFontComboBox::MARK_DOTMATRIX},
        {FONTATTR_BARCODE, CFontComboBox::MARK_BARCODE},
        {FONTATTR_TRUETYPE, CFontComboBox::MARK_TRUETYPE},
        {FONTATTR_SHX, CFontComboBox::MARK_TRUETYPE},
        {FONTATTR_JSF | FONTATTR_DOTMATRIX | FONTATTR_BARCODE, CFontComboBox::MARK_JSF},
        {FONTATTR_DOTMATRIX | FONTATTR_BARCODE, CFontComboBox::MARK_DOTMATRIX},
        {0, CFontComboBox::MARK_TRUETYPE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFontComboBox::MarkOf(c.attrib), c.mark) << c.attrib;
}

TEST(FontMarkTest, ThePreviewStandsBelowTheBoxBesideItOrBesideTheList)
{
    struct Case { QRect combo; int left; QPoint at; };
    const Case cases[] = {
        {QRect(300, 100, 120, 20), 1, QPoint(100, 120)},   // 200 to the left
        {QRect(200, 100, 120, 20), 1, QPoint(320, 120)},   // no room on the left: at the right edge
        {QRect(201, 100, 120, 20), 1, QPoint(1, 120)},
        {QRect(300, 100, 120, 20), 0, QPoint(510, 120)},   // 90 right of the right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFontComboBox::PreviewPos(c.combo, c.left), c.at) << c.combo.left() << " " << c.left;
}

TEST_F(FontComboBoxTest, StrokeSamplesAdvanceByTheHeaderAndStopAtTheEdge)
{
    EXPECT_EQ(preview.m_strSample, QStringLiteral("字体AaBbCc"));
    // Scale 3.2 (32 pixels for 10 units); the pen starts 10 in from the inner rectangle at x 4.
    struct Case { const char* name; QString text; std::set<int> cols; };
    const Case cases[] = {
        {"narrow advances until the pen passes the width", QStringLiteral("IIIIIIIIII"), {14, 46, 78, 110, 142, 174}},
        {"a code above 255 takes the wide advance undrawn", QStringLiteral("字I"), {78}},
        {"a code the font lacks still advances", QStringLiteral("qI"), {46}},
        {"a stroke header cut short ends the sample", QStringLiteral("IZI"), {14, 46}},
        {"a point is a dot of five pixels", QStringLiteral("D"), {13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InkColumns(Draw(QStringLiteral("Strokes"), c.text)), c.cols);
    }
}

TEST_F(FontComboBoxTest, ALongStrokeDrawsItsFirstThousandPoints)
{
    const std::set<int> cols = InkColumns(Draw(QStringLiteral("Strokes"), QStringLiteral("L")));
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(*cols.begin(), 14);
    // Point 999 lies at 14 + 32; the whole stroke would reach 14 + 48.
    EXPECT_NEAR(*cols.rbegin(), 14 + 32, 1) << "points 1000 to 1499 stay undrawn";
}

TEST_F(FontComboBoxTest, TrueTypeDrawsFromTheTopLeftAndBarcodeOrUnknownFontsDrawOnlyTheFrame)
{
    const QImage tt = Draw(QStringLiteral("DejaVu Sans"), QStringLiteral("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII"));
    const std::set<int> cols = InkColumns(tt);
    ASSERT_FALSE(cols.empty());
    EXPECT_LT(*cols.begin(), 10);
    EXPECT_LE(*cols.rbegin(), 197) << "clipped inside the frame";
    EXPECT_EQ(tt.pixel(0, 0), qRgb(0, 0, 0)) << "framed in the text colour";

    for (const QString& font : {QStringLiteral("Code 39"), QStringLiteral("No Such Font")}) {
        SCOPED_TRACE(font.toStdString());
        const QImage img = Draw(font, QStringLiteral("ABC"));
        EXPECT_TRUE(InkColumns(img).empty());
    }
    EXPECT_EQ(Draw(QStringLiteral("No Such Font"), QStringLiteral("A")).pixel(0, 0), qRgb(255, 255, 255))
        << "an unknown font draws nothing at all";
    EXPECT_EQ(Draw(QStringLiteral("Code 39"), QStringLiteral("A")).pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(FontComboBoxTest, OpeningShowsThePreviewTheMouseChangesItsFontAndClosingHidesIt)
{
    QWidget page;
    page.resize(400, 200);
    auto* combo = new CFontComboBox(&page);
    combo->setGeometry(250, 20, 120, 24);
    combo->addItems({QStringLiteral("Strokes"), QStringLiteral("DejaVu Sans")});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Without a preview nothing shows.
    combo->showPopup();
    EXPECT_EQ(CFontComboBox::GetOpenCombo(), combo);
    combo->hidePopup();
    EXPECT_EQ(CFontComboBox::GetOpenCombo(), nullptr);
    EXPECT_FALSE(preview.isVisible());

    combo->SetPreviewWnd(&preview);
    combo->SetPreviewBeside(1);
    const QPoint want = CFontComboBox::PreviewPos(QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size()), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        combo->showPopup();
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.pos(), want);
        EXPECT_EQ(preview.size(), QSize(CTextPreviewWnd::PREVIEW_W, CTextPreviewWnd::PREVIEW_H));
        EXPECT_EQ(preview.GetFontName(), QStringLiteral("Strokes"));
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        EXPECT_EQ(preview.GetFontName(), QStringLiteral("DejaVu Sans"));
        combo->hidePopup();
        EXPECT_FALSE(preview.isVisible());
        combo->setCurrentIndex(0);
    }
}

TEST_F(TolvexTest, NotifyEditReportsAChangedValueOnceOnLeavingEnterOrItsCommand)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CNotifyEdit(&window);
    auto* view = new QLineEdit(&window);   // the active view
    layout->addWidget(edit);
    layout->addWidget(view);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    gf_SetActiveWnd(view);
    std::vector<CNotifyEdit*> reports;
    QObject::connect(edit, &CNotifyEdit::ValueChanged, [&reports](CNotifyEdit* e) { reports.push_back(e); });

    // Enter after typing: the focus goes to the view and the change is reported once.
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(reports, std::vector<CNotifyEdit*>{edit});

    // Leaving without a change, or Enter without one, reports nothing.
    edit->setFocus();
    view->setFocus();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(reports.size(), 1u);

    // The command reports a pending change, and leaving afterwards does not repeat it.
    edit->setFocus();
    QTest::keyClicks(edit, "3");
    EXPECT_TRUE(edit->OnCmdMsg(CNotifyEdit::ID_NOTIFY_CHANGE));
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_FALSE(edit->OnCmdMsg(CNotifyEdit::ID_NOTIFY_CHANGE + 1));
    view->setFocus();
    EXPECT_EQ(reports.size(), 2u);

    // Leaving after a change reports it.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backspace);
    view->setFocus();
    EXPECT_EQ(reports.size(), 3u);
    gf_SetActiveWnd(nullptr);
}
