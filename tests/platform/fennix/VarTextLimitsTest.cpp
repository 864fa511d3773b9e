// Values a document holds at the ends of their ranges: stepping never wraps past a limit or
// repeats a value, and a reader refuses values outside their range.

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/TolvexTest.h"

#include <climits>
#include <functional>
#include <memory>

namespace {

// INT64_MAX in the user digits a, b, c.
const char* const LARGEST_ABC = "cacbbbaabbacccbaabcbacabaacbccababccaccb";

class VarTextLimitsTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        ASSERT_TRUE(workDir.writeFile("lines.txt", "one\ntwo\nthree\n"));
    }
};

// The entity written and read back as a document record.
std::unique_ptr<CEntity> ThroughDocument(const CEntity& ent)
{
    CRecordWriter w;
    EXPECT_TRUE(ent.Write(w));
    CRecordReader r(w.GetData());
    return std::unique_ptr<CEntity>(gf_ReadEntity(r));
}

// A text holding one element, through a document record.
std::unique_ptr<CEntity> ThroughDocument(std::unique_ptr<CTextElement> e)
{
    CEntSuperText t;
    t.m_bVarElements = 1;
    t.m_elements.push_back(std::move(e));
    return ThroughDocument(t);
}

} // namespace

// A file or database element on the last line a document can hold does not start again at the
// first line (only auto reset does); a serial count at its largest still moves the value on.
TEST_F(VarTextLimitsTest, ElementsAtTheEndOfTheirCountersNeverWrapToTheFirstValue)
{
    CTextElementFile f;
    f.m_strPath = workDir.filePath("lines.txt");
    f.m_nCurLine = INT_MAX;
    f.StepNext();
    EXPECT_EQ(f.GetStr(), "");
    EXPECT_GT(f.m_nCurLine, 1000000);
    f.m_nIncrement = INT_MIN;
    f.StepBack();
    EXPECT_GT(f.m_nCurLine, 1000000);
    f.m_nCurLine = INT_MAX - 1;
    f.m_nIncrement = 1;
    f.m_bAutoReset = 1;
    f.StepNext();
    EXPECT_EQ(f.GetStr(), "one");

    CTextElementSql q;
    q.m_nLineIndex = INT_MAX;
    q.StepNext();
    EXPECT_GT(q.m_nLineIndex, 1000000);

    // Marks of a used-up value beyond every marks-per: the next part takes the next value.
    CTextElementSerialNo sn;
    sn.m_nMarksPerNumber = 5;
    sn.m_nCurMarkCount = INT_MAX;
    sn.StepNext();
    QString why;
    ASSERT_EQ(sn.PrepareValue(0, why), 0) << why.toStdString();
    EXPECT_EQ(sn.GetStr(), "2");
    EXPECT_EQ(sn.m_nCurMarkCount, 0);
    CEntText plain;
    plain.m_bVarText = 1;
    plain.m_nVarKind = VARTEXT_SERIAL;
    plain.m_nSnMarksPer = 5;
    plain.m_nSnMarkCount = INT_MAX;
    plain.StepValue();
    ASSERT_EQ(plain.TakeValue(), 0) << plain.GetLastMessage().toStdString();
    EXPECT_EQ(plain.m_strText, "2");
}

