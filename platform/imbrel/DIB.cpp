#include "platform/imbrel/DIB.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

bool SizeAccepted(int width, int height)
{
    return width > 0 && height > 0 && width <= CDIB::kMaxSide && height <= CDIB::kMaxSide
        && qint64(width) * height <= CDIB::kMaxPixels;
}

QImage GreyFromRgb32(const QImage& rgb)
{
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    grey.setDotsPerMeterX(rgb.dotsPerMeterX());
    grey.setDotsPerMeterY(rgb.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y)
    {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = grey.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            dst[x] = uchar(CDIB::GreyLevel(src[x]));
    }
    return grey;
}

// Transparent parts become white, so a logo on a clear background previews and marks as one
// on blank material.
QImage Rgb32OverWhite(const QImage& image)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rgb(image.size(), QImage::Format_RGB32);
    if (premultiplied.isNull() || rgb.isNull())
        return QImage();
    rgb.setDotsPerMeterX(image.dotsPerMeterX());
    rgb.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y)
    {
        const QRgb* src = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
        {
            const QRgb p = src[x];
            const int white = 255 - qAlpha(p);
            dst[x] = qRgb(qRed(p) + white, qGreen(p) + white, qBlue(p) + white);
        }
    }
    return rgb;
}

// Flips left and right (horizontal) or top and bottom; the image is kept when that fails.
int Mirror(QImage& image, bool horizontal)
{
    if (image.isNull())
        return 0;
    QImage mirrored = image.mirrored(horizontal, !horizontal);
    if (mirrored.isNull())
        return 0;
    image = mirrored;
    return 1;
}

} // namespace

CDIB::CDIB(const QImage& image)
{
    Adopt(image);
}

const QImage& CDIB::GetImage() const
{
    return m_image;
}

int CDIB::GreyLevel(QRgb colour)
{
    return (299 * qRed(colour) + 587 * qGreen(colour) + 114 * qBlue(colour) + 500) / 1000;
}

int CDIB::Adopt(const QImage& image)
{
    Destroy();
    if (image.isNull() || !SizeAccepted(image.width(), image.height()))
        return 0;

    const bool grey = !image.hasAlphaChannel()
        && (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16
            || (image.depth() <= 8 && image.allGray()));
    const QImage rgb = image.hasAlphaChannel() ? Rgb32OverWhite(image)
                                               : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return 0;
    QImage result = grey ? GreyFromRgb32(rgb) : rgb;
    if (result.isNull())
        return 0;
    m_image = result;
    return 1;
}

int CDIB::ReadPicture(QImageReader& reader, QImage& image)
{
    image = QImage();
    // A small file may declare a picture of gigabytes: its header is checked before anything
    // is decoded, and the decoder's own limit, ours whatever the process or its environment
    // set, holds for pictures that give no size first.
    struct LimitScope
    {
        const int old = QImageReader::allocationLimit();
        LimitScope() { QImageReader::setAllocationLimit(kDecodeLimitMB); }
        ~LimitScope() { QImageReader::setAllocationLimit(old); }
    } limit;
    const QSize size = reader.size();
    if (size.isValid() && !SizeAccepted(size.width(), size.height()))
        return READ_TOOLARGE;
    QImage decoded;
    if (!reader.read(&decoded))
        return READ_FAILED;
    if (!SizeAccepted(decoded.width(), decoded.height()))
        return READ_TOOLARGE;
    image = decoded;
    return READ_OK;
}

int CDIB::LoadImageFile(const QString& path, int* result)
{
    Destroy();
    // Opening a FIFO would wait for a writer; a device never ends.
    if (!QFileInfo(path).isFile()) {
        if (result)
            *result = READ_FAILED;
        return 0;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image;
    int r = ReadPicture(reader, image);
    if (r == READ_OK && !Adopt(image))
        r = READ_FAILED;
    if (result)
        *result = r;
    return r == READ_OK ? 1 : 0;
}

int CDIB::Create(int width, int height, int bitCount, const uchar* bits)
{
    Destroy();
    if (!SizeAccepted(width, height) || (bitCount != 8 && bitCount != 32))
        return 0;
    QImage image(width, height, bitCount == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    if (bits)
    {
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), bits + y * stride, size_t(stride));
    }
    else
    {
        image.fill(bitCount == 8 ? 0u : qRgb(0, 0, 0));
    }
    m_image = image;
    return 1;
}

