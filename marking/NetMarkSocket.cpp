#include "marking/NetMarkSocket.h"

#include "marking/NetMarkListenSocket.h"
#include "marking/NetMarkNotifyWnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

int CNetMarkSocket::s_nTransfer = 0;

namespace {

struct BusyScope
{
    int& n;
    explicit BusyScope(int& count) : n(count) { ++n; }
    ~BusyScope() { --n; }
};

qint32 ReadI32(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

void WriteI32(char* p, qint32 v)
{
    qToLittleEndian<qint32>(v, p);
}

} // namespace

CNetMarkSocket::CNetMarkSocket(CNetMarkListenSocket* owner, QTcpSocket* socket)
    : m_pOwner(owner), m_pSocket(socket)
{
    m_pSocket->setParent(this);
    m_pSocket->setReadBufferSize(READ_BUFFER);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CNetMarkSocket::OnReceive);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CNetMarkSocket::OnClose);
}

CNetMarkSocket::~CNetMarkSocket()
{
    m_pSocket->disconnect(this);
    m_pSocket->abort();
}

void CNetMarkSocket::Detach()
{
    m_pOwner = nullptr;
    m_pSocket->disconnect(this);
    m_pSocket->abort();
}

bool CNetMarkSocket::ReadCommand(const char* p, qint32* value)
{
    const qint32 code = ReadI32(p);
    const qint32 v = ReadI32(p + 4);
    const qint32 extra = ReadI32(p + 8);
    const qint32 check = ReadI32(p + 12);
    const quint32 sum = quint32(code) + quint32(v) + quint32(extra);
    if (code != COMMAND_CODE || quint32(check) != sum)
        return false;
    *value = v;
    return true;
}

QByteArray CNetMarkSocket::BuildFrame(qint32 type, qint32 number, qint32 length, qint32 offset,
                                      const char* data, int n)
{
    QByteArray frame(FRAME_SIZE, '\0');
    WriteI32(frame.data(), type);
    WriteI32(frame.data() + 4, number);
    WriteI32(frame.data() + 8, length);
    WriteI32(frame.data() + 12, offset);
    if (data && n > 0)
        std::copy(data, data + std::min(n, FRAME_DATA_MAX), frame.data() + FRAME_DATA);
    return frame;
}

void CNetMarkSocket::OnReceive()
{
    BusyScope busy(m_nBusy);
    // The read buffer bounds what is waiting; reading it all keeps m_buf below 16 + 64 KiB.
    m_buf += m_pSocket->readAll();
    ScanCommands(m_buf, [this](qint32 value) {
        CNetMarkNotifyWnd* wnd = m_pOwner ? m_pOwner->GetNotifyWnd() : nullptr;
        if (wnd)
            wnd->OnNetMarkNotify(WM_NETMARKNOTIFY, NETMARK_COMMAND, value);
        // Closed inside the notice: the rest is not ours to read.
        return m_pOwner != nullptr;
    });
}

void CNetMarkSocket::OnClose()
{
    BusyScope busy(m_nBusy);
    if (m_pOwner && m_pOwner->GetNotifyWnd())
        m_pOwner->GetNotifyWnd()->OnNetMarkNotify(WM_NETMARKNOTIFY, NETMARK_CLOSED,
                                                   qintptr(reinterpret_cast<quintptr>(this)));
}

bool CNetMarkSocket::SendData(const char* data, qint64 length)
{
    if (!data || length < 0)
        return false;
    if (length == 0)
        return true;
    return m_pSocket->write(data, length) == length;
}

bool CNetMarkSocket::WaitForRoom()
{
    QElapsedTimer stall;
    stall.start();
    qint64 last = m_pSocket->bytesToWrite();
    while (m_pSocket->bytesToWrite() > qint64(MAX_UNSENT_FRAMES) * FRAME_SIZE) {
        if (!m_pOwner || m_pSocket->state() != QAbstractSocket::ConnectedState)
            return false;
        m_pSocket->waitForBytesWritten(50);
        QCoreApplication::processEvents();
        const qint64 now = m_pSocket->bytesToWrite();
        if (now < last) {
            last = now;
            stall.restart();
        } else if (stall.elapsed() > m_nStallMs) {
            return false;
        }
    }
    return true;
}

bool CNetMarkSocket::SendFrame(const QByteArray& frame)
{
    return WaitForRoom() && m_pOwner && SendData(frame.constData(), frame.size());
}

bool CNetMarkSocket::SendFile(QIODevice& file)
{
    BusyScope busy(m_nBusy);
    const qint32 number = ++s_nTransfer;
    if (!file.seek(0))
        return false;
    const qint64 total = file.size();
    if (total < 0 || total > INT32_MAX)
        return false;
    if (!SendFrame(BuildFrame(FRAME_START, number, qint32(total), 0)))
        return false;
    qint32 offset = 0;
    qint32 lastLength = qint32(total);
    char data[FRAME_DATA_MAX];
    while (offset < total) {
        const int n = int(std::min<qint64>(total - offset, FRAME_DATA_MAX));
        if (file.read(data, n) != n)
            return false;
        if (!SendFrame(BuildFrame(FRAME_BLOCK, number, n, offset, data, n)))
            return false;
        offset += n;
        lastLength = n;
    }
    return SendFrame(BuildFrame(FRAME_END, number, lastLength, 0));
}
