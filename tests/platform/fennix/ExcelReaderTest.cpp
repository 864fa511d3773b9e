// Spreadsheet list files: field names from the first row, values by row and field, cell kinds,
// sheets, and what a list text marks from them.

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/ExcelReader.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/XlsFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A list text that marks field of the workbook path.
void MakeListText(CEntText& t, const QString& path, const QString& field)
{
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_LISTFILE;
    t.m_nListKind = LISTFILE_EXCEL;
    t.m_strFileName = path;
    t.m_strFieldName = field;
}

class ExcelReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        xls = dir.filePath(QStringLiteral("parts.xls"));
        ASSERT_TRUE(WriteXls(xls, {
            {QStringLiteral("First"), {{"Part", "Count", "Note", "Part"},
                                       {"A-1", "12", "grün", "dup"},
                                       {"B-2", "2.5", "", "dup"},
                                       {"C-3", "-7", "last", "dup"}}},
            {QStringLiteral("Other"), {{"Code"}, {"X9"}}},
        })) << "python3-xlwt makes the fixtures";
    }
    QTemporaryDir dir;
    QString xls;
};

} // namespace

TEST_F(ExcelReaderTest, FieldsComeFromTheFirstRowAndValuesReadAsText)
{
    CExcelReader r;
    ASSERT_TRUE(r.Open(xls));
    EXPECT_EQ(r.GetFieldNames(), (QStringList{"Part", "Count", "Note", "Part"}));
    EXPECT_EQ(r.GetRowCount(), 3);
    struct Case { int row; const char* field; bool ok; const char* value; };
    const Case cases[] = {
        {0, "Part", true, "A-1"},     // a shared name means the first column
        {0, "Count", true, "12"},     // a whole number without decimals
        {1, "Count", true, "2.5"},
        {2, "Count", true, "-7"},
        {0, "Note", true, "grün"},
        {1, "Note", true, ""},        // an empty cell is an empty value, not an error
        {3, "Part", false, ""},       // past the last row
        {-1, "Part", false, ""},
        {0, "Missing", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.field);
        QString v = QStringLiteral("unchanged");
        EXPECT_EQ(r.GetValue(c.row, QString::fromUtf8(c.field), v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, QString::fromUtf8(c.value));
    }

    QStringList fields;
    EXPECT_EQ(gf_ReadFieldFromExcel(xls, QStringLiteral("Other"), fields), 1);
    EXPECT_EQ(fields, QStringList{"Code"});
    EXPECT_EQ(gf_ReadFieldFromExcel(xls, QStringLiteral("Nope"), fields), -1);
    EXPECT_TRUE(fields.isEmpty());

    // Not a workbook, missing, or cut short: errors, never values.
    const QString bad = dir.filePath(QStringLiteral("bad.xls"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Part,Count\nA,1\n");
    f.close();
    EXPECT_EQ(gf_ReadFieldFromExcel(bad, QString(), fields), -1);
    EXPECT_EQ(gf_ReadFieldFromExcel(dir.filePath(QStringLiteral("gone.xls")), QString(), fields), -1);
    QFile whole(xls);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray data = whole.readAll();
    QFile cut(dir.filePath(QStringLiteral("cut.xls")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(data.left(data.size() / 2));
    cut.close();
    EXPECT_FALSE(r.Open(cut.fileName()));
}

TEST_F(ExcelReaderTest, AListTextMarksTheFieldRowByRowAndWrapsOnAutoReset)
{
    CEntText t;
    MakeListText(t, xls, QStringLiteral("Count"));
    // Read-all does not apply to a spreadsheet.
    t.m_nFileFlag = FILE_FLAG_READALL;
    QStringList marked;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.UpdateValue());
        marked << t.m_strText;
        t.StepValue();
    }
    EXPECT_EQ(marked, (QStringList{"12", "2.5", "-7"}));
    t.StepValueBack();
    EXPECT_EQ(t.m_nLineNo, 2);
    t.StepValue();
    // Past the last row: nothing stale is marked unless auto reset wraps.
    t.m_strText = QStringLiteral("old");
    EXPECT_FALSE(t.UpdateValue());
    EXPECT_EQ(t.m_strText, QStringLiteral("old"));
    EXPECT_EQ(t.GetLastError(), xls);
    t.m_nFileFlag = FILE_FLAG_AUTORESET;
    ASSERT_TRUE(t.UpdateValue());
    EXPECT_EQ(t.m_strText, QStringLiteral("12"));
    // A field the sheet lacks stops the run.
    t.m_strFieldName = QStringLiteral("Gone");
    EXPECT_FALSE(t.UpdateValue());
}

TEST_F(ExcelReaderTest, AFileElementMarksTheCellsOfItsFieldRowByRow)
{
    CTextElementFile f;
    f.m_nFileKind = TEXTFILE_EXCEL;
    f.m_strPath = xls;
    f.m_strFieldName = QStringLiteral("Count");
    f.m_bAutoReset = 1;
    QStringList seen;
    for (int part = 0; part < 4; ++part) {
        seen << f.GetStr();
        f.StepNext();
    }
    EXPECT_EQ(seen, (QStringList{"12", "2.5", "-7", "12"}));
    QStringList fields;
    gf_ReadExcelFields(xls, fields);
    EXPECT_EQ(fields, (QStringList{"Part", "Count", "Note", "Part"}));
    f.m_strFieldName = QStringLiteral("Missing");
    EXPECT_EQ(f.GetStr(), QString());
}

// Each part reads its column several times; a workbook edited between parts gives the new
// cells, and another file or field is never answered from the last one read.
TEST_F(ExcelReaderTest, AFileElementSeesEveryEditOfItsWorkbook)
{
    CTextElementFile f;
    f.m_nFileKind = TEXTFILE_EXCEL;
    f.m_strPath = xls;
    f.m_strFieldName = QStringLiteral("Part");
    EXPECT_EQ(f.GetStr(), QStringLiteral("A-1"));
    EXPECT_EQ(f.GetStr(), QStringLiteral("A-1"));
    f.m_strFieldName = QStringLiteral("Count");
    EXPECT_EQ(f.GetStr(), QStringLiteral("12"));
    ASSERT_TRUE(WriteXls(xls, {{QStringLiteral("S"), {{"Part", "Count"}, {"Z-9", "13"}}}}));
    EXPECT_EQ(f.GetStr(), QStringLiteral("13"));
    f.m_strFieldName = QStringLiteral("Part");
    EXPECT_EQ(f.GetStr(), QStringLiteral("Z-9"));

    const QString other = dir.filePath(QStringLiteral("other.xls"));
    ASSERT_TRUE(WriteXls(other, {{QStringLiteral("S"), {{"Part"}, {"Y-8"}}}}));
    f.m_strPath = other;
    EXPECT_EQ(f.GetStr(), QStringLiteral("Y-8"));
    f.m_strPath = xls;
    EXPECT_EQ(f.GetStr(), QStringLiteral("Z-9"));
    // A workbook that is gone gives nothing, not the cells it had.
    ASSERT_TRUE(QFile::remove(xls));
    EXPECT_EQ(f.GetStr(), QString());
}

// Workbooks that drive the spreadsheet library into a runaway or a crash, and paths that are no
// workbook file, give an error that names the file; the program goes on. bad-records.xls came
// from fuzzing the library: records it frees wrongly while it gives up on them.
TEST_F(ExcelReaderTest, HostileWorkbooksAreRefusedWithAMessageAndTheProgramGoesOn)
{
    QFile good(xls);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const auto patched = [&](qsizetype at, quint32 value, int size) {
        QByteArray b = bytes;
        if (size == 2)
            qToLittleEndian(quint16(value), b.data() + at);
        else
            qToLittleEndian(value, b.data() + at);
        return b;
    };
    // The first directory entry, in the sector the header names.
    const qsizetype dirEntry = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * 512;
    QFile bad(QString::fromUtf8(TOLVEX_TEST_DATA "/bad-records.xls"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // Workbooks the fuzzer found driving the library past a buffer and into a crash.
    const auto dataFile = [](const char* name) {
        QFile f(QString::fromUtf8(TOLVEX_TEST_DATA "/") + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "no test file " << name;
        return f.readAll();
    };
    const QString fifo = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case
    {
        const char* name;
        QByteArray data;   // written to the file unless empty
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"stream name longer than its entry", patched(dirEntry + 0x40, 0xFFFF, 2), {}, "damaged"},
        {"sector count past the end", patched(0x2C, 0x00FFFE01, 4), {}, "damaged"},
        {"records freed wrongly", bad.readAll(), {}, "damaged"},
        {"conversion past its buffer", dataFile("fuzz-iconv-overread.xls"), {}, "damaged"},
        {"read of an unmapped address", dataFile("fuzz-segv.xls"), {}, "damaged"},
        {"pipe", {}, fifo, "is not a file"},
        {"device", {}, QStringLiteral("/dev/zero"), "is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = c.path;
        if (path.isEmpty()) {
            path = dir.filePath(QStringLiteral("hostile.xls"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.data);
        }
        CExcelReader r;
        EXPECT_FALSE(r.Open(path));
        EXPECT_TRUE(r.GetError().contains(path) && r.GetError().contains(QLatin1String(c.says)))
            << r.GetError().toStdString();
        EXPECT_TRUE(r.GetFieldNames().isEmpty());

        // What the operator sees when a list text marks from it.
        CEntText text;
        MakeListText(text, path, QStringLiteral("Part"));
        EXPECT_EQ(text.TakeValue(), 1);
        EXPECT_EQ(text.GetLastMessage(), r.GetError());
    }
    // The good workbook still reads after all that.
    CExcelReader r;
    ASSERT_TRUE(r.Open(xls));
    EXPECT_EQ(r.GetRowCount(), 3);
}

// Out of file handles the reading process cannot start: a sound workbook is not called damaged.
TEST_F(ExcelReaderTest, AWorkbookThatCannotBeHandedToTheReaderIsNotCalledDamaged)
{
    // The file itself opens in the lowest free handle; the pipe to the reader needs two more.
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(lowest) + 2;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    CExcelReader r;
    const bool opened = r.Open(xls);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(r.GetError().contains(xls) && r.GetError().contains(QLatin1String("Cannot read")))
        << r.GetError().toStdString();
    ASSERT_TRUE(r.Open(xls));
}
