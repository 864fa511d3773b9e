// The page of texts with elements on a document: what Modify and the panel's Apply write, the
// element list, the tools, the text edit and the page's keys.

#include "properties/DlgPropSuperText.h"
#include "properties/DlgCharParam.h"
#include "properties/DlgTextPath.h"
#include "properties/DlgEditText.h"
#include "properties/DlgTextElement.h"
#include "properties/DlgTextSplit.h"
#include "properties/TextEdit.h"

#include "core/DlgBarCode.h"
#include "core/DlgHatch.h"
#include "core/DlgTextArray.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/TolvexTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <cmath>
#include <memory>

namespace {

class RecordingHost : public CPropPageHost
{
public:
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override {}
    std::vector<int> codes;
};

// The page with Alt+A as a Polish system has it.
class PolishPage : public CDlgPropSuperText
{
protected:
    bool IsPolishSystem() const override { return true; }
};

QStringList Strings(const CEntSuperText* t)
{
    QStringList s;
    for (const auto& e : t->m_elements)
        s << (e->GetType() == TEXTELEM_FIXED ? e->GetStr() : QStringLiteral("#%1").arg(e->GetType()));
    return s;
}

// One outline font in FONT/, a document with undo, the configuration, the page on a plain widget
// with a recording host.
template <class Page = CDlgPropSuperText>
class SuperTextPageFixture : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
        ASSERT_GT(fm.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
        gf_SetFontMgr(&fm);
        gf_SetCfg(&cfg);
        undo.ModifyMaxUndoTimes(50);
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

    // A text placed and picked; elements as fixed texts when given.
    CEntSuperText* AddText(const QStringList& elements = {}, const CMatrix2d* place = nullptr)
    {
        auto* t = new CEntSuperText;
        t->m_strText = QStringLiteral("AB");
        for (const QString& s : elements)
            t->m_elements.push_back(std::make_unique<CTextElementStr>(s));
        t->m_bVarElements = elements.isEmpty() ? 0 : 1;
        if (place)
            t->Transform(*place);
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_SELF);
        Place(t);
        return t;
    }
    void Place(CEntSuperText* t)
    {
        doc.BeginUndo("add");
        t->UD_AddToChildTail(&doc);
        doc.EndUndo();
        doc.BeginPick();
        doc.ResetPickParam();
        doc.PickEntity(t, 1);
        doc.EndPick();
    }
    CEntSuperText* Picked() const { return static_cast<CEntSuperText*>(doc.GetPickHead()); }
    CEntSuperText* First() const { return static_cast<CEntSuperText*>(doc.GetChildHead()); }
    CEntity* PanelApply(CEntity* e)
    {
        doc.BeginUndo("Modify");
        e->Pick(0);
        CEntity* r = page.ApplyToEntity(e);
        doc.EndUndo();
        return r;
    }
    void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
    }
    QWidget* Item(int id) { return page.template GetDlgItem<QWidget>(id); }
    int DejaVu() const { return fm.GetFontID(QStringLiteral("DejaVu Sans")); }

    CFontMgr fm{FONTATTR_TRUETYPE | FONTATTR_JSF | FONTATTR_DOTMATRIX | FONTATTR_BARCODE | FONTATTR_SHX};
    CTolvexCfg cfg;
    CFennix doc;
    CUndoMgr undo{&doc};
    QWidget parent;
    Page page;
    RecordingHost host;
};

using SuperTextPageTest = SuperTextPageFixture<>;
using PolishSuperTextPageTest = SuperTextPageFixture<PolishPage>;

} // namespace

// ---------------------------------------------------------------- page model