// At the largest value its digits write, a serial refuses the next part with a message; it never
// marks a wrapped, negative or repeated value.
TEST_F(VarTextLimitsTest, SerialsAtTheLargestValueRefuseTheNextPart)
{
    struct Case { const char* name; int mode; const char* cur; };
    const Case cases[] = {
        {"user digits at the largest 64-bit value", SNMODE_USER, LARGEST_ABC},
        {"the largest decimal", SNMODE_DEC, "999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn;
        sn.m_nMode = c.mode;
        sn.m_strUserDigits = QStringList{"a", "b", "c"};
        sn.m_strStart = sn.m_strCur = QString::fromLatin1(c.cur);
        QString why;
        ASSERT_EQ(sn.PrepareValue(0, why), 0);
        sn.StepNext();
        EXPECT_EQ(sn.PrepareValue(0, why), 1);
        EXPECT_TRUE(why.contains("digits")) << why.toStdString();
        EXPECT_EQ(sn.GetStr(), QString::fromLatin1(c.cur));
        // Counting on is refused the same way.
        sn.IncrementSn();
        EXPECT_EQ(sn.GetStr(), QString::fromLatin1(c.cur));
    }

    struct PlainCase { const char* name; const char* cur; int inc; int count; };
    const PlainCase plain[] = {
        {"the largest 64-bit value", "9223372036854775807", 1, 0},
        {"the smallest 64-bit value counting down", "-9223372036854775808", -1, 0},
        {"a count past every marks-per", "9223372036854775807", 1, INT_MAX},
    };
    for (const PlainCase& c : plain) {
        SCOPED_TRACE(c.name);
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_SERIAL;
        t.m_strSnStart = QStringLiteral("1");
        t.m_strSnCur = QString::fromLatin1(c.cur);
        t.m_nSnIncrement = c.inc;
        t.m_nSnMarkCount = c.count;
        QStringList marked;
        for (int part = 0; part < 3 && t.TakeValue() == 0; ++part) {
            marked << t.m_strText;
            t.StepValue();
        }
        EXPECT_LE(marked.size(), 1) << marked.join(' ').toStdString();
        EXPECT_TRUE(t.GetLastMessage().contains("digits")) << t.GetLastMessage().toStdString();
        EXPECT_EQ(t.m_strSnCur, QString::fromLatin1(c.cur));
    }

    // A plain list file on the last line a document holds reads past the end, never line 1.
    CEntText list;
    list.m_bVarText = 1;
    list.m_nVarKind = VARTEXT_LISTFILE;
    list.m_strFileName = workDir.filePath("lines.txt");
    list.m_nLineNo = INT_MAX - 1;
    list.StepValue();
    list.StepValue();
    EXPECT_FALSE(list.UpdateValue());
}

// Opening refuses a text whose values lie outside what the program makes of them; values the
// program makes while marking (a list line past a million) come back unchanged.
TEST_F(VarTextLimitsTest, ReadersRefuseValuesOutsideTheirRange)
{
    struct Case { const char* name; std::function<std::unique_ptr<CTextElement>()> make; };
    const Case refused[] = {
        {"file element on line 2,147,483,647", [] {
             auto f = std::make_unique<CTextElementFile>();
             f->m_nCurLine = INT_MAX;
             return f;
         }},
        {"file element before the first line", [] {
             auto f = std::make_unique<CTextElementFile>();
             f->m_nCurLine = -1;
             return f;
         }},
        {"database element before the first row", [] {
             auto q = std::make_unique<CTextElementSql>();
             q->m_nLineIndex = -5;
             return q;
         }},
        {"serial with no marks per number", [] {
             auto s = std::make_unique<CTextElementSerialNo>();
             s->m_nMarksPerNumber = 0;
             return s;
         }},
        {"serial with 10001 marks per number", [] {
             auto s = std::make_unique<CTextElementSerialNo>();
             s->m_nMarksPerNumber = 10001;
             return s;
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThroughDocument(c.make()), nullptr);
    }
    // The largest values the program makes read back.
    auto f = std::make_unique<CTextElementFile>();
    f->m_nCurLine = 1500000;
    std::unique_ptr<CEntity> back = ThroughDocument(std::move(f));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<CTextElementFile&>(*static_cast<CEntSuperText&>(*back).m_elements[0]).m_nCurLine, 1500000);

    struct PlainCase { const char* name; int marksPer; int line; bool reads; };
    const PlainCase plain[] = {
        {"no marks per number", 0, 0, false},
        {"10001 marks per number", 10001, 0, false},
        {"before the first line", 1, -1, false},
        {"on line 2,147,483,647", 1, INT_MAX, false},
        {"past a million lines", 10000, 1500000, true},
    };
    for (const PlainCase& c : plain) {
        SCOPED_TRACE(c.name);
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_LISTFILE;
        t.m_nSnMarksPer = c.marksPer;
        t.m_nLineNo = c.line;
        std::unique_ptr<CEntity> e = ThroughDocument(t);
        ASSERT_EQ(e != nullptr, c.reads);
        if (c.reads) {
            EXPECT_EQ(static_cast<CEntText&>(*e).m_nLineNo, c.line);
            EXPECT_EQ(static_cast<CEntText&>(*e).m_nSnMarksPer, c.marksPer);
        }
    }
}
