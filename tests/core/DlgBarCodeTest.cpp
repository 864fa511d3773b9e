#include "core/DlgBarCode.h"
#include "core/AppIcons.h"
#include "core/DlgHatch.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include "platform/ui/UpDownEdit.h"

namespace {

enum { IDC_TEXT = 1414, IDC_VALID = 1347, IDC_LEVEL = 5034, IDC_SIZE = 5042, IDC_ROWS = 5028, IDC_COLS = 5029,
       IDC_USERTEXT = 3376, IDC_CHECKNUM = 5001, IDC_CODEPAGE = 3379, IDC_NARROW = 5049, IDC_BAR2 = 5016,
       IDC_INTERCHAR = 5020, IDC_TEXTH = 1360, IDC_SHOWTEXT = 1354, IDC_SAMPLE = 1409, IDC_INFO = 1349,
       IDC_BEAM = 3275, IDC_INTERHATCH = 3273, IDC_HATCHDIST = 3276 };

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

TEST_F(DlgBarCodeTest, TheHatchButtonIsTheHatchIcon)
{
    QString text = QStringLiteral("ABC"), record;
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        auto* hatch = d.GetDlgItem<QPushButton>(3066);
        ASSERT_TRUE(hatch);
        EXPECT_EQ(gf_GetButtonIconId(hatch), 296);
        EXPECT_TRUE(hatch->text().isEmpty());
        EXPECT_FALSE(hatch->icon().isNull());
        d.PressButton(IDCANCEL);
    });
    EditBarCode(nullptr, QStringLiteral("Code 39"), text, record);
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
        // A new record's level: PDF417 leaves it to the coder and says so, QR takes "L".
        {"PDF417", CBarCodeFont().m_nParam[2], 0, "", "SMALLEST", -1, 0},
        {"QRCODE", CBarCodeFont().m_nParam[2], 0, "L", "SMALLEST", 0, 0},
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
            if (c.levelShown.isEmpty())
                EXPECT_EQ(d.GetDlgItem<QComboBox>(IDC_LEVEL)->placeholderText(), QStringLiteral("Auto"));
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

TEST_F(DlgBarCodeTest, ANewBarcodeShowsTheBeamItsModulesAreInsetBy)
{
    // A new barcode's record is its type's name alone: its beam is the spot a new program
    // assumes, for linear and 2-D types alike.
    for (const char* type : {"AZTECCODE", "Code 128Optimized"}) {
        SCOPED_TRACE(type);
        QString text = QStringLiteral("1"), record;
        ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
            EXPECT_TRUE(d.IsDlgItemVisible(IDC_BEAM));
            EXPECT_DOUBLE_EQ(d.GetDlgItemDouble(IDC_BEAM), 0.05);
            d.PressButton(IDOK);
        });
        ASSERT_TRUE(EditBarCode(nullptr, QString::fromLatin1(type), text, record));
        CBarCodeFont back;
        BarCodeFromText(record, back);
        EXPECT_DOUBLE_EQ(back.m_dExtra[0], 0.05);
    }
}

namespace {

bool SameMarks(const BarCodeGeometry& a, const BarCodeGeometry& b)
{
    return a.lines == b.lines && a.outlines == b.outlines && a.points == b.points;
}

}  // namespace

