#pragma once

#include "commands/DrawBoxCmd.h"

// DRAWPOLYGON: a polygon inside the box of a drag.
class CCmdDrawPolygon : public CDrawBoxCmd
{
public:
    CCmdDrawPolygon();

protected:
    bool HasPreview() const override { return HasInscribedPreview(); }
    void DrawPreview(CDrawDC* dc, QPainter* p) override;
    int CreateShapeEntity() override { return CreatePolygonEntity(); }

private:
    int CreatePolygonEntity();
};
