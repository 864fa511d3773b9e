#include "platform/fennix/DateCode.h"
#include "platform/fennix/EntSuperText.h"
#include "platform/fennix/EntityFactory.h"
#include "platform/fennix/RecordReader.h"
#include "platform/fennix/RecordWriter.h"
#include "platform/fennix/VarText.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

#include <functional>

namespace {

QByteArray Bytes(const CTextElement& e)
{
    CRecordWriter w;
    e.Write(w);
    return w.GetData();
}

QDateTime At(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 4), QTime(h, m, s));
}

struct ClockAt
{
    explicit ClockAt(const QDateTime& t)
    {
        gf_SetDateClock([t] { return t; });
    }
    ~ClockAt() { gf_SetDateClock({}); }
};

} // namespace

// Every kind keeps every value through the document, and a short record changes nothing.
TEST(TextElementKinds, EveryKindRoundTripsAndAShortRecordLeavesItAsItWas)
{
    struct Case
    {
        const char* name;
        int type;
        std::function<void(CTextElement&)> fill;
        std::function<void(const CTextElement&)> check;
    };
    const Case cases[] = {
        {"fixed", TEXTELEM_FIXED, [](CTextElement& e) { static_cast<CTextElementStr&>(e).m_strText = "LOT-"; },
         [](const CTextElement& e) { EXPECT_EQ(static_cast<const CTextElementStr&>(e).m_strText, "LOT-"); }},
        {"serial", TEXTELEM_SERIAL,
         [](CTextElement& e) {
             auto& s = static_cast<CTextElementSerialNo&>(e);
             s.m_strStart = "0A";
             s.m_strCur = "1F";
             s.m_strLimit = "FF";
             s.m_nIncrement = -3;
             s.m_nMarksPerNumber = 4;
             s.m_nCurMarkCount = 2;
             s.m_nMode = SNMODE_USER;
             s.m_strUserDigits = QStringList{"x", "yy", "z"};
             s.m_bFilter = 1;
             s.m_strFilter[4] = "13";
             s.m_tSaveTime = 0x1'2345'6789LL;
             s.m_resets[2] = {0x2'0000'0001LL, 1, 7};
         },
         [](const CTextElement& e) {
             auto& s = static_cast<const CTextElementSerialNo&>(e);
             EXPECT_EQ(s.m_strLimit, "FF");
             EXPECT_EQ(s.m_nIncrement, -3);
             EXPECT_EQ(s.m_nCurMarkCount, 2);
             EXPECT_EQ(s.m_strUserDigits, (QStringList{"x", "yy", "z"}));
             EXPECT_EQ(s.m_strFilter[4], "13");
             EXPECT_EQ(s.m_tSaveTime, 0x1'2345'6789LL);
             EXPECT_EQ(s.m_resets[2], (CTextElementSerialNo::ResetEntry{0x2'0000'0001LL, 1, 7}));
         }},
        {"date", TEXTELEM_DATE,
         [](CTextElement& e) {
             auto& d = static_cast<CTextElementDate&>(e);
             d.m_pDate->SetDateFormat("YMD");
             d.m_pDate->SetDateNumSeperator(9, "ix");
             d.m_nOffsetKind = DATE_OFFSET_MONTH;
             d.m_nOffset = -2;
             d.m_nDatePart = DATEPART_WEEK;
             d.m_bUserDefine = 1;
             d.m_bCalendar = 1;
             d.m_strNames[53] = "last";
         },
         [](const CTextElement& e) {
             auto& d = static_cast<const CTextElementDate&>(e);
             EXPECT_EQ(d.m_pDate->m_strFormat, "YMD");
             EXPECT_EQ(d.m_pDate->m_strNum[9], "ix");
             EXPECT_EQ(d.m_nOffset, -2);
             EXPECT_EQ(d.m_nDatePart, DATEPART_WEEK);
             EXPECT_EQ(d.m_bUserDefine, 1);
             EXPECT_EQ(d.m_bCalendar, 1);
             EXPECT_EQ(d.m_strNames[53], "last");
         }},
        {"time", TEXTELEM_TIME,
         [](CTextElement& e) {
             auto& t = static_cast<CTextElementTime&>(e);
             t.m_nKind = TEXTTIME_SECTION;
             t.m_strSecText[23] = "night";
             t.m_nSecStart[23] = 79200;
             t.m_nSecEnd[23] = 86399;
         },
         [](const CTextElement& e) {
             auto& t = static_cast<const CTextElementTime&>(e);
             EXPECT_EQ(t.m_strSecText[23], "night");
             EXPECT_EQ(t.m_nSecEnd[23], 86399);
         }},
        {"tcp", TEXTELEM_TCP,
         [](CTextElement& e) {
             auto& t = static_cast<CTextElementTcp&>(e);
             t.m_strAddress = "10.1.2.3";
             t.m_nPort = 65535;
             t.m_strCmd = "GET";
             t.m_strAllowed = "0123";
             t.m_bUnicode = 1;
         },
         [](const CTextElement& e) {
             auto& t = static_cast<const CTextElementTcp&>(e);
             EXPECT_EQ(t.m_strAddress, "10.1.2.3");
             EXPECT_EQ(t.m_nPort, 65535u);
             EXPECT_EQ(t.m_strCmd, "GET");
             EXPECT_EQ(t.m_bUnicode, 1);
         }},
        {"serial port", TEXTELEM_COMPORT,
         [](CTextElement& e) {
             auto& c = static_cast<CTextElementCom&>(e);
             c.m_nPort = 7;
             c.m_nBaudRate = 14400;
             c.m_nParity = 2;
             c.m_strRequest = "?";
         },
         [](const CTextElement& e) {
             auto& c = static_cast<const CTextElementCom&>(e);
             EXPECT_EQ(c.m_nPort, 7);
             EXPECT_EQ(c.m_nBaudRate, 14400);
             EXPECT_EQ(c.m_nParity, 2);
             EXPECT_EQ(c.m_strRequest, "?");
         }},
        {"file", TEXTELEM_FILE,
         [](CTextElement& e) {
             auto& f = static_cast<CTextElementFile&>(e);
             f.m_nFileKind = TEXTFILE_EXCEL;
             f.SetFlags32(TEXTSRC_AUTORESET | TEXTSRC_READALL);
             f.m_nCurLine = 12;
             f.m_strPath = "/data/a.xls";
             f.m_strFieldName = "Lot";
         },
         [](const CTextElement& e) {
             auto& f = static_cast<const CTextElementFile&>(e);
             EXPECT_EQ(f.m_nFileKind, TEXTFILE_EXCEL);
             EXPECT_EQ(f.GetFlags32(), TEXTSRC_AUTORESET | TEXTSRC_READALL);
             EXPECT_EQ(f.m_nCurLine, 12);
             EXPECT_EQ(f.m_strFieldName, "Lot");
         }},
        {"keyboard", TEXTELEM_KEYBOARD,
         [](CTextElement& e) {
             auto& k = static_cast<CTextElementKeyboard&>(e);
             k.m_strPrompt = "Batch?";
             k.m_bFixedCount = 1;
             k.m_nCharCount = 6;
             k.m_strPenParam = "P2";
         },
         [](const CTextElement& e) {
             auto& k = static_cast<const CTextElementKeyboard&>(e);
             EXPECT_EQ(k.m_strPrompt, "Batch?");
             EXPECT_EQ(k.m_nCharCount, 6);
             EXPECT_EQ(k.m_strPenParam, "P2");
         }},
        {"database", TEXTELEM_SQL,
         [](CTextElement& e) {
             auto& s = static_cast<CTextElementSql&>(e);
             s.m_strDriver = "SQLite3";
             s.m_strDbq = "/data/lots.db";
             s.m_strUser = "op";
             s.m_strPassword = "secret-pw";
             s.m_strCmd = "select lot from lots";
             s.m_nFlags = TEXTSRC_READALL;
             s.m_nLineIndex = 3;
             s.m_nIncrement = 2;
         },
         [](const CTextElement& e) {
             auto& s = static_cast<const CTextElementSql&>(e);
             EXPECT_EQ(s.m_strDriver, "SQLite3");
             EXPECT_EQ(s.m_strCmd, "select lot from lots");
             EXPECT_EQ(s.m_nLineIndex, 3);
             EXPECT_EQ(s.m_nIncrement, 2);
             // The password never goes into the document.
             EXPECT_TRUE(s.m_strPassword.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTextElement> e = DynamicCreateTextElement(c.type);
        ASSERT_TRUE(e);
        ASSERT_EQ(e->GetType(), c.type);
        c.fill(*e);
        e->SetFlags(TEXTELEM_FLAG_NOLEADZERO | TEXTELEM_FLAG_CHANGELINE);
        const QByteArray bytes = Bytes(*e);
        EXPECT_FALSE(bytes.contains("secret-pw"));

        std::unique_ptr<CTextElement> back = DynamicCreateTextElement(c.type);
        CRecordReader r(bytes);
        ASSERT_EQ(back->Read(r), 1);
        EXPECT_TRUE(r.IsAtEnd());
        EXPECT_EQ(back->GetFlags(), TEXTELEM_FLAG_NOLEADZERO | TEXTELEM_FLAG_CHANGELINE);
        c.check(*back);
        EXPECT_EQ(Bytes(*back), bytes);
        c.check(*back->GetCopy());

        const std::unique_ptr<CTextElement> fresh = DynamicCreateTextElement(c.type);
        const QByteArray freshBytes = Bytes(*fresh);
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            CRecordReader shortRead(bytes.constData(), n);
            ASSERT_EQ(fresh->Read(shortRead), 0) << n;
        }
        EXPECT_EQ(Bytes(*fresh), freshBytes);
        // An element of another kind is refused as well.
        CRecordReader other(Bytes(CTextElementStr("x")));
        if (c.type != TEXTELEM_FIXED)
            EXPECT_EQ(fresh->Read(other), 0);
    }
}

// The document keeps a text holding one element of every kind, in order, with their values.
TEST(TextElementKinds, ATextWithEveryKindReadsBackFromItsDocumentRecord)
{
    CEntSuperText t;
    t.m_bVarElements = 1;
    for (int type = TEXTELEM_FIXED; type <= TEXTELEM_SQL; ++type) {
        t.m_elements.push_back(DynamicCreateTextElement(type));
        t.m_elements.back()->SetFlags(quint16(type));
    }
    static_cast<CTextElementSerialNo&>(*t.m_elements[1]).m_strCur = "0042";
    static_cast<CTextElementTime&>(*t.m_elements[3]).m_nKind = TEXTTIME_SECOND;
    static_cast<CTextElementTcp&>(*t.m_elements[4]).m_nPort = 9100;
    static_cast<CTextElementFile&>(*t.m_elements[6]).m_strPath = "/data/lines.txt";
    static_cast<CTextElementSql&>(*t.m_elements[8]).m_strCmd = "select 1";
    CRecordWriter w;
    ASSERT_TRUE(t.Write(w));
    CRecordReader r(w.GetData());
    std::unique_ptr<CEntity> back(gf_ReadEntity(r));
    auto* b = dynamic_cast<CEntSuperText*>(back.get());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_elements.size(), t.m_elements.size());
    for (size_t i = 0; i < t.m_elements.size(); ++i) {
        EXPECT_EQ(b->m_elements[i]->GetType(), int(i) + 1);
        EXPECT_EQ(b->m_elements[i]->GetFlags(), i + 1);
        EXPECT_EQ(Bytes(*b->m_elements[i]), Bytes(*t.m_elements[i])) << i;
    }
}

TEST(TextElementKinds, SerialStepsThroughModesMarksPerLimitsAndFilters)
{
    struct Case
    {
        const char* name;
        int mode;
        const char* start;
        const char* limit;
        int inc, marksPer;
        QStringList filters;
        quint16 flags;
        QStringList expected;   // values marked in turn
    };
    const Case cases[] = {
        {"decimal keeps the start's width", SNMODE_DEC, "008", "", 1, 1, {}, 0, {"008", "009", "010", "011"}},
        {"no lead zero", SNMODE_DEC, "008", "", 1, 1, {}, TEXTELEM_FLAG_NOLEADZERO, {"8", "9", "10", "11"}},
        {"marks per number", SNMODE_DEC, "1", "", 1, 2, {}, 0, {"1", "1", "2", "2", "3"}},
        {"limit wraps to the start", SNMODE_DEC, "1", "3", 1, 1, {}, 0, {"1", "2", "3", "1", "2"}},
        {"counting down to a limit", SNMODE_DEC, "9", "7", -1, 1, {}, 0, {"9", "8", "7", "9"}},
        {"upper hex", SNMODE_HEX, "0E", "", 1, 1, {}, 0, {"0E", "0F", "10"}},
        {"lower hex", SNMODE_HEXLOWER, "fe", "", 1, 1, {}, 0, {"fe", "ff", "100"}},
        {"filters skip values holding them", SNMODE_DEC, "2", "", 1, 1, {"4", "13", "7"}, 0,
         {"2", "3", "5", "6", "8", "9", "10", "11", "12", "15"}},
    };
    ClockAt clock(At(12, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn;
        sn.m_nMode = c.mode;
        sn.m_strStart = sn.m_strCur = QString::fromUtf8(c.start);
        sn.m_strLimit = QString::fromUtf8(c.limit);
        sn.m_nIncrement = c.inc;
        sn.m_nMarksPerNumber = c.marksPer;
        sn.m_bFilter = !c.filters.isEmpty();
        for (int i = 0; i < c.filters.size(); ++i)
            sn.m_strFilter[i] = c.filters[i];
        sn.SetFlags(c.flags);
        QStringList marked;
        for (int i = 0; i < c.expected.size(); ++i) {
            marked << sn.GetStr();
            sn.StepNext();
        }
        EXPECT_EQ(marked, c.expected);
        // Stepping back retraces the series exactly.
        QStringList back;
        for (int i = 0; i < c.expected.size(); ++i) {
            sn.StepBack();
            back.prepend(sn.GetStr());
        }
        EXPECT_EQ(back, c.expected);
    }
}

TEST(TextElementKinds, SerialUserDigitsValidityAndDailyReset)
{
    CTextElementSerialNo sn;
    sn.m_nMode = SNMODE_USER;
    sn.m_strUserDigits = QStringList{"o", "i", "II"};
    sn.m_strStart = sn.m_strCur = "oII";
    EXPECT_TRUE(sn.IsStrValid("iIIo"));
    EXPECT_FALSE(sn.IsStrValid("ix"));
    EXPECT_FALSE(sn.IsStrValid(""));
    QStringList marked;
    ClockAt clock(At(9, 0, 0));
    for (int i = 0; i < 3; ++i) {
        sn.StepNext();
        marked << sn.GetStr();
    }
    // "oII" is two places (o, II) in base 3.
    EXPECT_EQ(marked, (QStringList{"io", "ii", "iII"}));
    sn.Destroy();
    EXPECT_FALSE(sn.IsStrValid("io"));
    sn.m_nMode = SNMODE_DEC;
    EXPECT_TRUE(sn.IsStrValid("0123"));
    EXPECT_FALSE(sn.IsStrValid("1A"));
    sn.m_nMode = SNMODE_HEX;
    EXPECT_TRUE(sn.IsStrValid("1A"));

    // A reset at 10:00 is due for the first part stepped at or after it, then tomorrow.
    CTextElementSerialNo daily;
    daily.m_strStart = daily.m_strCur = "1";
    const qint64 ten = At(10, 0, 0).toSecsSinceEpoch();
    daily.m_resets[1] = {ten, 1, 0};
    {
        ClockAt before(At(9, 59, 59));
        daily.StepNext();
        daily.StepNext();
        EXPECT_EQ(daily.GetStr(), "3");
    }
    {
        ClockAt after(At(10, 0, 0));
        daily.StepNext();
        EXPECT_EQ(daily.GetStr(), "1");
        EXPECT_EQ(daily.m_resets[1].m_tTime, ten + 24 * 3600);
        daily.StepNext();
        EXPECT_EQ(daily.GetStr(), "2");
    }
    // A switched-off entry never resets.
    daily.m_resets[1].m_bOn = 0;
    EXPECT_EQ(daily.ApplyDailyReset(ten + 48 * 3600), 0);
}

TEST(TextElementKinds, DatePartsAtInjectedMomentsWithOffsetsNamesAndThePersianCalendar)
{
    struct Case { QDate day; int part; int offsetKind; int offset; bool noLead; bool persian; const char* text; };
    const Case cases[] = {
        {{2026, 3, 5}, DATEPART_YEAR4, DATE_OFFSET_DAY, 0, false, false, "2026"},
        {{2026, 3, 5}, DATEPART_YEAR2, DATE_OFFSET_DAY, 0, false, false, "26"},
        {{2009, 3, 5}, DATEPART_YEAR2, DATE_OFFSET_DAY, 0, true, false, "9"},
        {{2026, 3, 5}, DATEPART_MONTH, DATE_OFFSET_DAY, 0, false, false, "03"},
        {{2026, 3, 5}, DATEPART_MONTH, DATE_OFFSET_DAY, 0, true, false, "3"},
        {{2026, 3, 5}, DATEPART_DAY, DATE_OFFSET_DAY, 0, false, false, "05"},
        {{2026, 3, 5}, DATEPART_DAYOFYEAR, DATE_OFFSET_DAY, 0, false, false, "064"},
        {{2026, 3, 5}, DATEPART_DAYOFWEEK, DATE_OFFSET_DAY, 0, false, false, "4"},   // Thursday
        {{2026, 1, 1}, DATEPART_WEEK, DATE_OFFSET_DAY, 0, false, false, "01"},
        {{2027, 1, 1}, DATEPART_WEEK, DATE_OFFSET_DAY, 0, false, false, "53"},       // ISO week of 2026
        // Offsets: month ends clamp the day, leap days.
        {{2026, 1, 31}, DATEPART_DAY, DATE_OFFSET_MONTH, 1, false, false, "28"},
        {{2024, 2, 29}, DATEPART_DAY, DATE_OFFSET_YEAR, 1, false, false, "28"},
        {{2024, 2, 28}, DATEPART_DAY, DATE_OFFSET_DAY, 1, false, false, "29"},
        {{2026, 3, 1}, DATEPART_MONTH, DATE_OFFSET_DAY, -1, false, false, "02"},
        // Persian: 2026-03-21 is 1 Farvardin 1405.
        {{2026, 3, 21}, DATEPART_YEAR4, DATE_OFFSET_DAY, 0, false, true, "1405"},
        {{2026, 3, 21}, DATEPART_MONTH, DATE_OFFSET_DAY, 0, false, true, "01"},
        {{2026, 3, 22}, DATEPART_DAYOFYEAR, DATE_OFFSET_DAY, 0, false, true, "002"},
        {{2026, 3, 20}, DATEPART_YEAR2, DATE_OFFSET_DAY, 0, false, true, "04"},
    };
    for (const Case& c : cases) {
        gf_SetDateClock([&c] { return QDateTime(c.day, QTime(9, 0)); });
        CTextElementDate e;
        e.m_nDatePart = c.part;
        e.m_nOffsetKind = c.offsetKind;
        e.m_nOffset = c.offset;
        e.m_bCalendar = c.persian;
        e.SetFlags(c.noLead ? TEXTELEM_FLAG_NOLEADZERO : 0);
        EXPECT_EQ(e.GetStr(), QString::fromUtf8(c.text)) << c.day.toString(Qt::ISODate).toStdString() << " " << c.part;
    }

    // Names stand for values; the year's only with the user-define switch.
    gf_SetDateClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
    CTextElementDate e;
    e.m_strNames[2] = "MAR";
    e.m_strNames[25] = "Y26";
    e.m_nDatePart = DATEPART_MONTH;
    EXPECT_EQ(e.GetStr(), "MAR");
    e.m_nDatePart = DATEPART_DAYOFWEEK;   // Thursday is 4: name 3 is empty, the number stays
    EXPECT_EQ(e.GetStr(), "4");
    e.m_nDatePart = DATEPART_YEAR4;
    EXPECT_EQ(e.GetStr(), "2026");
    e.m_bUserDefine = 1;
    EXPECT_EQ(e.GetStr(), "Y26");

    // An older document's record (a whole format, no part values) reads and prints that format.
    CRecordWriter w;
    w.WriteU16(TEXTELEM_DATE);
    w.WriteU16(0);
    for (const char* t : {"Old", "D.M", "", ""})
        w.WriteString(QString::fromUtf8(t));
    w.WriteI32(0);
    for (int i = 0; i < 10; ++i)
        w.WriteString(QString());
    w.WriteI32(DATE_OFFSET_DAY);
    w.WriteI32(1);
    CTextElementDate old;
    CRecordReader r(w.GetData());
    ASSERT_EQ(old.Read(r), 1);
    EXPECT_EQ(old.m_nDatePart, DATEPART_CODE);
    EXPECT_EQ(old.GetStr(), "06.03");
    gf_SetDateClock({});
}

TEST(TextElementKinds, TimeKindsAndSectionsAtInjectedMoments)
{
    CTextElementTime t;
    struct Case { int kind; quint16 flags; QTime at; const char* text; };
    const Case cases[] = {
        {TEXTTIME_HOUR24, 0, QTime(7, 5, 3), "07"},
        {TEXTTIME_HOUR24, 0, QTime(19, 5, 3), "19"},
        {TEXTTIME_HOUR12, 0, QTime(19, 5, 3), "07"},
        {TEXTTIME_HOUR12, 0, QTime(0, 5, 3), "12"},
        {TEXTTIME_HOUR12, TEXTELEM_FLAG_NOLEADZERO, QTime(13, 0, 0), "1"},
        {TEXTTIME_MINUTE, 0, QTime(7, 5, 3), "05"},
        {TEXTTIME_SECOND, TEXTELEM_FLAG_NOLEADZERO, QTime(7, 5, 3), "3"},
    };
    for (const Case& c : cases) {
        t.m_nKind = c.kind;
        t.SetFlags(c.flags);
        ClockAt clock(QDateTime(QDate(2026, 1, 2), c.at));
        EXPECT_EQ(t.GetStr(), QString::fromUtf8(c.text)) << c.kind << " " << c.at.toString().toStdString();
    }
    // Sections, overlapping and out of order: the first that holds the moment, ends included.
    t.SetFlags(0);
    t.m_nKind = TEXTTIME_SECTION;
    for (int i = 0; i < TEXTTIME_SECTIONS; ++i)
        t.m_nSecStart[i] = t.m_nSecEnd[i] = 86399;   // unused sections hold only the last second
    auto set = [&t](int i, int from, int to, const char* text) {
        t.m_nSecStart[i] = from;
        t.m_nSecEnd[i] = to;
        t.m_strSecText[i] = QString::fromUtf8(text);
    };
    set(0, 14 * 3600, 22 * 3600 - 1, "B");
    set(1, 6 * 3600, 14 * 3600, "A");
    set(2, 12 * 3600, 13 * 3600, "lunch");
    EXPECT_EQ(t.GetStrAt(6 * 3600), "A");
    EXPECT_EQ(t.GetStrAt(12 * 3600 + 30), "A");
    EXPECT_EQ(t.GetStrAt(14 * 3600), "B");
    EXPECT_EQ(t.GetStrAt(22 * 3600), "");
    EXPECT_EQ(t.GetStartTimeStr(1), "06:00:00");
    EXPECT_EQ(t.GetEndTimeStr(0), "21:59:59");
    EXPECT_EQ(t.GetStartTimeStr(24), "");
}

namespace {

// Stand-in for the program's Excel reader.
class FakeExcel : public CExcelCellSource
{
public:
    bool ReadFields(const QString& path, QStringList& fields) override
    {
        if (path != "book.xls")
            return false;
        fields = {"Lot", "Date"};
        return true;
    }
    bool ReadColumn(const QString& path, const QString& field, QStringList& values) override
    {
        if (path != "book.xls" || field != "Lot")
            return false;
        values = {"L1", "L2", "L3"};
        return true;
    }
};

} // namespace

class TextElementFileTest : public TolvexTest
{
};

TEST_F(TextElementFileTest, LinesAndCellsStepWrapAndReadAll)
{
    ASSERT_TRUE(workDir.writeFile("lines.txt", "one\r\ntwo\nthree\n"));
    CTextElementFile f;
    f.m_strPath = workDir.filePath("lines.txt");
    f.m_nIncrement = 2;
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        seen << f.GetStr();
        f.StepNext();
    }
    // Past the last line without auto reset nothing stale is given.
    EXPECT_EQ(seen, (QStringList{"one", "three", ""}));
    f.StepBack();
    f.StepBack();
    EXPECT_EQ(f.GetStr(), "three");
    f.m_nCurLine = 0;
    f.m_bAutoReset = 1;
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        seen << f.GetStr();
        f.StepNext();
    }
    EXPECT_EQ(seen, (QStringList{"one", "three", "one"}));
    f.m_bReadAllLines = 1;
    EXPECT_EQ(f.GetStr(), "one\ntwo\nthree");
    EXPECT_EQ(f.StepNext(), 0);
    f.m_strPath = workDir.filePath("missing.txt");
    EXPECT_EQ(f.GetStr(), "");

    FakeExcel excel;
    CTextElementFile x;
    x.m_nFileKind = TEXTFILE_EXCEL;
    x.m_strPath = "book.xls";
    x.m_strFieldName = "Lot";
    x.m_nCurLine = 1;
    EXPECT_EQ(x.GetStr(), "");   // no reader installed
    gf_SetExcelCellSource(&excel);
    EXPECT_EQ(x.GetStr(), "L2");
    QStringList fields;
    gf_ReadExcelFields("book.xls", fields);
    EXPECT_EQ(fields, (QStringList{"Lot", "Date"}));
    gf_ReadExcelFields("other.xls", fields);
    EXPECT_TRUE(fields.isEmpty());
    gf_SetExcelCellSource(nullptr);
}

TEST_F(TextElementFileTest, KeyboardTakesOnlyValidTypedText)
{
    CTextElementKeyboard k;
    k.m_strPrompt = "Batch?";
    k.m_bFixedCount = 1;
    k.m_nCharCount = 3;
    k.m_strAllowed = "0123456789";
    k.m_strText = "old";
    struct Case { const char* typed; int ok; const char* text; };
    const Case cases[] = {{"12", 0, "old"}, {"12a", 0, "old"}, {"123", 1, "123"}};
    for (const Case& c : cases) {
        ExpectModal([&c](CDialog& d) {
            d.findChild<QLineEdit*>()->setText(QString::fromUtf8(c.typed));
            d.PressButton(IDOK);
        });
        EXPECT_EQ(k.SendAskCmd(), c.ok) << c.typed;
        EXPECT_EQ(k.IsAnswered(), c.ok != 0);
        EXPECT_EQ(k.GetStr(), QString::fromUtf8(c.text));
    }
    ExpectModal([](CDialog& d) { d.PressButton(IDCANCEL); });
    EXPECT_EQ(k.SendAskCmd(), 0);
    EXPECT_EQ(k.GetStr(), "123");
}
