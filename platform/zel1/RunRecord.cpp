#include "platform/zel1/RunRecord.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/PartTexts.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 RECORD_MAGIC = 0x52584c54;   // "TLXR"
constexpr quint32 RECORD_VERSION = 1;
enum : quint32 { ENTRY_RUN = 1, ENTRY_SENT = 2, ENTRY_MARKED = 3 };
// The one bound of the record, which its writer keeps and its reader takes: a record is read
// whole, and one larger than this is not ours. Within it every length and count is bounded by
// what is left of the file.
constexpr qint64 MAX_RECORD_BYTES = qint64(256) << 20;
// The file is written again with only the parts pending once it has grown past this and past
// four times what they take.
constexpr qint64 REWRITE_BYTES = qint64(1) << 20;

CRunRecordDisk g_fileSystem;
CRunRecordDisk* g_pDisk = &g_fileSystem;

// Opens path without waiting on what is no plain file (a FIFO waits for its other end); -1
// when it cannot be opened or is no plain file.
int OpenPlainFile(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0 || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, flags & O_APPEND) == 0))
        return fd;
    ::close(fd);
    return -1;
}

QByteArray Header()
{
    CRecordWriter w;
    w.WriteU32(RECORD_MAGIC);
    w.WriteU32(RECORD_VERSION);
    return w.GetData();
}

// An entry: its record and the record's CRC-32.
QByteArray Entry(quint32 tag, const QByteArray& body)
{
    CRecordWriter w;
    w.BeginRecord(tag);
    w.WriteBytes(body.constData(), body.size());
    w.EndRecord();
    QByteArray out = w.GetData();
    gf_AppendCrc32(out);
    return out;
}

void WriteList(CRecordWriter& w, const QStringList& list)
{
    w.WriteU32(quint32(list.size()));
    for (const QString& s : list)
        w.WriteString(s);
}

bool ReadList(CRecordReader& r, QStringList& list)
{
    quint32 n = 0;
    if (!r.ReadU32(n) || n > quint64(r.GetRemain()) / 4)
        return false;
    list.clear();
    for (quint32 i = 0; i < n; ++i) {
        QString s;
        if (!r.ReadString(s, r.GetRemain()))
            return false;
        list << s;
    }
    return true;
}

std::vector<int> PlaceOf(const CEntity* ent)
{
    std::vector<int> place;
    for (; ent && ent->GetParent(); ent = ent->GetParent()) {
        int i = 0;
        for (const CEntity* c = ent->GetParent()->GetChildHead(); c && c != ent; c = c->GetNext())
            ++i;
        place.insert(place.begin(), i);
    }
    return place;
}

CEntity* AtPlace(CFennix* doc, const std::vector<int>& place)
{
    CEntity* ent = doc;
    for (int i : place) {
        CEntity* c = ent->GetChildHead();
        for (int k = 0; c && k < i; ++k)
            c = c->GetNext();
        if (!c)
            return nullptr;
        ent = c;
    }
    return ent == doc ? nullptr : ent;
}

QByteArray SentBody(const CPartTexts& part, const QString& values)
{
    CRecordWriter w;
    w.WriteString(values);
    w.WriteU32(quint32(part.Texts().size()));
    for (const CPartTexts::Text& t : part.Texts()) {
        const std::vector<int> place = PlaceOf(t.ent);
        w.WriteU32(quint32(place.size()));
        for (int i : place)
            w.WriteI32(i);
        w.WriteI32(t.ent->GetType());
        w.WriteString(gf_TextLabel(t.ent));
        WriteList(w, t.values);
        const CVarText* vt = gf_GetVarText(t.ent);
        w.WriteString(vt->GetExportFile());
        w.WriteU8(vt->ChecksMarked() ? 1 : 0);
        w.WriteU8(vt->ExportsTime() ? 1 : 0);
        WriteList(w, t.exports);
        // Its own fields only: its curves follow from them.
        CRecordWriter state;
        const std::unique_ptr<CEntity> self(t.ent->GetSelfCopy());
        self->Write(state);
        w.WriteU32(quint32(state.GetData().size()));
        w.WriteBytes(state.GetData().constData(), state.GetData().size());
    }
    return w.GetData();
}