int CDIB::Create(const QImage& image)
{
    return Adopt(image);
}

int CDIB::SaveBMP(const QString& path) const
{
    if (m_image.isNull())
        return 0;
    QImage out = m_image;
    if (m_image.format() == QImage::Format_Grayscale8)
    {
        // BMP has no grey format: an 8-bit palette of the 256 grey levels keeps the bytes as they are.
        out = QImage(m_image.size(), QImage::Format_Indexed8);
        if (out.isNull())
            return 0;
        QList<QRgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
        out.setColorTable(palette);
        out.setDotsPerMeterX(m_image.dotsPerMeterX());
        out.setDotsPerMeterY(m_image.dotsPerMeterY());
        for (int y = 0; y < m_image.height(); ++y)
            std::memcpy(out.scanLine(y), m_image.constScanLine(y), size_t(m_image.width()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    QImageWriter writer(&file, "bmp");
    // A flush that fails would still be renamed in place by commit: the file would be cut.
    if (!writer.write(out) || !file.flush())
    {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? 1 : 0;
}

void CDIB::Destroy()
{
    m_image = QImage();
}

void CDIB::FreeDIB()
{
    Destroy();
}

bool CDIB::IsValid() const
{
    return !m_image.isNull();
}

int CDIB::GetWidth() const
{
    return m_image.width();
}

int CDIB::GetHeight() const
{
    return m_image.height();
}

int CDIB::GetBitCount() const
{
    return m_image.isNull() ? 0 : m_image.depth();
}

int CDIB::GetBytesPerLine() const
{
    return m_image.isNull() ? 0 : int(m_image.bytesPerLine());
}

uchar* CDIB::GetBits()
{
    return m_image.isNull() ? nullptr : m_image.bits();
}

const uchar* CDIB::GetBits() const
{
    return m_image.isNull() ? nullptr : m_image.constBits();
}

QRgb CDIB::GetPixel(int x, int y) const
{
    if (!m_image.valid(x, y))
        return 0;
    if (m_image.format() == QImage::Format_Grayscale8)
    {
        const int g = m_image.constScanLine(y)[x];
        return qRgb(g, g, g);
    }
    return reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x] | 0xff000000u;
}

int CDIB::SetPixel(int x, int y, QRgb colour)
{
    if (!m_image.valid(x, y) || !m_image.bits())
        return 0;
    if (m_image.format() == QImage::Format_Grayscale8)
        m_image.scanLine(y)[x] = uchar(GreyLevel(colour));
    else
        reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour | 0xff000000u;
    return 1;
}

int CDIB::GetPixelGrayLever(int x, int y) const
{
    if (!m_image.valid(x, y))
        return -1;
    if (m_image.format() == QImage::Format_Grayscale8)
        return m_image.constScanLine(y)[x];
    return GreyLevel(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]);
}

int CDIB::MirrorX()
{
    return Mirror(m_image, true);
}

int CDIB::MirrorY()
{
    return Mirror(m_image, false);
}

int CDIB::ColorTransform(const std::function<QRgb(QRgb)>& transform)
{
    // bits() unshares a copied bitmap and is null when that fails.
    if (m_image.isNull() || !transform || !m_image.bits())
        return 0;
    const bool grey = m_image.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < m_image.height(); ++y)
    {
        if (grey)
        {
            uchar* row = m_image.scanLine(y);
            for (int x = 0; x < m_image.width(); ++x)
                row[x] = uchar(GreyLevel(transform(qRgb(row[x], row[x], row[x]))));
        }
        else
        {
            QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < m_image.width(); ++x)
                row[x] = transform(row[x] | 0xff000000u) | 0xff000000u;
        }
    }
    return 1;
}

