#pragma once

// The 8-bit USB camera that pushes its frames: the (simulated) device delivers frames on a
// thread of its own; each is copied into the frame buffer and rectified through the registered
// calibration under the frame lock. Grab waits for the next frame, at most GRAB_TIMEOUT_MS.
// Mirroring is the device's: it mirrors the frames it delivers.
//
// Close stops the device thread and waits for it, so no frame is being rectified afterwards.

#include "camera/MvcCaptureInfo.h"
#include "platform/fennix/Camera.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CCameraMvcF8 : public CCamera
{
public:
    static constexpr int GRAB_TIMEOUT_MS = 500;

    CCameraMvcF8();
    ~CCameraMvcF8() override;

    int Create(int width, int height, int bitsPerPixel) override;
    void Close() override;
    // 1 when a new frame came within GRAB_TIMEOUT_MS, 0 otherwise (or when closed).
    int Grab() override;
    void SetMirror(int mirrorX, int mirrorY) override;
    void SetLightContrast(int light, int contrast) override;
    void SetExposure(int exposure) override;

    void StartCapture(int, int);
    // One frame from the device (height x bytes-per-row bytes).
    void OnRawFrame(const unsigned char* data);

    int GetFrameCount() const { return m_nFrames.load(); }
    int GetMirrorMode() const { return m_nMirrorMode.load(); }
    const MvcCaptureInfo& GetCaptureInfo() const { return m_info; }

private:
    void DeviceLoop();

    std::atomic<int> m_nFrames{0};
    MvcCaptureInfo m_info;
    std::atomic<int> m_nMirrorMode{0};   // bit 0 horizontal, bit 1 vertical
    std::thread m_thread;
    std::atomic<bool> m_bRun{false};
    std::mutex m_waitLock;
    std::condition_variable m_frameCame;
};
