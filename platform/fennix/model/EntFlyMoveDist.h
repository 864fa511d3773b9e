#pragma once

// A marking step that waits until the encoder of a moving line has counted the distance
// (fly marking). It marks nothing and has no geometry; its name shows the distance.

#include "platform/fennix/model/Entity.h"

class CEntFlyMoveDist : public CEntity
{
public:
    CEntFlyMoveDist();

    ENTITY_COPY_IMPL(CEntFlyMoveDist)
    int GetType() const override { return ENT_FLYMOVEDIST; }

    // Name "%.3f" of the distance followed by the length unit.
    void UpdateName();

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    double m_dDist = 1000.0;   // encoder distance in the document's length unit
};
