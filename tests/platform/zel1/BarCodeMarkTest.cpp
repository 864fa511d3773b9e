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
#include <numbers>
#include <memory>
#include <vector>

namespace {

constexpr double kSpot = 0.05;

struct Marked
{
    QImage picture;     // the trace drawn with the spot
    QImage reference;   // the symbol's dark areas, filled
    PictureFrame frame;
    // The pixel of the pictures at a point of the field.
    QPoint Pixel(const Pt2d& p) const
    {
        return QPoint(int((p.x - frame.window.x1) * frame.pxPerUnit), int((frame.window.y2 - p.y) * frame.pxPerUnit));
    }
};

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


    // Places a barcode text of the record at the origin, transforms it as the pick tool would
    // (scaled, turned), marks it and draws both pictures.
    Marked Mark(const CBarCodeFont& f, const QString& text, const CMatrix2d& placed = CMatrix2d())
    {
        CEntSuperText t;
        t.m_font.m_nFontID = fm->GetFontID(f.GetFontName());
        t.m_strBarCodeFont = BarCodeToText(f);
        t.m_strText = text;
        EXPECT_GT(t.RebuildAllStrCurve(), 0);
        EXPECT_TRUE(t.Transform(placed, 0));
        // The dark areas as drawn (narrowed by the compensation): the same record with no beam
        // and no fill.
        CBarCodeFont bare = f;
        bare.m_dExtra[0] = bare.m_dParam[15] = 0.0;
        BarCodeGeometry g;
        EXPECT_TRUE(BuildBarCode(bare, text, g));
        for (std::vector<Pt2d>& outline : g.outlines)
            for (Pt2d& p : outline)
                p = placed.TransformPt(p);
        Box2d box;
        for (const Pt2d& corner : {Pt2d(0, 0), Pt2d(g.width, 0), Pt2d(0, g.height), Pt2d(g.width, g.height)})
            box += placed.TransformPt(corner);
        PictureFrame frame;
        frame.window = Box2d(box.x1 - 0.5, box.y1 - 0.5, box.x2 + 0.5, box.y2 + 0.5);
        return {MarkAndDraw(*dev, t, frame, kSpot), DrawFilled(g.outlines, frame), frame};
    }

    std::unique_ptr<CFontMgr> fm;
};

