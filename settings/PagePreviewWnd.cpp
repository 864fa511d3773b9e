#include "settings/PagePreviewWnd.h"

#include "core/PickDragEngine.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor GROUND(0x7D, 0x7D, 0x7D);
constexpr int PAPER_GAP = 5;
constexpr int SHADOW = 3;

} // namespace

CPagePreviewWnd::CPagePreviewWnd(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(180, 220);
    setMouseTracking(true);
}

void CPagePreviewWnd::Layout()
{
    const QRect client = rect();
    int h = client.height() - 2 * PAPER_GAP;
    int w = m_dPaperHeight > 0 ? int(h * m_dPaperWidth / m_dPaperHeight) : 0;
    // A wide sheet (landscape) is fitted to the width so that all of it shows.
    if (w > client.width() - 2 * PAPER_GAP && m_dPaperWidth > 0) {
        w = client.width() - 2 * PAPER_GAP;
        h = int(w * m_dPaperHeight / m_dPaperWidth);
    }
    const int top = client.top() + client.height() / 2 - h / 2;
    const int bottom = top + h;
    const int left = client.left() + client.width() / 2 - w / 2;
    m_rcPaper = QRect(QPoint(left, top), QPoint(left + w, bottom));   // right, bottom exclusive
    const double s = m_dPaperHeight > 0 ? h / m_dPaperHeight : 0.0;
    const int right = left + w;
    m_rcMargin = QRect(QPoint(int(left + s * m_dMarginLeft), int(top + s * m_dMarginTop)),
                       QPoint(int(right - s * m_dMarginRight), int(bottom - s * m_dMarginBottom)));
    if (m_picture.isNull()) {
        m_rcPicture = QRect();
        return;
    }
    m_rcPicture = QRect(QPoint(int(left + (m_dMarginLeft + m_dPicX) * s), int(top + (m_dMarginTop + m_dPicY) * s)),
                        QPoint(int(left + (m_dMarginLeft + m_dPicX + m_dPicWidth) * s),
                               int(top + (m_dMarginTop + m_dPicY + m_dPicHeight) * s)));
}

double CPagePreviewWnd::PixelToX(int column) const
{
    const int h = m_rcPaper.bottom() - m_rcPaper.top();
    return h > 0 ? (column - m_rcPaper.left()) * m_dPaperHeight / h - m_dMarginLeft : 0.0;
}

double CPagePreviewWnd::PixelToY(int row) const
{
    const int h = m_rcPaper.bottom() - m_rcPaper.top();
    return h > 0 ? (row - m_rcPaper.top()) * m_dPaperHeight / h - m_dMarginTop : 0.0;
}

void CPagePreviewWnd::paintEvent(QPaintEvent*)
{
    Layout();
    QPainter p(this);
    p.fillRect(rect(), GROUND);
    // QRect(QPoint, QPoint) keeps both corners inside; the paper is drawn as width x height.
    const QRect paper(m_rcPaper.topLeft(), QSize(m_rcPaper.width() - 1, m_rcPaper.height() - 1));
    p.fillRect(paper.translated(SHADOW, SHADOW), Qt::black);
    p.fillRect(paper, Qt::white);
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_rcMargin);
    if (m_picture.isNull())
        return;
    QRegion clip(paper);
    clip &= QRegion(m_rcMargin.adjusted(-1, -1, 1, 1));
    p.setClipRegion(clip);
    p.drawImage(m_rcPicture, m_picture);
    p.setPen(QPen(Qt::blue, 0, Qt::DotLine));
    p.drawRect(m_rcPicture);
}

void CPagePreviewWnd::mousePressEvent(QMouseEvent* event)
{
    Layout();
    if (event->button() != Qt::LeftButton || m_picture.isNull() || !m_rcPicture.contains(event->position().toPoint()))
        return;
    m_bDragging = true;
    m_dragStart = m_current = event->position().toPoint();
    m_picStart = m_rcPicture.topLeft();
    setCursor(CPickDragEngine::LoadCursor(CUR_MOVE));
    grabMouse();
}

void CPagePreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (!m_bDragging) {
        setCursor(!m_picture.isNull() && m_rcPicture.contains(pt) ? CPickDragEngine::LoadCursor(CUR_MOVE) : Qt::ArrowCursor);
        return;
    }
    m_current = pt;
    if (m_onDrag)
        m_onDrag(m_picStart + (m_current - m_dragStart), false);
}

void CPagePreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    releaseMouse();
    if (m_onDrag)
        m_onDrag(m_picStart + (m_current - m_dragStart), true);
}
