#include "properties/DlgTimeRange.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QTimeEdit>

CDlgTimeRange::CDlgTimeRange(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    for (int id : {int(IDC_START), int(IDC_END)}) {
        auto* t = new QTimeEdit(this);
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Bind(id, t);
    }
    grid->addWidget(GetDlgItem(IDC_START), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("--->"), this), 0, 1);
    grid->addWidget(GetDlgItem(IDC_END), 0, 2);
    grid->addWidget(AddEdit(IDC_TEXT), 1, 0, 1, 3);
    grid->addLayout(AddOkCancelRow(gf_Str("IDOK", "&OK"), gf_Str("IDCANCEL", "&Cancel")), 2, 0, 1, 3);
}

bool CDlgTimeRange::OnInitDialog()
{
    SetWindowText(QStringLiteral("Time"));
    GetDlgItem<QTimeEdit>(IDC_START)->setTime(m_timeStart);
    GetDlgItem<QTimeEdit>(IDC_END)->setTime(m_timeEnd);
    SetDlgItemText(IDC_TEXT, m_strText);
    return CDialog::OnInitDialog();
}

void CDlgTimeRange::OnOK()
{
    const QTime start = GetDlgItem<QTimeEdit>(IDC_START)->time();
    const QTime end = GetDlgItem<QTimeEdit>(IDC_END)->time();
    if (end.msecsSinceStartOfDay() / 1000 < start.msecsSinceStartOfDay() / 1000) {
        MessageBox(gf_Str("ENDTIMEGREATESTARTTIME", "End time must greater than start time!"));
        return;
    }
    m_timeStart = start;
    m_timeEnd = end;
    m_strText = GetDlgItemText(IDC_TEXT);
    EndDialog(IDOK);
}
