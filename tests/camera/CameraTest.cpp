#include "camera/CameraMvc1000.h"
#include "camera/CameraMvcF24.h"
#include "camera/CameraMvcF8.h"
#include "camera/CameraPc2Vision.h"
#include "camera/CameraSim.h"
#include "camera/CameraTypes.h"
#include "camera/CameraVfw.h"
#include "camera/DlgVideoSource.h"
#include "camera/DlgVideoParam.h"
#include "camera/SimCameraDevice.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QCameraDevice>
#include <QFile>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

class CameraTest : public TolvexTest
{
protected:
    // The USB cameras run over the simulated device standing in for their library.
    void SetUp() override
    {
        TolvexTest::SetUp();
        CSimCameraDevice::SetUsbLibrary(true);
    }
    void TearDown() override
    {
        CSimCameraDevice::Reset();
        TolvexTest::TearDown();
    }
    // Puts a grabber library of the kind ("sound", "nomirror") into the work directory, and a
    // grabber configuration whose number its PC2V_Initial answers.
    void PutGrabberLibrary(const char* kind, const QByteArray& answer = "1")
    {
        const QString lib = QStringLiteral(TEST_PC2V_DIR "/pc2v_%1.so").arg(kind);
        ASSERT_TRUE(QFile::copy(lib, workDir.filePath("Pc2visiondll.dll"))) << lib.toStdString();
        ASSERT_TRUE(workDir.writeFile("QARNPC2V.ccf", answer));
    }
};

// A pattern that tells every pixel apart: the value of (x, y), channel ch.
int Pattern(int x, int y, int ch)
{
    return (x + 3 * y + 80 * ch) & 0xff;
}

void InstallPattern()
{
    CSimCameraDevice::SetFrameSource([](unsigned char* bits, int w, int h, int bpp, int stride) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < bpp / 8; ++ch)
                    bits[y * stride + x * (bpp / 8) + ch] = (unsigned char)Pattern(x, y, ch);
        return true;
    });
}

int Pixel(CCamera& cam, int x, int y, int ch = 0)
{
    CCameraLock lock(&cam);
    return cam.GetBits()[y * cam.BytesPerRow() + x * (cam.GetBitCount() / 8) + ch];
}

} // namespace

TEST_F(CameraTest, TypeTableMakesItsClassAtItsSize)
{
    struct Case { const char* type; int w, h, bits; const char* message; };
    const Case cases[] = {
        {"MVC1000", 1280, 1024, 8, "Initial MVC1000MF failed!"},
        {"MVC1000MF", 1280, 1024, 8, "Initial MVC1000MF failed!"},
        {"MVC5001MF", 2592, 1944, 8, "Initial MVC5001MF failed!"},
        {"MVC3000F", 2048, 1536, 24, "Initial MVC3000F failed!"},
        {"MVC5001F", 2592, 1944, 24, "Initial MVC5001F failed!"},
        {"PC2VISION", 640, 480, 8, "Initial PC2Vision failed!"},
        {"SIMULATED", 640, 480, 8, "Initial SIMULATED failed!"},
    };
    PutGrabberLibrary("sound");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CameraTypeRow* row = FindCameraType(c.type);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->failMessage, c.message);
        std::unique_ptr<CCamera> cam = NewCamera(*row);
        ASSERT_EQ(CreateCamera(cam.get(), *row, nullptr), 1);
        EXPECT_EQ(cam->GetWidth(), c.w);
        EXPECT_EQ(cam->GetHeight(), c.h);
        EXPECT_EQ(cam->GetBitCount(), c.bits);
        EXPECT_TRUE(cam->IsOpen());
        const bool push = row->kind == CameraTypeRow::MVCF8;
        EXPECT_EQ(dynamic_cast<CCameraMvcF8*>(cam.get()) != nullptr, push);
    }
    const CameraTypeRow* vfw = FindCameraType("VFW");
    ASSERT_NE(vfw, nullptr);
    EXPECT_STREQ(vfw->failMessage, "Initial VFW failed!");
    for (const char* bad : {"mvc1000", "VFW ", "", "MVC2"})
        EXPECT_EQ(FindCameraType(bad), nullptr) << bad;
}

