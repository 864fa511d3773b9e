#include "platform/fennix/records/RecordWriter.h"
#include "platform/zel1/RunRecordBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace runbytes;

namespace {

CRunRecord::Text TextOf(const QString& label, const QStringList& values, std::vector<int> place = {0, 2})
{
    return {std::move(place), 7, label, values, QStringLiteral("/jobs/out.txt"), true, false, values,
            QByteArray("state of ") + label.toUtf8()};
}

CRunRecord::Part PartOf(const QString& value)
{
    return {value, {TextOf(QStringLiteral("SN"), {value}), TextOf(QStringLiteral("LOT"), {QStringLiteral("L7")}, {3})}};
}

RunEntry FullRun()
{
    RunEntry run;
    run.docPath = QStringLiteral("/jobs/job.tlx");
    run.savesEachPart = true;
    run.docId = QStringLiteral("2049:77");
    run.unit = 1;
    run.diskHash = QByteArray(20, '\x11');
    run.copyName = QStringLiteral("job.tlx.run.00112233aabbccdd.copy");
    run.copySize = 4242;
    run.copyCrc = 0xdeadbeef;
    run.key = QByteArray("8bytekey");
    run.jobMoved = true;
    run.began = qint64(0x1234) << 32 | 0x89abcdef;
    return run;
}

std::string Values(const std::vector<CRunRecord::Part>& parts)
{
    std::string out;
    for (const CRunRecord::Part& p : parts)
        out += (out.empty() ? "" : ",") + p.values.toStdString();
    return out;
}

// The entries a record holds, each whole; read back, what the reader makes of them.
struct Entries
{
    std::vector<QByteArray> all;
    Entries& Add(quint32 tag, const QByteArray& body)
    {
        all.push_back(Entry(tag, body));
        return *this;
    }
    Entries& Sent(const QString& v) { return Add(ENTRY_SENT, PartBody(PartOf(v))); }
    Entries& Marked() { return Add(ENTRY_MARKED, {}); }
    QByteArray Bytes(size_t count = size_t(-1), const QByteArray& header = Header()) const
    {
        QByteArray data = header;
        for (size_t i = 0; i < all.size() && i < count; ++i)
            data += all[i];
        return data;
    }
};

Entries Started(const RunEntry& run = FullRun())
{
    Entries e;
    e.Add(ENTRY_RUN, RunBody(run));
    return e;
}

} // namespace

// Every field of the run's entry and of a part's texts comes back as written.
TEST(RunRecordBytesTest, EveryFieldComesBackAsWritten)
{
    const RunEntry run = FullRun();
    Entries e = Started(run);
    e.Add(ENTRY_SAVED, QByteArray(20, 'a'))
        .Add(ENTRY_CARRIED, QByteArray(20, 'b'))
        .Add(ENTRY_WENTON, QByteArray(20, 'c'))
        .Add(ENTRY_FIRST, PartBody(PartOf(QStringLiteral("SN1"))))
        .Add(ENTRY_REFUSED, RefusedBody({QStringLiteral("SN0"), QString()}))
        .Sent(QStringLiteral("SN1"));
    CRunRecord::Left left;
    RunEntry read;
    ASSERT_TRUE(ReadRecord(e.Bytes(), left, read));
    EXPECT_EQ(read.docPath, run.docPath);
    EXPECT_EQ(read.savesEachPart, run.savesEachPart);
    EXPECT_EQ(read.docId, run.docId);
    EXPECT_EQ(read.unit, run.unit);
    EXPECT_EQ(read.diskHash, run.diskHash);
    EXPECT_EQ(read.copyName, run.copyName);
    EXPECT_EQ(read.copySize, run.copySize);
    EXPECT_EQ(read.copyCrc, run.copyCrc);
    EXPECT_EQ(read.key, run.key);
    EXPECT_EQ(read.jobMoved, run.jobMoved);
    EXPECT_EQ(read.began, run.began);
    EXPECT_EQ(left.docPath, run.docPath);
    EXPECT_EQ(left.key, run.key);
    EXPECT_EQ(left.began, run.began);
    EXPECT_EQ(left.copyName, run.copyName);
    EXPECT_EQ(left.savedHashes, std::vector<QByteArray>{QByteArray(20, 'a')});
    EXPECT_EQ(left.carriedHashes, std::vector<QByteArray>{QByteArray(20, 'b')});
    EXPECT_EQ(left.wentOnHashes, std::vector<QByteArray>{QByteArray(20, 'c')});
    EXPECT_EQ(left.refused, (QStringList{QStringLiteral("SN0"), QString()}));
    ASSERT_EQ(left.firsts.size(), 1u);
    ASSERT_EQ(left.parts.size(), 1u);
    const CRunRecord::Part expected = PartOf(QStringLiteral("SN1"));
    ASSERT_EQ(left.parts[0].texts.size(), expected.texts.size());
    for (size_t i = 0; i < expected.texts.size(); ++i) {
        const CRunRecord::Text &a = left.parts[0].texts[i], &b = expected.texts[i];
        EXPECT_EQ(a.place, b.place);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.values, b.values);
        EXPECT_EQ(a.exportFile, b.exportFile);
        EXPECT_EQ(a.checkMarked, b.checkMarked);
        EXPECT_EQ(a.withTime, b.withTime);
        EXPECT_EQ(a.exports, b.exports);
        EXPECT_EQ(a.state, b.state);
    }
    EXPECT_FALSE(left.ended);
}

