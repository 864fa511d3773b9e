#pragma once

// The grey 1280 x 1024 USB camera reached through its own library. Nothing in the program
// opens it, and its library does not exist here: Create fails without a message, as it does
// whenever the library is missing. Its parameter file is that of CCameraMvc1000.

#include "camera/MvcCaptureInfo.h"
#include "platform/fennix/camera/Camera.h"

class CCameraMvc2 : public CCamera
{
public:
    CCameraMvc2();
    ~CCameraMvc2() override;

    int Create(int width, int height, int bitsPerPixel) override;
    int Grab() override;
    int LoadParameter(const QString& path) override;
    int SaveParameter(const QString& path) override;

private:
    MvcCaptureInfo m_info;
    float m_fFactor = 1.0f;
};
