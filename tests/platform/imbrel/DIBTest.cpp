#include "platform/imbrel/DIB.h"

#include "tests/support/PictureBombs.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// 3 x 2, no symmetry, so every mirror and transposition shows.
QImage Colours()
{
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb pixels[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, qRgb(10, 20, 30)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    return image;
}

// 3 x 2 grey levels 0, 100, 200 / 50, 150, 255.
QImage Greys()
{
    QImage image(3, 2, QImage::Format_Grayscale8);
    const uchar levels[2][3] = {{0, 100, 200}, {50, 150, 255}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.scanLine(y), levels[y], 3);
    return image;
}

std::vector<QRgb> PixelsOf(const CDIB& dib)
{
    std::vector<QRgb> pixels;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            pixels.push_back(dib.GetPixel(x, y));
    return pixels;
}

std::vector<QRgb> PixelsOf(const QImage& image)
{
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) | 0xff000000u);
    return pixels;
}

class DIBTest : public TolvexTest
{
};

TEST_F(DIBTest, LoadsFilesWrittenByQtIntoTheTwoLayouts)
{
    QImage palette(3, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(200, 200, 200)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            palette.setPixel(x, y, uint((x + y) % 3));
    QImage mono(3, 2, QImage::Format_Mono);
    mono.setColorTable({kBlack, kWhite});
    mono.fill(0);
    mono.setPixel(1, 0, 1);

    const struct
    {
        const char* file;
        QImage image;
        int bitCount;
    } cases[] = {
        {"colours.png", Colours(), 32},
        {"colours.bmp", Colours(), 32},
        {"greys.png", Greys(), 8},
        {"greys.bmp", Greys(), 8},
        {"palette.bmp", palette, 8},
        {"mono.png", mono, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const QString path = workDir.filePath(c.file);
        ASSERT_TRUE(c.image.save(path));
        CDIB dib;
        ASSERT_EQ(1, dib.LoadImageFile(path));
        EXPECT_TRUE(dib.IsValid());
        EXPECT_EQ(3, dib.GetWidth());
        EXPECT_EQ(2, dib.GetHeight());
        EXPECT_EQ(c.bitCount, dib.GetBitCount());
        EXPECT_EQ(PixelsOf(c.image), PixelsOf(dib));
    }
}

TEST_F(DIBTest, LoadsJpeg)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    const QString path = workDir.filePath("photo.jpg");
    ASSERT_TRUE(image.save(path, "JPG", 95));
    CDIB dib;
    ASSERT_EQ(1, dib.LoadImageFile(path));
    EXPECT_EQ(16, dib.GetWidth());
    EXPECT_EQ(8, dib.GetHeight());
    EXPECT_NEAR(120, qGreen(dib.GetPixel(5, 5)), 4);
}

TEST_F(DIBTest, TransparencyIsFlattenedOntoWhite)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));
    const QString path = workDir.filePath("alpha.png");
    ASSERT_TRUE(image.save(path));

    CDIB dib;
    ASSERT_EQ(1, dib.LoadImageFile(path));
    EXPECT_EQ(32, dib.GetBitCount());
    EXPECT_EQ(kWhite, dib.GetPixel(0, 0));
    EXPECT_EQ(kRed, dib.GetPixel(1, 0));
    EXPECT_NEAR(127, qRed(dib.GetPixel(2, 0)), 1);
}

