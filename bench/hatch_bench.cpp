// Hatching that grows with the job: 1000 letters (DejaVu Sans outlines, 5 mm, 40 by 25) hatched
// at 0.05 mm, against only walking the same outlines (flatten, sum the lengths). The engine alone
// and the whole hatch group (engine plus the fill's curves) are measured.
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double HEIGHT = 5.0;   // mm, the em size
constexpr double DIST = 0.05;

// The closed outlines of one letter, placed at (x, y), Y up.
void LetterChains(const QRawFont& font, QChar ch, double x, double y, std::vector<std::unique_ptr<CSectChain>>& out)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(ch));
    if (glyphs.isEmpty())
        return;
    const QPainterPath path = font.pathForGlyph(glyphs.front());
    std::unique_ptr<CSectChain> chain;
    Pt2d last;
    auto at = [&](const QPointF& p) { return Pt2d(x + p.x(), y - p.y()); };
    auto close = [&] {
        if (chain && !chain->IsEmpty()) {
            chain->SetCloseFlag(1);
            out.push_back(std::move(chain));
        }
        chain = std::make_unique<CSectChain>();
    };
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isMoveTo()) {
            close();
            last = at(e);
        } else if (e.isLineTo()) {
            const Pt2d p = at(e);
            chain->AddSectToTail(new CSectLine2d(last, p));
            last = p;
        } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
            const Pt2d c1 = at(e), c2 = at(path.elementAt(k + 1)), p = at(path.elementAt(k + 2));
            chain->AddSectToTail(new CSectBezier2d(last, c1, c2, p));
            last = p;
            k += 2;
        }
    }
    close();
}

struct Letters
{
    std::vector<std::unique_ptr<CSectChain>> chains;
    std::vector<int> letterOf;
};

const Letters& TheLetters()
{
    static Letters letters = [] {
        Letters l;
        QRawFont font(QString::fromLatin1(FONT), HEIGHT);
        const QString text = QStringLiteral("Hatching the letters of a laser job: ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ");
        int n = 0;
        for (int k = 0; n < 1000; ++k) {
            const QChar ch = text[k % text.size()];
            if (ch.isSpace())
                continue;
            const size_t before = l.chains.size();
            LetterChains(font, ch, (n % 40) * 4.0, (n / 40) * 7.0, l.chains);
            l.letterOf.resize(l.chains.size(), n);
            (void)before;
            ++n;
        }
        return l;
    }();
    return letters;
}

CHatchParam Block()
{
    CHatchParam b;   // even distribution with "All calc", as a new hatch
    b.m_bEnable = 1;
    b.m_dLineDist = DIST;
    return b;
}

void BM_WalkOutlines(benchmark::State& state)
{
    const Letters& l = TheLetters();
    std::vector<Pt2d> pts;
    double length = 0;
    for (auto _ : state) {
        length = 0;
        for (const auto& c : l.chains)
            for (const CSectObject* s = c->GetSectHead(); s; s = s->GetNext()) {
                pts.clear();
                s->GetPolyline(0.01, pts);
                for (size_t k = 1; k < pts.size(); ++k)
                    length += pts[k - 1].Distance(pts[k]);
            }
        benchmark::DoNotOptimize(length);
    }
    state.counters["outlines"] = double(l.chains.size());
    state.counters["mm"] = length;
}
BENCHMARK(BM_WalkOutlines)->Unit(benchmark::kMillisecond);

// The engine alone over every letter with block b; the paths it gives.
size_t HatchAll(benchmark::State& state, const CHatchParam& b)
{
    const Letters& l = TheLetters();
    size_t lines = 0;
    for (auto _ : state) {
        CHatchFill engine;
        for (size_t k = 0; k < l.chains.size(); ++k)
            engine.AddChain(*l.chains[k], l.letterOf[k]);
        std::vector<FillPath> out;
        engine.Fill(&b, 1, out);
        lines = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    return lines;
}

void BM_HatchLetters(benchmark::State& state)
{
    state.counters["lines"] = double(HatchAll(state, Block()));
}
BENCHMARK(BM_HatchLetters)->Unit(benchmark::kMillisecond);

// Ring hatch (the loop line type) of the same letters: every part reached within the spacing,
// the inner corners of the letters included.
void BM_RingHatchLetters(benchmark::State& state)
{
    CHatchParam b = Block();
    b.m_nFlags |= HATCHF_RING;
    state.counters["rings"] = double(HatchAll(state, b));
}
BENCHMARK(BM_RingHatchLetters)->Unit(benchmark::kMillisecond);

void BM_ReHatchFillLetters(benchmark::State& state)
{
    const Letters& l = TheLetters();
    CEntHatchGroup hatch;
    hatch.m_hatchParam[0] = Block();
    for (const auto& c : l.chains) {
        auto* curve = new CEntCurve2d;
        curve->m_chain = *c;
        curve->InsertToChildTail(&hatch);
    }
    int n = 0;
    for (auto _ : state)
        n = hatch.ReHatchFill();
    state.counters["lines"] = n;
}
BENCHMARK(BM_ReHatchFillLetters)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
