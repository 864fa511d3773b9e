#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMap>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

QString& CredentialsPath()
{
    static QString path;
    return path;
}

QString CredentialsFile()
{
    if (!CredentialsPath().isEmpty())
        return CredentialsPath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tolvex2/dbcredentials");
}

QByteArray CredentialKey(const QString& driver, const QString& database, const QString& user)
{
    return (driver + QLatin1Char('\n') + database + QLatin1Char('\n') + user).toUtf8().toHex();
}

// key -> password (hex), as the file holds them.
QMap<QByteArray, QByteArray> ReadCredentials()
{
    QMap<QByteArray, QByteArray> out;
    QFile f(CredentialsFile());
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            out.insert(line.left(tab), line.mid(tab + 1));
    }
    return out;
}

// A connection value as ODBC reads it: braced (closing braces doubled) when it holds a
// character that would end it or start another key.
QString OdbcValue(const QString& v)
{
    const bool plain = !v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}'))
                       && !v.contains(QLatin1Char('=')) && v.trimmed() == v;
    if (plain)
        return v;
    QString b = v;
    b.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + b + QLatin1Char('}');
}

using GetDriversFn = int (*)(char*, unsigned short, unsigned short*);

} // namespace

void gf_SetSqlCredentialsFile(const QString& path)
{
    CredentialsPath() = path;
}

QString gf_GetSqlPassword(const QString& driver, const QString& database, const QString& user)
{
    return QString::fromUtf8(QByteArray::fromHex(ReadCredentials().value(CredentialKey(driver, database, user))));
}

bool gf_SetSqlPassword(const QString& driver, const QString& database, const QString& user, const QString& password)
{
    QMap<QByteArray, QByteArray> all = ReadCredentials();
    const QByteArray key = CredentialKey(driver, database, user);
    if (all.value(key) == password.toUtf8().toHex())
        return true;    // nothing to change: no file is made for a connection without password
    if (password.isEmpty())
        all.remove(key);
    else
        all.insert(key, password.toUtf8().toHex());
    const QString path = CredentialsFile();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Only the user may read it, before anything is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        f.write(it.key() + '\t' + it.value() + '\n');
    if (!gf_CommitWhole(f))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList gf_ParseDriverBuffer(const char* buffer, int len)
{
    QStringList names;
    int pos = 0;
    while (pos < len && buffer[pos]) {
        int end = pos;
        while (end < len && buffer[end])
            ++end;
        names << QString::fromUtf8(buffer + pos, end - pos);
        pos = end + 1;
    }
    return names;
}

QStringList gf_GetOdbcDrivers()
{
    static GetDriversFn fn = [] {
        static QLibrary lib(QStringLiteral("odbcinst"), 2);
        return reinterpret_cast<GetDriversFn>(lib.resolve("SQLGetInstalledDrivers"));
    }();
    if (!fn)
        return {};
    QByteArray buf(8192, '\0');
    unsigned short used = 0;
    if (!fn(buf.data(), quint16(buf.size() - 1), &used))
        return {};
    return gf_ParseDriverBuffer(buf.constData(), int(std::min<qsizetype>(buf.size(), qsizetype(used) + 1)));
}

namespace {

// The SQLite driver takes a connection value up to the next ';' as it stands, braces and all.
bool IsSqliteDriver(const QString& driver)
{
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// The database file as the driver reads it: a value ODBC must brace goes to the SQLite driver as
// a file URI instead, which it reads and braces would break.
QString DatabaseValue(const QString& driver, const QString& path)
{
    const QString v = OdbcValue(path);
    if (v == path || !IsSqliteDriver(driver))
        return v;
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"));
}

// How long a busy (locked) database is waited for, in tries of BUSY_SLICE_MS with the marking's
// Stop seen between them.
constexpr int BUSY_WAIT_MS = 2000;
constexpr int BUSY_SLICE_MS = 100;

bool IsBusy(const QSqlError& e)
{
    const QString t = e.text();
    return t.contains(QLatin1String("locked"), Qt::CaseInsensitive) || t.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

// One connection of the element for one ask, gone with the object.
class CSqlAsk
{
public:
    CSqlAsk(const void* owner, const QString& connect)
        : m_strName(QStringLiteral("tolvex-textelem-%1").arg(quintptr(owner)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_strName);
        db.setDatabaseName(connect);
    }
    ~CSqlAsk()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_strName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_strName);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_strName, false); }

private:
    QString m_strName;
};

// The command's row at index row alone (a trailing ';' is no part of a subquery). Joined, not
// filled in: a '%' followed by a digit in the command is its own ('SN%02d', LIKE '%2%').
QString OneRowQuery(QString cmd, int row)
{
    cmd = cmd.trimmed();
    while (cmd.endsWith(QLatin1Char(';')))
        cmd = cmd.chopped(1).trimmed();
    return QStringLiteral("SELECT * FROM (") + cmd + QStringLiteral(") LIMIT 1 OFFSET ") + QString::number(row);
}

} // namespace

