#include "marking/NetMarkListenSocket.h"
#include "marking/NetMarkNotifyWnd.h"
#include "marking/NetMarkSocket.h"
#include "tests/support/PumpUntil.h"

#include <QBuffer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int WAIT_MS = HANG_MS;

struct Recorder : CNetMarkNotifyWnd
{
    std::vector<std::pair<quintptr, qintptr>> notices;
    std::function<void(quintptr, qintptr)> hook;
    int OnNetMarkNotify(unsigned msg, quintptr w, qintptr l) override
    {
        EXPECT_EQ(msg, WM_NETMARKNOTIFY);
        notices.emplace_back(w, l);
        if (hook)
            hook(w, l);
        return 0;
    }
    std::vector<qintptr> Commands() const
    {
        std::vector<qintptr> v;
        for (const auto& n : notices)
            if (n.first == NETMARK_COMMAND)
                v.push_back(n.second);
        return v;
    }
};

QByteArray Command(qint32 code, qint32 value, qint32 extra, qint32 check)
{
    QByteArray b(16, '\0');
    const qint32 f[] = {code, value, extra, check};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(f[i], b.data() + 4 * i);
    return b;
}

QByteArray Valid(qint32 value)
{
    return Command(0xB001, value, 1, qint32(quint32(0xB001) + quint32(value) + 1u));
}

qint32 Field(const QByteArray& frame, int i)
{
    return qFromLittleEndian<qint32>(frame.constData() + 4 * i);
}

class NetMarkSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        listen = std::make_unique<CNetMarkListenSocket>(&wnd);
        ASSERT_TRUE(listen->Start(0, -1));
        ASSERT_NE(listen->GetPort(), 0);
    }

    QTcpSocket* Connect()
    {
        auto* c = new QTcpSocket;
        clients.emplace_back(c);
        const int before = listen->GetClientCount();
        c->connectToHost(QHostAddress::LocalHost, listen->GetPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return listen->GetClientCount() > before; }, WAIT_MS));
        return c;
    }

    // Sends the pieces one by one, each after the last has been taken.
    void Send(QTcpSocket* c, const QList<QByteArray>& pieces, size_t commands)
    {
        for (const QByteArray& p : pieces) {
            c->write(p);
            c->flush();
            QTest::qWait(1);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return wnd.Commands().size() >= commands; }, WAIT_MS));
    }

    Recorder wnd;
    std::unique_ptr<CNetMarkListenSocket> listen;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

TEST_F(NetMarkSocketTest, CommandsAreReadWhateverTheirSplitAndJunk)
{
    QTcpSocket* c = Connect();
    Send(c, {Command(0xB001, 7, 1, 0xB008), Command(0xB002, 7, 1, 0xB00A), Command(0xB001, 7, 1, 0xB009)}, 1);
    EXPECT_EQ(wnd.Commands(), (std::vector<qintptr>{7}));

    // Split over reads, two together, after junk, and with a negative value (the sum wraps).
    const QByteArray a = Valid(11), b = Valid(12);
    Send(c, {a.left(5), a.mid(5, 6), a.mid(11) + b, "junk\x01\xB0" + Valid(-5)}, 4);
    EXPECT_EQ(wnd.Commands(), (std::vector<qintptr>{7, 11, 12, -5}));

    // 17 bytes: the command, and the last byte waits; it turns out to be junk before the next.
    Send(c, {Valid(20) + "x"}, 5);
    Send(c, {Valid(21)}, 6);
    EXPECT_EQ(wnd.Commands(), (std::vector<qintptr>{7, 11, 12, -5, 20, 21}));
}

TEST_F(NetMarkSocketTest, ScanKeepsAtMostFifteenBytesOfJunk)
{
    QByteArray buf(1000, '\xB0');
    std::vector<qint32> got;
    CNetMarkSocket::ScanCommands(buf, [&](qint32 v) { got.push_back(v); return true; });
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(buf.size(), 15);
    buf += Valid(3).left(1);
    buf += Valid(3).mid(1);
    CNetMarkSocket::ScanCommands(buf, [&](qint32 v) { got.push_back(v); return true; });
    EXPECT_EQ(got, std::vector<qint32>{3});
    EXPECT_TRUE(buf.isEmpty());
}

