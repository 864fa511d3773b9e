#include "platform/fennix/model/EntBitmap.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/PickParam.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/model/EntityFactory.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <functional>
#include <memory>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int DPM_25_4 = 1000;   // dots per metre of 25.4 dpi: one pixel per millimetre

// 4 x 2 pixels of 1 mm: top row black, white, black, white; bottom row white, white, black, white.
QImage Checker()
{
    QImage img(4, 2, QImage::Format_Grayscale8);
    const int px[2][4] = {{0, 255, 0, 255}, {255, 255, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.scanLine(y)[x] = uchar(px[y][x]);
    img.setDotsPerMeterX(DPM_25_4);
    img.setDotsPerMeterY(DPM_25_4);
    return img;
}

std::string Describe(const std::vector<BmpPixelLine>& lines)
{
    std::ostringstream os;
    os.setf(std::ios::fixed);
    os.precision(2);
    for (const BmpPixelLine& l : lines) {
        os << "(" << l.m_ptStart.x << "," << l.m_ptStart.y << ") d(" << l.m_ptDir.x + 0.0 << ","
           << l.m_ptDir.y + 0.0 << ") p" << l.m_dPitch << " [";
        for (size_t i = 0; i < l.m_levels.size(); ++i)
            os << (i ? " " : "") << int(l.m_levels[i]);
        os << "]";
        if (l.m_dRunIn > 0.0 || l.m_dRunOut > 0.0)
            os << " run " << l.m_dRunIn << "/" << l.m_dRunOut;
        if (l.m_dDotMs > 0.0)
            os << " dot " << l.m_dDotMs;
        os << "; ";
    }
    return os.str();
}

// A bitmap's record with its picture, the last value of its own record, replaced by png. The
// record: type, length, then the common and the own record, each a tag, a length and the body.
QByteArray WithPicture(const QByteArray& record, const QByteArray& png)
{
    const qsizetype at = record.indexOf("\x89PNG");
    QByteArray out = record.left(at - 4);
    char n[4];
    qToLittleEndian(quint32(png.size()), n);
    out.append(n, 4);
    out += png;
    const qsizetype ownLengthAt = 20 + qFromLittleEndian<quint32>(record.constData() + 12);
    qToLittleEndian(quint32(out.size() - 8), out.data() + 4);
    qToLittleEndian(quint32(out.size() - ownLengthAt - 4), out.data() + ownLengthAt);
    return out;
}

class EntBitmapTest : public TolvexTest
{
protected:
    CEntBitmap bmp;
    void SetUp() override
    {
        TolvexTest::SetUp();
        ASSERT_EQ(bmp.Create(Checker(), Pt2d(0, 0)), 1);
    }
};

} // namespace

TEST_F(EntBitmapTest, SizeComesFromThePicturesResolution)
{
    EXPECT_NEAR(bmp.GetWidth(), 4.0, 1e-9);
    EXPECT_NEAR(bmp.GetHeight(), 2.0, 1e-9);
    const Box2d b = bmp.GetBox();
    EXPECT_NEAR(b.x1, 0.0, 1e-9);
    EXPECT_NEAR(b.y2, 2.0, 1e-9);
    // Without a usable resolution of its own the picture takes the bitmap's.
    QImage plain(300, 150, QImage::Format_RGB32);
    plain.setDotsPerMeterX(1);
    plain.setDotsPerMeterY(1);
    CEntBitmap other;
    other.m_nDpiX = other.m_nDpiY = 300;
    ASSERT_EQ(other.Create(plain, Pt2d(5, 5)), 1);
    EXPECT_NEAR(other.GetWidth(), 25.4, 1e-9);
    EXPECT_NEAR(other.GetPosPoint().y, 5.0, 1e-9);
}

TEST_F(EntBitmapTest, PixelLinesPerSwitch)
{
    struct Case {
        const char* name;
        std::function<void(CEntBitmap&)> set;
        const char* lines;
    };
    const Case cases[] = {
        {"plain: top line first, dark pixels full", [](CEntBitmap&) {},
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; (0.00,0.50) d(1.00,0.00) p1.00 [0 0 255 0]; "},
        {"optimize trims white ends",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_OPTIMIZE; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255]; (2.00,0.50) d(1.00,0.00) p1.00 [255]; "},
        {"bidirectional reverses every other line, moved by its offset",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_BIDIR; b.m_dBiDirOffset = 0.1; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; (4.10,0.50) d(-1.00,0.00) p1.00 [0 255 0 0]; "},
        {"all offset moves every line",
         [](CEntBitmap& b) { b.m_dAllOffset = 0.2; },
         "(0.20,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; (0.20,0.50) d(1.00,0.00) p1.00 [0 0 255 0]; "},
        {"malposition shifts every other line half a pixel",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_LINEFEEDMALP; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; (0.50,0.50) d(1.00,0.00) p1.00 [0 0 255 0]; "},
        {"line increment 2 marks every second line",
         [](CEntBitmap& b) { b.m_bLineInc = 1; b.m_nLineInc = 2; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; "},
        {"line increment off ignores its value",
         [](CEntBitmap& b) { b.m_bLineInc = 0; b.m_nLineInc = 2; b.m_nScanFlags = CEntBitmap::BMP_OPTIMIZE; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255]; (2.00,0.50) d(1.00,0.00) p1.00 [255]; "},
        {"Y scan runs columns bottom up",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_YSCAN; },
         "(0.50,0.00) d(0.00,1.00) p1.00 [0 255]; (1.50,0.00) d(0.00,1.00) p1.00 [0 0]; "
         "(2.50,0.00) d(0.00,1.00) p1.00 [255 255]; (3.50,0.00) d(0.00,1.00) p1.00 [0 0]; "},
        {"optimize skips empty lines",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_YSCAN | CEntBitmap::BMP_OPTIMIZE; },
         "(0.50,1.00) d(0.00,1.00) p1.00 [255]; (2.50,0.00) d(0.00,1.00) p1.00 [255 255]; "},
        {"pixel power takes the table at the darkness",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_PIXELPOWER; b.m_greyTable[255] = 77; b.m_greyTable[0] = 5; },
         "(0.00,1.50) d(1.00,0.00) p1.00 [77 5 77 5]; (0.00,0.50) d(1.00,0.00) p1.00 [5 5 77 5]; "},
        {"low grey skip turns light pixels off",
         [](CEntBitmap& b) {
             b.m_nScanFlags = CEntBitmap::BMP_PIXELPOWER; b.m_greyTable[0] = 5;
             b.m_bSkipLowGrey = 1; b.m_nLowGrey = 10;
         },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0]; (0.00,0.50) d(1.00,0.00) p1.00 [0 0 255 0]; "},
        {"acceleration and deceleration add run-in and run-out; drill dots",
         [](CEntBitmap& b) {
             b.m_dAccDist = 0.5; b.m_dDecDist = 0.25; b.m_nScanFlags = CEntBitmap::BMP_DRILL; b.m_dDrillTime = 2.0;
             b.m_bLineInc = 1; b.m_nLineInc = 5;
         },
         "(0.00,1.50) d(1.00,0.00) p1.00 [255 0 255 0] run 0.50/0.25 dot 2.00; "},
        {"inverted picture marks the other pixels",
         [](CEntBitmap& b) { b.m_nScanFlags = CEntBitmap::BMP_INVERT | CEntBitmap::BMP_OPTIMIZE; },
         "(1.00,1.50) d(1.00,0.00) p1.00 [255 0 255]; (0.00,0.50) d(1.00,0.00) p1.00 [255 255 0 255]; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntBitmap b(bmp);
        c.set(b);
        b.FilterBitmap();
        std::vector<BmpPixelLine> lines;
        b.GetPixelLines(lines);
        EXPECT_EQ(Describe(lines), c.lines);
    }
}

TEST_F(EntBitmapTest, LinesTurnWithTheBitmap)
{
    CMatrix2d r;
    r.Rotate(0.0, 0.0, std::numbers::pi / 2);
    ASSERT_EQ(bmp.Transform(r), 1);
    std::vector<BmpPixelLine> lines;
    ASSERT_EQ(bmp.GetPixelLines(lines), 2);
    EXPECT_EQ(Describe(lines), "(-1.50,0.00) d(0.00,1.00) p1.00 [255 0 255 0]; "
                               "(-0.50,0.00) d(0.00,1.00) p1.00 [0 0 255 0]; ");
    // A wider bitmap has a longer pitch.
    CMatrix2d mx;
    mx.Scale(0.0, 0.0, 2.0, 1.0);
    CEntBitmap wide;
    ASSERT_EQ(wide.Create(Checker(), Pt2d(0, 0)), 1);
    ASSERT_EQ(wide.Transform(mx), 1);
    lines.clear();
    wide.GetPixelLines(lines);
    EXPECT_DOUBLE_EQ(lines[0].m_dPitch, 2.0);
}

TEST_F(EntBitmapTest, ProcessingRunsInTheAdjustOrder)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 60, 200));
    img.setPixel(1, 0, qRgb(250, 240, 230));
    const int all = CEntBitmap::BMP_MIRRORX | CEntBitmap::BMP_INVERT | CEntBitmap::BMP_GRAY | CEntBitmap::BMP_LIGHTEN;
    CDIB got(img);
    ASSERT_EQ(CEntBitmap::ProcessImage(got, all, 0.1, -0.3), 1);
    CDIB want(img);
    want.MirrorX();
    want.Invert();
    want.ToGreyScale();
    want.ToLighten(0.1, -0.3);
    ASSERT_EQ(got.GetBitCount(), 8);
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(got.GetPixelGrayLever(x, 0), want.GetPixelGrayLever(x, 0)) << x;
    // Lighten before invert would give another picture: the order shows.
    CDIB other(img);
    other.ToLighten(0.1, -0.3);
    other.Invert();
    other.ToGreyScale();
    other.MirrorX();
    EXPECT_NE(got.GetPixelGrayLever(0, 0), other.GetPixelGrayLever(0, 0));
    // Dither comes last and leaves two levels.
    CDIB dithered(img);
    CEntBitmap::ProcessImage(dithered, all | CEntBitmap::BMP_DITHER, 0.1, -0.3);
    for (int x = 0; x < 2; ++x)
        EXPECT_TRUE(dithered.GetPixelGrayLever(x, 0) % 255 == 0);
}

TEST_F(EntBitmapTest, FixedDpiResamplesToTheBoxAfterScaling)
{
    bmp.m_nFlags = CEntBitmap::BMPFIX_DPI;
    bmp.m_nDpiX = 254;   // ten pixels per millimetre
    bmp.m_nDpiY = 127;
    ASSERT_EQ(bmp.FilterBitmap(), 1);
    EXPECT_EQ(bmp.GetProcessedImage()->GetWidth(), 40);
    EXPECT_EQ(bmp.GetProcessedImage()->GetHeight(), 10);
    CMatrix2d half;
    half.Scale(0.0, 0.0, 0.5, 0.5);
    ASSERT_EQ(bmp.Transform(half), 1);
    EXPECT_EQ(bmp.GetProcessedImage()->GetWidth(), 20);
    EXPECT_EQ(bmp.GetProcessedImage()->GetHeight(), 5);
    // Without fixed DPI the source's pixels stay the grid whatever the size.
    CEntBitmap free;
    ASSERT_EQ(free.Create(Checker(), Pt2d(0, 0)), 1);
    ASSERT_EQ(free.Transform(half), 1);
    EXPECT_EQ(free.GetProcessedImage()->GetWidth(), 4);
}

// 200 x 100 mm at 2000 dpi would be 124 million pixels: the grid gets coarser instead, keeping
// its proportions.
TEST_F(EntBitmapTest, FixedDpiPastThePixelLimitMakesTheGridCoarser)
{
    bmp.m_nFlags = CEntBitmap::BMPFIX_DPI;
    bmp.m_nDpiX = bmp.m_nDpiY = CEntBitmap::MAX_DPI;
    CMatrix2d grow;
    grow.Scale(0.0, 0.0, 50.0, 50.0);
    ASSERT_EQ(bmp.Transform(grow), 1);
    ASSERT_EQ(bmp.FilterBitmap(), 1);
    const CDIB* img = bmp.GetProcessedImage();
    ASSERT_TRUE(img);
    EXPECT_LE(qint64(img->GetWidth()) * img->GetHeight(), CDIB::kMaxPixels);
    EXPECT_GT(qint64(img->GetWidth()) * img->GetHeight(), CDIB::kMaxPixels * 99 / 100);
    EXPECT_NEAR(double(img->GetWidth()) / img->GetHeight(), 2.0, 0.001);
}

TEST_F(EntBitmapTest, DynamicReloadKeepsFixedSizeAndDatum)
{
    const QString path = workDir.filePath("dyn.png");
    ASSERT_TRUE(Checker().save(path));
    CEntBitmap dyn;
    dyn.m_nFlags = CEntBitmap::BMPFIX_DYNAMIC;
    dyn.m_nDatum = 8;
    ASSERT_EQ(dyn.LoadImageFile(path, Pt2d(10, 10)), 1);
    EXPECT_EQ(dyn.GetFileName(), path);
    const Pt2d centre = dyn.GetDatumPoint(8);
    EXPECT_NEAR(centre.x, 12.0, 1e-9);

    QImage bigger = Checker().scaled(8, 4);
    bigger.setDotsPerMeterX(DPM_25_4);
    bigger.setDotsPerMeterY(DPM_25_4);
    ASSERT_TRUE(bigger.save(path));
    ASSERT_EQ(dyn.ReloadFile(), 1);
    EXPECT_NEAR(dyn.GetWidth(), 8.0, 1e-9);
    EXPECT_NEAR(dyn.GetDatumPoint(8).x, centre.x, 1e-9);
    EXPECT_NEAR(dyn.GetDatumPoint(8).y, centre.y, 1e-9);
    EXPECT_NEAR(dyn.GetBox().x1, 8.0, 1e-9);

    dyn.m_nFlags |= CEntBitmap::BMPFIX_WIDTH;
    dyn.m_dFixedWidth = 3.0;
    ASSERT_EQ(dyn.ReloadFile(), 1);
    EXPECT_NEAR(dyn.GetWidth(), 3.0, 1e-9);
    EXPECT_NEAR(dyn.GetHeight(), 4.0, 1e-9);
    EXPECT_NEAR(dyn.GetDatumPoint(8).x, centre.x, 1e-9);

    // A file that went away changes nothing.
    QFile::remove(path);
    EXPECT_EQ(dyn.ReloadFile(), 0);
    EXPECT_NEAR(dyn.GetWidth(), 3.0, 1e-9);
    EXPECT_EQ(dyn.GetProcessedImage()->GetWidth(), 8);
}

TEST_F(EntBitmapTest, HitAndBandFollowTheTurnedOutline)
{
    CMatrix2d r;
    r.Rotate(0.0, 0.0, std::numbers::pi / 4);
    ASSERT_EQ(bmp.Transform(r), 1);
    bmp.UpdateBox();
    CPickParam in(0.01);
    EXPECT_EQ(bmp.HitTest(Pt2d(1.0, 1.5), in), 1);
    // Inside the box, outside the turned picture.
    CPickParam out(0.01);
    EXPECT_EQ(bmp.HitTest(Pt2d(2.5, 0.2), out), 0);
    EXPECT_TRUE(bmp.IntersectWithBox(Box2d(0.5, 1.0, 0.6, 1.1)));
    EXPECT_FALSE(bmp.IntersectWithBox(Box2d(2.4, 0.1, 2.6, 0.3)));
}

TEST_F(EntBitmapTest, DamagedRecordsAreRefused)
{
    CRecordWriter w;
    ASSERT_EQ(bmp.Write(w), 1);
    const QByteArray good = w.GetData();
    {
        CRecordReader r(good);
        int result = -1;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &result));
        ASSERT_TRUE(back);
        const CDIB* img = static_cast<CEntBitmap*>(back.get())->GetProcessedImage();
        ASSERT_TRUE(img);
        EXPECT_EQ(img->GetImage(), bmp.GetProcessedImage()->GetImage());
    }
    // Every cut of the record fails cleanly.
    for (int n = 8; n < good.size(); n += 7) {
        CRecordReader r(good.constData(), n);
        int result = -1;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &result));
        EXPECT_FALSE(back) << n;
    }
}

