#pragma once

// Base of the kinds whose outline is rebuilt from their parameters (rectangle, circle,
// ellipse, polygon). A transformation the parameters can take (a move, an axis scale ...)
// changes them; any other is kept as a pending matrix that the outline is drawn through.
// A transformation is tried on a copy first, so a refused one changes nothing.

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/SectChain.h"

class CEntShape2d : public CEntity
{
public:
    // Sides, radii and axes a node drag may leave.
    static constexpr double kMinShapeSize = 0.001;

    CSectChain* GetSectChain() override { return &m_chain; }
    // 0 (unchanged) for a matrix that is not finite, cannot be inverted, or would throw the
    // shape out of any sensible range (a shear at 90 degrees).
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    bool CanTransform(const CMatrix2d& m) const override;
    // Dragging a node of the outline (node.m_pt, where it was) to p changes the parameters, and
    // the shape stays its own kind. Both points are taken into the shape's own frame through the
    // inverse of the pending matrix first. Rectangle: the corner nearest the node moves to p, the
    // opposite corner stays, the roundings are kept. Circle: the radius becomes the distance
    // from the centre to p. Ellipse: the node's semi-axis (the one its parameter angle lies
    // nearer to) becomes the distance from the centre to p, the other is kept. Polygon: radius
    // and start angle change so that the outer vertex lands on p (a turn becomes part of the
    // pending matrix); an inner star vertex changes the inner ratio instead. A move that would
    // give an invalid shape (a side, radius or axis below 0.001, a matrix that cannot be
    // inverted, a point that is not finite, a node of another entity) returns 0 and changes
    // nothing; 1 when the shape changed.
    int MoveNode(const NodePosParam& node, const Pt2d& p) override;

public:
    CMatrix2d m_matrix;   // pending transformation, applied while m_bUseMatrix is set
    int m_bUseMatrix = 0;

protected:
    // The parameters changed so that the outline's point from goes to to, both in the shape's
    // own frame; 0 when the result is no valid shape (the caller then drops this trial copy).
    virtual int MoveLocalNode(const Pt2d& from, const Pt2d& to) = 0;
    // Takes the matrix into the parameters where they can hold it, else into m_matrix.
    virtual void ApplyMatrix(const CMatrix2d& m) = 0;
    void WriteShapeMatrix(CRecordWriter& w) const;
    int ReadShapeMatrix(CRecordReader& r);
    // Rebuilds the outline; false when the pending matrix or the outline is out of range.
    bool IsShapeValid();
    // Takes chain, built from the parameters, as the outline: through the pending matrix,
    // closed or open as given, boxes updated. Returns 1.
    int SetOutline(CSectChain& chain, int closed);
    // The pending matrix followed by m.
    CMatrix2d GetTotalMatrix(const CMatrix2d& m) const { return m_bUseMatrix ? m_matrix * m : m; }
    void KeepPending(const CMatrix2d& total);
    void ClearPending();
    // The box given by two corners, through the matrix, with its corners ordered again.
    static void TransformBox(const CMatrix2d& m, Pt2d& ptMin, Pt2d& ptMax);
    // The pending matrix and outline of t (read into a scratch object first).
    void TakeShapeFrom(const CEntShape2d& t);

    CSectChain m_chain;

private:
    // A transformed copy, or null when the matrix is refused.
    CEntShape2d* GetTransformedCopy(const CMatrix2d& m) const;
};
