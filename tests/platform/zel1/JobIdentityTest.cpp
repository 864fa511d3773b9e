#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Birth times read or not, as the file system keeps them or not, while it stands.
class BirthTimes
{
public:
    explicit BirthTimes(bool read) : m_bBefore(gf_SetFileBirthTimesRead(read)) {}
    ~BirthTimes() { gf_SetFileBirthTimesRead(m_bBefore); }

private:
    bool m_bBefore;
};

class JobIdentityTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CRunRecord::SetStateFolder(workDir.filePath("state"));
    }
    void TearDown() override
    {
        CRunRecord::SetStateFolder(QString());
        TolvexTest::TearDown();
    }
};

// What each answer says of a file beside the job's own, as the record of a run on the job
// (made while the job stood at its path) knows it.
struct IdentityCase
{
    const char* name;
    // Makes the file to ask about from the job's file; returns its path.
    QString (*make)(const QString& job);
    bool samePath;      // gf_JobPath names the job's file
    bool recordNames;   // gf_RecordNamesDocument: the record is offered there
    bool ownFile;       // gf_IsJobsOwnFile: a save there ends the record
};

QString Folder(const QString& job)
{
    return QFileInfo(job).absolutePath();
}

const IdentityCase IDENTITY_CASES[] = {
    {"the file itself", [](const QString& job) { return job; }, true, true, true},
    {"a path spelt two ways",
     [](const QString& job) {
         QDir(Folder(job)).mkdir(QStringLiteral("sub"));
         return Folder(job) + QStringLiteral("/./sub/../job.tlx");
     },
     true, true, true},
    {"a symlink",
     [](const QString& job) {
         const QString at = Folder(job) + QStringLiteral("/link.tlx");
         QFile::link(job, at);
         return at;
     },
     true, true, true},
    // The same file by another name: offered there, but no save of the job's own file.
    {"a hard link",
     [](const QString& job) {
         const QString at = Folder(job) + QStringLiteral("/hard.tlx");
         ::link(QFile::encodeName(job).constData(), QFile::encodeName(at).constData());
         return at;
     },
     false, true, false},
    {"a rename",
     [](const QString& job) {
         const QString at = Folder(job) + QStringLiteral("/renamed.tlx");
         QFile::rename(job, at);
         return at;
     },
     false, true, true},
    {"a copy of the same bytes",
     [](const QString& job) {
         const QString at = Folder(job) + QStringLiteral("/copy.tlx");
         QFile::copy(job, at);
         return at;
     },
     false, false, false},
};

// On a file system without birth times too: a rename or a link changes the file's change time,
// and the job stays the one file all the same.
TEST_F(JobIdentityTest, EachWayToReachAFileIsJudgedAsTheJobsOrNot)
{
    for (const bool birthTimes : {true, false})
    for (const IdentityCase& c : IDENTITY_CASES) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(birthTimes ? "birth times" : "no birth times");
        const BirthTimes kept(birthTimes);
        const QString folder = workDir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))
                                                + (birthTimes ? QString() : QStringLiteral("_no_birth")));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString job = folder + QStringLiteral("/job.tlx");
        ASSERT_TRUE(workDir.writeFile(QDir(workDir.path()).relativeFilePath(job), "job bytes"));
        CRunRecord::Left left;
        left.docPath = gf_JobPath(job);
        left.docId = gf_JobFileId(job);
        const QString jobPath = left.docPath;
        ASSERT_FALSE(left.docId.isEmpty());

        const QString at = c.make(job);
        ASSERT_TRUE(QFileInfo::exists(at));
        EXPECT_EQ(gf_JobPath(at) == jobPath, c.samePath);
        EXPECT_EQ(gf_RecordNamesDocument(left, at, gf_RecordBesidePath(jobPath)), c.recordNames);
        EXPECT_EQ(gf_IsJobsOwnFile(left.docPath, false, left.docId, at, gf_JobFileId(at, IdOf::THERE_OR_OPENED)), c.ownFile);
        EXPECT_EQ(gf_IsFileKnownAs(at, left.docId), c.recordNames);
    }
}

// A file made in the place of a removed one, in the inode the kernel gave it back, is another.
TEST_F(JobIdentityTest, AFileMadeAnewWhereTheJobWasIsAnother)
{
    for (const bool birthTimes : {true, false}) {
        SCOPED_TRACE(birthTimes ? "birth times" : "no birth times");
        const BirthTimes kept(birthTimes);
        ASSERT_TRUE(workDir.writeFile("job.tlx", "job"));
        const QString job = workDir.filePath("job.tlx");
        const QString id = gf_JobFileId(job);
        ASSERT_TRUE(QFile::remove(job));
        ASSERT_TRUE(workDir.writeFile("job.tlx", "job"));
        EXPECT_FALSE(gf_IsFileKnownAs(job, id)) << id.toStdString() << " " << gf_JobFileId(job).toStdString();
        ASSERT_TRUE(QFile::remove(job));
    }
}

TEST_F(JobIdentityTest, APathToNoFileIsNamedWholeAndCleanedOnlyWhereThatFormIsAsked)
{
    const QString spelt = workDir.filePath("gone/./sub/../job.tlx");
    EXPECT_EQ(gf_JobPath(spelt), QDir::cleanPath(spelt));
    EXPECT_EQ(gf_PathAsSpelt(QStringLiteral("relative.tlx")), QDir::current().absoluteFilePath(QStringLiteral("relative.tlx")));
    EXPECT_EQ(gf_RecordBesidePath(spelt), QDir::cleanPath(spelt) + QStringLiteral(".run"));
    // A file gone, never opened here: nothing of it is noted.
    EXPECT_FALSE(gf_NotedFileLeftPath(spelt));
    EXPECT_TRUE(gf_JobFileId(spelt, IdOf::OPENED_GONE).isEmpty());
}

// A job moved away as the run began: nothing written at its old path is it, whatever it is.
TEST_F(JobIdentityTest, AJobThatLeftItsPathAsTheRunBeganOwnsNoFile)
{
    ASSERT_TRUE(workDir.writeFile("job.tlx", "job"));
    const QString job = workDir.filePath("job.tlx");
    EXPECT_TRUE(gf_IsJobsOwnFile(job, false, gf_JobFileId(job), job, gf_JobFileId(job)));
    EXPECT_FALSE(gf_IsJobsOwnFile(job, true, gf_JobFileId(job), job, gf_JobFileId(job)));
    // A job without a file: every file is its own.
    EXPECT_TRUE(gf_IsJobsOwnFile(QString(), false, QString(), job, QString()));
}

} // namespace
