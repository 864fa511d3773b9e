#include "platform/zel1/RunRecord.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/TextIdentity.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/UnitScale.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecordBytes.h"
#include "platform/zel1/RunRecordStore.h"
#include "platform/zel1/UsedNotes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

using namespace runstore;
using usednotes::CopiesMadeBetween;
using usednotes::FileHash;
using usednotes::MsToNs;
using usednotes::OfAutosavedJob;

namespace {

// A text stepped on from its first value to its last sent goes no further than this: one that
// never comes to it (another series) holds no settle. The steps of one settle are bounded
// together, so a damaged record of many texts costs no more.
constexpr int MAX_RANGE_STEPS = 1 << 20;
// A job given back steps past at most this many values that stay used.
constexpr int MAX_PAST_REFUSED = 1 << 16;
// The one bound of the document's copy, which its writer keeps and its reader takes: a job
// larger than this is recorded without a copy.
constexpr qint64 MAX_COPY_BYTES = qint64(256) << 20;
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

QByteArray OwnFields(const CEntity* ent);

QByteArray SentBody(const CPartTexts& part, const QString& values,
                   const std::map<const CEntity*, std::vector<int>>& places)
{
    CRunRecord::Part sent;
    sent.values = values;
    for (const CPartTexts::Text& t : part.Texts()) {
        const auto at = places.find(t.ent);
        const CVarText* vt = gf_GetVarText(t.ent);
        // Its own fields only: its curves follow from them.
        sent.texts.push_back({at != places.end() ? at->second : PlaceOf(t.ent), t.ent->GetType(), gf_TextLabel(t.ent),
                              t.values, vt->GetExportFile(), vt->ChecksMarked(), vt->ExportsTime(), t.exports,
                              OwnFields(t.ent)});
    }
    return runbytes::PartBody(sent);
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
    // Each file's batch found at once, in the order first met, however many files the parts name.
    std::map<std::tuple<QString, bool, bool>, size_t> batchAt;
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
            const auto [at, made] = batchAt.try_emplace({t.exportFile, t.checkMarked, t.withTime}, batches.size());
            if (made)
                batches.push_back(Batch{t.exportFile, t.checkMarked, t.withTime, {}, {}});
            Batch* batch = &batches[at->second];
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
    CRunRecord::Part part;
    if (!runbytes::ReadPart(body, part))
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

// The texts a record names, each once, found by place and type however many there are.
struct RecordedTexts
{
    std::vector<Recorded> all;
    std::map<std::pair<std::vector<int>, int>, size_t> index;

    Recorded& At(const CRunRecord::Text& t)
    {
        const auto [at, made] = index.try_emplace({t.place, t.type}, all.size());
        if (made) {
            all.emplace_back();
            all.back().place = t.place;
            all.back().type = t.type;
        }
        return all[at->second];
    }
    const Recorded* Find(const CRunRecord::Text& t) const
    {
        const auto at = index.find({t.place, t.type});
        return at == index.end() ? nullptr : &all[at->second];
    }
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
QString PartValuesNow(const CRunRecord::Part& part, const RecordedTexts& recorded, int runUnit, int unit)
{
    QString values = part.values;
    // A value every part shares stays free: the part is named by its own values.
    for (const CRunRecord::Text& t : part.texts) {
        const std::unique_ptr<CEntity> stood = ReadState(t.state);
        const CVarText* vt = stood ? gf_GetVarText(stood.get()) : nullptr;
        if (!vt || vt->TakesOwnValues())
            continue;
        for (const QString& label : {stood->GetName(), t.label}) {
            const QString piece = QStringLiteral("%1 \"%2\"").arg(label, t.values.join(QStringLiteral(", ")))
                                      .replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (label.isEmpty())
                continue;
            if (values.contains(QStringLiteral(", ") + piece))
                values.remove(QStringLiteral(", ") + piece);
            else if (values.contains(piece + QStringLiteral(", ")))
                values.remove(piece + QStringLiteral(", "));
        }
    }
    for (const CRunRecord::Text& t : part.texts) {
        const Recorded* r = recorded.Find(t);
        if (!r)
            continue;
        if (const QString now = LabelNow(t, *r, runUnit, unit); now != t.label)
            values.replace(t.label + QStringLiteral(" \""), now + QStringLiteral(" \""));
    }
    return values;
}

// A document file as the record names it: whole, links resolved.
QString DocFile(const QString& path)
{
    return gf_JobPath(path);
}

// Contents of the job's file a run's record takes on from the records its run carries on.
constexpr size_t MAX_CARRIED_HASHES = 16;

// A record an open document took in (brought back from it, or of a run on it): it goes once a
// save of the document holds the texts it names as the document has them.
// A lock of the kernel on a record's file, given back as the last holder lets go.
class RecordHold
{
public:
    explicit RecordHold(const QString& path)
    {
        if (gf_LockFile(path, m_nLock) != FILELOCK_TAKEN)
            m_nLock = 0;
    }
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;
    ~RecordHold()
    {
        if (m_nLock)
            gf_UnlockFile(m_nLock);
    }

private:
    int m_nLock = 0;
};

struct Kept
{
    QString path;
    QByteArray key;   // the run's: a record written at path since is not this one
    std::vector<CEntity*> texts;
    // The job's own file (whole; empty: the job had none): only a save of it ends the record,
    // or, where it is gone (renamed or moved), a save of that file under its new name.
    QString job;
    // The run began with no file where its job's stood: the job's file moved away (renamed), and
    // a file written at its old place is not it.
    bool jobMoved = false;
    // The job's file as the kernel knew it (gf_JobFileId; empty: not known).
    QString docId;
    // The kernel's lock of the record a document took in, held while the document holds it: a
    // program that finds the record finds it taken (LiveElsewhere), wherever the job's file went.
    std::shared_ptr<const RecordHold> hold;

    // Whether the file at docPath (fileId: as it stood before a save wrote it, or as this program
    // last opened or saved it) is the job's own.
    bool IsOfJob(const QString& docPath, const QString& fileId) const
    {
        return gf_IsJobsOwnFile(job, jobMoved, docId, docPath, fileId);
    }
};

// What a note of used values holds: the values of a record's runs, kept by a content of a file
// that carries them.
using UsedNote = runbytes::EndedNote;

// What records left on an open document: values no text of it steps past, the records it took
// in, and those it was told of. The document owns it, so that the document opened anew or made
// new (gf_ForgetLeftRuns), or another, starts with none.
struct LeftOnDoc : CFennix::Session
{
    QSet<QString> refused;
    // Of those, the values a run that did not finish may have marked (the board went on): the
    // operator is told why each is refused, and an orderly run's are no such values.
    QSet<QString> unfinished;
    std::vector<Kept> kept;
    QSet<QString> told;   // RecordId
    // The records refused (told), which a run on their job carries on and replaces.
    std::vector<Kept> refusedRecords;
    // When the earliest of the values refused or taken in began to be used (0: none known).
    qint64 since = 0;
    // What was refused that no run's record carries yet: a save of the document to a file
    // leaves it noted for that file (and its copies), which carries it. One of a record of
    // that file's own job needs none: the record stays for its file.
    struct Pending
    {
        UsedNote note;
        bool ofRecord = false;
        bool jobMoved = false;
    };
    std::vector<Pending> pending;
    // The files this document was opened from and saved to, with their content then: records
    // of runs on them since are of the job the document holds.
    std::vector<std::pair<QString, QByteArray>> origins;
    static constexpr size_t MAX_ORIGIN_FILES = 256;

    void Origin(const QString& path, const QByteArray& hash)
    {
        if (path.isEmpty() || hash.isEmpty())
            return;
        const std::pair<QString, QByteArray> o{DocFile(path), hash};
        origins.erase(std::remove(origins.begin(), origins.end(), o), origins.end());
        origins.push_back(o);
        // Saves after each part write one file over and over: its two latest contents are
        // kept, and they push no other file out.
        auto same = [&o](const std::pair<QString, QByteArray>& p) { return p.first == o.first; };
        if (std::count_if(origins.begin(), origins.end(), same) > 2)
            origins.erase(std::find_if(origins.begin(), origins.end(), same));
        // Every file of the session counts (a Save As to one name after another included); the
        // bound only keeps a session of endless new names from costing without end.
        if (origins.size() > 2 * MAX_ORIGIN_FILES)
            origins.erase(origins.begin());
    }
    // The content path had when the document was opened from it or saved to it last (empty:
    // none known).
    QByteArray OriginHash(const QString& path) const
    {
        const QString file = DocFile(path);
        for (auto it = origins.rbegin(); it != origins.rend(); ++it)
            if (it->first == file)
                return it->second;
        return QByteArray();
    }
    // The document's file had left its path (renamed) when a save nobody asked for wrote a new
    // one there: the next run is still the moved file's job. Its file as the kernel knows it,
    // and its content.
    struct Moved
    {
        QString path, id;
        QByteArray hash;
    } moved;
    // The operator's save under way writes where the document's file no longer stands; the
    // file it writes over, as it stood (gf_JobFileId; empty: none).
    QString savingAway, savingId;
    // ...to a file it was neither opened from nor saved to (a Save As).
    bool savingElsewhere = false;
    // A document of no file saved over this one (File New, then Save As): no version of the job
    // whose file it replaced, whatever bytes it holds.
    QString newOver;
    // A job came back into the document from a record: a record refused after it is another run's.
    bool broughtBack = false;
    // The job came back without its file, which stands (saved since by another): its runs are
    // still that file's job, though no save writes over it unasked.
    QString jobFile;
    // Or the document was opened from this autosave, whose note names jobFile (jobId: that file
    // as the kernel knew it): its runs are that job's while the document is on the autosave.
    QString autosave, jobId;
    // What a save with no one to ask refused: the next run's start tells it.
    QString untold{};

    void Since(qint64 began)
    {
        if (began > 0 && (!since || began < since))
            since = began;
    }
    // The values of an ended run's note (told as told) stay used, and what is saved carries them.
    void RefuseNote(const UsedNote& note, const QString& toldAs)
    {
        told.insert(toldAs);
        Since(note.began);
        for (const QString& v : note.values)
            refused.insert(v);
        pending.push_back({note, false, false});
    }
};

LeftOnDoc* LeftOn(const CFennix* doc, bool make)
{
    if (!doc)
        return nullptr;
    if (auto* on = dynamic_cast<LeftOnDoc*>(doc->GetSession()))
        return on;
    if (!make)
        return nullptr;
    auto on = std::make_unique<LeftOnDoc>();
    LeftOnDoc* made = on.get();
    doc->SetSession(std::move(on));
    return made;
}

// The file of a job where it stands now: its path, else the file it was renamed to in its
// folder (id: the file as the kernel knew it; empty: none).
QString JobFileNow(const QString& path, const QString& id)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    if (path.isEmpty() || id.isEmpty())
        return QString();
    return gf_FileInFolderKnownAs(QFileInfo(path).absolutePath(), id);
}

// The job's file a run on doc (docPath its file) is of: its own; for a job given back without
// its file, or opened from its autosave while the document is on that file, the job's file.
QString JobFileOf(const CFennix* doc, const QString& docPath)
{
    if (const LeftOnDoc* on = LeftOn(doc, false);
        on && !on->jobFile.isEmpty() && (docPath.isEmpty() || DocFile(docPath) == on->autosave)) {
        if (on->autosave.isEmpty())
            return on->jobFile;
        const QString now = JobFileNow(on->jobFile, on->jobId);
        return now.isEmpty() ? on->jobFile : now;
    }
    if (docPath.isEmpty() && doc && doc == gf_GetFennix())
        return gf_DocumentJobFile();
    return docPath;
}

// A record as one run's: its place and its run's key.
QString RecordId(const QString& path, const QByteArray& key)
{
    return path + QLatin1Char('#') + QString::fromLatin1(key.toHex());
}

const Kept* KeptAt(const CFennix* doc, const QString& path, const QByteArray& key)
{
    const LeftOnDoc* left = LeftOn(doc, false);
    if (!left)
        return nullptr;
    const auto it = std::find_if(left->kept.begin(), left->kept.end(),
                                 [&](const Kept& k) { return k.path == path && k.key == key; });
    return it == left->kept.end() ? nullptr : &*it;
}

} // namespace

namespace {

// What stands where a record goes and is no plain file is told once for that place while the
// program runs: the run goes on as told, F2 after F2.
QSet<QString>& ToldPlaces()
{
    static QSet<QString> told;
    return told;
}

bool NotToldYet(const QString& path)
{
    QSet<QString>& told = ToldPlaces();
    const QString key = gf_PathAsSpelt(path);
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
    // A job given back without its file (another version stands there) keeps its records
    // beside that file, where a program of any user looking at the file or its copies finds them.
    if (const LeftOnDoc* on = LeftOn(doc, false))
        for (const Kept& k : on->kept)
            if (!k.job.isEmpty() && !k.jobMoved && QFileInfo(k.job).isFile())
                return DocFile(k.job);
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
        folder = DefaultStateDir();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QString::fromLatin1(hash) + QStringLiteral(".run"));
}

void CRunRecord::SetStateFolder(const QString& folder)
{
    StateFolder() = folder;
}

namespace {

CRunRecord* g_pRecording = nullptr;
std::function<void(CFennix*, int)>& UnitChange()
{
    static std::function<void(CFennix*, int)> change;
    return change;
}

// The variable texts under parent by their places (child indices from the document down), in
// one walk however many there are.
using TextPlaces = std::map<std::vector<int>, CEntity*>;
void IndexTexts(CEntity* parent, std::vector<int>& place, TextPlaces& out)
{
    int i = 0;
    for (CEntity* c = parent->GetChildHead(); c; c = c->GetNext(), ++i) {
        place.push_back(i);
        const CVarText* vt = gf_GetVarText(c);
        if (vt && vt->IsVariableText())
            out.emplace(place, c);
        else if (!vt)
            IndexTexts(c, place, out);
        place.pop_back();
    }
}

TextPlaces IndexTexts(CEntity* root)
{
    TextPlaces out;
    std::vector<int> place;
    if (root)
        IndexTexts(root, place, out);
    return out;
}

// doc's variable texts by their places, then those its undo and redo can bring back (no
// place: found by what they are), each once.
std::vector<std::pair<std::vector<int>, CEntity*>> TextsWithHistory(CFennix* doc)
{
    const TextPlaces held = IndexTexts(doc);
    std::vector<std::pair<std::vector<int>, CEntity*>> out(held.begin(), held.end());
    const CUndoMgr* undo = doc ? doc->GetUndoMgr() : nullptr;
    if (!undo)
        return out;
    QSet<const CEntity*> seen;
    for (const auto& [place, ent] : held)
        seen.insert(ent);
    auto add = [&out, &seen](CEntity* ent) {
        if (!seen.contains(ent)) {
            seen.insert(ent);
            out.push_back({{}, ent});
        }
    };
    for (const CEntity* e : undo->HeldEntities()) {
        auto* ent = const_cast<CEntity*>(e);
        if (const CVarText* vt = gf_GetVarText(ent)) {
            if (vt->IsVariableText())
                add(ent);
            continue;
        }
        for (const auto& [place, text] : IndexTexts(ent))
            add(text);
    }
    return out;
}

// A document's variable texts as a record or another version of the job finds them again.
struct TextFinder
{
    TextPlaces places;
    std::multimap<QByteArray, CEntity*> byIdentity;   // made at the first look away from a place

