#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/JobSave.h"
#include "platform/zel1/RunRecord.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A share: an exclusive lock only on a file opened for writing.
int ShareFlock(int fd, int operation)
{
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// A file system that keeps no lock at all.
int NoFlock(int, int)
{
    errno = ENOLCK;
    return -1;
}

// What the last lock call of a save saw of the job: whether another program could have taken it.
struct SaveProbe
{
    QString job;
    int calls = 0;
    bool heldThen = false;
} g_probe;

// Whether an open of the job of its own is kept out of it, as another program's is.
bool OthersKeptOut(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool out = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    return out;
}

int ProbingFlock(int fd, int operation)
{
    ++g_probe.calls;
    g_probe.heldThen = OthersKeptOut(g_probe.job);
    return ::flock(fd, operation);
}

int ProbingNoFlock(int, int)
{
    ++g_probe.calls;
    QFile note(CJobLock::PathFor(g_probe.job));
    g_probe.heldThen = note.open(QIODevice::ReadOnly) && note.readAll().startsWith(QByteArray::number(::getpid()) + '\n');
    errno = ENOLCK;
    return -1;
}

class JobLockTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CRunRecord::SetStateFolder(workDir.filePath("state"));
        ASSERT_TRUE(workDir.writeFile("job.tlx", "job"));
        job = workDir.filePath("job.tlx");
    }
    void TearDown() override
    {
        gf_SetFileLockCall(nullptr);
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        CRunRecord::SetStateFolder(QString());
        TolvexTest::TearDown();
    }
    // Whether a process of its own takes the lock of the file at path (the job's) now.
    bool OthersMayLock(const QString& path = QString())
    {
        return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-x"),
                                                           path.isEmpty() ? job : path, QStringLiteral("true")})
               == 0;
    }
    // What the operator is told as a run takes the job at path through lock; runs: whether it
    // may mark.
    static QStringList TakeJobTold(CJobLock& lock, const QString& path, bool& runs)
    {
        QStringList told;
        runs = gf_TakeJob(lock, path, [&told](const QString& text, unsigned) {
            told << text;
            return IDOK;
        }, false);
        return told;
    }
    QString job;
    QProcess other;
};

TEST_F(JobLockTest, AShareThatLocksOnlyFilesOpenForWritingLocksTheJob)
{
    gf_SetFileLockCall(ShareFlock);
    CJobLock lock;
    ASSERT_EQ(lock.Take(job), CJobLock::TAKEN);
    gf_SetFileLockCall(nullptr);
    EXPECT_FALSE(OthersMayLock());
    lock.Release();
    EXPECT_TRUE(OthersMayLock());
}

// A save through one name of a hard link writes a new file there; the other name keeps the file
// the run held, a name of the same job still: held as long as the run's lock is.
TEST_F(JobLockTest, ASaveThatSplitsAHardLinkHoldsBothNames)
{
    const QString link = workDir.filePath("ln1.tlx");
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(link).constData()), 0);
    CFennix doc;
    gf_SetFennix(&doc);
    CJobLock lock;
    ASSERT_EQ(lock.Take(job, true), CJobLock::TAKEN);
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    EXPECT_FALSE(OthersMayLock(job));
    EXPECT_FALSE(OthersMayLock(link));
    EXPECT_FALSE(CJobLock::IsHeldElsewhere(link));
    lock.Release();
    EXPECT_TRUE(OthersMayLock(job));
    EXPECT_TRUE(OthersMayLock(link));
    gf_SetFennix(nullptr);
}

// Where the kernel takes no lock, the note beside the job, made only where none stands, keeps
// programs apart: a living program's note refuses the job, one whose program is gone does not.
TEST_F(JobLockTest, WhereTheKernelTakesNoLockTheNoteKeepsProgramsApart)
{
    gf_SetFileLockCall(NoFlock);
    const QString note = CJobLock::PathFor(job);
    {
        CJobLock lock;
        ASSERT_EQ(lock.Take(job), CJobLock::TAKEN);
        EXPECT_TRUE(lock.IsTaken());
        EXPECT_TRUE(QFile::exists(note));
    }
    EXPECT_FALSE(QFile::exists(note));

    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    while (!OtherProgramLock(other.processId()).contains("\nsleep\n"))
        QThread::msleep(5);
    ASSERT_TRUE(workDir.writeFile("job.tlx.lock", OtherProgramLock(other.processId())));
    CJobLock lock;
    EXPECT_EQ(lock.Take(job), CJobLock::HELD_ELSEWHERE);
    EXPECT_TRUE(CJobLock::IsHeldElsewhere(job));
    EXPECT_TRUE(QFile::exists(note));

    other.kill();
    other.waitForFinished();
    EXPECT_FALSE(CJobLock::IsHeldElsewhere(job));
    EXPECT_EQ(lock.Take(job), CJobLock::TAKEN);
}

