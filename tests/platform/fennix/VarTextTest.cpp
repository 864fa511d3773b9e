#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/FileRoom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Serial values over n parts: the value marked, then the step the board makes.
QStringList Series(CEntText& t, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i) {
        t.UpdateValue();
        out << t.m_strText;
        t.StepValue();
    }
    return out;
}

// The bytes this process has read and written through system calls so far.
struct IoCount
{
    qint64 read = -1;
    qint64 written = -1;
};
IoCount IoNow()
{
    IoCount c;
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return c;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            c.read = line.mid(7).toLongLong();
        else if (line.startsWith("wchar: "))
            c.written = line.mid(7).toLongLong();
    }
    return c;
}

QByteArray MarkedBlocks(int from, int count)
{
    QByteArray out;
    for (int i = from; i < from + count; ++i)
        out += "&[\nSN" + QByteArray::number(i) + "\n&]\n";
    return out;
}

} // namespace

TEST(DateCode, LettersFlagsAndPersianAtAGivenMoment)
{
    struct Case { const char* format; int flag; QDateTime at; const char* text; };
    const Case cases[] = {
        {"Y-M-D H:F:S", 0, At(2026, 3, 5, 7, 8, 9), "2026-03-05 07:08:09"},
        {"Y-M-D", DATE_FORMAT_FLAG_YEAR2, At(2007, 3, 5), "07-03-05"},
        {"Y", DATE_FORMAT_FLAG_YEAR2 | DATE_FORMAT_FLAG_YEARNOLEADZERO, At(2007, 3, 5), "7"},
        {"M/D H", DATE_FORMAT_FLAG_TIMENOLEADZERO, At(2026, 3, 5, 7), "3/5 7"},
        // 2026-01-01 is a Thursday in ISO week 1; 2027-01-01 a Friday in week 53 of 2026.
        {"K W", 0, At(2026, 1, 1), "4 01"},
        {"K W", 0, At(2027, 1, 1), "5 53"},
        {"HN", DATE_FORMAT_FLAG_HOUR12, At(2026, 1, 1, 0), "12AM"},
        {"HN", DATE_FORMAT_FLAG_HOUR12, At(2026, 1, 1, 13), "01PM"},
        {"D\\M", 0, At(2026, 1, 2), "02\n01"},
        // Nowruz: 1 Farvardin 1405.
        {"Y-M-D", DATE_FORMAT_FLAG_PERSIAN, At(2026, 3, 21), "1405-01-01"},
        {"Y-M-D", DATE_FORMAT_FLAG_PERSIAN, At(2058, 3, 20), "1436-12-30"},
        {"Y-M-D", DATE_FORMAT_FLAG_PERSIAN, At(2058, 3, 21), "1437-01-01"},
        {"Y-M-D", DATE_FORMAT_FLAG_PERSIAN, At(2091, 3, 21), "1470-01-01"},
    };
    for (const Case& c : cases) {
        CDateCode code;
        code.SetDateFormat(QString::fromUtf8(c.format));
        code.SetDateFlag(c.flag);
        EXPECT_EQ(code.Format(c.at), QString::fromUtf8(c.text)) << c.format << " flag " << c.flag;
    }
    CDateCode digits;
    digits.SetDateFormat(QStringLiteral("1Y"));
    digits.SetDateNumSeperator(1, QStringLiteral("Lot "));
    EXPECT_EQ(digits.Format(At(2026, 1, 1)), QStringLiteral("Lot 2026"));
}

TEST(DateCode, OffsetsAtAnInjectedClockClampMonthEnds)
{
    struct Case { QDateTime now; int kind; int count; const char* text; };
    const Case cases[] = {
        {At(2026, 1, 31), DATE_OFFSET_MONTH, 1, "2026-02-28"},
        {At(2024, 1, 31), DATE_OFFSET_MONTH, 1, "2024-02-29"},
        {At(2024, 2, 29), DATE_OFFSET_YEAR, 1, "2025-02-28"},
        {At(2024, 2, 28), DATE_OFFSET_DAY, 1, "2024-02-29"},
        {At(2026, 3, 1), DATE_OFFSET_DAY, -1, "2026-02-28"},
        {At(2026, 12, 31), DATE_OFFSET_DAY, 1, "2027-01-01"},
    };
    CDateCode code;
    code.SetDateFormat(QStringLiteral("Y-M-D"));
    for (const Case& c : cases) {
        gf_SetDateClock([&] { return c.now; });
        EXPECT_EQ(code.GetDateText(c.kind, c.count), QString::fromUtf8(c.text)) << c.now.toString().toStdString();
    }
    gf_SetDateClock({});
}

