#pragma once

// What a program killed at some moment leaves behind, for tests that end a host with no
// clean-up: the files of its folder as they stood on disk then, and a board that goes on
// through its list without it. A test takes the folder at the chosen moment, runs the board on,
// lets the old host end however it ends, puts the folder back and starts a fresh host on it.

#include "platform/zel1/RunRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class CSimBoard;

class CFolderAtDeath
{
public:
    CFolderAtDeath() = default;
    CFolderAtDeath(const CFolderAtDeath&) = delete;
    CFolderAtDeath& operator=(const CFolderAtDeath&) = delete;
    ~CFolderAtDeath();

    // The folder dir as it stands on disk now is kept aside, out of the dead program's reach.
    bool Take(const QString& dir);
    // The folder kept stands at dir again; what was written there since goes.
    bool PutBack();

private:
    QString m_dir;
};

// The board runs its list to the end as it does when its host is gone: a wait for an input
// among triggers gets its input pulsed. The list's result (CSimBoard::Step: STEP_IDLE when it
// ran to its end, or the code that ended it).
int RunBoardOn(CSimBoard& sim, unsigned short triggers);

// The disk the run records write to, filling up as a full disk does: writes take bytesLeft
// bytes more, then fail (-1: no end), and the disk is free again after its first failed write
// when freesAfterFull is set. A record written whole again needs a new file, which the folder
// refuses when newFiles is false, and a full disk whenever it does not take it all. Stands in
// for the file system while it lives.
class CFullDisk : public CRunRecordDisk
{
public:
    CFullDisk();
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;
    ~CFullDisk() override;

    qint64 Write(int fd, const char* data, qint64 size) override;
    bool Save(const QString& path, const QByteArray& data) override;

    qint64 bytesLeft = -1;
    bool freesAfterFull = false;
    bool newFiles = true;
    int failedWrites = 0;
    // The bytes of the files written whole.
    qint64 savedBytes = 0;
    // Called at each write the disk fails: a test takes the folder there, as a program killed
    // at that byte leaves it.
    std::function<void()> stops;

private:
    CRunRecordDisk* m_pBefore = nullptr;
};

// A job made anew at the path of a job that ran before, from the same bytes: the notes the
// records of those runs left as they went (in each state folder given, and beside the jobs in
// folder) go, so that the new job is not taken for an earlier version of the one that ran.
void ForgetEndedRuns(const QStringList& stateFolders, const QString& folder);