// The inter-line switch, the beam and the line distance show for every type whose marks they
// shape; the matrix types show only those their marks use (the linear layout shows all three).
TEST_F(DlgBarCodeTest, FillControlsShowForTheTypesWhoseMarksTheyShape)
{
    struct Sample { const char* type; const char* text; };
    const Sample samples[] = {
        {"EAN-13", "590123412345"}, {"EAN-13+2", "59012341234512"}, {"EAN-13+5", "59012341234552495"},
        {"EAN-8", "9638507"}, {"EAN-8+2", "963850712"}, {"EAN-8+5", "963850712345"},
        {"UPC-A", "03600029145"}, {"UPC-A+2", "0360002914512"}, {"UPC-A+5", "0360002914512345"},
        {"UPC-E", "0123456"}, {"UPC-E+2", "012345612"}, {"UPC-E+5", "012345612345"},
        {"Code 39", "TOLVEX-39"}, {"Code 93", "TOLVEX 93"}, {"Code 25", "0123456789"},
        {"Code 128A", "ABC123"}, {"Code 128B", "Abc-123"}, {"Code 128C", "123456"},
        {"Code 128Optimized", "Tolvex 0012345678"}, {"EAN 128A", "10ABC123"}, {"EAN 128B", "10abc123"},
        {"GS1-128", "[01]09501101530003"}, {"EAN 128C", "0109501101530003"}, {"ITF 25", "12345678"},
        {"CodaBar", "A123456B"}, {"PDF417", "HELLO123"}, {"DATAMATRIX", "HELLO123"},
        {"DATAMATRIX_GS1", "[01]09501101530003"}, {"QRCODE", "HELLO123"}, {"MicroQRCODE", "12345"},
        {"CHINESE-SENSIBLE CODE", "HELLO123"}, {"GMCODE", "HELLO123"}, {"AZTECCODE", "HELLO123"},
        {"USER DEFINE", "110011101"},
    };
    ASSERT_EQ(std::size(samples), BarCodeTypes().size());
    const int ids[3] = {IDC_INTERHATCH, IDC_BEAM, IDC_HATCHDIST};
    const std::function<void(CBarCodeFont&)> edits[3] = {
        [](CBarCodeFont& f) { f.m_nInterHatch = 1; },
        [](CBarCodeFont& f) { f.m_dExtra[0] = 0.1; },
        [](CBarCodeFont& f) { f.m_dParam[15] = 0.02; },
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.type);
        const bool matrix = FindBarCodeType(QString::fromLatin1(s.type))->matrix;
        CBarCodeFont f;
        f.SetFontName(QString::fromLatin1(s.type));
        BarCodeGeometry base;
        ASSERT_TRUE(BuildBarCode(f, QString::fromLatin1(s.text), base));
        bool used[3];
        for (int k = 0; k < 3; ++k) {
            CBarCodeFont changed = f;
            edits[k](changed);
            BarCodeGeometry g;
            ASSERT_TRUE(BuildBarCode(changed, QString::fromLatin1(s.text), g));
            used[k] = !SameMarks(base, g);
        }
        bool shown[3] = {};
        QString text = QString::fromLatin1(s.text), record = BarCodeToText(f);
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            for (int k = 0; k < 3; ++k)
                shown[k] = d.IsDlgItemVisible(ids[k]);
            d.PressButton(IDCANCEL);
        });
        EditBarCode(nullptr, QString::fromLatin1(s.type), text, record);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(ids[k]);
            if (matrix)
                EXPECT_EQ(shown[k], used[k]);
            else
                EXPECT_TRUE(shown[k]);
        }
    }

    // Typed into the dialog of a QR Code, each value shapes what it marks.
    struct Typed { int id; const char* value; size_t lines; };
    const Typed typed[] = {
        {0, "", 1140}, {IDC_HATCHDIST, "0.02", 2508}, {IDC_BEAM, "0.1", 912}, {IDC_INTERHATCH, "", 560},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.id);
        QString text = QStringLiteral("HELLO123"), record;
        ExpectModal<CDlgBarCode>([&t](CDlgBarCode& d) {
            if (t.id == IDC_INTERHATCH)
                d.PressButton(IDC_INTERHATCH);
            else if (t.id)
                d.SetDlgItemText(t.id, QString::fromLatin1(t.value));
            d.PressButton(IDOK);
        });
        ASSERT_TRUE(EditBarCode(nullptr, QStringLiteral("QRCODE"), text, record));
        CBarCodeFont back;
        BarCodeFromText(record, back);
        BarCodeGeometry g;
        ASSERT_TRUE(BuildBarCode(back, text, g));
        EXPECT_EQ(g.lines.size(), t.lines);
    }
}