TEST_F(SuperTextPageTest, EveryFieldLoadsAndWritesBackEqualThroughAScaledMatrix)
{
    CMatrix2d place;
    place.Scale(0, 0, 2, 3);
    CEntSuperText* t = AddText({}, &place);
    t->m_font.m_dHeight = 4;
    t->m_font.m_dWidth = 1.5;
    t->m_font.m_dCharSpace = 0.25;
    t->m_font.m_dCharAngle = 0.2;
    t->m_font.m_dSpaceWidth = 0.7;
    t->m_font.m_bBold = 1;
    t->m_font.m_bItalic = 1;
    t->m_nAlign = 2;
    t->m_bSameWidth = 1;
    t->m_dLineSpace = 1.5;
    t->m_bVertical = 1;
    t->m_nSpaceMode = 1;
    t->m_dSpaceDist = 0.4;
    t->m_bCirclePath = 1;
    t->m_nCircleOption = 3;
    t->m_dCircleDiameter = 33.0;
    t->m_dBaseAngle = -0.4;
    t->m_bAngleLimit = 1;
    t->m_dAngleRange = 1.2;
    t->m_nExportFlag = TEXTEXPORT_TEXT | TEXTEXPORT_CHECKMARKED;
    t->m_strExportPath = QStringLiteral("/tmp/out.txt");
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_EQ(page.Model().m_dHeight, 12.0) << "shown through the y scale of 3";

    const CEntSuperText before(*t);
    for (bool modify : {false, true}) {
        SCOPED_TRACE(modify ? "Modify" : "Apply");
        if (modify)
            page.OnModify();
        else
            PanelApply(Picked());
        const CEntSuperText* now = modify ? Picked() : First();
        ASSERT_NE(now, t);
        EXPECT_EQ(now->m_font.m_nFontID, before.m_font.m_nFontID);
        for (auto [a, b] : {std::pair{now->m_font.m_dHeight, before.m_font.m_dHeight},
                            {now->m_font.m_dWidth, before.m_font.m_dWidth},
                            {now->m_font.m_dCharSpace, before.m_font.m_dCharSpace},
                            {now->m_font.m_dCharAngle, before.m_font.m_dCharAngle},
                            {now->m_font.m_dSpaceWidth, before.m_font.m_dSpaceWidth},
                            {now->m_dSpaceDist, before.m_dSpaceDist},
                            {now->m_dLineSpace, before.m_dLineSpace},
                            {now->m_dAngleRange, before.m_dAngleRange},
                            {now->m_dCircleDiameter, before.m_dCircleDiameter},
                            {now->m_dBaseAngle, before.m_dBaseAngle}})
            EXPECT_NEAR(a, b, 1e-3);
        EXPECT_EQ(now->m_font.m_bBold, 1);
        EXPECT_EQ(now->m_font.m_bItalic, 1);
        EXPECT_EQ(now->m_nAlign, 2);
        EXPECT_EQ(now->m_bSameWidth, 1);
        EXPECT_EQ(now->m_bVertical, 1);
        EXPECT_EQ(now->m_nSpaceMode, 1);
        EXPECT_EQ(now->m_bCirclePath, 1);
        EXPECT_EQ(now->m_nCircleOption, 3);
        EXPECT_EQ(now->m_bAngleLimit, 1);
        EXPECT_EQ(now->m_nExportFlag, before.m_nExportFlag);
        EXPECT_EQ(now->m_strExportPath, before.m_strExportPath);
        EXPECT_EQ(now->m_strText, QStringLiteral("AB"));
    }
}

TEST_F(SuperTextPageTest, EachFontKindListsItsFontsAndAKindOfItsOwnIsKept)
{
    const int code39 = fm.GetFontID(QStringLiteral("Code 39"));
    ASSERT_GE(code39, 0);
    for (int id : {DejaVu(), code39}) {
        SCOPED_TRACE(fm.GetFontName(id).toStdString());
        CEntSuperText* t = AddText();
        t->m_font.m_nFontID = id;
        page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
        const int kind = CTextPageModel::KindOfAttrib(fm.GetFontAttrib(id));
        EXPECT_EQ(page.GetCurSel(CDlgPropSuperText::IDC_FONTTYPE), kind);
        EXPECT_EQ(page.GetItemText(CDlgPropSuperText::IDC_FONT, page.GetCurSel(CDlgPropSuperText::IDC_FONT)),
                  fm.GetFontName(id));
        EXPECT_EQ(page.GetCount(CDlgPropSuperText::IDC_FONT), fm.GetFontCount(CTextPageModel::KIND_BITS[kind]));
        EXPECT_EQ(page.IsDlgItemVisible(CDlgPropSuperText::IDC_HEIGHT), kind != CTextPageModel::KIND_BCF);
        page.OnModify();
        EXPECT_EQ(Picked()->m_font.m_nFontID, id);
    }
    EXPECT_TRUE(page.GetItemText(CDlgPropSuperText::IDC_FONTTYPE, 3).endsWith(
        QStringLiteral("-%1").arg(fm.GetFontCount(FONTATTR_BARCODE))));
}

TEST_F(SuperTextPageTest, ApplyTakesThePickedFontByItsPlaceModifyByItsName)
{
    std::vector<int> barcodes;
    for (int id = 0; id < fm.GetFontNumber(); ++id)
        if (fm.GetFontAttrib(id) & FONTATTR_BARCODE)
            barcodes.push_back(id);
    ASSERT_GE(barcodes.size(), 3u);
    CEntSuperText* t = AddText();
    page.SelectItem(CDlgPropSuperText::IDC_FONTTYPE, CTextPageModel::KIND_BCF);
    page.SelectItem(CDlgPropSuperText::IDC_FONT, 2);
    PanelApply(t);
    EXPECT_EQ(First()->m_font.m_nFontID, barcodes[2]);
    EXPECT_EQ(CTextPageModel::FontIdByCount(&fm, CTextPageModel::KIND_BCF, 99), 0) << "no such font";

    Place(First());
    page.SelectItem(CDlgPropSuperText::IDC_FONTTYPE, CTextPageModel::KIND_TTF);
    page.SelectItem(CDlgPropSuperText::IDC_FONT, 0);
    page.OnModify();
    EXPECT_EQ(Picked()->m_font.m_nFontID, DejaVu());
}

TEST_F(SuperTextPageTest, AUnitChangeShowsTheHeightWithTheNewUnit)
{
    AddText();
    EXPECT_TRUE(page.GetDlgItemText(CDlgPropSuperText::IDC_HEIGHT).endsWith(QStringLiteral("mm")));
    cfg.m_nUnitType = 1;
    page.OnEntityMessage(WM_ENT_UNITCHANGED, 0, 0);
    EXPECT_TRUE(page.GetDlgItemText(CDlgPropSuperText::IDC_HEIGHT).endsWith(QStringLiteral("inch")));
    EXPECT_EQ(page.GetCount(CDlgPropSuperText::IDC_FONTTYPE), CTextPageModel::KIND_COUNT);
}

