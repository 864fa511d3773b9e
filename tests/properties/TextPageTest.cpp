// The text page on a document of texts: what Modify and the panel's Apply write, the clamps of the
// page and its tools, the hatch tool, the defaults store and F5.

#include "core/AppIcons.h"
#include "properties/DlgPropText.h"
#include "properties/DlgCharParam.h"
#include "properties/DlgExportText.h"
#include "properties/DlgTextVarPages.h"

#include "core/DlgBarCode.h"
#include "core/DlgHatch.h"
#include "core/FontComboBox.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <cmath>
#include <memory>

namespace {

int Children(const CEntity* e)
{
    int n = 0;
    for (const CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        ++n;
    return n;
}

class RecordingHost : public CPropPageHost
{
public:
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override { ++applyCommands; }
    std::vector<int> codes;
    int applyCommands = 0;
};

// One installed outline font in FONT/, a document with undo, the configuration, the page on a
// plain widget with a recording host.
class TextPageTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
        ASSERT_EQ(fm.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
        gf_SetFontMgr(&fm);
        gf_SetCfg(&cfg);
        undo.ModifyMaxUndoTimes(20);
        gf_SetFennix(&doc);
        ASSERT_TRUE(page.Create(&parent, true));
        page.SetNotifyWnd(&host);
        gf_AddEntityWnd(&page);
    }
    void TearDown() override
    {
        gf_RemoveAllEntityWnd();
        gf_SetFennix(nullptr);
        gf_SetCfg(nullptr);
        gf_SetFontMgr(nullptr);
        TolvexTest::TearDown();
    }

    CEntText* AddText(int type = ENT_TEXT, const CMatrix2d* place = nullptr)
    {
        auto* t = new CEntText(type);
        t->m_strText = QStringLiteral("AB");
        if (place)
            t->Transform(*place);
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_SELF);
        doc.BeginUndo("add");
        t->UD_AddToChildTail(&doc);
        doc.EndUndo();
        doc.BeginPick();
        doc.ResetPickParam();
        doc.PickEntity(t, 1);
        doc.EndPick();
        return t;
    }
    CEntText* Picked() const { return static_cast<CEntText*>(doc.GetPickHead()); }
    CEntity* PanelApply(CEntity* e)
    {
        doc.BeginUndo("Modify");
        e->Pick(0);
        CEntity* r = page.ApplyToEntity(e);
        doc.EndUndo();
        return r;
    }
    void Key(int id, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(page.GetDlgItem<QWidget>(id), &press);
    }

    CFontMgr fm;
    CTolvexCfg cfg;
    CFennix doc;
    CUndoMgr undo{&doc};
    QWidget parent;
    CDlgPropText page;
    RecordingHost host;
};

} // namespace

TEST_F(TextPageTest, ModifyWritesTheStringAsOneUndoStepAndTheNewTextIsShown)
{
    CEntSuperText* old = AddText();
    EXPECT_EQ(page.GetDlgItemText(CDlgPropText::IDC_TEXT), QStringLiteral("AB"));
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("XY\r\nZ  \r\n \t"));
    page.OnModify();
    CEntText* now = Picked();
    ASSERT_NE(now, old);
    EXPECT_EQ(now->m_strText, QStringLiteral("XY\nZ"));
    EXPECT_GT(Children(now), 0);
    // The pick change refreshed the page from the new text.
    EXPECT_EQ(page.GetDlgItemText(CDlgPropText::IDC_TEXT), QStringLiteral("XY\nZ"));
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Modify"));
    undo.Undo();
    EXPECT_EQ(static_cast<CEntSuperText*>(doc.GetChildHead())->m_strText, QStringLiteral("AB"));
}

TEST_F(TextPageTest, TheFiveToolButtonsAreIcons)
{
    const std::pair<int, int> buttons[] = {
        {CDlgPropText::IDC_CHARPARAM, 193}, {CDlgPropText::IDC_BARCODE, 268}, {CDlgPropText::IDC_PATHFONT, 269},
        {CDlgPropText::IDC_EXPORT, 297},    {CDlgPropText::IDC_HATCH, 296},
    };
    for (const auto& [id, icon] : buttons) {
        auto* b = page.GetDlgItem<QPushButton>(id);
        ASSERT_TRUE(b) << id;
        EXPECT_EQ(gf_GetButtonIconId(b), icon) << id;
        EXPECT_FALSE(b->icon().isNull()) << id;
        EXPECT_TRUE(b->text().isEmpty()) << id;
    }
}