TEST(DateCode, FileRoundTripKeepsEveryValueAndAMissingFileFails)
{
    QTemporaryDir dir;
    CDateCode code;
    code.SetDateName(QStringLiteral("Lot \"A\""));
    code.SetDateFormat(QStringLiteral("Y\\M=D"));
    code.SetDateFlag(DATE_FORMAT_FLAG_HOUR12 | DATE_FORMAT_FLAG_PERSIAN);
    code.SetDateAM(QStringLiteral("vorm."));
    code.SetDateNumSeperator(9, QStringLiteral("Nr;9"));
    const QString path = dir.filePath(QStringLiteral("lot.date"));
    ASSERT_EQ(code.WriteFile(path), 1);
    CDateCode back;
    ASSERT_EQ(back.ReadFile(path), 1);
    EXPECT_EQ(back, code);
    EXPECT_EQ(back.ReadFile(dir.filePath(QStringLiteral("none.date"))), 0);
    EXPECT_EQ(back, code);
    EXPECT_EQ(code.WriteFile(dir.filePath(QStringLiteral("no/such/dir.date"))), 0);
}

TEST(DateCode, FormatFilesNeedANameAndKeepDefaultsForMissingValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.date"));
    ASSERT_TRUE(WriteFile(path, "[TOLVEX_DATE_FORMAT]\nDATE_NAME=Short\n[DATE]\nHOUR12=2\n7=x\n"));
    CDateCode c;
    ASSERT_EQ(c.ReadFile(path), 1);
    const CDateCode def(0);
    EXPECT_EQ(c.GetDateName(), QStringLiteral("Short"));
    EXPECT_EQ(c.m_strFormat, def.m_strFormat);
    EXPECT_EQ(c.m_strAM, def.m_strAM);
    EXPECT_EQ(c.GetDateFlag(), DATE_FORMAT_FLAG_HOUR12);   // any non-zero value sets the bit
    EXPECT_EQ(c.m_strNum[7], QStringLiteral("x"));

    ASSERT_TRUE(WriteFile(path, "[TOLVEX_DATE_FORMAT]\nDATE_NAME=\n[DATE]\nFORMAT=Y\n"));
    EXPECT_EQ(c.ReadFile(path), 0);
    EXPECT_EQ(c.GetDateName(), QStringLiteral("Short"));

    // Empty texts are not written; every flag key is, as 0 or 1.
    c.SetDateAM(QString());
    c.SetDateFlag(DATE_FORMAT_FLAG_YEARNOLEADZERO);
    ASSERT_EQ(c.WriteFile(path), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const char* key : {"YEAR_2DIGIT=0", "NOLEADZERO=0", "HOUR12=0", "HAVESERIAL=0", "YEARNOLEADZERO=1"})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(text.contains(QStringLiteral("AM=")));
    EXPECT_FALSE(text.contains(QStringLiteral("\n0=")));
    // Only the format's keys: our calendar key appears only when it is set.
    EXPECT_FALSE(text.contains(QStringLiteral("PERSIAN")));
}