TEST_F(SuperTextPageTest, AFontMissingFromTheListIsKeptUntilTheOperatorPicksOne)
{
    CEntSuperText* t = AddText();
    t->m_font.m_nFontID = fm.GetFontNumber() + 5;
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_EQ(page.GetCurSel(CDlgPropSuperText::IDC_FONT), 0) << "the kind's first font is shown";
    page.SetDlgItemText(CDlgPropSuperText::IDC_TEXT, QStringLiteral("X"));
    PanelApply(t);
    EXPECT_EQ(First()->m_font.m_nFontID, fm.GetFontNumber() + 5);
    EXPECT_EQ(First()->m_strText, QStringLiteral("X"));
    Place(First());
    page.OnModify();
    EXPECT_EQ(Picked()->m_font.m_nFontID, fm.GetFontNumber() + 5);
    page.SelectItem(CDlgPropSuperText::IDC_FONT, 0);
    page.OnModify();
    EXPECT_EQ(Picked()->m_font.m_nFontID, DejaVu());
}

TEST_F(SuperTextPageTest, WriteEdgeCasesHeightTextAndSpacing)
{
    CMatrix2d place;
    place.Scale(0, 0, 2, 2);
    AddText({}, &place);
    page.SetDlgItemText(CDlgPropSuperText::IDC_HEIGHT, QStringLiteral("0"));
    page.SetDlgItemText(CDlgPropSuperText::IDC_TEXT, QStringLiteral("A\r\nB \n\t "));
    page.SetRadioIndex(CDlgPropSuperText::IDC_SPACE_AUTO, 0);
    page.SetDlgItemText(CDlgPropSuperText::IDC_SPACE, QStringLiteral("3"));
    page.OnModify();
    EXPECT_NEAR(Picked()->m_font.m_dHeight, 0.005, 1e-12) << "0.01 shown through a scale of 2";
    EXPECT_EQ(Picked()->m_strText, QStringLiteral("A\nB"));
    EXPECT_EQ(Picked()->m_nSpaceMode, 0);
    EXPECT_NEAR(Picked()->m_dSpaceDist, 1.5, 1e-9) << "mode 0 stores the typed value all the same";
    CQIniFile ini;
    ini.SetPath(QDir(gf_GetWorkPath()).filePath(QStringLiteral("default.ini")));
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValueI(QStringLiteral("TEXT"), QStringLiteral("SPACEMODE")), 0);
    EXPECT_NEAR(ini.GetValueF(QStringLiteral("TEXT"), QStringLiteral("SPACEDIST")), 1.5, 1e-9);
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSuperText::IDC_TEXT), QStringLiteral("A\nB"));
}

TEST_F(SuperTextPageTest, ApplyLeavesExportPathAndStyleDefaultsModifyWritesThem)
{
    CEntSuperText* t = AddText();
    CSectChain path;
    path.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(50, 0)));
    t->SetPath(&path);
    t->m_nPathTransMode = 1;
    t->m_font.m_bBold = 1;
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    page.Model().m_bExportText = 1;
    page.Model().m_strExportFile = QStringLiteral("/tmp/e.txt");
    page.Model().m_nPathTransMode = 2;
    cfg.m_bTextBold = 0;

    PanelApply(t);
    EXPECT_EQ(First()->m_nExportFlag, 0);
    EXPECT_EQ(First()->m_nPathTransMode, 1);
    EXPECT_EQ(cfg.m_bTextBold, 0);

    Place(First());
    page.Model().m_bExportText = 1;
    page.Model().m_strExportFile = QStringLiteral("/tmp/e.txt");
    page.Model().m_nPathTransMode = 2;
    page.OnModify();
    EXPECT_EQ(Picked()->m_nExportFlag, TEXTEXPORT_TEXT);
    EXPECT_EQ(Picked()->m_strExportPath, QStringLiteral("/tmp/e.txt"));
    EXPECT_EQ(Picked()->m_nPathTransMode, 2);
    EXPECT_EQ(cfg.m_bTextBold, 1);
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Modify"));
}

