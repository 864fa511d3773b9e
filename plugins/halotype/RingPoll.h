#pragma once

// The ring dialog's 100 ms poll of the board: the laser's sleep after the configured idle time,
// the start and light inputs while the dialog owns marking and no run is in progress, and the
// part time while one is. It asks the dialog through CRingPollClient.
//
// - A tick that arrives while another is running (the runs pump messages) returns at once.
// - An active start input on a board that is not ready counts as an error; the sixth error in
//   a row switches the start input off in the configuration in memory and says so. A tick
//   without such an error starts the count again.
// - With the latch option an input held active starts one run; it must be released first.

#include <QString>

class CZelDev;

class CRingPollClient
{
public:
    virtual ~CRingPollClient() = default;
    // The dialog is the window that owns marking.
    virtual bool IsMarkWindow() const = 0;
    // A marking or light run is in progress.
    virtual bool IsRunBusy() const = 0;
    virtual void OnStartInput() = 0;
    virtual void OnLightInput() = 0;
    virtual void ShowPartTime() = 0;
    virtual void ShowStatus(const QString& text) = 0;
};

class CRingPoll
{
public:
    static constexpr int START_ERRORS_ALLOWED = 5;

    void Tick(CZelDev* dev, CRingPollClient& client);
    int GetStartErrors() const { return m_nStartErrors; }

private:
    void PollInputs(CZelDev* dev, CRingPollClient& client);

    bool m_bInTick = false;
    int m_nStartErrors = 0;
    unsigned short m_wPrevInput = 0;
};

// hh:mm:ss.mmm, every part at least two (milliseconds three) digits.
QString FormatRingTime(int h, int m, int s, int ms);
