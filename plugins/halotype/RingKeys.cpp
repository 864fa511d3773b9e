#include "plugins/halotype/RingKeys.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingLight.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingParam.h"
#include "plugins/halotype/RingUi.h"

#include <QKeyEvent>

#include <cmath>

namespace {

constexpr float STEP_MM[RING_STEP_COUNT] = {0.01f, 0.05f, 0.1f, 0.5f, 1, 2, 5, 10, 20, 50, 100};
constexpr float STEP_DEG[RING_STEP_COUNT] = {0.01f, 0.05f, 0.1f, 0.5f, 1, 2, 5, 10, 30, 45, 90};

struct EditRow
{
    int edit;              // the control showing the value
    const char* key;       // caption key and its default ("" for the fixed captions)
    const char* english;
    bool withUnit;         // the unit text as the note
    double min;            // bound below, mm for a length (the two heights take the absolute value instead)
    bool absolute;
    double CRingParam::*member;
};

constexpr EditRow EDITS[] = {
    {IDC_RING_DIAMETER_EDIT, "PARTDIA", "Part Diameter", true, CRingParam::MIN_DIAMETER, false, &CRingParam::m_dRingDiameter},
    {IDC_RING_HEIGHT_EDIT, "HEIGHT", "Height", false, CRingParam::MIN_SIZE, false, &CRingParam::m_dRingHeight},
    {IDC_RING_L_EDIT, nullptr, "L", false, CRingParam::MIN_SIZE, false, &CRingParam::m_dRingL},
    {IDC_RING_ANGLE_EDIT, nullptr, "Angle", false, 0.0, false, &CRingParam::m_dRingAngle},
    {IDC_RING_FOCUS_EDIT, "FOCUSLENGTH", "Focus Length", false, 0.0, true, &CRingParam::m_dFocusLength},
    {IDC_RING_BASE_EDIT, "BASEHEIGHT", "Base Height", false, 0.0, true, &CRingParam::m_dBaseHeight},
};

double Step(const float* table, int index)
{
    return index >= 0 && index < RING_STEP_COUNT ? static_cast<double>(table[index]) : 0.0;
}

} // namespace

double gf_RingStepMm(int index)
{
    return Step(STEP_MM, index);
}

double gf_RingStepDeg(int index)
{
    return Step(STEP_DEG, index);
}

bool CRingKeys::OnKey(const QKeyEvent* key)
{
    if (!key)
        return false;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    CRingUi* ui = m_ring.m_pUi;
    switch (key->key()) {
    case Qt::Key_Escape:
        // A running letter or light ends at the board's next step.
        if (m_ring.m_bBusy && m_ring.m_pDev) {
            m_ring.m_pDev->m_nStopRequest = 1;
            return true;
        }
        return false;
    case Qt::Key_F1: m_ring.m_pLight->OnLight(); return true;
    case Qt::Key_F2: m_ring.OnMark(); return true;
    case Qt::Key_F3:
        if (m_onParam && !m_ring.m_bBusy)
            m_onParam();
        return true;
    case Qt::Key_F5:
        if (m_onQuit && !m_ring.m_bBusy)
            m_onQuit();
        return true;
    case Qt::Key_PageUp:
        if (ui) {
            const int sel = ui->GetCurSel(IDC_RING_STEP);
            if (sel + 1 < ui->GetCount(IDC_RING_STEP))
                ui->SetCurSel(IDC_RING_STEP, sel + 1);
        }
        return true;
    case Qt::Key_PageDown:
        if (ui) {
            const int sel = ui->GetCurSel(IDC_RING_STEP);
            if (sel > 0)
                ui->SetCurSel(IDC_RING_STEP, sel - 1);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!ctrl)
            return false;
        OnJog(key->key() == Qt::Key_Left ? JOG_LEFT
              : key->key() == Qt::Key_Right ? JOG_RIGHT
              : key->key() == Qt::Key_Up ? JOG_ZUP
                                         : JOG_ZDOWN);
        return true;
    default:
        return false;
    }
}

void CRingKeys::OnJog(int jog)
{
    CZelDev* dev = m_ring.m_pDev;
    CRingAxes& axes = m_ring.m_axes;
    if (!dev || m_ring.m_bBusy)
        return;
    const bool rotary = jog == JOG_LEFT || jog == JOG_RIGHT;
    if (!(rotary ? axes.RequireRotaryAxis() : axes.RequireZAxis()))
        return;
    const int a = rotary ? axes.m_nRotaryAxis : axes.m_nZAxis;
    if (axes.HomingPrompt(a, rotary ? 0 : 1) != CRingAxes::HOME_NOT_NEEDED)
        return;
    dev->UpdateCurAxisCoor(a);
    const int sel = m_ring.m_pUi ? m_ring.m_pUi->GetCurSel(IDC_RING_STEP) : -1;
    const double sign = (jog == JOG_LEFT || jog == JOG_ZDOWN) ? 1.0 : -1.0;
    double target = 0.0;
    if (rotary && axes.m_bMoveUseAngle)
        target = axes.AngleToAxisCoor(a, axes.AxisCoorToAngle(a) + sign * gf_RingStepDeg(sel));
    else
        target = dev->m_dCurCoor[a] + sign * gf_MmToCfgUnit(gf_RingStepMm(sel));
    m_ring.m_bBusy = 1;
    dev->m_nStopRequest = 0;
    // Through the guarded moves: range test and, on a free rotary axis, the rebase.
    if (rotary)
        axes.MoveRotaryAxis(target, 0);
    else
        axes.MoveZAxis(target, 0);
    m_ring.m_bBusy = 0;
    axes.ShowAxisPositions();
}

