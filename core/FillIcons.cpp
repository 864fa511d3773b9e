#include "core/FillIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int SIZE = 32;

void DrawLines(QPainter& p, bool backAndForth, bool joined)
{
    for (int k = 0; k < 5; ++k) {
        const int y = 5 + k * 5;
        const bool right = !backAndForth || k % 2 == 0;
        p.drawLine(right ? 5 : 27, y, right ? 27 : 5, y);
        if (joined && k < 4)
            p.drawLine(right ? 27 : 5, y, right ? 27 : 5, y + 5);
    }
}

void DrawRings(QPainter& p, int count, bool denseInside, bool denseOutside)
{
    double r = 13;
    for (int k = 0; k < count && r > 1; ++k) {
        p.drawEllipse(QPointF(16, 16), r, r);
        r -= denseInside ? 4.0 - k : denseOutside ? 1.5 + k : 3.0;
    }
}

void DrawArrow(QPainter& p, bool right)
{
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawLine(6, 16, 26, 16);
    const int tip = right ? 26 : 6, back = right ? 18 : 14;
    p.drawLine(tip, 16, back, 9);
    p.drawLine(tip, 16, back, 23);
}

} // namespace

void gf_SetFillIcon(QPushButton* button, int iconId)
{
    if (!button)
        return;
    QPixmap pm(SIZE, SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 160), 2));
    switch (iconId) {
    case 183: DrawLines(p, false, false); break;            // one direction
    case 184: DrawLines(p, true, false); break;             // back and forth
    case 182: p.drawRect(4, 4, 24, 24); p.drawRect(9, 9, 14, 14); p.drawRect(14, 14, 4, 4); break;
    case 337: DrawLines(p, true, true); break;              // joined
    case 17009:                                             // joined, piece by piece
        p.setPen(QPen(QColor(0, 70, 160), 2, Qt::DashLine));
        DrawLines(p, true, true);
        break;
    case 367: p.drawRect(6, 6, 20, 20); p.drawLine(6, 16, 26, 16); break;   // contour first
    case 368: p.drawLine(6, 16, 26, 16); p.drawRect(6, 6, 20, 20); p.setPen(QPen(Qt::gray, 1)); p.drawLine(6, 26, 26, 6); break;
    case 389: DrawRings(p, 5, false, false); break;
    case 17010: DrawRings(p, 6, true, false); break;
    case 17011: DrawRings(p, 6, false, true); break;
    case 17012: DrawArrow(p, false); break;
    case 17013: DrawArrow(p, true); break;
    default: break;
    }
    p.end();
    button->setIcon(pm);
    button->setIconSize(QSize(SIZE, SIZE));
    button->setProperty("iconId", iconId);
}

int gf_GetFillIcon(const QPushButton* button)
{
    return button ? button->property("iconId").toInt() : 0;
}