// A save holds the job's lock while its file takes the job's place: a job another program
// holds is not written over, and the lock is free again after a save.
TEST_F(JobLockTest, ASaveOverAJobAnotherProgramHoldsWritesNothing)
{
    CFennix doc;
    gf_SetFennix(&doc);
    other.start(QStringLiteral("bash"), {QStringLiteral("-c"), LockedBy, job});
    ASSERT_TRUE(other.waitForStarted());
    // Once it sleeps the lock is its alone: the flock that took it for it has ended, and ends
    // with it no more after the kill.
    while (!OtherProgramLock(other.processId()).contains("\nsleep\n") && other.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_TRUE(CJobLock::IsHeldElsewhere(job));
    EXPECT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_CHANGED);
    EXPECT_EQ(workDir.readFile("job.tlx"), QByteArray("job"));
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    EXPECT_NE(workDir.readFile("job.tlx"), QByteArray("job"));
    EXPECT_TRUE(OthersMayLock());
    gf_SetFennix(nullptr);
}

// A run's start asks the job's other names whether another program holds them: a file of the
// folder that is neither a name of the job nor its lock's note is not opened for writing (sync tools and other clients
// take that for a write), however many the folder holds. A name a save split from the job is.
TEST_F(JobLockTest, ARunsStartWritesNoFileButTheJobs)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("other%1.tlx").arg(i), "other"));
    const QString split = workDir.filePath("split.tlx");
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(split).constData()), 0);
    CFennix doc;
    gf_SetFennix(&doc);
    {
        CJobLock lock;
        ASSERT_EQ(lock.Take(job, true), CJobLock::TAKEN);
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(workDir.path()).constData(), IN_CLOSE_WRITE), 0);
    CJobLock lock;
    int boxes = 0;
    EXPECT_TRUE(gf_TakeJob(lock, job, [&boxes](const QString&, unsigned) { return ++boxes, IDOK; }, false));
    EXPECT_EQ(boxes, 0);
    QStringList written;
    alignas(struct inotify_event) char events[65536];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(events + at);
            if (e->len > 0)
                written << QString::fromUtf8(e->name);
            at += ssize_t(sizeof(struct inotify_event) + e->len);
        }
    ::close(watch);
    written.removeDuplicates();
    written.removeAll(QStringLiteral("job.tlx"));
    written.removeAll(QStringLiteral("split.tlx"));
    written.removeAll(QStringLiteral("job.tlx.lock"));
    EXPECT_EQ(written, QStringList()) << written.join(' ').toStdString();
    lock.Release();
    gf_SetFennix(nullptr);
}

// A save over a job another program holds is refused, told as that program does: one that
// marks nothing now has no run that goes on.
TEST_F(JobLockTest, ASaveRefusedOverAHeldJobTellsWhatTheHolderDoes)
{
    gf_SetFileLockCall(NoFlock);
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    while (!OtherProgramLock(other.processId()).contains("\nsleep\n"))
        QThread::msleep(5);
    for (const bool marking : {true, false}) {
        SCOPED_TRACE(marking ? "marking" : "holding");
        ASSERT_TRUE(workDir.writeFile("job.tlx.lock", OtherProgramLock(other.processId()) + (marking ? "marking\n" : "holding\n")));
        QStringList told;
        EXPECT_FALSE(gf_MayWriteJob(job, [&told](const QString& text, unsigned) { return told << text, IDOK; }));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].contains(QStringLiteral("is being marked by another program")), marking) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains(QStringLiteral("run goes on"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("save it under another name"))) << told[0].toStdString();
    }
}

// Where the job's folder takes no note, the note in the state folder keeps out only this
// machine's programs: the operator is told that another program may mark the job, and the run
// goes on holding that note.
TEST_F(JobLockTest, WhereTheJobsFolderTakesNoNoteTheOperatorIsToldAnotherProgramMayMarkIt)
{
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("ro")));
    ASSERT_TRUE(workDir.writeFile("ro/job.tlx", "job"));
    const QString shared = workDir.filePath("ro/job.tlx");
    gf_SetFileLockCall(NoFlock);
    CReadOnlyFolder ro(workDir.filePath("ro"));
    ASSERT_TRUE(ro.IsReadOnly());
    CJobLock lock;
    bool runs = false;
    const QStringList told = TakeJobTold(lock, shared, runs);
    ASSERT_TRUE(runs);
    EXPECT_EQ(told, QStringList{CJobLock::NoLocksText(shared)});
    EXPECT_TRUE(lock.IsTaken());
    EXPECT_TRUE(QFile::exists(CJobLock::StatePathFor(shared)));
    lock.Release();
    EXPECT_FALSE(QFile::exists(CJobLock::StatePathFor(shared)));
}