TEST_F(DlgBarCodeTest, StoresFieldsWithinTheirLimits)
{
    CBarCodeFont f;
    f.m_nCodePage = 1250;   // no entry of the list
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

TEST_F(DlgBarCodeTest, FieldsOutOfRangeAreRefusedWithTheirRange)
{
    // The least bar width is 0.001 as a single-precision value widens: 0.001 itself is below it.
    struct Case { const char* type; int id; const char* typed; const char* box; bool showText; };
    const Case cases[] = {
        {"Code 128B", IDC_NARROW, "0.001", "Please enter a number between 0.001 and 1000.", false},
        {"Code 128B", IDC_NARROW, "1001", "Please enter a number between 0.001 and 1000.", false},
        {"Code 128B", IDC_BAR2, "0.0099", "Please enter a number between 0.01 and 100.", false},
        {"Code 39", IDC_INTERCHAR, "wide", "Please enter a number.", false},
        {"Code 128B", IDC_TEXTH, "0", "Please enter a number between 0.01 and 1000.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        CBarCodeFont f;
        f.SetFlag(BCF_SHOWTEXT, c.showText);
        QString text = QStringLiteral("AB"), record = BarCodeToText(f);
        const QStringList before = BoxTexts();
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);
            d.SetDlgItemText(c.id, QString::fromLatin1(c.typed));
            EXPECT_EQ(d.GetCheck(IDC_VALID), BST_UNCHECKED);
            d.PressButton(IDOK);   // refused with the field's message: the dialog stays
            d.SetDlgItemText(c.id, QStringLiteral("0.01"));
            EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);   // 0.01 itself is a scale
            d.PressButton(IDOK);
        });
        ASSERT_TRUE(EditBarCode(nullptr, QString::fromLatin1(c.type), text, record));
        EXPECT_EQ(BoxTexts(), before + QStringList{QString::fromLatin1(c.box)});
    }

    // A field the type hides is not checked: the readable text is off here.
    CBarCodeFont f;
    f.m_dTextHeight = 0.0;
    QString text = QStringLiteral("AB"), record = BarCodeToText(f);
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_FALSE(d.IsDlgItemVisible(IDC_TEXTH));
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(EditBarCode(nullptr, QStringLiteral("Code 128B"), text, record));
}

TEST_F(DlgBarCodeTest, HelpTextAndSamplePictureOfTheType)
{
    auto open = [](const char* type, QString& info, QImage& sample) {
        QString text = QStringLiteral("1"), record;
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            info = d.GetDlgItemText(IDC_INFO);
            sample = d.GetDlgItem<QLabel>(IDC_SAMPLE)->pixmap().toImage();
            d.PressButton(IDCANCEL);
        });
        EditBarCode(nullptr, QString::fromLatin1(type), text, record);
    };
    QString info, dmInfo;
    QImage sample, dm, dmGs1;
    open("Code 39", info, sample);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Code 39 is a non-continuous format")));
    ASSERT_FALSE(sample.isNull());
    // A drawn code: dark and light pixels both.
    const QImage grey = sample.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            dark += grey.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, grey.width() * grey.height() / 10);
    EXPECT_LT(dark, grey.width() * grey.height() * 9 / 10);
    // The two Data Matrix kinds share help and picture.
    open("DATAMATRIX", dmInfo, dm);
    open("DATAMATRIX_GS1", info, dmGs1);
    EXPECT_EQ(info, dmInfo);
    EXPECT_FALSE(dm.isNull());
    EXPECT_EQ(dm, dmGs1);

    // English, as a new configuration has it, shows the texts of the shipped English file.
    QFile english(QStringLiteral(TOLVEX_LANG_FILE));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    ASSERT_TRUE(workDir.writeFile("LANG/English.ini", english.readAll()));
    CTolvexCfg* const was = gf_GetCfg();
    CTolvexCfg cfg;
    gf_SetCfg(&cfg);
    ASSERT_EQ(gf_InitLanguage(), 0);
    open("AZTECCODE", info, sample);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Aztec Code is a two-dimensional")));
    open("DATAMATRIX", info, sample);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Data Matrix is")));
    gf_SetCfg(was);
    gf_InitLanguage();
}

