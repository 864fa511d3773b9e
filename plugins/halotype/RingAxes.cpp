#include "plugins/halotype/RingAxes.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingUi.h"

#include <QRegularExpression>

#include <cmath>

QString gf_RingStr(const char* key, const char* english)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(english));
}

int gf_RingAtoi(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void CRingAxes::DeriveRoles()
{
    m_nRotaryAxis = m_nAxis1 = m_nZAxis = -1;
    if (!m_pDev)
        return;
    const RingAxisRoles roles = CRingBoard::GetAxisRoles(m_pDev->m_cfg);
    m_nRotaryAxis = roles.nRotary;
    m_nAxis1 = roles.nAxis1;
    m_nZAxis = roles.nZ;
}

double CRingAxes::CurCoor(int a) const
{
    return m_pDev && IsValidAxis(a) ? m_pDev->m_dCurCoor[a] : 0.0;
}

int CRingAxes::GuardedMove(int a, double target, int flag, double* start, bool rebase)
{
    (void)flag;   // the return moves name their targets absolutely too
    if (!m_pDev || !IsValidAxis(a))
        return ZEL_OK;
    const ZelAxisCfg& c = m_pDev->m_cfg.axis[a];
    if (c.nHoming && (target < c.dMin || target > c.dMax))
        return ZEL_ERR_OUTRANGE;
    const double perPulse = m_pDev->m_dDistPerPulse[a];
    const double pulses = perPulse > 0.0 ? std::trunc(target / perPulse + 0.5) : 0.0;
    if (rebase && !c.nHoming && (pulses >= PULSE_WINDOW || pulses <= -PULSE_WINDOW)) {
        m_pDev->UpdateCurAxisCoor(a);
        const double cur = m_pDev->m_dCurCoor[a];
        if (const int r = m_pDev->Reset())
            return r;
        // The axis counts from 0 at its present place now; the start moves along.
        if (start)
            *start -= cur;
        target -= cur;
        if (m_pUi)
            m_pUi->ApplyBoardSetup();
    }
    const int r = m_pDev->AxisMoveTo(a, target, 0, 1);
    if (r == ZEL_ERR_USERSTOPMARK2) {
        if (m_pUi)
            m_pUi->ApplyBoardSetup();
        return r;
    }
    if (r)
        return r;
    ShowAxisPositions();
    return ZEL_OK;
}

int CRingAxes::MoveRotaryAxis(double target, int flag)
{
    return GuardedMove(m_nRotaryAxis, target, flag, &m_dRotaryStart, true);
}

int CRingAxes::MoveAxis1(double target, int flag)
{
    return GuardedMove(m_nAxis1, target, flag, &m_dAxis1Start, true);
}

int CRingAxes::MoveZAxis(double target, int flag)
{
    return GuardedMove(m_nZAxis, target, flag, nullptr, false);
}

double CRingAxes::AxisCoorToAngle(int a) const
{
    double v = CurCoor(a);
    if (!m_pDev || !IsValidAxis(a))
        return v;
    const ZelAxisCfg& c = m_pDev->m_cfg.axis[a];
    const double rev = c.dRevFactor[0] * c.dRevFactor[1];
    const double perPulse = m_pDev->m_dDistPerPulse[a];
    if (c.nRotary && rev != 0.0 && perPulse != 0.0)
        v = v / perPulse * 360.0 / rev;
    return v;
}

double CRingAxes::AngleToAxisCoor(int a, double degrees) const
{
    if (!m_pDev || !IsValidAxis(a) || !m_pDev->m_cfg.axis[a].nRotary)
        return degrees;
    const ZelAxisCfg& c = m_pDev->m_cfg.axis[a];
    return c.dRevFactor[0] * c.dRevFactor[1] * m_pDev->m_dDistPerPulse[a] * degrees / 360.0;
}

void CRingAxes::ShowAxisPositions()
{
    if (!m_pUi)
        return;
    const int r = m_nRotaryAxis == 0 ? 0 : 1;
    const double rot = m_bMoveUseAngle ? AxisCoorToAngle(r) : CurCoor(r);
    m_pUi->SetText(IDC_RING_XPOS, QString::asprintf("%.3f", rot));
    m_pUi->SetText(IDC_RING_ZPOS, QString::asprintf("%.3f", CurCoor(m_nZAxis == 0 ? 0 : 1)));
}

void CRingAxes::TakeStartCoordinates()
{
    if (!m_pDev)
        return;
    m_pDev->UpdateCurAxisCoor(0);
    m_pDev->UpdateCurAxisCoor(1);
    m_dRotaryStart = CurCoor(m_nRotaryAxis);
    m_dAxis1Start = CurCoor(m_nAxis1);
    m_dZStart = CurCoor(m_nZAxis);
}

bool CRingAxes::RequireAxis(int a, const char* key, const char* english) const
{
    if (IsValidAxis(a))
        return true;
    if (m_pUi)
        m_pUi->Box(gf_RingStr(key, english), QString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CRingAxes::RequireRotaryAxis() const
{
    return RequireAxis(m_nRotaryAxis, "NOROTARYAXIS",
                       "No rotary axis is set up, so the ring cannot turn. In Param(F3), on the Axes page, "
                       "enable an axis and set its kind to 0 (rotary).");
}

bool CRingAxes::RequireZAxis() const
{
    return RequireAxis(m_nZAxis, "NOZAXIS",
                       "No Z axis is set up, so the height cannot be set. In Param(F3), on the Axes page, "
                       "enable an axis and set its kind to 2 (Z).");
}

int CRingAxes::HomingPrompt(int a, int n, bool ask, bool question)
{
    if (!m_pDev || !IsValidAxis(a) || !m_pDev->m_cfg.axis[a].nHoming)
        return HOME_NOT_NEEDED;
    if (ask && m_pDev->IsAxisGoHome(a))
        return HOME_NOT_NEEDED;
    if (question && m_pUi
        && m_pUi->Box(gf_RingStr("AXISMUSTGOHOME", "Axis Must Be Homed,Would You Like to Continue?"),
                      gf_RingStr("PROMPT", "Prompt"), MB_YESNO | MB_ICONEXCLAMATION)
               != IDYES)
        return HOME_ENDED;
    const int r = m_pDev->AxisGotoOrigin(a, n);
    if (r == ZEL_ERR_CMD_OUTTIME) {
        if (m_pUi) {
            m_pUi->Box(gf_RingStr("ZEROTIMEOUT", "Correct axis zero time out!"), QString(), MB_OK);
            m_pUi->ApplyBoardSetup();
        }
        return HOME_ENDED;
    }
    if (r == ZEL_ERR_USERSTOPMARK2 || r == ZEL_ERR_USERSTOPMARK) {
        if (m_pUi)
            m_pUi->ApplyBoardSetup();
        return HOME_ENDED;
    }
    return HOME_DONE;
}
