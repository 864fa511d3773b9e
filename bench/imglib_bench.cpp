// Appending an image of 1,000 polyline records to a library of 499 such images, against one
// plain copy of the same file: the append reads the library and writes it anew (a temporary
// file that replaces it), so a copy is its floor.

#include "app/ImgLibFile.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

constexpr int kImages = 499;
constexpr int kRecords = 1000;

QByteArray Records(quint32& n)
{
    CEntCombine holder;
    for (int i = 0; i < kRecords; ++i) {
        const double x = i % 40, y = i / 40;
        const Pt2d pts[5] = {{x, y}, {x + 0.5, y}, {x + 0.5, y + 0.5}, {x, y + 0.5}, {x, y}};
        (new CEntCurve2d(pts, 5))->InsertToChildTail(&holder);
    }
    n = 0;
    QByteArray out;
    CImgLibFile::WriteShapes(&holder, n, out);
    return out;
}

struct Library
{
    QTemporaryDir dir;
    QString master = dir.filePath("master.glb");
    QString work = dir.filePath("User_bench.glb");
    QByteArray recs;
    quint32 n = 0;

    Library()
    {
        recs = Records(n);
        CImgLibFile::CreateLib(master, "bench", "", 0);
        QFile f(master);
        f.open(QIODevice::ReadWrite);
        QByteArray bytes = f.readAll();
        const qint64 dataStart = 218 + qint64(kImages) * 1018;
        bytes.resize(dataStart, '\0');
        qToLittleEndian<quint32>(kImages, bytes.data() + 74);
        for (int i = 0; i < kImages; ++i) {
            char* e = bytes.data() + 218 + i * 1018;
            std::memcpy(e, "image", 5);
            qToLittleEndian<quint32>(quint32(dataStart + qint64(i) * recs.size()), e + 50);
            qToLittleEndian<quint32>(n, e + 54);
        }
        for (int i = 0; i < kImages; ++i)
            bytes.append(recs);
        f.seek(0);
        f.write(bytes);
    }
    void Reset()
    {
        QFile::remove(work);
        QFile::copy(master, work);
    }
};

Library& Lib()
{
    static Library lib;
    return lib;
}

void BM_AppendImage(benchmark::State& state)
{
    Library& lib = Lib();
    const QByteArray thumb(960, '\xff');
    for (auto _ : state) {
        state.PauseTiming();
        lib.Reset();
        state.ResumeTiming();
        if (CImgLibFile::AppendImage(lib.work, "new", 20, 25, thumb, lib.recs, lib.n) != ImgLib::LIB_OK)
            state.SkipWithError("append failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(lib.master).size());
}
BENCHMARK(BM_AppendImage)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state)
{
    Library& lib = Lib();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(lib.work);
        state.ResumeTiming();
        QFile::copy(lib.master, lib.work);
    }
    state.SetBytesProcessed(state.iterations() * QFile(lib.master).size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
