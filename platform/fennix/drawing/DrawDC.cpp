#include "platform/fennix/drawing/DrawDC.h"

#include "platform/fennix/camera/Camera.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/imbrel/DIB.h"

#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

bool Finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Closed outline: every pixel is hit once, so an XOR outline shows whole and erases exactly.
void DrawOutline(QPainter* p, const QPoint* q, int n)
{
    const QBrush brush = p->brush();
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(q, n);
    p->setBrush(brush);
}

// Outline (or filled) square of half-side half pixels about c, in the painter's pen colour.
void DrawSquare(QPainter* p, const QPointF& c, int half, bool fill)
{
    if (std::fabs(c.x()) > 1.0e6 || std::fabs(c.y()) > 1.0e6)
        return;   // far off the device (and beyond int pixels)
    const QPoint ic = c.toPoint();
    if (fill) {
        p->fillRect(QRect(ic.x() - half, ic.y() - half, 2 * half + 1, 2 * half + 1), p->pen().color());
        return;
    }
    const QPoint q[4] = {{ic.x() - half, ic.y() - half}, {ic.x() + half, ic.y() - half},
                         {ic.x() + half, ic.y() + half}, {ic.x() - half, ic.y() + half}};
    DrawOutline(p, q, 4);
}

// One-pixel lines written straight into a 32-bit picture. The painter's general path costs more
// for each short line than the whole entity walk, and the document picture is made of
// thousands of them.
struct PixelSink
{
    uchar* bits;
    qsizetype stride;   // bytes per line
    int width;
    int height;
    quint32 value;      // the pixel of the pen colour

    void Put(int x, int y) const { reinterpret_cast<quint32*>(bits + y * stride)[x] = value; }

    void Point(const QPointF& p) const
    {
        if (p.x() >= 0.0 && p.y() >= 0.0 && p.x() < width && p.y() < height)
            Put(int(p.x()), int(p.y()));
    }

    // One pixel for each column (or row) the segment crosses along its longer direction, the
    // other coordinate taken on the segment at the pixel's centre. The pixels of both ends are
    // included, so the segments of a polyline join without gaps. Only pixels on the picture are
    // visited, however far the ends lie.
    void Segment(const QPointF& a, const QPointF& b) const
    {
        if (std::fabs(b.y() - a.y()) > std::fabs(b.x() - a.x()))
            Run(a.y(), a.x(), b.y(), b.x(), height, width, stride, 4);
        else
            Run(a.x(), a.y(), b.x(), b.y(), width, height, 4, stride);
    }

    // The segment from (u0, v0) to (u1, v1) with u the longer direction; uBytes and vBytes are
    // the distances in bytes of neighbouring pixels along each.
    void Run(double u0, double v0, double u1, double v1, int uSize, int vSize, qsizetype uBytes,
             qsizetype vBytes) const
    {
        if (u0 > u1) {
            std::swap(u0, u1);
            std::swap(v0, v1);
        }
        if (u1 < 0.0 || u0 >= uSize)
            return;
        // Non-negative and below the size here, so the conversions are floors.
        const int first = u0 > 0.0 ? int(u0) : 0;
        const int last = u1 < uSize - 1 ? int(u1) : uSize - 1;
        const double slope = u1 > u0 ? (v1 - v0) / (u1 - u0) : 0.0;
        // Clamped to the segment: the end pixels take its ends, not the line beyond them.
        const double vLo = std::min(v0, v1), vHi = std::max(v0, v1);
        for (int u = first; u <= last; ++u) {
            const double v = std::clamp(v0 + (u + 0.5 - u0) * slope, vLo, vHi);
            if (v >= 0.0 && v < vSize)
                *reinterpret_cast<quint32*>(bits + u * uBytes + int(v) * vBytes) = value;
        }
    }
};

} // namespace

CDrawDC::CDrawDC() = default;

CDrawDC::~CDrawDC()
{
    ReleaseCursor();
    DropBuffers();
}

// ---------------------------------------------------------------- window and device contexts

