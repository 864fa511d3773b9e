#include "marking/DlgIoMonitor.h"

#include "marking/LedCtrl.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QCloseEvent>
#include <QGridLayout>

CDlgIoMonitor::CDlgIoMonitor(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto* n = new QLabel(QString::number(i), this);
        n->setAlignment(Qt::AlignCenter);
        grid->addWidget(n, 0, i + 1);
        grid->addWidget(Bind(IDC_IN0 + i, new CLedCtrl(this)), 1, i + 1, Qt::AlignCenter);
        grid->addWidget(Bind(IDC_OUT0 + i, new CLedCtrl(this)), 2, i + 1, Qt::AlignCenter);
    }
    grid->addWidget(AddStatic(IDC_INLABEL, QStringLiteral("Input")), 1, 0);
    grid->addWidget(AddStatic(IDC_OUTLABEL, QStringLiteral("Output")), 2, 0);
}

CLedCtrl* CDlgIoMonitor::GetInputLed(int i) const
{
    return i >= 0 && i < 16 ? GetDlgItem<CLedCtrl>(IDC_IN0 + i) : nullptr;
}

CLedCtrl* CDlgIoMonitor::GetOutputLed(int i) const
{
    return i >= 0 && i < 16 ? GetDlgItem<CLedCtrl>(IDC_OUT0 + i) : nullptr;
}

bool CDlgIoMonitor::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(QStringLiteral("IO"));
    SetDlgItemText(IDC_INLABEL, gf_Str(QStringLiteral("IOINPUT"), QStringLiteral("Input")));
    SetDlgItemText(IDC_OUTLABEL, gf_Str(QStringLiteral("IOOUTPUT"), QStringLiteral("Output")));
    for (int i = 0; i < 16; ++i) {
        GetInputLed(i)->SetOff();
        GetOutputLed(i)->SetOff();
    }
    return true;
}

void CDlgIoMonitor::Update(unsigned short inputs, unsigned short outputs)
{
    for (int i = 0; i < 16; ++i) {
        if ((inputs >> i) & 1u)
            GetInputLed(i)->SetRed();
        else
            GetInputLed(i)->SetOff();
        if ((outputs >> i) & 1u)
            GetOutputLed(i)->SetGreen();
        else
            GetOutputLed(i)->SetOff();
    }
}

void CDlgIoMonitor::closeEvent(QCloseEvent* event)
{
    // The close box hides the monitor and stops it showing at the next start.
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_bShowIoMonitor = 0;
    hide();
    event->accept();
}
