#include "marking/DlgAdvanceMarkParam.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel's limits of the four TCs, so that the dialog cannot store what the panel refuses.
constexpr int LASERON_TC_MIN = -1000000, LASERON_TC_MAX = 1000000;
constexpr int LASEROFF_TC_MAX = 10000;
constexpr int END_TC_MAX = 1000000, POLY_TC_MAX = 1000000;

// The leading whole number of a text, as the C library reads it; 0 when there is none.
int LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const int start = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i == start)
        return 0;
    bool ok = false;
    const qlonglong v = t.left(i).toLongLong(&ok);
    if (!ok)
        return t[0] == '-' ? INT_MIN : INT_MAX;
    return int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX));
}

QPixmap YagOptionPixmap(bool on)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.setBrush(on ? QColor(0, 160, 0) : QColor(Qt::transparent));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return pm;
}

} // namespace

CDlgAdvanceMarkParam::CDlgAdvanceMarkParam(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QVBoxLayout(this);
    auto row = [this](QGridLayout* g, int capId, int editId, int unitId) {
        const int r = g->rowCount();
        g->addWidget(AddStatic(capId, QString()), r, 0);
        g->addWidget(AddEdit(editId), r, 1);
        g->addWidget(AddStatic(unitId, QString()), r, 2);
    };

    auto* jump = new QGridLayout;
    row(jump, IDC_CAP_JUMPSPEED, IDC_JUMPSPEED, IDC_UNIT_JUMPSPEED);
    row(jump, IDC_CAP_JUMPPOSTC, IDC_JUMPPOSTC, IDC_UNIT_JUMPPOSTC);
    row(jump, IDC_CAP_JUMPDISTTC, IDC_JUMPDISTTC, IDC_UNIT_JUMPDISTTC);
    row(jump, IDC_CAP_MAXJUMPLEN, IDC_MAXJUMPLEN, IDC_UNIT_MAXJUMPLEN);
    box->addLayout(jump);

    QGroupBox* opt = AddGroup(IDC_GRP_JUMP, QString());
    auto* og = new QGridLayout(opt);
    og->addWidget(AddCheck(IDC_OPTIMIZE, QString()), 0, 0, 1, 3);
    row(og, IDC_CAP_ENDCOMP, IDC_ENDCOMP, IDC_UNIT_ENDCOMP);
    row(og, IDC_CAP_ACCDIST, IDC_ACCDIST, IDC_UNIT_ACCDIST);
    row(og, IDC_CAP_BREAKANGLE, IDC_BREAKANGLE, IDC_UNIT_BREAKANGLE);
    box->addWidget(opt);

    auto* pt = new QGridLayout;
    pt->addWidget(AddStatic(IDC_CAP_POINTTIME, QString()), 0, 0);
    pt->addWidget(AddEdit(IDC_POINTTIME), 0, 1);
    pt->addWidget(new QLabel(QStringLiteral("ms"), this), 0, 2);
    box->addLayout(pt);

    QGroupBox* pulse = AddGroup(IDC_GRP_PULSE, QString());
    auto* pg = new QGridLayout(pulse);
    pg->addWidget(AddCheck(IDC_PULSEMODE, QString()), 0, 0, 1, 2);
    pg->addWidget(AddStatic(IDC_CAP_PULSEPER, QString()), 1, 0);
    pg->addWidget(AddEdit(IDC_PULSEPER), 1, 1);
    box->addWidget(pulse);

    auto* yag = new QHBoxLayout;
    yag->addWidget(AddCheck(IDC_YAGOPTIMIZE, QString()));
    QPushButton* option = AddButton(IDC_YAGOPTION, QString());
    option->setAutoDefault(false);
    yag->addWidget(option);
    yag->addStretch(1);
    box->addLayout(yag);

    auto* wob = new QGridLayout;
    wob->addWidget(AddCheck(IDC_WOBBLE, QString()), 0, 0, 1, 3);
    row(wob, IDC_CAP_WOBBLEDIA, IDC_WOBBLEDIA, IDC_UNIT_WOBBLEDIA);
    row(wob, IDC_CAP_WOBBLEDIST, IDC_WOBBLEDIST, IDC_UNIT_WOBBLEDIST);
    box->addLayout(wob);

    QGroupBox* ends = AddGroup(IDC_GRP_ENDPTS, QString());
    auto* eg = new QGridLayout(ends);
    eg->addWidget(AddCheck(IDC_ENDADDPTS, QString()), 0, 0, 1, 3);
    eg->addWidget(AddStatic(IDC_CAP_ENDCOUNT, QString()), 1, 0);
    eg->addWidget(AddEdit(IDC_ENDCOUNT), 1, 1);
    row(eg, IDC_CAP_ENDDIST, IDC_ENDDIST, IDC_UNIT_ENDDIST);
    row(eg, IDC_CAP_ENDTIME, IDC_ENDTIME, IDC_UNIT_ENDTIME);
    const int r = eg->rowCount();
    eg->addWidget(AddStatic(IDC_CAP_ENDCYCLES, QString()), r, 0);
    eg->addWidget(AddEdit(IDC_ENDCYCLES), r, 1);
    box->addWidget(ends);

    QGroupBox* tcs = AddGroup(IDC_GRP_TC, QString());
    auto* tg = new QGridLayout(tcs);
    row(tg, IDC_CAP_LASERONTC, IDC_LASERONTC, IDC_UNIT_LASERONTC);
    row(tg, IDC_CAP_LASEROFFTC, IDC_LASEROFFTC, IDC_UNIT_LASEROFFTC);
    row(tg, IDC_CAP_ENDTC, IDC_ENDTC, IDC_UNIT_ENDTC);
    row(tg, IDC_CAP_POLYTC, IDC_POLYTC, IDC_UNIT_POLYTC);
    box->addWidget(tcs);

    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel"));
    box->addLayout(buttons);

    // What the template keeps hidden until OnInitDialog shows it.
    for (int id : {IDC_PULSEMODE, IDC_PULSEPER, IDC_CAP_PULSEPER, IDC_GRP_PULSE, IDC_CAP_MAXJUMPLEN,
                   IDC_MAXJUMPLEN, IDC_UNIT_MAXJUMPLEN, IDC_OPTIMIZE, IDC_CAP_BREAKANGLE,
                   IDC_BREAKANGLE, IDC_UNIT_BREAKANGLE, IDC_GRP_TC})
        ShowDlgItem(id, false);

    HandleClick(IDC_YAGOPTION, [this] { OnYagOption(); });
    HandleClick(IDC_YAGOPTIMIZE, [this] { OnYagOptimize(); });
    HandleClick(IDC_PULSEMODE, [this] { OnPulsePointMode(); });
    HandleClick(IDC_OPTIMIZE, [this] { OnEnableOptimize(); });
}