    // The text of identity: the one at place where that text stands there, else the only one of
    // that identity wherever it stands (a group made or taken apart moves a text, it makes no
    // other text of it); null where there is none, or more than one.
    CEntity* Find(const std::vector<int>& place, const QByteArray& identity)
    {
        if (identity.isEmpty())
            return nullptr;
        if (const auto at = places.find(place); at != places.end() && gf_TextIdentity(at->second) == identity)
            return at->second;
        if (byIdentity.empty())
            for (const auto& [at, ent] : places)
                byIdentity.emplace(gf_TextIdentity(ent), ent);
        const auto [from, to] = byIdentity.equal_range(identity);
        return from != to && std::next(from) == to ? from->second : nullptr;
    }
};

// The document's copy of a record stands beside it under the record's name, a key of its own and
// ".copy": a record kept at a path keeps its copy until a successor there is whole.
constexpr int COPY_KEY_DIGITS = 16;

QString NewCopyName(const QString& recordPath)
{
    return QFileInfo(recordPath).fileName()
           + QStringLiteral(".%1.copy").arg(QRandomGenerator::system()->generate64(), COPY_KEY_DIGITS, 16, QLatin1Char('0'));
}

// Whether name is that of a copy of the record named recordName.
bool IsCopyOf(const QString& name, const QString& recordName)
{
    const QLatin1String suffix(".copy");
    if (name.size() != recordName.size() + 1 + COPY_KEY_DIGITS + suffix.size() || !name.endsWith(suffix)
        || !name.startsWith(recordName) || name[recordName.size()] != QLatin1Char('.'))
        return false;
    const QStringView key = QStringView(name).mid(recordName.size() + 1, COPY_KEY_DIGITS);
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// The copies beside the record at recordPath go, but the one named keep.
void RemoveCopies(const QString& recordPath, const QString& keep = QString())
{
    const QFileInfo info(recordPath);
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList({QStringLiteral("*.copy")}, QDir::Files | QDir::Hidden | QDir::System))
        if (name != keep && IsCopyOf(name, info.fileName()))
            g_pDisk->Remove(folder.filePath(name));
}

// The copy the record at recordPath names, as it was written (empty: gone, damaged, or no copy
// of that record).
QByteArray ReadCopy(const QString& recordPath, const QString& name, quint32 size, quint32 crc)
{
    if (size == 0 || size > MAX_COPY_BYTES || !IsCopyOf(name, QFileInfo(recordPath).fileName()))
        return QByteArray();
    QByteArray data;
    if (!ReadPlainFile(QFileInfo(recordPath).absoluteDir().filePath(name), MAX_COPY_BYTES, data))
        return QByteArray();
    if (data.size() != qsizetype(size) || gf_Crc32(data.constData(), data.size()) != crc)
        return QByteArray();
    return data;
}

bool NoteEnded(const CRunRecord::Left& left, const QString& savedJob = QString());

// How a record goes: taken away with its copy, or written over by the record the caller puts in
// its place (which takes its copy away once it stands).
enum class RecordWay { REMOVED, WRITTEN_OVER };

// The one way the record of the run key at path goes: the notes of its values first, and the
// record only once they stand. False when it stays: what it knew is not noted (a full disk), and
// only the record holds it; the caller keeps it, or leaves it to be found at the next start. One
// another run wrote there since stays, and is none of this. savedJob: the job's file whose save
// ended it.
bool RemoveRecord(const QString& path, const QByteArray& key, const QString& savedJob = QString(),
                  RecordWay way = RecordWay::REMOVED)
{
    CRunRecord::Left left;
    const bool read = CRunRecord::Read(path, left, false);
    if (read && left.key != key)
        return true;
    if (read && !NoteEnded(left, savedJob))
        return false;
    if (way == RecordWay::WRITTEN_OVER)
        return true;
    if (!g_pDisk->Remove(path) && QFileInfo::exists(path))
        Retire(key);
    g_pDisk->Remove(PointerFor(path));
    // Read names only a copy of this record (Read): a name from disk reaches no other file.
    if (read && !left.copyName.isEmpty())
        g_pDisk->Remove(QFileInfo(path).absoluteDir().filePath(left.copyName));
    return true;
}

// Every record that may be of the document at docPath (or, without a path, of doc): beside it
// and in its folder (a renamed file's), in the state folder, and where the state folder's notes
// say records beside documents stand.
QStringList RecordsFor(const QString& docPath, const CFennix* doc)
{
    QStringList out;
    auto add = [&out](const QString& path) {
        if (!path.isEmpty() && !out.contains(path) && QFileInfo(path).isFile())
            out << path;
    };
    add(CRunRecord::PathFor(docPath, doc));
    add(CRunRecord::StatePathFor(docPath, doc));
    const QStringList runs{QStringLiteral("*.run")};
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
    if (const QString beside = CRunRecord::PathFor(docPath, doc); !beside.isEmpty()) {
        const QDir folder = QFileInfo(beside).absoluteDir();
        for (const QString& name : folder.entryList(runs, files))
            add(folder.filePath(name));
    }
    const QDir state(StateDir());
    for (const QString& name : state.entryList(runs, files))
        add(state.filePath(name));
    // A pointer names a record beside a document: nothing else is one.
    for (const QString& name : state.entryList({QStringLiteral("*.where")}, files)) {
        QByteArray data;
        if (!ReadPlainFile(state.filePath(name), MAX_POINTER_BYTES, data) || data.size() > MAX_POINTER_BYTES)
            continue;
        if (const QString path = QString::fromUtf8(data); QDir::isAbsolutePath(path) && path.endsWith(QStringLiteral(".run")))
            add(path);
    }
    return out;
}

// Whether text holds from's running values (they are one text).
bool SameRunningValues(const CEntity* text, const CEntity* from)
{
    const std::unique_ptr<CEntity> copy(text->GetSelfCopy());
    return gf_TakeRunningValues(copy.get(), from) && OwnFields(copy.get()) == OwnFields(text);
}

using Match = RecordMatch;

// How the record at recordPath stands to the document at docPath (content hash), or to doc
// without a path: it knows that content, or it names that file (or is the one beside doc's
// export file) without knowing what it holds now.
Match MatchOf(const CRunRecord::Left& left, const QString& docPath, const QByteArray& hash, const QString& recordPath,
              const CFennix* doc)
{
    const LeftOnDoc* on = LeftOn(doc, false);
    const QString movedId = on && !docPath.isEmpty() && on->moved.path == DocFile(docPath) ? on->moved.id : QString();
    return gf_RecordMatch(left, docPath, hash, recordPath, doc, movedId);
}

// The parts a record names in the order sent: the last known marked, then those in flight.
std::vector<const CRunRecord::Part*> SentParts(const CRunRecord::Left& left)
{
    std::vector<const CRunRecord::Part*> sent{&left.lastMarked};
    for (const CRunRecord::Part& part : left.parts)
        sent.push_back(&part);
    return sent;
}

// A text read back steps on to its next values, as a run steps it.
void StepOn(CEntity* text)
{
    gf_GetVarText(text)->StepValue();
    if (auto* plain = dynamic_cast<CEntText*>(text); plain && plain->m_bVarText)
        plain->UpdateValue();
}

// What a record's run may have used of a text: from its first values of the run to its last
// sent (after an orderly end, the last not given back), as the operator reads them.
struct UsedRange
{
    std::vector<int> place;
    int type = 0;
    const CRunRecord::Text* first = nullptr;
    const CRunRecord::Text* last = nullptr;
    QSet<QString> values;
    QString label;   // its name, as a part's values name it, else its label
    // A list file's text: its lines (0 first) and the file, as the operator reads them.
    int firstLine = -1, lastLine = -1;
    QString listFile;
};

std::vector<UsedRange> UsedRanges(const CRunRecord::Left& left)
{
    std::vector<UsedRange> out;
    std::map<std::pair<std::vector<int>, int>, size_t> index;
    auto at = [&out, &index](const CRunRecord::Text& t) {
        const auto [it, made] = index.try_emplace({t.place, t.type}, out.size());
        if (made)
            out.push_back({t.place, t.type, &t, nullptr, {}, t.label, -1, -1, {}});
        return out.begin() + qsizetype(it->second);
    };
    for (const CRunRecord::Part& part : left.firsts)
        for (const CRunRecord::Text& t : part.texts)
            at(t);
    for (const CRunRecord::Part* part : SentParts(left))
        for (const CRunRecord::Text& t : part->texts) {
            auto it = at(t);
            it->last = &t;
            for (const QString& v : t.values)
                it->values.insert(v);
        }
    int steps = MAX_RANGE_STEPS;
    for (auto it = out.begin(); it != out.end();) {
        UsedRange& u = *it;
        const std::unique_ptr<CEntity> text = ReadState(u.first->state);
        // A value every part shares (a date, a value kept between parts) is no part's own:
        // marking it again marks nothing twice.
        if (const CVarText* own = text ? gf_GetVarText(text.get()) : nullptr; own && !own->TakesOwnValues()) {
            it = out.erase(it);
            continue;
        }
        // After an orderly end with every part of it given back, the text used none of its
        // values: the operator was told they are marked again.
        if (!u.last && left.ended) {
            it = out.erase(it);
            continue;
        }
        ++it;
        for (const QString& v : u.first->values)
            u.values.insert(v);
        if (!u.last) {
            u.last = u.first;
            continue;
        }
        // The values between: the text as the run first sent it, stepped on to its last.
        if (text && !text->GetName().isEmpty())
            u.label = text->GetName();
        CVarText* vt = text && u.first != u.last ? gf_GetVarText(text.get()) : nullptr;
        if (auto* plain = dynamic_cast<CEntText*>(text.get()); plain && plain->m_bVarText) {
            // A serial steps by arithmetic and a list file's lines are read once; any other
            // value is read anew at each step, which a long range (or a damaged record) would
            // make cost without bound. Its values the record names stay used all the same.
            const std::unique_ptr<CEntity> lastText = vt ? ReadState(u.last->state) : nullptr;
            if (const auto* last = dynamic_cast<const CEntText*>(lastText.get());
                last && plain->m_nVarKind == VARTEXT_LISTFILE) {
                const QStringList lines = plain->ListValuesTo(last->m_nLineNo);
                for (const QString& v : lines)
                    u.values.insert(v);
                if (!lines.isEmpty()) {
                    u.firstLine = plain->m_nLineNo;
                    u.lastLine = last->m_nLineNo;
                    u.listFile = QFileInfo(plain->m_strFileName).fileName();
                }
            }
            if (plain->m_nVarKind != VARTEXT_SERIAL)
                vt = nullptr;
            else
                plain->UpdateValue();
        }
        QSet<QString> passed;
        QStringList before;
        for (; vt && steps > 0; --steps) {
            const QStringList now = vt->GetPartValues();
            if (now == u.last->values) {
                u.values.unite(passed);
                break;
            }
            // A text that does not step never comes to it.
            if (now == before)
                break;
            for (const QString& v : now)
                passed.insert(v);
            before = now;
            StepOn(text.get());
        }
    }
    return out;
}


// A list file's lines (0 first) as the operator reads them: A lines 1 to 4 of list.txt.
QString ListLinesText(const QString& label, int firstLine, int lastLine, const QString& file)
{
    if (firstLine == lastLine)
        return gf_Str(QStringLiteral("RUNVALUES_LISTLINE"), QStringLiteral("%1 line %2 of %3"))
            .arg(label)
            .arg(firstLine + 1)
            .arg(file);
    return gf_Str(QStringLiteral("RUNVALUES_LISTLINES"), QStringLiteral("%1 lines %2 to %3 of %4"))
        .arg(label)
        .arg(firstLine + 1)
        .arg(lastLine + 1)
        .arg(file);
}

// The texts' ranges the operator reads: A "1001" to "1010", B "7". The values a record carried
// from records refused before its run follow where no range names them, values that count on
// in a row as one range: "SN1004" to "SN1009", "7".
QString RangesText(const std::vector<UsedRange>& ranges, const QStringList& carried = {})
{
    QStringList out;
    for (const UsedRange& u : ranges) {
        // A list's values may repeat: its lines name what was used.
        if (u.firstLine >= 0) {
            out << ListLinesText(u.label, u.firstLine, u.lastLine, u.listFile);
            continue;
        }
        const QString first = u.first->values.join(QLatin1Char(' ')), last = u.last->values.join(QLatin1Char(' '));
        out << (first == last ? QStringLiteral("%1 \"%2\"").arg(u.label, first)
                              : gf_Str(QStringLiteral("RUNVALUES_TEXTRANGE"), QStringLiteral("%1 \"%2\" to \"%3\""))
                                    .arg(u.label, first, last));
    }
    // Each value as the text before its last digits, and the number they make.
    struct Counted { QString head; qlonglong n; QString value; };
    std::vector<Counted> counted;
    QStringList words;
    for (const QString& v : carried) {
        if (std::any_of(ranges.begin(), ranges.end(), [&v](const UsedRange& u) { return u.values.contains(v); }))
            continue;
        qsizetype digits = 0;
        while (digits < v.size() && digits < 18 && v[v.size() - 1 - digits].isDigit())
            ++digits;
        if (digits == 0)
            words << QStringLiteral("\"%1\"").arg(v);
        else
            counted.push_back({v.left(v.size() - digits), v.right(digits).toLongLong(), v});
    }
    std::sort(counted.begin(), counted.end(),
              [](const Counted& a, const Counted& b) { return std::tie(a.head, a.n) < std::tie(b.head, b.n); });
    for (size_t i = 0; i < counted.size();) {
        size_t j = i;
        while (j + 1 < counted.size() && counted[j + 1].head == counted[j].head && counted[j + 1].n == counted[j].n + 1)
            ++j;
        out << (i == j ? QStringLiteral("\"%1\"").arg(counted[i].value)
                       : QStringLiteral("\"%1\" to \"%2\"").arg(counted[i].value, counted[j].value));
        i = j + 1;
    }
    words.sort();
    out << words;
    return out.join(QStringLiteral(", "));
}

// The values a record's runs may have used, and those it carried.
QStringList UsedValues(const CRunRecord::Left& left, const std::vector<UsedRange>& ranges)
{
    QSet<QString> values(left.refused.begin(), left.refused.end());
    for (const UsedRange& u : ranges)
        values.unite(u.values);
    QStringList list(values.begin(), values.end());
    list.sort();
    return list;
}

// A record goes: what its runs used is noted by each content of the job's file it knows, for a
// copy of that file made while those values were not saved in it, which carries them
// (EndedNotes). Whether the notes stand (or there is nothing to note). savedJob: the job's file
// whose save ended the record.
bool NoteEnded(const CRunRecord::Left& left, const QString& savedJob)
{
    std::vector<QByteArray> hashes = left.savedHashes;
    if (!left.diskHash.isEmpty())
        hashes.push_back(left.diskHash);
    hashes.insert(hashes.end(), left.carriedHashes.begin(), left.carriedHashes.end());
    if (hashes.empty() || left.key.size() != RUN_KEY_BYTES)
        return true;
    const std::vector<UsedRange> ranges = UsedRanges(left);
    // Saved under the name the job's file was renamed to, the job is that file now: the name the
    // record knows stands no more, and a hard link the save split from it is told by that file.
    const bool savedRenamed = !savedJob.isEmpty() && gf_JobFileId(left.docPath).isEmpty();
    const QString job = savedRenamed ? DocFile(savedJob) : left.docPath;
    // A file written at the job's place where its own file no longer stood (moved away) is not the
    // file the run knew: the note names that one, so that it refuses the values wherever it went.
    QString jobId = gf_JobFileId(job);
    if (!savedRenamed && !left.docId.isEmpty() && !jobId.isEmpty() && !gf_IsSameFile(jobId, left.docId)
        && !gf_SavesFollow(jobId, left.docId, {QFileInfo(job).absolutePath()}))
        jobId = left.docId;
    UsedNote note{left.key, left.began, job, jobId, UsedValues(left, ranges), RangesText(ranges, left.refused), false,
                  false, {}};
    // The job's file holds them as the record goes: any other content it knew, put back there,
    // holds them not.
    if ((savedRenamed || !left.jobMoved) && !note.jobId.isEmpty())
        note.held = FileHash(job);
    // The newest contents are the ones a copy is likeliest made of: a run of more part saves
    // than a folder keeps notes notes its last ones.
    if (hashes.size() > size_t(MAX_ENDED_NOTES))
        hashes.erase(hashes.begin(), hashes.end() - MAX_ENDED_NOTES);
    // A copy made meanwhile stands beside the job: a copy of the same bytes made later may be
    // its copy, and carries the values too.
    const QSet<QByteArray> copies =
        job.isEmpty() ? QSet<QByteArray>()
                      : CopiesMadeBetween({QFileInfo(job).absolutePath()}, DocFile(job), QByteArray(),
                                          MsToNs(left.began), FileClockNs(), note.jobId);
    std::vector<bool> open;
    for (const QByteArray& hash : hashes)
        open.push_back(copies.contains(hash));
    return usednotes::WriteEnded(hashes, open, note, QFileInfo(job).absolutePath());
}

// taking: the key of a record the document takes in, whose note it needs not.
QSet<QString> UsedOnDoc(const LeftOnDoc& on, qint64* began = nullptr);
bool ComesTo(CEntity* text, const QSet<QString>& values);

// Whether a text of doc, stepped on from where it stands, comes to one of values: doc holds
// them not.
bool DocComesTo(CFennix* doc, const QStringList& values)
{
    const QSet<QString> set(values.begin(), values.end());
    for (const auto& [place, ent] : IndexTexts(doc)) {
        const std::unique_ptr<CEntity> text(ent->GetSelfCopy());
        if (ComesTo(text.get(), set))
            return true;
    }
    return false;
}

// A record doc takes in (taking) or keeps, left refused by a document before, noted its values
// for the content that document saved or ran from: told used then, they stay refused where
// that content comes back as the job, past them, and a text set back onto one marks it not.
// Without a word: they were told. NotesFor passes such notes over for the job's own file,
// which the record stays for.
void RefuseHeldRecordsNotes(CFennix* doc, const usednotes::FileFacts& file, const QByteArray& taking, qint64 since)
{
    LeftOnDoc* on = LeftOn(doc, false);
    QSet<QByteArray> keys;
    if (!taking.isEmpty())
        keys.insert(taking);
    if (on)
        for (const Kept& k : on->kept)
            keys.insert(k.key);
    if (keys.isEmpty())
        return;
    for (usednotes::Held& h : usednotes::HeldOfRecords(file, keys, since)) {
        const QString told = QStringLiteral("ended#") + QString::fromLatin1(h.note.key.toHex());
        if (on && on->told.contains(told))
            continue;
        h.note.ranges.clear();
        on = LeftOn(doc, true);
        on->RefuseNote(h.note, told);
    }
}

// The notes that hold values on doc's file (docPath, content hash) stay used in doc, each told
// once (usednotes::HeldOn). since: only the notes written after it (ns; -1: all). What the operator
// is told.
QString EndedNotes(CFennix* doc, const QString& docPath, const QByteArray& hash, const QByteArray& taking = {},
                   bool ofJob = false, qint64 since = -1)
{
    if (!doc)
        return QString();
    const usednotes::FileFacts file = usednotes::FileFacts::Of(docPath, hash);
    RefuseHeldRecordsNotes(doc, file, taking, since);
    QStringList lines;
    std::optional<QSet<QString>> usedOnDoc;
    const usednotes::Asking asking{ofJob, since, [doc](const QStringList& values) { return DocComesTo(doc, values); }};
    for (const usednotes::Held& h : usednotes::HeldOn(file, asking)) {
        const UsedNote& note = h.note;
        LeftOnDoc* on = LeftOn(doc, true);
        const QByteArray& key = note.key;
        const QString told = QStringLiteral("ended#") + QString::fromLatin1(key.toHex());
        const bool held = key == taking
                          || std::any_of(on->kept.begin(), on->kept.end(), [&key](const Kept& k) { return k.key == key; });
        if (held || on->told.contains(told))
            continue;
        // Of a run the job taken back went on from: it holds every such value used already.
        if (ofJob) {
            if (!usedOnDoc)
                usedOnDoc = UsedOnDoc(*on);
            if (std::all_of(note.values.begin(), note.values.end(), [&](const QString& v) { return usedOnDoc->contains(v); }))
                continue;
        }
        on->RefuseNote(note, told);
        // Values told when they were noted (no range to read): refused without a word.
        if (note.ranges.isEmpty())
            continue;
        // Written by a document that never was the job: no version of the job that they know.
        usednotes::Reason reason = h.reason;
        if (on->newOver == DocFile(docPath) && on->OriginHash(docPath) == hash
            && reason != usednotes::Reason::AfterAutosave && reason != usednotes::Reason::SplitLink)
            reason = usednotes::Reason::PutAtJob;
        lines << usednotes::ReasonText(reason, note.job) << usednotes::UsedValuesText(note.ranges);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString gf_ValuesWentOnFromGoneFile(CFennix* doc, const QString& docPath)
{
    // Only a file doc was opened from or saved to: the job is that file's.
    LeftOnDoc* on = LeftOn(doc, false);
    if (!on || docPath.isEmpty() || on->OriginHash(docPath).isEmpty())
        return QString();
    const QString folder = QFileInfo(docPath).absolutePath(), noted = gf_JobFileId(docPath, IdOf::FILE_OPENED);
    // Another file put in its place, which no save made of it, shows nothing of those runs. What
    // is no plain file (a folder) is no version of the job, and says nothing of them.
    if (QFileInfo::exists(docPath)) {
        const QString now = gf_JobFileId(docPath);
        if (!QFileInfo(docPath).isFile() || noted.isEmpty() || now.isEmpty() || gf_IsSameFile(now, noted)
            || gf_SavesFollow(now, noted, {folder}))
            return QString();
    }
    // The values doc's texts stand at, and those undo or redo brings back: a run past them (doc's
    // own) is none of this.
    QSet<QString> at;
    for (const auto& [place, ent] : TextsWithHistory(doc)) {
        const std::unique_ptr<CEntity> text(ent->GetSelfCopy());
        if (auto* plain = dynamic_cast<CEntText*>(text.get()); plain && plain->m_bVarText)
            plain->UpdateValue();
        if (const CVarText* vt = gf_GetVarText(text.get()); vt && vt->TakesOwnValues())
            for (const QString& v : vt->GetPartValues())
                at.insert(v);
    }
    QStringList lines;
    for (const usednotes::Held& h : usednotes::HeldOfGoneFile(docPath, noted)) {
        const UsedNote& note = h.note;
        const QString told = QStringLiteral("ended#") + QString::fromLatin1(note.key.toHex());
        if (on->told.contains(told)
            || std::none_of(note.values.begin(), note.values.end(), [&at](const QString& v) { return at.contains(v); }))
            continue;
        on->RefuseNote(note, told);
        lines << usednotes::ReasonText(h.reason, docPath);
        if (!note.ranges.isEmpty())
            lines << usednotes::UsedValuesText(note.ranges);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The values in flight of the serials that mark each value on several parts: the board may
// have marked a value on some of its parts only, and no part marks it again. Grouped by how
// many parts a value takes.
QStringList HalfMarkedNotes(const CRunRecord::Left& left, const RecordedTexts& recorded)
{
    struct Values
    {
        QString label;
        QStringList values;
    };
    std::map<int, std::vector<Values>> byPer;
    std::map<std::pair<std::vector<int>, int>, std::pair<int, size_t>> at;
    for (const CRunRecord::Part& part : left.parts)
        for (const CRunRecord::Text& t : part.texts) {
            const std::unique_ptr<CEntity> stood = ReadState(t.state);
            const auto* serial = dynamic_cast<const CEntText*>(stood.get());
            if (!serial || !serial->m_bVarText || serial->m_nVarKind != VARTEXT_SERIAL || serial->m_nSnMarksPer < 2
                || serial->HasSerialArray() || t.values.size() != 1)
                continue;
            const auto [it, added] = at.try_emplace({t.place, t.type}, serial->m_nSnMarksPer, 0);
            std::vector<Values>& list = byPer[it->second.first];
            if (added) {
                const Recorded* r = recorded.Find(t);
                it->second.second = list.size();
                list.push_back({!stood->GetName().isEmpty() ? stood->GetName() : r ? r->label : t.label, {}});
            }
            QStringList& values = list[it->second.second].values;
            if (values.isEmpty() || values.back() != t.values.front())
                values << t.values.front();
        }
    QStringList lines;
    for (const auto& [per, list] : byPer) {
        QStringList named;
        for (const Values& v : list)
            named << (v.values.size() == 1 ? QStringLiteral("%1 \"%2\"").arg(v.label, v.values.front())
                                           : QStringLiteral("%1 \"%2\" to \"%3\"").arg(v.label, v.values.front(), v.values.back()));
        lines << gf_Str(QStringLiteral("MARKSTR_HALFMARKED"),
                        QStringLiteral("Marked on %1 parts each, %2 may be half marked: the board cannot tell on how "
                                       "many of them it marked each. They stay used and will not be marked again."))
                     .arg(per)
                     .arg(named.join(QStringLiteral(", ")));
    }
    return lines;
}

// The values the record at path's run may have used, and those it carried, stay used: no part
// of doc (its file docPath) marks them, and the record is told once. What the operator is told.
// takingIn: the settle takes a job in beside it, a run other than this one.
QString Refuse(CFennix* doc, const CRunRecord::Left& left, const QString& path, const QString& docPath,
               bool live = false, bool takingIn = false)
{
    const std::vector<UsedRange> ranges = UsedRanges(left);
    // The document holds a job brought back, or was told of a run before this one: this is
    // another run, which the operator tells apart from that one.
    bool another = takingIn, broughtBack = takingIn;
    if (doc) {
        LeftOnDoc* on = LeftOn(doc, true);
        broughtBack = broughtBack || on->broughtBack;
        another = broughtBack || !on->refusedRecords.empty();
        for (const UsedRange& u : ranges)
            on->refused.unite(u.values);
        for (const QString& v : left.refused)
            on->refused.insert(v);
        on->told.insert(RecordId(path, left.key));
        on->Since(left.began);
        on->pending.push_back({UsedNote{left.key, left.began, left.docPath, QString(), UsedValues(left, ranges),
                                        RangesText(ranges, left.refused), false, true, {}},
                               !live, left.jobMoved});
        // A run that did not finish may have marked them: each is told so.
        if (!live && !left.ended)
            for (const UsedRange& u : ranges)
                on->unfinished.unite(u.values);
        // Another program's live record is its own to end.
        if (!live)
            on->refusedRecords.push_back({path, left.key, {}, left.docPath, left.jobMoved, left.docId});
    }
    const int unit = ProgramUnit();
    const RecordedTexts none;
    QStringList lines;
    // A live run's parts in flight are its own: it tells and lists them as the board marks them.
    if (!live && !left.parts.empty())
        lines << gf_CannotTellNote(PartValuesNow(left.parts.front(), none, left.unit, unit),
                                   PartValuesNow(left.parts.back(), none, left.unit, unit))
              << HalfMarkedNotes(left, none);
    const QString job = QDir::toNativeSeparators(left.docPath.isEmpty() ? path : left.docPath);
    // An orderly end's record is of a run another program marked: this one's own it holds.
    if (live)
        lines << gf_Str(QStringLiteral("MARKSTR_COPYOFHELD"),
                        QStringLiteral("This file is %1 as it stood while another program marked that job, which "
                                       "that program still holds: the values its runs used stay used and no part "
                                       "marks them."))
                     .arg(job);
    else if (left.ended)
        // Which program ran it the record does not say: this one's own runs end so too.
        lines << gf_Str(QStringLiteral("MARKSTR_ENDEDMARKED"),
                        QStringLiteral("A run that ended marked this job (%1), and the document is not as that run "
                                       "left it: the values that run used stay used and no part marks them."))
                     .arg(job);
    else if (another)
        lines << gf_Str(QStringLiteral("MARKSTR_OTHERJOBLEFT"),
                        QStringLiteral("Another run of %1 did not finish either, and the job is not as that other "
                                       "run had it: the values it used stay used and no part marks them."))
                     .arg(job);
    else
        lines << gf_Str(QStringLiteral("MARKSTR_JOBLEFT"),
                        QStringLiteral("A run of %1 did not finish, and the document is not as that run had it: the "
                                       "values that run used stay used and no part marks them."))
                     .arg(job);
    if (const QString text = RangesText(ranges, left.refused); !text.isEmpty())
        lines << gf_Str(QStringLiteral("MARKSTR_USEDVALUES"), QStringLiteral("Not marked again: %1.")).arg(text);
    // Opening the job again helps only where it comes back as it ran: from the record's copy,
    // or from the file as the run knew it.
    // Not where the document holds a job brought back: opening it again brings that one back.
    if (!live && !left.ended && !broughtBack
        && (!left.copy.isEmpty() || (!docPath.isEmpty() && left.Knows(FileHash(docPath)))))
        lines << gf_Str(QStringLiteral("MARKSTR_OPENAGAIN"), QStringLiteral("Open the job again to get it back as it ran."));
    // They may have been marked: each export file of that run lists them once.
    if (!live)
        lines << ListLeftParts(left.parts);
    return lines.join(QLatin1Char('\n'));
}

// The texts the record at left names, each with where its last part sent left it, and as it
// stands under root, where that is the text of the job it ran in.
RecordedTexts Recall(const CRunRecord::Left& left, CEntity* root)
{
    RecordedTexts recorded;
    for (const CRunRecord::Part* part : SentParts(left))
        for (const CRunRecord::Text& t : part->texts) {
            Recorded& r = recorded.At(t);
            r.last = &t;
            if (part != &left.lastMarked)
                r.used.push_back(&t);
        }
    for (const CRunRecord::Text& t : left.final)
        recorded.At(t).last = &t;
    TextFinder texts{IndexTexts(root), {}};
    for (Recorded& r : recorded.all) {
        r.stood = ReadState(r.last->state);
        // In place, what else became of the document stays out.
        if (r.stood)
            r.live = texts.Find(r.place, gf_TextIdentity(r.stood.get()));
    }
    return recorded;
}

// Whether text (stepped on in place) marks one of values, at its next value or a later step. A
// run's values lie in a row, so a few steps past their count reach them.
bool ComesTo(CEntity* text, const QSet<QString>& values)
{
    CVarText* vt = values.isEmpty() ? nullptr : gf_GetVarText(text);
    if (!vt)
        return false;
    if (auto* plain = dynamic_cast<CEntText*>(text); plain && plain->m_bVarText)
        plain->UpdateValue();
    const int steps = int(std::min<qsizetype>(values.size() + 16, 1 << 16));
    QStringList before;
    for (int i = 0; i <= steps; ++i) {
        const QStringList now = vt->GetPartValues();
        if (std::any_of(now.begin(), now.end(), [&values](const QString& v) { return values.contains(v); }))
            return true;
        // A text that does not step never comes to them.
        if (now == before)
            return false;
        before = now;
        StepOn(text);
    }
    return false;
}

// Whether the job the record left holds, taken back into doc (in place, or its copy), would go
// on at values refused, or at any later step onto values of runs the record does not carry
// (ahead): a run that marked since used them, and the record is older than it.
bool GoesBackOnto(CFennix* doc, const CRunRecord::Left& left, bool inPlace, const QSet<QString>& refused,
                  const QSet<QString>& ahead = {})
{
    if ((refused.isEmpty() && ahead.isEmpty()) || !doc)
        return false;
    CEntGroup copy;
    if (!inPlace && ReadTlxEntities(left.copy, &copy) != TLXF_OK)
        return false;
    CEntity* root = inPlace ? static_cast<CEntity*>(doc) : &copy;
    // A text at the value it would mark next: onto a value refused, or stepping on, onto one
    // ahead.
    auto onto = [&refused, &ahead](CEntity* next) {
        if (const CVarText* vt = gf_GetVarText(next))
            for (const QString& v : vt->GetPartValues())
                if (refused.contains(v))
                    return true;
        return ComesTo(next, ahead);
    };
    const RecordedTexts recalled = Recall(left, root);
    // A run that sent no part names no text: the job comes back as it stands, every text at
    // the value it would mark next.
    if (recalled.all.empty()) {
        bool found = false;
        for (CEntity* ent = root->GetChildHead(); ent && !found; ent = ent->GetNext())
            gf_ForEachVarText(ent, [&found, &onto](CEntity* text, CVarText*) {
                if (!found) {
                    const std::unique_ptr<CEntity> next(text->GetSelfCopy());
                    found = onto(next.get());
                }
            });
        return found;
    }
    for (const Recorded& r : recalled.all) {
        if (!r.live)
            continue;
        const std::unique_ptr<CEntity> next(r.live->GetSelfCopy());
        if (!gf_TakeRunningValues(next.get(), r.stood.get()))
            continue;
        if (!left.ended)
            StepOn(next.get());
        else if (auto* plain = dynamic_cast<CEntText*>(next.get()); plain && plain->m_bVarText)
            plain->UpdateValue();
        if (onto(next.get()))
            return true;
    }
    return false;
}

// The job of the record at path brought back into doc: the record's copy (or, inPlace, doc
// as it is, the file the record names by its hash), each text it names by its place there with
// its running values past every part sent, or as an orderly end left them.
QString TakeIn(CFennix* doc, const QString& path, const CRunRecord::Left& left, bool inPlace)
{
    if (!inPlace) {
        // Opening picks the document: the job that takes its place is picked as well, so that a
        // run of the objects picked ("Mark Selected") has it.
        const bool picked = doc->GetPickCount() > 0;
        QString a, d, c;
        int unit = -1;
        if (doc != gf_GetFennix() || OpenTlxData(left.copy, a, d, c, nullptr, &unit) != TLXF_OK)
            return gf_Str(QStringLiteral("MARKSTR_NOCOPY"),
                          QStringLiteral("The record %1 of a run that did not finish cannot be read back: it is "
                                         "left as it is."))
                .arg(QDir::toNativeSeparators(path));
        if (unit >= 0 && unit != ProgramUnit() && UnitChange())
            UnitChange()(doc, ProgramUnit());
        if (picked) {
            doc->BeginPick();
            for (CEntity* e = doc->GetChildHead(); e; e = e->GetNext())
                if (!e->IsHide() && !e->IsLock() && !e->IsPicked())
                    doc->PickEntity(e, 1);
            doc->EndPick();
        }
    }
    RecordedTexts recorded = Recall(left, doc);
    const int unit = ProgramUnit();
    for (Recorded& r : recorded.all)
        r.label = LabelNow(*r.last, r, left.unit, unit);
    QStringList lines;
    if (!left.parts.empty())
        lines << gf_CannotTellNote(PartValuesNow(left.parts.front(), recorded, left.unit, unit),
                                   PartValuesNow(left.parts.back(), recorded, left.unit, unit))
              << HalfMarkedNotes(left, recorded);
    QStringList unfound;
    Kept kept{path, left.key, {}, left.docPath, left.jobMoved, left.docId, std::make_shared<const RecordHold>(path)};
    // Stepped through only for a text the job as it ran does not hold.
    std::vector<UsedRange> ranges;
    bool stepped = false;
    LeftOnDoc* on = LeftOn(doc, true);
    // The values in flight, which the operator is told stay used.
    QSet<QString> inFlight;
    on->Since(left.began);
    on->broughtBack = true;
    for (const QString& v : left.refused)
        on->refused.insert(v);
    for (const Recorded& r : recorded.all) {
        if (r.live) {
            for (const CRunRecord::Text* t : r.used)
                doc->GetRunValues().Used(r.live, r.label, t->values);
            // The operator is told the values in flight stay used: the text set back onto one
            // is refused, whatever saves the job since.
            if (gf_GetVarText(r.live)->TakesOwnValues())
                for (const CRunRecord::Text* t : r.used)
                    for (const QString& v : t->values) {
                        on->refused.insert(v);
                        inFlight.insert(v);
                        if (!left.ended)
                            on->unfinished.insert(v);
                    }
            if (left.ended) {
                if (gf_TakeRunningValues(r.live, r.stood.get())) {
                    Rebuild(r.live);
                    r.live->UpdateBox(UPDATEBOX_UP);
                }
            } else {
                GoOnAfter(r.live, r.stood.get());
            }
            kept.texts.push_back(r.live);
        } else if (!r.used.empty()) {
            // Not in the job as it ran: every value the run may have used of it stays used.
            if (!std::exchange(stepped, true))
                ranges = UsedRanges(left);
            for (const UsedRange& u : ranges)
                if (u.place == r.place && u.type == r.type)
                    on->refused.unite(u.values);
            unfound << r.label;
        }
    }
    // Values that stay used are no place to go on from: the job goes on past them. A list's
    // lines may repeat a value used on another line: the lines passed over are named, as lines.
    for (CEntity* t : kept.texts) {
        QStringList now = gf_GetVarText(t)->GetPartValues(), before;
        auto* list = dynamic_cast<CEntText*>(t);
        if (list && (!list->m_bVarText || list->m_nVarKind != VARTEXT_LISTFILE))
            list = nullptr;
        const int firstLine = list ? list->m_nLineNo : 0;
        int lastLine = firstLine;
        bool stepped = false;
        for (int n = 0; n < MAX_PAST_REFUSED && now != before
                        && std::any_of(now.begin(), now.end(), [on](const QString& v) { return on->refused.contains(v); });
             ++n) {
            if (list)
                lastLine = list->m_nLineNo;
            StepOn(t);
            stepped = true;
            before = std::exchange(now, gf_GetVarText(t)->GetPartValues());
        }
        if (stepped) {
            Rebuild(t);
            t->UpdateBox(UPDATEBOX_UP);
            if (list)
                lines << gf_Str(QStringLiteral("MARKSTR_LISTPASSED"),
                                QStringLiteral("Passed over, as values runs used stay used: %1."))
                             .arg(ListLinesText(gf_TextLabel(t), firstLine, lastLine,
                                                QFileInfo(list->m_strFileName).fileName()));
        }
    }
    if (!unfound.isEmpty())
        lines << gf_Str(QStringLiteral("MARKSTR_NOTFOUND"),
                        QStringLiteral("%1 of that run is not in this document as it ran: no part marks those "
                                       "values."))
                     .arg(unfound.join(QStringLiteral(", ")));
    lines << ListLeftParts(left.parts);
    doc->UpdataBoundBox(0);
    doc->SetModifyFlag(1);
    on->kept.push_back(std::move(kept));
    // Refused as the values of a refused record are: a save of the document leaves them noted
    // for its file, so that the job opened again from it refuses them too. Told here, the note
    // names no range to tell again.
    if (!inFlight.isEmpty()) {
        QStringList values(inFlight.begin(), inFlight.end());
        values.sort();
        on->pending.push_back({UsedNote{usednotes::RandomKey(), left.began, left.docPath, QString(), values,
                                        QString(), false, true, {}},
                               false, false});
    }
    lines << gf_Str(QStringLiteral("MARKSTR_JOBBACK"),
                    QStringLiteral("The job is back as its run had it, not saved yet: save it to keep the values "
                                   "it used."));

    return lines.join(QLatin1Char('\n'));
}

// Whether doc holds the objects of the document bytes copy, as they are there.
bool SameObjects(const CFennix* doc, const QByteArray& copy)
{
    CEntGroup ran;
    if (!doc || ReadTlxEntities(copy, &ran) != TLXF_OK)
        return false;
    const CEntity* a = doc->GetChildHead();
    const CEntity* b = ran.GetChildHead();
    for (; a && b; a = a->GetNext(), b = b->GetNext()) {
        CRecordWriter wa, wb;
        if (!a->Write(wa) || !b->Write(wb) || wa.GetData() != wb.GetData())
            return false;
    }
    return !a && !b;
}

struct Found
{
    QString path;
    CRunRecord::Left left;
    Match match = MATCH_NONE;
    QDateTime when;
    // Another program marks its run now or holds its job: a copy of the job refuses its values,
    // nobody takes it.
    bool live = false;
};

// How a record found for doc comes back, one verdict for every path that takes a record back:
// taken in, refused (its values stay used, told once), or the operator's to choose (it names the
// document's file, saved since as it does not know). inPlace: doc is the job as the run had it,
// else its copy comes back. later: values runs since used, or doc holds used; carried: those the
// record carries itself, which it is not older than.
enum class TakeBack { In, Refused, Chosen };
TakeBack TakeBackVerdict(CFennix* doc, const Found& f, bool inPlace, const QSet<QString>& carried,
                         const QSet<QString>& later)
{
    // A live run's record is its program's; one taken back onto values used since is older than
    // the runs that used them.
    if (f.live || GoesBackOnto(doc, f.left, inPlace, carried + later, later - carried))
        return TakeBack::Refused;
    if (f.match == MATCH_KNOWN)
        return TakeBack::In;
    // A content the run's job carried on from records it took in: not that run's to take back.
    if (f.match == MATCH_CARRIED)
        return TakeBack::Refused;
    return TakeBack::Chosen;
}

// The record at path is of a run that another program marks now, or of a job another program
// holds: none left to take, wherever its job's file went.
bool LiveElsewhere(const QString& path, const CRunRecord::Left& left)
{
    if (gf_FileLockedElsewhere(path))
        return true;
    // The job's file renamed away is known by its identity, which its holder's lock follows.
    if (!left.docPath.isEmpty() && !QFileInfo::exists(left.docPath)) {
        const QString at = left.docId.isEmpty()
                               ? QString()
                               : gf_FileInFolderKnownAs(QFileInfo(left.docPath).absolutePath(), left.docId);
        // Where the kernel takes no lock, the note its holder left at its old place names that
        // program while it lives, renamed in its folder or moved out of it (found nowhere here).
        if (!at.isEmpty() && CJobLock::IsHeldElsewhere(at))
            return true;
        return CJobLock::NotedHolderLives(left.docPath);
    }
    // Where the kernel takes no lock, the note beside the job names the program that marks it.
    if (left.docPath.isEmpty() || !CJobLock::IsHeldElsewhere(left.docPath))
        return false;
    // The file now at the job's old place is the job's only when the run knew it there: a job
    // renamed away is not held by whoever holds what was written at its old place since.
    return left.docId.isEmpty() || gf_IsFileKnownAs(left.docPath, left.docId) || left.Knows(FileHash(left.docPath));
}

// The records of the document at docPath (doc without a path) it has not taken in nor been
// told of, the newest first.
std::vector<Found> FindLeft(const QString& docPath, const CFennix* doc, const QByteArray& hash)
{
    std::vector<Found> out;
    const LeftOnDoc* on = LeftOn(doc, false);
    const QSet<QByteArray> retired = RetiredKeys();
    Autosaved autosaved;
    const bool isAutosave = ReadAutosaved(hash, autosaved);
    for (const QString& path : RecordsFor(docPath, doc)) {
        if (g_pRecording && g_pRecording->Path() == path)
            continue;
        Found f;
        if (!CRunRecord::Read(path, f.left) || KeptAt(doc, path, f.left.key)
            || (on && on->told.contains(RecordId(path, f.left.key))) || retired.contains(f.left.key))
            continue;
        f.match = MatchOf(f.left, docPath, hash, path, doc);
        // An autosave is its job as it stood: a record of that job standing since, of a run it
        // does not hold, is not its to take back, and its values stay used there.
        if (f.match == MATCH_NONE && isAutosave && !autosaved.held.contains(f.left.key)
            && OfAutosavedJob(autosaved, f.left.docPath, f.left.docId))
            f.match = MATCH_CARRIED;
        if (f.match == MATCH_NONE)
            continue;
        // A live job's file its program holds is that program's to mark. Any other file it knows
        // (a copy made while that program held values the file lacks, or the job's file renamed
        // away from where the program holds it) carries them.
        f.live = LiveElsewhere(path, f.left);
        if (f.live && (docPath.isEmpty() || CJobLock::IsHeldElsewhere(docPath)))
            continue;
        f.path = path;
        f.when = QFileInfo(path).lastModified();
        out.push_back(std::move(f));
    }
    std::stable_sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
        if (a.live != b.live)
            return b.live;
        return a.match != b.match ? a.match == MATCH_KNOWN : a.when > b.when;
    });
    return out;
}

// The records whose job, taken back, was saved as doc's content elsewhere: doc is that job gone
// on, and holds them as the document that took it back did (its runs carry them; only a save
// of their own job's file ends them). They leave found.
void HoldWentOn(CFennix* doc, std::vector<Found>& found)
{
    for (auto f = found.begin(); f != found.end();) {
        if (!doc || f->match != MATCH_WENTON || f->live) {
            ++f;
            continue;
        }
        LeftOn(doc, true)->kept.push_back({f->path, f->left.key, {}, f->left.docPath, f->left.jobMoved, f->left.docId});
        f = found.erase(f);
    }
}

// The records of runs since on the files doc was opened from or saved to, other than docPath
// as it is now (hash): the job the document holds is theirs, wherever it is saved.
std::vector<Found> FoundOnOrigins(const LeftOnDoc& on, const CFennix* doc, const QString& docPath,
                                  const QByteArray& hash)
{
    std::vector<Found> out;
    const std::vector<std::pair<QString, QByteArray>> origins = on.origins;
    for (const auto& [path, was] : origins) {
        if (was == hash && DocFile(path) == DocFile(docPath))
            continue;
        for (Found& f : FindLeft(path, doc, was))
            if (f.match != MATCH_NONE && std::none_of(out.begin(), out.end(), [&f](const Found& o) {
                    return o.path == f.path && o.left.key == f.left.key;
                }))
                out.push_back(std::move(f));
    }
    return out;
}

// What the document refused, and what the runs of the records it took in used: the job's file
// may not hold it yet. began: moved back to when the earliest of them began to be used.
QSet<QString> UsedOnDoc(const LeftOnDoc& on, qint64* began)
{
    QSet<QString> used = on.refused;
    if (began && on.since > 0)
        *began = std::min(*began, on.since);
    for (const Kept& k : on.kept) {
        CRunRecord::Left kept;
        if (!CRunRecord::Read(k.path, kept, false) || kept.key != k.key)
            continue;
        if (began && kept.began > 0)
            *began = std::min(*began, kept.began);
        for (const QString& v : UsedValues(kept, UsedRanges(kept)))
            used.insert(v);
    }
    return used;
}

// The contents of the job's file that the records the document took in knew: a copy of one of
// them made while their values were not saved carries them, and the run that carries those
// values on knows them too. A refused record may be another file's job: its contents are not
// this job's to take back.
std::vector<QByteArray> KnownOnDoc(const LeftOnDoc& on)
{
    std::vector<QByteArray> out;
    for (const Kept& k : on.kept) {
        CRunRecord::Left left;
        if (!CRunRecord::Read(k.path, left, false) || left.key != k.key)
            continue;
        std::vector<QByteArray> known = left.savedHashes;
        known.push_back(left.diskHash);
        known.insert(known.end(), left.carriedHashes.begin(), left.carriedHashes.end());
        for (const QByteArray& h : known)
            if (!h.isEmpty() && std::find(out.begin(), out.end(), h) == out.end() && out.size() < MAX_CARRIED_HASHES)
                out.push_back(h);
    }
    return out;
}

// The contents of the other names of the job at docPath that a save split from its file (a hard
// link written anew through one name), standing in its folder.
std::vector<QByteArray> SplitNamesContents(const QString& docPath)
{
    std::vector<QByteArray> out;
    const QString id = docPath.isEmpty() ? QString() : gf_JobFileId(docPath);
    if (id.isEmpty())
        return out;
    const QDir dir(QFileInfo(docPath).absolutePath());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (qsizetype n = 0; n < names.size() && n < 10000; ++n) {
        const QString other = gf_JobFileId(dir.filePath(names[n]));
        if (!other.isEmpty() && !gf_IsSameFile(other, id) && gf_OfOneFile(other, id, {dir.path()}))
            if (const QByteArray hash = FileHash(dir.filePath(names[n])); !hash.isEmpty())
                out.push_back(hash);
    }
    return out;
}

// A name beside the record at path where no file stands: every record in its folder is read at
// the next start, whatever its name.
QString FreePathBeside(const QString& path)
{
    for (int n = 2; n < 1000; ++n)
        if (const QString at = path.chopped(4) + QStringLiteral(".%1.run").arg(n); !QFileInfo(at).exists() && !QFileInfo(at).isSymLink())
            return at;
    return path;
}

// A record free for a run on doc: base, unless another run's record the document has not
// taken in stands there, then a numbered name beside it.
QString FreeRecordPath(const QString& base, const CFennix* doc, const QString& docPath)
{
    if (base.isEmpty())
        return base;
    QString path = base;
    // A link is no record of ours to number past: the caller tells it and records elsewhere.
    // Only a record this run replaces: one of a job whose file moved away stays for that file.
    auto kept = [doc, &docPath](const QString& at) {
        CRunRecord::Left left;
        const Kept* k = CRunRecord::Read(at, left, false) ? KeptAt(doc, at, left.key) : nullptr;
        return k && !k->jobMoved && (docPath.isEmpty() || k->IsOfJob(docPath, gf_JobFileId(docPath, IdOf::FILE_OPENED)));
    };
    for (int n = 2; QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && !kept(path) && n < 1000; ++n)
        path = base.chopped(4) + QStringLiteral(".%1.run").arg(n);
    return path;
}

} // namespace

bool CRunRecord::Left::Knows(const QByteArray& hash) const
{
    return !hash.isEmpty()
           && (hash == diskHash || std::find(savedHashes.begin(), savedHashes.end(), hash) != savedHashes.end());
}

void CRunRecord::Reset()
{
    CloseFile();
    if (m_nLock)
        gf_UnlockFile(std::exchange(m_nLock, 0));
    if (g_pRecording == this)
        g_pRecording = nullptr;
    m_bMade = false;
    m_bStale = false;
    m_strPath.clear();
    m_pending.clear();
    m_nPendingBytes = 0;
    m_lastMarked.clear();
    m_nSize = 0;
    m_nHeadBytes = 0;
    m_copy.clear();
    m_strCopyName.clear();
    m_key.clear();
    m_nCopySize = 0;
    m_nCopyCrc = 0;
    m_diskHash.clear();
    m_savedHashes.clear();
    m_carriedHashes.clear();
    m_firsts.clear();
    m_refused.clear();
    m_texts.clear();
    m_places.clear();
}

void CRunRecord::Begin(const QString& path, const QString& docPath, bool savesEachPart, const QString& fallback,
                       const QByteArray* diskHash)
{
    End();
    m_strPath = path;
    m_strFolder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    m_nUnit = ProgramUnit();
    m_strFallback = fallback == path ? QString() : fallback;
    m_strDocPath = docPath.isEmpty() ? QString() : DocFile(docPath);
    // A file renamed since it was opened is still the job's: it is known by what it was then.
    m_strDocId = docPath.isEmpty() ? QString() : gf_JobFileId(docPath, IdOf::THERE_OR_OPENED);
    m_bJobMoved = !m_strDocId.isEmpty() && gf_JobFileId(m_strDocPath).isEmpty();
    m_bSavesEachPart = savesEachPart;
    m_nBegan = QDateTime::currentMSecsSinceEpoch();
    m_pDoc = nullptr;
    if (!m_strPath.isEmpty())
        g_pRecording = this;
    // The file as the run begins: a document unchanged since its save is named by it.
    m_diskHash = m_strPath.isEmpty() ? QByteArray() : diskHash ? *diskHash : FileHash(m_strDocPath);
}

namespace {

// The program's last autosave: of which document, as it stood then, and its file's content.
struct AutoSaved
{
    const CFennix* doc = nullptr;
    quint64 changes = 0;
    QByteArray hash;
};

AutoSaved& LastAutoSave()
{
    static AutoSaved saved;
    return saved;
}

// The note that a file of content hash is the job's autosave; false when it cannot be written.
bool NoteAutosave(const CFennix* doc, const QString& job, const QByteArray& hash)
{
    if (Autosaved before; ReadAutosaved(hash, before) && before.job == DocFile(job))
        return true;
    // The job's file renamed away since the document was opened from it or saved to it is known
    // by what it was then: a run on it is of this autosave's job.
    Autosaved note{DocFile(job), gf_JobFileId(job, IdOf::THERE_OR_OPENED), FileClockNs(), {}};
    if (const LeftOnDoc* on = LeftOn(doc, false))
        for (const Kept& k : on->kept)
            note.held.insert(k.key);
    return WriteAutosaved(hash, note);
}

// The job an autosave of doc is of: the registered document's file (or, on an autosave, the job
// its runs record), or for a job given back with no file the file its document holds, as its
// runs' records say (empty: none).
QString AutosavedJob(const CFennix* doc)
{
    if (!doc || doc != gf_GetFennix())
        return QString();
    const QString file = gf_GetCurFileName();
    if (!file.isEmpty())
        return JobFileOf(doc, file);
    // The held file replaced by another (a copy put over it) leaves the lock on no file: the
    // job is still the one its runs record, and their values after the autosave stay used.
    const QString held = gf_DocumentJobFile();
    return held.isEmpty() ? JobFileOf(doc, file) : held;
}

} // namespace

void gf_LeftRunsAutoSaved(const CFennix* doc, const QString& path)
{
    LastAutoSave() = {doc, doc ? doc->GetChangeCount() : 0, doc ? FileHash(path) : QByteArray()};
    // What the job's runs use from now on the file does not hold (Autosaved). A note of this
    // content for the job stands already: the job stood so since then.
    const QString job = AutosavedJob(doc);
    const QByteArray& hash = LastAutoSave().hash;
    if (job.isEmpty() || hash.isEmpty() || DocFile(job) == DocFile(path))
        return;
    // Written from a document whose job's file went on past its values in another program's
    // runs, it holds them as not yet used: it carries them, as a Save As of it does.
    QStringList passed;
    if (gf_FileChangedOnDisk(job))
        if (const QString ranges = gf_ValuesPassedOnFile(gf_GetFennix(), job, false, &passed); !passed.isEmpty())
            usednotes::WriteAutosaved(hash, job, passed, ranges, QFileInfo(path).absolutePath());
    NoteAutosave(doc, job, hash);
}

bool gf_LeftRunsOnAutosave(const CFennix* doc, const QString& path)
{
    const LeftOnDoc* on = LeftOn(doc, false);
    return on && !on->jobFile.isEmpty() && !on->autosave.isEmpty() && on->autosave == DocFile(path);
}

bool gf_LeftRunsAutosaving(const CFennix* doc, const QString& path, const QByteArray& data)
{
    const QString job = AutosavedJob(doc);
    return job.isEmpty() || DocFile(job) == DocFile(path) || NoteAutosave(doc, job, gf_ContentHash(data));
}

QString CRunRecord::SettleAndBegin(CFennix* doc, const QString& docPath, bool savesEachPart)
{
    End();
    QStringList notes;
    const QByteArray hash = docPath.isEmpty() ? QByteArray() : FileHash(docPath);
    std::vector<Found> found = FindLeft(docPath, doc, hash);
    HoldWentOn(doc, found);
    // The objects the caller holds stay: only a document that is the job as it ran, that file
    // as saved or its copy, takes the values in place; any other is told to open the job again.
    // Every other record of the job is refused: none of them is left to come back after this run.
    const Found* take = nullptr;
    if (!found.empty() && doc && !doc->GetModifyFlag()) {
        const Found& f = found.front();
        if (f.match == MATCH_KNOWN && !f.live && (f.left.copy.isEmpty() || SameObjects(doc, f.left.copy)))
            take = &f;
    }
    // The records refused beside the one taken in below are other runs than the job brought back.
    for (const Found& f : found)
        if (&f != take)
            notes << Refuse(doc, f.left, f.path, docPath, f.live, take != nullptr);
    if (const QString ended = EndedNotes(doc, docPath, hash, take ? take->left.key : QByteArray()); !ended.isEmpty())
        notes << ended;
    if (const QString went = gf_ValuesWentOnFromGoneFile(doc, docPath); !went.isEmpty())
        notes << went;
    if (LeftOnDoc* on = LeftOn(doc, false); on && !on->untold.isEmpty())
        notes << std::exchange(on->untold, QString());
    if (const LeftOnDoc* on = LeftOn(doc, false))
        for (const Found& f : FoundOnOrigins(*on, doc, docPath, hash))
            notes << Refuse(doc, f.left, f.path, docPath, f.live, take != nullptr);
    // Taken back onto values refused, it would be older than a run that used them: it is
    // refused as well.
    if (take) {
        const LeftOnDoc* on = LeftOn(doc, false);
        const QSet<QString> carried(take->left.refused.begin(), take->left.refused.end());
        const QSet<QString> used = on ? UsedOnDoc(*on) : QSet<QString>();
        notes.prepend(on && TakeBackVerdict(doc, *take, true, carried, used) == TakeBack::Refused
                          ? Refuse(doc, take->left, take->path, docPath)
                          : TakeIn(doc, take->path, take->left, true));
    }
    // A job given back without its file, or on its autosave, names the job's file still (the
    // one its document holds the lock of): its lock and a second program on it see this run's
    // values.
    const QString jobPath = JobFileOf(doc, docPath);
    if (!docPath.isEmpty() && jobPath != docPath && doc == gf_GetFennix())
        gf_HoldDocumentJob(jobPath);
    const QString path = FreeRecordPath(PathFor(jobPath, doc), doc, jobPath);
    // A pipe, a device or a link where the record goes is left alone: the record goes where the
    // program keeps its own, and the operator learns why the name is not used, once.
    if (IsNoPlainFile(path) && !QFileInfo(path).isDir() && NotToldYet(path))
        notes << gf_Str(QStringLiteral("MARKSTR_RECORDNOTPLAIN"),
                        QStringLiteral("%1 is not a plain file and is left as it is: the run's record is kept in "
                                       "the program's data folder."))
                     .arg(QDir::toNativeSeparators(path));
    // The file is as it was when the run looked for records of it.
    Begin(path, jobPath, savesEachPart && !docPath.isEmpty(), FreeRecordPath(StatePathFor(jobPath, doc), doc, jobPath),
          &hash);
    m_pDoc = doc;
    // The autosave of the document as the run begins holds the job as the run has it.
    if (const AutoSaved& saved = LastAutoSave();
        doc && saved.doc == doc && saved.changes == doc->GetChangeCount() && !saved.hash.isEmpty())
        m_savedHashes.push_back(saved.hash);
    // A job whose file moved away runs on as that file's, known by what it was when the
    // document was opened from it or saved to it last.
    if (LeftOnDoc* on = LeftOn(doc, false); on && !m_strDocPath.isEmpty()) {
        if (on->moved.path == m_strDocPath) {
            m_strDocId = on->moved.id;
            m_bJobMoved = true;
            m_diskHash = on->moved.hash;
        } else if (m_bJobMoved && m_diskHash.isEmpty()) {
            m_diskHash = on->OriginHash(m_strDocPath);
        }
        on->moved = {};
    }
    // What the document refused stays refused in this run's record, which then replaces the
    // records refused (gf_LeftRunRefuses): none of them is taken back after this run marked.
    if (const LeftOnDoc* on = LeftOn(doc, false)) {
        const QSet<QString> carried = UsedOnDoc(*on, &m_nBegan);
        m_refused = QStringList(carried.begin(), carried.end());
        m_refused.sort();
        m_carriedHashes = KnownOnDoc(*on);
        // The job's file as the document had it before its last save (a reset of the count
        // saves it as a run begins): put back, it holds none of this run's values.
        for (const auto& [file, was] : on->origins)
            if (file == m_strDocPath && was != m_diskHash
                && std::find(m_carriedHashes.begin(), m_carriedHashes.end(), was) == m_carriedHashes.end())
                m_carriedHashes.push_back(was);
    }
    // The job's other names a save split from its file are earlier versions of it: a copy of one
    // made while this run's values are unsaved refuses them as a copy of the job's file would.
    for (const QByteArray& was : SplitNamesContents(m_strDocPath))
        if (was != m_diskHash && m_carriedHashes.size() < size_t(MAX_CARRIED_HASHES)
            && std::find(m_carriedHashes.begin(), m_carriedHashes.end(), was) == m_carriedHashes.end())
            m_carriedHashes.push_back(was);
    if (doc && !path.isEmpty()) {
        for (const auto& [at, ent] : IndexTexts(doc))
            m_places.emplace(ent, at);
        // The document as the run has it: where it is its file as saved, that file by its
        // content. A job without a variable text records no part. A record the document took
        // in and no save holds yet keeps its copy until this one's stands: the document is
        // that job, not its file, whatever its flag says (an undo back to the clean step).
        const LeftOnDoc* took = LeftOn(doc, false);
        if (!m_places.empty()
            && (m_diskHash.isEmpty() || doc->GetModifyFlag() || (took && took->broughtBack && !took->kept.empty()))) {
            // A copy that cannot be made, or larger than a copy is read back, leaves the record
            // naming no job: a death then keeps the values it names used, refused to the
            // document, and the run goes on.
            if (doc != gf_GetFennix() || WriteTlxData(m_copy, QString(), QString(), QString(), 0) != TLXF_OK
                || m_copy.size() > MAX_COPY_BYTES) {
                m_copy.clear();
                m_diskHash.clear();
            }
        }
    }
    return notes.join(QLatin1Char('\n'));
}

void CRunRecord::FollowFile(const QString& was, const QString& now)
{
    if (gf_IsSameFile(was, m_strDocId))
        m_strDocId = now;
}

void CRunRecord::Saving(const QString& path, const QByteArray& data)
{
    if (!m_bMade || DocFile(path) != m_strDocPath)
        return;
    const QByteArray hash = gf_ContentHash(data);
    m_savedHashes.push_back(hash);
    Put(runbytes::Entry(runbytes::ENTRY_SAVED, hash));
}

void gf_RunRecordSaving(const QString& path, const QByteArray& data)
{
    if (g_pRecording)
        g_pRecording->Saving(path, data);
}

void gf_LeftRunsProgramEnds()
{
    LastAutoSave() = {};
    ToldPlaces().clear();
}

void gf_SetLeftRunUnitChange(const std::function<void(CFennix*, int)>& change)
{
    UnitChange() = change;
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

CRunRecordDisk* CRunRecord::Disk()
{
    return g_pDisk;
}

bool CRunRecordDisk::Rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool CRunRecordDisk::Remove(const QString& path)
{
    return QFile::remove(path);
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

QByteArray CRunRecord::Whole(qint64& head) const
{
    runbytes::RunEntry run;
    run.docPath = m_strDocPath;
    run.savesEachPart = m_bSavesEachPart;
    run.docId = m_strDocId;
    run.unit = m_nUnit;
    run.diskHash = m_diskHash;
    run.copyName = m_strCopyName;
    run.copySize = quint32(m_nCopySize);
    run.copyCrc = m_nCopyCrc;
    run.key = m_key;
    run.jobMoved = m_bJobMoved;
    run.began = m_nBegan;
    QByteArray data = runbytes::Header() + runbytes::Entry(runbytes::ENTRY_RUN, runbytes::RunBody(run));
    for (const QByteArray& hash : m_savedHashes)
        data += runbytes::Entry(runbytes::ENTRY_SAVED, hash);
    for (const QByteArray& hash : m_carriedHashes)
        data += runbytes::Entry(runbytes::ENTRY_CARRIED, hash);
    for (const QByteArray& first : m_firsts)
        data += first;
    if (!m_refused.isEmpty())
        data += runbytes::Entry(runbytes::ENTRY_REFUSED, runbytes::RefusedBody(m_refused));
    head = data.size();
    if (!m_lastMarked.isEmpty())
        data += m_lastMarked + runbytes::Entry(runbytes::ENTRY_MARKED, QByteArray());
    for (const Pending& p : m_pending)
        data += p.entry;
    return data;
}

bool CRunRecord::WriteFirst()
{
    // A run's first part. The copy goes to a file of its own first, then the record that names
    // it is written beside its place and renamed into it: a record kept there (of a run the
    // document took in) stays whole until this one is, whatever moment the program dies.
    const QDir folder = QFileInfo(m_strPath).absoluteDir();
    if (m_key.isEmpty())
        m_key = usednotes::RandomKey();
    m_strCopyName.clear();
    m_nCopySize = 0;
    m_nCopyCrc = 0;
    if (!m_copy.isEmpty()) {
        const QString name = NewCopyName(m_strPath);
        if (g_pDisk->Save(folder.filePath(name), m_copy)) {
            m_strCopyName = name;
            m_nCopySize = m_copy.size();
            m_nCopyCrc = gf_Crc32(m_copy.constData(), m_copy.size());
        }
    }
    // A record this run replaces at its place goes as one removed does, its notes first. Where
    // they cannot be written it stays, and this one stands beside it with a copy named so.
    if (Left before; Read(m_strPath, before, false) && KeptAt(m_pDoc, m_strPath, before.key)
        && !RemoveRecord(m_strPath, before.key, QString(), RecordWay::WRITTEN_OVER)) {
        if (const QString beside = FreePathBeside(m_strPath); beside != m_strPath) {
            if (!m_strCopyName.isEmpty())
                g_pDisk->Remove(folder.filePath(m_strCopyName));
            m_strPath = beside;
            return WriteFirst();
        }
    }
    // Where it stands, for a copy or a renamed file of the document, or a start without one, to
    // find it: noted first, or a death between the two leaves a record only its document finds.
    const bool pointed = !QDir().mkpath(StateDir()) || DocFile(QFileInfo(m_strPath).absolutePath()) == DocFile(StateDir())
                         || g_pDisk->Save(PointerFor(m_strPath), DocFile(m_strPath).toUtf8());
    qint64 head = 0;
    const QByteArray data = Whole(head);
    if ((!m_copy.isEmpty() && m_strCopyName.isEmpty()) || data.size() > MAX_RECORD_BYTES
        || !g_pDisk->Save(m_strPath, data)) {
        if (!m_strCopyName.isEmpty())
            g_pDisk->Remove(folder.filePath(m_strCopyName));
        m_strCopyName.clear();
        if (m_strFallback.isEmpty() || !QDir().mkpath(QFileInfo(m_strFallback).absolutePath()))
            return false;
        // The document's folder takes no file (a read-only share): the program's own folder
        // keeps the record, keyed by the document, where the next start looks too.
        m_strPath = m_strFallback;
        m_strFallback.clear();
        return WriteFirst();
    }
    m_bMade = true;
    // A pointer the full disk refused is written once more now that the record stands: without
    // it a program on the job's file moved away finds no record of this run.
    if (!pointed)
        g_pDisk->Save(PointerFor(m_strPath), DocFile(m_strPath).toUtf8());
    gf_LockFile(m_strPath, m_nLock);
    m_fd = OpenPlainFile(m_strPath, O_WRONLY | O_APPEND);
    m_nSize = data.size();
    m_nHeadBytes = head;
    m_bStale = false;
    // The copy's file holds it now.
    m_copy = QByteArray();
    // What a record that stood here named goes with it.
    RemoveCopies(m_strPath, m_strCopyName);
    // The records of this job the document took in hold nothing this one does not (the
    // document holds their values), and those it refused this one carries: they go. A record
    // of another file's job stays for that file: only its own save ends it.
    if (LeftOnDoc* left = LeftOn(m_pDoc, false)) {
        left->pending.clear();
        for (auto k = left->kept.begin(); k != left->kept.end();) {
            if (!m_strDocPath.isEmpty() && !k->IsOfJob(m_strDocPath, gf_JobFileId(m_strDocPath, IdOf::FILE_OPENED))) {
                ++k;
                continue;
            }
            // One whose notes cannot be written stays the document's, for its next save to end.
            if (k->path != m_strPath && !RemoveRecord(k->path, k->key))
                ++k;
            else
                k = left->kept.erase(k);
        }
        for (auto k = left->refusedRecords.begin(); k != left->refusedRecords.end();) {
            if (k->path != m_strPath && (m_strDocPath.isEmpty() || k->IsOfJob(m_strDocPath, gf_JobFileId(m_strDocPath, IdOf::FILE_OPENED)))
                && !RemoveRecord(k->path, k->key))
                ++k;
            else
                k = left->refusedRecords.erase(k);
        }
    }
    return m_fd >= 0;
}

bool CRunRecord::Rewrite()
{
    if (!m_bMade)
        return WriteFirst();
    qint64 head = 0;
    const QByteArray data = Whole(head);
    // Written beside and renamed over: a death now leaves the old record or the new one whole,
    // and a failure leaves the old one open to go on with. The copy stays in its own file.
    if (data.size() > MAX_RECORD_BYTES || !g_pDisk->Save(m_strPath, data))
        return false;
    CloseFile();
    m_fd = OpenPlainFile(m_strPath, O_WRONLY | O_APPEND);
    m_nSize = data.size();
    m_nHeadBytes = head;
    m_bStale = false;
    return m_fd >= 0;
}

bool CRunRecord::Put(const QByteArray& entry)
{
    // The parts marked long ago go once the file has grown, so the record stays about as large
    // as the copy and the parts ahead of the board.
    const qint64 parts = m_nSize - m_nHeadBytes;
    const bool compact = parts > REWRITE_BYTES && parts > 4 * m_nPendingBytes;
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

bool CRunRecord::Sent(CPartTexts& part, const QString& values)
{
    part.SetRecorded(0);
    if (!IsActive() || part.IsEmpty())
        return true;
    const size_t known = m_texts.size();
    for (const CPartTexts::Text& t : part.Texts()) {
        auto place = m_places.find(t.ent);
        if (place == m_places.end())
            place = m_places.emplace(t.ent, PlaceOf(t.ent)).first;
        if (std::none_of(m_texts.begin(), m_texts.end(), [&t](const auto& k) { return k.second == t.ent; }))
            m_texts.emplace_back(place->second, t.ent);
    }
    const QByteArray body = SentBody(part, values, m_places);
    if (!StatesReadBack(body)) {
        m_texts.resize(known);
        return false;
    }
    const QByteArray entry = runbytes::Entry(runbytes::ENTRY_SENT, body);
    // A text sent for the first time: where its values began stays in the record.
    const QByteArray first = m_texts.size() > known ? runbytes::Entry(runbytes::ENTRY_FIRST, body) : QByteArray();
    if (!first.isEmpty())
        m_firsts.push_back(first);
    m_pending.push_back({m_nLastPart + 1, entry});
    m_nPendingBytes += entry.size();
    if (Put(first + entry)) {
        part.SetRecorded(++m_nLastPart);
        return true;
    }
    m_nPendingBytes -= entry.size();
    m_pending.pop_back();
    if (!first.isEmpty())
        m_firsts.pop_back();
    m_texts.resize(known);
    return false;
}

bool CRunRecord::Marked(quint64 part)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [part](const Pending& p) { return p.part == part; });
    if (!m_bMade || part == 0 || it == m_pending.end())
        return true;
    const bool oldest = it == m_pending.begin();
    m_nPendingBytes -= it->entry.size();
    m_lastMarked = std::move(it->entry);
    m_pending.erase(it);
    // A marked part the record misses is settled as not known marked: listed once, kept used.
    // Its mark must not be missed by the entries after it, which would be read one part late.
    // The file's mark names the oldest part: a later one, marked while an older stays named,
    // is written whole.
    if (oldest ? Put(runbytes::Entry(runbytes::ENTRY_MARKED, QByteArray())) : Rewrite())
        return true;
    m_bStale = true;
    return false;
}

void CRunRecord::GaveBack(const std::vector<quint64>& parts)
{
    if (!m_bMade)
        return;
    const auto given = [&parts](const Pending& p) { return std::find(parts.begin(), parts.end(), p.part) != parts.end(); };
    // The file's note of parts given back names the newest: other parts are written whole.
    size_t newest = 0;
    while (newest < m_pending.size() && given(m_pending[m_pending.size() - 1 - newest]))
        ++newest;
    const auto n = std::count_if(m_pending.begin(), m_pending.end(), given);
    if (n == 0)
        return;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!given(*it)) {
            ++it;
            continue;
        }
        m_nPendingBytes -= it->entry.size();
        it = m_pending.erase(it);
    }
    // Not noted, the parts stay named: used, as a death would leave them.
    if (size_t(n) == newest)
        Put(runbytes::Entry(runbytes::ENTRY_GIVENBACK, runbytes::GivenBackBody(quint32(n))));
    else
        m_bStale = !Rewrite();
}

namespace {
void NoteSaved(const CFennix* doc, LeftOnDoc& on, const QString& docPath, const QByteArray& hash,
               const QString& savedOver);
} // namespace

void CRunRecord::End()
{
    if (!m_bMade) {
        // A run that sent nothing leaves no record to carry what it refused: the job's file,
        // as the document saved it last (at the run's start), carries it. Only the document the
        // program holds is looked at: the one a run was begun on may be gone since.
        LeftOnDoc* left = m_pDoc && m_pDoc == gf_GetFennix() ? LeftOn(m_pDoc, false) : nullptr;
        const QString docPath = m_strDocPath;
        if (left && !left->pending.empty() && !docPath.isEmpty())
            if (const QByteArray hash = FileHash(docPath); !hash.isEmpty() && hash == left->OriginHash(docPath))
                NoteSaved(m_pDoc, *left, docPath, hash, QString());
        Reset();
        return;
    }
    // The texts as the run left them: what the record brings back now.
    std::vector<Text> final;
    for (const auto& [place, ent] : m_texts)
        final.push_back({place, ent->GetType(), {}, {}, {}, false, false, {}, OwnFields(ent)});
    Put(runbytes::Entry(runbytes::ENTRY_END, runbytes::EndBody(final)));
    const QString path = m_strPath;
    Kept kept{path, m_key, {}, m_strDocPath, m_bJobMoved, m_strDocId};
    for (const auto& [place, ent] : m_texts)
        kept.texts.push_back(ent);
    CFennix* doc = m_pDoc;
    const QString jobPath = m_strDocPath;
    const QString docPath = m_bSavesEachPart ? m_strDocPath : QString();
    Reset();
    if (!doc)
        return;
    LeftOnDoc* left = LeftOn(doc, true);
    left->kept.erase(
        std::remove_if(left->kept.begin(), left->kept.end(), [&path](const Kept& k) { return k.path == path; }),
        left->kept.end());
    left->kept.push_back(std::move(kept));
    // The save the run left may hold all of it already.
    if (!docPath.isEmpty())
        gf_LeftRunsSaved(doc, docPath);
    // Values this run used that the job's file does not hold yet are the document's: while it
    // holds them, another program marking the file would mark them again.
    // A path with no file there holds nothing: the hold of a job given back stays.
    if (!jobPath.isEmpty() && QFileInfo::exists(jobPath) && doc == gf_GetFennix() && !left->kept.empty())
        gf_HoldDocumentJob(jobPath);
}

CRunRecord::~CRunRecord()
{
    Reset();
}

bool CRunRecord::Read(const QString& path, Left& out, bool withCopy)
{
    out = Left();
    QByteArray data;
    runbytes::RunEntry run;
    if (!ReadPlainFile(path, MAX_RECORD_BYTES, data) || data.size() > MAX_RECORD_BYTES
        || !runbytes::ReadRecord(data, out, run))
        return false;
    // A name of another pattern is no copy of this record: nothing reads or removes the file it
    // names. A copy gone or damaged leaves the record naming no job, as one whose copy could not
    // be made: its values stay used.
    if (!IsCopyOf(out.copyName, QFileInfo(path).fileName()))
        out.copyName.clear();
    if (!run.copyName.isEmpty() && withCopy && (out.copy = ReadCopy(path, run.copyName, run.copySize, run.copyCrc)).isEmpty())
        out.diskHash.clear();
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

// doc was saved to docPath, now of content hash: what it refused that no run's record carries
// yet, and what runs on the files it came from used, are noted for that file.
// A save wrote the file now (gf_JobFileId) over the one that stood there (savedOver): the records of
// that file's job, and the run under way, know the job's file as the new one.
void FollowSave(LeftOnDoc& on, const QString& savedOver, const QString& now, const QString& path)
{
    if (savedOver.isEmpty() || now.isEmpty())
        return;
    NoteFollows(savedOver, now, QFileInfo(path).absolutePath());
    for (std::vector<Kept>* list : {&on.kept, &on.refusedRecords})
        for (Kept& k : *list)
            if (gf_IsSameFile(savedOver, k.docId))
                k.docId = now;
    if (g_pRecording)
        g_pRecording->FollowFile(savedOver, now);
}

// entry appended to the record at path, whole or not at all: a cut entry would end what the
// record can be read for. What a record learns of saves since is no write of its run: its time
// stays, which tells the newest of a job's runs (NewestLeftJob, FindLeft).
void AppendEntry(const QString& path, const QByteArray& entry)
{
    const int fd = OpenPlainFile(path, O_WRONLY | O_APPEND);
    if (fd < 0)
        return;
    if (struct stat st {}; ::fstat(fd, &st) == 0 && AppendWhole(fd, entry, st.st_size)) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    }
    ::close(fd);
}

// The job's own file saved as hash while it did not hold a record's values past: the record,
// which stays for the file, knows it so, wherever it is shared from. refused: the document that
// saved it refused the record, and the job comes back from that file past the record's values;
// otherwise the document may have gone on past them elsewhere, and the record only refuses them
// to a file of that content. Not one another program writes now.
void KnowSaved(const Kept& at, const QByteArray& hash, bool refused)
{
    CRunRecord::Left left;
    if (!CRunRecord::Read(at.path, left, false) || left.key != at.key || left.Knows(hash)
        || (!refused && std::find(left.carriedHashes.begin(), left.carriedHashes.end(), hash) != left.carriedHashes.end())
        || gf_FileLockedElsewhere(at.path))
        return;
    AppendEntry(at.path, runbytes::Entry(refused ? runbytes::ENTRY_SAVED : runbytes::ENTRY_CARRIED, hash));
}

// The job taken back from a record the document keeps was saved as hash to another file than
// the job's own: a document of that content, opened after a restart, is the job gone on from
// the record, and holds it as the document that took it back did (HoldWentOn).
void KnowWentOn(const Kept& at, const QByteArray& hash)
{
    CRunRecord::Left left;
    if (!CRunRecord::Read(at.path, left, false) || left.key != at.key || left.Knows(hash)
        || std::find(left.wentOnHashes.begin(), left.wentOnHashes.end(), hash) != left.wentOnHashes.end()
        || left.wentOnHashes.size() >= MAX_CARRIED_HASHES || gf_FileLockedElsewhere(at.path))
        return;
    AppendEntry(at.path, runbytes::Entry(runbytes::ENTRY_WENTON, hash));
}

// savedOver: the file the save wrote over, as it stood (gf_JobFileId; empty: none, or not known).
// The notes a save of docPath as hash leaves: written before the file holds that content
// (before), or after, when the job's own file is known by what it is now.
void WriteSavedNotes(const CFennix* doc, LeftOnDoc& on, const QString& docPath, const QByteArray& hash,
                     const QString& savedOver, bool before)
{
    // The file carries them, and so does every copy of it. The file of a refused record's own
    // job has that record, which stays for it: only its copies need the note.
    for (const LeftOnDoc::Pending& p : on.pending) {
        const bool ofJob = p.ofRecord && Kept{QString(), {}, {}, p.note.job, p.jobMoved, {}}.IsOfJob(docPath, savedOver);
        // The record learns the content before the file holds it (a death after the put leaves
        // the file no note beside it); the note names the file as it is once written.
        if (ofJob)
            for (const Kept& k : on.refusedRecords)
                if (k.key == p.note.key)
                    KnowSaved(k, hash, true);
        if (before && ofJob)
            continue;
        UsedNote note = p.note;
        note.jobId = ofJob ? gf_JobFileId(docPath) : QString();
        usednotes::WriteSaved(hash, note, QFileInfo(docPath).absolutePath());
    }
    for (const Found& f : FoundOnOrigins(on, doc, docPath, hash)) {
        const std::vector<UsedRange> ranges = UsedRanges(f.left);
        usednotes::WriteSaved(hash,
                              UsedNote{f.left.key, f.left.began, f.left.docPath, QString(), UsedValues(f.left, ranges),
                                       RangesText(ranges, f.left.refused), true, true, {}},
                              QFileInfo(docPath).absolutePath());
    }
}

void NoteSaved(const CFennix* doc, LeftOnDoc& on, const QString& docPath, const QByteArray& hash,
               const QString& savedOver)
{
    WriteSavedNotes(doc, on, docPath, hash, savedOver, false);
    on.Origin(docPath, hash);
}

// A save after each part or at a reset of the count, of the file the document was saved to
// last, notes nothing new: a run's record carries what was refused since.
bool SavesOnOrigin(const LeftOnDoc& on, const QString& path)
{
    return on.pending.empty() && !on.origins.empty() && on.origins.back().first == DocFile(path);
}

// What was noted for the content that file held since (another program's run on a copy of it
// that ended), which the document was not told of, holds for what it holds now (hash).
void NoteOnOrigin(const LeftOnDoc& on, const QString& path, const QByteArray& hash)
{
    if (const QByteArray was = on.origins.back().second; was != hash)
        for (const usednotes::Held& h : usednotes::HeldByContent(usednotes::FileFacts::Of(path, was), {}))
            if (!on.told.contains(QStringLiteral("ended#") + QString::fromLatin1(h.note.key.toHex())))
                usednotes::WriteOnOrigin(hash, h.note, path);
}

// A save wrote the job's file at path anew, as hash, while records of runs on it stand that
// the document neither took in nor was told of: it holds none of their values past, and they
// know the file so, as do its copies. A run under way settled every record at its start.
void RecordsKnowSaved(const CFennix* doc, const QString& path, const QByteArray& hash)
{
    if (g_pRecording)
        return;
    for (const Found& f : FindLeft(path, doc, QByteArray()))
        if (!f.live)
            KnowSaved(Kept{f.path, f.left.key, {}, f.left.docPath, f.left.jobMoved, f.left.docId}, hash, false);
    // One the document took in stays until a save ends it: a copy of this content carries its
    // values, and so does the run that carries them on.
    if (const LeftOnDoc* on = LeftOn(doc, false))
        for (const Kept& k : on->kept)
            if (k.IsOfJob(path, gf_JobFileId(path)))
                KnowSaved(k, hash, false);
}

// The file at docPath holds a content the record's run wrote: it is what that run's saves made of
// the file the record names, though the note of the last save was lost with the program (a full
// disk, a death). Noted now, so that what the job's runs used follows it.
void KnowFileTheRunWrote(const Found& f, const QString& docPath)
{
    if (f.match != MATCH_KNOWN || docPath.isEmpty() || f.left.docId.isEmpty() || DocFile(docPath) != DocFile(f.left.docPath))
        return;
    const QString now = gf_JobFileId(docPath);
    const QStringList dirs = FollowsDirs({QFileInfo(docPath).absolutePath(), QFileInfo(f.left.docPath).absolutePath()});
    if (now.isEmpty() || FollowsIn(now, f.left.docId, dirs) || FollowsIn(f.left.docId, now, dirs))
        return;
    NoteFollows(f.left.docId, now, QFileInfo(docPath).absolutePath());
}

QString SettleFound(CFennix* doc, const QString& docPath, const QByteArray& hash,
                    const std::function<bool(const QString&)>& chooses, bool& ofJob)
{
    std::vector<Found> found = FindLeft(docPath, doc, hash);
    HoldWentOn(doc, found);
    ofJob = std::any_of(found.begin(), found.end(), [](const Found& f) { return f.match == MATCH_KNOWN; });
    if (found.empty())
        return QString();
    const Found& f = found.front();
    // Refused, as the verdict says of a live run's record, before anything is read of the others.
    if (f.live)
        return Refuse(doc, f.left, f.path, docPath, true);
    KnowFileTheRunWrote(f, docPath);
    // The other records of the file, refused at its first run, and the notes of ended runs it
    // carries: a job taken back onto their values, or short of them, is older than the runs
    // that used them. What the record itself carries as used it is not older than.
    const QSet<QString> carried(f.left.refused.begin(), f.left.refused.end());
    QSet<QString> later;
    for (size_t i = 1; i < found.size(); ++i)
        for (const QString& v : UsedValues(found[i].left, UsedRanges(found[i].left)))
            later.insert(v);
    for (const usednotes::Held& h : usednotes::HeldByContent(usednotes::FileFacts::Of(docPath, hash), {ofJob, -1, nullptr}))
        if (h.note.key != f.left.key)
            for (const QString& v : h.note.values)
                later.insert(v);
    const bool inPlace = f.match == MATCH_KNOWN && f.left.copy.isEmpty();
    const TakeBack verdict = TakeBackVerdict(doc, f, inPlace, carried, later);
    if (verdict == TakeBack::In)
        return TakeIn(doc, f.path, f.left, inPlace);
    if (verdict == TakeBack::Refused)
        return Refuse(doc, f.left, f.path, docPath);
    // The file was saved since by another: the operator chooses.
    const QString question =
        gf_Str(QStringLiteral("MARKSTR_CHOOSEJOB"),
               QStringLiteral("A run of %1 did not finish, and the file was saved since then as that run does not "
                              "know it. Take the job as that run had it (not saved yet)? Otherwise the file is "
                              "opened as it is, and the values that run used stay used: no part marks them."))
            .arg(QDir::toNativeSeparators(docPath.isEmpty() ? f.left.docPath : docPath));
    if (!f.left.copy.isEmpty() && doc == gf_GetFennix() && chooses && chooses(question))
        return TakeIn(doc, f.path, f.left, false);
    return Refuse(doc, f.left, f.path, docPath);
}

} // namespace

QString gf_SettleLeftRun(CFennix* doc, const QString& docPath, const std::function<bool(const QString&)>& chooses)
{
    gf_ForgetLeftRuns(doc);
    if (!doc)
        return QString();
    const QByteArray hash = docPath.isEmpty() ? QByteArray() : FileHash(docPath);
    if (!hash.isEmpty())
        LeftOn(doc, true)->Origin(docPath, hash);
    QStringList notes;
    bool ofJob = false;
    if (const QString settled = SettleFound(doc, docPath, hash, chooses, ofJob); !settled.isEmpty())
        notes << settled;
    if (const QString ended = EndedNotes(doc, docPath, hash, {}, ofJob); !ended.isEmpty())
        notes << ended;
    // An autosave is its job as it stood: runs on it are that job's, recorded and held there.
    if (Autosaved a; !hash.isEmpty() && ReadAutosaved(hash, a) && a.job != DocFile(docPath)) {
        LeftOnDoc* on = LeftOn(doc, true);
        on->jobFile = a.job;
        on->jobId = a.jobId;
        on->autosave = DocFile(docPath);
    }
    return notes.join(QLatin1Char('\n'));
}

namespace {

// The newest record the state folder keeps or names whose job can come back.
bool NewestLeftJob(Found& out)
{
    bool any = false;
    const QSet<QByteArray> retired = RetiredKeys();
    // The newest record of each job's file: an older one is never given back after a later run
    // marked that job, even where the later one cannot be given back.
    QHash<QString, QDateTime> newest;
    std::vector<Found> all;
    for (const QString& path : RecordsFor(QString(), nullptr)) {
        Found f;
        if (!CRunRecord::Read(path, f.left, false) || LiveElsewhere(path, f.left) || retired.contains(f.left.key))
            continue;
        f.path = path;
        f.when = QFileInfo(path).lastModified();
        if (!f.left.docPath.isEmpty()) {
            QDateTime& n = newest[DocFile(f.left.docPath)];
            n = std::max(n, f.when);
        }
        all.push_back(std::move(f));
    }
    for (Found& f : all) {
        if (!f.left.docPath.isEmpty() && newest.value(DocFile(f.left.docPath)) > f.when)
            continue;
        const bool fromFile = !f.left.docPath.isEmpty() && f.left.Knows(FileHash(f.left.docPath));
        if (!fromFile && (!CRunRecord::Read(f.path, f.left) || f.left.copy.isEmpty()))
            continue;
        f.match = fromFile ? MATCH_KNOWN : MATCH_NAMED;
        if (!any || f.when > out.when)
            out = std::move(f);
        any = true;
    }
    return any;
}

// The file whose lock a job given back holds: its own where it stands, else its own renamed in
// its folder (empty: none).
QString HeldJobFile(const CRunRecord::Left& left)
{
    return JobFileNow(left.docPath, left.docId);
}

} // namespace

bool gf_FindLeftJob(QString& docPath, bool& fromFile)
{
    Found f;
    if (!NewestLeftJob(f))
        return false;
    fromFile = f.match == MATCH_KNOWN;
    docPath = fromFile ? f.left.docPath : HeldJobFile(f.left);
    return true;
}

QString gf_BringBackLeftJob(CFennix* doc, QString& docPath)
{
    Found f;
    docPath.clear();
    if (!doc || !NewestLeftJob(f) || f.left.copy.isEmpty())
        return QString();
    gf_ForgetLeftRuns(doc);
    // Nothing was used since the job the record names: a start without a document takes it back
    // from its copy wherever the verdict leaves it to choose (the operator asked for it).
    if (TakeBackVerdict(doc, f, false, {}, {}) == TakeBack::Refused)
        return QString();
    // A file saved since by another is not overwritten by the job's save unasked.
    if (!f.left.docPath.isEmpty() && !QFileInfo::exists(f.left.docPath))
        docPath = f.left.docPath;
    const QString note = TakeIn(doc, f.path, f.left, false);
    if (docPath.isEmpty() && !f.left.docPath.isEmpty())
        LeftOn(doc, true)->jobFile = DocFile(f.left.docPath);
    return note;
}

void gf_LeftRunsNoteSaved(CFennix* doc, const QString& path, const QByteArray& data, const QString& movedId,
                          const QString& savedOver)
{
    LeftOnDoc* left = LeftOn(doc, true);
    if (!left || path.isEmpty())
        return;
    FollowSave(*left, savedOver, gf_JobFileId(path), path);
    if (!movedId.isEmpty())
        left->moved = {DocFile(path), movedId, left->OriginHash(path)};
    const QByteArray hash = gf_ContentHash(data);
    RecordsKnowSaved(doc, path, hash);
    if (SavesOnOrigin(*left, path)) {
        NoteOnOrigin(*left, path, hash);
        left->Origin(path, hash);
        return;
    }
    NoteSaved(doc, *left, path, hash, QString());
}

void gf_LeftRunsPickSaved(CFennix* doc, const QString& path, const QByteArray& data, const QString& savedOver)
{
    LeftOnDoc* left = LeftOn(doc, false);
    if (!left || path.isEmpty())
        return;
    const bool origin = !left->OriginHash(path).isEmpty();
    // Or the file the document was opened from or saved to, renamed away since, or its other name
    // (a hard link a save split from it): the job's file still, whose runs elsewhere go on from
    // what this save wrote.
    const bool renamedOrigin =
        !origin && !savedOver.isEmpty()
        && std::any_of(left->origins.begin(), left->origins.end(), [&savedOver, &path](const auto& o) {
               const QString noted = gf_JobFileId(o.first, IdOf::FILE_OPENED);
               return gf_IsSameFile(noted, savedOver)
                      || (!noted.isEmpty()
                          && gf_OfOneFile(savedOver, noted, {QFileInfo(o.first).absolutePath(), QFileInfo(path).absolutePath()}));
           });
    if (!origin && !renamedOrigin)
        return;
    FollowSave(*left, savedOver, gf_JobFileId(path), path);
    if (origin)
        left->Origin(path, gf_ContentHash(data));
}

void gf_LeftRunsNoting(CFennix* doc, const QString& path, const QByteArray& data, const QString& savedOver,
                       bool partSave)
{
    // The records of the file learn the content while the file they know still stands: a death
    // after the put, before the note that the new file follows the old, leaves them knowing it.
    if (partSave && !path.isEmpty())
        RecordsKnowSaved(doc, path, gf_ContentHash(data));
    LeftOnDoc* left = LeftOn(doc, false);
    if (!left || path.isEmpty())
        return;
    // The file this save replaces holds what the document was opened from or saved as. Notes
    // written since that file was made, of runs that went on from its content elsewhere (another
    // program's, through a hard link its saves split), the next run's start would read from it:
    // they are read now, before the file holds a content they do not name.
    if (const QByteArray was = left->OriginHash(path); !was.isEmpty() && gf_NotedContentHash(path) == was)
        if (const QString ended = EndedNotes(doc, path, was, {}, false, BornNs(path)); !ended.isEmpty())
            left->untold += (left->untold.isEmpty() ? QString() : QStringLiteral("\n")) + ended;
    if (const QString went = gf_ValuesWentOnFromGoneFile(doc, path); !went.isEmpty())
        left->untold += (left->untold.isEmpty() ? QString() : QStringLiteral("\n")) + went;
    const QByteArray hash = gf_ContentHash(data);
    if (partSave && SavesOnOrigin(*left, path))
        NoteOnOrigin(*left, path, hash);
    else
        WriteSavedNotes(doc, *left, path, hash, savedOver, true);
}

void gf_LeftRunsSaving(CFennix* doc, const QString& path)
{
    LeftOnDoc* left = LeftOn(doc, true);
    if (!left || path.isEmpty())
        return;
    // Gone from its path, it was renamed (or deleted); one put over it by another's save is
    // the job's file as saved since.
    left->savingAway = gf_NotedFileLeftPath(path) ? DocFile(path) : QString();
    left->savingId = gf_JobFileId(path);
    left->savingElsewhere = left->OriginHash(path).isEmpty();
    if (left->origins.empty() && left->jobFile.isEmpty() && left->autosave.isEmpty() && !left->broughtBack
        && left->kept.empty())
        left->newOver = DocFile(path);
}

QString gf_SavedOnFile(const QString& docPath)
{
    const QString noted = gf_JobFileId(docPath, IdOf::OPENED_GONE);
    if (noted.isEmpty() || docPath.isEmpty())
        return QString();
    const QString folder = QFileInfo(docPath).absolutePath();
    // The files the one noted became, oldest first.
    QStringList chain{noted};
    const QStringList dirs = FollowsDirs({folder});
    for (int step = 0; step < 64; ++step) {
        const QString next = NextFollow(chain.back(), dirs);
        if (next.isEmpty() || chain.contains(next))
            break;
        chain << next;
    }
    QString found;
    qsizetype newest = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString at = dir.filePath(name);
        if (QFileInfo(at).isSymLink())
            continue;
        // How many saves after the one noted the file is: by the saves it followed, or by the
        // earlier programs' notes of what followed what.
        const QString id = gf_JobFileId(at);
        const qsizetype place = std::max(Ancestors(id, dirs).indexOf(noted), chain.indexOf(id));
        if (place > newest) {
            newest = place;
            found = at;
        } else if (place > 0 && place == newest) {
            return QString();   // two names for the newest: not told apart
        }
    }
    return found;
}

