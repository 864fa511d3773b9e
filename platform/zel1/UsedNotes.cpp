#include "platform/zel1/UsedNotes.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/RunRecordStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <fcntl.h>
#include <limits>
#include <unistd.h>

using namespace runstore;

namespace usednotes {

namespace {

QString DocFile(const QString& path)
{
    return gf_JobPath(path);
}

// A note read at path, with its kind.
Held Took(const QString& path, Note note, Reason reason)
{
    const Kind kind = KindOf(path, note);
    return {std::move(note), kind, reason};
}

bool CopyMadeBetween(const QSet<QString>& folders, const QString& self, const QByteArray& hash, qint64 began,
                     qint64 ended, const QString& jobId)
{
    return !hash.isEmpty() && !CopiesMadeBetween(folders, self, hash, began, ended, jobId).isEmpty();
}


// Whether the file at docPath (gf_JobFileId id, content hash) is the job's own file of a record that
// went, of a content it knew before the one that held its values then: put back since, or the
// file a save wrote the job's anew in place of (a hard link keeps it). It holds none of the
// values used after it.
bool EarlierOfJob(const Note& note, const QString& docPath, const QString& id, const QByteArray& hash)
{
    if (note.saved || note.held.isEmpty() || hash == note.held)
        return false;
    return gf_IsNotedJobFile(note.job, note.jobId, docPath, id);
}

// Whether a file of content hash (size bytes) other than self stands in folders that is the
// note's job's own file of a content from before the values were used (EarlierOfJob).
bool EarlierVersionStands(const QSet<QString>& folders, const QString& self, const QByteArray& hash, qint64 size,
                          const Note& note)
{
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        for (int n = 0; it.hasNext() && n < 10000; ++n) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral(".run")) || path.endsWith(QStringLiteral(".copy")) || DocFile(path) == self
                || QFileInfo(path).size() != size)
                continue;
            if (FileHash(path) == hash && EarlierOfJob(note, path, gf_JobFileId(path), hash))
                return true;
        }
    }
    return false;
}