void CDrawDC::SetWnd(QWidget* wnd)
{
    if (m_bGrabbed)
        ReleaseCursor();
    m_pWnd = wnd;
    if (wnd && wnd->width() > 0 && wnd->height() > 0)
        SetWndSize(wnd->width(), wnd->height());
}

QWidget* CDrawDC::GetWnd() const
{
    return m_pWnd.data();
}

QPainter* CDrawDC::GetDC(int n)
{
    Settle();
    switch (n) {
    case 0: return m_pWndDC;
    case 1: return m_pWnd ? PainterOf(1) : nullptr;
    case 2: return PainterOf(2);
    default: return nullptr;
    }
}

QPainter* CDrawDC::GetCurDC()
{
    Settle();
    return PainterOf(m_nCurBuffer);
}

int CDrawDC::SetCurBuffer(int n)
{
    if (n < 0 || n > 2)
        return 0;
    Settle();
    m_nCurBuffer = n;
    return 1;
}

const QImage* CDrawDC::GetBuffer(int n) const
{
    const QImage* img = n == 1 ? &m_buf1 : n == 2 ? &m_buf2 : nullptr;
    return img && !img->isNull() ? img : nullptr;
}

QPainter* CDrawDC::PainterOf(int n)
{
    switch (n) {
    case 0: return m_pWndDC;
    case 1: return m_dc1.isActive() ? &m_dc1 : nullptr;
    case 2: return m_dc2.isActive() ? &m_dc2 : nullptr;
    default: return nullptr;
    }
}

void CDrawDC::MakeBuffers()
{
    m_buf1 = QImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    m_buf2 = QImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    if (m_buf1.isNull() || m_buf2.isNull()) {
        // Too large to allocate: no buffers rather than half of them.
        m_buf1 = QImage();
        m_buf2 = QImage();
        return;
    }
    const QRgb bg = gf_GetColor(0);
    m_buf1.fill(bg);
    m_buf2.fill(bg);
    const QPen pen(QColor::fromRgba(m_color), 0);
    for (auto [dc, img] : {std::pair{&m_dc1, &m_buf1}, std::pair{&m_dc2, &m_buf2}}) {
        dc->begin(img);
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        dc->setRenderHint(QPainter::Antialiasing, false);
    }
}

void CDrawDC::DropBuffers()
{
    Settle();
    m_pens.clear();
    m_pPenOwner = nullptr;
    if (m_dc1.isActive())
        m_dc1.end();
    if (m_dc2.isActive())
        m_dc2.end();
    m_buf1 = QImage();
    m_buf2 = QImage();
}

// ---------------------------------------------------------------- size, extent and mapping

void CDrawDC::SetWndSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool haveBuffers = m_dc1.isActive();
    if (width == m_nWidth && height == m_nHeight && haveBuffers == (width > 0 && height > 0))
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_dHalfW = width / 2.0;
    m_dHalfH = height / 2.0;
    DropBuffers();
    if (width > 0 && height > 0)
        MakeBuffers();
    m_bRedraw = true;
}

void CDrawDC::SetScale(double unitsPerPixel)
{
    // A zero, negative or non-finite scale would turn every mapping into NaN.
    if (!std::isfinite(unitsPerPixel) || unitsPerPixel <= 0.0 || !std::isfinite(1.0 / unitsPerPixel))
        return;
    if (unitsPerPixel != m_dScale)
        m_bRedraw = true;
    m_dScale = unitsPerPixel;
    m_dInvScale = 1.0 / unitsPerPixel;
}

void CDrawDC::SetCenter(const Pt2d& center)
{
    if (!std::isfinite(center.x) || !std::isfinite(center.y))
        return;
    if (center != m_center)
        m_bRedraw = true;
    m_center = center;
}

Pt2d CDrawDC::DPtoLP(const QPointF& device) const
{
    return Pt2d(m_center.x + (device.x() - m_dHalfW) * m_dScale,
                m_center.y - (device.y() - m_dHalfH) * m_dScale);
}

QPointF CDrawDC::LPtoDP(const Pt2d& logical) const
{
    return Map(logical);
}

Box2d CDrawDC::GetLogWndBox() const
{
    return Box2d(DPtoLP(QPointF(0, m_nHeight)), DPtoLP(QPointF(m_nWidth, 0)));
}

