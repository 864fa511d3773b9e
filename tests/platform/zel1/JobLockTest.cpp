#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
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

} // namespace
