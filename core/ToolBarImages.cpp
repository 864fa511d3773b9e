#include "core/ToolBarImages.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor INK(32, 32, 32);
const QColor BLUE(32, 80, 192);
const QColor RED(192, 48, 32);
const QColor GREEN(32, 140, 64);
const QColor DISABLED(150, 150, 150);

void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.drawPolyline(QPolygonF({{r.right() - 5, r.top()}, {r.right() - 5, r.top() + 5}, {r.right(), r.top() + 5}}));
}

void Magnifier(QPainter& p)
{
    p.setPen(QPen(INK, 1.6));
    p.drawEllipse(QRectF(3.5, 3.5, 12, 12));
    p.setPen(QPen(INK, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
    p.setPen(QPen(BLUE, 1.4));
}

void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (double side : {-0.5, 0.5}) {
        const double b = a + std::numbers::pi + side;
        p.drawLine(to, to + QPointF(4 * std::cos(b), 4 * std::sin(b)));
    }
}

// Two bars aligned on a line: vertical line at x (vertical alignment) or horizontal at y.
void AlignPicture(QPainter& p, int id)
{
    p.setPen(QPen(RED, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QRectF a, b;
    switch (id) {
    case 32849: a = {4, 5, 14, 5}; b = {4, 14, 8, 5}; p.drawLine(QPointF(3.5, 2), QPointF(3.5, 22)); break;
    case 32850: a = {6, 5, 14, 5}; b = {12, 14, 8, 5}; p.drawLine(QPointF(20.5, 2), QPointF(20.5, 22)); break;
    case 32851: a = {5, 5, 14, 5}; b = {8, 14, 8, 5}; p.drawLine(QPointF(12, 2), QPointF(12, 22)); break;
    case 32852: a = {5, 4, 5, 14}; b = {14, 4, 5, 8}; p.drawLine(QPointF(2, 3.5), QPointF(22, 3.5)); break;
    case 32853: a = {5, 6, 5, 14}; b = {14, 12, 5, 8}; p.drawLine(QPointF(2, 20.5), QPointF(22, 20.5)); break;
    case 32854: a = {5, 5, 5, 14}; b = {14, 8, 5, 8}; p.drawLine(QPointF(2, 12), QPointF(22, 12)); break;
    default:
        a = {5, 5, 14, 14}; b = {9, 9, 6, 6};
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        break;
    }
    p.setPen(QPen(INK, 1));
    p.setBrush(QColor(120, 160, 230));
    p.drawRect(a);
    p.drawRect(b);
}

void Draw(QPainter& p, int id)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(INK, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (id) {
    case 57600: Page(p, {5.5, 2.5, 13, 19}); break;                                   // New
    case 57601:                                                                          // Open
        p.drawPolygon(QPolygonF({{2.5, 6.5}, {8.5, 6.5}, {10.5, 8.5}, {19.5, 8.5}, {19.5, 19.5}, {2.5, 19.5}}));
        p.setPen(QPen(BLUE, 1.4));
        p.drawPolygon(QPolygonF({{5.5, 11.5}, {22.5, 11.5}, {19.5, 19.5}, {2.5, 19.5}}));
        break;
    case 57603:                                                                          // Save
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setPen(QPen(BLUE, 1.4));
        p.drawRect(QRectF(7.5, 3.5, 9, 6));
        p.drawRect(QRectF(6.5, 13.5, 11, 7));
        break;
    case 57635:                                                                          // Cut
        p.drawEllipse(QRectF(4, 15, 6, 6));
        p.drawEllipse(QRectF(14, 15, 6, 6));
        p.drawLine(QPointF(9, 16), QPointF(17, 3));
        p.drawLine(QPointF(15, 16), QPointF(7, 3));
        break;
    case 57634:                                                                          // Copy
        Page(p, {3.5, 2.5, 11, 14});
        p.setPen(QPen(BLUE, 1.4));
        Page(p, {9.5, 7.5, 11, 14});
        break;
    case 57637:                                                                          // Paste
        p.drawRect(QRectF(4.5, 4.5, 14, 17));
        p.drawRect(QRectF(8.5, 2.5, 6, 4));
        p.setPen(QPen(BLUE, 1.4));
        Page(p, {10.5, 10.5, 10, 11});
        break;
    case 57643:                                                                          // Undo
    case 57644: {                                                                        // Redo
        const bool undo = id == 57643;
        QPainterPath path;
        path.moveTo(undo ? 6 : 18, 9);
        path.cubicTo(undo ? 16 : 8, 5, undo ? 22 : 2, 14, undo ? 14 : 10, 19);
        p.setPen(QPen(BLUE, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        p.drawLine(QPointF(undo ? 6 : 18, 9), QPointF(undo ? 10 : 14, 4));
        p.drawLine(QPointF(undo ? 6 : 18, 9), QPointF(undo ? 11 : 13, 12));
        break;
    }
    case 32796:                                                                          // Combine
        p.drawRect(QRectF(3.5, 3.5, 11, 11));
        p.drawEllipse(QRectF(9.5, 9.5, 11, 11));
        p.setPen(QPen(BLUE, 1.4));
        p.drawLine(QPointF(9.5, 14.5), QPointF(14.5, 9.5));
        break;
    case 32812:                                                                          // UnCombine
        p.drawRect(QRectF(2.5, 2.5, 9, 9));
        p.drawEllipse(QRectF(12.5, 12.5, 9, 9));
        break;
    case 32771:                                                                          // Group
    case 32772: {                                                                        // UnGroup
        p.drawRect(QRectF(6.5, 6.5, 6, 6));
        p.drawEllipse(QRectF(11.5, 11.5, 7, 7));
        p.setPen(QPen(BLUE, 1.2, id == 32771 ? Qt::SolidLine : Qt::DashLine));
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        break;
    }
    case 32806:                                                                          // Hatch
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setPen(QPen(RED, 1));
        for (int k = 0; k < 5; ++k)
            p.drawLine(QPointF(4, 7.5 + 3 * k), QPointF(20, 7.5 + 3 * k));
        break;
    case 32813:                                                                          // System parameter
        p.drawEllipse(QRectF(6.5, 6.5, 11, 11));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                       QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case 32794:                                                                          // Object list
        for (int k = 0; k < 4; ++k) {
            p.setPen(QPen(BLUE, 1.4));
            p.drawRect(QRectF(3.5, 4.5 + 4.5 * k, 2, 2));
            p.setPen(QPen(INK, 1.4));
            p.drawLine(QPointF(8.5, 5.5 + 4.5 * k), QPointF(20.5, 5.5 + 4.5 * k));
        }
        break;
    case 32885:                                                                          // Resort
        p.setPen(QPen(INK, 1.2));
        p.drawEllipse(QRectF(2.5, 15.5, 5, 5));
        p.drawEllipse(QRectF(9.5, 3.5, 5, 5));
        p.drawEllipse(QRectF(16.5, 15.5, 5, 5));
        p.setPen(QPen(RED, 1.2));
        Arrow(p, {6, 15}, {10.5, 9});
        Arrow(p, {14, 9}, {18, 15});
        break;
    case 32786: {                                                                        // Pick
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{6, 2.5}, {6, 19}, {10, 15}, {13, 21.5}, {15.5, 20.5}, {12.5, 14}, {18, 14}}));
        break;
    }
    case 32787: {                                                                        // Edit node
        QPainterPath path;
        path.moveTo(3, 19);
        path.cubicTo(6, 4, 16, 22, 21, 5);
        p.drawPath(path);
        p.setPen(QPen(BLUE, 1));
        p.setBrush(Qt::white);
        for (QPointF n : {QPointF(3, 19), QPointF(12, 12.5), QPointF(21, 5)})
            p.drawRect(QRectF(n.x() - 2, n.y() - 2, 4, 4));
        break;
    }
    case 32859: p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 3.5)); break;              // Line
    case 32775: {                                                                        // Curve
        QPainterPath path;
        path.moveTo(3, 18);
        path.cubicTo(6, 2, 12, 26, 21, 5);
        p.drawPath(path);
        break;
    }
    case 32776: p.drawRect(QRectF(3.5, 5.5, 17, 13)); break;                            // Rectangle
    case 32777: p.drawEllipse(QRectF(3.5, 3.5, 17, 17)); break;                         // Circle
    case 32778: p.drawEllipse(QRectF(2.5, 6.5, 19, 11)); break;                         // Ellipse
    case 32779: {                                                                        // Polygon
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
            const double r = k % 2 ? 4.5 : 9.5;
            star << QPointF(12 + r * std::cos(a), 13 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case 32780:                                                                          // Text
        p.setPen(QPen(INK, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 20), QPointF(12, 3));
        p.drawLine(QPointF(12, 3), QPointF(20, 20));
        p.drawLine(QPointF(7.5, 13.5), QPointF(16.5, 13.5));
        break;
    case 32781:                                                                          // Bitmap file
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setPen(QPen(GREEN, 1.4));
        p.drawPolyline(QPolygonF({{3, 18}, {9, 10}, {13, 15}, {16, 12}, {21, 18}}));
        p.setPen(QPen(RED, 1.4));
        p.drawEllipse(QRectF(15, 6.5, 3, 3));
        break;
    case 32807: {                                                                        // Vector file
        Page(p, {4.5, 2.5, 15, 19});
        QPainterPath path;
        path.moveTo(7, 17);
        path.cubicTo(9, 6, 13, 20, 17, 9);
        p.setPen(QPen(BLUE, 1.4));
        p.drawPath(path);
        break;
    }
    case 32862:                                                                          // Bar code
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(INK);
        for (int x : {3, 5, 8, 9, 12, 15, 17, 18, 20})
            p.drawRect(x, 4, x % 3 ? 1 : 2, 16);
        break;
    case 32783:                                                                          // Time
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.setPen(QPen(BLUE, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case 32784:                                                                          // Input
    case 32785:                                                                          // Output
        p.drawRect(QRectF(11.5, 4.5, 9, 15));
        p.setPen(QPen(id == 32784 ? GREEN : RED, 1.8));
        if (id == 32784)
            Arrow(p, {2, 12}, {15, 12});
        else
            Arrow(p, {15, 12}, {2, 12});
        break;
    case 32798:                                                                          // Zoom window
        Magnifier(p);
        p.setPen(QPen(BLUE, 1, Qt::DashLine));
        p.drawRect(QRectF(6.5, 6.5, 6, 6));
        break;
    case 32801:                                                                          // Pan
        p.setPen(QPen(BLUE, 1.6));
        Arrow(p, {12, 12}, {12, 2.5});
        Arrow(p, {12, 12}, {12, 21.5});
        Arrow(p, {12, 12}, {2.5, 12});
        Arrow(p, {12, 12}, {21.5, 12});
        break;
    case 32799:                                                                          // Zoom in
    case 32800:                                                                          // Zoom out
        Magnifier(p);
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        if (id == 32799)
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        break;
    case 32802:                                                                          // Zoom all
        Magnifier(p);
        p.drawPolyline(QPolygonF({{6.5, 8.5}, {6.5, 6.5}, {8.5, 6.5}}));
        p.drawPolyline(QPolygonF({{10.5, 6.5}, {12.5, 6.5}, {12.5, 8.5}}));
        p.drawPolyline(QPolygonF({{12.5, 10.5}, {12.5, 12.5}, {10.5, 12.5}}));
        p.drawPolyline(QPolygonF({{8.5, 12.5}, {6.5, 12.5}, {6.5, 10.5}}));
        break;
    case 32803:                                                                          // Zoom picked
        Magnifier(p);
        p.setBrush(BLUE);
        p.drawRect(QRectF(7.5, 7.5, 4, 4));
        break;
    case 32804:                                                                          // Work area
        Magnifier(p);
        p.setPen(QPen(RED, 1.2));
        p.drawRect(QRectF(6.5, 7.5, 6, 4));
        break;
    case 32849: case 32850: case 32851: case 32852: case 32853: case 32854: case 32855:
        AlignPicture(p, id);
        break;
    case 32882:                                                                          // Offset
        p.drawRoundedRect(QRectF(7.5, 7.5, 9, 9), 2, 2);
        p.setPen(QPen(BLUE, 1.4));
        p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 5, 5);
        break;
    case 32871:                                                                          // Array
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(3.5 + 6.5 * c, 3.5 + 6.5 * r, 4, 4));
        break;
    case 32818:                                                                          // Transform
        p.drawRect(QRectF(3.5, 9.5, 10, 10));
        p.setPen(QPen(BLUE, 1.4));
        p.drawPolygon(QPolygonF({{15, 2.5}, {21.5, 9}, {15, 15.5}, {8.5, 9}}));
        break;
    default:
        break;
    }
}

} // namespace

const std::vector<CToolBarImages::Resource>& CToolBarImages::Resources()
{
    static const std::vector<Resource> resources = {
        {128, "sysbar", {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 32796,
                         32812, 32771, 32772, 0, 32806, 32813, 32794, 0, 32885}},
        {133, "drawbar", {32786, 32787, 32859, 32775, 32776, 32777, 32778, 32779, 32780, 32781,
                          32807, 32862, 32783, 32784, 32785}},
        {175, "zoombar", {32798, 32801, 32799, 32800, 32802, 32803, 32804}},
        {408, "alignbar", {32849, 32851, 32850, 32852, 32854, 32853, 32855}},
        {410, "modifybar", {32882, 32871, 32818}},
    };
    return resources;
}

const CToolBarImages::Resource* CToolBarImages::Find(int resourceId)
{
    for (const Resource& r : Resources())
        if (r.id == resourceId)
            return &r;
    return nullptr;
}

QImage CToolBarImages::DrawButton(int commandId)
{
    QImage image(IMAGE_SIZE, IMAGE_SIZE, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Draw(p, commandId);
    return image;
}

QImage CToolBarImages::LoadBitmap(int bitmapId)
{
    const bool disabled = bitmapId > DISABLED_BITMAP;
    return DrawStrip(disabled ? bitmapId - DISABLED_BITMAP : bitmapId, disabled);
}

QImage CToolBarImages::DrawStrip(int resourceId, bool disabled)
{
    const Resource* r = Find(resourceId);
    if (!r)
        return QImage();
    std::vector<int> ids;
    for (int id : r->buttons)
        if (id != 0)
            ids.push_back(id);
    QImage strip(IMAGE_SIZE * int(ids.size()), IMAGE_SIZE, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (size_t i = 0; i < ids.size(); ++i)
        p.drawImage(int(i) * IMAGE_SIZE, 0, DrawButton(ids[i]));
    p.end();
    if (disabled) {
        // Every drawn pixel one grey; white stays white, so it stays transparent.
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                const int grey = qGray(line[x]);
                if (grey < 250)
                    line[x] = QColor(DISABLED).lighter(100 + (grey * 60) / 255).rgb();
            }
        }
    }
    return strip;
}
