// Hatching that grows with the job: 1000 letters (DejaVu Sans outlines, 5 mm, 40 by 25) hatched
// at 0.05 mm, against only walking the same outlines (flatten, sum the lengths). The engine alone
// and the whole hatch group (engine plus the fill's curves) are measured. Then outlines that
// cross each other, against the same outlines apart: the cost follows the outlines and their
// crossings. Then the fill rule and a painted picture's area at 5,000, 20,000 and 80,000 outlines;
// and the judging of open curves along long slanted outline edges, and of open curves that
// nearly close, their gaps all at one x (a column) or each at its own (a row), and of plates
// of lines whose corners are open wider.
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/Paint.h"
#include "tests/support/SlantedBands.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <random>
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

// Outlines that cross, against the same count apart: n unit circles in a frame, strewn so they
// cross (1) or set on a grid apart (0), hatched at 0.5 as one shape.
std::vector<std::vector<Pt2d>> CircleOutlines(int n, bool crossing)
{
    std::vector<std::vector<Pt2d>> out;
    const int side = int(std::ceil(std::sqrt(double(n))));
    const double pitch = 2.5, size = side * pitch;
    std::mt19937 rng(74);
    std::uniform_real_distribution<double> at(1.5, size - 1.5);
    for (int k = 0; k < n; ++k) {
        const Pt2d c = crossing ? Pt2d(at(rng), at(rng)) : Pt2d((k % side + 0.5) * pitch, (k / side + 0.5) * pitch);
        std::vector<Pt2d> pts;
        for (int i = 0; i < 64; ++i)
            pts.emplace_back(c.x + std::cos(i * M_PI / 32), c.y + std::sin(i * M_PI / 32));
        out.push_back(std::move(pts));
    }
    out.push_back({{-1, -1}, {size + 1, -1}, {size + 1, size + 1}, {-1, size + 1}});
    return out;
}

// n concentric circles 0.01 apart from radius 1 on a plate, with a bar 0.6 wide across them
// all (1) or without (0).
std::vector<std::vector<Pt2d>> RingOutlines(int n, bool bar)
{
    std::vector<std::vector<Pt2d>> out;
    const double outer = 1 + 0.01 * n;
    for (int k = 1; k <= n; ++k) {
        const double r = 1 + 0.01 * k;
        // Flattened within 0.01, as the hatch flattens a drawn circle.
        const int points = std::max(8, int(std::ceil(M_PI / std::acos(1 - std::min(0.01 / r, 1.0)))));
        std::vector<Pt2d> pts;
        for (int i = 0; i < points; ++i)
            pts.emplace_back(r * std::cos(2 * M_PI * i / points), r * std::sin(2 * M_PI * i / points));
        out.push_back(std::move(pts));
    }
    out.push_back({{-outer - 2, -outer - 2}, {outer + 2, -outer - 2}, {outer + 2, outer + 2}, {-outer - 2, outer + 2}});
    if (bar)
        out.push_back({{-outer - 1, -0.3}, {outer + 1, -0.3}, {outer + 1, 0.3}, {-outer - 1, 0.3}});
    return out;
}

