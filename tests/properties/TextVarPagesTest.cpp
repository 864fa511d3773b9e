#include "properties/DlgDateFormatDef.h"
#include "properties/DlgEditText.h"
#include "properties/DlgSerialNumber.h"
#include "properties/DlgTextVarPages.h"

#include "core/AppIcons.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"
#include "tests/support/XlsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTest>

namespace {

class TextVarPagesTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        oldWork = gf_GetWorkPath();
        gf_SetWorkPath(workDir.path() + QLatin1Char('/'));
    }
    void TearDown() override
    {
        gf_SetWorkPath(oldWork);
        TolvexTest::TearDown();
    }
    QString oldWork;
};

} // namespace

TEST_F(TextVarPagesTest, SerialStartCopiesIntoCurrentAndPreviews)
{
    CDlgTextSerialPage page;
    page.Create(nullptr, true);
    CEntText t;
    t.m_strSnStart = QStringLiteral("001");
    t.m_strSnCur = QStringLiteral("001");
    t.m_strSnPrefix = QStringLiteral("N");
    page.LoadFrom(t);
    QSignalSpy preview(&page, &CDlgTextVarPage::textString);
    page.SetDlgItemText(CDlgTextSerialPage::IDC_START, QStringLiteral("0010"));
    EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_CUR), QStringLiteral("0010"));
    ASSERT_FALSE(preview.isEmpty());
    EXPECT_EQ(preview.last().at(0).toString(), QStringLiteral("N0010"));

    // A current value of its own is replaced too, keystroke by keystroke.
    page.SetDlgItemText(CDlgTextSerialPage::IDC_CUR, QStringLiteral("0037"));
    auto* start = page.GetDlgItem<QLineEdit>(CDlgTextSerialPage::IDC_START);
    start->clear();
    QTest::keyClick(start, Qt::Key_5);
    EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_CUR), QStringLiteral("5"));
    QTest::keyClick(start, Qt::Key_2);
    EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_CUR), QStringLiteral("52"));
    // Editing Current leaves Start alone.
    page.SetDlgItemText(CDlgTextSerialPage::IDC_CUR, QStringLiteral("0037"));
    EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_START), QStringLiteral("52"));

    // Increment without leading digits is 0; marks per is clamped by refusal.
    page.SetDlgItemText(CDlgTextSerialPage::IDC_INC, QStringLiteral("x3"));
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_nSnIncrement, 0);
    EXPECT_EQ(t.m_strSnCur, QStringLiteral("0037"));
    EXPECT_EQ(t.m_strSnPrefix, QStringLiteral("N"));
    AnswerBoxes({IDOK});
    page.SetDlgItemText(CDlgTextSerialPage::IDC_MARKPER, QStringLiteral("10001"));
    EXPECT_FALSE(page.SaveTo(t));
    EXPECT_EQ(t.m_nSnMarksPer, 1);

    // Enter is the text page's apply, never a close of the page.
    QSignalSpy enter(&page, &CDlgTextVarPage::enterPressed);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&page, &key);
    EXPECT_EQ(enter.size(), 1);
}

