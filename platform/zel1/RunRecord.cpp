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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr quint32 RECORD_MAGIC = 0x52584c54;   // "TLXR"
constexpr quint32 RECORD_VERSION = 1;
enum : quint32 { ENTRY_RUN = 1, ENTRY_SENT = 2, ENTRY_MARKED = 3 };
// A record is read whole; one larger than this is not ours.
constexpr qint64 MAX_RECORD_BYTES = qint64(256) << 20;
// The file is written again with only the parts pending once it has grown past this and past
// four times what they take.
constexpr qint64 REWRITE_BYTES = qint64(1) << 20;
// Bounds of what one entry may hold.
constexpr quint32 MAX_TEXTS = 1 << 16;
constexpr quint32 MAX_VALUES = 1 << 16;
constexpr quint32 MAX_DEPTH = 1024;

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
    if (!r.ReadU32(n) || n > MAX_VALUES || n > quint64(r.GetRemain()) / 4)
        return false;
    list.clear();
    for (quint32 i = 0; i < n; ++i) {
        QString s;
        if (!r.ReadString(s))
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
    if (!r.ReadString(part.values) || !r.ReadU32(n) || n > MAX_TEXTS)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        CRunRecord::Text t;
        quint32 depth = 0;
        if (!r.ReadU32(depth) || depth > MAX_DEPTH || depth > quint64(r.GetRemain()) / 4)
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
        if (!r.ReadI32(type) || !r.ReadString(t.label) || !ReadList(r, t.values) || !r.ReadString(t.exportFile)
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

// The values are in the export file already: the part was listed before the record knew it
// marked.
bool Listed(const CRunRecord::Text& t)
{
    if (t.checkMarked)
        return CExportLookup().Check(t.exportFile, t.exports, true) == 0;
    QString old;
    if (!QFile::exists(t.exportFile) || !gf_ReadTextFile(t.exportFile, old, TEXT_FILE_MAX_BYTES))
        return false;
    const QStringList lines = old.split(QLatin1Char('\n'));
    for (QString v : t.exports) {
        v.remove(QLatin1Char('\r'));
        v.remove(QLatin1Char('\n'));
        if (!lines.contains(v))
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
    if (!stood || !live->AssignFrom(stood.get()))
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

void CRunRecord::CloseFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CRunRecord::Append(const QByteArray& entry)
{
    if (m_fd < 0)
        return false;
    // Plain writes: what the kernel has taken outlives the process, which is the death this
    // record is for; a flush to the disk would guard against a power cut at a cost per part.
    qsizetype done = 0;
    while (done < entry.size()) {
        const ssize_t n = ::write(m_fd, entry.constData() + done, size_t(entry.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    m_nSize += entry.size();
    return true;
}

bool CRunRecord::Rewrite()
{
    const bool fresh = m_fd < 0;
    CloseFile();
    CRecordWriter run;
    run.WriteString(m_strDocPath);
    run.WriteU8(m_bSavesEachPart ? 1 : 0);
    QByteArray data = Header() + Entry(ENTRY_RUN, run.GetData());
    if (!m_lastMarked.isEmpty())
        data += m_lastMarked + Entry(ENTRY_MARKED, QByteArray());
    for (const QByteArray& e : m_pending)
        data += e;
    m_nSize = 0;
    const QByteArray name = QFile::encodeName(m_strPath);
    if (fresh) {
        // A run's first part: any record before it was settled when the run began.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        return Append(data);
    }
    // Written beside and renamed over: a death now leaves the old record or the new one whole.
    if (!gf_SaveFileSafely(m_strPath, data))
        return false;
    m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    m_nSize = data.size();
    return m_fd >= 0;
}

bool CRunRecord::Sent(const CPartTexts& part, const QString& values)
{
    if (!IsActive() || part.IsEmpty())
        return true;
    const QByteArray entry = Entry(ENTRY_SENT, SentBody(part, values));
    m_pending.push_back(entry);
    m_nPendingBytes += entry.size();
    // A new run's record starts with this part; the parts marked long ago go, so the record
    // stays about as large as the parts ahead of the board.
    const bool whole = m_fd < 0 || (m_nSize > REWRITE_BYTES && m_nSize > 4 * m_nPendingBytes);
    if (whole ? Rewrite() : Append(entry))
        return true;
    m_nPendingBytes -= entry.size();
    m_pending.pop_back();
    return false;
}

void CRunRecord::Marked()
{
    if (m_fd < 0 || m_pending.empty())
        return;
    m_nPendingBytes -= m_pending.front().size();
    m_lastMarked = std::move(m_pending.front());
    m_pending.pop_front();
    // A marked part the record misses is settled as not known marked: listed once, kept used.
    Append(Entry(ENTRY_MARKED, QByteArray()));
}

void CRunRecord::End()
{
    const bool written = m_fd >= 0;
    CloseFile();
    if (written)
        QFile::remove(m_strPath);
    m_strPath.clear();
    m_pending.clear();
    m_nPendingBytes = 0;
    m_lastMarked.clear();
    m_nSize = 0;
}

bool CRunRecord::Read(const QString& path, Left& out)
{
    out = Left();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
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
            if (!body.ReadString(out.docPath) || !body.ReadU8(saves))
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
    QStringList unlisted;
    for (const CRunRecord::Part& part : left.parts)
        for (const CRunRecord::Text& t : part.texts)
            if (!t.exports.isEmpty() && !Listed(t)
                && gf_ExportTextValues(t.exportFile, t.exports, t.checkMarked, t.withTime) == VARTEXT_EXPORTFAILED)
                unlisted << gf_Str(QStringLiteral("MARKSTR_UNLISTED"),
                                   QStringLiteral("The values %1 were marked but cannot be written to %2."))
                                .arg(part.values, t.exportFile);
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
