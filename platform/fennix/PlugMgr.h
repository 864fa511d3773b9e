#pragma once

// The plug-in manager's records: one per plug-in found, in load order. The system-parameter
// dialog reads them and writes their enabled flags; loading the plug-ins and honouring the
// flags at the next start belong to the loader.

#include <QList>
#include <QString>

struct PlugRecord
{
    QString m_strFileName;     // shown in the list
    QString m_strText;         // second text, copied with the record
    quint32 m_nVersion = 0;    // packed: SplitSoftVersion
    int m_bEnabled = 1;        // 1 usable, any other value unusable
    int m_nParam1 = 0;
    int m_nParam2 = 0;
};

class CPlugMgr
{
public:
    int GetPlugCount() const { return static_cast<int>(m_records.size()); }
    // Null outside 0..GetPlugCount()-1.
    PlugRecord* GetRecord(int index);
    const PlugRecord* GetRecord(int index) const;
    void AddRecord(const PlugRecord& rec) { m_records.append(rec); }
    void RemoveAll() { m_records.clear(); }

private:
    QList<PlugRecord> m_records;
};

// Unpacks a version: major bits 24-31, minor 16-23, build 0-15 (0x02000000 is 2.0.0).
void SplitSoftVersion(quint32 version, int& major, int& minor, int& build);
