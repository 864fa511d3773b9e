#include "properties/DlgExtAxisParam.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool InchUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType != 0;
}

QString LengthUnitText()
{
    return InchUnit() ? gf_Str("INCH", "inch") : gf_Str("MM", "mm");
}

} // namespace

CDlgExtAxisParam::CDlgExtAxisParam(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto row = [this, g](int capId, QWidget* field, int unitId) {
        const int r = g->rowCount();
        g->addWidget(AddStatic(capId, QString()), r, 0);
        g->addWidget(field, r, 1);
        if (unitId)
            g->addWidget(AddStatic(unitId, QString()), r, 2);
    };
    row(IDC_CAP_UNIT, AddCombo(IDC_UNIT), 0);
    row(IDC_CAP_PPU, AddEdit(IDC_PPU), IDC_PPU_UNIT);
    row(IDC_CAP_MINSPD, AddEdit(IDC_MINSPD), IDC_MINSPD_UNIT);
    row(IDC_CAP_MAXSPD, AddEdit(IDC_MAXSPD), IDC_MAXSPD_UNIT);
    row(IDC_CAP_ACCTIME, AddEdit(IDC_ACCTIME), IDC_ACCTIME_UNIT);
    box->addLayout(g);
    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel"));
    box->addLayout(buttons);

    HandleControl(IDC_UNIT, CBN_SELCHANGE, [this] { OnUnitChanged(); });
}

bool CDlgExtAxisParam::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("EXTAXIS", "Extend axis"));
    SetDlgItemText(IDC_CAP_UNIT, gf_Str("UNIT_TYPE", "Unit type"));
    SetDlgItemText(IDC_CAP_PPU, gf_Str("PULSEPERUNIT", "Pulse per unit"));
    SetDlgItemText(IDC_CAP_MINSPD, gf_Str("MINSPD", "Min Speed"));
    SetDlgItemText(IDC_CAP_MAXSPD, gf_Str("MAXSPD", "Max Speed"));
    SetDlgItemText(IDC_CAP_ACCTIME, gf_Str("ACCTIME", "Acc. time"));
    const QString speedUnit = gf_Str("PULSE", "pulse") + "/" + gf_Str("SECOND", "s");
    SetDlgItemText(IDC_MINSPD_UNIT, speedUnit);
    SetDlgItemText(IDC_MAXSPD_UNIT, speedUnit);
    SetDlgItemText(IDC_ACCTIME_UNIT, gf_Str("MS", "ms"));

    ResetContent(IDC_UNIT);
    AddString(IDC_UNIT, gf_Str("PULSE", "Pulse"));
    AddString(IDC_UNIT, LengthUnitText());
    AddString(IDC_UNIT, gf_Str("DEGREE", "Degree"));
    SetCurSel(IDC_UNIT, m_nUnitType);
    SetDlgItemDouble(IDC_PPU, m_dPulsePerUnit, 3);
    // Up to 15 significant digits, so that a fraction of a speed survives the round trip.
    SetDlgItemDouble(IDC_MINSPD, m_dMinSpeed);
    SetDlgItemDouble(IDC_MAXSPD, m_dMaxSpeed);
    SetDlgItemDouble(IDC_ACCTIME, m_dAccTime);
    ShowUnit();
    return true;
}

void CDlgExtAxisParam::ShowUnit()
{
    const bool perUnit = m_nUnitType != 0;
    ShowDlgItem(IDC_PPU, perUnit);
    ShowDlgItem(IDC_CAP_PPU, perUnit);
    ShowDlgItem(IDC_PPU_UNIT, perUnit);
    if (!perUnit)
        return;
    const QString unit = m_nUnitType == 1 ? LengthUnitText() : gf_Str("DEGREE", "Degree");
    SetDlgItemText(IDC_PPU_UNIT, gf_Str("PULSE", "Pulse") + "/" + unit);
}

void CDlgExtAxisParam::OnUnitChanged()
{
    m_nUnitType = GetCurSel(IDC_UNIT);
    ShowUnit();
}

void CDlgExtAxisParam::OnOK()
{
    // Every field is read before any member changes, so a refused one leaves them all.
    double ppu = 0, minSpd = 0, maxSpd = 0, acc = 0;
    CDataExchange dx(this, true);
    DDX_Text(&dx, IDC_PPU, ppu);
    DDX_Text(&dx, IDC_MINSPD, minSpd);
    DDX_Text(&dx, IDC_MAXSPD, maxSpd);
    DDX_Text(&dx, IDC_ACCTIME, acc);
    if (dx.Failed())
        return;
    m_nUnitType = std::max(0, GetCurSel(IDC_UNIT));
    m_dPulsePerUnit = ppu < 1 ? 1.0 : ppu;
    m_dMinSpeed = minSpd < 1 ? 1.0 : minSpd;
    m_dMaxSpeed = std::max(maxSpd, m_dMinSpeed);
    m_dAccTime = acc < 1 ? 1.0 : acc;
    EndDialog(IDOK);
}
