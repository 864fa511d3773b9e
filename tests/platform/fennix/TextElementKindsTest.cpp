#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QSet>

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
        // Bytes at the end that records written before those fields lack (such a record reads).
        int laterBytes = 0;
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
             d.m_strNames[53] = "last";
             d.m_bUserDefine = 1;
             d.m_bCalendar = 1;
         },
         [](const CTextElement& e) {
             auto& d = static_cast<const CTextElementDate&>(e);
             EXPECT_EQ(d.m_pDate->m_strFormat, "YMD");
             EXPECT_EQ(d.m_pDate->m_strNum[9], "ix");
             EXPECT_EQ(d.m_nOffset, -2);
             EXPECT_EQ(d.m_nDatePart, DATEPART_WEEK);
             EXPECT_EQ(d.m_strNames[53], "last");
             EXPECT_EQ(d.m_bUserDefine, 1);
             EXPECT_EQ(d.m_bCalendar, 1);
         },
         4 + 53 * 4 + (4 + 4) + 4 + 4},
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
             c.m_nParity = 4;
             c.m_nStopBits = 1;
             c.m_bUnicode = 1;
             c.m_strRequest = "?";
         },
         [](const CTextElement& e) {
             auto& c = static_cast<const CTextElementCom&>(e);
             EXPECT_EQ(c.m_nPort, 7);
             EXPECT_EQ(c.m_nBaudRate, 14400);
             EXPECT_EQ(c.m_nParity, 4);
             EXPECT_EQ(c.m_nStopBits, 1);
             EXPECT_EQ(c.m_bUnicode, 1);
             EXPECT_EQ(c.m_strRequest, "?");
         },
         4},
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
            if (c.laterBytes && n == bytes.size() - c.laterBytes)
                continue;
            CRecordReader shortRead(bytes.constData(), n);
            ASSERT_EQ(fresh->Read(shortRead), 0) << n;
        }
        EXPECT_EQ(Bytes(*fresh), freshBytes);
        // An element of another kind is refused as well.
        const QByteArray otherBytes = Bytes(CTextElementStr("x"));   // the reader does not copy
        CRecordReader other(otherBytes);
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

