// Fuzz entry for the JSF font reader (IsJsfFont, ReadJsfGlyph for every code the header
// allows, as the font manager and a layout read them).
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (font_fuzz). Built with
// FONT_FUZZ_SMOKE it is a plain program (font_fuzz_smoke) that feeds every cut of a small
// seed font, single-bit flips, and random mutations from a fixed seed. A crash, a hang or a
// runaway allocation is the failure; results are not checked here.

#include "platform/fennix/JsfFont.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray b = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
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

void Feed(const QByteArray& b)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
}

} // namespace

int main()
{
    const QByteArray seed = Seed();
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
    return 0;
}
#endif
