// Fuzz entry for the image-library reader: the input is taken as a library file; its header,
// every directory entry and every image's records are read and built into entities as the
// insertion does (joining included).
//
// Built with -fsanitize=fuzzer this is the libFuzzer target imglib_fuzz. Built with
// IMGLIB_FUZZ_SMOKE it is a plain program (imglib_fuzz_smoke) that feeds a fixed corpus: a
// hand-made library, every cut of it, single-bit flips and mutations from a fixed seed. A crash,
// a hang or a runaway allocation is the failure.

#include "app/ImgLibFile.h"
#include "app/ImgLibInsert.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntPoint2d.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

namespace {

QString FuzzPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.glb"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString name, eng;
    CImgLibFile::ReadLibName(path, name, eng);
    CImgLibFile::IsSystemLib(path);
    const int count = std::min(CImgLibFile::ReadImageCount(path), 600);
    for (int k = 0; k < count; ++k) {
        ImgLibEntry e;
        if (!CImgLibFile::ReadEntry(path, k, e))
            break;
        CImgLibFile::DecodeThumbnail(e.thumb);
        std::unique_ptr<CEntCombine> comb;
        if (CImgLibInsert::ReadImage(path, k, comb) == INSERT_OK) {
            CImgLibInsert::JoinCurves(comb.get(), CImgLibInsert::JOIN_TOL);
            CImgLibInsert::ApplyExportSize(comb.get(), ImgExportOptions{0, 0, 60, 30});
            CImgLibInsert::MergeTouchingCurves(comb.get(), CImgLibInsert::MERGE_TOL);
        }
    }
    return 0;
}

#ifdef IMGLIB_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"

namespace {

QByteArray Seed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.glb"));
    CImgLibFile::CreateLib(path, QStringLiteral("seed"), QStringLiteral("Seed"), 0);
    CEntCombine holder;
    const Pt2d a[] = {{0, 0}, {10, 0}, {10, 10}};
    const Pt2d b[] = {{10, 10}, {0, 10}, {0, 0}};
    (new CEntCurve2d(a, 3))->InsertToChildTail(&holder);
    (new CEntCurve2d(b, 3))->InsertToChildTail(&holder);
    (new CEntPoint2d(Pt2d(5, 5)))->InsertToChildTail(&holder);
    quint32 n = 0;
    QByteArray recs;
    CImgLibFile::WriteShapes(&holder, n, recs);
    CImgLibFile::AppendImage(path, QStringLiteral("one"), 10, 10, QByteArray(960, '\xff'), recs, n);
    CImgLibFile::AppendImage(path, QStringLiteral("two"), 10, 10, QByteArray(960, '\0'), recs.left(recs.size() / 2), n);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    return bytes;
}

constexpr unsigned kHangSeconds = 20;
long g_count = 0;

void Feed(const QByteArray& b)
{
    smoke::Run(b, g_count, kHangSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray seed = Seed();
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        QFile f(QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("seed.glb")));
        return f.open(QIODevice::WriteOnly) && f.write(seed) == seed.size() ? 0 : 1;
    }
    smoke::Arm("imglib_fuzz");
    smoke::BeginPhase(3);
    Feed(seed);
    // Cuts at the places that matter: the header, the directory, the data.
    for (int cut = 0; cut < seed.size(); cut += (cut < 300 || cut > 2200) ? 1 : 7)
        Feed(seed.left(cut));
    smoke::BeginPhase(2);
    // Single-bit flips in the numbers of the header, the entries and the records.
    const int fields[] = {74, 75, 77, 218 + 50, 218 + 53, 218 + 54, 218 + 57, 1236 + 50, 1236 + 54};
    for (int pos : fields)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray m = seed;
            m[pos] = char(m[pos] ^ (1 << bit));
            Feed(m);
        }
    for (int pos = 2254; pos < seed.size(); ++pos)
        for (int bit : {0, 3, 6, 7}) {
            QByteArray m = seed;
            m[pos] = char(m[pos] ^ (1 << bit));
            Feed(m);
        }
    std::mt19937 rng(1234);
    smoke::BeginPhase(1);
    for (int i = 0; i < 3000; ++i) {
        QByteArray m = seed;
        const int changes = 1 + int(rng() % 8);
        for (int c = 0; c < changes; ++c)
            m[int(rng() % quint32(m.size()))] = char(rng());
        Feed(m);
    }
    return smoke::Finish("imglib_fuzz", g_count);
}

#endif
