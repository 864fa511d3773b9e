#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "camera/SimCameraDevice.h"
#include "marking/MarkBar.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/AppTest.h"

#include <QCoreApplication>

namespace {

// A file that calibrates nothing still registers a calibration: the button's condition.
const QByteArray CALIBRATION = "[Camera]\nName=SIMULATED\n[CALIBRATION]\nbIsCalibrate=0\n";

class CameraBarTest : public AppTest
{
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        CSimCameraDevice::Reset();
    }
    CMarkBar* Start(const QByteArray& param)
    {
        EXPECT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n"));
        EXPECT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\n" + param));
        EXPECT_TRUE(workDir.writeFile("CameraCalibration.cal", CALIBRATION));
        CTolvexApp* app = StartWithBoard();
        CMarkBar* bar = app ? app->GetMainFrame()->GetMarkBar() : nullptr;
        // The bar's polling refreshes the buttons' states.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return bar;
    }
};

} // namespace

TEST_F(CameraBarTest, CameraButtonSwitchesThePictureWhileACalibrationExists)
{
    CMarkBar* bar = Start("CAMERA=1\nCAMERACALI=1\n");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(GetCameraCalib(), nullptr);
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_EQ(dc->m_bShowCamera, 1);
    EXPECT_TRUE(bar->IsDlgItemVisible(CMarkBar::IDC_CAMERA));
    EXPECT_EQ(bar->GetDlgItemText(CMarkBar::IDC_CAMERA), "Camera\nON/OFF");
    EXPECT_TRUE(bar->IsDlgItemEnabled(CMarkBar::IDC_CAMERA));
    bar->PressButton(CMarkBar::IDC_CAMERA);
    EXPECT_EQ(dc->m_bShowCamera, 0);
    bar->PressButton(CMarkBar::IDC_CAMERA);
    EXPECT_EQ(dc->m_bShowCamera, 1);
}

TEST_F(CameraBarTest, WithoutCalibrationTheButtonShowsButStaysOff)
{
    CMarkBar* bar = Start("CAMERA=1\nCAMERATYPE=SIMULATED\n");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetCameraCalib(), nullptr);
    EXPECT_TRUE(bar->IsDlgItemVisible(CMarkBar::IDC_CAMERA));
    EXPECT_FALSE(bar->IsDlgItemEnabled(CMarkBar::IDC_CAMERA));
}
