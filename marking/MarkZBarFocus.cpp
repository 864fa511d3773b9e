// CMarkZBar: focus finding by hand and auto focus with the height sensor.

#include "marking/DlgFindFocus.h"
#include "marking/MarkZBar.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/zel1/QComByte.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/SimHeightSensor.h"
#include "platform/zel1/ZelDev.h"

#include <cmath>

namespace {

const QString AUTOFOCUS = QStringLiteral("AUTOFOCUSPORT");

// The sensor's request: "M0" CR LF.
constexpr char SENSOR_REQUEST[4] = {0x4D, 0x30, 0x0D, 0x0A};
constexpr int SENSOR_ANSWER_MAX = 100;
// A search never takes more steps than this, whatever the axis range says.
constexpr int SEARCH_STEPS_LIMIT = 100000;

} // namespace

void CMarkZBar::ReadAutoFocusSettings()
{
    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    const auto text = [&custom](const char* key) { return custom.GetValue(AUTOFOCUS, QString::fromLatin1(key)); };
    const auto readInt = [&text](const char* key, int& v) {
        if (const QString t = text(key); !t.isEmpty())
            v = t.toInt();
    };
    const auto readNumber = [&text](const char* key, double& v) {
        if (const QString t = text(key); !t.isEmpty())
            v = ATOF(t);
    };
    readInt("ENABLE", m_nAutoFocus);
    if (!m_nAutoFocus)
        return;
    readInt("INPORT", m_nAutoFocusIn);
    readInt("COMPORT", m_nComPort);
    readNumber("STD1", m_dStd1);
    readNumber("STD2", m_dStd2);
    readNumber("REAL1", m_dReal1);
    readNumber("REAL2", m_dReal2);
    readInt("USENEWMETHOD", m_nNewMethod);
    readNumber("ZEROVALUE", m_dZeroValue);
    readNumber("MOVEDISTMAX", m_dMoveMax);
    readNumber("MOVEDISTMIN", m_dMoveMin);
    readInt("ALWAYSFINDFOCUS", m_nAlwaysFind);
    if (const QString t = text("PORTNAME"); !t.isEmpty())
        m_strPortName = t;
}

void CMarkZBar::OpenSensorPort()
{
    ReadAutoFocusSettings();
    if (!m_nAutoFocus)
        return;
    m_pCom = std::make_unique<CQComByte>();
    m_pCom->m_nPort = static_cast<quint8>(m_nComPort);
    bool opened = false;
    if (m_strPortName.compare(QStringLiteral("sim"), Qt::CaseInsensitive) == 0) {
        // The simulated sensor reads the simulated Z axis.
        CZelDev* dev = GetZelDev();
        CSimBoard* sim = dev ? dev->GetSimBoard() : nullptr;
        const int axis = m_nZAxis;
        m_pSimSensor = std::make_unique<CSimHeightSensor>(
            [sim, axis] { return sim && axis >= 0 ? sim->GetAxis(axis).dPos : 0.0; });
        if (m_pSimSensor->Open()) {
            m_pCom->SetPortName(m_pSimSensor->GetPortName());
            opened = m_pCom->Connect() != 0;
        }
    } else {
        opened = m_pCom->Connect() != 0;
    }
    if (!opened) {
        MessageBox(gf_Str(QStringLiteral("AF_OPENPORTFAILED"), QStringLiteral("Open serial port failed!"))
                       + QString::asprintf("COM%d:", m_nComPort),
                   QString(), MB_OK);
        m_pCom.reset();
        m_pSimSensor.reset();
        return;
    }
    for (int id : {int(IDC_AUTOFOCUS), int(IDC_FINDFOCUS), int(IDC_ALWAYSCHECK)})
        ShowDlgItem(id, true);
    SetCheck(IDC_ALWAYSCHECK, m_nAlwaysFind ? BST_CHECKED : BST_UNCHECKED);
    if (m_nNewMethod)
        for (int id : {int(IDC_FOCUSLENGTH), int(IDC_BASEHEIGHT), int(IDC_PARTHEIGHT), int(IDC_FOCUSVALUE),
                       int(IDC_BASEVALUE), int(IDC_PARTVALUE)})
            ShowDlgItem(id, false);
}

