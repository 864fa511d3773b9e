#pragma once

// Circle: centre, radius, start angle (where the outline starts) and direction. Moves,
// rotations, uniform scales and mirrors change these parameters; any other transformation is
// kept as a pending matrix applied to the circle (its curve is then an ellipse) until it is
// undone or the parameters are set anew.

#include "platform/fennix/model/EntShape2d.h"

class CEntCircle2d : public CEntShape2d
{
public:
    CEntCircle2d() = default;
    // Centre and a point of the circle; the outline starts at that point, counter-clockwise.
    CEntCircle2d(const Pt2d& centre, const Pt2d& onCircle);

    ENTITY_COPY_IMPL(CEntCircle2d)
    int GetType() const override { return ENT_CIRCLE; }

    // Rebuilds the curve and the own box from the parameters and the pending matrix. 0 (curve
    // unchanged) for a radius that is not above 0 or parameters that are not numbers.
    int ReCalcCurve() override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    Pt2d m_ptCenter;
    double m_dRadius = 0.0;
    double m_dStartAngle = 0.0;   // radians, counter-clockwise from the X axis
    int m_nDirection = 0;         // 0 counter-clockwise, 1 clockwise

protected:
    int MoveLocalNode(const Pt2d& from, const Pt2d& to) override;

private:
    // Takes the matrix into the parameters when it keeps a circle a circle, else into the
    // pending matrix.
    void ApplyMatrix(const CMatrix2d& m) override;
};
