#include "platform/zel1/SimHeightSensor.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

CSimHeightSensor::CSimHeightSensor(std::function<double()> position) : m_position(std::move(position)) {}

CSimHeightSensor::~CSimHeightSensor()
{
    m_bQuit = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nMaster >= 0)
        close(m_nMaster);
    if (m_nSlave >= 0)
        close(m_nSlave);
}

bool CSimHeightSensor::Open()
{
    if (m_nMaster >= 0)
        return true;
    char name[256] = {};
    int master = -1, slave = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    // Raw both ways: CR and LF must pass as they are.
    termios t{};
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_nMaster = master;
    m_nSlave = slave;
    m_strPortName = QString::fromLocal8Bit(name);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CSimHeightSensor::SetZero(double zero)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_dZero = zero;
}

void CSimHeightSensor::SetGain(double gain)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_dGain = gain;
}

void CSimHeightSensor::SetFocusPos(double pos)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_dFocusPos = pos;
}

double CSimHeightSensor::ReadingAt(double pos) const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_dZero + m_dGain * (pos - m_dFocusPos);
}

void CSimHeightSensor::Serve()
{
    QByteArray pending;
    while (!m_bQuit) {
        pollfd p{m_nMaster, POLLIN, 0};
        // A short wait so that the destructor is not kept waiting.
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[256];
        const ssize_t n = read(m_nMaster, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, n);
        // One answer per complete request; anything else on the line is dropped.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end + 1);
            pending.remove(0, end + 1);
            if (line.startsWith("M0")) {
                ++m_nRequests;
                AnswerRequest();
            }
        }
        if (pending.size() > 1024)
            pending.clear();
    }
}

void CSimHeightSensor::AnswerRequest()
{
    const double reading = ReadingAt(m_position ? m_position() : 0.0);
    QByteArray answer;
    switch (m_nAnswer.load()) {
    case ANSWER_VALUE: answer = "M0," + QByteArray::number(reading, 'f', 4) + "\r\n"; break;
    case ANSWER_ERR: answer = "M0,Err\r\n"; break;
    case ANSWER_HEADER: answer = "M1," + QByteArray::number(reading, 'f', 4) + "\r\n"; break;
    case ANSWER_SHORT: answer = "M0\n"; break;
    default: return;
    }
    const char* data = answer.constData();
    qsizetype left = answer.size();
    while (left > 0 && !m_bQuit) {
        const ssize_t w = write(m_nMaster, data, size_t(left));
        if (w > 0) {
            data += w;
            left -= w;
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{m_nMaster, POLLOUT, 0};
            poll(&p, 1, 20);
        }
    }
}
