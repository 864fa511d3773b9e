#include "camera/CameraSim.h"

#include "camera/SimCameraDevice.h"

namespace {
bool g_bGrabbing = false;   // one grab of this class at a time
} // namespace

CCameraSim::CCameraSim() = default;

CCameraSim::~CCameraSim()
{
    Close();
}

int CCameraSim::Create(int width, int height, int bitsPerPixel)
{
    if (!CCamera::Create(width, height, bitsPerPixel))
        return 0;
    m_nDevice = 1;
    return 1;
}

int CCameraSim::Grab()
{
    return CSimCameraDevice::GrabInto(*this, g_bGrabbing);
}
