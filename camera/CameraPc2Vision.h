#pragma once

// The frame grabber: its library is absent here, so the simulated device answers in its
// place. Grab fills the frame buffer and mirrors it by the flags SetMirror stored.

#include "platform/fennix/Camera.h"

class CCameraPc2Vision : public CCamera
{
public:
    CCameraPc2Vision();
    ~CCameraPc2Vision() override;

    // "PC2V_Initial failed!" when no device answers.
    int Create(int width, int height, int bitsPerPixel) override;
    int Grab() override;
};