TEST_F(DIBTest, UnreadableFilesFailAndLeaveTheBitmapEmpty)
{
    ASSERT_TRUE(Colours().save(workDir.filePath("good.png")));
    QByteArray png;
    {
        QFile f(workDir.filePath("good.png"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        png = f.readAll();
    }
    // A BMP whose header claims 40000 pixels across.
    ASSERT_TRUE(QImage(1, 1, QImage::Format_RGB32).save(workDir.filePath("one.bmp")));
    QByteArray wide;
    {
        QFile f(workDir.filePath("one.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        wide = f.readAll();
    }
    const qint32 width = 40000;
    std::memcpy(wide.data() + 18, &width, 4);

    ASSERT_TRUE(workDir.writeFile("empty.png", QByteArray()));
    ASSERT_TRUE(workDir.writeFile("garbage.png", QByteArray(300, '\x5a')));
    ASSERT_TRUE(workDir.writeFile("garbage.bmp", QByteArray("BM") + QByteArray(100, '\xff')));
    ASSERT_TRUE(workDir.writeFile("header-only.png", png.left(40)));
    ASSERT_TRUE(workDir.writeFile("wide.bmp", wide));

    for (const char* file : {"missing.png", "empty.png", "garbage.png", "garbage.bmp", "header-only.png",
                             "wide.bmp", ""})
    {
        SCOPED_TRACE(file);
        CDIB dib(Colours());
        ASSERT_TRUE(dib.IsValid());
        EXPECT_EQ(0, dib.LoadImageFile(*file ? workDir.filePath(file) : QString()));
        EXPECT_FALSE(dib.IsValid());
        EXPECT_EQ(0, dib.GetWidth());
        EXPECT_EQ(0, dib.GetHeight());
        EXPECT_EQ(0, dib.GetBitCount());
        EXPECT_EQ(nullptr, dib.GetBits());
    }
}

// Small files that declare pictures of hundreds of megabytes are refused from their headers,
// also when the process (or QT_IMAGEIO_MAXALLOC) had lifted Qt's allocation limit; pictures
// within the limits load.
TEST_F(DIBTest, PictureBombsAreRefusedBeforeTheyAreDecoded)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        int result;
    };
    const Case cases[] = {
        {"bomb.png", ZeroPng(12000, 12000), CDIB::READ_TOOLARGE},
        {"bomb.tif", ZeroTiff(12000, 12000), CDIB::READ_TOOLARGE},
        {"wide.png", ZeroPng(CDIB::kMaxSide + 1, 2), CDIB::READ_TOOLARGE},
        {"fits.png", ZeroPng(3000, 2000), CDIB::READ_OK},
        {"fits.tif", ZeroTiff(3000, 2000), CDIB::READ_OK},
    };
    {
        const NoAllocationLimit unlimited;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(workDir.writeFile(c.name, c.data));
            CDIB dib(Colours());
            int result = -1;
            EXPECT_EQ(dib.LoadImageFile(workDir.filePath(c.name), &result), c.result == CDIB::READ_OK ? 1 : 0);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(dib.IsValid(), c.result == CDIB::READ_OK);
            if (c.result == CDIB::READ_OK) {
                EXPECT_EQ(dib.GetWidth(), 3000);
                EXPECT_EQ(dib.GetBitCount(), 8);
                EXPECT_EQ(dib.GetPixel(2999, 1999), kBlack);
            }
        }
        EXPECT_EQ(QImageReader::allocationLimit(), 0) << "the process's own setting is left as it was";
    }

    // A FIFO is never opened: that would wait for a writer.
    const QString fifo = workDir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CDIB dib;
    int result = -1;
    EXPECT_EQ(dib.LoadImageFile(fifo, &result), 0);
    EXPECT_EQ(result, CDIB::READ_FAILED);
}

TEST_F(DIBTest, CreateAcceptsEightAndThirtyTwoBitsUpToTheLimit)
{
    const struct
    {
        int width, height, bitCount;
        int ok;
        int bytesPerLine;
    } cases[] = {
        {1, 1, 8, 1, 4},
        {5, 3, 8, 1, 8},
        {5, 3, 32, 1, 20},
        {CDIB::kMaxSide, 1, 8, 1, CDIB::kMaxSide},
        {1, CDIB::kMaxSide, 32, 1, 4},
        {0, 5, 8, 0, 0},
        {5, 0, 8, 0, 0},
        {-5, 5, 32, 0, 0},
        {CDIB::kMaxSide + 1, 1, 8, 0, 0},
        {1, CDIB::kMaxSide + 1, 32, 0, 0},
        {8192, 8193, 8, 0, 0},   // past the pixels
        {4, 4, 24, 0, 0},
        {4, 4, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bitCount);
        CDIB dib(Colours());
        EXPECT_EQ(c.ok, dib.Create(c.width, c.height, c.bitCount, nullptr));
        EXPECT_EQ(bool(c.ok), dib.IsValid());
        EXPECT_EQ(c.ok ? c.bitCount : 0, dib.GetBitCount());
        EXPECT_EQ(c.bytesPerLine, dib.GetBytesPerLine());
        if (c.ok)
        {
            EXPECT_EQ(c.width, dib.GetWidth());
            EXPECT_EQ(c.height, dib.GetHeight());
            EXPECT_EQ(kBlack, dib.GetPixel(c.width - 1, c.height - 1));
        }
    }
}

// Callers fill 8-bit pictures byte by byte: pixel (x, y) is byte y * bytes per line + x, top row
// first, and the bytes are grey levels.
TEST_F(DIBTest, EightBitBitsAreTopDownGreyLevelsAndSurviveABmpFile)
{
    const uchar rows[2][4] = {{0, 100, 200, 0}, {50, 150, 255, 0}};
    CDIB dib;
    ASSERT_EQ(1, dib.Create(3, 2, 8, &rows[0][0]));
    EXPECT_EQ(200, dib.GetPixelGrayLever(2, 0));
    EXPECT_EQ(50, dib.GetPixelGrayLever(0, 1));

    uchar* bits = dib.GetBits();
    bits[1 * dib.GetBytesPerLine() + 1] = 77;
    EXPECT_EQ(77, dib.GetPixelGrayLever(1, 1));
    EXPECT_EQ(qRgb(77, 77, 77), dib.GetPixel(1, 1));

    const QString path = workDir.filePath("strip.bmp");
    ASSERT_EQ(1, dib.SaveBMP(path));
    const QByteArray file = workDir.readFile("strip.bmp");
    ASSERT_GT(file.size(), 30);
    EXPECT_EQ("BM", file.left(2));
    EXPECT_EQ(8, file[28]);   // bits per pixel in the info header

    CDIB back;
    ASSERT_EQ(1, back.LoadImageFile(path));
    EXPECT_EQ(8, back.GetBitCount());
    EXPECT_EQ(PixelsOf(dib), PixelsOf(back));

    EXPECT_EQ(0, CDIB().SaveBMP(workDir.filePath("nothing.bmp")));
    EXPECT_EQ(0, dib.SaveBMP(workDir.filePath("no-such-folder/strip.bmp")));
}

TEST_F(DIBTest, PixelsAreSetAndReadInsideTheBitmapOnly)
{
    for (int bitCount : {8, 32})
    {
        SCOPED_TRACE(bitCount);
        CDIB dib;
        ASSERT_EQ(1, dib.Create(4, 3, bitCount));
        const QRgb colour = qRgb(200, 100, 50);
        const int grey = CDIB::GreyLevel(colour);
        ASSERT_EQ(1, dib.SetPixel(3, 2, colour));
        EXPECT_EQ(bitCount == 8 ? qRgb(grey, grey, grey) : colour, dib.GetPixel(3, 2));
        EXPECT_EQ(grey, dib.GetPixelGrayLever(3, 2));
        EXPECT_EQ(kBlack, dib.GetPixel(2, 2));

        for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(4, 0), QPoint(0, 3)})
        {
            EXPECT_EQ(0, dib.SetPixel(p.x(), p.y(), colour));
            EXPECT_EQ(0u, dib.GetPixel(p.x(), p.y()));
            EXPECT_EQ(-1, dib.GetPixelGrayLever(p.x(), p.y()));
        }
    }
    CDIB empty;
    EXPECT_EQ(0, empty.SetPixel(0, 0, kRed));
    EXPECT_EQ(-1, empty.GetPixelGrayLever(0, 0));
}

