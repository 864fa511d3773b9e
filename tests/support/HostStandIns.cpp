#include "tests/support/HostStandIns.h"
#include "tests/support/LoopbackListen.h"
#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTcpSocket>

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

LoopbackLineHost::LoopbackLineHost(HostAnswer answer) : m_answer(std::move(answer))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray request = s->readAll();
                m_requests << request;
                const QByteArray a = m_answer(request);
                if (!a.isEmpty())
                    s->write(a);
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackLineHost::~LoopbackLineHost()
{
    m_server.close();
}

PtyHost::PtyHost(HostAnswer answer) : m_answer(std::move(answer))
{
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_strDevice = QString::fromLocal8Bit(name);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char buf[512];
        const ssize_t n = read(m_master, buf, sizeof buf);
        if (n <= 0)
            return;
        const QByteArray request(buf, int(n));
        m_requests << request;
        const QByteArray a = m_answer(request);
        if (!a.isEmpty())
            (void)!write(m_master, a.constData(), size_t(a.size()));
    });
}

PtyHost::~PtyHost()
{
    m_notifier.reset();
    if (m_master >= 0)
        close(m_master);
    if (m_slave >= 0)
        close(m_slave);
}

namespace {

// The longest a scripted peer waits for anything: only a hang, never a slow element, ends it.
constexpr int PEER_WAIT_MS = HANG_MS;
constexpr int PEER_SLICE_MS = 10;

} // namespace

ScriptedPeer::~ScriptedPeer()
{
    End();
}

void ScriptedPeer::End()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QByteArrayList ScriptedPeer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool ScriptedPeer::WaitForWrites(int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_writes < n) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(PEER_SLICE_MS));
    }
    return true;
}

bool ScriptedPeer::WaitReadable(int fd, int ms) const
{
    pollfd p{fd, POLLIN, 0};
    for (int waited = 0; waited < ms && !m_stop; waited += PEER_SLICE_MS)
        if (poll(&p, 1, PEER_SLICE_MS) > 0)
            return (p.revents & POLLIN) != 0;
    return false;
}

void ScriptedPeer::Serve(int fd)
{
    char buf[512];
    while (WaitReadable(fd, PEER_WAIT_MS)) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0)
            return;
        const QByteArray request(buf, int(got));
        int n = 0;
        {
            std::lock_guard lock(m_mutex);
            m_requests << request;
            n = int(m_requests.size());
        }
        for (const PeerWrite& w : m_script(n, request)) {
            for (int waited = 0; waited < w.delayMs && !m_stop; waited += PEER_SLICE_MS)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(PEER_SLICE_MS, w.delayMs - waited)));
            if (m_stop)
                return;
            // A host's connection the element dropped refuses the write, without a signal.
            ssize_t put = send(fd, w.bytes.constData(), size_t(w.bytes.size()), MSG_NOSIGNAL);
            if (put < 0 && errno == ENOTSOCK)
                put = write(fd, w.bytes.constData(), size_t(w.bytes.size()));
            ++m_writes;
            if (put != w.bytes.size())
                return;
        }
    }
}

ScriptedTcpHost::ScriptedTcpHost(PeerScript script) : ScriptedPeer(std::move(script))
{
    unsigned short port = 0;
    m_listen = ListenOnLoopback(port);
    if (m_listen < 0)
        return;
    m_port = port;
    Start([this] {
        // One connection after the other: an element that gave up on one connects anew.
        while (WaitReadable(m_listen, PEER_WAIT_MS)) {
            const int c = accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            Serve(c);
            close(c);
        }
    });
}

ScriptedTcpHost::~ScriptedTcpHost()
{
    End();
    close(m_listen);
}

