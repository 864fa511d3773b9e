#include "tests/support/HostStandIns.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>

#include <fcntl.h>
#include <pty.h>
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

SqliteOdbc::~SqliteOdbc()
{
    if (m_bInstalled)
        qputenv("ODBCSYSINI", m_oldSysIni);
}

bool SqliteOdbc::Install(const QString& folder, QString* why)
{
    QString driver;
    for (const QString& dir : QDir(QStringLiteral("/usr/lib")).entryList({"*-linux-gnu"}, QDir::Dirs))
        if (QFile::exists("/usr/lib/" + dir + "/odbc/libsqlite3odbc.so"))
            driver = "/usr/lib/" + dir + "/odbc/libsqlite3odbc.so";
    if (driver.isEmpty()) {
        *why = QStringLiteral("the SQLite ODBC driver (libsqliteodbc) is missing");
        return false;
    }
    QFile ini(QDir(folder).filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly)
        || ini.write("[" + QByteArray(DRIVER) + "]\nDriver=" + driver.toUtf8() + "\n") <= 0) {
        *why = ini.fileName();
        return false;
    }
    ini.close();
    if (!m_bInstalled)
        m_oldSysIni = qgetenv("ODBCSYSINI");
    m_bInstalled = true;
    qputenv("ODBCSYSINI", folder.toUtf8());
    return true;
}

bool SqliteOdbc::CreateLots(const QString& dbPath, const QStringList& values)
{
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("standin-lots"));
        c.setDatabaseName(QStringLiteral("DRIVER={%1};Database=%2;").arg(QLatin1String(DRIVER), dbPath));
        if (c.open()) {
            QSqlQuery q(c);
            ok = q.exec(QStringLiteral("create table lots(id integer, lot text)"));
            for (int i = 0; ok && i < values.size(); ++i) {
                q.prepare(QStringLiteral("insert into lots values(?, ?)"));
                q.addBindValue(i + 1);
                q.addBindValue(values[i]);
                ok = q.exec();
            }
            q.finish();
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("standin-lots"));
    return ok;
}