TEST_F(NetMarkSocketTest, LimitNoticesAndClosing)
{
    ASSERT_TRUE(listen->Start(0, 2));
    QTcpSocket* a = Connect();
    Connect();
    ASSERT_EQ(listen->GetClientCount(), 2);
    ASSERT_EQ(wnd.notices.size(), 2u);
    EXPECT_EQ(wnd.notices[0].first, quintptr(NETMARK_ACCEPTED));
    auto* first = reinterpret_cast<CNetMarkSocket*>(wnd.notices[0].second);
    EXPECT_EQ(listen->GetClient(0)->socket, first);
    EXPECT_EQ(listen->GetClient(0)->address, "127.0.0.1");
    EXPECT_EQ(listen->GetClient(0)->port, a->localPort());
    EXPECT_EQ(listen->GetClient(2), nullptr);

    // A third is disconnected at once, without a notice.
    auto* third = new QTcpSocket;
    clients.emplace_back(third);
    third->connectToHost(QHostAddress::LocalHost, listen->GetPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return third->state() == QAbstractSocket::UnconnectedState; }, WAIT_MS));
    EXPECT_EQ(listen->GetClientCount(), 2);
    EXPECT_EQ(wnd.notices.size(), 2u);

    // The host closes a client inside its own notices: on a command and on its close.
    wnd.hook = [this](quintptr w, qintptr l) {
        if (w == NETMARK_COMMAND && l == 99)
            listen->CloseClient(listen->GetClient(0)->socket);
        if (w == NETMARK_CLOSED)
            listen->CloseClient(reinterpret_cast<CNetMarkSocket*>(l));
    };
    a->write(Valid(99) + Valid(100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listen->GetClientCount() == 1; }, WAIT_MS));
    EXPECT_EQ(wnd.Commands(), std::vector<qintptr>{99});   // the rest was not read
    clients[1]->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listen->GetClientCount() == 0; }, WAIT_MS));
    EXPECT_EQ(wnd.notices.back().first, quintptr(NETMARK_CLOSED));
    EXPECT_EQ(listen->GetClientList(), nullptr);
}

// Reads frames from a client until an end frame.
std::vector<QByteArray> ReadFrames(QTcpSocket* c)
{
    std::vector<QByteArray> frames;
    QByteArray buf;
    const bool ended = QTest::qWaitFor([&] {
        buf += c->readAll();
        while (buf.size() >= CNetMarkSocket::FRAME_SIZE) {
            frames.push_back(buf.left(CNetMarkSocket::FRAME_SIZE));
            buf.remove(0, CNetMarkSocket::FRAME_SIZE);
        }
        return !frames.empty() && Field(frames.back(), 0) == CNetMarkSocket::FRAME_END;
    }, WAIT_MS);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(buf.isEmpty());
    return frames;
}

TEST_F(NetMarkSocketTest, FilesGoInFramesWithZeroedSpareBytes)
{
    QTcpSocket* c = Connect();
    CNetMarkSocket* s = listen->GetClient(0)->socket;

    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    ASSERT_TRUE(s->SendFile(empty));
    std::vector<QByteArray> frames = ReadFrames(c);
    ASSERT_EQ(frames.size(), 2u);
    const qint32 n1 = Field(frames[0], 1);
    EXPECT_EQ(Field(frames[0], 0), CNetMarkSocket::FRAME_START);
    EXPECT_EQ(Field(frames[0], 2), 0);
    EXPECT_EQ(Field(frames[1], 1), n1);

    QByteArray data(2500, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + 1);
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    file.seek(100);   // the whole file is sent anyway
    ASSERT_TRUE(s->SendFile(file));
    frames = ReadFrames(c);
    ASSERT_EQ(frames.size(), 5u);
    struct Want { qint32 type, length, offset; };
    const Want want[] = {{0xA001, 2500, 0}, {0xA002, 1024, 0}, {0xA002, 1024, 1024}, {0xA002, 452, 2048},
                         {0xA003, 452, 0}};
    QByteArray joined;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray& f = frames[i];
        EXPECT_EQ(Field(f, 0), want[i].type);
        EXPECT_EQ(Field(f, 1), n1 + 1);
        EXPECT_EQ(Field(f, 2), want[i].length);
        EXPECT_EQ(Field(f, 3), want[i].offset);
        EXPECT_EQ(f.mid(16, 512), QByteArray(512, '\0'));
        const int used = want[i].type == 0xA002 ? want[i].length : 0;
        EXPECT_EQ(f.mid(528 + used), QByteArray(1024 - used, '\0'));
        joined += f.mid(528, used);
    }
    EXPECT_EQ(joined, data);
}

TEST_F(NetMarkSocketTest, PeerThatStopsReadingFailsTheSendWithBoundedMemory)
{
    QTcpSocket* c = Connect();
    c->setReadBufferSize(1);
    CNetMarkSocket* s = listen->GetClient(0)->socket;
    s->SetStallTimeout(300);
    QByteArray data(64 * 1024 * 1024, 'z');
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    EXPECT_FALSE(s->SendFile(file));
    EXPECT_LE(s->GetSocket()->bytesToWrite(), qint64(CNetMarkSocket::MAX_UNSENT_FRAMES + 1) * CNetMarkSocket::FRAME_SIZE);
}

} // namespace