TEST_F(TextPageTest, ATextWithElementsIsNotThisPagesToLoad)
{
    auto* t = new CEntSuperText;
    t->m_strText = QStringLiteral("Other");
    t->RebuildAllStrCurve();
    doc.BeginUndo("add");
    t->UD_AddToChildTail(&doc);
    doc.EndUndo();
    doc.BeginPick();
    doc.PickEntity(t, 1);
    doc.EndPick();
    EXPECT_FALSE(page.HandlesType(ENT_SUPERTEXT));
    EXPECT_NE(page.GetDlgItemText(CDlgPropText::IDC_TEXT), QStringLiteral("Other"));
    EXPECT_EQ(page.ApplyToEntity(t), t);
}

TEST_F(TextPageTest, EnterInTheStringMakesALineAndWritesNothing)
{
    CEntText* t = AddText();
    Key(CDlgPropText::IDC_TEXT, Qt::Key_Return);
    EXPECT_EQ(Picked(), t);
}

TEST_F(TextPageTest, HeightIsClampedAndTheScaleOfThePlacementTakenOut)
{
    struct Case
    {
        const char* typed;
        double sx, sy;       // placement scale
        double height;       // stored entity height
        double width;        // stored entity width (ratio 0.5 of the shown height)
    };
    const Case cases[] = {
        {"4", 1, 1, 4, 2},
        {"0", 1, 1, 0.01, 0.005},
        {"-3", 1, 1, 0.01, 0.005},
        {"abc", 1, 1, 0.01, 0.005},
        {"10", 2, 4, 2.5, 2.5},
        {"10", 0, 0, 10, 5},   // a zero scale leaves the sizes as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CMatrix2d m;
        m.Scale(0, 0, c.sx, c.sy);
        AddText(ENT_TEXT, c.sx == 1 ? nullptr : &m);
        page.SetDlgItemText(CDlgPropText::IDC_HEIGHT, QString::fromLatin1(c.typed));
        page.Model().m_dRatio = 0.5;
        page.OnModify();
        EXPECT_NEAR(Picked()->m_font.m_dHeight, c.height, 1e-9);
        EXPECT_NEAR(Picked()->m_font.m_dWidth, c.width, 1e-9);
    }
}

TEST_F(TextPageTest, ShownSizesRoundTripOnASkewedPlacement)
{
    CMatrix2d m;
    m.Scale(0, 0, 3, 1.5);
    CMatrix2d shear;
    shear.ShearX(0, 0, 0.3);
    const CMatrix2d place = m * shear;
    CEntText* t = AddText(ENT_TEXT, &place);
    t->m_font.m_dHeight = 4;
    t->m_font.m_dWidth = 1.5;
    const CFontAttrib before = t->m_font;
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    page.OnModify();
    EXPECT_NEAR(Picked()->m_font.m_dHeight, before.m_dHeight, 1e-3);
    EXPECT_NEAR(Picked()->m_font.m_dWidth, before.m_dWidth, 1e-3);
}

TEST_F(TextPageTest, PanelApplyReplacesInsideItsStepAndStoresTheDefaults)
{
    CEntText* t = AddText();
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("Q"));
    page.SetDlgItemText(CDlgPropText::IDC_HEIGHT, QStringLiteral("7"));
    page.Model().m_nAlign = 2;
    CEntity* r = PanelApply(t);
    ASSERT_NE(r, t);
    EXPECT_EQ(static_cast<CEntText*>(r)->m_strText, QStringLiteral("Q"));
    EXPECT_DOUBLE_EQ(cfg.m_textParam.m_dHeight, 7);
    EXPECT_EQ(cfg.m_textParam.m_nAlign, 2);
    EXPECT_TRUE(QFile::exists(gf_GetWorkPath() + gf_GetCfgFileName()));
    // Not a text: handed back untouched.
    CEntHatchGroup plain;
    EXPECT_EQ(page.ApplyToEntity(&plain), &plain);
}

