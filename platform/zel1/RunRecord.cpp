#include "platform/zel1/RunRecord.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/TextIdentity.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/UnitScale.h"
#include "platform/zel1/PartTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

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

// The unit the program holds lengths in now (0 millimetres, 1 inches).
int ProgramUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType ? 1 : 0;
}

// Opens path without waiting on what is no plain file (a FIFO waits for its other end); -1
// when it cannot be opened or is no plain file. Never through a link: a record written there
// would cut the file it names, or make one. A missing file is made new (a link put there
// meanwhile fails the open).
int OpenPlainFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), (flags & ~O_CREAT) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && (flags & O_CREAT))
        fd = ::open(name.constData(), flags | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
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
                                                     : gf_Str(QStringLiteral("RUNVALUES_RANGE"), QStringLiteral("%1 to %2"))
                                                           .arg(b.parts.front(), b.parts.back()),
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
    // Read only to learn that they read: a text's hatch is not filled.
    CReadCheckScope check;
    for (const CRunRecord::Text& t : part.texts) {
        CRecordReader state(t.state);
        int result = READENT_OK;
        if (!std::unique_ptr<CEntity>(gf_ReadEntity(state, &result)))
            return false;
    }
    return true;
}

// A text the record names, known in the run by where it stood: the entries of the parts not
// known marked that used it, and the text as the last part sent left it.
struct Recorded
{
    std::vector<int> place;
    int type = 0;
    const CRunRecord::Text* last = nullptr;
    std::vector<const CRunRecord::Text*> used;
    std::unique_ptr<CEntity> stood;
    CEntity* live = nullptr;
    QString label;   // as the operator reads it now, as the last part sent had it
};

std::unique_ptr<CEntity> ReadState(const QByteArray& state)
{
    CRecordReader r(state);
    int result = READENT_OK;
    std::unique_ptr<CEntity> ent(gf_ReadEntity(r, &result));
    return ent && gf_TextIdentity(ent.get()).isEmpty() ? nullptr : std::move(ent);
}

QByteArray OwnFields(const CEntity* ent)
{
    CRecordWriter w;
    const std::unique_ptr<CEntity> self(ent->GetSelfCopy());
    self->Write(w);
    return w.GetData();
}

// live is the text as it stood in the run, but for how far runs took it.
bool StandsAsRecorded(const CEntity* live, const CEntity* stood)
{
    const std::unique_ptr<CEntity> copy(live->GetSelfCopy());
    return gf_TakeRunningValues(copy.get(), stood) && OwnFields(copy.get()) == OwnFields(stood);
}

