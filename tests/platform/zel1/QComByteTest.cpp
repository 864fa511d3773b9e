#include "platform/zel1/QComByte.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the serial object opens the slave, the test plays the sensor on the
// master.
class QComBytePtyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slavePath = QString::fromLocal8Bit(ptsname(master));
        com.SetPortName(slavePath);
        com.m_nTimeoutMs = 30;
        com.m_cTerminator = '\n';
        com.m_bEndAtTerminator = 1;
    }
    void TearDown() override
    {
        com.Disconnect();
        if (filler >= 0)
            close(filler);
        close(master);
    }
    // Everything the sensor has received so far.
    QByteArray Received()
    {
        QByteArray got;
        char buf[4096];
        for (;;) {
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, n);
        }
    }
    // Fills the line towards the sensor until it takes nothing more.
    void BlockTheLine()
    {
        filler = open(slavePath.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(filler, 0);
        // The kernel moves bytes on towards the master for a while after a write is refused:
        // fill again until the line stays without room.
        const QByteArray junk(4096, 'x');
        pollfd p{filler, POLLOUT, 0};
        do {
            for (size_t chunk = size_t(junk.size()); chunk > 0; chunk /= 2) {
                while (write(filler, junk.constData(), chunk) > 0) {
                }
                ASSERT_EQ(errno, EAGAIN);
            }
        } while (poll(&p, 1, 50) > 0);
    }

    static constexpr char REQUEST[4] = {'M', '0', '\r', '\n'};
    int master = -1;
    int filler = -1;
    QString slavePath;
    CQComByte com;
};

TEST_F(QComBytePtyTest, RequestAndAnswerGoOnceEachWay)
{
    ASSERT_NE(com.Connect(), 0);
    ASSERT_NE(com.Ask(REQUEST, 4, 3), 0);
    EXPECT_EQ(Received(), QByteArray(REQUEST, 4));
    const QByteArray answer("M0,1.250\r\nM0,9");
    ASSERT_EQ(write(master, answer.constData(), size_t(answer.size())), answer.size());
    ASSERT_NE(com.WaitForAnswer(), 0);
    char buf[100];
    int len = 0;
    ASSERT_NE(com.GetAnswer(buf, 100, len), 0);
    EXPECT_EQ(QByteArray(buf, len), QByteArray("M0,1.250\r\n"));
}

// The line does not take the request in time: the retries wait for the one request handed to
// the port instead of handing it over again, so the sensor never sees it twice.
TEST_F(QComBytePtyTest, RetriesOnABlockedLineNeverSendTheRequestTwice)
{
    ASSERT_NE(com.Connect(), 0);
    BlockTheLine();
    com.Ask(REQUEST, 4, 3);
    // The line frees; the answer wait lets anything still queued go out.
    QByteArray seen;
    for (int i = 0; i < 5; ++i) {
        seen += Received();
        com.WaitForAnswer();
    }
    seen += Received();
    EXPECT_LE(seen.count(QByteArray(REQUEST, 4)), 1);

    // The next request goes out alone, not behind a stale copy of the last one.
    ASSERT_NE(com.Ask(REQUEST, 4, 3), 0);
    EXPECT_EQ(Received(), QByteArray(REQUEST, 4));
}

} // namespace