TEST_F(TextPageTest, AFailedConfigurationSaveIsReportedOnce)
{
    ASSERT_TRUE(QDir().mkpath(gf_GetWorkPath() + gf_GetCfgFileName()));   // the file cannot be written
    AddText();
    AnswerBoxes({IDOK});
    page.OnModify();
    page.OnModify();
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(TextPageTest, ToolValuesAreClampedBeforeTheTextIsRebuilt)
{
    struct Case
    {
        double percent, ratio;
    };
    for (const Case& c : {Case{0, 0.01}, Case{20000, 100}, Case{80, 0.8}}) {
        AddText();
        page.ApplyCharParam({1, c.percent, 0, 0, 0});
        EXPECT_NEAR(Picked()->m_font.m_dWidth / Picked()->m_font.m_dHeight, c.ratio, 1e-9) << c.percent;
        EXPECT_EQ(Picked()->m_nAlign, 1);
    }
}

TEST_F(TextPageTest, CharacterButtonAppliesOnApplyAndOkWithoutTheAngleClampOfTextsWithElements)
{
    struct Case
    {
        int type;
        bool circleShown;
    };
    for (const Case& c : {Case{ENT_TEXT, false}, Case{ENT_CIRCLETEXT, true}}) {
        SCOPED_TRACE(c.type);
        AddText(c.type);
        const int steps = undo.GetCurrUndoTimes();
        ExpectModal<CDlgCharParam>([&](CDlgCharParam& d) {
            EXPECT_EQ(d.IsDlgItemVisible(CDlgCharParam::IDC_DIAMETER), c.circleShown);
            d.SetDlgItemText(CDlgCharParam::IDC_CHARWIDTH, QStringLiteral("80"));
            d.PressButton(CDlgCharParam::IDC_APPLY);
            EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 1) << "Apply writes while the dialog stays";
            d.SetDlgItemText(CDlgCharParam::IDC_ANGLE, QStringLiteral("120"));
            d.SetDlgItemText(CDlgCharParam::IDC_DIAMETER, QStringLiteral("40"));
            d.PressButton(IDOK);
        });
        page.PressButton(CDlgPropText::IDC_CHARPARAM);
        const CEntText* t = Picked();
        EXPECT_NEAR(t->m_font.m_dWidth / t->m_font.m_dHeight, 0.8, 1e-9);
        EXPECT_NEAR(t->m_font.m_dCharAngle, 120 * CTextPageModel::DEG, 1e-12);
        EXPECT_DOUBLE_EQ(t->m_dCircleDiameter, c.circleShown ? 40.0 : 10.0);
        if (c.circleShown)
            EXPECT_NEAR(t->GetPath()->GetBox().Width(), 40.0, 0.01);
        EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 2);
    }
}

TEST_F(TextPageTest, ExportButtonWritesWithModifyAndThePanelsApplyLeavesIt)
{
    AddText();
    ExpectModal<CDlgExportText>([](CDlgExportText& d) { d.PressButton(IDCANCEL); });
    page.PressButton(CDlgPropText::IDC_EXPORT);
    EXPECT_EQ(Picked()->m_bExport, 0);
    ExpectModal<CDlgExportText>([](CDlgExportText& d) {
        d.PressButton(CDlgExportText::IDC_EXPORTTEXT);
        d.PressButton(CDlgExportText::IDC_EXPORTTIME);
        d.SetDlgItemText(CDlgExportText::IDC_FILENAME, QStringLiteral("/tmp/out.txt"));
        d.PressButton(IDOK);
    });
    page.PressButton(CDlgPropText::IDC_EXPORT);
    CEntText* t = Picked();
    EXPECT_EQ(t->m_bExport, 1);
    EXPECT_EQ(t->m_bExportTime, 1);
    EXPECT_EQ(t->m_strExportFile, QStringLiteral("/tmp/out.txt"));
    EXPECT_EQ(t->m_nExportFlag, 0) << "a plain text exports through its variable-text values";
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Modify"));
    page.Model().m_bExportText = 0;
    auto* r = static_cast<CEntText*>(PanelApply(t));
    EXPECT_EQ(r->m_bExport, 1);
}