TEST_F(TextVarPagesTest, SerialStartAndCurrentAreCheckedAsTheElementsBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        int kind, mode;
        const char* start;
        const char* cur;
        const char* refusal;   // null: accepted
    };
    const char* badStart = "Start sn is unvalid!";
    const char* badCur = "Current sn is unvalid!";
    const Case cases[] = {
        {"20 decimal digits", VARTEXT_SERIAL, SN_MODE_DEC, "12345678901234567890", "1", badStart},
        {"19 decimal digits", VARTEXT_SERIAL, SN_MODE_DEC, "1000000000000000000", "1", badStart},
        {"largest decimal", VARTEXT_SERIAL, SN_MODE_DEC, "999999999999999999", "999999999999999999", nullptr},
        {"letters in decimal", VARTEXT_SERIAL, SN_MODE_DEC, "1A", "1", badStart},
        {"empty start", VARTEXT_SERIAL, SN_MODE_DEC, "", "1", badStart},
        {"blank in the number", VARTEXT_SERIAL, SN_MODE_DEC, "1 2", "1", badStart},
        {"bad current", VARTEXT_SERIAL, SN_MODE_DEC, "0010", "x", badCur},
        {"20 digit current", VARTEXT_SERIAL, SN_MODE_DEC, "1", "99999999999999999999", badCur},
        {"hex in hex mode", VARTEXT_SERIAL, SN_MODE_HEX, "1F", "1f", nullptr},
        {"hex in lower hex mode", VARTEXT_SERIAL, SN_MODE_HEXLOWER, "ff", "0A", nullptr},
        {"largest hex", VARTEXT_SERIAL, SN_MODE_HEX, "FFFFFFFFFFFFFFF", "0", nullptr},
        {"16 hex digits", VARTEXT_SERIAL, SN_MODE_HEX, "1000000000000000", "0", badStart},
        {"no hex digit", VARTEXT_SERIAL, SN_MODE_HEX, "1G", "1", badStart},
        {"not the text's kind", VARTEXT_DATE, SN_MODE_DEC, "abc", "abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgTextSerialPage page;
        page.Create(nullptr, true);
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = c.kind;
        t.m_nSnMode = c.mode;
        t.m_strSnStart = QStringLiteral("7");
        t.m_strSnCur = QStringLiteral("9");
        t.m_nSnMarkCount = 3;
        page.LoadFrom(t);
        page.SetDlgItemText(CDlgTextSerialPage::IDC_START, QString::fromLatin1(c.start));
        page.SetDlgItemText(CDlgTextSerialPage::IDC_CUR, QString::fromLatin1(c.cur));
        page.SetDlgItemText(CDlgTextSerialPage::IDC_INC, QStringLiteral("4"));
        const qsizetype boxes = BoxTexts().size();
        if (c.refusal) {
            AnswerBoxes({IDOK});
            EXPECT_FALSE(page.SaveTo(t));
            EXPECT_EQ(BoxTexts().mid(boxes), QStringList{QString::fromLatin1(c.refusal)});
            // Nothing written, nothing the operator typed lost.
            EXPECT_EQ(t.m_strSnStart, QStringLiteral("7"));
            EXPECT_EQ(t.m_strSnCur, QStringLiteral("9"));
            EXPECT_EQ(t.m_nSnIncrement, 1);
            EXPECT_EQ(t.m_nSnMarkCount, 3);
            EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_START), QString::fromLatin1(c.start));
            EXPECT_EQ(page.GetDlgItemText(CDlgTextSerialPage::IDC_CUR), QString::fromLatin1(c.cur));
        } else {
            EXPECT_TRUE(page.SaveTo(t));
            EXPECT_EQ(BoxTexts().size(), boxes);
            EXPECT_EQ(t.m_strSnStart, QString::fromLatin1(c.start));
            EXPECT_EQ(t.m_strSnCur, QString::fromLatin1(c.cur));
            EXPECT_EQ(t.m_nSnIncrement, 4);
        }
    }
}

TEST_F(TextVarPagesTest, ListFilePreviewsLinesAndReadAllDisablesLineControls)
{
    ASSERT_TRUE(workDir.writeFile("l.txt", "a\nb\n"));
    CDlgTextFilePage page;
    page.Create(nullptr, true);
    CEntText t;
    t.m_strFileName = workDir.filePath("l.txt");
    t.m_nLineNo = 1;
    page.LoadFrom(t);
    QSignalSpy preview(&page, &CDlgTextVarPage::textString);
    page.UpdatePreview();
    EXPECT_EQ(preview.last().at(0).toString(), QStringLiteral("b"));
    page.PressButton(CDlgTextFilePage::IDC_READALL);
    EXPECT_EQ(preview.last().at(0).toString(), QStringLiteral("a\nb"));
    EXPECT_FALSE(page.IsDlgItemEnabled(CDlgTextFilePage::IDC_LINE));
    EXPECT_FALSE(page.IsDlgItemEnabled(CDlgTextFilePage::IDC_AUTORESET));
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_nFileFlag, FILE_FLAG_READALL);
    page.SetDlgItemText(CDlgTextFilePage::IDC_FILE, workDir.filePath("none.txt"));
    EXPECT_EQ(preview.last().at(0).toString(), QString());
}

