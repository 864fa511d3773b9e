#include "camera/DlgCameraCalib.h"
#include "camera/SimCameraDevice.h"
#include "platform/fennix/camera/Camera.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/QIniFile.h"
#include "tests/support/ViewHarness.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cstring>

namespace {

// A 3 x 3 identity grid on a 640 x 480 picture; centre node (320, 240) at work-area (0, 0),
// 0.1 mm a pixel: the field spans (-32, -24) to (32, 24).
QByteArray CalibrationFile(const char* cameraSection)
{
    QByteArray text = cameraSection;
    text += "[CALIBRATION]\nbIsCalibrate=True\nImageWidth=640\nImageHeight=480\nrow=3\ncol=3\n"
            "HorDist=300\nVerDist=200\nCENTERX=0\nCENTERY=0\nSPACINGX=30\nSPACINGY=20\n";
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            text += QString("R%1_C%2_X=%3\nR%1_C%2_Y=%4\n").arg(c).arg(r).arg(20 + 300 * c).arg(40 + 200 * r).toUtf8();
    return text;
}

void FillFrames(int value)
{
    CSimCameraDevice::SetFrameSource([value](unsigned char* bits, int, int h, int, int stride) {
        std::memset(bits, value, size_t(h) * size_t(stride));
        return true;
    });
}

class CameraViewTest : public ViewHarness
{
protected:
    void TearDown() override
    {
        ViewHarness::TearDown();
        CSimCameraDevice::Reset();
    }
    void WriteParam(const QByteArray& keys) { ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\n" + keys)); }
    double Stored(const char* key)
    {
        CQIniFile ini(workDir.filePath("res/param.ini"));
        ini.ReadFile();
        return ini.GetValueF("PARAM", key);
    }
};

} // namespace

TEST_F(CameraViewTest, WithoutTheKeyThereIsNoCameraAndNoTimer)
{
    WriteParam("CAMERA=0\nCAMERATYPE=SIMULATED\n");
    CreateView();
    EXPECT_EQ(view->GetCamera(), nullptr);
    EXPECT_FALSE(view->IsCameraTimerActive());
    EXPECT_EQ(dc->m_pCamera, nullptr);
}

TEST_F(CameraViewTest, TimerPeriodComesFromParamIni)
{
    struct Case { const char* name; QByteArray line; int ms; };
    for (const Case& c : {Case{"empty", "CAMERATIMER=\n", 50}, Case{"missing", "", 50},
                          Case{"set", "CAMERATIMER=120\n", 120}}) {
        SCOPED_TRACE(c.name);
        WriteParam("CAMERA=1\nCAMERATYPE=SIMULATED\n" + c.line);
        CreateView();
        EXPECT_TRUE(view->IsCameraTimerActive());
        EXPECT_EQ(view->GetCameraTimerPeriod(), c.ms);
        EXPECT_EQ(dc->m_pCamera, view->GetCamera());
        EXPECT_EQ(dc->m_bShowCamera, 1);
        view.reset();
    }
}

TEST_F(CameraViewTest, FailedOrUnknownCameraIsDroppedWithItsMessageAndNoTimer)
{
    struct Case { QByteArray type; QStringList messages; };
    // Device types whose library is absent fail; the grabber says why before the view says
    // that it failed.
    const Case cases[] = {
        {"MVC3000F", {"Initial MVC3000F failed!"}},
        {"MVC1000", {"Initial MVC1000MF failed!"}},
        {"PC2VISION", {"Can not load " + workDir.filePath("Pc2visiondll.dll"), "Initial PC2Vision failed!"}},
        {"mvc1000", {"Invalid camera type!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.constData());
        WriteParam("CAMERA=1\nCAMERATYPE=" + c.type + "\n");
        if (c.messages.size() == 2)
            AnswerBoxes({IDOK, IDOK});
        else
            AnswerBoxes({IDOK});
        CreateView();
        EXPECT_EQ(BoxTexts(), c.messages);
        EXPECT_EQ(view->GetCamera(), nullptr);
        EXPECT_EQ(dc->m_pCamera, nullptr);
        EXPECT_EQ(dc->m_bShowCamera, 0);
        EXPECT_FALSE(view->IsCameraTimerActive());
        view.reset();
        ExpectUiScriptsUsed();
    }
}

TEST_F(CameraViewTest, RefreshOnEveryFourthTickRestartedByMouseMoves)
{
    WriteParam("CAMERA=1\nCAMERATYPE=SIMULATED\n");
    CreateView();
    auto move = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 50), view->GetDrawWnd()->mapToGlobal(QPointF(x, 50)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->GetDrawWnd(), &e);
    };
    move(10);
    EXPECT_EQ(view->GetCameraRefreshCount(), 0);
    auto tick = [&] { view->OnTimer(CTolvexView::CAMERA_TIMER); };
    tick(), tick(), tick();
    EXPECT_FALSE(dc->IsCameraRefreshNeeded());
    tick();
    EXPECT_TRUE(dc->IsCameraRefreshNeeded()) << "4th tick";
    EXPECT_EQ(view->GetCameraRefreshCount(), 0);
    mgr->Draw(dc, 0);
    tick(), tick();
    move(20);
    tick(), tick(), tick();
    EXPECT_FALSE(dc->IsCameraRefreshNeeded()) << "the move started the count again";
    tick();
    EXPECT_TRUE(dc->IsCameraRefreshNeeded());
}

TEST_F(CameraViewTest, PictureLiesUnderTheDocumentAndRefreshesWithoutRedrawingIt)
{
    FillFrames(100);
    WriteParam("CAMERA=1\nCAMERATYPE=SIMULATED\nCAMERACORNER1X=-1000\nCAMERACORNER1Y=-1000\n"
               "CAMERACORNER2X=1000\nCAMERACORNER2Y=1000\n");
    CreateView();
    dc->Invalidate();
    mgr->Draw(dc, 1);
    const QImage* shown = dc->GetBuffer(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixel(7, 9), qRgb(100, 100, 100));

    FillFrames(200);
    for (int i = 0; i < CTolvexView::CAMERA_REFRESH_TICKS; ++i)
        view->OnTimer(CTolvexView::CAMERA_TIMER);
    EXPECT_TRUE(dc->IsCameraRefreshNeeded());
    EXPECT_FALSE(dc->IsRedrawNeeded()) << "the cached document picture stays valid";
    view->GetDrawWnd()->repaint();
    EXPECT_EQ(dc->GetBuffer(1)->pixel(7, 9), qRgb(200, 200, 200));
    EXPECT_FALSE(dc->IsCameraRefreshNeeded());
}

TEST_F(CameraViewTest, OnlyTrueInTheCalibrationFileMirrors)
{
    WriteParam("CAMERA=1\nCAMERACALI=1\nCAMERATYPE=VFW\nCAMERAMIRRORX=1\nCAMERAMIRRORY=0\n");
    ASSERT_TRUE(workDir.writeFile("CameraCalibration.cal",
                                  CalibrationFile("[Camera]\nName=SIMULATED\nMIRRORX=true\nMIRRORY=True\n")));
    CreateView();
    ASSERT_NE(view->GetCamera(), nullptr) << "the file's Name replaces CAMERATYPE";
    EXPECT_EQ(view->GetCamera()->GetMirrorX(), 0);
    EXPECT_EQ(view->GetCamera()->GetMirrorY(), 1);
    ASSERT_NE(GetCameraCalib(), nullptr);
    EXPECT_NEAR(dc->m_ptCamCorner1.x, -32, 1e-9);
    EXPECT_NEAR(dc->m_ptCamCorner2.y, 24, 1e-9);
    view.reset();
    EXPECT_EQ(GetCameraCalib(), nullptr) << "the view unregisters the calibration it made";
}

TEST_F(CameraViewTest, RefusedCalibrationValueIsNamedAndNothingRectifies)
{
    WriteParam("CAMERA=1\nCAMERACALI=1\n");
    QByteArray file = CalibrationFile("[Camera]\nName=SIMULATED\n");
    file.replace("R1_C1_X=320", "R1_C1_X=1e300");
    ASSERT_TRUE(workDir.writeFile("CameraCalibration.cal", file));
    CreateView();
    EXPECT_EQ(GetCameraCalib(), nullptr);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith(workDir.filePath("CameraCalibration.cal")));
    EXPECT_TRUE(BoxTexts()[0].contains(" of R1_C1_X "));
}