TEST_F(CameraTest, DeviceFailuresRefuseCreationAndLaterSettingsDoNothing)
{
    CSimCameraDevice::SetDeviceCount(2);
    AnswerBoxes({IDOK, IDOK});
    CCameraMvcF8 f8;
    EXPECT_EQ(f8.Create(64, 48, 8), 0);
    CCameraMvcF24 f24;
    EXPECT_EQ(f24.Create(64, 48, 24), 0);
    EXPECT_EQ(BoxTexts(), QStringList({"There are more than 1 MVC2 founded!",
                                       "There are more than 1 MVC2 founded!"}));
    f8.SetExposure(900);
    f8.SetMirror(1, 1);
    EXPECT_EQ(f8.GetExposure(), 0);
    EXPECT_EQ(f8.GetMirrorMode(), 0);
    EXPECT_EQ(f8.Grab(), 0) << "a closed push camera does not wait";
}

TEST_F(CameraTest, DeviceTypesWithoutTheirLibraryFailAndOnlySimulatedShowsThePlate)
{
    CSimCameraDevice::SetUsbLibrary(false);
    const QString missing = "Can not load " + workDir.filePath("Pc2visiondll.dll");
    struct Case { const char* type; QStringList boxes; };
    const Case cases[] = {
        {"MVC1000", {}}, {"MVC5001MF", {}}, {"MVC3000F", {}}, {"MVC5001F", {}},
        {"PC2VISION", {missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CameraTypeRow* row = FindCameraType(c.type);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<CCamera> cam = NewCamera(*row);
        if (!c.boxes.isEmpty())
            AnswerBoxes({IDOK});
        EXPECT_EQ(CreateCamera(cam.get(), *row, nullptr), 0);
        EXPECT_FALSE(cam->IsOpen());
        EXPECT_EQ(cam->Grab(), 0);
        EXPECT_EQ(BoxTexts(), c.boxes);
        ExpectUiScriptsUsed();
    }

    const CameraTypeRow* row = FindCameraType("SIMULATED");
    ASSERT_NE(row, nullptr);
    std::unique_ptr<CCamera> cam = NewCamera(*row);
    ASSERT_EQ(CreateCamera(cam.get(), *row, nullptr), 1);
    ASSERT_EQ(cam->Grab(), 1);
    std::vector<unsigned char> plate(size_t(cam->BytesPerRow()) * cam->GetHeight());
    CSimCameraDevice::DrawPlate(plate.data(), cam->GetWidth(), cam->GetHeight(), cam->GetBitCount(),
                                cam->BytesPerRow());
    CCameraLock lock(cam.get());
    EXPECT_EQ(std::memcmp(cam->GetBits(), plate.data(), plate.size()), 0)
        << "the grid plate labelled SIMULATED";
}

TEST_F(CameraTest, GrabberLibraryIsLoadedFromTheWorkDirectoryAndChecked)
{
    struct Case { const char* name; const char* kind; QByteArray answer; const char* box; };
    const Case cases[] = {
        {"no library", nullptr, "", "Can not load %1Pc2visiondll.dll"},
        {"an entry missing", "nomirror", "1", "Pc2visiondll.dll is not a valid dll!"},
        {"no grabber", "sound", "0", "PC2V_Initial failed!"},
        {"sound", "sound", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(workDir.filePath("Pc2visiondll.dll"));
        if (c.kind)
            PutGrabberLibrary(c.kind, c.answer);
        if (c.box)
            AnswerBoxes({IDOK});
        CCameraPc2Vision cam;
        EXPECT_EQ(cam.Create(64, 48, 8), c.box ? 0 : 1);
        EXPECT_EQ(BoxTexts(), c.box ? QStringList{QString(c.box).arg(workDir.path())} : QStringList{});
        ExpectUiScriptsUsed();
        if (c.box) {
            EXPECT_EQ(cam.Grab(), 0);
            continue;
        }
        // The library's frame is byte i = i mod 256; the mirror is the program's.
        auto value = [&](int x, int y) { return (y * cam.BytesPerRow() + x) & 0xff; };
        ASSERT_EQ(cam.Grab(), 1);
        EXPECT_EQ(Pixel(cam, 5, 7), value(5, 7));
        cam.SetMirror(1, 1);
        ASSERT_EQ(cam.Grab(), 1);
        EXPECT_EQ(Pixel(cam, 5, 7), value(64 - 6, 48 - 8));
        cam.Close();
        EXPECT_FALSE(cam.IsOpen());
        EXPECT_EQ(cam.Grab(), 0);
    }
}

TEST_F(CameraTest, ReaderUnderTheLockNeverSeesATornPushedFrame)
{
    // Every frame is one value throughout; a torn copy would mix two.
    std::atomic<int> next{0};
    CSimCameraDevice::SetFrameSource([&](unsigned char* bits, int, int h, int, int stride) {
        std::memset(bits, next++ & 0xff, size_t(h) * size_t(stride));
        return true;
    });
    CSimCameraDevice::SetPushPeriod(1);
    CCameraMvcF8 cam;
    ASSERT_EQ(cam.Create(320, 240, 8), 1);
    int checked = 0;
    while (cam.GetFrameCount() < 40) {
        ASSERT_EQ(cam.Grab(), 1);
        CCameraLock lock(&cam);
        const unsigned char* b = cam.GetBits();
        const size_t n = size_t(cam.BytesPerRow()) * cam.GetHeight();
        for (size_t i = 1; i < n; ++i)
            ASSERT_EQ(b[i], b[0]) << "byte " << i;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(CameraTest, PushGrabGivesUpWhenTheDeviceStopsDelivering)
{
    CSimCameraDevice::SetFrameSource([](unsigned char*, int, int, int, int) { return false; });
    CCameraMvcF8 cam;
    ASSERT_EQ(cam.Create(64, 48, 8), 1);
    EXPECT_EQ(cam.Grab(), 0);
    EXPECT_EQ(cam.GetFrameCount(), 0);
    cam.Close();
    EXPECT_FALSE(cam.IsOpen());
}

TEST_F(CameraTest, MirrorPathsOfEachCamera)
{
    InstallPattern();
    const int w = 64, h = 48;
    struct Case { const char* name; std::function<std::unique_ptr<CCamera>()> make; int bits; };
    const Case cases[] = {
        {"push 8-bit", [] { return std::make_unique<CCameraMvcF8>(); }, 8},
        {"pull 24-bit", [] { return std::make_unique<CCameraMvcF24>(); }, 24},
        {"simulated", [] { return std::make_unique<CCameraSim>(); }, 8},
        {"1280 x 1024 24-bit", [] { return std::make_unique<CCameraMvc1000>(); }, 24},
    };
    struct Mirror { int mx, my; };
    for (const Case& c : cases) {
        for (const Mirror m : {Mirror{0, 0}, Mirror{1, 0}, Mirror{0, 1}, Mirror{1, 1}}) {
            SCOPED_TRACE(QString("%1 mirror %2 %3").arg(c.name).arg(m.mx).arg(m.my).toStdString());
            std::unique_ptr<CCamera> cam = c.make();
            ASSERT_EQ(cam->Create(w, h, c.bits), 1);
            cam->SetMirror(m.mx, m.my);
            // The push camera may hold a frame taken before the mirror was set.
            ASSERT_EQ(cam->Grab(), 1);
            ASSERT_EQ(cam->Grab(), 1);
            for (int ch = 0; ch < c.bits / 8; ++ch) {
                EXPECT_EQ(Pixel(*cam, 0, 0, ch), Pattern(m.mx ? w - 1 : 0, m.my ? h - 1 : 0, ch));
                EXPECT_EQ(Pixel(*cam, 5, 7, ch), Pattern(m.mx ? w - 6 : 5, m.my ? h - 8 : 7, ch));
            }
        }
    }
}

TEST_F(CameraTest, VideoFramesAreCopiedAtTheStrideAndMirrored)
{
    for (int mirror : {0, 1}) {
        SCOPED_TRACE(mirror);
        CCameraVfw cam;
        ASSERT_EQ(cam.ConnectSink(), 1);
        EXPECT_EQ(cam.GetWidth(), 640);
        EXPECT_EQ(cam.GetBitCount(), 24);
        cam.SetMirror(mirror, 0);
        EXPECT_EQ(cam.Grab(), 0) << "no frame yet";
        QVideoFrame frame(QVideoFrameFormat(QSize(640, 480), QVideoFrameFormat::Format_BGRX8888));
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 480; ++y) {
            uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < 640; ++x) {
                row[4 * x] = uchar(x);          // blue
                row[4 * x + 1] = uchar(y);      // green
                row[4 * x + 2] = uchar(x + y);  // red
                row[4 * x + 3] = 255;
            }
        }
        frame.unmap();
        cam.GetSink()->setVideoFrame(frame);
        EXPECT_EQ(cam.Grab(), 1);
        const int x = 10, y = 300, sx = mirror ? 639 - x : x;
        EXPECT_EQ(Pixel(cam, x, y, 0), sx & 0xff);
        EXPECT_EQ(Pixel(cam, x, y, 1), y & 0xff);
        EXPECT_EQ(Pixel(cam, x, y, 2), (sx + y) & 0xff);
    }
}

TEST_F(CameraTest, TheOperatorChoosesAmongTheVideoInputs)
{
    const QStringList inputs = {"Front camera", "USB microscope", "Capture card"};
    ExpectModal<CDlgVideoSource>([](CDlgVideoSource& d) {
        ASSERT_EQ(d.GetCount(CDlgVideoSource::IDC_INPUTS), 3);
        EXPECT_EQ(d.GetItemText(CDlgVideoSource::IDC_INPUTS, 1), "USB microscope");
        EXPECT_EQ(d.GetCurSel(CDlgVideoSource::IDC_INPUTS), 0) << "the first is offered";
        d.SelectItem(CDlgVideoSource::IDC_INPUTS, 1);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(CDlgVideoSource::ChooseInput(inputs, nullptr), 1);
    ExpectModal<CDlgVideoSource>([](CDlgVideoSource& d) {
        d.SelectItem(CDlgVideoSource::IDC_INPUTS, 2);
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(CDlgVideoSource::ChooseInput(inputs, nullptr), 0) << "Cancel keeps the first";
    EXPECT_EQ(CDlgVideoSource::ChooseInput({}, nullptr), 0) << "nothing to choose: no dialog";
}

TEST_F(CameraTest, LiveVideoInputOpensWhenPresent)
{
    if (QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "no video input on this machine";
    ExpectModal<CDlgVideoSource>([](CDlgVideoSource& d) { d.PressButton(IDOK); });
    CCameraVfw cam;
    EXPECT_EQ(cam.CreateWithWindow(320, 240, 24, nullptr), 1);
    EXPECT_EQ(cam.GetWidth(), 640);
    EXPECT_EQ(cam.GetHeight(), 480);
}

TEST_F(CameraTest, ParameterFileIsFortyBytesAndRefusesOtherLengths)
{
    CCameraMvc1000 cam;
    ASSERT_EQ(cam.Create(640, 480, 24), 1);
    const QString path = workDir.filePath("cam.par");
    ASSERT_EQ(cam.SaveParameter(path), 1);
    const QByteArray bytes = workDir.readFile("cam.par");
    ASSERT_EQ(bytes.size(), 40);
    EXPECT_EQ(bytes.left(4), QByteArray(4, '\0')) << "no buffer address";
    EXPECT_EQ(bytes.mid(12, 4), QByteArray::fromHex("40010000")) << "(1280 - 640) / 2";
    EXPECT_EQ(bytes.mid(24, 4), QByteArray::fromHex("2c2c2c00"));
    EXPECT_EQ(bytes.mid(36, 4), QByteArray::fromHex("0000803f")) << "float 1.0";
    EXPECT_EQ(cam.LoadParameter(path), 1);
    ASSERT_TRUE(workDir.writeFile("short.par", bytes.left(39)));
    EXPECT_EQ(cam.LoadParameter(workDir.filePath("short.par")), 0);
    EXPECT_EQ(cam.Create(640, 480, 8), 0) << "24 bits only";
}

TEST_F(CameraTest, VideoParamDialogClampsItsValues)
{
    struct Case { const char* name; const char *a, *b, *sw, *sh; int wantA, wantB, wantW, wantH; };
    const Case cases[] = {
        {"a not above b", "3", "5", "4", "1000", 6, 5, 10, 1000},
        {"below one", "0", "-2", "500", "9", 2, 1, 500, 10},
        {"not numbers", "x", "y", "z", "20", 2, 1, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgVideoParam dlg;
        ExpectModal<CDlgVideoParam>([&](CDlgVideoParam& d) {
            EXPECT_EQ(d.GetDlgItemText(CDlgVideoParam::IDC_LINE_LEN), "10");
            d.SetDlgItemText(CDlgVideoParam::IDC_WND_WIDTH, "12.5");
            d.SetDlgItemText(CDlgVideoParam::IDC_LINE_LEN, c.a);
            d.SetDlgItemText(CDlgVideoParam::IDC_LINE_WIDTH, c.b);
            d.SetDlgItemText(CDlgVideoParam::IDC_SEARCH_WIDTH, c.sw);
            d.SetDlgItemText(CDlgVideoParam::IDC_SEARCH_HEIGHT, c.sh);
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_dWndWidth, 12.5);
        EXPECT_EQ(dlg.m_nLineLen, c.wantA);
        EXPECT_EQ(dlg.m_nLineWidth, c.wantB);
        EXPECT_EQ(dlg.m_nSearchWidth, c.wantW);
        EXPECT_EQ(dlg.m_nSearchHeight, c.wantH);
    }
}
