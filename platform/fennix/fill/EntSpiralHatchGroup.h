#pragma once

// Spiral hatch group: a container whose children are the contours to fill with rings, with
// the spiral parameters that say how. Its fill (CEntFillGroup) holds the rings; only the fill is
// marked.

#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/config/TolvexCfg.h"

// The spiral fill parameters; the same record as the configuration's spiral defaults, so the
// parameters pass between the two unchanged.
using CSpiralHatchParam = CTolvexCfg::SpiralParam;

class CEntSpiralHatchGroup : public CEntFillGroup
{
public:
    CEntSpiralHatchGroup() = default;
    explicit CEntSpiralHatchGroup(const CSpiralHatchParam& param) : m_spiralParam(param) {}

    ENTITY_COPY_IMPL(CEntSpiralHatchGroup)
    int GetType() const override { return ENT_SPIRAL; }

    const CSpiralHatchParam& GetSpiralParam() const { return m_spiralParam; }
    void SetSpiralParam(const CSpiralHatchParam& param) { m_spiralParam = param; }

    // Generates the rings from the children's closed outlines (see SpiralFill.h), curves
    // flattened within tol; the number of fill curves.
    int ReSpiralHatchFill(double tol);
    int ReFill() override { return ReSpiralHatchFill(FillTol()); }

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    CSpiralHatchParam m_spiralParam;
};
