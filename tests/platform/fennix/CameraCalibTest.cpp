#include "platform/fennix/camera/CalibMap.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/camera/DenseMatrix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct Grid
{
    QString flag = "True";
    int width = 200, height = 160;
    int rows = 5, cols = 5;
    int horDist = 40, verDist = 30;
    double centerX = 0, centerY = 0, spacingX = 10, spacingY = 10;
    // Measured image point of node (column c, row r).
    std::function<Pt2d(int c, int r)> node = [](int c, int r) { return Pt2d(20 + 40 * c, 20 + 30 * r); };
};

class CameraCalibTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString Write(const Grid& g)
    {
        QString text = "[CALIBRATION]\n";
        text += "bIsCalibrate=" + g.flag + "\n";
        text += QString("ImageWidth=%1\nImageHeight=%2\nrow=%3\ncol=%4\nHorDist=%5\nVerDist=%6\n")
                    .arg(g.width).arg(g.height).arg(g.rows).arg(g.cols).arg(g.horDist).arg(g.verDist);
        text += QString("CENTERX=%1\nCENTERY=%2\nSPACINGX=%3\nSPACINGY=%4\n")
                    .arg(g.centerX).arg(g.centerY).arg(g.spacingX).arg(g.spacingY);
        for (int c = 0; c < g.cols; ++c)
            for (int r = 0; r < g.rows; ++r) {
                const Pt2d p = g.node(c, r);
                text += QString("R%1_C%2_X=%3\nR%1_C%2_Y=%4\n").arg(c).arg(r)
                            .arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17);
            }
        const QString path = dir.filePath("cal.cal");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return path;
    }

    // A frame whose pixel is fn(x, y), rows padded to 32 bits.
    static std::vector<unsigned char> Frame(int w, int h, int bits, const std::function<int(int, int, int)>& fn)
    {
        const int stride = (w * bits + 31) / 32 * 4;
        std::vector<unsigned char> f(size_t(stride) * h, 0x77);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < bits / 8; ++ch)
                    f[size_t(y) * stride + x * (bits / 8) + ch] = (unsigned char)fn(x, y, ch);
        return f;
    }
};