// Where the kernel takes no lock, a folder may refuse one program a note beside the job and take
// another's (a share read-only to one user): the first program's note stands in the state
// folder. A living program's note there holds the job for a program of that state folder that
// can write beside the job, as one beside it does; a gone program's note does not.
TEST_F(JobLockTest, WhereTheKernelTakesNoLockALivingProgramsNoteInTheStateFolderHoldsTheJob)
{
    gf_SetFileLockCall(NoFlock);
    const QString state = CJobLock::StatePathFor(job);
    ASSERT_FALSE(state.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(state).absolutePath()));
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    while (!OtherProgramLock(other.processId()).contains("\nsleep\n"))
        QThread::msleep(5);
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(OtherProgramLock(other.processId())), OtherProgramLock(other.processId()).size());
    }
    CJobLock lock;
    EXPECT_EQ(lock.Take(job), CJobLock::HELD_ELSEWHERE);
    EXPECT_FALSE(lock.IsTaken());
    EXPECT_FALSE(QFile::exists(CJobLock::PathFor(job)));
    bool runs = true;
    EXPECT_EQ(TakeJobTold(lock, job, runs), QStringList{CJobLock::HeldElsewhereText(job)});
    EXPECT_FALSE(runs);

    other.kill();
    other.waitForFinished();
    EXPECT_EQ(lock.Take(job), CJobLock::TAKEN);
    EXPECT_TRUE(QFile::exists(CJobLock::PathFor(job)));
}

// Where the kernel takes no lock, the document's hold of a job (values its runs used that the
// file does not hold yet) is noted beside the job as a run's lock is: another program does not
// take the job while it stands, nor once a run on the held job ended; it takes it once the
// document lets go.
TEST_F(JobLockTest, WhereTheKernelTakesNoLockTheDocumentsHoldKeepsOtherProgramsOff)
{
    gf_SetFileLockCall(NoFlock);
    QProcess taker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLVEX_JOBLOCK_TAKER"), job);
    taker.setProcessEnvironment(env);
    taker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JobLockTest.Taker")});
    ASSERT_TRUE(taker.waitForStarted());
    int round = 0;
    // What the other program says when it takes the job now, then lets go.
    const auto takes = [&] {
        const QString go = workDir.filePath(QStringLiteral("go%1").arg(++round));
        taker.write("take " + QFile::encodeName(go) + '\n');
        QByteArray said;
        for (int lines = 0; lines < 2;) {
            while (!taker.canReadLine())
                if (!taker.waitForReadyRead(30000))
                    return QByteArray("none");
            if (const QByteArray line = taker.readLine().trimmed(); line.startsWith("SAID ")) {
                said = line.mid(5);
                if (++lines == 1)
                    EXPECT_TRUE(workDir.writeFile(QFileInfo(go).fileName(), ""));
            }
        }
        taker.write("release\n");
        while (!taker.canReadLine())
            if (!taker.waitForReadyRead(30000))
                break;
        taker.readLine();
        return said;
    };
    ASSERT_TRUE(gf_HoldDocumentJob(job));
    EXPECT_TRUE(QFile::exists(CJobLock::PathFor(job)));
    EXPECT_EQ(takes(), QByteArray("HELD"));
    {
        CJobLock run;
        EXPECT_EQ(run.Take(job), CJobLock::TAKEN);
        EXPECT_EQ(takes(), QByteArray("HELD"));
    }
    EXPECT_TRUE(QFile::exists(CJobLock::PathFor(job)));
    EXPECT_EQ(takes(), QByteArray("HELD"));
    gf_LetGoOfDocumentJob();
    EXPECT_FALSE(QFile::exists(CJobLock::PathFor(job)));
    EXPECT_EQ(takes(), QByteArray("TAKEN"));
    taker.closeWriteChannel();
    taker.waitForFinished();
}