TEST_F(DlgBarCodeTest, ControlsShownAndEnabledByType)
{
    enum { CHECK = 5001, BAR2 = 5016, BAR3 = 5018, SPACE2 = 5046, SPACE3 = 5047, INTER = 5020, MID = 5011,
           BARH = 1211, SHORTPDF = 5036, TILDE = 3251, POINT = 1366, CIRCLE = 3126, RECT = 3261,
           POINTNUM = 3371, DELCENTRE = 3388, SHOWTEXT = 1354, BWREV = 5051, PAGE = 3379,
           INTERHATCH = 3273, BEAM = 3275, HATCHDIST = 3276,
           // labels and units go with their controls
           HEIGHT_L = 5009, HEIGHT_U = 1251, NARROW_L = 5050, ROW_L = 5040, COL_L = 5041, LEVEL_L = 5039,
           SIZE_L = 5043, POINTNUM_L = 3370, COUNT_L = 1217, PAGE_L = 3378, COMP_L = 5010, COMP_U = 1264,
           BEAM_L = 3277, BEAM_U = 1258, HATCHDIST_L = 3274, HATCHDIST_U = 1259 };
    struct Case { const char* type; std::vector<int> on, off, enabled, greyed; };
    const Case cases[] = {
        {"EAN-13", {BARH, MID, INTER, HEIGHT_L, HEIGHT_U, NARROW_L}, {BWREV, PAGE, IDC_ROWS, ROW_L, PAGE_L, COMP_L}, {}, {CHECK, BAR2, BAR3, SPACE2, SPACE3, INTER}},
        {"Code 39", {}, {}, {CHECK, BAR2, SPACE2, INTER}, {BAR3, SPACE3, MID}},
        {"Code 25", {}, {}, {BAR2}, {CHECK, SPACE2, INTER}},
        {"GS1-128", {}, {}, {BAR2, BAR3, SPACE2, SPACE3}, {CHECK, INTER, MID}},
        {"CodaBar", {}, {}, {BAR2, SPACE2, INTER}, {CHECK, BAR3}},
        {"PDF417", {BARH, SHORTPDF, TILDE, IDC_ROWS, IDC_COLS, IDC_LEVEL, BWREV, PAGE, HEIGHT_L, ROW_L, COL_L, LEVEL_L, PAGE_L, COMP_L},
         {POINT, CIRCLE, RECT, IDC_SIZE, POINTNUM, DELCENTRE, BAR2, SIZE_L, POINTNUM_L, COUNT_L, COMP_U}, {}, {CHECK}},
        {"DATAMATRIX_GS1", {TILDE, POINT, CIRCLE, RECT, IDC_SIZE, IDC_LEVEL, POINTNUM, DELCENTRE, SIZE_L, POINTNUM_L, COUNT_L},
         {BARH, IDC_ROWS, HEIGHT_L, HEIGHT_U}, {}, {}},
        {"MicroQRCODE", {IDC_SIZE, POINTNUM}, {IDC_LEVEL, DELCENTRE, TILDE}, {}, {}},
        {"AZTECCODE", {IDC_SIZE, IDC_LEVEL}, {POINTNUM, DELCENTRE}, {}, {}},
        {"USER DEFINE", {IDC_ROWS, IDC_COLS, POINT, CIRCLE, RECT}, {SHOWTEXT, IDC_SIZE, IDC_LEVEL}, {}, {}},
    };
    // The fill controls with their labels and units: every type's marks use them.
    const int fill[] = {INTERHATCH, BEAM, HATCHDIST, BEAM_L, HATCHDIST_L, BEAM_U, HATCHDIST_U};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(FindBarCodeType(QString::fromLatin1(c.type)));
        QString text = QStringLiteral("1"), record;
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            for (int id : fill)
                EXPECT_TRUE(d.IsDlgItemVisible(id) && d.IsDlgItemEnabled(id)) << id;
            for (int id : c.on)
                EXPECT_TRUE(d.IsDlgItemVisible(id)) << id;
            for (int id : c.off)
                EXPECT_FALSE(d.IsDlgItemVisible(id)) << id;
            for (int id : c.enabled)
                EXPECT_TRUE(d.IsDlgItemEnabled(id)) << id;
            for (int id : c.greyed)
                EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
            d.PressButton(IDCANCEL);
        });
        EditBarCode(nullptr, QString::fromLatin1(c.type), text, record);
    }
}

