#pragma once

// The frame grabber, driven through its own library, work directory + "Pc2visiondll.dll",
// loaded when the camera is created. Without that library (or with one that lacks an entry or
// finds no grabber) Create says why and fails; nothing stands in for it. Grab reads a frame
// from the grabber and mirrors it by the flags SetMirror stored.

#include "platform/fennix/camera/Camera.h"

#include <memory>

class QLibrary;

class CCameraPc2Vision : public CCamera
{
public:
    CCameraPc2Vision();
    ~CCameraPc2Vision() override;

    // "Can not load <path>", "Pc2visiondll.dll is not a valid dll!" or "PC2V_Initial failed!"
    // with 0. The library stays loaded until Close.
    int Create(int width, int height, int bitsPerPixel) override;
    // Also closes the grabber and unloads its library.
    void Close() override;
    int Grab() override;

private:
    using InitialFunc = int (*)(const char*);
    using GetBitsFunc = void (*)(int, void*);
    using SetMirrorFunc = void (*)(int, int);
    using CloseFunc = void (*)();

    std::unique_ptr<QLibrary> m_pLib;
    InitialFunc m_pInitial = nullptr;
    GetBitsFunc m_pGetBits = nullptr;
    SetMirrorFunc m_pSetMirror = nullptr;   // must be there, though it is never called
    CloseFunc m_pClose = nullptr;
};
