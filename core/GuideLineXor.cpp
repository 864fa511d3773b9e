#include "core/GuideLineXor.h"

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"

#include <QPainter>
#include <QPen>

void gf_XorGuideLine(CDrawDC* dc, bool horizontal, double coor)
{
    QPainter* painter = dc ? dc->GetDC(1) : nullptr;
    if (!painter)
        return;
    const Box2d box = dc->GetLogWndBox();
    const Pt2d a = horizontal ? Pt2d(box.x1, coor) : Pt2d(coor, box.y1);
    const Pt2d b = horizontal ? Pt2d(box.x2, coor) : Pt2d(coor, box.y2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A black dotted line over the background; XOR with plain black would leave no trace.
    painter->setPen(QPen(QColor::fromRgb(gf_GetXORColor(qRgb(0, 0, 0))), 0, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    dc->Draw_Line(painter, a, b, nullptr, 1);
    painter->restore();
    dc->Show(1);
}
