#pragma once

// Which file is a job's, answered once. A job's file is named by one path form (gf_JobPath) and
// known by the kernel's identity of it (gf_JobFileId: device, inode and when it was made),
// which a rename or a move within its file system keeps and a copy does not. Each answer below
// says what it answers; where two callers need different answers, each has its own, and says
// why. None of them reads a file's content: a record that knows the content of a file is the
// record's own answer (CRunRecord::Left::Knows).

#include "platform/zel1/RunRecord.h"

#include <QString>
#include <QStringList>

// The path form the records, their notes and the locks name a job's file by: whole, links
// resolved; a path that leads to no file, absolute and cleaned ("a/./b/../job.tlx" is "a/job.tlx").
QString gf_JobPath(const QString& path);
// As gf_JobPath, but a path that leads to no file stays absolute as spelt, not cleaned: the
// lock's note of a job is named so, and every program looking for it must name it alike.
QString gf_JobPathUncleaned(const QString& path);
// A path as the operator spelt it, made absolute, no link resolved: what this program noted of
// a file (gf_NoteFileContent) is keyed so, and a place told once is told once as spelt.
QString gf_PathAsSpelt(const QString& path);
// Where the record of a run on the job at docPath stands beside it.
QString gf_RecordBesidePath(const QString& docPath);

// A file's identity, answered here only: the kernel's device and inode, and when the file was
// made (its birth time, or the inode's generation where the file system keeps no birth times),
// which a rename or a move within its file system keeps and a copy does not. Which file of a
// path is asked:
enum class IdOf {
    FILE_THERE,       // the file at the path now (empty: none there)
    FILE_OPENED,      // the file this program last opened or saved at the path (empty: never)
    THERE_OR_OPENED,  // the one there now, else the one opened there
    OPENED_GONE       // the one opened there, where nothing stands at the path now (renamed away)
};
QString gf_JobFileId(const QString& path, IdOf of = IdOf::FILE_THERE);
// Whether the identities a and b are one file (an empty one is no file's).
bool gf_IsSameFile(const QString& a, const QString& b);
// Whether the file at path is the one known as id.
bool gf_IsFileKnownAs(const QString& path, const QString& id);
// The plain file in folder known as id, links not followed (empty: none).
QString gf_FileInFolderKnownAs(const QString& folder, const QString& id);
// The file this program last opened or saved at path is gone from there (renamed, moved or
// removed), and nothing stands there now.
bool gf_NotedFileLeftPath(const QString& path);

// Whether the file known as id is the one known as was, or what saves of any program made of it
// (followed through the notes of saves in the state folder and in folders' shared notes).
bool gf_SavesFollow(const QString& id, const QString& was, const QStringList& folders);
// Whether the files known as a and b were one file as saves made them (one followed the other,
// or both one file: the two names of a hard link a save through one of them split).
bool gf_OfOneFile(const QString& a, const QString& b, const QStringList& folders);

// The record at recordPath (left) was made on the document at docPath, however it is spelt: the
// same file, the file renamed (by its identity, or one a save made of it, either way), the file
// the document's job was where it left docPath before this program wrote one there (movedId), or
// the file moved with its folder and the record beside it. A document without a file is no
// document a record can name. A hard link to the job's file is the job's file here: the record
// is offered there.
bool gf_RecordNamesDocument(const CRunRecord::Left& left, const QString& docPath, const QString& recordPath,
                            const QString& movedId = QString());
// Whether the file at docPath (fileId: as it stood before a save wrote it, or as this program
// last opened or saved it) is the job's own file of a record a document keeps: job (whole; empty:
// the job had none, and every file is), jobMoved (the job's file left its path as the run began:
// nothing written at that path is it), docId (its identity then; empty: not known). Unlike
// gf_RecordNamesDocument, only the path names the job while the job's file stands there: a hard
// link or copy beside it is no save of the job's own file, and ends no record.
bool gf_IsJobsOwnFile(const QString& job, bool jobMoved, const QString& docId, const QString& docPath,
                      const QString& fileId);
// Whether the file at docPath (identity id) is the job's own file of a record that went (job,
// jobId as its note names them): by its path, or by identity through saves, either way, or as a
// save through another name of a hard link made it of one file both came from. Read only for
// notes whose content is not the one that held the values (a file put back, or a hard link).
bool gf_IsNotedJobFile(const QString& job, const QString& jobId, const QString& docPath, const QString& id);

// How a record stands to a document.
enum RecordMatch {
    MATCH_NONE,      // not the document's
    MATCH_KNOWN,     // it knows the document's content: the job as its run had it
    MATCH_NAMED,     // it names the document's file (or the one beside its export file) without
                     // knowing what it holds now
    MATCH_CARRIED,   // the content is one it carries from records before it: refused there
    MATCH_WENTON     // the content is one the job taken back from it was saved as elsewhere
};
// How the record at recordPath (left) stands to the document at docPath (content hash), or to
// doc without a path. movedId as for gf_RecordNamesDocument.
RecordMatch gf_RecordMatch(const CRunRecord::Left& left, const QString& docPath, const QByteArray& hash,
                           const QString& recordPath, const CFennix* doc, const QString& movedId);
