#include "platform/zel1/MarkMutex.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CMarkMutex::CMarkMutex(const QString& name)
{
    const QString runtime = GetRuntimeDir();
    if (!runtime.isEmpty())
        m_strPath = QDir(runtime).filePath(name + QStringLiteral(".lock"));
    else
        m_strPath = QDir(QDir::tempPath())
                        .filePath(QStringLiteral("%1-%2.lock").arg(name).arg(quint64(::getuid())));
}

CMarkMutex::~CMarkMutex()
{
    Unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

QString CMarkMutex::GetRuntimeDir()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime);
    return QString();
}

bool CMarkMutex::Open()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_strPath);
    // No O_TRUNC and no following of a link planted in a shared folder.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    m_bBroken = m_fd < 0;
    return m_fd >= 0;
}

bool CMarkMutex::TryLock()
{
    if (m_bLocked)
        return true;
    if (!Open())
        return false;
    int r;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    m_bLocked = r == 0;
    return m_bLocked;
}

void CMarkMutex::Unlock()
{
    if (!m_bLocked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_bLocked = false;
}
