// Fuzz entry for the font readers: JSF (IsJsfFont, ReadJsfGlyph for every code the header
// allows) and shape fonts (CShxFont::Load, DecodeShape of every shape), as the font manager and
// a layout read them.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (font_fuzz). Built with
// FONT_FUZZ_SMOKE it is a plain program (font_fuzz_smoke) that feeds every cut of a small
// seed font, single-bit flips, and random mutations from a fixed seed. A crash, a hang or a
// runaway allocation is the failure; results are not checked here.

#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/text/ShxFont.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray b = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    CShxFont shx;
    if (shx.Load(b)) {
        std::vector<std::vector<Pt2d>> strokes;
        double advance = 0.0;
        for (quint32 c = 0; c < 0x10000; ++c)
            if (shx.HasShape(c))
                shx.DecodeShape(c, strokes, advance);
        return 0;
    }
    JSF_FontHeader h;
    if (!IsJsfFont(b, h))
        return 0;
    // The codes a text can ask for, and the highest.
    JsfGlyph g;
    for (quint32 c = 0; c < 256 && c <= h.m_nMaxCode; ++c)
        ReadJsfGlyph(b, h, c, g);
    ReadJsfGlyph(b, h, h.m_nMaxCode, g);
    ReadJsfGlyph(b, h, 0xFFFFFFFFu, g);
    return 0;
}

#ifdef FONT_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"

namespace {

QByteArray Seed()
{
    JSF_FontHeader h;
    h.m_strName = QStringLiteral("Seed");
    std::map<quint32, JsfGlyph> glyphs;
    glyphs['A'] = JsfGlyph{{{JSF_LINESTRIP, {{0, 0}, {5, 20}, {10, 0}}}, {JSF_POINTS, {{5, 5}}}}, 12.0};
    glyphs['B'] = JsfGlyph{{{JSF_LINESTRIP, {{0, 0}, {0, 20}}}, {JSF_LINESTRIP2, {{0, 10}, {6, 10}}}}, 0.0};
    glyphs[200] = JsfGlyph{{{JSF_LINESTRIP, {{1, 1}, {2, 2}}}}, 3.0};
    return WriteJsfFont(h, glyphs);
}

QByteArray Le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

// A shape font with vectors, arcs, a bulge, pairs and a self-calling shape.
QByteArray ShxSeed()
{
    const std::vector<std::pair<int, QByteArray>> all = {
        {0, QByteArray("Seed\0\x0a\x02\x00\x00", 9)},
        {'A', QByteArray("A\0\x44\x40\x02\x4C\x05\x06\x00", 9)},
        {'B', QByteArray("B\0\x07\x42\x10\x0e\x08\x01\x01\x00", 10)},
        {'C', QByteArray("C\0\x0A\x02\x44\x0B\x10\x20\x00\x03\x12\x00", 12)},
        {'D', QByteArray("D\0\x0C\x04\x00\x7F\x0D\x02\x02\x40\x00\x00\x00", 13)},
        {'E', QByteArray("E\0\x09\x01\x01\x02\x02\x00\x00\x03\x02\x04\x02\x00", 14)},
    };
    QByteArray b("SEED shapes 1.0\r\n\x1a");
    b += Le16(0) + Le16('E') + Le16(int(all.size()));
    for (const auto& [n, body] : all)
        b += Le16(n) + Le16(int(body.size()));
    for (const auto& [n, body] : all)
        b += body;
    return b;
}

constexpr unsigned kHangSeconds = 20;
long g_count = 0;

void Feed(const QByteArray& b)
{
    smoke::Run(b, g_count, kHangSeconds);
}

// Every cut, every single-bit flip and random byte edits of a seed.
void Mutate(const QByteArray& seed)
{
    for (qsizetype n = 0; n <= seed.size(); ++n)
        Feed(seed.left(n));
    for (qsizetype i = 0; i < seed.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray b = seed;
            b[i] = char(b[i] ^ (1 << bit));
            Feed(b);
        }
    std::mt19937 rng(20261212);
    for (int round = 0; round < 20000; ++round) {
        QByteArray b = seed;
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e)
            b[qsizetype(rng() % quint32(b.size()))] = char(rng() & 0xFF);
        Feed(b);
    }
}

} // namespace

int main()
{
    smoke::Arm("font_fuzz");
    smoke::BeginPhase(2);
    Mutate(Seed());
    smoke::BeginPhase(1);
    Mutate(ShxSeed());
    return smoke::Finish("font_fuzz", g_count);
}
#endif
