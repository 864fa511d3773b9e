// Fuzz entry for the document reader (OpenTlxFile, GetTlxFileInfo, GetDibPreview) and the
// clipboard reader (ImportTlxFile).
//
// Every input is tried twice: as it is, and with magic, version, length and checksum made right,
// so that mutations reach the records instead of stopping at the checksum.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (tlx_fuzz). Built with TLX_FUZZ_SMOKE
// it is a plain program (tlx_fuzz_smoke) that feeds a fixed corpus: every cut of small seed
// files, single-bit flips, and random bytes and mutations from a fixed seed. A crash, a hang
// or a runaway allocation is the failure; result codes are not checked here.
// "tlx_fuzz_smoke --write-seeds DIR" writes the seed files as a start corpus for tlx_fuzz.

#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/imbrel/DIB.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

void PutU32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// magic, version and checksum of a document made right.
QByteArray FixDoc(QByteArray b)
{
    if (b.size() < 12)
        return b;
    b.replace(0, 4, "TLXD");
    PutU32(b, 4, 1);
    PutU32(b, b.size() - 4, gf_Crc32(b.constData(), b.size() - 4));
    return b;
}

// magic, version, payload length and checksum of a clipboard block made right.
QByteArray FixClip(QByteArray b)
{
    if (b.size() < 16)
        return b;
    b.replace(0, 4, "TLXC");
    PutU32(b, 4, 1);
    PutU32(b, 8, quint32(b.size() - 16));
    PutU32(b, b.size() - 4, gf_Crc32(b.constData(), b.size() - 4));
    return b;
}

struct Env
{
    Env()
    {
        gf_SetFennix(&doc);
        path = dir.filePath(QStringLiteral("fuzz.tlx"));
    }
    ~Env() { gf_SetFennix(nullptr); }

    CFennix doc;
    QTemporaryDir dir;
    QString path;
};

Env& GetEnv()
{
    static Env env;
    return env;
}