// The notes of ended runs whose values the file at docPath (content hash) carries.
// ofJob: a record left knows that content as its job's: the file is that job, and a run that
// went on from it since (a copy given it back, saved elsewhere) used its note's values, though
// the file was made before they were used. since: only notes written after it (ns; -1: all).
std::vector<Held> NotesFor(const FileFacts& file, bool ofJob, qint64 since)
{
    const QString& docPath = file.path;
    const QByteArray& hash = file.hash;
    std::vector<Held> out;
    if (docPath.isEmpty() || hash.isEmpty())
        return out;
    QStringList paths;
    for (const QString& at : EndedDirs(QFileInfo(docPath).absolutePath())) {
        const QDir dir(at);
        for (const QString& name :
             dir.entryList({QString::fromLatin1(hash.toHex()) + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
            paths << dir.filePath(name);
    }
    if (paths.isEmpty())
        return out;
    const qint64 born = file.born;
    const QString& id = file.id;
    for (const QString& path : paths) {
        Note note;
        const qint64 ended = BornNs(path);
        if (ended <= since || !ReadNote(path, note))
            continue;
        const qint64 began = MsToNs(note.began);
        // Made before those values were used, or the job's own file: it carries none of them.
        // Made after they were saved in the job's file, it is a copy of one that carries them
        // only while such a one stands beside it or the job.
        if (born >= 0 && EarlierOfJob(note, docPath, id, hash)) {
            out.push_back(Took(path, std::move(note), Reason::CopyUnsaved));
            continue;
        }
        // Written since those values were used, with the bytes of an earlier content of the job
        // that stands as such (a hard link a save split from the job keeps it): a copy of that
        // one, whatever copy of the same bytes stood before.
        QSet<QString> folders{QFileInfo(docPath).absolutePath()};
        if (!note.job.isEmpty())
            folders.insert(QFileInfo(note.job).absolutePath());
        if (born >= 0 && !note.held.isEmpty() && note.held != hash
            && file.modifiedMs >= note.began
            && EarlierVersionStands(folders, DocFile(docPath), hash, file.size, note)) {
            out.push_back(Took(path, std::move(note), Reason::CopyUnsaved));
            continue;
        }
        // The content that held the values as the record went is past them, whatever file has it.
        if (born < 0 || gf_IsSameFile(note.jobId, id) || (!ofJob && born < began) || note.held == hash)
            continue;
        if (born > ended && !note.open) {
            if (!CopyMadeBetween(folders, DocFile(docPath), hash, began, ended, note.jobId))
                continue;
        }
        out.push_back(Took(path, std::move(note), Reason::CopyUnsaved));
    }
    return out;
}

// The ended notes of the jobs of folder (beside them and in the state folder), one a record (a
// record's notes, one a content, name one job), written after since (ns; -1: all), but those a
// saved document left.
std::vector<Held> RecordNotes(const QString& folder, qint64 since)
{
    std::vector<Held> out;
    QSet<QString> read;
    for (const QString& at : EndedDirs(folder)) {
        const QDir dir(at);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            Note note;
            const QString path = dir.filePath(name);
            const QString record = name.section(QLatin1Char('.'), 1);
            if (read.contains(record) || (since >= 0 && BornNs(path) <= since) || !ReadNote(path, note) || note.saved)
                continue;
            read.insert(record);
            out.push_back(Took(path, std::move(note), Reason::CopyUnsaved));
        }
    }
    return out;
}

// Of notes (RecordNotes), those of ended runs on another name of the file at docPath (content
// hash) that a save split from it: a hard link that a save through either name wrote anew. The
// file is then an earlier content of that run's job, or a branch beside it, of a content no note
// names: it holds none of the values. A file saves made of the note's job's own file is found by
// content, and one put at the job's path by no save by NotesOfFilePutAtJob.
std::vector<Held> NotesOfSplitFile(const FileFacts& file, QSet<QByteArray>& keys, const std::vector<Held>& notes)
{
    std::vector<Held> out;
    const QString& docPath = file.path;
    const QByteArray& hash = file.hash;
    const QString& id = file.id;
    if (id.isEmpty() || hash.isEmpty())
        return out;
    const QString folder = QFileInfo(docPath).absolutePath();
    QHash<QString, bool> split;   // by the note's job's file, path and identity
    QHash<QString, QStringList> dirsOf;   // the notes of saves for a job's folder
    for (const Held& h : notes) {
        const Note& note = h.note;
        if (keys.contains(note.key) || note.jobId.isEmpty() || gf_IsSameFile(note.jobId, id) || note.held.isEmpty()
            || note.held == hash)
            continue;
        const QString job = note.job + QLatin1Char('\n') + note.jobId;
        auto known = split.find(job);
        if (known == split.end()) {
            const QString jobFolder = QFileInfo(note.job).absolutePath();
            auto dirs = dirsOf.find(jobFolder);
            if (dirs == dirsOf.end())
                dirs = dirsOf.insert(jobFolder, FollowsDirs({folder, jobFolder}));
            known = split.insert(job, !FollowsIn(id, note.jobId, *dirs) && OfOneFileIn(note.jobId, id, *dirs));
        }
        if (!*known)
            continue;
        keys.insert(note.key);
        out.push_back({note, h.kind, Reason::SplitLink});
    }
    return out;
}

// Of notes (RecordNotes), those of ended runs whose job's own file, by its path, is the file at
// docPath (content hash), put there since those runs began by no save of the job (a version of
// it put back, or other bytes put over it) with a content none of their notes names: a content
// the job's file had before a save those runs never saw, or another file's. Whether it holds
// their values is read from its texts (a save that left no note that it follows the job is a
// later version).
std::vector<Held> NotesOfFilePutAtJob(const FileFacts& file, const QSet<QByteArray>& keys,
                                      const std::vector<Held>& notes)
{
    std::vector<Held> out;
    const QString& docPath = file.path;
    const QByteArray& hash = file.hash;
    const QString& id = file.id;
    const qint64 born = file.born;
    if (id.isEmpty() || hash.isEmpty() || born < 0)
        return out;
    const QString self = DocFile(docPath);
    const QStringList dirs = FollowsDirs({QFileInfo(docPath).absolutePath()});
    for (const Held& h : notes) {
        const Note& note = h.note;
        if (keys.contains(note.key) || note.jobId.isEmpty() || gf_IsSameFile(note.jobId, id) || note.held.isEmpty()
            || note.held == hash || DocFile(note.job) != self || born < MsToNs(note.began))
            continue;
        // A save of the job since wrote it there: a later version, which its notes settled on.
        if (FollowsIn(id, note.jobId, dirs))
            continue;
        out.push_back({note, h.kind, Reason::PutAtJob});
    }
    return out;
}

// The notes of the records of that job that went after the autosave, of runs it does not hold.
std::vector<Held> NotesAfterAutosave(const Autosaved& a)
{
    std::vector<Held> out;
    QSet<QByteArray> seen;
    for (const QString& at : EndedDirs(QFileInfo(a.job).absolutePath())) {
        const QDir dir(at);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            const QString path = dir.filePath(name);
            Note note;
            if (BornNs(path) <= a.made || !ReadNote(path, note) || seen.contains(note.key) || a.held.contains(note.key))
                continue;
            if (!OfAutosavedJob(a, note.job, note.jobId))
                continue;
            seen.insert(note.key);
            out.push_back(Took(path, std::move(note), Reason::AfterAutosave));
        }
    }
    return out;
}

// Why a note of the file's own content holds its values there.
Reason ContentReason(const Note& note, const FileFacts& file, bool ofJob)
{
    if (EarlierOfJob(note, file.path, file.id, file.hash))
        return Reason::EarlierVersion;
    if (ofJob && !note.saved)
        return Reason::WentOnElsewhere;
    return note.saved ? Reason::SavedUsed : Reason::CopyUnsaved;
}

} // namespace