TEST_F(CameraViewTest, CornerCommandStoresAndAppliesTheDialogValues)
{
    WriteParam("CAMERA=1\nCAMERATYPE=SIMULATED\nCAMERACORNER1X=0\nCAMERACORNER1Y=0\n"
               "CAMERACORNER2X=40\nCAMERACORNER2Y=30\n");
    CreateView();
    ExpectModal<CDlgCameraCalib>([](CDlgCameraCalib& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgCameraCalib::IDC_X).toDouble(), 0);
        EXPECT_EQ(d.GetDlgItemText(CDlgCameraCalib::IDC_WIDTH).toDouble(), 40);
        EXPECT_EQ(d.GetDlgItemText(CDlgCameraCalib::IDC_HEIGHT).toDouble(), 30);
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgCameraCalib::IDC_MIRRORX));
        d.SetDlgItemText(CDlgCameraCalib::IDC_X, "5");
        d.SetCheck(CDlgCameraCalib::IDC_MIRRORX, BST_CHECKED);
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(view->OnCmdMsg(CTolvexView::ID_CAMERA_CORNERS));
    EXPECT_EQ(Stored("CAMERACORNER1X"), 5);
    EXPECT_EQ(Stored("CAMERACORNER1Y"), 0);
    EXPECT_EQ(Stored("CAMERACORNER2X"), 45);
    EXPECT_EQ(Stored("CAMERACORNER2Y"), 30);
    EXPECT_EQ(Stored("CAMERAMIRRORX"), 1);
    EXPECT_EQ(dc->m_ptCamCorner1, Pt2d(5, 0));
    EXPECT_EQ(dc->m_ptCamCorner2, Pt2d(45, 30));
    EXPECT_EQ(view->GetCamera()->GetMirrorX(), 1);

    // Cancel stores nothing.
    const QByteArray before = workDir.readFile("res/param.ini");
    ExpectModal<CDlgCameraCalib>([](CDlgCameraCalib& d) {
        d.SetDlgItemText(CDlgCameraCalib::IDC_WIDTH, "0");
        d.PressButton(IDCANCEL);
    });
    view->OnCameraCorners();
    EXPECT_EQ(workDir.readFile("res/param.ini"), before);
    EXPECT_EQ(dc->m_ptCamCorner2, Pt2d(45, 30));

    // A negative width and height are stored as they come: corner 2 left of and below corner 1.
    ExpectModal<CDlgCameraCalib>([](CDlgCameraCalib& d) {
        d.SetDlgItemText(CDlgCameraCalib::IDC_WIDTH, "-40");
        d.SetDlgItemText(CDlgCameraCalib::IDC_HEIGHT, "-30");
        d.PressButton(IDOK);
    });
    view->OnCameraCorners();
    EXPECT_EQ(Stored("CAMERACORNER2X"), -35);
    EXPECT_EQ(Stored("CAMERACORNER2Y"), -30);
    EXPECT_EQ(dc->m_ptCamCorner1, Pt2d(5, 0));
    EXPECT_EQ(dc->m_ptCamCorner2, Pt2d(-35, -30));
    view->grab();   // the picture is drawn between the corners as they lie
}

