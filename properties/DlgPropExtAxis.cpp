#include "properties/DlgPropExtAxis.h"

#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "properties/DlgExtAxisParam.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

enum OriginMode { ORIGIN_NONE = 0, ORIGIN_CORRECT = 1, ORIGIN_ONCE = 2 };

} // namespace

CDlgPropExtAxis::CDlgPropExtAxis() : CPropPage(IDD, {ENT_EXTAXIS}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    auto* axes = new QHBoxLayout;
    axes->addWidget(AddRadio(IDC_AXIS1, QString(), true));
    axes->addWidget(AddRadio(IDC_AXIS2, QString()));
    box->addLayout(axes);
    box->addWidget(AddCheck(IDC_CORRECT_ORIGIN, QString()));
    box->addWidget(AddCheck(IDC_ONCE_ORIGIN, QString()));
    box->addWidget(AddCheck(IDC_RELATIVE, QString()));
    box->addWidget(AddStatic(IDC_CAP_MOVE, QString()));
    auto* target = new QHBoxLayout;
    target->addWidget(AddEdit(IDC_TARGET));
    target->addWidget(AddStatic(IDC_TARGET_UNIT, QString()));
    box->addLayout(target);
    box->addWidget(AddButton(IDC_EXTEND, QString()));
    box->addStretch(1);

    HandleClick(IDC_CORRECT_ORIGIN, [this] { OnCorrectOrigin(); });
    HandleClick(IDC_ONCE_ORIGIN, [this] { OnValueChanged(); });
    HandleClick(IDC_RELATIVE, [this] { OnRelative(); });
    HandleClick(IDC_AXIS1, [this] { OnValueChanged(); });
    HandleClick(IDC_AXIS2, [this] { OnValueChanged(); });
    HandleControl(IDC_TARGET, EN_CHANGE, [this] { OnValueChanged(); });
    HandleClick(IDC_EXTEND, [this] { OnExtended(); });
}

bool CDlgPropExtAxis::OnInitDialog()
{
    CPropPage::OnInitDialog();
    m_nAxis = 0;
    m_nUnitType = 0;
    m_dPulsePerUnit = 100.0;
    m_bLoading = true;
    SetRadioIndex(IDC_AXIS1, 0);
    m_bLoading = false;
    SetTexts();
    return true;
}

void CDlgPropExtAxis::SetTexts()
{
    SetDlgItemText(IDC_AXIS1, gf_Str("EXTAXIS", "ExtAxis") + "1");
    SetDlgItemText(IDC_AXIS2, gf_Str("EXTAXIS", "ExtAxis") + "2");
    SetDlgItemText(IDC_CORRECT_ORIGIN, gf_Str("GOTOORIGIN", "Correct origin"));
    SetDlgItemText(IDC_ONCE_ORIGIN, gf_Str("ONLYONCEORIGIN", "Only Once origin"));
    SetDlgItemText(IDC_RELATIVE, gf_Str("RELATIVE", "Relative"));
    SetDlgItemText(IDC_CAP_MOVE, GetCheck(IDC_RELATIVE) == BST_CHECKED ? gf_Str("MOVE", "Move")
                                                                       : gf_Str("MOVETO", "Move to"));
    QString unit;
    switch (m_nUnitType) {
    case 0: unit = gf_Str("PULSE", "pulse"); break;
    case 1: {
        const CTolvexCfg* cfg = gf_GetCfg();
        unit = cfg && cfg->m_nUnitType != 0 ? gf_Str("INCH", "inch") : gf_Str("MM", "mm");
        break;
    }
    default: unit = gf_Str("DEGREE", "Degree"); break;
    }
    SetDlgItemText(IDC_TARGET_UNIT, unit);
    SetDlgItemText(IDC_EXTEND, gf_Str("EXTEND", "Extend") + "..");
}

