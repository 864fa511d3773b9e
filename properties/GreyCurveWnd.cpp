#include "properties/GreyCurveWnd.h"

#include "properties/BSpline.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Points through which the curve runs, with equal x values pulled apart so the spline has a
// direction; the curve's samples, x increasing.
std::vector<Pt2d> CurveSamples(std::vector<Pt2d> pts)
{
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i].x == pts[i - 1].x)
            pts[i].x += 0.01;
    if (pts.size() < 3)
        return pts;
    CBSpline spline;
    if (!spline.Interpolate(pts.data(), int(pts.size())))
        return pts;
    // Every span: twenty samples each, and the end.
    return spline.Sample(20 * (spline.GetLast() + 1) + 1);
}

// y of the sampled curve at x, the ends held beyond the first and last point.
double CurveAt(const std::vector<Pt2d>& pts, const std::vector<Pt2d>& s, double x)
{
    if (x <= pts.front().x)
        return pts.front().y;
    if (x >= pts.back().x)
        return pts.back().y;
    size_t k = 1;
    while (k + 1 < s.size() && x > s[k].x)
        ++k;
    const Pt2d& a = s[k - 1];
    const Pt2d& b = s[k];
    const double t = b.x != a.x ? (x - a.x) / (b.x - a.x) : 0.0;
    return a.y + (b.y - a.y) * t;
}

} // namespace

void PaintGreyRamp(QPainter& painter, int w, int h)
{
    for (int i = 0; i < w; ++i) {
        const int v = 255 - i * 255 / w;
        painter.setPen(QColor(v, v, v));
        painter.drawLine(i, 0, i, h);
    }
}

CGreyCurveWnd::CGreyCurveWnd(QWidget* parent) : QWidget(parent)
{
    m_points = {{0, 0}, {255, 255}};
    setMouseTracking(true);
    setMinimumSize(260, 166);
}

int CGreyCurveWnd::W() const
{
    return std::max(1, width() - 1);
}

int CGreyCurveWnd::H() const
{
    return std::max(1, height() - 1);
}

QPoint CGreyCurveWnd::ToPixel(const GreyPt& p) const
{
    return QPoint(W() * p.grey / 255, H() - H() * p.power / 255);
}

void CGreyCurveWnd::ComputeTable(unsigned char table[256]) const
{
    if (m_points.empty()) {
        for (int g = 0; g < 256; ++g)
            table[g] = (unsigned char)g;
        return;
    }
    std::vector<Pt2d> pts;
    for (const GreyPt& p : m_points)
        pts.emplace_back(p.grey, p.power);
    const std::vector<Pt2d> s = CurveSamples(pts);
    for (int g = 0; g < 256; ++g) {
        const double v = CurveAt(pts, s, g);
        table[g] = (unsigned char)std::clamp(std::lround(v), 0L, 255L);
    }
}

std::vector<QPoint> CGreyCurveWnd::ComputeCurve() const
{
    std::vector<Pt2d> pts;
    for (size_t i = 0; i < m_points.size(); ++i) {
        QPoint px = ToPixel(m_points[i]);
        if (m_bDragging && int(i) == m_nDragIndex)
            px = GetDragPosition();
        pts.emplace_back(px.x(), px.y());
    }
    std::vector<QPoint> out;
    if (pts.empty())
        return out;
    const std::vector<Pt2d> s = CurveSamples(pts);
    out.reserve(256);
    for (int a = 0; a < 256; ++a) {
        const double x = pts.front().x + (pts.back().x - pts.front().x) * a / 255.0;
        out.emplace_back(int(x), int(CurveAt(pts, s, x)));
    }
    return out;
}

int CGreyCurveWnd::HitTestPoint(int x, int y) const
{
    const int last = int(m_points.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const QPoint p = ToPixel(m_points[size_t(i)]);
        if (i == 0 && x <= p.x())
            return 0;
        if (i == last && x >= p.x())
            return last;
        if (std::abs(x - p.x()) < 10 && std::abs(y - p.y()) < 10)
            return i;
    }
    return -1;
}

