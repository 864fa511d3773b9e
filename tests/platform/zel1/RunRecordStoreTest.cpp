#include "platform/zel1/RunRecordStore.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QFile>

using namespace runstore;

namespace {

// A disk that counts what goes through it, and fails as told: every write (a full disk), or
// only the renames that put a file in its place (a program killed between the two).
class CCountingDisk : public CRunRecordDisk
{
public:
    CCountingDisk() : m_pBefore(CRunRecord::SetDisk(this)) {}
    ~CCountingDisk() override { CRunRecord::SetDisk(m_pBefore); }
    qint64 Write(int fd, const char* data, qint64 size) override
    {
        ++writes;
        return full ? -1 : CRunRecordDisk::Write(fd, data, size);
    }
    bool Save(const QString& path, const QByteArray& data) override
    {
        ++saves;
        return !full && CRunRecordDisk::Save(path, data);
    }
    bool Rename(const QString& from, const QString& to) override
    {
        ++renames;
        return !full && !failRenames && CRunRecordDisk::Rename(from, to);
    }
    bool full = false;
    bool failRenames = false;
    int writes = 0, saves = 0, renames = 0;

private:
    CRunRecordDisk* m_pBefore;
};

class RunRecordStoreTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CRunRecord::SetStateFolder(workDir.filePath("state"));
        jobs = workDir.filePath("jobs");
        ASSERT_TRUE(QDir().mkpath(jobs));
    }
    void TearDown() override
    {
        CRunRecord::SetStateFolder(QString());
        TolvexTest::TearDown();
    }
    static runbytes::EndedNote Note(const char* key, const QStringList& values)
    {
        runbytes::EndedNote note;
        note.key = QByteArray(key);
        note.began = 1234;
        note.job = QStringLiteral("/jobs/job.tlx");
        note.values = values;
        note.ranges = QStringLiteral("SN \"1\" to \"2\"");
        note.held = QByteArray(20, '\x07');
        return note;
    }
    // The notes of content hash of the run key, in the state folder and beside the jobs.
    QStringList NotesOf(const QByteArray& hash, const QByteArray& key) const
    {
        const QString name = QString::fromLatin1(hash.toHex()) + QLatin1Char('.') + QString::fromLatin1(key.toHex());
        QStringList out;
        for (const QString& dir : EndedDirs(jobs))
            if (QFileInfo::exists(QDir(dir).filePath(name)))
                out << QDir(dir).filePath(name);
        return out;
    }
    QString jobs;
};

