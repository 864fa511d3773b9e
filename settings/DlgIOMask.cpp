#include "settings/DlgIOMask.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QVBoxLayout>

CDlgIOMask::CDlgIOMask(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("IO Mask"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 16; ++i) {
        const int col = 15 - i;
        grid->addWidget(AddCheck(IDC_BIT0 + i, QString()), 0, col, Qt::AlignHCenter);
        grid->addWidget(AddStatic(0, QString::number(i)), 1, col, Qt::AlignHCenter);
    }
    v->addLayout(grid);
    v->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

bool CDlgIOMask::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 16; ++i)
        SetCheck(IDC_BIT0 + i, (m_nMask >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
    SetWindowText(m_strTitle);
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    return true;
}

void CDlgIOMask::OnOK()
{
    quint16 mask = 0;
    for (int i = 0; i < 16; ++i)
        if (GetCheck(IDC_BIT0 + i) == BST_CHECKED)
            mask |= quint16(1u << i);
    m_nMask = mask;
    EndDialog(IDOK);
}