Kind KindOf(const QString& notePath, const Note& note)
{
    if (note.kind >= quint8(Kind::Ended) && note.kind <= quint8(Kind::Autosaved))
        return Kind(note.kind);
    // An earlier program's note, or one of a kind this program does not know: as its flags and
    // name tell.
    const QString name = QFileInfo(notePath).fileName();
    if (!note.job.isEmpty()
        && name.section(QLatin1Char('.'), 0, 0) == QString::fromLatin1(CarriedToNameHash(DocFile(note.job)).toHex()))
        return Kind::CarriedToName;
    return note.saved ? Kind::Saved : Kind::Ended;
}

QByteArray RandomKey()
{
    const quint64 key = QRandomGenerator::system()->generate64();
    static_assert(sizeof key == RUN_KEY_BYTES);
    return QByteArray(reinterpret_cast<const char*>(&key), sizeof key);
}

QByteArray KeyOf(const QByteArray& a, const QByteArray& b)
{
    return QCryptographicHash::hash(a + b, QCryptographicHash::Sha1).left(RUN_KEY_BYTES);
}

QByteArray CarriedToNameHash(const QString& job)
{
    return gf_ContentHash(QByteArrayLiteral("carried to\n") + job.toUtf8());
}

bool WriteEnded(const std::vector<QByteArray>& hashes, const std::vector<bool>& open, Note note,
                const QString& beside)
{
    note.kind = quint8(Kind::Ended);
    note.saved = false;
    return WriteNotes(hashes, open, note, beside);
}

bool WriteSaved(const QByteArray& hash, Note note, const QString& beside)
{
    note.kind = quint8(Kind::Saved);
    note.saved = note.open = true;
    return WriteNotes({hash}, {true}, note, beside);
}

