#include "platform/fennix/text/VarText.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pty pair: the element reads the slave device; the test answers the element's request on
// the master, from a thread of its own.
struct Pty
{
    int master = -1, slave = -1;
    char name[256] = {};
    std::thread device;
    Pty()
    {
        termios raw{};
        cfmakeraw(&raw);
        openpty(&master, &slave, name, &raw, nullptr);
    }
    ~Pty()
    {
        if (device.joinable())
            device.join();
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    void Answer(const char* s) { Answer(QByteArray(s)); }
    void Answer(const QByteArray& b)
    {
        device = std::thread([this, b] {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 5000) > 0)
                (void)!write(master, b.constData(), size_t(b.size()));
        });
    }
};

} // namespace

TEST(TextElements, EveryKindIsCreatedByItsType)
{
    for (int type = TEXTELEM_FIXED; type <= TEXTELEM_SQL; ++type) {
        const std::unique_ptr<CTextElement> e = DynamicCreateTextElement(type);
        ASSERT_TRUE(e) << type;
        EXPECT_EQ(e->GetType(), type);
    }
    EXPECT_FALSE(DynamicCreateTextElement(0));
    EXPECT_FALSE(DynamicCreateTextElement(TEXTELEM_SQL + 1));
    EXPECT_FALSE(DynamicCreateTextElement(-1));
}

TEST(TextElements, PortsMapToDevicesBySetting)
{
    EXPECT_EQ(gf_GetComPortDevice(1), QStringLiteral("/dev/ttyS0"));
    gf_SetComPortDevice(8, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(gf_GetComPortDevice(8), QStringLiteral("/dev/ttyUSB3"));
    gf_SetComPortDevice(9, QStringLiteral("/dev/x"));
    EXPECT_EQ(gf_GetComPortDevice(9), QString());
    EXPECT_EQ(gf_GetComPortDevice(0), QString());
    gf_SetComPortDevice(8, QString());
}

TEST(TextElements, SerialPortAnswerIsOneBoundedLineOfAllowedCharacters)
{
    struct Case { const char* answer; const char* allowed; int maxLen; int result; const char* text; };
    const Case cases[] = {
        {"AB-12\r\n", "", 20, 0, "AB-12"},
        {"AB-12\r\n", "0123456789", 20, 1, "old"},
        {"4711\n", "0123456789", 20, 0, "4711"},
        {"TOO-LONG-FOR-IT\n", "", 5, 1, "old"},
        {"\n", "", 5, 1, "old"},
        // No line end within the time-out: nothing is taken.
        {"partial", "", 20, 1, "old"},
    };
    for (const Case& c : cases) {
        Pty pty;
        ASSERT_GE(pty.master, 0);
        gf_SetComPortDevice(3, QString::fromLocal8Bit(pty.name));
        pty.Answer(c.answer);
        CTextElementCom e;
        e.m_nPort = 3;
        e.m_strRequest = QStringLiteral("?");
        e.m_nBaudRate = 14400;   // not a listed rate: kept as it is
        // The answer comes at once: a long time-out costs only the case without a line end.
        e.m_nTimeoutMs = std::strchr(c.answer, '\n') ? 5000 : 100;
        e.m_nMaxLength = c.maxLen;
        e.m_strAllowed = QString::fromUtf8(c.allowed);
        e.m_strText = QStringLiteral("old");
        QString error;
        EXPECT_EQ(e.ReadAnswer(&error), c.result) << c.answer;
        EXPECT_EQ(e.m_strText, QString::fromUtf8(c.text)) << c.answer;
        EXPECT_EQ(e.m_nBaudRate, 14400);
        if (c.result)
            EXPECT_TRUE(error.startsWith(QString::fromLocal8Bit(pty.name) + QStringLiteral(": "))) << error.toStdString();
    }
    // With the Unicode switch the answer comes in UTF-16: its line ends at a whole "\n" unit.
    {
        Pty pty;
        ASSERT_GE(pty.master, 0);
        gf_SetComPortDevice(3, QString::fromLocal8Bit(pty.name));
        const QString answer = QStringLiteral("\u00c4\u010a9\r\n");   // U+010A holds a 0x0A byte
        pty.Answer(QByteArray(reinterpret_cast<const char*>(answer.utf16()), answer.size() * 2));
        CTextElementCom e;
        e.m_nPort = 3;
        e.m_strRequest = QStringLiteral("?");
        e.m_bUnicode = 1;
        e.m_nTimeoutMs = 5000;
        EXPECT_EQ(e.ReadAnswer(), 0);
        EXPECT_EQ(e.m_strText, QStringLiteral("\u00c4\u010a9"));
    }
    gf_SetComPortDevice(3, QString());
    CTextElementCom missing;
    missing.m_nPort = 5;
    gf_SetComPortDevice(5, QStringLiteral("/nonexistent/tty"));
    EXPECT_EQ(missing.ReadAnswer(), 1);
    gf_SetComPortDevice(5, QString());
}
