#include "properties/DlgTwoValue.h"

#include <QGridLayout>

CDlgTwoValue::CDlgTwoValue(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LABEL1, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_VALUE1), 0, 1);
    grid->addWidget(AddStatic(IDC_UNIT1, QString()), 0, 2);
    grid->addWidget(AddStatic(IDC_LABEL2, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_VALUE2), 1, 1);
    grid->addWidget(AddStatic(IDC_UNIT2, QString()), 1, 2);
    grid->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")), 2, 0, 1, 3);
}

bool CDlgTwoValue::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_LABEL1, m_strLabel1);
    SetDlgItemText(IDC_LABEL2, m_strLabel2);
    SetDlgItemText(IDC_UNIT1, m_strUnit1);
    SetDlgItemText(IDC_UNIT2, m_strUnit2);
    SetDlgItemText(IDC_VALUE1, m_strValue1);
    SetDlgItemText(IDC_VALUE2, m_strValue2);
    return true;
}

void CDlgTwoValue::OnOK()
{
    m_strValue1 = GetDlgItemText(IDC_VALUE1);
    m_strValue2 = GetDlgItemText(IDC_VALUE2);
    CDialog::OnOK();
}