TEST_F(DlgBarCodeTest, RowAndColumnArrowsStayWithinTheTypesLimits)
{
    // Steps from the value shown: rows 3 to 90, columns 3 to 30 for every type; a typed
    // value is stored as typed, and PDF417 refuses more than 30 columns.
    struct Case { const char* type; int id, start, delta, steps, shown; };
    const Case cases[] = {
        {"PDF417", IDC_ROWS, 3, -1, 1, 3},
        {"PDF417", IDC_ROWS, 89, 1, 3, 90},
        {"PDF417", IDC_COLS, 29, 1, 3, 30},
        {"PDF417", IDC_COLS, 4, -1, 3, 3},
        {"USER DEFINE", IDC_COLS, 28, 1, 5, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id) + " " + std::to_string(c.start));
        QString text = QStringLiteral("1"), record;
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            d.SetDlgItemInt(c.id, c.start);
            for (int k = 0; k < c.steps; ++k)
                d.GetDlgItem<CUpDownEdit>(c.id)->StepBy(c.delta);
            EXPECT_EQ(d.GetDlgItemInt(c.id), c.shown);
            EXPECT_EQ(d.m_barCode.m_nParam[c.id == IDC_ROWS ? 0 : 1], c.shown);
            d.PressButton(IDCANCEL);
        });
        EditBarCode(nullptr, QString::fromLatin1(c.type), text, record);
    }

    QString text = QStringLiteral("PDF"), record;
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        d.SetDlgItemInt(IDC_COLS, 30);
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_CHECKED);
        d.SetDlgItemInt(IDC_COLS, 50);
        EXPECT_EQ(d.m_barCode.m_nParam[1], 50);
        EXPECT_EQ(d.GetCheck(IDC_VALID), BST_UNCHECKED);
        d.PressButton(IDCANCEL);
    });
    EditBarCode(nullptr, QStringLiteral("PDF417"), text, record);
}

TEST_F(DlgBarCodeTest, OpensWithTheModuleLabelAndPointCountOfTheRecord)
{
    enum { IDC_MODULEH_LABEL = 5009, IDC_POINTNUM = 3371 };
    struct Case { const char* type; int flags, points; const char* label; int pointSel; };
    const Case cases[] = {
        {"QRCODE", BCF_RECTMODE, 3, "Bar Height", 2},
        {"QRCODE", BCF_RECTMODE | BCF_CIRCLEMODE | BCF_POINTMODE, 5, "Bar Height", 4},
        {"QRCODE", BCF_CIRCLEMODE | BCF_POINTMODE, 0, "Diameter", 0},
        {"QRCODE", BCF_CIRCLEMODE, 7, "Diameter", 0},
        // Bars have a height, whatever shape flag the record carries.
        {"Code 128B", BCF_CIRCLEMODE, 2, "Bar Height", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.flags));
        CDlgBarCode dlg(nullptr);
        dlg.m_barCode.SetFontName(QString::fromLatin1(c.type));
        dlg.m_barCode.m_nFlags = c.flags;
        dlg.m_barCode.m_nPointCount = c.points;
        dlg.m_strText = QStringLiteral("QR");
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_MODULEH_LABEL), QString::fromLatin1(c.label));
            EXPECT_EQ(d.GetCurSel(IDC_POINTNUM), c.pointSel);
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // The point count is the list's only for the types that show it.
        EXPECT_EQ(dlg.m_barCode.m_nPointCount, c.pointSel + 1);
    }
}

TEST_F(DlgBarCodeTest, ModuleShapeChecksShowTheHeightOrDiameter)
{
    enum { IDC_HEIGHT_LABEL = 5009, IDC_MODULEH = 3128, IDC_POINT = 1366, IDC_CIRCLE = 3126, IDC_RECT = 3261 };
    QString text = QStringLiteral("QR"), record;
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_FALSE(d.IsDlgItemVisible(IDC_HEIGHT_LABEL));
        struct Step { int press; bool shown; const char* label; int point, circle, rect; };
        const Step steps[] = {
            {IDC_CIRCLE, true, "Diameter", 0, 1, 0},
            {IDC_RECT, true, "Bar Height", 0, 0, 1},
            {IDC_POINT, false, nullptr, 1, 0, 0},
            {IDC_CIRCLE, true, "Diameter", 0, 1, 0},
            {IDC_CIRCLE, false, nullptr, 0, 0, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.press);
            d.PressButton(s.press);
            EXPECT_EQ(d.IsDlgItemVisible(IDC_HEIGHT_LABEL), s.shown);
            EXPECT_EQ(d.IsDlgItemVisible(IDC_MODULEH), s.shown);
            if (s.label)
                EXPECT_EQ(d.GetDlgItemText(IDC_HEIGHT_LABEL), QString::fromLatin1(s.label));
            EXPECT_EQ(d.GetCheck(IDC_POINT), s.point);
            EXPECT_EQ(d.GetCheck(IDC_CIRCLE), s.circle);
            EXPECT_EQ(d.GetCheck(IDC_RECT), s.rect);
        }
        d.PressButton(IDCANCEL);
    });
    EditBarCode(nullptr, QStringLiteral("QRCODE"), text, record);
}

