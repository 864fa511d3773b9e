#include "settings/DlgPageSetup.h"
#include "settings/DlgPrint.h"
#include "settings/PrintLayout.h"

#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/gometa/Matrix2d.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/UiScripts.h"
#include "tests/support/ViewHarness.h"

#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr double RASTER_DPI = 50;

class PrintTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        ASSERT_TRUE(workDir.addDejaVuFont());
        CreateView();
    }
    CEntity* AddRect(double x1, double y1, double x2, double y2, bool picked = false)
    {
        return Add(new CEntRect2d(Pt2d(x1, y1), Pt2d(x2, y2)), picked);
    }
    // The print dialog script: PDF output into path, the range, and optionally a page setup
    // that places the picture at (x, y) from the margins.
    void ScriptPrint(const QString& path, bool all, bool setup = false, double x = 0, double y = 0)
    {
        ExpectModal<CDlgPrint>([=](CDlgPrint& d) {
            d.SelectItem(CDlgPrint::IDC_PRINTER, d.GetCount(CDlgPrint::IDC_PRINTER) - 1);
            d.m_strPdfFile = path;
            d.SetRadioIndex(CDlgPrint::IDC_PRINTALL, all ? 0 : 1);
            if (setup) {
                ExpectModal<CDlgPageSetup>([=](CDlgPageSetup& ps) {
                    ps.SetDlgItemDouble(CDlgPageSetup::IDC_X, x);
                    ps.SetDlgItemDouble(CDlgPageSetup::IDC_Y, y);
                    ps.PressButton(IDOK);
                });
                d.PressButton(CDlgPrint::IDC_PAGESETUP);
            }
            d.PressButton(IDOK);
        });
    }
    static QString Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // The page as an 8-bit gray raster at dpi.
    QImage Raster(const QString& pdf, double dpi = RASTER_DPI)
    {
        const QString base = workDir.filePath("page");
        Run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
             QStringLiteral("-png"), pdf, base});
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    }
    // Every dark pixel lies inside the box (mm from the paper's corner), and ink touches its
    // four edges.
    static void ExpectInkOnlyInBox(const QImage& page, const QRectF& mm)
    {
        ASSERT_FALSE(page.isNull());
        const double k = RASTER_DPI / 25.4;
        const QRectF box(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
        const double tol = 2.0;
        bool left = false, right = false, top = false, bottom = false;
        int outside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                if (page.constScanLine(y)[x] >= 250)
                    continue;
                const QPointF c(x + 0.5, y + 0.5);
                if (!box.adjusted(-tol, -tol, tol, tol).contains(c))
                    ++outside;
                left |= std::abs(c.x() - box.left()) <= tol;
                right |= std::abs(c.x() - box.right()) <= tol;
                top |= std::abs(c.y() - box.top()) <= tol;
                bottom |= std::abs(c.y() - box.bottom()) <= tol;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(left && right && top && bottom);
    }
};

} // namespace

