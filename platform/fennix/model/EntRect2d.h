#pragma once

// Rectangle with rounded corners. Its parameters are the rectangle between two corners and the
// four corner roundings; its curve is rebuilt from them (ReCalcCurve). Moves and scales along
// the axes change the corners themselves, so the corners stay round; a rotation or shear is
// kept as a matrix applied to the rectangle.

#include "platform/fennix/model/EntShape2d.h"

class CEntRect2d : public CEntShape2d
{
public:
    // Corner indices of m_dRound.
    enum Corner { CORNER_LL = 0, CORNER_LR = 1, CORNER_UR = 2, CORNER_UL = 3 };

    CEntRect2d() = default;
    // The rectangle between two opposite corners, in any order, without rounding.
    CEntRect2d(const Pt2d& p1, const Pt2d& p2);

    ENTITY_COPY_IMPL(CEntRect2d)
    int GetType() const override { return ENT_RECT; }

    // Radius of a corner's rounding before m_matrix: its percentage of half the shorter side.
    double GetCornerRadius(int corner) const;

    // Rebuilds the curve and the own box: a closed outline from the lower left corner
    // counter-clockwise, arcs at rounded corners. 0 (curve unchanged) when the parameters are
    // not numbers.
    int ReCalcCurve() override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    Pt2d m_ptMin;                 // lower left corner, before m_matrix
    Pt2d m_ptMax;                 // upper right corner, before m_matrix
    // Corner roundings in percent (0..100) of half the shorter side: lower left, lower right,
    // upper right, upper left. 100 on every corner of a square gives a circle.
    double m_dRound[4] = {0.0, 0.0, 0.0, 0.0};

protected:
    int MoveLocalNode(const Pt2d& from, const Pt2d& to) override;

private:
    int BuildLocal(CSectChain& chain) const;
    // Takes the matrix into the parameters where it can, else into m_matrix.
    void ApplyMatrix(const CMatrix2d& m) override;

};