void CDlgAdvanceMarkParam::SetFrom(const MarkParam& p)
{
    m_nLaserOnTC = p.m_nLaserOnTC;
    m_nLaserOffTC = p.m_nLaserOffTC;
    m_nEndTC = p.m_nEndTC;
    m_nPolygonTC = p.m_nPolygonTC;
    m_dJumpSpeed = p.m_dJumpSpeed;
    m_nJumpPositionTC = p.m_nJumpPositionTC;
    m_nJumpDistanceTC = p.m_nJumpDistanceTC;
    m_nMinJumpDelay = p.m_nMinJumpDelay;
    m_nMaxJumpDelay = p.m_nMaxJumpDelay;
    m_dMaxJumpLength = p.m_dMaxJumpLength;
    m_nOptimiseEnable = p.m_nOptimiseEnable;
    m_dBreakAngle = p.m_dBreakAngle;
    m_dEndCompensation = p.m_dEndCompensation;
    m_dAccelerationDistance = p.m_dAccelerationDistance;
    m_dPointTime = p.m_dPointTime;
    m_nPulsePointMode = p.m_nPulsePointMode;
    m_nPulsesPerPoint = p.m_nPulsesPerPoint;
    m_nYagOptimize = (p.m_nFlags & MARKPARAM_FLAG_YAGOPTIMIZE) ? 1 : 0;
    m_nYagOption2 = (p.m_nFlags & MARKPARAM_FLAG_YAGOPTION2) ? 1 : 0;
    m_nWobble = p.m_nWobble;
    m_dWobbleDiameter = p.m_dWobbleDiameter;
    m_dWobbleDistance = p.m_dWobbleDistance;
    m_nEndAddPoints = p.m_nEndAddPoints;
    m_nEndPointCount = p.m_nEndPointCount;
    m_dEndPointDistance = p.m_dEndPointDistance;
    m_dEndPointTime = p.m_dEndPointTime;
    m_nEndPointCycles = p.m_nEndPointCycles;
}