TEST_F(PrintTest, PreviewBitmapIs300WideAndAtLeast2High)
{
    struct Case
    {
        const char* name;
        double w, h;
        QSize size;
    } const cases[] = {{"100 x 50", 100, 50, QSize(300, 150)}, {"100 x 0.1", 100, 0.1, QSize(300, 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        AddRect(0, 0, c.w, c.h);
        CPrintLayout layout;
        ASSERT_EQ(layout.UpdateExtent(), 1);
        EXPECT_EQ(layout.RenderPreview().size(), c.size);
    }
    // Nothing to draw: no bitmap.
    dm->DestoryAll();
    CPrintLayout empty;
    empty.UpdateExtent();
    EXPECT_TRUE(empty.RenderPreview().isNull());
}

TEST_F(PrintTest, PlacedBoxMapsToPrinterPixelsKeepingProportions)
{
    const Box2d dev = CPrintLayout::DeviceBox(Box2d(10, 10, 110, 60), 600, 600);
    EXPECT_NEAR(dev.x1, 236.2, 0.05);
    EXPECT_NEAR(dev.y1, 236.2, 0.05);
    EXPECT_NEAR(dev.x2, 2598.4, 0.05);
    EXPECT_NEAR(dev.y2, 1417.3, 0.05);
    // A 100 x 20 extent in that box: the wider ratio wins, so the picture fits and is not stretched.
    const double s = CPrintLayout::FitScale(Box2d(0, 0, 100, 20), dev.Width(), dev.Height());
    EXPECT_DOUBLE_EQ(s, 100 / dev.Width());
    EXPECT_LE(20 / s, dev.Height());
}

TEST_F(PrintTest, PdfPageHasInkOnlyInsideThePlacedBox)
{
    AddRect(0, 0, 100, 50);
    const QString pdf = workDir.filePath("out.pdf");
    ScriptPrint(pdf, true, true, 20, 30);
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_TRUE(BoxTexts().isEmpty());
    ASSERT_TRUE(QFile::exists(pdf));
    // Margins of 10: the box is (30, 40) to (130, 90) mm from the paper's corner.
    const Box2d placed = view->GetPrintLayout()->GetPlacedBox();
    EXPECT_NEAR(placed.x1, 30, 1e-9);
    EXPECT_NEAR(placed.y1, 40, 1e-9);
    EXPECT_NEAR(placed.Width(), 100, 1e-9);

    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();

    ExpectInkOnlyInBox(Raster(pdf), QRectF(30, 40, 100, 50));
}

// A proof is the drawing at its true size on the paper, whatever unit the drawing is held in.
TEST_F(PrintTest, ProofPrintsAtTrueSizeInMillimetresAndInches)
{
    struct Case { const char* name; int unit; double perMm; };
    const Case cases[] = {{"mm", 0, 1.0}, {"inch", 1, 1.0 / 25.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.unit;
        const double k = c.perMm;
        // A 40 x 20 mm rectangle and a circle of 6 mm beside it: 53 x 20 mm in all.
        CEntity* rect = AddRect(0, 0, 40 * k, 20 * k);
        CEntity* circle = Add(new CEntCircle2d(Pt2d(50 * k, 10 * k), Pt2d(53 * k, 10 * k)));
        const QString pdf = workDir.filePath(QStringLiteral("proof-%1.pdf").arg(c.name));
        ScriptPrint(pdf, true, true, 20, 30);
        view->OnCmdMsg(ID_FILE_PRINT);
        const Box2d placed = view->GetPrintLayout()->GetPlacedBox();
        EXPECT_NEAR(placed.Width(), 53, 1e-6);
        EXPECT_NEAR(placed.Height(), 20, 1e-6);
        // Margins of 10: the ink lies from (30, 40) to (83, 60) mm from the paper's corner.
        ExpectInkOnlyInBox(Raster(pdf), QRectF(30, 40, 53, 20));
        dm->BeginUndo("clear");
        rect->UD_Remove();
        circle->UD_Remove();
        dm->EndUndo();
    }
}

// A printed barcode is dark where the code is dark, so a reader takes the page, even when the
// barcode marks only the outlines of its modules.
TEST_F(PrintTest, PrintedBarcodeIsFilledAndScans)
{
    auto* code = new CEntSuperText;
    code->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("QRCODE"));
    ASSERT_GE(code->m_font.m_nFontID, 0);
    code->m_strBarCodeFont = QStringLiteral("d15=0;w=1");   // 1 mm modules, no fill lines: outlines only
    code->m_strText = QStringLiteral("Tolvex print");
    code->RebuildAllStrCurve();
    Add(code);
    const QString pdf = workDir.filePath("code.pdf");
    ScriptPrint(pdf, true);
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_TRUE(BoxTexts().isEmpty());
    const QImage page = Raster(pdf, 150);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(DecodePicture(page, ZXing::BarcodeFormat::QRCode, 1), "Tolvex print");
}

// A fine printer draws at a coarser context scaled up: the page is the same.
TEST_F(PrintTest, HighResolutionPrinterPrintsTheSamePage)
{
    AddRect(0, 0, 100, 50);
    CPrintLayout layout;
    layout.UpdateExtent();
    layout.SetPlacedBox(Box2d(30, 40, 130, 90));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(1200);
    const QString pdf = workDir.filePath("fine.pdf");
    printer.setOutputFileName(pdf);
    ASSERT_EQ(layout.PrintTo(&printer), CPrintLayout::PRINT_DONE);
    ExpectInkOnlyInBox(Raster(pdf), QRectF(30, 40, 100, 50));
}

// Outlines print as black lines a printer keeps, not as faint strips: along every edge of a
// rectangle and of a circle, rendered at 600 dpi, each row or column across the edge reaches
// black and is darker than half over at least two pixels (0.08 mm), and no more than a line's
// width.
TEST_F(PrintTest, OutlinesPrintAsBlackLinesAPrinterKeeps)
{
    AddRect(0, 0, 100, 50);
    Add(new CEntCircle2d(Pt2d(50, 25), Pt2d(70, 25)));
    const QString pdf = workDir.filePath("lines.pdf");
    ScriptPrint(pdf, true, true, 20, 30);
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_TRUE(BoxTexts().isEmpty());
    const double dpi = 600, k = dpi / 25.4;
    // Placed at (30, 40) mm from the paper's corner, y downwards.
    const struct { const char* name; double x, y; bool across; } edges[] = {
        {"left side", 30, 65, true},      {"right side", 130, 65, true},  {"top side", 80, 40, false},
        {"bottom side", 60, 90, false},   {"circle's left", 60, 65, true}, {"circle's top", 80, 45, false},
    };
    const QString base = workDir.filePath("crop");
    for (const auto& e : edges) {
        SCOPED_TRACE(e.name);
        // 2 mm across the edge, 4 mm along it.
        const int w = int((e.across ? 2 : 4) * k), h = int((e.across ? 4 : 2) * k);
        const int x = int(e.x * k) - w / 2, y = int(e.y * k) - h / 2;
        Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                          QStringLiteral("-x"), QString::number(x), QStringLiteral("-y"), QString::number(y),
                                          QStringLiteral("-W"), QString::number(w), QStringLiteral("-H"), QString::number(h),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
        const QImage crop = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(crop.isNull());
        // Across the edge: each row of a side, each column of a top or bottom.
        const int lines = e.across ? crop.height() : crop.width(), length = e.across ? crop.width() : crop.height();
        int darkest = 255, thinnest = length, widest = 0;
        for (int i = 0; i < lines; ++i) {
            int black = 0;
            for (int j = 0; j < length; ++j) {
                const int v = e.across ? crop.constScanLine(i)[j] : crop.constScanLine(j)[i];
                darkest = std::min(darkest, v);
                black += v < 128;
            }
            thinnest = std::min(thinnest, black);
            widest = std::max(widest, black);
        }
        EXPECT_LT(darkest, 32);
        EXPECT_GE(thinnest, 2);
        EXPECT_LE(widest, 8);
    }
}

// An outline text prints black too: the darkest pixel of a 10 mm "H" in DejaVu Sans.
TEST_F(PrintTest, OutlineTextPrintsBlack)
{
    AddRect(0, 0, 100, 50);
    auto* text = new CEntSuperText;
    text->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(text->m_font.m_nFontID, 0);
    text->m_font.m_dHeight = 10;
    text->m_font.m_dWidth = 5;
    text->m_strText = QStringLiteral("H");
    text->RebuildAllStrCurve();
    CMatrix2d move;
    move.Move(20 - text->GetBox().x1, 20 - text->GetBox().y1);
    text->Transform(move);
    text->UpdateBox();
    Add(text);
    const Box2d b = text->GetBox();
    const QString pdf = workDir.filePath("text.pdf");
    ScriptPrint(pdf, true, true, 20, 30);
    view->OnCmdMsg(ID_FILE_PRINT);
    // The rectangle's corner (0, 50) prints at (30, 40) mm from the paper's corner.
    const double k = 600 / 25.4;
    const QString base = workDir.filePath("text");
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"), QStringLiteral("-x"),
         QString::number(int((30 + b.x1) * k)), QStringLiteral("-y"), QString::number(int((40 + 50 - b.y2) * k)),
         QStringLiteral("-W"), QString::number(int(b.Width() * k)), QStringLiteral("-H"), QString::number(int(b.Height() * k)),
         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    const QImage crop = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(crop.isNull());
    int darkest = 255;
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x)
            darkest = std::min(darkest, int(crop.constScanLine(y)[x]));
    EXPECT_LT(darkest, 32);
}

TEST_F(PrintTest, PreviewShowsTheSamePage)
{
    AddRect(0, 0, 100, 50);
    int pages = -1;
    CUiScript::PushModal([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        pages = preview->pageCount();
        d->reject();
    });
    view->OnCmdMsg(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(pages, 1);
}

// Ctrl+W a picture, Ctrl+P to a PDF file: the page shows the picture, not an empty frame, and a
// reader finds no path it cannot draw.
TEST_F(PrintTest, BitmapPrintsAsItsPicture)
{
    // Black on the left half, white on the right; one pixel a millimetre.
    QImage pic(40, 20, QImage::Format_RGB32);
    pic.fill(Qt::white);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width() / 2; ++x)
            pic.setPixel(x, y, qRgb(0, 0, 0));
    pic.setDotsPerMeterX(1000);
    pic.setDotsPerMeterY(1000);
    auto* bmp = new CEntBitmap;
    ASSERT_EQ(bmp->Create(pic, Pt2d(0, 0)), 1);
    ASSERT_NEAR(bmp->GetWidth(), 40, 1e-6);
    Add(bmp);
    const QString pdf = workDir.filePath("picture.pdf");
    ScriptPrint(pdf, true, true, 20, 30);
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_TRUE(BoxTexts().isEmpty());
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess reader;
    reader.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(RASTER_DPI),
                                              QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                              QStringLiteral("-png"), pdf, workDir.filePath("page")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardError(), QByteArray());
    const QImage page = QImage(workDir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    // The picture lies at (30, 40) to (70, 60) mm: dark on its left half, blank on its right.
    const double k = RASTER_DPI / 25.4;
    const auto darkShare = [&](double x1, double y1, double x2, double y2) {
        int dark = 0, all = 0;
        for (int y = int(y1 * k); y < int(y2 * k); ++y)
            for (int x = int(x1 * k); x < int(x2 * k); ++x, ++all)
                dark += page.constScanLine(y)[x] < 128;
        return all ? double(dark) / all : 0.0;
    };
    EXPECT_GT(darkShare(32, 42, 48, 58), 0.95);
    EXPECT_LT(darkShare(52, 42, 68, 58), 0.05);
}

TEST_F(PrintTest, PrintSelectReadOnOkPrintsThePickedOnly)
{
    AddRect(0, 0, 100, 50);
    CEntity* picked = AddRect(200, 0, 240, 10, true);
    const QString pdf = workDir.filePath("sel.pdf");
    ScriptPrint(pdf, false);
    view->OnCmdMsg(ID_FILE_PRINT);
    const CPrintLayout* layout = view->GetPrintLayout();
    EXPECT_FALSE(layout->IsPrintAll());
    EXPECT_NEAR(layout->GetExtent().Width(), picked->GetBox().Width(), 1e-9);
    EXPECT_NEAR(layout->GetPlacedBox().Width(), picked->GetBox().Width(), 1e-9);
    EXPECT_NEAR(layout->GetPlacedBox().Height(), picked->GetBox().Height(), 1e-9);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PrintTest, NothingToPrintIsReportedAndNoPageIsSent)
{
    AddRect(0, 0, 100, 50);
    const QString pdf = workDir.filePath("none.pdf");
    ScriptPrint(pdf, false);   // nothing picked
    AnswerBoxes({IDOK});
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("There is nothing to print.")});
    EXPECT_FALSE(QFile::exists(pdf));
}

