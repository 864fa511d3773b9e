#include "platform/zel1/JobLock.h"

#include "platform/fennix/config/Language.h"
#include "platform/zel1/RunRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

// Who holds the lock at path, another program that is alive (as far as this host can tell).
bool HeldByOther(const QString& path, qint64& pid, QString& host)
{
    QLockFile lock(path);
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (pid == QCoreApplication::applicationPid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A process of another program under the same number is not the one that locked.
    QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    if (exe.endsWith(QStringLiteral(" (deleted)")))
        exe.chop(10);
    return app.isEmpty() || exe.isEmpty() || exe == app;
}

// Another program holds the job's lock, beside it or, where its folder took none, in the state
// folder (where: the lock file).
bool HeldBy(const QString& docPath, qint64& pid, QString& host, QString& where)
{
    for (const QString& path : {CJobLock::PathFor(docPath), CJobLock::StatePathFor(docPath)})
        if (!path.isEmpty() && HeldByOther(path, pid, host)) {
            where = path;
            return true;
        }
    return false;
}

} // namespace

CJobLock::CJobLock() = default;

CJobLock::~CJobLock()
{
    Release();
}

QString CJobLock::PathFor(const QString& docPath)
{
    return docPath.isEmpty() ? QString() : QFileInfo(docPath).absoluteFilePath() + QStringLiteral(".lock");
}

QString CJobLock::StatePathFor(const QString& docPath)
{
    QString path = CRunRecord::StatePathFor(docPath, nullptr);
    if (path.endsWith(QStringLiteral(".run")))
        path.chop(4);
    return path.isEmpty() ? QString() : path + QStringLiteral(".lock");
}

CJobLock::Result CJobLock::Take(const QString& docPath)
{
    Release();
    const QString beside = PathFor(docPath), state = StatePathFor(docPath);
    if (beside.isEmpty())
        return NOT_LOCKED;
    if (IsHeldElsewhere(docPath))
        return HELD_ELSEWHERE;
    for (const QString& path : {beside, state}) {
        // The document's folder is never made for the lock; the state folder is.
        if (path.isEmpty() || (path == state && !QDir().mkpath(QFileInfo(path).absolutePath())))
            continue;
        auto lock = std::make_unique<QLockFile>(path);
        // A run may last for days: only a lock whose process is gone is stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_pLock = std::move(lock);
            return TAKEN;
        }
        if (lock->error() == QLockFile::LockFailedError)
            return HELD_ELSEWHERE;
    }
    return NOT_LOCKED;
}

void CJobLock::Release()
{
    if (m_pLock)
        m_pLock->unlock();
    m_pLock.reset();
}

bool CJobLock::IsHeldElsewhere(const QString& docPath)
{
    qint64 pid = 0;
    QString host, where;
    return !docPath.isEmpty() && HeldBy(docPath, pid, host, where);
}

QString CJobLock::HeldElsewhereText(const QString& docPath)
{
    qint64 pid = 0;
    QString host, where;
    if (docPath.isEmpty() || !HeldBy(docPath, pid, host, where))
        return gf_Str(QStringLiteral("MARKSTR_JOBLOCKED"), QStringLiteral("%1 is being marked by another program."))
            .arg(QDir::toNativeSeparators(docPath));
    return gf_Str(QStringLiteral("MARKSTR_JOBMARKEDELSEWHERE"),
                  QStringLiteral("%1 is being marked by another program (process %2 on %3): this program marks it "
                                 "only once that run has ended. If that program no longer runs, delete %4."))
        .arg(QDir::toNativeSeparators(docPath), QString::number(pid),
             host.isEmpty() ? QSysInfo::machineHostName() : host, QDir::toNativeSeparators(where));
}
