#include "platform/fennix/model/TlxFile.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/model/PrevBitmap.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/imbrel/DIB.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr quint32 FourCC(char a, char b, char c, char d)
{
    return quint32(quint8(a)) | quint32(quint8(b)) << 8 | quint32(quint8(c)) << 16 |
           quint32(quint8(d)) << 24;
}

constexpr quint32 kDocMagic = FourCC('T', 'L', 'X', 'D');
constexpr quint32 kClipMagic = FourCC('T', 'L', 'X', 'C');
constexpr quint32 kVersion = 1;

constexpr quint32 TAG_INFO = FourCC('I', 'N', 'F', 'O');
constexpr quint32 TAG_UNIT = FourCC('U', 'N', 'I', 'T');
constexpr quint32 TAG_PREVIEW = FourCC('P', 'R', 'E', 'V');
constexpr quint32 TAG_PENS = CPenBox::RECORD_TAG;   // the pen box writes its own record
constexpr quint32 TAG_ENTS = FourCC('E', 'N', 'T', 'S');
constexpr quint32 TAG_GUIDES = FourCC('G', 'U', 'I', 'D');

// magic + version before the records, CRC after them.
constexpr qint64 kHeadSize = 8;
constexpr qint64 kCrcSize = 4;
// A record is at least its tag and length.
constexpr qint64 kMinRecord = 8;
// The largest document file or clipboard block: the writer refuses to write a larger one, the
// read-back and the opener to read it (before anything is allocated for it).
qint64 s_maxFileSize = TLX_MAX_FILE_SIZE;
constexpr qint64 kMaxInfoString = 1 << 20;
constexpr qint64 kMaxInfoRecord = 3 * (4 + kMaxInfoString);
constexpr qint64 kMaxPreviewRecord = 16 << 20;
constexpr int kMaxPreviewSide = 4096;
constexpr int kPreviewSide = 200;
constexpr qint64 kReadChunk = 1 << 20;

quint32 GetU32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

void AppendU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

int CheckVersion(quint32 version)
{
    if (version == 0)
        return TLXF_FORMAT;
    if (version > kVersion)
        return TLXF_VERSION;
    return TLXF_OK;
}

// Reads exactly n bytes (or, with n < 0, everything up to limit) in chunks, so a length that
// the device cannot deliver never becomes one large allocation.
int ReadBounded(QIODevice& dev, qint64 n, qint64 limit, QByteArray& out)
{
    out.clear();
    const qint64 want = n < 0 ? limit + 1 : n;
    if (!dev.isSequential()) {
        const qint64 left = dev.size() - dev.pos();
        if (n < 0 && left > limit)
            return TLXF_MEMORY;
        if (left >= 0)
            out.reserve(qsizetype(std::min(want, left)));
    }
    while (out.size() < want) {
        const qint64 step = std::min(kReadChunk, want - qint64(out.size()));
        const qsizetype at = out.size();
        out.resize(at + qsizetype(step));
        const qint64 got = dev.read(out.data() + at, step);
        if (got < 0) {
            out.clear();
            return TLXF_READ;
        }
        out.resize(at + qsizetype(got));
        if (got == 0 && !dev.waitForReadyRead(0))
            break;
    }
    if (n < 0 && out.size() > limit) {
        out.clear();
        return TLXF_MEMORY;
    }
    return TLXF_OK;
}

int ReadInfo(CRecordReader body, QString& author, QString& date, QString& comment)
{
    QString a, d, c;
    if (!body.ReadString(a, kMaxInfoString) || !body.ReadString(d, kMaxInfoString) ||
        !body.ReadString(c, kMaxInfoString))
        return TLXF_FORMAT;
    author = a;
    date = d;
    comment = c;
    return TLXF_OK;
}

void WriteInfo(CRecordWriter& w, const QString& author, const QString& date,
               const QString& comment)
{
    w.BeginRecord(TAG_INFO);
    w.WriteString(author);
    w.WriteString(date);
    w.WriteString(comment);
    w.EndRecord();
}

bool IsGuideLine(const CEntity* e)
{
    return (e->GetType() & 0xFFFF) == ENT_GUIDELINE;
}

