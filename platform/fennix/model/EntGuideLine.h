#pragma once

// A guide line: an endless horizontal line (constant Y) or vertical line (constant X) that
// helps placing things. The data manager keeps guide lines in a list of their own, outside the
// document tree; they have no box, are never marked, and are drawn across the whole window.

#include "platform/fennix/model/Entity.h"

class CEntGuideLine : public CEntity
{
public:
    CEntGuideLine() = default;
    // coord: the Y of a horizontal line, the X of a vertical one. orient 'H' makes a horizontal
    // line, any other value a vertical one.
    CEntGuideLine(double coord, unsigned short orient);

    ENTITY_COPY_IMPL(CEntGuideLine)
    int GetType() const override { return ENT_GUIDELINE; }

    bool IsHorizontal() const { return m_nOrient == 'H'; }
    unsigned short GetOrient() const { return m_nOrient; }
    double GetCoor() const { return m_dCoor; }
    // 0 (unchanged) for a value that is not a number.
    int SetCoor(double coord);
    // Takes the point's Y for a horizontal line, its X for a vertical one.
    int SetCoor(const Pt2d& p) { return SetCoor(IsHorizontal() ? p.y : p.x); }
    // Distance of a point from the line.
    double GetDist(const Pt2d& p) const;

    // The line follows where the matrix puts its point on the axis; it stays horizontal or
    // vertical.
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    int HitTest(const Pt2d& p, CPickParam& param) override;
    bool IntersectWithBox(const Box2d& box, double tol = 0.0) const override;
    int HitTestNode(const Pt2d& p, NodePickParam& param) override;
    // With SNAP_GUIDELINE in the mask: the nearest point of the line.
    int GetSnapPoint(const Pt2d& p, int mask, double& best, Pt2d& pt, int& kind) const override;
    // Draws the line across the window of the drawing context; m moves it (a pan preview).
    int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int DrawNode(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const override;

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

protected:
    Box2d CalcOwnBox() const override { return Box2d(); }

private:
    // The coordinate of the line where the matrix puts its point on the axis.
    double MapCoor(const CMatrix2d& m) const;

    double m_dCoor = 0.0;
    unsigned short m_nOrient = 'H';
};
