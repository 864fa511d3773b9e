#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <QPainterPath>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <array>
#include <map>
#include <set>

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
    f.m_dExtra[0] = 0.0;   // no beam: the marked path on the modules' edges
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

ZXing::Result Read(const QImage& img, ZXing::BarcodeFormat fmt)
{
    ZXing::DecodeHints hints;
    hints.setFormats(fmt);
    hints.setTryHarder(true);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine()));
    return ZXing::ReadBarcode(view, hints);
}

std::string Decode(const QImage& img, ZXing::BarcodeFormat fmt)
{
    const ZXing::Result r = Read(img, fmt);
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
        {"EAN 128A", "10ABC123", F::Code128, "10ABC123", 0},
        {"EAN 128B", "10abc123", F::Code128, "10abc123", 0},
        {"EAN 128C", "0109501101530003", F::Code128, "0109501101530003", 0},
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

TEST(BarCode, ModulesMatchZintOrThePattern)
{
    struct Case { const char* type; int symbology; const char* text; };
    const Case cases[] = {
        {"Code 25", BARCODE_C25IND, "0123456789"},
        {"CHINESE-SENSIBLE CODE", BARCODE_HANXIN, "Tolvex hanxin"},
        {"GMCODE", BARCODE_GRIDMATRIX, "Tolvex grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BarCodeSymbol s;
        ASSERT_TRUE(EncodeBarCode(Record(c.type), QString::fromUtf8(c.text), s));
        zint_symbol* z = ZBarcode_Create();
        z->symbology = c.symbology;
        z->input_mode = c.symbology == BARCODE_C25IND ? DATA_MODE : UNICODE_MODE;
        if (c.symbology != BARCODE_C25IND)
            z->option_1 = 1;
        const QByteArray b = QByteArray(c.text);
        ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(b.data()), int(b.size())), ZINT_ERROR);
        ASSERT_EQ(s.cols, z->width);
        for (int r = 0; r < s.rows; ++r)
            for (int x = 0; x < s.cols; ++x)
                ASSERT_EQ(s.At(r, x), ((z->encoded_data[r][x >> 3] >> (x & 7)) & 1) != 0) << r << "," << x;
        ZBarcode_Delete(z);
    }
    CBarCodeFont user = Record("USER DEFINE");
    user.m_nParam[0] = 3;
    user.m_nParam[1] = 4;
    BarCodeSymbol s;
    ASSERT_TRUE(EncodeBarCode(user, QStringLiteral("1001 0110\n1111"), s));
    EXPECT_EQ(s.dark, (std::vector<unsigned char>{1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1}));
}