TEST_F(DIBTest, GreyLevelsAreItuR601Luma)
{
    const struct
    {
        QRgb colour;
        int grey;
    } cases[] = {
        {kBlack, 0},  {kWhite, 255}, {kRed, 76}, {kGreen, 150}, {kBlue, 29},
        {qRgb(255, 255, 0), 226}, {qRgb(128, 128, 128), 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        CDIB dib;
        ASSERT_EQ(1, dib.Create(1, 1, 32));
        ASSERT_EQ(1, dib.SetPixel(0, 0, c.colour));
        EXPECT_EQ(c.grey, dib.GetPixelGrayLever(0, 0));
        ASSERT_EQ(1, dib.ToGreyScale());
        EXPECT_EQ(8, dib.GetBitCount());
        EXPECT_EQ(c.grey, dib.GetPixelGrayLever(0, 0));
        EXPECT_EQ(qRgb(c.grey, c.grey, c.grey), dib.GetPixel(0, 0));
    }
    EXPECT_EQ(0, CDIB().ToGreyScale());
}

TEST_F(DIBTest, MirrorAndInvertMoveAndComplementPixelsAndUndoThemselves)
{
    for (const QImage& image : {Colours(), Greys()})
    {
        SCOPED_TRACE(image.depth());
        CDIB dib(image);
        const std::vector<QRgb> original = PixelsOf(dib);
        const QRgb topLeft = dib.GetPixel(0, 0);

        ASSERT_EQ(1, dib.MirrorX());
        EXPECT_EQ(topLeft, dib.GetPixel(2, 0));
        ASSERT_EQ(1, dib.MirrorX());
        EXPECT_EQ(original, PixelsOf(dib));

        ASSERT_EQ(1, dib.MirrorY());
        EXPECT_EQ(topLeft, dib.GetPixel(0, 1));
        ASSERT_EQ(1, dib.MirrorY());
        EXPECT_EQ(original, PixelsOf(dib));

        // A copy keeps its pixels when the original changes.
        const CDIB copy = dib;
        ASSERT_EQ(1, dib.Invert());
        EXPECT_EQ(qRgb(255 - qRed(topLeft), 255 - qGreen(topLeft), 255 - qBlue(topLeft)), dib.GetPixel(0, 0));
        EXPECT_EQ(original, PixelsOf(copy));
        ASSERT_EQ(1, dib.Invert());
        EXPECT_EQ(original, PixelsOf(dib));
        EXPECT_EQ(image.depth(), dib.GetBitCount());
    }
    CDIB empty;
    EXPECT_EQ(0, empty.MirrorX());
    EXPECT_EQ(0, empty.MirrorY());
    EXPECT_EQ(0, empty.Invert());
}

TEST_F(DIBTest, ColorTransformOnGreyKeepsTheResultsGreyLevel)
{
    CDIB dib(Greys());
    ASSERT_EQ(1, dib.ColorTransform([](QRgb c) { return qRgb(qRed(c), 0, 0); }));
    EXPECT_EQ(8, dib.GetBitCount());
    EXPECT_EQ(CDIB::GreyLevel(qRgb(200, 0, 0)), dib.GetPixelGrayLever(2, 0));
    EXPECT_EQ(0, dib.ColorTransform(nullptr));
}

TEST_F(DIBTest, DrawStretchesIntoTheTargetAndLeavesTheRestAlone)
{
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, kRed);
    two.setPixel(1, 0, kBlue);
    const CDIB dib(two);
    ASSERT_EQ(two, dib.GetImage());

    QImage canvas(100, 50, QImage::Format_RGB32);
    canvas.fill(kWhite);
    {
        QPainter painter(&canvas);
        ASSERT_EQ(1, dib.DrawDIB(&painter, QRect(10, 10, 40, 20)));
        EXPECT_EQ(0, CDIB().DrawDIB(&painter, QRect(60, 10, 10, 10)));
        EXPECT_EQ(0, dib.DrawDIB(&painter, QRect(60, 10, 0, 10)));
    }
    EXPECT_EQ(kRed, canvas.pixel(12, 20));
    EXPECT_EQ(kBlue, canvas.pixel(47, 29));
    EXPECT_EQ(kWhite, canvas.pixel(9, 20));
    EXPECT_EQ(kWhite, canvas.pixel(50, 20));
    EXPECT_EQ(kWhite, canvas.pixel(30, 30));
    EXPECT_EQ(kWhite, canvas.pixel(65, 15));

    EXPECT_EQ(0, dib.DrawDIB(nullptr, QRect(0, 0, 10, 10)));
}

} // namespace

