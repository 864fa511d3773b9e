#pragma once

// An axis of a motion card, in millimetres. Positions are absolute card positions; the user
// coordinate is position minus the home offset. Moves are refused outside the open range
// (minimum coordinate, maximum coordinate) with a message. The parameters below are the ones
// "MotorParam.ini" holds per axis (see MotionCard.h).

class CAxisDriver
{
public:
    virtual ~CAxisDriver() = default;

    virtual int PlaceholderA() { return 0; }
    // Finds the home switch; with wait, waits, resets the position and moves to the home offset.
    virtual int GoHome(int wait) = 0;
    // A move in user coordinates at the speed (raised to the minimum speed).
    virtual int MoveToSpeed(double pos, double speed, int reserved, int wait);
    // A move in user coordinates at the maximum speed.
    virtual int MoveTo(double pos, int reserved, int wait) = 0;
    virtual int IsMoving() { return 0; }
    virtual int PlaceholderB(int) { return 1; }
    virtual int ResetPosition();
    virtual int UpdatePosition() = 0;
    virtual int PlaceholderC() { return 1; }
    virtual int IsHome() { return 0; }

    double GetUserPos() const { return m_dPos - m_dHomeOffset; }

    double m_dPos = 0.0;
    int m_nPulse = 0;
    double m_dDistPerPulse = 0.01;
    double m_dMinCoor = -10000.1;
    double m_dMaxCoor = 10000.1;
    double m_dMinSpeed = 10.0;
    double m_dMaxSpeed = 100.0;
    double m_dAccelerate = 100.0;
    int m_nHomeFlag = 0;        // 1: home in the + direction, anything else: -
    double m_dHomeSpeed = 10.0;
    double m_dHomeOffset = 0.0;
    int m_bHomed = 0;
};
