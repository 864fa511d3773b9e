// A 2000 x 2000 picture: processing (grey, lighten, dither) and the lines of pixels the board
// gets, beside one plain pass over its pixels, the least any of them can cost.
#include "platform/fennix/model/EntBitmap.h"
#include "platform/imbrel/DIB.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <vector>

namespace {

constexpr int SIDE = 2000;

QImage Picture()
{
    QImage img(SIDE, SIDE, QImage::Format_RGB32);
    for (int y = 0; y < SIDE; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < SIDE; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (x + y * 3) & 255, (x ^ y) & 255);
    }
    return img;
}

const QImage& Shared()
{
    static const QImage img = Picture();
    return img;
}

void BM_PlainPass(benchmark::State& state)
{
    const CDIB dib(Shared());
    for (auto _ : state) {
        unsigned sum = 0;
        for (int y = 0; y < SIDE; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(dib.GetImage().constScanLine(y));
            for (int x = 0; x < SIDE; ++x)
                sum += row[x] & 0xff;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_GreyLightenDither(benchmark::State& state)
{
    const CDIB src(Shared());
    for (auto _ : state) {
        CDIB img = src;
        CEntBitmap::ProcessImage(img, CEntBitmap::BMP_GRAY | CEntBitmap::BMP_LIGHTEN | CEntBitmap::BMP_DITHER, 0.1,
                                 0.2);
        benchmark::DoNotOptimize(img.GetBits());
    }
}
BENCHMARK(BM_GreyLightenDither)->Unit(benchmark::kMillisecond);

void BM_DitherOnly(benchmark::State& state)
{
    CDIB grey(Shared());
    grey.ToGreyScale();
    for (auto _ : state) {
        CDIB img = grey;
        img.JarvisDither();
        benchmark::DoNotOptimize(img.GetBits());
    }
}
BENCHMARK(BM_DitherOnly)->Unit(benchmark::kMillisecond);

void BM_PixelLines(benchmark::State& state)
{
    CEntBitmap bmp;
    bmp.Create(Shared(), Pt2d(0, 0));
    bmp.m_nScanFlags = CEntBitmap::BMP_GRAY | CEntBitmap::BMP_BIDIR | CEntBitmap::BMP_PIXELPOWER;
    bmp.FilterBitmap();
    for (auto _ : state) {
        std::vector<BmpPixelLine> lines;
        bmp.GetPixelLines(lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_PixelLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