// A save keeps the job from other programs until its new file stands in the job's place: at its
// last lock call, right before the rename, nobody else may take the job (the kernel's lock, or
// where the kernel takes none, this program's note). A run's note stays the run's after it.
TEST_F(JobLockTest, ASaveHoldsTheJobUntilItsFileStandsInItsPlace)
{
    const struct
    {
        const char* name;
        FileLockCall call;
        bool runHolds;   // a run of this program holds the job through the save
    } cases[] = {
        {"the kernel's lock", ProbingFlock, false},
        {"the kernel's lock, a run holding it", ProbingFlock, true},
        {"no lock of the kernel", ProbingNoFlock, false},
        {"no lock of the kernel, a run holding it", ProbingNoFlock, true},
    };
    CFennix doc;
    gf_SetFennix(&doc);
    g_probe.job = job;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gf_SetFileLockCall(c.call);
        CJobLock run;
        if (c.runHolds)
            ASSERT_EQ(run.Take(job), CJobLock::TAKEN);
        g_probe.calls = 0;
        g_probe.heldThen = false;
        JobSave save;
        save.path = job;
        save.box = [](const QString&, unsigned) { return IDYES; };
        ASSERT_EQ(gf_SaveJob(save), TLXF_OK);
        EXPECT_GT(g_probe.calls, 0);
        EXPECT_TRUE(g_probe.heldThen);
        EXPECT_EQ(QFile::exists(CJobLock::PathFor(job)), c.runHolds);
        run.Release();
        EXPECT_FALSE(QFile::exists(CJobLock::PathFor(job)));
        gf_SetFileLockCall(nullptr);
        EXPECT_TRUE(OthersMayLock());
    }
    gf_SetFennix(nullptr);
}

// Programs that take a job where the kernel keeps no lock, processes of their own started at
// once, each round: with no note there, or with the note of a program that is gone, exactly one
// of them holds the job.
TEST_F(JobLockTest, WhereTheKernelTakesNoLockOneOfManyProgramsTakingTheJobAtOnceHoldsIt)
{
    const struct
    {
        const char* name;
        bool deadNote;
        int takers, rounds;
    } cases[] = {
        {"no note", false, 2, 100},
        {"a gone program's note", true, 2, 100},
        {"a gone program's note, five programs", true, 5, 40},
    };
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QProcess>> takers;
        for (int i = 0; i < c.takers; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TOLVEX_JOBLOCK_TAKER"), job);
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=JobLockTest.Taker")});
            ASSERT_TRUE(p->waitForStarted());
            takers.push_back(std::move(p));
        }
        // What the taker says, past what its test runner prints.
        const auto answer = [](QProcess& p) {
            for (;;) {
                while (!p.canReadLine())
                    if (!p.waitForReadyRead(30000))
                        return QByteArray("none");
                if (const QByteArray line = p.readLine().trimmed(); line.startsWith("SAID "))
                    return line.mid(5);
            }
        };
        int twice = 0, none = 0;
        for (int round = 0; round < c.rounds; ++round) {
            if (c.deadNote)
                ASSERT_TRUE(workDir.writeFile("job.tlx.lock", OtherProgramLock(gonePid)));
            // Each waits for the start at once, spinning: they take it together.
            const QString go = workDir.filePath(QStringLiteral("go%1").arg(round));
            for (auto& p : takers)
                p->write("take " + QFile::encodeName(go) + '\n');
            for (auto& p : takers)
                ASSERT_EQ(answer(*p), QByteArray("waiting"));
            ASSERT_TRUE(workDir.writeFile(QFileInfo(go).fileName(), ""));
            int held = 0;
            for (auto& p : takers) {
                const QByteArray said = answer(*p);
                ASSERT_NE(said, QByteArray("none"));
                held += said == "TAKEN";
            }
            twice += held > 1;
            none += held == 0;
            for (auto& p : takers)
                p->write("release\n");
            for (auto& p : takers)
                ASSERT_EQ(answer(*p), QByteArray("released"));
            ASSERT_FALSE(QFile::exists(CJobLock::PathFor(job)));
        }
        EXPECT_EQ(twice, 0) << "rounds with more than one holder of " << c.rounds;
        EXPECT_EQ(none, 0) << "rounds with no holder of " << c.rounds;
        for (auto& p : takers) {
            p->closeWriteChannel();
            p->waitForFinished();
        }
    }
}

// One of the programs above: takes and lets go of the job when told, and says what it got.
TEST_F(JobLockTest, Taker)
{
    const QString path = qEnvironmentVariable("TOLVEX_JOBLOCK_TAKER");
    if (path.isEmpty())
        GTEST_SKIP() << "started by a test only";
    gf_SetFileLockCall(NoFlock);
    CJobLock lock;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("take ", 0) == 0) {
            const QByteArray go = QByteArray::fromStdString(line.substr(5));
            std::cout << "SAID waiting" << std::endl;
            struct stat st;
            while (::stat(go.constData(), &st) != 0) {
            }
            const CJobLock::Result r = lock.Take(path);
            std::cout << "SAID " << (r == CJobLock::TAKEN ? "TAKEN" : r == CJobLock::HELD_ELSEWHERE ? "HELD" : "NOLOCKS")
                      << std::endl;
        } else if (line == "release") {
            lock.Release();
            std::cout << "SAID released" << std::endl;
        }
    }
}

} // namespace
