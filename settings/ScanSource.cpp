#include "settings/ScanSource.h"

#include <cstring>

namespace {

constexpr double INCHES_PER_METRE = 1.0 / 0.0254;

QRgb BitColour(const unsigned char* line, int bit)
{
    return (line[bit >> 3] >> (7 - (bit & 7))) & 1;
}

} // namespace

QImage ScanPageToImage(const ScanParams& p, const QByteArray& data, double dpi)
{
    if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0 || !p.lastFrame)
        return QImage();
    if (p.format != ScanParams::GRAY && p.format != ScanParams::RGB)
        return QImage();
    const int channels = p.format == ScanParams::RGB ? 3 : 1;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return QImage();
    const qint64 need = (qint64(p.pixelsPerLine) * channels * p.depth + 7) / 8;
    if (p.bytesPerLine < need)
        return QImage();
    // Scanners that do not know the length beforehand (hand scanners) end with the data.
    const int lines = int(data.size() / p.bytesPerLine);
    if (lines <= 0)
        return QImage();
    const int w = p.pixelsPerLine;
    QImage img;
    const auto* src = reinterpret_cast<const unsigned char*>(data.constData());
    if (channels == 1 && p.depth == 8) {
        img = QImage(w, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), src + qint64(y) * p.bytesPerLine, size_t(w));
    } else if (channels == 1 && p.depth == 16) {
        img = QImage(w, lines, QImage::Format_Grayscale16);
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), src + qint64(y) * p.bytesPerLine, size_t(w) * 2);
    } else if (channels == 1) {
        img = QImage(w, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            const unsigned char* line = src + qint64(y) * p.bytesPerLine;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = BitColour(line, x) ? 0 : 255;
        }
    } else if (p.depth == 8) {
        img = QImage(w, lines, QImage::Format_RGB888);
        for (int y = 0; y < lines; ++y)
            std::memcpy(img.scanLine(y), src + qint64(y) * p.bytesPerLine, size_t(w) * 3);
    } else if (p.depth == 16) {
        img = QImage(w, lines, QImage::Format_RGBX64);
        for (int y = 0; y < lines; ++y) {
            const auto* line = reinterpret_cast<const quint16*>(src + qint64(y) * p.bytesPerLine);
            auto* out = reinterpret_cast<quint16*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                out[4 * x] = line[3 * x];
                out[4 * x + 1] = line[3 * x + 1];
                out[4 * x + 2] = line[3 * x + 2];
                out[4 * x + 3] = 0xffff;
            }
        }
    } else {
        img = QImage(w, lines, QImage::Format_RGB32);
        for (int y = 0; y < lines; ++y) {
            const unsigned char* line = src + qint64(y) * p.bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(BitColour(line, 3 * x) * 255, BitColour(line, 3 * x + 1) * 255,
                              BitColour(line, 3 * x + 2) * 255);
        }
    }
    if (img.isNull())
        return img;
    if (dpi > 0) {
        const int dpm = qRound(dpi * INCHES_PER_METRE);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
    }
    return img;
}
