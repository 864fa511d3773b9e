#include "properties/DlgEditText.h"

#include "platform/fennix/Language.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CDlgEditText::CDlgEditText(QWidget* parent) : CDialog(IDD, parent)
{
    auto* all = new QVBoxLayout(this);
    QPlainTextEdit* edit = AddMultiEdit(IDC_TEXT);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    all->addWidget(edit, 1);
    all->addLayout(AddOkCancelRow(QString(), QString()));
    resize(580, 420);
}

bool CDlgEditText::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("TEXT", "Text"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    SetDlgItemText(IDC_TEXT, m_strText);
    return true;
}

void CDlgEditText::OnOK()
{
    m_strText = GetDlgItemText(IDC_TEXT);
    EndDialog(IDOK);
}
