#pragma once

// Advisory locks of the kernel on a file's own inode (flock): every program on the machine sees
// them, whatever its home or work folder and whatever link it took to the file, in a read-only
// folder too, and they go with the process that held them. A safe save that replaces a file this
// process holds locks the new file before it takes the old one's place (gf_CommitWhole), so the
// lock stays with the path across the process's own saves.

#include <QString>

class QSaveFile;

enum FileLockResult {
    FILELOCK_TAKEN = 0,     // this process holds the file now
    FILELOCK_HELD = 1,      // another program holds it: nothing taken
    FILELOCK_REFUSED = 2,   // the file system takes no lock there
    FILELOCK_NOFILE = 3,    // no plain file at the path
};

// Locks the plain file at path (links followed) for this process. A file the process holds
// already is taken once more (id names the same lock); each TAKEN is given back by gf_UnlockFile.
FileLockResult gf_LockFile(const QString& path, int& id);
// The kernel's flock(2), which a test replaces with one that refuses as some file systems do
// (a share locks a file exclusively only where it is open for writing); nullptr: flock again.
// The call before is returned.
using FileLockCall = int (*)(int fd, int operation);
FileLockCall gf_SetFileLockCall(FileLockCall call);
// Gives back one take of the lock id; true when the process then holds that file no more.
bool gf_UnlockFile(int id);
// Where the file the lock id holds stands now, wherever it was renamed or moved within its file
// system (empty: no such lock, or the file has no name any more).
QString gf_LockedFilePath(int id);
// Another program holds the file at path (links followed) locked now.
bool gf_FileLockedElsewhere(const QString& path);

// What gf_CommitWhole does around the rename of a safe save: the new file is locked first when
// this process holds the one it replaces, and the lock moves to it once it stands there.
class CFileLockCarry
{
public:
    explicit CFileLockCarry(QSaveFile& file);
    CFileLockCarry(const CFileLockCarry&) = delete;
    CFileLockCarry& operator=(const CFileLockCarry&) = delete;
    ~CFileLockCarry();
    void Committed(bool ok);

private:
    QString m_strPath;
    int m_fd = -1;
    int m_nId = 0;
};
