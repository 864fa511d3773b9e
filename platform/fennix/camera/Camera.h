#pragma once

// The camera base: owns one frame buffer and draws it. A device class fills the buffer, on
// request (Grab) or from its own thread; every access from another thread goes between
// LockBits and UnLockBits, so a reader holding the lock never sees half a frame.
//
// Frame layout: rows top-down, each BytesPerRow() bytes ((width x bits + 31) / 32 x 4);
// 8 bits are grey levels, 24 bits are B, G, R bytes.

#include <QRect>
#include <QRgb>
#include <QString>

#include <mutex>
#include <vector>

class QImage;
class QPainter;

class CCamera
{
public:
    CCamera();
    virtual ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Allocates a cleared frame buffer. Only 8 and 24 bits and positive sizes; 0 otherwise.
    virtual int Create(int width, int height, int bitsPerPixel);
    // Marks the device closed; the buffer stays so that a last picture can still be shown.
    virtual void Close();
    // Fills the buffer with a new frame. 1 on success, 0 when none came.
    virtual int Grab() = 0;
    // Mirrors the buffer in place: x left-right, y top-bottom (takes the lock).
    virtual void MirrorBit(int mirrorX, int mirrorY);
    // Copies the frame as grey levels (width x height bytes, rows packed) into out; 0 without
    // a buffer.
    virtual int GetGrayBit(std::vector<unsigned char>& out);
    // The colour and the grey level of a pixel; 0 outside the picture.
    virtual QRgb GetColor(int x, int y);
    virtual int GetGray(int x, int y);
    // Draws the frame scaled into rect. flags is unused. 0 without a buffer or painter.
    virtual int Show(QPainter* dc, const QRect& rect, unsigned flags = 0);
    // Parameter files of the device; the base has none.
    virtual int LoadParameter(const QString& path);
    virtual int SaveParameter(const QString& path);
    // Stores the mirror flags (the base applies them nowhere).
    virtual void SetMirror(int mirrorX, int mirrorY);
    virtual void SetLightContrast(int light, int contrast);
    virtual void SetExposure(int exposure);

    void LockBits() { m_lock.lock(); }
    void UnLockBits() { m_lock.unlock(); }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    int BytesPerRow() const { return m_nBytesPerRow; }
    int IsOpen() const { return m_nDevice != 0; }
    int GetMirrorX() const { return m_nMirrorX; }
    int GetMirrorY() const { return m_nMirrorY; }
    int GetExposure() const { return m_nExposure; }
    // The buffer; read or write it only under the lock when a device thread fills it.
    unsigned char* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    // A deep copy of the frame as an image (taken under the lock); null without a buffer.
    QImage CopyImage();

    static int RowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }
    // Mirrors a frame in place; the lock is the caller's.
    static void MirrorFrame(unsigned char* bits, int width, int height, int bitsPerPixel,
                            int stride, int mirrorX, int mirrorY);

protected:
    int m_nDevice = 0;   // device handle, 0 while closed
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nBytesPerRow = 0;
    std::vector<unsigned char> m_bits;
    int m_nMirrorX = 0;
    int m_nMirrorY = 0;
    int m_nExposure = 0;
    std::mutex m_lock;
};

// Holds a camera's frame lock for a scope.
class CCameraLock
{
public:
    explicit CCameraLock(CCamera* cam) : m_pCam(cam)
    {
        if (m_pCam)
            m_pCam->LockBits();
    }
    ~CCameraLock()
    {
        if (m_pCam)
            m_pCam->UnLockBits();
    }
    CCameraLock(const CCameraLock&) = delete;
    CCameraLock& operator=(const CCameraLock&) = delete;

private:
    CCamera* m_pCam;
};
