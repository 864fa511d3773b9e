#include "marking/MarkBarPoller.h"

#include "marking/IoMonitor.h"
#include "marking/MarkBarPollClient.h"
#include "marking/MarkRun.h"
#include "platform/zel1/ZelDev.h"

unsigned short CMarkBarPoller::s_wPrevInput = 0;

namespace {

bool InputActive(unsigned short word, int bit, int low)
{
    return ZelBitUsable(bit) && (((word >> bit) & 1u) != 0) != (low != 0);
}

} // namespace

CMarkBarPoller::CMarkBarPoller(CMarkBarPollClient& client) : m_client(client) {}

void CMarkBarPoller::Tick(CZelDev& dev, bool ready)
{
    const ZelCfg& cfg = dev.m_cfg;
    if (cfg.nSleepTime > 0 && ready && dev.m_clock.IsStarted() && dev.m_clock.GetTotalTime() > cfg.nSleepTime)
        dev.IsSleepTimeCloseLaser();

    // The inputs are read once for the whole tick, and only when a step needs them.
    const bool latchedStart = cfg.nStartInLatch && cfg.nStartInEdge && !m_bLatchIgnored;
    const bool startByLevel = ZelBitUsable(cfg.nStartInBit) && !latchedStart;
    const bool monitorDue = m_nRefreshCount + 1 > REFRESH_TICKS && IsIoMonitorVisible();
    const bool stepsRead =
        startByLevel || ZelBitUsable(cfg.nLightInBit) || ZelBitUsable(cfg.nPowerOffInBit) || monitorDue
        || m_client.ReadsOwnInputs();
    unsigned short word = 0;
    const bool read = ready && stepsRead && dev.ReadPort(word) == 0;
    if (!ready)
        return;

    if (PollStart(dev, read, word) || PollLight(cfg, read, word))
        return;
    if (read)
        PollPowerOff(cfg, word);
    if (read && m_client.PollOwnInputs(word))
        return;

    if (++m_nRefreshCount > REFRESH_TICKS) {
        if (IsIoMonitorVisible())
            UpdateIoMonitor(read ? word : 0, dev.GetCurOutPortData());
        if (ZelBitUsable(cfg.nLampOutBit))
            m_client.UpdateLaserLamp();
        m_nRefreshCount = 0;
    }
    m_client.UpdateControls();
}

void CMarkBarPoller::MonitorStep(CZelDev& dev)
{
    if (++m_nRefreshCount <= REFRESH_TICKS)
        return;
    m_nRefreshCount = 0;
    unsigned short word = 0;
    if (IsIoMonitorVisible() && dev.ReadPort(word) == 0)
        UpdateIoMonitor(word, dev.GetCurOutPortData());
}

bool CMarkBarPoller::PollStart(CZelDev& dev, bool read, unsigned short word)
{
    const ZelCfg& cfg = dev.m_cfg;
    if (!ZelBitUsable(cfg.nStartInBit))
        return false;
    if (cfg.nStartInLatch && cfg.nStartInEdge && !m_bLatchIgnored)
        return PollLatchedStart(dev);
    if (!read)
        return false;
    const bool fire = InputActive(word, cfg.nStartInBit, cfg.nStartInLow)
                      && (!cfg.nStartInEdge
                          || ((s_wPrevInput >> cfg.nStartInBit) & 1u) == (cfg.nStartInLow ? 1u : 0u));
    s_wPrevInput = word;
    if (fire)
        m_client.OnMark();
    return fire;
}

bool CMarkBarPoller::PollLatchedStart(CZelDev& dev)
{
    const int bit = dev.m_cfg.nStartInBit;
    unsigned short latched = 0;
    // The board latches rising edges: a press held on is not seen again once cleared.
    if (dev.GetLockInputPort(latched) != 0 || !((latched >> bit) & 1u))
        return false;
    dev.ClearLockInputPort();
    m_client.OnMark();
    return true;
}

bool CMarkBarPoller::PollLight(const ZelCfg& cfg, bool read, unsigned short word)
{
    if (!read || !ZelBitUsable(cfg.nLightInBit))
        return false;
    s_wPrevInput = word;
    if (!InputActive(word, cfg.nLightInBit, cfg.nLightInLow))
        return false;
    m_client.OnLight();
    return true;
}

void CMarkBarPoller::PollPowerOff(const ZelCfg& cfg, unsigned short word)
{
    if (!ZelBitUsable(cfg.nPowerOffInBit))
        return;
    const bool active = InputActive(word, cfg.nPowerOffInBit, cfg.nPowerOffInLow);
    if (active && m_nPowerOffState == 0) {
        m_nPowerOffState = 1;
        if (ZelBitUsable(cfg.nLampOutBit))
            m_client.UpdateLaserLamp();
        m_client.OnPowerOffInput();
    } else if (!active && m_nPowerOffState == 1) {
        m_nPowerOffState = 0;
        if (ZelBitUsable(cfg.nLampOutBit))
            m_client.UpdateLaserLamp();
    }
}