bool ReadSent(CRecordReader& r, CRunRecord::Part& part)
{
    quint32 n = 0;
    if (!r.ReadString(part.values, r.GetRemain()) || !r.ReadU32(n) || n > quint64(r.GetRemain()) / 4)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        CRunRecord::Text t;
        quint32 depth = 0;
        if (!r.ReadU32(depth) || depth > quint64(r.GetRemain()) / 4)
            return false;
        for (quint32 k = 0; k < depth; ++k) {
            qint32 index = 0;
            if (!r.ReadI32(index) || index < 0)
                return false;
            t.place.push_back(index);
        }
        qint32 type = 0;
        quint8 check = 0, time = 0;
        quint32 stateSize = 0;
        if (!r.ReadI32(type) || !r.ReadString(t.label, r.GetRemain()) || !ReadList(r, t.values)
            || !r.ReadString(t.exportFile, r.GetRemain())
            || !r.ReadU8(check) || !r.ReadU8(time) || !ReadList(r, t.exports) || !r.ReadU32(stateSize)
            || stateSize > r.GetRemain())
            return false;
        t.type = type;
        t.checkMarked = check != 0;
        t.withTime = time != 0;
        t.state.resize(stateSize);
        if (!r.ReadBytes(t.state.data(), stateSize))
            return false;
        part.texts.push_back(std::move(t));
    }
    return true;
}

// The values of the parts left are listed in their export files, but not those listed there
// already (the parts were listed before the record knew them marked): each file is read and
// written once however many parts there are. What the operator is told of the values a file
// cannot take.
QStringList ListLeftParts(const std::vector<CRunRecord::Part>& parts)
{
    struct Batch
    {
        QString file;
        bool checkMarked = false;
        bool withTime = false;
        QStringList values;
        QStringList parts;
    };
    std::vector<Batch> batches;
    CExportLookup checked;
    QHash<QString, QSet<QString>> lines;
    for (const CRunRecord::Part& part : parts)
        for (const CRunRecord::Text& t : part.texts) {
            if (t.exports.isEmpty())
                continue;
            if (t.checkMarked) {
                if (checked.Check(t.exportFile, t.exports, true) == 0)
                    continue;
                checked.AddPending(t.exportFile, t.exports);
            } else {
                auto file = lines.find(t.exportFile);
                if (file == lines.end()) {
                    QString old;
                    if (QFile::exists(t.exportFile))
                        gf_ReadTextFile(t.exportFile, old, TEXT_FILE_MAX_BYTES);
                    const QStringList have = old.split(QLatin1Char('\n'));
                    file = lines.insert(t.exportFile, QSet<QString>(have.begin(), have.end()));
                }
                bool listed = true;
                for (QString v : t.exports) {
                    v.remove(QLatin1Char('\r'));
                    v.remove(QLatin1Char('\n'));
                    if (!file->contains(v)) {
                        listed = false;
                        file->insert(v);
                    }
                }
                if (listed)
                    continue;
            }
            auto batch = std::find_if(batches.begin(), batches.end(), [&t](const Batch& b) {
                return b.file == t.exportFile && b.checkMarked == t.checkMarked && b.withTime == t.withTime;
            });
            if (batch == batches.end())
                batch = batches.insert(batches.end(), Batch{t.exportFile, t.checkMarked, t.withTime, {}, {}});
            batch->values += t.exports;
            if (batch->parts.isEmpty() || batch->parts.back() != part.values)
                batch->parts << part.values;
        }
    QStringList unlisted;
    for (const Batch& b : batches)
        if (gf_ExportTextValues(b.file, b.values, b.checkMarked, b.withTime) == VARTEXT_EXPORTFAILED)
            unlisted << gf_Str(QStringLiteral("MARKSTR_UNLISTED"),
                               QStringLiteral("The values %1 were marked but cannot be written to %2."))
                            .arg(b.parts.size() == 1 ? b.parts.front()
                                                     : QStringLiteral("%1 ... %2").arg(b.parts.front(), b.parts.back()),
                                 b.file);
    return unlisted;
}

