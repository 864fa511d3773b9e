#include "tests/support/HostDeath.h"

#include "platform/zel1/SimBoard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

QString Trimmed(QString dir)
{
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// Every file under dir this program holds open for writing is replaced by a copy of itself:
// what it writes through the file afterwards goes to one no longer in dir.
// The descriptor fd of this process writes nothing: a reader's, or a lock's (opened for
// writing where a file system locks only such, never written through).
bool WritesNothing(const QString& fd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
    if (!info.open(QIODevice::ReadOnly))
        return false;
    bool readOnly = false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("lock:"))
            return true;
        if (line.startsWith("flags:")) {
            bool ok = false;
            const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
            readOnly = ok && (flags & O_ACCMODE) == O_RDONLY;
        }
    }
    return readOnly;
}

bool DetachOpenFiles(const QString& dir)
{
    const QString prefix = dir + QLatin1Char('/');
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.startsWith(prefix) || !QFileInfo(target).isFile() || WritesNothing(fd))
            continue;
        const QString copy = target + QStringLiteral(".copy");
        QFile::remove(copy);
        if (!QFile::copy(target, copy)
            || std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
    }
    return true;
}

} // namespace

CFolderAtDeath::~CFolderAtDeath()
{
    PutBack();
}

bool CFolderAtDeath::Take(const QString& dir)
{
    PutBack();
    m_dir = Trimmed(dir);
    // Moved aside whole: what the dead program does afterwards finds no folder to write to, by
    // name or through a file it holds open.
    const QString aside = m_dir + QStringLiteral(".dead");
    if (!QDir().rename(m_dir, aside)) {
        m_dir.clear();
        return false;
    }
    return DetachOpenFiles(aside);
}

bool CFolderAtDeath::PutBack()
{
    if (m_dir.isEmpty())
        return true;
    QDir(m_dir).removeRecursively();
    const bool ok = QDir().rename(m_dir + QStringLiteral(".dead"), m_dir);
    m_dir.clear();
    return ok;
}

int RunBoardOn(CSimBoard& sim, unsigned short triggers)
{
    // A list that waits with no trigger to give is over.
    for (int waits = 0; waits < 1000;) {
        const int r = sim.Step(1 << 20);
        if (r != CSimBoard::STEP_BUSY)
            return r;
        ++waits;
        for (int bit = 0; bit < 16; ++bit)
            if (triggers & (1u << bit)) {
                const int level = (sim.GetInputs() >> bit) & 1;
                sim.SetInput(bit, !level);
                sim.SetInput(bit, level);
            }
    }
    return CSimBoard::STEP_BUSY;
}

CFullDisk::CFullDisk()
{
    m_pBefore = CRunRecord::SetDisk(this);
}

CFullDisk::~CFullDisk()
{
    CRunRecord::SetDisk(m_pBefore);
}

qint64 CFullDisk::Write(int fd, const char* data, qint64 size)
{
    if (bytesLeft == 0) {
        ++failedWrites;
        if (stops)
            stops();
        if (freesAfterFull)
            bytesLeft = -1;
        errno = ENOSPC;
        return -1;
    }
    const qint64 n = CRunRecordDisk::Write(fd, data, bytesLeft < 0 ? size : std::min(size, bytesLeft));
    if (bytesLeft > 0 && n > 0)
        bytesLeft -= n;
    return n;
}

bool CFullDisk::Save(const QString& path, const QByteArray& data)
{
    if (!newFiles || (bytesLeft >= 0 && data.size() > bytesLeft)) {
        ++failedWrites;
        if (stops)
            stops();
        return false;
    }
    if (bytesLeft > 0)
        bytesLeft -= data.size();
    savedBytes += data.size();
    return CRunRecordDisk::Save(path, data);
}

void ForgetEndedRuns(const QStringList& stateFolders, const QString& folder)
{
    for (const QString& state : stateFolders)
        QDir(QDir(state).filePath(QStringLiteral("ended"))).removeRecursively();
    QDir(QDir(folder).filePath(QStringLiteral(".tlxused"))).removeRecursively();
}
