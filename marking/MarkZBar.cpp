#include "marking/MarkZBar.h"
#include "platform/gometa/UnitScale.h"

#include "marking/MarkBarPoller.h"
#include "marking/MarkRun.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/QComByte.h"
#include "platform/zel1/SimHeightSensor.h"
#include "platform/zel1/ZelDev.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

const QString ZPARAM = QStringLiteral("ZPARAM");

// Captions and keys of the four values, in ZValue order.
struct ZValueRow
{
    int button;
    int field;
    const char* key;      // language key and caption
    const char* text;
    const char* fileKey;  // key in "MarkZ.par"
    bool signedValue;     // Z Adjustment keeps its sign
};
const ZValueRow Z_VALUES[CMarkZBar::ZV_COUNT] = {
    {CMarkZBar::IDC_FOCUSLENGTH, CMarkZBar::IDC_FOCUSVALUE, "FOCUSLENGTH", "Focus Length", "FocusLength", false},
    {CMarkZBar::IDC_BASEHEIGHT, CMarkZBar::IDC_BASEVALUE, "BASEHEIGHT", "Base Height", "BaseHeight", false},
    {CMarkZBar::IDC_PARTHEIGHT, CMarkZBar::IDC_PARTVALUE, "PARTHEIGHT", "Part Height", "PartHeight", false},
    {CMarkZBar::IDC_ZADJUSTMENT, CMarkZBar::IDC_ZADJVALUE, "ZADJUSTMENT", "Z Adjustment", "ZAdjustment", true},
};

QString Str(const char* key, const char* text)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(text));
}

// Our own arrows for Z+ (up) and Z- (down).
QPixmap ArrowPixmap(bool up)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 80, 160));
    const QPolygonF tri = up ? QPolygonF({QPointF(10, 3), QPointF(18, 15), QPointF(2, 15)})
                             : QPolygonF({QPointF(10, 17), QPointF(18, 5), QPointF(2, 5)});
    p.drawPolygon(tri);
    return pm;
}

int UnitFlag()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType != 0 ? 1 : 0;
}

} // namespace

