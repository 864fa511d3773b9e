#include "commands/EditIcons.h"

#include "core/AppIcons.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int ICON_SIZE = 16;
const QColor INK(40, 40, 140);

QPixmap Blank()
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    return pm;
}

void Arrow(QPainter& p, QPointF tip, QPointF dir)
{
    const QPointF n(-dir.y(), dir.x());
    p.drawLine(tip, tip - dir * 3 + n * 2);
    p.drawLine(tip, tip - dir * 3 - n * 2);
}

// Three quarters of a circle with an arrow head at its end.
QPixmap TurnPixmap(bool clockwise)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(INK, 1.3));
    const QRectF r(3, 3, 10, 10);
    p.drawArc(r, 90 * 16, clockwise ? -270 * 16 : 270 * 16);
    // The arc ends on the left (clockwise) or right side at mid height.
    if (clockwise)
        Arrow(p, QPointF(3, 8), QPointF(0, -1));
    else
        Arrow(p, QPointF(13, 8), QPointF(0, -1));
    return pm;
}

QPixmap PagePixmap(int id)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(INK, 1.2));
    switch (id) {
    case 206: // move: a cross of arrows
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        Arrow(p, QPointF(8, 2), QPointF(0, -1));
        Arrow(p, QPointF(8, 14), QPointF(0, 1));
        Arrow(p, QPointF(2, 8), QPointF(-1, 0));
        Arrow(p, QPointF(14, 8), QPointF(1, 0));
        break;
    case 279: // rotate
        return TurnPixmap(false);
    case 282: // scale: a small square in a large one
        p.drawRect(QRectF(2, 2, 12, 12));
        p.fillRect(QRectF(2, 9, 5, 5), INK);
        break;
    case 280: // size: a box with a width arrow
        p.drawRect(QRectF(2, 5, 12, 8));
        p.drawLine(QPointF(2, 2), QPointF(14, 2));
        Arrow(p, QPointF(2, 2), QPointF(-1, 0));
        Arrow(p, QPointF(14, 2), QPointF(1, 0));
        break;
    case 281: { // shear: a slanted box
        QPainterPath path;
        path.moveTo(2, 14);
        path.lineTo(10, 14);
        path.lineTo(14, 2);
        path.lineTo(6, 2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 209: // mirror left-right
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(6, 8), QPointF(1, 8));
        p.drawLine(QPointF(10, 8), QPointF(15, 8));
        Arrow(p, QPointF(1, 8), QPointF(-1, 0));
        Arrow(p, QPointF(15, 8), QPointF(1, 0));
        break;
    case 283: // mirror top-bottom
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawLine(QPointF(8, 6), QPointF(8, 1));
        p.drawLine(QPointF(8, 10), QPointF(8, 15));
        Arrow(p, QPointF(8, 1), QPointF(0, -1));
        Arrow(p, QPointF(8, 15), QPointF(0, 1));
        break;
    default:
        return QPixmap();
    }
    return pm;
}

// Distribution choices: three blocks lined up on an edge or the centres, or spaced evenly;
// horizontal choices line up along X, vertical ones along Y.
QPixmap DistPixmap(bool vertical, int mode)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    const double len[3] = {6, 11, 8};
    for (int i = 0; i < 3; ++i) {
        double at = 0;   // start of the block along the aligned axis
        switch (mode) {
        case 1: at = 2; break;
        case 2: at = 8 - len[i] / 2; break;
        case 3: at = 1 + i * 5.5; break;
        default: at = 14 - len[i]; break;
        }
        const double size = mode == 3 ? 3.5 : len[i];
        const double across = 2 + i * 4.5;
        QRectF r = vertical ? QRectF(across, at, 3, size) : QRectF(at, across, size, 3);
        p.fillRect(r, INK);
    }
    p.setPen(QPen(QColor(200, 30, 30), 1));
    if (mode != 3) {
        const double line = mode == 1 ? 2 : (mode == 2 ? 8 : 14);
        if (vertical)
            p.drawLine(QPointF(0, line), QPointF(16, line));
        else
            p.drawLine(QPointF(line, 0), QPointF(line, 16));
    }
    return pm;
}

} // namespace

QIcon gf_LoadEditIcon(int id)
{
    if (id >= 359 && id <= 366)
        return QIcon(DistPixmap(id <= 362, (id - 359) % 4 + 1));
    switch (id) {
    case 156: return QIcon(TurnPixmap(true));
    case 270: return QIcon(TurnPixmap(false));
    case 206:
    case 279:
    case 282:
    case 280:
    case 281:
    case 209:
    case 283: return QIcon(PagePixmap(id));
    default: return gf_LoadAppIcon(id);
    }
}

void gf_SetEditButtonIcon(QAbstractButton* button, int id)
{
    if (!button)
        return;
    gf_SetButtonIcon(button, id);   // remembers the id
    button->setIcon(gf_LoadEditIcon(id));
}
