#pragma once

// The simulated height sensor of the simulated machine, on a pseudo-terminal pair: a serial
// object opens GetPortName() as its port, and a thread of the sensor answers on the other end.
// Every request "M0" CR LF gets one answer ended by CR LF: "M0,<reading>" with the reading
// zero + gain x (axis position - focus position), so the reading grows with the axis coordinate
// and equals the zero value where the head is in focus. On demand the sensor answers "M0,Err"
// (out of its range), a wrong header, only a few bytes, or nothing. The position comes from the
// source given at construction, called on the sensor's thread (the simulated board is locked).

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class CSimHeightSensor
{
public:
    enum Answer {
        ANSWER_VALUE = 0,     // "M0,<reading>"
        ANSWER_ERR = 1,       // "M0,Err"
        ANSWER_HEADER = 2,    // "M1,<reading>": a wrong header
        ANSWER_SHORT = 3,     // "M0" alone
        ANSWER_SILENT = 4,    // no answer at all
    };

    explicit CSimHeightSensor(std::function<double()> position);
    ~CSimHeightSensor();
    CSimHeightSensor(const CSimHeightSensor&) = delete;
    CSimHeightSensor& operator=(const CSimHeightSensor&) = delete;

    // Opens the pair and starts answering; false when the system gave no pair.
    bool Open();
    // The port a serial object opens (the slave's path); empty before Open.
    QString GetPortName() const { return m_strPortName; }

    void SetZero(double zero);
    void SetGain(double gain);
    void SetFocusPos(double pos);
    void SetAnswer(int answer) { m_nAnswer = answer; }
    // The reading the sensor gives at an axis position.
    double ReadingAt(double pos) const;
    // Requests received so far.
    int GetRequestCount() const { return m_nRequests; }

private:
    void Serve();
    void AnswerRequest();

    std::function<double()> m_position;
    mutable std::mutex m_mx;
    double m_dZero = 0.0;
    double m_dGain = 1.0;
    double m_dFocusPos = 0.0;
    std::atomic<int> m_nAnswer{ANSWER_VALUE};
    std::atomic<int> m_nRequests{0};
    std::atomic<bool> m_bQuit{false};
    int m_nMaster = -1;
    int m_nSlave = -1;   // kept open so the line stays up between the serial object's opens
    QString m_strPortName;
    std::thread m_thread;
};