void ExpectNear(const Pt2d& a, const Pt2d& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

TEST_F(CameraCalibTest, OnlyTrueAndOneCalibrate)
{
    struct Case { const char* flag; int calibrated; };
    for (const Case c : {Case{"True", 1}, Case{"1", 1}, Case{"true", 0}, Case{"TRUE", 0},
                         Case{"yes", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.flag);
        Grid g;
        g.flag = c.flag;
        CCameraCalib calib;
        EXPECT_EQ(calib.ReadCalibFile(Write(g)), 1);
        EXPECT_EQ(calib.IsCalibrated(), c.calibrated);
        EXPECT_EQ(calib.HasMap(), c.calibrated == 1);
    }
    CCameraCalib missing;
    EXPECT_EQ(missing.ReadCalibFile(dir.filePath("none.cal")), 0);
}

TEST_F(CameraCalibTest, RowOrColOutsideTwoToNinetyNineFailsWithoutModel)
{
    for (int n : {1, 100}) {
        Grid g;
        g.rows = n;
        CCameraCalib calib;
        EXPECT_EQ(calib.ReadCalibFile(Write(g)), 0);
        EXPECT_EQ(calib.IsCalibrated(), 1);
        EXPECT_FALSE(calib.HasMap());
        Pt2d c1(7, 7), c2(8, 8);
        calib.GetFieldCorners(c1, c2);
        EXPECT_EQ(c1, Pt2d(7, 7)) << "no model writes no corners";
    }
}

TEST_F(CameraCalibTest, ValuesBeyondThePictureOrTheWorkAreaAreRefusedWithoutModel)
{
    // Node (column c, row r) moved to p, the others on the grid.
    auto moved = [](int mc, int mr, Pt2d p) {
        return [mc, mr, p](int c, int r) { return c == mc && r == mr ? p : Pt2d(20 + 40 * c, 20 + 30 * r); };
    };
    struct Case
    {
        const char* name;
        std::function<void(Grid&)> spoil;
        const char* key;
    };
    const Case cases[] = {
        {"node at 1e300", [&](Grid& g) { g.node = moved(2, 1, Pt2d(1e300, 50)); }, "R2_C1_X"},
        {"node left of the picture", [&](Grid& g) { g.node = moved(0, 0, Pt2d(-5, 20)); }, "R0_C0_X"},
        {"node below the picture", [&](Grid& g) { g.node = moved(4, 4, Pt2d(180, 161)); }, "R4_C4_Y"},
        {"grid distance INT_MAX", [](Grid& g) { g.horDist = INT_MAX; }, "HorDist"},
        {"grid distance beyond the picture", [](Grid& g) { g.verDist = 161; }, "VerDist"},
        {"negative grid distance", [](Grid& g) { g.horDist = -40; }, "HorDist"},
        {"no spacing", [](Grid& g) { g.spacingX = 0; }, "SPACINGX"},
        {"centre at 1e300", [](Grid& g) { g.centerY = 1e300; }, "CENTERY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        c.spoil(g);
        CCameraCalib calib;
        EXPECT_EQ(calib.ReadCalibFile(Write(g)), 0);
        EXPECT_EQ(calib.IsCalibrated(), 0);
        EXPECT_FALSE(calib.HasMap());
        EXPECT_TRUE(calib.GetError().startsWith(dir.filePath("cal.cal"))) << calib.GetError().toStdString();
        EXPECT_TRUE(calib.GetError().contains(QString(" of %1 ").arg(c.key))) << calib.GetError().toStdString();
    }
    // The picture's own corners are still inside it.
    Grid edge;
    edge.node = [](int c, int r) { return Pt2d(c == 4 ? 200 : 40 * c, r == 4 ? 160 : 30 * r); };
    CCameraCalib calib;
    EXPECT_EQ(calib.ReadCalibFile(Write(edge)), 1);
}

// The measured grid equals the ideal one: every cell is a parallelogram (no X*Y term), which the
// quadratic of the inverse cannot solve; the linear solution must.
TEST_F(CameraCalibTest, IdentityGridKeepsInteriorAndWhitensBorders)
{
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        Grid g;
        g.width = 202;   // 8-bit rows padded to 204 bytes
        CCameraCalib calib;
        ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
        ExpectNear(calib.GetMap()->ImageToGrid(60, 50), Pt2d(60, 50));
        EXPECT_EQ(calib.WndLeft(), 20);
        EXPECT_EQ(calib.WndTop(), 20);
        EXPECT_EQ(calib.WndRight(), 180);
        EXPECT_EQ(calib.WndBottom(), 140);
        auto value = [](int x, int y, int ch) { return (x * 3 + y * 7 + ch * 50) & 0xff; };
        std::vector<unsigned char> f = Frame(g.width, g.height, bits, value);
        calib.RectifyFrame(g.width, g.height, bits, f.data());
        const int stride = (g.width * bits + 31) / 32 * 4;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                for (int ch = 0; ch < bits / 8; ++ch) {
                    const bool in = x > 20 && x < 180 && y > 20 && y < 140;
                    const int got = f[size_t(y) * stride + x * (bits / 8) + ch];
                    ASSERT_EQ(got, in ? value(x, y, ch) : 255) << x << "," << y << " ch " << ch;
                }
        EXPECT_EQ(f[stride - 1], 0x77) << "row padding untouched";
    }
}

TEST_F(CameraCalibTest, PureScaleSamplesTruncatingBilinear)
{
    // Ideal spacing 40 x 30, measured 20 x 15: x = 50.2 + X / 2, y = 40.2 + Y / 2 (the
    // fractions keep the truncated mean of the nodes clear of rounding).
    Grid g;
    g.node = [](int c, int r) { return Pt2d(60.2 + 20 * c, 50.2 + 15 * r); };
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    std::vector<unsigned char> fx = Frame(g.width, g.height, 8, [](int x, int, int) { return x; });
    std::vector<unsigned char> fy = Frame(g.width, g.height, 8, [](int, int y, int) { return y; });
    calib.RectifyFrame(g.width, g.height, 8, fx.data());
    calib.RectifyFrame(g.width, g.height, 8, fy.data());
    const int stride = 200;
    for (int Y = 21; Y < 140; ++Y)
        for (int X = 21; X < 180; ++X) {
            ASSERT_EQ(fx[size_t(Y) * stride + X], int(50.2 + X / 2.0)) << X << "," << Y;
            ASSERT_EQ(fy[size_t(Y) * stride + X], int(40.2 + Y / 2.0)) << X << "," << Y;
        }
}

TEST_F(CameraCalibTest, BarrelDistortionMapsEveryNodeBackOntoTheIdealGrid)
{
    Grid g;
    g.width = 240;
    g.height = 200;
    g.cols = 7;
    g.rows = 5;
    g.horDist = 30;
    g.verDist = 35;
    // Radial distortion about the image centre; measured points are not whole pixels.
    g.node = [](int c, int r) {
        const double x = 30 + 30 * c - 120, y = 30 + 35 * r - 100;
        const double k = 1 - 4e-6 * (x * x + y * y);
        return Pt2d(120 + x * k, 100 + y * k);
    };
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    // Mean of the nodes is the centre node (symmetric grid): ideal origin 120 - 3 x 30, 100 - 2 x 35.
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            SCOPED_TRACE(QString("node %1 %2").arg(c).arg(r).toStdString());
            const Pt2d m = g.node(c, r);
            ExpectNear(calib.GetMap()->ImageToGrid(m.x, m.y), Pt2d(30 + 30 * c, 30 + 35 * r), 1e-6);
        }
    std::vector<unsigned char> f = Frame(g.width, g.height, 8, [](int x, int, int) { return x; });
    calib.RectifyFrame(g.width, g.height, 8, f.data());
    const Pt2d inner = g.node(2, 1);
    EXPECT_EQ(f[size_t(30 + 35) * 240 + 90], int(inner.x)) << "node (2, 1) samples its measured x";
}

TEST_F(CameraCalibTest, OddColCentresTheMeanEvenColPutsItOnColumnHalfMinusOne)
{
    struct Case { const char* name; int cols, rows; Pt2d firstIdeal; };
    // Measured nodes at 20 + 40c, 20 + 30r. Even 4 x 4: mean (80, 65) on ideal column 1, row 1.
    for (const Case c : {Case{"odd 5x5", 5, 5, Pt2d(20, 20)}, Case{"even 4x4", 4, 4, Pt2d(40, 35)}}) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.cols = c.cols;
        g.rows = c.rows;
        CCameraCalib calib;
        ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
        ExpectNear(calib.GetMap()->ImageToGrid(20, 20), c.firstIdeal);
    }
}