CMarkZBar::CMarkZBar(QWidget* parent) : CMarkBar(parent, IDD)
{
    // The Z bar works without the pen factors and the long-text switch.
    m_nUsePenM = 0;
    m_nLongText = 0;
    m_pBoard->SetZHead(true);
    m_pPoller->SetLatchIgnored(true);
    if (UnitFlag())
        m_dStep = gb_UnitFactor(1);

    auto* grid = new QGridLayout;
    auto button = [this](int id, const QString& text) {
        QPushButton* b = AddButton(id, text);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto field = [this](int id) {
        QLineEdit* e = AddEdit(id);
        e->setReadOnly(true);
        e->setMaximumWidth(80);
        return e;
    };
    QPushButton* up = button(IDC_ZUP, QStringLiteral("Z+"));
    up->setIcon(ArrowPixmap(true));
    QPushButton* down = button(IDC_ZDOWN, QStringLiteral("Z-"));
    down->setIcon(ArrowPixmap(false));
    grid->addWidget(up, 0, 0);
    grid->addWidget(down, 1, 0);
    grid->addWidget(AddStatic(IDC_STEPLABEL, QStringLiteral("Axis step")), 0, 1);
    QLineEdit* step = AddEdit(IDC_STEP);
    step->setMaximumWidth(70);
    grid->addWidget(step, 1, 1);
    grid->addWidget(AddStatic(IDC_ZLABEL, QStringLiteral("Z")), 0, 2);
    grid->addWidget(field(IDC_ZPOS), 1, 2);
    grid->addWidget(button(IDC_ORIGIN, QStringLiteral("Origin")), 0, 3);
    for (int i = 0; i < ZV_COUNT; ++i) {
        const ZValueRow& r = Z_VALUES[i];
        grid->addWidget(button(r.button, QString::fromLatin1(r.text)), i % 2, 4 + (i / 2) * 2);
        grid->addWidget(field(r.field), i % 2, 5 + (i / 2) * 2);
    }
    grid->addWidget(button(IDC_FINDFOCUS, QStringLiteral("Find focus")), 0, 8);
    grid->addWidget(button(IDC_AUTOFOCUS, QStringLiteral("Auto focus")), 1, 8);
    grid->addWidget(AddCheck(IDC_ALWAYSCHECK, QStringLiteral("Always check focus before marking")), 2, 4, 1, 5);
    // Before the stretch that keeps the lamp and the labels at the right.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
        row->insertLayout(qMax(0, row->count() - 4), grid);
    for (int id : {int(IDC_FINDFOCUS), int(IDC_AUTOFOCUS), int(IDC_ALWAYSCHECK)})
        ShowDlgItem(id, false);

    HandleClick(IDC_ZUP, [this] { OnCommandId(IDC_ZUP); });
    HandleClick(IDC_ZDOWN, [this] { OnCommandId(IDC_ZDOWN); });
    HandleClick(IDC_ORIGIN, [this] { OnCommandId(IDC_ORIGIN); });
    for (const ZValueRow& r : Z_VALUES)
        HandleClick(r.button, [this, id = r.button] { OnCommandId(id); });
    HandleClick(IDC_FINDFOCUS, [this] { OnCommandId(IDC_FINDFOCUS); });
    HandleClick(IDC_AUTOFOCUS, [this] { OnCommandId(IDC_AUTOFOCUS); });
    // For the notice of a switch of the length unit.
    gf_AddEntityWnd(this);
}

CMarkZBar::~CMarkZBar()
{
    gf_RemoveEntityWnd(this);
}

// ---------------------------------------------------------------- start-up and life

void CMarkZBar::CreateExtra()
{
    SetDlgItemText(IDC_STEPLABEL, Str("AXISSTEP", "Axis step"));
    SetDlgItemDouble(IDC_STEP, m_dStep, 3);
    SetDlgItemText(IDC_ORIGIN, Str("ORIGIN", "Origin"));
    for (const ZValueRow& r : Z_VALUES)
        SetDlgItemText(r.button, Str(r.key, r.text));
    SetDlgItemText(IDC_FINDFOCUS, Str("FINDFOCUS", "Find focus"));
    SetDlgItemText(IDC_AUTOFOCUS, Str("AUTOFOCUS", "Auto focus"));
    SetDlgItemText(IDC_ALWAYSCHECK, Str("ALWAYZCHECKFOCUSBEFOREMAK", "Always check focus before marking"));

    ChooseZAxis();
    LoadZParam();
    ShowZValues();
    ShowZ();
    EnableDlgItem(IDC_PARTCOUNT, false);

    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    if (const QString home = custom.GetValue(QStringLiteral("TOLVEX_FORZ"), QStringLiteral("ENABLEAUTOHOME"));
        !home.isEmpty() && home.toInt() != 0)
        OnOrigin();
    const QString ports = QStringLiteral("ZUPDOWMPORT");
    if (const QString enable = custom.GetValue(ports, QStringLiteral("ENABLE")); !enable.isEmpty())
        m_nZPortEnable = enable.toInt();
    if (m_nZPortEnable) {
        if (const QString v = custom.GetValue(ports, QStringLiteral("UP_PORT")); !v.isEmpty())
            m_nUpPort = v.toInt();
        if (const QString v = custom.GetValue(ports, QStringLiteral("DOWN_PORT")); !v.isEmpty())
            m_nDownPort = v.toInt();
        if (const QString v = custom.GetValue(ports, QStringLiteral("STEP")); !v.isEmpty())
            m_dPortStep = ATOF(v);
    }
    OpenSensorPort();
}

void CMarkZBar::OnDestroy()
{
    m_pCom.reset();
    m_pSimSensor.reset();
    CMarkBar::OnDestroy();
}

void CMarkZBar::BoardArrived()
{
    m_nHomed = 0;
    CMarkBar::BoardArrived();
    ShowZ();
}

// ---------------------------------------------------------------- commands

bool CMarkZBar::HasOriginFlag() const
{
    const CZelDev* dev = GetZelDev();
    return dev && (m_nZAxis == 0 || m_nZAxis == 1) && dev->m_cfg.axis[m_nZAxis].nHoming != 0;
}

bool CMarkZBar::IsHeldByOrigin() const
{
    return !m_nHomed && HasOriginFlag();
}

bool CMarkZBar::CanRun() const
{
    return m_nZAxis == -1 || m_nHomed;
}

bool CMarkZBar::IsCommandEnabled(int id) const
{
    CZelDev* dev = GetZelDev();
    const bool valid = dev && dev->IsValidDev();
    const bool axis = m_nZAxis != -1;
    switch (id) {
    case IDC_ZUP: case IDC_ZDOWN: return valid && !IsHeldByOrigin();
    case IDC_ORIGIN: return valid && axis && HasOriginFlag();
    case IDC_FOCUSLENGTH: case IDC_BASEHEIGHT: case IDC_PARTHEIGHT: case IDC_ZADJUSTMENT:
        return valid && axis;
    case IDC_FINDFOCUS: case IDC_AUTOFOCUS: return valid && axis && !IsHeldByOrigin();
    case IDC_F6: case IDC_F7: return false;
    default: return CMarkBar::IsCommandEnabled(id);
    }
}

void CMarkZBar::UpdateControls()
{
    CMarkBar::UpdateControls();
    for (int id : {int(IDC_ZUP), int(IDC_ZDOWN), int(IDC_ORIGIN), int(IDC_FOCUSLENGTH), int(IDC_BASEHEIGHT),
                   int(IDC_PARTHEIGHT), int(IDC_ZADJUSTMENT), int(IDC_FINDFOCUS), int(IDC_AUTOFOCUS)})
        EnableDlgItem(id, IsCommandEnabled(id));
}

void CMarkZBar::OnCommandId(int id)
{
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case IDC_ZUP: OnZUp(); break;
    case IDC_ZDOWN: OnZDown(); break;
    case IDC_ORIGIN: OnOrigin(); break;
    case IDC_FOCUSLENGTH: OnValueButton(ZV_FOCUSLENGTH); break;
    case IDC_BASEHEIGHT: OnValueButton(ZV_BASEHEIGHT); break;
    case IDC_PARTHEIGHT: OnValueButton(ZV_PARTHEIGHT); break;
    case IDC_ZADJUSTMENT: OnValueButton(ZV_ZADJUSTMENT); break;
    case IDC_FINDFOCUS: OnFindFocus(); break;
    case IDC_AUTOFOCUS: OnAutoFocus(); break;
    default: CMarkBar::OnCommandId(id); return;
    }
    UpdateControls();
}

