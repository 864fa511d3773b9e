#include "platform/fennix/text/BarCode.h"

#include <benchmark/benchmark.h>

// A version-10 QR code with filled modules, as a serial number rebuilds it for every part.
namespace {

CBarCodeFont QrRecord()
{
    CBarCodeFont f;
    f.SetFontName(QStringLiteral("QRCODE"));
    f.m_dWidth = 0.3;
    f.m_nParam[3] = 10;
    f.m_dParam[15] = 0.03;
    f.m_dExtra[0] = 0.02;
    return f;
}

const QString kText = QStringLiteral("SN-2026-000123456789 Tolvex part record");

void BM_QrEncode(benchmark::State& state)
{
    const CBarCodeFont f = QrRecord();
    for (auto _ : state) {
        BarCodeSymbol s;
        benchmark::DoNotOptimize(EncodeBarCode(f, kText, s));
    }
}
BENCHMARK(BM_QrEncode);

void BM_QrEncodeAndBuild(benchmark::State& state)
{
    const CBarCodeFont f = QrRecord();
    for (auto _ : state) {
        BarCodeGeometry g;
        benchmark::DoNotOptimize(BuildBarCode(f, kText, g));
    }
}
BENCHMARK(BM_QrEncodeAndBuild);

}  // namespace

BENCHMARK_MAIN();
