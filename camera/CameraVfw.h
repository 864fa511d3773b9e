#pragma once

// The video camera: a video input of the system (V4L2 through Qt Multimedia) at
// 640 x 480, 24 bits, whatever size is asked for. Frames arrive in a video sink on the user
// interface thread; each is converted to B, G, R rows at the buffer's stride, mirrored by the
// stored flags, under the frame lock. Grab reports whether a frame has come since the last
// grab. No file is written. Creating it asks the operator which video input to open.

#include "platform/fennix/camera/Camera.h"

#include <QObject>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;
class QWidget;

class CCameraVfw : public QObject, public CCamera
{
    Q_OBJECT

public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    CCameraVfw();
    ~CCameraVfw() override;

    // 0 without a video input or when it cannot be started.
    int CreateWithWindow(int width, int height, int bits, QWidget* parent);
    int CreateCapture(int width, int height, int bits, QWidget* parent)
    {
        return CreateWithWindow(width, height, bits, parent);
    }
    void Close() override;
    int Grab() override;

    // The sink the device feeds; made by CreateWithWindow (or ConnectSink for a test source).
    QVideoSink* GetSink() const { return m_pSink.get(); }
    // Makes the 640 x 480 x 24 buffer and the sink without a device.
    int ConnectSink();
    // Copies one frame into the buffer.
    void OnVideoFrame(const QVideoFrame& frame);

private:
    std::unique_ptr<QVideoSink> m_pSink;
    std::unique_ptr<QCamera> m_pCamera;
    std::unique_ptr<QMediaCaptureSession> m_pSession;
    int m_nFrames = 0;
    int m_nGrabbed = 0;
};