// Guide lines belong to the guide-line list only; one inside the tree is damage.
bool HasGuideLine(const CEntity* top)
{
    if (IsGuideLine(top))
        return true;
    // Most entities have no children: no stack for them.
    if (!top->GetChildHead())
        return false;
    std::vector<const CEntity*> stack{top};
    while (!stack.empty()) {
        const CEntity* e = stack.back();
        stack.pop_back();
        if (IsGuideLine(e))
            return true;
        for (const CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            stack.push_back(c);
    }
    return false;
}

// An entity list: a count, then that many entity records (unknown kinds are skipped). The
// entities become children of out, which owns them; a holder rather than a list of pointers
// keeps one large block out of the allocator while an old document is being freed.
int ReadEntityList(CRecordReader body, bool guides, CEntGroup& out)
{
    quint32 count;
    if (!body.ReadU32(count))
        return TLXF_FORMAT;
    if (qint64(count) > body.GetRemain() / kMinRecord)
        return TLXF_MEMORY;
    for (quint32 i = 0; i < count; ++i) {
        int res = READENT_OK;
        std::unique_ptr<CEntity> e(gf_ReadEntity(body, &res));
        if (!e) {
            if (res == READENT_SKIPPED)
                continue;
            return TLXF_FORMAT;
        }
        if (guides ? (!IsGuideLine(e.get()) || e->GetChildHead()) : HasGuideLine(e.get()))
            return TLXF_FORMAT;
        e.release()->InsertToChildTail(&out);
    }
    return body.IsAtEnd() ? TLXF_OK : TLXF_FORMAT;
}

// Whether the bytes written so far and the CRC still fit the bound.
bool Fits(const CRecordWriter& w)
{
    return w.GetData().size() <= s_maxFileSize - kCrcSize;
}

// ok becomes 0 when an entity cannot be written; the writing stops once past the bound, which
// the caller tells by Fits.
void WriteEntityList(CRecordWriter& w, quint32 tag, const std::vector<const CEntity*>& ents, int& ok)
{
    w.BeginRecord(tag);
    w.WriteU32(quint32(ents.size()));
    for (const CEntity* e : ents) {
        if (!ok || !Fits(w))
            break;
        if (!e->Write(w))
            ok = 0;
    }
    w.EndRecord();
}

struct LoadedDoc
{
    QString author, date, comment;
    bool hasPens = false;
    int unit = -1;   // none recorded
    CRecordReader pens;   // over the file's bytes
    CEntGroup ents;
    CEntGroup guides;
};

// Moves the children of holder to the end of parent's, in order.
void MoveChildren(CEntGroup& holder, CEntity* parent)
{
    while (CEntity* c = holder.GetChildHead()) {
        c->Remove();
        c->InsertToChildTail(parent);
    }
}

// Checks magic, version and CRC of a whole document and reads its records.
int ParseDocument(const QByteArray& data, LoadedDoc& doc)
{
    const qint64 size = data.size();
    if (size > s_maxFileSize)
        return TLXF_MEMORY;
    if (size < kHeadSize + kCrcSize || GetU32(data.constData()) != kDocMagic)
        return TLXF_FORMAT;
    if (int res = CheckVersion(GetU32(data.constData() + 4)))
        return res;
    if (!gf_CheckCrc32(data))
        return TLXF_CRC;

    CRecordReader r(data.constData() + kHeadSize, size - kHeadSize - kCrcSize);
    bool hasInfo = false, hasEnts = false, hasGuides = false;
    while (!r.IsAtEnd()) {
        quint32 tag;
        CRecordReader body;
        if (!r.ReadRecord(tag, body))
            return TLXF_FORMAT;
        int res = TLXF_OK;
        switch (tag) {
        case TAG_INFO:
            if (hasInfo)
                return TLXF_FORMAT;
            hasInfo = true;
            res = ReadInfo(body, doc.author, doc.date, doc.comment);
            break;
        case TAG_UNIT:
            if (qint32 unit = 0; body.ReadI32(unit))
                doc.unit = unit ? 1 : 0;
            break;
        case TAG_PENS:
            if (doc.hasPens)
                return TLXF_FORMAT;
            doc.hasPens = true;
            doc.pens = body;
            break;
        case TAG_ENTS:
            if (hasEnts)
                return TLXF_FORMAT;
            hasEnts = true;
            res = ReadEntityList(body, false, doc.ents);
            break;
        case TAG_GUIDES:
            if (hasGuides)
                return TLXF_FORMAT;
            hasGuides = true;
            res = ReadEntityList(body, true, doc.guides);
            break;
        default:   // the preview and records of later versions
            break;
        }
        if (res)
            return res;
    }
    return hasEnts ? TLXF_OK : TLXF_FORMAT;
}

// The document bytes read as opening them would, pens included: TLXF_OK when they open. Only
// checked: what the entities would make of what they read (fills) is not made.
int ReadBack(const QByteArray& data)
{
    CReadCheckScope check;
    LoadedDoc doc;
    if (const int res = ParseDocument(data, doc))
        return res;
    return !doc.hasPens || std::make_unique<CPenBox>()->Read(doc.pens) ? TLXF_OK : TLXF_FORMAT;
}

// The entity written alone reads back.
bool ReadsBack(const CEntity* e)
{
    CRecordWriter w;
    if (!e->Write(w))
        return false;
    CReadCheckScope check;
    CRecordReader r(w.GetData());
    int res = READENT_OK;
    const std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    return back && r.IsAtEnd();
}

// Of the entities, the one that does not read back, at the deepest level found; null when each
// does on its own.
const CEntity* FindRefused(const std::vector<const CEntity*>& ents)
{
    for (const CEntity* e : ents) {
        if (ReadsBack(e))
            continue;
        std::vector<const CEntity*> children;
        for (const CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            children.push_back(c);
        const CEntity* child = FindRefused(children);
        return child ? child : e;
    }
    return nullptr;
}

// The preview: the marking curves of the saved entities fitted into a small white square.
QByteArray RenderPreview(const std::vector<const CEntity*>& ents)
{
    const QImage img = gf_DrawPrevBitmap(ents, kPreviewSide, kPreviewSide);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!img.isNull())
        img.save(&buf, "PNG");
    return png;
}

// Finds one top-level record of a document file without reading the rest (the CRC is not
// checked: only the information and the preview are read this way).
int FindRecord(const QString& path, quint32 want, qint64 maxLen, QByteArray& body)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.isSequential())
        return TLXF_READ;
    const qint64 end = f.size() - kCrcSize;
    char head[kHeadSize];
    if (end < kHeadSize || f.read(head, kHeadSize) != kHeadSize || GetU32(head) != kDocMagic)
        return TLXF_FORMAT;
    if (int res = CheckVersion(GetU32(head + 4)))
        return res;
    qint64 pos = kHeadSize;
    while (end - pos >= kMinRecord) {
        char rec[kMinRecord];
        if (!f.seek(pos) || f.read(rec, kMinRecord) != kMinRecord)
            return TLXF_READ;
        const quint32 tag = GetU32(rec);
        const qint64 len = GetU32(rec + 4);
        if (len > end - pos - kMinRecord)
            return TLXF_FORMAT;
        if (tag == want) {
            if (len > maxLen)
                return TLXF_MEMORY;
            body = f.read(len);
            return body.size() == len ? TLXF_OK : TLXF_READ;
        }
        pos += kMinRecord + len;
    }
    return TLXF_FORMAT;
}

} // namespace