int CDIB::Invert()
{
    return ColorTransform([](QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); });
}

int CDIB::ToGreyScale()
{
    if (m_image.isNull())
        return 0;
    if (m_image.format() == QImage::Format_Grayscale8)
        return 1;
    QImage grey = GreyFromRgb32(m_image);
    if (grey.isNull())
        return 0;
    m_image = grey;
    return 1;
}

int CDIB::ToLighten(double brightness, double contrast)
{
    if (m_image.isNull() || !std::isfinite(brightness) || !std::isfinite(contrast))
        return 0;
    const double b = std::clamp(brightness, -1.0, 1.0) * 255.0;
    const double k = std::tan((std::clamp(contrast, -1.0, 0.98) + 1.0) * std::numbers::pi / 4.0);
    uchar lut[256];
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(std::clamp(std::lround((v - 127.5) * k + 127.5 + b), 0L, 255L));
    if (!m_image.bits())
        return 0;
    const bool grey = m_image.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < m_image.height(); ++y)
    {
        uchar* row = m_image.scanLine(y);
        if (grey)
        {
            for (int x = 0; x < m_image.width(); ++x)
                row[x] = lut[row[x]];
        }
        else
        {
            QRgb* px = reinterpret_cast<QRgb*>(row);
            for (int x = 0; x < m_image.width(); ++x)
                px[x] = qRgb(lut[qRed(px[x])], lut[qGreen(px[x])], lut[qBlue(px[x])]);
        }
    }
    return 1;
}

int CDIB::JarvisDither()
{
    if (!ToGreyScale() || !m_image.bits())
        return 0;
    const int w = m_image.width();
    const int h = m_image.height();
    // Three rows of errors (in 1/48 units), two pixels of margin on each side, so the inner
    // loop needs no bounds checks.
    const int stride = w + 4;
    std::vector<int> err(size_t(stride) * 3, 0);
    int* rows[3] = {err.data(), err.data() + stride, err.data() + 2 * stride};
    for (int y = 0; y < h; ++y)
    {
        uchar* line = m_image.scanLine(y);
        int* e0 = rows[0] + 2;
        int* e1 = rows[1] + 2;
        int* e2 = rows[2] + 2;
        for (int x = 0; x < w; ++x)
        {
            const int v = line[x] * 48 + e0[x];
            const int out = v >= 128 * 48 ? 255 : 0;
            line[x] = uchar(out);
            const int q = v - out * 48;
            // q / 48 spread with the weights 7 5 / 3 5 7 5 3 / 1 3 5 3 1 (sum 48).
            const int q1 = q / 48, q3 = q * 3 / 48, q5 = q * 5 / 48, q7 = q * 7 / 48;
            e0[x + 1] += q7; e0[x + 2] += q5;
            e1[x - 2] += q3; e1[x - 1] += q5; e1[x] += q7; e1[x + 1] += q5; e1[x + 2] += q3;
            e2[x - 2] += q1; e2[x - 1] += q3; e2[x] += q5; e2[x + 1] += q3; e2[x + 2] += q1;
        }
        // The row just done is free for the row after next.
        std::fill(rows[0], rows[0] + stride, 0);
        std::rotate(rows, rows + 1, rows + 3);
    }
    return 1;
}

int CDIB::Resample(int width, int height)
{
    if (m_image.isNull() || !SizeAccepted(width, height))
        return 0;
    if (width == m_image.width() && height == m_image.height())
        return 1;
    QImage scaled = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return 0;
    if (scaled.format() != m_image.format())
        scaled = scaled.convertToFormat(m_image.format());
    m_image = scaled;
    return 1;
}

int CDIB::DrawDIB(QPainter* painter, const QRect& target) const
{
    if (m_image.isNull() || !painter || !painter->isActive() || !target.isValid())
        return 0;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_image);
    painter->restore();
    return 1;
}
