// The text element dialog with stand-in editors: kinds and their editors, the fixed text, the
// flags and an editor that refuses its values.

#include "properties/DlgTextElement.h"

#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QLineEdit>
#include <QWidget>

namespace {

// Editors for the date and serial-port kinds only; the date editor's field is its offset and it
// refuses a negative one (after its own message), as a real editor refuses a bad value.
class StubEditor : public CElemEditor
{
public:
    explicit StubEditor(int kind) : m_pElement(DynamicCreateTextElement(kind)) {}
    CTextElement& GetElement() override { return *m_pElement; }
    QWidget* Create(QWidget* frame) override
    {
        m_pEdit = new QLineEdit(frame);
        if (auto* d = dynamic_cast<CTextElementDate*>(m_pElement.get()))
            m_pEdit->setText(QString::number(d->m_nOffset));
        return m_pEdit;
    }
    bool SaveToElement() override
    {
        auto* d = dynamic_cast<CTextElementDate*>(m_pElement.get());
        if (!d)
            return true;
        const int offset = m_pEdit->text().toInt();
        if (offset < 0)
            return false;
        d->m_nOffset = offset;
        return true;
    }
    QLineEdit* m_pEdit = nullptr;
    std::unique_ptr<CTextElement> m_pElement;
};

std::unique_ptr<CElemEditor> StubEditors(int kind)
{
    if (kind == TEXTELEM_DATE || kind == TEXTELEM_COMPORT)
        return std::make_unique<StubEditor>(kind);
    return nullptr;
}

// The line edit of the date editor (the serial-port editor's comes after it).
QLineEdit* DateEdit(CDlgTextElement& d)
{
    for (auto* e : d.findChildren<QLineEdit*>())
        if (e != d.GetDlgItem<QLineEdit>(CDlgTextElement::IDC_TEXT))
            return e;
    return nullptr;
}

} // namespace

using TextElementDlgTest = TolvexTest;

TEST_F(TextElementDlgTest, KindsWithoutAnEditorAreDisabledAndEveryTypeMakesItsKind)
{
    CDlgTextElement dlg(nullptr, &StubEditors);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        for (int t = 0; t < CDlgTextElement::TYPE_COUNT; ++t)
            EXPECT_EQ(d.IsDlgItemEnabled(CDlgTextElement::TYPE_RADIOS[t]), t == 0 || t == 2 || t == 5) << t;
        d.PressButton(CDlgTextElement::TYPE_RADIOS[5]);
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgTextElement::IDC_USERNAME));
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgTextElement::IDC_CHANGELINE));
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgTextElement::IDC_NOLEADZERO));
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgTextElement::IDC_TEXT));
        d.SetCheck(CDlgTextElement::IDC_NOLEADZERO, 1);
        d.SetCheck(CDlgTextElement::IDC_CHANGELINE, 1);   // hidden, taken all the same
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nType, 5);
    const std::unique_ptr<CTextElement> e = dlg.MakeElement();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetType(), TEXTELEM_COMPORT);
    EXPECT_EQ(e->GetFlags(), TEXTELEM_FLAG_NOLEADZERO | TEXTELEM_FLAG_CHANGELINE);
}

TEST_F(TextElementDlgTest, AnEditorThatRefusesKeepsTheDialogOpenUntilCorrected)
{
    CDlgTextElement dlg(nullptr, &StubEditors);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        d.PressButton(CDlgTextElement::TYPE_RADIOS[2]);
        QLineEdit* offset = DateEdit(d);
        ASSERT_TRUE(offset);
        EXPECT_TRUE(offset->isVisibleTo(&d));
        offset->setText(QStringLiteral("-1"));
        d.PressButton(IDOK);       // refused: still open, so Cancel still ends it
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        d.PressButton(CDlgTextElement::TYPE_RADIOS[2]);
        DateEdit(d)->setText(QStringLiteral("3"));
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::unique_ptr<CTextElement> e = dlg.MakeElement();
    ASSERT_TRUE(e && e->GetType() == TEXTELEM_DATE);
    EXPECT_EQ(static_cast<CTextElementDate*>(e.get())->m_nOffset, 3);
}

TEST_F(TextElementDlgTest, OpenedOnADateElementItShowsThatElement)
{
    CTextElementDate date;
    date.m_nOffset = 12;
    date.SetFlags(TEXTELEM_FLAG_NOLEADZERO);
    CDlgTextElement dlg(nullptr, &StubEditors);
    dlg.SetFromElement(date);
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        EXPECT_EQ(d.GetRadioIndex(CDlgTextElement::IDC_FIXEDTEXT), 2);
        EXPECT_EQ(DateEdit(d)->text(), QStringLiteral("12"));
        EXPECT_TRUE(DateEdit(d)->isVisibleTo(&d));
        EXPECT_EQ(d.GetCheck(CDlgTextElement::IDC_NOLEADZERO), 1);
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(TextElementDlgTest, FixedTextIsTrimmedAndUserNameAndChangeLineExcludeEachOther)
{
    QUserMgr users;
    gf_SetUserMgr(&users);
    users.SetDefault(QString());
    ASSERT_FALSE(gf_GetCurUserName().isEmpty());
    CDlgTextElement dlg;
    ExpectModal<CDlgTextElement>([](CDlgTextElement& d) {
        d.PressButton(CDlgTextElement::IDC_USERNAME);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextElement::IDC_TEXT), gf_GetCurUserName());
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgTextElement::IDC_TEXT));
        d.PressButton(CDlgTextElement::IDC_CHANGELINE);
        EXPECT_EQ(d.GetCheck(CDlgTextElement::IDC_USERNAME), 0);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextElement::IDC_TEXT), QString());
        d.PressButton(CDlgTextElement::IDC_CHANGELINE);
        EXPECT_TRUE(d.IsDlgItemEnabled(CDlgTextElement::IDC_TEXT));
        d.SetDlgItemText(CDlgTextElement::IDC_TEXT, QStringLiteral(" \tin side  "));
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strText, QStringLiteral("in side"));
    EXPECT_EQ(dlg.m_nFlags, 0);
    EXPECT_EQ(dlg.MakeElement()->GetStr(), QStringLiteral("in side"));
    gf_SetUserMgr(nullptr);
}
