#include "platform/zel1/JobLock.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The job's file as every program finds it, whatever link or spelling led there.
QString JobFile(const QString& docPath)
{
    return gf_JobPathUncleaned(docPath);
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

// What the holder of a job does, as its note says it (a note without it is a run's).
constexpr char NOTE_MARKING[] = "marking";
constexpr char NOTE_HOLDING[] = "holding";

// The runs of this program that mark a job now, by the job's file. This and the lists below are
// never destroyed: the document's hold, a static of its own, lets go of its job at the exit.
QHash<QString, int>& MarkingRuns()
{
    static auto* runs = new QHash<QString, int>;
    return *runs;
}

// The kernel's locks of this program's runs: where their jobs' files went since.
std::vector<const CJobLock*>& RunLocks()
{
    static auto* locks = new std::vector<const CJobLock*>;
    return *locks;
}

// Where the file this program last opened or saved at path, gone from there, stands now as the
// lock of a run marking it says (empty: no run holds it).
QString RunJobFileNow(const QString& path)
{
    const QString noted = gf_JobFileId(path, IdOf::FILE_OPENED);
    for (const CJobLock* lock : noted.isEmpty() ? std::vector<const CJobLock*>() : RunLocks())
        if (const QString now = lock->FileNow(); !now.isEmpty() && gf_IsFileKnownAs(now, noted))
            return now;
    return QString();
}

// Who this program is: the first lines of every note it writes.
QByteArray OwnName()
{
    return QByteArray::number(qint64(::getpid())) + '\n' + ExeName(::getpid()).toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

bool IsOwnNote(const QByteArray& note)
{
    return note.startsWith(OwnName());
}

// The note of this program on the job at docPath: marking while a run of it marks the job,
// else holding.
QByteArray OwnNote(const QString& docPath)
{
    return OwnName() + (MarkingRuns().value(JobFile(docPath)) > 0 ? NOTE_MARKING : NOTE_HOLDING) + '\n';
}

// The note written at path, where it takes a plain file (nothing else there is touched).
bool WriteNote(const QString& path, const QByteArray& note)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0
                    && ::write(fd, note.constData(), size_t(note.size())) == note.size();
    ::close(fd);
    return ok;
}

// Who the note at path names, when that is a program that lives (as far as this host can tell),
// and whether it marks the job or holds it.
bool NamedHolder(const QString& path, qint64& pid, QString& host, bool& marking)
{
    const QList<QByteArray> lines = ReadNote(path).split('\n');
    bool number = false;
    pid = lines.value(0).trimmed().toLongLong(&number);
    if (!number || pid <= 0 || pid == qint64(::getpid()))
        return false;
    const QString app = QString::fromUtf8(lines.value(1).trimmed());
    host = QString::fromUtf8(lines.value(2).trimmed());
    marking = lines.value(3).trimmed() != NOTE_HOLDING;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A process of another program under the same number is not the one that wrote the note.
    const QString exe = ExeName(pid);
    return app.isEmpty() || exe.isEmpty() || exe == app;
}

enum NoteResult { NOTE_MADE, NOTE_HELD, NOTE_NONE };

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StatNoLink(const QByteArray& path, struct stat& st)
{
    return ::lstat(path.constData(), &st) == 0;
}

// Whose the take-over claim at claim is: the process number its target names (0: none).
qint64 ClaimOwner(const QByteArray& claim)
{
    char target[256];
    const ssize_t n = ::readlink(claim.constData(), target, sizeof target - 1);
    if (n <= 0)
        return 0;
    // The target is the claimer's own note being made: "<note>.<pid>.<n>.new".
    const QList<QByteArray> parts = QByteArray(target, n).split('.');
    return parts.size() >= 3 ? parts[parts.size() - 3].toLongLong() : 0;
}

bool ProcessLives(qint64 pid)
{
    return pid > 0 && !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// Where the kernel takes no lock on the job, a note keeps programs apart. It is written whole in
// a file of its own and linked into place, which like O_EXCL (and on a share too) makes it only
// where none stands: another program never reads it half written. A note whose program is gone
// is replaced only by the one program whose claim beside it (a link made where none stands)
// names it; every other waits for that one, then reads what stands. Whatever made it, the note
// in place is checked to be this program's own file before the job counts as taken.
NoteResult MakeNote(const QString& path, const QString& docPath)
{
    if (path.isEmpty())
        return NOTE_NONE;
    static int made = 0;
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temp = name + '.' + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(++made) + ".new";
    const QByteArray claim = name + ".take";
    // A file of this name was left by a gone program of the same number.
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return NOTE_NONE;
    const QByteArray note = OwnNote(docPath);
    struct stat mine;
    const bool written = ::write(fd, note.constData(), size_t(note.size())) == note.size() && ::fstat(fd, &mine) == 0;
    ::close(fd);
    // Still held when another program's take-over outlasts the attempts.
    NoteResult result = written ? NOTE_HELD : NOTE_NONE;
    // Whether the note at path is the one this program made.
    const auto inPlace = [&name, &mine] {
        struct stat now;
        return StatNoLink(name, now) && SameFile(now, mine);
    };
    for (int attempt = 0; written && attempt < 2000; ++attempt) {
        if (::link(temp.constData(), name.constData()) == 0) {
            result = inPlace() ? NOTE_MADE : NOTE_HELD;
            break;
        }
        if (errno != EEXIST) {
            result = NOTE_NONE;
            break;
        }
        qint64 pid = 0;
        QString host;
        bool marking = false;
        struct stat stale;
        if (!StatNoLink(name, stale))
            continue;
        if (NamedHolder(path, pid, host, marking)) {
            result = NOTE_HELD;
            break;
        }
        if (::symlink(temp.constData(), claim.constData()) != 0) {
            if (errno != EEXIST) {
                result = NOTE_NONE;
                break;
            }
            // Another program takes the note over now: what it leaves is read then. A claim
            // whose program is gone claims nothing.
            if (!ProcessLives(ClaimOwner(claim)))
                ::unlink(claim.constData());
            else
                ::usleep(500);
            continue;
        }
        // Claimed: the note is still the one judged gone only where no other program replaced
        // it meanwhile; then it is this program's to replace.
        struct stat now;
        const bool same = StatNoLink(name, now) && SameFile(now, stale) && !NamedHolder(path, pid, host, marking);
        const bool replaced = same && ::rename(temp.constData(), name.constData()) == 0;
        ::unlink(claim.constData());
        if (replaced) {
            result = inPlace() ? NOTE_MADE : NOTE_HELD;
            break;
        }
    }
    ::unlink(temp.constData());
    return result;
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

// The locks of this program that hold a note where the kernel takes no lock: a run's and the
// document's hold may share one.
std::vector<const CJobLock*>& NoteLocks()
{
    static auto* locks = new std::vector<const CJobLock*>;
    return *locks;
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

void CJobLock::WriteNotes(const QString& docPath)
{
    // Beside the job, else in the state folder.
    const QByteArray note = OwnNote(docPath);
    const QString state = StatePathFor(docPath);
    if (!WriteNote(PathFor(docPath), note) && !state.isEmpty() && QDir().mkpath(QFileInfo(state).absolutePath()))
        WriteNote(state, note);
}

CJobLock::Result CJobLock::Take(const QString& docPath, bool marks)
{
    Release();
    if (docPath.isEmpty())
        return NOT_LOCKED;
    switch (gf_LockFile(docPath, m_nLock)) {
    case FILELOCK_TAKEN:
        break;
    case FILELOCK_HELD:
        return HELD_ELSEWHERE;
    case FILELOCK_REFUSED: {
        // A living program's note in either place holds the job: a folder may refuse one program
        // a note beside the job and take another's (read-only to one user), and the first one's
        // stands in the state folder.
        qint64 pid = 0;
        QString host;
        bool marking = false;
        const auto livingNote = [&](const QString& note) { return !note.isEmpty() && NamedHolder(note, pid, host, marking); };
        if (livingNote(PathFor(docPath)) || livingNote(StatePathFor(docPath)))
            return HELD_ELSEWHERE;
        // Beside the job, where every station finds it; else at least this machine's programs. A
        // document's hold (values its runs used that the file does not hold yet) is noted too: it
        // keeps other programs off as the kernel's lock of it would.
        if (marks) {
            m_strMarked = JobFile(docPath);
            ++MarkingRuns()[m_strMarked];
        }
        bool held = false;
        for (const QString& note : {PathFor(docPath), StatePathFor(docPath)}) {
            if (note.isEmpty() || (note != PathFor(docPath) && !QDir().mkpath(QFileInfo(note).absolutePath())))
                continue;
            NoteResult made = MakeNote(note, docPath);
            // Made at once in the other place by another program: neither marks.
            if (made == NOTE_MADE && livingNote(note == PathFor(docPath) ? StatePathFor(docPath) : PathFor(docPath))) {
                CRunRecord::Disk()->Remove(note);
                made = NOTE_HELD;
            }
            if (made == NOTE_MADE) {
                m_strDocPath = docPath;
                m_strNote = note;
                NoteLocks().push_back(this);
                // The state folder is this machine's: a program on another station finds no
                // note there and may mark the job too.
                return note == PathFor(docPath) ? TAKEN : NO_LOCKS;
            }
            if (made == NOTE_HELD) {
                held = true;
                break;
            }
        }
        // Not taken: nothing of this run counts as marking it.
        if (marks && --MarkingRuns()[m_strMarked] <= 0)
            MarkingRuns().remove(m_strMarked);
        m_strMarked.clear();
        // A note that stands is another program's even where it let go since it was read: a
        // run begun now on a note judged only later would mark beside that program's.
        return held || IsHeldElsewhere(docPath) ? HELD_ELSEWHERE : NO_LOCKS;
    }
    case FILELOCK_NOFILE:
        return NOT_LOCKED;
    }
    m_strDocPath = docPath;
    // Counted under the name it had when taken: the file may move while the run marks it.
    m_strMarked = marks ? JobFile(docPath) : QString();
    if (marks) {
        ++MarkingRuns()[m_strMarked];
        RunLocks().push_back(this);
    }
    // Who holds it and what it does, for the others to tell.
    WriteNotes(docPath);
    return TAKEN;
}

CJobLock::Result CJobLock::TakeToSave(const QString& docPath)
{
    Release();
    if (docPath.isEmpty() || !TakesNoLocks(docPath))
        return NOT_LOCKED;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)})
        if (!note.isEmpty() && IsOwnNote(ReadNote(note)))
            return NOT_LOCKED;
    switch (MakeNote(PathFor(docPath), docPath)) {
    case NOTE_MADE:
        m_strDocPath = docPath;
        m_strNote = PathFor(docPath);
        return TAKEN;
    case NOTE_HELD:
        return HELD_ELSEWHERE;
    case NOTE_NONE:
        break;
    }
    // The folder takes no note: saved as before, with nothing to keep others out.
    return NO_LOCKS;
}

void CJobLock::Release()
{
    RunLocks().erase(std::remove(RunLocks().begin(), RunLocks().end(), this), RunLocks().end());
    if (!m_strNote.isEmpty()) {
        NoteLocks().erase(std::remove(NoteLocks().begin(), NoteLocks().end(), this), NoteLocks().end());
        if (const QString marked = std::exchange(m_strMarked, QString()); !marked.isEmpty())
            if (--MarkingRuns()[marked] <= 0)
                MarkingRuns().remove(marked);
        // Another lock of this program on the note (the document's hold after a run) keeps it,
        // saying what it does now.
        const QString note = std::exchange(m_strNote, QString());
        const bool stays = std::any_of(NoteLocks().begin(), NoteLocks().end(),
                                       [&note](const CJobLock* l) { return l->m_strNote == note; });
        if (IsOwnNote(ReadNote(note))) {
            if (stays)
                WriteNote(note, OwnNote(m_strDocPath));
            else
                CRunRecord::Disk()->Remove(note);
        }
        m_strDocPath.clear();
    }
    if (m_nLock == 0)
        return;
    if (const QString marked = std::exchange(m_strMarked, QString()); !marked.isEmpty())
        if (--MarkingRuns()[marked] <= 0)
            MarkingRuns().remove(marked);
    const QStringList notes = {PathFor(m_strDocPath), StatePathFor(m_strDocPath)};
    // The note goes with the last hold of this program on the job, where it still names it; a
    // hold that stays says what it does now.
    if (gf_UnlockFile(std::exchange(m_nLock, 0))) {
        for (const QString& note : notes)
            if (!note.isEmpty() && IsOwnNote(ReadNote(note)))
                CRunRecord::Disk()->Remove(note);
    } else {
        WriteNotes(m_strDocPath);
    }
    m_strDocPath.clear();
}

QString CJobLock::FileNow() const
{
    return m_nLock ? gf_LockedFilePath(m_nLock) : QString();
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
    bool marking = false;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)})
        if (!note.isEmpty() && NamedHolder(note, pid, host, marking))
            return TakesNoLocks(docPath);
    return false;
}

