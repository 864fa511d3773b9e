#include "properties/DlgInPort.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
quint16 InPortMask()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nInPortMask : 0xFFFF;
}
} // namespace

CDlgInPort::CDlgInPort(QWidget* parent) : CDialog(IDD, parent)
{
    auto* group = AddGroup(IDC_GROUP, QStringLiteral("I/O Control Conditional"));
    auto* grid = new QGridLayout(group);
    // Two rows of eight, the lowest bit of each row at the right.
    for (int i = 0; i < 16; ++i) {
        const int row = (i / 8) * 2;
        const int col = 7 - i % 8;
        QCheckBox* box = AddCheck(IDC_INPUT0 + i, QString());
        box->setTristate(true);
        grid->addWidget(box, row, col, Qt::AlignCenter);
        grid->addWidget(new QLabel(QString::number(i), group), row + 1, col, Qt::AlignCenter);
    }
    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
}

bool CDlgInPort::OnInitDialog()
{
    CDialog::OnInitDialog();
    const quint16 mask = InPortMask();
    for (int i = 0; i < 16; ++i) {
        const quint16 bit = quint16(1u << i);
        const bool usable = (mask & bit) != 0;
        EnableDlgItem(IDC_INPUT0 + i, usable);
        if (!usable)
            SetCheck(IDC_INPUT0 + i, BST_UNCHECKED);
        else if (m_nMustOn & bit)
            SetCheck(IDC_INPUT0 + i, BST_CHECKED);
        else if (m_nMustOff & bit)
            SetCheck(IDC_INPUT0 + i, BST_UNCHECKED);
        else
            SetCheck(IDC_INPUT0 + i, BST_INDETERMINATE);
    }
    SetWindowText(gf_Str("INPORT", "INPORT"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    SetDlgItemText(IDC_GROUP, gf_Str("IOCTRLCONDITION", "I/O Control Conditional"));
    return true;
}

void CDlgInPort::OnOK()
{
    const quint16 mask = InPortMask();
    // Inputs the operator cannot use here keep their condition: clearing them would change the
    // entity behind the operator's back.
    quint16 on = m_nMustOn & ~mask;
    quint16 off = m_nMustOff & ~mask;
    for (int i = 0; i < 16; ++i) {
        const quint16 bit = quint16(1u << i);
        if (!(mask & bit))
            continue;
        const int state = GetCheck(IDC_INPUT0 + i);
        if (state == BST_CHECKED)
            on |= bit;
        else if (state == BST_UNCHECKED)
            off |= bit;
    }
    m_nMustOn = on;
    m_nMustOff = off;
    CDialog::OnOK();
}
