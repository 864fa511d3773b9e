#pragma once

#include "commands/DrawBoxCmd.h"

// DRAWCIRCLE: a circle dragged from its centre; the distance to the cursor is the radius.
class CCmdDrawCircle : public CDrawBoxCmd
{
public:
    CCmdDrawCircle();

    double GetRadius() const { return m_ptFirst.Distance(m_ptCur); }

protected:
    bool HasSquareModifier() const override { return false; }
    QString GetDragStatus() const override;
    bool HasPreview() const override;
    void DrawPreview(CDrawDC* dc, QPainter* p) override;
    int CreateShapeEntity() override { return CreateCircleEntity(); }

private:
    int CreateCircleEntity();
};