void gf_LeftRunsFollow(CFennix* doc, const QString& from, const QString& to)
{
    LeftOnDoc* left = LeftOn(doc, false);
    if (!left)
        return;
    const QString was = DocFile(from), now = DocFile(to);
    for (auto& origin : left->origins)
        if (origin.first == was)
            origin.first = now;
    for (std::vector<Kept>* list : {&left->kept, &left->refusedRecords})
        for (Kept& k : *list)
            if (!k.job.isEmpty() && DocFile(k.job) == was && !k.jobMoved)
                k.job = now;
}

namespace {

// The values run carried that on was told stay used: noted for the content hash the job's file
// at docPath holds now, as a save of a document that refused them notes them. What the later
// saves of the document note for their files (none: no such value).
std::optional<LeftOnDoc::Pending> KeepToldValues(LeftOnDoc& on, const CRunRecord::Left& run, const QByteArray& hash,
                                                 const QString& docPath)
{
    QStringList values;
    for (const QString& v : run.refused)
        if (on.refused.contains(v))
            values << v;
    if (values.isEmpty())
        return std::nullopt;
    const UsedNote note{usednotes::RandomKey(), run.began, run.docPath, QString(), values, QString(), true, true, {},
                        quint8(usednotes::Kind::Saved)};
    usednotes::WriteSaved(hash, note, QFileInfo(docPath).absolutePath());
    // Its own note, read again, is nothing new.
    on.told.insert(QStringLiteral("ended#") + QString::fromLatin1(note.key.toHex()));
    return LeftOnDoc::Pending{note, false, false};
}

} // namespace

