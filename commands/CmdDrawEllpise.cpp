#include "commands/CmdDrawEllpise.h"

#include "core/CommandFactory.h"
#include "platform/fennix/model/EntEllpise2d.h"

REGISTER_TOLVEX_COMMAND("DRAWELLPISE", CCmdDrawEllpise)

namespace {

constexpr double MIN_EXTENT = 0.001;

} // namespace

CCmdDrawEllpise::CCmdDrawEllpise()
    : CDrawBoxCmd(QStringLiteral("DRAWELLPISE"), CURSOR_ELLIPSE, "ELLPISE", "Ellipse", "INPUTSTARTPT",
                  "Input start point")
{
}

void CCmdDrawEllpise::DrawPreview(CDrawDC* dc, QPainter* p)
{
    CEntEllpise2d shape(m_ptFirst, m_ptCur);
    DrawInscribedPreview(dc, p, shape);
}

int CCmdDrawEllpise::CreateEllipseEntity()
{
    if (GetDx() < MIN_EXTENT || GetDy() < MIN_EXTENT)
        return 0;
    return CommitEntity(new CEntEllpise2d(m_ptFirst, m_ptCur), GetCurSubCmd(), true) ? 1 : 0;
}