int OpenTlxFile(const QString& path, QString& author, QString& date, QString& comment, QStringList* notes)
{
    if (!gf_GetFennix())
        return TLXF_ERROR;
    QByteArray data;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return TLXF_READ;
        if (int res = ReadBounded(f, -1, s_maxFileSize, data))
            return res;
    }
    const int res = OpenTlxData(data, author, date, comment, notes);
    // What a run compares the file with before it marks from the document.
    if (res == TLXF_OK)
        gf_NoteFileContent(path, data);
    return res;
}

int OpenTlxData(const QByteArray& data, QString& author, QString& date, QString& comment, QStringList* notes,
                int* unit)
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return TLXF_ERROR;
    LoadedDoc doc;
    if (int res = ParseDocument(data, doc))
        return res;
    // The pen box is left unchanged when its record is damaged, so it goes last of what can
    // fail.
    if (doc.hasPens && dm->GetPenBox() && !dm->GetPenBox()->Read(doc.pens))
        return TLXF_FORMAT;

    // Nothing can fail from here on: swap the new tree in.
    // A file without pens must not keep the previous document's.
    if (!doc.hasPens)
        dm->CreateDefaultPenbox();
    dm->DestoryAll();
    while (CEntity* e = doc.ents.GetChildHead()) {
        e->Remove();
        e->InsertToChildTail(dm);
        dm->OnEntityLinked(e);   // lists its locks, at any depth
    }
    while (CEntity* g = doc.guides.GetChildHead()) {
        g->Remove();
        if (!dm->AddGuildLine(g))
            delete g;
    }
    if (dm->GetLockCount()) {
        dm->BeginLock();
        dm->EndLock();
    }
    dm->UpdataBoundBox(0);
    dm->SetModifyFlag(0);
    gf_SendEntityMessage(WM_ENT_LISTRESET);
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    author = doc.author;
    date = doc.date;
    comment = doc.comment;
    if (notes) {
        notes->clear();
        dm->GetReadNotes(*notes);
    }
    if (unit)
        *unit = doc.unit;
    return TLXF_OK;
}

