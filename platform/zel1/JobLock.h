#pragma once

// One program marks a job at a time. While a run marks a document, the program holds a lock of
// the kernel on the job's own file (links followed): every program on the machine sees it,
// whatever its home or work folder and whatever link it opened, in a read-only folder too, and
// it goes with the process, so a dead program leaves none. The program's own saves keep it on
// the file they put in the path, and on the file they replaced while a hard link keeps it. A run
// does not start while another program holds a name of its job that a save split from its file
// (a hard link written anew through one name). A file beside the job ("job.tlx.lock", or where the folder
// takes none, one in the program's state folder) only says who holds it: it is never the lock,
// and what it says is believed only while the kernel says the job is held. It says too whether
// the program marks the job now or only holds it (a document with values its runs used that the
// file does not hold yet). Where the file system takes no lock, a note made only where none
// stands is the lock, a document's hold is noted as a run's lock is (one note for both), and a
// living program's note in either place (beside the job, or in the state folder where the job's
// folder refused it that program) holds the job; where it cannot be made either, the operator is told that another program
// may mark the job meanwhile, and the run goes on.

#include <QString>

#include <functional>

class CJobLock
{
public:
    enum Result { TAKEN = 0, HELD_ELSEWHERE = 1, NOT_LOCKED = 2, NO_LOCKS = 3 };

    CJobLock();
    CJobLock(const CJobLock&) = delete;
    CJobLock& operator=(const CJobLock&) = delete;
    ~CJobLock();

    // Takes the lock of the job at docPath (no path or no file: NOT_LOCKED; a file system that
    // takes no lock: NO_LOCKS). HELD_ELSEWHERE when another program holds it: nothing is taken.
    // A job this program holds already is taken again. marks: a run's lock, else a document's
    // hold; the note says which while the lock is held.
    Result Take(const QString& docPath, bool marks = true);
    // Before a save writes over the job at docPath where the file system takes no lock, the note
    // that keeps other programs out until the new file stands in its place (the kernel's lock is
    // the save's own: NOT_LOCKED, as where this program's note stands already).
    Result TakeToSave(const QString& docPath);
    void Release();
    bool IsTaken() const { return m_nLock != 0 || !m_strNote.isEmpty(); }
    // Where the job's file the kernel's lock holds stands now, wherever it was renamed or moved
    // (empty: no kernel lock, or the file was removed).
    QString FileNow() const;

    // Where the note of who holds the job at docPath stands: beside it, else in the state folder.
    static QString PathFor(const QString& docPath);
    static QString StatePathFor(const QString& docPath);
    // Whether another program marks the job at docPath now, and what the operator reads of it.
    static bool IsHeldElsewhere(const QString& docPath);
    // Whether the note at the job's place docPath names another program that lives, whatever
    // stands there now (the job's file moved where no lock of it is found from here).
    static bool NotedHolderLives(const QString& docPath);
    static QString HeldElsewhereText(const QString& docPath);
    // What the operator reads before a run of a job whose file system takes no lock.
    static QString NoLocksText(const QString& docPath);

private:
    // The note of who holds the job and what it does, beside it or else in the state folder.
    static void WriteNotes(const QString& docPath);

    int m_nLock = 0;
    QString m_strDocPath;
    QString m_strMarked;   // the job's file a run's lock counts as marked, else empty
    // Where the file system takes no lock: the note this program made in its place.
    QString m_strNote;
};

// The job the program gives back to the document it holds (a run it did not finish): its lock,
// held while the document is that job (until it is saved there, or another document replaces
// it), so that a second program started on the job finds it taken. False when another program
// holds the job: nothing of it is to be given back here.
bool gf_HoldDocumentJob(const QString& docPath);
// The document's file, renamed in its folder since this program opened or saved it, is still
// the job: the document follows it there, before anything is saved, asked about saving, or
// marked. True when the document's file name changed.
bool gf_FollowDocumentFile();
void gf_LetGoOfDocumentJob();
// Where the job's file the document holds stands now (empty: none held).
QString gf_DocumentJobFile();
// Whether a run of this program marks a job now, its lock taken as it began.
bool gf_RunMarksJob();

// Before a run marks the document at docPath: the job's lock is taken in job (another program
// marks it: told, no run; a file system without locks: told, the run goes on), and its file
// holds what this program last opened or saved there, else the operator chooses: open it again
// from the disk and mark that (canReopen: where nothing of the document is held but by the
// document), mark the document as the program holds it (the file is not asked about again), or
// not mark. box shows a message of the given type and returns the button chosen. False: no run.
bool gf_TakeJob(CJobLock& job, const QString& docPath, const std::function<int(const QString&, unsigned)>& box,
                bool canReopen);

// Before this program writes its document over the file at path: a job another program marks
// now is not written over (told), and where another program changed the file since this one
// opened or saved it, the operator is asked (box as above) whether to write over it. False: not
// to be written.
bool gf_MayWriteJob(const QString& path, const std::function<int(const QString&, unsigned)>& box);
