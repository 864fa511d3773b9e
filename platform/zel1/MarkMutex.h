#pragma once

// The marking lock shared by every program and plug-in of this user that marks: an flock()ed
// lock file in the runtime folder. The kernel drops the lock with its holder, so a program that
// died never blocks the others. One object holds one open file; two objects conflict even in
// one process.

#include <QString>

class CMarkMutex
{
public:
    static constexpr const char* DEFAULT_NAME = "TOLVEX2MUTEX_MARKING";

    // name: the lock's name; the file is <runtime folder>/<name>.lock (in the shared temporary
    // folder <name>-<user id>.lock, so that no other user's file stands in the way).
    explicit CMarkMutex(const QString& name = QString::fromLatin1(DEFAULT_NAME));
    ~CMarkMutex();
    CMarkMutex(const CMarkMutex&) = delete;
    CMarkMutex& operator=(const CMarkMutex&) = delete;

    // Takes the lock without waiting; true when this object holds it (also when it already did).
    bool TryLock();
    void Unlock();
    bool IsLocked() const { return m_bLocked; }
    // True when the lock file could not be opened (TryLock then never succeeds).
    bool IsBroken() const { return m_bBroken; }
    QString GetPath() const { return m_strPath; }

    // The folder of the lock files: $XDG_RUNTIME_DIR, else the temporary folder (empty).
    static QString GetRuntimeDir();

private:
    bool Open();

    QString m_strPath;
    int m_fd = -1;
    bool m_bLocked = false;
    bool m_bBroken = false;
};
