#include "commands/CmdDrawRect.h"

#include "core/CommandFactory.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"

REGISTER_TOLVEX_COMMAND("DRAWRECT", CCmdDrawRect)

namespace {

constexpr double MIN_DIAGONAL = 0.001;

} // namespace

CCmdDrawRect::CCmdDrawRect()
    : CDrawBoxCmd(QStringLiteral("DRAWRECT"), CURSOR_RECT, "RECT", "Rectange", "INPUTSTARTPT",
                  "Input start point")
{
}

void CCmdDrawRect::DrawPreview(CDrawDC* dc, QPainter* p)
{
    dc->Draw_Box(p, m_ptFirst, m_ptCur, nullptr, 1);
}

int CCmdDrawRect::CreateRectEntity()
{
    if (m_ptFirst.Distance(m_ptCur) < MIN_DIAGONAL)
        return 0;
    return CommitEntity(new CEntRect2d(m_ptFirst, m_ptCur), GetCurSubCmd(), true) ? 1 : 0;
}
