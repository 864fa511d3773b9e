#include "marking/NetMarkListenSocket.h"

#include "marking/NetMarkNotifyWnd.h"
#include "marking/NetMarkSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

NetMarkClient::~NetMarkClient()
{
    if (!socket)
        return;
    socket->Detach();
    // Inside its own handler the socket is still on the stack.
    if (socket->IsBusy())
        socket->deleteLater();
    else
        delete socket;
}

CNetMarkListenSocket::CNetMarkListenSocket(CNetMarkNotifyWnd* wnd)
    : m_pWnd(wnd), m_pServer(new QTcpServer(this))
{
    m_pServer->setMaxPendingConnections(5);
    connect(m_pServer, &QTcpServer::newConnection, this, [this] { OnAccept(0); });
}

CNetMarkListenSocket::~CNetMarkListenSocket()
{
    RemoveAllClients();
    m_pServer->close();
}

bool CNetMarkListenSocket::Start(quint16 port, int limit, const QHostAddress& address)
{
    m_nLimit = limit;
    RemoveAllClients();
    m_pServer->close();
    return m_pServer->listen(address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address, port);
}

quint16 CNetMarkListenSocket::GetPort() const
{
    return m_pServer->isListening() ? m_pServer->serverPort() : 0;
}

void CNetMarkListenSocket::OnAccept(int error)
{
    if (error != 0)
        return;
    while (QTcpSocket* tcp = m_pServer->nextPendingConnection()) {
        if (m_nLimit != -1 && GetClientCount() >= m_nLimit) {
            tcp->abort();
            delete tcp;
            continue;
        }
        auto client = std::make_unique<NetMarkClient>();
        QHostAddress peer = tcp->peerAddress();
        bool v4 = false;
        const quint32 ip4 = peer.toIPv4Address(&v4);
        client->address = v4 ? QHostAddress(ip4).toString() : peer.toString();
        client->port = tcp->peerPort();
        client->socket = new CNetMarkSocket(this, tcp);
        CNetMarkSocket* socket = client->socket;
        m_clients.push_back(std::move(client));
        if (m_pWnd)
            m_pWnd->OnNetMarkNotify(WM_NETMARKNOTIFY, NETMARK_ACCEPTED,
                                    qintptr(reinterpret_cast<quintptr>(socket)));
    }
}

void CNetMarkListenSocket::RemoveAllClients()
{
    // Moved out first: a socket's deletion must not see a half-emptied list.
    ClientList gone;
    gone.swap(m_clients);
}

void CNetMarkListenSocket::CloseClient(CNetMarkSocket* socket)
{
    if (const NetMarkClient* c = FindClient(socket))
        RemoveClient(c->address, c->port);
}

void CNetMarkListenSocket::RemoveClient(const QString& address, quint16 port)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if ((*it)->address == address && (*it)->port == port) {
            std::unique_ptr<NetMarkClient> gone = std::move(*it);
            m_clients.erase(it);
            return;
        }
    }
}

bool CNetMarkListenSocket::SendToClient(NetMarkClient* client, const char* data, qint64 length)
{
    if (!client || !client->socket || !data || length < 0)
        return false;
    return client->socket->SendData(data, length);
}

NetMarkClient* CNetMarkListenSocket::GetClient(int index) const
{
    if (index < 0 || index >= GetClientCount())
        return nullptr;
    return m_clients[size_t(index)].get();
}

NetMarkClient* CNetMarkListenSocket::FindClient(const CNetMarkSocket* socket) const
{
    for (const auto& c : m_clients)
        if (c->socket == socket)
            return c.get();
    return nullptr;
}
