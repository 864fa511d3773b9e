#include "platform/zel1/MakeClock.h"

#include <cmath>

CMakeClock::CMakeClock(int start)
{
    if (start)
        Start();
}

void CMakeClock::Start()
{
    m_nHeldMs = -1;
    m_timer.start();
}

void CMakeClock::Stop()
{
    if (m_timer.isValid() && m_nHeldMs < 0)
        m_nHeldMs = GetTotalMs();
}

void CMakeClock::Reset()
{
    m_nHeldMs = -1;
    m_timer.invalidate();
}

void CMakeClock::SetClockValue(double value)
{
    if (value > 0.1 && std::isfinite(value))
        m_dRate = value;
}

qint64 CMakeClock::GetTotalMs() const
{
    if (!m_timer.isValid())
        return 0;
    if (m_nHeldMs >= 0)
        return m_nHeldMs;
    return qint64(std::llround(double(m_timer.elapsed()) * m_dRate));
}

double CMakeClock::GetTotalTime() const
{
    return double(GetTotalMs()) / 1000.0;
}

void CMakeClock::GetUseTime(int& h, int& m, int& s, int& ms) const
{
    SplitMs(GetTotalMs(), h, m, s, ms);
}

void CMakeClock::SplitMs(qint64 t, int& h, int& m, int& s, int& ms)
{
    ms = int(t % 1000);
    s = int(t / 1000 % 60);
    m = int(t / 60000 % 60);
    h = int(t / 3600000);
}
