#include "platform/plarn/Ruler.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/plarn/QDrawView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CQRuler::Ticks CQRuler::CalcTicks(double scale, bool inch)
{
    Ticks t;
    if (!(scale > 0.0) || !std::isfinite(scale))
        return t;
    const double target = MIN_MAJOR_PIXELS * scale;
    if (inch && target < 1.0 && target >= 1.0 / 32.0) {
        // Below an inch, inch rulers count halves, quarters, eighths ...
        double major = 1.0;
        while (major / 2.0 >= target)
            major /= 2.0;
        t.dMajor = major;
        t.nMinor = 8;
    } else {
        const double decade = std::pow(10.0, std::floor(std::log10(target)));
        int mantissa = 10;
        for (const int m : {1, 2, 5}) {
            if (m * decade >= target * (1.0 - 1e-12)) {
                mantissa = m;
                break;
            }
        }
        t.dMajor = mantissa * decade;
        if (mantissa == 10)
            mantissa = 1;
        // A major step of 1 to 2 times the label room leaves at least 5 pixels for tenths,
        // quarters or fifths; whole inches get eighths.
        t.nMinor = mantissa == 1 ? (inch && t.dMajor == 1.0 ? 8 : 10) : mantissa == 2 ? 4 : 5;
    }
    t.nDecimals = 0;
    while (t.nDecimals < 12) {
        const double v = t.dMajor * std::pow(10.0, t.nDecimals);
        if (std::fabs(v - std::round(v)) < 1e-6 * std::max(1.0, v))
            break;
        ++t.nDecimals;
    }
    return t;
}

QString CQRuler::FormatLabel(double value, const Ticks& ticks)
{
    if (std::fabs(value) < ticks.dMajor * 1e-6)
        value = 0.0;
    QString text = QString::number(value, 'f', ticks.nDecimals);
    // 0.5 rather than 0.500 between eighths.
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text;
}

CQRuler::CQRuler(CQDrawView* view, bool vertical)
    : QWidget(view), m_pView(view), m_bVertical(vertical)
{
    if (vertical) {
        setFixedWidth(THICKNESS);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(THICKNESS);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CQRuler::SetColor(QRgb color)
{
    m_color = color | 0xff000000u;
    update();
    if (QWidget* p = parentWidget())
        p->update();
}

void CQRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(m_color));
    // Ink that stays readable on a dark ruler too.
    const QColor ink = qGray(m_color) < 128 ? Qt::white : Qt::black;
    p.setPen(ink);
    const int len = m_bVertical ? height() : width();
    if (m_bVertical)
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    else
        p.drawLine(0, height() - 1, width() - 1, height() - 1);

    const CDrawDC* dc = gf_GetDrawDC();
    if (!dc || len <= 0)
        return;
    const CTolvexCfg* cfg = gf_GetCfg();
    const Ticks t = CalcTicks(dc->GetScale(), cfg && cfg->m_nUnitType != 0);

    // The ruler's ends in document units, and a document value's pixel along the ruler.
    double lo = 0.0;
    double hi = 0.0;
    if (m_bVertical) {
        lo = dc->DPtoLP(QPointF(0, len)).y;
        hi = dc->DPtoLP(QPointF(0, 0)).y;
    } else {
        lo = dc->DPtoLP(QPointF(0, 0)).x;
        hi = dc->DPtoLP(QPointF(len, 0)).x;
    }
    const Pt2d c = dc->GetCenter();
    auto pixel = [&](double v) {
        return m_bVertical ? dc->LPtoDP(Pt2d(c.x, v)).y() : dc->LPtoDP(Pt2d(v, c.y)).x();
    };

    const double kFirst = std::floor(lo / t.dMajor);
    const double majors = std::ceil((hi - lo) / t.dMajor) + 1.0;
    // Each major tick is 50 pixels or more apart; anything else is a mapping out of range.
    if (!std::isfinite(kFirst) || !(majors >= 0.0) || majors > len / double(MIN_MAJOR_PIXELS) + 3.0)
        return;

    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const int thick = THICKNESS;
    for (int i = 0; i <= int(majors); ++i) {
        for (int j = 0; j < t.nMinor; ++j) {
            const double v = (kFirst + i + double(j) / t.nMinor) * t.dMajor;
            const double pos = pixel(v);
            if (pos < -1.0 || pos > len + 1.0)
                continue;
            const int at = int(std::lround(pos));
            const int tick = j == 0 ? thick : (t.nMinor % 2 == 0 && j == t.nMinor / 2) ? thick / 2
                                                                                        : thick / 4;
            if (m_bVertical)
                p.drawLine(thick - tick, at, thick - 1, at);
            else
                p.drawLine(at, thick - tick, at, thick - 1);
            if (j != 0)
                continue;
            const QString label = FormatLabel(v, t);
            if (m_bVertical) {
                // Read from the bottom up, just above its tick.
                p.save();
                p.translate(10, at - 2);
                p.rotate(-90);
                p.drawText(0, 0, label);
                p.restore();
            } else {
                p.drawText(at + 2, 9, label);
            }
        }
    }
}

void CQRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        m_bDragOut = false;
    }
}

void CQRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPressed)
        return;
    if (!m_bDragOut) {
        // Out past the edge that touches the drawing area.
        const QPoint pt = event->position().toPoint();
        if (m_bVertical ? pt.x() < width() : pt.y() < height())
            return;
        m_bDragOut = true;
        m_pView->SendMessage(WM_RULER_GUIDELINE, m_bVertical ? 1 : 0, 0);
    }
    ForwardToArea(event);
}

void CQRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_bDragOut)
        ForwardToArea(event);
    m_bPressed = false;
    m_bDragOut = false;
}

void CQRuler::ForwardToArea(QMouseEvent* event)
{
    QWidget* area = m_pView->GetDrawWnd();
    const QPointF pos = area->mapFrom(m_pView, mapTo(m_pView, event->position()));
    QMouseEvent e(event->type(), pos, event->globalPosition(), event->button(), event->buttons(),
                  event->modifiers());
    QCoreApplication::sendEvent(area, &e);
}