TEST_F(SuperTextPageTest, ACirclePathIsScaledToItsDiameterOnlyBeyondAThousandth)
{
    struct Case
    {
        const char* name;
        double diameter, width;
    };
    const Case cases[] = {{"changed", 30, 30}, {"below a thousandth", 20.0005, 20}, {"zero", 0, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntSuperText* t = AddText();
        CSectChain circle;
        circle.AddSectToTail(new CSectCircle2d(Pt2d(0, 0), 10));
        t->SetPath(&circle);
        page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
        ASSERT_EQ(page.Model().m_bArc, 1);
        CTextPageModel::PathParam p = page.Model().GivePathParam();
        EXPECT_NEAR(p.diameter, 20, 1e-9);
        p.diameter = c.diameter;
        page.ApplyPathFont(p);
        EXPECT_NEAR(Picked()->GetPath()->GetBox().Width(), c.width, 1e-6);
    }
}

TEST_F(SuperTextPageTest, PathToolOpensFromTheButtonOfATextOnAPath)
{
    CEntSuperText* t = AddText();
    CSectChain circle;
    circle.AddSectToTail(new CSectCircle2d(Pt2d(0, 0), 10));
    t->SetPath(&circle);
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    ASSERT_TRUE(page.IsDlgItemVisible(CDlgPropSuperText::IDC_BARCODE)) << "the path's icon on a text on a path";
    const int steps = undo.GetCurrUndoTimes();
    ExpectModal<CDlgPathFont>([](CDlgPathFont& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgPathFont::IDC_DIAMETER), QStringLiteral("20.000"));
        d.SelectItem(CDlgPathFont::IDC_BASE, PATHBASE_FREE);
        d.SetDlgItemText(CDlgPathFont::IDC_OFFSET, QStringLiteral("1.5"));
        d.SetDlgItemText(CDlgPathFont::IDC_DIAMETER, QStringLiteral("0"));
        d.PressButton(IDOK);
    });
    page.PressButton(CDlgPropSuperText::IDC_BARCODE);
    EXPECT_EQ(Picked()->m_nPathBase, PATHBASE_FREE);
    EXPECT_DOUBLE_EQ(Picked()->m_dPathOffsetLen, 1.5);
    EXPECT_NEAR(Picked()->GetPath()->GetBox().Width(), 0.01, 1e-6);
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 1);
    ExpectModal<CDlgPathFont>([](CDlgPathFont& d) { d.PressButton(IDCANCEL); });
    page.OnPathFont();
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 1);
}

TEST_F(SuperTextPageTest, TheCharacterDialogsCircleLaysTheTextOnItsCircle)
{
    AddText();
    const double straight = Picked()->GetBox().Height();
    ExpectModal<CDlgCharParam>([](CDlgCharParam& d) {
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgCharParam::IDC_DIAMETER));
        d.PressButton(CDlgCharParam::IDC_CIRCLETEXT);
        d.SetDlgItemText(CDlgCharParam::IDC_DIAMETER, QStringLiteral("40"));
        d.SetDlgItemText(CDlgCharParam::IDC_BASEANGLE, QStringLiteral("0"));
        d.PressButton(IDOK);
    });
    page.PressButton(CDlgPropSuperText::IDC_CHARPARAM);
    const CEntSuperText* t = Picked();
    EXPECT_EQ(t->m_bCirclePath, 1);
    EXPECT_DOUBLE_EQ(t->m_dCircleDiameter, 40.0);
    EXPECT_DOUBLE_EQ(t->m_dBaseAngle, 0.0);
    // At angle 0 the string stands on the right of the circle: up the side, not along a line.
    EXPECT_GT(t->GetBox().x1, 10.0);
    EXPECT_GT(t->GetBox().Height(), straight);
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_DOUBLE_EQ(page.Model().GiveCharParam(CTextPageModel::KIND_TTF).circleDiameter, 40.0);
}

TEST_F(SuperTextPageTest, TheNineOriginPointsOfABox)
{
    const Box2d box(2, 4, 6, 10);
    const std::pair<int, Pt2d> cases[] = {
        {0, {4, 7}}, {1, {2, 4}}, {2, {4, 4}}, {3, {6, 4}},  {4, {6, 7}},
        {5, {6, 10}}, {6, {4, 10}}, {7, {2, 10}}, {8, {2, 7}}, {9, {4, 7}},
    };
    for (const auto& [num, p] : cases) {
        SCOPED_TRACE(num);
        const Pt2d got = CTextPageModel::OriginPoint(box, num);
        EXPECT_DOUBLE_EQ(got.x, p.x);
        EXPECT_DOUBLE_EQ(got.y, p.y);
    }
}

TEST_F(SuperTextPageTest, AFailedSaveAfterAnApplyIsReportedOnce)
{
    ASSERT_TRUE(QDir().mkpath(QDir(gf_GetWorkPath()).filePath(QStringLiteral("default.ini"))));
    AddText();
    AnswerBoxes({IDOK});
    page.OnModify();
    page.OnModify();
    EXPECT_EQ(BoxTexts().size(), 1);
}

// ---------------------------------------------------------------- element list

TEST_F(SuperTextPageTest, ElementListChangesAreOneUndoStepEach)
{
    struct Case
    {
        const char* name;
        QStringList before;
        int row;                                   // selected row, -1 none
        void (CDlgPropSuperText::*handler)();
        QStringList after;                         // empty: nothing changes
    };
    const QStringList abc{"a", "b", "c"};
    const Case cases[] = {
        {"delete middle", abc, 1, &CDlgPropSuperText::OnDelElement, {"a", "c"}},
        {"delete without selection", abc, -1, &CDlgPropSuperText::OnDelElement, {}},
        {"prev first", abc, 0, &CDlgPropSuperText::OnPrevElement, {}},
        {"prev last", abc, 2, &CDlgPropSuperText::OnPrevElement, {"a", "c", "b"}},
        {"prev without selection", abc, -1, &CDlgPropSuperText::OnPrevElement, {}},
        {"next first", abc, 0, &CDlgPropSuperText::OnNextElement, {"b", "a", "c"}},
        {"next last", abc, 2, &CDlgPropSuperText::OnNextElement, {}},
        {"next without selection", abc, -1, &CDlgPropSuperText::OnNextElement, {}},
        {"modify without selection", abc, -1, &CDlgPropSuperText::OnModifyElement, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntSuperText* t = AddText(c.before);
        const int steps = undo.GetCurrUndoTimes();
        page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, c.row);
        (page.*c.handler)();
        if (c.after.isEmpty()) {
            EXPECT_EQ(Picked(), t);
            EXPECT_EQ(undo.GetCurrUndoTimes(), steps);
            continue;
        }
        EXPECT_EQ(Strings(Picked()), c.after);
        EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 1);
        EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("TEXT"));
        EXPECT_EQ(page.GetCurSel(CDlgPropSuperText::IDC_ELEMLIST), -1);
        EXPECT_EQ(page.GetCount(CDlgPropSuperText::IDC_ELEMLIST), c.after.size());
        undo.Undo();
        EXPECT_EQ(Strings(First()), c.before);
    }
}