QString CTextElementSql::GetConnectString() const
{
    QString password = m_strPassword;
    if (password.isEmpty())
        password = gf_GetSqlPassword(m_strDriver, m_strDbq, m_strUser);
    QString s = QStringLiteral("DRIVER={%1};").arg(QString(m_strDriver).replace(QLatin1Char('}'), QStringLiteral("}}")));
    // Its own wait for a locked database (100 s) would hold the marking and its Stop; and it
    // would load every row of the answer where the rows up to the part's one are enough.
    if (IsSqliteDriver(m_strDriver))
        s += QStringLiteral("Timeout=%1;StepAPI=1;").arg(BUSY_SLICE_MS);
    if (!m_strDbq.isEmpty())
        s += QStringLiteral("DBQ=%1;Database=%1;").arg(DatabaseValue(m_strDriver, m_strDbq));
    if (!m_strUser.isEmpty())
        s += QStringLiteral("UID=%1;").arg(OdbcValue(m_strUser));
    if (!password.isEmpty())
        s += QStringLiteral("PWD=%1;").arg(OdbcValue(password));
    return s;
}

int CTextElementSql::Query(int row, QString& value)
{
    QSqlError error;
    QDeadlineTimer deadline(BUSY_WAIT_MS);
    for (;;) {
        {
            CSqlAsk ask(this, GetConnectString());
            QSqlDatabase db = ask.Db();
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                // SQLite is asked for the part's one row; a command it cannot take as a subquery
                // is run whole and its rows passed over up to that one.
                const bool oneRow = row >= 0 && IsSqliteDriver(m_strDriver);
                if (oneRow && q.exec(OneRowQuery(m_strCmd, row)))
                    return TakeRows(q, 0, value);
                error = q.lastError();
                if (!oneRow || !IsBusy(error)) {
                    q = QSqlQuery(db);
                    q.setForwardOnly(true);
                    if (q.exec(m_strCmd))
                        return TakeRows(q, row, value);
                    error = q.lastError();
                }
            } else {
                error = db.lastError();
            }
        }
        if (!IsBusy(error) || deadline.hasExpired() || gf_IsHostWaitCancelled())
            break;
        QCoreApplication::processEvents();
    }
    m_strError = error.text();
    return QUERY_FAILED;
}

int CTextElementSql::TakeRows(QSqlQuery& q, int row, QString& value)
{
    const auto tooLong = [this](const QString& what) {
        m_strError = QStringLiteral("%1: %2 holds more than %3 characters").arg(m_strDbq, what, QString::number(textelem::MAX_STRING));
        return QUERY_FAILED;
    };
    value.clear();
    if (row < 0) {
        int rows = 0;
        for (; q.next(); ++rows) {
            if (rows > 0)
                value += QLatin1Char('\n');
            value += q.value(0).toString();
            if (value.size() > textelem::MAX_STRING)
                return tooLong(QStringLiteral("the query's answer"));
        }
        return rows > 0 ? QUERY_ROW : QUERY_NOROW;
    }
    // Rows before it are passed over unread.
    if (!q.seek(row)) {
        if (q.lastError().type() == QSqlError::NoError)
            return QUERY_NOROW;
        m_strError = q.lastError().text();
        return QUERY_FAILED;
    }
    value = q.value(0).toString();
    if (value.size() > textelem::MAX_STRING)
        return tooLong(QStringLiteral("row %1").arg(qint64(row) + 1));
    return QUERY_ROW;
}

