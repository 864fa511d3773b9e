#pragma once

#include "commands/DrawBoxCmd.h"

// DRAWRECT: a rectangle between the two corners of a drag.
class CCmdDrawRect : public CDrawBoxCmd
{
public:
    CCmdDrawRect();

protected:
    void DrawPreview(CDrawDC* dc, QPainter* p) override;
    int CreateShapeEntity() override { return CreateRectEntity(); }

private:
    int CreateRectEntity();
};