TEST_F(SuperTextPageTest, AddGoesToTheEndAndModifyReplacesInPlaceWithTheDialogsFlags)
{
    AddText();
    page.SetCheck(CDlgPropSuperText::IDC_ENVARTEXT, 1);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) { d.PressButton(IDOK); });
    page.OnAddElement();
    EXPECT_EQ(Strings(Picked()), QStringList{"TEXT"}) << "an unchanged dialog gives \"TEXT\"";
    EXPECT_EQ(Picked()->m_elements[0]->GetFlags(), 0);
    EXPECT_EQ(Picked()->m_bVarElements, 1);
    EXPECT_EQ(page.GetItemText(CDlgPropSuperText::IDC_ELEMLIST, 0), QStringLiteral("Text:TEXT"));

    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QStringLiteral("  x y "));
        d.PressButton(IDOK);
    });
    page.OnAddElement();
    EXPECT_EQ(Strings(Picked()), (QStringList{"TEXT", "x y"}));

    page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, 0);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgTextElement::IDC_TEXT), QStringLiteral("TEXT"));
        d.SetCheck(CDlgTextElement::IDC_NOLEADZERO, 1);
        d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QStringLiteral("first"));
        d.PressButton(IDOK);
    });
    page.OnModifyElement();
    EXPECT_EQ(Strings(Picked()), (QStringList{"first", "x y"}));
    EXPECT_EQ(Picked()->m_elements[0]->GetFlags(), TEXTELEM_FLAG_NOLEADZERO);

    const int steps = undo.GetCurrUndoTimes();
    page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, 1);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) { d.PressButton(IDCANCEL); });
    page.OnModifyElement();
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps);
    undo.Undo();
    EXPECT_EQ(Strings(First()), (QStringList{"TEXT", "x y"}));
}

TEST_F(SuperTextPageTest, HandlersActOnTheElementShownWhenAnUnknownKindHasNoRow)
{
    CEntSuperText* t = AddText({"a"});
    t->m_elements.push_back(std::make_unique<CTextElement>(42));
    t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("b")));
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    ASSERT_EQ(page.GetCount(CDlgPropSuperText::IDC_ELEMLIST), 2);
    EXPECT_EQ(page.GetItemText(CDlgPropSuperText::IDC_ELEMLIST, 1), QStringLiteral("Text:b"));
    EXPECT_EQ(page.ElementOfRow(1), 2);

    page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, 1);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgTextElement::IDC_TEXT), QStringLiteral("b"));
        d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QStringLiteral("B"));
        d.PressButton(IDOK);
    });
    page.OnModifyElement();
    EXPECT_EQ(Strings(Picked()), (QStringList{"a", "#42", "B"}));
    page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, 1);
    page.OnPrevElement();
    EXPECT_EQ(Strings(Picked()), (QStringList{"B", "#42", "a"}));
    page.SetCurSel(CDlgPropSuperText::IDC_ELEMLIST, 1);
    page.OnDelElement();
    EXPECT_EQ(Strings(Picked()), (QStringList{"B", "#42"}));
}

TEST_F(SuperTextPageTest, ArrayWritesTheTextsOwnArrayAndClearsTheGeneralFlagsAndCopyTransforms)
{
    CEntSuperText* t = AddText({"a"});
    t->m_nArrayFlag = ARRAYF_COLUMNFIRST | ARRAYF_ZIGZAG;
    t->m_arrayCopyMats.resize(4);
    ExpectModal<CDlgTextArray>([](CDlgTextArray& d) {
        EXPECT_EQ(d.m_nCountX, 1);
        d.m_nCountX = 3;
        d.m_nCountY = 2;
        d.m_dDistX = 12.5;
        d.m_dDistY = -4;
        d.m_bColumnFirst = 1;
        d.m_bZigzag = 0;
        d.EndDialog(IDOK);
    });
    page.OnArray();
    const CEntSuperText* now = Picked();
    ASSERT_NE(now, t);
    EXPECT_EQ(now->m_nArrayCntX, 3);
    EXPECT_EQ(now->m_nArrayCntY, 2);
    EXPECT_DOUBLE_EQ(now->m_dArrayDistX, 12.5);
    EXPECT_DOUBLE_EQ(now->m_dArrayDistY, -4);
    EXPECT_EQ(now->m_nArrayFlag, 0);
    EXPECT_EQ(now->m_nTextArray, TEXTARRAY_ON);
    EXPECT_TRUE(now->m_arrayCopyMats.empty());
    undo.Undo();
    EXPECT_EQ(First()->m_nArrayFlag, ARRAYF_COLUMNFIRST | ARRAYF_ZIGZAG);
    EXPECT_EQ(First()->m_arrayCopyMats.size(), 4u);
}

