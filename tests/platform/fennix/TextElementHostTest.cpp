#include "platform/fennix/text/VarText.h"
#include "tests/support/HostStandIns.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback host for one connection: reads the command, then answers, stays silent, closes
// or floods. Every wait is bounded; the thread ends by itself.
class LoopbackHost
{
public:
    enum Mode { ANSWER, SILENT, CLOSE, FLOOD };
    LoopbackHost(Mode mode, QByteArray answer = {}) : m_mode(mode), m_answer(std::move(answer))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(m_listen, 1) == 0
            && getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LoopbackHost()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    quint16 Port() const { return m_port; }
    QByteArray Received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    bool Wait(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        for (int waited = 0; waited < ms && !m_stop; waited += 50)
            if (poll(&p, 1, 50) > 0)
                return true;
        return false;
    }
    void Run()
    {
        if (!Wait(m_listen, 10000))
            return;
        const int c = accept(m_listen, nullptr, nullptr);
        if (c < 0)
            return;
        char buf[512];
        if (Wait(c, 10000)) {
            const ssize_t n = read(c, buf, sizeof buf);
            std::lock_guard lock(m_mutex);
            m_received = QByteArray(buf, n > 0 ? n : 0);
        }
        if (m_mode == ANSWER) {
            (void)!write(c, m_answer.constData(), size_t(m_answer.size()));
        } else if (m_mode == FLOOD) {
            const QByteArray chunk(4096, 'A');
            for (int i = 0; i < 256 && !m_stop; ++i)
                if (write(c, chunk.constData(), size_t(chunk.size())) <= 0)
                    break;
        }
        if (m_mode != CLOSE)
            while (Wait(c, 10000) && read(c, buf, sizeof buf) > 0) {
            }
        close(c);
    }

    Mode m_mode;
    QByteArray m_answer;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};

} // namespace

TEST(TextElementHost, NetworkAnswerIsOneBoundedLineOfAllowedCharacters)
{
    struct Case
    {
        const char* name;
        LoopbackHost::Mode mode;
        QByteArray answer;
        int unicode;
        const char* allowed;
        int result;
        const char* text;
    };
    const QString wide = QStringLiteral("L\u00d6T-7\r\n");
    const Case cases[] = {
        {"answer", LoopbackHost::ANSWER, "LOT-42\r\nrest", 0, "", 1, "LOT-42"},
        {"allowed characters only", LoopbackHost::ANSWER, "L-4 2\n", 0, "0123456789", 1, "42"},
        {"unicode", LoopbackHost::ANSWER, QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2), 1, "",
         1, "L\u00d6T-7"},
        {"silent host", LoopbackHost::SILENT, "", 0, "", 0, "old"},
        {"host closes without answer", LoopbackHost::CLOSE, "", 0, "", 0, "old"},
        {"flood", LoopbackHost::FLOOD, "", 0, "", 0, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHost host(c.mode, c.answer);
        ASSERT_NE(host.Port(), 0);
        CTextElementTcp e;
        e.m_nPort = host.Port();
        e.m_strCmd = QStringLiteral("N\u00c4XT");
        e.m_bUnicode = c.unicode;
        e.m_strAllowed = QString::fromUtf8(c.allowed);
        e.m_nTimeoutMs = c.mode == LoopbackHost::SILENT ? 300 : 10000;
        e.m_nMaxLength = 64;
        e.m_strText = "old";
        EXPECT_EQ(e.SendAskCmd(), c.result);
        EXPECT_EQ(e.IsAnswered(), c.result != 0);
        EXPECT_EQ(e.GetStr(), QString::fromUtf8(c.text));
        if (!c.result) {
            EXPECT_FALSE(e.m_strError.isEmpty());
        }
        const QString cmd = e.m_strCmd;
        EXPECT_EQ(host.Received(), c.unicode ? QByteArray(reinterpret_cast<const char*>(cmd.utf16()), cmd.size() * 2)
                                             : cmd.toUtf8());
    }
    // A bad port or address fails at once.
    for (quint32 port : {0u, 65536u}) {
        CTextElementTcp e;
        e.m_nPort = port;
        EXPECT_EQ(e.SendAskCmd(), 0);
    }
    CTextElementTcp bad;
    bad.m_nPort = 1;
    bad.m_strAddress = "not an address";
    EXPECT_EQ(bad.Connect(), 0);
}

TEST(TextElementHost, StopEndsAWaitForASilentHost)
{
    LoopbackHost host(LoopbackHost::SILENT);
    CTextElementTcp e;
    e.m_nPort = host.Port();
    e.m_nTimeoutMs = 600000;
    ASSERT_EQ(e.Connect(), 1);
    gf_SetHostWaitCancel([] { return true; });
    EXPECT_EQ(e.SendAskCmd(), 0);
    gf_SetHostWaitCancel({});
}