TEST(BarCode, ValidityByType)
{
    struct Case { const char* type; const char* text; bool valid; int cols = 0; int page = 0; int flags = 0; };
    const Case cases[] = {
        {"EAN-13", "590123412345", true},
        {"EAN-13", "5901234123457", true},      // with its right check digit
        {"EAN-13", "5901234123450", false},     // with a wrong one
        {"EAN-13", "12345", false},             // zint would pad it; the type has a length
        {"EAN-13+5", "59012341234512", false},
        {"EAN-8", "9638507", true},
        {"UPC-A", "0360002914", false},
        {"Code 39", "abc", false},
        {"Code 128A", "abc", false},
        {"Code 128B", "abc", true},
        {"Code 128C", "12A4", false},
        {"Code 128C", "12345", true},
        {"EAN 128A", "\t1", true},
        {"EAN 128C", "[01]12", false},
        {"ITF 25", "12A4", false},
        {"CodaBar", "A12B", true},
        {"GS1-128", "0109501101530003", false},  // no application identifier
        {"PDF417", "text", true, 30},
        {"PDF417", "text", false, 31},
        {"QRCODE", "Grüße", true, 0, 28591},
        {"QRCODE", "汉", false, 0, 28591},      // not in Latin-1
        {"QRCODE", "汉", true, 0, 65001},
        {"Code 128Optimized", "é", true},             // default page: Latin-1
        {"Code 128Optimized", "€", false, 0, 28591},
        {"Code 128Optimized", "€", true, 0, 1252},
        {"Code 128Optimized", "Ж", false, 0, 1252},
        {"Code 128Optimized", "Ж", true, 0, 65001},
        {"QRCODE", "日本", true, 0, 932},
        {"Code 39", "~d065", false},             // escapes only when asked
        {"QRCODE", "~d065~~", true, 0, 0, BCF_TILDE},
        {"QRCODE", "~x", false, 0, 0, BCF_TILDE},
        {"USER DEFINE", "10101010", false},      // 3 x 3 wants nine
        {"USER DEFINE", "101010102", false},
        {"USER DEFINE", "101010101", true},
        {"NOT A TYPE", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        CBarCodeFont f = Record(c.type);
        f.m_nParam[0] = 3;
        f.m_nParam[1] = c.cols ? c.cols : 3;
        f.m_nCodePage = c.page;
        f.m_nFlags = c.flags;
        CBarCodeCoder coder;
        static_cast<CBarCodeFont&>(coder) = f;
        EXPECT_EQ(coder.Copy()->IsValid(QString::fromUtf8(c.text)) != 0, c.valid);
    }
}

TEST(BarCode, LinearCodesEncodeTheCodePagesBytes)
{
    // The euro sign is byte 0x80 in page 1252 and three bytes in UTF-8.
    struct Case { int page; const char* bytes; };
    const Case cases[] = {{1252, "\x80"}, {65001, "\xE2\x82\xAC"}, {28591, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CBarCodeFont f = Record("Code 128Optimized");
        f.m_nCodePage = c.page;
        BarCodeSymbol s;
        ASSERT_EQ(EncodeBarCode(f, QStringLiteral("A€"), s), c.bytes != nullptr);
        if (!c.bytes)
            continue;
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_CODE128;
        z->input_mode = DATA_MODE;
        const std::string in = std::string("A") + c.bytes;
        ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(in.data()), int(in.size())), ZINT_ERROR);
        ASSERT_EQ(s.cols, z->width);
        for (int x = 0; x < z->width; ++x)
            EXPECT_EQ(s.At(0, x), ((z->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0) << x;
        ZBarcode_Delete(z);
    }
}

TEST(BarCode, TypeTableAndLists)
{
    ASSERT_EQ(BarCodeTypes().size(), 34u);
    EXPECT_STREQ(FindBarCodeType("DATAMATRIX_GS1")->helpKey, FindBarCodeType("DATAMATRIX")->helpKey);
    EXPECT_EQ(FindBarCodeType("DATAMATRIX_GS1")->picture, 5017);
    EXPECT_FALSE(FindBarCodeType("Code 39")->matrix);
    EXPECT_TRUE(FindBarCodeType("USER DEFINE")->matrix);
    struct Sizes { const char* type; int count; const char* first; const char* last; };
    const Sizes sizes[] = {
        {"DATAMATRIX", 30, "10 x 10", "16 x 48"}, {"QRCODE", 40, "Version1(21x21)", "Version40(177x177)"},
        {"MicroQRCODE", 4, "M1(11x11)", "M4(17x17)"}, {"CHINESE-SENSIBLE CODE", 84, "Version1(23x23)", "Version84(189x189)"},
        {"GMCODE", 13, "Version1(18x18)", "Version13(162x162)"}, {"AZTECCODE", 36, "1(15x15)", "32(151x151)"},
    };
    for (const Sizes& s : sizes) {
        const QStringList l = BarCodeSizes(s.type);
        ASSERT_EQ(l.size(), s.count) << s.type;
        EXPECT_EQ(l.front(), s.first);
        EXPECT_EQ(l.back(), s.last);
    }
    EXPECT_EQ(BarCodeSizes("AZTECCODE")[4], "1(19x19)");
    EXPECT_TRUE(BarCodeSizes("Code 39").isEmpty());
    EXPECT_EQ(BarCodeLevels("QRCODE"), (QStringList{"L", "M", "Q", "H"}));
    EXPECT_EQ(BarCodeLevels("AZTECCODE").size(), 100);
    EXPECT_EQ(BarCodeLevels("PDF417").size(), 9);
}

TEST(BarCode, RecordSurvivesItsTextForm)
{
    CBarCodeFont f = Record("QRCODE");
    f.m_nParam[2] = 2;
    f.m_nCodePage = 932;
    f.m_dTextX = -1.5;
    f.SetTextFontName(QStringLiteral("Sans;a=b%"));
    f.SetUserText(QStringLiteral("#?"));
    CBarCodeFont back;
    BarCodeFromText(BarCodeToText(f), back);
    back.m_nParam[0] = f.m_nParam[0];   // rows and columns are normalised on load
    back.m_nParam[1] = f.m_nParam[1];
    EXPECT_TRUE(back == f);
}

TEST(BarCode, ReadableTextHatchSurvivesASavedDocument)
{
    CBarCodeFont f = Record("QRCODE");
    f.SetFlag(BCF_SHOWTEXT | BCF_HATCHTEXT, true);
    f.m_nContour = 1;
    f.m_hatch[0].m_bEnable = 1;
    f.m_hatch[0].m_nPen = 7;
    f.m_hatch[0].m_dLineDist = 0.037;
    f.m_hatch[0].m_dAngle = 45.0;
    f.m_hatch[1].m_bEnable = 1;
    f.m_hatch[1].m_nFlags = 0x12;
    f.m_hatch[1].m_nLoopNum = 3;
    f.m_hatch[2].m_dIncLineDist = -0.25;
    f.m_hatch[2].m_bIncFill = 1;
    CEntSuperText t;
    t.m_strBarCodeFont = BarCodeToText(f);
    t.m_strText = QStringLiteral("123");
    CRecordWriter w;
    ASSERT_EQ(t.Write(w), 1);
    const QByteArray data = w.GetData();
    CRecordReader r(data);
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    ASSERT_EQ(res, READENT_OK);
    CBarCodeFont got;
    BarCodeFromText(static_cast<CEntSuperText*>(back.get())->m_strBarCodeFont, got);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(got.m_hatch[k] == f.m_hatch[k]) << k;
    EXPECT_EQ(got.m_nContour, 1);
}

TEST(BarCode, InterCharacterSpaceWidensOnlyTheGapsBetweenCharacters)
{
    // "*A*" and "A1B": three characters, two gaps; a gap of scale 3 adds two narrow widths each.
    struct Case { const char* type; const char* text; };
    for (const Case& c : {Case{"Code 39", "A"}, Case{"CodaBar", "A1B"}, Case{"Code 93", "A"}}) {
        SCOPED_TRACE(c.type);
        CBarCodeFont f = Record(c.type);
        BarCodeGeometry plain, wide;
        ASSERT_TRUE(BuildBarCode(f, c.text, plain));
        f.m_dParam[8] = 3.0;
        ASSERT_TRUE(BuildBarCode(f, c.text, wide));
        const bool apart = std::string(c.type) != "Code 93";   // a continuous code has no gaps
        EXPECT_DOUBLE_EQ(wide.width - plain.width, apart ? 4.0 : 0.0);
        EXPECT_EQ(wide.outlines.size(), plain.outlines.size());
    }

    // The middle quiet zone is the gap before an add-on; a code without one keeps its width.
    for (const char* type : {"EAN-13+2", "EAN-13"}) {
        SCOPED_TRACE(type);
        CBarCodeFont f = Record(type);
        const QString text = QString::fromLatin1(std::string(type) == "EAN-13" ? "590123412345" : "59012341234512");
        BarCodeGeometry plain, wide;
        f.m_dParam[11] = 0.0;
        ASSERT_TRUE(BuildBarCode(f, text, plain));
        f.m_dParam[11] = 20.0;
        ASSERT_TRUE(BuildBarCode(f, text, wide));
        BarCodeSymbol s;
        ASSERT_TRUE(EncodeBarCode(f, text, s));
        int gap = 0;   // zint's own gap, in modules
        for (int x = 1, run = 0; x < s.cols; ++x) {
            run = s.At(0, x) ? 0 : run + 1;
            gap = std::max(gap, run);
        }
        EXPECT_DOUBLE_EQ(wide.width - plain.width, std::string(type) == "EAN-13" ? 0.0 : 20.0 - gap);
    }
}

TEST(BarCode, ReadableTextStringAndPlace)
{
    struct Case { const char* type; const char* text; int flags; const char* pattern; const char* shown; };
    const Case cases[] = {
        {"EAN-13", "590123412345", 0, "", "590123412345"},
        {"EAN-13", "590123412345", BCF_SHOWCHECKNUM, "", "5901234123457"},
        {"EAN-13+2", "59012341234512", BCF_SHOWCHECKNUM, "", "5901234123457+12"},
        {"Code 39", "AB", BCF_CHECKNUM, "", "AB"},
        {"Code 39", "AB", BCF_CHECKNUM | BCF_SHOWCHECKNUM, "", "ABL"},
        {"GS1-128", "[01]09501101530003", 0, "", "(01)09501101530003"},
        {"Code 128B", "AB-1234", 0, "SN:###??#", "SN:AB-3"},
        {"Code 128B", "AB", 0, "##### x", "AB x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        CBarCodeFont f = Record(c.type);
        f.m_nFlags = c.flags | BCF_SHOWTEXT;
        f.m_nUserText = *c.pattern ? 1 : 0;
        f.SetUserText(QString::fromLatin1(c.pattern));
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(f, c.text, g));
        EXPECT_EQ(g.text, QString::fromLatin1(c.shown));
    }

    // Cells of width 1.5, 0.5 apart, 3 high, centred under the bars, top at their foot (y 10).
    CBarCodeFont f = Record("Code 128B");
    f.m_nFlags = BCF_SHOWTEXT;
    f.m_dTextHeight = 3.0;
    f.m_dTextWidth = 1.5;
    f.m_dTextSpace = 0.5;
    BarCodeGeometry g;
    ASSERT_TRUE(BuildBarCode(f, "ABCD", g));
    const double centre = g.width / 2.0;   // equal quiet zones left and right
    EXPECT_DOUBLE_EQ(g.cellStep, 2.0);
    EXPECT_DOUBLE_EQ(g.textOrigin.x, centre - (3 * 2.0 + 1.5) / 2.0);
    EXPECT_DOUBLE_EQ(g.textOrigin.y, 10.0 - 3.0);

    // Offsets move it; a fixed text size stretches the row; reverse keeps its reading order.
    f.m_dTextX = 1.0;
    f.m_dTextY = -2.0;
    f.m_nTextFixed = 1;
    f.m_dTextFixedW = 15.0;
    f.m_dTextFixedH = 4.0;
    f.SetFlag(BCF_REVERSE, true);
    ASSERT_TRUE(BuildBarCode(f, "ABCD", g));
    EXPECT_EQ(g.text, QStringLiteral("ABCD"));
    EXPECT_DOUBLE_EQ(g.cellStep * 3 + g.cellWidth, 15.0);
    EXPECT_DOUBLE_EQ(g.cellHeight, 4.0);
    EXPECT_DOUBLE_EQ(g.textOrigin.x, centre - 7.5 + 1.0);
    EXPECT_DOUBLE_EQ(g.textOrigin.y, 10.0 - 4.0 - 2.0);

    // Nothing for USER DEFINE, nor without show text.
    f.SetFlag(BCF_SHOWTEXT, false);
    ASSERT_TRUE(BuildBarCode(f, "ABCD", g));
    EXPECT_TRUE(g.text.isEmpty());
    CBarCodeFont u = Record("USER DEFINE");
    u.m_nParam[0] = u.m_nParam[1] = 3;
    u.m_nFlags = BCF_SHOWTEXT;
    ASSERT_TRUE(BuildBarCode(u, "101010101", g));
    EXPECT_TRUE(g.text.isEmpty());
}

TEST(BarCode, ReadableTextIsDrawnInItsFontPenAndHatch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                            dir.filePath(QStringLiteral("DejaVuSans.ttf"))));
    CFontMgr fm(FONTATTR_TRUETYPE | FONTATTR_BARCODE);
    ASSERT_EQ(fm.Create(dir.path(), false), 35);
    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_font.m_nFontID = fm.GetFontID(QStringLiteral("Code 128B"));
    CBarCodeFont f = Record("Code 128B");
    f.m_nFlags = BCF_SHOWTEXT;
    f.SetTextFontName(QStringLiteral("no such font"));   // falls back to the outline font
    f.m_nTextPen = 9;
    f.m_dTextHeight = 3.0;
    f.m_dTextWidth = 2.0;
    t.m_strBarCodeFont = BarCodeToText(f);
    t.m_strText = QStringLiteral("A B");
    BarCodeGeometry g;
    ASSERT_TRUE(BuildBarCode(f, t.m_strText, g));
    ASSERT_GT(t.RebuildAllStrCurve(), 0);
    CEntity* last = t.GetFirstCopyGroup()->GetChildTail();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetType() & 0xFFFF, ENT_GROUP);
    EXPECT_EQ(last->GetChildCnt(), 2);   // the blank makes no character
    EXPECT_EQ(last->GetPen(), 9);
    // The second character stands in the third cell; its ink stays within the cells' row.
    const auto& box = last->GetBox();
    EXPECT_GT(box.x2, g.textOrigin.x + 2 * 2.0);
    EXPECT_LE(box.x2, g.textOrigin.x + 3 * 2.0 + 1e-9);
    EXPECT_NEAR(box.y2, g.textOrigin.y + 3.0, 0.05);
    EXPECT_GE(box.y1, g.textOrigin.y - 1e-9);

    // Hatched, the characters sit in a hatch group with the record's blocks and get fill lines.
    f.SetFlag(BCF_HATCHTEXT, true);
    f.m_hatch[0].m_bEnable = 1;
    f.m_hatch[0].m_dLineDist = 0.1;
    f.m_nContour = 0;
    t.m_strBarCodeFont = BarCodeToText(f);
    ASSERT_GT(t.RebuildAllStrCurve(), 0);
    last = t.GetFirstCopyGroup()->GetChildTail();
    ASSERT_EQ(last->GetType() & 0xFFFF, ENT_HATCH);
    const auto* hatch = static_cast<CEntHatchGroup*>(last);
    EXPECT_EQ(hatch->m_nMarkContour, 0);
    EXPECT_DOUBLE_EQ(hatch->m_hatchParam[0].m_dLineDist, 0.1);
    EXPECT_GT(const_cast<CEntHatchGroup*>(hatch)->ReHatchFill(), 10);

    // Marking: the bars in the barcode's pen, the fill lines in their block's pen and, with the
    // contour flag, the characters' outlines in the text pen.
    f.m_hatch[0].m_nPen = 4;
    f.m_nContour = 1;
    t.m_strBarCodeFont = BarCodeToText(f);
    ASSERT_GT(t.RebuildAllStrCurve(), 0);
    std::vector<MarkCurve> marks;
    t.GetMarkCurves(marks);
    std::map<int, int> byPen;
    for (const MarkCurve& mc : marks)
        ++byPen[mc.m_nPen];
    EXPECT_EQ(marks.front().m_nPen, t.GetPen());
    EXPECT_GT(byPen[4], 10);
    EXPECT_GE(byPen[9], 2);
    gf_SetFontMgr(nullptr);
}

