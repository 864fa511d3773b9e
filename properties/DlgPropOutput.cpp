#include "properties/DlgPropOutput.h"

#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "properties/PortGrid.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

quint16 OutputMask()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nOutPortMask : quint16(0xFFFF);
}

quint16 SingleOutputMask()
{
    const CZelDev* dev = gf_GetZelDev();
    if (dev && dev->m_cfg.nLaserType == CDlgPropOutput::SPI_LASER)
        return CDlgPropOutput::SPI_OUT_MASK;
    return OutputMask();
}

// Our own signal pictures: a rising or falling edge, a pulse, a step that stays.
QPixmap SignalPixmap(int icon)
{
    QPixmap pm(24, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 90, 170), 2));
    const int lo = 13, hi = 3;
    QPolygon line;
    switch (icon) {
    case CDlgPropOutput::ICON_HIGH: line << QPoint(1, lo) << QPoint(11, lo) << QPoint(11, hi) << QPoint(22, hi); break;
    case CDlgPropOutput::ICON_LOW: line << QPoint(1, hi) << QPoint(11, hi) << QPoint(11, lo) << QPoint(22, lo); break;
    case CDlgPropOutput::ICON_PULSE:
        line << QPoint(1, lo) << QPoint(7, lo) << QPoint(7, hi) << QPoint(16, hi) << QPoint(16, lo) << QPoint(22, lo);
        break;
    default: line << QPoint(1, lo) << QPoint(7, lo) << QPoint(7, hi) << QPoint(22, hi); break;
    }
    p.drawPolyline(line);
    return pm;
}

void SetIconButton(QPushButton* b, int icon)
{
    if (!b)
        return;
    b->setIcon(SignalPixmap(icon));
    b->setProperty("iconId", icon);
}

} // namespace

CDlgPropOutput::CDlgPropOutput() : CPropPage(IDD, {ENT_OUTPUT}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    QGroupBox* grp = AddGroup(IDC_GRP_OUT, QString());
    auto* gl = new QVBoxLayout(grp);
    gl->addLayout(gf_PortGridLayout([this](int k) { return AddRadio(IDC_RADIO0 + k, QString(), k == 0); }));

    auto* row = new QHBoxLayout;
    QPushButton* level = AddButton(IDC_LEVEL, QString());
    QPushButton* pulse = AddButton(IDC_PULSE, QString());
    level->setIconSize(QSize(24, 16));
    pulse->setIconSize(QSize(24, 16));
    row->addWidget(level);
    row->addWidget(pulse);
    row->addWidget(AddEdit(IDC_PULSETIME));
    row->addWidget(AddStatic(IDC_PULSEUNIT, QStringLiteral("ms")));
    gl->addLayout(row);

    auto* all = new QHBoxLayout;
    all->addWidget(AddCheck(IDC_ALLOUT, QString()));
    all->addWidget(AddStatic(IDC_MASKTEXT, QString()));
    gl->addLayout(all);
    gl->addLayout(gf_PortGridLayout([this](int k) { return AddCheck(IDC_BOX0 + k, QString()); }));
    box->addWidget(grp);
    box->addStretch(1);

    HandleClick(IDC_LEVEL, [this] { OnLevelButton(); });
    HandleClick(IDC_PULSE, [this] { OnPulseButton(); });
    for (int k = 0; k < 16; ++k) {
        HandleClick(IDC_RADIO0 + k, [this] { OnPortClicked(); });
        HandleClick(IDC_BOX0 + k, [this] { OnPortClicked(); });
    }
    HandleClick(IDC_ALLOUT, [this] { OnPortClicked(); });
    HandleControl(IDC_PULSETIME, EN_CHANGE, [this] { OnValueChanged(); });
}

bool CDlgPropOutput::OnInitDialog()
{
    m_bLoading = true;
    CPropPage::OnInitDialog();
    m_bLoading = false;
    SetTexts();
    UpdateControls();
    return true;
}

void CDlgPropOutput::SetTexts()
{
    SetDlgItemText(IDC_GRP_OUT, gf_Str("SETOUTPUT", "Set Output"));
    SetDlgItemText(IDC_ALLOUT, gf_Str("ALLOUTMODE", "All out mode"));
}

void CDlgPropOutput::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_RADIO0, m_nOutPort);
    DDX_Check(pDX, IDC_ALLOUT, m_bAllOut);
    // A pulse time only counts while the pulse is on; its edit is greyed otherwise.
    if (pDX->m_bSaveAndValidate && !m_bPulse)
        return;
    DDX_Text(pDX, IDC_PULSETIME, m_dPulseTime);
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && m_dPulseTime < 0)
        pDX->Fail(IDC_PULSETIME, gf_Str("NOTNEGATIVE", "Please enter a number not below 0."));
}

