#pragma once

// Writer of typed, length-prefixed little-endian records: a record is a 32-bit tag, a 32-bit
// body length and the body, so a reader can skip records it does not know.

#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>
#include <vector>

class CRecordWriter
{
public:
    void WriteU8(quint8 v);
    void WriteU16(quint16 v);
    void WriteI32(qint32 v);
    void WriteU32(quint32 v);
    void WriteDouble(double v);
    void WritePt(const Pt2d& p);
    // The six numbers of an affine matrix (linear part and translation).
    void WriteMatrix(const CMatrix2d& m);
    // UTF-8 bytes with a 32-bit length.
    void WriteString(const QString& s);
    void WriteBytes(const char* data, qsizetype size);
    // Opens a record; records nest. EndRecord closes the innermost one (0 when none is open).
    void BeginRecord(quint32 tag);
    int EndRecord();
    int GetOpenCount() const { return int(m_open.size()); }
    // The bytes written so far.
    const QByteArray& GetData() const;
    void Clear();

private:
    // n more bytes at the end of the data, to be written by the caller.
    char* Room(qsizetype n);

    // Holds the written bytes and spare room after them; GetData trims the room away.
    mutable QByteArray m_data;
    qsizetype m_nSize = 0;
    std::vector<qsizetype> m_open;   // positions of the open records' length words
};