namespace {

// A serial element from start (also its current value), with the user digits a, b and c.
CTextElementSerialNo Serial(int mode, const char* start, const char* limit, int inc, const QStringList& filters)
{
    CTextElementSerialNo sn;
    sn.m_nMode = mode;
    sn.m_strUserDigits = QStringList{"a", "b", "c"};
    sn.m_strStart = sn.m_strCur = QString::fromUtf8(start);
    sn.m_strLimit = QString::fromUtf8(limit);
    sn.m_nIncrement = inc;
    sn.m_bFilter = !filters.isEmpty();
    for (int i = 0; i < filters.size(); ++i)
        sn.m_strFilter[i] = filters[i];
    return sn;
}

} // namespace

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
        {"an increment that passes the limit", SNMODE_DEC, "1", "10", 2, 1, {}, 0, {"1", "3", "5", "7", "9", "1", "3"}},
        {"a filtered value before the limit", SNMODE_DEC, "1", "6", 1, 1, {"4"}, 0, {"1", "2", "3", "5", "6", "1", "2"}},
        {"user digits counting down to a limit", SNMODE_USER, "c", "a", -1, 1, {}, 0, {"c", "b", "a", "c", "b"}},
    };
    ClockAt clock(At(12, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn = Serial(c.mode, c.start, c.limit, c.inc, c.filters);
        sn.m_nMarksPerNumber = c.marksPer;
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

    // A reset at 10:00 applies before the first part marked at or after it, then tomorrow.
    CTextElementSerialNo daily;
    daily.m_strStart = daily.m_strCur = "1";
    const qint64 ten = At(10, 0, 0).toSecsSinceEpoch();
    daily.m_resets[1] = {ten, 1, 0};
    QString why;
    QStringList dailyMarked;
    for (const QDateTime& now : {At(9, 59, 58), At(9, 59, 59), At(10, 0, 0), At(10, 0, 1)}) {
        ClockAt at(now);
        EXPECT_EQ(daily.PrepareValue(now.toSecsSinceEpoch(), why), 0);
        dailyMarked << daily.GetStr();
        daily.StepNext();
    }
    EXPECT_EQ(dailyMarked, (QStringList{"1", "2", "1", "2"}));
    EXPECT_EQ(daily.m_resets[1].m_tTime, ten + 24 * 3600);
    // A switched-off entry never resets.
    daily.m_resets[1].m_bOn = 0;
    EXPECT_EQ(daily.ApplyDailyReset(ten + 48 * 3600), 0);
}

// A series that cannot go on (past what its digits write, or every value after the current
// one filtered) keeps its last value used up: the next part is refused with a message, a step
// back frees it again.
TEST(TextElementKinds, SerialWithoutANextValueRefusesTheNextPart)
{
    struct Case { const char* name; int mode; const char* cur; const char* limit; int inc; QStringList filters; const char* says; };
    const Case cases[] = {
        {"user digits counting down past 0", SNMODE_USER, "b", "", -1, {}, "digits"},
        {"the largest decimal", SNMODE_DEC, "999999999999999998", "", 1, {}, "digits"},
        {"every value after the current one filtered", SNMODE_DEC, "-3", "", 10, {"7"}, "filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn = Serial(c.mode, c.cur, c.limit, c.inc, c.filters);
        QString why;
        QStringList marked;
        for (int part = 0; part < 4 && sn.PrepareValue(0, why) == 0; ++part) {
            marked << sn.GetStr();
            sn.StepNext();
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_EQ(marked.size(), QSet<QString>(marked.begin(), marked.end()).size()) << marked.join(' ').toStdString();
        EXPECT_LE(marked.size(), 2);
        const QString last = sn.GetStr();
        sn.StepBack();
        why.clear();
        EXPECT_EQ(sn.PrepareValue(0, why), 0);
        EXPECT_EQ(sn.GetStr(), last);
    }
    CTextElementSerialNo bad;
    bad.m_strCur = "12a";
    QString why;
    EXPECT_EQ(bad.PrepareValue(0, why), 1);
    EXPECT_TRUE(why.contains("12a"));
}

// A plain text's serial steps with the same arithmetic: back is the exact inverse of on, and
// a part of a serial array uses one value per copy.
TEST(TextElementKinds, PlainSerialStepsBackAsItSteppedOn)
{
    struct Case { const char* name; const char* start; const char* limit; int inc, flag, copies; QStringList filters; QStringList expected; };
    const Case cases[] = {
        {"an increment that passes the limit", "1", "10", 2, SN_FLAG_RESETLIMIT, 1, {}, {"1", "3", "5", "7", "9", "1", "3"}},
        {"a filtered value", "1", "6", 1, SN_FLAG_RESETLIMIT | SN_FLAG_FILTER, 1, {"4"}, {"1", "2", "3", "5", "6", "1"}},
        {"counting down", "3", "", -1, 0, 1, {}, {"3", "2", "1", "0", "-1"}},
        {"three copies a part", "1", "", 1, SN_FLAG_ARRAY, 3, {}, {"1", "4", "7", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_SERIAL;
        t.m_strSnStart = t.m_strSnCur = QString::fromUtf8(c.start);
        t.m_strSnLimit = QString::fromUtf8(c.limit);
        t.m_nSnIncrement = c.inc;
        t.m_nSnFlag = c.flag;
        t.m_nSnCountX = c.copies;
        for (int i = 0; i < c.filters.size(); ++i)
            t.m_strSnFilter[i] = c.filters[i];
        QStringList marked;
        for (int i = 0; i < c.expected.size(); ++i) {
            marked << t.m_strSnCur;
            t.StepValue();
        }
        EXPECT_EQ(marked, c.expected);
        QStringList back;
        for (int i = 0; i < c.expected.size(); ++i) {
            t.StepValueBack();
            back.prepend(t.m_strSnCur);
        }
        EXPECT_EQ(back, c.expected);
    }
}

TEST(TextElementKinds, DatePartsWithOffsetsNamesAndCalendar)
{
    // Wednesday 6 May 2026, day 126, ISO week 19; 16 Ordibehesht 1405 in the Persian calendar.
    ClockAt clock(QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0)));
    struct Case
    {
        int part, offsetKind, offset;
        quint16 flags;
        int userDefine, calendar;
        const char* text;
    };
    const Case cases[] = {
        {DATEPART_YEAR4, DATE_OFFSET_DAY, 0, 0, 0, 0, "2026"},
        {DATEPART_YEAR2, DATE_OFFSET_YEAR, -20, 0, 0, 0, "06"},
        {DATEPART_YEAR2, DATE_OFFSET_YEAR, -20, TEXTELEM_FLAG_NOLEADZERO, 0, 0, "6"},
        {DATEPART_MONTH, DATE_OFFSET_MONTH, 1, 0, 0, 0, "06"},
        {DATEPART_DAY, DATE_OFFSET_DAY, -6, 0, 0, 0, "30"},
        {DATEPART_DAYOFYEAR, DATE_OFFSET_DAY, 0, 0, 0, 0, "126"},
        {DATEPART_DAYOFYEAR, DATE_OFFSET_DAY, -120, TEXTELEM_FLAG_NOLEADZERO, 0, 0, "6"},
        {DATEPART_DAYOFWEEK, DATE_OFFSET_DAY, 0, 0, 0, 0, "3"},
        {DATEPART_WEEK, DATE_OFFSET_DAY, 0, 0, 0, 0, "19"},
        // Names replace the values they stand for; the year's only with user-define.
        {DATEPART_MONTH, DATE_OFFSET_MONTH, -4, 0, 0, 0, "Jan"},
        {DATEPART_DAYOFWEEK, DATE_OFFSET_DAY, -2, 0, 0, 0, "Jan"},
        {DATEPART_YEAR4, DATE_OFFSET_YEAR, -25, 0, 0, 0, "2001"},
        {DATEPART_YEAR4, DATE_OFFSET_YEAR, -25, 0, 1, 0, "Jan"},
        {DATEPART_YEAR4, DATE_OFFSET_DAY, 0, 0, 0, 1, "1405"},
        {DATEPART_MONTH, DATE_OFFSET_DAY, 0, 0, 0, 1, "Feb"},
        {DATEPART_DAY, DATE_OFFSET_DAY, 0, 0, 0, 1, "16"},
        // 6 May 2058 is 16 Ordibehesht 1437, the year's day 47 (1437 starts on 21 March).
        {DATEPART_DAY, DATE_OFFSET_YEAR, 32, 0, 0, 1, "16"},
        {DATEPART_DAYOFYEAR, DATE_OFFSET_YEAR, 32, 0, 0, 1, "047"},
    };
    for (const Case& c : cases) {
        CTextElementDate d;
        d.m_nDatePart = c.part;
        d.m_nOffsetKind = c.offsetKind;
        d.m_nOffset = c.offset;
        d.SetFlags(c.flags);
        d.m_bUserDefine = c.userDefine;
        d.m_bCalendar = c.calendar;
        d.m_strNames[0] = "Jan";
        d.m_strNames[1] = "Feb";
        EXPECT_EQ(d.GetStr(), c.text) << c.part << " " << c.offset;
    }
}

// Records written before the newer fields still read: a date keeps giving its format, a
// serial port's counted stop bits become the stop-bit code.
TEST(TextElementKinds, OlderRecordsReadWithTheirMeaning)
{
    ClockAt clock(QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0)));
    CTextElementDate date;
    date.m_pDate->SetDateFormat("M");
    QByteArray bytes = Bytes(date);
    bytes.chop(4 + CTextElementDate::NAME_COUNT * 4 + 4 + 4);
    CTextElementDate oldDate;
    CRecordReader r(bytes);
    ASSERT_EQ(oldDate.Read(r), 1);
    EXPECT_EQ(oldDate.m_nDatePart, DATEPART_FORMAT);
    EXPECT_EQ(oldDate.GetStr(), "05");

    for (const auto& [counted, code] : {std::pair{1, 0}, std::pair{2, 2}}) {
        CTextElementCom com;
        com.m_nStopBits = counted;
        QByteArray comBytes = Bytes(com);
        comBytes.chop(4);
        CTextElementCom oldCom;
        CRecordReader cr(comBytes);
        ASSERT_EQ(oldCom.Read(cr), 1);
        EXPECT_EQ(oldCom.m_nStopBits, code);
        EXPECT_EQ(oldCom.m_bUnicode, 0);
    }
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
