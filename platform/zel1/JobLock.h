#pragma once

// One program marks a job at a time. While a run marks a document a lock file stands beside it
// ("job.tlx.lock": the process, its program and host), as editors keep one, so that any other
// program that opens the job or starts a run on it sees it. Where the document's folder takes
// no file (a read-only share) the lock stands in the program's state folder, keyed as the
// run's record is, and programs of this machine see it there; where neither takes one the run
// goes on unlocked rather than not at all. A lock whose process is gone on this host is stale
// and taken over.

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

// The FILE command's sub-command that opens a job's file again from the disk when it changed
// there: the operator gave up what the program held of it, so nothing asks to save it first.
constexpr int FILE_REOPEN = 1;

class CJobLock
{
public:
    enum Result { TAKEN = 0, HELD_ELSEWHERE = 1, NOT_LOCKED = 2 };

    CJobLock();
    CJobLock(const CJobLock&) = delete;
    CJobLock& operator=(const CJobLock&) = delete;
    ~CJobLock();

    // Takes the lock of the job at docPath (nothing for no path: NOT_LOCKED). HELD_ELSEWHERE
    // when another program holds it: nothing is taken.
    Result Take(const QString& docPath);
    void Release();

    // Where the lock of the job at docPath stands: beside it, else in the state folder.
    static QString PathFor(const QString& docPath);
    static QString StatePathFor(const QString& docPath);
    // Whether another program marks the job at docPath now, and what the operator reads of it.
    static bool IsHeldElsewhere(const QString& docPath);
    static QString HeldElsewhereText(const QString& docPath);

private:
    std::unique_ptr<QLockFile> m_pLock;
    QString m_strPath;
};

// Before a run marks the document at docPath: the job's lock is taken in job (another program
// marks it: told, no run), and its file holds what this program last opened or saved there, else
// the operator chooses: open it again from the disk and mark that (canReopen: where nothing of
// the document is held but by the document), mark the document as the program holds it (the
// file is not asked about again), or not mark. box shows a message of the given type and returns
// the button chosen. False: no run.
bool gf_TakeJob(CJobLock& job, const QString& docPath, const std::function<int(const QString&, unsigned)>& box,
                bool canReopen);