TEST_F(TextPageTest, AFontMissingFromTheListIsKeptUntilTheOperatorPicksOne)
{
    CEntText* t = AddText();
    const int own = t->m_font.m_nFontID;
    t->m_font.m_nFontID = fm.GetFontNumber() + 5;
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("X"));
    page.OnModify();
    EXPECT_EQ(Picked()->m_font.m_nFontID, fm.GetFontNumber() + 5);
    page.SelectItem(CDlgPropText::IDC_FONT, 0);
    page.OnModify();
    EXPECT_EQ(Picked()->m_font.m_nFontID, own);
}

TEST_F(TextPageTest, PathToolAppliesOnApplyAndOkWithTheDialogsBounds)
{
    AddText(ENT_CIRCLETEXT);
    ExpectModal<CDlgPathFont>([this](CDlgPathFont& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgPathFont::IDC_BASELEN));   // a circle starts at its angle
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgPathFont::IDC_DIAMETER));
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgPathFont::IDC_RANGE));
        d.PressButton(CDlgPathFont::IDC_LIMIT);
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgPathFont::IDC_RANGE));
        d.SetDlgItemText(CDlgPathFont::IDC_DIAMETER, QStringLiteral("0"));
        d.SetDlgItemText(CDlgPathFont::IDC_RANGE, QStringLiteral("500"));
        d.SetDlgItemText(CDlgPathFont::IDC_ANGLE, QStringLiteral("30"));
        d.PressButton(CDlgPathFont::IDC_APPLY);
        // Applied while the dialog stays open.
        EXPECT_DOUBLE_EQ(Picked()->m_dCircleDiameter, 0.01);
        EXPECT_NEAR(Picked()->m_dAngleRange, 2.0 * M_PI, 1e-12);
        EXPECT_EQ(Picked()->m_bAngleLimit, 1);
        EXPECT_NEAR(Picked()->m_dBaseAngle, M_PI / 6.0, 1e-12);
        // Cancel after Apply keeps what was applied.
        d.SetDlgItemText(CDlgPathFont::IDC_RANGE, QStringLiteral("90"));
        d.PressButton(IDCANCEL);
    });
    page.OnPathFont();
    EXPECT_NEAR(Picked()->m_dAngleRange, 2.0 * M_PI, 1e-12);

    ExpectModal<CDlgPathFont>([](CDlgPathFont& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgPathFont::IDC_DIAMETER), QStringLiteral("0.010"));
        d.SetDlgItemText(CDlgPathFont::IDC_RANGE, QStringLiteral("0"));
        // A change of the diameter below 0.001 keeps the circle.
        d.SetDlgItemText(CDlgPathFont::IDC_DIAMETER, QStringLiteral("0.0105"));
        d.PressButton(IDOK);
    });
    page.OnPathFont();
    EXPECT_NEAR(Picked()->m_dAngleRange, M_PI / 180.0, 1e-12);
    EXPECT_DOUBLE_EQ(Picked()->m_dCircleDiameter, 0.01);
}