void CDlgAdvanceMarkParam::ApplyTo(MarkParam& p) const
{
    if (m_nHideTC) {
        p.m_nLaserOnTC = m_nLaserOnTC;
        p.m_nLaserOffTC = m_nLaserOffTC;
        p.m_nEndTC = m_nEndTC;
        p.m_nPolygonTC = m_nPolygonTC;
    }
    p.m_dJumpSpeed = m_dJumpSpeed;
    p.m_nJumpPositionTC = m_nJumpPositionTC;
    p.m_nJumpDistanceTC = m_nJumpDistanceTC;
    p.m_nMinJumpDelay = m_nMinJumpDelay;
    p.m_nMaxJumpDelay = m_nMaxJumpDelay;
    p.m_dMaxJumpLength = m_dMaxJumpLength;
    p.m_nOptimiseEnable = m_nOptimiseEnable;
    p.m_dBreakAngle = m_dBreakAngle;
    p.m_dEndCompensation = m_dEndCompensation;
    p.m_dAccelerationDistance = m_dAccelerationDistance;
    p.m_dPointTime = m_dPointTime;
    p.m_nPulsePointMode = m_nPulsePointMode;
    p.m_nPulsesPerPoint = m_nPulsesPerPoint;
    p.m_nFlags &= ~(MARKPARAM_FLAG_YAGOPTIMIZE | MARKPARAM_FLAG_YAGOPTION2);
    if (m_nYagOptimize)
        p.m_nFlags |= MARKPARAM_FLAG_YAGOPTIMIZE;
    if (m_nYagOption2)
        p.m_nFlags |= MARKPARAM_FLAG_YAGOPTION2;
    p.m_nWobble = m_nWobble;
    p.m_dWobbleDiameter = m_dWobbleDiameter;
    p.m_dWobbleDistance = m_dWobbleDistance;
    p.m_nEndAddPoints = m_nEndAddPoints;
    p.m_nEndPointCount = m_nEndPointCount;
    p.m_dEndPointDistance = m_dEndPointDistance;
    p.m_dEndPointTime = m_dEndPointTime;
    p.m_nEndPointCycles = m_nEndPointCycles;
}

