// The ring scan: the simulated camera draws the rotary coordinate into each frame, and the strip
// must hold each frame's band where the ring's unrolling puts it.

#include "camera/CameraSim.h"
#include "camera/SimCameraDevice.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/imbrel/DIB.h"
#include "plugins/halotype/RingScan.h"
#include "tests/plugins/halotype/RingFixture.h"

#include <QFile>

#include <cmath>

namespace {

class RingScanTest : public RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        dc.m_bRingScan = 1;
        gf_SetDrawDC(&dc);
        dev->m_cfg.axis[0].dDiameter = 20;
    }
    void TearDown() override
    {
        CSimCameraDevice::Reset();
        gf_SetDrawDC(nullptr);
        RingTest::TearDown();
    }
    void OpenCamera(int width, int height)
    {
        ASSERT_EQ(cam.Create(width, height, 8), 1);
        dc.m_pCamera = &cam;
    }
    void WriteIni(const QByteArray& text)
    {
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("Scanimage.ini"), text));
    }
    // Every pixel of a frame is the number of the frame the rotary coordinate stands for.
    void FrameNumberSource(int count)
    {
        CSimCameraDevice::SetFrameSource([this, count](unsigned char* bits, int, int h, int, int stride) {
            const double c = dev->m_cfg.axis[0].dDiameter * 3.14159265359;
            const int i = int(std::lround((sim->GetAxis(0).dPos - c / 2) / (c / count)));
            std::memset(bits, i & 0xff, size_t(stride) * h);
            return true;
        });
    }
    int StripPx(int x, int y = 0) const { return dc.GetRingScanPicture()->GetPixelGrayLever(x, y); }

    CDrawDC dc;
    CCameraSim cam;
};

TEST_F(RingScanTest, EachFrameFillsItsBandOfTheStrip)
{
    OpenCamera(640, 4);
    WriteIni("[PARAM]\nRINGCOUNT=0\n");
    FrameNumberSource(180);
    ASSERT_EQ(ring->m_pScan->OnScanImage(), 1);
    const CDIB* strip = dc.GetRingScanPicture();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetWidth(), 9000);
    EXPECT_EQ(strip->GetHeight(), 4);
    EXPECT_DOUBLE_EQ(dc.GetRingScanLength(), 20 * 3.14159265359);
    const struct
    {
        int first, last, frame;
    } bands[] = {{0, 24, 0}, {25, 74, 1}, {75, 124, 2}, {8925, 8974, 179}, {8975, 8999, 180}};
    for (const auto& b : bands) {
        EXPECT_EQ(StripPx(b.first, 3), b.frame) << b.first;
        EXPECT_EQ(StripPx(b.last), b.frame) << b.last;
    }
    EXPECT_EQ(sim->GetAxis(0).dPos, 0);
    EXPECT_EQ(AxisMoves(0).size(), 182u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RingScanTest, MirrorsOffsetAndDirection)
{
    // 64 x 3 frames whose pixel (x, y) is x + 64 y; bands of 8 around column 32.
    OpenCamera(64, 3);
    CSimCameraDevice::SetFrameSource([](unsigned char* bits, int w, int h, int, int stride) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[y * stride + x] = static_cast<unsigned char>(x + 64 * y);
        return true;
    });
    struct Case
    {
        const char* name;
        QByteArray keys;
        int row0;      // source row of strip row 0
        int col4;      // source column of strip column 4 (frame 1, x = 0)
        bool down;     // the ring turns toward lower coordinates
    };
    const Case cases[] = {
        {"plain", "", 2, 28, false},
        {"mirror x", "MIRRORX=1\n", 2, 36, false},
        {"mirror y", "MIRRORY=1\n", 0, 28, false},
        {"offset 5", "SCANOFFSET=5\n", 2, 33, false},
        {"invert x", "INVERTX=1\n", 2, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[PARAM]\nRINGCOUNT=1\n" + c.keys + "[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
        sim->ClearTrace();
        ASSERT_EQ(ring->m_pScan->OnScanImage(), 1);
        EXPECT_EQ(dc.GetRingScanPicture()->GetWidth(), 32);
        EXPECT_EQ(StripPx(4, 0), c.col4 + 64 * c.row0);
        const auto moves = AxisMoves(0);
        ASSERT_EQ(moves.size(), 6u);
        EXPECT_EQ(moves[1] < moves[0], c.down);
    }
}

TEST_F(RingScanTest, ColourFramesGiveTheirGreyAndBandsCanBeSaved)
{
    ASSERT_EQ(cam.Create(64, 3, 24), 1);
    dc.m_pCamera = &cam;
    CSimCameraDevice::SetFrameSource([](unsigned char* bits, int w, int h, int, int stride) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = bits + y * stride + x * 3;
                p[0] = p[1] = p[2] = static_cast<unsigned char>(x);
            }
        return true;
    });
    WriteIni("[PARAM]\nRINGCOUNT=1\nSAVEBMP=1\n[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
    ASSERT_EQ(ring->m_pScan->OnScanImage(), 1);
    EXPECT_NEAR(StripPx(4), 28, 1);
    for (int i = 0; i <= 4; ++i) {
        CDIB band;
        ASSERT_TRUE(band.LoadImageFile(workDir.filePath(QStringLiteral("TestBmp%1.bmp").arg(i)))) << i;
        EXPECT_EQ(band.GetWidth(), 8);
    }
    EXPECT_FALSE(QFile::exists(workDir.filePath("TestBmp5.bmp")));
}