TEST_F(TextVarPagesTest, ExcelListFillsItsFieldsEmptiesTheTextAndSavesTheField)
{
    const QString xls = workDir.filePath("parts.xls");
    ASSERT_TRUE(WriteXls(xls, {{QStringLiteral("S"), {{"Part", "Lot"}, {"A", "7"}}}}));
    CDlgTextFilePage page;
    page.Create(nullptr, true);
    CEntText t;
    t.m_strFileName = xls;
    t.m_strFieldName = QStringLiteral("Lot");
    t.m_nFileFlag = FILE_FLAG_READALL;
    page.LoadFrom(t);
    EXPECT_FALSE(page.IsDlgItemVisible(CDlgTextFilePage::IDC_FIELD));
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgTextFilePage::IDC_READALL));

    QSignalSpy text(&page, &CDlgTextVarPage::textString);
    page.PressButton(CDlgTextFilePage::IDC_EXCEL);
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgTextFilePage::IDC_FIELD));
    EXPECT_FALSE(page.IsDlgItemVisible(CDlgTextFilePage::IDC_READALL));
    // Rows are read one by one: line and auto reset stay usable whatever read-all holds.
    EXPECT_TRUE(page.IsDlgItemEnabled(CDlgTextFilePage::IDC_LINE));
    ASSERT_EQ(page.GetCount(CDlgTextFilePage::IDC_FIELD), 2);
    EXPECT_EQ(page.GetCurSel(CDlgTextFilePage::IDC_FIELD), 1);   // the text's field stays chosen
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.last().at(0).toString(), QString());
    page.SelectItem(CDlgTextFilePage::IDC_FIELD, 0);
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_nListKind, LISTFILE_EXCEL);
    EXPECT_EQ(t.m_strFieldName, QStringLiteral("Part"));
    EXPECT_EQ(t.m_nFileFlag, FILE_FLAG_READALL);

    // A field the sheet lacks becomes its first; an unreadable workbook keeps the text's field;
    // an empty file name sends nothing.
    t.m_strFieldName = QStringLiteral("Gone");
    page.LoadFrom(t);
    EXPECT_EQ(page.m_strFieldName, QStringLiteral("Part"));
    t.m_strFileName = workDir.filePath("moved.xls");
    page.LoadFrom(t);
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_strFieldName, QStringLiteral("Gone"));
    const qsizetype sent = text.size();
    page.SetDlgItemText(CDlgTextFilePage::IDC_FILE, QString());
    EXPECT_EQ(text.size(), sent);
}

TEST_F(TextVarPagesTest, BrowseOpensTheDialogOfTheListKindOnly)
{
    ASSERT_TRUE(workDir.writeFile("pick.txt", "first\n"));
    CDlgTextFilePage page;
    page.Create(nullptr, true);
    CEntText t;
    t.m_nListKind = 7;   // neither text nor spreadsheet: shown as a spreadsheet, browses nothing
    page.LoadFrom(t);
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgTextFilePage::IDC_FIELD));
    page.PressButton(CDlgTextFilePage::IDC_BROWSE);
    EXPECT_TRUE(CUiScript::Modals().isEmpty());

    page.PressButton(CDlgTextFilePage::IDC_TXT);
    QString filter;
    const QString chosen = workDir.filePath("pick.txt");
    CUiScript::PushModal([&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        filter = f->nameFilters().join(QLatin1Char(';'));
        f->selectFile(chosen);
        d->accept();   // QFileDialog's own accept, through the public base
    });
    QSignalSpy text(&page, &CDlgTextVarPage::textString);
    page.PressButton(CDlgTextFilePage::IDC_BROWSE);
    EXPECT_EQ(filter, QStringLiteral("Text files(*.txt)"));
    EXPECT_EQ(page.GetDlgItemText(CDlgTextFilePage::IDC_FILE), chosen);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("first"));
}

