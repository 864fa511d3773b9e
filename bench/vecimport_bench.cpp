// Vector import of 50,000-entity DXF and SVG files against only reading each file with its
// tokens (DXF: the group-code pairs; SVG: one XML stream pass). The ratio import / read is the
// figure; the aim is at most 5. BM_DxfSpline50k reads one spline of 50,000 control points
// (uniform knots, unclamped), the file that must also fit the import dialog's preview budget.
// BM_OptimizeTurns: optimize curve on one long chain of arcs, at two lengths.
// BM_GerberAlternatingMacro: one flash of a macro of concentric circles, alternately exposed and
// cleared, at three statement counts. The circles grow with the count (0.01 mm apart), so their
// points grow as the count to the power 1.5; the time should follow the points, not their square.
// BM_GerberCrossingGrid: one flash of a pad of n thin bars across (exposed) and n down (cleared),
// in turn, 0.04 mm wide and 0.05 mm apart, at three counts. Past a few hundred bars the file is
// refused once its pieces cross at too many points, so the time should stay flat beyond that,
// not grow with the square of the bars.
// BM_GerberFlashedImport: that macro flashed once and four times, read alone and imported whole.
// BM_SvgPaintedCircles: the painted area of a file of crossing circles, black and white, at three
// counts: imported (second argument 0), or moved and its area asked for again (1).
// BM_ReadPaintedFile: that file of crossing circles as a document holds it, read back with each
// element outline naming its curve (second argument 0) or as older documents wrote it, the
// outlines found among the curves by their nodes (1). The second should cost little more than
// the first, the same at each count for each circle.
// BM_SvgPiledCopies: copies of a square piled on each other a little apart.
// BM_SvgGradientStripes: a plate under n black and white stripes turned 30 degrees (0), a disc
// under n rings (1), imported with the painted area. Each stripe or ring is cut from its element
// on its own, so the time should grow about as n (at most about eight times for four times the
// stripes) down to stripes as narrow as the fill follows (about 1750 on this plate).
// BM_SvgSheetSelectors: a style sheet of one 6 KB rule for 10,000 selectors that all match, over
// a path drawn 40 times by <use>. BM_SvgSheetClasses: a rule of 20,000 classes and two elements
// of all of them. Both should read in a few milliseconds: each block of declarations is handed to
// an element once, and classes are matched through a set. BM_SvgSheetRules: sheets of many
// one-class rules, at three counts.
// Files whose cost once grew with the square of their size, each at a size and four times it
// (the time should grow about as the file, at most about eight times): BM_SvgSharedRamp, n
// elements filled by one gradient of n stops, black and white in turn; BM_AiFallingStops, a
// gradient of n stops written from the last place to the first; BM_AiUnendedProlog, n prolog
// sections that never end; BM_AiPrologUnendedProcedures, n prologs each holding a procedure and
// a string that do not end in it, a procedure run after each; BM_SvgSheetAtRules, a sheet of n
// at-rules without blocks.
// BM_DxfParallelLines: n lines from one x, 0.05 mm apart (a hatch exported as lines), imported
// whole at a count and four times it: the look for repeated outlines must not compare every
// pair whose boxes start at one x (at most about eight times for four times the lines).
// Translucent paint, at a count and four times it (the time should grow about as the count, at
// most about eight times): BM_SvgStripesOverPlate, n black stripes 100 mm long over a plate at
// 50% opacity (second argument 1) or opaque (0); BM_SvgStackedTranslucentSquares, n black
// squares of 10 mm at 30% opacity, each moved a little from the last (second argument 0), or
// every second one white at 50% (1). Each imported with its painted area.
// BM_SvgTranslucentGroups: n groups at 50% opacity that cross their neighbours, at three counts
// (the time should grow about as the groups: only groups whose boxes meet are laid together).
// BM_SvgRadialPair: a black disc under a white reflected radial fade beside a black repeated one,
// whole (0) and each half alone (1, 2), and whole with the second disc at the first one's corner,
// within its box's reach (3): the whole should cost about what the halves do.
// BM_SvgSkewedRings: a 312-byte file, a reflected radial gradient black and white both at its
// start, under skewX(89), imported with its painted area.
// BM_PsSniffProgram: which reader takes a program of n procedures, each running the one before
// it, run in turn, each run followed by a picture whose ASCII85 data hold the AI body's words,
// at a count and four times it (the time should grow about as the count).
// BM_AiUnendedPlacedDocuments: n placed documents that never end, at a count and four times it
// (the time should grow about as the count: where each ends is looked for once).
// BM_EpsPrinting: an EPS that prints n MB before it draws a square, run by Ghostscript: the
// program's heap at its peak while it waits (heap_peak_MB) should stay flat as n grows, what
// Ghostscript prints being read as it comes and only its tail kept.
// BM_PdfCutBeforeXref: a 42 MB PDF of 850,000 small objects cut before its cross-reference
// table, which the library repairs as it opens: read whole (argument 0), with the 1.5 s budget
// (1) and with Cancel at 350 ms (2). The last two should end within a few tenths of a second of
// the budget and of Cancel; the process's resident memory at its peak over the read
// (rss_peak_MB) should stay well under the whole read's.
// BM_EpsWritingFiles: an EPS that sets its page device and writes n temporary files of 1 MB
// before it draws a square, run by Ghostscript: the time over n = 0 should grow as the bytes
// written, the looks at what the run wrote (every 40 ms) adding nothing to be seen.
// BM_SvgCorpusTranslucentGradients: the slowest file of the test corpus, imported with its
// painted area. BM_SvgTranslucentFades: n discs under highlights and over shadows fading out, at
// a count and four times it (the time should grow about as the discs).
// BM_Ai200k: a 200 KB AI file (compound paths, colours, clip groups) read as imported (first
// argument 1) or by our own reader alone (0, the reader before Ghostscript and MuPDF): the first
// should stay within twice the second. With two placed EPS files (second argument 1) each is a
// Ghostscript run, a process start of a few hundred milliseconds, which the second does not pay.

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/CraftedVectorFiles.h"
#include "tests/support/LongGerber.h"
#include "tests/support/OlderVectorFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <numbers>
#include <string_view>

