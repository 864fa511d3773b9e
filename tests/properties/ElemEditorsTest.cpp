#include "properties/DlgElemCom.h"
#include "properties/DlgElemDate.h"
#include "properties/DlgElemFile.h"
#include "properties/DlgElemKeyboard.h"
#include "properties/DlgElemSerialNo.h"
#include "properties/DlgElemSql.h"
#include "properties/DlgElemTcp.h"
#include "properties/DlgElemTime.h"
#include "properties/DlgNumberSystem.h"
#include "properties/DlgTimeRange.h"
#include "properties/ElemEditor.h"

#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileDialog>
#include <QTimeEdit>

namespace {

class ElemEditorsTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        oldWork = gf_GetWorkPath();
        gf_SetWorkPath(workDir.path() + QLatin1Char('/'));
        gf_SetSqlCredentialsFile(workDir.filePath("creds"));
    }
    void TearDown() override
    {
        gf_SetWorkPath(oldWork);
        gf_SetSqlCredentialsFile(QString());
        gf_SetDateClock({});
        TolvexTest::TearDown();
    }
    template <class D>
    void Open(D& dlg)
    {
        ASSERT_TRUE(dlg.Create(nullptr, true));
    }
    QString oldWork;
};

void ScriptInput(const QString& value, int result = IDOK)
{
    ExpectModal<CDlgInputText>([value, result](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, value);
        d.PressButton(result);
    });
}

} // namespace

TEST_F(ElemEditorsTest, EveryKindButFixedTextHasAnEditorThatFillsAFrameAndKeepsEnterInside)
{
    for (int kind = TEXTELEM_FIXED; kind <= TEXTELEM_SQL; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CElemEditor> ed = gf_CreateElemEditor(kind);
        if (kind == TEXTELEM_FIXED) {
            EXPECT_FALSE(ed);
            continue;
        }
        ASSERT_TRUE(ed);
        EXPECT_EQ(ed->GetElement().GetType(), kind);
        // The element goes in before the window exists and comes back after the save.
        std::unique_ptr<CTextElement> in = DynamicCreateTextElement(kind);
        in->SetFlags(TEXTELEM_FLAG_CHANGELINE);
        if (kind == TEXTELEM_TCP)
            static_cast<CTextElementTcp&>(*in).m_nPort = 9100;   // a fresh element has no port yet
        ASSERT_EQ(ed->GetElement().Copy(*in), 1);
        QWidget frame;
        QWidget* w = ed->Create(&frame);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->parentWidget(), &frame);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &escape);
        EXPECT_TRUE(w->isVisibleTo(&frame));
        ASSERT_TRUE(ed->SaveToElement());
        EXPECT_EQ(ed->GetElement().GetCopy()->GetFlags(), TEXTELEM_FLAG_CHANGELINE);
    }
    // An editor never created deletes its dialog itself.
    gf_CreateElemEditor(TEXTELEM_SQL).reset();
}

TEST_F(ElemEditorsTest, SerialResetTimesFollowTheSaveMoment)
{
    gf_SetDateClock([] { return QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0)); });
    CDlgElemSerialNo dlg;
    Open(dlg);
    const QTime pickers[3] = {QTime(9, 0, 0), QTime(10, 0, 0), QTime(10, 0, 1)};
    for (int i = 0; i < 3; ++i)
        dlg.GetDlgItem<QTimeEdit>(CDlgElemSerialNo::IDC_RESETTIME[i])->setTime(pickers[i]);
    dlg.PressButton(CDlgElemSerialNo::IDC_RESETCHECK[1]);
    dlg.m_elem.m_resets[2].m_nReserved = 9;
    ASSERT_TRUE(dlg.SaveToElement());
    const QDate today(2026, 5, 6);
    EXPECT_EQ(dlg.m_elem.m_resets[0].m_tTime, QDateTime(today.addDays(1), pickers[0]).toSecsSinceEpoch());
    EXPECT_EQ(dlg.m_elem.m_resets[1].m_tTime, QDateTime(today.addDays(1), pickers[1]).toSecsSinceEpoch());
    EXPECT_EQ(dlg.m_elem.m_resets[2].m_tTime, QDateTime(today, pickers[2]).toSecsSinceEpoch());
    EXPECT_EQ(dlg.m_elem.m_resets[1].m_bOn, 1);
    EXPECT_EQ(dlg.m_elem.m_resets[0].m_bOn, 0);
    EXPECT_EQ(dlg.m_elem.m_resets[2].m_nReserved, 0);
    EXPECT_EQ(dlg.m_elem.m_tSaveTime, QDateTime(today, QTime(10, 0, 0)).toSecsSinceEpoch());
}

