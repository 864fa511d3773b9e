#pragma once

// Ellipse or elliptic arc inside the rectangle between two corners. The start and end angles
// are parameter angles of the ellipse (0 the right end of the horizontal axis, a quarter turn
// the top), the flag word says the direction and whether it is an arc. Moves and scales along
// the axes (mirrors included) change the parameters; a rotation or shear is kept as a matrix
// applied to the ellipse.

#include "platform/fennix/model/EntShape2d.h"

class CEntEllpise2d : public CEntShape2d
{
public:
    // Bits of m_nFlag.
    enum { ELLF_CLOCKWISE = 0x1, ELLF_ARC = 0x2 };

    CEntEllpise2d() = default;
    // The full ellipse inside the rectangle between two opposite corners, counter-clockwise
    // from angle 0.
    CEntEllpise2d(const Pt2d& p1, const Pt2d& p2);

    ENTITY_COPY_IMPL(CEntEllpise2d)
    int GetType() const override { return ENT_ELLIPSE; }

    // Brings start s and end e (radians) into the stored form: the sweep runs from s toward e
    // in the direction given, is above 0.001 and at most one full turn (a smaller one becomes
    // a full turn), and both lie between 0 and two turns. 0 (both unchanged) when either is
    // not a number. Ends for any finite input.
    static int NormalizeAngles(int clockwise, double& s, double& e);
    // True when the sweep from s to e is less than a full turn (less 0.01).
    static bool IsArcSweep(double s, double e);
    // Sets direction and angles in the stored form and the arc bit; 0 (unchanged) when an
    // angle is not a number.
    int SetAngles(double s, double e, int clockwise);
    bool IsClockwise() const { return (m_nFlag & ELLF_CLOCKWISE) != 0; }
    bool IsArc() const { return (m_nFlag & ELLF_ARC) != 0; }

    // Rebuilds the curve and the own box; the angles are brought into the stored form first.
    // 0 (curve unchanged) for an empty rectangle or values that are not numbers.
    int ReCalcCurve() override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    Pt2d m_ptMin;                 // lower left corner of the ellipse's rectangle, before m_matrix
    Pt2d m_ptMax;                 // upper right corner, before m_matrix
    int m_nFlag = 0;              // ELLF_* bits
    double m_dStartAngle = 0.0;   // radians
    double m_dEndAngle = 6.283185307179586;

protected:
    int MoveLocalNode(const Pt2d& from, const Pt2d& to) override;

private:
    void ApplyMatrix(const CMatrix2d& m) override;

};
