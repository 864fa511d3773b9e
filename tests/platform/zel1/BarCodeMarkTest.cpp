// Barcodes as the laser marks them: a barcode text marked on the simulated board, its trace
// drawn with a 0.05 spot and read back by zxing-cpp, and the marked area held against the
// symbol's own modules.

#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kSpot = 0.05;

class BarCodeMarkTest : public OneBoardTest
{
protected:
    void SetUp() override
    {
        OneBoardTest::SetUp();
        fm = std::make_unique<CFontMgr>(FONTATTR_BARCODE);
        ASSERT_GT(fm->Create(QString(), false), 0);
        gf_SetFontMgr(fm.get());
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        fm.reset();
        OneBoardTest::TearDown();
    }

    // A record the laser can make scan: 0.25 modules, the quiet zones a scanner asks, the
    // spot's size as the beam and fill lines closer than the spot.
    static CBarCodeFont Record(const char* type)
    {
        CBarCodeFont f;
        f.SetFontName(QString::fromLatin1(type));
        f.m_dWidth = 0.25;
        f.m_dHeight = 6.0;
        const bool linear = !FindBarCodeType(f.GetFontName())->matrix;
        for (int i = 9; i <= 13; ++i)
            f.m_dParam[i] = linear ? 2.5 : 1.0;
        f.m_dParam[15] = 0.04;
        f.m_dExtra[0] = kSpot;
        return f;
    }

    struct Marked
    {
        QImage picture;     // the trace drawn with the spot
        QImage reference;   // the symbol's dark areas, filled
    };

    // Places a barcode text of the record at the origin, marks it and draws both pictures.
    Marked Mark(const CBarCodeFont& f, const QString& text)
    {
        CEntSuperText t;
        t.m_font.m_nFontID = fm->GetFontID(f.GetFontName());
        t.m_strBarCodeFont = BarCodeToText(f);
        t.m_strText = text;
        EXPECT_GT(t.RebuildAllStrCurve(), 0);
        // The dark areas as drawn: the same record with no beam, fill or compensation.
        CBarCodeFont bare = f;
        bare.m_dExtra[0] = bare.m_dExtra[3] = bare.m_dParam[15] = 0.0;
        BarCodeGeometry g;
        EXPECT_TRUE(BuildBarCode(bare, text, g));
        PictureFrame frame;
        frame.window = Box2d(-0.5, -0.5, g.width + 0.5, g.height + 0.5);
        return {MarkAndDraw(*dev, t, frame, kSpot), DrawFilled(g.outlines, frame)};
    }

    std::unique_ptr<CFontMgr> fm;
};

// A hundred characters, some beyond ASCII.
QString HundredUtf8()
{
    const QString unit = QStringLiteral("Maß-Öl-Größe-Ärger-ü");
    QString s;
    while (s.size() < 100)
        s += unit;
    return s.left(100);
}

}  // namespace

TEST_F(BarCodeMarkTest, MarkedSymbolsScanAndCoverTheirModules)
{
    using F = ZXing::BarcodeFormat;
    struct Case
    {
        const char* name;
        const char* type;
        QString text;
        F fmt;
        std::string expect;
        std::function<void(CBarCodeFont&)> adjust;
    };
    const auto none = [](CBarCodeFont&) {};
    const Case cases[] = {
        {"Code 128", "Code 128Optimized", "Tolvex 0012345678", F::Code128, "Tolvex 0012345678", none},
        {"EAN-13", "EAN-13", "590123412345", F::EAN13, "5901234123457", none},
        {"QR", "QRCODE", "https://example.invalid/q", F::QRCode, "https://example.invalid/q", none},
        {"Data Matrix", "DATAMATRIX", "Tolvex matrix", F::DataMatrix, "Tolvex matrix", none},
        {"PDF417", "PDF417", "Tolvex PDF417", F::PDF417, "Tolvex PDF417", none},
        {"Aztec 49 x 49 of 100 UTF-8 characters", "AZTECCODE", HundredUtf8(), F::Aztec,
         HundredUtf8().toStdString(), [](CBarCodeFont& f) {
             f.m_nCodePage = 65001;
             f.m_nParam[3] = 12;   // eight full-range layers: 49 x 49
         }},
        {"QR in circle mode", "QRCODE", "Tolvex circles", F::QRCode, "Tolvex circles",
         [](CBarCodeFont& f) { f.m_nFlags = BCF_CIRCLEMODE; f.m_dParam[14] = 0.36; }},
        {"QR in rectangle mode", "QRCODE", "Tolvex rectangles", F::QRCode, "Tolvex rectangles",
         [](CBarCodeFont& f) { f.m_nFlags = BCF_RECTMODE; f.m_dParam[14] = 0.25; }},
        {"QR at twice its size", "QRCODE", "Tolvex fixed size", F::QRCode, "Tolvex fixed size",
         [](CBarCodeFont& f) {
             BarCodeGeometry g;
             ASSERT_TRUE(BuildBarCode(f, QStringLiteral("Tolvex fixed size"), g));
             f.m_nFixedSize = 1;
             f.m_dExtra[1] = 2.0 * g.width;
             f.m_dExtra[2] = 2.0 * g.height;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarCodeFont f = Record(c.type);
        c.adjust(f);
        const Marked m = Mark(f, c.text);
        ASSERT_FALSE(m.picture.isNull());
        EXPECT_EQ(DecodePicture(m.picture, c.fmt), c.expect);
        // The spot's edge lies on the modules' edges: the marked area is the dark area.
        EXPECT_LT(DarkMismatch(m.picture, m.reference), 0.05);
    }
}

// A barcode placed with a new record's values, as the barcode command leaves it, marks a code a
// reader takes.
TEST_F(BarCodeMarkTest, ANewBarcodeOfEveryKindIsMarkedFilledAndScans)
{
    using F = ZXing::BarcodeFormat;
    struct Case { const char* type; const char* text; F fmt; };
    const Case cases[] = {
        {"Code 39", "TOLVEX", F::Code39},
        {"Code 128Optimized", "Tolvex 128", F::Code128},
        {"QRCODE", "Tolvex QR", F::QRCode},
        {"DATAMATRIX", "Tolvex DM", F::DataMatrix},
        {"PDF417", "Tolvex PDF417", F::PDF417},
        {"AZTECCODE", "Tolvex Aztec", F::Aztec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // What the barcode command leaves: the type's font and a record of its name alone.
        CEntSuperText text;
        text.m_font.m_nFontID = fm->GetFontID(QString::fromLatin1(c.type));
        ASSERT_GE(text.m_font.m_nFontID, 0);
        text.m_strBarCodeFont = QString::fromLatin1(c.type);
        text.m_strText = QString::fromLatin1(c.text);
        text.m_ptPos = Pt2d(-10, -5);
        ASSERT_GT(text.RebuildAllStrCurve(), 0);
        PictureFrame frame;
        frame.window = text.GetBox();
        frame.window = Box2d(frame.window.x1 - 2, frame.window.y1 - 2, frame.window.x2 + 2, frame.window.y2 + 2);
        const QImage marked = MarkAndDraw(*dev, text, frame, kSpot);
        ASSERT_FALSE(marked.isNull());
        EXPECT_EQ(DecodePicture(marked, c.fmt), c.text);
    }
}
