#pragma once

#include "commands/DrawBoxCmd.h"

// DRAWELLPISE: an ellipse inside the box of a drag.
class CCmdDrawEllpise : public CDrawBoxCmd
{
public:
    CCmdDrawEllpise();

protected:
    bool HasPreview() const override { return HasInscribedPreview(); }
    void DrawPreview(CDrawDC* dc, QPainter* p) override;
    int CreateShapeEntity() override { return CreateEllipseEntity(); }

private:
    int CreateEllipseEntity();
};