// ---------------------------------------------------------------- repaint and buffers

void CDrawDC::Invalidate()
{
    m_bRedraw = true;
    if (m_pWnd)
        m_pWnd->update();
}

void CDrawDC::InvalidateRect(const Box2d& box)
{
    if (box.IsEmpty())
        return;
    m_bRedraw = true;
    if (!m_pWnd)
        return;
    const QPointF a = Map(box.GetMinPt());
    const QPointF b = Map(box.GetMaxPt());
    if (!Finite(a) || !Finite(b)) {
        m_pWnd->update();
        return;
    }
    // Clamp before converting to int: a box far outside the window must not overflow.
    const QRectF wnd(0, 0, m_nWidth, m_nHeight);
    const QRectF r = QRectF(a, b).normalized().adjusted(-4, -4, 4, 4).intersected(wnd);
    if (!r.isEmpty())
        m_pWnd->update(r.toAlignedRect());
}

int CDrawDC::ClearBuffer(int n, QRgb colour)
{
    QPainter* p = PainterOf(n);
    if (!p)
        return 0;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(0, 0, m_nWidth, m_nHeight), QColor::fromRgba(colour));
    p->restore();
    if (n == 2)
        m_bRedraw = false;
    return 1;
}

int CDrawDC::CopyBuffer(int mode, int dx, int dy, unsigned rop)
{
    if (rop != SRCCOPY)
        return 0;
    const int from = (mode == 4 || mode == 2) ? 2 : mode == 1 ? 1 : 0;
    const QImage* src = GetBuffer(from);
    QPainter* dst = PainterOf(m_nCurBuffer);
    if (!src || !dst)
        return 0;
    const bool self = dst == PainterOf(from);
    if (self && dx == 0 && dy == 0)
        return 1;
    dst->save();
    dst->resetTransform();
    dst->setCompositionMode(QPainter::CompositionMode_Source);
    if (self)
        dst->drawImage(QPoint(dx, dy), src->copy());   // a shifted copy onto itself
    else
        dst->drawImage(QPoint(dx, dy), *src);
    dst->restore();
    return 1;
}

int CDrawDC::Show(int n)
{
    if (n != 1 && n != 2)
        return 0;
    if (!m_dc1.isActive())
        return 0;
    if (n == 2) {
        m_dc1.save();
        m_dc1.resetTransform();
        m_dc1.setCompositionMode(QPainter::CompositionMode_Source);
        m_dc1.drawImage(QPoint(0, 0), m_buf2);
        m_dc1.restore();
    }
    if (m_pWndDC) {
        m_pWndDC->save();
        m_pWndDC->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_pWndDC->drawImage(QPoint(0, 0), m_buf1);
        m_pWndDC->restore();
    } else {
        RequestShow();
    }
    return 1;
}

void CDrawDC::RequestShow()
{
    // Outside a paint: the window's next paint presents buffer 1.
    if (m_pWnd && !m_pWndDC)
        m_pWnd->update();
}

// ---------------------------------------------------------------- mouse capture

void CDrawDC::CaptureCursor()
{
    m_bCapture = true;
    // An explicit grab only for a shown window; a press already holds the mouse otherwise.
    if (m_pWnd && m_pWnd->isVisible() && !m_bGrabbed) {
        m_pWnd->grabMouse();
        m_bGrabbed = true;
    }
}

void CDrawDC::ReleaseCursor()
{
    m_bCapture = false;
    if (m_bGrabbed) {
        if (m_pWnd)
            m_pWnd->releaseMouse();
        m_bGrabbed = false;
    }
}

// ---------------------------------------------------------------- primitives

double CDrawDC::FlattenTol(const CMatrix2d* m) const
{
    double tol = m_dScale * 0.5;
    if (m) {
        // A matrix that enlarges needs a finer chord to stay within half a pixel on screen.
        const double f = std::sqrt(std::fabs(m->GetDet()));
        if (std::isfinite(f) && f > 1.0)
            tol /= f;
    }
    return tol;
}