// A settle takes the texts' states back as entities, whose reader bounds each of their strings:
// a part whose texts it could not take back is not recorded. Only a large part holds a string
// near such a bound.
bool StatesReadBack(const QByteArray& body)
{
    constexpr qsizetype SMALLEST_STRING_BOUND = 1 << 16;
    if (body.size() <= SMALLEST_STRING_BOUND)
        return true;
    CRecordReader r(body);
    CRunRecord::Part part;
    if (!ReadSent(r, part))
        return false;
    for (const CRunRecord::Text& t : part.texts) {
        CRecordReader state(t.state);
        int result = READENT_OK;
        if (!std::unique_ptr<CEntity>(gf_ReadEntity(state, &result)))
            return false;
    }
    return true;
}

// The text of doc at the place the record names, when it is of the same kind.
CEntity* FindText(CFennix* doc, const CRunRecord::Text& t)
{
    CEntity* ent = AtPlace(doc, t.place);
    return ent && ent->GetType() == t.type && gf_GetVarText(ent) ? ent : nullptr;
}

// The text as the part left it: as it stood when the part took its values, stepped on once.
void GoOnAfter(CEntity* live, const CRunRecord::Text& t)
{
    CRecordReader r(t.state);
    int result = READENT_OK;
    const std::unique_ptr<CEntity> stood(gf_ReadEntity(r, &result));
    if (!stood || !live->AssignDataFrom(stood.get()))
        return;
    CVarText* vt = gf_GetVarText(live);
    vt->StepValue();
    if (auto* plain = dynamic_cast<CEntText*>(live); plain && plain->m_bVarText) {
        // A plain text shows the value it marks next.
        plain->UpdateValue();
        plain->RebuildAllStrCurve();
    } else {
        vt->RebuildAllStrCurve(0, 0);
    }
    live->UpdateBox(UPDATEBOX_UP);
}

} // namespace

CRunRecord::~CRunRecord()
{
    CloseFile();
}

QString CRunRecord::PathFor(const QString& docPath, const CFennix* doc)
{
    if (!docPath.isEmpty())
        return docPath + QStringLiteral(".run");
    QString beside;
    if (doc)
        for (CEntity* ent = doc->GetChildHead(); ent && beside.isEmpty(); ent = ent->GetNext())
            gf_ForEachVarText(ent, [&beside](CEntity*, CVarText* vt) {
                if (beside.isEmpty() && !vt->GetExportValues().isEmpty())
                    beside = vt->GetExportFile();
            });
    return beside.isEmpty() ? QString() : beside + QStringLiteral(".run");
}

void CRunRecord::Begin(const QString& path, const QString& docPath, bool savesEachPart)
{
    End();
    m_strPath = path;
    m_strDocPath = docPath;
    m_bSavesEachPart = savesEachPart;
}

QString CRunRecord::SettleAndBegin(CFennix* doc, const QString& docPath, bool savesEachPart)
{
    const QString note = gf_SettleLeftRun(doc, docPath);
    Begin(PathFor(docPath, doc), docPath, savesEachPart && !docPath.isEmpty());
    return note;
}

qint64 CRunRecordDisk::Write(int fd, const char* data, qint64 size)
{
    return qint64(::write(fd, data, size_t(size)));
}

bool CRunRecordDisk::Save(const QString& path, const QByteArray& data)
{
    return gf_SaveFileSafely(path, data) != 0;
}

CRunRecordDisk* CRunRecord::SetDisk(CRunRecordDisk* disk)
{
    CRunRecordDisk* before = g_pDisk == &g_fileSystem ? nullptr : g_pDisk;
    g_pDisk = disk ? disk : &g_fileSystem;
    return before;
}