void TryDoc(const QByteArray& bytes)
{
    Env& env = GetEnv();
    {
        QFile f(env.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return;
    }
    QString a, d, c;
    GetTlxFileInfo(env.path, a, d, c);
    delete GetDibPreview(env.path);
    OpenTlxFile(env.path, a, d, c);
    env.doc.DestoryAll();
}

void TryClip(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    CEntGroup group;
    ImportTlxFile(&buf, &group);
    // A second block may follow the first.
    ImportTlxFile(&buf, &group);
    group.DestroyAllChild();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TryDoc(bytes);
    TryDoc(FixDoc(bytes));
    TryClip(bytes);
    TryClip(FixClip(bytes));
    return 0;
}

#ifdef TLX_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"


namespace {

// Generous: the sanitizer build on a busy machine is many times slower.
constexpr unsigned kHangSeconds = 60;

// Drops the top-level records with the tag (the pen box makes a document large) and makes the
// checksum right again.
QByteArray DropRecord(const QByteArray& doc, quint32 tag)
{
    QByteArray out = doc.left(8);
    qsizetype pos = 8;
    const qsizetype end = doc.size() - 4;
    while (end - pos >= 8) {
        const quint32 t = qFromLittleEndian<quint32>(doc.constData() + pos);
        const qsizetype len = qFromLittleEndian<quint32>(doc.constData() + pos + 4);
        if (len > end - pos - 8)
            break;
        if (t != tag)
            out.append(doc.constData() + pos, 8 + len);
        pos += 8 + len;
    }
    out.append(4, '\0');
    return FixDoc(out);
}

struct Seeds
{
    QByteArray fullDoc;    // with pens and preview
    QByteArray smallDoc;   // without pens
    QByteArray clip;
};

Seeds MakeSeeds()
{
    Env& env = GetEnv();
    CFennix& doc = env.doc;
    auto add = [&](CEntity* e) {
        e->UpdateBox(UPDATEBOX_TREE);
        e->InsertToChildTail(&doc);
        return e;
    };
    const Pt2d pts[4] = {Pt2d(0, 0), Pt2d(10, 0), Pt2d(10, 5), Pt2d(0, 0)};
    add(new CEntCurve2d(pts, 4));
    add(new CEntRect2d(Pt2d(20, 0), Pt2d(40, 12)));
    auto* star = new CEntPolygon2d(Pt2d(0, 0), Pt2d(30, 20));
    star->m_nFlag = CEntPolygon2d::POLYF_STAR;
    add(star);
    auto* group = new CEntGroup(QStringLiteral("g"));
    (new CEntCircle2d(Pt2d(3, 4), Pt2d(3, 9)))->InsertToChildTail(group);
    add(group);
    auto* hatch = new CEntHatchGroup;
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_dLineDist = 1.0;
    (new CEntRect2d(Pt2d(50, 50), Pt2d(60, 60)))->InsertToChildTail(hatch);
    add(hatch);
    add(new CEntTimer(5.0));
    QImage pic(3, 2, QImage::Format_Grayscale8);
    pic.fill(90);
    auto* bmp = new CEntBitmap;
    if (bmp->Create(pic, Pt2d(1, 1)))
        add(bmp);
    else
        delete bmp;
    doc.AddGuildLine(new CEntGuideLine(2.0, 'H'));

    Seeds s;
    const QString path = env.dir.filePath(QStringLiteral("seed.tlx"));
    if (SaveTlxFile(path, "a", "d", "c", TLXSAVE_PREVIEW) == TLXF_OK) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s.fullDoc = f.readAll();
    }
    s.smallDoc = DropRecord(DropRecord(s.fullDoc, CPenBox::RECORD_TAG),
                            qFromLittleEndian<quint32>("PREV"));
    std::vector<CEntity*> ents;
    for (CEntity* c = doc.GetChildHead(); c; c = c->GetNext())
        ents.push_back(c);
    QBuffer buf(&s.clip);
    buf.open(QIODevice::WriteOnly);
    ExportTlxFile(&buf, ents.data(), int(ents.size()));
    doc.DestoryAll();
    return s;
}

void Run(const QByteArray& b, long& count)
{
    smoke::Run(b, count, kHangSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const Seeds seeds = MakeSeeds();
    if (seeds.fullDoc.isEmpty() || seeds.smallDoc.size() < 12 || seeds.clip.isEmpty()) {
        std::fprintf(stderr, "tlx_fuzz_smoke: could not make the seed files\n");
        return 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QDir out(QString::fromLocal8Bit(argv[2]));
        const std::pair<const char*, const QByteArray*> files[] = {
            {"full.tlx", &seeds.fullDoc}, {"small.tlx", &seeds.smallDoc}, {"clip.bin", &seeds.clip}};
        for (const auto& [name, data] : files) {
            QFile f(out.filePath(QString::fromLatin1(name)));
            if (!f.open(QIODevice::WriteOnly) || f.write(*data) != data->size())
                return 1;
        }
        return 0;
    }

    smoke::Arm("tlx_fuzz");
    long count = 0;
    // Given files run alone: a saved failing input is replayed this way.
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            QFile f(QString::fromLocal8Bit(argv[i]));
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            Run(f.readAll(), count);
        }
        return smoke::Finish("tlx_fuzz", count);
    }
    const QByteArray small[] = {seeds.smallDoc, seeds.clip};
    int phasesLeft = 5;
    for (const QByteArray& seed : small) {
        smoke::BeginPhase(phasesLeft--);
        for (qsizetype n = 0; n <= seed.size(); ++n)
            Run(seed.left(n), count);
        // Single-bit flips, at most about 4000 per seed.
        const qsizetype bits = seed.size() * 8;
        const qsizetype step = std::max<qsizetype>(1, bits / 4000);
        for (qsizetype bit = 0; bit < bits; bit += step) {
            QByteArray b = seed;
            b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
            Run(b, count);
        }
    }

    std::mt19937 rng(20240501);
    auto mutate = [&](QByteArray b, int changes) {
        for (int k = 0; k < changes && !b.isEmpty(); ++k) {
            const qsizetype at = qsizetype(rng() % quint32(b.size()));
            switch (rng() % 4) {
            case 0: b[at] = char(rng()); break;
            case 1: b[at] = char(0xFF); break;
            case 2: b.remove(at, qsizetype(rng() % 16)); break;
            default: b.insert(at, QByteArray(int(rng() % 16), char(rng()))); break;
            }
        }
        return b;
    };
    smoke::BeginPhase(phasesLeft--);
    for (int i = 0; i < 3000; ++i)
        Run(mutate(small[i % 2], 1 + int(rng() % 8)), count);
    smoke::BeginPhase(phasesLeft--);
    for (int i = 0; i < 1000; ++i) {
        QByteArray b(qsizetype(rng() % 512), '\0');
        for (char& ch : b)
            ch = char(rng());
        Run(b, count);
    }
    smoke::BeginPhase(phasesLeft--);
    for (int i = 0; i < 40; ++i)
        Run(mutate(seeds.fullDoc, 1 + int(rng() % 4)), count);

    return smoke::Finish("tlx_fuzz", count);
}

#endif