CMarkZBar::SensorAnswer CMarkZBar::ParseSensorAnswer(const QByteArray& answer, double& reading)
{
    if (answer.size() <= 3 || !answer.startsWith("M0,"))
        return SENSOR_FORMAT;
    const QByteArray value = answer.mid(3);
    if (value.startsWith("Err"))
        return SENSOR_RANGE;
    // A value that is no number is a damaged answer, not a reading of 0.
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return SENSOR_FORMAT;
    reading = v;
    return SENSOR_OK;
}

int CMarkZBar::ReadFocusSensor(double& reading)
{
    if (!m_pCom)
        return 0;
    m_pCom->m_cTerminator = '\n';
    m_pCom->m_bEndAtTerminator = 1;
    m_pCom->Ask(SENSOR_REQUEST, 4, 3);
    if (!m_pCom->WaitForAnswer()) {
        MessageBox(gf_Str(QStringLiteral("AF_TIMEOUT"), QStringLiteral("Get focus failed! Out time")));
        return 0;
    }
    char buffer[SENSOR_ANSWER_MAX] = {};
    int length = 0;
    m_pCom->GetAnswer(buffer, SENSOR_ANSWER_MAX, length);
    switch (ParseSensorAnswer(QByteArray(buffer, length), reading)) {
    case SENSOR_OK: return 1;
    case SENSOR_RANGE:
        MessageBox(gf_Str(QStringLiteral("AF_OUTRANGE"), QStringLiteral("Focus out range!")));
        return 0;
    case SENSOR_FORMAT:
    default:
        MessageBox(gf_Str(QStringLiteral("AF_FORMAT"), QStringLiteral("Get focus failed! Format error!")));
        return 0;
    }
}

double CMarkZBar::HeightFromReading(double reading) const
{
    return m_dStd1 + (reading - m_dReal1) * (m_dStd2 - m_dStd1) / (m_dReal2 - m_dReal1);
}

int CMarkZBar::StepZ(double distance)
{
    CZelDev* dev = GetZelDev();
    if (!m_nHomed && (!dev || HasOriginFlag()))
        return 0;
    if (!dev || (m_nZAxis != 0 && m_nZAxis != 1))
        return 1;
    dev->m_nStopRequest = 0;
    dev->UpdateCurAxisCoor(m_nZAxis);
    if (dev->AxisMoveTo(m_nZAxis, dev->GetCoor(m_nZAxis) + distance, 0, 1) == ZEL_ERR_OUTRANGE) {
        Message(QStringLiteral("ERR_OUTRANGE"), QStringLiteral("Axis out range!"));
        return 0;
    }
    ShowZ();
    return 1;
}

int CMarkZBar::MaxSearchSteps(double step) const
{
    const CZelDev* dev = GetZelDev();
    if (!dev || (m_nZAxis != 0 && m_nZAxis != 1) || !(std::fabs(step) > 0.0))
        return 0;
    const ZelAxisCfg& a = dev->m_cfg.axis[m_nZAxis];
    const double steps = std::ceil(std::fabs(a.dMax - a.dMin) / std::fabs(step)) + 1.0;
    return steps < SEARCH_STEPS_LIMIT ? int(steps) : SEARCH_STEPS_LIMIT;
}

int CMarkZBar::SearchZero(bool atLeast, double step)
{
    const int maxSteps = MaxSearchSteps(step);
    for (int i = 0;; ++i) {
        double r = 0.0;
        if (!ReadFocusSensor(r))
            return 0;
        if (atLeast ? r >= m_dZeroValue : r <= m_dZeroValue)
            return 1;
        if (i >= maxSteps) {
            Message(QStringLiteral("AF_NOTFOUND"), QStringLiteral("Focus not found within the axis range!"));
            return 0;
        }
        if (!StepZ(step))
            return 0;
    }
}

int CMarkZBar::AutoFocus()
{
    if (m_bBusy)
        return 0;
    m_bBusy = 1;
    const int r = RunAutoFocus();
    EndBusy();
    UpdateControls();
    return r;
}

