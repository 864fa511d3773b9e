#pragma once

// Circle: centre, radius, start angle (where the outline starts) and direction. Moves,
// rotations, uniform scales and mirrors change these parameters; any other transformation is
// kept as a pending matrix applied to the circle (its curve is then an ellipse) until it is
// undone or the parameters are set anew.

#include "platform/fennix/Entity.h"
#include "platform/gometa/SectChain.h"

class CEntCircle2d : public CEntity
{
public:
    CEntCircle2d() = default;
    // Centre and a point of the circle; the outline starts at that point, counter-clockwise.
    CEntCircle2d(const Pt2d& centre, const Pt2d& onCircle);

    ENTITY_COPY_IMPL(CEntCircle2d)
    int GetType() const override { return ENT_CIRCLE; }

    CSectChain* GetSectChain() override { return &m_chain; }
    // Rebuilds the curve and the own box from the parameters and the pending matrix. 0 (curve
    // unchanged) for a radius that is not above 0 or parameters that are not numbers.
    int ReCalcCurve() override;
    // 0 (unchanged) for a matrix that is not finite, cannot be inverted, or would throw the
    // circle out of any sensible range (a shear at 90 degrees).
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    // The outline follows the parameters; single nodes cannot move.
    int MoveNode(const NodePosParam& node, const Pt2d& p) override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    Pt2d m_ptCenter;
    double m_dRadius = 0.0;
    double m_dStartAngle = 0.0;   // radians, counter-clockwise from the X axis
    int m_nDirection = 0;         // 0 counter-clockwise, 1 clockwise
    CMatrix2d m_matrix;           // pending transformation, applied while m_bUseMatrix is set
    int m_bUseMatrix = 0;

private:
    // Takes the matrix into the parameters when it keeps a circle a circle, else into the
    // pending matrix.
    void ApplyMatrix(const CMatrix2d& m);

    CSectChain m_chain;
};
