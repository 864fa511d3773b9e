#include "camera/CameraPc2Vision.h"

#include "camera/SimCameraDevice.h"
#include "platform/ui/MessageBox.h"

namespace {
bool g_bGrabbing = false;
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
    if (!m_nDevice || g_bGrabbing)
        return 0;
    g_bGrabbing = true;
    int ok;
    {
        CCameraLock lock(this);
        ok = CSimCameraDevice::Fill(GetBits(), m_nWidth, m_nHeight, m_nBitCount, m_nBytesPerRow)
                 ? 1
                 : 0;
    }
    if (ok)
        MirrorBit(m_nMirrorX, m_nMirrorY);
    g_bGrabbing = false;
    return ok;
}

void CCameraPc2Vision::SetMirror(int mirrorX, int mirrorY)
{
    m_nMirrorX = mirrorX;
    m_nMirrorY = mirrorY;
}

void CCameraPc2Vision::Close()
{
    CCamera::Close();
}
