#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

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
    if (!f.commit())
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

QString CTextElementSql::GetConnectString() const
{
    QString password = m_strPassword;
    if (password.isEmpty())
        password = gf_GetSqlPassword(m_strDriver, m_strDbq, m_strUser);
    QString s = QStringLiteral("DRIVER={%1};").arg(QString(m_strDriver).replace(QLatin1Char('}'), QStringLiteral("}}")));
    if (!m_strDbq.isEmpty())
        s += QStringLiteral("DBQ=%1;Database=%1;").arg(OdbcValue(m_strDbq));
    if (!m_strUser.isEmpty())
        s += QStringLiteral("UID=%1;").arg(OdbcValue(m_strUser));
    if (!password.isEmpty())
        s += QStringLiteral("PWD=%1;").arg(OdbcValue(password));
    return s;
}

int CTextElementSql::SendAskCmd()
{
    m_bAnswered = false;
    m_strError.clear();
    QStringList rows;
    const QString name = QStringLiteral("tolvex-textelem-%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(GetConnectString());
        if (!db.open()) {
            m_strError = db.lastError().text();
        } else {
            {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(m_strCmd))
                    m_strError = q.lastError().text();
                while (m_strError.isEmpty() && rows.size() < MAX_ROWS && q.next())
                    rows << q.value(0).toString().left(int(textelem::MAX_STRING));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!m_strError.isEmpty())
        return 0;
    m_nRowCount = int(rows.size());
    if (rows.isEmpty()) {
        m_strError = QStringLiteral("no rows");
        return 0;
    }
    QString text;
    if (m_nFlags & TEXTSRC_READALL) {
        text = rows.join(QLatin1Char('\n'));
    } else {
        if (m_nLineIndex >= rows.size() && (m_nFlags & TEXTSRC_AUTORESET))
            m_nLineIndex = 0;
        if (m_nLineIndex < 0 || m_nLineIndex >= rows.size()) {
            m_strError = QStringLiteral("no row %1").arg(qint64(m_nLineIndex) + 1);
            return 0;
        }
        text = rows[m_nLineIndex];
    }
    m_strText = textelem::KeepAllowed(text, m_strAllowed, false, true);
    m_bAnswered = true;
    return 1;
}

int CTextElementSql::StepNext()
{
    if (m_nFlags & TEXTSRC_READALL)
        return 0;
    m_nLineIndex = textelem::StepLineIndex(m_nLineIndex, m_nIncrement);
    if ((m_nFlags & TEXTSRC_AUTORESET) && m_nRowCount > 0 && m_nLineIndex >= m_nRowCount)
        m_nLineIndex = 0;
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
