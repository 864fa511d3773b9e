#pragma once

// The 24-bit USB camera that gives a frame on request (it starts only where the USB camera
// library is; see CSimCameraDevice): Grab takes one from the device into a staging buffer,
// then copies and rectifies it into the frame buffer under the frame lock. Mirroring is the
// device's.

#include "camera/CameraMvcF.h"

#include <vector>

class CCameraMvcF24 : public CCameraMvcF
{
public:
    CCameraMvcF24();
    ~CCameraMvcF24() override;

    int Create(int width, int height, int bitsPerPixel) override;
    void Close() override;
    int Grab() override;

    void StartCapture(int, int) {}

private:
    std::vector<unsigned char> m_staging;   // width x height x 3, rows packed
};
