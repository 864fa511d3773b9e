#pragma once

// Regular polygon or star inside the rectangle between two corners: its vertices lie on the
// ellipse inscribed in the rectangle, the first at the top, then counter-clockwise. A star
// has an inner vertex between every two outer ones. Moves and scales along the axes (a
// left-right mirror included) change the rectangle; anything else is kept as a matrix applied
// to the polygon.

#include "platform/fennix/model/EntShape2d.h"

#include <vector>

class CEntPolygon2d : public CEntShape2d
{
public:
    // Bits of m_nFlag.
    enum { POLYF_STAR = 0x1 };
    static constexpr int MIN_EDGES = 3;
    static constexpr int MAX_EDGES = 500;

    CEntPolygon2d() = default;
    // A pentagon inside the rectangle between two opposite corners.
    CEntPolygon2d(const Pt2d& p1, const Pt2d& p2);

    ENTITY_COPY_IMPL(CEntPolygon2d)
    int GetType() const override { return ENT_POLYGON; }

    bool IsStar() const { return (m_nFlag & POLYF_STAR) != 0; }
    // Inner vertices of a star of n points lie at this fraction of the outer radius: where the
    // lines through every second outer vertex cross (0.382 for five points), 0.5 below five.
    static double GetStarRatio(int n);
    // The ratio the outline uses: m_dInnerRatio when set, else GetStarRatio.
    double GetInnerRatio() const;

    // Rebuilds the closed outline and the own box; an edge count outside 3..500 is brought
    // into that range first. 0 (curve unchanged) for values that are not numbers.
    int ReCalcCurve() override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

public:
    Pt2d m_ptMin;          // lower left corner of the rectangle, before m_matrix
    Pt2d m_ptMax;          // upper right corner, before m_matrix
    int m_nFlag = 0;       // POLYF_* bits
    int m_nEdgeNum = 5;    // 3..500
    // Inner vertices' fraction of the outer radius as a node drag left it; 0: GetStarRatio.
    // Written after the shape's matrix, so files without it read as 0.
    double m_dInnerRatio = 0.0;

protected:
    int MoveLocalNode(const Pt2d& from, const Pt2d& to) override;

private:
    void ApplyMatrix(const CMatrix2d& m) override;
    // The vertices before m_matrix: outer ones, and after each an inner one for a star.
    std::vector<Pt2d> LocalVertices() const;

};
