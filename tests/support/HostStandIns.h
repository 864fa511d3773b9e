#pragma once

// Stand-ins for the hosts that text elements ask, all on this machine. The network and serial
// stand-ins answer from this thread's event loop: the elements pump events while they wait.

#include <QByteArray>
#include <QByteArrayList>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <QProcess>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// One write of a scripted peer, after a pause of its own.
struct PeerWrite
{
    int delayMs = 0;
    QByteArray bytes;
};
// What a scripted peer writes for its n-th request (counted from 1); nothing: it stays silent.
using PeerScript = std::function<std::vector<PeerWrite>(int n, const QByteArray& request)>;

// A peer that answers from a thread of its own, as a device or a host does: its pauses hold
// whatever the element's thread does, and it reads the next request only once it has written
// all it had for the last. Every wait is bounded; the thread ends with the object.
class ScriptedPeer
{
public:
    virtual ~ScriptedPeer();
    QByteArrayList Requests() const;
    // Writes done so far (a test waits for a late one with WaitForWrites).
    int Writes() const { return m_writes; }
    bool WaitForWrites(int n, int timeoutMs) const;

protected:
    explicit ScriptedPeer(PeerScript script) : m_script(std::move(script)) {}
    // Reads requests from fd until it closes or the peer ends.
    void Serve(int fd);
    // Waits at most ms for fd to be readable; false when the peer ends first.
    bool WaitReadable(int fd, int ms) const;
    void Start(std::function<void()> body) { m_thread = std::thread(std::move(body)); }
    void End();

    std::atomic<bool> m_stop{false};

private:
    PeerScript m_script;
    std::atomic<int> m_writes{0};
    mutable std::mutex m_mutex;
    QByteArrayList m_requests;
    std::thread m_thread;
};

// A network host on the loopback: one connection at a time, a new one replacing the old.
class ScriptedTcpHost : public ScriptedPeer
{
public:
    explicit ScriptedTcpHost(PeerScript script);
    ~ScriptedTcpHost();
    quint16 Port() const { return m_port; }

private:
    int m_listen = -1;
    quint16 m_port = 0;
};

// A device behind a pty pair that socat joins: the element opens one end (Device), the device
// answers on the other.
class SocatSerialDevice : public ScriptedPeer
{
public:
    explicit SocatSerialDevice(PeerScript script);
    ~SocatSerialDevice();
    bool IsOpen() const { return m_fd >= 0; }
    QString Device() const { return m_strDevice; }
    QString Why() const { return m_strWhy; }
    // Waits until at least bytes wait unread at the element's end (socat relays what the
    // device writes in its own time); false after timeoutMs.
    bool WaitForElementInput(int bytes, int timeoutMs) const;

private:
    QProcess m_socat;
    QStringList m_links;     // the element's end, the device's end
    int m_fd = -1;
    QString m_strDevice;
    QString m_strWhy;
};

// The SQLite ODBC driver (libsqliteodbc) under the name DRIVER in a temporary odbcinst.ini:
// ODBCSYSINI points at its folder (one for the program) while the object lives, whatever the
// machine registered.
class SqliteOdbc
{
public:
    static constexpr const char* DRIVER = "SQLite3 Test";
    ~SqliteOdbc();
    // False with the reason when the driver is not installed or the file cannot be written.
    bool Install(QString* why);
    // A database file with table lots(id, lot) holding values in order; false on failure.
    static bool CreateLots(const QString& dbPath, const QStringList& values);
    // Runs statements on the database in order; false at the first that fails.
    static bool Exec(const QString& dbPath, const QStringList& statements);

private:
    bool m_bInstalled = false;
    QByteArray m_oldSysIni;
};