bool CDlgAdvanceMarkParam::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CTolvexCfg* cfg = gf_GetCfg();
    m_bOptimizeMode = cfg && cfg->m_bOptimizeMode;
    m_bInch = cfg && cfg->m_nUnitType;

    SetWindowText(gf_Str("ADVANCEMARKPARAM", "Advance mark param"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));

    const QString unit = gf_GetUnitStr();
    for (int id : {IDC_UNIT_ENDCOMP, IDC_UNIT_ACCDIST, IDC_UNIT_WOBBLEDIA, IDC_UNIT_WOBBLEDIST,
                   IDC_UNIT_ENDDIST})
        SetDlgItemText(id, unit);
    SetDlgItemText(IDC_UNIT_JUMPSPEED, unit + "/" + gf_Str("SECOND", "s"));
    const QString us = gf_Str("US", "us");
    SetDlgItemText(IDC_UNIT_JUMPPOSTC, us);
    SetDlgItemText(IDC_UNIT_JUMPDISTTC, us);
    SetDlgItemText(IDC_UNIT_ENDTIME, QStringLiteral("ms"));

    struct Caption { int id; const char* key; const char* text; };
    static const Caption CAPTIONS[] = {
        {IDC_CAP_JUMPSPEED, "JUMPSPEED", "Jump Speed"},
        {IDC_CAP_JUMPPOSTC, "JUMPPOSTC", "Jump Position TC"},
        {IDC_CAP_JUMPDISTTC, "JUMPDISTTC", "Jump Dist TC"},
        {IDC_CAP_ENDCOMP, "ENDCOMP", "End compensate"},
        {IDC_CAP_ACCDIST, "ACCDIST", "Acc. Distance"},
        {IDC_CAP_POINTTIME, "POINTTIME", "Point time"},
        {IDC_PULSEMODE, "PULSEMODE", "vector point mode"},
        {IDC_CAP_PULSEPER, "PULSEPER", "Pulse per point"},
        {IDC_YAGOPTIMIZE, "YAGOPTIMIZEMODE", "Yag Optimize mode"},
        {IDC_WOBBLE, "WOBBLE", "Wobble"},
        {IDC_CAP_WOBBLEDIA, "DIAMETER", "Diameter"},
        {IDC_CAP_WOBBLEDIST, "WOBBLEDIST", "Distance"},
        {IDC_ENDADDPTS, "ENDADDPTS", "End Add Points"},
        {IDC_CAP_ENDCOUNT, "COUNT", "Count"},
        {IDC_CAP_ENDDIST, "DISTANCE", "Distance"},
        {IDC_CAP_ENDTIME, "POINTTIME", "Point time"},
        {IDC_CAP_ENDCYCLES, "PTCYCLES", "Point Cycles"},
    };
    for (const Caption& c : CAPTIONS)
        SetDlgItemText(c.id, gf_Str(c.key, c.text));

    SetDlgItemDouble(IDC_JUMPSPEED, m_dJumpSpeed, 2);
    SetDlgItemDouble(IDC_ENDCOMP, m_dEndCompensation, 2);
    SetDlgItemDouble(IDC_ACCDIST, m_dAccelerationDistance, 2);
    SetDlgItemDouble(IDC_POINTTIME, m_dPointTime, 2);
    SetDlgItemInt(IDC_JUMPPOSTC, m_nJumpPositionTC);
    SetDlgItemInt(IDC_JUMPDISTTC, m_nJumpDistanceTC);
    SetDlgItemInt(IDC_PULSEPER, m_nPulsesPerPoint);

    const CMarkParamLib* lib = gf_GetParamLib();
    if (lib && lib->IsYagMode())
        for (int id : {IDC_PULSEMODE, IDC_PULSEPER, IDC_CAP_PULSEPER, IDC_GRP_PULSE})
            ShowDlgItem(id, true);

    SetCheck(IDC_PULSEMODE, m_nPulsePointMode ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_PULSEPER, m_nPulsePointMode != 0);
    SetCheck(IDC_YAGOPTIMIZE, m_nYagOptimize ? BST_CHECKED : BST_UNCHECKED);
    ShowYagOptionIcon();
    ShowDlgItem(IDC_YAGOPTION, m_nYagOptimize != 0);

    SetCheck(IDC_WOBBLE, m_nWobble ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemDouble(IDC_WOBBLEDIA, m_dWobbleDiameter, 3);
    SetDlgItemDouble(IDC_WOBBLEDIST, m_dWobbleDistance, 3);
    SetCheck(IDC_ENDADDPTS, m_nEndAddPoints ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_ENDCOUNT, m_nEndPointCount);
    SetDlgItemDouble(IDC_ENDDIST, m_dEndPointDistance, 3);
    SetDlgItemDouble(IDC_ENDTIME, m_dEndPointTime, 3);
    SetDlgItemInt(IDC_ENDCYCLES, m_nEndPointCycles);

    if (m_bOptimizeMode) {
        SetCheck(IDC_OPTIMIZE, m_nOptimiseEnable ? BST_CHECKED : BST_UNCHECKED);
        for (int id : {IDC_ENDCOMP, IDC_ACCDIST, IDC_BREAKANGLE})
            EnableDlgItem(id, m_nOptimiseEnable != 0);
        SetDlgItemText(IDC_OPTIMIZE, gf_Str("ENOPTMIZEMODE", "Enable optimize mode"));
        SetDlgItemText(IDC_CAP_JUMPPOSTC, gf_Str("MINJUMPDELAY", "Min jump delay"));
        SetDlgItemText(IDC_CAP_JUMPDISTTC, gf_Str("MAXJUMPDELAY", "Max jump delay"));
        SetDlgItemText(IDC_CAP_MAXJUMPLEN, gf_Str("MAXJUMPLENLIMIT", "Max limit length"));
        SetDlgItemText(IDC_UNIT_MAXJUMPLEN, unit);
        SetDlgItemText(IDC_CAP_ENDCOMP, gf_Str("ENDLENGTH", "End length"));
        SetDlgItemText(IDC_CAP_ACCDIST, gf_Str("STARTLENGTH", "Start length"));
        SetDlgItemText(IDC_CAP_BREAKANGLE, gf_Str("BREAKANGLE", "Break angle"));
        SetDlgItemText(IDC_UNIT_BREAKANGLE, gf_Str("DEGREE", "deg"));
        for (int id : {IDC_CAP_MAXJUMPLEN, IDC_MAXJUMPLEN, IDC_UNIT_MAXJUMPLEN, IDC_OPTIMIZE,
                       IDC_CAP_BREAKANGLE, IDC_BREAKANGLE, IDC_UNIT_BREAKANGLE})
            ShowDlgItem(id, true);
        SetDlgItemInt(IDC_JUMPPOSTC, m_nMinJumpDelay);
        SetDlgItemInt(IDC_JUMPDISTTC, m_nMaxJumpDelay);
        SetDlgItemDouble(IDC_MAXJUMPLEN, m_dMaxJumpLength, 3);
        SetDlgItemDouble(IDC_BREAKANGLE, m_dBreakAngle, 2);
    }

    if (m_nHideTC) {
        SetDlgItemText(IDC_CAP_LASERONTC, gf_Str("STARTTC", "Laser On TC"));
        SetDlgItemText(IDC_CAP_LASEROFFTC, gf_Str("LASEROFFTC", "Laser Off TC"));
        SetDlgItemText(IDC_CAP_ENDTC, gf_Str("ENDTC", "End TC"));
        SetDlgItemText(IDC_CAP_POLYTC, gf_Str("POLYTC", "Polygon TC"));
        for (int id : {IDC_UNIT_LASERONTC, IDC_UNIT_LASEROFFTC, IDC_UNIT_ENDTC, IDC_UNIT_POLYTC})
            SetDlgItemText(id, us);
        SetDlgItemInt(IDC_LASERONTC, m_nLaserOnTC);
        SetDlgItemInt(IDC_LASEROFFTC, m_nLaserOffTC);
        SetDlgItemInt(IDC_ENDTC, m_nEndTC);
        SetDlgItemInt(IDC_POLYTC, m_nPolygonTC);
        ShowDlgItem(IDC_GRP_TC, true);
    }

    if (m_nPenFactor) {
        // Reduced to jump speed, point time, the pulse-point rows, YAG optimise and wobble; the
        // hidden values still travel back unchanged.
        for (int id : {IDC_GRP_TC, IDC_GRP_JUMP, IDC_GRP_ENDPTS, IDC_CAP_JUMPPOSTC, IDC_JUMPPOSTC,
                       IDC_UNIT_JUMPPOSTC, IDC_CAP_JUMPDISTTC, IDC_JUMPDISTTC, IDC_UNIT_JUMPDISTTC,
                       IDC_CAP_MAXJUMPLEN, IDC_MAXJUMPLEN, IDC_UNIT_MAXJUMPLEN})
            ShowDlgItem(id, false);
    }
    return true;
}

