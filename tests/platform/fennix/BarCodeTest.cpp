#include "platform/fennix/BarCode.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

namespace {

CBarCodeFont Record(const char* type)
{
    CBarCodeFont f;
    f.SetFontName(QString::fromLatin1(type));
    f.m_dWidth = 1.0;
    f.m_dHeight = 40.0;
    for (int i = 0; i < 4; ++i)
        f.m_dParam[i] = f.m_dParam[4 + i] = i + 1;
    for (int i = 9; i <= 13; ++i)
        f.m_dParam[i] = 10.0;
    return f;
}

// Renders the dark outlines (even-odd, as a fill sees them) at px pixels per unit.
QImage Render(const BarCodeGeometry& g, double px)
{
    QImage img(int(std::ceil(g.width * px)) + 2, int(std::ceil(g.height * px)) + 2, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const auto& run : g.outlines) {
        QPolygonF poly;
        for (const Pt2d& q : run)
            poly << QPointF(q.x * px, (g.height - q.y) * px);
        path.addPolygon(poly);
    }
    p.fillPath(path, Qt::black);
    p.end();
    return img;
}

std::string Decode(const QImage& img, ZXing::BarcodeFormat fmt)
{
    ZXing::DecodeHints hints;
    hints.setFormats(fmt);
    hints.setTryHarder(true);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

}  // namespace

TEST(BarCode, RoundTripsThroughADecoder)
{
    using F = ZXing::BarcodeFormat;
    struct Case { const char* type; const char* text; F fmt; const char* expect; int flags; };
    const Case cases[] = {
        {"EAN-13", "590123412345", F::EAN13, "5901234123457", 0},
        {"EAN-13+2", "59012341234512", F::EAN13, "5901234123457 12", 0},
        {"EAN-13+5", "59012341234552495", F::EAN13, "5901234123457 52495", 0},
        {"EAN-8", "9638507", F::EAN8, "96385074", 0},
        {"EAN-8+2", "963850712", F::EAN8, "96385074 12", 0},
        {"EAN-8+5", "963850712345", F::EAN8, "96385074 12345", 0},
        {"UPC-A", "03600029145", F::UPCA, "036000291452", 0},
        {"UPC-A+2", "0360002914512", F::UPCA, "036000291452 12", 0},
        {"UPC-A+5", "0360002914512345", F::UPCA, "036000291452 12345", 0},
        {"UPC-E", "0123456", F::UPCE, "01234565", 0},
        {"UPC-E+2", "012345612", F::UPCE, "01234565 12", 0},
        {"UPC-E+5", "012345612345", F::UPCE, "01234565 12345", 0},
        {"Code 39", "TOLVEX-39", F::Code39, "TOLVEX-39", 0},
        {"Code 93", "TOLVEX 93", F::Code93, "TOLVEX 93", 0},
        {"Code 128A", "ABC123", F::Code128, "ABC123", 0},
        {"Code 128B", "Abc-123", F::Code128, "Abc-123", 0},
        {"Code 128C", "123456", F::Code128, "123456", 0},
        {"Code 128Optimized", "Tolvex 0012345678", F::Code128, "Tolvex 0012345678", 0},
        {"GS1-128", "[01]09501101530003", F::Code128, "0109501101530003", 0},
        {"EAN 128A", "[10]ABC123", F::Code128, "10ABC123", 0},
        {"EAN 128B", "[10]abc123", F::Code128, "10abc123", 0},
        {"EAN 128C", "[01]09501101530003", F::Code128, "0109501101530003", 0},
        {"ITF 25", "12345678", F::ITF, "12345678", 0},
        {"CodaBar", "A123456B", F::Codabar, "123456", 0},
        {"PDF417", "Tolvex PDF417", F::PDF417, "Tolvex PDF417", 0},
        {"PDF417", "Tolvex short", F::PDF417, "Tolvex short", BCF_SHORTPDF417},
        {"DATAMATRIX", "Tolvex matrix", F::DataMatrix, "Tolvex matrix", 0},
        {"DATAMATRIX_GS1", "[01]09501101530003", F::DataMatrix, "0109501101530003", 0},
        {"QRCODE", "https://example.invalid/q", F::QRCode, "https://example.invalid/q", 0},
        {"MicroQRCODE", "12345", F::MicroQRCode, "12345", 0},
        {"AZTECCODE", "Tolvex aztec", F::Aztec, "Tolvex aztec", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBarCodeFont f = Record(c.type);
        f.m_nFlags = c.flags;
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(f, QString::fromLatin1(c.text), g));
        EXPECT_EQ(Decode(Render(g, 3.0), c.fmt), c.expect);
    }
}
