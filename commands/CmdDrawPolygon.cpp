#include "commands/CmdDrawPolygon.h"

#include "app/CommandFactory.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/EntPolygon2d.h"

#include <algorithm>

REGISTER_TOLVEX_COMMAND("DRAWPOLYGON", CCmdDrawPolygon)

namespace {

constexpr double MIN_PREVIEW_HALF_EXTENT = 0.001;
constexpr double MIN_EXTENT = 0.001;

} // namespace

CCmdDrawPolygon::CCmdDrawPolygon()
    : CDrawBoxCmd(QStringLiteral("DRAWPOLYGON"), CURSOR_POLYGON, "POLYGON", "Polygon", "INPUTSTARTPT",
                  "Input start point")
{
}

bool CCmdDrawPolygon::HasPreview() const
{
    return m_nState == 1 && std::max(GetDx(), GetDy()) / 2.0 >= MIN_PREVIEW_HALF_EXTENT;
}

void CCmdDrawPolygon::DrawPreview(CDrawDC* dc, QPainter* p)
{
    // The outline the entity itself computes, so the preview is exactly what will be made.
    CEntPolygon2d shape(m_ptFirst, m_ptCur);
    shape.SetPen(GetDefaultPen());
    if (shape.ReCalcCurve())
        dc->Draw_Chain(p, shape.GetSectChain(), nullptr, 1);
}

int CCmdDrawPolygon::CreatePolygonEntity()
{
    if (m_ptFirst.Distance(m_ptCur) < MIN_EXTENT)
        return 0;
    return CommitEntity(new CEntPolygon2d(m_ptFirst, m_ptCur), GetCurSubCmd(), true) ? 1 : 0;
}
