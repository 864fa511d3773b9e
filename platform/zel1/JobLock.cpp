#include "platform/zel1/JobLock.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The job's file as every program finds it, whatever link or spelling led there.
QString JobFile(const QString& docPath)
{
    const QFileInfo info(docPath);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

// A note names no more than this: a larger file, a pipe or a link there costs nothing to look at.
constexpr qint64 MAX_NOTE_BYTES = 512;

QByteArray ReadNote(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(MAX_NOTE_BYTES);
        const ssize_t n = ::read(fd, out.data(), size_t(out.size()));
        out.resize(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    return out;
}

// The program's name as the system names the running process, which is what others compare.
QString ExeName(qint64 pid)
{
    QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    if (exe.endsWith(QStringLiteral(" (deleted)")))
        exe.chop(10);
    return exe;
}

QByteArray OwnNote()
{
    return QByteArray::number(qint64(::getpid())) + '\n' + ExeName(::getpid()).toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

// The note written at path, where it takes a plain file (nothing else there is touched).
bool WriteNote(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray note = OwnNote();
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0
                    && ::write(fd, note.constData(), size_t(note.size())) == note.size();
    ::close(fd);
    return ok;
}

// Who the note at path names, when that is a program that lives (as far as this host can tell).
bool NamedHolder(const QString& path, qint64& pid, QString& host)
{
    const QList<QByteArray> lines = ReadNote(path).split('\n');
    bool number = false;
    pid = lines.value(0).trimmed().toLongLong(&number);
    if (!number || pid <= 0 || pid == qint64(::getpid()))
        return false;
    const QString app = QString::fromUtf8(lines.value(1).trimmed());
    host = QString::fromUtf8(lines.value(2).trimmed());
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A process of another program under the same number is not the one that wrote the note.
    const QString exe = ExeName(pid);
    return app.isEmpty() || exe.isEmpty() || exe == app;
}

enum NoteResult { NOTE_MADE, NOTE_HELD, NOTE_NONE };

// Where the kernel takes no lock on the job, a note made only where none stands (O_EXCL, which
// a share honours too) keeps programs apart. A note whose program is gone is taken over.
NoteResult MakeNote(const QString& path)
{
    if (path.isEmpty())
        return NOTE_NONE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray note = OwnNote();
            const bool ok = ::write(fd, note.constData(), size_t(note.size())) == note.size();
            ::close(fd);
            if (ok)
                return NOTE_MADE;
            QFile::remove(path);
            return NOTE_NONE;
        }
        if (errno != EEXIST)
            return NOTE_NONE;
        qint64 pid = 0;
        QString host;
        if (NamedHolder(path, pid, host))
            return NOTE_HELD;
        QFile::remove(path);
    }
    return NOTE_HELD;
}

// Whether the file system of the job at docPath refuses the kernel's locks.
bool TakesNoLocks(const QString& docPath)
{
    int id = 0;
    switch (gf_LockFile(docPath, id)) {
    case FILELOCK_TAKEN:
        gf_UnlockFile(id);
        return false;
    case FILELOCK_REFUSED:
        return true;
    default:
        return false;
    }
}

// The job the document holds since it was given back.
CJobLock& DocumentJob()
{
    static CJobLock job;
    return job;
}

} // namespace

CJobLock::CJobLock() = default;

CJobLock::~CJobLock()
{
    Release();
}

QString CJobLock::PathFor(const QString& docPath)
{
    return docPath.isEmpty() ? QString() : JobFile(docPath) + QStringLiteral(".lock");
}

QString CJobLock::StatePathFor(const QString& docPath)
{
    QString path = CRunRecord::StatePathFor(docPath, nullptr);
    if (path.endsWith(QStringLiteral(".run")))
        path.chop(4);
    return path.isEmpty() ? QString() : path + QStringLiteral(".lock");
}

CJobLock::Result CJobLock::Take(const QString& docPath, bool sayWho)
{
    Release();
    if (docPath.isEmpty())
        return NOT_LOCKED;
    switch (gf_LockFile(docPath, m_nLock)) {
    case FILELOCK_TAKEN:
        break;
    case FILELOCK_HELD:
        return HELD_ELSEWHERE;
    case FILELOCK_REFUSED:
        if (!sayWho)
            return NO_LOCKS;
        // Beside the job, where every station finds it; else at least this machine's programs.
        for (const QString& note : {PathFor(docPath), StatePathFor(docPath)}) {
            if (note.isEmpty() || (note != PathFor(docPath) && !QDir().mkpath(QFileInfo(note).absolutePath())))
                continue;
            switch (MakeNote(note)) {
            case NOTE_MADE:
                m_strDocPath = docPath;
                m_strNote = note;
                return TAKEN;
            case NOTE_HELD:
                return HELD_ELSEWHERE;
            case NOTE_NONE:
                break;
            }
        }
        return NO_LOCKS;
    case FILELOCK_NOFILE:
        return NOT_LOCKED;
    }
    m_strDocPath = docPath;
    // Who holds it, for the others to tell: beside the job, else in the state folder.
    const QString state = StatePathFor(docPath);
    if (sayWho && !WriteNote(PathFor(docPath)) && !state.isEmpty()
        && QDir().mkpath(QFileInfo(state).absolutePath()))
        WriteNote(state);
    return TAKEN;
}

