#include "platform/fennix/config/QUserMgr.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/Registry.h"

#include <QFileInfo>
#include <QtEndian>


const char* const TOLVEX_ADMIN_USER_NAME = "Administrator";

namespace {

// User file: little-endian; magic, version, then records (type u16, length u32, payload), then
// the CRC-32 of everything before it. A user record holds fields in the same (tag, length, data)
// form; unknown records and fields are skipped.
constexpr quint32 kMagic = 0x53555854;   // "TXUS"
constexpr quint32 kVersion = 1;
constexpr quint16 kRecUser = 1;
constexpr quint16 kFieldName = 1;
constexpr quint16 kFieldSalt = 2;
constexpr quint16 kFieldHash = 3;
constexpr quint16 kFieldIterations = 4;
constexpr quint16 kFieldRights = 5;
constexpr quint16 kFieldFlags = 6;
constexpr quint32 kFlagAdmin = 1;
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putRecord(QByteArray& out, quint16 tag, const QByteArray& data)
{
    putU16(out, tag);
    putU32(out, static_cast<quint32>(data.size()));
    out.append(data);
}

// Reads (tag, length, data) records from a byte range, never past its end.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView data) : m_data(data) {}
    // 1: a record was read; 0: clean end; -1: damaged.
    int next(quint16& tag, QByteArrayView& payload)
    {
        if (m_pos == m_data.size())
            return 0;
        if (m_data.size() - m_pos < 6)
            return -1;
        tag = qFromLittleEndian<quint16>(m_data.data() + m_pos);
        const quint32 len = qFromLittleEndian<quint32>(m_data.data() + m_pos + 2);
        m_pos += 6;
        if (len > static_cast<quint64>(m_data.size() - m_pos))
            return -1;
        payload = m_data.sliced(m_pos, len);
        m_pos += len;
        return 1;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

QByteArray userRecord(const QUser& u)
{
    QByteArray rec;
    putRecord(rec, kFieldName, u.GetName().toUtf8());
    putRecord(rec, kFieldSalt, u.GetSalt());
    putRecord(rec, kFieldHash, u.GetHash());
    QByteArray n;
    putU32(n, static_cast<quint32>(u.GetIterations()));
    putRecord(rec, kFieldIterations, n);
    QByteArray rights;
    for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
        putU32(rights, static_cast<quint32>(u.GetWord(w)));
    putRecord(rec, kFieldRights, rights);
    QByteArray flags;
    putU32(flags, u.IsAdmin() ? kFlagAdmin : 0);
    putRecord(rec, kFieldFlags, flags);
    return rec;
}

// Fills `u` from a user record; false when a field is malformed.
bool parseUser(QByteArrayView data, QUser& u)
{
    RecordReader r(data);
    quint16 tag = 0;
    QByteArrayView f;
    QByteArray salt, hash;
    quint32 iterations = 0;
    bool hasName = false;
    int res = 0;
    while ((res = r.next(tag, f)) == 1) {
        switch (tag) {
        case kFieldName: {
            u.SetName(QString::fromUtf8(f));
            hasName = true;
            break;
        }
        case kFieldSalt:
            salt = f.toByteArray();
            break;
        case kFieldHash:
            hash = f.toByteArray();
            break;
        case kFieldIterations:
            if (f.size() != 4)
                return false;
            iterations = qFromLittleEndian<quint32>(f.data());
            break;
        case kFieldRights:
            if (f.size() != 4 * QUser::kRightCount)
                return false;
            for (int i = 0; i < QUser::kRightCount; ++i)
                u.SetWord(QUser::kFirstRightWord + i,
                          static_cast<qint32>(qFromLittleEndian<quint32>(f.data() + 4 * i)));
            break;
        case kFieldFlags:
            if (f.size() != 4)
                return false;
            u.SetAdmin(qFromLittleEndian<quint32>(f.data()) & kFlagAdmin);
            break;
        default:
            break;
        }
    }
    if (res < 0 || !hasName || iterations > static_cast<quint32>(TOLVEX_PWD_MAX_ITERATIONS))
        return false;
    return u.SetPasswordHash(salt, hash, static_cast<int>(iterations)) == 1;
}

}  // namespace

QUserMgr::QUserMgr() = default;

QUserMgr::~QUserMgr()
{
    RemoveAll();
}

int QUserMgr::Count() const
{
    return static_cast<int>(m_users.size());
}

QUser* QUserMgr::GetUser(int index) const
{
    return (index >= 0 && index < m_users.size()) ? m_users[index] : nullptr;
}

QUser* QUserMgr::GetCurUser() const
{
    return m_cur;
}

int QUserMgr::SetCurUser(QUser* user)
{
    if (user && !m_users.contains(user))
        return 0;
    m_cur = user;
    return 1;
}

QUser* QUserMgr::FindUser(const QString& name) const
{
    for (QUser* u : m_users) {
        if (u->GetName() == name)
            return u;
    }
    return nullptr;
}

int QUserMgr::AddUser(QUser* user)
{
    if (!user || m_users.contains(user))
        return 0;
    m_users.append(user);
    return 1;
}

QUser* QUserMgr::RemoveUser(int index)
{
    if (index < 0 || index >= m_users.size())
        return nullptr;
    QUser* u = m_users.takeAt(index);
    if (u == m_cur)
        m_cur = nullptr;
    return u;
}

void QUserMgr::RemoveAll()
{
    qDeleteAll(m_users);
    m_users.clear();
    m_cur = nullptr;
}

bool QUserMgr::IsAdmin() const
{
    return m_cur && m_cur->IsAdmin();
}

QUser* QUserMgr::AdminWithoutPassword() const
{
    QUser* first = nullptr;
    for (QUser* u : m_users) {
        if (!u->IsAdmin())
            continue;
        if (!u->CheckPassword(QString()))
            return nullptr;
        if (!first)
            first = u;
    }
    return first;
}

int QUserMgr::Login(int index, const QString& password)
{
    QUser* u = GetUser(index);
    if (!u || password.isEmpty() || !u->CheckPassword(password))
        return 0;
    m_cur = u;
    return 1;
}

void QUserMgr::SetDefault(const QString& password)
{
    RemoveAll();
    auto* admin = new QUser;
    admin->SetName(QString::fromLatin1(TOLVEX_ADMIN_USER_NAME));
    admin->SetPassword(password);
    admin->SetAdmin(true);
    for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
        admin->SetWord(w, 1);
    AddUser(admin);
    m_cur = admin;
}

int QUserMgr::ReadFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    QByteArray bytes;
    const int read = gf_ReadRegularFile(path, bytes, kMaxFileSize);
    if (read == FILEREAD_OPEN)
        return 0;   // unreadable (rights), not damaged: leave it where it is
    bool ok = read == FILEREAD_OK && bytes.size() >= 12;
    if (ok) {
        ok = gf_CheckCrc32(bytes) && qFromLittleEndian<quint32>(bytes.constData()) == kMagic
             && qFromLittleEndian<quint32>(bytes.constData() + 4) == kVersion;
    }
    QList<QUser*> users;
    if (ok) {
        RecordReader r(QByteArrayView(bytes).sliced(8, bytes.size() - 12));
        quint16 tag = 0;
        QByteArrayView payload;
        int res = 0;
        while ((res = r.next(tag, payload)) == 1) {
            if (tag != kRecUser)
                continue;
            auto* u = new QUser;
            if (!parseUser(payload, *u)) {
                delete u;
                res = -1;
                break;
            }
            users.append(u);
        }
        // A list without users would lock everyone out: treat it as damaged.
        ok = res == 0 && !users.isEmpty();
    }
    if (!ok) {
        qDeleteAll(users);
        if (info.isFile())
            gf_SetFileAside(path);
        return 0;
    }
    RemoveAll();
    m_users = users;
    for (QUser* u : m_users) {
        if (u->IsAdmin()) {
            m_cur = u;
            break;
        }
    }
    if (!m_cur)
        m_cur = m_users.first();
    return 1;
}

