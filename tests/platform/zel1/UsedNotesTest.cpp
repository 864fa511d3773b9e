#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/RunRecordStore.h"
#include "platform/zel1/UsedNotes.h"
#include "tests/support/StateFolderTest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

using namespace usednotes;

namespace {

class UsedNotesTest : public StateFolderTest
{
public:
    // A new file (a new inode) of bytes at name in the jobs folder: its whole path.
    QString Put(const QString& name, const QByteArray& bytes) const
    {
        const QString path = gf_JobPath(QDir(jobs).filePath(name));
        QFile::remove(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static Note Of(const QString& job, const QString& jobId, const QStringList& values, qint64 began = 0)
    {
        Note note;
        note.key = RandomKey();
        note.began = began;
        note.job = job;
        note.jobId = jobId;
        note.values = values;
        note.ranges = values.join(QStringLiteral(", "));
        return note;
    }
};

// What a row expects of one note held on the file.
struct Expected
{
    QStringList values;
    Reason reason;
    Kind kind;
};

// A row: what it puts in the folders, returning the facts of the file asked about.
struct Row
{
    const char* name;
    std::function<FileFacts(UsedNotesTest&)> lay;
    bool ofJob;
    std::vector<Expected> held;
};

} // namespace

// Which notes hold which values on a file, and why, for each kind of note, and for notes of the
// form earlier programs wrote (no kind stored).
TEST_F(UsedNotesTest, WhichNotesHoldWhichValuesOnAFileAndWhy)
{
    const QStringList sn{QStringLiteral("SN1"), QStringLiteral("SN2")};
    const qint64 anHourAhead = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    const std::vector<Row> rows = {
        {"ended: a copy made while the values were unsaved",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), copy = t.Put("copy.tlx", "copy");
             WriteEnded({gf_ContentHash("copy")}, {false}, Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(copy, gf_ContentHash("copy"));
         },
         false,
         {{sn, Reason::CopyUnsaved, Kind::Ended}}},
        {"ended: a copy made after the note, which no copy opened",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job");
             WriteEnded({gf_ContentHash("copy")}, {false}, Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(t.Put("copy.tlx", "copy"), gf_ContentHash("copy"));
         },
         false,
         {}},
        {"ended: a copy made after an opened note",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job");
             WriteEnded({gf_ContentHash("copy")}, {true}, Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(t.Put("copy.tlx", "copy"), gf_ContentHash("copy"));
         },
         false,
         {{sn, Reason::CopyUnsaved, Kind::Ended}}},
        {"ended: the job's own file as it ended",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job");
             WriteEnded({gf_ContentHash("job")}, {true}, Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(job, gf_ContentHash("job"));
         },
         false,
         {}},
        {"ended: a copy of the content that held the values as the note was written",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job");
             Note note = Of(job, gf_JobFileId(job), sn);
             note.held = gf_ContentHash("job");
             WriteEnded({gf_ContentHash("job")}, {true}, note, t.jobs);
             return FileFacts::Of(t.Put("copy.tlx", "job"), gf_ContentHash("job"));
         },
         false,
         {}},
        {"ended: the job's file moved away before a new file was saved at its place",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "old"), moved = QDir(t.jobs).filePath("moved.tlx");
             const QString id = gf_JobFileId(job);
             EXPECT_TRUE(QFile::rename(job, moved));
             t.Put("job.tlx", "new");
             Note note = Of(job, id, sn);
             note.held = gf_ContentHash("new");
             WriteEnded({gf_ContentHash("old")}, {false}, note, t.jobs);
             return FileFacts::Of(moved, gf_ContentHash("old"));
         },
         false,
         {{sn, Reason::EarlierVersion, Kind::Ended}}},
        {"ended: the job's file put back at a content before the one that held the values",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "old");
             Note note = Of(job, gf_JobFileId(job), sn);
             note.held = gf_ContentHash("new");
             WriteEnded({gf_ContentHash("old")}, {false}, note, t.jobs);
             return FileFacts::Of(job, gf_ContentHash("old"));
         },
         false,
         {{sn, Reason::EarlierVersion, Kind::Ended}}},
        {"ended: a file made before the run, of a content a record knows as its job's",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), copy = t.Put("copy.tlx", "copy");
             WriteEnded({gf_ContentHash("copy")}, {true}, Of(job, gf_JobFileId(job), sn, anHourAhead), t.jobs);
             return FileFacts::Of(copy, gf_ContentHash("copy"));
         },
         true,
         {{sn, Reason::WentOnElsewhere, Kind::Ended}}},
        {"ended: the same file, no record knowing it",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), copy = t.Put("copy.tlx", "copy");
             WriteEnded({gf_ContentHash("copy")}, {true}, Of(job, gf_JobFileId(job), sn, anHourAhead), t.jobs);
             return FileFacts::Of(copy, gf_ContentHash("copy"));
         },
         false,
         {}},
        {"saved: a file of the content a document that refused them saved",
         [&](UsedNotesTest& t) {
             WriteSaved(gf_ContentHash("saved"), Of(QDir(t.jobs).filePath("job.tlx"), QString(), sn), t.jobs);
             return FileFacts::Of(t.Put("copy.tlx", "saved"), gf_ContentHash("saved"));
         },
         false,
         {{sn, Reason::SavedUsed, Kind::Saved}}},
        {"told: values named as another program's, held by the file's content",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job");
             WriteTold(gf_ContentHash("job"), job, sn, t.jobs);
             return FileFacts::Of(job, gf_ContentHash("job"));
         },
         false,
         {{sn, Reason::SavedUsed, Kind::Told}}},
        {"autosaved: what another program used past the document, held by its autosave",
         [&](UsedNotesTest& t) {
             const QString autosave = t.Put("job.autosave.tlx", "autosaved");
             WriteAutosaved(gf_ContentHash("autosaved"), QDir(t.jobs).filePath("job.tlx"), sn, QStringLiteral("SN"),
                            t.jobs);
             return FileFacts::Of(autosave, gf_ContentHash("autosaved"));
         },
         false,
         {{sn, Reason::SavedUsed, Kind::Autosaved}}},
        {"autosave: runs of its job ended after it was written",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), autosave = t.Put("job.autosave.tlx", "autosaved");
             EXPECT_TRUE(runstore::WriteAutosaved(gf_ContentHash("autosaved"), {job, gf_JobFileId(job), 0, {}}));
             WriteEnded({gf_ContentHash("job")}, {false}, Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(autosave, gf_ContentHash("autosaved"));
         },
         false,
         {{sn, Reason::AfterAutosave, Kind::Ended}}},
        {"ended: the other name of a hard link a save through the job's name split from it",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), link = t.Put("link.tlx", "old");
             // Both names' saves wrote their files in the place of one file.
             runstore::NoteFollows(QStringLiteral("one file"), gf_JobFileId(job), t.jobs);
             runstore::NoteFollows(QStringLiteral("one file"), gf_JobFileId(link), t.jobs);
             Note note = Of(job, gf_JobFileId(job), sn);
             note.held = gf_ContentHash("job");
             WriteEnded({gf_ContentHash("job")}, {false}, note, t.jobs);
             return FileFacts::Of(link, gf_ContentHash("old"));
         },
         false,
         {{sn, Reason::SplitLink, Kind::Ended}}},
        {"carried to a name: a file put at that name by no save",
         [&](UsedNotesTest& t) {
             const QString origin = t.Put("a.tlx", "a");
             WriteEnded({gf_ContentHash("a")}, {false}, Of(origin, gf_JobFileId(origin), sn), t.jobs);
             const QString name = t.Put("b.tlx", "b");
             EXPECT_TRUE(WriteCarriedToName(name, gf_ContentHash("b"), {origin}));
             return FileFacts::Of(t.Put("b.tlx", "other"), gf_ContentHash("other"));
         },
         false,
         {{sn, Reason::PutAtJob, Kind::CarriedToName}}},
        {"old form, carried to a name: told by its name",
         [&](UsedNotesTest& t) {
             const QString name = t.Put("b.tlx", "b");
             Note note = Of(name, gf_JobFileId(name), sn);
             note.held = gf_ContentHash("b");
             runstore::WriteNote(CarriedToNameHash(name), note, t.jobs);
             return FileFacts::Of(t.Put("b.tlx", "other"), gf_ContentHash("other"));
         },
         false,
         {{sn, Reason::PutAtJob, Kind::CarriedToName}}},
        {"old form, saved: told by its flag",
         [&](UsedNotesTest& t) {
             const QString copy = t.Put("copy.tlx", "copy");
             Note note = Of(QDir(t.jobs).filePath("job.tlx"), QString(), sn);
             note.saved = note.open = true;
             runstore::WriteNote(gf_ContentHash("copy"), note, t.jobs);
             return FileFacts::Of(copy, gf_ContentHash("copy"));
         },
         false,
         {{sn, Reason::SavedUsed, Kind::Saved}}},
        {"old form, ended",
         [&](UsedNotesTest& t) {
             const QString job = t.Put("job.tlx", "job"), copy = t.Put("copy.tlx", "copy");
             runstore::WriteNote(gf_ContentHash("copy"), Of(job, gf_JobFileId(job), sn), t.jobs);
             return FileFacts::Of(copy, gf_ContentHash("copy"));
         },
         false,
         {{sn, Reason::CopyUnsaved, Kind::Ended}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row in folders of its own.
        ASSERT_TRUE(QDir(jobs).removeRecursively() && QDir().mkpath(jobs));
        ASSERT_TRUE(QDir(workDir.filePath("state")).removeRecursively());
        const FileFacts file = row.lay(*this);
        // A note is read where it stands, in the state folder and beside the file: once a key here.
        std::vector<Held> held;
        for (Held& h : HeldOn(file, Asking{row.ofJob, -1, nullptr}))
            if (std::none_of(held.begin(), held.end(), [&h](const Held& o) { return o.note.key == h.note.key; }))
                held.push_back(std::move(h));
        ASSERT_EQ(held.size(), row.held.size());
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i].note.values, row.held[i].values);
            EXPECT_EQ(held[i].reason, row.held[i].reason);
            EXPECT_EQ(held[i].kind, row.held[i].kind);
        }
    }
}

