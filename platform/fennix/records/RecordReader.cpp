#include "platform/fennix/records/RecordReader.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

CRecordReader::CRecordReader(const char* data, qint64 size)
    : m_data(data), m_size(data && size > 0 ? size : 0)
{
}

int CRecordReader::Take(void* out, qint64 size)
{
    if (size < 0 || size > GetRemain()) {
        m_bFailed = true;
        return 0;
    }
    if (size > 0)
        std::memcpy(out, m_data + m_pos, size_t(size));
    m_pos += size;
    return 1;
}

int CRecordReader::ReadU8(quint8& v)
{
    return Take(&v, 1);
}

int CRecordReader::ReadU16(quint16& v)
{
    quint16 le;
    if (!Take(&le, 2))
        return 0;
    v = qFromLittleEndian(le);
    return 1;
}

int CRecordReader::ReadI32(qint32& v)
{
    quint32 u;
    if (!ReadU32(u))
        return 0;
    v = qint32(u);
    return 1;
}

int CRecordReader::ReadU32(quint32& v)
{
    quint32 le;
    if (!Take(&le, 4))
        return 0;
    v = qFromLittleEndian(le);
    return 1;
}

int CRecordReader::ReadDouble(double& v)
{
    quint64 le;
    if (!Take(&le, 8))
        return 0;
    le = qFromLittleEndian(le);
    double d;
    std::memcpy(&d, &le, 8);
    if (!std::isfinite(d)) {
        m_bFailed = true;
        return 0;
    }
    v = d;
    return 1;
}

int CRecordReader::ReadPt(Pt2d& p)
{
    double x, y;
    if (!ReadDouble(x) || !ReadDouble(y))
        return 0;
    p.Set(x, y);
    return 1;
}

int CRecordReader::ReadString(QString& s, qint64 maxBytes)
{
    quint32 n;
    const qint64 at = m_pos;
    if (!ReadU32(n))
        return 0;
    if (qint64(n) > maxBytes || qint64(n) > GetRemain()) {
        m_pos = at;
        m_bFailed = true;
        return 0;
    }
    s = QString::fromUtf8(m_data + m_pos, qsizetype(n));
    m_pos += n;
    return 1;
}

int CRecordReader::ReadBytes(char* out, qint64 size)
{
    return Take(out, size);
}

int CRecordReader::Skip(qint64 size)
{
    if (size < 0 || size > GetRemain()) {
        m_bFailed = true;
        return 0;
    }
    m_pos += size;
    return 1;
}

int CRecordReader::ReadRecord(quint32& tag, CRecordReader& body)
{
    const qint64 at = m_pos;
    quint32 t, len;
    if (!ReadU32(t) || !ReadU32(len) || qint64(len) > GetRemain()) {
        m_pos = at;
        m_bFailed = true;
        return 0;
    }
    tag = t;
    body = CRecordReader(m_data + m_pos, qint64(len));
    m_pos += len;
    return 1;
}

int CRecordReader::ReadMatrix(CMatrix2d& m)
{
    CMatrix2d t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            if (!ReadDouble(t.m[r][c]))
                return 0;
    m = t;
    return 1;
}
