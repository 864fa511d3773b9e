#include "commands/CmdDrawPolygon.h"

#include "core/CommandFactory.h"
#include "platform/fennix/model/EntPolygon2d.h"

REGISTER_TOLVEX_COMMAND("DRAWPOLYGON", CCmdDrawPolygon)

namespace {

constexpr double MIN_EXTENT = 0.001;

} // namespace

CCmdDrawPolygon::CCmdDrawPolygon()
    : CDrawBoxCmd(QStringLiteral("DRAWPOLYGON"), CURSOR_POLYGON, "POLYGON", "Polygon", "INPUTSTARTPT",
                  "Input start point")
{
}

void CCmdDrawPolygon::DrawPreview(CDrawDC* dc, QPainter* p)
{
    CEntPolygon2d shape(m_ptFirst, m_ptCur);
    DrawInscribedPreview(dc, p, shape);
}

int CCmdDrawPolygon::CreatePolygonEntity()
{
    if (m_ptFirst.Distance(m_ptCur) < MIN_EXTENT)
        return 0;
    return CommitEntity(new CEntPolygon2d(m_ptFirst, m_ptCur), GetCurSubCmd(), true) ? 1 : 0;
}
