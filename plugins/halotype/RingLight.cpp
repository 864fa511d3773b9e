#include "plugins/halotype/RingLight.h"

#include "platform/ui/UiDefs.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelOutput.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingUi.h"

namespace {

constexpr int IPG_LASER = 3;
constexpr int MO_PAUSE_MS = 40;

// The sub-types whose oscillator is closed while the guide laser shows.
bool ClosesOscillator(int subType)
{
    return subType == 1 || subType == 3 || subType == 4 || subType == 7;
}

unsigned short GuideBit(CZelDev* dev)
{
    return dev->IsBoardSupportFun(ZEL_FUN_GUIDEBIT8) ? 0x100 : 0x4;
}

} // namespace

void CRingLight::OnLight()
{
    CZelDev* dev = m_ring.m_pDev;
    if (!dev || m_ring.m_bBusy || !m_ring.m_axes.RequireRotaryAxis())
        return;
    CRingUi* ui = m_ring.m_pUi;
    const ZelCfg& zc = dev->m_cfg;
    const bool ipg = zc.nLaserType == IPG_LASER;
    if (ipg) {
        if (ClosesOscillator(zc.nFiberType))
            dev->IPG_CloseMO();
        dev->WritePort(static_cast<unsigned short>(dev->GetCurOutPortData() | GuideBit(dev)));
    }
    SetZelOutputBit(dev, zc.nRedOutBit, zc.nRedOutLow, true);
    m_ring.m_axes.TakeStartCoordinates();

    RunLetterLight();

    m_ring.JumpToBox();
    SetZelOutputBit(dev, zc.nRedOutBit, zc.nRedOutLow, false);
    m_ring.ShowStatus(gf_RingStr("READY", "Ready"));
    m_ring.m_bBusy = 1;   // the return move is part of the light: no jog or run meanwhile
    dev->m_nStopRequest = 0;
    const int back = m_ring.m_axes.MoveRotaryAxis(m_ring.m_axes.m_dRotaryStart, 1);
    m_ring.m_bBusy = 0;

    // The guide laser goes off and the oscillator opens again even after a failed return.
    if (ipg) {
        dev->WritePort(static_cast<unsigned short>(dev->GetCurOutPortData() & ~GuideBit(dev)));
        const int sub = zc.nFiberType;
        if (sub == 3 || sub == 4) {
            dev->IPG_OpenMO();
            if (ui)
                ui->Sleep(MO_PAUSE_MS);
            dev->IPG_CloseMO();
            if (ui)
                ui->Sleep(MO_PAUSE_MS);
            dev->IPG_OpenMO();
            if (ui)
                ui->Sleep(MO_PAUSE_MS);
        } else if (sub == 1 || sub == 7) {
            dev->IPG_OpenMO();
            if (ui && zc.nMoDelay > 0)
                ui->Sleep(zc.nMoDelay);
        }
    }
    if (back && back != ZEL_ERR_USERSTOPMARK && ui)
        ui->Box(GetRingErrorText(back), QString(), MB_OK);
}

void CRingLight::RunLetterLight()
{
    CRingUi* ui = m_ring.m_pUi;
    if (m_ring.m_listLetters.empty()) {
        if (ui)
            ui->Box(gf_RingStr("MARKSTR_NOENTITY", "No data available. Check whether the file was loaded"), QString(),
                    MB_OK);
        return;
    }
    if (m_ring.m_axes.HomingPrompt(m_ring.m_axes.m_nRotaryAxis, 0) != CRingAxes::HOME_NOT_NEEDED)
        return;
    m_ring.m_partClock.Reset();
    m_ring.m_bBusy = 1;
    m_ring.m_pDev->m_nStopRequest = 0;
    if (ui)
        ui->RunLetterLightDialog();
    m_ring.m_bBusy = 0;
}
