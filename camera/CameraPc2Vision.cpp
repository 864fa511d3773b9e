#include "camera/CameraPc2Vision.h"

#include "camera/SimCameraDevice.h"
#include "platform/ui/MessageBox.h"

namespace {
bool g_bGrabbing = false;   // one grab of this class at a time
} // namespace

CCameraPc2Vision::CCameraPc2Vision() = default;

CCameraPc2Vision::~CCameraPc2Vision()
{
    Close();
}

int CCameraPc2Vision::Create(int width, int height, int bitsPerPixel)
{
    if (!CCamera::Create(width, height, bitsPerPixel))
        return 0;
    if (CSimCameraDevice::GetDeviceCount() <= 0) {
        AfxMessageBox(QStringLiteral("PC2V_Initial failed!"));
        return 0;
    }
    m_nDevice = 1;
    return 1;
}

int CCameraPc2Vision::Grab()
{
    return CSimCameraDevice::GrabInto(*this, g_bGrabbing);
}