TEST_F(CameraViewTest, AZeroSizeCornerBoxIsStoredAndThePictureDrawsNothing)
{
    FillFrames(100);
    WriteParam("CAMERA=1\nCAMERATYPE=SIMULATED\nCAMERACORNER1X=-10\nCAMERACORNER1Y=-10\n"
               "CAMERACORNER2X=10\nCAMERACORNER2Y=10\n");
    CreateView();
    const auto pictureShown = [&] {
        dc->Invalidate();
        view->GetDrawWnd()->repaint();
        const QImage* shown = dc->GetBuffer(1);
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x)
                if (shown->pixel(x, y) == qRgb(100, 100, 100))
                    return true;
        return false;
    };
    ASSERT_TRUE(pictureShown());
    const struct
    {
        const char* width;
        const char* height;
        Pt2d corner2;
    } cases[] = {{"0", "20", Pt2d(-10, 10)}, {"20", "0", Pt2d(10, -10)}, {"0", "0", Pt2d(-10, -10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        ExpectModal<CDlgCameraCalib>([&c](CDlgCameraCalib& d) {
            d.SetDlgItemText(CDlgCameraCalib::IDC_X, "-10");
            d.SetDlgItemText(CDlgCameraCalib::IDC_Y, "-10");
            d.SetDlgItemText(CDlgCameraCalib::IDC_WIDTH, c.width);
            d.SetDlgItemText(CDlgCameraCalib::IDC_HEIGHT, c.height);
            d.PressButton(IDOK);
        });
        view->OnCameraCorners();
        EXPECT_TRUE(BoxTexts().isEmpty());
        EXPECT_EQ(Stored("CAMERACORNER2X"), c.corner2.x);
        EXPECT_EQ(Stored("CAMERACORNER2Y"), c.corner2.y);
        EXPECT_EQ(dc->m_ptCamCorner1, Pt2d(-10, -10));
        EXPECT_EQ(dc->m_ptCamCorner2, c.corner2);
        EXPECT_FALSE(pictureShown());
    }
}

TEST_F(CameraViewTest, CornerCommandWithCalibrationEditsOnlyTheOffset)
{
    WriteParam("CAMERA=1\nCAMERACALI=1\nCAMERAOFFSETX=1\nCAMERAOFFSETY=2\nCAMERACORNER1X=7\n"
               "CAMERACORNER2X=9\n");
    ASSERT_TRUE(workDir.writeFile("CameraCalibration.cal", CalibrationFile("[Camera]\nName=SIMULATED\n")));
    CreateView();
    ASSERT_NE(GetCameraCalib(), nullptr);
    EXPECT_NEAR(dc->m_ptCamCorner1.x, -32 + 1, 1e-9);
    ExpectModal<CDlgCameraCalib>([](CDlgCameraCalib& d) {
        EXPECT_EQ(d.GetWindowText(), "Offset");
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgCameraCalib::IDC_WIDTH));
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgCameraCalib::IDC_MIRRORX));
        EXPECT_EQ(d.GetDlgItemText(CDlgCameraCalib::IDC_X).toDouble(), 1);
        EXPECT_EQ(d.GetDlgItemText(CDlgCameraCalib::IDC_Y).toDouble(), 2);
        d.SetDlgItemText(CDlgCameraCalib::IDC_X, "3");
        d.PressButton(IDOK);
    });
    view->OnCameraCorners();
    EXPECT_EQ(Stored("CAMERAOFFSETX"), 3);
    EXPECT_EQ(Stored("CAMERAOFFSETY"), 2);
    EXPECT_EQ(Stored("CAMERACORNER1X"), 7) << "the stored corners stay";
    EXPECT_EQ(Stored("CAMERACORNER2X"), 9);
    EXPECT_NEAR(dc->m_ptCamCorner1.x, -32 + 3, 1e-9);
    EXPECT_NEAR(dc->m_ptCamCorner1.y, -24 + 2, 1e-9);
    EXPECT_NEAR(dc->m_ptCamCorner2.x, 32 + 3, 1e-9);
    EXPECT_NEAR(dc->m_ptCamCorner2.y, 24 + 2, 1e-9);
}
