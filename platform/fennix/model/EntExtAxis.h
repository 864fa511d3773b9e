#pragma once

// A marking step that moves one of the board's two extra motion axes (a rotary or linear
// stage) before the run goes on. It marks nothing and has no geometry. New ones start from
// the configuration's extended-axis defaults (CopyFromCfg).

#include "platform/fennix/model/Entity.h"

class CTolvexCfg;

class CEntExtAxis : public CEntity
{
public:
    CEntExtAxis() = default;

    ENTITY_COPY_IMPL(CEntExtAxis)
    int GetType() const override { return ENT_EXTAXIS; }

    // The nine axis values from / into the configuration's defaults.
    void CopyFromCfg(const CTolvexCfg& cfg);
    void CopyToCfg(CTolvexCfg& cfg) const;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    int m_nAxis = 0;                  // 0 the first axis, 1 the second
    int m_nOriginMode = 0;            // 0 none, 1 correct the origin, 2 only once
    int m_bRelative = 0;              // the target is a distance from the current position
    int m_nUnitType = 0;              // 0 pulses, 1 length, 2 degrees
    double m_dPulsePerUnit = 100.0;   // pulses per unit of m_nUnitType
    double m_dTarget = 0.0;           // in the unit of m_nUnitType
    double m_dMinSpeed = 100.0;       // pulses per second
    double m_dMaxSpeed = 1000.0;      // pulses per second
    double m_dAccTime = 100.0;        // milliseconds
};