// A document written by the program with one value unusual: a picture that declares 12000 x
// 12000 pixels in 140 KB. It is refused from its header, also with Qt's allocation limit lifted.
TEST_F(EntBitmapTest, ARecordWhosePictureIsABombIsRefused)
{
    CRecordWriter w;
    ASSERT_EQ(bmp.Write(w), 1);
    const QByteArray good = w.GetData();
    const qsizetype at = good.indexOf("\x89PNG");
    ASSERT_GT(at, 0);
    ASSERT_EQ(WithPicture(good, good.mid(at)), good);

    const NoAllocationLimit unlimited;
    struct Case
    {
        const char* name;
        QByteArray png;
        int width;   // 0: refused
    };
    const Case cases[] = {
        {"bomb", ZeroPng(12000, 12000), 0},
        {"within the limits", ZeroPng(300, 200), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray record = WithPicture(good, c.png);
        CRecordReader r(record);
        int result = -1;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &result));
        EXPECT_EQ(bool(back), c.width > 0);
        EXPECT_EQ(result, c.width > 0 ? READENT_OK : READENT_DAMAGED);
        if (back) {
            const CDIB* img = static_cast<CEntBitmap*>(back.get())->GetProcessedImage();
            ASSERT_TRUE(img);
            EXPECT_EQ(img->GetWidth(), c.width);
        }
    }
}