namespace {

// The SQLite ODBC driver registered in a temporary odbcinst.ini, and a database of five lots.
class SqlElementTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        QString why;
        ASSERT_TRUE(odbc.Install(&why)) << why.toStdString();
        gf_SetSqlCredentialsFile(workDir.filePath("creds/dbcredentials"));
        db = workDir.filePath("lots.db");
        ASSERT_TRUE(SqliteOdbc::CreateLots(db, {"L1", "L2", "L3", "L4", "L5"}));
    }
    void TearDown() override
    {
        gf_SetSqlCredentialsFile(QString());
        TolvexTest::TearDown();
    }
    CTextElementSql Element() const
    {
        CTextElementSql e;
        e.m_strDriver = "SQLite3 Test";
        e.m_strDbq = db;
        e.m_strCmd = "select lot from lots order by id";
        return e;
    }
    QStringList Parts(CTextElementSql& e, int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            out << (e.SendAskCmd() ? e.GetStr() : QStringLiteral("-"));
            e.StepNext();
        }
        return out;
    }
    SqliteOdbc odbc;
    QString db;
};

} // namespace

TEST_F(SqlElementTest, RowsByIndexIncrementAutoResetAndReadAll)
{
    EXPECT_TRUE(gf_GetOdbcDrivers().contains("SQLite3 Test"));
    CTextElementSql e = Element();
    e.m_nLineIndex = 1;
    e.m_nIncrement = 2;
    EXPECT_EQ(Parts(e, 4), (QStringList{"L2", "L4", "-", "-"}));
    e.m_nLineIndex = 1;
    e.m_nFlags = TEXTSRC_AUTORESET;
    EXPECT_EQ(Parts(e, 4), (QStringList{"L2", "L4", "L1", "L3"}));
    e.StepBack();
    EXPECT_EQ(e.m_nLineIndex, 2);
    e.m_nFlags = TEXTSRC_READALL;
    EXPECT_EQ(Parts(e, 2), (QStringList{"L1\nL2\nL3\nL4\nL5", "L1\nL2\nL3\nL4\nL5"}));

    e.m_strCmd = "select nothing from nowhere";
    e.m_strText = "kept";
    EXPECT_EQ(e.SendAskCmd(), 0);
    EXPECT_FALSE(e.m_strError.isEmpty());
    EXPECT_EQ(e.GetStr(), "kept");
    e.m_strDriver = "No Such Driver";
    e.m_strCmd = "select lot from lots";
    EXPECT_EQ(e.SendAskCmd(), 0);
}

TEST_F(SqlElementTest, PasswordLivesInAUserOnlyFileAndValuesCannotAddKeys)
{
    const QString file = workDir.filePath("creds/dbcredentials");
    // A connection without password leaves no file behind.
    ASSERT_TRUE(gf_SetSqlPassword("SQLite3 Test", db, "op", ""));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(gf_SetSqlPassword("SQLite3 Test", db, "op", "pa;ss}"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ReadOwner);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("pa;ss"));
    EXPECT_EQ(gf_GetSqlPassword("SQLite3 Test", db, "op"), "pa;ss}");
    EXPECT_EQ(gf_GetSqlPassword("SQLite3 Test", db, "other"), "");

    CTextElementSql e = Element();
    e.m_strUser = "op";
    EXPECT_TRUE(e.GetConnectString().endsWith("UID=op;PWD={pa;ss}}};"));
    // A file name holding ';' is braced; the SQLite driver, which reads no braces, gets it as a
    // file URI.
    e.m_strDbq = "/x.db;DRIVER={Other}";
    EXPECT_TRUE(e.GetConnectString().contains("DBQ=file:/x.db%3BDRIVER%3D%7BOther%7D;"));
    e.m_strDriver = "Other Driver";
    EXPECT_TRUE(e.GetConnectString().contains("DBQ={/x.db;DRIVER={Other}}};"));
    e = Element();
    e.m_strUser = "op";
    EXPECT_EQ(e.SendAskCmd(), 1);
    EXPECT_EQ(e.GetStr(), "L1");
}

TEST(TextElementHost, DriverNamesFromAnInstallerBuffer)
{
    const char buf[] = "SQLite3\0PostgreSQL Unicode\0\0garbage";
    EXPECT_EQ(gf_ParseDriverBuffer(buf, sizeof buf), (QStringList{"SQLite3", "PostgreSQL Unicode"}));
    const char cut[] = {'A', 'B'};
    EXPECT_EQ(gf_ParseDriverBuffer(cut, 2), QStringList{"AB"});
    EXPECT_TRUE(gf_ParseDriverBuffer(buf, 0).isEmpty());
}