qint64 SetTlxMaxFileSize(qint64 bytes)
{
    return std::exchange(s_maxFileSize, bytes);
}

qint64 GetTlxMaxFileSize()
{
    return s_maxFileSize;
}

int SaveTlxFile(const QString& path, const QString& author, const QString& date,
                const QString& comment, int flags, const CEntity** refused)
{
    if (refused)
        *refused = nullptr;
    if (path.isEmpty())
        return TLXF_ERROR;
    QByteArray data;
    if (const int res = WriteTlxData(data, author, date, comment, flags, refused))
        return res;
    return PutTlxData(path, data);
}

int PutTlxData(const QString& path, const QByteArray& data, const std::function<void()>& ready)
{
    if (path.isEmpty())
        return TLXF_ERROR;
    // The job's lock is held while the new file takes the old one's place: a run another
    // program began meanwhile would hold a file no longer the job's.
    int lock = 0;
    const FileLockResult locked = gf_LockFile(path, lock);
    if (locked == FILELOCK_HELD)
        return TLXF_CHANGED;
    if (ready)
        ready();
    const bool saved = gf_SaveFileSafely(path, data);
    if (locked == FILELOCK_TAKEN)
        gf_UnlockFile(lock);
    if (!saved)
        return TLXF_WRITE;
    gf_NoteFileContent(path, data);
    return TLXF_OK;
}

int WriteTlxData(QByteArray& out, const QString& author, const QString& date, const QString& comment, int flags,
                 const CEntity** refused)
{
    if (refused)
        *refused = nullptr;
    const CFennix* dm = gf_GetFennix();
    if (!dm)
        return TLXF_ERROR;
    std::vector<const CEntity*> ents;
    for (const CEntity* c = dm->GetChildHead(); c; c = c->GetNext())
        if (!(flags & TLXSAVE_PICKONLY) || c->IsPicked())
            ents.push_back(c);
    std::vector<const CEntity*> guides;
    for (const CEntity* g = dm->GetGuildLineHead(); g; g = g->GetNext())
        guides.push_back(g);

    CRecordWriter w;
    w.WriteU32(kDocMagic);
    w.WriteU32(kVersion);
    WriteInfo(w, author, date, comment);
    const CTolvexCfg* cfg = gf_GetCfg();
    w.BeginRecord(TAG_UNIT);
    w.WriteI32(cfg && cfg->m_nUnitType ? 1 : 0);
    w.EndRecord();
    if (flags & TLXSAVE_PREVIEW) {
        const QByteArray png = RenderPreview(ents);
        w.BeginRecord(TAG_PREVIEW);
        w.WriteBytes(png.constData(), png.size());
        w.EndRecord();
    }
    int ok = 1;
    if (const CPenBox* pens = dm->GetPenBox())
        ok = pens->Write(w);
    WriteEntityList(w, TAG_ENTS, ents, ok);
    WriteEntityList(w, TAG_GUIDES, guides, ok);
    if (!Fits(w))
        return TLXF_MEMORY;
    if (!ok || w.GetOpenCount() != 0) {
        if (refused)
            *refused = FindRefused(ents);
        return TLXF_ERROR;
    }
    w.WriteU32(gf_Crc32(w.GetData().constData(), w.GetData().size()));
    // What is saved is read back first: a file its own reader would refuse is never put in place
    // of the old one, nor reported as saved.
    if (const int back = ReadBack(w.GetData())) {
        if (back == TLXF_MEMORY)
            return TLXF_MEMORY;
        if (refused)
            *refused = FindRefused(ents);
        return TLXF_ERROR;
    }
    out = w.GetData();
    return TLXF_OK;
}

int ReadTlxEntities(const QByteArray& data, CEntity* group, int* unit)
{
    if (!group)
        return TLXF_ERROR;
    LoadedDoc doc;
    if (const int res = ParseDocument(data, doc))
        return res;
    MoveChildren(doc.ents, group);
    if (unit)
        *unit = doc.unit;
    return TLXF_OK;
}