void CDrawDC::DrawDev(QPainter* p, bool closed)
{
    const size_t n = m_dev.size();
    if (n == 0)
        return;
    double x0 = m_dev[0].x(), x1 = x0, y0 = m_dev[0].y(), y1 = y0;
    for (const QPointF& q : m_dev) {
        if (!Finite(q))
            return;
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    // Nothing of it on the device: skip the rasteriser (entities drawn without culling).
    if (m_nWidth > 0 && m_nHeight > 0 && p != m_pWndDC
        && (x1 < -2 || y1 < -2 || x0 > m_nWidth + 2 || y0 > m_nHeight + 2))
        return;
    if (closed && n > 1 && m_dev.front() != m_dev.back())
        m_dev.push_back(m_dev.front());
    PixelSink sink{nullptr, 0, m_nWidth, m_nHeight, 0};
    if (p == WalkPainter()) {
        sink.bits = m_pWalkBits;
        sink.stride = m_nWalkStride;
        sink.value = m_nWalkPixel;
    } else if (QImage* img = PlainBuffer(p)) {
        sink.bits = img->bits();
        sink.stride = img->bytesPerLine();
        sink.value = 0xff000000u | p->pen().color().rgb();
    }
    if (sink.bits) {
        if (n == 1)
            sink.Point(m_dev[0]);
        for (size_t i = 1; i < m_dev.size(); ++i)
            sink.Segment(m_dev[i - 1], m_dev[i]);
        return;
    }
    // A line of no length is a dot: stroked as a polyline it shows nothing, and a PDF page
    // gets a closed path without a point that readers refuse.
    const QPointF first = m_dev.front();
    if (std::all_of(m_dev.begin(), m_dev.end(), [&](const QPointF& q) { return q == first; })) {
        p->drawPoint(first);
        return;
    }
    p->drawPolyline(m_dev.data(), int(m_dev.size()));
}

QImage* CDrawDC::PlainBuffer(QPainter* p)
{
    QImage* img = p == &m_dc1 ? &m_buf1 : p == &m_dc2 ? &m_buf2 : nullptr;
    if (!img || !p->isActive() || img->depth() != 32)
        return nullptr;
    const QPen& pen = p->pen();
    if (pen.style() != Qt::SolidLine || !pen.isSolid() || pen.widthF() > 1.0
        || pen.color().alpha() != 255)
        return nullptr;
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver
        || p->testRenderHint(QPainter::Antialiasing) || p->hasClipping() || p->opacity() != 1.0
        || !p->deviceTransform().isIdentity())
        return nullptr;
    return img;
}