void HatchOutlines(benchmark::State& state, const std::vector<std::vector<Pt2d>>& outlines, double dist)
{
    CHatchParam b = Block();
    b.m_dLineDist = dist;
    b.m_nFlags |= HATCHF_ALLCALC;
    size_t lines = 0;
    for (auto _ : state) {
        CHatchFill engine;
        for (const auto& o : outlines)
            engine.AddOutline(o, 0);
        std::vector<FillPath> out;
        engine.Fill(&b, 1, out);
        lines = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["outlines"] = double(outlines.size());
    state.counters["lines"] = double(lines);
}

// Args: outlines, crossing (1) or apart (0).
void BM_HatchFramedCircles(benchmark::State& state)
{
    HatchOutlines(state, CircleOutlines(int(state.range(0)), state.range(1) != 0), 0.5);
}
BENCHMARK(BM_HatchFramedCircles)
    ->ArgsProduct({{200, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Args: circles, with the bar (1) or without (0). Not 5,000: concentric outlines, whose boxes
// all meet, pass the fill's guard against piles (10,000,000 pairs) and are refused whole.
void BM_HatchRingsWithBar(benchmark::State& state)
{
    HatchOutlines(state, RingOutlines(int(state.range(0)), state.range(1) != 0), 0.5);
}
BENCHMARK(BM_HatchRingsWithBar)
    ->ArgsProduct({{200, 1000, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The fill rule at 5,000, 20,000 and 80,000 outlines, hatched at 0.5 as one shape: equal square
// holes in a plate (0), dots of many sizes apart (1), pentagrams drawn in one stroke in a frame
// (2) and without one (3). The time should follow the outlines: 80,000 within 20 times 5,000's
// four times.
std::vector<std::vector<Pt2d>> ManyOutlines(int n, int kind)
{
    std::vector<std::vector<Pt2d>> out;
    const int side = int(std::ceil(std::sqrt(double(n))));
    const double pitch = 2.0, size = side * pitch;
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> radius(0.15, 0.9);
    for (int k = 0; k < n; ++k) {
        const Pt2d c((k % side + 0.5) * pitch, (k / side + 0.5) * pitch);
        std::vector<Pt2d> pts;
        if (kind == 0) {
            pts = {{c.x - 0.5, c.y - 0.5}, {c.x + 0.5, c.y - 0.5}, {c.x + 0.5, c.y + 0.5}, {c.x - 0.5, c.y + 0.5}};
        } else if (kind == 1) {
            const double r = radius(rng);
            for (int i = 0; i < 16; ++i)
                pts.emplace_back(c.x + r * std::cos(i * M_PI / 8), c.y + r * std::sin(i * M_PI / 8));
        } else {
            for (int i = 0; i < 5; ++i)
                pts.emplace_back(c.x + 0.9 * std::sin(i * 4 * M_PI / 5), c.y + 0.9 * std::cos(i * 4 * M_PI / 5));
        }
        out.push_back(std::move(pts));
    }
    if (kind != 1 && kind != 3)
        out.push_back({{-1, -1}, {size + 1, -1}, {size + 1, size + 1}, {-1, size + 1}});
    return out;
}

// Args: outlines, kind (above).
void BM_HatchManyOutlines(benchmark::State& state)
{
    HatchOutlines(state, ManyOutlines(int(state.range(0)), int(state.range(1))), 0.5);
}
BENCHMARK(BM_HatchManyOutlines)
    ->ArgsProduct({{5000, 20000, 80000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A painted picture of n shapes laid over each other in paint order (discs and squares, every
// fourth white), its area made (0) and hatched at 0.5 (1), at 5,000, 20,000 and 80,000 shapes.
void BM_PaintedShapes(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> jitter(-0.6, 0.6), size(0.4, 1.1);
    std::vector<std::unique_ptr<CSectChain>> chains;
    std::vector<nc_PaintItem> items;
    for (int k = 0; k < n; ++k) {
        const Pt2d c((k % side) * 1.5 + jitter(rng), (k / side) * 1.5 + jitter(rng));
        const double r = size(rng);
        std::vector<Pt2d> pts;
        if (k % 2) {
            pts = {{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}, {c.x - r, c.y - r}};
        } else {
            for (int i = 0; i <= 24; ++i)
                pts.emplace_back(c.x + r * std::cos(i * M_PI / 12), c.y + r * std::sin(i * M_PI / 12));
        }
        auto chain = std::make_unique<CSectChain>();
        chain->AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
        chain->SetCloseFlag(1);
        items.push_back({{chain.get()}, NC_PAINT_NONZERO, k % 4 == 3, {}});
        chains.push_back(std::move(chain));
    }
    std::vector<std::vector<Pt2d>> area;
    if (state.range(1) == 0) {
        for (auto _ : state)
            benchmark::DoNotOptimize(nc_PaintArea(items, 0.01, area));
        state.counters["loops"] = double(area.size());
        return;
    }
    nc_PaintArea(items, 0.01, area);
    HatchOutlines(state, area, 0.5);
}
BENCHMARK(BM_PaintedShapes)
    ->ArgsProduct({{5000, 20000, 80000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An imported picture of n dots laid over each other (a halftone's dots a little larger than
// their pitch, every fifth white), hatched at 0.1 in a hatch group as the hatch command makes it:
// 2,500 and four times it, and 12,722, 25,445 and 50,894 dots. The time should follow the dots.
void BM_HatchPaintedDots(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::mt19937 rng(85);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), size(0.4, 0.8);
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + QByteArray::number(side) + "mm' height='"
                     + QByteArray::number(side) + "mm' viewBox='0 0 " + QByteArray::number(side) + " "
                     + QByteArray::number(side) + "'>";
    for (int k = 0; k < n; ++k)
        svg += "<circle cx='" + QByteArray::number(k % side + 0.5 + jitter(rng), 'f', 3) + "' cy='"
               + QByteArray::number(k / side + 0.5 + jitter(rng), 'f', 3) + "' r='"
               + QByteArray::number(size(rng), 'f', 3) + (k % 5 == 4 ? "' fill='#fff'/>" : "'/>");
    svg += "</svg>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dots.svg"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(svg) != svg.size()) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    f.close();
    CEntHatchGroup hatch;
    CHatchParam b = Block();
    b.m_dLineDist = 0.1;
    hatch.m_hatchParam[0] = b;
    auto file = std::make_unique<CEntVectorFile>();
    if (!file->ImportFile(path, CEntVectorFile::GetDefaultOptions())) {
        state.SkipWithError("cannot import the picture");
        return;
    }
    file.release()->InsertToChildTail(&hatch);
    int lines = 0;
    for (auto _ : state)
        lines = hatch.ReHatchFill();
    state.counters["lines"] = lines;
}
BENCHMARK(BM_HatchPaintedDots)->Arg(2500)->Arg(10000)->Arg(12722)->Arg(25445)->Arg(50894)->Unit(benchmark::kMillisecond)->Iterations(1);

// Judging the open curves a hatch leaves out, as every refill does: n long slanted bands with
// fine detail, their sides retraced by lines, at 250 and 1,000 bands. The time should follow
// the bands.
void BM_JudgeOpenAlongSlantedBands(benchmark::State& state)
{
    CHatchFill engine;
    AddSlantedBands(engine, int(state.range(0)));
    long long looks = 0;
    for (auto _ : state)
        looks = engine.JudgeOpen().looks;
    state.counters["looks"] = double(looks);
}
BENCHMARK(BM_JudgeOpenAlongSlantedBands)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// n squares of 1 mm, each one open curve whose ends lie 0.05 apart (the curves nearly meet), in
// a column (every gap at x 0) or in a row, judged alone; and n squares of four lines whose
// corners are open 0.12 (plates named by their sides), in a column. The time per square should
// stay about the same as n grows, and the column cost about what the row does.
enum class Squares { column, row, plates };
void JudgeSquares(benchmark::State& state, Squares kind)
{
    const int n = int(state.range(0));
    CHatchFill engine;
    const auto add = [&engine](const std::vector<Pt2d>& pts) {
        CSectChain chain;
        chain.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
        engine.AddChain(chain, 0);
    };
    for (int k = 0; k < n; ++k) {
        const Pt2d at = kind == Squares::row ? Pt2d(2.0 * k, 0) : Pt2d(0, 2.0 * k);
        if (kind != Squares::plates) {
            add({at + Pt2d(0, 0.05), at + Pt2d(0, 1), at + Pt2d(1, 1), at + Pt2d(1, 0), at});
            continue;
        }
        add({at, at + Pt2d(0.88, 0)});
        add({at + Pt2d(1, 0), at + Pt2d(1, 0.88)});
        add({at + Pt2d(1, 1), at + Pt2d(0.12, 1)});
        add({at + Pt2d(0, 1), at + Pt2d(0, 0.12)});
    }
    COpenCurves::Verdict v;
    for (auto _ : state)
        v = engine.JudgeOpen();
    state.counters["told"] = v.told;
    state.counters["s_per_square"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_JudgeNearlyClosedInAColumn(benchmark::State& state)
{
    JudgeSquares(state, Squares::column);
}
void BM_JudgeNearlyClosedInARow(benchmark::State& state)
{
    JudgeSquares(state, Squares::row);
}
void BM_JudgePlatesOpenWide(benchmark::State& state)
{
    JudgeSquares(state, Squares::plates);
}
BENCHMARK(BM_JudgeNearlyClosedInAColumn)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JudgeNearlyClosedInARow)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JudgePlatesOpenWide)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