QByteArray WriteTold(const QByteArray& hash, const QString& job, const QStringList& values, const QString& beside)
{
    // Told without a word where read again (no ranges): the operator was told as they were named.
    Note note{KeyOf(hash, values.join(QLatin1Char('\n')).toUtf8()), 0, DocFile(job), QString(), values, QString(),
              true, true, {}, quint8(Kind::Told)};
    WriteNotes({hash}, {true}, note, beside);
    return note.key;
}

// A document saved under a new name (path, now of content hash) carries what the runs on the
// files it came from used: one note of all their values is written as that name's, so that a
// file put there since by no save of it refuses those values where its texts come to them, as an
// earlier version put back at a run's own path does (NotesOfFilePutAtJob). It is filed under a
// name no content has: no copy of any file is found by it.
bool WriteCarriedToName(const QString& path, const QByteArray& hash, const QSet<QString>& from)
{
    const QString self = DocFile(path), id = gf_JobFileId(path);
    QSet<QString> origins, folders;
    for (const QString& file : from)
        if (file != self) {
            origins.insert(file);
            folders.insert(QFileInfo(file).absolutePath());
        }
    if (id.isEmpty() || hash.isEmpty() || origins.isEmpty())
        return true;
    Note carried{KeyOf(hash, self.toUtf8()), 0, self, id, {}, QString(), false, false, hash, quint8(Kind::CarriedToName)};
    QSet<QByteArray> seen;
    QSet<QString> values;
    QStringList ranges;
    for (const QString& folder : folders)
        for (const auto& [note, kind, reason] : RecordNotes(folder, -1)) {
            if (!origins.contains(DocFile(note.job)) || seen.contains(note.key))
                continue;
            seen.insert(note.key);
            for (const QString& v : note.values)
                values.insert(v);
            if (!note.ranges.isEmpty() && !ranges.contains(note.ranges))
                ranges << note.ranges;
            if (note.began > 0 && (carried.began == 0 || note.began < carried.began))
                carried.began = note.began;
        }
    if (values.isEmpty())
        return true;
    carried.values = QStringList(values.begin(), values.end());
    carried.values.sort();
    carried.ranges = ranges.join(QStringLiteral(", "));
    return WriteNotes({CarriedToNameHash(self)}, {false}, carried, QFileInfo(path).absolutePath());
}


bool WriteOnOrigin(const QByteArray& hash, Note note, const QString& path)
{
    // A note of that content and run may stand already: the one its record left for a copy made
    // while it ran, which a file written now does not take. This one, which any file of the
    // content takes, stands beside it under a key of its own.
    const QString folder = QFileInfo(path).absolutePath();
    const QString name = QString::fromLatin1(hash.toHex() + '.' + note.key.toHex());
    const QStringList dirs = EndedDirs(folder);
    if (std::any_of(dirs.begin(), dirs.end(), [&name](const QString& at) { return QDir(at).exists(name); }))
        note.key = KeyOf(note.key, hash);
    note.kind = quint8(Kind::OnOrigin);
    return WriteNotes({hash}, {note.open}, note, folder);
}

bool WriteAutosaved(const QByteArray& hash, const QString& job, const QStringList& values, const QString& ranges,
                    const QString& beside)
{
    const Note note{KeyOf(hash, DocFile(job).toUtf8()), 0, DocFile(job), QString(), values, ranges, true, true, {},
                    quint8(Kind::Autosaved)};
    return WriteNotes({hash}, {true}, note, beside);
}

FileFacts FileFacts::Of(const QString& path, const QByteArray& hash)
{
    FileFacts facts{path, hash, gf_JobFileId(path), -1, 0, 0};
    if (path.isEmpty())
        return facts;
    const QFileInfo info(path);
    facts.born = BornNs(path);
    facts.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    facts.size = info.size();
    return facts;
}

std::vector<Held> HeldByContent(const FileFacts& file, const Asking& asking)
{
    std::vector<Held> notes = NotesFor(file, asking.ofJob, asking.since);
    for (Held& h : notes)
        h.reason = ContentReason(h.note, file, asking.ofJob);
    return notes;
}