bool CRunRecord::IsNoPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

void CRunRecord::CloseFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CRunRecord::Append(const QByteArray& entry)
{
    if (m_fd < 0 || m_bStale || m_nSize + entry.size() > MAX_RECORD_BYTES)
        return false;
    // Plain writes: what the kernel has taken outlives the process, which is the death this
    // record is for; a flush to the disk would guard against a power cut at a cost per part.
    qsizetype done = 0;
    while (done < entry.size()) {
        const qint64 n = g_pDisk->Write(m_fd, entry.constData() + done, entry.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            done += n;
            continue;
        }
        // The reader stops at a cut entry, so what follows it would be lost: the cut goes, or
        // nothing is appended any more.
        m_bStale = done > 0 && ::ftruncate(m_fd, m_nSize) != 0;
        return false;
    }
    m_nSize += entry.size();
    return true;
}

bool CRunRecord::Rewrite()
{
    CRecordWriter run;
    run.WriteString(m_strDocPath);
    run.WriteU8(m_bSavesEachPart ? 1 : 0);
    QByteArray data = Header() + Entry(ENTRY_RUN, run.GetData());
    if (!m_lastMarked.isEmpty())
        data += m_lastMarked + Entry(ENTRY_MARKED, QByteArray());
    for (const QByteArray& e : m_pending)
        data += e;
    if (data.size() > MAX_RECORD_BYTES)
        return false;
    if (!m_bMade) {
        // A run's first part: any record before it was settled when the run began.
        m_fd = OpenPlainFile(m_strPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
        m_bMade = m_fd >= 0;
        m_nSize = 0;
        m_bStale = false;
        return Append(data);
    }
    // Written beside and renamed over: a death now leaves the old record or the new one whole,
    // and a failure leaves the old one open to go on with.
    if (!g_pDisk->Save(m_strPath, data))
        return false;
    CloseFile();
    m_fd = OpenPlainFile(m_strPath, O_WRONLY | O_APPEND);
    m_nSize = data.size();
    m_bStale = false;
    return m_fd >= 0;
}

bool CRunRecord::Put(const QByteArray& entry)
{
    // The parts marked long ago go once the file has grown, so the record stays about as large
    // as the parts ahead of the board.
    const bool compact = m_nSize > REWRITE_BYTES && m_nSize > 4 * m_nPendingBytes;
    if (m_fd >= 0 && !compact && Append(entry))
        return true;
    if (Rewrite())
        return true;
    // A record that cannot be written again (the folder takes no new file) takes the entry at
    // its end while it is whole.
    return compact && Append(entry);
}

bool CRunRecord::Sent(const CPartTexts& part, const QString& values)
{
    if (!IsActive() || part.IsEmpty())
        return true;
    const QByteArray body = SentBody(part, values);
    if (!StatesReadBack(body))
        return false;
    const QByteArray entry = Entry(ENTRY_SENT, body);
    m_pending.push_back(entry);
    m_nPendingBytes += entry.size();
    if (Put(entry))
        return true;
    m_nPendingBytes -= entry.size();
    m_pending.pop_back();
    return false;
}

bool CRunRecord::Marked()
{
    if (!m_bMade || m_pending.empty())
        return true;
    m_nPendingBytes -= m_pending.front().size();
    m_lastMarked = std::move(m_pending.front());
    m_pending.pop_front();
    // A marked part the record misses is settled as not known marked: listed once, kept used.
    // Its mark must not be missed by the entries after it, which would be read one part late.
    if (Put(Entry(ENTRY_MARKED, QByteArray())))
        return true;
    m_bStale = true;
    return false;
}

void CRunRecord::End()
{
    CloseFile();
    if (m_bMade)
        QFile::remove(m_strPath);
    m_bMade = false;
    m_bStale = false;
    m_strPath.clear();
    m_pending.clear();
    m_nPendingBytes = 0;
    m_lastMarked.clear();
    m_nSize = 0;
}

bool CRunRecord::Read(const QString& path, Left& out)
{
    out = Left();
    const int fd = OpenPlainFile(path, O_RDONLY);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const QByteArray data = gf_ReadBounded(f, MAX_RECORD_BYTES);
    CRecordReader r(data);
    quint32 magic = 0, version = 0;
    if (data.size() > MAX_RECORD_BYTES || !r.ReadU32(magic) || !r.ReadU32(version) || magic != RECORD_MAGIC
        || version != RECORD_VERSION)
        return false;
    std::deque<Part> pending;
    for (;;) {
        const qint64 at = data.size() - r.GetRemain();
        quint32 tag = 0, crc = 0;
        CRecordReader body;
        if (!r.ReadRecord(tag, body))
            break;
        const qint64 end = data.size() - r.GetRemain();
        if (!r.ReadU32(crc) || crc != gf_Crc32(data.constData() + at, end - at))
            break;
        if (tag == ENTRY_RUN) {
            quint8 saves = 0;
            if (!body.ReadString(out.docPath, body.GetRemain()) || !body.ReadU8(saves))
                break;
            out.savesEachPart = saves != 0;
        } else if (tag == ENTRY_SENT) {
            Part part;
            if (!ReadSent(body, part))
                break;
            pending.push_back(std::move(part));
        } else if (tag == ENTRY_MARKED && !pending.empty()) {
            out.lastMarked = std::move(pending.front());
            pending.pop_front();
        }
    }
    out.parts.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    return true;
}

QString gf_CannotTellNote(const QString& first, const QString& last)
{
    if (first == last)
        return gf_Str(QStringLiteral("MARKSTR_MAYBEMARKED1"),
                      QStringLiteral("The board cannot tell whether it marked the part with the values %1: they "
                                     "stay used and will not be marked again."))
            .arg(first);
    return gf_Str(QStringLiteral("MARKSTR_MAYBEMARKED"),
                  QStringLiteral("The board cannot tell which of the parts written ahead of it were marked: the "
                                 "values from %1 to %2 may have been marked. They stay used and will not be "
                                 "marked again."))
        .arg(first, last);
}

QString gf_SettleLeftRun(CFennix* doc, const QString& docPath)
{
    const QString path = CRunRecord::PathFor(docPath, doc);
    CRunRecord::Left left;
    if (path.isEmpty() || !CRunRecord::Read(path, left))
        return QString();
    QString note = left.parts.empty() ? QString()
                                      : gf_CannotTellNote(left.parts.front().values, left.parts.back().values);
    QStringList unlisted = ListLeftParts(left.parts);
    // The texts go on after the last part sent, in the document the record was made on.
    if (doc && left.docPath == docPath) {
        // Each text takes the state the last part left it in; every part's values are used.
        std::vector<std::pair<CEntity*, const CRunRecord::Text*>> last;
        std::vector<const CRunRecord::Part*> sent{&left.lastMarked};
        for (const CRunRecord::Part& part : left.parts)
            sent.push_back(&part);
        for (const CRunRecord::Part* part : sent)
            for (const CRunRecord::Text& t : part->texts)
                if (CEntity* live = FindText(doc, t)) {
                    if (part != &left.lastMarked)
                        doc->GetRunValues().Used(live, t.label, t.values);
                    auto it = std::find_if(last.begin(), last.end(), [live](const auto& l) { return l.first == live; });
                    if (it == last.end())
                        last.emplace_back(live, &t);
                    else
                        it->second = &t;
                }
        for (const auto& [live, t] : last)
            GoOnAfter(live, *t);
        doc->UpdataBoundBox(0);
        doc->SetModifyFlag(1);
        if (left.savesEachPart && !docPath.isEmpty()
            && SaveTlxFile(docPath, QString(), QString(), QString(), 0) == TLXF_OK) {
            doc->GetRunValues().Clear();
            doc->SetModifyFlag(0);
        }
    }
    QFile::remove(path);
    if (!note.isEmpty())
        unlisted.prepend(note);
    return unlisted.join(QLatin1Char('\n'));
}
