#include "platform/fennix/records/FileCheck.h"

#include "tests/support/FileRoom.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files written by earlier builds must keep reading: the check sum is the standard CRC-32,
// stored little-endian after the bytes it covers.
TEST(FileCheck, Crc32IsTheStandardChecksumStoredLittleEndian)
{
    const QByteArray text("123456789");
    EXPECT_EQ(gf_Crc32(text.constData(), text.size()), 0xCBF43926u);
    EXPECT_EQ(gf_Crc32(text.constData() + 4, text.size() - 4, gf_Crc32(text.constData(), 4)),
              0xCBF43926u);

    QByteArray file = text;
    gf_AppendCrc32(file);
    EXPECT_EQ(file, text + QByteArray("\x26\x39\xF4\xCB", 4));
    EXPECT_TRUE(gf_CheckCrc32(file));
    file[file.size() - 1] = char(file[file.size() - 1] ^ 0x01);
    EXPECT_FALSE(gf_CheckCrc32(file));
    // Too short to hold a check sum: refused without reading before the bytes.
    for (const QByteArray& tiny : {QByteArray(), QByteArray("abc")})
        EXPECT_FALSE(gf_CheckCrc32(tiny)) << tiny.size();
}

// A reader sees the whole of a file within its bound, and one byte more of a larger one.
// Every run record and note on disk names a file's content by this hash: another one would find
// none of them again, and their values would be marked again.
TEST(FileCheck, TheContentHashIsTheOneStoredRecordsAndNotesNameContentsBy)
{
    EXPECT_EQ(gf_ContentHash(QByteArray("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    QByteArray bytes(100000, 'x');
    bytes[7] = 'y';
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(gf_ContentHash(buffer), gf_ContentHash(bytes));
    // What cannot be read has no content hash.
    QBuffer closed;
    EXPECT_TRUE(gf_ContentHash(closed).isEmpty());
}

TEST(FileCheck, BoundedReadTakesTheFileOrOneByteOverTheBound)
{
    const struct
    {
        const char* name;
        int size;
        int bound;
        int expected;
    } cases[] = {
        {"empty", 0, 8, 0}, {"small", 5, 8, 5}, {"at the bound", 8, 8, 8}, {"over the bound", 20, 8, 9},
        {"larger than a read slice", (1 << 20) + 3, 2 << 20, (1 << 20) + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data(c.size, 'x');
        for (int i = 0; i < c.size; i += 7)
            data[i] = char(i);
        QBuffer file(&data);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(gf_ReadBounded(file, c.bound), data.left(c.expected));
    }
}

// A save the disk cannot take whole fails and leaves the old file, also when the bytes fit the
// save's own buffer and only its last flush meets the full disk.
TEST(FileCheck, ASafeSaveTheDiskCutsFailsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.tlx");
    const QByteArray old("old content\n");
    ASSERT_TRUE(gf_SaveFileSafely(path, old));
    for (const int size : {1000, 100000}) {
        SCOPED_TRACE(size);
        {
            const CFileRoom room(500);
            ASSERT_TRUE(room.IsSet());
            EXPECT_EQ(gf_SaveFileSafely(path, QByteArray(size, 'x')), 0);
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"job.tlx"}) << "no temporary file stays";
    EXPECT_EQ(gf_SaveFileSafely(path, QByteArray(1000, 'y')), 1);
    EXPECT_EQ(QFileInfo(path).size(), 1000);
}

// A noted file renamed in its folder is found under its new name; one moved out of the folder,
// known by two names, replaced, or never noted is not.
TEST(FileCheck, ANotedFileIsFollowedOnlyWhereItWasRenamedInItsFolder)
{
    enum Then { STAYS, RENAMED, RENAMED_AND_PUT_OVER, MOVED_AWAY, TWO_NAMES, REPLACED, NEVER_NOTED };
    const struct { const char* name; Then then; bool followed; } cases[] = {
        {"left where it was", STAYS, false},
        {"renamed in its folder", RENAMED, true},
        {"renamed, another file put at its name", RENAMED_AND_PUT_OVER, true},
        {"moved to another folder", MOVED_AWAY, false},
        {"renamed, a second name linked to it", TWO_NAMES, false},
        {"written anew by a safe save, then renamed", REPLACED, false},
        {"renamed but never noted", NEVER_NOTED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
        const QString path = dir.filePath("job.tlx"), moved = dir.filePath("mv.tlx");
        const QByteArray data("job\n");
        ASSERT_TRUE(gf_SaveFileSafely(path, data));
        if (c.then != NEVER_NOTED)
            gf_NoteFileContent(path, data);
        switch (c.then) {
        case STAYS:
            break;
        case RENAMED:
        case NEVER_NOTED:
            ASSERT_TRUE(QFile::rename(path, moved));
            break;
        case RENAMED_AND_PUT_OVER:
            ASSERT_TRUE(QFile::rename(path, moved));
            ASSERT_TRUE(gf_SaveFileSafely(path, "another\n"));
            break;
        case MOVED_AWAY:
            ASSERT_TRUE(QFile::rename(path, dir.filePath("elsewhere/job.tlx")));
            break;
        case TWO_NAMES:
            ASSERT_TRUE(QFile::rename(path, moved));
            ASSERT_EQ(::link(QFile::encodeName(moved).constData(), QFile::encodeName(dir.filePath("ln.tlx")).constData()), 0);
            break;
        case REPLACED:
            ASSERT_TRUE(gf_SaveFileSafely(path, "saved by another\n"));
            ASSERT_TRUE(QFile::rename(path, moved));
            break;
        }
        EXPECT_EQ(gf_RenamedNotedFile(path), c.followed ? QFileInfo(moved).absoluteFilePath() : QString());
        if (c.followed) {
            gf_MoveNotedFile(path, moved);
            EXPECT_FALSE(gf_FileChangedOnDisk(moved)) << "the note goes with the file";
            EXPECT_FALSE(gf_NotedFileId(moved).isEmpty());
            EXPECT_TRUE(gf_NotedFileId(path).isEmpty());
        }
    }
}

// A folder pruned to its newest files keeps those last written, whatever their names say and
// however close their times, and leaves a folder at or under the bound alone.
TEST(FileCheck, PruningAFolderKeepsItsNewestFiles)
{
    QTemporaryDir dir;
    // Names run against the times: "f0" is the newest. Two are a nanosecond apart.
    const struct { const char* name; long sec; long nsec; } files[] = {
        {"f0", 2000000000, 5}, {"f1", 2000000000, 4}, {"f2", 1900000000, 0},
        {"f3", 1800000000, 0}, {".hidden", 1700000000, 0},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(f.name);
        ASSERT_TRUE(gf_SaveFileSafely(path, "note\n"));
        const struct timespec times[2] = {{f.sec, f.nsec}, {f.sec, f.nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    auto left = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return names.join(' ');
    };
    gf_KeepNewestFiles(dir.path(), 5);
    EXPECT_EQ(left(), ".hidden f0 f1 f2 f3");
    gf_KeepNewestFiles(dir.path(), 3);
    EXPECT_EQ(left(), "f0 f1 f2");
    gf_KeepNewestFiles(dir.path(), 1);
    EXPECT_EQ(left(), "f0");
}

}  // namespace
