#include "settings/SysColorPage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/plarn/QStaticColorBar.h"

#include <QGridLayout>

namespace {
struct ColorRow
{
    int labelId;
    const char* key;
    const char* english;
    int barId;
    QRgb CTolvexCfg::*color;
};
constexpr ColorRow ROWS[] = {
    {CSysColorPage::IDC_BK_LABEL, "BK", "Background", CSysColorPage::IDC_BK, &CTolvexCfg::m_crBackground},
    {CSysColorPage::IDC_WS_LABEL, "WORKSPACE", "Workspace", CSysColorPage::IDC_WS, &CTolvexCfg::m_crWorkSpace},
    {CSysColorPage::IDC_GUIDE_LABEL, "GUIDELINE", "Guildline", CSysColorPage::IDC_GUIDE, &CTolvexCfg::m_crGuideLine},
    {CSysColorPage::IDC_GRID_LABEL, "GRID", "Grid", CSysColorPage::IDC_GRID, &CTolvexCfg::m_crGrid},
};
} // namespace

CSysColorPage::CSysColorPage() : CSysPage(IDD)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const ColorRow& r : ROWS) {
        grid->addWidget(AddStatic(r.labelId, QString()), row, 0);
        grid->addWidget(Bind(r.barId, new CQStaticColorBar(this)), row++, 1);
    }
    grid->setRowStretch(row, 1);
}

CQStaticColorBar* CSysColorPage::GetBar(int id) const
{
    return dynamic_cast<CQStaticColorBar*>(GetDlgItem(id));
}

bool CSysColorPage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    for (const ColorRow& r : ROWS) {
        SetDlgItemText(r.labelId, gf_Str(QLatin1String(r.key), QLatin1String(r.english)));
        if (m_pCfg)
            GetBar(r.barId)->SetColor(m_pCfg->*r.color);
    }
    return true;
}

void CSysColorPage::Apply()
{
    if (!m_pCfg)
        return;
    for (const ColorRow& r : ROWS)
        m_pCfg->*r.color = GetBar(r.barId)->GetColor();
}