TEST_F(TextVarPagesTest, DynamicFilePageSendsTheTextOfABrowsedFileButNotOfATypedPath)
{
    ASSERT_TRUE(workDir.writeFile("lot.txt", "L1\nL2\n"));
    CDlgTextFileNamePage page;
    EXPECT_EQ(page.GetDlgId(), 198);
    page.Create(nullptr, true);
    QSignalSpy text(&page, &CDlgTextVarPage::textString);
    page.SetDlgItemText(CDlgTextFileNamePage::IDC_FILE, workDir.filePath("lot.txt"));
    EXPECT_TRUE(text.isEmpty());

    QString filter;
    CUiScript::PushModal([&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        filter = f->nameFilters().join(QLatin1Char(';'));
        f->selectFile(workDir.filePath("lot.txt"));
        d->accept();
    });
    page.PressButton(CDlgTextFileNamePage::IDC_BROWSE);
    EXPECT_EQ(filter, QStringLiteral("Text files(*.txt)"));
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("L1\nL2"));
    CEntText t;
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_strFileName, workDir.filePath("lot.txt"));

    // A cancelled browse changes nothing.
    CUiScript::PushModal([](QDialog* d) { d->reject(); });
    page.PressButton(CDlgTextFileNamePage::IDC_BROWSE);
    EXPECT_EQ(text.size(), 1);
    EXPECT_EQ(page.GetDlgItemText(CDlgTextFileNamePage::IDC_FILE), workDir.filePath("lot.txt"));
}

