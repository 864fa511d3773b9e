#include "platform/fennix/DateCode.h"
#include "platform/fennix/VarText.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSerialPort>

#include <algorithm>
#include <array>

namespace {

std::array<QString, 8>& PortDevices()
{
    static std::array<QString, 8> devices;
    return devices;
}

} // namespace

CTextElementDate::CTextElementDate() : CTextElementKind(TEXTELEM_DATE), m_pDate(std::make_unique<CDateCode>(0)) {}
CTextElementDate::~CTextElementDate() = default;

CTextElementDate::CTextElementDate(const CTextElementDate& other)
    : CTextElementKind(other), m_pDate(std::make_unique<CDateCode>(*other.m_pDate)), m_nOffsetKind(other.m_nOffsetKind),
      m_nOffset(other.m_nOffset)
{
}

CTextElementDate& CTextElementDate::operator=(const CTextElementDate& other)
{
    if (this != &other) {
        CTextElementKind::operator=(other);
        *m_pDate = *other.m_pDate;
        m_nOffsetKind = other.m_nOffsetKind;
        m_nOffset = other.m_nOffset;
    }
    return *this;
}

QString CTextElementDate::GetText() const
{
    return m_pDate->GetDateText(m_nOffsetKind, m_nOffset);
}

std::unique_ptr<CTextElement> DynamicCreateTextElement(int type)
{
    switch (type) {
    case TEXTELEM_FIXED: return std::make_unique<CTextElementStr>();
    case TEXTELEM_DATE: return std::make_unique<CTextElementDate>();
    case TEXTELEM_SERIAL: return std::make_unique<CTextElementSerialNo>();
    case TEXTELEM_COMPORT: return std::make_unique<CTextElementCom>();
    case TEXTELEM_FILE: return std::make_unique<CTextElementFile>();
    case TEXTELEM_KEYBOARD: return std::make_unique<CTextElementKeyboard>();
    default: return nullptr;
    }
}

void gf_SetComPortDevice(int port, const QString& device)
{
    if (port >= 1 && port <= 8)
        PortDevices()[size_t(port - 1)] = device;
}

QString gf_GetComPortDevice(int port)
{
    if (port < 1 || port > 8)
        return QString();
    const QString& d = PortDevices()[size_t(port - 1)];
    return d.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : d;
}

int CTextElementCom::ReadAnswer(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return 1;
    };
    const QString device = gf_GetComPortDevice(m_nPort);
    if (device.isEmpty())
        return fail(QStringLiteral("COM%1").arg(m_nPort));
    QSerialPort port(device);
    port.setBaudRate(m_nBaudRate);
    port.setDataBits(m_nDataBits >= 5 && m_nDataBits <= 8 ? QSerialPort::DataBits(m_nDataBits) : QSerialPort::Data8);
    port.setParity(m_nParity == 1 ? QSerialPort::OddParity : m_nParity == 2 ? QSerialPort::EvenParity
                                                                             : QSerialPort::NoParity);
    port.setStopBits(m_nStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (!port.open(QIODevice::ReadWrite))
        return fail(device);
    if (!m_strRequest.isEmpty()) {
        port.write(m_strRequest.toUtf8());
        port.waitForBytesWritten(m_nTimeoutMs);
    }
    // One line within the time-out and the length bound; nothing else counts as an answer.
    const int maxLen = std::clamp(m_nMaxLength, 1, 4096);
    QByteArray line;
    QDeadlineTimer deadline(std::max(1, m_nTimeoutMs));
    while (!line.contains('\n')) {
        if (line.size() > maxLen + 1)
            return fail(device);
        if (port.bytesAvailable() <= 0 && !port.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired())
                return fail(device);
            continue;
        }
        line += port.read(maxLen + 2 - line.size());
    }
    line.truncate(line.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    if (text.isEmpty() || text.size() > maxLen)
        return fail(device);
    for (const QChar c : text)
        if (m_strAllowed.isEmpty() ? !c.isPrint() : !m_strAllowed.contains(c))
            return fail(device);
    m_strText = text;
    m_tLastRead = QDateTime::currentSecsSinceEpoch();
    return 0;
}
