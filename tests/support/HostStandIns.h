#pragma once

// Stand-ins for the hosts that text elements ask, all on this machine. The network and serial
// stand-ins answer from this thread's event loop: the elements pump events while they wait.

#include <QByteArray>
#include <QByteArrayList>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>

// What a stand-in answers to a request; empty: stays silent.
using HostAnswer = std::function<QByteArray(const QByteArray& request)>;

// A loopback server answering every chunk it receives on any connection.
class LoopbackLineHost
{
public:
    explicit LoopbackLineHost(HostAnswer answer);
    ~LoopbackLineHost();
    quint16 Port() const { return m_server.serverPort(); }
    const QByteArrayList& Requests() const { return m_requests; }

private:
    HostAnswer m_answer;
    QTcpServer m_server;
    QByteArrayList m_requests;
};

// A pty pair: the element opens the slave device; the master answers every chunk written.
class PtyHost
{
public:
    explicit PtyHost(HostAnswer answer);
    ~PtyHost();
    bool IsOpen() const { return m_master >= 0; }
    QString Device() const { return m_strDevice; }
    const QByteArrayList& Requests() const { return m_requests; }

private:
    HostAnswer m_answer;
    int m_master = -1;
    int m_slave = -1;
    QString m_strDevice;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArrayList m_requests;
};

// The SQLite ODBC driver (libsqliteodbc) under the name DRIVER in a temporary odbcinst.ini:
// ODBCSYSINI points at the folder while the object lives, whatever the machine registered.
class SqliteOdbc
{
public:
    static constexpr const char* DRIVER = "SQLite3 Test";
    ~SqliteOdbc();
    // False with the reason when the driver is not installed or the file cannot be written.
    bool Install(const QString& folder, QString* why);
    // A database file with table lots(id, lot) holding values in order; false on failure.
    static bool CreateLots(const QString& dbPath, const QStringList& values);

private:
    bool m_bInstalled = false;
    QByteArray m_oldSysIni;
};