void gf_LeftRunsSaved(CFennix* doc, const QString& docPath)
{
    LeftOnDoc* left = LeftOn(doc, true);
    if (!left || docPath.isEmpty())
        return;
    const QString savedOver = std::exchange(left->savingId, QString()), fileNow = gf_JobFileId(docPath);
    FollowSave(*left, savedOver, fileNow, docPath);
    // The job's file was renamed away before this save: the file it wrote is another, and the
    // records of that job stay for the file that moved.
    if (!left->savingAway.isEmpty() && left->savingAway == DocFile(docPath))
        for (Kept& k : left->kept)
            if (k.IsOfJob(docPath, fileNow))
                k.jobMoved = true;
    left->savingAway.clear();
    // The file as it is on disk now, not what was meant to be written.
    QByteArray data;
    if (!ReadPlainFile(docPath, qint64(1) << 30, data))
        return;
    const QByteArray hash = gf_ContentHash(data);
    if (std::exchange(left->savingElsewhere, false)) {
        QSet<QString> origins;
        for (const auto& [file, was] : left->origins)
            origins.insert(file);
        usednotes::WriteCarriedToName(docPath, hash, origins);
    }
    RecordsKnowSaved(doc, docPath, hash);
    NoteSaved(doc, *left, docPath, hash, savedOver);
    if (left->kept.empty())
        return;
    CEntGroup saved;
    if (ReadTlxEntities(data, &saved) != TLXF_OK)
        return;
    const TextPlaces readBack = IndexTexts(&saved);
    std::map<const CEntity*, std::vector<int>> now;
    for (const auto& [place, ent] : IndexTexts(doc))
        now.emplace(ent, place);
    for (auto k = left->kept.begin(); k != left->kept.end();) {
        // A copy or another file holds the job's values for itself: the job's own file still
        // holds what it held. The record learns the job went on there.
        if (!k->IsOfJob(docPath, fileNow)) {
            KnowWentOn(*k, hash);
            ++k;
            continue;
        }
        // A text no longer in the document marks nothing; the file holds none of its values.
        bool gone = false;
        bool holds = std::all_of(k->texts.begin(), k->texts.end(), [&](const CEntity* t) {
            const auto place = now.find(t);
            if (place == now.end())
                return gone = true;
            const auto read = readBack.find(place->second);
            return read != readBack.end() && SameRunningValues(read->second, t);
        });
        CRunRecord::Left run;
        const bool read = holds && CRunRecord::Read(k->path, run, false) && run.key == k->key;
        // Nor short of the values the run carried from records refused before it: the file
        // would mark them again, and only the record keeps them used.
        if (read && !run.refused.isEmpty()) {
            const QSet<QString> carried(run.refused.begin(), run.refused.end());
            holds = std::none_of(readBack.begin(), readBack.end(), [&carried](const auto& text) {
                const std::unique_ptr<CEntity> next(text.second->GetSelfCopy());
                return ComesTo(next.get(), carried);
            });
        }
        // The values of a text gone stay used in this content too: an older record of the job
        // taken back onto it would go on below them.
        if (read && holds && gone) {
            const std::vector<UsedRange> ranges = UsedRanges(run);
            usednotes::WriteSaved(hash,
                                  UsedNote{run.key, run.began, run.docPath, QString(), UsedValues(run, ranges),
                                           RangesText(ranges, run.refused), true, true, {}},
                                  QFileInfo(docPath).absolutePath());
        }
        // Of what it carried, the values the document was told stay used are the document's
        // again once it goes: the file is past them, but a text set back onto one is refused,
        // in this content and in what the document saves next, as before a run carried them.
        std::optional<LeftOnDoc::Pending> told;
        if (read && holds)
            told = KeepToldValues(*left, run, hash, docPath);
        // One whose notes cannot be written yet stays for the next save.
        if (holds && RemoveRecord(k->path, k->key, docPath)) {
            if (told)
                left->pending.push_back(std::move(*told));
            k = left->kept.erase(k);
        } else {
            ++k;
        }
    }
}