TEST(BarCode, GeometryFollowsTheRecord)
{
    // Code 128 start is 2 1 1 4 1 2: bars of scale 2, 1, 1 and spaces of scale 1, 4, 2.
    CBarCodeFont f = Record("Code 128B");
    f.m_dWidth = 0.5;
    f.m_dHeight = 8.0;
    for (int i = 9; i <= 13; ++i)
        f.m_dParam[i] = 0.0;
    f.m_dParam[10] = 3.0;   // left quiet zone
    f.m_dParam[13] = 1.0;   // bottom
    f.m_dParam[1] = 1.5;    // bar scale 2
    BarCodeGeometry g;
    ASSERT_TRUE(BuildBarCode(f, "A", g));
    ASSERT_GE(g.outlines.size(), 3u);
    EXPECT_DOUBLE_EQ(g.outlines[0][0].x, 3.0);
    EXPECT_DOUBLE_EQ(g.outlines[0][1].x, 3.0 + 0.75);          // scale 1.5 x 0.5
    EXPECT_DOUBLE_EQ(g.outlines[0][0].y, 1.0);
    EXPECT_DOUBLE_EQ(g.outlines[0][2].y, 9.0);
    EXPECT_DOUBLE_EQ(g.outlines[1][0].x, 3.75 + 0.5);         // after a space of scale 1
    const double width = g.width;

    // Reverse mirrors within the same width.
    f.SetFlag(BCF_REVERSE, true);
    BarCodeGeometry m;
    ASSERT_TRUE(BuildBarCode(f, "A", m));
    EXPECT_DOUBLE_EQ(m.width, width);
    EXPECT_DOUBLE_EQ(m.outlines[0][0].x, width - 3.75);
    EXPECT_DOUBLE_EQ(m.outlines[0][1].x, width - 3.0);

    // Fixed size scales to the fixed box.
    f.SetFlag(BCF_REVERSE, false);
    f.m_nFixedSize = 1;
    f.m_dExtra[1] = 2 * width;
    f.m_dExtra[2] = 18.0;
    ASSERT_TRUE(BuildBarCode(f, "A", m));
    EXPECT_DOUBLE_EQ(m.width, 2 * width);
    EXPECT_DOUBLE_EQ(m.height, 18.0);
    EXPECT_DOUBLE_EQ(m.outlines[0][0].x, 6.0);

    // Outline and fill lines half the beam inside the bar; the lines run along it.
    f.m_nFixedSize = 0;
    f.m_dParam[15] = 0.2;
    f.m_dExtra[0] = 0.2;
    ASSERT_TRUE(BuildBarCode(f, "A", m));
    EXPECT_DOUBLE_EQ(m.outlines[0][0].x, 3.1);
    EXPECT_DOUBLE_EQ(m.outlines[0][1].x, 3.65);
    EXPECT_DOUBLE_EQ(m.outlines[0][0].y, 1.1);
    EXPECT_DOUBLE_EQ(m.outlines[0][2].y, 8.9);
    ASSERT_GE(m.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {   // 3.1 to 3.65 by 0.2
        EXPECT_DOUBLE_EQ(m.lines[i][0].x, 3.1 + 0.2 * i);
        EXPECT_DOUBLE_EQ(m.lines[i][1].x, 3.1 + 0.2 * i);
        EXPECT_DOUBLE_EQ(m.lines[i][0].y, 1.1);
        EXPECT_DOUBLE_EQ(m.lines[i][1].y, 8.9);
    }
    EXPECT_GT(m.lines[3][0].x, 3.75);   // the next bar's
}

namespace {

struct Span
{
    double lo, hi;
};

// The x and y spans of a run of points.
std::array<Span, 2> SpansOf(const std::vector<Pt2d>& run)
{
    std::array<Span, 2> s{Span{1e300, -1e300}, Span{1e300, -1e300}};
    for (const Pt2d& p : run) {
        s[0] = {std::min(s[0].lo, p.x), std::max(s[0].hi, p.x)};
        s[1] = {std::min(s[1].lo, p.y), std::max(s[1].hi, p.y)};
    }
    return s;
}

}  // namespace

TEST(BarCode, MarkedPathKeepsHalfTheBeamInsideTheDarkAreasAndFillsThemAtTheAskedDistance)
{
    // Beam 0.1, compensation 0.06: outlines (beam + compensation) / 2 = 0.08 inside each dark
    // area across bars and all round 2-D modules, half the beam along the bars and where a
    // square module meets a dark one of the next row; fill lines within the outline, exactly
    // the line distance apart (the last one below a dark module on the edge), along the bars of
    // a linear code and along the rows of a 2-D one, also after fixed size has scaled the symbol.
    struct Case
    {
        const char* name;
        const char* type;
        const char* text;
        int flags;
        int fixed;   // scale of a fixed size, 0 for none
    };
    const Case cases[] = {
        {"Code 128", "Code 128B", "Tolvex", 0, 0},
        {"Code 128 at twice its size", "Code 128B", "Tolvex", 0, 2},
        {"QR", "QRCODE", "Tolvex", 0, 0},
        {"QR at twice its size", "QRCODE", "Tolvex", 0, 2},
        {"QR in rectangle mode", "QRCODE", "Tolvex", BCF_RECTMODE, 0},
        {"QR in circle mode", "QRCODE", "Tolvex", BCF_CIRCLEMODE, 0},
        {"QR in circle mode at three times its size", "QRCODE", "Tolvex", BCF_CIRCLEMODE, 3},
    };
    const double beam = 0.1, comp = 0.06, dist = 0.04;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarCodeFont f = Record(c.type);
        f.m_dWidth = 0.5;
        f.m_dHeight = 4.0;
        f.m_nFlags = c.flags;
        f.m_dParam[14] = 0.4;   // module height or diameter
        BarCodeGeometry bare;
        ASSERT_TRUE(BuildBarCode(f, c.text, bare));
        if (c.fixed) {
            f.m_nFixedSize = 1;
            f.m_dExtra[1] = c.fixed * bare.width;
            f.m_dExtra[2] = c.fixed * bare.height;
            ASSERT_TRUE(BuildBarCode(f, c.text, bare));
        }
        f.m_dExtra[0] = beam;
        f.m_dExtra[3] = comp;
        f.m_dParam[15] = dist;
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(f, c.text, g));
        const bool linear = !FindBarCodeType(f.GetFontName())->matrix;
        const bool round = c.flags & BCF_CIRCLEMODE;
        const double ix = (beam + comp) / 2.0, iy = linear ? beam / 2.0 : ix;

        ASSERT_EQ(g.outlines.size(), bare.outlines.size());
        std::vector<std::array<Span, 2>> areas;
        for (size_t i = 0; i < g.outlines.size(); ++i) {
            const auto want = SpansOf(bare.outlines[i]), got = SpansOf(g.outlines[i]);
            ASSERT_NEAR(got[0].lo, want[0].lo + ix, 1e-9) << i;
            ASSERT_NEAR(got[0].hi, want[0].hi - ix, 1e-9) << i;
            // A run of square modules is inset by half the beam alone under and over its dark
            // neighbours.
            const double shared = linear || c.flags ? iy : beam / 2.0;
            ASSERT_TRUE(std::fabs(got[1].lo - want[1].lo - iy) < 1e-9 || std::fabs(got[1].lo - want[1].lo - shared) < 1e-9) << i;
            ASSERT_TRUE(std::fabs(want[1].hi - got[1].hi - iy) < 1e-9 || std::fabs(want[1].hi - got[1].hi - shared) < 1e-9) << i;
            areas.push_back(got);
        }

        // Each line in the outline it belongs to; the places where the lines of one area stand.
        ASSERT_FALSE(g.lines.empty());
        std::vector<std::set<double>> steps(areas.size());
        for (const auto& l : g.lines) {
            EXPECT_DOUBLE_EQ(linear ? l[0].x : l[0].y, linear ? l[1].x : l[1].y);
            const Pt2d mid((l[0].x + l[1].x) / 2.0, (l[0].y + l[1].y) / 2.0);
            size_t k = 0;
            while (k < areas.size() && !(mid.x >= areas[k][0].lo - 1e-9 && mid.x <= areas[k][0].hi + 1e-9
                                         && mid.y >= areas[k][1].lo - 1e-9 && mid.y <= areas[k][1].hi + 1e-9))
                ++k;
            ASSERT_LT(k, areas.size()) << mid.x << " " << mid.y;
            const auto& a = areas[k];
            for (const Pt2d& p : l) {
                if (round) {
                    const double rx = (a[0].hi - a[0].lo) / 2.0, ry = (a[1].hi - a[1].lo) / 2.0;
                    const double u = (p.x - (a[0].lo + rx)) / rx, v = (p.y - (a[1].lo + ry)) / ry;
                    EXPECT_LE(u * u + v * v, 1.0 + 1e-9);
                } else {
                    EXPECT_GE(p.x, a[0].lo - 1e-9);
                    EXPECT_LE(p.x, a[0].hi + 1e-9);
                    EXPECT_GE(p.y, a[1].lo - 1e-9);
                    EXPECT_LE(p.y, a[1].hi + 1e-9);
                }
            }
            steps[k].insert(linear ? l[0].x : l[0].y);
        }
        for (size_t k = 0; k < areas.size(); ++k) {
            const Span across = areas[k][linear ? 0 : 1];
            const std::vector<double> at(steps[k].begin(), steps[k].end());
            ASSERT_FALSE(at.empty()) << "area " << k << " has no fill";
            // Round modules lose the chords of no length at their top and bottom.
            if (!round)
                EXPECT_NEAR(at.front(), across.lo, 1e-9);
            EXPECT_LE(at.back(), across.hi + 1e-9);
            EXPECT_GT(at.back() + dist, across.hi - 1e-9);
            // The modules of a square run start their lines at their own insets: no gap wider.
            for (size_t i = 1; i < at.size(); ++i)
                if (linear || c.flags)
                    ASSERT_NEAR(at[i] - at[i - 1], dist, 1e-9) << "area " << k;
                else
                    ASSERT_LE(at[i] - at[i - 1], dist + 1e-9) << "area " << k;
        }
    }
}

