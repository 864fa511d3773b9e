// Document file figures for 100,000 entities: save (with and without the preview), open, and
// reading the same bytes with the entity reader alone, which shows what the file layer adds
// (file reading, checksum, swapping the tree in). A hatch over 400 squares of 4 mm at 0.02 mm:
// its save writes and checks the bytes, a small share of a fill of it (save_over_fill), which the
// file does not hold. A password's key, which every login and a first start wait for.

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/config/PasswordHash.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kCount = 100000;

// A grid of unit squares with a circle every tenth place.
void Fill(CFennix& doc, int n)
{
    const int cols = 316;
    for (int i = 0; i < n; ++i) {
        const double x = (i % cols) * 2.0, y = (i / cols) * 2.0;
        CEntity* e;
        if (i % 10 == 0) {
            e = new CEntCircle2d(Pt2d(x + 0.5, y + 0.5), Pt2d(x + 1, y + 0.5));
        } else {
            const Pt2d pts[5] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
            auto* c = new CEntCurve2d(pts, 5);
            c->m_chain.SetCloseFlag(1);
            e = c;
        }
        e->SetPen(i % 8);
        e->UpdateBox();
        e->InsertToChildTail(&doc);
    }
    doc.UpdataBoundBox(0);
}

struct Fixture
{
    Fixture()
    {
        gf_SetFennix(&doc);
        Fill(doc, kCount);
        path = dir.filePath("bench.tlx");
    }
    ~Fixture() { gf_SetFennix(nullptr); }
    CFennix doc;
    QTemporaryDir dir;
    QString path;
};

void BM_Save100k(benchmark::State& state)
{
    Fixture f;
    const int flags = int(state.range(0));
    for (auto _ : state)
        if (SaveTlxFile(f.path, "a", "d", "c", flags) != 0)
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(f.path).size());
}
BENCHMARK(BM_Save100k)->Arg(0)->Arg(TLXSAVE_PREVIEW)->Unit(benchmark::kMillisecond);

void BM_SaveHatch400(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CFennix doc;
    gf_SetFennix(&doc);
    auto* hatch = new CEntHatchGroup;
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_dLineDist = 0.02;
    for (int k = 0; k < 400; ++k) {
        const double x = (k % 20) * 5.0, y = (k / 20) * 5.0;
        const Pt2d pts[5] = {{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}, {x, y}};
        auto* c = new CEntCurve2d(pts, 5);
        c->m_chain.SetCloseFlag(1);
        c->UpdateBox();
        c->InsertToChildTail(hatch);
    }
    auto t0 = Clock::now();
    hatch->ReHatchFill();
    const double fill = std::chrono::duration<double>(Clock::now() - t0).count();
    hatch->UpdateBox();
    hatch->InsertToChildTail(&doc);
    QTemporaryDir dir;
    const QString path = dir.filePath("hatch.tlx");
    double save = 1e9;
    for (auto _ : state) {
        t0 = Clock::now();
        if (SaveTlxFile(path, "a", "d", "c", 0) != 0)
            state.SkipWithError("save failed");
        save = std::min(save, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["fill_ms"] = fill * 1e3;
    state.counters["save_ms"] = save * 1e3;
    state.counters["save_over_fill"] = save / fill;
    gf_SetFennix(nullptr);
}
BENCHMARK(BM_SaveHatch400)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Open100k(benchmark::State& state)
{
    Fixture f;
    if (SaveTlxFile(f.path, "a", "d", "c", TLXSAVE_PREVIEW) != 0)
        state.SkipWithError("save failed");
    QString a, d, c;
    for (auto _ : state)
        if (OpenTlxFile(f.path, a, d, c) != 0)
            state.SkipWithError("open failed");
    state.counters["entities"] = f.doc.GetChildCnt();
}
BENCHMARK(BM_Open100k)->Unit(benchmark::kMillisecond);

// The same entity records read from memory: no file, no checksum, no swap.
void BM_ReadRecords100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, kCount);
    CRecordWriter w;
    for (const CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        e->Write(w);
    const QByteArray data = w.GetData();
    for (auto _ : state) {
        CRecordReader r(data);
        int n = 0;
        while (!r.IsAtEnd()) {
            std::unique_ptr<CEntity> e(gf_ReadEntity(r));
            if (!e)
                break;
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadRecords100k)->Unit(benchmark::kMillisecond);

// Export and import of 100,000 entities through a memory buffer (the clipboard path).
void BM_ExportImport100k(benchmark::State& state)
{
    CFennix doc;
    Fill(doc, kCount);
    std::vector<CEntity*> ents;
    for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
        ents.push_back(e);
    for (auto _ : state) {
        QByteArray block;
        QBuffer out(&block);
        out.open(QIODevice::WriteOnly);
        ExportTlxFile(&out, ents.data(), int(ents.size()));
        QBuffer in(&block);
        in.open(QIODevice::ReadOnly);
        CEntGroup group;
        if (ImportTlxFile(&in, &group) != 0)
            state.SkipWithError("import failed");
        group.DestroyAllChild();
    }
}
BENCHMARK(BM_ExportImport100k)->Unit(benchmark::kMillisecond);

void BM_PasswordKey(benchmark::State& state)
{
    const QByteArray salt = gf_NewPasswordSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(gf_DerivePasswordKey(QStringLiteral("Start-123"), salt, TOLVEX_PWD_ITERATIONS));
}
BENCHMARK(BM_PasswordKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