// Entries 1 and 2 store 437 and 850; records written with 1252 and 28591 open on them too; the
// bytes are those of the entry's label: ANSI 1252 has the euro sign, Latin-1 has none.
TEST_F(DlgBarCodeTest, CodePageEntriesStoreTheirPagesAndEncodeAsLabelled)
{
    struct Case { const char* name; int stored; const char* shown; int saved; };
    const Case cases[] = {
        {"default", 0, "Default", 0},
        {"ANSI", 437, "ANSI(7Bit 1252)", 437},
        {"ANSI as written before", 1252, "ANSI(7Bit 1252)", 437},
        {"Latin-1", 850, "Latin-1(ISO 8859-1)", 850},
        {"Latin-1 as written before", 28591, "Latin-1(ISO 8859-1)", 850},
        {"Japanese", 932, "Japanese(SHIFT-JIS,932)", 932},
        {"outside the list", 1250, "UNICODE(UTF8)", 65001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarCodeFont f;
        f.m_nCodePage = c.stored;
        QString text = QStringLiteral("AB12"), record = BarCodeToText(f);
        ExpectModal<CDlgBarCode>([&](CDlgBarCode& d) {
            EXPECT_EQ(d.GetItemText(IDC_CODEPAGE, d.GetCurSel(IDC_CODEPAGE)), QString::fromLatin1(c.shown));
            d.PressButton(IDOK);
        });
        ASSERT_TRUE(EditBarCode(nullptr, QStringLiteral("Code 128B"), text, record));
        CBarCodeFont back;
        BarCodeFromText(record, back);
        EXPECT_EQ(back.m_nCodePage, c.saved);
    }

    struct Bytes { const char* name; int page; bool euro; };
    const Bytes bytes[] = {{"ANSI", 437, true}, {"ANSI as written before", 1252, true},
                           {"Latin-1", 850, false}, {"Latin-1 as written before", 28591, false}};
    const CBarCodeFont* coder = gf_GetFontMgr()->GetBarCodeFont(QStringLiteral("Code 128Optimized"));
    ASSERT_TRUE(coder);
    for (const Bytes& b : bytes) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<CBarCodeFont> rec = coder->Copy();
        rec->m_nCodePage = b.page;
        EXPECT_NE(rec->IsValid(QStringLiteral("A\u00e9")), 0) << "e acute is in both pages";
        EXPECT_EQ(rec->IsValid(QStringLiteral("A\u20ac")) != 0, b.euro);
    }
}

// OK in the hatch dialog opened from the barcode dialog keeps its set as the next hatch's
// defaults, as everywhere; the dialog offers no Delete Hatch there.
TEST_F(DlgBarCodeTest, HatchOkKeepsTheSetAsDefaults)
{
    CTolvexCfg cfg;
    gf_SetCfg(&cfg);
    struct Unset { ~Unset() { gf_SetCfg(nullptr); } } unset;
    CBarCodeFont f;
    f.SetFlag(BCF_SHOWTEXT | BCF_HATCHTEXT, true);
    QString text = QStringLiteral("AB12"), record = BarCodeToText(f);
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        ExpectModal<CDlgHatch>([](CDlgHatch& h) {
            EXPECT_FALSE(h.IsDlgItemVisible(CDlgHatch::IDC_DELHATCH));
            h.GetPage().SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "0.3");
            h.PressButton(IDOK);
        });
        EXPECT_TRUE(d.PressButton(3066));
        d.PressButton(IDOK);
    });
    ASSERT_TRUE(EditBarCode(nullptr, QStringLiteral("Code 39"), text, record));
    CBarCodeFont back;
    BarCodeFromText(record, back);
    EXPECT_DOUBLE_EQ(back.m_hatch[0].m_dLineDist, 0.3);
    EXPECT_DOUBLE_EQ(cfg.m_hatchParam[0].m_dLineDist, 0.3);
}