int CDrawDC::XOR_DrawBox(QPainter* dc, const Pt2d& a, const Pt2d& b, QRgb colour, int penStyle,
                         int width, int flag)
{
    QPainter* p = dc ? dc : PainterOf(1);
    if (!p)
        return 0;
    const QPointF pa = MapAs(a, flag);
    const QPointF pb = MapAs(b, flag);
    if (!Finite(pa) || !Finite(pb))
        return 0;
    // Whole pixels, clamped, so that the second drawing hits exactly the same pixels.
    const auto clampPx = [](double v) { return int(std::lround(std::clamp(v, -1.0e6, 1.0e6))); };
    const int x0 = clampPx(pa.x()), y0 = clampPx(pa.y()), x1 = clampPx(pb.x()), y1 = clampPx(pb.y());
    const QPoint q[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    QPen pen(QColor::fromRgb(gf_GetXORColor(colour)), width > 1 ? width : 0, PenStyleOf(penStyle));
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(q, 4);
    p->restore();
    if (!dc)
        RequestShow();
    return 1;
}

int CDrawDC::DrawPoints(QPainter* dc, const Pt2d* pts, int count, const CMatrix2d* m, int flag,
                        bool closed)
{
    QPainter* p = Target(dc);
    if (!p || !pts || count <= 0)
        return 0;
    m_dev.clear();
    for (int i = 0; i < count; ++i)
        m_dev.push_back(MapAs(m ? pts[i] * *m : pts[i], flag));
    DrawDev(p, closed);
    return 1;
}

int CDrawDC::Draw_Line(QPainter* dc, const Pt2d& a, const Pt2d& b, const CMatrix2d* m, int flag)
{
    const Pt2d ends[2] = {a, b};
    return DrawPoints(dc, ends, 2, m, flag, false);
}

int CDrawDC::Draw_PLine(QPainter* dc, const Pt2d* pts, int count, const CMatrix2d* m, int flag)
{
    return DrawPoints(dc, pts, count, m, flag, false);
}

int CDrawDC::Draw_Box(QPainter* dc, const Pt2d& a, const Pt2d& b, const CMatrix2d* m, int flag)
{
    const Pt2d c[4] = {a, Pt2d(b.x, a.y), b, Pt2d(a.x, b.y)};
    return DrawPoints(dc, c, 4, m, flag, true);
}

int CDrawDC::Draw_Arc(QPainter* dc, const CSectObject* sect, int flag)
{
    QPainter* p = Target(dc);
    if (!p || !sect)
        return 0;
    m_log.clear();
    sect->GetPolyline(flag ? FlattenTol(nullptr) : 0.5, m_log);
    m_dev.clear();
    for (const Pt2d& q : m_log)
        m_dev.push_back(MapAs(q, flag));
    DrawDev(p, false);
    return 1;
}

int CDrawDC::Draw_Bezier(QPainter* dc, const CBezier& bez, int flag)
{
    QPainter* p = Target(dc);
    if (!p)
        return 0;
    // Mapping is affine, so the device curve is the bezier of the mapped control points.
    QPointF c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = MapAs(bez.P[i], flag);
        if (!Finite(c[i]))
            return 0;
    }
    // Chord error of n equal steps <= 3/4 * max second difference / n^2; keep it within half a pixel.
    const QPointF d1 = c[0] - 2 * c[1] + c[2];
    const QPointF d2 = c[1] - 2 * c[2] + c[3];
    const double d = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int n = int(std::clamp(std::ceil(std::sqrt(0.75 * d / 0.5)), 1.0, 4096.0));
    m_dev.clear();
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        m_dev.push_back(b0 * c[0] + b1 * c[1] + b2 * c[2] + b3 * c[3]);
    }
    DrawDev(p, false);
    return 1;
}

int CDrawDC::Draw_Chain(QPainter* dc, const CSectChain* chain, const CMatrix2d* m, int flag)
{
    QPainter* p = Target(dc);
    if (!p || !chain)
        return 0;
    const double tol = flag ? FlattenTol(m) : 0.5;
    for (const CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
        m_log.clear();
        s->GetPolyline(tol, m_log);
        m_dev.clear();
        for (const Pt2d& q : m_log)
            m_dev.push_back(MapAs(m ? q * *m : q, flag));
        DrawDev(p, false);
    }
    return 1;
}

int CDrawDC::Draw_BezCtrl(QPainter* dc, const CSectObject* sect, int seg)
{
    if (!sect || sect->GetType() != SECT_BEZIER)
        return 0;
    const auto* bez = static_cast<const CSectBezier2d*>(sect);
    const Pt2d* pts = bez->GetPtArray();
    if (!pts || seg < 0 || 3 * seg + 3 >= bez->GetPtCount())
        return 0;
    if (!Target(dc))
        return 0;
    Draw_Ctrl(dc, pts[3 * seg], pts[3 * seg + 1]);
    Draw_Ctrl(dc, pts[3 * seg + 3], pts[3 * seg + 2]);
    return 1;
}

int CDrawDC::Draw_Ctrl(QPainter* dc, const Pt2d& node, const Pt2d& handle)
{
    QPainter* p = QtTarget(dc);
    if (!p)
        return 0;
    const QPointF a = Map(node);
    const QPointF h = Map(handle);
    if (!Finite(a) || !Finite(h))
        return 0;
    p->drawLine(a, h);
    DrawSquare(p, h, 2, false);
    return 1;
}

int CDrawDC::Draw_Node(QPainter* dc, const Pt2d& pt, unsigned char flag, int size)
{
    QPainter* p = QtTarget(dc);
    if (!p)
        return 0;
    const QPointF c = Map(pt);
    if (!Finite(c))
        return 0;
    DrawSquare(p, c, size > 0 ? size : 2, (flag & NODE_PICKED) != 0);
    return 1;
}