TEST_F(CameraCalibTest, NegativeIdealOriginFallsBackToTheFirstNode)
{
    Grid g;
    g.horDist = 50;   // mean x 82 - 2 x 50 < 0
    g.node = [](int c, int r) { return Pt2d(2.7 + 40 * c, 3.2 + 30 * r); };
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    ExpectNear(calib.GetMap()->ImageToGrid(2.7 + 40, 3.2 + 30), Pt2d(2 + 50, 3 + 30));
}

TEST_F(CameraCalibTest, SingularCellFailsAndResets)
{
    Grid g;
    g.horDist = 0;   // every column on the same ideal x
    CCameraCalib calib;
    EXPECT_EQ(calib.ReadCalibFile(Write(g)), 0);
    EXPECT_EQ(calib.IsCalibrated(), 0);
    EXPECT_FALSE(calib.HasMap());
    EXPECT_EQ(calib.GetRows(), 0);
}

TEST_F(CameraCalibTest, PointOutsideEveryCellIsSolvedWithTheFirstCell)
{
    Grid g;
    g.width = 400;
    g.height = 300;
    g.horDist = 10;
    g.verDist = 10;
    // Last column 10 pixels further out, so the last cells fit differently from cell (0, 0).
    g.node = [](int c, int r) { return Pt2d(100 + 20 * c + (c == 4 ? 10 : 0), 100 + 20 * r); };
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    // Cell (0, 0): x = 2X - 144, y = 2Y - 140. x = 399.5 lies past every cell's box (max 399).
    ExpectNear(calib.GetMap()->ImageToGrid(399.5, 150), Pt2d(271.75, 145));
}

TEST_F(CameraCalibTest, RowsAndColsMayDifferKeysNameColumnThenRow)
{
    Grid g;
    g.cols = 5;
    g.rows = 3;
    g.verDist = 60;
    g.node = [](int c, int r) { return Pt2d(20 + 40 * c, 20 + 60 * r); };
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    EXPECT_EQ(calib.WndRight(), 180);
    EXPECT_EQ(calib.WndBottom(), 140);
    ExpectNear(calib.GetMap()->ImageToGrid(140, 80), Pt2d(140, 80));
}

TEST_F(CameraCalibTest, FieldCornersPutTheCentreNodeOnTheCentre)
{
    Grid g;   // 3 x 3 identity grid, centre node at pixel (100, 80)
    g.cols = g.rows = 3;
    g.horDist = 80;
    g.verDist = 60;
    g.node = [](int c, int r) { return Pt2d(20 + 80 * c, 20 + 60 * r); };
    g.centerX = 50;
    g.centerY = 40;
    g.spacingX = 8;
    g.spacingY = 6;
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    EXPECT_NEAR(calib.GetScaleX(), 0.1, 1e-12) << "1 x SPACINGX / 80 pixels";
    EXPECT_NEAR(calib.GetScaleY(), 0.1, 1e-12);
    Pt2d c1, c2;
    calib.GetFieldCorners(c1, c2);
    ExpectNear(c1, Pt2d(40, 32), 1e-9);
    ExpectNear(c2, Pt2d(60, 48), 1e-9);
}

TEST_F(CameraCalibTest, FramesOfAnotherSizeOrDepthPassUnchanged)
{
    Grid g;
    CCameraCalib calib;
    ASSERT_EQ(calib.ReadCalibFile(Write(g)), 1);
    struct Case { int w, h, bits; };
    for (const Case c : {Case{201, 160, 8}, Case{200, 161, 8}, Case{200, 160, 32}}) {
        std::vector<unsigned char> f = Frame(c.w, c.h, c.bits, [](int x, int, int) { return x; });
        const std::vector<unsigned char> before = f;
        calib.RectifyFrame(c.w, c.h, c.bits, f.data());
        EXPECT_EQ(f, before);
    }
}

TEST(DenseMatrixTest, InvertsWithPivotingAndRefusesSingular)
{
    // A zero first pivot forces a column swap.
    double m[9] = {0, 2, 1, 1, 0, 3, 4, 1, 0};
    double inv[9];
    CDenseMatrix a(m, 3, 3), r(inv, 3, 3);
    ASSERT_TRUE(a.Invert(r));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += m[i * 3 + k] * inv[k * 3 + j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12) << i << "," << j;
        }
    double sing[4] = {1, 2, 2, 4};
    double out[4];
    CDenseMatrix s(sing, 2, 2), o(out, 2, 2);
    EXPECT_FALSE(s.Invert(o));
}
