#pragma once

// Point entity: one or more single points, each marked as a dot (a point section of the
// entity's chain). Points spread along a curve form one entity.

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/SectChain.h"

class CEntPoint2d : public CEntity
{
public:
    CEntPoint2d() = default;
    explicit CEntPoint2d(const Pt2d& p);
    // Copies count points; points that are not numbers are left out.
    CEntPoint2d(const Pt2d* pts, int count);

    ENTITY_COPY_IMPL(CEntPoint2d)
    int GetType() const override { return ENT_POINT; }

    int GetPtCount() const { return m_chain.GetSectCount(); }
    // Point i, or the origin when i is out of range.
    Pt2d GetPt(int i) const;
    // Appends a point; 0 when it is not a number.
    int AddPt(const Pt2d& p);

    CSectChain* GetSectChain() override { return &m_chain; }
    // 0 (unchanged) for a matrix that is not finite, cannot be inverted, or would throw the
    // points out of any sensible range (a shear at 90 degrees).
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    bool CanTransform(const CMatrix2d& m) const override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

private:
    CSectChain m_chain;   // one point section per point
};
