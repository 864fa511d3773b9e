#include "core/DlgBarCode.h"
#include "platform/fennix/BarCode.h"
#include "platform/fennix/FontMgr.h"
#include "platform/fennix/Registry.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QPlainTextEdit>

namespace {

enum { IDC_TEXT = 1414, IDC_VALID = 1347, IDC_LEVEL = 5034, IDC_SIZE = 5042, IDC_ROWS = 5028, IDC_COLS = 5029,
       IDC_USERTEXT = 3376, IDC_CHECKNUM = 5001, IDC_CODEPAGE = 3379 };

class DlgBarCodeTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        fonts.Create(QString(), false);   // the barcode types only: no text fonts
        gf_SetFontMgr(&fonts);
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        TolvexTest::TearDown();
    }
    CFontMgr fonts{FONTATTR_BARCODE};
};

void Type(CDlgBarCode& d, const QString& text) { d.GetDlgItem<QPlainTextEdit>(IDC_TEXT)->setPlainText(text); }

}  // namespace

TEST_F(DlgBarCodeTest, ValidFollowsEditsAndOkWaitsForAValidText)
{
    QString text = QStringLiteral("12345"), record;
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_UNCHECKED);   // five digits are no EAN-13
        Type(d, QStringLiteral(" 590123412345\n"));
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);
        Type(d, QStringLiteral("59012341234X"));
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_UNCHECKED);
        d.PressButton(IDOK);   // refused: the dialog stays
        Type(d, QStringLiteral(" 590123412345\n"));
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(EditBarCode(nullptr, QStringLiteral("EAN-13"), text, record));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Current barcode param is not valid!")});
    EXPECT_EQ(text, QStringLiteral(" 590123412345\n"));   // handed back as typed

    // A check box re-tests too: Code 39 with its check character stays valid.
    QString c39 = QStringLiteral("ABC"), rec39;
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        d.PressButton(IDC_CHECKNUM);
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(EditBarCode(nullptr, QStringLiteral("Code 39"), c39, rec39));
    CBarCodeFont f;
    BarCodeFromText(rec39, f);
    EXPECT_TRUE(f.Flag(BCF_CHECKNUM));
}

TEST_F(DlgBarCodeTest, CancelKeepsTheCallersTextAndRecord)
{
    QString text = QStringLiteral("HELLO"), record = QStringLiteral("w=0.5");
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        Type(d, QStringLiteral("OTHER"));
        d.PressButton(IDCANCEL);
    });
    EXPECT_FALSE(EditBarCode(nullptr, QStringLiteral("Code 39"), text, record));
    EXPECT_EQ(text, QStringLiteral("HELLO"));
    EXPECT_EQ(record, QStringLiteral("w=0.5"));
}

TEST_F(DlgBarCodeTest, StoredLevelAndSizeFallBackByType)
{
    struct Case { const char* type; int level, size; QString levelShown, sizeShown; int levelStored, sizeStored; };
    const Case cases[] = {
        {"QRCODE", 5, 0, "L", "SMALLEST", 0, 0},
        {"AZTECCODE", 50, 5, "50", "1(19x19)", 50, 5},
        {"AZTECCODE", 0, 1, "0", "1(15x15)", 0, 1},
        {"PDF417", 12, 0, "0", "SMALLEST", 0, 0},
        {"MicroQRCODE", 0, 7, "0", "SMALLEST", 0, 0},
        {"MicroQRCODE", 0, 4, "0", "M4(17x17)", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.size));
        CBarCodeFont f;
        f.m_nParam[2] = c.level;
        f.m_nParam[3] = c.size;
        QString text = QStringLiteral("1"), record = BarCodeToText(f);
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            EXPECT_EQ(d.GetItemText(IDC_LEVEL, d.GetCurSel(IDC_LEVEL)), c.levelShown);
            EXPECT_EQ(d.GetItemText(IDC_SIZE, d.GetCurSel(IDC_SIZE)), c.sizeShown);
            d.PressButton(IDOK);
        });
        ASSERT_TRUE(EditBarCode(nullptr, QString::fromLatin1(c.type), text, record));
        CBarCodeFont back;
        BarCodeFromText(record, back);
        EXPECT_EQ(back.m_nParam[2], c.levelStored);
        EXPECT_EQ(back.m_nParam[3], c.sizeStored);
    }
}

TEST_F(DlgBarCodeTest, StoresFieldsWithinTheirLimits)
{
    CBarCodeFont f;
    f.m_nCodePage = 437;   // no entry of the list
    f.m_nFlags = BCF_POINTMODE | BCF_CIRCLEMODE | BCF_RECTMODE;
    f.SetTextFontName(QStringLiteral("Kept Font"));
    QString text = QString(9, u'1'), record = BarCodeToText(f);
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_EQ(d.GetItemText(IDC_CODEPAGE, d.GetCurSel(IDC_CODEPAGE)), QStringLiteral("UNICODE(UTF8)"));
        d.SetDlgItemInt(IDC_ROWS, 1);
        d.SetDlgItemInt(IDC_COLS, 50);
        d.SetDlgItemText(IDC_USERTEXT, QString(300, u'x'));
        Type(d, QString(150, u'1'));
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(EditBarCode(nullptr, QStringLiteral("USER DEFINE"), text, record));
    CBarCodeFont back;
    BarCodeFromText(record, back);
    EXPECT_EQ(back.m_nParam[0], 3);
    EXPECT_EQ(back.m_nParam[1], 50);
    EXPECT_EQ(back.GetUserText().size(), 255);
    EXPECT_EQ(back.m_nCodePage, 65001);
    EXPECT_EQ(back.m_nFlags & (BCF_POINTMODE | BCF_CIRCLEMODE | BCF_RECTMODE), BCF_RECTMODE);
    EXPECT_EQ(back.GetTextFontName(), QStringLiteral("Kept Font"));
    EXPECT_FALSE(back.Flag(BCF_SHOWTEXT));
}
