#include "app/CommandChannel.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kVerb = "COMMAND ";
// A line longer than this is no command.
constexpr int MAX_LINE = 32;
// A peer has this long to send its line.
constexpr int LINE_WAIT_MS = 2000;
constexpr int CONNECT_WAIT_MS = 1000;
// How often a waiting command asks again whether the program is free.
constexpr int RETRY_MS = 100;

// The commands of the position files: another program places or records the pick through them.
constexpr int ACCEPTED[] = {3252, 3253};

bool PeerIsThisUser(const QLocalSocket* socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
}

} // namespace

CCommandChannel::CCommandChannel(std::function<void(int)> run, std::function<bool()> canRun, QObject* parent)
    : QObject(parent), m_run(std::move(run)), m_canRun(std::move(canRun)), m_pRetry(new QTimer(this))
{
    m_pRetry->setInterval(RETRY_MS);
    connect(m_pRetry, &QTimer::timeout, this, &CCommandChannel::RunPending);
}

CCommandChannel::~CCommandChannel()
{
    if (m_pServer)
        m_pServer->close();
}

QString CCommandChannel::ServerName()
{
    QString work = gf_GetWorkPath();
    if (work.isEmpty())
        work = gf_GetDefaultWorkPath();
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(QFileInfo(work).absoluteFilePath()).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    // Qt makes the runtime folder the user's alone (0700) or gives none; a shared folder would
    // let another user put a socket in the program's place, so without one there is no door.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    return runtime + QStringLiteral("/Tolvex2-") + QString::fromLatin1(key) + QStringLiteral(".sock");
}

bool CCommandChannel::AcceptsCommand(int id)
{
    return std::find(std::begin(ACCEPTED), std::end(ACCEPTED), id) != std::end(ACCEPTED);
}

int CCommandChannel::ParseLine(const QByteArray& line)
{
    if (!line.startsWith(kVerb) || !line.endsWith('\n'))
        return 0;
    const QByteArray digits = line.mid(kVerb.size(), line.size() - kVerb.size() - 1);
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    for (char c : digits)
        if (c < '0' || c > '9')
            return 0;
    const int id = digits.toInt();
    return AcceptsCommand(id) ? id : 0;
}

bool CCommandChannel::Send(int id)
{
    const QString name = ServerName();
    if (!AcceptsCommand(id) || name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(CONNECT_WAIT_MS))
        return false;
    socket.write(kVerb + QByteArray::number(id) + '\n');
    const bool sent = socket.waitForBytesWritten(CONNECT_WAIT_MS);
    socket.disconnectFromServer();
    return sent;
}

bool CCommandChannel::Listen()
{
    const QString name = ServerName();
    if (name.isEmpty())
        return false;
    // Only the holder of the instance lock listens: a socket left by an ended program goes.
    QLocalServer::removeServer(name);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CCommandChannel::OnNewConnection);
    return m_pServer->listen(name);
}

void CCommandChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        QTimer::singleShot(LINE_WAIT_MS, socket, [socket] { socket->abort(); });
        // Words may have come with the connection.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CCommandChannel::OnReadyRead(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MAX_LINE)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MAX_LINE + 1);
    const int id = ParseLine(line);
    // One line per connection: whatever follows is not read.
    socket->abort();
    if (!id || int(m_pending.size()) >= MAX_PENDING)
        return;
    m_pending.push_back(id);
    // Never inside the socket's own signal: from the event loop, as a menu command comes.
    QMetaObject::invokeMethod(this, &CCommandChannel::RunPending, Qt::QueuedConnection);
}

void CCommandChannel::RunPending()
{
    while (!m_pending.empty()) {
        // Asked at the moment of running: a run's or a dialog's own loop may be the one that
        // serves this call.
        if (m_canRun && !m_canRun()) {
            if (!m_pRetry->isActive())
                m_pRetry->start();
            return;
        }
        const int id = m_pending.front();
        m_pending.pop_front();
        if (m_run)
            m_run(id);
    }
    m_pRetry->stop();
}
