#pragma once

// The 8-bit USB camera that pushes its frames (it starts only where the USB camera library is;
// see CSimCameraDevice): the device delivers frames on a thread of its own; each is copied
// into the frame buffer and rectified through the registered calibration under the frame lock.
// Grab waits for the next frame, at most GRAB_TIMEOUT_MS. Mirroring is the device's: it mirrors
// the frames it delivers.
//
// Close stops the device thread and waits for it, so no frame is being rectified afterwards.

#include "camera/CameraMvcF.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CCameraMvcF8 : public CCameraMvcF
{
public:
    static constexpr int GRAB_TIMEOUT_MS = 500;

    CCameraMvcF8();
    ~CCameraMvcF8() override;

    int Create(int width, int height, int bitsPerPixel) override;
    void Close() override;
    // 1 when a new frame came within GRAB_TIMEOUT_MS, 0 otherwise (or when closed).
    int Grab() override;

    void StartCapture(int, int);
    // One frame from the device (height x bytes-per-row bytes).
    void OnRawFrame(const unsigned char* data);

    int GetFrameCount() const { return m_nFrames.load(); }

private:
    void DeviceLoop();

    std::atomic<int> m_nFrames{0};
    std::thread m_thread;
    std::atomic<bool> m_bRun{false};
    std::mutex m_waitLock;
    std::condition_variable m_frameCame;
};