int CTextElementSql::SendAskCmd()
{
    m_bAnswered = false;
    m_strError.clear();
    // The driver would make an empty database there.
    if (!m_strDbq.isEmpty() && !QFileInfo(m_strDbq).isFile()) {
        m_strError = QStringLiteral("%1: no such file").arg(m_strDbq);
        return 0;
    }
    const bool readAll = (m_nFlags & TEXTSRC_READALL) != 0;
    QString value;
    int r = Query(readAll ? -1 : m_nLineIndex, value);
    if (r == QUERY_NOROW && !readAll && m_nLineIndex > 0 && (m_nFlags & TEXTSRC_AUTORESET)) {
        m_nLineIndex = 0;
        r = Query(0, value);
    }
    if (r == QUERY_FAILED)
        return 0;
    const QString where = readAll ? QStringLiteral("the query") : QStringLiteral("row %1").arg(qint64(m_nLineIndex) + 1);
    if (r == QUERY_NOROW) {
        m_strError = readAll || m_nLineIndex == 0 ? QStringLiteral("%1: the query gives no rows").arg(m_strDbq)
                                                  : QStringLiteral("%1: no %2").arg(m_strDbq, where);
        return 0;
    }
    if (value.isEmpty()) {
        m_strError = QStringLiteral("%1: %2 is empty").arg(m_strDbq, where);
        return 0;
    }
    const QString text = textelem::KeepAllowed(value, m_strAllowed, false, true);
    if (text.isEmpty()) {
        m_strError = QStringLiteral("%1: %2 holds none of the allowed characters").arg(m_strDbq, where);
        return 0;
    }
    m_strText = text;
    m_bAnswered = true;
    return 1;
}

int CTextElementSql::StepNext()
{
    if (m_nFlags & TEXTSRC_READALL)
        return 0;
    // Past the last row, auto reset starts again when the part asks.
    m_nLineIndex = textelem::StepLineIndex(m_nLineIndex, m_nIncrement);
    return 1;
}

int CTextElementSql::StepBack()
{
    if (m_nFlags & TEXTSRC_READALL)
        return 0;
    m_nLineIndex = textelem::StepLineIndex(m_nLineIndex, -qint64(m_nIncrement));
    return 1;
}

int CTextElementSql::Write(CRecordWriter& w) const
{
    // The password stays out of the document (credentials file).
    WriteBase(w);
    for (const QString* s : {&m_strDriver, &m_strDbq, &m_strUser, &m_strCmd, &m_strAllowed})
        w.WriteString(*s);
    for (int v : {m_nFlags, m_nLineIndex, m_nIncrement, m_bUnicode})
        w.WriteI32(v);
    return 1;
}

int CTextElementSql::Read(CRecordReader& r)
{
    CTextElementSql t;
    if (!t.ReadBase(r))
        return 0;
    for (QString* s : {&t.m_strDriver, &t.m_strDbq, &t.m_strUser, &t.m_strCmd, &t.m_strAllowed})
        if (!textelem::ReadStr(r, *s))
            return 0;
    for (int* v : {&t.m_nFlags, &t.m_nLineIndex, &t.m_nIncrement, &t.m_bUnicode})
        if (!r.ReadI32(*v))
            return 0;
    if (!textelem::IsLineIndex(t.m_nLineIndex))
        return 0;
    *this = t;
    return 1;
}