// What the entries after the run say of its parts: which are left in flight, the last marked,
// and the end.
TEST(RunRecordBytesTest, TheEntriesSayWhichPartsAreLeft)
{
    const std::vector<CRunRecord::Text> final{TextOf(QStringLiteral("SN"), {}, {4, 0})};
    const struct
    {
        const char* name;
        Entries entries;
        std::string left, lastMarked;
        bool ended;
    } cases[] = {
        {"nothing sent", Started(), "", "", false},
        {"two sent, none marked", Started().Sent("1").Sent("2"), "1,2", "", false},
        {"the oldest marked", Started().Sent("1").Sent("2").Marked(), "2", "1", false},
        {"a mark with nothing pending is no part", Started().Marked().Sent("1"), "1", "", false},
        {"the newest given back", Started().Sent("1").Sent("2").Sent("3").Add(ENTRY_GIVENBACK, GivenBackBody(2)),
         "1", "", false},
        {"more given back than pending", Started().Sent("1").Add(ENTRY_GIVENBACK, GivenBackBody(5)).Sent("2"), "2",
         "", false},
        {"an orderly end", Started().Sent("1").Marked().Add(ENTRY_END, EndBody(final)), "", "1", true},
        {"an unknown tag is passed over", Started().Sent("1").Add(99, "new").Sent("2"), "1,2", "", false},
        {"a second run ends what is read", Started().Sent("1").Add(ENTRY_RUN, RunBody(FullRun())).Sent("2"), "1", "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRunRecord::Left left;
        RunEntry run;
        ASSERT_TRUE(ReadRecord(c.entries.Bytes(), left, run));
        EXPECT_EQ(Values(left.parts), c.left);
        EXPECT_EQ(left.lastMarked.values.toStdString(), c.lastMarked);
        EXPECT_EQ(left.ended, c.ended);
        if (c.ended) {
            ASSERT_EQ(left.final.size(), 1u);
            EXPECT_EQ(left.final[0].place, final[0].place);
            EXPECT_EQ(left.final[0].state, final[0].state);
        }
    }
}

// A death while an entry was written loses that entry only: every cut of the file reads as the
// entries before the cut, and a damaged byte ends the record at its entry.
TEST(RunRecordBytesTest, ACutOrDamagedEntryEndsTheRecordThere)
{
    Entries e = Started();
    e.Sent("1").Sent("2").Marked().Sent("3").Add(ENTRY_GIVENBACK, GivenBackBody(1));
    const QByteArray whole = e.Bytes();
    for (size_t n = 0; n <= e.all.size(); ++n) {
        CRunRecord::Left want, got;
        RunEntry run;
        const bool any = ReadRecord(e.Bytes(n), want, run);
        const qsizetype from = e.Bytes(n).size();
        const qsizetype to = n < e.all.size() ? e.Bytes(n + 1).size() : from + 1;
        for (qsizetype cut = from; cut < to && cut <= whole.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            EXPECT_EQ(ReadRecord(whole.left(cut), got, run), any);
            EXPECT_EQ(Values(got.parts), Values(want.parts));
            EXPECT_EQ(got.lastMarked.values, want.lastMarked.values);
        }
        if (n == 0 || n >= e.all.size())
            continue;
        for (qsizetype at = from; at < to; ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0x20);
            SCOPED_TRACE("damaged at " + std::to_string(at));
            ASSERT_TRUE(ReadRecord(damaged, got, run));
            EXPECT_EQ(Values(got.parts), Values(want.parts));
        }
    }
}