TEST_F(TextPageTest, PathToolOnAPathTextWritesTheLayoutButNoCircleValues)
{
    AddText(ENT_PATHTEXT);
    AnswerBoxes({IDOK});
    ExpectModal<CDlgPathFont>([](CDlgPathFont& d) {
        for (int id : {CDlgPathFont::IDC_ANGLE, CDlgPathFont::IDC_LIMIT, CDlgPathFont::IDC_RANGE,
                       CDlgPathFont::IDC_DIAMETER})
            EXPECT_FALSE(d.IsDlgItemVisible(id)) << id;
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgPathFont::IDC_OFFSET));
        d.SelectItem(CDlgPathFont::IDC_BASE, PATHBASE_FREE);
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgPathFont::IDC_OFFSET));
        d.SelectItem(CDlgPathFont::IDC_TRANS, 1);
        d.PressButton(CDlgPathFont::IDC_FLIP);
        d.SetDlgItemText(CDlgPathFont::IDC_BASELEN, QStringLiteral("abc"));
        d.PressButton(IDOK);   // refused: the dialog stays
        EXPECT_FALSE(d.isHidden());
        d.SetDlgItemText(CDlgPathFont::IDC_BASELEN, QStringLiteral("4"));
        d.SetDlgItemText(CDlgPathFont::IDC_OFFSET, QStringLiteral("-2.5"));
        d.PressButton(IDOK);
    });
    page.OnPathFont();
    EXPECT_EQ(BoxTexts().size(), 1);
    const CEntText* t = Picked();
    EXPECT_EQ(t->m_nPathBase, PATHBASE_FREE);
    EXPECT_EQ(t->m_nPathTransMode, PATHTRANS_PROJECT);
    EXPECT_EQ(t->m_bPathFlip, 1);
    EXPECT_DOUBLE_EQ(t->m_dPathBaseLen, 4.0);
    EXPECT_DOUBLE_EQ(t->m_dPathOffsetLen, -2.5);
    EXPECT_EQ(t->m_bAngleLimit, 0);
    EXPECT_DOUBLE_EQ(t->m_dAngleRange, 0.0);
}

TEST_F(TextPageTest, HatchToolCreatesEditsAndDeletesTheTextsHatch)
{
    AddText();
    const int groups = Children(Picked());
    ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(IDOK); });
    page.OnTextHatch();
    CEntHatchGroup* h = Picked()->GetHatch();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Children(h), groups);   // the hatch holds the text's former groups
    h->m_nToggleFlag = 1;
    ExpectModal<CDlgHatch>([](CDlgHatch& d) {
        EXPECT_FALSE(d.m_bUseCfgDefaults);
        d.PressButton(IDOK);
    });
    page.OnTextHatch();
    ASSERT_NE(Picked()->GetHatch(), nullptr);
    EXPECT_EQ(Picked()->GetHatch()->m_nToggleFlag, 1);   // the second setting stays
    ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(CDlgHatch::DELETE_HATCH); });
    page.OnTextHatch();
    EXPECT_EQ(Picked()->GetHatch(), nullptr);
    EXPECT_EQ(Children(Picked()), groups);
    undo.Undo();
    EXPECT_NE(static_cast<CEntSuperText*>(doc.GetChildHead())->GetHatch(), nullptr);
}

TEST_F(TextPageTest, F5MovesTheChosenPointOfThePickBoxToTheOrigin)
{
    struct Case
    {
        int origin;
        bool minX, minY;   // which corner ends at 0 (centre for origin 0)
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{5, false, false}}) {
        cfg.m_nOriginPtNum = c.origin;
        AddText();
        Key(CDlgPropText::IDC_HEIGHT, Qt::Key_F5);
        const Box2d b = doc.GetPickBox();
        SCOPED_TRACE(c.origin);
        if (c.origin == 0) {
            EXPECT_NEAR(b.GetCenterPt().x, 0, 1e-6);
            EXPECT_NEAR(b.GetCenterPt().y, 0, 1e-6);
        } else if (c.origin == 1) {
            EXPECT_NEAR(b.x1, 0, 1e-6);
            EXPECT_NEAR(b.y1, 0, 1e-6);
        } else {
            EXPECT_NEAR(b.x2, 0, 1e-6);
            EXPECT_NEAR(b.y2, 0, 1e-6);
        }
    }
}

TEST_F(TextPageTest, PreviewDrawsTheFirstLineInTheFontUnderTheMouse)
{
    const QString font = QStringLiteral("DejaVu Sans");
    const QRectF one = CTextPreviewWnd::SamplePath(font, QStringLiteral("AB")).boundingRect();
    EXPECT_GT(one.width(), 0);
    EXPECT_EQ(CTextPreviewWnd::SamplePath(font, QStringLiteral("AB\r\nCDEFGH")).boundingRect(), one);
    EXPECT_TRUE(CTextPreviewWnd::SamplePath(QStringLiteral("No Such Font"), QStringLiteral("AB")).isEmpty());

    auto* list = page.GetDlgItem<CFontComboBox>(CDlgPropText::IDC_FONT);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->GetPreviewWnd(), nullptr);
    page.SelectItem(CDlgPropText::IDC_FONTTYPE, CDlgPropText::FONTTYPE_BCF);   // no preview
    EXPECT_EQ(list->GetPreviewWnd(), nullptr);
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgPropText::IDC_BARCODE));
    EXPECT_FALSE(page.IsDlgItemVisible(CDlgPropText::IDC_HEIGHT));
}

