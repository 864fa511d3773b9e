#pragma once

// Spiral hatch group: a container whose children are the contours to fill with rings, with
// the spiral parameters that say how.

#include "platform/fennix/Entity.h"
#include "platform/fennix/TolvexCfg.h"

// The spiral fill parameters; the same record as the configuration's spiral defaults, so the
// parameters pass between the two unchanged.
using CSpiralHatchParam = CTolvexCfg::SpiralParam;

class CEntSpiralHatchGroup : public CEntity
{
public:
    CEntSpiralHatchGroup() = default;
    explicit CEntSpiralHatchGroup(const CSpiralHatchParam& param) : m_spiralParam(param) {}

    ENTITY_COPY_IMPL(CEntSpiralHatchGroup)
    int GetType() const override { return ENT_SPIRAL; }

    const CSpiralHatchParam& GetSpiralParam() const { return m_spiralParam; }
    void SetSpiralParam(const CSpiralHatchParam& param) { m_spiralParam = param; }

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    CSpiralHatchParam m_spiralParam;
};
