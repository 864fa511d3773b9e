#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/RunRecordStore.h"
#include "tests/support/StateFolderTest.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    bool Remove(const QString& path) override
    {
        ++removes;
        return !failRemoves && CRunRecordDisk::Remove(path);
    }
    bool full = false;
    bool failRenames = false;
    bool failRemoves = false;
    int writes = 0, saves = 0, renames = 0, removes = 0;

private:
    CRunRecordDisk* m_pBefore;
};

// A FIFO at path. A reader that waits on it is let go after a while by a writer that answers
// "waited": a test of one that must not wait fails rather than hangs.
class CWaitingFifo
{
public:
    explicit CWaitingFifo(const QString& path) : m_path(QFile::encodeName(path))
    {
        made = ::mkfifo(m_path.constData(), 0644) == 0;
        m_thread = std::thread([this] {
            for (int i = 0; i < 400 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Opening for writing fails at once while no one reads.
            for (int i = 0; i < 200 && !m_done; ++i) {
                if (const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                    (void)!::write(fd, "waited", 6);
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~CWaitingFifo()
    {
        m_done = true;
        m_thread.join();
    }
    bool made = false;

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class RunRecordStoreTest : public StateFolderTest
{
protected:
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

// Whatever stands where a note of follows goes, beside the job, where anyone who can write the
// job's folder puts it: a FIFO is not waited on, a link not followed, a note longer than an
// identity not taken; the note of the program's own folder is read past them.
// A file the stores take away goes through the records' disk too: a test's disk that keeps it
// keeps it.
TEST_F(RunRecordStoreTest, EveryRemovalGoesThroughTheRecordsDisk)
{
    CCountingDisk disk;
    disk.full = true;
    const QString cut = QDir(jobs).filePath("cut");
    EXPECT_FALSE(WriteNewFile(cut, "bytes"));
    EXPECT_EQ(disk.removes, 1);
    EXPECT_FALSE(QFileInfo::exists(cut));
    disk.failRemoves = true;
    EXPECT_FALSE(WriteNewFile(cut, "bytes"));
    EXPECT_EQ(disk.removes, 2);
    EXPECT_TRUE(QFileInfo::exists(cut));
}

TEST_F(RunRecordStoreTest, FollowsReadOnlyPlainNotesOfTheirOwnSize)
{
    const QStringList dirs = FollowsDirs({jobs});
    ASSERT_EQ(dirs.size(), 2);
    const QString parents = QDir::cleanPath(dirs[1] + QStringLiteral("/../parents"));
    ASSERT_TRUE(QDir().mkpath(parents) && QDir().mkpath(dirs[1]));
    ASSERT_TRUE(workDir.writeFile("elsewhere", "hidden"));
    ASSERT_TRUE(QFile::link(workDir.filePath("elsewhere"), QDir(parents).filePath(FollowName(QStringLiteral("linked")))));
    ASSERT_TRUE(QFile::link(workDir.filePath("elsewhere"), QDir(dirs[1]).filePath(FollowName(QStringLiteral("linked")))));
    QFile big(QDir(parents).filePath(FollowName(QStringLiteral("big"))));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.write(QByteArray(MAX_FOLLOW_BYTES + 1, 'x')) > 0);
    big.close();
    const CWaitingFifo up(QDir(parents).filePath(FollowName(QStringLiteral("fifo"))));
    const CWaitingFifo on(QDir(dirs[1]).filePath(FollowName(QStringLiteral("fifo"))));
    ASSERT_TRUE(up.made && on.made);
    for (const char* id : {"fifo", "linked", "big"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Parent(QString::fromLatin1(id), dirs), QString());
        EXPECT_EQ(NextFollow(QString::fromLatin1(id), dirs), QString());
    }
    // The program's own note stands first; the one beside the job is read where it is a note.
    NoteFollows(QStringLiteral("was"), QStringLiteral("fifo"), QString());
    EXPECT_EQ(Parent(QStringLiteral("fifo"), dirs), QStringLiteral("was"));
    NoteFollows(QStringLiteral("before"), QStringLiteral("now"), jobs);
    QDir(StateDir()).removeRecursively();
    EXPECT_EQ(Parent(QStringLiteral("now"), dirs), QStringLiteral("before"));
}

// The folder of follows beside a job is pruned of its oldest notes only: a file of another name
// there is anyone's who can write the job's folder, and is left alone.
TEST_F(RunRecordStoreTest, PrunedFollowsLeaveAFileOfAnotherNameAlone)
{
    const QDir parents(QDir::cleanPath(FollowsDirs({jobs}).value(1) + QStringLiteral("/../parents")));
    ASSERT_TRUE(QDir().mkpath(parents.path()));
    auto make = [&parents](const QString& name, int at) {
        const QByteArray path = QFile::encodeName(parents.filePath(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const struct timespec times[2] = {{1000000000 + at, 0}, {1000000000 + at, 0}};
        return fd >= 0 && ::write(fd, "x", 1) == 1 && ::futimens(fd, times) == 0 && ::close(fd) == 0;
    };
    ASSERT_TRUE(make(QStringLiteral("notes.txt"), 0));
    for (int i = 0; i < MAX_FOLLOWS; ++i)
        ASSERT_TRUE(make(FollowName(QStringLiteral("id%1").arg(i)), i + 1));
    // Pruned at one write in PRUNE_EVERY.
    for (int i = 0; i < PRUNE_EVERY; ++i)
        NoteFollows(QStringLiteral("was"), QStringLiteral("now%1").arg(i), jobs);
    EXPECT_FALSE(QFileInfo::exists(parents.filePath(FollowName(QStringLiteral("id0")))));
    EXPECT_TRUE(QFileInfo::exists(parents.filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(QFileInfo::exists(parents.filePath(FollowName(QStringLiteral("now%1").arg(PRUNE_EVERY - 1)))));
}

// A folder of ended notes is pruned by record, oldest records first: the notes of every record
// up to the bounds stand (a copy of their job made meanwhile refuses their values by them), and
// one record of endless part saves keeps its newest notes and pushes out no other record's.
TEST_F(RunRecordStoreTest, APrunedFolderKeepsTheNotesOfEveryRecordWithinItsBounds)
{
    const QDir dir(EndedDir());
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    auto name = [](int content, int record) {
        return QStringLiteral("%1.%2").arg(content, 40, 16, QLatin1Char('0')).arg(record, 16, 16, QLatin1Char('0'));
    };
    // Notes made at a time of their own, one second a step from long ago.
    auto make = [&dir, &name](int content, int record, int at) {
        const QByteArray path = QFile::encodeName(dir.filePath(name(content, record)));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const struct timespec times[2] = {{1000000000 + at, 0}, {1000000000 + at, 0}};
        return fd >= 0 && ::futimens(fd, times) == 0 && ::close(fd) == 0;
    };
    struct Case
    {
        const char* name;
        int records;    // records of a note each, the oldest first
        int newest;     // notes of the newest record
        int kept;       // of those, kept
        int others;     // of the records of a note each, kept (the newest ones)
    };
    const Case cases[] = {
        {"a record of more notes than it keeps beside others", 40, MAX_ENDED_NOTES + 4, MAX_ENDED_NOTES, 40},
        {"more records than a folder keeps", MAX_ENDED_NOTES + 10, 1, 1, MAX_ENDED_NOTES - 1},
        {"a record of more notes than a folder holds", 3, int(MAX_ENDED_FILES) + 1, MAX_ENDED_NOTES, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir).removeRecursively() && QDir().mkpath(dir.path()));
        for (int r = 0; r < c.records; ++r)
            ASSERT_TRUE(make(r, r + 1, r));
        for (int n = 0; n < c.newest; ++n)
            ASSERT_TRUE(make(n, 0, c.records + n));
        // A file of no note's name is no note's: neither counted nor removed.
        ASSERT_TRUE(workDir.writeFile("state/ended/job.tlx", "not a note"));
        KeepNewestRecordsNotes(dir.path());
        const QStringList left = dir.entryList(QDir::Files);
        const auto ofRecord = [&left](int record) {
            const QString key = QStringLiteral(".%1").arg(record, 16, 16, QLatin1Char('0'));
            return std::count_if(left.begin(), left.end(), [&key](const QString& n) { return n.endsWith(key); });
        };
        EXPECT_EQ(ofRecord(0), c.kept);
        EXPECT_TRUE(left.contains(name(c.newest - 1, 0)));
        int others = 0;
        for (int r = 0; r < c.records; ++r)
            others += int(ofRecord(r + 1));
        EXPECT_EQ(others, c.others);
        EXPECT_TRUE(left.contains(name(c.records - 1, c.records)));
        EXPECT_TRUE(left.contains(QStringLiteral("job.tlx")));
    }
}

// A name of another form in a folder of notes is no note, whatever its bytes.
TEST_F(RunRecordStoreTest, OnlyANameOfANotesFormIsReadAsANote)
{
    const QByteArray hash(20, '\x44');
    WriteNote(hash, Note("runkey04", {QStringLiteral("4")}), jobs);
    const QString note = NotesOf(hash, "runkey04").value(1);
    ASSERT_FALSE(note.isEmpty());
    runbytes::EndedNote read;
    for (const QString& other : {QStringLiteral("job.tlx"), note.section(QLatin1Char('/'), -1) + QStringLiteral(".new"),
                                 QStringLiteral("44.runkey04"), QStringLiteral("4.72756e6b65793034")}) {
        SCOPED_TRACE(other.toStdString());
        const QString path = QFileInfo(note).absoluteDir().filePath(other);
        ASSERT_TRUE(QFile::copy(note, path));
        EXPECT_FALSE(IsNoteName(other));
        EXPECT_FALSE(ReadNote(path, read));
    }
    EXPECT_TRUE(IsNoteName(QFileInfo(note).fileName(), hash));
    EXPECT_FALSE(IsNoteName(QFileInfo(note).fileName(), QByteArray(20, '\x45')));
    EXPECT_TRUE(ReadNote(note, read));
}

// An autosave's note names its job's file whatever the name holds; an earlier program's note,
// which held the name as it is, is read still.
TEST_F(RunRecordStoreTest, AnAutosavesNoteNamesItsJobWhateverItsName)
{
    const QByteArray hash(20, '\x46');
    for (const QString& job : {jobs + QStringLiteral("/line\nbreak.tlx"), jobs + QStringLiteral("/100%41 é\r.tlx")}) {
        SCOPED_TRACE(job.toStdString());
        Autosaved note{job, QStringLiteral("1:2:3.4"), 42, {QByteArray("runkey05")}};
        ASSERT_TRUE(WriteAutosaved(hash, note));
        Autosaved read;
        ASSERT_TRUE(ReadAutosaved(hash, read));
        EXPECT_EQ(read.job, job);
        EXPECT_EQ(read.jobId, note.jobId);
        EXPECT_EQ(read.made, 42);
        EXPECT_EQ(read.held, note.held);
    }
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("state/autosaved/") + QString::fromLatin1(hash.toHex()), "/jobs/50%41.tlx\n1:2:3.4\n7\n72756e6b65793035\n"));
    Autosaved read;
    ASSERT_TRUE(ReadAutosaved(hash, read));
    EXPECT_EQ(read.job, QStringLiteral("/jobs/50%41.tlx"));
    EXPECT_EQ(read.made, 7);
    EXPECT_EQ(read.held, QSet<QByteArray>{"runkey05"});
}

// A note's time is read from disk, forged maybe: one of any size is weighed as the time it says.
// A copy of the job made before the values began to be used carries none of them, one made
// after does (the note says a copy carries them), however far ahead or back that time is.
TEST_F(RunRecordStoreTest, ANoteOfAnyTimeIsWeighedAsTheTimeItSays)
{
    constexpr qint64 MAX = std::numeric_limits<qint64>::max(), MIN = std::numeric_limits<qint64>::min();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    struct Case
    {
        const char* name;
        qint64 began;
        bool carried;
    };
    const Case cases[] = {
        {"a day ago", now - 86400000, true},
        {"in a thousand years", now + qint64(1000) * 365 * 86400000, false},
        {"just past what ns of it a qint64 takes", MAX / 1000000 + 1, false},
        {"the furthest ahead", MAX, false},
        {"just before what ns of it a qint64 takes", -(MAX / 1000000) - 2, true},
        {"the furthest back", MIN, true},
    };
    CFennix doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = QByteArray("job of ") + c.name;
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("jobs/job.tlx"), bytes));
        const QString job = QDir(jobs).filePath(QStringLiteral("job.tlx")), copy = QDir(jobs).filePath(QStringLiteral("copy.tlx"));
        runbytes::EndedNote note = Note("runkey06", {QStringLiteral("V1")});
        note.began = c.began;
        note.job = job;
        note.jobId = gf_JobFileId(job);
        note.open = true;
        note.held.clear();
        WriteNote(gf_ContentHash(bytes), note, jobs);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(job, copy));
        EXPECT_EQ(gf_SettleLeftRun(&doc, copy).isEmpty(), !c.carried);
    }
    gf_ForgetLeftRuns(&doc);
}

} // namespace