void CMarkZBar::InitRunAxis(CMarkRun& run) const
{
    run.m_nAxisEnable = m_nZAxis != -1 ? 1 : 0;
    run.m_nAxis = m_nZAxis;
    run.m_dFocusLength = m_dZ[ZV_FOCUSLENGTH];
    run.m_dBaseHeight = m_dZ[ZV_BASEHEIGHT];
    run.m_dPartHeight = m_dZ[ZV_PARTHEIGHT];
    run.m_dZAdjust = m_dZ[ZV_ZADJUSTMENT];
    run.m_nLongText = 0;
}

bool CMarkZBar::OutputsConflict(const ZelCfg& c) const
{
    // The Z bar's machines have no finish-pulse output to keep apart.
    return (ZelBitUsable(c.nRedOutBit) && (c.nRedOutBit == c.nBusyOutBit || c.nRedOutBit == c.nPowerOutBit))
           || (ZelBitUsable(c.nBusyOutBit) && c.nBusyOutBit == c.nPowerOutBit);
}

void CMarkZBar::AfterParamAccepted()
{
    ChooseZAxis();
    ShowZ();
}

// ---------------------------------------------------------------- Z axis

int CMarkZBar::ChooseZAxis(const ZelCfg& cfg)
{
    int axis = -1;
    for (int i = 0; i < ZEL_AXIS_COUNT; ++i)
        if (cfg.axis[i].nEnable && cfg.axis[i].nKind == 2)
            axis = i;
    return axis;
}

