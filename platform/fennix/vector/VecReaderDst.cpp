#include "platform/fennix/vector/VecReaderDst.h"

#include "platform/fennix/vector/VecBuilder.h"

namespace {

constexpr int HEADER_SIZE = 512;
constexpr double MM_PER_STEP = 0.1;

enum RecordKind { REC_STITCH, REC_JUMP, REC_COLOR, REC_END };

RecordKind Kind(unsigned char b2)
{
    if (b2 == 0xF3)
        return REC_END;
    if ((b2 & 0xC3) == 0xC3)
        return REC_COLOR;
    if (b2 & 0x80)
        return REC_JUMP;
    return REC_STITCH;
}

// The fields every Tajima header holds; the label opens it.
bool IsHeader(const QByteArray& data)
{
    const QByteArray header = data.left(HEADER_SIZE);
    return header.startsWith("LA:") && header.contains("ST:") && header.contains("CO:");
}

} // namespace

void CVecReaderDst::DecodeStep(unsigned char b0, unsigned char b1, unsigned char b2, int& dx, int& dy)
{
    struct Bit { int byte; unsigned char mask; int x; int y; };
    static const Bit BITS[] = {
        {0, 0x01, 1, 0},  {0, 0x02, -1, 0},  {0, 0x04, 9, 0},   {0, 0x08, -9, 0},
        {0, 0x80, 0, 1},  {0, 0x40, 0, -1},  {0, 0x20, 0, 9},   {0, 0x10, 0, -9},
        {1, 0x01, 3, 0},  {1, 0x02, -3, 0},  {1, 0x04, 27, 0},  {1, 0x08, -27, 0},
        {1, 0x80, 0, 3},  {1, 0x40, 0, -3},  {1, 0x20, 0, 27},  {1, 0x10, 0, -27},
        {2, 0x04, 81, 0}, {2, 0x08, -81, 0}, {2, 0x20, 0, 81},  {2, 0x10, 0, -81},
    };
    const unsigned char bytes[3] = {b0, b1, b2};
    dx = dy = 0;
    for (const Bit& b : BITS)
        if (bytes[b.byte] & b.mask) {
            dx += b.x;
            dy += b.y;
        }
}

int CVecReaderDst::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    if (data.size() < HEADER_SIZE || !IsHeader(data)) {
        error = VECERR_DAMAGED;
        return 0;
    }
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, MM_PER_STEP, MM_PER_STEP);
    b.SetMatrix(unit);
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    long long x = 0, y = 0;
    bool drawing = false;
    bool ended = false;
    for (qsizetype i = HEADER_SIZE; i + 3 <= data.size(); i += 3) {
        const RecordKind kind = Kind(p[i + 2]);
        if (kind == REC_END) {
            ended = true;
            break;
        }
        int dx = 0, dy = 0;
        DecodeStep(p[i], p[i + 1], p[i + 2], dx, dy);
        const Pt2d from{double(x), double(y)};
        x += dx;
        y += dy;
        const Pt2d to{double(x), double(y)};
        bool ok = true;
        if (kind == REC_STITCH) {
            if (!drawing)
                ok = b.MoveTo(from);
            drawing = true;
            ok = ok && (to == from || b.LineTo(to));
        } else {
            // A jump or a colour change: the thread is cut, the next stitch starts a new curve.
            ok = b.EndChain();
            drawing = false;
        }
        if (!ok) {
            error = VECERR_DAMAGED;
            return 0;
        }
    }
    if (!b.EndChain()) {
        error = VECERR_DAMAGED;
        return 0;
    }
    if (!ended)
        b.NoteIncomplete();
    return 1;
}