// Each recorded text is found in doc by what it is (gf_TextIdentity), wherever it stands now:
// the one text that is it; among several, the one that stands exactly as it ran, else the one
// at its place. A text of doc is taken once; a recorded text without a match stays unfound.
void FindTexts(CFennix* doc, std::vector<Recorded>& recorded)
{
    std::vector<std::pair<CEntity*, QByteArray>> texts;
    for (CEntity* ent = doc->GetChildHead(); ent; ent = ent->GetNext())
        gf_ForEachVarText(ent, [&texts](CEntity* t, CVarText*) { texts.emplace_back(t, gf_TextIdentity(t)); });
    std::vector<std::vector<CEntity*>> candidates(recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        if (recorded[i].stood) {
            const QByteArray identity = gf_TextIdentity(recorded[i].stood.get());
            for (const auto& [t, id] : texts)
                if (id == identity)
                    candidates[i].push_back(t);
        }
    std::vector<CEntity*> taken;
    auto claim = [&](size_t i, CEntity* t) {
        if (!recorded[i].live && t && std::find(taken.begin(), taken.end(), t) == taken.end()) {
            recorded[i].live = t;
            taken.push_back(t);
        }
    };
    for (size_t i = 0; i < recorded.size(); ++i)
        if (candidates[i].size() == 1)
            claim(i, candidates[i][0]);
    for (size_t i = 0; i < recorded.size(); ++i) {
        std::vector<CEntity*> exact;
        for (CEntity* t : candidates[i])
            if (StandsAsRecorded(t, recorded[i].stood.get()))
                exact.push_back(t);
        if (exact.size() == 1)
            claim(i, exact[0]);
    }
    for (size_t i = 0; i < recorded.size(); ++i) {
        CEntity* at = AtPlace(doc, recorded[i].place);
        if (std::find(candidates[i].begin(), candidates[i].end(), at) != candidates[i].end())
            claim(i, at);
    }
}

// The outlines of a text for the value it holds.
void Rebuild(CEntity* text)
{
    if (auto* plain = dynamic_cast<CEntText*>(text); plain && plain->m_bVarText) {
        // A plain text shows the value it marks next.
        plain->UpdateValue();
        plain->RebuildAllStrCurve();
    } else {
        gf_GetVarText(text)->RebuildAllStrCurve(0, 0);
    }
}

// The text as the last part sent left it: its running values as they stood then, stepped on
// once. Nothing else of it changes: where it stands, its size, its unit stay the document's.
void GoOnAfter(CEntity* live, const CEntity* stood)
{
    if (!gf_TakeRunningValues(live, stood))
        return;
    gf_GetVarText(live)->StepValue();
    Rebuild(live);
    live->UpdateBox(UPDATEBOX_UP);
}

// A text the record names, labelled in the program's unit: found, as it stands in the document
// now; not found, where the part had it (t), its place converted from the run's unit. A name
// stays as it is.
QString LabelNow(const CRunRecord::Text& t, const Recorded& r, int runUnit, int unit)
{
    if (!r.stood || !r.stood->GetName().isEmpty())
        return t.label;
    if (r.live)
        return gf_TextLabel(r.live);
    const std::unique_ptr<CEntity> stood = runUnit < 0 || runUnit == unit ? nullptr : ReadState(t.state);
    if (!stood)
        return t.label;
    // Read back without its outlines, which give its place.
    Rebuild(stood.get());
    const double f = gb_UnitFactor(unit);
    stood->Transform(CMatrix2d().Scale(0.0, 0.0, f, f));
    stood->UpdateBox(UPDATEBOX_SELF);
    return gf_TextLabel(stood.get());
}

// A part's values as recorded, each text's label of then put by its label now.
QString PartValuesNow(const CRunRecord::Part& part, const std::vector<Recorded>& recorded, int runUnit, int unit)
{
    QString values = part.values;
    for (const CRunRecord::Text& t : part.texts) {
        const auto r = std::find_if(recorded.begin(), recorded.end(),
                                    [&t](const Recorded& k) { return k.place == t.place && k.type == t.type; });
        if (r == recorded.end())
            continue;
        if (const QString now = LabelNow(t, *r, runUnit, unit); now != t.label)
            values.replace(t.label + QStringLiteral(" \""), now + QStringLiteral(" \""));
    }
    return values;
}

// A document file as the record names it: whole, links resolved.
QString DocFile(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString FileId(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

QString BesidePath(const QString& docPath)
{
    return DocFile(docPath) + QStringLiteral(".run");
}

// The record at recordPath was made on the document docPath is, however it is spelt: the same
// file, or the file moved with its folder and the record beside it. A document without a file
// is no document a record can name.
bool SameDocument(const CRunRecord::Left& left, const QString& docPath, const QString& recordPath)
{
    if (left.docPath.isEmpty() || docPath.isEmpty())
        return false;
    const QString now = DocFile(docPath);
    if (DocFile(left.docPath) == now)
        return true;
    if (!left.docId.isEmpty() && left.docId == FileId(now))
        return true;
    return !QFileInfo::exists(left.docPath) && QFileInfo(left.docPath).fileName() == QFileInfo(now).fileName()
           && DocFile(recordPath) == BesidePath(now);
}

QString SettleLeftRuns(CFennix* doc, const QString& docPath, bool atRunStart);

// What settles left on an open document: values no text of it was stepped past, and the records
// kept until it is saved. Known by a stamp on the document's root (its value key, which no text
// shares), so that the document opened anew or made new, or another at the same address, starts
// with none.
struct LeftOnDoc
{
    const CFennix* doc = nullptr;
    quint64 stamp = 0;
    QSet<QString> refused;
    QStringList kept;
};

std::vector<LeftOnDoc>& LeftOnDocs()
{
    static std::vector<LeftOnDoc> all;
    return all;
}

LeftOnDoc* LeftOn(const CFennix* doc, bool make)
{
    static quint64 lastStamp = quint64(1) << 62;
    if (!doc)
        return nullptr;
    std::vector<LeftOnDoc>& all = LeftOnDocs();
    auto it = std::find_if(all.begin(), all.end(), [doc](const LeftOnDoc& l) { return l.doc == doc; });
    if (it != all.end() && it->stamp == doc->GetValueKey())
        return &*it;
    if (it != all.end())
        all.erase(it);
    if (!make)
        return nullptr;
    doc->SetValueKey(++lastStamp);
    all.push_back({doc, lastStamp, {}, {}});
    return &all.back();
}

void DropKept(const CFennix* doc, const QString& path)
{
    if (LeftOnDoc* left = LeftOn(doc, false))
        left->kept.removeAll(path);
}

QString& StateFolder()
{
    static QString folder;
    return folder;
}

} // namespace

CRunRecord::~CRunRecord()
{
    CloseFile();
}

namespace {

// What stands where a record goes and is no plain file is told once for that place while the
// program runs: the run goes on as told, F2 after F2.
bool NotToldYet(const QString& path)
{
    static QSet<QString> told;
    const QString key = QFileInfo(path).absoluteFilePath();
    if (told.contains(key))
        return false;
    told.insert(key);
    return true;
}

// Where a record of the run on doc is keyed: the document's file, else the first export file
// of its texts.
QString RecordKey(const QString& docPath, const CFennix* doc)
{
    if (!docPath.isEmpty())
        return DocFile(docPath);
    QString beside;
    if (doc)
        for (CEntity* ent = doc->GetChildHead(); ent && beside.isEmpty(); ent = ent->GetNext())
            gf_ForEachVarText(ent, [&beside](CEntity*, CVarText* vt) {
                if (beside.isEmpty() && !vt->GetExportValues().isEmpty())
                    beside = vt->GetExportFile();
            });
    return beside;
}

} // namespace

QString CRunRecord::PathFor(const QString& docPath, const CFennix* doc)
{
    const QString key = RecordKey(docPath, doc);
    return key.isEmpty() ? QString() : key + QStringLiteral(".run");
}

QString CRunRecord::StatePathFor(const QString& docPath, const CFennix* doc)
{
    const QString key = RecordKey(docPath, doc);
    if (key.isEmpty())
        return QString();
    QString folder = StateFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/runs");
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QString::fromLatin1(hash) + QStringLiteral(".run"));
}

void CRunRecord::SetStateFolder(const QString& folder)
{
    StateFolder() = folder;
}

void CRunRecord::Begin(const QString& path, const QString& docPath, bool savesEachPart, const QString& fallback)
{
    End();
    m_strPath = path;
    m_strFolder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    m_nUnit = ProgramUnit();
    m_strFallback = fallback == path ? QString() : fallback;
    m_strDocPath = docPath.isEmpty() ? QString() : DocFile(docPath);
    m_bSavesEachPart = savesEachPart;
    m_pDoc = nullptr;
}

QString CRunRecord::SettleAndBegin(CFennix* doc, const QString& docPath, bool savesEachPart)
{
    QString note = SettleLeftRuns(doc, docPath, true);
    const QString path = PathFor(docPath, doc);
    // A pipe, a device or a link where the record goes is left alone: the record goes where the
    // program keeps its own, and the operator learns why the name is not used, once.
    if (IsNoPlainFile(path) && !QFileInfo(path).isDir() && NotToldYet(path)) {
        if (!note.isEmpty())
            note += QLatin1Char('\n');
        note += gf_Str(QStringLiteral("MARKSTR_RECORDNOTPLAIN"),
                       QStringLiteral("%1 is not a plain file and is left as it is: the run's record is kept in "
                                      "the program's data folder."))
                    .arg(QDir::toNativeSeparators(path));
    }
    Begin(path, docPath, savesEachPart && !docPath.isEmpty(), StatePathFor(docPath, doc));
    m_pDoc = doc;
    return note;
}

qint64 CRunRecordDisk::Write(int fd, const char* data, qint64 size)
{
    return qint64(::write(fd, data, size_t(size)));
}

bool CRunRecordDisk::Save(const QString& path, const QByteArray& data)
{
    // A safe save writes where a link points: a link put in the record's place is no record.
    return !CRunRecord::IsNoPlainFile(path) && gf_SaveFileSafely(path, data) != 0;
}

CRunRecordDisk* CRunRecord::SetDisk(CRunRecordDisk* disk)
{
    CRunRecordDisk* before = g_pDisk == &g_fileSystem ? nullptr : g_pDisk;
    g_pDisk = disk ? disk : &g_fileSystem;
    return before;
}

bool CRunRecord::IsNoPlainFile(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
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
    run.WriteString(FileId(m_strDocPath));
    run.WriteU8(quint8(m_nUnit));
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
        if (m_fd < 0 && !m_strFallback.isEmpty() && QDir().mkpath(QFileInfo(m_strFallback).absolutePath())) {
            // The document's folder takes no file (a read-only share): the program's own folder
            // keeps the record, keyed by the document, where the next start looks too.
            m_strPath = m_strFallback;
            m_strFallback.clear();
            return Rewrite();
        }
        m_bMade = m_fd >= 0;
        m_nSize = 0;
        m_bStale = false;
        // A record kept for the document until it is saved is now this run's.
        if (m_bMade && m_pDoc)
            DropKept(m_pDoc, m_strPath);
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

QString CRunRecord::CannotWriteText() const
{
    return gf_Str(QStringLiteral("MARKSTR_NORECORD"),
                  QStringLiteral("The run's record cannot be written in %1 nor in the program's data folder, so "
                                 "the run stops. Save the document in a folder that can be written, or free space "
                                 "on the disk."))
        .arg(m_strFolder);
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
            if (body.GetRemain() > 0 && !body.ReadString(out.docId))
                break;
            // A record written before it named the unit: places as they were written.
            if (quint8 unit = 0; body.GetRemain() > 0 && body.ReadU8(unit) && unit <= 1)
                out.unit = unit;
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

namespace {

// The record at path, left by a run the program did not finish, is settled into doc.
QString SettleRecord(CFennix* doc, const QString& docPath, const QString& path)
{
    CRunRecord::Left left;
    if (!CRunRecord::Read(path, left))
        return QString();
    const QStringList unlisted = ListLeftParts(left.parts);
    // The texts by where they stood in the run, each with the state the last part left it in.
    std::vector<Recorded> recorded;
    std::vector<const CRunRecord::Part*> sent{&left.lastMarked};
    for (const CRunRecord::Part& part : left.parts)
        sent.push_back(&part);
    for (const CRunRecord::Part* part : sent)
        for (const CRunRecord::Text& t : part->texts) {
            auto it = std::find_if(recorded.begin(), recorded.end(),
                                   [&t](const Recorded& r) { return r.place == t.place && r.type == t.type; });
            if (it == recorded.end()) {
                recorded.emplace_back();
                it = recorded.end() - 1;
                it->place = t.place;
                it->type = t.type;
            }
            it->last = &t;
            if (part != &left.lastMarked)
                it->used.push_back(&t);
        }
    for (Recorded& r : recorded)
        r.stood = ReadState(r.last->state);
    // The texts go on after the last part sent, in the document the record was made on only.
    const bool same = doc && SameDocument(left, docPath, path);
    if (same)
        FindTexts(doc, recorded);
    // The operator reads places in the program's unit, which may not be the run's.
    const int unit = ProgramUnit();
    for (Recorded& r : recorded)
        r.label = LabelNow(*r.last, r, left.unit, unit);
    const QString note =
        left.parts.empty() ? QString()
                           : gf_CannotTellNote(PartValuesNow(left.parts.front(), recorded, left.unit, unit),
                                               PartValuesNow(left.parts.back(), recorded, left.unit, unit));
    QStringList unfound;
    bool stepped = false;
    for (const Recorded& r : recorded) {
        if (r.live) {
            for (const CRunRecord::Text* t : r.used)
                doc->GetRunValues().Used(r.live, r.label, t->values);
            GoOnAfter(r.live, r.stood.get());
            stepped = true;
        } else if (!r.used.empty()) {
            // Not stepped past: no part of this document marks them instead.
            if (doc)
                for (const CRunRecord::Text* t : r.used)
                    for (const QString& v : t->values)
                        LeftOn(doc, true)->refused.insert(v);
            unfound << r.label;
        }
    }
    bool keep = false;
    if (stepped) {
        doc->UpdataBoundBox(0);
        doc->SetModifyFlag(1);
    }
    if (same && (stepped || !unfound.isEmpty())) {
        if (left.savesEachPart && SaveTlxFile(docPath, QString(), QString(), QString(), 0) == TLXF_OK) {
            doc->GetRunValues().Clear();
            doc->SetModifyFlag(0);
        } else {
            // What it knew is on disk until the document that holds it is.
            keep = true;
            if (LeftOnDoc* left = LeftOn(doc, true); !left->kept.contains(path))
                left->kept << path;
        }
    }
    if (!keep)
        QFile::remove(path);
    QStringList lines;
    if (!note.isEmpty())
        lines << note;
    if (!unfound.isEmpty() && !note.isEmpty())
        lines << gf_Str(QStringLiteral("MARKSTR_NOTFOUND"),
                        QStringLiteral("%1 of that run is not in this document as it ran: no part marks those "
                                       "values."))
                     .arg(unfound.join(QStringLiteral(", ")));
    lines << unlisted;
    return lines.join(QLatin1Char('\n'));
}

// The records of runs left on doc, beside its file and in the program's folder, settled; at
// a run's start, those settled into it already wait for its save.
QString SettleLeftRuns(CFennix* doc, const QString& docPath, bool atRunStart)
{
    QStringList notes;
    QStringList seen;
    for (const QString& path : {CRunRecord::PathFor(docPath, doc), CRunRecord::StatePathFor(docPath, doc)}) {
        if (path.isEmpty() || seen.contains(path) || (atRunStart && LeftOn(doc, false) && LeftOn(doc, false)->kept.contains(path)))
            continue;
        seen << path;
        if (const QString note = SettleRecord(doc, docPath, path); !note.isEmpty())
            notes << note;
    }
    return notes.join(QLatin1Char('\n'));
}

} // namespace

QString gf_SettleLeftRun(CFennix* doc, const QString& docPath)
{
    gf_ForgetLeftRuns(doc);
    return SettleLeftRuns(doc, docPath, false);
}

void gf_LeftRunsSaved(CFennix* doc, const QString& docPath)
{
    if (!doc)
        return;
    const LeftOnDoc* left = LeftOn(doc, false);
    for (const QString& path : left ? left->kept : QStringList()) {
        CRunRecord::Left record;
        if (!CRunRecord::Read(path, record)) {
            DropKept(doc, path);
        } else if (SameDocument(record, docPath, path)) {
            QFile::remove(path);
            DropKept(doc, path);
        }
    }
}

void gf_ForgetLeftRuns(const CFennix* doc)
{
    if (LeftOn(doc, false))
        doc->SetValueKey(0);
}

bool gf_LeftRunRefuses(const CFennix* doc, const QString& value)
{
    const LeftOnDoc* left = LeftOn(doc, false);
    return left && left->refused.contains(value);
}