void CMarkZBar::ChooseZAxis()
{
    const CZelDev* dev = GetZelDev();
    m_nZAxis = dev ? ChooseZAxis(dev->m_cfg) : -1;
}

QString CMarkZBar::ZPosText() const
{
    CZelDev* dev = GetZelDev();
    if (!dev || (m_nZAxis != 0 && m_nZAxis != 1))
        return QString();
    return gf_GetFloatStr(dev->GetCoor(m_nZAxis), 3);
}

void CMarkZBar::ShowZ()
{
    const QString text = ZPosText();
    SetDlgItemText(IDC_ZPOS, text);
    if (QWidget* w = GetDlgItem(IDC_ZPOS); w && !text.isEmpty())
        w->repaint();
}

void CMarkZBar::JogZ(double distance)
{
    if (IsHeldByOrigin() || m_bBusy)
        return;
    m_bBusy = 1;
    CZelDev* dev = GetZelDev();
    if (dev && (m_nZAxis == 0 || m_nZAxis == 1)) {
        // A stop left from an earlier run must not refuse the move.
        dev->m_nStopRequest = 0;
        dev->UpdateCurAxisCoor(m_nZAxis);
        const double target = dev->GetCoor(m_nZAxis) + distance;
        if (dev->AxisMoveTo(m_nZAxis, target, 0, 1) == ZEL_ERR_OUTRANGE)
            Message(QStringLiteral("ERR_OUTRANGE"), QStringLiteral("Axis out range!"));
        ShowZ();
    }
    EndBusy();
}

double CMarkZBar::StepFromField()
{
    m_dStep = GetDlgItemNumber(IDC_STEP);
    return m_dStep;
}

void CMarkZBar::OnZUp()
{
    JogZ(-StepFromField());
}

void CMarkZBar::OnZDown()
{
    JogZ(StepFromField());
}

void CMarkZBar::OnOrigin()
{
    CZelDev* dev = GetZelDev();
    if (!dev || (m_nZAxis != 0 && m_nZAxis != 1))
        return;
    if (HasOriginFlag()) {
        dev->m_nStopRequest = 0;
        const int r = dev->AxisGotoOrigin(m_nZAxis, 0);
        if (r == ZEL_OK) {
            m_nHomed = 1;
            ShowZ();
            UpdateControls();
            return;
        }
        if (r == ZEL_ERR_CMD_OUTTIME)
            Message(QStringLiteral("ZEROTIMEOUT"), QStringLiteral("Correct axis zero time out!"));
        else
            MessageBox(Str("ZEROFAILED", "Correct axis zero failed!") + QStringLiteral("\n")
                           + GetZelErrorText(static_cast<unsigned short>(r)),
                       QString(), MB_OK);
        dev->InitZel(1, 1);
        dev->UpdateCurAxisCoor(m_nZAxis);
        m_nHomed = 0;
    }
    ShowZ();
    UpdateControls();
}

bool CMarkZBar::ReadsOwnInputs() const
{
    return m_nZPortEnable || m_nAutoFocus;
}

bool CMarkZBar::PollOwnInputs(unsigned short word)
{
    const auto set = [word](int bit) { return ZelBitUsable(bit) && ((word >> bit) & 1u); };
    if (m_nZPortEnable && set(m_nUpPort)) {
        JogZ(-m_dPortStep);
        return true;
    }
    if (m_nZPortEnable && set(m_nDownPort)) {
        JogZ(m_dPortStep);
        return true;
    }
    if (m_nAutoFocus && set(m_nAutoFocusIn)) {
        AutoFocus();
        return true;
    }
    return false;
}