TEST(DateCode, FormatFilesHoldTheirValuesLiterallyAndOldQuotedFilesReadAsMeant)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.date"));
    const QDateTime at = At(2026, 3, 5, 8, 7);
    // Files as an operator writes them: every value stands as it is, names in any case.
    struct Case { const char* name; const char* date; const char* text; };
    const Case cases[] = {
        {"line break letter", "FORMAT=Y-M-D\\H:F\n", "2026-03-05\n08:07"},
        {"comma", "FORMAT=D,M,Y\n", "05,03,2026"},
        {"semicolon", "FORMAT=D;M\n", "05;03"},
        {"at signs", "FORMAT=@@x D\n", "@@x 05"},
        {"quoted AM", "FORMAT=HN\nAM=\"q\"\n", "08\"q\""},
        {"AM with a comma", "FORMAT=N\nAM=a,m\n", "a,m"},
        {"digit texts", "FORMAT=1Y2\n1=Lot;\n2=\\n\n", "Lot;2026\\n"},
        {"lower-case names", "format=D\nyear_2digit=1\n", "05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(path, QByteArray("[tolvex_date_format]\nDate_Name=Lot\n[Date]\n") + c.date));
        CDateCode code;
        ASSERT_EQ(code.ReadFile(path), 1);
        EXPECT_EQ(code.GetDateName(), QStringLiteral("Lot"));
        EXPECT_EQ(code.Format(at), QString::fromUtf8(c.text));
    }

    // What this program wrote before: every text quoted and escaped (with or without the
    // calendar key, as the writers had it).
    for (const char* persian : {"PERSIAN=0\n", ""}) {
        ASSERT_TRUE(WriteFile(path, QByteArray("[TOLVEX_DATE_FORMAT]\nDATE_NAME=\"Lot \\\"A\\\"\"\n[DATE]\n"
                                               "FORMAT=\"Y\\\\M,D\"\nYEAR_2DIGIT=0\nNOLEADZERO=0\nHOUR12=1\n"
                                               "HAVESERIAL=0\nYEARNOLEADZERO=0\n")
                                        + persian + "AM=\"vorm.\"\n9=\"Nr;9\"\n"));
        CDateCode old;
        ASSERT_EQ(old.ReadFile(path), 1);
        EXPECT_EQ(old.GetDateName(), QStringLiteral("Lot \"A\""));
        EXPECT_EQ(old.m_strFormat, QStringLiteral("Y\\M,D"));
        EXPECT_EQ(old.GetDateFlag(), DATE_FORMAT_FLAG_HOUR12);
        EXPECT_EQ(old.m_strAM, QStringLiteral("vorm."));
        EXPECT_EQ(old.m_strNum[9], QStringLiteral("Nr;9"));
    }

    // The writer writes values as they are, so the INI reader of the other settings reads them
    // back unchanged; a text it could not give back is refused and the old file stays.
    CDateCode code;
    code.SetDateName(QStringLiteral("\"Lot\""));
    code.SetDateFormat(QStringLiteral("Y-M-D\\H:F"));
    code.SetDateAM(QStringLiteral("@@am"));
    code.SetDateNumSeperator(3, QStringLiteral("a;b,c=d"));
    ASSERT_EQ(code.WriteFile(path), 1);
    CQIniFile ini(path);
    ASSERT_EQ(ini.ReadFile(), 1);
    EXPECT_EQ(ini.GetValue(QStringLiteral("TOLVEX_DATE_FORMAT"), QStringLiteral("DATE_NAME")), QStringLiteral("\"Lot\""));
    EXPECT_EQ(ini.GetValue(QStringLiteral("DATE"), QStringLiteral("FORMAT")), QStringLiteral("Y-M-D\\H:F"));
    EXPECT_EQ(ini.GetValue(QStringLiteral("DATE"), QStringLiteral("AM")), QStringLiteral("@@am"));
    EXPECT_EQ(ini.GetValue(QStringLiteral("DATE"), QStringLiteral("3")), QStringLiteral("a;b,c=d"));
    CDateCode back;
    ASSERT_EQ(back.ReadFile(path), 1);
    EXPECT_EQ(back, code);
    for (const char* bad : {"two\nlines", " am"}) {
        CDateCode refused = code;
        refused.SetDateAM(QString::fromUtf8(bad));
        EXPECT_EQ(refused.WriteFile(path), 0) << bad;
        ASSERT_EQ(back.ReadFile(path), 1);
        EXPECT_EQ(back, code);
    }

    // A format whose own texts all stand in quotes is no file of the first writer's.
    CDateCode quoted;
    quoted.SetDateName(QStringLiteral("\"Lot\""));
    quoted.SetDateFormat(QStringLiteral("\"Y-M-D\""));
    quoted.SetDateAM(QStringLiteral("\"am\""));
    quoted.SetDatePM(QStringLiteral("\"pm\""));
    CDateCode escaped = quoted;
    escaped.SetDateNumSeperator(0, QStringLiteral("\"a\\n\""));
    for (const CDateCode& c : {quoted, escaped}) {
        SCOPED_TRACE(c.m_strNum[0].toStdString());
        ASSERT_EQ(c.WriteFile(path), 1);
        ASSERT_EQ(back.ReadFile(path), 1);
        EXPECT_EQ(back.GetDateName(), c.GetDateName());
        EXPECT_EQ(back.m_strFormat, c.m_strFormat);
        EXPECT_EQ(back, c);
    }
}

