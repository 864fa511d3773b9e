#include "platform/fennix/model/EntOutput.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntOutput, ENT_OUTPUT)

CEntOutput::CEntOutput()
{
    UpdateName();
}

void CEntOutput::UpdateName()
{
    QString name;
    if (m_bAllOut)
        name = QString::asprintf("OUT=0x%X", unsigned(m_nAllOutMask) & 0xFFFFu);
    else if (m_nOutPort < 0 || m_nOutPort > 15)
        name = QStringLiteral("OUT=-");
    else if (m_bPulse)
        name = QString::asprintf("OUT%d=%d %.3fms", m_nOutPort, m_nLevel ? 1 : 0, m_dPulseTime);
    else
        name = QString::asprintf("OUT%d=%d", m_nOutPort, m_nLevel ? 1 : 0);
    SetName(name);
}

int CEntOutput::WriteOwn(CRecordWriter& w) const
{
    if (!std::isfinite(m_dPulseTime))
        return 0;
    w.WriteI32(m_nOutPort);
    w.WriteI32(m_nLevel);
    w.WriteI32(m_bPulse);
    w.WriteDouble(m_dPulseTime);
    w.WriteI32(m_bAllOut);
    w.WriteI32(m_nAllOutMask);
    return 1;
}

int CEntOutput::ReadOwn(CRecordReader& r)
{
    qint32 port, level, pulse, allOut, mask;
    double time;
    if (!r.ReadI32(port) || !r.ReadI32(level) || !r.ReadI32(pulse) || !r.ReadDouble(time) ||
        !r.ReadI32(allOut) || !r.ReadI32(mask))
        return 0;
    m_nOutPort = (port >= 0 && port <= 15) ? port : -1;
    m_nLevel = level ? 1 : 0;
    m_bPulse = pulse ? 1 : 0;
    m_dPulseTime = time;
    m_bAllOut = allOut ? 1 : 0;
    m_nAllOutMask = mask & 0xFFFF;
    return 1;
}
