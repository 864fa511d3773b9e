#include "properties/GeomPage.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int ICON_SIZE = 32;

// A three-quarter circle with an arrowhead at its end, turning the way given.
void DrawTurnArrow(QPainter& p, bool clockwise)
{
    const QRectF ring(7, 7, 18, 18);
    // Qt's arc angles run counter-clockwise in sixteenths of a degree, from three o'clock.
    const int start = 90 * 16, span = (clockwise ? -270 : 270) * 16;
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, start, span);
    const double end = (90.0 + (clockwise ? -270.0 : 270.0)) * std::numbers::pi / 180.0;
    const QPointF tip(16 + 9 * std::cos(end), 16 - 9 * std::sin(end));
    // The head points along the arc's direction at its end.
    const double along = end + (clockwise ? -std::numbers::pi / 2 : std::numbers::pi / 2);
    const QPointF dir(std::cos(along), -std::sin(along));
    const QPointF side(-dir.y(), dir.x());
    QPolygonF head;
    head << tip + dir * 6 << tip - dir * 2 + side * 5 << tip - dir * 2 - side * 5;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(head);
}

// Five outer points from the top, counter-clockwise; a star has inner points between them.
void DrawFivePoints(QPainter& p, bool star)
{
    QPolygonF poly;
    const int n = star ? 10 : 5;
    for (int i = 0; i < n; ++i) {
        const double r = (star && i % 2) ? 5.5 : 13.0;
        const double a = std::numbers::pi / 2 + i * 2 * std::numbers::pi / n;
        poly << QPointF(16 + r * std::cos(a), 17 - r * std::sin(a));
    }
    p.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(star ? QBrush(QColor(230, 170, 0)) : QBrush(Qt::NoBrush));
    p.drawPolygon(poly);
}

} // namespace

CGeomPage::CGeomPage(int idd, int entType)
    : CPropPage(idd, {entType}, PAGEKEY_ENTER | PAGEKEY_ALTA), m_nType(entType)
{
}

CEntity* CGeomPage::ApplyToEntity(CEntity* ent)
{
    if (!ent || ent->GetType() != m_nType)
        return ent;
    if (!ReadFields())
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    if (!copy)
        return ent;
    if (!WriteToCopy(copy.get()) || !copy->ReCalcCurve()) {
        MessageBox(gf_Str("SHAPENOTBUILT", "The shape cannot be built from these values."),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
        return ent;
    }
    copy->UpdateBox(0);
    // Without the host's undo step the replace is refused; the document keeps the entity.
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}

QPushButton* CGeomPage::AddIconButton(int id)
{
    QPushButton* button = AddButton(id, QString());
    button->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    button->setAutoDefault(false);
    return button;
}

void CGeomPage::SetButtonIcon(int id, int icon)
{
    m_icons[id] = icon;
    if (auto* button = GetDlgItem<QPushButton>(id))
        button->setIcon(DrawPageIcon(icon));
}

int CGeomPage::GetButtonIcon(int id) const
{
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? 0 : it->second;
}

QIcon CGeomPage::DrawPageIcon(int icon)
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case ICON_CLOCKWISE:
        DrawTurnArrow(p, true);
        break;
    case ICON_COUNTERCLOCKWISE:
        DrawTurnArrow(p, false);
        break;
    case ICON_STAR:
        DrawFivePoints(p, true);
        break;
    case ICON_PENTAGON:
        DrawFivePoints(p, false);
        break;
    default:
        break;
    }
    p.end();
    return QIcon(pm);
}

void CGeomPage::ShowNumber(int id, double value, int decimals, bool trim)
{
    QString text = gf_GetFloatStr(value, decimals);
    if (trim && text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    m_shown[id] = {text, value};
    SetDlgItemText(id, text);
}

bool CGeomPage::ReadNumber(int id, double& value, bool refuse)
{
    const QString text = GetDlgItemText(id);
    const auto it = m_shown.find(id);
    if (it != m_shown.end() && it->second.text == text) {
        value = it->second.value;
        return true;
    }
    bool ok = false;
    const double v = GetDlgItemDouble(id, &ok);
    if (!ok) {
        if (refuse)
            RefuseNumber(id);
        return false;
    }
    value = v;
    return true;
}

void CGeomPage::RefuseNumber(int id)
{
    MessageBox(gf_Str("ENTERNUMBER", "Please enter a number."), QString(), MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* w = GetDlgItem(id))
        w->setFocus();
}
