#include "camera/CameraMvcF.h"

#include "camera/SimCameraDevice.h"

int CCameraMvcF::OpenDevice(int width, int height, int bitsPerPixel)
{
    if (!CCamera::Create(width, height, bitsPerPixel))
        return 0;
    m_info = MvcCaptureInfo::ForMvcF(width, height);
    if (!CSimCameraDevice::FindSingleDevice("MVC2")) {
        Close();
        return 0;
    }
    m_nDevice = 1;
    return 1;
}

void CCameraMvcF::SetMirror(int mirrorX, int mirrorY)
{
    if (!m_nDevice)
        return;
    m_nMirrorMode = (mirrorX ? 1 : 0) + (mirrorY ? 2 : 0);
    m_nMirrorX = mirrorX;
    m_nMirrorY = mirrorY;
}

void CCameraMvcF::SetExposure(int exposure)
{
    if (!m_nDevice)
        return;
    m_nExposure = exposure;
    m_info.exposure = exposure;
}