TEST_F(ElemEditorsTest, SerialFiltersAreCappedAtFiveAndLoadOnePerLine)
{
    CDlgElemSerialNo dlg;
    dlg.m_elem.m_bFilter = 1;
    dlg.m_elem.m_strFilter[1] = "4";
    dlg.m_elem.m_strFilter[3] = "13";
    Open(dlg);
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemSerialNo::IDC_FILTERTEXT), "4\n13\n");
    EXPECT_TRUE(dlg.IsDlgItemEnabled(CDlgElemSerialNo::IDC_FILTERTEXT));
    dlg.PressButton(CDlgElemSerialNo::IDC_FILTER);
    EXPECT_FALSE(dlg.IsDlgItemEnabled(CDlgElemSerialNo::IDC_FILTERTEXT));
    dlg.PressButton(CDlgElemSerialNo::IDC_FILTER);

    struct Case { const char* text; QStringList stored; };
    const Case cases[] = {
        {"4\r\n\r\n13\r\n7", {"4", "13", "7", "", ""}},
        {"a\nb\nc\n\nd\ne\nf\ng", {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        dlg.SetDlgItemText(CDlgElemSerialNo::IDC_FILTERTEXT, QString::fromUtf8(c.text));
        ASSERT_TRUE(dlg.SaveToElement());
        QStringList stored;
        for (const QString& f : dlg.m_elem.m_strFilter)
            stored << f;
        EXPECT_EQ(stored, c.stored) << c.text;
    }
}

TEST_F(ElemEditorsTest, SerialValidatesInTheNewModeAndRefusesBadWholeNumbers)
{
    CDlgElemSerialNo dlg;
    dlg.m_elem.m_strFilter[0] = "old";
    Open(dlg);
    EXPECT_EQ(dlg.GetCurSel(CDlgElemSerialNo::IDC_MODE), 0);
    EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemSerialNo::IDC_SET));
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_START, "1A");
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_CUR, "zz");
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_FILTERTEXT, "new");
    // The start is refused before the current number is looked at; later values keep theirs.
    AnswerBoxes({IDOK});
    EXPECT_FALSE(dlg.SaveToElement());
    EXPECT_EQ(BoxTexts().last(), "Start sn is unvalid!");
    EXPECT_EQ(dlg.m_elem.m_strStart, "1A");   // already stored, as the element dialog stays open
    EXPECT_EQ(dlg.m_elem.m_strFilter[0], "old");
    dlg.SelectItem(CDlgElemSerialNo::IDC_MODE, 1);
    AnswerBoxes({IDOK});
    EXPECT_FALSE(dlg.SaveToElement());
    EXPECT_EQ(BoxTexts().last(), "Current sn is unvalid!");
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_CUR, "1B");
    ASSERT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_nMode, SNMODE_HEX);

    for (const char* bad : {"0", "10001"}) {
        dlg.SetDlgItemText(CDlgElemSerialNo::IDC_MARKPER, bad);
        AnswerBoxes({IDOK});
        EXPECT_FALSE(dlg.SaveToElement()) << bad;
    }
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_MARKPER, "10000");
    dlg.SetDlgItemText(CDlgElemSerialNo::IDC_INC, "x");
    dlg.m_elem.m_nIncrement = 5;
    AnswerBoxes({IDOK});
    EXPECT_FALSE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_nIncrement, 5);
    EXPECT_EQ(dlg.m_elem.m_nMarksPerNumber, 1);
}

