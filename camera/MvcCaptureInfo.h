#pragma once

// The 36-byte capture block of the USB camera interface (little-endian). The buffer address
// is never stored: a 64-bit address does not fit its 4 bytes and no reader may trust one from
// a file, so it is written as 0 and ignored when read.

#include <QByteArray>

#include <cstdint>

struct MvcCaptureInfo
{
    static constexpr int SIZE = 36;

    int32_t height = 0;
    int32_t width = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t exposure = 0;
    uint8_t gain = 0;     // the three equal bytes
    uint8_t option = 0;

    // The values the 8- and 24-bit cameras fill before start-up.
    static MvcCaptureInfo ForMvcF(int width, int height);
    // Those of the 1280 x 1024 cameras (centred window, gain byte g).
    static MvcCaptureInfo ForMvc1000(int width, int height, int gain);

    QByteArray ToBytes() const;
    // False unless exactly SIZE bytes.
    bool FromBytes(const QByteArray& bytes);
};
