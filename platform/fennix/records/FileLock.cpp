#include "platform/fennix/records/FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct HeldFile
{
    int id = 0;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    int takes = 0;
    // A description opened by the file's name, which names it wherever it goes since (-1: fd
    // does; a save's carries the name of a file made without one).
    int nameFd = -1;
    // Files a save of this process replaced at the path that other names (hard links) keep: the
    // same job there, held with it.
    struct Replaced
    {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    std::vector<Replaced> replaced{};

    bool Is(const struct stat& st) const
    {
        return (dev == st.st_dev && ino == st.st_ino)
               || std::any_of(replaced.begin(), replaced.end(),
                              [&st](const Replaced& r) { return r.dev == st.st_dev && r.ino == st.st_ino; });
    }
    void CloseAll()
    {
        ::close(fd);
        if (nameFd >= 0)
            ::close(nameFd);
        for (const Replaced& r : replaced)
            ::close(r.fd);
    }
};

QMutex g_heldLock;
std::vector<HeldFile> g_held;
int g_nextId = 0;

bool StatOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

HeldFile* HeldByInode(const struct stat& st)
{
    const auto it = std::find_if(g_held.begin(), g_held.end(), [&st](const HeldFile& h) { return h.Is(st); });
    return it == g_held.end() ? nullptr : &*it;
}

// The plain file at path opened for a lock (a pipe or a device is no job and never waited on);
// -1 for none. For writing where it may be: a share takes an exclusive lock only on a file
// opened so; else read only, which a local file system locks all the same.
int OpenForLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

FileLockCall& LockCall()
{
    static FileLockCall call = ::flock;
    return call;
}

int TryLock(int fd, int how)
{
    int res;
    do
        res = LockCall()(fd, how | LOCK_NB);
    while (res != 0 && errno == EINTR);
    return res == 0 ? 0 : errno;
}

bool Blocked(int err)
{
    return err == EWOULDBLOCK || err == EAGAIN;
}

} // namespace

FileLockResult gf_LockFile(const QString& path, int& id)
{
    id = 0;
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return FILELOCK_NOFILE;
    // A save by another program may put a new file in the path between the open and the lock:
    // the lock then covers a file that is no longer the job, and is taken again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = OpenForLock(file);
        struct stat locked, now;
        if (fd < 0 || ::fstat(fd, &locked) != 0) {
            if (fd >= 0)
                ::close(fd);
            return FILELOCK_NOFILE;
        }
        {
            const QMutexLocker guard(&g_heldLock);
            if (HeldFile* held = HeldByInode(locked)) {
                ::close(fd);
                ++held->takes;
                id = held->id;
                return FILELOCK_TAKEN;
            }
        }
        if (const int err = TryLock(fd, LOCK_EX)) {
            ::close(fd);
            return Blocked(err) ? FILELOCK_HELD : FILELOCK_REFUSED;
        }
        if (!StatOf(file, now) || now.st_dev != locked.st_dev || now.st_ino != locked.st_ino) {
            ::close(fd);
            continue;
        }
        const QMutexLocker guard(&g_heldLock);
        g_held.push_back({++g_nextId, fd, locked.st_dev, locked.st_ino, 1});
        id = g_nextId;
        return FILELOCK_TAKEN;
    }
    return FILELOCK_HELD;
}

FileLockCall gf_SetFileLockCall(FileLockCall call)
{
    return std::exchange(LockCall(), call ? call : ::flock);
}

bool gf_UnlockFile(int id)
{
    const QMutexLocker guard(&g_heldLock);
    const auto it = std::find_if(g_held.begin(), g_held.end(), [id](const HeldFile& h) { return h.id == id; });
    if (it == g_held.end())
        return true;
    if (--it->takes > 0)
        return false;
    it->CloseAll();
    g_held.erase(it);
    return true;
}

QString gf_LockedFilePath(int id)
{
    const QMutexLocker guard(&g_heldLock);
    const auto it = std::find_if(g_held.begin(), g_held.end(), [id](const HeldFile& h) { return h.id == id; });
    if (it == g_held.end())
        return QString();
    // The kernel names an open file by where it stands now; one removed is no longer there.
    const QString path =
        QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(it->nameFd >= 0 ? it->nameFd : it->fd));
    struct stat st;
    return StatOf(path, st) && st.st_dev == it->dev && st.st_ino == it->ino ? path : QString();
}

bool gf_FileLockedElsewhere(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    struct stat st;
    if (!StatOf(file, st))
        return false;
    {
        const QMutexLocker guard(&g_heldLock);
        if (HeldByInode(st))
            return false;
    }
    const int fd = OpenForLock(file);
    if (fd < 0)
        return false;
    // A shared lock taken and let go at once asks without keeping anyone out.
    const int err = TryLock(fd, LOCK_SH);
    ::close(fd);
    return Blocked(err);
}

CFileLockCarry::CFileLockCarry(QSaveFile& file)
{
    struct stat st;
    m_strPath = QFileInfo(file.fileName()).canonicalFilePath();
    if (!StatOf(m_strPath, st) || file.handle() < 0)
        return;
    {
        const QMutexLocker guard(&g_heldLock);
        const HeldFile* held = HeldByInode(st);
        if (!held)
            return;
        m_nId = held->id;
    }
    // A description of its own: the save's is closed by the rename, the lock must outlive it.
    m_fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (m_fd >= 0 && TryLock(m_fd, LOCK_EX) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CFileLockCarry::~CFileLockCarry()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CFileLockCarry::Committed(bool ok)
{
    struct stat now, locked;
    if (!ok || m_fd < 0 || !StatOf(m_strPath, now) || ::fstat(m_fd, &locked) != 0 || now.st_dev != locked.st_dev
        || now.st_ino != locked.st_ino)
        return;
    const QMutexLocker guard(&g_heldLock);
    const auto it = std::find_if(g_held.begin(), g_held.end(), [this](const HeldFile& h) { return h.id == m_nId; });
    if (it == g_held.end())
        return;
    // The old file is no longer the path's. Its lock goes with its description, unless another
    // name (a hard link) keeps the file: a program there would mark the job this lock holds.
    if (struct stat old; ::fstat(it->fd, &old) == 0 && old.st_nlink > 0)
        it->replaced.push_back({it->fd, old.st_dev, old.st_ino});
    else
        ::close(it->fd);
    if (it->nameFd >= 0)
        ::close(it->nameFd);
    it->fd = std::exchange(m_fd, -1);
    it->dev = locked.st_dev;
    it->ino = locked.st_ino;
    it->nameFd = ::open(QFile::encodeName(m_strPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (struct stat named; it->nameFd >= 0
                           && (::fstat(it->nameFd, &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)) {
        ::close(it->nameFd);
        it->nameFd = -1;
    }
}
