#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/PasswordHash.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

QUser* makeUser(const QString& name, const QString& password, bool admin = false)
{
    auto* u = new QUser;
    u->SetName(name);
    u->SetPassword(password);
    u->SetAdmin(admin);
    return u;
}

// The right checksum over all but the last four bytes, stored in them: damage that a reader
// must catch by its bounds, not by the checksum.
QByteArray withCrc(QByteArray bytes)
{
    bytes.chop(4);
    gf_AppendCrc32(bytes);
    return bytes;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UserMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gf_ResetRegistry();
        m_work = m_dir.path() + QLatin1Char('/');
        gf_SetWorkPath(m_work);
        gf_SetUserMgr(&m_mgr);
    }
    void TearDown() override { gf_ResetRegistry(); }

    QTemporaryDir m_dir;
    QString m_work;
    QUserMgr m_mgr;
};

TEST_F(UserMgrTest, ListOperationsAreSafeOutsideTheList)
{
    EXPECT_EQ(m_mgr.GetUser(0), nullptr);
    EXPECT_EQ(m_mgr.GetCurUser(), nullptr);
    EXPECT_FALSE(m_mgr.IsAdmin());
    EXPECT_EQ(gf_GetCurUserName(), QString());

    QUser* a = new QUser;
    a->SetName("Anna");
    QUser* b = new QUser;
    b->SetName("bob");
    ASSERT_EQ(m_mgr.AddUser(a), 1);
    ASSERT_EQ(m_mgr.AddUser(b), 1);
    EXPECT_EQ(m_mgr.AddUser(a), 0);
    EXPECT_EQ(m_mgr.AddUser(nullptr), 0);
    EXPECT_EQ(m_mgr.Count(), 2);
    for (int i : {-1, 2, 1000})
        EXPECT_EQ(m_mgr.GetUser(i), nullptr) << i;
    EXPECT_EQ(m_mgr.FindUser("bob"), b);
    EXPECT_EQ(m_mgr.FindUser("Bob"), nullptr);
    EXPECT_EQ(m_mgr.FindUser("nobody"), nullptr);

    QUser stranger;
    EXPECT_EQ(m_mgr.SetCurUser(&stranger), 0);
    EXPECT_EQ(m_mgr.SetCurUser(b), 1);
    EXPECT_EQ(gf_GetCurUserName(), "bob");

    EXPECT_EQ(m_mgr.RemoveUser(2), nullptr);
    std::unique_ptr<QUser> removed(m_mgr.RemoveUser(1));
    EXPECT_EQ(removed.get(), b);
    EXPECT_EQ(m_mgr.Count(), 1);
    EXPECT_EQ(m_mgr.GetCurUser(), nullptr);     // a removed user is no longer current
    EXPECT_EQ(gf_GetCurUserName(), QString());
}

TEST_F(UserMgrTest, RightsByWordAndByName)
{
    QUser u;
    for (int w = 0; w <= 11; ++w)
        EXPECT_EQ(u.GetWord(w), 0) << w;
    EXPECT_EQ(u.SetWord(1, 1), 0);
    EXPECT_EQ(u.SetWord(10, 1), 0);

    using G = int (QUser::*)() const;
    const struct { int word; G get; } rights[] = {
        {2, &QUser::GetEnSaveFile},     {3, &QUser::GetEnDrawEntity}, {4, &QUser::GetEnPickMove},
        {5, &QUser::GetEnEditEntity},   {6, &QUser::GetEnSystemParam}, {7, &QUser::GetEnPenParam},
        {8, &QUser::GetEnDevParam},     {9, &QUser::GetEnMark},
    };
    for (const auto& r : rights) {
        QUser one;
        ASSERT_EQ(one.SetWord(r.word, 1), 1);
        for (const auto& other : rights)
            EXPECT_EQ((one.*other.get)(), other.word == r.word ? 1 : 0) << r.word << " " << other.word;
    }
    u.SetEnMark(1);
    u.SetEnSystemParam(1);
    EXPECT_EQ(u.GetWord(QUser::WORD_MARK), 1);
    EXPECT_EQ(u.GetWord(6), 1);
    EXPECT_EQ(u.GetWord(7), 0);
}

