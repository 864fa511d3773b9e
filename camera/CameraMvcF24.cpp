#include "camera/CameraMvcF24.h"

#include "camera/SimCameraDevice.h"
#include "platform/fennix/camera/CameraCalib.h"

#include <cstring>

namespace {
bool g_bGrabbing = false;   // one grab of this class at a time
} // namespace

CCameraMvcF24::CCameraMvcF24() = default;

CCameraMvcF24::~CCameraMvcF24()
{
    Close();
}

int CCameraMvcF24::Create(int width, int height, int bitsPerPixel)
{
    if (!OpenDevice(width, height, bitsPerPixel))
        return 0;
    m_staging.assign(size_t(width) * size_t(height) * 3, 0);
    StartCapture(0, 0);
    return 1;
}

int CCameraMvcF24::Grab()
{
    if (!m_nDevice || g_bGrabbing || m_nBitCount != 24)
        return 0;
    g_bGrabbing = true;
    const int packed = m_nWidth * 3;
    int ok = CSimCameraDevice::Fill(m_staging.data(), m_nWidth, m_nHeight, 24, packed) ? 1 : 0;
    if (ok) {
        MirrorFrame(m_staging.data(), m_nWidth, m_nHeight, 24, packed, m_nMirrorMode & 1,
                    m_nMirrorMode & 2);
        CCameraLock lock(this);
        for (int y = 0; y < m_nHeight; ++y)
            std::memcpy(m_bits.data() + size_t(y) * size_t(m_nBytesPerRow),
                        m_staging.data() + size_t(y) * size_t(packed), size_t(packed));
        if (const CCameraCalib* calib = GetCameraCalib())
            calib->RectifyFrame(m_info.width, m_info.height, m_nBitCount, m_bits.data());
    }
    g_bGrabbing = false;
    return ok;
}

void CCameraMvcF24::Close()
{
    CCamera::Close();
    m_staging.clear();
    m_staging.shrink_to_fit();
}