void gf_ForgetLeftRuns(const CFennix* doc)
{
    if (LeftOn(doc, false))
        doc->SetSession(nullptr);
}

bool gf_LeftRunRefuses(const CFennix* doc, const QString& value)
{
    const LeftOnDoc* left = LeftOn(doc, false);
    return left && left->refused.contains(value);
}

QString gf_RefusedValueNote(const CFennix* doc, const QString& value)
{
    if (!gf_LeftRunRefuses(doc, value))
        return QString();
    if (LeftOn(doc, false)->unfinished.contains(value))
        return gf_Str(QStringLiteral("MARKSTR_REFUSEDVALUE"),
                      QStringLiteral("A run that did not finish (the program or the board stopped) may have marked it, "
                                     "so no part marks it again: set the text past it, then save the job."));
    return gf_Str(QStringLiteral("MARKSTR_REFUSEDUSED"),
                  QStringLiteral("A run of this job used it already, and the job's file does not hold that yet, so no "
                                 "part marks it again: set the text past it, then save the job."));
}

QString gf_ValuesPassedOnFile(CFennix* doc, const QString& docPath, bool refuse, QStringList* values)
{
    QByteArray data;
    CEntGroup file;
    if (!doc || docPath.isEmpty() || !ReadPlainFile(docPath, MAX_COPY_BYTES, data) || data.size() > MAX_COPY_BYTES
        || ReadTlxEntities(data, &file) != TLXF_OK)
        return QString();
    TextFinder onFile{IndexTexts(&file), {}};
    QSet<QString> passed;
    QStringList ranges;
    // Each text of doc stepped on, as a run steps it, to where the file's stands: a text the
    // file has behind it, or in another series, never comes to it and names nothing.
    int steps = MAX_PAST_REFUSED;
    // Values doc refuses already were named when it began to: they are not named again.
    const LeftOnDoc* known = LeftOn(doc, false);
    // A text undo or redo brings back would mark them as well as one doc holds.
    for (const auto& [place, ent] : TextsWithHistory(doc)) {
        CEntity* filed = onFile.Find(place, gf_TextIdentity(ent));
        if (const auto there = onFile.places.find(place); !filed && !place.empty() && there != onFile.places.end())
            filed = there->second;
        const CVarText* own = gf_GetVarText(ent);
        if (!filed || filed->GetType() != ent->GetType() || !own || !own->TakesOwnValues())
            continue;
        if (auto* plain = dynamic_cast<CEntText*>(filed); plain && plain->m_bVarText)
            plain->UpdateValue();
        const QStringList target = gf_GetVarText(filed)->GetPartValues();
        const std::unique_ptr<CEntity> text(ent->GetSelfCopy());
        CVarText* vt = gf_GetVarText(text.get());
        auto* plain = dynamic_cast<CEntText*>(text.get());
        if (plain && plain->m_bVarText)
            plain->UpdateValue();
        // A list file's text goes by lines: a value its file repeats is no line it came to.
        if (const auto* list = dynamic_cast<const CEntText*>(filed);
            list && plain && plain->m_bVarText && plain->m_nVarKind == VARTEXT_LISTFILE
            && list->m_nVarKind == VARTEXT_LISTFILE) {
            QStringList lines = plain->ListValuesTo(list->m_nLineNo);
            if (lines.size() < 2)
                continue;
            lines.removeLast();
            const QSet<QString> values(lines.begin(), lines.end());
            if ((known && known->refused.contains(values)) || passed.contains(values))
                continue;
            passed.unite(values);
            // Round through the first line, the last used is the file's last.
            const int lastLine = list->m_nLineNo > 0 ? list->m_nLineNo - 1 : plain->m_nLineNo + int(lines.size()) - 1;
            ranges << ListLinesText(gf_TextLabel(ent), plain->m_nLineNo, lastLine,
                                    QFileInfo(plain->m_strFileName).fileName());
            continue;
        }
        QStringList first, last;
        QSet<QString> values;
        for (; steps > 0; --steps) {
            const QStringList now = vt->GetPartValues();
            if (now == target) {
                if (!first.isEmpty() && !(known && known->refused.contains(values)) && !passed.contains(values)) {
                    passed.unite(values);
                    const QString from = first.join(QLatin1Char(' ')), to = last.join(QLatin1Char(' '));
                    ranges << (from == to ? QStringLiteral("%1 \"%2\"").arg(gf_TextLabel(ent), from)
                                          : gf_Str(QStringLiteral("RUNVALUES_TEXTRANGE"), QStringLiteral("%1 \"%2\" to \"%3\""))
                                                .arg(gf_TextLabel(ent), from, to));
                }
                break;
            }
            // A text that does not step never comes to it.
            if (now == last)
                break;
            if (first.isEmpty())
                first = now;
            last = now;
            for (const QString& v : now)
                values.insert(v);
            StepOn(text.get());
        }
    }
    const QString text = ranges.join(QStringLiteral(", "));
    // Named to the operator, they stay used for the job, whatever becomes of doc: the file as
    // the other program left it, and a copy of it made since, refuse them where the job is
    // opened again from it (without a word: they were named here).
    if (!passed.isEmpty()) {
        QStringList named(passed.begin(), passed.end());
        named.sort();
        const QByteArray key =
            usednotes::WriteTold(gf_ContentHash(data), docPath, named, QFileInfo(docPath).absolutePath());
        if (LeftOnDoc* on = LeftOn(doc, refuse))
            on->told.insert(QStringLiteral("ended#") + QString::fromLatin1(key.toHex()));
    }
    if (refuse && !passed.isEmpty()) {
        LeftOnDoc* on = LeftOn(doc, true);
        on->refused.unite(passed);
        // Noted as a refused record's values are, under a key of their own, for the file a save
        // of doc writes.
        on->pending.push_back({UsedNote{usednotes::RandomKey(), 0, DocFile(docPath), QString(),
                                        QStringList(passed.begin(), passed.end()), text, false, true, {}},
                               false, false});
    }
    if (values)
        *values = QStringList(passed.begin(), passed.end());
    return text;
}
