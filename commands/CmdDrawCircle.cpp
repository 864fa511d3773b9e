#include "commands/CmdDrawCircle.h"

#include "core/CommandFactory.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/SectCircle2d.h"

#include <cmath>
#include <numbers>

REGISTER_TOLVEX_COMMAND("DRAWCIRCLE", CCmdDrawCircle)

namespace {

constexpr double MIN_PREVIEW_RADIUS = 0.0001;
constexpr double MIN_RADIUS = 0.001;
// The outline starts at the top of the circle.
constexpr double START_ANGLE = std::numbers::pi / 2.0;

} // namespace

CCmdDrawCircle::CCmdDrawCircle()
    : CDrawBoxCmd(QStringLiteral("DRAWCIRCLE"), CURSOR_CIRCLE, "CIRCLE", "Circle", "INPUTCENTER",
                  "Input center")
{
}

QString CCmdDrawCircle::GetDragStatus() const
{
    const double r = GetRadius();
    return QString::asprintf("%s:%s %.3f ( %s %.3f )",
                             qUtf8Printable(gf_Str(QStringLiteral("CIRCLE"), QStringLiteral("Clicle"))),
                             qUtf8Printable(gf_Str(QStringLiteral("DIAMETER"), QStringLiteral("Diameter"))),
                             2.0 * r,
                             qUtf8Printable(gf_Str(QStringLiteral("RADIUS"), QStringLiteral("Radius"))),
                             r);
}

bool CCmdDrawCircle::HasPreview() const
{
    return m_nState == 1 && GetRadius() > MIN_PREVIEW_RADIUS;
}

void CCmdDrawCircle::DrawPreview(CDrawDC* dc, QPainter* p)
{
    CSectCircle2d circle;
    if (circle.Create(m_ptFirst, GetRadius()))
        dc->Draw_Arc(p, &circle, 1);
}

int CCmdDrawCircle::CreateCircleEntity()
{
    const double r = GetRadius();
    if (r < MIN_RADIUS)
        return 0;
    const Pt2d onCircle(m_ptFirst.x + r * std::cos(START_ANGLE), m_ptFirst.y + r * std::sin(START_ANGLE));
    return CommitEntity(new CEntCircle2d(m_ptFirst, onCircle), GetCurSubCmd(), true) ? 1 : 0;
}