namespace {

QImage GreyImage(int w, int h, int level)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(level);
    return image;
}

} // namespace

TEST(DIBAdjust, LightenFollowsItsFormulaOnEveryChannel)
{
    struct Case { const char* name; int in; double bright, contrast; int out; };
    const Case cases[] = {
        {"nothing", 100, 0.0, 0.0, 100},
        {"brighter", 100, 0.5, 0.0, 228},
        {"darker", 100, -1.0, 0.0, 0},
        {"contrast -1 is mid-grey", 30, 0.0, -1.0, 128},
        {"contrast stretches", 200, 0.0, 0.5, 255},
        {"contrast stretches down", 100, 0.0, 0.5, 61},
        {"contrast above 1 is limited to 0.98", 129, 0.0, 5.0, 223},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB grey(GreyImage(2, 2, c.in));
        ASSERT_EQ(grey.ToLighten(c.bright, c.contrast), 1);
        EXPECT_EQ(grey.GetPixelGrayLever(1, 1), c.out);
        CDIB colour(QImage(1, 1, QImage::Format_RGB32));
        colour.SetPixel(0, 0, qRgb(c.in, c.in, c.in));
        ASSERT_EQ(colour.ToLighten(c.bright, c.contrast), 1);
        EXPECT_EQ(qRed(colour.GetPixel(0, 0)), c.out);
        EXPECT_EQ(qBlue(colour.GetPixel(0, 0)), c.out);
    }
    CDIB empty;
    EXPECT_EQ(empty.ToLighten(0.1, 0.1), 0);
}