SocatSerialDevice::SocatSerialDevice(PeerScript script) : ScriptedPeer(std::move(script))
{
    static std::atomic<int> pairs{0};
    const QString base = QDir::temp().filePath(
        QStringLiteral("tolvex-socat-%1-%2").arg(QCoreApplication::applicationPid()).arg(++pairs));
    m_links = {base + QStringLiteral("-element"), base + QStringLiteral("-device")};
    const QString& element = m_links[0];
    const QString& device = m_links[1];
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + element,
                                            QStringLiteral("pty,raw,echo=0,link=") + device});
    if (!m_socat.waitForStarted(HANG_MS)) {
        m_strWhy = QStringLiteral("socat cannot be started (the socat package is missing?)");
        return;
    }
    QDeadlineTimer deadline(HANG_MS);
    while (!(QFileInfo::exists(element) && QFileInfo::exists(device)) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(PEER_SLICE_MS));
    // The pty's own name: the serial port's lock file is made from it.
    m_strDevice = QFileInfo(element).symLinkTarget();
    m_fd = open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0 || m_strDevice.isEmpty()) {
        m_strWhy = QStringLiteral("socat made no pty pair");
        return;
    }
    termios raw{};
    if (tcgetattr(m_fd, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
    }
    Start([this] { Serve(m_fd); });
}

bool SocatSerialDevice::WaitForElementInput(int bytes, int timeoutMs) const
{
    // Opening the end and asking how much waits reads nothing of it.
    const int fd = open(QFile::encodeName(m_strDevice).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    int waiting = 0;
    while ((ioctl(fd, FIONREAD, &waiting) != 0 || waiting < bytes) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(PEER_SLICE_MS));
    close(fd);
    return waiting >= bytes;
}

SocatSerialDevice::~SocatSerialDevice()
{
    End();
    if (m_fd >= 0)
        close(m_fd);
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(2000))
            m_socat.kill();
        m_socat.waitForFinished(1000);
    }
    for (const QString& link : m_links)
        QFile::remove(link);
}

SqliteOdbc::~SqliteOdbc()
{
    if (m_bInstalled)
        qputenv("ODBCSYSINI", m_oldSysIni);
}

bool SqliteOdbc::Install(QString* why)
{
    // One folder for the whole program: the driver manager keeps what it read of the file, and
    // a folder of a finished test would be gone under it.
    static QTemporaryDir folder;
    QString driver;
    for (const QString& dir : QDir(QStringLiteral("/usr/lib")).entryList({"*-linux-gnu"}, QDir::Dirs))
        if (QFile::exists("/usr/lib/" + dir + "/odbc/libsqlite3odbc.so"))
            driver = "/usr/lib/" + dir + "/odbc/libsqlite3odbc.so";
    if (driver.isEmpty()) {
        *why = QStringLiteral("the SQLite ODBC driver (libsqliteodbc) is missing");
        return false;
    }
    QFile ini(folder.filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly)
        || ini.write("[" + QByteArray(DRIVER) + "]\nDriver=" + driver.toUtf8() + "\n") <= 0) {
        *why = ini.fileName();
        return false;
    }
    ini.close();
    if (!m_bInstalled)
        m_oldSysIni = qgetenv("ODBCSYSINI");
    m_bInstalled = true;
    qputenv("ODBCSYSINI", folder.path().toUtf8());
    return true;
}

namespace {

// Runs work on a connection to the database; false when it cannot be opened or work fails.
bool WithDatabase(const QString& dbPath, const std::function<bool(QSqlQuery&)>& work)
{
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("standin-db"));
        c.setDatabaseName(QStringLiteral("DRIVER={%1};Database=%2;").arg(QLatin1String(SqliteOdbc::DRIVER), dbPath));
        if (c.open()) {
            QSqlQuery q(c);
            ok = work(q);
            q.finish();
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("standin-db"));
    return ok;
}

} // namespace

bool SqliteOdbc::CreateLots(const QString& dbPath, const QStringList& values)
{
    return WithDatabase(dbPath, [&](QSqlQuery& q) {
        bool ok = q.exec(QStringLiteral("create table lots(id integer, lot text)"));
        for (int i = 0; ok && i < values.size(); ++i) {
            q.prepare(QStringLiteral("insert into lots values(?, ?)"));
            q.addBindValue(i + 1);
            q.addBindValue(values[i]);
            ok = q.exec();
        }
        return ok;
    });
}

bool SqliteOdbc::Exec(const QString& dbPath, const QStringList& statements)
{
    return WithDatabase(dbPath, [&](QSqlQuery& q) {
        for (const QString& s : statements)
            if (!q.exec(s))
                return false;
        return true;
    });
}
