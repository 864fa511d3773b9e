#include "platform/fennix/EntText.h"

#include "platform/fennix/EntityFactory.h"
#include "platform/fennix/RecordReader.h"
#include "platform/fennix/RecordWriter.h"
#include "platform/gometa/SectLine2d.h"

#include <cmath>
#include <numbers>

namespace {

[[maybe_unused]] const int s_regText = CEntityFactory::Register(ENT_TEXT, []() -> CEntity* { return new CEntText(ENT_TEXT); });
[[maybe_unused]] const int s_regCircle =
    CEntityFactory::Register(ENT_CIRCLETEXT, []() -> CEntity* { return new CEntText(ENT_CIRCLETEXT); });
[[maybe_unused]] const int s_regPath =
    CEntityFactory::Register(ENT_PATHTEXT, []() -> CEntity* { return new CEntText(ENT_PATHTEXT); });

constexpr int CIRCLE_POINTS = 360;

} // namespace

CEntText::CEntText(int type)
    : m_nTextType(type == ENT_CIRCLETEXT || type == ENT_PATHTEXT ? type : ENT_TEXT)
{
}

int CEntText::RebuildAllStrCurve(int flags, int reserved)
{
    if (m_nTextType == ENT_CIRCLETEXT) {
        const double r = m_dCircleDiameter / 2.0;
        if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(m_dBaseAngle))
            return 0;
        // Clockwise from the angle that puts the chosen point of the string at the base angle:
        // the layout places the start, middle or end of the string at the path's start,
        // middle or end.
        const double start = m_nAlign == 1 ? m_dBaseAngle + std::numbers::pi
                             : m_nAlign == 2 ? m_dBaseAngle + 2.0 * std::numbers::pi
                                             : m_dBaseAngle;
        std::vector<Pt2d> pts;
        pts.reserve(CIRCLE_POINTS + 1);
        for (int k = 0; k <= CIRCLE_POINTS; ++k) {
            const double a = start - 2.0 * std::numbers::pi * k / CIRCLE_POINTS;
            pts.emplace_back(m_ptPos.x + r * std::cos(a), m_ptPos.y + r * std::sin(a));
        }
        CSectChain circle;
        circle.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
        circle.SetCloseFlag(1);
        SetPath(&circle);
        m_bCirclePath = 1;
    } else if (m_nTextType == ENT_TEXT) {
        SetPath(nullptr);
    }
    return CEntSuperText::RebuildAllStrCurve(flags, reserved);
}

int CEntText::WriteOwn(CRecordWriter& w) const
{
    if (!std::isfinite(m_dCircleDiameter) || !std::isfinite(m_dBaseAngle) || !CEntSuperText::WriteOwn(w))
        return 0;
    w.WriteDouble(m_dCircleDiameter);
    w.WriteDouble(m_dBaseAngle);
    return 1;
}

int CEntText::ReadOwn(CRecordReader& r)
{
    double d = 0.0, a = 0.0;
    if (!CEntSuperText::ReadOwn(r) || !r.ReadDouble(d) || !r.ReadDouble(a) || !std::isfinite(d) || !std::isfinite(a))
        return 0;
    m_dCircleDiameter = d;
    m_dBaseAngle = a;
    return 1;
}
