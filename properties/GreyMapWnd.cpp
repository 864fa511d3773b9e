#include "properties/GreyMapWnd.h"

#include "properties/GreyCurveWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// A press nearer than this (in both directions) to a selected point moves the selection.
constexpr int GRAB = 3;
constexpr int MARKER = 4;
} // namespace

CGreyMapWnd::CGreyMapWnd(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 256; ++i)
        m_nValue[i] = i;
}

int CGreyMapWnd::W() const
{
    return std::max(1, width());
}

int CGreyMapWnd::H() const
{
    return std::max(1, height());
}

QPoint CGreyMapWnd::ToPixel(int index) const
{
    return QPoint(W() * index / 255, H() - H() * m_nValue[index] / 255);
}

QRect CGreyMapWnd::Band() const
{
    // Built from its corners, not normalized: QRect::normalized() would drop an edge.
    return QRect(QPoint(std::min(m_ptDown.x(), m_ptMouse.x()), std::min(m_ptDown.y(), m_ptMouse.y())),
                 QPoint(std::max(m_ptDown.x(), m_ptMouse.x()), std::max(m_ptDown.y(), m_ptMouse.y())));
}

void CGreyMapWnd::OnLButtonDown(int x, int y)
{
    m_bSelecting = true;
    m_bMoving = false;
    for (int i = 0; i < 256; ++i) {
        const QPoint p = ToPixel(i);
        if (m_bSelected[i] && std::abs(p.x() - x) < GRAB && std::abs(p.y() - y) < GRAB) {
            m_bSelecting = false;
            m_bMoving = true;
            break;
        }
    }
    m_ptDown = QPoint(x, y);
    m_ptMouse = m_ptDown;
}

void CGreyMapWnd::OnMouseMove(int x, int y)
{
    m_ptMouse = QPoint(x, y);
    update();
}

void CGreyMapWnd::OnLButtonUp(int x, int y)
{
    m_ptMouse = QPoint(x, y);
    if (m_bSelecting) {
        const QRect band = Band();
        for (int i = 0; i < 256; ++i)
            m_bSelected[i] = band.contains(ToPixel(i)) ? 1 : 0;
    } else if (m_bMoving) {
        const int grow = (m_ptDown.y() - m_ptMouse.y()) * 255 / H();
        for (int i = 0; i < 256; ++i)
            if (m_bSelected[i])
                m_nValue[i] += grow;
    }
    m_bSelecting = m_bMoving = false;
    update();
}

void CGreyMapWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    PaintGreyRamp(painter, W(), H());
    const int shift = m_bMoving ? m_ptMouse.y() - m_ptDown.y() : 0;
    QPoint pts[256];
    for (int i = 0; i < 256; ++i)
        pts[i] = ToPixel(i) + QPoint(0, m_bSelected[i] ? shift : 0);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawPolyline(pts, 256);
    // The selected markers last: neighbours overlap, and the selection must show.
    for (int selected : {0, 1})
        for (int i = 0; i < 256; ++i)
            if (m_bSelected[i] == selected)
                painter.fillRect(QRect(pts[i].x() - MARKER / 2, pts[i].y() - MARKER / 2, MARKER, MARKER),
                                 selected ? Qt::red : Qt::blue);
    if (m_bSelecting) {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Band());
    }
}

void CGreyMapWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonDown(p.x(), p.y());
}

void CGreyMapWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    OnMouseMove(p.x(), p.y());
}

void CGreyMapWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonUp(p.x(), p.y());
}