TEST(DateCode, PersianCalendarFollowsTheBreakYearArithmetic)
{
    // Nowruz and year ends as the calendar has them; 1437 and 1470 follow the leap years 1436
    // and 1469 and start on 21 March.
    struct Case { int y, m, d; QDate gregorian; };
    const Case cases[] = {
        {1354, 1, 1, QDate(1975, 3, 21)}, {1399, 12, 30, QDate(2021, 3, 20)}, {1403, 1, 1, QDate(2024, 3, 20)},
        {1403, 12, 30, QDate(2025, 3, 20)}, {1404, 1, 1, QDate(2025, 3, 21)}, {1405, 2, 16, QDate(2026, 5, 6)},
        {1404, 6, 31, QDate(2025, 9, 22)}, {1404, 7, 1, QDate(2025, 9, 23)}, {1436, 12, 30, QDate(2058, 3, 20)},
        {1437, 1, 1, QDate(2058, 3, 21)}, {1470, 1, 1, QDate(2091, 3, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gregorian.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(gf_DateFromPersian(c.y, c.m, c.d), c.gregorian);
        EXPECT_EQ(gf_PersianFromDate(c.gregorian), (PersianDate{c.y, c.m, c.d}));
    }
    // Days the calendar has not, and years outside the arithmetic.
    for (const auto& [y, m, d] : std::vector<std::array<int, 3>>{
             {1404, 12, 30}, {1403, 12, 31}, {1404, 7, 31}, {1404, 13, 1}, {1404, 0, 1}, {1404, 1, 0}, {0, 1, 1}, {3178, 1, 1}})
        EXPECT_FALSE(gf_DateFromPersian(y, m, d).isValid()) << y << "-" << m << "-" << d;
    EXPECT_FALSE(gf_PersianFromDate(QDate(600, 1, 1)).IsValid());
    EXPECT_FALSE(gf_PersianFromDate(QDate(4000, 1, 1)).IsValid());

    // Between the breaks 1210 and 1635 the leap years are those of the plain 33-year cycle
    // (remainders 1, 5, 9, 13, 17, 22, 26, 30): count every day from 1 Farvardin 1211 on.
    auto leap33 = [](int y) { const int r = y % 33; return r == 1 || r == 5 || r == 9 || r == 13 || r == 17 || r == 22 || r == 26 || r == 30; };
    qint64 jd = QDate(2025, 3, 21).toJulianDay();
    for (int y = 1403; y >= 1211; --y)
        jd -= leap33(y) ? 366 : 365;
    for (int y = 1211; y <= 1629; ++y) {
        ASSERT_EQ(gf_DateFromPersian(y, 1, 1).toJulianDay(), jd) << y;
        ASSERT_EQ(gf_IsPersianLeapYear(y), leap33(y)) << y;
        for (int m = 1; m <= 12; ++m) {
            const int length = m <= 6 ? 31 : m <= 11 ? 30 : leap33(y) ? 30 : 29;
            for (int d = 1; d <= length; ++d, ++jd)
                ASSERT_EQ(gf_PersianFromDate(QDate::fromJulianDay(jd)), (PersianDate{y, m, d})) << jd;
        }
    }

    // Over the whole range: each year follows the last without a gap, its length is its leap
    // flag's, and Nowruz stays near the March equinox.
    for (int y = 1; y < 3177; ++y) {
        const QDate first = gf_DateFromPersian(y, 1, 1), next = gf_DateFromPersian(y + 1, 1, 1);
        ASSERT_EQ(first.daysTo(next), gf_IsPersianLeapYear(y) ? 366 : 365) << y;
        ASSERT_EQ(gf_DateFromPersian(y, 12, gf_IsPersianLeapYear(y) ? 30 : 29).addDays(1), next) << y;
        ASSERT_EQ(gf_PersianFromDate(first.addDays(-1)).year, y - 1 == 0 ? 0 : y - 1) << y;
        ASSERT_GE(first.month() * 100 + first.day(), 319) << y;
        ASSERT_LE(first.month() * 100 + first.day(), 322) << y;
    }
}

TEST(SerialText, ModesWidthsMarksPerLimitsAndFilters)
{
    struct Case {
        const char* start; int inc; int marksPer; int flag; int mode; const char* limit; const char* filter;
        QStringList values;
    };
    const Case cases[] = {
        {"001", 1, 1, 0, SN_MODE_DEC, "", "", {"001", "002", "003"}},
        {"001", 1, 1, SN_FLAG_NOLEADZERO, SN_MODE_DEC, "", "", {"1", "2", "3"}},
        {"1", 1, 2, 0, SN_MODE_DEC, "", "", {"1", "1", "2", "2", "3"}},
        {"09", 3, 1, 0, SN_MODE_DEC, "", "", {"09", "12", "15"}},
        {"0E", 1, 1, 0, SN_MODE_HEX, "", "", {"0E", "0F", "10"}},
        {"0e", 1, 1, 0, SN_MODE_HEXLOWER, "", "", {"0e", "0f", "10"}},
        {"1", 1, 1, SN_FLAG_RESETLIMIT, SN_MODE_DEC, "3", "", {"1", "2", "3", "1", "2"}},
        // Without the flag the limit is not used.
        {"1", 1, 1, 0, SN_MODE_DEC, "3", "", {"1", "2", "3", "4"}},
        {"1", 1, 1, SN_FLAG_FILTER, SN_MODE_DEC, "", "4", {"1", "2", "3", "5"}},
        {"12", 1, 1, SN_FLAG_FILTER, SN_MODE_DEC, "", "4", {"12", "13", "15", "16"}},
    };
    for (const Case& c : cases) {
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_SERIAL;
        t.m_strSnStart = t.m_strSnCur = QString::fromUtf8(c.start);
        t.m_nSnIncrement = c.inc;
        t.m_nSnMarksPer = c.marksPer;
        t.m_nSnFlag = c.flag;
        t.m_nSnMode = c.mode;
        t.m_strSnLimit = QString::fromUtf8(c.limit);
        t.m_strSnFilter[3] = QString::fromUtf8(c.filter);
        EXPECT_EQ(Series(t, int(c.values.size())), c.values) << c.start << " flag " << c.flag;
    }
    CEntText t;
    t.m_bVarText = 1;
    t.m_strSnPrefix = QStringLiteral("SN-");
    t.m_strSnSuffix = QStringLiteral("/A");
    t.m_strSnStart = QStringLiteral("0000");
    EXPECT_EQ(t.GetSerialFullString(QStringLiteral("42")), QStringLiteral("SN-0042/A"));
}

// One part back after a step, over marks per and over the wrap at the limit, comes back to
// the value that part marked.
TEST(SerialText, StepBackUndoesOneStep)
{
    struct Case { const char* cur; int marksPer; int markCount; const char* limit; };
    const Case cases[] = {{"5", 1, 0, ""}, {"5", 2, 1, ""}, {"5", 2, 0, ""}, {"3", 1, 0, "3"}};
    for (const Case& c : cases) {
        CEntText t;
        t.m_bVarText = 1;
        t.m_strSnStart = QStringLiteral("1");
        t.m_strSnCur = QString::fromUtf8(c.cur);
        t.m_nSnMarksPer = c.marksPer;
        t.m_nSnMarkCount = c.markCount;
        t.m_strSnLimit = QString::fromUtf8(c.limit);
        t.m_nSnFlag = SN_FLAG_RESETLIMIT;
        t.StepValue();
        t.StepValueBack();
        EXPECT_EQ(t.m_strSnCur, QString::fromUtf8(c.cur)) << c.cur << " per " << c.marksPer;
        EXPECT_EQ(t.m_nSnMarkCount, c.markCount) << c.cur << " per " << c.marksPer;
    }
}

TEST(SerialText, ArrayCopiesStartApartAndStepOverTheWholeArray)
{
    struct Case { const char* name; int flag; const char* limit; QStringList copy0, copy2; };
    const Case cases[] = {
        {"plain", 0, "", {"01", "04", "07"}, {"03", "06", "09"}},
        {"a limit wraps each copy", SN_FLAG_RESETLIMIT, "5", {"01", "04", "01"}, {"03", "01", "04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got[3];
        for (int k = 0; k < 3; ++k) {
            CEntText t;
            t.m_bVarText = 1;
            t.m_nVarKind = VARTEXT_SERIAL;
            t.m_strSnStart = t.m_strSnCur = QStringLiteral("01");
            t.m_nSnFlag = c.flag;
            t.m_strSnLimit = QString::fromLatin1(c.limit);
            ASSERT_EQ(t.StepArraySerial(k, 3), 1);
            got[k] = Series(t, 3);
        }
        EXPECT_EQ(got[0], c.copy0);
        EXPECT_EQ(got[2], c.copy2);
    }
    // Not a serial text: nothing to step.
    CEntText dateText;
    dateText.m_bVarText = 1;
    dateText.m_nVarKind = VARTEXT_DATE;
    EXPECT_EQ(dateText.StepArraySerial(0, 1), 0);
    CEntText plain;
    plain.m_nVarKind = VARTEXT_SERIAL;
    EXPECT_EQ(plain.StepArraySerial(2, 3), 0);
    EXPECT_EQ(plain.m_strSnCur, QStringLiteral("1"));
}

TEST(FileText, LinesStepWrapReadAllLegacyAndUnreadable)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(WriteFile(list, "\xEF\xBB\xBF" "A1\r\nB2\r\nC3\r\n"));
    CEntText t;
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_LISTFILE;
    t.m_strFileName = list;
    EXPECT_EQ(Series(t, 3), (QStringList{"A1", "B2", "C3"}));
    // Past the end without auto reset: nothing stale is marked.
    t.m_strText = QStringLiteral("old");
    EXPECT_FALSE(t.UpdateValue());
    EXPECT_EQ(t.GetLastError(), list);
    t.m_nFileFlag = FILE_FLAG_AUTORESET;
    EXPECT_EQ(Series(t, 2), (QStringList{"A1", "B2"}));
    t.m_nFileFlag = FILE_FLAG_READALL;
    EXPECT_EQ(Series(t, 2), (QStringList{"A1\nB2\nC3", "A1\nB2\nC3"}));

    // Not UTF-8: read in the legacy code page, never as replacement characters.
    ASSERT_TRUE(WriteFile(list, "caf\xE9\n"));
    t.m_nFileFlag = 0;
    t.m_nLineNo = 0;
    ASSERT_TRUE(t.UpdateValue());
    EXPECT_FALSE(t.m_strText.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(t.m_strText, QString::fromUtf8("café"));
    // The legacy page is a setting; a byte it does not hold is marked, not dropped.
    ASSERT_TRUE(WriteFile(list, "\xCF\xF0\xE8\x98\n"));
    ASSERT_TRUE(gf_SetLegacyCodePage(QStringLiteral("CP1251")));
    ASSERT_TRUE(t.UpdateValue());
    EXPECT_EQ(t.m_strText, QString::fromUtf8("При\uFFFD"));
    ASSERT_TRUE(gf_SetLegacyCodePage(QStringLiteral("CP1252")));

    t.m_nVarKind = VARTEXT_DYNFILE;
    t.m_strFileName = dir.filePath(QStringLiteral("gone.txt"));
    EXPECT_FALSE(t.UpdateValue());
}

// A list file on a share may name anything: a device or a pipe is never read (it would never end
// or never start), nor a file past the limit; the message names the file and the limit.
TEST(FileText, DevicesPipesFoldersAndOversizedFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    {
        // Sparse: a byte past the limit costs no disk.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(TEXT_FILE_MAX_BYTES + 1));
    }
    struct Case
    {
        const char* name;
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"device", QStringLiteral("/dev/zero"), "is not a file"},
        {"pipe", fifo, "is not a file"},
        {"folder", dir.path(), "is not a file"},
        {"past the limit", huge, "larger than 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind : {VARTEXT_LISTFILE, VARTEXT_DYNFILE}) {
            CEntText t;
            t.m_bVarText = 1;
            t.m_nVarKind = kind;
            t.m_strFileName = c.path;
            t.m_strText = QStringLiteral("old");
            EXPECT_EQ(t.TakeValue(), 1);
            EXPECT_EQ(t.m_strText, QStringLiteral("old"));
            EXPECT_TRUE(t.GetLastMessage().contains(c.path)) << t.GetLastMessage().toStdString();
            EXPECT_TRUE(t.GetLastMessage().contains(QLatin1String(c.says))) << t.GetLastMessage().toStdString();
        }
        CTextElementFile e;
        e.m_strPath = c.path;
        QStringList lines;
        QString why;
        EXPECT_FALSE(e.ReadLines(lines, &why));
        EXPECT_TRUE(why.contains(c.path) && why.contains(QLatin1String(c.says))) << why.toStdString();
        EXPECT_EQ(e.GetStr(), QString());
    }
}

// The values a list text steps through from its line to another, by line: a value the file
// repeats ends no range before the line named.
TEST(FileText, ListValuesToGoesByLineNotByValue)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(WriteFile(list, "1\n2\n3\n1\n1\n4\n"));
    const struct
    {
        const char* name;
        int from, to, flags;
        QStringList values;
    } cases[] = {
        {"a repeat of the first value", 0, 3, 0, {"1", "2", "3", "1"}},
        {"the line itself", 3, 3, 0, {"1"}},
        {"between repeats", 3, 4, 0, {"1", "1"}},
        {"to the last line", 1, 5, 0, {"2", "3", "1", "1", "4"}},
        {"behind, without reset", 4, 1, 0, {}},
        {"past the end, without reset", 2, 6, 0, {}},
        {"round through the reset", 4, 1, FILE_FLAG_AUTORESET, {"1", "4", "1", "2"}},
        {"past the end reads the first line", 5, 6, FILE_FLAG_AUTORESET, {"4", "1"}},
        {"a text read whole steps no line", 0, 3, FILE_FLAG_READALL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_LISTFILE;
        t.m_strFileName = list;
        t.m_nFileFlag = c.flags;
        t.m_nLineNo = c.from;
        EXPECT_EQ(t.ListValuesTo(c.to), c.values);
    }
    CEntText gone;
    gone.m_bVarText = 1;
    gone.m_nVarKind = VARTEXT_LISTFILE;
    gone.m_strFileName = dir.filePath(QStringLiteral("none.txt"));
    EXPECT_EQ(gone.ListValuesTo(0), QStringList());
}

TEST(VarTextExport, LinesTimesAndTheMarkedCheck)
{
    QTemporaryDir dir;
    gf_SetDateClock([] { return At(2026, 5, 4, 3, 2, 1); });
    CEntText t;
    t.m_bVarText = 1;
    t.m_bExport = 1;
    t.m_bExportTime = 1;
    t.m_strExportFile = dir.filePath(QStringLiteral("out.txt"));
    t.m_strText = QStringLiteral("A\nB");
    EXPECT_EQ(t.ExportValue(), 1);
    t.m_bExportTime = 0;
    t.m_bCheckMarked = 1;
    t.m_strText = QStringLiteral("C\nD");
    EXPECT_EQ(t.ExportValue(), 1);
    EXPECT_EQ(t.ExportValue(), 0);
    // A plain line equal to the value is no marked block.
    t.m_strText = QStringLiteral("AB");
    EXPECT_EQ(t.ExportValue(), 1);
    QFile f(t.m_strExportFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("AB\n2026-05-04 03:02:01\n&[\nC\nD\n&]\n&[\nAB\n&]\n"));
    gf_SetDateClock({});
}

// A part's listing writes its own lines and, the file unchanged since, reads none of the file:
// it costs the same at any length. The already-marked check still sees every value listed, by
// this program or by another.
TEST(VarTextExport, AListingWritesItsOwnLinesAndReadsTheFileOnlyWhenItChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sn.txt"));
    for (const int listed : {50000, 400000}) {
        SCOPED_TRACE(listed);
        QByteArray file = MarkedBlocks(1000000, listed);
        ASSERT_TRUE(WriteFile(path, file));
        CExportLookup first;
        EXPECT_EQ(first.Check(path, {QStringLiteral("SN1000007")}, true), 0);
        EXPECT_EQ(first.Check(path, {QStringLiteral("SN2000000")}, true), 1);
        for (int part = 0; part < 3; ++part) {
            const QString value = QStringLiteral("SN%1").arg(2000000 + part);
            const IoCount before = IoNow();
            CExportLookup check;
            EXPECT_EQ(check.Check(path, {value}, true), 1);
            EXPECT_EQ(gf_ExportTextValues(path, {value}, true, false), 1);
            const IoCount after = IoNow();
            const QByteArray lines = "&[\n" + value.toUtf8() + "\n&]\n";
            // Counted where the system counts a process's reads and writes.
            if (before.read >= 0 && after.read >= 0) {
                EXPECT_EQ(after.written - before.written, lines.size()) << part;
                EXPECT_LT(after.read - before.read, 4096) << part;
            }
            file += lines;
            EXPECT_EQ(gf_ExportTextValues(path, {value}, true, false), 0) << "listed already";
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), file);
        f.close();

        // Another program lists a value, and one without a line end: the next check reads it.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("&[\nSN3000000\n&]\nplain");
        f.close();
        CExportLookup check;
        EXPECT_EQ(check.Check(path, {QStringLiteral("SN3000000")}, true), 0);
        EXPECT_EQ(gf_ExportTextValues(path, {QStringLiteral("SN3000000")}, true, false), 0);
        EXPECT_EQ(gf_ExportTextValues(path, {QStringLiteral("SN3000001")}, true, false), 1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().endsWith("&[\nSN3000000\n&]\nplain\n&[\nSN3000001\n&]\n"));
    }
}

// A listing the disk does not take whole fails and leaves the file as it was; with room again
// the next listing follows the old lines.
TEST(VarTextExport, AListingTheDiskCutsFailsAndLeavesTheFile)
{
    QTemporaryDir dir;
    for (const bool checkMarked : {false, true}) {
        SCOPED_TRACE(checkMarked);
        const QString path = dir.filePath(checkMarked ? QStringLiteral("marked.txt") : QStringLiteral("plain.txt"));
        QByteArray file;
        for (int i = 1001; i <= 1150; ++i)
            file += checkMarked ? MarkedBlocks(i, 1) : "SN" + QByteArray::number(i) + "\n";
        ASSERT_TRUE(WriteFile(path, file));
        for (const qint64 room : {qint64(500), qint64(file.size() + 5)}) {
            SCOPED_TRACE(room);
            const CFileRoom full(room);
            ASSERT_TRUE(full.IsSet());
            EXPECT_EQ(gf_ExportTextValues(path, {QStringLiteral("SN1151")}, checkMarked, false), VARTEXT_EXPORTFAILED);
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), file);
        f.close();
        EXPECT_EQ(gf_ExportTextValues(path, {QStringLiteral("SN1151")}, checkMarked, false), 1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), file + (checkMarked ? MarkedBlocks(1151, 1) : QByteArray("SN1151\n")));
    }
}

