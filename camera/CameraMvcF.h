#pragma once

// What the two MVC-F USB cameras (8 and 24 bits) share: their capture block, and
// mirroring and exposure, which are the device's and so take effect only while it is open.
// Without the USB camera library they do not open, and the caller says that they failed.

#include "camera/MvcCaptureInfo.h"
#include "platform/fennix/camera/Camera.h"

#include <atomic>

class CCameraMvcF : public CCamera
{
public:
    void SetMirror(int mirrorX, int mirrorY) override;
    void SetExposure(int exposure) override;

    int GetMirrorMode() const { return m_nMirrorMode.load(); }
    const MvcCaptureInfo& GetCaptureInfo() const { return m_info; }

protected:
    // The start-up both share: the frame buffer, the capture block and the one device (two or
    // more are refused). 0 leaves the camera closed.
    int OpenDevice(int width, int height, int bitsPerPixel);

    MvcCaptureInfo m_info;
    std::atomic<int> m_nMirrorMode{0};   // bit 0 horizontal, bit 1 vertical
};
