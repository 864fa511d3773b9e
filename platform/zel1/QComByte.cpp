#include "platform/zel1/QComByte.h"

#include <QElapsedTimer>
#include <cstring>

CQComByte::CQComByte() = default;

CQComByte::~CQComByte()
{
    Disconnect();
}

QString CQComByte::GetPortName() const
{
    if (!m_strPortName.isEmpty())
        return m_strPortName;
    if (m_nPort == 0)
        return QString();
    return QStringLiteral("/dev/ttyS%1").arg(int(m_nPort) - 1);
}

int CQComByte::Connect()
{
    Disconnect();
    const QString name = GetPortName();
    if (name.isEmpty())
        return 0;
    m_port.setPortName(name);
    if (!m_port.open(QIODevice::ReadWrite))
        return 0;
    if (!m_port.setBaudRate(m_nBaud) || !m_port.setDataBits(m_dataBits)
        || !m_port.setStopBits(m_stopBits) || !m_port.setParity(m_parity)) {
        m_port.close();
        return 0;
    }
    return 1;
}

void CQComByte::Disconnect()
{
    if (m_port.isOpen())
        m_port.close();
    m_answer.clear();
}

int CQComByte::Ask(const char* data, int size, int retries)
{
    if (!m_port.isOpen() || !data || size <= 0)
        return 0;
    // A request of an earlier call that never got out would go out ahead of this one.
    if (m_port.bytesToWrite() > 0)
        m_port.clear(QSerialPort::Output);
    m_port.clear(QSerialPort::Input);
    m_answer.clear();
    bool handedOver = false;
    for (int i = 0; i < qMax(1, retries); ++i) {
        // A retry writes again only when the port refused the request; one it has taken goes
        // out on its own, so the retry waits for it rather than sending it twice.
        if (!handedOver) {
            handedOver = m_port.write(data, size) == size;
            if (!handedOver) {
                m_port.clear(QSerialPort::Output);
                m_port.clearError();
                continue;
            }
        }
        if (m_port.waitForBytesWritten(m_nTimeoutMs) || m_port.bytesToWrite() == 0)
            return 1;
    }
    return 0;
}

int CQComByte::WaitForAnswer()
{
    if (!m_port.isOpen())
        return 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < m_nTimeoutMs) {
        m_answer += m_port.readAll();
        if (m_bEndAtTerminator ? m_answer.contains(m_cTerminator) : !m_answer.isEmpty())
            return 1;
        m_port.waitForReadyRead(int(qMax<qint64>(1, m_nTimeoutMs - t.elapsed())));
    }
    m_answer += m_port.readAll();
    return m_bEndAtTerminator ? m_answer.contains(m_cTerminator) : !m_answer.isEmpty();
}

int CQComByte::GetAnswer(char* buffer, int maxSize, int& length)
{
    length = 0;
    if (!buffer || maxSize <= 0 || m_answer.isEmpty())
        return 0;
    QByteArray a = m_answer;
    if (m_bEndAtTerminator) {
        const qsizetype end = a.indexOf(m_cTerminator);
        if (end >= 0)
            a.truncate(end + 1);
    }
    length = int(qMin<qsizetype>(a.size(), maxSize));
    std::memcpy(buffer, a.constData(), size_t(length));
    return 1;
}