void CDlgAdvanceMarkParam::ShowYagOptionIcon()
{
    m_nYagOptionIcon = m_nYagOption2 ? ICON_YAGOPTION_ON : ICON_YAGOPTION_OFF;
    if (auto* b = GetDlgItem<QPushButton>(IDC_YAGOPTION))
        b->setIcon(YagOptionPixmap(m_nYagOption2 != 0));
}

void CDlgAdvanceMarkParam::OnYagOption()
{
    m_nYagOption2 = m_nYagOption2 ? 0 : 1;
    ShowYagOptionIcon();
}

void CDlgAdvanceMarkParam::OnYagOptimize()
{
    m_nYagOptimize = m_nYagOptimize ? 0 : 1;
    SetCheck(IDC_YAGOPTIMIZE, m_nYagOptimize ? BST_CHECKED : BST_UNCHECKED);
    ShowDlgItem(IDC_YAGOPTION, m_nYagOptimize != 0);
}

void CDlgAdvanceMarkParam::OnPulsePointMode()
{
    m_nPulsePointMode = m_nPulsePointMode ? 0 : 1;
    SetCheck(IDC_PULSEMODE, m_nPulsePointMode ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_PULSEPER, m_nPulsePointMode != 0);
}

void CDlgAdvanceMarkParam::OnEnableOptimize()
{
    m_nOptimiseEnable = GetCheck(IDC_OPTIMIZE) == BST_CHECKED ? 1 : 0;
    for (int id : {IDC_ENDCOMP, IDC_ACCDIST, IDC_BREAKANGLE})
        EnableDlgItem(id, m_nOptimiseEnable != 0);
}

