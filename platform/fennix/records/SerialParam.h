#pragma once

// Typed values over a stream, little-endian. Each value is a type byte and its payload:
//   'W' 16-bit   'I' 32-bit int   'F' double   'S' UTF-8 text   'B' raw bytes
// Texts and raw bytes carry a 32-bit length first. A reader bounds every length by what is left in
// the stream. Failures set the error code (SERIAL_* below) and return false; the first error stays.
// The raw calls read and write bytes without a type byte (counts and kinds of the callers' lists).

#include <QByteArray>
#include <QString>

class QIODevice;

enum SerialError {
    SERIAL_OK = 0,
    SERIAL_SHORT = 1,      // fewer bytes than needed, or a malformed value
    SERIAL_NOSTREAM = 3,   // no stream
    SERIAL_NOCLASS = 4,    // a kind without a class
    SERIAL_NEGATIVE = 5,   // a negative count
};

class CSerialParam
{
public:
    enum ValueType : char {
        VT_NONE = 0,
        VT_WORD = 'W',
        VT_INT = 'I',
        VT_DOUBLE = 'F',
        VT_TEXT = 'S',
        VT_BYTES = 'B',
    };

    // dev may be null (every call then fails with SERIAL_NOSTREAM); not owned.
    CSerialParam(QIODevice* dev, bool loading) : m_pDev(dev), m_bLoading(loading) {}

    QIODevice* GetStream() const { return m_pDev; }
    bool IsLoading() const { return m_bLoading; }
    int GetError() const { return m_nError; }
    // Keeps the first error.
    void SetError(int code);
    // Bytes left to read.
    qint64 BytesLeft() const;

    bool WriteValueW(qint16 v);
    bool WriteValueI(qint32 v);
    bool WriteValueF(double v);
    bool WriteValueStr(const QString& s);
    bool WriteValue(const void* data, qint32 length);

    // Reads the next value; afterwards the Get calls give it, converted where the types differ
    // (a text or bytes read as a number give 0, a number read as a text gives "").
    bool ReadParam();
    char GetType() const { return m_nType; }
    qint16 GetValueW() const;
    qint32 GetValueI() const;
    double GetValueF() const;
    QString GetValueStr() const;
    // The payload of the value read last (text: its UTF-8 bytes).
    const QByteArray& GetRaw() const { return m_raw; }

    bool WriteRaw(const void* data, qint64 n);
    bool ReadRaw(void* data, qint64 n);
    bool WriteRawI(qint32 v);
    bool ReadRawI(qint32* v);
    bool WriteRawW(qint16 v);
    bool ReadRawW(qint16* v);

private:
    bool Stream();

    QIODevice* m_pDev;
    bool m_bLoading;
    int m_nError = SERIAL_OK;
    char m_nType = VT_NONE;
    double m_dNumber = 0.0;
    qint64 m_nNumber = 0;
    QByteArray m_raw;
};