TEST_F(ElemEditorsTest, SerialModeWordsCountResetAndUserDigits)
{
    CTolvexCfg cfg;
    cfg.m_nLangPrimary = 4;
    cfg.m_nLangSub = 2;
    CTolvexCfg* old = gf_GetCfg();
    gf_SetCfg(&cfg);
    ASSERT_TRUE(workDir.writeFile("custom.ini", "[TEXTPARAM]\r\nENABLERESTSN=1\r\n"));
    {
        CDlgElemSerialNo dlg;
        dlg.m_elem.m_nMode = SNMODE_USER;
        dlg.m_elem.m_strUserDigits = QStringList{"o", "x"};
        dlg.m_elem.m_strStart = dlg.m_elem.m_strCur = "x";
        Open(dlg);
        EXPECT_EQ(dlg.GetItemText(CDlgElemSerialNo::IDC_MODE, 0), QStringLiteral("Dec十进制"));
        EXPECT_EQ(dlg.GetItemText(CDlgElemSerialNo::IDC_MODE, 3), QStringLiteral("自定义"));
        EXPECT_EQ(dlg.GetCurSel(CDlgElemSerialNo::IDC_MODE), 3);
        EXPECT_TRUE(dlg.IsDlgItemVisible(CDlgElemSerialNo::IDC_SET));
        dlg.SetDlgItemText(CDlgElemSerialNo::IDC_CURNUM, "5");
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_nCurMarkCount, 0);
        EXPECT_EQ(dlg.m_elem.m_strUserDigits, (QStringList{"o", "x"}));

        // Set: a three-digit system, edited at once; then Dec releases the digits.
        ExpectModal<CDlgNumberSystem>([](CDlgNumberSystem& d) {
            EXPECT_EQ(d.m_nMaxNumber, 2);
            EXPECT_EQ(d.GetCount(CDlgNumberSystem::IDC_DIGITS), 2);
            ScriptInput("3");
            d.PressButton(CDlgNumberSystem::IDC_MAXNUMBER);
            d.SetCurSel(CDlgNumberSystem::IDC_DIGITS, 2);
            ScriptInput("y");
            d.SendCommand(CDlgNumberSystem::IDC_DIGITS, LBN_DBLCLK);
            EXPECT_EQ(d.GetItemText(CDlgNumberSystem::IDC_DIGITS, 2), " 2 --> y");
            d.PressButton(IDOK);
        });
        dlg.PressButton(CDlgElemSerialNo::IDC_SET);
        EXPECT_EQ(dlg.m_elem.m_strUserDigits, (QStringList{"o", "x", "y"}));
        dlg.SelectItem(CDlgElemSerialNo::IDC_MODE, 0);
        EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemSerialNo::IDC_SET));
        dlg.SetDlgItemText(CDlgElemSerialNo::IDC_START, "1");
        dlg.SetDlgItemText(CDlgElemSerialNo::IDC_CUR, "1");
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_TRUE(dlg.m_elem.m_strUserDigits.isEmpty());
        // A set of fewer than two digits starts from the sixteen defaults.
        dlg.SelectItem(CDlgElemSerialNo::IDC_MODE, 3);
        ExpectModal<CDlgNumberSystem>([](CDlgNumberSystem& d) {
            EXPECT_EQ(d.m_nMaxNumber, 16);
            EXPECT_EQ(d.GetItemText(CDlgNumberSystem::IDC_DIGITS, 15), "15 --> F");
            d.PressButton(IDCANCEL);
        });
        dlg.PressButton(CDlgElemSerialNo::IDC_SET);
        EXPECT_TRUE(dlg.m_elem.m_strUserDigits.isEmpty());
    }
    gf_SetCfg(old);
}