TEST_F(RingScanTest, NearestRingSectionSuppliesTheSettings)
{
    struct Case
    {
        const char* name;
        QByteArray ini;
        int count, width, delay;
    };
    const Case cases[] = {
        {"no sections", "[PARAM]\nRINGCOUNT=0\n[RING1]\nDIAMETER=18\nCOUNT=7\n", 180, 50, 0},
        {"17 and 19 for 18: the first",
         "[PARAM]\nRINGCOUNT=2\n[RING1]\nDIAMETER=17\nCOUNT=10\n[RING2]\nDIAMETER=19\nCOUNT=20\n", 10, 50, 0},
        {"nearer later section",
         "[PARAM]\nRINGCOUNT=2\n[RING1]\nDIAMETER=30\nCOUNT=10\n[RING2]\nDIAMETER=18.5\nCOUNTWIDTH=9\n", 10, 9, 0},
        {"diameter too small to count", "[PARAM]\nRINGCOUNT=1\n[RING1]\nDIAMETER=0.01\nCOUNT=10\n", 180, 50, 0},
        {"delay limited", "[PARAM]\nRINGCOUNT=1\n[RING1]\nDIAMETER=5\nDELAYMS=20000\n", 180, 50, 10000},
        {"numbers read up to their first stray character",
         "[PARAM]\nRINGCOUNT=1 ring\n[RING1]\nDIAMETER=18 mm\nCOUNT=90 frames\nCOUNTWIDTH=12px\n", 90, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(c.ini);
        RingScanSettings s;
        s.Read(workDir.filePath("Scanimage.ini"), 18.0);
        EXPECT_EQ(s.nCount, c.count);
        EXPECT_EQ(s.nCountWidth, c.width);
        EXPECT_EQ(s.nDelayMs, c.delay);
    }
}

TEST_F(RingScanTest, RefusedSettingsFailedStepsAndKeysKeepTheOldPicture)
{
    OpenCamera(64, 3);
    FrameNumberSource(4);
    WriteIni("[PARAM]\nRINGCOUNT=1\n[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\nDELAYMS=30\n");
    ASSERT_EQ(ring->m_pScan->OnScanImage(), 1);
    EXPECT_EQ(ui.sleeps, std::vector<int>(5, 30));
    const CDIB* old = dc.GetRingScanPicture();

    struct Case
    {
        const char* name;
        QByteArray param;           // further [PARAM] keys
        QByteArray ring;            // [RING1] keys after DIAMETER
        std::function<void()> arm;  // the fault
        bool box;
    };
    const Case cases[] = {
        {"COUNT 0", "", "COUNT=0\n", nullptr, true},
        {"COUNTWIDTH 0", "", "COUNTWIDTH=0\n", nullptr, true},
        {"band beyond the frame", "SCANOFFSET=29\n", "COUNT=4\nCOUNTWIDTH=8\n", nullptr, true},
        {"failed move", "", "COUNT=4\nCOUNTWIDTH=8\n", [this] { sim->InjectFault("AxisMoveTo", 3, ZEL_ERR_INVALID_HAN); }, true},
        {"failed grab", "", "COUNT=4\nCOUNTWIDTH=8\n",
         [] { CSimCameraDevice::SetFrameSource([](unsigned char*, int, int, int, int) { return false; }); }, true},
        {"key pressed", "", "COUNT=4\nCOUNTWIDTH=8\n",
         [this] {
             int pumps = 0;
             ui.onPump = [pumps]() mutable { return ++pumps == 3; };
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        ui.onPump = nullptr;
        FrameNumberSource(4);
        WriteIni("[PARAM]\nRINGCOUNT=1\n" + c.param + "[RING1]\nDIAMETER=20\n" + c.ring);
        if (c.arm)
            c.arm();
        sim->SetAxisPos(0, 7, 0);
        EXPECT_EQ(ring->m_pScan->OnScanImage(), 0);
        EXPECT_EQ(ui.boxes.size(), c.box ? 1u : 0u);
        EXPECT_EQ(dc.GetRingScanPicture(), old);
        EXPECT_EQ(ring->m_bBusy, 0);
        if (c.arm)
            EXPECT_EQ(sim->GetAxis(0).dPos, 0);
        else
            EXPECT_EQ(sim->GetAxis(0).dPos, 7);   // refused before anything moved
    }
}

TEST_F(RingScanTest, RingCountAndOffsetOutOfRangeAreNamedAndNothingTurns)
{
    OpenCamera(64, 3);
    FrameNumberSource(4);
    const struct
    {
        const char* name;
        QByteArray param;
        const char* key;
    } cases[] = {
        {"ring count beyond 1000", "RINGCOUNT=1001\n", "RINGCOUNT"},
        {"negative ring count", "RINGCOUNT=-1\n", "RINGCOUNT"},
        {"offset far beyond any picture", "RINGCOUNT=1\nSCANOFFSET=2147483647\n", "SCANOFFSET"},
        // The mirrored band fits from column 0; the saved band, always the plain one, would not.
        {"saved band left of the picture", "RINGCOUNT=1\nMIRRORX=1\nSAVEBMP=1\nSCANOFFSET=-29\n", "SCANOFFSET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        WriteIni("[PARAM]\n" + c.param + "[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
        sim->SetAxisPos(0, 7, 0);
        EXPECT_EQ(ring->m_pScan->OnScanImage(), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.contains("Scanimage.ini"));
        EXPECT_TRUE(ui.boxes[0].text.contains(c.key));
        EXPECT_EQ(sim->GetAxis(0).dPos, 7);
        EXPECT_EQ(dc.GetRingScanPicture(), nullptr);
    }
    ui.boxes.clear();
    WriteIni("[PARAM]\nRINGCOUNT=1000\nMIRRORX=1\nSCANOFFSET=-29\n[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
    EXPECT_EQ(ring->m_pScan->OnScanImage(), 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RingScanTest, WithoutARotaryAxisTheOperatorIsToldWhatToSet)
{
    OpenCamera(64, 3);
    FrameNumberSource(4);
    WriteIni("[PARAM]\nRINGCOUNT=1\n[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
    dev->m_cfg.axis[0].nEnable = 0;
    ui.ApplyBoardSetup();
    sim->ClearTrace();
    EXPECT_EQ(ring->m_pScan->OnScanImage(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("No rotary axis is set up")) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(TraceOf(*sim, SIMTR_AXISMOVE).empty());
    EXPECT_EQ(dc.GetRingScanPicture(), nullptr);
}

TEST_F(RingScanTest, StripLiesUnderTheDocumentCentredOnTheOrigin)
{
    OpenCamera(64, 3);
    FrameNumberSource(4);
    WriteIni("[PARAM]\nRINGCOUNT=1\n[RING1]\nDIAMETER=20\nCOUNT=4\nCOUNTWIDTH=8\n");
    ASSERT_EQ(ring->m_pScan->OnScanImage(), 1);
    // 200 x 100 pixels of one unit: the strip (62.8 long) over a work area 40 high.
    dc.SetWndSize(200, 100);
    dc.SetScale(1.0);
    const QRgb bg = qRgb(250, 250, 250);
    dc.SetCurBuffer(1);
    ASSERT_TRUE(dc.ClearBuffer(1, bg));
    QPainter* p = dc.GetCurDC();
    p->setPen(QColor(255, 0, 0));
    p->drawPoint(100, 50);   // an entity's pixel stays
    ASSERT_EQ(dc.DrawRingScanPicture(bg, 40), 1);
    auto px = [&](int x, int y) { return dc.GetBuffer(1)->pixel(x, y) & 0xffffffu; };
    EXPECT_EQ(px(100, 50), 0xff0000u);
    EXPECT_EQ(qGray(px(80, 50)), 1);    // x -20: frame 1's band
    EXPECT_EQ(qGray(px(129, 50)), 4);   // x 29: frame 4's half band
    EXPECT_EQ(px(60, 50), bg & 0xffffffu);    // beyond the length
    EXPECT_EQ(px(100, 25), bg & 0xffffffu);   // above the work area's height
    EXPECT_NE(px(100, 35), bg & 0xffffffu);
}

} // namespace