// ---------------------------------------------------------------- tools

TEST_F(SuperTextPageTest, CharacterValuesAreClampedAsTheyAreTaken)
{
    struct Case
    {
        const char* name;
        double widthPercent, spacePercent, angle;
        double ratio, spaceRatio, angleTaken;
    };
    const Case cases[] = {
        {"in range", 80, 40, 30, 0.8, 0.4, 30},
        {"zero widths, 90 degrees", 0, 0, 90, 0.01, 0.01, 89},
        {"too wide, -120 degrees", 20000, 50000, -120, 100, 500, -89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddText();
        CTextPageModel::CharParam p = page.Model().GiveCharParam(CTextPageModel::KIND_TTF);
        p.widthPercent = c.widthPercent;
        p.spaceWidthPercent = c.spacePercent;
        p.angleDegrees = c.angle;
        p.align = 7;
        page.ApplyCharParam(p);
        EXPECT_DOUBLE_EQ(p.angleDegrees, c.angleTaken) << "the dialog's value is corrected too";
        const CFontAttrib& f = Picked()->m_font;
        EXPECT_NEAR(f.m_dWidth / f.m_dHeight, c.ratio, 1e-9);
        EXPECT_NEAR(f.m_dSpaceWidth / f.m_dHeight, c.spaceRatio, 1e-9);
        EXPECT_NEAR(f.m_dCharAngle, c.angleTaken * CTextPageModel::DEG, 1e-12);
        EXPECT_EQ(Picked()->m_nAlign, 2);
    }
}

TEST_F(SuperTextPageTest, BarcodeLengthsFollowTheScaleOfThePlacement)
{
    CMatrix2d stretch;
    stretch.Scale(0, 0, 2, 1);
    CBarCodeFont rec;
    rec.m_dWidth = 0.3;
    rec.m_dHeight = 8;
    rec.m_dTextX = 1;
    rec.m_dExtra[0] = 0.05;
    rec.m_dParam[10] = 2.5;   // left quiet zone
    rec.m_dParam[13] = 1.0;   // bottom quiet zone
    rec.m_dExtra[1] = 20;     // fixed width
    CTextPageModel::ScaleBarcode(rec, stretch, true);
    EXPECT_DOUBLE_EQ(rec.m_dWidth, 0.6);
    EXPECT_DOUBLE_EQ(rec.m_dExtra[0], 0.05) << "the beam is the laser's";
    EXPECT_DOUBLE_EQ(rec.m_dTextX, 2);
    EXPECT_DOUBLE_EQ(rec.m_dHeight, 8);
    // The symbol's lengths the placement scales as it marks them.
    EXPECT_DOUBLE_EQ(rec.m_dParam[10], 5.0);
    EXPECT_DOUBLE_EQ(rec.m_dParam[13], 1.0);
    EXPECT_DOUBLE_EQ(rec.m_dExtra[1], 40.0);
    // A dot's diameter follows the x scale, a rectangle module's height the y scale.
    struct Shape { const char* name; int flag; double module; };
    for (const Shape& sh : {Shape{"circle", BCF_CIRCLEMODE, 0.8}, Shape{"point", BCF_POINTMODE, 0.8},
                            Shape{"rectangle", BCF_RECTMODE, 0.4}}) {
        SCOPED_TRACE(sh.name);
        CBarCodeFont r;
        r.m_nFlags = sh.flag;
        r.m_dParam[14] = 0.4;
        CTextPageModel::ScaleBarcode(r, stretch, true);
        EXPECT_DOUBLE_EQ(r.m_dParam[14], sh.module);
    }
    CMatrix2d flat;
    flat.Scale(0, 0, 0, 1);
    CTextPageModel::ScaleBarcode(rec, flat, false);
    EXPECT_DOUBLE_EQ(rec.m_dWidth, 0.6) << "a zero factor leaves the lengths";

    CEntSuperText* t = AddText({}, &stretch);
    t->m_font.m_nFontID = fm.GetFontID(QStringLiteral("Code 39"));
    CBarCodeFont stored;
    stored.m_dWidth = 0.25;
    t->m_strBarCodeFont = BarCodeToText(stored);
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_DOUBLE_EQ(d.m_barCode.m_dWidth, 0.5);
        d.m_barCode.m_dWidth = 1.0;
        d.m_strText = QStringLiteral("ABC");
        d.EndDialog(IDOK);
    });
    page.OnBarcode();
    CBarCodeFont now;
    BarCodeFromText(Picked()->m_strBarCodeFont, now);
    EXPECT_DOUBLE_EQ(now.m_dWidth, 0.5);
    EXPECT_EQ(Picked()->m_strText, QStringLiteral("ABC"));
}