bool CGreyCurveWnd::HitTestCurve(int x, int y) const
{
    if (m_points.size() == 2) {
        // Within 5 pixels of the segment.
        const QPoint a = ToPixel(m_points[0]), b = ToPixel(m_points[1]);
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0.0 ? std::clamp(((x - a.x()) * dx + (y - a.y()) * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(a.x() + t * dx - x, a.y() + t * dy - y) <= 5.0;
    }
    for (const QPoint& p : ComputeCurve())
        if (std::abs(p.x() - x) < 10 && std::abs(p.y() - y) < 10)
            return true;
    return false;
}

int CGreyCurveWnd::InsertPoint(int x, int y)
{
    if (int(m_points.size()) >= MAX_POINTS || m_points.empty())
        return -1;
    const int g = std::clamp(x * 255 / W(), 0, 255);
    const int p = std::clamp((H() - y) * 255 / H(), 0, 255);
    if (g <= m_points.front().grey)
        return -1;
    for (size_t i = 1; i < m_points.size(); ++i) {
        if (g < m_points[i].grey) {
            if (g == m_points[i - 1].grey)
                return int(i) - 1;
            m_points.insert(m_points.begin() + long(i), GreyPt{g, p});
            return int(i);
        }
    }
    return -1;
}

QPoint CGreyCurveWnd::GetDragPosition() const
{
    const int k = m_nDragIndex;
    const int last = int(m_points.size()) - 1;
    const int lo = k > 0 ? ToPixel(m_points[size_t(k) - 1]).x() : 0;
    const int hi = k < last ? ToPixel(m_points[size_t(k) + 1]).x() : W() - 1;
    const int x = std::clamp(m_ptMouse.x(), lo, std::max(lo, hi));
    int y = m_ptMouse.y();
    if (y <= 0)
        y = 0;
    else if (y > H() - 1)
        y = H() - 1;
    return QPoint(x, y);
}

void CGreyCurveWnd::OnLButtonDown(int x, int y, bool ctrl)
{
    m_bDragging = false;
    m_nDragIndex = -1;
    m_ptMouse = QPoint(x, y);
    const int i = HitTestPoint(x, y);
    if (i >= 0 && ctrl) {
        if (i > 0 && i < int(m_points.size()) - 1) {
            m_points.erase(m_points.begin() + i);
            update();
        }
        return;
    }
    if (i >= 0) {
        m_nDragIndex = i;
        m_bDragging = true;
    } else if (HitTestCurve(x, y)) {
        const int added = InsertPoint(x, y);
        if (added >= 0) {
            m_nDragIndex = added;
            m_bDragging = true;
        }
    }
    m_ptDown = QPoint(x, y);
}

void CGreyCurveWnd::OnMouseMove(int x, int y, bool ctrl)
{
    m_ptMouse = QPoint(x, y);
    if (m_bDragging)
        setCursor(Qt::SizeAllCursor);
    else if (HitTestPoint(x, y) >= 0)
        setCursor(ctrl ? Qt::ForbiddenCursor : Qt::SizeAllCursor);
    else if (HitTestCurve(x, y))
        setCursor(Qt::CrossCursor);
    update();
}

void CGreyCurveWnd::OnLButtonUp(int x, int y)
{
    m_ptMouse = QPoint(x, y);
    const int k = m_nDragIndex;
    const int last = int(m_points.size()) - 1;
    if (m_bDragging && k >= 0 && k <= last) {
        const QPoint d = GetDragPosition();
        int g = d.x() * 255 / W();
        // The grey order holds: a point stays strictly between its neighbours.
        if (k < last && g >= m_points[size_t(k) + 1].grey)
            g = m_points[size_t(k) + 1].grey - 1;
        else if (k > 0 && g <= m_points[size_t(k) - 1].grey)
            g = m_points[size_t(k) - 1].grey + 1;
        const int p = (H() - d.y()) * 255 / H();
        m_points[size_t(k)] = GreyPt{std::clamp(g, 0, 255), std::clamp(p, 0, 255)};
    }
    m_bDragging = false;
    m_nDragIndex = -1;
    update();
    if (m_onChanged)
        m_onChanged();
}

void CGreyCurveWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    PaintGreyRamp(painter, W(), H());
    painter.setPen(QPen(Qt::red, 1));
    const std::vector<QPoint> curve = ComputeCurve();
    if (!curve.empty()) {
        QPoint prev(0, curve.front().y());
        for (const QPoint& p : curve) {
            painter.drawLine(prev, p);
            prev = p;
        }
        painter.drawLine(prev, QPoint(W(), curve.back().y()));
    }
    for (size_t i = 0; i < m_points.size(); ++i) {
        const QPoint p = m_bDragging && int(i) == m_nDragIndex ? GetDragPosition() : ToPixel(m_points[i]);
        painter.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), Qt::red);
    }
}

void CGreyCurveWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonDown(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
}

void CGreyCurveWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    OnMouseMove(p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
}

void CGreyCurveWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonUp(p.x(), p.y());
}