TEST_F(ElemEditorsTest, NumberSystemRefusesBadCountsAndEqualDigits)
{
    CDlgNumberSystem d;
    ExpectModal<CDlgNumberSystem>([](CDlgNumberSystem& d) {
        for (const char* bad : {"65", "1"}) {
            ScriptInput(bad);
            AnswerBoxes({IDOK});
            d.PressButton(CDlgNumberSystem::IDC_MAXNUMBER);
            EXPECT_EQ(d.m_nMaxNumber, 16) << bad;
        }
        EXPECT_EQ(BoxTexts(), (QStringList{"Input value is unvalid!", "Input value is unvalid!"}));
        d.m_strDigits[11] = "A";
        AnswerBoxes({IDOK});
        d.PressButton(IDOK);
        EXPECT_EQ(BoxTexts().last(), "10 same as 11!");
        d.m_strDigits[10] = "a";   // a and A differ
        d.PressButton(IDOK);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts().size(), 3);
}

TEST_F(ElemEditorsTest, TimeKindSectionListAndRangeDialog)
{
    CDlgElemTime dlg;
    dlg.m_elem.m_nKind = TEXTTIME_MINUTE;
    dlg.m_elem.m_nSecStart[5] = 3600;
    Open(dlg);
    EXPECT_EQ(dlg.GetRadioIndex(CDlgElemTime::IDC_HOUR24), 2);
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemTime::IDC_HOUR12), "Hour-12");
    EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemTime::IDC_SECTIONS));
    dlg.PressButton(CDlgElemTime::IDC_SECTION);
    EXPECT_TRUE(dlg.IsDlgItemVisible(CDlgElemTime::IDC_SECTIONS));
    EXPECT_EQ(dlg.GetCount(CDlgElemTime::IDC_SECTIONS), 24);
    EXPECT_EQ(dlg.GetItemText(CDlgElemTime::IDC_SECTIONS, 5), "01:00:00-->00:00:00=");

    // No line selected: nothing opens.
    dlg.SetCurSel(CDlgElemTime::IDC_SECTIONS, -1);
    dlg.SendCommand(CDlgElemTime::IDC_SECTIONS, LBN_DBLCLK);

    dlg.SetCurSel(CDlgElemTime::IDC_SECTIONS, 5);
    ExpectModal<CDlgTimeRange>([](CDlgTimeRange& d) {
        EXPECT_EQ(d.GetDlgItem<QTimeEdit>(CDlgTimeRange::IDC_START)->time(), QTime(1, 0, 0));
        d.GetDlgItem<QTimeEdit>(CDlgTimeRange::IDC_START)->setTime(QTime(8, 0, 1));
        d.GetDlgItem<QTimeEdit>(CDlgTimeRange::IDC_END)->setTime(QTime(8, 0, 0));
        d.SetDlgItemText(CDlgTimeRange::IDC_TEXT, "early");
        AnswerBoxes({IDOK});
        d.PressButton(IDOK);
        EXPECT_EQ(BoxTexts().last(), "End time must greater than start time!");
        d.GetDlgItem<QTimeEdit>(CDlgTimeRange::IDC_START)->setTime(QTime(8, 0, 0));
        d.PressButton(IDOK);
    });
    dlg.SendCommand(CDlgElemTime::IDC_SECTIONS, LBN_DBLCLK);
    EXPECT_EQ(dlg.m_elem.m_nSecStart[5], 8 * 3600);
    EXPECT_EQ(dlg.m_elem.m_nSecEnd[5], 8 * 3600);
    EXPECT_EQ(dlg.GetItemText(CDlgElemTime::IDC_SECTIONS, 5), "08:00:00-->08:00:00=early");
    EXPECT_EQ(dlg.GetCount(CDlgElemTime::IDC_SECTIONS), 24);
    ASSERT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_nKind, TEXTTIME_SECTION);
    dlg.PressButton(CDlgElemTime::IDC_HOUR12);
    EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemTime::IDC_SECTIONS));
}

TEST_F(ElemEditorsTest, NetworkPortRangeAndEmptyAddress)
{
    CDlgElemTcp dlg;
    dlg.m_elem.m_nPort = 4000;
    dlg.m_elem.m_strAllowed = "0123";
    Open(dlg);
    EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemTcp::IDC_ALLOWED));
    for (const char* bad : {"0", "65536", "-1", "8o"}) {
        dlg.SetDlgItemText(CDlgElemTcp::IDC_PORT, bad);
        AnswerBoxes({IDOK});
        EXPECT_FALSE(dlg.SaveToElement()) << bad;
        EXPECT_EQ(dlg.m_elem.m_nPort, 4000u);
    }
    dlg.SetDlgItemText(CDlgElemTcp::IDC_PORT, "65535");
    dlg.SetDlgItemText(CDlgElemTcp::IDC_ADDRESS, "");
    dlg.PressButton(CDlgElemTcp::IDC_UNICODE);
    ASSERT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_strAddress, "0.0.0.0");
    EXPECT_EQ(dlg.m_elem.m_nPort, 65535u);
    EXPECT_EQ(dlg.m_elem.m_bUnicode, 1);
    EXPECT_EQ(dlg.m_elem.m_strAllowed, "0123");
    dlg.SetDlgItemText(CDlgElemTcp::IDC_ADDRESS, "300.1.1.1");
    AnswerBoxes({IDOK});
    EXPECT_FALSE(dlg.SaveToElement());
}

