#pragma once

// The simulated camera hardware. It fills the frames of the simulated camera type: by default a
// grid plate marked as simulated, or whatever the installed frame source gives, so tests and the
// ring scan can supply their own pictures.
//
// The USB cameras' device library is not part of this system: those cameras fail to start.
// Only a test that installs this device in the library's place (SetUsbLibrary) gets them to
// start, find the devices it reports and receive its frames.

#include <functional>

class CCamera;

class CSimCameraDevice
{
public:
    // Fills one frame (rows of stride bytes, 8 bits grey or 24 bits B, G, R); false when the
    // device delivers no frame this time.
    using FrameSource = std::function<bool(unsigned char* bits, int width, int height,
                                           int bitsPerPixel, int stride)>;

    // An empty source restores the grid plate.
    static void SetFrameSource(FrameSource source);
    // Whether this device stands in for the USB cameras' library (default false: absent).
    static void SetUsbLibrary(bool present);
    static bool HasUsbLibrary();
    // Cameras found on the bus at start-up (default 1): 0 fails the start, 2 or more are refused.
    static void SetDeviceCount(int count);
    static int GetDeviceCount();
    // The period of a pushing camera's frames, milliseconds (default 20).
    static void SetPushPeriod(int ms);
    static int GetPushPeriod();
    // Back to the defaults (tests).
    static void Reset();

    // One frame from the installed source or the grid plate.
    static bool Fill(unsigned char* bits, int width, int height, int bitsPerPixel, int stride);
    // The grid plate: white with black lines (every 32 pixels or a sixteenth of the width, the
    // larger) and the word "SIMULATED".
    static void DrawPlate(unsigned char* bits, int width, int height, int bitsPerPixel, int stride);

    // The start-up of a USB camera that drives a single device: true when exactly one answers;
    // two or more are refused with a message naming the model. Without the library, false and
    // no message (the camera's creator says that it failed).
    static bool FindSingleDevice(const char* model);
    // A grab on request: fills the open camera's buffer under its frame lock, then mirrors it by
    // the stored flags. busy is the calling class's flag that keeps one grab at a time.
    static int GrabInto(CCamera& cam, bool& busy);
};