int CMarkZBar::RunAutoFocus()
{
    if (m_nNewMethod) {
        ReadAutoFocusSettings();
        // Without a Z axis the search would step without moving and never reach the zero.
        if ((m_nZAxis != 0 && m_nZAxis != 1) || !GetZelDev()) {
            Message(QStringLiteral("AF_NOZAXIS"), QStringLiteral("Auto focus needs a Z axis!"));
            return 0;
        }
        if (!(m_dMoveMax > 0.0) || !(m_dMoveMin > 0.0)) {
            Message(QStringLiteral("AF_BADSTEP"), QStringLiteral("The focus search steps must be greater than 0!"));
            return 0;
        }
        double r = 0.0;
        if (!ReadFocusSensor(r))
            return 0;
        const bool below = r < m_dZeroValue;
        // Coarse towards the zero, then fine back until the reading is on this side of it.
        if (!SearchZero(below, below ? m_dMoveMax : -m_dMoveMax))
            return 0;
        if (!SearchZero(!below, below ? -m_dMoveMin : m_dMoveMin))
            return 0;
        m_dZ[ZV_PARTHEIGHT] = m_dZ[ZV_BASEHEIGHT] - m_dZ[ZV_FOCUSLENGTH] - m_dZ[ZV_ZADJUSTMENT]
                              - GetZelDev()->GetCoor(m_nZAxis);
        SetDlgItemText(IDC_PARTVALUE, gf_GetFloatStr(m_dZ[ZV_PARTHEIGHT], 3));
        SaveZParam();
        return 1;
    }
    if (!m_pCom)
        return 1;
    ReadAutoFocusSettings();
    // Two equal readings give no line to convert through.
    if (m_dReal1 == m_dReal2) {
        Message(QStringLiteral("AF_SAMEREAL"), QStringLiteral("The two calibration readings are equal!"));
        return 0;
    }
    double r = 0.0;
    if (ReadFocusSensor(r)) {
        m_dZ[ZV_PARTHEIGHT] = HeightFromReading(r);
        SetDlgItemText(IDC_PARTVALUE, gf_GetFloatStr(m_dZ[ZV_PARTHEIGHT], 3));
        SaveZParam();
    }
    return 1;
}

void CMarkZBar::OnAutoFocus()
{
    if (!m_bBusy)
        AutoFocus();
}

void CMarkZBar::WriteCustomAutoFocus(bool zero)
{
    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    if (zero)
        custom.SetValueF(AUTOFOCUS, QStringLiteral("ZEROVALUE"), m_dZeroValue);
    custom.SetValueI(AUTOFOCUS, QStringLiteral("ALWAYSFINDFOCUS"), m_nAlwaysFind);
    if (!custom.WriteFile())
        ShowSaveError(custom.GetPath());
}

bool CMarkZBar::BeforeMark()
{
    m_nAlwaysFind = GetCheck(IDC_ALWAYSCHECK) == BST_CHECKED ? 1 : 0;
    if (!m_nAutoFocus || !m_nAlwaysFind)
        return true;
    WriteCustomAutoFocus(false);
    return AutoFocus() != 0;
}

void CMarkZBar::OnFindFocus()
{
    if (m_bBusy)
        return;
    m_bBusy = 1;
    int result = IDCANCEL;
    {
        CDlgFindFocus dlg(this, this);
        dlg.m_pZelDev = GetZelDev();
        dlg.m_dStep = StepFromField();
        dlg.m_nZAxis = m_nZAxis;
        result = dlg.DoModal();
    }
    CZelDev* dev = GetZelDev();
    if (result == IDOK && dev && (m_nZAxis == 0 || m_nZAxis == 1)) {
        m_dZ[ZV_FOCUSLENGTH] = m_dZ[ZV_BASEHEIGHT] - (m_dZ[ZV_PARTHEIGHT] + m_dZ[ZV_ZADJUSTMENT])
                               - dev->GetCoor(m_nZAxis);
        SetDlgItemText(IDC_FOCUSVALUE, gf_GetFloatStr(m_dZ[ZV_FOCUSLENGTH], 3));
        SaveZParam();
        double r = 0.0;
        if (m_nNewMethod && ReadFocusSensor(r)) {
            m_dZeroValue = r;
            WriteCustomAutoFocus(true);
        }
    }
    EndBusy();
    UpdateControls();
}
