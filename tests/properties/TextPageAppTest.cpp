// The whole program: a text placed as Draw > Text places it gets its string from the page of
// texts with elements through the panel's Apply.

#include "app/MainFrame.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgEntProp.h"
#include "properties/DlgTextVarPages.h"
#include "properties/DlgPropText.h"
#include "properties/DlgPropSuperText.h"
#include "properties/DlgTextElement.h"
#include "platform/fennix/model/UndoMgr.h"
#include "core/DlgBarCode.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// The whole program with one outline font in its font folder and a text picked on the panel.
class TextPageAppTest : public AppTest
{
protected:
    void Start()
    {
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        QApplication::processEvents();
        panel = dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
        dm = gf_GetFennix();
        ASSERT_TRUE(panel && dm && gf_GetFontMgr());
    }
    // t (new, taken over) in the DejaVu font, added and picked as one step.
    void Place(CEntSuperText* t)
    {
        t->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans"));
        ASSERT_GT(t->RebuildAllStrCurve(), 0);
        t->UpdateBox(UPDATEBOX_SELF);
        dm->BeginUndo("Text");
        dm->BeginPick();
        dm->ResetPickParam();
        t->UD_AddToChildTail(dm);
        dm->PickEntity(t, 1);
        dm->EndPick();
        dm->EndUndo();
    }
    // A plain text placed and made a serial text from start on its page, as the operator does.
    void PlaceSerialText(const QString& start)
    {
        ASSERT_NO_FATAL_FAILURE(Place(new CEntText(ENT_TEXT)));
        auto* page = dynamic_cast<CDlgPropText*>(panel->GetCurPage());
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->PressButton(CDlgPropText::IDC_ENVARTEXT));
        ASSERT_TRUE(page->SelectItem(CDlgPropText::IDC_VARKIND, VARTEXT_SERIAL));
        page->GetVarPage(VARTEXT_SERIAL)->SetDlgItemText(CDlgTextSerialPage::IDC_START, start);
        panel->PressButton(CDlgEntProp::IDC_APPLY);
    }
    // e alone picked (none when null).
    void Pick(CEntity* e)
    {
        dm->BeginPick();
        dm->ResetPickParam();
        if (e)
            dm->PickEntity(e, 1);
        dm->EndPick();
    }
    CDlgEntProp* panel = nullptr;
    CFennix* dm = nullptr;
};

} // namespace

TEST_F(TextPageAppTest, ANewTextTakesTheStringTypedOnItsPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(Place(new CEntSuperText));

    auto* page = dynamic_cast<CDlgPropSuperText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetDlgItemText(CDlgPropSuperText::IDC_TEXT), QStringLiteral("TEXT"));
    page->SetDlgItemText(CDlgPropSuperText::IDC_TEXT, QStringLiteral("Lot 42"));
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    auto* now = dynamic_cast<CEntSuperText*>(dm->GetPickHead());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->m_strText, QStringLiteral("Lot 42"));
    EXPECT_GT(now->GetBox().Width(), 1.0);
}

TEST_F(TextPageAppTest, ElementsAddedOnThePageBuildTheTextAndUndoOneByOne)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(Place(new CEntSuperText));

    auto* page = dynamic_cast<CDlgPropSuperText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    page->PressButton(CDlgPropSuperText::IDC_ENVARTEXT);
    for (const char* s : {"Lot", "42"}) {
        ExpectModal<CDlgTextElement>([s](CDlgTextElement& d) {
            d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QString::fromLatin1(s));
            d.PressButton(IDOK);
        });
        page->PressButton(CDlgPropSuperText::IDC_ADD);
    }
    auto* now = dynamic_cast<CEntSuperText*>(dm->GetPickHead());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetLayoutText(), QStringLiteral("Lot42"));
    EXPECT_EQ(page->GetCount(CDlgPropSuperText::IDC_ELEMLIST), 2);
    CUndoMgr* undo = dm->GetUndoMgr();
    ASSERT_TRUE(undo);
    undo->Undo();
    EXPECT_EQ(static_cast<CEntSuperText*>(dm->GetChildHead())->m_elements.size(), 1u);
}

TEST_F(TextPageAppTest, APlainTextBecomesASerialTextOnItsPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(PlaceSerialText(QStringLiteral("0041")));
    auto* now = dynamic_cast<CEntText*>(dm->GetPickHead());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->m_bVarText, 1);
    EXPECT_EQ(now->m_nVarKind, VARTEXT_SERIAL);
    EXPECT_EQ(now->m_strSnCur, QStringLiteral("0041"));
    EXPECT_EQ(now->m_strText, QStringLiteral("0041"));
    // The next part marks the next number.
    now->StepValue();
    ASSERT_TRUE(now->UpdateValue());
    EXPECT_EQ(now->m_strText, QStringLiteral("0042"));
}

