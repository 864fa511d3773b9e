#include "camera/CameraVfw.h"

#include "camera/DlgVideoSource.h"

#include <QCamera>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

CCameraVfw::CCameraVfw() = default;

CCameraVfw::~CCameraVfw()
{
    Close();
}

int CCameraVfw::ConnectSink()
{
    if (!CCamera::Create(WIDTH, HEIGHT, 24))
        return 0;
    m_pSink = std::make_unique<QVideoSink>();
    connect(m_pSink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& f) { OnVideoFrame(f); });
    return 1;
}

int CCameraVfw::CreateWithWindow(int, int, int, QWidget* parent)
{
    if (!ConnectSink())
        return 0;
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        Close();
        return 0;
    }
    // The operator picks the input, as the driver's source dialog lets one do.
    QStringList names;
    for (const QCameraDevice& d : inputs)
        names << d.description();
    const int chosen = CDlgVideoSource::ChooseInput(names, parent);
    m_pCamera = std::make_unique<QCamera>(inputs.value(chosen, inputs.first()));
    m_pSession = std::make_unique<QMediaCaptureSession>();
    m_pSession->setCamera(m_pCamera.get());
    m_pSession->setVideoSink(m_pSink.get());
    m_pCamera->start();
    if (m_pCamera->error() != QCamera::NoError) {
        Close();
        return 0;
    }
    m_nDevice = 1;
    return 1;
}

void CCameraVfw::OnVideoFrame(const QVideoFrame& frame)
{
    QImage img = frame.toImage();
    if (img.isNull())
        return;
    if (img.size() != QSize(m_nWidth, m_nHeight))
        img = img.scaled(m_nWidth, m_nHeight);
    img = img.convertToFormat(QImage::Format_BGR888);
    CCameraLock lock(this);
    if (m_bits.empty())
        return;
    const size_t n = size_t(m_nWidth) * 3;
    for (int y = 0; y < m_nHeight; ++y)
        std::memcpy(m_bits.data() + size_t(y) * size_t(m_nBytesPerRow), img.constScanLine(y), n);
    MirrorFrame(m_bits.data(), m_nWidth, m_nHeight, 24, m_nBytesPerRow, m_nMirrorX, m_nMirrorY);
    ++m_nFrames;
}

int CCameraVfw::Grab()
{
    CCameraLock lock(this);
    const int fresh = m_nFrames != m_nGrabbed ? 1 : 0;
    m_nGrabbed = m_nFrames;
    return fresh;
}

void CCameraVfw::Close()
{
    if (m_pCamera)
        m_pCamera->stop();
    m_pSession.reset();
    m_pCamera.reset();
    m_pSink.reset();
    CCamera::Close();
}
