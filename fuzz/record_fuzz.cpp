// Fuzz entry for the run's record: its reader (CRunRecord::Read) and the settle of a record left
// beside a job as the job opens (gf_SettleLeftRun), on a damaged or forged record.
//
// The first input byte chooses whether each entry's CRC-32 is made right first, so that
// mutations reach the entries' bodies instead of stopping at the checksum; the rest is the record.
// The job is a small document of one serial text beside the record, with a copy of it named by
// the seed records. A record that names an export file outside that folder is read but not
// settled: the settle lists values in the export files a record names.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (record_fuzz). Built with
// RECORD_FUZZ_SMOKE it is a plain program (record_fuzz_smoke) that feeds cuts and bit flips (a
// stride of them: a settle writes its export file) of seed records the writer makes and random
// mutations from a fixed seed. A crash, a hang or a
// runaway allocation is the failure. "record_fuzz_smoke --write-seeds DIR" writes the seeds;
// "record_fuzz_smoke FILE" runs one input, such as a hang it wrote.

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/text/EntText.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Env
{
    Env()
    {
        gf_SetFennix(&doc);
        CRunRecord::SetStateFolder(dir.filePath(QStringLiteral("state")));
        job = dir.filePath(QStringLiteral("job.tlx"));
        record = job + QStringLiteral(".run");
        auto* t = new CEntText;
        t->m_bVarText = 1;
        t->m_bExport = 1;
        t->m_strExportFile = dir.filePath(QStringLiteral("marked.txt"));
        t->m_strSnStart = t->m_strSnCur = QStringLiteral("1001");
        t->UpdateValue();
        t->InsertToChildTail(&doc);
        text = t;
        SaveTlxFile(job, QString(), QString(), QString(), 0);
    }
    ~Env()
    {
        CRunRecord::SetStateFolder(QString());
        gf_SetFennix(nullptr);
    }

    QTemporaryDir dir;
    CFennix doc;
    CEntText* text = nullptr;
    QString job, record;
};

Env& GetEnv()
{
    static Env env;
    return env;
}

// Each entry's CRC-32 made right, as far as the lengths lead.
QByteArray FixCrcs(QByteArray b)
{
    qsizetype at = 8;
    while (at + 8 <= b.size()) {
        const qsizetype end = at + 8 + qsizetype(qFromLittleEndian<quint32>(b.constData() + at + 4));
        if (end < at + 8 || end + 4 > b.size())
            break;
        qToLittleEndian(gf_Crc32(b.constData() + at, end - at), b.data() + end);
        at = end + 4;
    }
    return b;
}

// Whether every export file the record names stands in folder.
bool ExportsWithin(const CRunRecord::Left& left, const QString& folder)
{
    auto within = [&folder](const CRunRecord::Part& part) {
        for (const CRunRecord::Text& t : part.texts)
            if (!t.exports.isEmpty() && QFileInfo(t.exportFile).absolutePath() != folder)
                return false;
        return true;
    };
    if (!within(left.lastMarked))
        return false;
    for (const CRunRecord::Part& part : left.parts)
        if (!within(part))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Env& env = GetEnv();
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        bytes = FixCrcs(bytes);
    {
        QFile f(env.record);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    CRunRecord::Left left;
    if (CRunRecord::Read(env.record, left) && ExportsWithin(left, QFileInfo(env.job).absolutePath())) {
        QString a, d, c;
        if (OpenTlxFile(env.job, a, d, c) == TLXF_OK)
            gf_SettleLeftRun(&env.doc, env.job);
        gf_ForgetLeftRuns(&env.doc);
    }
    QFile::remove(env.record);
    QFile::remove(env.dir.filePath(QStringLiteral("marked.txt")));
    return 0;
}

#ifdef RECORD_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the writer makes of the job: saved, three parts sent and one marked; and edited
// unsaved (the record names the job's copy), two parts sent and the run's orderly end. The
// copy stays beside the job for the inputs to find.
std::vector<QByteArray> SeedRecords()
{
    Env& env = GetEnv();
    std::vector<QByteArray> seeds;
    for (const bool edited : {false, true}) {
        QString a, d, c;
        if (OpenTlxFile(env.job, a, d, c) != TLXF_OK)
            return {};
        env.text = static_cast<CEntText*>(env.doc.GetChildHead());
        env.doc.SetModifyFlag(edited ? 1 : 0);
        {
            CRunRecord record;
            record.SettleAndBegin(&env.doc, env.job, false);
            for (int v = 1001; v <= 1003; ++v) {
                env.text->m_strSnCur = QString::number(v);
                env.text->UpdateValue();
                CPartTexts part;
                part.Add(env.text);
                record.Sent(part, env.text->m_strSnCur);
                if (v == 1001)
                    record.Marked(record.OldestSent());
            }
            if (edited)
                record.End();
        }
        seeds.push_back(QByteArray(1, '\x01') + ReadAll(env.record));
        QFile::remove(env.record);
        gf_ForgetLeftRuns(&env.doc);
    }
    return seeds;
}

constexpr unsigned kHangSeconds = 20;

void Run(const QByteArray& b, long& count)
{
    smoke::Run(b, count, kHangSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<QByteArray> seeds = SeedRecords();
    if (seeds.size() != 2 || seeds[0].size() < 16 || seeds[1].size() < 16) {
        std::fprintf(stderr, "record_fuzz_smoke: could not make the seed records\n");
        return 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds")
        return smoke::WriteSeeds(QString::fromLocal8Bit(argv[2]), seeds) ? 0 : 1;
    if (argc == 2) {
        const QByteArray b = ReadAll(QString::fromLocal8Bit(argv[1]));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
        return 0;
    }
    smoke::Arm("record_fuzz");
    long count = 0;
    smoke::BeginPhase(3);
    for (const QByteArray& seed : seeds)
        for (qsizetype n = 1; n <= seed.size(); n += 7)
            Run(seed.left(n), count);
    smoke::BeginPhase(2);
    for (const QByteArray& seed : seeds)
        for (qsizetype bit = 8; bit < seed.size() * 8; bit += 29) {
            QByteArray b = seed;
            b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
            Run(b, count);
        }
    std::mt19937 rng(20261215);
    smoke::BeginPhase(1);
    for (int i = 0; i < 1000; ++i) {
        QByteArray b = seeds[size_t(i) % seeds.size()];
        for (int k = 0, n = 1 + int(rng() % 8); k < n; ++k) {
            const qsizetype at = 1 + qsizetype(rng() % quint32(b.size() - 1));
            switch (rng() % 4) {
            case 0: b[at] = char(rng()); break;
            case 1: b[at] = char(0xFF); break;
            case 2: b.remove(at, qsizetype(rng() % 16)); break;
            default: b.insert(at, QByteArray(int(rng() % 16), char(rng()))); break;
            }
        }
        b[0] = char(rng() % 2);
        Run(b, count);
    }
    return smoke::Finish("record_fuzz", count);
}

#endif
