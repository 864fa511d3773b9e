#pragma once

// The 24-bit USB camera that gives a frame on request: Grab takes one from the (simulated)
// device into a staging buffer, then copies and rectifies it into the frame buffer under the
// frame lock. Mirroring is the device's.

#include "camera/MvcCaptureInfo.h"
#include "platform/fennix/Camera.h"

#include <vector>

class CCameraMvcF24 : public CCamera
{
public:
    CCameraMvcF24();
    ~CCameraMvcF24() override;

    int Create(int width, int height, int bitsPerPixel) override;
    void Close() override;
    int Grab() override;
    void SetMirror(int mirrorX, int mirrorY) override;
    void SetLightContrast(int light, int contrast) override;
    void SetExposure(int exposure) override;

    void StartCapture(int, int) {}
    int GetMirrorMode() const { return m_nMirrorMode; }
    const MvcCaptureInfo& GetCaptureInfo() const { return m_info; }

private:
    MvcCaptureInfo m_info;
    std::vector<unsigned char> m_staging;   // width x height x 3, rows packed
    int m_nMirrorMode = 0;
};