// What is not a record of ours, and forms it reads still.
TEST(RunRecordBytesTest, OlderFormsAreReadAndOthersAreNotOurs)
{
    CRunRecord::Left left;
    RunEntry run;
    {
        SCOPED_TRACE("version 2 holds the copy in its run entry");
        CRecordWriter w;
        w.WriteU32(RECORD_MAGIC);
        w.WriteU32(RECORD_VERSION_COPY_WITHIN);
        CRecordWriter body;
        body.WriteString(QStringLiteral("/jobs/old.tlx"));
        body.WriteU8(0);
        body.WriteString(QString());
        body.WriteU8(0);
        body.WriteU32(0);
        body.WriteU32(4);
        body.WriteBytes("COPY", 4);
        const QByteArray data = w.GetData() + Entry(ENTRY_RUN, body.GetData()) + Entry(ENTRY_SENT, PartBody(PartOf("9")));
        ASSERT_TRUE(ReadRecord(data, left, run));
        EXPECT_EQ(left.copy, QByteArray("COPY"));
        EXPECT_EQ(left.docPath, QStringLiteral("/jobs/old.tlx"));
        EXPECT_EQ(Values(left.parts), "9");
    }
    {
        SCOPED_TRACE("version 3 before the key, the move and the start were added");
        RunEntry old = FullRun();
        QByteArray body = RunBody(old);
        body.chop(4 + old.key.size() + 1 + 8);
        ASSERT_TRUE(ReadRecord(Header() + Entry(ENTRY_RUN, body), left, run));
        EXPECT_EQ(run.copyName, old.copyName);
        EXPECT_TRUE(left.key.isEmpty());
        EXPECT_FALSE(left.jobMoved);
        EXPECT_EQ(left.began, 0);
    }
    {
        SCOPED_TRACE("a unit the program does not know");
        RunEntry odd = FullRun();
        odd.unit = 7;
        ASSERT_TRUE(ReadRecord(Started(odd).Bytes(), left, run));
        EXPECT_EQ(left.unit, -1);
    }
    CRecordWriter other;
    other.WriteU32(RECORD_MAGIC);
    other.WriteU32(RECORD_VERSION + 1);
    const struct
    {
        const char* name;
        QByteArray data;
    } notOurs[] = {
        {"empty", {}},
        {"another magic", QByteArray("TLXFxxxx") + Started().Bytes().mid(8)},
        {"a later version", other.GetData() + Started().all[0]},
        {"no run entry", Entries().Sent("1").Bytes()},
        {"a part before the run", Entries().Sent("1").Add(ENTRY_RUN, RunBody(FullRun())).Bytes()},
    };
    for (const auto& c : notOurs) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadRecord(c.data, left, run));
    }
}

// Counts and lengths are bounded by what is left: a part claiming more is refused whole.
TEST(RunRecordBytesTest, APartClaimingMoreThanItHoldsIsNotTaken)
{
    const struct
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"texts beyond the body", [] {
             CRecordWriter w;
             w.WriteString(QStringLiteral("1"));
             w.WriteU32(0x7fffffff);
             return w.GetData();
         }()},
        {"a negative place", [] {
             CRunRecord::Part p = PartOf("1");
             p.texts[0].place = {-1};
             return PartBody(p);
         }()},
        {"a state longer than the body", [] {
             QByteArray b = PartBody(PartOf("1"));
             b.chop(3);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRunRecord::Part part;
        EXPECT_FALSE(ReadPart(c.body, part));
        CRunRecord::Left left;
        RunEntry run;
        ASSERT_TRUE(ReadRecord(Started().Sent("0").Add(ENTRY_SENT, c.body).Sent("2").Bytes(), left, run));
        EXPECT_EQ(Values(left.parts), "0");
    }
}

// An ended run's note comes back as written, with the content its job's file held as it went or
// without (as notes were written before it was kept); a cut or damaged one is none.
TEST(RunRecordBytesTest, AnEndedNoteRoundTripsAndADamagedOneIsNone)
{
    for (const QByteArray& held : {QByteArray(), QByteArray(20, '\x5a')}) {
        SCOPED_TRACE(held.isEmpty() ? "no content held" : "the content held");
        EndedNote note{QByteArray("8bytekey"), 1765843200123, QStringLiteral("/jobs/job.tlx"), QStringLiteral("2049:77"),
                       {QStringLiteral("SN1"), QStringLiteral("SN2")}, QStringLiteral("SN \"SN1\" to \"SN2\""), true,
                       false, held};
        const QByteArray bytes = NoteBytes(note);
        EndedNote back;
        ASSERT_TRUE(ReadNoteBytes(bytes, back));
        EXPECT_EQ(back.key, note.key);
        EXPECT_EQ(back.began, note.began);
        EXPECT_EQ(back.job, note.job);
        EXPECT_EQ(back.jobId, note.jobId);
        EXPECT_EQ(back.values, note.values);
        EXPECT_EQ(back.ranges, note.ranges);
        EXPECT_EQ(back.open, note.open);
        EXPECT_EQ(back.saved, note.saved);
        EXPECT_EQ(back.held, note.held);
        for (qsizetype cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(ReadNoteBytes(bytes.left(cut), back)) << "cut at " << cut;
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            QByteArray damaged = bytes;
            damaged[at] = char(damaged[at] ^ 0x01);
            EXPECT_FALSE(ReadNoteBytes(damaged, back)) << "damaged at " << at;
        }
    }
}