// A scale of 0 kept by the page setup places nothing: no blank page is sent as if printed.
TEST_F(PrintTest, AZeroScaleIsReportedAsNothingToPrint)
{
    AddRect(0, 0, 100, 50);
    const QString pdf = workDir.filePath("zero.pdf");
    ExpectModal<CDlgPrint>([=](CDlgPrint& d) {
        d.SelectItem(CDlgPrint::IDC_PRINTER, d.GetCount(CDlgPrint::IDC_PRINTER) - 1);
        d.m_strPdfFile = pdf;
        ExpectModal<CDlgPageSetup>([](CDlgPageSetup& ps) {
            ps.SetDlgItemText(CDlgPageSetup::IDC_SCALEX, QStringLiteral("0"));
            ps.PressButton(IDOK);
        });
        d.PressButton(CDlgPrint::IDC_PAGESETUP);
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    view->OnCmdMsg(ID_FILE_PRINT);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("There is nothing to print.")});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTest, PrinterFailureIsReported)
{
    AddRect(0, 0, 100, 50);
    ScriptPrint(workDir.filePath("no/such/folder/out.pdf"), true);
    AnswerBoxes({IDOK});
    view->OnCmdMsg(ID_FILE_PRINT);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("failed")));
}

// Every content stream of the file, inflated.
static QList<QByteArray> PageContents(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    QList<QByteArray> out;
    for (qsizetype at = d.indexOf("stream"); at >= 0; at = d.indexOf("stream", at + 1)) {
        const qsizetype from = d.indexOf('\n', at) + 1;
        const qsizetype to = d.indexOf("endstream", from);
        if (from <= 0 || to < 0 || d.mid(at - 3, 3) == "end")
            continue;
        // qUncompress takes a big-endian length hint before the zlib data and grows past it.
        QByteArray z(4, '\0');
        z[0] = char(0x7f);
        const QByteArray raw = qUncompress(z + d.mid(from, to - from));
        if (!raw.isEmpty())
            out << raw;
        at = to;
    }
    return out;
}

