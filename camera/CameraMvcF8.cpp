#include "camera/CameraMvcF8.h"

#include "camera/SimCameraDevice.h"
#include "platform/fennix/camera/CameraCalib.h"

#include <chrono>
#include <cstring>
#include <vector>

CCameraMvcF8::CCameraMvcF8() = default;

CCameraMvcF8::~CCameraMvcF8()
{
    Close();
}

int CCameraMvcF8::Create(int width, int height, int bitsPerPixel)
{
    if (!OpenDevice(width, height, bitsPerPixel))
        return 0;
    StartCapture(0, 0);
    return 1;
}

void CCameraMvcF8::StartCapture(int, int)
{
    if (!m_nDevice || m_thread.joinable())
        return;
    m_bRun = true;
    m_thread = std::thread([this] { DeviceLoop(); });
}

void CCameraMvcF8::DeviceLoop()
{
    std::vector<unsigned char> frame(size_t(m_nBytesPerRow) * size_t(m_nHeight));
    while (m_bRun) {
        if (CSimCameraDevice::Fill(frame.data(), m_nWidth, m_nHeight, m_nBitCount, m_nBytesPerRow)) {
            const int mode = m_nMirrorMode;
            MirrorFrame(frame.data(), m_nWidth, m_nHeight, m_nBitCount, m_nBytesPerRow, mode & 1,
                        mode & 2);
            OnRawFrame(frame.data());
        }
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_frameCame.wait_for(lock, std::chrono::milliseconds(CSimCameraDevice::GetPushPeriod()),
                             [this] { return !m_bRun; });
    }
}

void CCameraMvcF8::OnRawFrame(const unsigned char* data)
{
    {
        CCameraLock lock(this);
        if (m_bits.empty() || !data)
            return;
        std::memcpy(m_bits.data(), data, m_bits.size());
        if (const CCameraCalib* calib = GetCameraCalib())
            calib->RectifyFrame(m_info.width, m_info.height, m_nBitCount, m_bits.data());
        ++m_nFrames;
    }
    std::lock_guard<std::mutex> lock(m_waitLock);
    m_frameCame.notify_all();
}

int CCameraMvcF8::Grab()
{
    if (!m_nDevice)
        return 0;
    const int before = m_nFrames;
    std::unique_lock<std::mutex> lock(m_waitLock);
    return m_frameCame.wait_for(lock, std::chrono::milliseconds(GRAB_TIMEOUT_MS),
                                [&] { return m_nFrames != before || !m_bRun; })
                   && m_nFrames != before
               ? 1
               : 0;
}

void CCameraMvcF8::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_bRun = false;
        m_frameCame.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    CCamera::Close();
}
