#include "platform/fennix/model/EntTimer.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntTimer, ENT_TIMER)

CEntTimer::CEntTimer()
{
    UpdateName();
}

CEntTimer::CEntTimer(double waitTime)
{
    SetWaitTime(waitTime);
}

int CEntTimer::SetWaitTime(double ms)
{
    if (!std::isfinite(ms))
        return 0;
    m_dWaitTime = ms;
    UpdateName();
    return 1;
}

void CEntTimer::UpdateName()
{
    SetName(QString::asprintf("%.3fms", m_dWaitTime));
}

int CEntTimer::WriteOwn(CRecordWriter& w) const
{
    // A value the reader would refuse must not reach the file.
    if (!std::isfinite(m_dWaitTime))
        return 0;
    w.WriteDouble(m_dWaitTime);
    return 1;
}

int CEntTimer::ReadOwn(CRecordReader& r)
{
    double t;
    if (!r.ReadDouble(t))
        return 0;
    m_dWaitTime = t;
    return 1;
}
