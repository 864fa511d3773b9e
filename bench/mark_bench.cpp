// A marking run of a large document: how long the operator waits from Mark until the board
// gets its first list command, and how fast the run builds lists against the time the board
// takes to mark them (host_over_sim well below 1 keeps the board fed), also for one part of a
// board-counted run and one part ordered for a moving line; and what "Save after each part"
// costs each part written ahead, how the already-marked check of a part grows with its texts, and
// what a run's record costs its start on a large job.
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "marking/PartSaves.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/RunRecordStore.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ENTITIES = 10000;

struct QuietUi : CMarkRunUi
{
    void SetStatusText(const QString&) override {}
    int ShowMessage(const QString&, const QString&, unsigned) override { return 1; }
    void Sleep(int) override {}
};

struct QuietOwner : CMarkOwner
{
    int count = 0;
    int GetPartCount() const override { return count; }
    void SetPartCount(int c) override { count = c; }
    void ShowPartCount() override {}
    void ShowPartTime() override {}
    void ShowTotalTime() override {}
};

// 10,000 small squares on a grid, each its own top-level entity.
struct Fixture
{
    CFennix fennix;
    std::unique_ptr<CZelDev> dev;
    CSimBoard* sim = nullptr;
    CMakeClock partClock;
    CMakeClock totalClock;
    QuietUi ui;
    QuietOwner owner;

    bool Open()
    {
        gf_SetFennix(&fennix);
        for (int i = 0; i < ENTITIES; ++i) {
            const double x = -50.0 + (i % 100), y = -50.0 + (i / 100);
            const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + 0.5, y), Pt2d(x + 0.5, y + 0.5), Pt2d(x, y + 0.5),
                                 Pt2d(x, y)};
            auto* e = new CEntCurve2d(pts, 5);
            e->InsertToChildTail(&fennix);
            e->UpdateBox(UPDATEBOX_TREE);
        }
        zel_OpenDriver(0);
        CZelDev* devs[8] = {};
        int count = 0;
        if (zel_GetValidDev(devs, count) != 0 || count < 1)
            return false;
        dev.reset(devs[0]);
        for (int i = 1; i < count; ++i)
            DeleteZelDev(devs[i]);
        sim = dev->GetSimBoard();
        sim->SetTimeRate(0.0);
        return true;
    }
    ~Fixture()
    {
        dev.reset();
        zel_CloseDriver();
        gf_SetFennix(nullptr);
    }
    // Open with an empty document and the system's fonts (fonts must outlive the run); false,
    // the benchmark skipped, without a board.
    bool OpenEmpty(benchmark::State& state, CFontMgr& fonts)
    {
        if (!Open()) {
            state.SkipWithError("no board");
            return false;
        }
        fonts.Create(QStringLiteral("/usr/share/fonts/truetype/dejavu"), false);
        gf_SetFontMgr(&fonts);
        fennix.DestoryAll();
        return true;
    }
    // Runs run, adding its host time and the board's marking time (s); the trace is emptied
    // outside the timing.
    void TimeRun(benchmark::State& state, CMarkRun& run, double& hostSeconds, double& simSeconds)
    {
        const auto t0 = std::chrono::steady_clock::now();
        run.Begin();
        run.Run();
        hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simSeconds += sim->GetLastRunTime() / 1e6;
        state.PauseTiming();
        sim->ClearTrace();
        state.ResumeTiming();
    }
    std::unique_ptr<CMarkRun> NewRun()
    {
        auto run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev.get();
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nTotalCount = 1;
        run->m_nMode = CMarkRun::MODE_MARK;
        return run;
    }
};