TEST_F(ElemEditorsTest, DatabaseDriversLinesFlagsAndPassword)
{
    static const char buffer[] = "Access Driver\0SQLite3\0\0";
    CDlgElemSql::SetDriverLister([] { return gf_ParseDriverBuffer(buffer, sizeof buffer); });
    {
        CDlgElemSql dlg;
        dlg.m_elem.m_strDriver = "Gone Driver";
        dlg.m_elem.m_nFlags = 0xf0 | TEXTSRC_READALL;
        dlg.m_elem.m_nLineIndex = 4;
        Open(dlg);
        ASSERT_EQ(dlg.GetCount(CDlgElemSql::IDC_DRIVER), 3);
        EXPECT_EQ(dlg.GetItemText(CDlgElemSql::IDC_DRIVER, 1), "SQLite3");
        EXPECT_EQ(dlg.GetCurSel(CDlgElemSql::IDC_DRIVER), 2);
        EXPECT_EQ(dlg.GetDlgItemText(CDlgElemSql::IDC_LINE), "5");
        EXPECT_EQ(dlg.GetCheck(CDlgElemSql::IDC_READALL), BST_CHECKED);
        EXPECT_EQ(dlg.GetDlgItem<QLineEdit>(CDlgElemSql::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
        dlg.SetDlgItemText(CDlgElemSql::IDC_LINE, "0");
        dlg.SetDlgItemText(CDlgElemSql::IDC_USER, "op");
        dlg.SetDlgItemText(CDlgElemSql::IDC_PASSWORD, "pw1");
        dlg.PressButton(CDlgElemSql::IDC_AUTORESET);
        ASSERT_TRUE(dlg.SaveToElement());
        // The missing driver stays; only the two edited bits survive.
        EXPECT_EQ(dlg.m_elem.m_strDriver, "Gone Driver");
        EXPECT_EQ(dlg.m_elem.m_nLineIndex, 0);
        EXPECT_EQ(dlg.m_elem.m_nFlags, TEXTSRC_AUTORESET | TEXTSRC_READALL);
        EXPECT_EQ(gf_GetSqlPassword("Gone Driver", "", "op"), "pw1");
        CRecordWriter w;
        dlg.m_elem.Write(w);
        EXPECT_FALSE(w.GetData().contains("pw1"));
        dlg.SetDlgItemText(CDlgElemSql::IDC_LINE, "1000001");
        AnswerBoxes({IDOK});
        EXPECT_FALSE(dlg.SaveToElement());
    }
    {
        // A reopened element shows its password (masked) from the credentials file.
        CDlgElemSql dlg;
        dlg.m_elem.m_strDriver = "SQLite3";
        dlg.m_elem.m_strUser = "op";
        gf_SetSqlPassword("SQLite3", "", "op", "pw2");
        Open(dlg);
        EXPECT_EQ(dlg.GetCurSel(CDlgElemSql::IDC_DRIVER), 1);
        EXPECT_EQ(dlg.GetDlgItemText(CDlgElemSql::IDC_PASSWORD), "pw2");
        ExpectModal<QFileDialog>([this](QFileDialog& f) {
            f.selectFile(workDir.filePath("chosen.db"));
            static_cast<QDialog&>(f).accept();
        });
        ASSERT_TRUE(workDir.writeFile("chosen.db", ""));
        dlg.PressButton(CDlgElemSql::IDC_BROWSE);
        EXPECT_EQ(dlg.GetDlgItemText(CDlgElemSql::IDC_DBQ), workDir.filePath("chosen.db"));
    }
    CDlgElemSql::SetDriverLister({});
    CDlgElemSql::SetDriverLister([] { return QStringList(); });
    CDlgElemSql none;
    Open(none);
    ASSERT_TRUE(none.SaveToElement());
    EXPECT_EQ(none.m_elem.m_strDriver, "");
    CDlgElemSql::SetDriverLister({});
}

namespace {

class FakeExcel : public CExcelCellSource
{
public:
    bool ReadFields(const QString& path, QStringList& fields) override
    {
        ++reads;
        fields = path.endsWith("book.xls") ? QStringList{"Lot", "Date"} : QStringList();
        return !fields.isEmpty();
    }
    bool ReadColumn(const QString&, const QString&, QStringList&) override { return false; }
    int reads = 0;
};

} // namespace

TEST_F(ElemEditorsTest, FileReadAllStateExcelFieldsAndLines)
{
    {
        CDlgElemFile dlg;
        dlg.m_elem.m_bReadAllLines = 1;
        dlg.m_elem.m_nCurLine = 2;
        Open(dlg);
        EXPECT_EQ(dlg.GetCheck(CDlgElemFile::IDC_READALL), BST_CHECKED);
        EXPECT_FALSE(dlg.IsDlgItemEnabled(CDlgElemFile::IDC_AUTORESET));
        EXPECT_FALSE(dlg.IsDlgItemEnabled(CDlgElemFile::IDC_LINE));
        EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemFile::IDC_FIELD));
        EXPECT_EQ(dlg.GetDlgItemText(CDlgElemFile::IDC_LINE), "3");
        // To Excel: the read-all box hides, its bit stays and is saved.
        dlg.PressButton(CDlgElemFile::IDC_EXCEL);
        EXPECT_FALSE(dlg.IsDlgItemVisible(CDlgElemFile::IDC_READALL));
        EXPECT_TRUE(dlg.IsDlgItemEnabled(CDlgElemFile::IDC_LINE));
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_bReadAllLines, 1);
        EXPECT_EQ(dlg.m_elem.m_nFileKind, TEXTFILE_EXCEL);
        EXPECT_EQ(dlg.m_elem.m_nCurLine, 2);
        dlg.PressButton(CDlgElemFile::IDC_TXT);
        dlg.PressButton(CDlgElemFile::IDC_READALL);
        EXPECT_TRUE(dlg.IsDlgItemEnabled(CDlgElemFile::IDC_LINE));
        dlg.SetDlgItemText(CDlgElemFile::IDC_LINE, "0");
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_bReadAllLines, 0);
        EXPECT_EQ(dlg.m_elem.m_nCurLine, 0);
        for (const char* bad : {"-1", "1000001", "x"}) {
            dlg.SetDlgItemText(CDlgElemFile::IDC_LINE, bad);
            AnswerBoxes({IDOK});
            EXPECT_FALSE(dlg.SaveToElement()) << bad;
        }
    }
    FakeExcel excel;
    gf_SetExcelCellSource(&excel);
    {
        CDlgElemFile dlg;
        dlg.m_elem.m_nFileKind = 5;   // any kind but a text file opens as Excel
        dlg.m_elem.m_strPath = "/data/book.xls";
        dlg.m_elem.m_strFieldName = "Serial";
        Open(dlg);
        EXPECT_EQ(dlg.GetRadioIndex(CDlgElemFile::IDC_TXT), 1);
        // The stored field is not in the file: the first field is taken.
        EXPECT_EQ(dlg.GetCount(CDlgElemFile::IDC_FIELD), 2);
        EXPECT_EQ(dlg.GetCurSel(CDlgElemFile::IDC_FIELD), 0);
        const int reads = excel.reads;
        dlg.SetDlgItemText(CDlgElemFile::IDC_LINE, "7");
        dlg.PressButton(CDlgElemFile::IDC_AUTORESET);
        EXPECT_EQ(excel.reads, reads);   // line and auto reset do not read the file again
        dlg.SelectItem(CDlgElemFile::IDC_FIELD, 1);
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_strFieldName, "Date");
        EXPECT_EQ(dlg.m_elem.m_nFileKind, TEXTFILE_EXCEL);
        EXPECT_EQ(dlg.m_elem.m_nCurLine, 6);
        EXPECT_EQ(dlg.m_elem.m_bAutoReset, 1);
        // A file without fields empties the list and saves no field.
        dlg.SetDlgItemText(CDlgElemFile::IDC_FILE, "/data/empty.xls");
        dlg.SendCommand(CDlgElemFile::IDC_FILE, EN_KILLFOCUS);
        EXPECT_EQ(dlg.GetCount(CDlgElemFile::IDC_FIELD), 0);
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_strFieldName, "");
    }
    gf_SetExcelCellSource(nullptr);
}

