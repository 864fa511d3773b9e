#include "core/AppIcons.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QVariant>


namespace {

constexpr int ICON_SIZE = 16;
const char* const ICON_PROPERTY = "tolvexIconId";

// Datum icon id -> the filled cell (column, row from the top) of its three-by-three grid.
struct DatumCell { int id; int col; int row; };
const DatumCell DATUM_CELLS[] = {
    {221, 0, 2}, {288, 1, 2}, {289, 2, 2}, {290, 2, 1}, {291, 2, 0},
    {292, 1, 0}, {293, 0, 0}, {294, 0, 1}, {295, 1, 1},
};

QPixmap DatumPixmap(int col, int row)
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRect cell(1 + c * 5, 1 + r * 5, 4, 4);
            if (c == col && r == row)
                p.fillRect(cell.adjusted(0, 0, 1, 1), QColor(200, 30, 30));
            else
                p.drawRect(cell);
        }
    return pm;
}

QPixmap PadlockPixmap(bool closed)
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    // The shackle: over the body when closed, swung up to the right when open.
    const QRectF shackle = closed ? QRectF(4.5, 1.5, 7, 8) : QRectF(8.5, 0.5, 7, 8);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), 8));
    if (closed)
        p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), 8));
    p.fillRect(QRectF(3, 8, 10, 7), QColor(200, 160, 40));
    return pm;
}

// Array order: lines along X (row first) or along Y, each with its run direction.
QPixmap ArrayPixmap(bool vertical, bool zigzag)
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 140), 1.2));
    for (int i = 0; i < 3; ++i) {
        const int at = 3 + i * 5;
        const bool back = zigzag && i % 2 == 1;
        QPointF a = vertical ? QPointF(at, 14) : QPointF(2, at);
        QPointF b = vertical ? QPointF(at, 2) : QPointF(14, at);
        if (back)
            std::swap(a, b);
        p.drawLine(a, b);
        const QPointF d = (b - a) / 5.0;
        const QPointF n(-d.y(), d.x());
        p.drawLine(b, b - d + n * 0.5);
        p.drawLine(b, b - d - n * 0.5);
    }
    return pm;
}

// The text tools' buttons: small drawings of what each tool edits.
enum TextToolIcon { TI_HATCH, TI_CHARFORMAT, TI_EXPORT, TI_BARCODE, TI_PATH, TI_AUTO, TI_GAP, TI_PITCH };

QPixmap TextToolPixmap(TextToolIcon kind)
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 120);
    p.setPen(QPen(ink, 1.2));
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    switch (kind) {
    case TI_HATCH:
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setClipRect(QRectF(1.5, 1.5, 13, 13));
        for (double d = 4.0; d < 28.0; d += 4.0)
            p.drawLine(QPointF(d, 1.5), QPointF(d - 14.0, 15.5));
        break;
    case TI_CHARFORMAT:
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("Aa"));
        break;
    case TI_EXPORT:
        p.drawRect(QRectF(1.5, 3.5, 8, 11));
        p.drawLine(QPointF(6, 8), QPointF(15, 8));
        p.drawLine(QPointF(15, 8), QPointF(12, 5));
        p.drawLine(QPointF(15, 8), QPointF(12, 11));
        break;
    case TI_BARCODE:
        for (int x : {2, 4, 7, 8, 11, 13})
            p.fillRect(QRectF(x, 2, x % 3 == 1 ? 1.5 : 1, 12), ink);
        break;
    case TI_PATH:
        p.drawArc(QRectF(1.5, 6.5, 13, 14), 20 * 16, 140 * 16);
        p.drawText(QRectF(0, -2, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case TI_AUTO:
        f.setPixelSize(7);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("Auto"));
        break;
    case TI_GAP:
        p.drawRect(QRectF(1.5, 4.5, 4, 7));
        p.drawRect(QRectF(10.5, 4.5, 4, 7));
        p.drawLine(QPointF(6.5, 8), QPointF(9.5, 8));
        break;
    case TI_PITCH:
        p.drawRect(QRectF(1.5, 4.5, 4, 7));
        p.drawRect(QRectF(10.5, 4.5, 4, 7));
        p.drawLine(QPointF(3.5, 14), QPointF(12.5, 14));
        p.drawLine(QPointF(3.5, 12.5), QPointF(3.5, 15.5));
        p.drawLine(QPointF(12.5, 12.5), QPointF(12.5, 15.5));
        break;
    }
    return pm;
}

// The spot-size calculator: a row of overlapping laser spots along a run.
QPixmap SpotSizePixmap()
{
    QPixmap pm(ICON_SIZE, ICON_SIZE);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 120), 1.0));
    p.setBrush(QColor(230, 60, 40, 150));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(0.5 + i * 4.5, 4.5, 6.5, 6.5));
    p.setPen(QPen(QColor(40, 40, 120), 1.0));
    p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
    p.drawLine(QPointF(15, 14.5), QPointF(13, 12.5));
    return pm;
}

} // namespace

QIcon gf_LoadAppIcon(int id)
{
    for (const DatumCell& c : DATUM_CELLS)
        if (c.id == id)
            return QIcon(DatumPixmap(c.col, c.row));
    switch (id) {
    case 185: return QIcon(PadlockPixmap(true));
    case 186: return QIcon(PadlockPixmap(false));
    case 179: return QIcon(ArrayPixmap(true, false));
    case 187: return QIcon(ArrayPixmap(false, false));
    case 189: return QIcon(ArrayPixmap(false, false));
    case 190: return QIcon(ArrayPixmap(false, true));
    case 296: return QIcon(TextToolPixmap(TI_HATCH));
    case 193: return QIcon(TextToolPixmap(TI_CHARFORMAT));
    case 297: return QIcon(TextToolPixmap(TI_EXPORT));
    case 268: return QIcon(TextToolPixmap(TI_BARCODE));
    case 269: return QIcon(TextToolPixmap(TI_PATH));
    case 17016: return QIcon(TextToolPixmap(TI_AUTO));
    case 335: return QIcon(TextToolPixmap(TI_GAP));
    case 336: return QIcon(TextToolPixmap(TI_PITCH));
    case APP_ICON_SPOTSIZE: return QIcon(SpotSizePixmap());
    default: return QIcon();
    }
}

void gf_SetButtonIcon(QAbstractButton* button, int id)
{
    if (!button)
        return;
    button->setIcon(gf_LoadAppIcon(id));
    button->setProperty(ICON_PROPERTY, id);
}

int gf_GetButtonIconId(const QAbstractButton* button)
{
    return button ? button->property(ICON_PROPERTY).toInt() : 0;
}
