#pragma once

// One program marks a job at a time. While a run marks a document a lock file stands beside it
// ("job.tlx.lock": the process, its program and host), as editors keep one, so that any other
// program that opens the job or starts a run on it sees it. Where the document's folder takes
// no file (a read-only share) the lock stands in the program's state folder, keyed as the
// run's record is, and programs of this machine see it there; where neither takes one the run
// goes on unlocked rather than not at all. A lock whose process is gone on this host is stale
// and taken over.

#include <QString>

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
};
