#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <gtest/gtest.h>

namespace {

// The writer keeps room ahead of what it wrote: the data it hands out is exactly what was
// written, a copy taken earlier stays as it was, and writing goes on after a look at the data.
TEST(RecordWriter, DataIsWhatWasWrittenAcrossLooksAndCopies)
{
    CRecordWriter w;
    w.WriteU32(0x11223344u);
    const QByteArray first = w.GetData();
    EXPECT_EQ(first, QByteArray("\x44\x33\x22\x11", 4));

    w.BeginRecord(0x41424344u);
    for (int i = 0; i < 1000; ++i)
        w.WritePt(Pt2d(i, -i));
    w.WriteString(QStringLiteral("end"));
    ASSERT_EQ(w.EndRecord(), 1);
    EXPECT_EQ(first, QByteArray("\x44\x33\x22\x11", 4)) << "an earlier copy is untouched";
    ASSERT_EQ(w.GetData().size(), 4 + 8 + 1000 * 16 + 4 + 3);

    CRecordReader r(w.GetData());
    quint32 head = 0, tag = 0;
    CRecordReader body;
    ASSERT_TRUE(r.ReadU32(head));
    ASSERT_TRUE(r.ReadRecord(tag, body));
    EXPECT_EQ(tag, 0x41424344u);
    for (int i = 0; i < 1000; ++i) {
        Pt2d p;
        ASSERT_TRUE(body.ReadPt(p));
        ASSERT_EQ(p, Pt2d(i, -i));
    }
    QString s;
    ASSERT_TRUE(body.ReadString(s));
    EXPECT_EQ(s, QStringLiteral("end"));
    EXPECT_TRUE(body.IsAtEnd());
    EXPECT_TRUE(r.IsAtEnd());

    w.Clear();
    EXPECT_TRUE(w.GetData().isEmpty());
    w.WriteU8(7);
    EXPECT_EQ(w.GetData(), QByteArray(1, '\x07'));
}

}  // namespace
