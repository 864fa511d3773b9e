#include "platform/fennix/text/DlgInputText.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgInputText::CDlgInputText(const QString& caption, const QString& label, const QString& note,
                           QWidget* parent)
    : CDialog(IDD, parent), m_strCaption(caption), m_strLabel(label), m_strNote(note)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddStatic(IDC_LABEL, QString()));
    QLineEdit* edit = AddEdit(IDC_VALUE);
    edit->setMinimumWidth(240);
    box->addWidget(edit);
    QLabel* noteLabel = AddStatic(IDC_NOTE, QString());
    noteLabel->setWordWrap(true);
    box->addWidget(noteLabel);
    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel"));
    box->addLayout(buttons);
}

bool CDlgInputText::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    SetDlgItemText(IDC_LABEL, m_strLabel);
    ShowDlgItem(IDC_LABEL, !m_strLabel.isEmpty());
    SetDlgItemText(IDC_NOTE, m_strNote);
    ShowDlgItem(IDC_NOTE, !m_strNote.isEmpty());
    if (QLineEdit* edit = GetDlgItem<QLineEdit>(IDC_VALUE)) {
        edit->setFocus();
        edit->selectAll();
    }
    return true;
}

void CDlgInputText::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_VALUE, m_strValue);
    if (!m_bNumber)
        return;
    if (pDX->m_bSaveAndValidate) {
        m_dNumber = GetDlgItemNumber(IDC_VALUE);
        GetDlgItemDouble(IDC_VALUE, &m_bWholeNumber);
    } else {
        SetDlgItemExact(IDC_VALUE, m_strValue, m_dNumber);
    }
}

int gf_DlgInputOne(QString& value, const QString& caption, const QString& label,
                   const QString& note)
{
    CDlgInputText dlg(caption, label, note, gf_GetActiveWnd());
    dlg.m_strValue = value;
    const int result = dlg.DoModal();
    if (result == IDOK)
        value = dlg.m_strValue;
    return result;
}

int gf_DlgInputNumber(double& value, QString& text, const QString& caption, const QString& label,
                      const QString& note, bool* wholeNumber)
{
    CDlgInputText dlg(caption, label, note, gf_GetActiveWnd());
    dlg.m_strValue = text;
    dlg.m_bNumber = true;
    dlg.m_dNumber = value;
    const int result = dlg.DoModal();
    if (result == IDOK) {
        text = dlg.m_strValue;
        value = dlg.m_dNumber;
        if (wholeNumber)
            *wholeNumber = dlg.m_bWholeNumber;
    }
    return result;
}
