#include "commands/DlgSpiral.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QVBoxLayout>

CDlgSpiral::CDlgSpiral(QWidget* parent) : CDialog(IDD, parent)
{
    QGroupBox* frame = AddGroup(IDC_FRAME, QString());
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(0, 0, 0, 0);
    inFrame->addWidget(&m_page);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frame);
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

bool CDlgSpiral::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("SPIRAL", "Spiral"));
    m_page.Create(GetDlgItem<QWidget>(IDC_FRAME), true);
    m_page.SetParams(m_spiralParam);
    m_page.ShowDlgItem(CSpiralParamPage::IDC_DELSPIRAL, false);
    m_page.ShowWindow(SW_SHOW);
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    return true;
}

void CDlgSpiral::OnOK()
{
    m_page.GetParams(m_spiralParam);
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_spiralParam = m_spiralParam;
    EndDialog(IDOK);
}