int GetTlxFileUnit(const QString& path)
{
    QByteArray body;
    qint32 unit = 0;
    if (FindRecord(path, TAG_UNIT, 4, body) != TLXF_OK || !CRecordReader(body).ReadI32(unit))
        return -1;
    return unit ? 1 : 0;
}

int GetTlxFileInfo(const QString& path, QString& author, QString& date, QString& comment)
{
    QByteArray body;
    if (int res = FindRecord(path, TAG_INFO, kMaxInfoRecord, body))
        return res;
    return ReadInfo(CRecordReader(body), author, date, comment);
}

int GetTlxFileVersion(const QString& path, quint32& version)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TLXF_READ;
    char head[kHeadSize];
    if (f.read(head, kHeadSize) != kHeadSize || GetU32(head) != kDocMagic || GetU32(head + 4) == 0)
        return TLXF_FORMAT;
    version = GetU32(head + 4);
    return TLXF_OK;
}

CDIB* GetDibPreview(const QString& path)
{
    QByteArray png;
    if (FindRecord(path, TAG_PREVIEW, kMaxPreviewRecord, png) != TLXF_OK)
        return nullptr;
    QBuffer buf(&png);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "png");
    const QSize size = reader.size();
    // The picture's own header gives its size: refuse one that would need a large buffer.
    if (!size.isValid() || size.width() > kMaxPreviewSide || size.height() > kMaxPreviewSide)
        return nullptr;
    const QImage img = reader.read();
    if (img.isNull())
        return nullptr;
    return new CDIB(img);
}

int ExportTlxFile(QIODevice* file, CEntity* const* ents, int count)
{
    if (!file || !file->isWritable() || count < 0 || (count > 0 && !ents))
        return TLXF_ERROR;
    std::vector<const CEntity*> list;
    for (int i = 0; i < count; ++i) {
        if (!ents[i])
            return TLXF_ERROR;
        list.push_back(ents[i]);
    }
    CRecordWriter w;
    int ok = 1;
    WriteEntityList(w, TAG_ENTS, list, ok);
    if (!Fits(w))
        return TLXF_MEMORY;
    if (!ok || w.GetOpenCount() != 0)
        return TLXF_ERROR;
    const QByteArray& payload = w.GetData();
    QByteArray head;
    AppendU32(head, kClipMagic);
    AppendU32(head, kVersion);
    AppendU32(head, quint32(payload.size()));
    QByteArray crc;
    AppendU32(crc, gf_Crc32(payload.constData(), payload.size(),
                            gf_Crc32(head.constData(), head.size())));
    // Three writes rather than one copy of a large payload.
    const QByteArray* const parts[] = {&head, &payload, &crc};
    for (const QByteArray* part : parts)
        if (file->write(*part) != part->size())
            return TLXF_WRITE;
    return TLXF_OK;
}

int ImportTlxFile(QIODevice* file, CEntity* group)
{
    if (!file || !file->isReadable() || !group)
        return TLXF_ERROR;
    QByteArray head;
    if (int res = ReadBounded(*file, 12, 12, head))
        return res;
    if (head.size() < 12 || GetU32(head.constData()) != kClipMagic)
        return TLXF_FORMAT;
    if (int res = CheckVersion(GetU32(head.constData() + 4)))
        return res;
    const qint64 len = GetU32(head.constData() + 8);
    if (len > s_maxFileSize)
        return TLXF_MEMORY;
    QByteArray rest;
    if (int res = ReadBounded(*file, len + kCrcSize, len + kCrcSize, rest))
        return res;
    if (rest.size() < len + kCrcSize)
        return TLXF_FORMAT;
    quint32 crc = gf_Crc32(head.constData(), head.size());
    crc = gf_Crc32(rest.constData(), len, crc);
    if (crc != GetU32(rest.constData() + len))
        return TLXF_CRC;

    CRecordReader r(rest.constData(), len);
    CEntGroup ents;
    bool hasEnts = false;
    while (!r.IsAtEnd()) {
        quint32 tag;
        CRecordReader body;
        if (!r.ReadRecord(tag, body))
            return TLXF_FORMAT;
        if (tag != TAG_ENTS)
            continue;
        if (hasEnts)
            return TLXF_FORMAT;
        hasEnts = true;
        if (int res = ReadEntityList(body, false, ents))
            return res;
    }
    if (!hasEnts)
        return TLXF_FORMAT;
    MoveChildren(ents, group);
    group->UpdateBox(UPDATEBOX_SELF);
    return TLXF_OK;
}
