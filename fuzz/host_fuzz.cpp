// Fuzz entry for the answers hosts give to text elements: the network element (CTextElementTcp)
// over a loopback connection and the serial-port element (CTextElementCom) over a pty, each
// asked as a marking run asks it, and stepped to the next part.
//
// The first input byte sets the element: bit 0 network or serial port, bit 1 UTF-16, bit 2 a set
// of allowed characters, bit 3 the host closes after its answer, bits 4-6 the length bound. The
// rest is what the host answers. A crash, a hang or a runaway allocation is the failure; an
// answer taken must also keep to the bound and the allowed characters.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (host_fuzz). Built with HOST_FUZZ_SMOKE
// it is a plain program (host_fuzz_smoke) that feeds seed answers, their cuts and mutations from
// a fixed seed. "host_fuzz_smoke --write-seeds DIR" writes the seeds as a start corpus.

#include "platform/fennix/text/VarText.h"
#include "tests/support/LoopbackListen.h"

#include <QByteArray>
#include <QCoreApplication>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the loopback host answers to the next connection.
struct Answer
{
    QByteArray bytes;
    bool close = false;
};

bool WaitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// A loopback host on its own thread: for each connection it reads the command, answers, and
// either closes or waits until the element hangs up.
class LoopbackHost
{
public:
    LoopbackHost()
    {
        unsigned short port = 0;
        m_listen = ListenOnLoopback(port);
        if (m_listen < 0)
            std::abort();
        m_port = port;
        std::thread([this] { Run(); }).detach();
    }
    quint16 Port() const { return m_port; }
    void Push(Answer a)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(a));
        m_ready.notify_one();
    }

private:
    void Run()
    {
        for (;;) {
            const int c = accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            Answer a;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_answers.empty(); });
                a = std::move(m_answers.front());
                m_answers.pop_front();
            }
            char buf[512];
            if (WaitReadable(c, 2000))
                (void)!read(c, buf, sizeof buf);
            for (qsizetype at = 0; at < a.bytes.size();) {
                const ssize_t n = send(c, a.bytes.constData() + at, size_t(a.bytes.size() - at), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
            }
            if (!a.close)
                while (WaitReadable(c, 2000) && read(c, buf, sizeof buf) > 0) {
                }
            close(c);
        }
    }

    int m_listen = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Answer> m_answers;
};

// A pty whose slave stands for COM1; the answer is written on the master.
struct Pty
{
    Pty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&master, &slave, name, &raw, nullptr) != 0)
            std::abort();
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        gf_SetComPortDevice(1, QString::fromLocal8Bit(name));
    }
    // Drops what is left of the last part in both directions.
    void Drain() const
    {
        char buf[512];
        while (read(master, buf, sizeof buf) > 0) {
        }
        tcflush(slave, TCIOFLUSH);
    }
    int master = -1;
    int slave = -1;
};

struct Env
{
    Env() : app(argc, argv) {}
    int argc = 1;
    char name[16] = "host_fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    LoopbackHost host;
    Pty pty;
};

Env& TheEnv()
{
    static Env env;
    return env;
}

// What a taken answer must keep to.
void CheckAnswer(const QString& text, int maxLength, const QString& allowed)
{
    if (text.size() > maxLength)
        std::abort();
    for (QChar c : text)
        if (allowed.isEmpty() ? !c.isPrint() : !allowed.contains(c))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Env& env = TheEnv();
    const uint8_t mode = data[0];
    const QByteArray answer(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    static constexpr int LENGTHS[] = {1, 4, 16, 64, 256, 1000, 4096, 1 << 16};
    const int maxLength = LENGTHS[(mode >> 4) & 7];
    const QString allowed = (mode & 4) ? QStringLiteral("0123456789-ABC\u00c4") : QString();
    if (mode & 1) {
        env.pty.Drain();
        // The device answers the request: what it sent before would be dropped unread.
        std::thread device([&env, &answer] {
            pollfd p{env.pty.master, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0)
                (void)!write(env.pty.master, answer.constData(), size_t(answer.size()));
        });
        CTextElementCom e;
        e.m_nPort = 1;
        e.m_bUnicode = (mode & 2) ? 1 : 0;
        e.m_strAllowed = allowed;
        e.m_strRequest = QStringLiteral("?");
        e.m_nMaxLength = maxLength;
        e.m_nTimeoutMs = 30;
        for (int part = 0; part < 2; ++part) {
            if (e.SendAskCmd())
                CheckAnswer(e.GetStr(), maxLength, allowed);
            // The second part asks at once: the wait for lines after an answer is timing, not
            // reading.
            e.m_lateLines = QDeadlineTimer();
        }
        device.join();
        return 0;
    }
    env.host.Push({answer, (mode & 8) != 0});
    CTextElementTcp e;
    e.m_nPort = env.host.Port();
    e.m_strCmd = QStringLiteral("NEXT\n");
    e.m_bUnicode = (mode & 2) ? 1 : 0;
    e.m_strAllowed = allowed;
    e.m_nMaxLength = maxLength;
    e.m_nTimeoutMs = 30;
    if (e.SendAskCmd())
        CheckAnswer(e.GetStr(), maxLength, allowed);
    return 0;
}

#ifdef HOST_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"

#include <random>
#include <vector>

int main(int argc, char** argv)
{
    const QString wide = QStringLiteral("L\u00d6T-7\r\nrest");
    const QByteArray utf16(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    std::vector<QByteArray> seeds;
    for (char mode : {'\x00', '\x08', '\x01', '\x34', '\x35'})
        seeds.push_back(QByteArray(1, mode) + "LOT-42\r\nrest");
    for (char mode : {'\x0A', '\x03'})
        seeds.push_back(QByteArray(1, mode) + utf16);
    seeds.push_back(QByteArray(1, '\x68') + QByteArray(300, 'A'));
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds")
        return smoke::WriteSeeds(QString::fromLocal8Bit(argv[2]), seeds) ? 0 : 1;
    TheEnv();
    smoke::Arm("host_fuzz");
    long count = 0;
    std::mt19937 rng(20261213);
    smoke::BeginPhase(1);
    for (const QByteArray& seed : seeds) {
        for (qsizetype n = 1; n <= seed.size(); n += std::max<qsizetype>(1, seed.size() / 16))
            smoke::Run(seed.left(n), count, 20);
        for (int i = 0; i < 40; ++i) {
            QByteArray b = seed;
            for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) {
                const qsizetype at = qsizetype(rng() % quint32(b.size()));
                b[at] = char(rng() % 3 == 0 ? '\n' : rng());
            }
            smoke::Run(b, count, 20);
        }
    }
    return smoke::Finish("host_fuzz", count);
}

#endif