TEST(BarCode, Pdf417RowsShareTheBarHeightAndTheLevelIsZintsOwnUnlessChosen)
{
    const QString text = QStringLiteral("Tolvex PDF417 rows");
    CBarCodeFont f = Record("PDF417");
    f.m_nParam[2] = CBarCodeFont().m_nParam[2];   // the level a new barcode starts with
    BarCodeSymbol s;
    ASSERT_TRUE(EncodeBarCode(f, text, s));
    ASSERT_GT(s.rows, 3);
    // The bar height over the rows, but never below three modules a row.
    struct Case { double height, row; };
    for (const Case& c : {Case{40.0, std::max(3.0, 40.0 / s.rows)}, Case{1.0, 3.0}, Case{12.0 * s.rows, 12.0}}) {
        SCOPED_TRACE(c.height);
        f.m_dHeight = c.height;
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(f, text, g));
        EXPECT_NEAR(g.height, 20.0 + s.rows * c.row, 1e-9);
        for (const auto& o : g.outlines) {
            const auto [lo, hi] = std::minmax_element(o.begin(), o.end(), [](const Pt2d& a, const Pt2d& b) { return a.y < b.y; });
            ASSERT_NEAR(hi->y - lo->y, c.row, 1e-9);
            ASSERT_NEAR(std::remainder(lo->y - 10.0, c.row), 0.0, 1e-9);
        }
        const ZXing::Result r = Read(Render(g, 3.0), ZXing::BarcodeFormat::PDF417);
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.text(), text.toStdString());
        EXPECT_EQ(r.ecLevel(), "2") << "zint's own level for a short text";
    }

    // The same symbol as zint gives when left to choose; a chosen level is taken as it is.
    zint_symbol* z = ZBarcode_Create();
    z->symbology = BARCODE_PDF417;
    z->input_mode = UNICODE_MODE;
    z->eci = 0;
    const QByteArray bytes = text.toUtf8();
    ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size())), ZINT_ERROR);
    ASSERT_EQ(s.rows, z->rows);
    ASSERT_EQ(s.cols, z->width);
    for (int r = 0; r < s.rows; ++r)
        for (int x = 0; x < s.cols; ++x)
            ASSERT_EQ(s.At(r, x), ((z->encoded_data[r][x >> 3] >> (x & 7)) & 1) != 0) << r << "," << x;
    ZBarcode_Delete(z);
    for (int level : {0, 5}) {
        f.m_nParam[2] = level;
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(f, text, g));
        EXPECT_EQ(Read(Render(g, 3.0), ZXing::BarcodeFormat::PDF417).ecLevel(), std::to_string(level));
    }
}