// A barcode font hides what only outline texts have: their height, character button and the
// text's caption; the barcode button and "Valid" take their place.
TEST_F(TextPageTest, ABarcodeFontHidesTheTextCaptionHeightAndCharacterButton)
{
    CFontMgr withCodes(FONTATTR_TRUETYPE | FONTATTR_BARCODE);
    ASSERT_EQ(withCodes.Create(workDir.filePath(QStringLiteral("FONT")), false), 35);
    gf_SetFontMgr(&withCodes);
    AddText();
    const int outline[] = {CDlgPropText::IDC_TEXT_CAPTION, CDlgPropText::IDC_HEIGHT_CAPTION, CDlgPropText::IDC_HEIGHT,
                           CDlgPropText::IDC_CHARPARAM};
    const int codes[] = {CDlgPropText::IDC_VALID, CDlgPropText::IDC_BARCODE};
    for (int type : {int(CDlgPropText::FONTTYPE_BCF), int(CDlgPropText::FONTTYPE_TTF)}) {
        SCOPED_TRACE(type);
        const bool barcode = type == CDlgPropText::FONTTYPE_BCF;
        page.SelectItem(CDlgPropText::IDC_FONTTYPE, type);
        for (int id : outline)
            EXPECT_EQ(page.IsDlgItemVisible(id), !barcode) << id;
        for (int id : codes)
            EXPECT_EQ(page.IsDlgItemVisible(id), barcode) << id;
    }
    gf_SetFontMgr(&fm);
}

TEST_F(TextPageTest, BarcodeButtonWritesTheDialogsTextAndRecordAsOneStep)
{
    CFontMgr withCodes(FONTATTR_TRUETYPE | FONTATTR_BARCODE);
    ASSERT_EQ(withCodes.Create(workDir.filePath(QStringLiteral("FONT")), false), 35);
    gf_SetFontMgr(&withCodes);
    CEntText* old = AddText();
    page.SelectItem(CDlgPropText::IDC_FONTTYPE, CDlgPropText::FONTTYPE_BCF);
    page.SelectItem(CDlgPropText::IDC_FONT, page.FindStringExact(CDlgPropText::IDC_FONT, QStringLiteral("Code 39")));
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("ABC"));
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_EQ(d.m_strText, QStringLiteral("ABC"));
        EXPECT_EQ(d.m_barCode.GetFontName(), QStringLiteral("Code 39"));
        d.SetDlgItemText(5049, QStringLiteral("0.5"));   // narrow width
        d.GetDlgItem<QPlainTextEdit>(1414)->setPlainText(QStringLiteral("HELLO"));
        d.PressButton(IDOK);
    });
    page.PressButton(CDlgPropText::IDC_BARCODE);
    CEntText* now = Picked();
    ASSERT_NE(now, old);
    EXPECT_EQ(now->m_strText, QStringLiteral("HELLO"));
    EXPECT_EQ(withCodes.GetFontName(now->m_font.m_nFontID), QStringLiteral("Code 39"));
    CBarCodeFont rec;
    BarCodeFromText(now->m_strBarCodeFont, rec);
    EXPECT_DOUBLE_EQ(rec.m_dWidth, 0.5);
    EXPECT_GT(Children(now->GetFirstCopyGroup()), 20);   // the bars
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Modify"));
    undo.Undo();
    EXPECT_EQ(Picked()->m_strText, QStringLiteral("AB"));
    EXPECT_TRUE(Picked()->m_strBarCodeFont.isEmpty());

    // Cancel writes nothing.
    const int steps = undo.GetCurrUndoTimes();
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) { d.PressButton(IDCANCEL); });
    page.SelectItem(CDlgPropText::IDC_FONTTYPE, CDlgPropText::FONTTYPE_BCF);
    page.PressButton(CDlgPropText::IDC_BARCODE);
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps);
}

