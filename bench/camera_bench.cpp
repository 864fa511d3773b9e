// Rectifying one 2592 x 1944 8-bit frame through a barrel-distorted 9 x 7 calibration grid,
// beside a plain copy of the same frame.

#include "platform/fennix/camera/CameraCalib.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int W = 2592, H = 1944, COLS = 9, ROWS = 7;

CCameraCalib* Calibration()
{
    static QTemporaryDir dir;
    static CCameraCalib calib;
    static bool made = false;
    if (!made) {
        made = true;
        QString text = QString("[CALIBRATION]\nbIsCalibrate=True\nImageWidth=%1\nImageHeight=%2\n"
                               "row=%3\ncol=%4\nHorDist=300\nVerDist=300\nCENTERX=0\nCENTERY=0\n"
                               "SPACINGX=10\nSPACINGY=10\n").arg(W).arg(H).arg(ROWS).arg(COLS);
        for (int c = 0; c < COLS; ++c)
            for (int r = 0; r < ROWS; ++r) {
                const double x = 96 + 300 * c - W / 2.0, y = 72 + 300 * r - H / 2.0;
                const double k = 1 - 2e-8 * (x * x + y * y);
                text += QString("R%1_C%2_X=%3\nR%1_C%2_Y=%4\n").arg(c).arg(r)
                            .arg(W / 2.0 + x * k, 0, 'f', 4).arg(H / 2.0 + y * k, 0, 'f', 4);
            }
        QFile f(dir.filePath("c.cal"));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        f.close();
        calib.ReadCalibFile(dir.filePath("c.cal"));
    }
    return &calib;
}

std::vector<unsigned char> Frame()
{
    std::vector<unsigned char> f(size_t(W) * H);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = (unsigned char)(i * 7 + i / W);
    return f;
}

void BM_RectifyFrame8(benchmark::State& state)
{
    CCameraCalib* calib = Calibration();
    if (!calib->HasMap()) {
        state.SkipWithError("calibration did not build");
        return;
    }
    const std::vector<unsigned char> source = Frame();
    std::vector<unsigned char> frame = source;
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size());
        calib->RectifyFrame(W, H, 8, frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_RectifyFrame8)->Unit(benchmark::kMillisecond);

void BM_CopyFrame8(benchmark::State& state)
{
    const std::vector<unsigned char> source = Frame();
    std::vector<unsigned char> frame(source.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_CopyFrame8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