// A note's kind goes with it, where its held content is empty too; an earlier program reads the
// note as it read it before (its held content, then bytes it passes over).
TEST_F(UsedNotesTest, ANotesKindIsStoredAndItsEarlierFieldsReadAsBefore)
{
    for (const QByteArray& held : {QByteArray(), QByteArray(20, '\x07')}) {
        Note note = Of(QStringLiteral("/jobs/job.tlx"), QString(), {QStringLiteral("1")});
        note.held = held;
        note.kind = quint8(Kind::Told);
        Note read;
        ASSERT_TRUE(runbytes::ReadNoteBytes(runbytes::NoteBytes(note), read));
        EXPECT_EQ(read.kind, quint8(Kind::Told));
        EXPECT_EQ(read.held, held);
        EXPECT_EQ(read.values, note.values);
    }
    Note old = Of(QStringLiteral("/jobs/job.tlx"), QString(), {QStringLiteral("1")});
    Note read;
    ASSERT_TRUE(runbytes::ReadNoteBytes(runbytes::NoteBytes(old), read));
    EXPECT_EQ(read.kind, 0);
}

// A note a document is to refuse is held by the runs' keys it names; a gone job's notes by the
// job's path.
TEST_F(UsedNotesTest, NotesOfRecordsAndOfAGoneJobAreFoundByTheirKeysAndTheirJob)
{
    const QString job = Put("job.tlx", "job");
    const Note mine = Of(job, gf_JobFileId(job), {QStringLiteral("SN1")});
    const Note other = Of(QDir(jobs).filePath("other.tlx"), QString(), {QStringLiteral("SN9")});
    WriteEnded({gf_ContentHash("job")}, {false}, mine, jobs);
    WriteEnded({gf_ContentHash("job")}, {false}, other, jobs);
    const FileFacts file = FileFacts::Of(job, gf_ContentHash("job"));
    const std::vector<Held> ofRecords = HeldOfRecords(file, {mine.key}, -1);
    // Once, though it stands in the state folder and beside the job.
    ASSERT_EQ(ofRecords.size(), 1u);
    EXPECT_EQ(ofRecords[0].note.key, mine.key);
    EXPECT_EQ(ofRecords[0].reason, Reason::HeldRecord);
    const std::vector<Held> gone = HeldOfGoneFile(job, QString());
    ASSERT_FALSE(gone.empty());
    for (const Held& h : gone) {
        EXPECT_EQ(h.note.key, mine.key);
        EXPECT_EQ(h.reason, Reason::GoneJob);
    }
    // A run that went on from the file under the name it was renamed to, known by what its saves
    // made of the file this program noted there.
    const Note renamed = Of(QDir(jobs).filePath("renamed.tlx"), QStringLiteral("saved from it"), {QStringLiteral("SN5")});
    WriteEnded({gf_ContentHash("renamed")}, {false}, renamed, jobs);
    const QString gonePath = QDir(jobs).filePath("gone.tlx");
    EXPECT_TRUE(HeldOfGoneFile(gonePath, QStringLiteral("noted")).empty());
    runstore::NoteFollows(QStringLiteral("noted"), QStringLiteral("saved from it"), jobs);
    const std::vector<Held> wentOn = HeldOfGoneFile(gonePath, QStringLiteral("noted"));
    ASSERT_FALSE(wentOn.empty());
    for (const Held& h : wentOn)
        EXPECT_EQ(h.note.key, renamed.key);
}
