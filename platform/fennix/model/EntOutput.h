#pragma once

// A marking step that sets the board's outputs: one output high or low, held for the pulse
// time when the pulse flag is set and left so otherwise; or, in all-out mode, all outputs at
// once from the mask (bit k high: output k high). It marks nothing and has no geometry; its
// name says what it does.

#include "platform/fennix/model/Entity.h"

class CEntOutput : public CEntity
{
public:
    CEntOutput();

    ENTITY_COPY_IMPL(CEntOutput)
    int GetType() const override { return ENT_OUTPUT; }

    // Rebuilds the name from the values: "OUT3=1", "OUT3=0 5.000ms", "OUT=0x5", "OUT=-".
    void UpdateName();

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    int m_nOutPort = -1;          // 0..15, -1 none
    int m_nLevel = 1;             // 1 high, 0 low
    int m_bPulse = 0;             // 1: held for the pulse time, 0: stays
    double m_dPulseTime = 0.0;    // milliseconds
    int m_bAllOut = 0;            // set all outputs from the mask
    int m_nAllOutMask = 0;        // 16 bits used
};