void CMarkZBar::OnTimer(int id)
{
    CZelDev* dev = GetZelDev();
    if (id != POLL_TIMER || !dev)
        return;
    // The held-back axis commands follow the homing state on the poll as the others do.
    m_pPoller->Tick(*dev, !m_bBusy && gf_GetMarkWnd() == this);
    if (GetZelDev() != dev)
        return;
    m_pPoller->MonitorStep(*dev);
    // The ring plug-in and the board's own resets move the axis too; while busy, the bar's own
    // moves show it after each step.
    if (!m_bBusy && GetDlgItemText(IDC_ZPOS) != ZPosText())
        ShowZ();
}

// ---------------------------------------------------------------- Z values

QString CMarkZBar::GetZParamPath()
{
    return gf_GetPlugPath() + QStringLiteral("MarkZ.par");
}

void CMarkZBar::LoadZParam()
{
    CQIniFile ini(GetZParamPath());
    ini.ReadFile();
    const QString unit = ini.GetValue(ZPARAM, QStringLiteral("UNIT"));
    if (!unit.isEmpty()) {
        for (int i = 0; i < ZV_COUNT; ++i)
            if (const QString v = ini.GetValue(ZPARAM, QString::fromLatin1(Z_VALUES[i].fileKey)); !v.isEmpty())
                m_dZ[i] = ATOF(v);
        m_nZUnit = unit.toInt() != 0 ? 1 : 0;
    }
    // Values held in the other unit (the file's, or the millimetre defaults) are converted.
    if (m_nZUnit != UnitFlag()) {
        for (double& v : m_dZ)
            v = gb_ScaleLength(v, gb_UnitFactor(UnitFlag()));
        m_nZUnit = UnitFlag();
    }
}

bool CMarkZBar::SaveZParam()
{
    CQIniFile ini(GetZParamPath());
    ini.ReadFile();
    // The unit of the numbers written, so the file is read right whatever the configuration says.
    ini.SetValueI(ZPARAM, QStringLiteral("UNIT"), m_nZUnit);
    for (int i = 0; i < ZV_COUNT; ++i)
        ini.SetValueF(ZPARAM, QString::fromLatin1(Z_VALUES[i].fileKey), m_dZ[i]);
    if (ini.WriteFile())
        return true;
    ShowSaveError(ini.GetPath());
    return false;
}

void CMarkZBar::ShowZValues()
{
    for (int i = 0; i < ZV_COUNT; ++i)
        SetDlgItemText(Z_VALUES[i].field, gf_GetFloatStr(m_dZ[i], 3));
}

void CMarkZBar::RescaleZValues(double factor)
{
    for (double& v : m_dZ)
        v = gb_ScaleLength(v, factor);
    // The sensor's calibration heights and search steps (its readings are its own unit).
    for (double* v : {&m_dStd1, &m_dStd2, &m_dMoveMax, &m_dMoveMin})
        *v = gb_ScaleLength(*v, factor);
    m_dStep = StepFromField() * factor;
    ShowZValues();
    SetDlgItemDouble(IDC_STEP, m_dStep, 3);
    ShowZ();
}

void CMarkZBar::OnUnitChanged()
{
    const int unit = UnitFlag();
    if (m_nZUnit == unit)
        return;
    RescaleZValues(gb_UnitFactor(unit));
    m_nZUnit = unit;
    SaveZParam();
}

void CMarkZBar::OnEntityMessage(int msg, quintptr, quintptr)
{
    if (msg == WM_ENT_UNITCHANGED)
        OnUnitChanged();
}

void CMarkZBar::OnValueButton(int which)
{
    if (which < 0 || which >= ZV_COUNT)
        return;
    const ZValueRow& r = Z_VALUES[which];
    QWidget* active = gf_GetActiveWnd();
    gf_SetActiveWnd(this);
    double v = m_dZ[which];
    QString text = QString::asprintf("%f", v);
    if (gf_DlgInputNumber(v, text, Str(r.key, r.text), QString(), QString()) == IDOK) {
        m_dZ[which] = r.signedValue ? v : std::abs(v);
        SetDlgItemText(r.field, gf_GetFloatStr(m_dZ[which], 3));
        SaveZParam();
    }
    gf_SetActiveWnd(active);
}
