#include "core/DlgIncFill.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

CDlgIncFill::CDlgIncFill(QWidget* parent) : CDialog(IDD, parent)
{
    auto* g = new QGridLayout;
    g->addWidget(AddCheck(IDC_ENABLE, QString()), 0, 0, 1, 3);
    g->addWidget(new QLabel(gf_Str("INCFILL_LINEINC", QStringLiteral("填充线的增量距离")), this), 1, 0, 1, 3);
    g->addWidget(AddEdit(IDC_LINEINC), 2, 0, 1, 2);
    g->addWidget(AddStatic(IDC_UNIT1, QString()), 2, 2);
    g->addWidget(new QLabel(gf_Str("INCFILL_LOOPINC", QStringLiteral("边界环的增量距离")), this), 3, 0, 1, 3);
    g->addWidget(AddEdit(IDC_LOOPINC), 4, 0, 1, 2);
    g->addWidget(AddStatic(IDC_UNIT2, QString()), 4, 2);
    auto* box = new QVBoxLayout(this);
    box->addLayout(g);
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

bool CDlgIncFill::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("INCFILL", QStringLiteral("增量填充")));
    SetDlgItemText(IDC_ENABLE, gf_Str("INCFILL_ENABLE", QStringLiteral("使能增量填充")));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    SetDlgItemText(IDC_UNIT1, gf_GetUnitStr());
    SetDlgItemText(IDC_UNIT2, gf_GetUnitStr());
    SetCheck(IDC_ENABLE, m_bIncFill ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemDouble(IDC_LINEINC, m_dIncLineDist, 4);
    SetDlgItemDouble(IDC_LOOPINC, m_dIncLoopDist, 4);
    return true;
}

void CDlgIncFill::OnOK()
{
    m_bIncFill = GetCheck(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
    m_dIncLineDist = GetDlgItemNumber(IDC_LINEINC);
    m_dIncLoopDist = GetDlgItemNumber(IDC_LOOPINC);
    if (!(m_dIncLoopDist >= 0.0))
        m_dIncLoopDist = 0.0;
    EndDialog(IDOK);
}