// A text turned into a barcode through the barcode dialog while the program runs in inches starts
// from the built-in millimetres in inches: a 10 mm code of 0.25 mm modules, beam and fill 0.05 mm.
TEST_F(TextPageTest, ATextTurnedIntoABarcodeInInchesGetsTheBuiltInMillimetres)
{
    CFontMgr withCodes(FONTATTR_TRUETYPE | FONTATTR_BARCODE);
    ASSERT_EQ(withCodes.Create(workDir.filePath(QStringLiteral("FONT")), false), 35);
    gf_SetFontMgr(&withCodes);
    cfg.m_nUnitType = 1;
    AddText();
    page.SelectItem(CDlgPropText::IDC_FONTTYPE, CDlgPropText::FONTTYPE_BCF);
    page.SelectItem(CDlgPropText::IDC_FONT, page.FindStringExact(CDlgPropText::IDC_FONT, QStringLiteral("Code 39")));
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("ABC"));
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) { d.PressButton(IDOK); });
    page.PressButton(CDlgPropText::IDC_BARCODE);
    CBarCodeFont rec;
    BarCodeFromText(Picked()->m_strBarCodeFont, rec);
    EXPECT_EQ(rec.GetFontName(), QStringLiteral("Code 39"));
    const double inches[] = {rec.m_dHeight, rec.m_dWidth, rec.m_dExtra[0], rec.m_dParam[15], rec.m_dTextHeight};
    const double mm[] = {10.0, 0.25, 0.05, 0.05, 2.0};
    for (size_t i = 0; i < std::size(mm); ++i)
        EXPECT_NEAR(inches[i] * 25.4, mm[i], 1e-12) << i;
}

TEST_F(TextPageTest, VariableKindIsSwitchedOnThePageAndWrittenWithItsSubPage)
{
    CEntText* t = AddText();
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgPropText::IDC_ENVARTEXT));
    EXPECT_FALSE(page.IsDlgItemVisible(CDlgPropText::IDC_VARFRAME));

    ASSERT_TRUE(page.PressButton(CDlgPropText::IDC_ENVARTEXT));
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgPropText::IDC_VARFRAME));
    // Only the kind changes: nothing marked modified, nothing written.
    host.codes.clear();
    page.SelectItem(CDlgPropText::IDC_VARKIND, VARTEXT_SERIAL);
    EXPECT_TRUE(host.codes.empty());
    EXPECT_EQ(Picked(), t);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(page.GetVarPage(k)->IsWindowVisible(), k == VARTEXT_SERIAL) << k;

    // The serial page's preview becomes the page's string.
    CDlgTextVarPage* serial = page.GetVarPage(VARTEXT_SERIAL);
    serial->SetDlgItemText(CDlgTextSerialPage::IDC_START, QStringLiteral("007"));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropText::IDC_TEXT), QStringLiteral("007"));
    EXPECT_FALSE(host.codes.empty());

    // Enter on the sub-page is Modify.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(serial, &enter);
    CEntText* now = Picked();
    ASSERT_NE(now, t);
    EXPECT_EQ(now->m_bVarText, 1);
    EXPECT_EQ(now->m_nVarKind, VARTEXT_SERIAL);
    EXPECT_EQ(now->m_strSnStart, QStringLiteral("007"));
    EXPECT_EQ(now->m_strSnCur, QStringLiteral("007"));
    EXPECT_EQ(now->m_strText, QStringLiteral("007"));
    // The refresh from the new text shows the same kind.
    EXPECT_EQ(page.GetCurSel(CDlgPropText::IDC_VARKIND), VARTEXT_SERIAL);
    EXPECT_TRUE(page.GetVarPage(VARTEXT_SERIAL)->IsWindowVisible());
}