TEST_F(TextPageAppTest, ADateTextKeepsItsOwnFormatOverAnOffsetStepAndApply)
{
    CDateCode lot(0);
    lot.SetDateName(QStringLiteral("Lot"));
    lot.SetDateFormat(QStringLiteral("YW"));
    ASSERT_TRUE(QDir().mkpath(workDir.filePath(QStringLiteral("Date"))));
    ASSERT_EQ(lot.WriteFile(workDir.filePath(QStringLiteral("Date/lot.date"))), 1);
    ASSERT_NO_FATAL_FAILURE(Start());

    auto* text = new CEntText(ENT_TEXT);
    text->m_bVarText = 1;
    text->m_nVarKind = VARTEXT_DATE;
    text->m_dateCode = lot;
    text->m_dateCode.SetDateFormat(QStringLiteral("D.M.Y"));
    ASSERT_NO_FATAL_FAILURE(Place(text));
    auto* page = dynamic_cast<CDlgPropText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    CDlgTextVarPage* date = page->GetVarPage(VARTEXT_DATE);
    EXPECT_EQ(date->GetCurSel(CDlgTextDatePage::IDC_LIST), 1);

    date->GetDlgItem<CUpDownEdit>(CDlgTextDatePage::IDC_OFFSET)->StepBy(1);
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    auto* now = dynamic_cast<CEntText*>(dm->GetPickHead());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->m_dateCode.m_strFormat, QStringLiteral("D.M.Y"));
    EXPECT_EQ(now->m_nDateOffset, 1);
}

namespace {

// Every string the page's edits and lists hold.
QString Shown(const QWidget* page)
{
    QStringList all;
    for (const QLineEdit* e : page->findChildren<QLineEdit*>())
        all << e->text();
    for (const QPlainTextEdit* e : page->findChildren<QPlainTextEdit*>())
        all << e->toPlainText();
    for (const QListWidget* l : page->findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            all << l->item(i)->text();
    return all.join(u'|');
}

} // namespace

// The greyed page of a text no longer picked, or of a document closed, shows nothing of it; it
// stays in its place, greyed, and shows the text again when it is picked again.
TEST_F(TextPageAppTest, ThePageShowsNothingOfATextNoLongerPicked)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString empty = workDir.filePath(QStringLiteral("empty.tlx"));
    ASSERT_EQ(SaveTlxFile(empty, {}, {}, {}, 0), TLXF_OK);

    ASSERT_NO_FATAL_FAILURE(PlaceSerialText(QStringLiteral("0041")));
    auto* page = dynamic_cast<CDlgPropText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    CEntity* serial = dm->GetPickHead();
    ASSERT_TRUE(Shown(page).contains(QStringLiteral("0041")));

    auto* super = new CEntSuperText;
    super->m_bVarElements = 1;
    super->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("Lot-7")));
    ASSERT_NO_FATAL_FAILURE(Place(super));
    auto* superPage = dynamic_cast<CDlgPropSuperText*>(panel->GetCurPage());
    ASSERT_TRUE(superPage);
    ASSERT_TRUE(Shown(superPage).contains(QStringLiteral("Lot-7")));
    Pick(nullptr);
    EXPECT_EQ(panel->GetCurPage(), superPage) << "the page stays, greyed";
    EXPECT_TRUE(superPage->isVisibleTo(panel));
    EXPECT_FALSE(Shown(superPage).contains(QStringLiteral("Lot-7"))) << Shown(superPage).toStdString();
    EXPECT_EQ(superPage->GetCurSel(CDlgPropSuperText::IDC_FONT), -1) << "no face of a text not picked";
    Pick(super);
    EXPECT_TRUE(Shown(superPage).contains(QStringLiteral("Lot-7")));
    EXPECT_GE(superPage->GetCurSel(CDlgPropSuperText::IDC_FONT), 0);

    Pick(serial);
    ASSERT_EQ(panel->GetCurPage(), page);
    ASSERT_TRUE(Shown(page).contains(QStringLiteral("0041")));
    Pick(nullptr);
    EXPECT_EQ(panel->GetCurPage(), page);
    EXPECT_FALSE(Shown(page).contains(QStringLiteral("0041"))) << Shown(page).toStdString();
    EXPECT_EQ(page->GetCurSel(CDlgPropText::IDC_FONT), -1) << "no face of a text not picked";
    EXPECT_FALSE(panel->IsDlgItemEnabled(CDlgEntProp::IDC_APPLY)) << "nothing to apply";

    // Another document opened over this one.
    Pick(serial);
    QString author, date, comment;
    ASSERT_EQ(OpenTlxFile(empty, author, date, comment), TLXF_OK);
    EXPECT_EQ(dm->GetChildCnt(), 0);
    EXPECT_FALSE(Shown(page).contains(QStringLiteral("0041"))) << Shown(page).toStdString();
}

