#include "marking/RunField.h"

#include "core/EntityTypeName.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/Box2d.h"
#include "platform/zel1/ZelDev.h"

#include <utility>

namespace {

constexpr int END_JUMP_POINT = 6;

bool SendsNoPosition(const CEntity* ent)
{
    switch (ent->GetType() & 0xffff) {
    case ENT_TIMER: case ENT_INPUT: case ENT_OUTPUT: case ENT_EXTAXIS: case ENT_FLYMOVEDIST:
        return true;
    default:
        break;
    }
    if (ent->IsHide() || ent->GetArrayBox().IsEmpty())
        return true;
    // A single shape with a pen that does not mark never reaches the board.
    if (ent->GetChildHead())
        return false;
    const CFennix* dm = gf_GetFennix();
    const CMarkPen* pen = dm && dm->GetPenBox() ? dm->GetPenBox()->GetPen(ent->GetPen()) : nullptr;
    return pen && !pen->IsMark();
}

QString Mm(double v)
{
    return gf_GetFloatStr(v, 3);
}

// A length of the document with its unit, the configuration's.
QString WithUnit(const QString& lengths)
{
    return lengths + QLatin1Char(' ') + gf_GetUnitStr();
}

QString Range(const Box2d& b)
{
    return QStringLiteral("x %1 to %2, y %3 to %4").arg(Mm(b.x1), Mm(b.x2), Mm(b.y1), Mm(b.y2));
}

// The field in document coordinates, as the board takes them: 16-bit commands around the
// field's centre, after the offset and the swap of the axes.
Box2d FieldBox(const CZelDev& dev)
{
    // As loose as the board's own check, so that nothing it takes is refused here.
    double hx = 32768.0 * dev.m_dScaleX * (1.0 + 1e-9);
    double hy = 32768.0 * dev.m_dScaleY * (1.0 + 1e-9);
    if (dev.m_cfg.nSwapXY)
        std::swap(hx, hy);
    const double cx = -dev.m_cfg.dFieldOffsetX;
    const double cy = -dev.m_cfg.dFieldOffsetY;
    return Box2d(cx - hx, cy - hy, cx + hx, cy + hy);
}

bool Inside(const Box2d& field, const Box2d& b)
{
    return b.x1 >= field.x1 && b.x2 <= field.x2 && b.y1 >= field.y1 && b.y2 <= field.y2;
}

QString Message(const QString& what, const QString& where, const Box2d& field)
{
    return gf_Str(QStringLiteral("MARKSTR_OUTOFFIELD"),
                  QStringLiteral("%1 (%2) lies outside the marking field of %3 x %4 (%5). Nothing was marked."))
        .arg(what, where, Mm(field.Width()), WithUnit(Mm(field.Height())), Range(field));
}

QString EntityName(const CEntity* ent)
{
    QString what = ent->GetName().isEmpty() ? GetEntityTypeName(ent) : QStringLiteral("\"%1\"").arg(ent->GetName());
    if (what.isEmpty())
        what = gf_Str(QStringLiteral("MARKSTR_OBJECT"), QStringLiteral("An object"));
    return what;
}

} // namespace

QString CheckRunField(CZelDev* dev, bool selectOnly, bool placedPerPart)
{
    CFennix* dm = gf_GetFennix();
    if (!dev || !dm)
        return QString();
    const Box2d field = FieldBox(*dev);
    bool sends = false;
    for (const CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
        if ((selectOnly && !ent->IsPicked()) || SendsNoPosition(ent))
            continue;
        sends = true;
        const Box2d box = ent->GetArrayBox();
        if (!placedPerPart && !Inside(field, box))
            return Message(EntityName(ent), WithUnit(Range(box)), field);
    }
    // The head goes to the configured end position after each part.
    const ZelCfg& cfg = dev->m_cfg;
    if (sends && cfg.nEndJumpMode == END_JUMP_POINT
        && !Inside(field, Box2d(cfg.dEndX, cfg.dEndY, cfg.dEndX, cfg.dEndY)))
        return Message(gf_Str(QStringLiteral("MARKSTR_ENDPOINT"), QStringLiteral("The end position")),
                       WithUnit(QStringLiteral("x %1, y %2").arg(Mm(cfg.dEndX), Mm(cfg.dEndY))), field);
    return QString();
}

QString CheckPartField(CZelDev* dev, bool selectOnly, const MarkedPlaces* marked)
{
    CFennix* dm = gf_GetFennix();
    if (!dev || !dm)
        return QString();
    const Box2d field = FieldBox(*dev);
    for (const CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
        if ((selectOnly && !ent->IsPicked()) || SendsNoPosition(ent))
            continue;
        Box2d box = ent->GetArrayBox();
        if (marked)
            if (const auto place = marked->find(ent); place != marked->end())
                box = place->second;
        if (box.IsEmpty() || Inside(field, box))
            continue;
        // A text in a container that reaches past the field is named with its value.
        const CEntity* named = ent;
        const CVarText* vt = gf_GetVarText(ent);
        if (!vt && !marked)
            for (CEntity* t : gf_GetVarTexts(const_cast<CEntity*>(ent)))
                if (!Inside(field, t->GetArrayBox())) {
                    named = t;
                    vt = gf_GetVarText(t);
                    box = t->GetArrayBox();
                    break;
                }
        QString value = vt ? vt->GetCurString() : QString();
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString where = WithUnit(Range(box));
        if (value.isEmpty())
            return gf_Str(QStringLiteral("MARKSTR_PARTOUTOFFIELD"),
                          QStringLiteral("%1 of the next part (%2) lies outside the marking field of %3 x %4 (%5)"))
                .arg(EntityName(named), where, Mm(field.Width()), WithUnit(Mm(field.Height())), Range(field));
        return gf_Str(QStringLiteral("MARKSTR_VALUEOUTOFFIELD"),
                      QStringLiteral("the next value %1 of %2 (%3) lies outside the marking field of %4 x %5 (%6)"))
            .arg(value, EntityName(named), where, Mm(field.Width()), WithUnit(Mm(field.Height())), Range(field));
    }
    return QString();
}

QString PartFieldSentence(int partsMarked, const QString& outside)
{
    const QString parts = partsMarked == 1
                              ? gf_Str(QStringLiteral("MARKSTR_ONEPARTMARKED"), QStringLiteral("1 part marked"))
                              : gf_Str(QStringLiteral("MARKSTR_PARTSMARKED"), QStringLiteral("%1 parts marked"))
                                    .arg(partsMarked);
    return gf_Str(QStringLiteral("MARKSTR_ENDSBEFOREFIELD"), QStringLiteral("%1; %2. The run ends before that part."))
        .arg(parts, outside);
}
