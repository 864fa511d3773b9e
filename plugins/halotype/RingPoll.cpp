#include "plugins/halotype/RingPoll.h"

#include "platform/fennix/config/Language.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelOutput.h"

namespace {

struct TickScope
{
    explicit TickScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TickScope() { m_flag = false; }
    bool& m_flag;
};

} // namespace

QString FormatRingTime(int h, int m, int s, int ms)
{
    return QString::asprintf("%02d:%02d:%02d.%03d", h, m, s, ms);
}

void CRingPoll::Tick(CZelDev* dev, CRingPollClient& client)
{
    if (m_bInTick || !dev)
        return;
    TickScope scope(m_bInTick);
    const bool markWnd = client.IsMarkWindow();
    const bool busy = client.IsRunBusy();
    const int sleep = dev->m_cfg.nSleepTime;
    if (sleep > 0 && !busy && markWnd && dev->m_clock.IsStarted() && dev->m_clock.GetTotalTime() > sleep)
        dev->IsSleepTimeCloseLaser();
    if (markWnd && !busy)
        PollInputs(dev, client);
    else if (dev->m_nStopRequest.load() == 0 && busy)
        client.ShowPartTime();
}

void CRingPoll::PollInputs(CZelDev* dev, CRingPollClient& client)
{
    bool counted = false;
    unsigned short word = 0;
    if (ZelBitUsable(dev->m_cfg.nStartInBit) && dev->ReadPort(word) == 0) {
        const int bit = dev->m_cfg.nStartInBit;
        const int low = dev->m_cfg.nStartInLow;
        const bool active = ZelSignalActive(word, bit, low);
        const bool wasActive = ZelSignalActive(m_wPrevInput, bit, low);
        m_wPrevInput = word;
        if (active) {
            if (dev->CheckReady() != 0) {
                counted = true;
                if (++m_nStartErrors > START_ERRORS_ALLOWED) {
                    m_nStartErrors = 0;
                    // Off until the configuration is read again.
                    dev->m_cfg.nStartInBit = -1;
                    client.ShowStatus(gf_Str(QStringLiteral("STARTINPUTOFF"),
                                             QStringLiteral("Start input switched off: the board was not ready")));
                    return;
                }
            }
            if (!(dev->m_cfg.nStartInLatch && wasActive))
                client.OnStartInput();
        }
    }
    if (!counted)
        m_nStartErrors = 0;
    if (ZelBitUsable(dev->m_cfg.nLightInBit) && dev->ReadPort(word) == 0) {
        const bool active = ZelSignalActive(word, dev->m_cfg.nLightInBit, dev->m_cfg.nLightInLow);
        m_wPrevInput = word;
        if (active)
            client.OnLightInput();
    }
}