void CJobLock::Release()
{
    if (!m_strNote.isEmpty()) {
        if (ReadNote(m_strNote) == OwnNote())
            QFile::remove(m_strNote);
        m_strNote.clear();
        m_strDocPath.clear();
    }
    if (m_nLock == 0)
        return;
    // The note goes with the last hold of this program on the job, where it still names it.
    if (gf_UnlockFile(std::exchange(m_nLock, 0)))
        for (const QString& note : {PathFor(m_strDocPath), StatePathFor(m_strDocPath)})
            if (!note.isEmpty() && ReadNote(note) == OwnNote())
                QFile::remove(note);
    m_strDocPath.clear();
}

bool CJobLock::IsHeldElsewhere(const QString& docPath)
{
    if (docPath.isEmpty())
        return false;
    if (gf_FileLockedElsewhere(docPath))
        return true;
    // Where the kernel keeps no lock, the note made in its place is believed.
    qint64 pid = 0;
    QString host;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)})
        if (!note.isEmpty() && NamedHolder(note, pid, host))
            return TakesNoLocks(docPath);
    return false;
}

QString CJobLock::HeldElsewhereText(const QString& docPath)
{
    const QString path = QDir::toNativeSeparators(docPath);
    qint64 pid = 0;
    QString host;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)})
        if (!note.isEmpty() && NamedHolder(note, pid, host))
            return gf_Str(QStringLiteral("MARKSTR_JOBMARKEDELSEWHERE"),
                          QStringLiteral("%1 is being marked by another program (process %2 on %3): this program "
                                         "marks it only once that run has ended."))
                .arg(path, QString::number(pid), host.isEmpty() ? QSysInfo::machineHostName() : host);
    return gf_Str(QStringLiteral("MARKSTR_JOBLOCKED"),
                  QStringLiteral("%1 is being marked by another program, or held there with values its runs used "
                                 "that the file does not hold yet."))
        .arg(path);
}

QString CJobLock::NoLocksText(const QString& docPath)
{
    return gf_Str(QStringLiteral("MARKSTR_JOBNOLOCKS"),
                  QStringLiteral("%1 cannot be locked where it is stored: another program may mark it at the same "
                                 "time, and then values are marked twice."))
        .arg(QDir::toNativeSeparators(docPath));
}

bool gf_HoldDocumentJob(const QString& docPath)
{
    return DocumentJob().Take(docPath, false) != CJobLock::HELD_ELSEWHERE;
}

bool gf_FollowDocumentFile()
{
    const QString from = gf_GetCurFileName();
    QString to = from.isEmpty() ? QString() : gf_RenamedNotedFile(from);
    // Saved anew by another program, then renamed: followed too, and found changed on disk.
    if (to.isEmpty() && !from.isEmpty())
        to = gf_SavedOnFile(from);
    if (to.isEmpty())
        return false;
    gf_MoveNotedFile(from, to);
    gf_LeftRunsFollow(gf_GetFennix(), from, to);
    gf_SetCurFileName(to);
    return true;
}

void gf_LetGoOfDocumentJob()
{
    DocumentJob().Release();
}

bool gf_TakeJob(CJobLock& job, const QString& docPath, const std::function<int(const QString&, unsigned)>& box,
                bool canReopen)
{
    if (docPath.isEmpty())
        return true;
    switch (job.Take(docPath)) {
    case CJobLock::HELD_ELSEWHERE:
        box(CJobLock::HeldElsewhereText(docPath), MB_OK | MB_ICONEXCLAMATION);
        return false;
    case CJobLock::NO_LOCKS:
        // Refusing the run would refuse work done before: the operator knows, and it goes on.
        box(CJobLock::NoLocksText(docPath), MB_OK | MB_ICONEXCLAMATION);
        break;
    default:
        break;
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
    // Opened as any opening is: unsaved edits are asked about first, and Cancel keeps them.
    QString value = docPath;
    cmds->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&value));
    return gf_GetCurFileName() == docPath && !gf_FileChangedOnDisk(docPath);
}

bool gf_MayWriteJob(const QString& path, const std::function<int(const QString&, unsigned)>& box)
{
    // The file of a job another program marks now is that run's: written over from here, it
    // would hold values that run has marked since as not yet used.
    if (CJobLock::IsHeldElsewhere(path)) {
        box(CJobLock::HeldElsewhereText(path) + QLatin1Char('\n')
                + gf_Str(QStringLiteral("FILE_JOBMARKEDNOSAVE"),
                         QStringLiteral("It is not saved over while that run goes on: save it under another name.")),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Another program's version, written over unasked, would lose the values it marked, and
    // the next run here would mark them again.
    if (!gf_FileChangedOnDisk(path))
        return true;
    return box(gf_Str(QStringLiteral("FILE_SAVEOVERCHANGED"),
                      QStringLiteral("%1 was changed on disk since this program opened or saved it (another program "
                                     "may have saved or marked it). Write this program's document over it?\nNo: "
                                     "nothing is saved; open the file again to see what it holds."))
                   .arg(QDir::toNativeSeparators(path)),
               MB_YESNO | MB_ICONQUESTION)
           == IDYES;
}