TEST(DIBAdjust, DitherKeepsTheMeanInTwoLevels)
{
    for (int level : {0, 64, 128, 200, 255}) {
        SCOPED_TRACE(level);
        CDIB dib(GreyImage(64, 64, level));
        ASSERT_EQ(dib.JarvisDither(), 1);
        ASSERT_EQ(dib.GetBitCount(), 8);
        int white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int g = dib.GetPixelGrayLever(x, y);
                ASSERT_TRUE(g == 0 || g == 255);
                white += g == 255;
            }
        EXPECT_NEAR(white / 4096.0, level / 255.0, 0.02);
    }
    // A colour picture is dithered on its grey levels.
    CDIB colour(Colours());
    ASSERT_EQ(colour.JarvisDither(), 1);
    EXPECT_EQ(colour.GetBitCount(), 8);
}

TEST(DIBAdjust, ResampleKeepsTheLayout)
{
    CDIB grey(GreyImage(4, 2, 50));
    ASSERT_EQ(grey.Resample(8, 3), 1);
    EXPECT_EQ(grey.GetWidth(), 8);
    EXPECT_EQ(grey.GetHeight(), 3);
    EXPECT_EQ(grey.GetBitCount(), 8);
    EXPECT_EQ(grey.GetPixelGrayLever(7, 2), 50);
    EXPECT_EQ(grey.Resample(0, 3), 0);
    EXPECT_EQ(grey.GetWidth(), 8);
}