std::vector<Held> HeldOn(const FileFacts& file, const Asking& asking)
{
    std::vector<Held> notes = HeldByContent(file, asking);
    QSet<QByteArray> keys;
    for (const Held& h : notes)
        keys.insert(h.note.key);
    const std::vector<Held> recordNotes =
        file.path.isEmpty() ? std::vector<Held>() : RecordNotes(QFileInfo(file.path).absolutePath(), asking.since);
    for (Held& h : NotesOfFilePutAtJob(file, keys, recordNotes))
        if (!asking.comesTo || asking.comesTo(h.note.values)) {
            keys.insert(h.note.key);
            notes.push_back(std::move(h));
        }
    for (Held& h : NotesOfSplitFile(file, keys, recordNotes))
        notes.push_back(std::move(h));
    if (Autosaved autosaved; ReadAutosaved(file.hash, autosaved))
        for (Held& h : NotesAfterAutosave(autosaved))
            notes.push_back(std::move(h));
    return notes;
}

std::vector<Held> HeldOfRecords(const FileFacts& file, const QSet<QByteArray>& keys, qint64 since)
{
    std::vector<Held> out;
    if (file.path.isEmpty() || file.hash.isEmpty())
        return out;
    for (const QString& at : EndedDirs(QFileInfo(file.path).absolutePath()))
        for (const QByteArray& key : keys) {
            const QString path = QDir(at).filePath(QString::fromLatin1(file.hash.toHex() + '.' + key.toHex()));
            Note note;
            if ((since >= 0 && BornNs(path) <= since) || !ReadNote(path, note) || note.key != key
                || std::any_of(out.begin(), out.end(), [&key](const Held& h) { return h.note.key == key; }))
                continue;
            out.push_back(Took(path, std::move(note), Reason::HeldRecord));
        }
    return out;
}

std::vector<Held> HeldOfGoneFile(const QString& path, const QString& noted)
{
    std::vector<Held> out;
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& notes : EndedDirs(folder)) {
        const QDir dir(notes);
        // Its saves wrote other files since, whose contents the notes name: they are known by the
        // job's path, or, where a run went on from the file under the name it was renamed to, by
        // what that run's saves made of it.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            Note note;
            if (!ReadNote(dir.filePath(name), note))
                continue;
            if (DocFile(note.job) != DocFile(path)
                && (noted.isEmpty() || note.jobId.isEmpty()
                    || !gf_SavesFollow(note.jobId, noted, {folder, QFileInfo(note.job).absolutePath()})))
                continue;
            out.push_back(Took(dir.filePath(name), std::move(note), Reason::GoneJob));
        }
    }
    return out;
}