TEST_F(TextVarPagesTest, DateRefreshKeepsTheTextsCodeAndSavesAreSafe)
{
    CDateCode lot;
    lot.SetDateName(QStringLiteral("Lot"));
    lot.SetDateFormat(QStringLiteral("YW"));
    ASSERT_EQ(CDlgTextDatePage::SaveFormat(lot, QStringLiteral("lot")), 1);
    for (const char* bad : {"", "../x", "a/b", "a\\b", ".."}) {
        QString error;
        EXPECT_EQ(CDlgTextDatePage::SaveFormat(lot, QString::fromUtf8(bad), &error), 0) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    EXPECT_FALSE(QFile::exists(workDir.filePath("x.date")));

    CDateCode week;
    week.SetDateName(QStringLiteral("Week"));
    week.SetDateFormat(QStringLiteral("W"));
    ASSERT_EQ(CDlgTextDatePage::SaveFormat(week, QStringLiteral("week")), 1);
    ASSERT_EQ(CDlgTextDatePage::SaveFormat(lot, QStringLiteral("lot2")), 1);

    CDlgTextDatePage page;
    page.Create(nullptr, true);
    ASSERT_EQ(page.m_arrDateCode.size(), 4u);   // default, lot, lot2, week
    // A refresh selects the last line of the text's date name, the default when none has it.
    const struct { const char* name; int line; } sel[] = {
        {"Lot", 2}, {"Week", 3}, {"Other", 0}, {"lot", 0}, {"Lot", 2},
    };
    CEntText t;
    t.m_dateCode.SetDateFormat(QStringLiteral("D.M.Y"));
    t.m_nDateOffsetKind = DATE_OFFSET_MONTH;
    t.m_nDateOffset = -2;
    for (const auto& c : sel) {
        SCOPED_TRACE(c.name);
        t.m_dateCode.SetDateName(QString::fromUtf8(c.name));
        page.LoadFrom(t);
        EXPECT_EQ(page.GetCurSel(CDlgTextDatePage::IDC_LIST), c.line);
        EXPECT_EQ(page.m_dateCode, t.m_dateCode);
    }
    // The selection applies nothing: neither an offset step nor a kind change replaces the
    // text's own format or sends a text.
    QSignalSpy text(&page, &CDlgTextVarPage::textString);
    page.GetDlgItem<CUpDownEdit>(CDlgTextDatePage::IDC_OFFSET)->StepBy(1);
    page.SelectItem(CDlgTextDatePage::IDC_OFFSETKIND, DATE_OFFSET_YEAR);
    EXPECT_TRUE(text.isEmpty());
    CEntText back;
    ASSERT_TRUE(page.SaveTo(back));
    EXPECT_EQ(back.m_dateCode, t.m_dateCode);
    EXPECT_EQ(back.m_nDateOffsetKind, DATE_OFFSET_YEAR);
    EXPECT_EQ(back.m_nDateOffset, -1);

    // Choosing a line applies it, and offset changes apply it again from then on.
    page.SelectItem(CDlgTextDatePage::IDC_LIST, 2);
    EXPECT_EQ(page.m_dateCode, lot);
    page.m_dateCode = t.m_dateCode;
    page.GetDlgItem<CUpDownEdit>(CDlgTextDatePage::IDC_OFFSET)->StepBy(1);
    EXPECT_EQ(page.m_dateCode, lot);
    EXPECT_EQ(text.size(), 2);
}

namespace {

CDateCode Named(const char* name, const char* format)
{
    CDateCode c(0);
    c.SetDateName(QString::fromUtf8(name));
    c.SetDateFormat(QString::fromUtf8(format));
    return c;
}

} // namespace

TEST_F(TextVarPagesTest, DateListShowsNamedFilesAfterTheDefaultAndAnEmptyFolderNothing)
{
    {
        CDlgTextDatePage empty;
        EXPECT_EQ(empty.GetCount(CDlgTextDatePage::IDC_LIST), 0);
    }
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("Date")));
    ASSERT_EQ(Named("Lot", "Y").WriteFile(workDir.filePath("Date/a.date")), 1);
    ASSERT_TRUE(workDir.writeFile("Date/b.date", "[TOLVEX_DATE_FORMAT]\nDATE_NAME=\n"));   // no name: skipped
    ASSERT_EQ(Named("Lot", "M").WriteFile(workDir.filePath("Date/c.date")), 1);
    gf_SetDateClock([] { return QDateTime(QDate(2026, 3, 5), QTime(8, 0)); });
    CDlgTextDatePage page;
    page.Create(nullptr, true);
    ASSERT_EQ(page.GetCount(CDlgTextDatePage::IDC_LIST), 3);
    // A load chooses the format of the page's name, else the default.
    EXPECT_EQ(page.GetCurSel(CDlgTextDatePage::IDC_LIST), 0);
    EXPECT_EQ(page.GetItemText(CDlgTextDatePage::IDC_LIST, 0), QStringLiteral("Default(2026-03-05)"));
    EXPECT_EQ(page.GetItemText(CDlgTextDatePage::IDC_LIST, 2), QStringLiteral("Lot(03)"));
    EXPECT_EQ(page.m_arrFilePath, (QStringList{workDir.filePath("Date/a.date"), workDir.filePath("Date/c.date")}));

    // Choosing applies the format and sends its text; offsets are the text's values, and each
    // change of them applies the chosen format again (its text without the offset).
    QSignalSpy text(&page, &CDlgTextVarPage::textString);
    page.SelectItem(CDlgTextDatePage::IDC_LIST, 1);
    EXPECT_EQ(page.m_dateCode.m_strFormat, QStringLiteral("Y"));
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("2026"));
    page.m_dateCode.SetDateFormat(QStringLiteral("D"));
    auto* spin = page.GetDlgItem<CUpDownEdit>(CDlgTextDatePage::IDC_OFFSET);
    spin->StepBy(-1);
    EXPECT_EQ(page.m_dateCode.m_strFormat, QStringLiteral("Y"));
    spin->StepBy(-1);
    spin->StepBy(1);
    EXPECT_EQ(text.size(), 4);
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("2026"));
    CEntText t;
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_nDateOffset, -1);
    EXPECT_EQ(t.m_dateCode.m_strFormat, QStringLiteral("Y"));
    gf_SetDateClock({});
}

