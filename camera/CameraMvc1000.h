#pragma once

// The 24-bit 1280 x 1024 USB camera. Nothing in the program opens it; without the USB camera
// library it does not start. Grab fills the buffer and mirrors it by the stored flags. Its parameter
// file is the 36-byte capture block and a float 1.0 (40 bytes).

#include "camera/MvcCaptureInfo.h"
#include "platform/fennix/camera/Camera.h"

#include <vector>

class CCameraMvc1000 : public CCamera
{
public:
    CCameraMvc1000();
    ~CCameraMvc1000() override;

    // 24 bits only.
    int Create(int width, int height, int bitsPerPixel) override;
    void Close() override;
    int Grab() override;
    int LoadParameter(const QString& path) override;
    int SaveParameter(const QString& path) override;

    const MvcCaptureInfo& GetCaptureInfo() const { return m_info; }

    // The 40-byte parameter file of the 1280 x 1024 cameras.
    static int LoadParamFile(const QString& path, MvcCaptureInfo& info, float& factor);
    static int SaveParamFile(const QString& path, const MvcCaptureInfo& info, float factor);

private:
    std::vector<unsigned char> m_raw;
    MvcCaptureInfo m_info;
    float m_fFactor = 1.0f;
};
