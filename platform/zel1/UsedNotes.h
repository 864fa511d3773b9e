#pragma once

// The notes a record's values leave behind it, in one place: what kinds there are, who writes
// each, how their keys are made, and which of them hold which values on a file, and why.
//
// A note is an ended note (RunRecordBytes.h) named "<content hex>.<key hex>" in the ended folders
// (runstore::EndedDirs: the state folder's, and ".tlxused" beside the file). It holds values for
// any file of that content, within the rules of its kind. Each note stores its kind; one written
// by an earlier program stores none and is read as the kind its flags and name imply (KindOf).
//
// Whatever the kind, the flags keep the meaning earlier programs read them by: saved (noted by a
// document's save, not by a record that went; a record's own notes pass them over) and open (a
// copy of the same bytes made after the note carries them too).

#include "platform/zel1/RunRecordBytes.h"
#include "platform/zel1/RunRecordStore.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace usednotes {

using Note = runbytes::EndedNote;

// Stored in notes: the numbers stay.
enum class Kind : quint8 {
    // A record went: its runs' values, one note per content of the job's file it knew (WriteEnded).
    Ended = 1,
    // A document that refused values, or held values a record carried, saved a file (WriteSaved).
    Saved = 2,
    // Values another program's runs used past the document, named to the operator (WriteTold).
    Told = 3,
    // A save under a new name carries what runs on the files it came from used (WriteCarriedToName).
    CarriedToName = 4,
    // A note of the content the document came from, taken on by what it saves now (WriteOnOrigin).
    OnOrigin = 5,
    // What another program used past the document, for its autosave (WriteAutosaved).
    Autosaved = 6,
};

// The kind of the note read at notePath: the one it stores, else the one an earlier program's
// flags and name imply (a name of "carried to" content: carried to a name; saved: saved; else
// ended).
Kind KindOf(const QString& notePath, const Note& note);

// Note keys, made here only. A record's notes take its run's key (made here too); a note of no
// run takes a key of its own.
QByteArray RandomKey();
// A key that names one thing, the same however often it is noted: made of its parts.
QByteArray KeyOf(const QByteArray& a, const QByteArray& b);
// The content hash a note carried to the name job is filed under: no file has it.
QByteArray CarriedToNameHash(const QString& job);

// The writers, one a kind; each sets its kind and the flags it implies. beside: the folder of the
// file whose content is noted (its notes are shared there). Whether the note stands in the state
// folder (or there was nothing to note).
bool WriteEnded(const std::vector<QByteArray>& hashes, const std::vector<bool>& open, Note note,
                const QString& beside);
bool WriteSaved(const QByteArray& hash, Note note, const QString& beside);
// values named to the operator as used on the job at job's file (of content hash); the note's key.
QByteArray WriteTold(const QByteArray& hash, const QString& job, const QStringList& values, const QString& beside);
// The file at path (content hash) saved under a new name by a document that came from origins
// (whole paths): every value the notes of those files' runs name.
bool WriteCarriedToName(const QString& path, const QByteArray& hash, const QSet<QString>& origins);
// note, read for the content a document came from, for what it saves now (hash) at path.
bool WriteOnOrigin(const QByteArray& hash, Note note, const QString& path);
bool WriteAutosaved(const QByteArray& hash, const QString& job, const QStringList& values, const QString& ranges,
                    const QString& beside);

// What the readers know of a file: its path (whole), content, the kernel's identity of it, when
// it was made (ns; -1: not known), last written (ms) and its size.
struct FileFacts
{
    QString path;
    QByteArray hash;
    QString id;
    qint64 born = -1;
    qint64 modifiedMs = 0;
    qint64 size = 0;

    static FileFacts Of(const QString& path, const QByteArray& hash);
};

// Why a note holds its values on a file: what the operator is told (ReasonText).
enum class Reason {
    CopyUnsaved,       // a copy of the job made while the values were not saved in it
    EarlierVersion,    // the job's own file of a content from before the values were used
    WentOnElsewhere,   // the job went on from here under another name (a record knows this content)
    SavedUsed,         // saved from a document that held the values
    PutAtJob,          // put at the job's path by no save of it, of a content no note names
    SplitLink,         // a hard link a save through the other name split from the job
    AfterAutosave,     // an autosave made before runs of its job used them
    HeldRecord,        // a record the document takes in or keeps left them refused there
    GoneJob,           // the document's file is gone, and a run went on from it
};

struct Held
{
    Note note;
    Kind kind = Kind::Ended;
    Reason reason = Reason::CopyUnsaved;
};

struct Asking
{
    // A record left knows the file's content as its job's: the file is that job, and a run that
    // went on from it since used its notes' values, though the file was made before.
    bool ofJob = false;
    // Only the notes written after this (ns; -1: all).
    qint64 since = -1;
    // Whether the document's texts, stepped on, come to one of values: a file put at the job's
    // path holds a note's values only then (empty: always).
    std::function<bool(const QStringList& values)> comesTo;
};

// Every note that holds values on the file, with why, as read (a note stands in the state folder
// and beside the file: each is read where it stands): first those of its content,
// then of a file put at the job's path, of a split link, of an autosave's later runs.
std::vector<Held> HeldOn(const FileFacts& file, const Asking& asking);
// Of those, only the notes of the file's content.
std::vector<Held> HeldByContent(const FileFacts& file, const Asking& asking);
// The notes of the runs keys name, for the file's content: a record a document takes in or keeps,
// refused by a document before, noted its values for it.
std::vector<Held> HeldOfRecords(const FileFacts& file, const QSet<QByteArray>& keys, qint64 since);
// The notes of runs on the job whose file stood at path (noted: the file this program last opened
// or saved there), gone from there: by its path, or by what saves made of that file.
std::vector<Held> HeldOfGoneFile(const QString& path, const QString& noted);

// What the operator is told of a note held so, on the job at job (empty: nothing to tell).
QString ReasonText(Reason reason, const QString& job);

// The content hash of a plain file (empty: none, or it cannot be read).
QByteArray FileHash(const QString& path);
// What the operator reads of the values a note names (empty: none to read).
QString UsedValuesText(const QString& ranges);
// Whether a run on job (whole; jobId: that file as the kernel knew it) is of the autosave a's job.
bool OfAutosavedJob(const runstore::Autosaved& a, const QString& job, const QString& jobId);

// A time read from a record or a note (ms) in ns, held to what a qint64 takes.
qint64 MsToNs(qint64 ms);
// Whether a file of content hash in folders, other than self, made between began and ended (ns)
// and not the job's own file (jobId), stands there; hash empty: the contents of every such file.
QSet<QByteArray> CopiesMadeBetween(const QSet<QString>& folders, const QString& self, const QByteArray& hash,
                                   qint64 began, qint64 ended, const QString& jobId);

} // namespace usednotes
