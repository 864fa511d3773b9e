#include "platform/fennix/PlugMgr.h"

PlugRecord* CPlugMgr::GetRecord(int index)
{
    return (index >= 0 && index < m_records.size()) ? &m_records[index] : nullptr;
}

const PlugRecord* CPlugMgr::GetRecord(int index) const
{
    return (index >= 0 && index < m_records.size()) ? &m_records[index] : nullptr;
}

void SplitSoftVersion(quint32 version, int& major, int& minor, int& build)
{
    major = static_cast<int>((version >> 24) & 0xFF);
    minor = static_cast<int>((version >> 16) & 0xFF);
    build = static_cast<int>(version & 0xFFFF);
}
