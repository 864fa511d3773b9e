#include "settings/SysWorkSpacePage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>

namespace {
struct LengthEdit
{
    int id;
    int unitId;
    double CTolvexCfg::*value;
};
constexpr LengthEdit LENGTHS[] = {
    {CSysWorkSpacePage::IDC_LEFT, CSysWorkSpacePage::IDC_UNIT1, &CTolvexCfg::m_dWorkAreaLeft},
    {CSysWorkSpacePage::IDC_BOTTOM, CSysWorkSpacePage::IDC_UNIT2, &CTolvexCfg::m_dWorkAreaBottom},
    {CSysWorkSpacePage::IDC_WIDTH, CSysWorkSpacePage::IDC_UNIT3, &CTolvexCfg::m_dWorkAreaWidth},
    {CSysWorkSpacePage::IDC_HEIGHT, CSysWorkSpacePage::IDC_UNIT4, &CTolvexCfg::m_dWorkAreaHeight},
};
struct FlagCheck
{
    int id;
    int CTolvexCfg::*flag;
};
constexpr FlagCheck FLAGS[] = {
    {CSysWorkSpacePage::IDC_SHOW, &CTolvexCfg::m_bShowWorkSpace},
    {CSysWorkSpacePage::IDC_CIRCLE, &CTolvexCfg::m_bCircleWorkSpace},
    {CSysWorkSpacePage::IDC_CROSS, &CTolvexCfg::m_bShowCenterCross},
};
} // namespace

CSysWorkSpacePage::CSysWorkSpacePage() : CSysPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddCheck(IDC_SHOW, QString()), 0, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_CIRCLE, QString()), 1, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_CROSS, QString()), 2, 0, 1, 3);
    QGroupBox* corner = AddGroup(IDC_CORNER_GROUP, QString());
    auto* c = new QGridLayout(corner);
    c->addWidget(AddStatic(0, QStringLiteral("X")), 0, 0);
    c->addWidget(AddEdit(IDC_LEFT), 0, 1);
    c->addWidget(AddStatic(IDC_UNIT1, QString()), 0, 2);
    c->addWidget(AddStatic(0, QStringLiteral("Y")), 1, 0);
    c->addWidget(AddEdit(IDC_BOTTOM), 1, 1);
    c->addWidget(AddStatic(IDC_UNIT2, QString()), 1, 2);
    grid->addWidget(corner, 3, 0, 1, 3);
    QGroupBox* size = AddGroup(IDC_SIZE_GROUP, QString());
    auto* s = new QGridLayout(size);
    s->addWidget(AddStatic(IDC_WIDTH_LABEL, QString()), 0, 0);
    s->addWidget(AddEdit(IDC_WIDTH), 0, 1);
    s->addWidget(AddStatic(IDC_UNIT3, QString()), 0, 2);
    s->addWidget(AddStatic(IDC_HEIGHT_LABEL, QString()), 1, 0);
    s->addWidget(AddEdit(IDC_HEIGHT), 1, 1);
    s->addWidget(AddStatic(IDC_UNIT4, QString()), 1, 2);
    grid->addWidget(size, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    for (const LengthEdit& e : LENGTHS)
        HandleControl(e.id, EN_CHANGE, [this, e] {
            if (m_pCfg)
                m_pCfg->*e.value = ReadNumber(e.id);
        });
}

bool CSysWorkSpacePage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_SHOW, gf_Str(QStringLiteral("WORKSPAC_SHOW"), QStringLiteral("Show workspace")));
    SetDlgItemText(IDC_CIRCLE, gf_Str(QStringLiteral("WORKSPAC_CIRCLE"), QStringLiteral("Circle workspace")));
    SetDlgItemText(IDC_CROSS, gf_Str(QStringLiteral("SHOWCROSSLINE"), QStringLiteral("Show center cross line")));
    SetDlgItemText(IDC_CORNER_GROUP, gf_Str(QStringLiteral("LB_CORNER"), QStringLiteral("Left bottom corner")));
    SetDlgItemText(IDC_SIZE_GROUP, gf_Str(QStringLiteral("SIZE"), QStringLiteral("Size")));
    SetDlgItemText(IDC_WIDTH_LABEL, gf_Str(QStringLiteral("WIDTH"), QStringLiteral("Width")));
    SetDlgItemText(IDC_HEIGHT_LABEL, gf_Str(QStringLiteral("HEIGHT"), QStringLiteral("Height")));
    if (!m_pCfg)
        return true;
    for (const FlagCheck& f : FLAGS)
        SetCheck(f.id, m_pCfg->*f.flag ? BST_CHECKED : BST_UNCHECKED);
    for (const LengthEdit& e : LENGTHS) {
        SetDlgItemText(e.unitId, SysUnitText(m_pCfg->m_nUnitType));
        ShowNumber(e.id, m_pCfg->*e.value, 2);
    }
    return true;
}

void CSysWorkSpacePage::Apply()
{
    if (!m_pCfg)
        return;
    for (const FlagCheck& f : FLAGS)
        m_pCfg->*f.flag = GetCheck(f.id) == BST_CHECKED;
    for (const LengthEdit& e : LENGTHS)
        m_pCfg->*e.value = ReadNumber(e.id);
}
