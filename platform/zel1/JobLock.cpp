#include "platform/zel1/JobLock.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/RunRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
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

// The locks the runs of this process hold.
QSet<QString>& HeldHere()
{
    static QSet<QString> held;
    return held;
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
        // A lock under this process's number that no run of it holds is a dead process's whose
        // number came again.
        qint64 pid = 0;
        if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError && !HeldHere().contains(path)
            && lock->getLockInfo(&pid, nullptr, nullptr) && pid == QCoreApplication::applicationPid()
            && lock->removeStaleLockFile())
            lock->tryLock(0);
        if (lock->isLocked()) {
            HeldHere().insert(path);
            m_strPath = path;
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
    HeldHere().remove(m_strPath);
    m_strPath.clear();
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

bool gf_TakeJob(CJobLock& job, const QString& docPath, const std::function<int(const QString&, unsigned)>& box,
                bool canReopen)
{
    if (docPath.isEmpty())
        return true;
    if (job.Take(docPath) == CJobLock::HELD_ELSEWHERE) {
        box(CJobLock::HeldElsewhereText(docPath), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!gf_FileChangedOnDisk(docPath))
        return true;
    // Marked from what this program holds, a job another program marked since would mark its
    // values again, and its saves would write the file back.
    const QString path = QDir::toNativeSeparators(docPath);
    const int answer =
        canReopen ? box(gf_Str(QStringLiteral("MARKSTR_JOBCHANGEDONDISK"),
                               QStringLiteral("%1 was changed on disk since this program opened or saved it (another "
                                              "program may have marked it).\nYes: open it again from the disk and mark "
                                              "that.\nNo: mark the document as this program holds it; its saves replace "
                                              "the file.\nCancel: do not mark."))
                            .arg(path),
                        MB_YESNOCANCEL | MB_ICONQUESTION)
                  : box(gf_Str(QStringLiteral("MARKSTR_JOBCHANGEDKEEP"),
                               QStringLiteral("%1 was changed on disk since this program opened or saved it (another "
                                              "program may have marked it).\nOK: mark the document as this program holds "
                                              "it; its saves replace the file.\nCancel: do not mark (open the file again "
                                              "to mark what it holds)."))
                            .arg(path),
                        MB_OKCANCEL | MB_ICONQUESTION);
    if (answer == IDNO || (!canReopen && answer == IDOK)) {
        // Kept: the file as it stands is not asked about again.
        QFile f(docPath);
        if (f.open(QIODevice::ReadOnly))
            gf_NoteFileContent(docPath, f.readAll());
        // The document is not that file: its run's record holds it as the program has it.
        if (CFennix* doc = gf_GetFennix())
            doc->SetModifyFlag(1);
        return true;
    }
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (answer != IDYES || !canReopen || !cmds)
        return false;
    // The operator gave up what this program held of the job for the file: no save question.
    QString value = docPath;
    cmds->Run(QStringLiteral("FILE"), FILE_REOPEN, reinterpret_cast<quintptr>(&value));
    return gf_GetCurFileName() == docPath && !gf_FileChangedOnDisk(docPath);
}
