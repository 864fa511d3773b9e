// Text layout against the bare copy of the same cached glyph outlines into character entities,
// for a TrueType font (warm and cold cache) and a stroke font.

#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectBezier2d.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString FONT_DIR = QStringLiteral("/usr/share/fonts/truetype/dejavu");

QString TenThousandChars()
{
    QString s;
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789\n");
    while (s.size() < 10000)
        s += line;
    return s.left(10000);
}

void BM_TextLayout10k(benchmark::State& state)
{
    CFontMgr fm;
    fm.Create(FONT_DIR, false);
    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_strText = TenThousandChars();
    t.RebuildAllStrCurve();   // warms the glyph cache
    for (auto _ : state)
        benchmark::DoNotOptimize(t.RebuildAllStrCurve());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_TextLayout10k)->Unit(benchmark::kMillisecond);

void BM_TextLayout10kCold(benchmark::State& state)
{
    CEntSuperText t;
    t.m_strText = TenThousandChars();
    for (auto _ : state) {
        CFontMgr fm;
        fm.Create(FONT_DIR, false);
        gf_SetFontMgr(&fm);
        benchmark::DoNotOptimize(t.RebuildAllStrCurve());
        gf_SetFontMgr(nullptr);
    }
}
BENCHMARK(BM_TextLayout10kCold)->Unit(benchmark::kMillisecond);

// The floor: the same cached outlines, scaled and copied into one entity per character.
void BM_CopyCachedGlyphs10k(benchmark::State& state)
{
    CFontMgr fm;
    fm.Create(FONT_DIR, false);
    const std::u32string text = TenThousandChars().toStdU32String();
    for (char32_t c : text)
        fm.GetGlyph(0, c, false, false);
    for (auto _ : state) {
        CEntGroup group;
        double x = 0.0;
        for (char32_t c : text) {
            const FontGlyph* g = fm.GetGlyph(0, c, false, false);
            auto comb = std::make_unique<CEntCombine>();
            for (const auto& contour : g->m_contours) {
                std::vector<Pt2d> pts;
                pts.reserve(contour.size());
                for (const Pt2d& p : contour)
                    pts.push_back(Pt2d(p.x * 0.01 + x, p.y * 0.01));
                auto curve = std::make_unique<CEntCurve2d>();
                curve->m_chain.AddSectToTail(new CSectBezier2d(int(pts.size()), pts.data()));
                curve->m_chain.UpdateBox();
                curve->InsertToChildTail(comb.get());
                curve.release();
            }
            x += g->m_dAdvance * 0.01;
            comb->InsertToChildTail(&group);
            comb.release();
        }
        group.UpdateBox(UPDATEBOX_TREE);
        benchmark::DoNotOptimize(group.GetBox());
    }
}
BENCHMARK(BM_CopyCachedGlyphs10k)->Unit(benchmark::kMillisecond);

// The same with a stroke font written for the run: every printable code one glyph of a few
// strokes.
QString StrokeFontDir()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        JSF_FontHeader h;
        h.m_strName = QStringLiteral("Bench Strokes");
        std::map<quint32, JsfGlyph> glyphs;
        for (quint32 c = 33; c < 127; ++c)
            glyphs[c] = JsfGlyph{{{JSF_LINESTRIP, {{0, 0}, {5, 21}, {10, 0}}}, {JSF_LINESTRIP, {{2, 8}, {8, 8}}}}, 12.0};
        glyphs[32] = JsfGlyph{{}, 10.0};
        QFile f(dir.filePath(QStringLiteral("bench.jsf")));
        if (f.open(QIODevice::WriteOnly))
            f.write(WriteJsfFont(h, glyphs));
        made = true;
    }
    return dir.path();
}

void BM_StrokeLayout10k(benchmark::State& state)
{
    CFontMgr fm;
    fm.Create(StrokeFontDir(), false);
    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_strText = TenThousandChars();
    t.RebuildAllStrCurve();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.RebuildAllStrCurve());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_StrokeLayout10k)->Unit(benchmark::kMillisecond);

void BM_CopyCachedStrokes10k(benchmark::State& state)
{
    CFontMgr fm;
    fm.Create(StrokeFontDir(), false);
    const std::u32string text = TenThousandChars().toStdU32String();
    for (auto _ : state) {
        CEntGroup group;
        double x = 0.0;
        for (char32_t c : text) {
            const FontGlyph* g = fm.GetGlyph(0, c, false, false);
            auto comb = std::make_unique<CEntCombine>();
            for (const auto& stroke : g->m_strokes) {
                std::vector<Pt2d> pts;
                pts.reserve(stroke.size());
                for (const Pt2d& p : stroke)
                    pts.push_back(Pt2d(p.x * 0.5 + x, p.y * 0.5));
                auto curve = std::make_unique<CEntCurve2d>(pts.data(), int(pts.size()));
                curve->UpdateBox();
                curve->InsertToChildTail(comb.get());
                curve.release();
            }
            x += g->m_dAdvance * 0.5;
            comb->InsertToChildTail(&group);
            comb.release();
        }
        group.UpdateBox(UPDATEBOX_TREE);
        benchmark::DoNotOptimize(group.GetBox());
    }
}
BENCHMARK(BM_CopyCachedStrokes10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