void CDlgPropOutput::ShowIcons()
{
    SetIconButton(GetDlgItem<QPushButton>(IDC_LEVEL), m_nLevel ? ICON_HIGH : ICON_LOW);
    SetIconButton(GetDlgItem<QPushButton>(IDC_PULSE), m_bPulse ? ICON_PULSE : ICON_STAY);
}

void CDlgPropOutput::UpdateControls()
{
    ShowIcons();
    SetCheck(IDC_ALLOUT, m_bAllOut ? BST_CHECKED : BST_UNCHECKED);
    if (!m_bAllOut) {
        const quint16 single = SingleOutputMask();
        for (int k = 0; k < 16; ++k) {
            EnableDlgItem(IDC_RADIO0 + k, single & (1u << k));
            EnableDlgItem(IDC_BOX0 + k, false);
        }
        EnableDlgItem(IDC_LEVEL, true);
        EnableDlgItem(IDC_PULSE, true);
        EnableDlgItem(IDC_PULSEUNIT, true);
        EnableDlgItem(IDC_PULSETIME, m_bPulse != 0);
        ShowDlgItem(IDC_MASKTEXT, false);
        return;
    }
    const quint16 mask = OutputMask();
    for (int k = 0; k < 16; ++k) {
        EnableDlgItem(IDC_RADIO0 + k, false);
        const bool offered = mask & (1u << k);
        EnableDlgItem(IDC_BOX0 + k, offered);
        SetCheck(IDC_BOX0 + k, !offered ? BST_INDETERMINATE
                               : (m_nAllOutMask & (1 << k)) ? BST_CHECKED
                                                            : BST_UNCHECKED);
        // An offered output is on or off: a click must not pass through "indeterminate".
        if (offered)
            if (auto* box = GetDlgItem<QCheckBox>(IDC_BOX0 + k))
                box->setTristate(false);
    }
    EnableDlgItem(IDC_LEVEL, false);
    EnableDlgItem(IDC_PULSE, false);
    EnableDlgItem(IDC_PULSETIME, false);
    EnableDlgItem(IDC_PULSEUNIT, false);
    ShowDlgItem(IDC_MASKTEXT, true);
    SetDlgItemText(IDC_MASKTEXT, QString::asprintf("0x%X", unsigned(m_nAllOutMask)));
}

void CDlgPropOutput::ReadAllOutMask()
{
    m_nOutPort = GetRadioIndex(IDC_RADIO0);
    m_bAllOut = GetCheck(IDC_ALLOUT) == BST_CHECKED ? 1 : 0;
    if (!m_bAllOut)
        return;
    const quint16 mask = OutputMask();
    int bits = 0;
    for (int k = 0; k < 16; ++k)
        if ((mask & (1u << k)) && GetCheck(IDC_BOX0 + k) == BST_CHECKED)
            bits |= 1 << k;
    m_nAllOutMask = bits;
}

void CDlgPropOutput::OnLevelButton()
{
    m_nLevel = m_nLevel ? 0 : 1;
    ShowIcons();
    OnValueChanged();
}

void CDlgPropOutput::OnPulseButton()
{
    m_bPulse = m_bPulse ? 0 : 1;
    ShowIcons();
    EnableDlgItem(IDC_PULSETIME, m_bPulse != 0);
    OnValueChanged();
}

void CDlgPropOutput::OnPortClicked()
{
    ReadAllOutMask();
    UpdateControls();
    OnValueChanged();
}

void CDlgPropOutput::OnValueChanged()
{
    if (!m_bLoading)
        NotifyModified(PAGE_CHANGED);
}

void CDlgPropOutput::LoadFromEntity(CEntity* ent)
{
    const auto* out = static_cast<CEntOutput*>(ent);
    m_nOutPort = out->m_nOutPort;
    m_nLevel = out->m_nLevel;
    m_bPulse = out->m_bPulse;
    m_dPulseTime = out->m_dPulseTime;
    m_bAllOut = out->m_bAllOut;
    m_nAllOutMask = out->m_nAllOutMask;
    m_bLoading = true;
    UpdateControls();
    UpdateData(false);
    m_bLoading = false;
}

CEntity* CDlgPropOutput::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    const double shownPulse = m_dPulseTime;
    ReadAllOutMask();
    if (!UpdateData(true)) {
        m_dPulseTime = shownPulse;
        return ent;
    }
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* out = static_cast<CEntOutput*>(copy.get());
    out->m_nOutPort = m_nOutPort;
    out->m_nLevel = m_nLevel;
    out->m_bPulse = m_bPulse;
    out->m_dPulseTime = std::min(m_dPulseTime, MAX_PULSE_MS);
    out->m_bAllOut = m_bAllOut;
    out->m_nAllOutMask = m_nAllOutMask;
    out->UpdateName();
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}