// A barcode made as the bar code button makes it (Code 39), turned into Code 128B on its page:
// the page, its record, its "Valid" mark, the barcode dialog and the bars all take Code 128B,
// also after a variable value or an element is added and the text is picked again.
TEST_F(TextPageAppTest, ABarcodesPageShowsThePickedBarcodesType)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CFontMgr* fm = gf_GetFontMgr();
    // Placed, then made a Code 39 barcode and picked anew.
    auto code39 = [&](CEntSuperText* t) {
        ASSERT_NO_FATAL_FAILURE(Place(t));
        t->m_font.m_nFontID = fm->GetFontID(QStringLiteral("Code 39"));
        CBarCodeFont rec = CBarCodeFont::InCfgUnit();
        rec.SetFontName(QStringLiteral("Code 39"));
        t->m_strBarCodeFont = BarCodeToText(rec);
        t->m_strText = QStringLiteral("AB12");
        ASSERT_GT(t->RebuildAllStrCurve(), 0);
        t->UpdateBox(UPDATEBOX_SELF);
        t->m_strText = QStringLiteral("ab12");   // typed: Code 128B takes it, Code 39 not
        Pick(nullptr);
        Pick(t);
    };
    auto expect128B = [&](CPropPage* page, int idFont, int idValid, const CTextPageModel& model) {
        auto* e = dynamic_cast<CEntSuperText*>(dm->GetPickHead());
        ASSERT_TRUE(e);
        EXPECT_EQ(fm->GetFontName(e->m_font.m_nFontID), QStringLiteral("Code 128B"));
        CBarCodeFont rec;
        BarCodeFromText(e->m_strBarCodeFont, rec);
        EXPECT_EQ(rec.GetFontName(), QStringLiteral("Code 128B"));
        EXPECT_EQ(page->GetDlgItem<QComboBox>(idFont)->currentText(), QStringLiteral("Code 128B"));
        EXPECT_EQ(model.m_barCode.GetFontName(), QStringLiteral("Code 128B"));
        EXPECT_EQ(page->GetCheck(idValid), 1);
    };

    // A plain text, a serial number added.
    ASSERT_NO_FATAL_FAILURE(code39(new CEntText(ENT_TEXT)));
    auto* page = dynamic_cast<CDlgPropText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetCheck(CDlgPropText::IDC_VALID), 0);
    page->SelectItem(CDlgPropText::IDC_FONT, page->GetDlgItem<QComboBox>(CDlgPropText::IDC_FONT)->findText("Code 128B"));
    EXPECT_EQ(page->GetCheck(CDlgPropText::IDC_VALID), 1);
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    expect128B(page, CDlgPropText::IDC_FONT, CDlgPropText::IDC_VALID, page->Model());
    ASSERT_TRUE(page->PressButton(CDlgPropText::IDC_ENVARTEXT));
    ASSERT_TRUE(page->SelectItem(CDlgPropText::IDC_VARKIND, VARTEXT_SERIAL));
    page->GetVarPage(VARTEXT_SERIAL)->SetDlgItemText(CDlgTextSerialPage::IDC_START, QStringLiteral("0041"));
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    CEntity* now = dm->GetPickHead();
    Pick(nullptr);
    Pick(now);
    expect128B(page, CDlgPropText::IDC_FONT, CDlgPropText::IDC_VALID, page->Model());
    ExpectModal<CDlgBarCode>([](CDlgBarCode& d) {
        EXPECT_EQ(d.m_barCode.GetFontName(), QStringLiteral("Code 128B"));
        d.PressButton(IDCANCEL);
    });
    page->PressButton(CDlgPropText::IDC_BARCODE);

    // A text with elements, an element added.
    ASSERT_NO_FATAL_FAILURE(code39(new CEntSuperText));
    auto* superPage = dynamic_cast<CDlgPropSuperText*>(panel->GetCurPage());
    ASSERT_TRUE(superPage);
    superPage->SelectItem(CDlgPropSuperText::IDC_FONT,
                          superPage->GetDlgItem<QComboBox>(CDlgPropSuperText::IDC_FONT)->findText("Code 128B"));
    panel->PressButton(CDlgEntProp::IDC_APPLY);
    superPage->PressButton(CDlgPropSuperText::IDC_ENVARTEXT);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QStringLiteral("ab12"));
        d.PressButton(IDOK);
    });
    superPage->PressButton(CDlgPropSuperText::IDC_ADD);
    now = dm->GetPickHead();
    Pick(nullptr);
    Pick(now);
    expect128B(superPage, CDlgPropSuperText::IDC_FONT, CDlgPropSuperText::IDC_VALID, superPage->Model());
}