int CDrawDC::Draw_NodeHead(QPainter* dc, const Pt2d& pt, unsigned char flag, int size)
{
    if (!Draw_Node(dc, pt, flag, size))
        return 0;
    DrawSquare(QtTarget(dc), Map(pt), (size > 0 ? size : 2) + 2, false);
    return 1;
}

int CDrawDC::Draw_PickPoint(QPainter* dc, const Pt2d& pt)
{
    QPainter* p = QtTarget(dc);
    if (!p)
        return 0;
    const QPointF c = Map(pt);
    if (!Finite(c) || std::fabs(c.x()) > 1.0e6 || std::fabs(c.y()) > 1.0e6)
        return 0;
    const QPoint ic = c.toPoint();
    const QPoint q[4] = {{ic.x(), ic.y() - 4}, {ic.x() + 4, ic.y()}, {ic.x(), ic.y() + 4},
                         {ic.x() - 4, ic.y()}};
    DrawOutline(p, q, 4);
    return 1;
}

// ---------------------------------------------------------------- entity calls

void CDrawDC::SetColor(QRgb color)
{
    m_color = color;
    if (qAlpha(color) == 255 && WalkPainter()) {
        // Nobody else sees the pen inside a walk: it gets the colour when the walk ends or the
        // painter is taken.
        m_nWalkPixel = 0xff000000u | color;
        m_bPenPending = true;
        return;
    }
    Settle();
    ApplyColor(PainterOf(m_nCurBuffer), color);
}

void CDrawDC::ApplyColor(QPainter* p, QRgb color)
{
    if (!p || p->pen().color().rgba() == color)
        return;
    // Entities change colours all the time. The pens made here are kept for as long as the
    // painter holds one of them (the same style and width), so a change exchanges pens
    // instead of building a new one.
    const bool ours = p == m_pPenOwner && m_nPenSet < m_pens.size()
                      && p->pen() == m_pens[m_nPenSet].pen;
    if (!ours || m_pens.size() >= 64) {
        m_pens.clear();
        m_pPenOwner = p;
    }
    size_t i = 0;
    while (i < m_pens.size() && m_pens[i].color != color)
        ++i;
    if (i == m_pens.size()) {
        QPen pen = p->pen();
        pen.setColor(QColor::fromRgba(color));
        m_pens.push_back({color, pen});
    }
    p->setPen(m_pens[i].pen);
    m_nPenSet = i;
}

// ---------------------------------------------------------------- entity walks

void CDrawDC::BeginEntityDraw()
{
    ++m_nEntityDraw;
}

void CDrawDC::EndEntityDraw()
{
    if (m_nEntityDraw == 0)
        return;
    if (--m_nEntityDraw == 0) {
        Settle();
        m_bWalkSpoiled = false;
    }
}

QPainter* CDrawDC::WalkPainter()
{
    if (m_pWalk || m_nEntityDraw == 0 || m_bWalkSpoiled)
        return m_pWalk;
    QPainter* p = PainterOf(m_nCurBuffer);
    QImage* img = p ? PlainBuffer(p) : nullptr;
    if (!img) {
        // Not plain now; the calls check the painter one by one.
        m_bWalkSpoiled = true;
        return nullptr;
    }
    m_pWalk = p;
    m_pWalkBits = img->bits();
    m_nWalkStride = img->bytesPerLine();
    m_nWalkPixel = 0xff000000u | p->pen().color().rgb();
    return p;
}

void CDrawDC::ApplyPending()
{
    if (m_bPenPending) {
        m_bPenPending = false;
        ApplyColor(m_pWalk, m_color);
    }
}

void CDrawDC::Settle()
{
    ApplyPending();
    if (m_pWalk || m_nEntityDraw > 0) {
        // The painter may now change behind the context's back.
        m_pWalk = nullptr;
        m_bWalkSpoiled = m_nEntityDraw > 0;
    }
}

QPainter* CDrawDC::QtTarget(QPainter* dc)
{
    QPainter* p = Target(dc);
    if (p && p == m_pWalk)
        ApplyPending();
    return p;
}