QString ReasonText(Reason reason, const QString& job)
{
    const QString at = QDir::toNativeSeparators(job);
    switch (reason) {
    case Reason::AfterAutosave:
        return gf_Str(QStringLiteral("MARKSTR_AUTOSAVEOLDER"),
                      QStringLiteral("This file is an autosave of %1 made before runs that used values it does not "
                                     "hold: they stay used and no part marks them."))
            .arg(at);
    case Reason::SplitLink:
        return gf_Str(QStringLiteral("MARKSTR_SPLITLINK"),
                      QStringLiteral("This file and %1 were one file, names of one job, until a save wrote one of "
                                     "them anew: runs through %1 since used values this file does not hold. They "
                                     "stay used and no part marks them."))
            .arg(at);
    case Reason::PutAtJob:
        // Of a content none of the job's notes names: no version of the job that they know.
        return gf_Str(QStringLiteral("MARKSTR_PUTATJOB"),
                      QStringLiteral("This file was put at %1 by no save of that job, after its runs used values "
                                     "this file does not hold: they stay used and no part marks them."))
            .arg(at);
    case Reason::EarlierVersion:
        return gf_Str(QStringLiteral("MARKSTR_EARLIERVERSION"),
                      QStringLiteral("This file holds an earlier version of %1, from before runs that used values "
                                     "it does not hold: they stay used and no part marks them."))
            .arg(at);
    case Reason::WentOnElsewhere:
        return gf_Str(QStringLiteral("MARKSTR_WENTONELSEWHERE"),
                      QStringLiteral("This job went on from here as %1, whose runs used values this file does not "
                                     "hold: they stay used and no part marks them."))
            .arg(at);
    case Reason::SavedUsed:
        return gf_Str(QStringLiteral("MARKSTR_SAVEDUSED"),
                      QStringLiteral("This file was saved from a document that held values runs of %1 used: they "
                                     "stay used and no part marks them."))
            .arg(at);
    case Reason::CopyUnsaved:
        return gf_Str(QStringLiteral("MARKSTR_COPYUNSAVED"),
                      QStringLiteral("This file is a copy of %1 made while values its runs used were not saved in "
                                     "it: they stay used and no part marks them."))
            .arg(at);
    case Reason::GoneJob:
        return gf_Str(QStringLiteral("MARKSTR_GONEJOBUSED"),
                      QStringLiteral("%1 is no longer where this program opened or saved it, and a run went on from "
                                     "it since, using values this document stands at: they stay used and no part "
                                     "marks them."))
            .arg(at);
    case Reason::HeldRecord:
        break;
    }
    return QString();
}

QString UsedValuesText(const QString& ranges)
{
    return ranges.isEmpty() ? QString()
                            : gf_Str(QStringLiteral("MARKSTR_USEDVALUES"), QStringLiteral("Not marked again: %1.")).arg(ranges);
}

QByteArray FileHash(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    const int fd = OpenPlainFile(path, O_RDONLY);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return QByteArray();
    }
    return gf_ContentHash(f);
}

constexpr qint64 NS_PER_MS = 1000000;

// A time read from a record or a note (ms) in ns, held to what a qint64 takes: a forged or
// damaged time is far past or far ahead, never another time.
qint64 MsToNs(qint64 ms)
{
    qint64 ns = 0;
    if (__builtin_mul_overflow(ms, NS_PER_MS, &ns))
        return ms < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return ns;
}

// Whether a file of content hash in folders, other than the file at self, made between began
// and ended and not the job's own file (jobId), stands there.
// (began and ended in ns since the epoch.)
// hash empty: the contents of every such file (one look at the folders for many contents).
QSet<QByteArray> CopiesMadeBetween(const QSet<QString>& folders, const QString& self, const QByteArray& hash,
                                   qint64 began, qint64 ended, const QString& jobId)
{
    QSet<QByteArray> found;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        for (int n = 0; it.hasNext() && n < 10000; ++n) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral(".run")) || path.endsWith(QStringLiteral(".copy")) || DocFile(path) == self)
                continue;
            const qint64 born = BornNs(path);
            if (born < began || born > ended || gf_IsFileKnownAs(path, jobId))
                continue;
            const QByteArray content = FileHash(path);
            if (hash.isEmpty())
                found.insert(content);
            else if (content == hash)
                return {content};
        }
    }
    return found;
}

// An autosave is its job as it stood when it was written: what the job's runs used after that,
// in any program, stays used where a file of its content is opened (runstore::Autosaved).

// Whether a run on job (whole; jobId: that file as the kernel knew it) is of the autosave's job.
bool OfAutosavedJob(const Autosaved& a, const QString& job, const QString& jobId)
{
    if (DocFile(job) == a.job)
        return true;
    if (jobId.isEmpty() || a.jobId.isEmpty())
        return false;
    // A file a save wrote from the job's, or a name a save split from it (a hard link's), is the
    // job's: the two lines of saves share a file.
    return OfOneFile(a.jobId, jobId, {QFileInfo(a.job).absolutePath(), QFileInfo(job).absolutePath()});
}


} // namespace usednotes