TEST_F(ElemEditorsTest, KeyboardCountAsAtoiAndUpperCasePen)
{
    CDlgElemKeyboard dlg;
    dlg.m_elem.m_nCharCount = 4;
    Open(dlg);
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemKeyboard::IDC_COUNT), "4");
    struct Case { const char* typed; int count; };
    for (const Case& c : {Case{"12ab", 12}, Case{"abc", 0}, Case{" -3", -3}}) {
        dlg.SetDlgItemText(CDlgElemKeyboard::IDC_COUNT, c.typed);
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_nCharCount, c.count) << c.typed;
    }
    dlg.SetDlgItemText(CDlgElemKeyboard::IDC_PENTEXT, "p3 fast");
    dlg.PressButton(CDlgElemKeyboard::IDC_PENPARAM);
    ASSERT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_strPenParam, "P3 FAST");
    EXPECT_EQ(dlg.m_elem.m_bPenParam, 1);
}

TEST_F(ElemEditorsTest, DatePartsCaptionsNameListsAndOffset)
{
    gf_SetDateClock([] { return QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0)); });
    CDlgElemDate dlg;
    dlg.m_elem.m_nDatePart = DATEPART_DAYOFYEAR;
    dlg.m_elem.m_strNames[0] = "Jan";
    dlg.m_elem.m_strNames[6] = "w7";
    Open(dlg);
    // Captions show the present values; the day-of-year part has no list.
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_YEAR4), "Year-2026");
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_YEAR2), "Year-26");
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_DAYOFYEAR), "Day of year-126");
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_DAYOFWEEK), "Day of week-3");
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_LOFFSET), "Date Offset");
    EXPECT_EQ(dlg.GetRadioIndex(CDlgElemDate::IDC_YEAR4), DATEPART_DAYOFYEAR);
    EXPECT_FALSE(dlg.GetDlgItem(CDlgElemDate::IDC_NAMES)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(CDlgElemDate::IDC_CALENDAR)->isVisibleTo(&dlg));

    struct Case { int radio; int lines; const char* first; const char* last; bool listShown; };
    const Case cases[] = {
        {CDlgElemDate::IDC_MONTH, 12, "Month 1=Jan", "Month12=", true},
        {CDlgElemDate::IDC_DAYOFMONTH, 31, "Day 1=Jan", "Day31=", true},
        {CDlgElemDate::IDC_DAYOFWEEK, 7, "Day 1=Jan", "Day 7=w7", true},
        {CDlgElemDate::IDC_WEEKOFYEAR, 53, "Week 1=Jan", "Week53=", true},
        {CDlgElemDate::IDC_YEAR4, 50, "2001=Jan", "2050=", false},   // User Define off
    };
    for (const Case& c : cases) {
        dlg.PressButton(c.radio);
        ASSERT_EQ(dlg.GetCount(CDlgElemDate::IDC_NAMES), c.lines) << c.radio;
        EXPECT_EQ(dlg.GetItemText(CDlgElemDate::IDC_NAMES, 0), c.first);
        EXPECT_EQ(dlg.GetItemText(CDlgElemDate::IDC_NAMES, c.lines - 1), c.last);
        EXPECT_EQ(dlg.GetDlgItem(CDlgElemDate::IDC_NAMES)->isVisibleTo(&dlg), c.listShown) << c.radio;
        EXPECT_EQ(dlg.GetDlgItem(CDlgElemDate::IDC_USERDEFINE)->isVisibleTo(&dlg), c.radio == CDlgElemDate::IDC_YEAR4);
    }
    dlg.PressButton(CDlgElemDate::IDC_USERDEFINE);
    EXPECT_TRUE(dlg.GetDlgItem(CDlgElemDate::IDC_NAMES)->isVisibleTo(&dlg));

    // Editing week 7's line changes name 6 at once; Cancel changes nothing.
    dlg.PressButton(CDlgElemDate::IDC_WEEKOFYEAR);
    dlg.SetCurSel(CDlgElemDate::IDC_NAMES, 6);
    ScriptInput("KW7");
    dlg.OnEditName();
    EXPECT_EQ(dlg.m_elem.m_strNames[6], "KW7");
    EXPECT_EQ(dlg.GetItemText(CDlgElemDate::IDC_NAMES, 6), "Week 7=KW7");
    ScriptInput("no", IDCANCEL);
    dlg.OnEditName();
    EXPECT_EQ(dlg.m_elem.m_strNames[6], "KW7");
    dlg.SetCurSel(CDlgElemDate::IDC_NAMES, -1);
    dlg.OnEditName();   // nothing selected: nothing opens

    // The arrows step the offset; a bad offset is reported and keeps its value, the save goes on.
    dlg.SelectItem(CDlgElemDate::IDC_OFFSETKIND, DATE_OFFSET_MONTH);
    dlg.SetDlgItemText(CDlgElemDate::IDC_OFFSET, "2");
    dlg.GetDlgItem<CUpDownEdit>(CDlgElemDate::IDC_OFFSET)->StepBy(1);
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_OFFSET), "3");
    ASSERT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_nDatePart, DATEPART_WEEK);
    EXPECT_EQ(dlg.m_elem.m_nOffsetKind, DATE_OFFSET_MONTH);
    EXPECT_EQ(dlg.m_elem.m_nOffset, 3);
    EXPECT_EQ(dlg.m_elem.m_bUserDefine, 1);
    dlg.SetDlgItemText(CDlgElemDate::IDC_OFFSET, "x");
    AnswerBoxes({IDOK});
    EXPECT_TRUE(dlg.SaveToElement());
    EXPECT_EQ(dlg.m_elem.m_nOffset, 3);

    // The Persian calendar switch changes the captions at once.
    dlg.SetDlgItemText(CDlgElemDate::IDC_OFFSET, "3");
    dlg.PressButton(CDlgElemDate::IDC_CALENDAR);
    EXPECT_EQ(dlg.GetDlgItemText(CDlgElemDate::IDC_YEAR4), "Year-1405");
}