void CDrawDC::DrawLine(const Pt2d& a, const Pt2d& b)
{
    Draw_Line(nullptr, a, b);
}

void CDrawDC::DrawPolyline(const Pt2d* pts, int count, bool closed)
{
    DrawPoints(nullptr, pts, count, nullptr, 1, closed);
}

void CDrawDC::DrawPoint(const Pt2d& pt)
{
    QPainter* p = PainterOf(m_nCurBuffer);
    if (!p)
        return;
    const QPointF c = Map(pt);
    if (!Finite(c))
        return;
    if (m_nWidth > 0 && m_nHeight > 0 && p != m_pWndDC
        && (c.x() < -4 || c.y() < -4 || c.x() > m_nWidth + 4 || c.y() > m_nHeight + 4))
        return;
    DrawSquare(QtTarget(p), c, 1, true);
}

void CDrawDC::FillPolygon(const Pt2d* pts, int count)
{
    QPainter* p = QtTarget(nullptr);
    if (!p || !pts || count < 3)
        return;
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QPointF q = Map(pts[i]);
        if (!Finite(q))
            return;
        poly << q;
    }
    const QColor color = p->pen().color();
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawPolygon(poly, Qt::WindingFill);
    p->restore();
}

// ---------------------------------------------------------------- grid and work area

int CDrawDC::DrawGrid(const CTolvexCfg& cfg)
{
    QPainter* p = GetCurDC();
    double step = cfg.m_dGridDist;
    if (!p || !cfg.m_bShowGrid || !std::isfinite(step) || step <= 0.0 || m_nWidth <= 0 || m_nHeight <= 0)
        return 0;
    while (LogLenToDevLen(step) < GRID_MIN_PIXELS && std::isfinite(step))
        step *= 2.0;
    const Box2d box = GetLogWndBox();
    const double first[2] = {std::ceil(box.x1 / step), std::ceil(box.y1 / step)};
    const double last[2] = {std::floor(box.x2 / step), std::floor(box.y2 / step)};
    if (!std::isfinite(step) || !std::isfinite(first[0]) || !std::isfinite(first[1]) || !std::isfinite(last[0])
        || !std::isfinite(last[1]))
        return 0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(2)), 0));
    // The window holds at most one line per GRID_MIN_PIXELS pixels, so the counts stay small.
    for (double i = first[0]; i <= last[0]; ++i) {
        const double x = Map(Pt2d(i * step, 0.0)).x();
        p->drawLine(QLineF(x, 0.0, x, m_nHeight));
    }
    for (double i = first[1]; i <= last[1]; ++i) {
        const double y = Map(Pt2d(0.0, i * step)).y();
        p->drawLine(QLineF(0.0, y, m_nWidth, y));
    }
    p->restore();
    return 1;
}

int CDrawDC::DrawWorkSpace(const CTolvexCfg& cfg)
{
    QPainter* p = GetCurDC();
    if (!p || !cfg.m_bShowWorkSpace)
        return 0;
    const Pt2d a(cfg.m_dWorkAreaLeft, cfg.m_dWorkAreaBottom);
    const Pt2d b(cfg.m_dWorkAreaLeft + cfg.m_dWorkAreaWidth, cfg.m_dWorkAreaBottom + cfg.m_dWorkAreaHeight);
    const QRectF r = QRectF(Map(a), Map(b)).normalized();
    if (!Finite(r.topLeft()) || !Finite(r.bottomRight()))
        return 0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(1)), 0));
    p->setBrush(Qt::NoBrush);
    if (cfg.m_bCircleWorkSpace)
        p->drawEllipse(r);
    else
        p->drawRect(r);
    if (cfg.m_bShowCenterCross) {
        const QPointF c = r.center();
        p->drawLine(QLineF(r.left(), c.y(), r.right(), c.y()));
        p->drawLine(QLineF(c.x(), r.top(), c.x(), r.bottom()));
    }
    p->restore();
    return 1;
}

// ---------------------------------------------------------------- camera picture