TEST_F(EntBitmapTest, DrawnUnderItsPlacementTopRowUp)
{
    CDrawDC dc;
    dc.SetWndSize(200, 200);
    dc.SetCurBuffer(2);
    dc.ClearBuffer(2, qRgb(128, 128, 128));
    dc.SetScale(0.05);                 // 20 pixels per millimetre
    dc.SetCenter(Pt2d(2, 1));
    auto at = [&dc](double x, double y) {
        const QPointF p = dc.LPtoDP(Pt2d(x, y));
        return qGray(dc.GetBuffer(2)->pixel(int(p.x()), int(p.y())));
    };
    {
        CEntityDrawScope walk(&dc);
        ASSERT_EQ(bmp.Draw(&dc), 1);
    }
    EXPECT_EQ(at(0.5, 1.5), 0);       // top row: black, white, black, white
    EXPECT_EQ(at(1.5, 1.5), 255);
    EXPECT_EQ(at(2.5, 0.5), 0);       // bottom row: only the third is black
    EXPECT_EQ(at(0.5, 0.5), 255);
    EXPECT_EQ(at(4.5, 0.5), 128);     // outside: untouched

    // Turned a quarter about the origin, the top row runs up the left side of the Y axis.
    CMatrix2d r;
    r.Rotate(0.0, 0.0, std::numbers::pi / 2);
    ASSERT_EQ(bmp.Transform(r), 1);
    dc.ClearBuffer(2, qRgb(128, 128, 128));
    dc.SetCenter(Pt2d(-1, 2));
    {
        CEntityDrawScope walk(&dc);
        bmp.Draw(&dc);
    }
    EXPECT_EQ(at(-1.5, 0.5), 0);
    EXPECT_EQ(at(-1.5, 1.5), 255);
    EXPECT_EQ(at(-0.5, 2.5), 0);
}