int QUserMgr::SaveFile(const QString& path) const
{
    QByteArray out;
    putU32(out, kMagic);
    putU32(out, kVersion);
    for (const QUser* u : m_users)
        putRecord(out, kRecUser, userRecord(*u));
    gf_AppendCrc32(out);

    return gf_SaveFileSafely(path, out);
}

QString gf_GetUserParamFileName()
{
    return gf_GetWorkFile(QStringLiteral("user.dat"));
}

int gf_ReadUserParamFile()
{
    QUserMgr* mgr = gf_GetUserMgr();
    if (!mgr)
        return 0;
    if (mgr->ReadFile(gf_GetUserParamFileName()))
        return 1;
    // The default administrator password is a setting, not part of the program.
    CQIniFile ini(gf_GetWorkFile(QStringLiteral("custom.ini")));
    ini.ReadFile();
    mgr->SetDefault(ini.GetValue(QStringLiteral("USER"), QStringLiteral("DEFAULTPASSWORD")));
    return 0;
}

int gf_SaveUserParamFile()
{
    QUserMgr* mgr = gf_GetUserMgr();
    return mgr ? mgr->SaveFile(gf_GetUserParamFileName()) : 0;
}

bool gf_HasRight(int word)
{
    const QUserMgr* mgr = gf_GetUserMgr();
    if (!mgr)
        return true;
    const QUser* u = mgr->GetCurUser();
    return u && u->GetWord(word) != 0;
}

QString gf_GetCurUserName()
{
    const QUserMgr* mgr = gf_GetUserMgr();
    const QUser* u = mgr ? mgr->GetCurUser() : nullptr;
    return u ? u->GetName() : QString();
}

QString gf_NoPasswordText(const QString& name)
{
    return gf_Str(QStringLiteral("PSWNOTSET"),
                  QStringLiteral("%1 has no password and cannot log in. An administrator sets one in "
                                 "File > System parameter > User manager > Modify."))
        .arg(name);
}