TEST_F(UserMgrTest, LoginIsExactCaseSensitiveAndAnEmptyPasswordNeverLogsIn)
{
    m_mgr.AddUser(makeUser("op", "Secret 1"));
    m_mgr.AddUser(makeUser("blank", ""));
    m_mgr.AddUser(new QUser);          // password never set: the empty password
    const struct { int index; const char* typed; int ok; } cases[] = {
        {0, "Secret 1", 1}, {0, "secret 1", 0}, {0, "Secret 1 ", 0}, {0, " Secret 1", 0},
        {0, "Secret", 0},   {0, "", 0},         {1, "", 0},          {1, " ", 0},
        {2, "", 0},         {2, "x", 0},        {3, "", 0},          {-1, "", 0},
    };
    for (const auto& c : cases) {
        m_mgr.SetCurUser(nullptr);
        EXPECT_EQ(m_mgr.Login(c.index, c.typed), c.ok) << c.index << " '" << c.typed << "'";
        EXPECT_EQ(m_mgr.GetCurUser(), c.ok ? m_mgr.GetUser(c.index) : nullptr);
    }
}

// The key is standard PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes, so the user files written
// by every earlier version still log in.
TEST(PasswordKey, IsStandardPbkdf2OfThePasswordsUtf8Bytes)
{
    QByteArray counting(16, '\0');
    for (int i = 0; i < 16; ++i)
        counting[i] = char(i);
    const struct { const char* password; QByteArray salt; int iterations; const char* hex; } cases[] = {
        {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"Password", "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        {"P\u00e4sswort", counting, TOLVEX_PWD_ITERATIONS,
         "028ceb05c920462622cae87e599ce05a8c1e72c8ca097cc96442eb53818baad7"},
    };
    for (const auto& c : cases) {
        const QByteArray key = gf_DerivePasswordKey(QString::fromUtf8(c.password), c.salt, c.iterations);
        EXPECT_EQ(key.toHex(), QByteArray(c.hex)) << c.password;
        EXPECT_TRUE(gf_MatchPasswordKey(QString::fromUtf8(c.password), c.salt, c.iterations, key));
    }
}

TEST_F(UserMgrTest, UserFileRoundTripHoldsNoPasswordText)
{
    QUser* admin = makeUser("Chief", "Pa55word-Chief", true);
    admin->SetWord(6, 1);
    QUser* op = makeUser(QString::fromUtf8("Jörg"), "Pa55word-Op");
    op->SetWord(9, 1);
    op->SetWord(2, 1);
    m_mgr.AddUser(op);
    m_mgr.AddUser(admin);
    ASSERT_EQ(gf_SaveUserParamFile(), 1);

    const QByteArray bytes = readBytes(gf_GetUserParamFileName());
    for (const char* secret : {"Pa55word-Chief", "Pa55word-Op"}) {
        EXPECT_FALSE(bytes.contains(secret)) << secret;
        EXPECT_FALSE(bytes.contains(QString(secret).toUtf8().toBase64())) << secret;
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(QString(secret).utf16()),
                                               2 * qsizetype(qstrlen(secret)))));
    }

    QUserMgr back;
    ASSERT_EQ(back.ReadFile(gf_GetUserParamFileName()), 1);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetUser(0)->GetName(), QString::fromUtf8("Jörg"));
    EXPECT_EQ(back.GetCurUser(), back.GetUser(1));        // the administrator
    EXPECT_TRUE(back.IsAdmin());
    EXPECT_FALSE(back.GetUser(0)->IsAdmin());
    for (int w = 2; w <= 9; ++w) {
        EXPECT_EQ(back.GetUser(0)->GetWord(w), op->GetWord(w)) << w;
        EXPECT_EQ(back.GetUser(1)->GetWord(w), admin->GetWord(w)) << w;
    }
    EXPECT_EQ(back.Login(0, "Pa55word-Op"), 1);
    EXPECT_EQ(back.Login(1, "Pa55word-Op"), 0);
    EXPECT_EQ(back.Login(1, "Pa55word-Chief"), 1);
}

