#pragma once

// A stopwatch for part and total times and the board's idle time. Times run from the last
// Start; a clock that was never started (or was Reset) reports zero; a stopped clock keeps the
// time it had until the next Start.

#include <QElapsedTimer>
#include <QtGlobal>

class CMakeClock
{
public:
    // start non-zero: the clock runs from construction.
    explicit CMakeClock(int start = 0);

    void Start();
    // Holds the time since Start (a started clock only).
    void Stop();
    void Reset();
    bool IsStarted() const { return m_timer.isValid(); }
    // The board configuration's clock value: a rate by which elapsed time is multiplied
    // (1.0 = real time). Values of 0.1 and below are ignored.
    void SetClockValue(double value);
    double GetClockValue() const { return m_dRate; }

    // Time since Start, split into hours, minutes, seconds and milliseconds.
    void GetUseTime(int& h, int& m, int& s, int& ms) const;
    // Splits a time in milliseconds the same way.
    static void SplitMs(qint64 t, int& h, int& m, int& s, int& ms);
    // Time since Start in seconds.
    double GetTotalTime() const;
    qint64 GetTotalMs() const;

private:
    QElapsedTimer m_timer;
    double m_dRate = 1.0;
    qint64 m_nHeldMs = -1;   // the time a stopped clock shows; -1 while it runs
};