void CDlgPropExtAxis::UpdateEnable()
{
    const bool free = GetCheck(IDC_CORRECT_ORIGIN) != BST_CHECKED;
    EnableDlgItem(IDC_RELATIVE, free);
    EnableDlgItem(IDC_TARGET, free);
    EnableDlgItem(IDC_EXTEND, free);
}

void CDlgPropExtAxis::OnValueChanged()
{
    if (!m_bLoading)
        NotifyModified(PAGE_CHANGED);
}

void CDlgPropExtAxis::OnCorrectOrigin()
{
    OnValueChanged();
    UpdateEnable();
}

void CDlgPropExtAxis::OnRelative()
{
    OnValueChanged();
    SetTexts();
}

void CDlgPropExtAxis::OnExtended()
{
    CDlgExtAxisParam dlg(this);
    dlg.m_nUnitType = m_nUnitType;
    dlg.m_dPulsePerUnit = m_dPulsePerUnit;
    dlg.m_dMinSpeed = m_dMinSpeed;
    dlg.m_dMaxSpeed = m_dMaxSpeed;
    dlg.m_dAccTime = m_dAccTime;
    if (dlg.DoModal() != IDOK)
        return;
    m_nUnitType = dlg.m_nUnitType;
    m_dPulsePerUnit = dlg.m_dPulsePerUnit;
    m_dMinSpeed = dlg.m_dMinSpeed;
    m_dMaxSpeed = dlg.m_dMaxSpeed;
    m_dAccTime = dlg.m_dAccTime;
    SetTexts();
    if (CPropPageHost* host = GetNotifyWnd())
        host->OnPageApplyCommand();
}

void CDlgPropExtAxis::LoadFromEntity(CEntity* ent)
{
    const auto* axis = static_cast<CEntExtAxis*>(ent);
    m_bLoading = true;
    SetCheck(IDC_CORRECT_ORIGIN, axis->m_nOriginMode != ORIGIN_NONE ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_ONCE_ORIGIN, axis->m_nOriginMode == ORIGIN_ONCE ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_RELATIVE, axis->m_bRelative ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemDouble(IDC_TARGET, axis->m_dTarget, 3);
    m_nUnitType = axis->m_nUnitType;
    m_dPulsePerUnit = axis->m_dPulsePerUnit;
    m_nAxis = axis->m_nAxis;
    m_dMinSpeed = axis->m_dMinSpeed;
    m_dMaxSpeed = axis->m_dMaxSpeed;
    m_dAccTime = axis->m_dAccTime;
    SetRadioIndex(IDC_AXIS1, m_nAxis == 0 ? 0 : 1);
    m_bLoading = false;
    UpdateEnable();
    SetTexts();
}

CEntity* CDlgPropExtAxis::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    double target = 0;
    CDataExchange dx(this, true);
    DDX_Text(&dx, IDC_TARGET, target);
    if (dx.Failed())
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* axis = static_cast<CEntExtAxis*>(copy.get());
    axis->m_nOriginMode = GetCheck(IDC_ONCE_ORIGIN) == BST_CHECKED      ? ORIGIN_ONCE
                          : GetCheck(IDC_CORRECT_ORIGIN) == BST_CHECKED ? ORIGIN_CORRECT
                                                                        : ORIGIN_NONE;
    axis->m_bRelative = GetCheck(IDC_RELATIVE) == BST_CHECKED ? 1 : 0;
    axis->m_dTarget = target;
    axis->m_nUnitType = m_nUnitType;
    axis->m_dPulsePerUnit = m_dPulsePerUnit;
    axis->m_dMinSpeed = m_dMinSpeed;
    axis->m_dMaxSpeed = m_dMaxSpeed;
    axis->m_dAccTime = m_dAccTime;
    m_nAxis = GetCheck(IDC_AXIS1) == BST_CHECKED ? 0 : 1;
    axis->m_nAxis = m_nAxis;
    if (!ent->UD_Replace(copy.get()))
        return ent;
    if (CTolvexCfg* cfg = gf_GetCfg())
        axis->CopyToCfg(*cfg);
    return copy.release();
}
