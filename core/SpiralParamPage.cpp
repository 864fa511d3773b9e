#include "core/SpiralParamPage.h"

#include "core/FillIcons.h"
#include "core/PenComboBox.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

CSpiralParamPage::CSpiralParamPage() : CPropPage(IDD, {ENT_SPIRAL}, PAGEKEY_ENTER)
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(AddButton(IDC_TYPE, QString()));
    top->addStretch(1);
    top->addWidget(AddButton(IDC_DIRECTION, QString()));
    box->addLayout(top);
    auto* g = new QGridLayout;
    g->addWidget(AddStatic(IDC_CAP_PEN, QString()), 0, 0);
    m_pPen = new CPenComboBox(this);
    Bind(IDC_PEN, m_pPen);
    g->addWidget(m_pPen, 0, 1);
    int row = 1;
    auto field = [&](int cap, int edit, int unit) {
        g->addWidget(AddStatic(cap, QString()), row, 0);
        g->addWidget(AddEdit(edit), row, 1);
        if (unit)
            g->addWidget(AddStatic(unit, QString()), row, 2);
        ++row;
    };
    field(IDC_CAP_MINRADIUS, IDC_MINRADIUS, IDC_UNIT4);
    field(IDC_CAP_MINPITCH, IDC_MINPITCH, IDC_UNIT1);
    field(IDC_CAP_MAXPITCH, IDC_MAXPITCH, IDC_UNIT2);
    field(IDC_CAP_PITCHINC, IDC_PITCHINC, IDC_UNIT3);
    field(IDC_CAP_OUTLOOPS, IDC_OUTLOOPS, 0);
    field(IDC_CAP_INLOOPS, IDC_INLOOPS, 0);
    box->addLayout(g);
    box->addWidget(AddButton(IDC_DELSPIRAL, QString()));
    box->addStretch(1);

    HandleClick(IDC_TYPE, [this] { OnTypeButton(); });
    HandleClick(IDC_DIRECTION, [this] { OnDirectionButton(); });
    HandleClick(IDC_DELSPIRAL, [this] { OnDeleteSpiral(); });
    for (int id : {int(IDC_MINPITCH), int(IDC_MAXPITCH), int(IDC_PITCHINC), int(IDC_MINRADIUS), int(IDC_OUTLOOPS),
                   int(IDC_INLOOPS)})
        HandleControl(id, EN_CHANGE, [this] { OnValueChanged(); });
    // A new pen is a change to apply like the others.
    HandleControl(IDC_PEN, CBN_SELCHANGE, [this] { OnValueChanged(); });
}

bool CSpiralParamPage::OnInitDialog()
{
    m_bQuiet = true;
    CPropPage::OnInitDialog();
    ResetContent(IDC_PEN);
    for (int k = 0; k < 256; ++k)
        AddString(IDC_PEN, QString::asprintf("%d", k));
    m_bQuiet = false;
    SetTexts();
    SetParams(m_spiralParam);
    return true;
}

void CSpiralParamPage::SetTexts()
{
    SetDlgItemText(IDC_CAP_PEN, gf_Str("PENNO", "Pen No."));
    SetDlgItemText(IDC_CAP_MINRADIUS, gf_Str("MINRADIUS", "Min Radius"));
    SetDlgItemText(IDC_CAP_MINPITCH, gf_Str("MINSPIRALPITCH", "Min Spiral Pitch"));
    SetDlgItemText(IDC_CAP_MAXPITCH, gf_Str("MAXSPIRALPITCH", "Max piral Pitch"));
    SetDlgItemText(IDC_CAP_PITCHINC, gf_Str("SPIRALPITCHINC", "Spiral Pitch Inc"));
    SetDlgItemText(IDC_CAP_OUTLOOPS, gf_Str("OUTEDGELOOP", "Outside Edge Numloops"));
    SetDlgItemText(IDC_CAP_INLOOPS, gf_Str("INTEREDGELOOP", "Inter Edge Numloops"));
    SetDlgItemText(IDC_DELSPIRAL, gf_Str("DELETESPIRAL", "Delete Spiral"));
    const QString unit = gf_GetUnitStr();
    for (int id : {int(IDC_UNIT1), int(IDC_UNIT2), int(IDC_UNIT3), int(IDC_UNIT4)})
        SetDlgItemText(id, unit);
}