TEST_F(RunRecordStoreTest, ANoteStandsInTheStateFolderAndBesideTheFileAndItsFirstStays)
{
    const QByteArray hash(20, '\x42');
    WriteNote(hash, Note("runkey01", {QStringLiteral("1"), QStringLiteral("2")}), jobs);
    WriteNote(hash, Note("runkey01", {QStringLiteral("9")}), jobs);
    const QStringList at = NotesOf(hash, "runkey01");
    ASSERT_EQ(at.size(), 2);
    EXPECT_TRUE(at[0].startsWith(EndedDir()));
    EXPECT_TRUE(at[1].startsWith(SharedEndedDir(jobs)));
    for (const QString& path : at) {
        runbytes::EndedNote read;
        ASSERT_TRUE(ReadNote(path, read));
        EXPECT_EQ(read.values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        EXPECT_EQ(read.held, QByteArray(20, '\x07'));
    }
}

TEST_F(RunRecordStoreTest, SavesAreFollowedOnlyFromTheFileSavedOverToItsSuccessors)
{
    NoteFollows(QStringLiteral("a"), QStringLiteral("b"), jobs);
    NoteFollows(QStringLiteral("b"), QStringLiteral("c"), jobs);
    EXPECT_TRUE(Follows(QStringLiteral("c"), QStringLiteral("a")));
    EXPECT_TRUE(Follows(QStringLiteral("b"), QStringLiteral("b")));
    EXPECT_FALSE(Follows(QStringLiteral("a"), QStringLiteral("c")));
    EXPECT_FALSE(Follows(QStringLiteral("x"), QStringLiteral("a")));
    // A save through each of two names of one file (a hard link): both follow it, neither the
    // other, and all three are one file as saves made it; a file of its own is not.
    NoteFollows(QStringLiteral("b"), QStringLiteral("d"), jobs);
    EXPECT_TRUE(Follows(QStringLiteral("c"), QStringLiteral("b")));
    EXPECT_TRUE(Follows(QStringLiteral("d"), QStringLiteral("a")));
    EXPECT_FALSE(Follows(QStringLiteral("d"), QStringLiteral("c")));
    EXPECT_TRUE(OfOneFile(QStringLiteral("c"), QStringLiteral("d"), {}));
    EXPECT_TRUE(OfOneFile(QStringLiteral("a"), QStringLiteral("d"), {}));
    EXPECT_FALSE(OfOneFile(QStringLiteral("c"), QStringLiteral("x"), {}));
    // Another user's program knows them by the notes shared beside the files.
    QDir(StateDir()).removeRecursively();
    EXPECT_TRUE(Follows(QStringLiteral("c"), QStringLiteral("a"), {jobs}));
    EXPECT_TRUE(OfOneFile(QStringLiteral("c"), QStringLiteral("d"), {jobs}));
    EXPECT_FALSE(Follows(QStringLiteral("c"), QStringLiteral("a")));
    // An earlier program's notes went by the file saved over.
    ASSERT_TRUE(QDir().mkpath(FollowsDir()));
    QFile old(QDir(FollowsDir()).filePath(FollowName(QStringLiteral("p"))));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("q") == 1);
    old.close();
    EXPECT_TRUE(Follows(QStringLiteral("q"), QStringLiteral("p")));
}

// Each retired key stands in a file of its own; an earlier program's list is still read.
TEST_F(RunRecordStoreTest, RetiredKeysStandEachInAFileOfItsOwn)
{
    Retire("short");
    EXPECT_TRUE(RetiredKeys().isEmpty());
    ASSERT_TRUE(workDir.writeFile("state/retired", "listed01listed02"));
    Retire("newest01");
    Retire("newest02");
    EXPECT_EQ(RetiredKeys(), (QSet<QByteArray>{"listed01", "listed02", "newest01", "newest02"}));
    EXPECT_EQ(QDir(RetiredDir()).entryList(QDir::Files).size(), 2);
    // A name that is no key's is not read as one.
    ASSERT_TRUE(workDir.writeFile("state/retired-keys/junk", "junk"));
    EXPECT_EQ(RetiredKeys().size(), 4);
}

// Every store writes through the records' disk: a full disk or a death between a note's bytes
// and its place leaves no store claiming what it does not hold.
TEST_F(RunRecordStoreTest, EveryStoreWritesThroughTheRecordsDisk)
{
    const QByteArray hash(20, '\x43');
    {
        CCountingDisk disk;
        disk.full = true;
        EXPECT_FALSE(WriteNotes({hash}, {false}, Note("runkey02", {QStringLiteral("5")}), jobs));
        NoteFollows(QStringLiteral("d"), QStringLiteral("e"), jobs);
        Retire("runkey03");
        EXPECT_GT(disk.writes, 0);
        EXPECT_GT(disk.saves, 0);
    }
    EXPECT_TRUE(NotesOf(hash, "runkey02").isEmpty());
    EXPECT_FALSE(Follows(QStringLiteral("e"), QStringLiteral("d"), {jobs}));
    EXPECT_FALSE(RetiredKeys().contains("runkey03"));
    {
        CCountingDisk disk;
        disk.failRenames = true;
        EXPECT_FALSE(WriteNotes({hash}, {false}, Note("runkey02", {QStringLiteral("5")}), jobs));
        EXPECT_EQ(disk.renames, 2);
    }
    EXPECT_TRUE(NotesOf(hash, "runkey02").isEmpty());
    // None left half made beside them.
    EXPECT_TRUE(QDir(EndedDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