void CDrawDC::InvalidateCamera()
{
    m_bCameraDirty = true;
    if (m_pWnd)
        m_pWnd->update();
}

int CDrawDC::DrawCameraPicture(QRgb background)
{
    const bool fresh = m_bCameraDirty || m_pGrabbedCamera != m_pCamera;
    m_bCameraDirty = false;
    if (!m_bShowCamera || !m_pCamera || m_buf1.isNull())
        return 0;
    Settle();
    // A new frame only when the camera's timer asks (or for a new camera): other redraws,
    // such as a zoom, show the last frame instead of waiting for the device.
    if (fresh) {
        m_pCamera->Grab();
        m_pGrabbedCamera = m_pCamera;
    }
    const QImage frame = m_pCamera->CopyImage().convertToFormat(QImage::Format_RGB32);
    if (frame.isNull())
        return 0;
    const QPointF a = Map(Pt2d(m_ptCamCorner1.x, m_ptCamCorner2.y));
    const QPointF b = Map(Pt2d(m_ptCamCorner2.x, m_ptCamCorner1.y));
    const QRectF place = QRectF(a, b).normalized();
    if (!(place.width() > 0 && place.height() > 0))
        return 0;
    const QRect visible = place.toAlignedRect().intersected(m_buf1.rect());
    if (visible.isEmpty())
        return 0;
    // The painter of buffer 1 may hold the bits; draw through the image while it is quiet.
    const quint32 bg = background & 0xffffff;
    const double sx = frame.width() / place.width();
    const double sy = frame.height() / place.height();
    const int fw = frame.width() - 1, fh = frame.height() - 1;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int fy = std::clamp(int((y + 0.5 - place.top()) * sy), 0, fh);
        const quint32* src = reinterpret_cast<const quint32*>(frame.constScanLine(fy));
        quint32* dst = reinterpret_cast<quint32*>(m_buf1.scanLine(y));
        for (int x = visible.left(); x <= visible.right(); ++x) {
            if ((dst[x] & 0xffffff) != bg)
                continue;
            const int fx = std::clamp(int((x + 0.5 - place.left()) * sx), 0, fw);
            dst[x] = src[fx];
        }
    }
    return 1;
}

// ---------------------------------------------------------------- ring scan

void CDrawDC::SetRingScanPicture(std::unique_ptr<CDIB> strip, double length)
{
    m_pScanDib = std::move(strip);
    m_dScanLength = length;
}

int CDrawDC::DrawRingScanPicture(QRgb background, double workHeight)
{
    if (!m_bRingScan || !m_pScanDib || !m_pScanDib->IsValid() || m_buf1.isNull() || !(m_dScanLength > 0.0))
        return 0;
    double height = workHeight;
    const CCameraCalib* calib = GetCameraCalib();
    if (m_pCamera && calib && calib->IsCalibrated())
        height = m_pCamera->GetHeight() * calib->GetScaleY();
    if (!(height > 0.0))
        return 0;
    Settle();
    const QImage& strip = m_pScanDib->GetImage();
    const QPointF a = Map(Pt2d(-m_dScanLength / 2, height / 2));
    const QPointF b = Map(Pt2d(m_dScanLength / 2, -height / 2));
    const QRectF place = QRectF(a, b).normalized();
    if (!(place.width() > 0 && place.height() > 0))
        return 0;
    const QRect visible = place.toAlignedRect().intersected(m_buf1.rect());
    if (visible.isEmpty())
        return 0;
    const quint32 bg = background & 0xffffff;
    const double sx = strip.width() / place.width();
    const double sy = strip.height() / place.height();
    const int fw = strip.width() - 1, fh = strip.height() - 1;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int fy = std::clamp(int((y + 0.5 - place.top()) * sy), 0, fh);
        quint32* dst = reinterpret_cast<quint32*>(m_buf1.scanLine(y));
        for (int x = visible.left(); x <= visible.right(); ++x) {
            if ((dst[x] & 0xffffff) != bg)
                continue;
            const int fx = std::clamp(int((x + 0.5 - place.left()) * sx), 0, fw);
            dst[x] = m_pScanDib->GetPixel(fx, fy);
        }
    }
    return 1;
}