void BM_MarkToFirstListCommand(benchmark::State& state)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    // A list of one command: the board's first wait (the pump) comes as soon as one is in.
    f.sim->SetListCapacity(1);
    for (auto _ : state) {
        auto run = f.NewRun();
        std::chrono::steady_clock::time_point first{};
        f.dev->SetPump([&] {
            if (first == std::chrono::steady_clock::time_point{}) {
                first = std::chrono::steady_clock::now();
                run->RequestStop();
            }
        });
        const auto t0 = std::chrono::steady_clock::now();
        run->Begin();
        run->Run();
        state.SetIterationTime(std::chrono::duration<double>(first - t0).count());
        f.sim->ClearTrace();
    }
    state.counters["entities"] = ENTITIES;
}
BENCHMARK(BM_MarkToFirstListCommand)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MarkRunListRate(benchmark::State& state)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    f.dev->SetPump(nullptr);
    f.sim->SetListCapacity(1 << 22);
    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        auto run = f.NewRun();
        f.TimeRun(state, *run, hostSeconds, simSeconds);
    }
    state.counters["entities"] = ENTITIES;
    state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
}
BENCHMARK(BM_MarkRunListRate)->Unit(benchmark::kMillisecond);

// One part of the whole document written for a board-counted run, and one part ordered along
// a moving line as one combine; host time over the part's simulated marking time.
void PartRate(benchmark::State& state, bool fly)
{
    Fixture f;
    if (!f.Open()) {
        state.SkipWithError("no board");
        return;
    }
    f.dev->SetPump(nullptr);
    f.sim->SetListCapacity(1 << 22);
    ZelCfg& zc = f.dev->m_cfg;
    zc.nFly = fly ? 1 : 0;
    zc.nOnePartPerStart = 1;
    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        auto run = f.NewRun();
        run->m_nPollPauseMs = 0;
        run->m_nContinuous = fly ? 0 : 1;
        f.TimeRun(state, *run, hostSeconds, simSeconds);
    }
    state.counters["entities"] = ENTITIES;
    state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
}

void BM_CountedPartRate(benchmark::State& state)
{
    PartRate(state, false);
}
BENCHMARK(BM_CountedPartRate)->Unit(benchmark::kMillisecond);

void BM_FlyOrderedPartRate(benchmark::State& state)
{
    PartRate(state, true);
}
BENCHMARK(BM_FlyOrderedPartRate)->Unit(benchmark::kMillisecond);

// n squares of side side in rows of columns, pitch apart from (origin, origin).
void AddSquares(CFennix& doc, int n, int columns, double pitch, double side, double origin = -50.0)
{
    for (int i = 0; i < n; ++i) {
        const double x = origin + (i % columns) * pitch, y = origin + (i / columns) * pitch;
        const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + side, y), Pt2d(x + side, y + side), Pt2d(x, y + side), Pt2d(x, y)};
        auto* e = new CEntCurve2d(pts, 5);
        e->InsertToChildTail(&doc);
        e->UpdateBox(UPDATEBOX_TREE);
    }
}

// A serial text from 1000 at the end of doc.
CEntText* AddSerial(CFennix& doc)
{
    auto* text = new CEntText;
    text->m_bVarText = 1;
    text->m_strSnStart = text->m_strSnCur = QStringLiteral("1000");
    text->UpdateValue();
    text->RebuildAllStrCurve();
    text->InsertToChildTail(&doc);
    return text;
}

// A continuous counted run of parts that hold a value: a serial text beside 50 squares, 200
// parts. On the instant board: parts_per_s, what the host writes and the board marks in a second
// of host time, and host_over_sim. On a board marking in real time: board_busy, the board's
// marking time over the run's wall time (1: the board never waited for the host).
void SerialRun(benchmark::State& state, double timeRate, int parts)
{
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    AddSquares(f.fennix, 50, 10, 2.0, 1.0, -40.0);
    auto* text = new CEntText;
    text->m_bVarText = 1;
    text->InsertToChildTail(&f.fennix);
    f.sim->SetTimeRate(timeRate);
    f.sim->SetListCapacity(1 << 22);
    double hostSeconds = 0.0, simSeconds = 0.0;
    for (auto _ : state) {
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1000");
        text->UpdateValue();
        text->RebuildAllStrCurve();
        text->UpdateBox(UPDATEBOX_TREE);
        f.fennix.UpdataBoundBox(0);
        auto run = f.NewRun();
        run->m_nPollPauseMs = timeRate > 0.0 ? 2 : 0;
        run->m_nContinuous = 1;
        f.owner.count = 0;
        CMarkRun* r = run.get();
        f.dev->SetPump([&f, r, parts] {
            if (f.owner.count >= parts)
                r->RequestStop();
        });
        f.TimeRun(state, *run, hostSeconds, simSeconds);
    }
    f.dev->SetPump(nullptr);
    const double n = double(state.iterations());
    if (timeRate > 0.0) {
        state.counters["board_busy"] = hostSeconds > 0.0 ? simSeconds / timeRate / hostSeconds : 0.0;
    } else {
        state.counters["parts_per_s"] = hostSeconds > 0.0 ? parts * n / hostSeconds : 0.0;
        state.counters["host_over_sim"] = simSeconds > 0.0 ? hostSeconds / simSeconds : 0.0;
    }
    gf_SetFontMgr(nullptr);
}

