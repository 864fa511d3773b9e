#include "settings/SysAutoSavePage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>

CSysAutoSavePage::CSysAutoSavePage() : CSysPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddCheck(IDC_EVERY, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_INTERVAL), 0, 1);
    grid->addWidget(AddStatic(IDC_MINUTES, QString()), 0, 2);
    QLabel* explain = AddStatic(IDC_EXPLAIN, QString());
    explain->setWordWrap(true);
    grid->addWidget(explain, 1, 0, 1, 3);
    grid->setRowStretch(2, 1);
}

bool CSysAutoSavePage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_EVERY, gf_Str(QStringLiteral("EVERY"), QStringLiteral("Every")));
    SetDlgItemText(IDC_MINUTES, gf_Str(QStringLiteral("BAKTIME"), QStringLiteral("minutes,Auto save")));
    SetDlgItemText(IDC_EXPLAIN, gf_Str(QStringLiteral("BAKEXPLAIN"),
        QStringLiteral(" Save current data to file 'AutoSave.Tlx' in Tolvex's directory every time specified.")));
    if (m_pCfg) {
        SetCheck(IDC_EVERY, m_pCfg->m_bAutoSave ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(IDC_INTERVAL, QString::number(m_pCfg->m_nAutoSaveInterval));
    }
    return true;
}

void CSysAutoSavePage::Apply()
{
    if (!m_pCfg)
        return;
    m_pCfg->m_bAutoSave = GetCheck(IDC_EVERY) == BST_CHECKED;
    m_pCfg->m_nAutoSaveInterval = std::max(1, SysAtoi(GetDlgItemText(IDC_INTERVAL)));
}