void CRingKeys::OnRotaryHome()
{
    CZelDev* dev = m_ring.m_pDev;
    CRingAxes& axes = m_ring.m_axes;
    const int a = axes.m_nRotaryAxis;
    if (!dev || m_ring.m_bBusy || !axes.IsValidAxis(a))
        return;
    m_ring.m_bBusy = 1;
    dev->m_nStopRequest = 0;
    const int r = axes.HomingPrompt(a, 0, false);
    m_ring.m_bBusy = 0;
    if (r == CRingAxes::HOME_ENDED)
        return;
    dev->UpdateCurAxisCoor(a);
    axes.ShowAxisPositions();
    m_ring.ShowStatus(gf_RingStr("READY", "Ready"));
}

void CRingKeys::OnZHome()
{
    CZelDev* dev = m_ring.m_pDev;
    CRingAxes& axes = m_ring.m_axes;
    const int a = axes.m_nZAxis;
    if (!dev || m_ring.m_bBusy)
        return;
    if (axes.IsValidAxis(a)) {
        m_ring.m_bBusy = 1;
        dev->m_nStopRequest = 0;
        const int r = axes.HomingPrompt(a, 1, false, false);
        m_ring.m_bBusy = 0;
        if (r == CRingAxes::HOME_ENDED)
            return;
        dev->UpdateCurAxisCoor(a);
    }
    axes.ShowAxisPositions();
    m_ring.ShowStatus(gf_RingStr("READY", "Ready"));
}

void CRingKeys::OnEdit(int edit)
{
    CRingParam* param = m_ring.m_pParam;
    CRingUi* ui = m_ring.m_pUi;
    if (edit < EDIT_DIAMETER || edit > EDIT_BASE || !param || !ui || m_ring.m_bBusy)
        return;
    const EditRow& row = EDITS[edit];
    double value = param->*row.member;
    const QString text = row.absolute ? QString::asprintf("%f", value) : QString::asprintf("%.3f", value);
    const QString caption = row.key ? gf_RingStr(row.key, row.english) : QString::fromLatin1(row.english);
    const QString note = row.withUnit ? gf_GetUnitStr() : QString();
    if (ui->InputNumber(value, text, caption, QString(), note) == IDOK)
        SetGeometry(edit, value);
    else if (row.absolute)
        ui->SaveRingParam();   // the two heights are written whatever the answer, as they always were
}

bool CRingKeys::SetGeometry(int edit, double v)
{
    CRingParam* param = m_ring.m_pParam;
    CRingUi* ui = m_ring.m_pUi;
    if (edit < EDIT_DIAMETER || edit > EDIT_BASE || !param || !ui || m_ring.m_bBusy)
        return false;
    const EditRow& row = EDITS[edit];
    if (!std::isfinite(v))
        v = 0.0;
    const double min = gf_MmToUnit(row.min, param->m_nUnit);
    v = row.absolute ? std::fabs(v) : (v < min ? min : v);
    param->*row.member = v;
    ui->SaveRingParam();
    ui->SetText(row.edit, row.absolute ? gf_GetFloatStr(v, 3) : QString::asprintf("%.3f", v));
    CZelDev* dev = m_ring.m_pDev;
    const int a = m_ring.m_axes.m_nRotaryAxis;
    if (edit == EDIT_DIAMETER && dev && m_ring.m_axes.IsValidAxis(a)) {
        dev->m_cfg.axis[a].dDiameter = v;
        ui->ApplyBoardSetup();
        m_ring.m_axes.ShowAxisPositions();
    }
    return true;
}

int CRingKeys::EditOfCtrl(int id)
{
    for (int e = EDIT_DIAMETER; e <= EDIT_BASE; ++e)
        if (EDITS[e].edit == id)
            return e;
    return -1;
}

void CRingKeys::OnRingInside(int check)
{
    CZelDev* dev = m_ring.m_pDev;
    const int a = m_ring.m_axes.m_nRotaryAxis;
    if (!dev || m_ring.m_bBusy || !m_ring.m_axes.IsValidAxis(a))
        return;
    int dir = check ? 1 : 0;
    if (m_ring.m_axes.m_nRotationDirection)
        dir = dir ? 0 : 1;
    dev->m_cfg.axis[a].nDir = dir;
    if (m_ring.m_pUi) {
        m_ring.m_pUi->SaveBoardCfg();
        m_ring.m_pUi->ApplyBoardSetup();
    }
}