// The import filter's formats all load (TGA and TIFF come from the image-format plug-ins).
TEST_F(EntBitmapTest, FilterFormatsLoad)
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    for (const char* suffix : {"bmp", "jpg", "png", "tif", "tiff", "gif"}) {
        SCOPED_TRACE(suffix);
        const QString path = workDir.filePath(QStringLiteral("pic.") + suffix);
        if (!img.save(path))
            continue;   // a format Qt reads but does not write
        CEntBitmap b;
        EXPECT_EQ(b.LoadImageFile(path, Pt2d(0, 0)), 1);
        EXPECT_EQ(b.GetSourceImage().GetWidth(), 3);
    }
    // An uncompressed TGA (version 2: with its footer), top row first, written by hand.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = 3;
    tga[14] = 2;
    tga[16] = 24;
    tga[17] = 0x20;
    for (int i = 0; i < 6; ++i)
        tga.append("\x1e\x14\x0a", 3);
    tga.append(QByteArray(8, '\0'));
    tga.append("TRUEVISION-XFILE.", 17);
    tga.append('\0');
    QFile f(workDir.filePath("pic.tga"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tga);
    f.close();
    CEntBitmap b;
    ASSERT_EQ(b.LoadImageFile(workDir.filePath("pic.tga"), Pt2d(0, 0)), 1);
    EXPECT_EQ(b.GetSourceImage().GetPixel(2, 1), qRgb(10, 20, 30));
}