TEST_F(TextVarPagesTest, EditingAFormatSavesItToItsFileOrANewOneAndFailuresAreTold)
{
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("Date")));
    const QString file = workDir.filePath("Date/lot.date");
    ASSERT_EQ(Named("Lot", "Y").WriteFile(file), 1);
    CDlgTextDatePage page;
    page.Create(nullptr, true);
    QSignalSpy text(&page, &CDlgTextVarPage::textString);

    // A file's format: OK writes it back under its new name, and it stays chosen.
    page.SelectItem(CDlgTextDatePage::IDC_LIST, 1);
    ExpectModal<CDlgDateFormatDef>([](CDlgDateFormatDef& d) {
        d.SetDlgItemText(CDlgDateFormatDef::IDC_NAME, QStringLiteral("  Batch "));
        d.SetDlgItemText(CDlgDateFormatDef::IDC_FORMAT, QStringLiteral("D"));
        d.PressButton(IDOK);
    });
    page.OnEditFormat();
    CDateCode back;
    ASSERT_EQ(back.ReadFile(file), 1);
    EXPECT_EQ(back.GetDateName(), QStringLiteral("Batch"));
    EXPECT_EQ(back.m_strFormat, QStringLiteral("D"));
    EXPECT_EQ(page.GetCurSel(CDlgTextDatePage::IDC_LIST), 1);
    EXPECT_EQ(page.m_dateCode, back);

    // The built-in default: kept by the page, no file written.
    page.SelectItem(CDlgTextDatePage::IDC_LIST, 0);
    ExpectModal<CDlgDateFormatDef>([](CDlgDateFormatDef& d) {
        d.SetDlgItemText(CDlgDateFormatDef::IDC_FORMAT, QStringLiteral("H:F"));
        d.PressButton(IDOK);
    });
    const qsizetype sent = text.size();
    page.OnEditFormat();
    EXPECT_EQ(page.m_dateCode.m_strFormat, QStringLiteral("H:F"));
    // An offset change keeps the edit rather than applying the default's line over it.
    page.GetDlgItem<CUpDownEdit>(CDlgTextDatePage::IDC_OFFSET)->StepBy(1);
    EXPECT_EQ(page.m_dateCode.m_strFormat, QStringLiteral("H:F"));
    EXPECT_EQ(text.size(), sent);
    EXPECT_EQ(QDir(workDir.filePath("Date")).entryList(QDir::Files).size(), 1);

    // Save to a new file: proposed in the folder under the name, never changing the directory.
    const QString cwd = QDir::currentPath();
    QString proposed;
    ExpectModal<CDlgDateFormatDef>([&](CDlgDateFormatDef& d) {
        d.SetDlgItemText(CDlgDateFormatDef::IDC_NAME, QStringLiteral("Week"));
        CUiScript::PushModal([&](QDialog* f) {
            auto* fd = qobject_cast<QFileDialog*>(f);
            ASSERT_NE(fd, nullptr);
            proposed = fd->selectedFiles().value(0);
            fd->selectFile(workDir.filePath("Date/week.date"));
            f->accept();
        });
        d.PressButton(CDlgDateFormatDef::SAVE_TO_NEW_FILE);
    });
    page.OnEditFormat();
    EXPECT_EQ(proposed, workDir.filePath("Date/Week.date"));
    EXPECT_EQ(QDir::currentPath(), cwd);
    ASSERT_EQ(back.ReadFile(workDir.filePath("Date/week.date")), 1);
    EXPECT_EQ(back.GetDateName(), QStringLiteral("Week"));
    EXPECT_EQ(page.GetCount(CDlgTextDatePage::IDC_LIST), 3);
    EXPECT_EQ(text.last().at(0).toString(), back.GetDateText(0, 0));

    // A file that cannot be written is told, not passed over.
    AnswerBoxes({IDOK});
    EXPECT_EQ(page.SaveDateFormat(workDir.filePath("Date")), 0);
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(TextVarPagesTest, DateFormatDialogFlagsLabelsSampleAndNameCheck)
{
    gf_SetDateClock([] { return QDateTime(QDate(2026, 3, 5), QTime(8, 0)); });
    CDlgDateFormatDef dlg;
    dlg.m_dateCode = Named("N", "Y\\M");
    dlg.m_dateCode.SetDateFlag(DATE_FORMAT_FLAG_YEARNOLEADZERO | DATE_FORMAT_FLAG_HOUR12);
    AnswerBoxes({IDOK});
    ExpectModal<CDlgDateFormatDef>([](CDlgDateFormatDef& d) {
        EXPECT_EQ(d.GetCheck(CDlgDateFormatDef::IDC_YEARNOLEAD), BST_CHECKED);
        EXPECT_EQ(d.m_strSample, QStringLiteral("2026\r\n03"));
        EXPECT_EQ(d.GetDlgItemText(CDlgDateFormatDef::IDC_SAMPLE).remove(QLatin1Char('\r')).split(QLatin1Char('\n')),
                  (QStringList{"2026", "03"}));
        EXPECT_EQ(d.GetDlgItemText(CDlgDateFormatDef::IDC_LNUM0), QStringLiteral("0"));
        d.PressButton(CDlgDateFormatDef::IDC_SERIAL);
        EXPECT_EQ(d.GetDlgItemText(CDlgDateFormatDef::IDC_LNUM0), QStringLiteral("SN"));
        EXPECT_EQ(d.GetDlgItemText(CDlgDateFormatDef::IDC_LNUM9), QStringLiteral("INC"));
        d.PressButton(CDlgDateFormatDef::IDC_HOUR12);
        d.SetDlgItemText(CDlgDateFormatDef::IDC_AM, QString(150, QLatin1Char('a')));
        d.SetDlgItemText(CDlgDateFormatDef::IDC_NAME, QStringLiteral("   "));
        d.PressButton(IDOK);   // a blank name is refused: the dialog stays
        EXPECT_FALSE(d.isHidden());
        d.SetDlgItemText(CDlgDateFormatDef::IDC_NAME, QStringLiteral("N"));
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Date name can not be null!")});
    EXPECT_EQ(dlg.m_dateCode.GetDateFlag(), DATE_FORMAT_FLAG_YEARNOLEADZERO | DATE_FORMAT_FLAG_SERIAL);
    EXPECT_EQ(dlg.m_dateCode.m_strAM.size(), 100);
    gf_SetDateClock({});
}

TEST_F(TextVarPagesTest, ExtendSplitsTheFilterTextOnEnterAndTheSerialPageTakesItBack)
{
    QString out[20];
    CDlgSerialNumber::SplitFilter(QStringLiteral("1\r\n\r\n2\n  \r\n"), out);
    EXPECT_EQ(out[0], QStringLiteral("1"));
    EXPECT_EQ(out[1], QStringLiteral("2"));
    EXPECT_EQ(out[2], QStringLiteral("  "));
    EXPECT_TRUE(out[3].isEmpty());
    QString many;
    for (int i = 1; i <= 25; ++i)
        many += QString::number(i) + QStringLiteral("\r\n");
    CDlgSerialNumber::SplitFilter(many, out);
    EXPECT_EQ(out[19], QStringLiteral("20"));

    CDlgTextSerialPage page;
    page.Create(nullptr, true);
    CEntText t;
    t.m_strSnFilter[0] = QStringLiteral("13");
    page.LoadFrom(t);
    ExpectModal<CDlgSerialNumber>([](CDlgSerialNumber& d) {
        // One stored string per line (the edit shows CR LF as one line end).
        EXPECT_EQ(d.GetDlgItemText(CDlgSerialNumber::IDC_FILTERTEXT).remove(QLatin1Char('\r')), QStringLiteral("13\n"));
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgSerialNumber::IDC_FILTERTEXT));
        d.PressButton(CDlgSerialNumber::IDC_FILTER);
        d.SetDlgItemText(CDlgSerialNumber::IDC_FILTERTEXT, QStringLiteral("4\r\n13"));
        d.SetDlgItemText(CDlgSerialNumber::IDC_PREFIX, QStringLiteral("P"));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &key);
    });
    page.PressButton(CDlgTextSerialPage::IDC_EXTEND);
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_strSnFilter[0], QStringLiteral("4"));
    EXPECT_EQ(t.m_strSnFilter[1], QStringLiteral("13"));

    // The dialog's own OK (1334) splits as well; Cancel (1336) gives nothing back; the count
    // arrows step the whole number.
    ExpectModal<CDlgSerialNumber>([](CDlgSerialNumber& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgSerialNumber::IDC_LX), QStringLiteral("X"));
        EXPECT_EQ(d.GetDlgItemText(CDlgSerialNumber::IDC_LY), QStringLiteral("Y"));
        auto icon = [&d](int id) { return gf_GetButtonIconId(d.GetDlgItem<QAbstractButton>(id)); };
        EXPECT_EQ(icon(CDlgSerialNumber::IDC_ORDER), CDlgSerialNumber::ICON_ALONG_X);
        d.PressButton(CDlgSerialNumber::IDC_ORDER);
        d.PressButton(CDlgSerialNumber::IDC_DIRECTION);
        EXPECT_EQ(icon(CDlgSerialNumber::IDC_ORDER), CDlgSerialNumber::ICON_ALONG_Y);
        EXPECT_EQ(icon(CDlgSerialNumber::IDC_DIRECTION), CDlgSerialNumber::ICON_ALTERNATING);
        d.GetDlgItem<CUpDownEdit>(CDlgSerialNumber::IDC_COUNTX)->StepBy(1);
        d.SetDlgItemText(CDlgSerialNumber::IDC_FILTERTEXT, QStringLiteral("7\n\n8"));
        d.PressButton(CDlgSerialNumber::IDC_OKBUTTON);
    });
    page.PressButton(CDlgTextSerialPage::IDC_EXTEND);
    ExpectModal<CDlgSerialNumber>([](CDlgSerialNumber& d) {
        d.SetDlgItemText(CDlgSerialNumber::IDC_PREFIX, QStringLiteral("Q"));
        d.PressButton(CDlgSerialNumber::IDC_CANCELBUTTON);
    });
    page.PressButton(CDlgTextSerialPage::IDC_EXTEND);
    ASSERT_TRUE(page.SaveTo(t));
    EXPECT_EQ(t.m_strSnFilter[0], QStringLiteral("7"));
    EXPECT_EQ(t.m_strSnFilter[1], QStringLiteral("8"));
    EXPECT_EQ(t.m_nSnCountX, 2);
    EXPECT_EQ(t.m_wSnArray, 3);
    EXPECT_EQ(t.m_strSnPrefix, QStringLiteral("P"));
    EXPECT_EQ(t.m_nSnFlag, SN_FLAG_FILTER);
}

TEST_F(TextVarPagesTest, EditTextDialogPlacesItsEditAndButtonsByTheButtonHeight)
{
    CDlgEditText dlg;
    dlg.m_strText = QStringLiteral("a\nb");
    ASSERT_TRUE(dlg.Create(nullptr, true));
    EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("Text"));
    EXPECT_EQ(dlg.GetDlgItemText(CDlgEditText::IDC_TEXT), QStringLiteral("a\nb"));
    auto* ok = dlg.GetDlgItem<QPushButton>(IDOK);
    ok->setFixedSize(80, 24);
    dlg.resize(600, 400);
    dlg.RecalcLayout();
    EXPECT_EQ(dlg.GetDlgItem<QWidget>(CDlgEditText::IDC_TEXT)->geometry(), QRect(12, 12, 576, 340));
    EXPECT_EQ(ok->geometry(), QRect(300 - 80 - 24, 364, 80, 24));
    EXPECT_EQ(dlg.GetDlgItem<QWidget>(IDCANCEL)->geometry(), QRect(324, 364, 80, 24));
    dlg.DestroyWindow();
}
