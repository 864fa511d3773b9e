#include "properties/DlgPropInput.h"

#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "properties/PortGrid.h"

#include <QVBoxLayout>

#include <memory>

namespace {

quint16 InputMask()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nInPortMask : quint16(0xFFFF);
}

} // namespace

CDlgPropInput::CDlgPropInput() : CPropPage(IDD, {ENT_INPUT}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    QGroupBox* cond = AddGroup(IDC_GRP_COND, QString());
    cond->setLayout(gf_PortGridLayout([this](int k) {
        QCheckBox* c = AddCheck(IDC_PORT0 + k, QString());
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        return c;
    }));
    box->addWidget(cond);

    QGroupBox* msg = AddGroup(IDC_GRP_MSG, QString());
    auto* ml = new QVBoxLayout(msg);
    ml->addWidget(AddCheck(IDC_MSG_ENABLE, QString()));
    ml->addWidget(AddMultiEdit(IDC_PROMPT));
    box->addWidget(msg);
    box->addStretch(1);

    for (int k = 0; k < 16; ++k)
        HandleClick(IDC_PORT0 + k, [this] { OnValueChanged(); });
    HandleClick(IDC_MSG_ENABLE, [this] { OnValueChanged(); });
    HandleControl(IDC_PROMPT, EN_CHANGE, [this] { OnValueChanged(); });
}

bool CDlgPropInput::OnInitDialog()
{
    CPropPage::OnInitDialog();
    SetTexts();
    return true;
}

void CDlgPropInput::SetTexts()
{
    SetDlgItemText(IDC_GRP_COND, gf_Str("IOCTRLCONDITION", "I/O Control Conditional"));
    SetDlgItemText(IDC_GRP_MSG, gf_Str("MESSAGE", "Message"));
    SetDlgItemText(IDC_MSG_ENABLE, gf_Str("ENABLE", "Enable"));
}

void CDlgPropInput::OnValueChanged()
{
    if (!m_bLoading)
        NotifyModified(PAGE_CHANGED);
}

bool CDlgPropInput::TakesEnterFrom(QWidget* focus) const
{
    // The prompt is several lines long: Enter there is a line break.
    return !focus || focus != GetDlgItem(IDC_PROMPT);
}

void CDlgPropInput::LoadFromEntity(CEntity* ent)
{
    const auto* in = static_cast<CEntInput*>(ent);
    const quint16 mask = InputMask();
    m_bLoading = true;
    for (int k = 0; k < 16; ++k) {
        const int id = IDC_PORT0 + k;
        const quint16 bit = quint16(1u << k);
        const bool offered = mask & bit;
        EnableDlgItem(id, offered);
        if (!offered)
            continue;
        SetCheck(id, (in->m_nMustOn & bit) ? BST_CHECKED
                     : (in->m_nMustOff & bit) ? BST_UNCHECKED
                                              : BST_INDETERMINATE);
    }
    SetCheck(IDC_MSG_ENABLE, in->m_bMessage ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_PROMPT, in->GetPrompt());
    m_bLoading = false;
}

CEntity* CDlgPropInput::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* in = static_cast<CEntInput*>(copy.get());
    const quint16 mask = InputMask();
    // Conditions on inputs the installation does not offer are not the page's to drop.
    quint16 on = in->m_nMustOn & ~mask;
    quint16 off = in->m_nMustOff & ~mask;
    for (int k = 0; k < 16; ++k) {
        const quint16 bit = quint16(1u << k);
        if (!(mask & bit))
            continue;
        const int state = GetCheck(IDC_PORT0 + k);
        if (state == BST_CHECKED)
            on |= bit;
        else if (state == BST_UNCHECKED)
            off |= bit;
    }
    in->m_nMustOn = on;
    in->m_nMustOff = off;
    in->m_bMessage = GetCheck(IDC_MSG_ENABLE) == BST_CHECKED ? 1 : 0;
    in->SetPrompt(GetDlgItemText(IDC_PROMPT));
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}