// Close-path operators with no current point: at a stream's start or after a path was painted
// or ended.
static int ClosesWithoutPoint(const QString& pdf)
{
    int bad = 0;
    for (const QByteArray& c : PageContents(pdf)) {
        bool point = false;
        for (const QByteArray& t : c.simplified().split(' ')) {
            if (t == "m" || t == "re")
                point = true;
            else if (t == "h")
                bad += !point;
            else if (t == "n" || t == "f" || t == "f*" || t == "S" || t == "s" || t == "B" || t == "B*"
                     || t == "b" || t == "b*")
                point = false;
        }
    }
    return bad;
}

// A vector file with a zero-length piece beside a square prints a page every reader takes: no
// closed path without a point, which a reader reports and draws nothing for.
TEST_F(PrintTest, ZeroLengthPathsWriteNoEmptyClosedPath)
{
    struct Case
    {
        const char* name;
        const char* piece;
    } const cases[] = {{"polygon on one point", "<polygon points='2,2 2,2 2,2'/>"},
                       {"line of no length", "<line x1='2' y1='2' x2='2' y2='2'/>"},
                       {"path back on its start", "<path d='M 2 2 L 2 2 L 2 2'/>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        workDir.writeFile("piece.svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='20mm' "
                                                  "height='20mm' viewBox='0 0 20 20'>")
                                           + c.piece + "<rect x='1' y='1' width='5' height='5'/></svg>");
        auto* vec = new CEntVectorFile;
        ASSERT_EQ(vec->ImportFile(workDir.filePath("piece.svg")), 1);
        Add(vec);
        const QString pdf = workDir.filePath("piece.pdf");
        QFile::remove(pdf);
        ScriptPrint(pdf, true);
        view->OnCmdMsg(ID_FILE_PRINT);
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(ClosesWithoutPoint(pdf), 0);
        QProcess reader;
        reader.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(RASTER_DPI),
                                                  QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                                                  workDir.filePath("piece")});
        ASSERT_TRUE(reader.waitForFinished(60000));
        EXPECT_EQ(reader.readAllStandardError(), QByteArray());
    }
}
