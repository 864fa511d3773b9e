#include "platform/fennix/records/SerialParam.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

void CSerialParam::SetError(int code)
{
    if (m_nError == SERIAL_OK)
        m_nError = code;
}

bool CSerialParam::Stream()
{
    if (m_pDev)
        return true;
    SetError(SERIAL_NOSTREAM);
    return false;
}

qint64 CSerialParam::BytesLeft() const
{
    return m_pDev ? m_pDev->bytesAvailable() : 0;
}

bool CSerialParam::WriteRaw(const void* data, qint64 n)
{
    if (!Stream())
        return false;
    if (n > 0 && m_pDev->write(static_cast<const char*>(data), n) != n) {
        SetError(SERIAL_SHORT);
        return false;
    }
    return true;
}

bool CSerialParam::ReadRaw(void* data, qint64 n)
{
    if (!Stream())
        return false;
    if (n < 0 || n > BytesLeft() || (n > 0 && m_pDev->read(static_cast<char*>(data), n) != n)) {
        SetError(SERIAL_SHORT);
        return false;
    }
    return true;
}

bool CSerialParam::WriteRawI(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return WriteRaw(b, 4);
}

bool CSerialParam::ReadRawI(qint32* v)
{
    char b[4];
    if (!ReadRaw(b, 4))
        return false;
    *v = qFromLittleEndian<qint32>(b);
    return true;
}

bool CSerialParam::WriteRawW(qint16 v)
{
    char b[2];
    qToLittleEndian<qint16>(v, b);
    return WriteRaw(b, 2);
}

bool CSerialParam::ReadRawW(qint16* v)
{
    char b[2];
    if (!ReadRaw(b, 2))
        return false;
    *v = qFromLittleEndian<qint16>(b);
    return true;
}

bool CSerialParam::WriteValueW(qint16 v)
{
    const char t = VT_WORD;
    return WriteRaw(&t, 1) && WriteRawW(v);
}

bool CSerialParam::WriteValueI(qint32 v)
{
    const char t = VT_INT;
    return WriteRaw(&t, 1) && WriteRawI(v);
}

bool CSerialParam::WriteValueF(double v)
{
    const char t = VT_DOUBLE;
    char b[8];
    qToLittleEndian<double>(v, b);
    return WriteRaw(&t, 1) && WriteRaw(b, 8);
}

bool CSerialParam::WriteValueStr(const QString& s)
{
    const QByteArray u = s.toUtf8();
    const char t = VT_TEXT;
    return WriteRaw(&t, 1) && WriteRawI(qint32(u.size())) && WriteRaw(u.constData(), u.size());
}

bool CSerialParam::WriteValue(const void* data, qint32 length)
{
    if (length < 0 || (length > 0 && !data)) {
        SetError(SERIAL_SHORT);
        return false;
    }
    const char t = VT_BYTES;
    return WriteRaw(&t, 1) && WriteRawI(length) && WriteRaw(data, length);
}

bool CSerialParam::ReadParam()
{
    m_nType = VT_NONE;
    m_dNumber = 0.0;
    m_nNumber = 0;
    m_raw.clear();
    char t = 0;
    if (!ReadRaw(&t, 1))
        return false;
    switch (t) {
    case VT_WORD: {
        qint16 v = 0;
        if (!ReadRawW(&v))
            return false;
        m_nNumber = v;
        m_dNumber = v;
        break;
    }
    case VT_INT: {
        qint32 v = 0;
        if (!ReadRawI(&v))
            return false;
        m_nNumber = v;
        m_dNumber = v;
        break;
    }
    case VT_DOUBLE: {
        char b[8];
        if (!ReadRaw(b, 8))
            return false;
        m_dNumber = qFromLittleEndian<double>(b);
        // Out-of-range or NaN doubles read as an int give 0, never undefined behaviour.
        m_nNumber = (m_dNumber >= -2147483648.0 && m_dNumber <= 2147483647.0) ? qint64(m_dNumber) : 0;
        break;
    }
    case VT_TEXT:
    case VT_BYTES: {
        qint32 n = 0;
        if (!ReadRawI(&n))
            return false;
        if (n < 0 || n > BytesLeft()) {
            SetError(SERIAL_SHORT);
            return false;
        }
        m_raw.resize(n);
        if (!ReadRaw(m_raw.data(), n))
            return false;
        break;
    }
    default:
        SetError(SERIAL_SHORT);
        return false;
    }
    m_nType = t;
    return true;
}

qint16 CSerialParam::GetValueW() const
{
    return qint16(GetValueI());
}

qint32 CSerialParam::GetValueI() const
{
    return qint32(m_nNumber);
}

double CSerialParam::GetValueF() const
{
    return m_dNumber;
}

QString CSerialParam::GetValueStr() const
{
    return m_nType == VT_TEXT ? QString::fromUtf8(m_raw) : QString();
}