TEST_F(TextPageTest, TheSharedFileNameComesFromThePageOfTheKind)
{
    struct Case
    {
        const char* name;
        int kind;
        const char* file;
    };
    const Case cases[] = {
        {"dynamic file", VARTEXT_DYNFILE, "dyn.txt"},
        {"list file", VARTEXT_LISTFILE, "list.txt"},
        {"not a file kind", VARTEXT_KEYBOARD, "list.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddText();
        ASSERT_TRUE(page.PressButton(CDlgPropText::IDC_ENVARTEXT));
        ASSERT_TRUE(page.SelectItem(CDlgPropText::IDC_VARKIND, c.kind));
        page.GetVarPage(VARTEXT_LISTFILE)->SetDlgItemText(CDlgTextFilePage::IDC_FILE, QStringLiteral("list.txt"));
        page.GetVarPage(VARTEXT_DYNFILE)->SetDlgItemText(CDlgTextFileNamePage::IDC_FILE, QStringLiteral("dyn.txt"));
        page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("X"));
        page.OnModify();
        EXPECT_EQ(Picked()->m_nVarKind, c.kind);
        EXPECT_EQ(Picked()->m_strFileName, QString::fromLatin1(c.file));
    }
}

TEST_F(TextPageTest, ASubPageThatRefusesAValueStopsTheWrite)
{
    CEntText* t = AddText();
    page.SetCheck(CDlgPropText::IDC_ENVARTEXT, BST_CHECKED);
    page.GetVarPage(VARTEXT_SERIAL)->SetDlgItemText(CDlgTextSerialPage::IDC_MARKPER, QStringLiteral("0"));
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("changed"));
    AnswerBoxes({IDOK, IDOK});
    page.OnModify();
    EXPECT_EQ(Picked(), t);
    EXPECT_EQ(t->m_strText, QStringLiteral("AB"));
    EXPECT_EQ(PanelApply(t), t);
    EXPECT_EQ(BoxTexts().size(), 2);
}

TEST_F(TextPageTest, AnInvalidSerialNumberStopsModifyAndApplyAndStaysOnThePage)
{
    CEntText* t = AddText();
    ASSERT_TRUE(page.PressButton(CDlgPropText::IDC_ENVARTEXT));
    ASSERT_TRUE(page.SelectItem(CDlgPropText::IDC_VARKIND, VARTEXT_SERIAL));
    CDlgTextVarPage* serial = page.GetVarPage(VARTEXT_SERIAL);
    const QString typed = QStringLiteral("12345678901234567890");
    serial->SetDlgItemText(CDlgTextSerialPage::IDC_START, typed);
    AnswerBoxes({IDOK, IDOK});
    page.OnModify();
    EXPECT_EQ(Picked(), t);
    EXPECT_EQ(t->m_bVarText, 0);
    EXPECT_EQ(PanelApply(t), t);
    EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("Start sn is unvalid!"), QStringLiteral("Start sn is unvalid!")}));
    EXPECT_EQ(serial->GetDlgItemText(CDlgTextSerialPage::IDC_START), typed);
    EXPECT_EQ(serial->GetDlgItemText(CDlgTextSerialPage::IDC_CUR), typed);

    serial->SetDlgItemText(CDlgTextSerialPage::IDC_START, QStringLiteral("0042"));
    page.OnModify();
    ASSERT_NE(Picked(), t);
    EXPECT_EQ(Picked()->m_strSnCur, QStringLiteral("0042"));
    EXPECT_EQ(Picked()->m_strText, QStringLiteral("0042"));
}

TEST_F(TextPageTest, ATextWithElementsIsLeftToItsOwnPage)
{
    auto* t = new CEntSuperText;
    t->RebuildAllStrCurve();
    doc.BeginUndo("add");
    t->UD_AddToChildTail(&doc);
    doc.EndUndo();
    doc.BeginPick();
    doc.PickEntity(t, 1);
    doc.EndPick();
    page.SetDlgItemText(CDlgPropText::IDC_TEXT, QStringLiteral("Hi"));
    page.OnModify();
    EXPECT_EQ(doc.GetPickHead(), t);
    EXPECT_EQ(t->m_strText, QStringLiteral("TEXT"));
}
