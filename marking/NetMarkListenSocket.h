#pragma once

// The host side of network marking: a listening socket that accepts clients up to a limit and
// keeps a list of them, each with its connection socket. Notices go to the notification window
// (see NetMarkNotifyWnd.h). Everything runs on the thread that created the object.
//
// Ownership: the list owns its entries and each entry its socket. A socket removed from the list
// is detached (no more notices, connection closed) and deleted later, so CloseClient may be
// called inside the socket's own notice.

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CNetMarkNotifyWnd;
class CNetMarkSocket;
class QTcpServer;

struct NetMarkClient
{
    QString address;   // the peer's dotted address
    quint16 port = 0;
    CNetMarkSocket* socket = nullptr;   // owned; deleted later when the entry goes
    ~NetMarkClient();
};

class CNetMarkListenSocket : public QObject
{
    Q_OBJECT
public:
    using ClientList = std::vector<std::unique_ptr<NetMarkClient>>;

    explicit CNetMarkListenSocket(CNetMarkNotifyWnd* wnd);
    ~CNetMarkListenSocket() override;

    // Drops the listed clients, then listens on the port (0: a free one) of the address (loopback
    // when none). limit: the most clients at once, -1 for no limit. False when it cannot listen.
    bool Start(quint16 port, int limit, const QHostAddress& address = QHostAddress::LocalHost);
    // The port listened on, 0 when not listening.
    quint16 GetPort() const;

    // Takes the waiting connections; a non-zero error code does nothing.
    void OnAccept(int error);

    void RemoveAllClients();
    // Removes the first entry with the address and port of that socket's entry.
    void CloseClient(CNetMarkSocket* socket);
    void RemoveClient(const QString& address, quint16 port);
    bool SendToClient(NetMarkClient* client, const char* data, qint64 length);

    int GetClientCount() const { return int(m_clients.size()); }
    const ClientList* GetClientList() const { return m_clients.empty() ? nullptr : &m_clients; }
    NetMarkClient* GetClient(int index) const;
    NetMarkClient* FindClient(const CNetMarkSocket* socket) const;

    CNetMarkNotifyWnd* GetNotifyWnd() const { return m_pWnd; }

private:
    CNetMarkNotifyWnd* m_pWnd;   // not owned
    int m_nLimit = -1;
    ClientList m_clients;
    QTcpServer* m_pServer;       // a child
};
