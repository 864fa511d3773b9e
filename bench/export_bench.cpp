// One marked part listed in a text's export file that already lists N values (50,000 and
// 400,000), plain and with the already-marked check, the check of the part before it included:
// what a run pays after each part once its first part read the file. About the same at any N.

#include "platform/fennix/text/VarText.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ListOnePart(benchmark::State& state)
{
    const int listed = int(state.range(0));
    const bool checkMarked = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sn.txt"));
    {
        QByteArray file;
        for (int i = 0; i < listed; ++i)
            file += checkMarked ? "&[\nSN" + QByteArray::number(1000000 + i) + "\n&]\n"
                                : "SN" + QByteArray::number(1000000 + i) + "\n";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    // The run's first part reads the file once; the parts after it are what a long run pays.
    int next = 2000000;
    {
        const QStringList value{QStringLiteral("SN%1").arg(next++)};
        CExportLookup check;
        check.Check(path, value, checkMarked);
        gf_ExportTextValues(path, value, checkMarked, false);
    }
    for (auto _ : state) {
        const QStringList value{QStringLiteral("SN%1").arg(next++)};
        CExportLookup check;
        if (check.Check(path, value, checkMarked) != 1 || gf_ExportTextValues(path, value, checkMarked, false) != 1) {
            state.SkipWithError("the part was not listed");
            return;
        }
    }
}
BENCHMARK(BM_ListOnePart)
    ->ArgsProduct({{50000, 400000}, {0, 1}})
    ->ArgNames({"listed", "checked"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
