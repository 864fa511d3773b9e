#include "properties/DlgEditText.h"

#include "platform/fennix/config/Language.h"

#include <QPlainTextEdit>
#include <QPushButton>

CDlgEditText::CDlgEditText(QWidget* parent) : CDialog(IDD, parent)
{
    // Placed by RecalcLayout, not by a layout: the edit follows the dialog's size.
    QPlainTextEdit* edit = AddMultiEdit(IDC_TEXT);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    AddButton(IDOK, QString());
    AddButton(IDCANCEL, QString());
    resize(580, 420);
}

void CDlgEditText::RecalcLayout()
{
    auto* edit = GetDlgItem<QWidget>(IDC_TEXT);
    auto* ok = GetDlgItem<QPushButton>(IDOK);
    auto* cancel = GetDlgItem<QPushButton>(IDCANCEL);
    if (!edit || !ok || !cancel)
        return;
    const QSize button = ok->sizeHint().expandedTo(ok->minimumSize()).boundedTo(ok->maximumSize());
    const int W = width(), H = height(), w = button.width(), h = button.height(), m = h / 2;
    edit->setGeometry(m, m, W - 2 * m, H - m - 2 * h);
    const int top = int(H - 1.5 * h);
    ok->setGeometry(W / 2 - w - h, top, w, h);
    cancel->setGeometry(W / 2 + h, top, w, h);
}

void CDlgEditText::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    RecalcLayout();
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
