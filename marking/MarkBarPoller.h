#pragma once

// The mark bar's input polling, one tick every 100 ms. A tick reads the board's input word at
// most once, and only when one of its steps needs it. In order: the sleep time switches an idle
// laser off; the start input marks (by level, on an edge against the word last read, or as the
// board latched it); the light input previews; the power-off input switches the power off and
// follows the lamp; and every 11th tick the IO monitor and the lamp are refreshed. A mark or
// preview started by an input ends the tick, since the word read before it is old by then.
// Nothing acts while the bar is not ready (a run holds the board, or another window marks).

class CMarkBarPollClient;
class CZelDev;
struct ZelCfg;

class CMarkBarPoller
{
public:
    // The IO monitor and the lamp are refreshed on the tick after this many.
    static constexpr int REFRESH_TICKS = 10;

    explicit CMarkBarPoller(CMarkBarPollClient& client);
    CMarkBarPoller(const CMarkBarPoller&) = delete;
    CMarkBarPoller& operator=(const CMarkBarPoller&) = delete;

    void Tick(CZelDev& dev, bool ready);
    // The Z bar's second IO monitor step, on every tick whatever the bar does: the monitor (not
    // the lamp) is refreshed when the shared counter passes REFRESH_TICKS.
    void MonitorStep(CZelDev& dev);
    // The start input is read by level or edge every tick; the board's latch is not used.
    void SetLatchIgnored(bool on) { m_bLatchIgnored = on; }
    // 1 while the power-off input is seen active, else 0.
    int GetPowerOffState() const { return m_nPowerOffState; }

    // Process-wide: the input word of the last start or light read.
    static unsigned short s_wPrevInput;

private:
    // Each returns true when it started a mark or preview.
    bool PollStart(CZelDev& dev, bool read, unsigned short word);
    // A start the board latched: clears the latch and marks. One press gives one mark.
    bool PollLatchedStart(CZelDev& dev);
    bool PollLight(const ZelCfg& cfg, bool read, unsigned short word);
    void PollPowerOff(const ZelCfg& cfg, unsigned short word);

    CMarkBarPollClient& m_client;
    int m_nPowerOffState = 0;
    int m_nRefreshCount = 0;
    bool m_bLatchIgnored = false;
};