TEST(VarTextFile, EveryValueSurvivesWriteAndRead)
{
    CEntText t;
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_LISTFILE;
    t.m_strSnCur = QStringLiteral("0042");
    t.m_nSnMarksPer = 3;
    t.m_nSnMarkCount = 2;
    t.m_strSnFilter[19] = QStringLiteral("13");
    t.m_strFileName = QStringLiteral("/tmp/ü.txt");
    t.m_nLineNo = 7;
    t.m_dateCode.SetDateFormat(QStringLiteral("Y"));
    t.m_nDateOffset = -3;
    t.m_strExportFile = QStringLiteral("e.txt");
    CRecordWriter w;
    ASSERT_EQ(t.WriteOwn(w), 1);
    CEntText back;
    CRecordReader r(w.GetData());
    ASSERT_EQ(back.ReadOwn(r), 1);
    const CTextVarFields& a = t;
    const CTextVarFields& b = back;
    EXPECT_EQ(b.m_nVarKind, a.m_nVarKind);
    EXPECT_EQ(b.m_strSnCur, a.m_strSnCur);
    EXPECT_EQ(b.m_nSnMarkCount, 2);
    EXPECT_EQ(b.m_strSnFilter[19], a.m_strSnFilter[19]);
    EXPECT_EQ(b.m_strFileName, a.m_strFileName);
    EXPECT_EQ(b.m_nLineNo, 7);
    EXPECT_EQ(b.m_dateCode, a.m_dateCode);
    EXPECT_EQ(b.m_nDateOffset, -3);
    EXPECT_EQ(b.m_strExportFile, a.m_strExportFile);
    // A copy is a text of its own with a run view of its own.
    CEntText copy(t);
    EXPECT_EQ(gf_GetVarText(&copy)->GetCurString(), copy.m_strText);
    EXPECT_NE(gf_GetVarText(&copy), gf_GetVarText(&t));
}