TEST(BarCode, MatrixModuleShapesAndReverse)
{
    CBarCodeFont f = Record("USER DEFINE");
    f.m_nParam[0] = f.m_nParam[1] = 3;
    for (int i = 9; i <= 13; ++i)
        f.m_dParam[i] = 1.0;   // one module of quiet zone all round
    const QString text = QStringLiteral("110000001");
    BarCodeGeometry g;
    ASSERT_TRUE(BuildBarCode(f, text, g));
    ASSERT_EQ(g.outlines.size(), 2u);   // a run of two and one module
    EXPECT_DOUBLE_EQ(g.outlines[0][1].x - g.outlines[0][0].x, 2.0);
    EXPECT_DOUBLE_EQ(g.outlines[0][0].y, 3.0);   // row 0 at the top

    f.SetFlag(BCF_BWREVERSE, true);
    ASSERT_TRUE(BuildBarCode(f, text, g));
    double dark = 0.0;
    for (const auto& o : g.outlines)
        dark += (o[1].x - o[0].x) * (o[2].y - o[1].y);
    EXPECT_DOUBLE_EQ(dark, 25.0 - 3.0);   // the 5 x 5 area less the three dark modules

    f.m_nFlags = BCF_CIRCLEMODE | BCF_POINTMODE;
    f.m_dParam[14] = 0.8;
    ASSERT_TRUE(BuildBarCode(f, text, g));
    ASSERT_EQ(g.outlines.size(), 3u);
    EXPECT_NEAR(g.outlines[0][0].x - 1.5, 0.4, 1e-12);   // circle of diameter 0.8 about the centre
    EXPECT_TRUE(g.points.empty());

    f.m_nFlags = BCF_POINTMODE;
    f.m_nPointCount = 2;
    ASSERT_TRUE(BuildBarCode(f, text, g));
    EXPECT_TRUE(g.outlines.empty());
    EXPECT_EQ(g.points.size(), 6u);
}

