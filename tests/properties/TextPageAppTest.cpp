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
#include "platform/ui/UpDownEdit.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The whole program with one outline font in its font folder and a text picked on the panel.
class TextPageAppTest : public AppTest
{
protected:
    void Start()
    {
        QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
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

    ASSERT_NO_FATAL_FAILURE(Place(new CEntText(ENT_TEXT)));

    auto* page = dynamic_cast<CDlgPropText*>(panel->GetCurPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->PressButton(CDlgPropText::IDC_ENVARTEXT));
    ASSERT_TRUE(page->SelectItem(CDlgPropText::IDC_VARKIND, VARTEXT_SERIAL));
    page->GetVarPage(VARTEXT_SERIAL)->SetDlgItemText(CDlgTextSerialPage::IDC_START, QStringLiteral("0041"));
    panel->PressButton(CDlgEntProp::IDC_APPLY);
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