bool CJobLock::NotedHolderLives(const QString& docPath)
{
    qint64 pid = 0;
    QString host;
    bool marking = false;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)})
        if (!note.isEmpty() && NamedHolder(note, pid, host, marking))
            return true;
    return false;
}

QString CJobLock::HeldElsewhereText(const QString& docPath)
{
    const QString path = QDir::toNativeSeparators(docPath);
    qint64 pid = 0;
    QString host;
    bool marking = true;
    for (const QString& note : {PathFor(docPath), StatePathFor(docPath)}) {
        if (note.isEmpty() || !NamedHolder(note, pid, host, marking))
            continue;
        const QString text =
            marking ? gf_Str(QStringLiteral("MARKSTR_JOBMARKEDELSEWHERE"),
                             QStringLiteral("%1 is being marked by another program (process %2 on %3): this program "
                                            "marks it only once that run has ended."))
                    : gf_Str(QStringLiteral("MARKSTR_JOBHELDELSEWHERE"),
                             QStringLiteral("%1 is held by another program (process %2 on %3), which marks nothing now "
                                            "but holds values its runs used that the file does not hold yet: this "
                                            "program marks it once that program has saved it or let it go."));
        return text.arg(path, QString::number(pid), host.isEmpty() ? QSysInfo::machineHostName() : host);
    }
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
    // Marked now: where the run's lock holds the file, wherever it went.
    if (to.isEmpty() && !from.isEmpty() && !QFileInfo::exists(from))
        to = RunJobFileNow(from);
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

QString gf_DocumentJobFile()
{
    return DocumentJob().FileNow();
}

bool gf_RunMarksJob()
{
    return !MarkingRuns().isEmpty();
}

namespace {

// What the operator reads of the values another program's runs used on the file at path past
// those doc stands at (empty: none); with refuse they stay used in doc and in what it saves.
QString PassedOnFileNote(CFennix* doc, const QString& path, bool refuse)
{
    const QString passed = gf_ValuesPassedOnFile(doc, path, refuse);
    if (passed.isEmpty())
        return QString();
    return QLatin1Char('\n')
           + gf_Str(QStringLiteral("MARKSTR_JOBCHANGEDUSED"),
                    QStringLiteral("Another program used %1 on it: they stay used and no part marks them."))
                 .arg(passed);
}

} // namespace

namespace {

// Another name of the job at docPath in its folder, a file that was one with it until a save
// wrote one of them anew (a hard link's), which another program holds now (empty: none): its
// run marks the values of this job too.
QString SplitNameHeldElsewhere(const QString& docPath)
{
    const QString id = gf_JobFileId(docPath);
    if (id.isEmpty())
        return QString();
    const QDir dir(QFileInfo(docPath).absolutePath());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        const QString other = gf_JobFileId(path);
        // Only a name of the job is asked for its lock: asking opens the file for writing, which
        // sync tools and other clients see as a write.
        if (!other.isEmpty() && !gf_IsSameFile(other, id) && gf_OfOneFile(other, id, {dir.path()}) && gf_FileLockedElsewhere(path))
            return path;
    }
    return QString();
}

} // namespace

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
    if (const QString other = SplitNameHeldElsewhere(docPath); !other.isEmpty()) {
        job.Release();
        box(CJobLock::HeldElsewhereText(other), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!gf_FileChangedOnDisk(docPath))
        return true;
    // Marked from what this program holds, a job another program marked since would mark its
    // values again, and its saves would write the file back.
    const QString path = QDir::toNativeSeparators(docPath);
    // The values its file went on past are another program's: whatever the answer, none is
    // marked again here.
    CFennix* doc = gf_GetFennix();
    const QString passed = PassedOnFileNote(doc, docPath, false);
    const int answer =
        canReopen ? box(gf_Str(QStringLiteral("MARKSTR_JOBCHANGEDONDISK"),
                               QStringLiteral("%1 was changed on disk since this program opened or saved it (another "
                                              "program may have marked it).\nYes: open it again from the disk and mark "
                                              "that.\nNo: mark the document as this program holds it; its saves replace "
                                              "the file.\nCancel: do not mark."))
                                .arg(path)
                            + passed,
                        MB_YESNOCANCEL | MB_ICONQUESTION)
                  : box(gf_Str(QStringLiteral("MARKSTR_JOBCHANGEDKEEP"),
                               QStringLiteral("%1 was changed on disk since this program opened or saved it (another "
                                              "program may have marked it).\nOK: mark the document as this program holds "
                                              "it; its saves replace the file.\nCancel: do not mark (open the file again "
                                              "to mark what it holds)."))
                                .arg(path)
                            + passed,
                        MB_OKCANCEL | MB_ICONQUESTION);
    if (answer == IDNO || (!canReopen && answer == IDOK)) {
        gf_ValuesPassedOnFile(doc, docPath, true);
        // Kept: the file as it stands is not asked about again.
        QFile f(docPath);
        if (f.open(QIODevice::ReadOnly))
            gf_NoteFileContent(docPath, f.readAll());
        // The document is not that file: its run's record holds it as the program has it.
        if (doc)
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
                + gf_Str(QStringLiteral("FILE_JOBHELDNOSAVE"),
                         QStringLiteral("It is not saved over while that program holds it: save it under another "
                                        "name.")),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The document's own file went on past its values in another program's runs: a file written
    // from it under another name would hold them as not yet used.
    CFennix* doc = gf_GetFennix();
    const QString own = gf_GetCurFileName();
    if (const QString went = gf_ValuesWentOnFromGoneFile(doc, own); !went.isEmpty())
        box(went, MB_OK | MB_ICONINFORMATION);
    if (!own.isEmpty() && gf_PathAsSpelt(own) != gf_PathAsSpelt(path)
        && gf_FileChangedOnDisk(own))
        if (const QString passed = PassedOnFileNote(doc, own, true); !passed.isEmpty())
            box(gf_Str(QStringLiteral("FILE_SAVEASCHANGED"),
                       QStringLiteral("%1 was changed on disk since this program opened or saved it (another program "
                                      "may have marked it)."))
                        .arg(QDir::toNativeSeparators(own))
                    + passed,
                MB_OK | MB_ICONINFORMATION);
    // Another program's version, written over unasked, would lose the values it marked, and
    // the next run here would mark them again.
    if (!gf_FileChangedOnDisk(path))
        return true;
    if (box(gf_Str(QStringLiteral("FILE_SAVEOVERCHANGED"),
                   QStringLiteral("%1 was changed on disk since this program opened or saved it (another program "
                                  "may have saved or marked it). Write this program's document over it?\nNo: "
                                  "nothing is saved; open the file again to see what it holds."))
                .arg(QDir::toNativeSeparators(path))
            + PassedOnFileNote(doc, path, false),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return false;
    // Written over, the file loses them: the document keeps them used, and its save notes them.
    gf_ValuesPassedOnFile(doc, path, true);
    return true;
}