int CDlgAdvanceMarkParam::EditInt(int id) const
{
    return LeadingInt(GetDlgItemText(id));
}

double CDlgAdvanceMarkParam::EditDouble(int id) const
{
    return GetDlgItemNumber(id);
}

void CDlgAdvanceMarkParam::OnDestroy()
{
    CDialog::OnDestroy();
    ReadBack();
}

void CDlgAdvanceMarkParam::ReadBack()
{
    m_nJumpPositionTC = std::max(0, EditInt(IDC_JUMPPOSTC));
    m_nJumpDistanceTC = std::max(0, EditInt(IDC_JUMPDISTTC));
    m_dJumpSpeed = std::max(0.001, EditDouble(IDC_JUMPSPEED));
    if (m_bOptimizeMode) {
        m_nOptimiseEnable = GetCheck(IDC_OPTIMIZE) == BST_CHECKED ? 1 : 0;
        m_dBreakAngle = std::max(1.0, EditDouble(IDC_BREAKANGLE));
        m_nMinJumpDelay = std::max(0, EditInt(IDC_JUMPPOSTC));
        m_nMaxJumpDelay = std::max(m_nMinJumpDelay, EditInt(IDC_JUMPDISTTC));
        m_dMaxJumpLength = std::max(0.0, EditDouble(IDC_MAXJUMPLEN));
    }
    m_dEndCompensation = std::max(0.0, EditDouble(IDC_ENDCOMP));
    m_dAccelerationDistance = std::max(0.0, EditDouble(IDC_ACCDIST));
    m_dPointTime = std::max(0.001, EditDouble(IDC_POINTTIME));
    m_nPulsesPerPoint = std::clamp(EditInt(IDC_PULSEPER), 1, 1000);
    m_nPulsePointMode = GetCheck(IDC_PULSEMODE) == BST_CHECKED ? 1 : 0;
    m_nYagOptimize = GetCheck(IDC_YAGOPTIMIZE) == BST_CHECKED ? 1 : 0;
    m_nWobble = GetCheck(IDC_WOBBLE) == BST_CHECKED ? 1 : 0;
    auto wobbleLimit = [this](double v) {
        return m_bInch ? std::max(0.001, v) : std::clamp(v, 0.01, 100.0);
    };
    m_dWobbleDiameter = wobbleLimit(EditDouble(IDC_WOBBLEDIA));
    m_dWobbleDistance = wobbleLimit(EditDouble(IDC_WOBBLEDIST));
    m_nEndAddPoints = GetCheck(IDC_ENDADDPTS) == BST_CHECKED ? 1 : 0;
    m_nEndPointCount = EditInt(IDC_ENDCOUNT);
    m_dEndPointDistance = EditDouble(IDC_ENDDIST);
    m_dEndPointTime = EditDouble(IDC_ENDTIME);
    m_nEndPointCycles = EditInt(IDC_ENDCYCLES);
    if (m_nHideTC) {
        m_nLaserOnTC = std::clamp(EditInt(IDC_LASERONTC), LASERON_TC_MIN, LASERON_TC_MAX);
        m_nEndTC = std::clamp(EditInt(IDC_ENDTC), 0, END_TC_MAX);
        m_nPolygonTC = std::clamp(EditInt(IDC_POLYTC), 0, POLY_TC_MAX);
        m_nLaserOffTC = std::clamp(EditInt(IDC_LASEROFFTC), 0, LASEROFF_TC_MAX);
    }
}
