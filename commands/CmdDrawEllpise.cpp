#include "commands/CmdDrawEllpise.h"

#include "app/CommandFactory.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/EntEllpise2d.h"

#include <algorithm>

REGISTER_TOLVEX_COMMAND("DRAWELLPISE", CCmdDrawEllpise)

namespace {

constexpr double MIN_PREVIEW_HALF_EXTENT = 0.001;
constexpr double MIN_EXTENT = 0.001;

} // namespace

CCmdDrawEllpise::CCmdDrawEllpise()
    : CDrawBoxCmd(QStringLiteral("DRAWELLPISE"), CURSOR_ELLIPSE, "ELLPISE", "Ellipse", "INPUTSTARTPT",
                  "Input start point")
{
}

bool CCmdDrawEllpise::HasPreview() const
{
    return m_nState == 1 && std::max(GetDx(), GetDy()) / 2.0 >= MIN_PREVIEW_HALF_EXTENT;
}

void CCmdDrawEllpise::DrawPreview(CDrawDC* dc, QPainter* p)
{
    // The outline the entity itself computes, so the preview is exactly what will be made.
    CEntEllpise2d shape(m_ptFirst, m_ptCur);
    shape.SetPen(GetDefaultPen());
    if (shape.ReCalcCurve())
        dc->Draw_Chain(p, shape.GetSectChain(), nullptr, 1);
}

int CCmdDrawEllpise::CreateEllipseEntity()
{
    if (GetDx() < MIN_EXTENT || GetDy() < MIN_EXTENT)
        return 0;
    return CommitEntity(new CEntEllpise2d(m_ptFirst, m_ptCur), GetCurSubCmd(), true) ? 1 : 0;
}