TEST_F(ElemEditorsTest, SerialPortEditorShowsOutOfListValuesAsTheListsGiveAndSavesThem)
{
    struct Case
    {
        int port, rate, dataBits, stopBits, parity;
        // Shown: port, rate, data bits, stop bits and parity entries; saved back.
        int portSel, rateSel, dataSel, stopSel, paritySel;
        int savedPort, savedRate, savedDataBits, savedStop, savedParity;
    };
    const Case cases[] = {
        {3, 300, 7, 1, 3, 2, 1, 0, 1, 3, 3, 300, 7, 1, 3},
        // An unlisted rate opens as 115200; 5 data bits as 8; stop 5 as "2"; parity 7 as SPACE.
        {1, 14400, 5, 5, 7, 0, 10, 1, 2, 4, 1, 115200, 8, 2, 4},
        // A port outside COM1 to COM8 selects nothing and is saved as none.
        {9, 110, 8, 0, 0, -1, 0, 1, 0, 0, 0, 110, 8, 0, 0},
    };
    for (const Case& c : cases) {
        CDlgElemCom dlg;
        dlg.m_elem.m_nPort = c.port;
        dlg.m_elem.m_nBaudRate = c.rate;
        dlg.m_elem.m_nDataBits = c.dataBits;
        dlg.m_elem.m_nStopBits = c.stopBits;
        dlg.m_elem.m_nParity = c.parity;
        dlg.m_elem.m_strAllowed = "0123";
        dlg.m_elem.m_bUnicode = 1;
        Open(dlg);
        EXPECT_EQ(dlg.GetCurSel(CDlgElemCom::IDC_PORT), c.portSel) << c.port;
        EXPECT_EQ(dlg.GetCurSel(CDlgElemCom::IDC_BAUD), c.rateSel) << c.rate;
        EXPECT_EQ(dlg.GetCurSel(CDlgElemCom::IDC_DATABITS), c.dataSel);
        EXPECT_EQ(dlg.GetCurSel(CDlgElemCom::IDC_STOPBITS), c.stopSel);
        EXPECT_EQ(dlg.GetCurSel(CDlgElemCom::IDC_PARITY), c.paritySel);
        EXPECT_FALSE(dlg.GetDlgItem(CDlgElemCom::IDC_ALLOWED)->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.GetDlgItem(CDlgElemCom::IDC_LALLOWED)->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.GetCheck(CDlgElemCom::IDC_UNICODE), BST_CHECKED);
        dlg.SetDlgItemText(CDlgElemCom::IDC_COMMAND, "?");
        ASSERT_TRUE(dlg.SaveToElement());
        EXPECT_EQ(dlg.m_elem.m_nPort, c.savedPort);
        EXPECT_EQ(dlg.m_elem.m_nBaudRate, c.savedRate);
        EXPECT_EQ(dlg.m_elem.m_nDataBits, c.savedDataBits);
        EXPECT_EQ(dlg.m_elem.m_nStopBits, c.savedStop);
        EXPECT_EQ(dlg.m_elem.m_nParity, c.savedParity);
        EXPECT_EQ(dlg.m_elem.m_strRequest, "?");
        EXPECT_EQ(dlg.m_elem.m_strAllowed, "0123");   // hidden, yet saved back unchanged
        EXPECT_EQ(dlg.m_elem.m_bUnicode, 1);
    }
    CDlgElemCom captions;
    Open(captions);
    EXPECT_EQ(captions.GetDlgItemText(CDlgElemCom::IDC_LBAUD), "BaudRate");
    EXPECT_EQ(captions.GetDlgItemText(CDlgElemCom::IDC_LDATABITS), "DataBits");
    EXPECT_EQ(captions.GetItemText(CDlgElemCom::IDC_STOPBITS, 1), "1.5");
    EXPECT_EQ(captions.GetItemText(CDlgElemCom::IDC_PARITY, 3), "MARK");
}