// Places where two dark modules of a column meet and the picture is light.
int Seams(const CBarCodeFont& f, const QString& text, const Marked& m)
{
    BarCodeSymbol s;
    if (!EncodeBarCode(f, text, s) || s.minRowHeight)
        return 0;
    const double side = f.m_dWidth, left = f.m_dParam[10], bottom = f.m_dParam[13];
    int seams = 0;
    for (int r = 0; r + 1 < s.rows; ++r)
        for (int col = 0; col < s.cols; ++col)
            if (s.At(r, col) && s.At(r + 1, col)) {
                const Pt2d shared(left + (col + 0.5) * side, bottom + (s.rows - 1 - r) * side);
                seams += qGray(m.picture.pixel(m.Pixel(shared))) > 128;
            }
    return seams;
}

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
        CMatrix2d placed = CMatrix2d();   // scaled and turned by hand after placing
    };
    const auto none = [](CBarCodeFont&) {};
    // A barcode scaled by hand is filled again at its fill distance with its beam inset, as a
    // fixed-size symbol is: the laser's lengths do not scale with the symbol.
    auto byHand = [](double sx, double sy, double degrees) {
        CMatrix2d m;
        m.Scale(0, 0, sx, sy);
        return m * CMatrix2d().Rotate(0, 0, degrees * std::numbers::pi / 180.0);
    };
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
        // Compensation narrows each dark area as a whole: no light seam between its rows.
        {"Aztec sample with compensation", "AZTECCODE", "Aztec sample", F::Aztec, "Aztec sample",
         [](CBarCodeFont& f) { f.m_dExtra[3] = 0.03; }},
        {"QR with compensation", "QRCODE", "Tolvex compensated", F::QRCode, "Tolvex compensated",
         [](CBarCodeFont& f) { f.m_dExtra[3] = 0.03; }},
        {"Data Matrix with compensation", "DATAMATRIX", "Tolvex compensated", F::DataMatrix, "Tolvex compensated",
         [](CBarCodeFont& f) { f.m_dExtra[3] = 0.03; }},
        {"QR scaled twice by hand", "QRCODE", "Tolvex scaled QR", F::QRCode, "Tolvex scaled QR", none, byHand(2, 2, 0)},
        {"Data Matrix stretched and turned by hand", "DATAMATRIX", "Tolvex scaled matrix", F::DataMatrix,
         "Tolvex scaled matrix", none, byHand(2, 1.5, 30)},
        {"Aztec scaled and turned by hand", "AZTECCODE", "Tolvex scaled Aztec", F::Aztec, "Tolvex scaled Aztec", none,
         byHand(2, 2, 90)},
        {"PDF417 scaled by hand", "PDF417", "Tolvex PDF417", F::PDF417, "Tolvex PDF417", none, byHand(1.5, 1.5, 0)},
        {"Code 128 widened by hand", "Code 128Optimized", "Tolvex", F::Code128, "Tolvex", none, byHand(1.5, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarCodeFont f = Record(c.type);
        c.adjust(f);
        const Marked m = Mark(f, c.text, c.placed);
        ASSERT_FALSE(m.picture.isNull());
        EXPECT_EQ(DecodePicture(m.picture, c.fmt), c.expect);
        // The spot's edge lies on the modules' edges: the marked area is the dark area.
        EXPECT_LT(DarkMismatch(m.picture, m.reference), 0.05);
        // Where two square modules of a column meet, the picture is dark.
        if (FindBarCodeType(f.GetFontName())->matrix && !(f.m_nFlags & (BCF_CIRCLEMODE | BCF_RECTMODE))
            && !f.m_nFixedSize && c.placed.TransformPt(Pt2d(1, 1)) == Pt2d(1, 1))
            EXPECT_EQ(Seams(f, c.text, m), 0);
    }
}

// A barcode placed with a new record's values, as the barcode command leaves it, marks a code a
// reader takes.
TEST_F(BarCodeMarkTest, ANewBarcodeOfEveryKindIsMarkedFilledAndScans)
{
    using F = ZXing::BarcodeFormat;
    struct Case { const char* type; QString text; F fmt; };
    const Case cases[] = {
        {"Code 39", "TOLVEX", F::Code39},
        {"Code 128Optimized", "Tolvex 128", F::Code128},
        {"QRCODE", "Tolvex QR", F::QRCode},
        {"DATAMATRIX", "Tolvex DM", F::DataMatrix},
        {"PDF417", "Tolvex PDF417", F::PDF417},
        {"AZTECCODE", "Tolvex Aztec", F::Aztec},
        // Dense enough that modules grown by half the spot no longer scan.
        {"AZTECCODE", HundredUtf8(), F::Aztec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // What the barcode command leaves: the type's font and a record of its name alone.
        CEntSuperText text;
        text.m_font.m_nFontID = fm->GetFontID(QString::fromLatin1(c.type));
        ASSERT_GE(text.m_font.m_nFontID, 0);
        text.m_strBarCodeFont = QString::fromLatin1(c.type);
        text.m_strText = c.text;
        text.m_ptPos = Pt2d(-10, -5);
        ASSERT_GT(text.RebuildAllStrCurve(), 0);
        PictureFrame frame;
        frame.window = text.GetBox();
        frame.window = Box2d(frame.window.x1 - 2, frame.window.y1 - 2, frame.window.x2 + 2, frame.window.y2 + 2);
        const QImage marked = MarkAndDraw(*dev, text, frame, kSpot);
        ASSERT_FALSE(marked.isNull());
        EXPECT_EQ(DecodePicture(marked, c.fmt), c.text.toStdString());
    }
}