TEST(BarCode, BarcodeTextBuildsItsChildrenFromItsRecord)
{
    CFontMgr fm(FONTATTR_BARCODE);
    ASSERT_EQ(fm.Create(QString(), false), 34);
    EXPECT_EQ(fm.GetFontCount(FONTATTR_BARCODE), 34);
    ASSERT_NE(fm.GetBarCodeFont(QStringLiteral("QRCODE")), nullptr);
    EXPECT_EQ(fm.GetBarCodeFont(QStringLiteral("Sans")), nullptr);
    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_font.m_nFontID = fm.GetFontID(QStringLiteral("Code 39"));
    t.m_ptPos = Pt2d(5.0, 7.0);
    CBarCodeFont f = Record("Code 39");
    f.m_dParam[10] = f.m_dParam[13] = 0.0;
    t.m_strBarCodeFont = BarCodeToText(f);
    t.m_strText = QStringLiteral("AB");
    const int made = t.RebuildAllStrCurve();
    EXPECT_GT(made, 10);
    ASSERT_NE(t.GetFirstCopyGroup(), nullptr);
    EXPECT_DOUBLE_EQ(t.GetFirstCopyGroup()->GetBox().x1, 5.0);
    EXPECT_DOUBLE_EQ(t.GetFirstCopyGroup()->GetBox().y1, 7.0);
    // A text the type refuses keeps the bars there are.
    t.m_strText = QStringLiteral("ab");
    EXPECT_EQ(t.RebuildAllStrCurve(), 0);
    EXPECT_EQ(t.GetFirstCopyGroup()->GetChildCnt(), made);
    gf_SetFontMgr(nullptr);
}

TEST(BarCode, Code128KindsKeepTheirSubset)
{
    // Start A, B, C are 211412, 211214, 211232; FNC1 (411131) follows for the EAN kinds.
    struct Case { const char* type; const char* text; const char* head; };
    const Case cases[] = {
        {"Code 128A", "12", "211412"}, {"Code 128B", "12", "211214"}, {"Code 128C", "12", "211232"},
        {"EAN 128A", "12", "211412411131"}, {"EAN 128C", "123", "211232411131"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BarCodeSymbol s;
        ASSERT_TRUE(EncodeBarCode(Record(c.type), c.text, s));
        std::string widths;
        for (int x = 0; x < s.cols;) {
            int k = 1;
            while (x + k < s.cols && s.At(0, x + k) == s.At(0, x))
                ++k;
            widths += char('0' + k);
            x += k;
        }
        EXPECT_EQ(widths.substr(0, strlen(c.head)), c.head);
        // "123" in C: 01 23 after the leading zero, so two symbols + check + stop.
        if (std::string(c.type) == "EAN 128C") {
            EXPECT_EQ(s.cols, 11 * 5 + 13);
        }
    }
}
