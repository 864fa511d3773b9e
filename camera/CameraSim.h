#pragma once

// The simulated camera, a camera type of its own ("SIMULATED"), chosen by name and never in
// place of a missing device: Grab takes a frame from the simulated camera device (the grid
// plate labelled "SIMULATED", or the frames a test installs) and mirrors it by the flags
// SetMirror stored.

#include "platform/fennix/camera/Camera.h"

class CCameraSim : public CCamera
{
public:
    CCameraSim();
    ~CCameraSim() override;

    int Create(int width, int height, int bitsPerPixel) override;
    int Grab() override;
};