namespace {

constexpr int kCount = 50000;

// Lines, bulged polylines, arcs and circles on a grid.
QByteArray MakeDxf()
{
    QByteArray d = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kCount; ++i) {
        const QByteArray x = QByteArray::number((i % 250) * 2.5), y = QByteArray::number((i / 250) * 2.5);
        switch (i % 4) {
        case 0: d += "0\nLINE\n8\n0\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".5\n21\n" + y + ".5\n"; break;
        case 1:
            d += "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n" + x + "\n20\n" + y + "\n42\n0.4\n10\n" + x + ".8\n20\n" + y
                 + "\n10\n" + x + ".8\n20\n" + y + ".8\n";
            break;
        case 2: d += "0\nARC\n8\n0\n10\n" + x + "\n20\n" + y + "\n40\n1\n50\n15\n51\n200\n"; break;
        default: d += "0\nCIRCLE\n8\n0\n10\n" + x + "\n20\n" + y + "\n40\n0.9\n"; break;
        }
    }
    return d + "0\nENDSEC\n0\nEOF\n";
}

QByteArray MakeSvg()
{
    QByteArray d = "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='700mm' height='560mm' "
                   "viewBox='0 0 700 560'>\n<g transform='translate(1 1)'>\n";
    for (int i = 0; i < kCount; ++i) {
        const QByteArray x = QByteArray::number((i % 250) * 2.5), y = QByteArray::number((i / 250) * 2.5);
        switch (i % 4) {
        case 0: d += "<line x1='" + x + "' y1='" + y + "' x2='" + x + ".5' y2='" + y + ".5'/>\n"; break;
        case 1: d += "<path d='M" + x + " " + y + "l1 0c.5 .5 .5 1 0 1q-.5 0-1-1z'/>\n"; break;
        case 2: d += "<path d='M" + x + " " + y + "a1 1 0 0 1 1 1'/>\n"; break;
        default: d += "<circle cx='" + x + "' cy='" + y + "' r='0.9'/>\n"; break;
        }
    }
    return d + "</g>\n</svg>\n";
}

// One cubic spline with uniform, unclamped knots.
QByteArray MakeDxfSpline()
{
    QByteArray d = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n" + QByteArray::number(kCount + 4)
                   + "\n73\n" + QByteArray::number(kCount) + "\n";
    for (int i = 0; i < kCount + 4; ++i)
        d += "40\n" + QByteArray::number(i) + "\n";
    for (int i = 0; i < kCount; ++i)
        d += "10\n" + QByteArray::number(i * 0.01) + "\n20\n" + QByteArray::number((i * 7) % 5) + "\n";
    return d + "0\nENDSEC\n0\nEOF\n";
}