void CSpiralParamPage::ShowType()
{
    const int t = m_spiralParam.m_nSpiralType;
    const bool range = t == 1 || t == 2;
    gf_SetFillIcon(GetDlgItem<QPushButton>(IDC_TYPE), range ? TYPE_ICONS[t] : TYPE_ICONS[0]);
    EnableDlgItem(IDC_MAXPITCH, range);
    EnableDlgItem(IDC_PITCHINC, range);
    gf_SetFillIcon(GetDlgItem<QPushButton>(IDC_DIRECTION), m_spiralParam.m_nDirection ? ICON_OUTWARD : ICON_INWARD);
}

void CSpiralParamPage::SetParams(CSpiralHatchParam p)
{
    m_spiralParam = p;
    m_bQuiet = true;
    SetCurSel(IDC_PEN, std::clamp(p.m_nPen, 0, 255));
    SetDlgItemDouble(IDC_MINRADIUS, p.m_dMinRadius, 3);
    SetDlgItemDouble(IDC_MINPITCH, p.m_dMinPitch, 3);
    SetDlgItemDouble(IDC_MAXPITCH, p.m_dMaxPitch, 3);
    SetDlgItemDouble(IDC_PITCHINC, p.m_dPitchInc, 3);
    SetDlgItemText(IDC_OUTLOOPS, QString::asprintf("%d", p.m_nOutEdgeLoops));
    SetDlgItemText(IDC_INLOOPS, QString::asprintf("%d", p.m_nInEdgeLoops));
    m_bQuiet = false;
    ShowType();
}

CSpiralHatchParam* CSpiralParamPage::GetParams(CSpiralHatchParam& p)
{
    p = CSpiralHatchParam();
    p.m_nPen = std::max(0, GetCurSel(IDC_PEN));
    p.m_dMinRadius = GetDlgItemNumber(IDC_MINRADIUS);
    p.m_dMinPitch = GetDlgItemNumber(IDC_MINPITCH);
    p.m_dMaxPitch = GetDlgItemNumber(IDC_MAXPITCH);
    p.m_dPitchInc = GetDlgItemNumber(IDC_PITCHINC);
    if (p.m_dMaxPitch < p.m_dMinPitch)
        p.m_dMaxPitch = p.m_dMinPitch;
    p.m_nSpiralType = m_spiralParam.m_nSpiralType;
    p.m_nDirection = m_spiralParam.m_nDirection;
    p.m_nOutEdgeLoops = std::max(0, GetDlgItemText(IDC_OUTLOOPS).trimmed().toInt());
    p.m_nInEdgeLoops = std::max(0, GetDlgItemText(IDC_INLOOPS).trimmed().toInt());
    return &p;
}

void CSpiralParamPage::OnTypeButton()
{
    m_spiralParam.m_nSpiralType = m_spiralParam.m_nSpiralType >= 2 ? 0 : m_spiralParam.m_nSpiralType + 1;
    ShowType();
    OnValueChanged();
}

void CSpiralParamPage::OnDirectionButton()
{
    m_spiralParam.m_nDirection = !m_spiralParam.m_nDirection;
    ShowType();
    OnValueChanged();
}

void CSpiralParamPage::OnValueChanged()
{
    if (!m_bQuiet)
        NotifyModified(PAGE_CHANGED);
}

void CSpiralParamPage::LoadFromEntity(CEntity* ent)
{
    SetParams(static_cast<CEntSpiralHatchGroup*>(ent)->m_spiralParam);
}

CEntity* CSpiralParamPage::ApplyToEntity(CEntity* ent)
{
    if (!ent || ent->GetType() != ENT_SPIRAL)
        return ent;
    GetParams(m_spiralParam);
    std::unique_ptr<CEntSpiralHatchGroup> copy(static_cast<CEntSpiralHatchGroup*>(ent->GetTreeCopy()));
    copy->m_spiralParam = m_spiralParam;
    copy->ReSpiralHatchFill(CEntFillGroup::FillTol());
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_spiralParam = m_spiralParam;
    copy->UpdateBox(UPDATEBOX_SELF);
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}

void CSpiralParamPage::OnDeleteSpiral()
{
    DissolvePickedGroup(ENT_SPIRAL, gf_Str("DELETESPIRAL", "Delete Spiral"));
}
