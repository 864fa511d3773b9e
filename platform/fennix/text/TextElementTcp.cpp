#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

namespace {

std::function<bool()>& HostWaitCancel()
{
    static std::function<bool()> cancel;
    return cancel;
}

// Slices of a wait: short enough that Stop is seen, long enough not to spin.
constexpr int WAIT_SLICE_MS = 20;

} // namespace

CHostLink::CHostLink() = default;
CHostLink::CHostLink(const CHostLink&) {}
CHostLink& CHostLink::operator=(const CHostLink&)
{
    return *this;
}
CHostLink::~CHostLink() = default;

void gf_SetHostWaitCancel(std::function<bool()> cancelled)
{
    HostWaitCancel() = std::move(cancelled);
}

bool gf_IsHostWaitCancelled()
{
    const auto& c = HostWaitCancel();
    return c && c();
}

bool textelem::DropLateLines(QIODevice& device, const QDeadlineTimer& lateLines)
{
    while (!lateLines.hasExpired()) {
        if (gf_IsHostWaitCancelled())
            return false;
        const int slice = int(std::clamp<qint64>(lateLines.remainingTime(), 1, WAIT_SLICE_MS));
        QElapsedTimer waited;
        waited.start();
        // A device with nothing to wait on (a closed connection) answers at once.
        if (!device.waitForReadyRead(slice) && waited.elapsed() < slice)
            QThread::msleep(unsigned(slice - waited.elapsed()));
        device.readAll();
        QCoreApplication::processEvents();
    }
    device.readAll();
    return true;
}

int CTextElementTcp::Connect()
{
    QHostAddress address;
    if (m_nPort < 1 || m_nPort > 65535 || !address.setAddress(m_strAddress)) {
        m_strError = QStringLiteral("%1:%2").arg(m_strAddress, QString::number(m_nPort));
        return 0;
    }
    auto& s = m_link.m_pSocket;
    if (s && s->state() == QAbstractSocket::ConnectedState)
        return 1;
    s = std::make_unique<QTcpSocket>();
    s->connectToHost(address, quint16(m_nPort));
    QDeadlineTimer deadline(std::max(1, m_nTimeoutMs));
    while (s->state() != QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired() || gf_IsHostWaitCancelled() || s->state() == QAbstractSocket::UnconnectedState) {
            m_strError = QStringLiteral("%1:%2").arg(m_strAddress, QString::number(m_nPort));
            s.reset();
            return 0;
        }
        s->waitForConnected(WAIT_SLICE_MS);
        QCoreApplication::processEvents();
    }
    return 1;
}

int CTextElementTcp::SendAskCmd()
{
    m_bAnswered = false;
    m_strError.clear();
    if (!Connect())
        return 0;
    auto fail = [this](const QString& why) {
        m_strError = QStringLiteral("%1:%2 %3").arg(m_strAddress, QString::number(m_nPort), why);
        // What is left of a failed answer must not become the next part's answer.
        m_link.m_pSocket.reset();
        return 0;
    };
    // What the host sent since its last answer (a line after it) answers nothing: gone before
    // the request, from the system's buffer too.
    if (!textelem::DropLateLines(*m_link.m_pSocket, m_lateLines))
        return fail(QStringLiteral("no answer"));
    QDeadlineTimer deadline(std::max(1, m_nTimeoutMs));
    while (m_link.m_pSocket->waitForReadyRead(0) && !deadline.hasExpired())
        m_link.m_pSocket->readAll();
    m_link.m_pSocket->readAll();
    // A host that closed the kept connection since is asked on a new one.
    if (m_link.m_pSocket->state() != QAbstractSocket::ConnectedState && !Connect())
        return 0;
    QTcpSocket* s = m_link.m_pSocket.get();
    const bool unicode = m_bUnicode != 0;
    if (!m_strCmd.isEmpty()) {
        const QByteArray cmd = unicode ? QByteArray(reinterpret_cast<const char*>(m_strCmd.utf16()), m_strCmd.size() * 2)
                                       : m_strCmd.toUtf8();
        s->write(cmd);
        s->flush();
    }
    const int maxLen = std::clamp(m_nMaxLength, 1, 1 << 16);
    const qsizetype maxBytes = qsizetype(maxLen) * (unicode ? 2 : 4) + 8;
    QByteArray data;
    QString answer;
    for (;;) {
        data += s->readAll();
        const QString text = textelem::DecodeAnswer(data, unicode);
        const qsizetype end = std::min(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')),
                                       text.indexOf(QLatin1Char('\r')) < 0 ? text.size() : text.indexOf(QLatin1Char('\r')));
        if (end < text.size()) {
            answer = text.left(end);
            break;
        }
        if (data.size() > maxBytes || text.size() > maxLen)
            return fail(QStringLiteral("answer too long"));
        if (s->state() != QAbstractSocket::ConnectedState && s->bytesAvailable() == 0) {
            if (text.isEmpty())
                return fail(QStringLiteral("closed"));
            answer = text;
            break;
        }
        if (deadline.hasExpired() || gf_IsHostWaitCancelled())
            return fail(QStringLiteral("no answer"));
        s->waitForReadyRead(int(std::min<qint64>(WAIT_SLICE_MS, std::max<qint64>(1, deadline.remainingTime()))));
        QCoreApplication::processEvents();
    }
    if (answer.size() > maxLen)
        return fail(QStringLiteral("answer too long"));
    const QString text = textelem::KeepAllowed(answer, m_strAllowed, true, false);
    if (text.isEmpty())
        return fail(answer.isEmpty() ? QStringLiteral("empty answer") : QStringLiteral("answer holds none of the allowed characters"));
    m_strText = text;
    m_bAnswered = true;
    m_lateLines = textelem::LateLinesAfterAnswer();
    return 1;
}

int CTextElementTcp::Write(CRecordWriter& w) const
{
    WriteBase(w);
    w.WriteString(m_strAddress);
    w.WriteU32(m_nPort);
    w.WriteString(m_strCmd);
    w.WriteString(m_strAllowed);
    w.WriteI32(m_bUnicode);
    w.WriteI32(m_nTimeoutMs);
    w.WriteI32(m_nMaxLength);
    return 1;
}

int CTextElementTcp::Read(CRecordReader& r)
{
    CTextElementTcp t;
    if (!t.ReadBase(r) || !textelem::ReadStr(r, t.m_strAddress) || !r.ReadU32(t.m_nPort) || !textelem::ReadStr(r, t.m_strCmd)
        || !textelem::ReadStr(r, t.m_strAllowed) || !r.ReadI32(t.m_bUnicode) || !r.ReadI32(t.m_nTimeoutMs)
        || !r.ReadI32(t.m_nMaxLength))
        return 0;
    *this = t;
    return 1;
}
