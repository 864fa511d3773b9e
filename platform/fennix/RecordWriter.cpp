#include "platform/fennix/RecordWriter.h"

#include <QtEndian>
#include <cstring>

void CRecordWriter::WriteU8(quint8 v)
{
    m_data.append(char(v));
}

void CRecordWriter::WriteU16(quint16 v)
{
    quint16 le = qToLittleEndian(v);
    m_data.append(reinterpret_cast<const char*>(&le), 2);
}

void CRecordWriter::WriteI32(qint32 v)
{
    WriteU32(quint32(v));
}

void CRecordWriter::WriteU32(quint32 v)
{
    quint32 le = qToLittleEndian(v);
    m_data.append(reinterpret_cast<const char*>(&le), 4);
}

void CRecordWriter::WriteDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    bits = qToLittleEndian(bits);
    m_data.append(reinterpret_cast<const char*>(&bits), 8);
}

void CRecordWriter::WritePt(const Pt2d& p)
{
    WriteDouble(p.x);
    WriteDouble(p.y);
}

void CRecordWriter::WriteString(const QString& s)
{
    const QByteArray u = s.toUtf8();
    WriteU32(quint32(u.size()));
    m_data.append(u);
}

void CRecordWriter::WriteBytes(const char* data, int size)
{
    if (data && size > 0)
        m_data.append(data, size);
}

void CRecordWriter::BeginRecord(quint32 tag)
{
    WriteU32(tag);
    m_open.push_back(m_data.size());
    WriteU32(0);
}

int CRecordWriter::EndRecord()
{
    if (m_open.empty())
        return 0;
    const qsizetype at = m_open.back();
    m_open.pop_back();
    const quint32 len = qToLittleEndian(quint32(m_data.size() - at - 4));
    std::memcpy(m_data.data() + at, &len, 4);
    return 1;
}

void CRecordWriter::Clear()
{
    m_data.clear();
    m_open.clear();
}

void CRecordWriter::WriteMatrix(const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            WriteDouble(m.m[r][c]);
}
