#include "tests/support/PictureBombs.h"

#include <QtEndian>

#include <zlib.h>

#include <iterator>
#include <vector>

namespace {

// A zlib stream of n zero bytes, deflated a row at a time so the whole never sits in memory.
QByteArray DeflatedZeros(qint64 rows, qint64 rowBytes)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::vector<Bytef> row(size_t(rowBytes), 0);
    std::vector<Bytef> out(1 << 16);
    QByteArray result;
    for (qint64 r = 0; r <= rows; ++r) {
        const bool last = r == rows;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(rowBytes);
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            result.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return result;
}

void PutBE32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void PngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    PutBE32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    PutBE32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

} // namespace

QByteArray ZeroPng(int width, int height)
{
    QByteArray ihdr;
    PutBE32(ihdr, quint32(width));
    PutBE32(ihdr, quint32(height));
    ihdr.append("\x08\x00\x00\x00\x00", 5);   // 8-bit grey, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    PngChunk(png, "IHDR", ihdr);
    // Each row: its filter byte, then the pixels.
    PngChunk(png, "IDAT", DeflatedZeros(height, qint64(width) + 1));
    PngChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray ZeroTiff(int width, int height)
{
    const QByteArray strip = DeflatedZeros(height, width);
    struct Entry { quint16 tag, type; quint32 value; };
    constexpr quint16 SHORT = 3, LONG = 4;
    const quint32 dataAt = 8 + 2 + 9 * 12 + 4;
    const Entry entries[] = {
        {256, LONG, quint32(width)}, {257, LONG, quint32(height)}, {258, SHORT, 8},
        {259, SHORT, 8},   // deflate
        {262, SHORT, 1},   // black is zero
        {273, LONG, dataAt}, {277, SHORT, 1}, {278, LONG, quint32(height)}, {279, LONG, quint32(strip.size())},
    };
    QByteArray tiff("II*\0", 4);
    char b[4];
    const auto put16 = [&](quint16 v) { qToLittleEndian(v, b); tiff.append(b, 2); };
    const auto put32 = [&](quint32 v) { qToLittleEndian(v, b); tiff.append(b, 4); };
    put32(8);
    put16(quint16(std::size(entries)));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == SHORT) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    return tiff + strip;
}
