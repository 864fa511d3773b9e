#include "core/DlgTextArray.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UpDownEdit.h"
#include "properties/DlgInPort.h"
#include "properties/DlgPosDatum.h"
#include "properties/DlgTwoValue.h"
#include "tests/support/CfgTest.h"

namespace {

using PanelDialogsTest = CfgTest;

std::vector<int> Ticked(CDialog& d)
{
    std::vector<int> ids;
    for (int id : {1128, 1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137})
        if (d.GetCheck(id) == BST_CHECKED)
            ids.push_back(id);
    return ids;
}

TEST_F(PanelDialogsTest, DatumDialogTicksExactlyTheChosenBox)
{
    CDlgPosDatum dlg;
    dlg.m_nDatum = 8;
    ExpectModal<CDlgPosDatum>([](CDlgPosDatum& d) {
        EXPECT_EQ(Ticked(d), std::vector<int>{1128});
        d.PressButton(1128);                       // the ticked one stays ticked
        EXPECT_EQ(Ticked(d), std::vector<int>{1128});
        d.PressButton(1134);
        EXPECT_EQ(Ticked(d), std::vector<int>{1134});
        d.PressButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nDatum, 4);
    EXPECT_EQ(dlg.GetWindowText(), "Select position coordinate datum");
}

TEST_F(PanelDialogsTest, TwoValueDialogReturnsTheTextsExactlyAsTyped)
{
    CDlgTwoValue dlg;
    dlg.m_strCaption = "Spacing";
    dlg.m_strLabel1 = "Width";
    dlg.m_strLabel2 = "Height";
    dlg.m_strUnit1 = "mm";
    dlg.m_strUnit2 = "inch";
    dlg.m_strValue1 = "1.5";
    dlg.m_strValue2 = "2";
    ExpectModal<CDlgTwoValue>([](CDlgTwoValue& d) {
        EXPECT_EQ(d.GetWindowText(), "Spacing");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_LABEL1), "Width");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_LABEL2), "Height");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_UNIT1), "mm");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_UNIT2), "inch");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_VALUE1), "1.5");
        EXPECT_EQ(d.GetDlgItemText(CDlgTwoValue::IDC_VALUE2), "2");
        d.SetDlgItemText(CDlgTwoValue::IDC_VALUE1, " 7,5 abc");
        d.SetDlgItemText(CDlgTwoValue::IDC_VALUE2, "");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strValue1, " 7,5 abc");
    EXPECT_EQ(dlg.m_strValue2, "");

    // Cancel hands back what the caller gave.
    ExpectModal<CDlgTwoValue>([](CDlgTwoValue& d) {
        d.SetDlgItemText(CDlgTwoValue::IDC_VALUE1, "9");
        d.PressButton(IDCANCEL);
    });
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strValue1, " 7,5 abc");
    EXPECT_EQ(dlg.m_strValue2, "");
}

TEST_F(PanelDialogsTest, InputDialogShowsAndReturnsTheConditionWithinTheMask)
{
    CDlgInPort dlg;
    dlg.m_nMustOn = 0x0001;
    dlg.m_nMustOff = 0x0002;
    ExpectModal<CDlgInPort>([](CDlgInPort& d) {
        EXPECT_EQ(d.GetCheck(1011), BST_CHECKED);
        EXPECT_EQ(d.GetCheck(1012), BST_UNCHECKED);
        for (int id = 1013; id <= 1026; ++id)
            EXPECT_EQ(d.GetCheck(id), BST_INDETERMINATE) << id;
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nMustOn, 0x0001);
    EXPECT_EQ(dlg.m_nMustOff, 0x0002);
}

TEST_F(PanelDialogsTest, InputsOutsideTheMaskAreDisabledAndKeepTheirBits)
{
    cfg.m_nInPortMask = 0x000F;
    CDlgInPort dlg;
    dlg.m_nMustOn = 0x0021;    // input 5 lies outside the mask
    dlg.m_nMustOff = 0x0040;
    ExpectModal<CDlgInPort>([](CDlgInPort& d) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(d.IsDlgItemEnabled(1011 + i), i < 4) << i;
        d.SetCheck(1011, BST_INDETERMINATE);
        d.SetCheck(1012, BST_CHECKED);
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nMustOn, 0x0022);
    EXPECT_EQ(dlg.m_nMustOff, 0x0040);

    ExpectModal<CDlgInPort>([](CDlgInPort& d) {
        d.SetCheck(1011, BST_CHECKED);
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nMustOn, 0x0022);
}

TEST_F(PanelDialogsTest, TextArrayStepsFlagsAndRange)
{
    CDlgTextArray dlg;
    dlg.m_bColumnFirst = 0;
    dlg.m_bZigzag = 0;
    dlg.m_nCountX = 1000;
    dlg.m_nCountY = 1;
    dlg.m_dDistX = 5;
    AnswerBoxes({IDOK});
    ExpectModal<CDlgTextArray>([](CDlgTextArray& d) {
        EXPECT_EQ(d.GetButtonIcon(CDlgTextArray::IDC_COLUMNFIRST), 179);
        EXPECT_EQ(d.GetButtonIcon(CDlgTextArray::IDC_ZIGZAG), 189);
        d.PressButton(CDlgTextArray::IDC_COLUMNFIRST);
        EXPECT_EQ(d.GetButtonIcon(CDlgTextArray::IDC_COLUMNFIRST), 187);
        d.PressButton(CDlgTextArray::IDC_ZIGZAG);
        d.GetDlgItem<CUpDownEdit>(CDlgTextArray::IDC_COUNTY)->StepBy(-1);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextArray::IDC_COUNTY), "1");
        d.GetDlgItem<CUpDownEdit>(CDlgTextArray::IDC_DISTX)->StepBy(1);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextArray::IDC_DISTX), "15");
        d.GetDlgItem<CUpDownEdit>(CDlgTextArray::IDC_DISTX)->StepBy(-1);
        d.GetDlgItem<CUpDownEdit>(CDlgTextArray::IDC_DISTX)->StepBy(-1);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextArray::IDC_DISTX), "-5");
        d.GetDlgItem<CUpDownEdit>(CDlgTextArray::IDC_COUNTX)->StepBy(1);
        EXPECT_EQ(d.GetDlgItemText(CDlgTextArray::IDC_COUNTX), "1001");
        d.PressButton(IDOK);                        // refused: the count is out of range
        d.SetDlgItemText(CDlgTextArray::IDC_COUNTX, "12");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(dlg.m_nCountX, 12);
    EXPECT_EQ(dlg.m_dDistX, -5.0);
    EXPECT_EQ(dlg.m_bColumnFirst, 1);
    EXPECT_EQ(dlg.m_bZigzag, 1);
}

} // namespace
