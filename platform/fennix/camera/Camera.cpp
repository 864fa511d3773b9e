#include "platform/fennix/camera/Camera.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

CCamera::CCamera() = default;

CCamera::~CCamera() = default;

int CCamera::Create(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24))
        return 0;
    CCameraLock lock(this);
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitsPerPixel;
    m_nBytesPerRow = RowBytes(width, bitsPerPixel);
    m_bits.assign(size_t(m_nBytesPerRow) * size_t(height), 0);
    return 1;
}

void CCamera::Close()
{
    m_nDevice = 0;
}

void CCamera::MirrorFrame(unsigned char* bits, int width, int height, int bitsPerPixel,
                          int stride, int mirrorX, int mirrorY)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    const int bpp = bitsPerPixel / 8;
    if (mirrorX) {
        for (int y = 0; y < height; ++y) {
            unsigned char* row = bits + size_t(y) * size_t(stride);
            for (int a = 0, b = width - 1; a < b; ++a, --b)
                std::swap_ranges(row + a * bpp, row + (a + 1) * bpp, row + b * bpp);
        }
    }
    if (mirrorY) {
        const size_t n = size_t(width) * size_t(bpp);
        for (int a = 0, b = height - 1; a < b; ++a, --b)
            std::swap_ranges(bits + size_t(a) * size_t(stride), bits + size_t(a) * size_t(stride) + n,
                             bits + size_t(b) * size_t(stride));
    }
}

void CCamera::MirrorBit(int mirrorX, int mirrorY)
{
    CCameraLock lock(this);
    MirrorFrame(GetBits(), m_nWidth, m_nHeight, m_nBitCount, m_nBytesPerRow, mirrorX, mirrorY);
}

int CCamera::GetGrayBit(std::vector<unsigned char>& out)
{
    CCameraLock lock(this);
    if (m_bits.empty())
        return 0;
    out.resize(size_t(m_nWidth) * size_t(m_nHeight));
    for (int y = 0; y < m_nHeight; ++y) {
        const unsigned char* row = m_bits.data() + size_t(y) * size_t(m_nBytesPerRow);
        unsigned char* dst = out.data() + size_t(y) * size_t(m_nWidth);
        if (m_nBitCount == 8) {
            std::memcpy(dst, row, size_t(m_nWidth));
        } else {
            for (int x = 0; x < m_nWidth; ++x)
                dst[x] = (unsigned char)qGray(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }
    return 1;
}

QRgb CCamera::GetColor(int x, int y)
{
    CCameraLock lock(this);
    if (m_bits.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    const unsigned char* p = m_bits.data() + size_t(y) * size_t(m_nBytesPerRow);
    if (m_nBitCount == 8)
        return qRgb(p[x], p[x], p[x]);
    return qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
}

int CCamera::GetGray(int x, int y)
{
    const QRgb c = GetColor(x, y);
    return qGray(c);
}

QImage CCamera::CopyImage()
{
    CCameraLock lock(this);
    if (m_bits.empty())
        return QImage();
    const QImage::Format f = m_nBitCount == 8 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    return QImage(m_bits.data(), m_nWidth, m_nHeight, m_nBytesPerRow, f).copy();
}

int CCamera::Show(QPainter* dc, const QRect& rect, unsigned)
{
    if (!dc || rect.isEmpty())
        return 0;
    const QImage img = CopyImage();
    if (img.isNull())
        return 0;
    dc->drawImage(rect, img);
    return 1;
}

int CCamera::LoadParameter(const QString&)
{
    return 0;
}

int CCamera::SaveParameter(const QString&)
{
    return 0;
}

void CCamera::SetMirror(int mirrorX, int mirrorY)
{
    m_nMirrorX = mirrorX;
    m_nMirrorY = mirrorY;
}

void CCamera::SetLightContrast(int, int) {}

void CCamera::SetExposure(int exposure)
{
    m_nExposure = exposure;
}
