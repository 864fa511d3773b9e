#pragma once

// The run records' stores in the state folder, and the plain-file calls the records and the
// stores write with. Every byte, every rename and every removal of a store goes through the
// records' disk (CRunRecord::Disk), as the record's own do: a test's full disk, or a program
// killed inside a write, reaches them alike. Formats and bounds:
//   ended notes  "ended/<content hex>.<run key hex>" in the state folder, and the same in
//                ".tlxused/" beside the file of that content (for programs of other users):
//                RunRecordBytes.h's ended note. A content's first note stays (opened, where a
//                later one says a copy of the content carries them). A folder keeps
//                the notes of its newest MAX_ENDED_NOTES records, MAX_ENDED_FILES files at most,
//                and of a record its newest MAX_ENDED_NOTES: one record never pushes out the others.
//                A name of another form is no note: it is neither read nor removed.
//   follows      "parents/<SHA-1 hex of a file's identity>" holding the identity of the file a
//                save wrote it in the place of (UTF-8), in the state folder and in
//                ".tlxused/parents/" beside the file; MAX_FOLLOWS newest files a folder. Earlier
//                programs' "follows/<SHA-1 hex>" (the other way round) are still read.
//   retired      "retired-keys/<run key hex>" holding the key: a record done with that could not
//                be removed; MAX_RETIRED newest. Earlier programs' list "retired" (RUN_KEY_BYTES
//                a key, at most MAX_RETIRED_BYTES * 2) is still read.
//   pointers     "<SHA-1 hex of a record's path>.where": the path (UTF-8) of a record that
//                stands beside its document.
//   autosaved    "autosaved/<content hex>": an autosave's content as its job stood, the line
//                AUTOSAVED_FORM, then four lines (UTF-8): the job's file (percent-encoded), that
//                file as the kernel knew it (gf_JobFileId), when it was made (ns since the epoch), the
//                keys (hex, comma-separated) of the records the document held then.
//                MAX_AUTOSAVED newest. Earlier programs' notes lack the first line and hold the
//                job's file as it is; they are still read.

#include "platform/zel1/RunRecordBytes.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace runstore {

// The one bound of the record, which its writer keeps and its reader takes: a record is read
// whole, and one larger than this is not ours. Within it every length and count is bounded by
// what is left of the file. A note is read within it too.
constexpr qint64 MAX_RECORD_BYTES = qint64(256) << 20;
// The notes of records that went kept at most in a folder, by record: the oldest records' go
// first; and the notes a folder holds at most, whatever their records.
constexpr int MAX_ENDED_NOTES = 4096;
constexpr qsizetype MAX_ENDED_FILES = 65536;
constexpr int MAX_FOLLOWS = 4096;
// A note of follows holds one identity: one longer is not ours.
constexpr qint64 MAX_FOLLOW_BYTES = 1024;
// Folders that take a file at every part save are pruned at one write in this many, and at a
// program's first, so that programs that write few each still keep them bounded.
constexpr int PRUNE_EVERY = 64;
// A run's key, which names its record and its notes.
constexpr int RUN_KEY_BYTES = 8;
constexpr qsizetype MAX_RETIRED = 65536;
constexpr qint64 MAX_RETIRED_BYTES = qint64(RUN_KEY_BYTES) * MAX_RETIRED;

// The plain-file calls.
int OpenPlainFile(const QString& path, int flags);
bool ReadPlainFile(const QString& path, qint64 bound, QByteArray& data);
bool AppendWhole(int fd, const QByteArray& data, qint64 oldSize);
bool WriteNewFile(const QString& path, const QByteArray& data);
// Whether a folder pruned at some writes is pruned at this one (written: the folder's count).
bool PruneNow(int& written);
// When the kernel made the file at path, and the clock file times are taken from (ns).
qint64 BornNs(const QString& path);
qint64 FileClockNs();

// The state folder: the one set (CRunRecord::SetStateFolder), else the user's.
QString& StateFolder();
QString DefaultStateDir();
QString StateDir();

// Ended notes.
QString EndedDir();
QString SharedEndedDir(const QString& folder);
QStringList EndedDirs(const QString& beside);
void KeepNewestRecordsNotes(const QString& folder);
bool WriteNotes(const std::vector<QByteArray>& hashes, const std::vector<bool>& open, const runbytes::EndedNote& base,
                const QString& beside);
void WriteNote(const QByteArray& hash, const runbytes::EndedNote& note, const QString& beside);
bool ReadNote(const QString& path, runbytes::EndedNote& note);
// Whether name is that of an ended note ("<content hex>.<run key hex>"), and of content hash
// where one is given.
bool IsNoteName(const QString& name, const QByteArray& hash = QByteArray());

// Follows.
QString FollowsDir();
QString FollowName(const QString& id);
QStringList FollowsDirs(const QStringList& folders);
void NoteFollows(const QString& was, const QString& now, const QString& folder);
QString NextFollow(const QString& was, const QStringList& dirs);
bool Follows(const QString& id, QString was, const QStringList& folders = {});
// Follows and OfOneFile over the folders of notes FollowsDirs gave: for many files of one folder.
bool FollowsIn(const QString& id, const QString& was, const QStringList& dirs);
// The identity of the file that a save wrote the one known as id in the place of (empty: none
// noted in dirs), and the line of them back from id (id first).
QString Parent(const QString& id, const QStringList& dirs);
QStringList Ancestors(QString id, const QStringList& dirs);
// Whether the files known as a and b are one file as saves made it: one followed the other, or
// both followed one file (saves through two names of a hard link).
bool OfOneFile(const QString& a, const QString& b, const QStringList& folders);
bool OfOneFileIn(const QString& a, const QString& b, const QStringList& dirs);

// Retired keys.
QString RetiredDir();
QSet<QByteArray> RetiredKeys();
void Retire(const QByteArray& key);

// Pointers; one longer than a path can be is not ours.
constexpr qint64 MAX_POINTER_BYTES = 4096;
QString PointerFor(const QString& recordPath);

// Autosaves: what the job's runs use after one was written, in any program, stays used where a
// file of its content is opened.
struct Autosaved
{
    QString job, jobId;
    qint64 made = -1;
    QSet<QByteArray> held;   // the keys of the records the document held, whose values it holds
};
constexpr qsizetype MAX_AUTOSAVED = 256;
// No path is this line: a job's file is absolute.
inline const QByteArray AUTOSAVED_FORM = QByteArrayLiteral("form 2");
QString AutosavedDir();
bool ReadAutosaved(const QByteArray& hash, Autosaved& out);
bool WriteAutosaved(const QByteArray& hash, const Autosaved& note);

} // namespace runstore