struct Files
{
    QTemporaryDir dir;
    QString dxf, svg;
    Files()
    {
        dxf = dir.filePath(QStringLiteral("big.dxf"));
        svg = dir.filePath(QStringLiteral("big.svg"));
        for (const auto& [path, data] : {std::pair{dxf, MakeDxf()}, std::pair{svg, MakeSvg()}}) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
        }
    }
};

Files& GetFiles()
{
    static Files files;
    return files;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_DxfImport(benchmark::State& state)
{
    for (auto _ : state) {
        CEntVectorFile e;
        benchmark::DoNotOptimize(e.ImportFile(GetFiles().dxf));
    }
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

// Reading the file and splitting it into group-code pairs with their codes as numbers.
void BM_DxfReadTokens(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray data = ReadAll(GetFiles().dxf);
        const char* p = data.constData();
        const char* end = p + data.size();
        long long sum = 0;
        bool code = true;
        while (p < end) {
            const char* e = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            if (!e)
                e = end;
            if (code) {
                double v = 0;
                CVecBuilder::ToNumber(std::string_view(p, size_t(e - p)), v);
                sum += (long long)v;
            }
            code = !code;
            p = e + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DxfReadTokens)->Unit(benchmark::kMillisecond);

void BM_DxfSpline50k(benchmark::State& state)
{
    static const QByteArray data = MakeDxfSpline();
    for (auto _ : state) {
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(VECFMT_DXF, data, VecReadOptions(), r));
    }
}
BENCHMARK(BM_DxfSpline50k)->Unit(benchmark::kMillisecond);

void BM_SvgImport(benchmark::State& state)
{
    for (auto _ : state) {
        CEntVectorFile e;
        benchmark::DoNotOptimize(e.ImportFile(GetFiles().svg));
    }
}
BENCHMARK(BM_SvgImport)->Unit(benchmark::kMillisecond);

// Writes the file's bytes into a temporary folder and imports it whole in each run, with its
// painted area when asked.
void ImportEachRun(benchmark::State& state, const QByteArray& data, const QString& name, bool painted = false)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        state.SkipWithError("cannot write the file");
    f.close();
    std::vector<std::vector<Pt2d>> loops;
    for (auto _ : state) {
        CEntVectorFile e;
        benchmark::DoNotOptimize(e.ImportFile(path));
        if (painted && !e.GetPaintedArea(loops))
            state.SkipWithError("no painted area");
    }
}

// A painted file: a black frame with n unit circles inside that cross their neighbours, every
// third one white, imported with its painted area, at three counts. The items per second should
// stay about the same: each element is cleaned once and the runs are combined in halves.
QByteArray MakePaintedCircles(int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    // The frame's outer and inner side.
    const QByteArray outer = QByteArray::number(side * 1.5 + 4), inner = QByteArray::number(side * 1.5 + 3);
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='" + outer + "mm' height='" + outer
                   + "mm' viewBox='0 0 " + outer + " " + outer + "'>\n" + "<path fill-rule='evenodd' d='M0 0H" + outer
                   + "V" + outer + "H0Z M1 1V" + inner + "H" + inner + "V1Z'/>\n";
    for (int i = 0; i < n; ++i)
        d += "<circle cx='" + QByteArray::number(2.5 + (i % side) * 1.5) + "' cy='" + QByteArray::number(2.5 + (i / side) * 1.5)
             + "' r='1'" + (i % 3 == 2 ? " fill='#fff'" : "") + "/>\n";
    d += "</svg>\n";
    return d;
}

void BM_SvgPaintedCircles(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray d = MakePaintedCircles(n);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("painted.svg"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(d + "") != d.size())
        state.SkipWithError("cannot write the file");
    f.close();
    std::vector<std::vector<Pt2d>> loops;
    if (state.range(1) == 0) {
        for (auto _ : state) {
            CEntVectorFile e;
            benchmark::DoNotOptimize(e.ImportFile(path));
            benchmark::DoNotOptimize(e.GetPaintedArea(loops));
        }
        state.SetItemsProcessed(state.iterations() * n);
        return;
    }
    // Moved and filled again, as a drag of the file does: the area is not made again.
    CEntVectorFile e;
    if (!e.ImportFile(path) || !e.GetPaintedArea(loops))
        state.SkipWithError("no painted area");
    const CMatrix2d move = CMatrix2d().Move(0.5, 0.25);
    for (auto _ : state) {
        e.Transform(move);
        benchmark::DoNotOptimize(e.GetPaintedArea(loops));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgPaintedCircles)->ArgsProduct({{200, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_ReadPaintedFile(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray d = MakePaintedCircles(n);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("painted.svg"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(d + "") != d.size())
        state.SkipWithError("cannot write the file");
    f.close();
    CEntVectorFile e;
    if (!e.ImportFile(path))
        state.SkipWithError("no import");
    CRecordWriter w;
    if ((state.range(1) == 0 ? e.Write(w) : OutlinesOfUnknownCurves(e).Write(w)) != 1)
        state.SkipWithError("not written");
    for (auto _ : state) {
        CRecordReader r(w.GetData());
        int res = 0;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadPaintedFile)->ArgsProduct({{1000, 5000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

// BM_SvgGradientStripes: a 35 x 5 mm plate under n black and white stripes turned 30 degrees
// (second argument 0), or a disc of 10 mm under n black and white rings (1), imported with its
// painted area.
void BM_SvgGradientStripes(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool rings = state.range(1) != 0;
    const QByteArray halves = "<stop offset='0.5' stop-color='#000'/><stop offset='0.5' stop-color='#fff'/>";
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='35mm' height='20mm' viewBox='0 0 35 20'><defs>";
    if (rings)
        d += "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='10' cy='10' r='" + QByteArray::number(10.0 / n, 'g', 12)
             + "' spreadMethod='repeat'>" + halves + "</radialGradient></defs><circle cx='10' cy='10' r='10' fill='url(#g)'/>";
    else
        d += "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='" + QByteArray::number(35.0 / n, 'g', 12)
             + "' spreadMethod='repeat' gradientTransform='rotate(30)'>" + halves
             + "</linearGradient></defs><rect width='35' height='5' fill='url(#g)'/>";
    d += "</svg>\n";
    ImportEachRun(state, d, QStringLiteral("stripes.svg"));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgGradientStripes)->ArgsProduct({{100, 400, 1600}, {0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SvgGradientStripes)->ArgsProduct({{25, 100, 400}, {1}})->Unit(benchmark::kMillisecond)->Iterations(1);

// BM_SvgPiledCopies: n copies of a 10 mm square, each moved a little (within 0.5 mm) from the
// last, so that every copy crosses every other; imported with their painted area.
void BM_SvgPiledCopies(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>\n";
    for (int i = 0; i < n; ++i)
        d += "<rect x='" + QByteArray::number(1 + 0.5 * std::fmod(i * 0.618034, 1.0), 'f', 6) + "' y='"
             + QByteArray::number(1 + 0.5 * std::fmod(i * 0.414214, 1.0), 'f', 6) + "' width='10' height='10'/>\n";
    d += "</svg>\n";
    ImportEachRun(state, d, QStringLiteral("piled.svg"));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgPiledCopies)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SvgStripesOverPlate(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray height = QByteArray::number(0.25 * n + 2);
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='104mm' height='" + height + "mm' viewBox='0 0 104 " + height
                   + "'>\n<rect width='104' height='" + height + "'" + (state.range(1) ? " opacity='0.5'" : "") + "/>\n";
    for (int i = 0; i < n; ++i)
        d += "<rect x='2' y='" + QByteArray::number(1 + 0.25 * i) + "' width='100' height='0.1'/>\n";
    ImportEachRun(state, d + "</svg>\n", QStringLiteral("stripes.svg"), true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgStripesOverPlate)->ArgsProduct({{1000, 4000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SvgStackedTranslucentSquares(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool white = state.range(1) != 0;
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>\n";
    for (int i = 0; i < n; ++i)
        d += "<rect x='" + QByteArray::number(1 + 5 * std::fmod(i * 0.618034, 1.0), 'f', 6) + "' y='"
             + QByteArray::number(1 + 5 * std::fmod(i * 0.414214, 1.0), 'f', 6) + "' width='10' height='10'"
             + (white && i % 2 ? " fill='#fff' opacity='0.5'" : " opacity='0.3'") + "/>\n";
    ImportEachRun(state, d + "</svg>\n", QStringLiteral("squares.svg"), true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgStackedTranslucentSquares)->ArgsProduct({{80, 320}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

// The slowest file of the test corpus, imported with its painted area: 87 elements filled by 40
// translucent gradients laid over each other.
void BM_SvgCorpusTranslucentGradients(benchmark::State& state)
{
    const QByteArray d = ReadAll(QStringLiteral(TOLVEX_CORPUS_DIR "/translucent-gradients.svg"));
    if (d.isEmpty())
        state.SkipWithError("no corpus file");
    ImportEachRun(state, d, QStringLiteral("gradients.svg"), true);
}
BENCHMARK(BM_SvgCorpusTranslucentGradients)->Unit(benchmark::kMillisecond)->Iterations(1);

// n discs, each under a white highlight fading out and over a black shadow fading out (radial
// gradients, translucent), strewn so each crosses a few neighbours, at a count and four times it
// over four times the area: the time should grow about as the discs (at most about eight times).
void BM_SvgTranslucentFades(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    const QByteArray size = QByteArray::number(side * 10 + 20);
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "mm' height='" + size + "mm' viewBox='0 0 "
                   + size + " " + size + "'><defs>"
                   "<radialGradient id='hi'><stop offset='0' stop-color='#fff' stop-opacity='0.9'/>"
                   "<stop offset='1' stop-color='#fff' stop-opacity='0'/></radialGradient>"
                   "<radialGradient id='lo'><stop offset='0' stop-color='#000' stop-opacity='0.6'/>"
                   "<stop offset='1' stop-color='#000' stop-opacity='0'/></radialGradient></defs>\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray x = QByteArray::number(10 + (i % side) * 10 + 3 * std::sin(i * 1.7), 'f', 3);
        const QByteArray y = QByteArray::number(10 + (i / side) * 10 + 3 * std::cos(i * 2.3), 'f', 3);
        d += "<circle cx='" + x + "' cy='" + y + "' r='9' fill='url(#lo)'/><circle cx='" + x + "' cy='" + y
             + "' r='7' fill='#48c'/><circle cx='" + x + "' cy='" + y + "' r='6' fill='url(#hi)'/>\n";
    }
    ImportEachRun(state, d + "</svg>\n", QStringLiteral("fades.svg"), true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgTranslucentFades)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReadFormatData(benchmark::State& state, VecFormat format, const QByteArray& data)
{
    for (auto _ : state) {
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(format, data, VecReadOptions(), r));
        if (r.m_nError != VECERR_OK)
            state.SkipWithError("the file was not read");
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void ReadSvgData(benchmark::State& state, const QByteArray& svg)
{
    ReadFormatData(state, VECFMT_SVG, svg);
}

void BM_SvgSheetSelectors(benchmark::State& state)
{
    QByteArray decls;
    while (decls.size() < 6000)
        decls += "fill:#000;stroke:none;opacity:1;";
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10mm' "
                     "height='10mm' viewBox='0 0 10 10'><style>*";
    for (int k = 1; k < 10000; ++k)
        svg += ",*";
    svg += "{" + decls + "}</style><path id='p' d='M0 0h1v1z'/>";
    for (int k = 0; k < 40; ++k)
        svg += "<use xlink:href='#p' x='" + QByteArray::number(k % 8) + "'/>";
    ReadSvgData(state, svg + "</svg>");
}
BENCHMARK(BM_SvgSheetSelectors)->Unit(benchmark::kMillisecond);

void BM_SvgSheetClasses(benchmark::State& state)
{
    QByteArray selector, classes;
    for (int k = 0; k < 20000; ++k) {
        selector += ".c" + QByteArray::number(k);
        classes += " c" + QByteArray::number(k);
    }
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' viewBox='0 0 10 10'><style>"
                           + selector + "{fill:#fff}</style><rect width='9' height='9'/><rect class='" + classes
                           + "' width='5' height='5'/><circle class='" + classes + "' r='2'/></svg>";
    ReadSvgData(state, svg);
}
BENCHMARK(BM_SvgSheetClasses)->Unit(benchmark::kMillisecond);

// A sheet of state.range(0) rules of one class each, over elements of some of those classes:
// the time per rule should not grow with their count.
void BM_SvgSheetRules(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' viewBox='0 0 10 10'><style>";
    for (int k = 0; k < n; ++k)
        svg += ".c" + QByteArray::number(k) + "{fill:#" + (k % 2 ? "fff" : "000") + "}";
    svg += "</style>";
    for (int k = 0; k < n; k += 10)
        svg += "<rect class='c" + QByteArray::number(k) + "' x='" + QByteArray::number(k % 9) + "' width='1' height='1'/>";
    ReadSvgData(state, svg + "</svg>");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgSheetRules)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void ReadAiData(benchmark::State& state, const QByteArray& ai)
{
    ReadFormatData(state, VECFMT_AI, ai);
}

void BM_SvgSharedRamp(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
                     "<defs><linearGradient id='g'>";
    for (int k = 0; k < n; ++k)
        svg += "<stop offset='" + QByteArray::number(double(k) / n, 'f', 6) + "' stop-color='#" + (k % 2 ? "fff" : "000")
               + "'/>";
    svg += "</linearGradient></defs>";
    for (int k = 0; k < n; ++k)
        svg += "<rect x='" + QByteArray::number(k % 99) + "' y='" + QByteArray::number(k / 99 % 99)
               + "' width='1' height='1' fill='url(#g)'/>";
    ReadSvgData(state, svg + "</svg>");
}
BENCHMARK(BM_SvgSharedRamp)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AiFallingStops(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray ai = "%!PS-Adobe-3.0\n(G) 0 2 Bd\n";
    for (int k = n; k-- > 0;)
        ai += QByteArray::number(k % 2) + " 0 50 " + QByteArray::number(100.0 * k / n, 'f', 4) + " %_Bs\n";
    ai += "BD\n(G) 0 0 0 72 1 0 0 1 0 0 Bg\n0 0 m 72 0 l 72 72 l 0 72 l f\nBB\n%%EOF\n";
    ReadAiData(state, ai);
}
BENCHMARK(BM_AiFallingStops)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AiUnendedProlog(benchmark::State& state)
{
    QByteArray ai = "%!PS-Adobe-3.0\n";
    for (int k = 0; k < state.range(0); ++k)
        ai += "%%BeginProlog\n";
    ReadAiData(state, ai + "0 0 m 72 0 l 72 72 l f\n%%EOF\n");
}
BENCHMARK(BM_AiUnendedProlog)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_AiUnendedPlacedDocuments(benchmark::State& state)
{
    QByteArray ai = "%!PS-Adobe-3.0\n";
    for (int k = 0; k < state.range(0); ++k)
        ai += "%%BeginDocument: a.eps\n";
    ReadAiData(state, ai + "0 0 m 72 0 l 72 72 l f\n%%EOF\n");
}
BENCHMARK(BM_AiUnendedPlacedDocuments)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AiPrologUnendedProcedures(benchmark::State& state)
{
    QByteArray ai = "%!PS-Adobe-3.0\n";
    for (int k = 0; k < state.range(0); ++k)
        ai += "%%BeginProlog\n/p {0 0 moveto (\n%%EndProlog\n/q {gsave} def q\n";
    ReadAiData(state, ai + "0 0 m 72 0 l 72 72 l f\n%%EOF\n");
}
BENCHMARK(BM_AiPrologUnendedProcedures)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PsSniffProgram(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray ps = "%!PS-Adobe-3.0\n/p0 {0 0 moveto 1 0 lineto 1 1 lineto fill} def\n";
    for (int k = 1; k < n; ++k) {
        const QByteArray name = "p" + QByteArray::number(k);
        ps += "/" + name + " {p" + QByteArray::number(k - 1) + "} def\n" + name + "\n1 1 8 [1 0 0 1 0 0] currentfile "
              "/ASCII85Decode filter image\nm l f S U\n~>\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CVecImport::SniffPostScript(ps));
    state.SetBytesProcessed(state.iterations() * ps.size());
}
BENCHMARK(BM_PsSniffProgram)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SvgSheetAtRules(benchmark::State& state)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' viewBox='0 0 10 10'><style>";
    for (int k = 0; k < state.range(0); ++k)
        svg += "@a;";
    ReadSvgData(state, svg + "</style><rect width='1' height='1'/></svg>");
}
BENCHMARK(BM_SvgSheetAtRules)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_SvgSkewedRings(benchmark::State& state)
{
    ImportEachRun(state, SkewedRingsSvg(), QStringLiteral("rings.svg"));
}
BENCHMARK(BM_SvgSkewedRings)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SvgTranslucentGroups(benchmark::State& state)
{
    const int n = int(state.range(0));
    ImportEachRun(state, TranslucentGroupsSvg(n), QStringLiteral("groups.svg"), true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SvgTranslucentGroups)->Arg(100)->Arg(400)->Arg(1600)->Arg(8100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SvgRadialPair(benchmark::State& state)
{
    const int arg = int(state.range(0));
    ImportEachRun(state, RadialPairHalf(RadialPairSvg(12, arg == 3), arg % 3), QStringLiteral("pair.svg"), true);
}
BENCHMARK(BM_SvgRadialPair)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading the file and one XML stream pass over it (elements and their attributes).
void BM_SvgReadTokens(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray data = ReadAll(GetFiles().svg);
        QXmlStreamReader xml(data);
        long long n = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement)
                n += xml.attributes().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SvgReadTokens)->Unit(benchmark::kMillisecond);

// Optimize curve on one chain of state.range(0) half turns: the time per turn should not grow
// with the count.
void BM_OptimizeTurns(benchmark::State& state)
{
    const int turns = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CVecBuilder b;
        b.MoveTo(Pt2d(0, 0));
        for (int k = 1; k <= turns; ++k)
            b.ArcSweepTo(Pt2d(k, 0), k % 2 ? -std::numbers::pi : std::numbers::pi);
        std::vector<std::unique_ptr<CSectChain>> chains = b.TakeChains();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CEntVectorFile::MakeContent(chains, VF_OPTIMIZE, 0.001));
    }
    state.SetItemsProcessed(state.iterations() * turns);
}
BENCHMARK(BM_OptimizeTurns)->Arg(40'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

// Reads the Gerber data over and over; items are the bench's argument.
void ReadGerber(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(VECFMT_GERBER, data, VecReadOptions(), r));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GerberAlternatingMacro(benchmark::State& state)
{
    ReadGerber(state, LongGerber(int(state.range(0))));
}
BENCHMARK(BM_GerberAlternatingMacro)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_GerberCrossingGrid(benchmark::State& state)
{
    ReadGerber(state, BarGridGerber(int(state.range(0)), true));
}
BENCHMARK(BM_GerberCrossingGrid)->Arg(300)->Arg(1200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The data as a file of the folder; the bench is skipped when it cannot be written.
QString WriteFile(benchmark::State& state, const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        state.SkipWithError("cannot write the file");
    return path;
}

// The 4,000-circle macro flashed state.range(0) times, read alone (0) or imported whole (1): the
// import's progress follows the read, so the rest of the import should add little to it.
void BM_GerberFlashedImport(benchmark::State& state)
{
    const QByteArray data = LongGerber(4000, 1, int(state.range(0)));
    QTemporaryDir dir;
    const QString path = WriteFile(state, dir, QStringLiteral("flashed.gbr"), data);
    for (auto _ : state) {
        if (state.range(1)) {
            CEntVectorFile e;
            benchmark::DoNotOptimize(e.ImportFile(path));
        } else {
            VecReadResult r;
            benchmark::DoNotOptimize(CVecImport::ReadFile(path, VecReadOptions(), r));
        }
    }
}
BENCHMARK(BM_GerberFlashedImport)->ArgsProduct({{1, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DxfParallelLines(benchmark::State& state)
{
    const int n = int(state.range(0));
    QByteArray d = "0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < n; ++k)
        d += "0\nLINE\n8\n0\n10\n0\n20\n" + QByteArray::number(k * 0.05) + "\n11\n" + QByteArray::number(60 + k % 7) + "\n21\n"
             + QByteArray::number(k * 0.05) + "\n";
    d += "0\nENDSEC\n0\nEOF\n";
    QTemporaryDir dir;
    const QString path = WriteFile(state, dir, QStringLiteral("lines.dxf"), d);
    for (auto _ : state) {
        CEntVectorFile e;
        benchmark::DoNotOptimize(e.ImportFile(path));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DxfParallelLines)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

// A 200 KB AI body: rows of compound paths in CMYK and grey, clip groups, and two placed EPS
// files drawn by PostScript's words.
QByteArray Ai200k(bool placed)
{
    const QByteArray eps = "%%BeginDocument: badge.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n"
                           "/sq {newpath moveto 36 0 rlineto 0 36 rlineto -36 0 rlineto closepath fill} def\n"
                           "0 0 sq 0.5 setgray 36 36 sq 10 10 translate 0 0 30 0 360 arc stroke\n%%EOF\n%%EndDocument\n";
    QByteArray ai = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 2000 2000\n%%EndComments\n";
    for (int k = 0; ai.size() < 200 * 1024; ++k) {
        const QByteArray x = QByteArray::number(k % 40 * 48), y = QByteArray::number(k / 40 * 48);
        if (placed && (k == 10 || k == 500))
            ai += "gsave\n[0.5 0 0 0.5 " + x + ' ' + y + "] concat\n" + eps + "grestore\n";
        ai += (k % 3 ? "0 0 0 1 k\n" : "0.2 g\n") + QByteArray("*u\n") + x + ' ' + y + " m " + x + " 40 " + y
              + " 40 40 40 c\n40 0 l h f\n10 10 m 20 10 l 20 20 l 10 20 l h f\n*U\n";
        if (k % 50 == 0)
            ai += "q\n0 0 m 100 0 l 100 100 l W n\n" + x + ' ' + y + " 20 20 re f\nQ\n";
    }
    return ai + "%%EOF\n";
}

void BM_Ai200k(benchmark::State& state)
{
    const QByteArray ai = Ai200k(state.range(1) != 0);
    VecReadOptions opt;
    opt.m_bRunPostScript = state.range(0) != 0;
    for (auto _ : state) {
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(VECFMT_AI, ai, opt, r));
        if (r.m_nError != VECERR_OK)
            state.SkipWithError("the file was not read");
    }
    state.SetBytesProcessed(state.iterations() * ai.size());
}
BENCHMARK(BM_Ai200k)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The heap in use now, in bytes.
double HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

void BM_EpsPrinting(benchmark::State& state)
{
    const QByteArray line(64 * 1024 - 1, 'x');
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n/s (" + line + "\n) def\n1 1 " + QByteArray::number(state.range(0) * 16)
                           + " { pop s print } for\n0 0 72 72 rectfill\n";
    const int interval = CVecBuilder::SetProgressInterval(0);
    double peak = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        VecReadOptions opt;
        // Looked at every time the import waits for Ghostscript.
        opt.m_progress = [&](double) {
            peak = std::max(peak, HeapInUse() - before);
            return true;
        };
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(VECFMT_AI, eps, opt, r));
        if (r.m_nError != VECERR_OK)
            state.SkipWithError("the file was not read");
    }
    CVecBuilder::SetProgressInterval(interval);
    state.counters["heap_peak_MB"] = peak / (1 << 20);
}
BENCHMARK(BM_EpsPrinting)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(1);

// A figure of /proc/self/status, in MB.
double ProcStatusMb(const QByteArray& field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void BM_PdfCutBeforeXref(benchmark::State& state)
{
    const QByteArray pdf = ManyObjectsCutPdf(850000);
    double peak = 0;
    for (auto _ : state) {
        // The peak of resident memory starts again from here, what earlier reads freed given back.
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const double before = ProcStatusMb("VmRSS");
        VecReadOptions opt;
        QElapsedTimer clock;
        clock.start();
        if (state.range(0) == 1)
            opt.m_nTimeBudgetMs = 1500;
        else if (state.range(0) == 2)
            opt.m_progress = [&clock](double) { return clock.elapsed() < 350; };
        VecReadResult r;
        benchmark::DoNotOptimize(CVecImport::ReadData(VECFMT_AI, pdf, opt, r));
        const int expected = state.range(0) == 0 ? VECERR_OK : state.range(0) == 1 ? VECERR_BUDGET : VECERR_CANCELLED;
        if (r.m_nError != expected)
            state.SkipWithError("the read did not end as it should");
        peak = std::max(peak, ProcStatusMb("VmHWM") - before);
    }
    state.counters["MB"] = double(pdf.size()) / (1 << 20);
    state.counters["rss_peak_MB"] = peak;
}
BENCHMARK(BM_PdfCutBeforeXref)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_EpsWritingFiles(benchmark::State& state)
{
    const QByteArray block(4096, 'x');
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n<< /PageOffset [36 18] /Orientation 1 >> setpagedevice\n1 1 "
                           + QByteArray::number(state.range(0)) + " { pop null (w) .tempfile exch pop /f exch def 256 { f ("
                           + block + ") writestring } repeat f closefile } for\n0 0 72 72 rectfill\n";
    ReadAiData(state, eps);
}
BENCHMARK(BM_EpsWritingFiles)->Arg(0)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
