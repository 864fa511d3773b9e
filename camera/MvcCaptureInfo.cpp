#include "camera/MvcCaptureInfo.h"

#include <QtEndian>

MvcCaptureInfo MvcCaptureInfo::ForMvcF(int width, int height)
{
    MvcCaptureInfo i;
    i.height = height;
    i.width = width;
    i.exposure = 2500;
    i.gain = 20;
    i.option = 2;
    return i;
}

MvcCaptureInfo MvcCaptureInfo::ForMvc1000(int width, int height, int gain)
{
    MvcCaptureInfo i;
    i.height = height;
    i.width = width;
    i.offsetX = (1280 - width) / 2;
    i.offsetY = (1024 - height) / 2;
    i.exposure = 250;
    i.gain = uint8_t(gain);
    return i;
}

QByteArray MvcCaptureInfo::ToBytes() const
{
    QByteArray b(SIZE, '\0');
    auto* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<int32_t>(0, p);
    qToLittleEndian<int32_t>(height, p + 4);
    qToLittleEndian<int32_t>(width, p + 8);
    qToLittleEndian<int32_t>(offsetX, p + 12);
    qToLittleEndian<int32_t>(offsetY, p + 16);
    qToLittleEndian<int32_t>(exposure, p + 20);
    p[24] = p[25] = p[26] = gain;
    p[28] = option;
    return b;
}

bool MvcCaptureInfo::FromBytes(const QByteArray& b)
{
    if (b.size() != SIZE)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    height = qFromLittleEndian<int32_t>(p + 4);
    width = qFromLittleEndian<int32_t>(p + 8);
    offsetX = qFromLittleEndian<int32_t>(p + 12);
    offsetY = qFromLittleEndian<int32_t>(p + 16);
    exposure = qFromLittleEndian<int32_t>(p + 20);
    gain = p[24];
    option = p[28];
    return true;
}
