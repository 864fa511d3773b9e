#include "platform/fennix/records/RecordWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

char* CRecordWriter::Room(qsizetype n)
{
    // The byte array runs ahead of the written size, so most writes are a store and an add.
    // Room it already holds is taken first: GetData trims the size but keeps the capacity, and
    // the file's closing checksum must not double a document-sized buffer for four bytes.
    if (m_data.size() - m_nSize < n) {
        const qsizetype need = m_nSize + n;
        m_data.resize(need <= m_data.capacity() ? m_data.capacity() : std::max(need, 2 * m_nSize + 64));
    }
    char* at = m_data.data() + m_nSize;
    m_nSize += n;
    return at;
}

const QByteArray& CRecordWriter::GetData() const
{
    m_data.resize(m_nSize);
    return m_data;
}

void CRecordWriter::WriteU8(quint8 v)
{
    *Room(1) = char(v);
}

void CRecordWriter::WriteU16(quint16 v)
{
    qToLittleEndian(v, Room(2));
}

void CRecordWriter::WriteI32(qint32 v)
{
    WriteU32(quint32(v));
}

void CRecordWriter::WriteU32(quint32 v)
{
    qToLittleEndian(v, Room(4));
}

void CRecordWriter::WriteDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, Room(8));
}

void CRecordWriter::WritePt(const Pt2d& p)
{
    quint64 bits[2];
    std::memcpy(&bits[0], &p.x, 8);
    std::memcpy(&bits[1], &p.y, 8);
    char* out = Room(16);
    qToLittleEndian(bits[0], out);
    qToLittleEndian(bits[1], out + 8);
}

void CRecordWriter::WriteString(const QString& s)
{
    const QByteArray u = s.toUtf8();
    WriteU32(quint32(u.size()));
    WriteBytes(u.constData(), u.size());
}

void CRecordWriter::WriteBytes(const char* data, qsizetype size)
{
    if (data && size > 0)
        std::memcpy(Room(size), data, size_t(size));
}

void CRecordWriter::BeginRecord(quint32 tag)
{
    WriteU32(tag);
    m_open.push_back(m_nSize);
    WriteU32(0);
}

int CRecordWriter::EndRecord()
{
    if (m_open.empty())
        return 0;
    const qsizetype at = m_open.back();
    m_open.pop_back();
    const quint32 len = qToLittleEndian(quint32(m_nSize - at - 4));
    std::memcpy(m_data.data() + at, &len, 4);
    return 1;
}

void CRecordWriter::Clear()
{
    m_data.clear();
    m_nSize = 0;
    m_open.clear();
}

void CRecordWriter::WriteMatrix(const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            WriteDouble(m.m[r][c]);
}
