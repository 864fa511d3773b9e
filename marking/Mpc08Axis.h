#pragma once

// One axis of the motion card (index 0..3, card channel index + 1). Pulses of a length are the
// length divided by the distance per pulse, truncated towards zero; a length whose pulses do not
// fit an int is refused as out of range. Without the card's library bound, moves only update the
// position member, and card results read as 0.

#include "marking/AxisDriver.h"

#include <QString>

class CQIniFile;

class CMpc08Axis : public CAxisDriver
{
public:
    explicit CMpc08Axis(int index) : m_nIndex(index) {}

    int GoHome(int wait) override;
    int MoveToSpeed(double pos, double speed, int reserved, int wait) override;
    int MoveTo(double pos, int reserved, int wait) override;
    int IsMoving() override;
    int ResetPosition() override;
    int UpdatePosition() override;
    int IsHome() override;

    // Refuses (keeping the old value, false) a value not finite and above 0.
    virtual bool SetDistPerPulse(double d);
    // Waits, letting events through, while the axis moves; then reads the pulse count. 0 when the
    // move has not ended after its time at the minimum speed plus the margin.
    virtual int WaitDone();
    virtual void SetSpeed(double v);

    // Absolute move to target mm (card position). 0 after the range message.
    int MoveAbs(double target, int reserved, int wait);
    // Sets the card's speeds from the parameters; the current speed becomes the maximum speed.
    void ApplySpeeds();

    // Keys of its section that hold a usable value replace the defaults.
    void Load(const CQIniFile& ini, const QString& section);
    void Save(CQIniFile& ini, const QString& section) const;

    int GetIndex() const { return m_nIndex; }
    int GetChannel() const { return m_nIndex + 1; }
    double GetSpeed() const { return m_dSpeed; }
    // The extra time WaitDone allows beyond the move's time at the minimum speed (10 s).
    static void SetWaitMargin(int ms);
    // Pulses of a length; false when they do not fit an int.
    bool ToPulses(double mm, int* pulses) const;

private:
    double m_dSpeed = 0.0;
    int m_nIndex;
    double m_dWaitMm = 0.0;   // the distance WaitDone allows time for
};