// A file row names its file and an SQL row its command, whatever they would give now.
TEST_F(SuperTextPageTest, FileAndSqlRowsNameTheirSources)
{
    const QString path = workDir.filePath(QStringLiteral("lines.txt"));
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("lines.txt"), "first line\nsecond line\n"));
    auto* t = new CEntSuperText;
    t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("a")));
    auto file = std::make_unique<CTextElementFile>();
    file->m_strPath = path;
    t->m_elements.push_back(std::move(file));
    auto sql = std::make_unique<CTextElementSql>();
    sql->m_strCmd = QStringLiteral("SELECT serial FROM parts");
    t->m_elements.push_back(std::move(sql));
    t->m_bVarElements = 1;
    t->RebuildAllStrCurve();
    t->UpdateBox(UPDATEBOX_SELF);
    Place(t);
    QStringList rows;
    for (int i = 0; i < page.GetCount(CDlgPropSuperText::IDC_ELEMLIST); ++i)
        rows << page.GetItemText(CDlgPropSuperText::IDC_ELEMLIST, i);
    EXPECT_EQ(rows, QStringList({"Text:a", "File:" + path, "SQL:SELECT serial FROM parts"}));
}

// Advance switches variable text on: the text shows its elements at once, its pick box is
// theirs, and the step is named like every other change of the list.
TEST_F(SuperTextPageTest, AdvanceShowsTheElementsAtOnceInAStepNamedText)
{
    auto* t = new CEntSuperText;
    t->m_strText = QStringLiteral("AB");
    t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("WWWWWWWWWWWWWWWWWWWW")));
    t->RebuildAllStrCurve();
    t->UpdateBox(UPDATEBOX_SELF);
    Place(t);
    const double typedWidth = doc.GetPickBox().Width();

    std::unique_ptr<CEntSuperText> expected(static_cast<CEntSuperText*>(t->GetTreeCopy()));
    expected->m_bVarElements = 1;
    expected->RebuildAllStrCurve(0, 0);
    expected->UpdateBox(UPDATEBOX_SELF);
    const double elementsWidth = expected->GetBox().Width();
    ASSERT_GT(elementsWidth, 5 * typedWidth);

    ASSERT_TRUE(page.PressButton(CDlgPropSuperText::IDC_ENVARTEXT));
    ExpectModal<CDlgTextSplit>([](CDlgTextSplit& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(page.PressButton(CDlgPropSuperText::IDC_ADVANCE));
    ASSERT_NE(Picked(), t);
    EXPECT_EQ(Picked()->m_bVarElements, 1);
    EXPECT_NEAR(Picked()->GetBox().Width(), elementsWidth, 1e-9);
    EXPECT_NEAR(doc.GetPickBox().Width(), elementsWidth, 1e-9);
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("TEXT"));
    undo.Undo();
    EXPECT_NEAR(First()->GetBox().Width(), typedWidth, 1e-9);
}

// Advance leaves the page as the pick change shows it: confirmed, the page holds the new text
// and tells of no change; cancelled, the page keeps what the operator typed and was not applied.
TEST_F(SuperTextPageTest, AdvanceTellsOfNoChangeAndCancelKeepsThePage)
{
    AddText({QStringLiteral("X")});
    page.SetDlgItemText(CDlgPropSuperText::IDC_HEIGHT, QStringLiteral("7"));
    host.codes.clear();
    ExpectModal<CDlgTextSplit>([](CDlgTextSplit& d) { d.PressButton(IDCANCEL); });
    ASSERT_TRUE(page.PressButton(CDlgPropSuperText::IDC_ADVANCE));
    EXPECT_TRUE(host.codes.empty());
    EXPECT_EQ(page.GetDlgItemText(CDlgPropSuperText::IDC_HEIGHT), QStringLiteral("7"));

    CEntSuperText* before = Picked();
    ExpectModal<CDlgTextSplit>([](CDlgTextSplit& d) { d.PressButton(IDOK); });
    ASSERT_TRUE(page.PressButton(CDlgPropSuperText::IDC_ADVANCE));
    ASSERT_NE(Picked(), before);
    EXPECT_TRUE(host.codes.empty()) << "nothing is left to apply";
    EXPECT_NE(page.GetDlgItemText(CDlgPropSuperText::IDC_HEIGHT), QStringLiteral("7")) << "the page shows the text";
}

TEST_F(SuperTextPageTest, HatchIsCreatedAtTheTextsPenAndZEditedInPlaceAndDeleted)
{
    CEntSuperText* t = AddText();
    t->SetPen(3);
    t->SetZ(1.5);
    CEntity* groups = t->GetChildHead();
    ExpectModal<CDlgHatch>([](CDlgHatch& d) {
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgHatch::IDC_DELHATCH)) << "no hatch to delete";
        d.PressButton(IDOK);
    });
    page.OnTextHatch();
    ASSERT_EQ(Picked(), t);
    CEntHatchGroup* h = t->GetHatch();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetPen(), 3);
    EXPECT_DOUBLE_EQ(h->GetZ(), 1.5);
    EXPECT_EQ(h->GetChildHead(), groups) << "the text's former children under the hatch";
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Hatch"));

    ExpectModal<CDlgHatch>([](CDlgHatch& d) {
        EXPECT_TRUE(d.m_bShowDelete);
        EXPECT_FALSE(d.m_bUseCfgDefaults);
        d.m_nMarkContour = 0;
        d.EndDialog(IDOK);
    });
    page.OnTextHatch();
    EXPECT_EQ(t->GetHatch(), h) << "edited in place";
    EXPECT_EQ(h->m_nMarkContour, 0);
    undo.Undo();
    EXPECT_EQ(t->GetHatch()->m_nMarkContour, 1);

    ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(CDlgHatch::DELETE_HATCH); });
    page.OnTextHatch();
    EXPECT_EQ(Picked()->GetHatch(), nullptr);
    EXPECT_NE(Picked()->GetChildHead(), nullptr);
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Delete Hatch"));
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(First()->GetHatch(), nullptr);
    EXPECT_EQ(First()->GetChildHead(), groups);
}