TEST_F(UserMgrTest, DefaultUserFileHasTheAdministratorWithTheConfiguredPassword)
{
    // No user file: the default set is loaded and reported by 0.
    EXPECT_EQ(gf_ReadUserParamFile(), 0);
    ASSERT_EQ(m_mgr.Count(), 1);
    EXPECT_TRUE(m_mgr.IsAdmin());
    for (int w = 2; w <= 9; ++w)
        EXPECT_EQ(m_mgr.GetUser(0)->GetWord(w), 1) << w;
    EXPECT_EQ(gf_GetCurUserName(), TOLVEX_ADMIN_USER_NAME);
    EXPECT_TRUE(m_mgr.GetUser(0)->CheckPassword(""));  // no setting: the empty password
    EXPECT_EQ(m_mgr.Login(0, ""), 0);                  // which cannot log in

    QFile ini(m_work + "Custom.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[User]\nDefaultPassword=Start-123\n");
    ini.close();
    EXPECT_EQ(gf_ReadUserParamFile(), 0);
    EXPECT_EQ(m_mgr.Login(0, ""), 0);
    EXPECT_EQ(m_mgr.Login(0, "Start-123"), 1);
    ASSERT_EQ(gf_SaveUserParamFile(), 1);
    EXPECT_FALSE(readBytes(gf_GetUserParamFileName()).contains("Start-123"));

    m_mgr.RemoveAll();
    EXPECT_EQ(gf_ReadUserParamFile(), 1);
    EXPECT_EQ(m_mgr.Count(), 1);
    EXPECT_TRUE(m_mgr.IsAdmin());
}

TEST_F(UserMgrTest, DamagedUserFileIsKeptAsideAndReported)
{
    m_mgr.AddUser(makeUser("Chief", "pw", true));
    m_mgr.AddUser(makeUser("op", "pw2"));
    const QString path = gf_GetUserParamFileName();
    ASSERT_EQ(m_mgr.SaveFile(path), 1);
    const QByteArray good = readBytes(path);

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray badLength = good;              // the first record's length far past the end
    badLength[13] = char(0x7F);
    QByteArray endless = good;                // an iteration count that would never finish
    const QByteArray iterations("\x04\x00\x04\x00\x00\x00\xA0\x86\x01\x00", 10);
    ASSERT_TRUE(endless.contains(iterations));
    endless.replace(endless.indexOf(iterations) + 6, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
    QByteArray slow = good;                   // more than we write: one login would take minutes
    slow.replace(slow.indexOf(iterations) + 6, 4, QByteArray("\x80\x96\x98\x00", 4));   // 10,000,000
    QByteArray oneMore = good;
    oneMore.replace(oneMore.indexOf(iterations) + 6, 4, QByteArray("\xA1\x86\x01\x00", 4));   // 100,001
    QUserMgr nobody;                          // well formed, but it would lock everyone out
    ASSERT_EQ(nobody.SaveFile(m_work + "empty.dat"), 1);
    const QByteArray noUsers = readBytes(m_work + "empty.dat");
    const struct { const char* what; QByteArray bytes; } damaged[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 7)},
        {"bit flip", flipped},
        {"record length", withCrc(badLength)},
        {"iterations", withCrc(endless)},
        {"ten million iterations", withCrc(slow)},
        {"one iteration more than written", withCrc(oneMore)},
        {"right CRC only", withCrc(QByteArray(64, '\0'))},
        {"junk", QByteArray(5000, '\xA5')},
        {"text", "[USER]\nName=Chief\n"},
        {"no users", noUsers},
    };
    for (const auto& d : damaged) {
        QFile::remove(path + ".bad");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(d.bytes);
        }
        QUserMgr mgr;
        EXPECT_EQ(mgr.ReadFile(path), 0) << d.what;
        EXPECT_EQ(mgr.Count(), 0) << d.what;
        EXPECT_FALSE(QFile::exists(path)) << d.what;
        EXPECT_EQ(readBytes(path + ".bad"), d.bytes) << d.what;
    }

    // Start-up: the damaged file stays aside, the default replaces it, an older copy aside is kept.
    QFile(path + ".bad").remove();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(flipped);
    }
    QFile(path + ".bad").open(QIODevice::WriteOnly);
    EXPECT_EQ(gf_ReadUserParamFile(), 0);
    EXPECT_EQ(readBytes(path + ".bad1"), flipped);
    ASSERT_EQ(gf_SaveUserParamFile(), 1);
    QUserMgr back;
    EXPECT_EQ(back.ReadFile(path), 1);
    EXPECT_EQ(back.GetUser(0)->GetName(), TOLVEX_ADMIN_USER_NAME);
}

TEST_F(UserMgrTest, FailedSaveLeavesTheOldUserFile)
{
    m_mgr.AddUser(makeUser("Chief", "pw", true));
    const QString path = gf_GetUserParamFileName();
    ASSERT_EQ(m_mgr.SaveFile(path), 1);
    const QByteArray old = readBytes(path);
    m_mgr.AddUser(makeUser("op", "x"));
    EXPECT_EQ(m_mgr.SaveFile(m_work + "missing/user.dat"), 0);
    EXPECT_EQ(m_mgr.SaveFile(m_work), 0);
    EXPECT_EQ(readBytes(path), old);
}

}  // namespace