void BM_CountedSerialPartRate(benchmark::State& state)
{
    SerialRun(state, 0.0, 200);
}
BENCHMARK(BM_CountedSerialPartRate)->Unit(benchmark::kMillisecond);

void BM_CountedSerialBoardBusy(benchmark::State& state)
{
    SerialRun(state, 1.0, 8);
}
BENCHMARK(BM_CountedSerialBoardBusy)->Unit(benchmark::kMillisecond)->Iterations(2);

struct SavesAhead
{
    double partSeconds = 0.0;   // host time of the parts written, together
    double heldMB = 0.0;        // what the saves hold after them
};

// The run's saves begin on the fixture's document; parts written ahead, the serial text
// stepping on with each.
SavesAhead WriteAhead(CPartSaves& saves, Fixture& f, CEntText* text, int parts)
{
    SavesAhead out;
    const size_t before = mallinfo2().uordblks;
    saves.Begin(&f.fennix, f.dev.get());
    for (int part = 0; part < parts; ++part) {
        text->m_strSnCur = QString::number(1001 + part);
        text->UpdateValue();
        text->RebuildAllStrCurve();
        const auto t0 = std::chrono::steady_clock::now();
        saves.PartWritten();
        out.partSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    out.heldMB = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
    return out;
}

// "Save after each part" on a serial text grouped with a logo of 200,000 points: each part
// written ahead of the board is kept for the save, 256 of them; then the save once a part is
// marked. part_us: host time a part written costs; held_MB: what the 256 parts hold;
// save_ms: one save, the file written whole.
void BM_SaveEachPartWrittenAhead(benchmark::State& state)
{
    constexpr int AHEAD = 256, LOGO_POINTS = 200000;
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    auto* group = new CEntGroup;
    std::vector<Pt2d> pts(LOGO_POINTS);
    for (int i = 0; i < LOGO_POINTS; ++i)
        pts[size_t(i)] = Pt2d(20.0 * std::cos(i * 0.001), 20.0 * std::sin(i * 0.0013));
    auto* logo = new CEntCurve2d(pts.data(), LOGO_POINTS);
    logo->InsertToChildTail(group);
    auto* text = new CEntText;
    text->m_bVarText = 1;
    text->m_strSnStart = text->m_strSnCur = QStringLiteral("1000");
    text->UpdateValue();
    text->RebuildAllStrCurve();
    text->InsertToChildTail(group);
    group->InsertToChildTail(&f.fennix);
    group->UpdateBox(UPDATEBOX_TREE);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    double partSeconds = 0.0, saveSeconds = 0.0, held = 0.0;
    for (auto _ : state) {
        CPartSaves saves;
        const SavesAhead ahead = WriteAhead(saves, f, text, AHEAD);
        partSeconds += ahead.partSeconds;
        held += ahead.heldMB;
        saves.Marked(AHEAD / 2);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(saves.Save(path));
        saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["part_us"] = partSeconds * 1e6 / (n * AHEAD);
    state.counters["held_MB"] = held / n;
    state.counters["save_ms"] = saveSeconds * 1e3 / n;
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SaveEachPartWrittenAhead)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Save after each part" on a job of 2,000 fixed labels and one serial text, 256 parts written
// ahead: what a part keeps follows the one text that changes in it. part_us: host time a part
// written costs; held_MB: what the run's saves hold after the 256 parts.
void BM_SaveEachPartFixedLabels(benchmark::State& state)
{
    constexpr int AHEAD = 256, LABELS = 2000;
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    for (int i = 0; i < LABELS; ++i) {
        auto* label = new CEntText;
        label->m_strText = QStringLiteral("LABEL %1").arg(i);
        label->RebuildAllStrCurve();
        label->InsertToChildTail(&f.fennix);
    }
    auto* text = new CEntText;
    text->m_bVarText = 1;
    text->m_strSnStart = text->m_strSnCur = QStringLiteral("1000");
    text->UpdateValue();
    text->RebuildAllStrCurve();
    text->InsertToChildTail(&f.fennix);
    double partSeconds = 0.0, held = 0.0;
    for (auto _ : state) {
        CPartSaves saves;
        const SavesAhead ahead = WriteAhead(saves, f, text, AHEAD);
        partSeconds += ahead.partSeconds;
        held += ahead.heldMB;
    }
    const double n = double(state.iterations());
    state.counters["part_us"] = partSeconds * 1e6 / (n * AHEAD);
    state.counters["held_MB"] = held / n;
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SaveEachPartFixedLabels)->Unit(benchmark::kMillisecond)->Iterations(3);

// The records in dir and the copies beside them.
void RemoveRecords(const QTemporaryDir& dir)
{
    const QDir folder(dir.path());
    for (const QString& name : folder.entryList({QStringLiteral("*.run"), QStringLiteral("*.copy")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// A run's start on dir's job.tlx, timed into seconds: the record begun and its first part
// written. The record goes untimed after, as a save that holds its values would take it.
bool TimedRunStart(benchmark::State& state, CFennix& doc, CEntText* text, const QTemporaryDir& dir, double& seconds)
{
    CRunRecord record;
    CPartTexts part;
    part.Add(text);
    const auto t0 = std::chrono::steady_clock::now();
    record.SettleAndBegin(&doc, dir.filePath(QStringLiteral("job.tlx")), false);
    const bool sent = record.Sent(part, QStringLiteral("1000"));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    record.End();
    RemoveRecords(dir);
    gf_ForgetLeftRuns(&doc);
    state.ResumeTiming();
    return sent;
}

// A run's start on a job of 100,000 entities and one serial text, as far as its record: the
// record begun and its first part written, which holds the job as the run has it. Saved
// (arg 0): the document is its file, which the record names by its content hash; with unsaved
// edits (arg 1): the record holds the document's bytes. save_ms: the document's own save (one
// each iteration, outside the start's timing), for comparison; start_over_save: a run's start
// against that save.
void BM_RunStartRecord100k(benchmark::State& state)
{
    constexpr int ENTITIES_100K = 100000;
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    AddSquares(f.fennix, ENTITIES_100K, 316, 0.3, 0.1);
    CEntText* text = AddSerial(f.fennix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    double saveSeconds = 0.0, startSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto s0 = std::chrono::steady_clock::now();
        if (SaveTlxFile(path, QString(), QString(), QString(), 0) != 0) {
            state.SkipWithError("save failed");
            break;
        }
        saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        f.fennix.SetModifyFlag(state.range(0) ? 1 : 0);
        state.ResumeTiming();
        if (!TimedRunStart(state, f.fennix, text, dir, startSeconds))
            state.SkipWithError("record not written");
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = saveSeconds * 1e3 / n;
    state.counters["start_ms"] = startSeconds * 1e3 / n;
    state.counters["start_over_save"] = saveSeconds > 0.0 ? startSeconds / saveSeconds : 0.0;
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_RunStartRecord100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A run's record on a job of few and of 100,000 entities edited unsaved (the record holds the job's
// copy): 1,500 parts of a serial with a long prefix, each marked after the next is sent, so that
// the record is written again whole every few dozen parts. worst_part_ms_small and
// worst_part_ms_large: the longest a part waited on its record; ratio: the large job against
// the small one (about 1: a part never waits on the copy).
double WorstRecordPartMs(Fixture& f, int entities)
{
    constexpr int PARTS = 1500;
    f.fennix.DestoryAll();
    AddSquares(f.fennix, entities, 316, 0.3, 0.1);
    CEntText* text = AddSerial(f.fennix);
    text->m_strSnPrefix = QString(4000, QLatin1Char('P'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    if (SaveTlxFile(path, QString(), QString(), QString(), 0) != 0)
        return 0.0;
    f.fennix.SetModifyFlag(1);
    double worst = 0.0;
    {
        CRunRecord record;
        record.SettleAndBegin(&f.fennix, path, false);
        for (int i = 0; i < PARTS; ++i) {
            text->m_strSnCur = QString::number(1000 + i);
            CPartTexts part;
            part.Add(text);
            const auto t0 = std::chrono::steady_clock::now();
            const bool sent = record.Sent(part, text->m_strSnCur);
            const bool marked = i == 0 || record.Marked(record.OldestSent());
            if (i > 0)
                worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            if (!sent || !marked)
                return 0.0;
            // What the run's start wrote (the job's copy) is on the disk before the parts are
            // timed: the start's own cost is BM_RunStartRecord100k's.
            if (i == 0)
                ::sync();
        }
        record.End();
    }
    gf_ForgetLeftRuns(&f.fennix);
    CRunRecord::SetStateFolder(QString());
    return worst * 1e3;
}

void BM_RecordPartOnALargeJob(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    double small = 0.0, large = 0.0;
    for (auto _ : state) {
        small += WorstRecordPartMs(f, 100);
        large += WorstRecordPartMs(f, 100000);
    }
    const double n = double(state.iterations());
    state.counters["worst_part_ms_small"] = small / n;
    state.counters["worst_part_ms_large"] = large / n;
    state.counters["ratio"] = small > 0.0 ? large / small : 0.0;
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_RecordPartOnALargeJob)->Unit(benchmark::kMillisecond)->Iterations(2);

// A run's start on a small saved job while the notes of ended runs hold 0 or 4,096 records (the
// most a folder keeps), each of another job file beside it, whose identity the start weighs as a
// name of this file that a save split. start_ms: the record begun and its first part written.
void BM_RunStartBesideManyJobsNotes(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    CEntText* text = AddSerial(f.fennix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    for (int i = 0; i < state.range(0); ++i) {
        runbytes::EndedNote note;
        note.key = QByteArray::number(10000000 + i);
        note.began = 1;
        note.job = dir.filePath(QStringLiteral("other%1.tlx").arg(i));
        note.jobId = QStringLiteral("2049:%1").arg(900000 + i);
        note.values = {QString::number(1000 + i)};
        note.ranges = note.values.front();
        note.held = QCryptographicHash::hash(note.key, QCryptographicHash::Sha256);
        runstore::WriteNote(QCryptographicHash::hash(note.job.toUtf8(), QCryptographicHash::Sha256), note, dir.path());
    }
    if (SaveTlxFile(path, QString(), QString(), QString(), 0) != 0) {
        state.SkipWithError("save failed");
        return;
    }
    double startSeconds = 0.0;
    for (auto _ : state)
        if (!TimedRunStart(state, f.fennix, text, dir, startSeconds))
            state.SkipWithError("record not written");
    state.counters["start_ms"] = startSeconds * 1e3 / double(state.iterations());
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_RunStartBesideManyJobsNotes)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(8);

// The fixture's empty document with a serial text, saved at path, the records' state folder in
// dir: false (the benchmark skipped) where it cannot be.
bool SavedSerialJob(benchmark::State& state, Fixture& f, CFontMgr& fonts, const QTemporaryDir& dir, const QString& path)
{
    if (!f.OpenEmpty(state, fonts))
        return false;
    AddSerial(f.fennix);
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    if (SaveTlxFile(path, QString(), QString(), QString(), 0) != 0) {
        state.SkipWithError("save failed");
        return false;
    }
    return true;
}

// A Save As of a small job whose file's runs left the notes of 0 or 4,096 ended records (the most a
// folder keeps) beside it: the new name's note of the values they used is written from them.
// saveas_ms: the save's work on the records after the file is written.
void BM_SaveAsBesideManyJobsNotes(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    if (!SavedSerialJob(state, f, fonts, dir, path))
        return;
    gf_LeftRunsSaving(&f.fennix, path);
    gf_LeftRunsSaved(&f.fennix, path);
    for (int i = 0; i < state.range(0); ++i) {
        runbytes::EndedNote note;
        note.key = QByteArray::number(10000000 + i);
        note.began = 1;
        note.job = path;
        note.jobId = QStringLiteral("2049:%1").arg(900000 + i);
        note.values = {QString::number(1000 + i)};
        note.ranges = note.values.front();
        note.held = QCryptographicHash::hash(note.key, QCryptographicHash::Sha1);
        runstore::WriteNote(note.held, note, dir.path());
    }
    double seconds = 0.0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString to = dir.filePath(QStringLiteral("as%1.tlx").arg(++n));
        gf_LeftRunsSaving(&f.fennix, to);
        SaveTlxFile(to, QString(), QString(), QString(), 0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        gf_LeftRunsSaved(&f.fennix, to);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["saveas_ms"] = seconds * 1e3 / double(state.iterations());
    gf_ForgetLeftRuns(&f.fennix);
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SaveAsBesideManyJobsNotes)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(4);

// The end a save of the job's file makes of a finished run's record, the folder of the notes of
// ended runs holding 0 or 4,096 notes already (the most it keeps): a serial text, one part
// marked, the job saved past it. end_ms: the save's end of the record, which notes the run as
// ended; runs_ended: how many of the runs' records the saves ended (all of them).
void BM_SaveEndsARecordBesideManyNotes(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    CEntText* text = AddSerial(f.fennix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    const QDir notes(dir.filePath(QStringLiteral("state/ended")));
    QDir().mkpath(notes.path());
    for (int i = 0; i < state.range(0); ++i)
        QFile(notes.filePath(QStringLiteral("%1.%2").arg(i, 40, 16, QLatin1Char('0')).arg(i, 32, 16, QLatin1Char('0'))))
            .open(QIODevice::WriteOnly);
    auto setSerial = [text](int value) {
        text->m_strSnCur = QString::number(value);
        text->UpdateValue();
    };
    double endSeconds = 0.0;
    int ended = 0, value = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        setSerial(value);
        SaveTlxFile(path, QString(), QString(), QString(), 0);
        gf_LeftRunsSaved(&f.fennix, path);
        {
            CRunRecord record;
            record.SettleAndBegin(&f.fennix, path, false);
            CPartTexts part;
            part.Add(text);
            record.Sent(part, text->m_strSnCur);
            record.Marked(record.OldestSent());
            record.End();
        }
        setSerial(++value);
        SaveTlxFile(path, QString(), QString(), QString(), 0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        gf_LeftRunsSaved(&f.fennix, path);
        endSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        ended += QDir(dir.path()).entryList({QStringLiteral("*.run")}, QDir::Files | QDir::Hidden).isEmpty();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["end_ms"] = endSeconds * 1e3 / n;
    state.counters["runs_ended"] = double(ended);
    gf_ForgetLeftRuns(&f.fennix);
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SaveEndsARecordBesideManyNotes)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(64);

// The end a save of the job's file makes of the record of a run saved after each of n parts
// (100 and 400): it notes the run as ended for every content of the job's file the run knew.
// end_ms: that end; per_save_us: what each part save adds to it.
void BM_SaveEndsARecordOfManyPartSaves(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    CEntText* text = AddSerial(f.fennix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    auto setSerial = [text](int value) {
        text->m_strSnCur = QString::number(value);
        text->UpdateValue();
    };
    const int saves = int(state.range(0));
    double endSeconds = 0.0;
    int value = 1000;
    for (auto _ : state) {
        setSerial(value);
        SaveTlxFile(path, QString(), QString(), QString(), 0);
        gf_LeftRunsSaved(&f.fennix, path);
        std::chrono::steady_clock::time_point t0;
        {
            CRunRecord record;
            record.SettleAndBegin(&f.fennix, path, true);
            CPartTexts part;
            part.Add(text);
            record.Sent(part, text->m_strSnCur);
            for (int i = 0; i < saves; ++i)
                record.Saving(path, QByteArray::number(value) + ':' + QByteArray::number(i));
            t0 = std::chrono::steady_clock::now();
            record.Marked(record.OldestSent());
            record.End();
        }
        setSerial(++value);
        SaveTlxFile(path, QString(), QString(), QString(), 0);
        gf_LeftRunsSaved(&f.fennix, path);
        endSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["end_ms"] = endSeconds * 1e3 / n;
    state.counters["per_save_us"] = endSeconds * 1e6 / n / saves;
    state.counters["notes"] = double(QDir(dir.filePath(QStringLiteral("state/ended"))).entryList(QDir::Files).size());
    gf_ForgetLeftRuns(&f.fennix);
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SaveEndsARecordOfManyPartSaves)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

// A damaged or forged record of n parts, each naming a text at a place of its own that the job
// does not hold, settled as the job opens: per_part_us at 2,000 and 16,000 parts, and ratio, what
// a part costs at eight times the parts against one (about 1: the settle grows with the record).
double SettleOwnPlacesUs(CFennix& doc, const QString& job, int parts)
{
    // The texts stand in groups of 100 under a root of their own, each at its own place.
    CEntGroup root;
    std::vector<CEntText*> texts;
    for (int g = 0; g * 100 < parts; ++g) {
        auto* group = new CEntGroup;
        group->InsertToChildTail(&root);
        for (int i = 0; i < 100 && g * 100 + i < parts; ++i) {
            auto* t = new CEntText;
            t->m_bVarText = 1;
            t->m_strSnStart = t->m_strSnCur = QString::number(100000 + g * 100 + i);
            t->UpdateValue();
            t->InsertToChildTail(group);
            texts.push_back(t);
        }
    }
    const QString path = job + QStringLiteral(".run");
    {
        CRunRecord record;
        record.Begin(path, job, false);
        for (CEntText* t : texts) {
            CPartTexts part;
            part.Add(t);
            if (!record.Sent(part, t->m_strSnCur))
                return 0.0;
        }
    }
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(gf_SettleLeftRun(&doc, job));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gf_ForgetLeftRuns(&doc);
    QFile::remove(path);
    return seconds * 1e6 / parts;
}

void BM_SettleTextsAtTheirOwnPlaces(benchmark::State& state)
{
    Fixture f;
    CFontMgr fonts;
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.tlx"));
    if (!SavedSerialJob(state, f, fonts, dir, job))
        return;
    double small = 0.0, large = 0.0;
    for (auto _ : state) {
        small += SettleOwnPlacesUs(f.fennix, job, 2000);
        large += SettleOwnPlacesUs(f.fennix, job, 16000);
    }
    const double n = double(state.iterations());
    state.counters["per_part_us_2k"] = small / n;
    state.counters["per_part_us_16k"] = large / n;
    state.counters["ratio"] = small > 0.0 ? large / small : 0.0;
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_SettleTextsAtTheirOwnPlaces)->Unit(benchmark::kMillisecond)->Iterations(2);

// A job of n equal serial texts (one export file, no check), killed with a part of all of them
// sent, brought back on opening: per_text_us at 100, 400 and 1,600 texts stays about the same.
void BM_BringBackEqualTexts(benchmark::State& state)
{
    const int n = int(state.range(0));
    Fixture f;
    CFontMgr fonts;
    if (!f.OpenEmpty(state, fonts))
        return;
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.tlx"));
    CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
    std::vector<CEntText*> texts;
    for (int i = 0; i < n; ++i) {
        auto* text = new CEntText;
        text->m_bVarText = 1;
        text->m_bExport = 1;
        text->m_strExportFile = dir.filePath(QStringLiteral("marked.txt"));
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1001");
        text->m_ptPos = Pt2d(-45.0 + (i % 40) * 2.0, 40.0 - (i / 40) * 2.0);
        text->UpdateValue();
        text->InsertToChildTail(&f.fennix);
        texts.push_back(text);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (CEntText* t : texts) {
            t->m_strSnCur = QStringLiteral("1001");
            t->UpdateValue();
        }
        f.fennix.SetModifyFlag(0);
        if (SaveTlxFile(job, QString(), QString(), QString(), 0) != 0) {
            state.SkipWithError("save failed");
            break;
        }
        {
            CRunRecord record;
            record.SettleAndBegin(&f.fennix, job, false);
            CPartTexts part;
            for (CEntText* t : texts)
                part.Add(t);
            record.Sent(part, QStringLiteral("1001"));
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(gf_SettleLeftRun(&f.fennix, job));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        QFile::remove(job + QStringLiteral(".run"));
        QFile::remove(dir.filePath(QStringLiteral("marked.txt")));
        gf_ForgetLeftRuns(&f.fennix);
        state.ResumeTiming();
    }
    state.counters["per_text_us"] = seconds * 1e6 / (double(state.iterations()) * n);
    CRunRecord::SetStateFolder(QString());
    gf_SetFontMgr(nullptr);
}
BENCHMARK(BM_BringBackEqualTexts)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(3);

// The already-marked check of a part against 256 parts written ahead, every text of a part
// exporting to one file that lists 1,000 values marked before: part_ms_25 and part_ms_100 with
// 25 and 100 texts a part; ratio: what four times the texts cost against one.
double CheckExportsMs(int texts)
{
    constexpr int AHEAD = 256, REPEATS = 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("marked.txt"));
    QString old;
    for (int i = 0; i < 1000; ++i)
        old += QStringLiteral("&[\nOLD%1\n&]\n").arg(i);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(old.toUtf8()) < 0)
        return 0.0;
    f.close();
    std::vector<std::unique_ptr<CEntText>> owned;
    for (int i = 0; i < texts; ++i) {
        auto t = std::make_unique<CEntText>();
        t->m_bVarText = 1;
        t->m_nVarKind = VARTEXT_SERIAL;
        t->m_bExport = 1;
        t->m_bCheckMarked = 1;
        t->m_strExportFile = file;
        owned.push_back(std::move(t));
    }
    auto takePart = [&](int part) {
        CPartTexts out;
        for (size_t i = 0; i < owned.size(); ++i) {
            owned[i]->m_strSnCur = QString::number(100000 * int(i + 1) + part);
            owned[i]->UpdateValue();
            out.Add(owned[i].get());
        }
        return out;
    };
    std::vector<CPartTexts> ahead;
    for (int part = 0; part < AHEAD; ++part)
        ahead.push_back(takePart(part));
    std::vector<const CPartTexts*> aheadPtrs;
    for (const CPartTexts& p : ahead)
        aheadPtrs.push_back(&p);
    const CPartTexts next = takePart(AHEAD);
    QString already, unwritable;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEATS; ++i)
        benchmark::DoNotOptimize(next.CheckExports(aheadPtrs, already, unwritable));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3 / REPEATS;
}

void BM_CheckExportsAhead(benchmark::State& state)
{
    double small = 0.0, large = 0.0;
    for (auto _ : state) {
        small += CheckExportsMs(25);
        large += CheckExportsMs(100);
    }
    const double n = double(state.iterations());
    state.counters["part_ms_25"] = small / n;
    state.counters["part_ms_100"] = large / n;
    state.counters["ratio"] = small > 0.0 ? large / small : 0.0;
}
BENCHMARK(BM_CheckExportsAhead)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