// ---------------------------------------------------------------- text edit and keys

TEST_F(SuperTextPageTest, DoubleClickEditsTheTextAndOkAppliesEvenUnchanged)
{
    AddText();
    CTextEdit* edit = page.GetTextEdit();
    ExpectModal<CDlgEditText>([](CDlgEditText& d) { d.PressButton(IDCANCEL); });
    edit->OnLButtonDblClk();
    EXPECT_EQ(undo.GetCurrUndoTimes(), 1);

    ExpectModal<CDlgEditText>([](CDlgEditText& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgEditText::IDC_TEXT), QStringLiteral("AB"));
        d.PressButton(IDOK);
    });
    edit->OnLButtonDblClk();
    EXPECT_EQ(undo.GetCurrUndoTimes(), 2) << "the page applied";
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Modify"));

    CTextEdit loose;
    int applied = 0;
    QObject::connect(&loose, &CTextEdit::textEditApply, [&applied] { ++applied; });
    loose.setPlainText(QStringLiteral("old"));
    ExpectModal<CDlgEditText>([](CDlgEditText& d) {
        d.SetDlgItemText(CDlgEditText::IDC_TEXT, QStringLiteral("new\nline"));
        d.PressButton(IDOK);
    });
    loose.OnLButtonDblClk();
    EXPECT_EQ(loose.toPlainText(), QStringLiteral("new\nline"));
    EXPECT_EQ(applied, 0) << "no page claimed the edit";
}

TEST_F(SuperTextPageTest, EnterAppliesOutsideTheTextEditAndMakesALineInside)
{
    CEntSuperText* t = AddText();
    Key(page.GetTextEdit(), Qt::Key_Return);
    EXPECT_EQ(Picked(), t);
    Key(Item(CDlgPropSuperText::IDC_HEIGHT), Qt::Key_Return);
    EXPECT_NE(Picked(), t);
}

TEST_F(SuperTextPageTest, AltAAppliesThroughThePanelOnlyWithANotifyWindow)
{
    AddText();
    host.codes.clear();
    Key(Item(CDlgPropSuperText::IDC_HEIGHT), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_APPLY});
    page.SetNotifyWnd(nullptr);
    host.codes.clear();
    Key(Item(CDlgPropSuperText::IDC_HEIGHT), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(host.codes.empty());
}

TEST_F(PolishSuperTextPageTest, AltAGoesToTheControlOnAPolishSystem)
{
    AddText();
    host.codes.clear();
    Key(Item(CDlgPropSuperText::IDC_HEIGHT), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(host.codes.empty());
}

TEST_F(SuperTextPageTest, F5AppliesAndMovesThePicksChosenPointToTheOrigin)
{
    cfg.m_nOriginPtNum = 1;
    AddText();
    page.SetDlgItemText(CDlgPropSuperText::IDC_TEXT, QStringLiteral("ABC"));
    Key(Item(CDlgPropSuperText::IDC_HEIGHT), Qt::Key_F5);
    EXPECT_EQ(Picked()->m_strText, QStringLiteral("ABC"));
    EXPECT_NEAR(doc.GetPickBox().x1, 0, 1e-6);
    EXPECT_NEAR(doc.GetPickBox().y1, 0, 1e-6);
}

TEST_F(SuperTextPageTest, VariableTextSwitchShowsTheListAndLocksTheEdit)
{
    AddText({"a"});
    EXPECT_FALSE(page.IsDlgItemEnabled(CDlgPropSuperText::IDC_TEXT));
    EXPECT_TRUE(page.IsDlgItemVisible(CDlgPropSuperText::IDC_ELEMLIST));
    page.PressButton(CDlgPropSuperText::IDC_ENVARTEXT);
    EXPECT_TRUE(page.IsDlgItemEnabled(CDlgPropSuperText::IDC_TEXT));
    EXPECT_FALSE(page.IsDlgItemVisible(CDlgPropSuperText::IDC_ADD));
    page.OnModify();
    EXPECT_EQ(Picked()->m_bVarElements, 0);
    EXPECT_EQ(Picked()->m_elements.size(), 1u) << "the elements stay for the next switch on";
}

TEST_F(SuperTextPageTest, WithoutTheRightToEditEntitiesTheTextEditIsDisabled)
{
    QUserMgr users;
    auto* viewer = new QUser;
    viewer->SetName(QStringLiteral("viewer"));
    ASSERT_EQ(users.AddUser(viewer), 1);
    users.SetCurUser(viewer);
    gf_SetUserMgr(&users);
    AddText();
    EXPECT_FALSE(page.IsDlgItemEnabled(CDlgPropSuperText::IDC_TEXT));
    viewer->SetWord(QUser::WORD_EDITENTITY, 1);
    page.OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_TRUE(page.IsDlgItemEnabled(CDlgPropSuperText::IDC_TEXT));
    gf_SetUserMgr(nullptr);
}
