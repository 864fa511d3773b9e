#pragma once

// A marking step that waits: the marking run pauses for the wait time before it goes on. It
// marks nothing and has no geometry; its name shows the time.

#include "platform/fennix/model/Entity.h"

class CEntTimer : public CEntity
{
public:
    CEntTimer();
    explicit CEntTimer(double waitTime);

    ENTITY_COPY_IMPL(CEntTimer)
    int GetType() const override { return ENT_TIMER; }

    // Sets the wait time and names the entity after it; 0 (unchanged) for a value that is not
    // a number.
    int SetWaitTime(double ms);
    double GetWaitTime() const { return m_dWaitTime; }
    // Name "%.3fms" of the wait time.
    void UpdateName();

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    double m_dWaitTime = 100.0;   // milliseconds
};
