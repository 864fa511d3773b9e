#pragma once

// Reader of the records made by CRecordWriter. Every read is bounded by what is left: a read
// past the end fails (returns 0), sets the failed state and leaves the value unchanged.
// Doubles that are not finite are refused as damaged data.

#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>

class CRecordReader
{
public:
    CRecordReader() = default;
    // Reads from memory the caller keeps alive.
    CRecordReader(const char* data, qint64 size);
    explicit CRecordReader(const QByteArray& data) : CRecordReader(data.constData(), data.size()) {}

    int ReadU8(quint8& v);
    int ReadU16(quint16& v);
    int ReadI32(qint32& v);
    int ReadU32(quint32& v);
    int ReadDouble(double& v);
    int ReadPt(Pt2d& p);
    // As written by CRecordWriter::WriteMatrix; m unchanged on failure.
    int ReadMatrix(CMatrix2d& m);
    // A string of at most maxBytes UTF-8 bytes.
    int ReadString(QString& s, qint64 maxBytes = 1 << 20);
    int ReadBytes(char* out, qint64 size);
    int Skip(qint64 size);
    // The next record: its tag and a reader over its body; this reader moves past it. 0 when
    // no whole record is left.
    int ReadRecord(quint32& tag, CRecordReader& body);
    qint64 GetRemain() const { return m_size - m_pos; }
    bool IsAtEnd() const { return m_pos >= m_size; }
    bool IsFailed() const { return m_bFailed; }

private:
    int Take(void* out, qint64 size);

    const char* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    bool m_bFailed = false;
};
