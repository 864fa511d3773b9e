#include "app/ImgPrev.h"

#include "app/DlgImgLib.h"
#include "core/PickDragEngine.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

CImgPrev::CImgPrev(CDlgImgLib* dlg, QWidget* parent) : QWidget(parent), m_pDlg(dlg)
{
    setMinimumSize(240, 240);
    setFocusPolicy(Qt::ClickFocus);
}

void CImgPrev::SetFirstImage(int n)
{
    if (n <= 0) {
        m_nFirst = 0;
        return;
    }
    const int m = std::min(n, m_nCount);
    m_nFirst = ((m - 1) / 3) * 3 + 1;   // truncates toward zero: an empty library gives 1
}

void CImgPrev::Invalidate()
{
    update();
    UpdateDelImage();
}

void CImgPrev::UpdateDelImage()
{
    if (!m_pDlg)
        return;
    const bool shown = m_nSel != -1 && m_nSel >= m_nFirst - 1 && m_nSel < m_nFirst + 8;
    if (!shown)
        m_pDlg->EnableDlgItem(CDlgImgLib::IDC_DELIMG, false);
    else if (!CImgLibFile::IsSystemLib(m_strPath))
        m_pDlg->EnableDlgItem(CDlgImgLib::IDC_DELIMG, true);
}

QRect CImgPrev::CellRect(int cell) const
{
    if (cell < 1 || cell > 9)
        return QRect();
    const int w = CellW(), h = CellH();
    return QRect(((cell - 1) % 3) * w, ((cell - 1) / 3) * h, w, h);
}

int CImgPrev::CellAt(const QPoint& p) const
{
    const int w = CellW(), h = CellH();
    if (w <= 0 || h <= 0 || p.x() < 0 || p.y() < 0 || p.x() >= 3 * w || p.y() >= 3 * h)
        return 0;
    const int row = (p.y() + h) / h;
    const int col = (p.x() + w) / w;
    return (row - 1) * 3 + col;
}

QString CImgPrev::GetCellTip(int cell) const
{
    if (m_nFirst <= 0 || cell < 1 || cell > 9)
        return QString();
    const int a = m_nFirst + cell - 1;
    ImgLibEntry e;
    if (a > m_nCount || !CImgLibFile::ReadEntry(m_strPath, a - 1, e))
        return QString();
    return e.strName + QLatin1Char(' ')
           + gf_Str(QStringLiteral("TOLVEXSTR_IMGDLG_STATIC_WIDTH"), QStringLiteral("Width")) + QStringLiteral(": ")
           + QString::number(e.fWidth, 'f', 2) + QLatin1Char(' ')
           + gf_Str(QStringLiteral("TOLVEXSTR_IMGDLG_STATIC_HEIGHT"), QStringLiteral("Height")) + QStringLiteral(": ")
           + QString::number(e.fHeight, 'f', 2);
}

void CImgPrev::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect().adjusted(0, 0, 1, 1), Qt::white);
    if (m_nFirst <= 0)
        return;
    for (int i = 1; i <= 9; ++i) {
        const int a = m_nFirst + i - 1;
        ImgLibEntry e;
        // A cell whose entry cannot be read stays white.
        if (a > m_nCount || !CImgLibFile::ReadEntry(m_strPath, a - 1, e))
            continue;
        QImage img = CImgLibFile::DecodeThumbnail(e.thumb);
        if (a - 1 == m_nSel)
            img.invertPixels();
        p.drawImage(CellRect(i), img);
    }
}

void CImgPrev::OnLButtonDown(const QPoint& point)
{
    const int cell = CellAt(point);
    if (cell > 0 && m_nFirst > 0 && m_nFirst + cell - 1 <= m_nCount) {
        m_nSel = m_nFirst + cell - 2;
        m_bArmed = true;
        Invalidate();
    }
    setFocus();
}

void CImgPrev::OnMouseMove(Qt::MouseButtons buttons, const QPoint& point)
{
    if (!(buttons & Qt::LeftButton) || !m_bArmed)
        return;
    setCursor(CPickDragEngine::LoadCursor(CUR_MOVE));
    const QPoint global = mapToGlobal(point);
    if (m_pDlg && m_pDlg->frameGeometry().contains(global, true)) {
        m_bDrop = false;
        return;
    }
    if (QWidget* view = gf_GetActiveWnd()) {
        const QRect r(view->mapToGlobal(QPoint(0, 0)), view->size());
        if (r.contains(global, true))
            m_bDrop = true;
    }
}

void CImgPrev::OnLButtonUp(const QPoint& point)
{
    if (m_bDrop)
        InsertImage(m_nSel, mapToGlobal(point));
    m_bDrop = false;
    m_bArmed = false;
    unsetCursor();
}

int CImgPrev::InsertImage(int k, const QPoint& global)
{
    if (k < 0 || k >= m_nCount)
        return 0;
    QWidget* view = gf_GetActiveWnd();
    CDrawDC* dc = gf_GetDrawDC();
    if (!view || !dc)
        return 0;
    const Pt2d drop = dc->DPtoLP(QPointF(view->mapFromGlobal(global)));
    const CTolvexCfg* cfg = gf_GetCfg();
    const int r = CImgLibInsert::InsertImage(gf_GetFennix(), m_strPath, k, drop, m_opt, cfg ? cfg->m_nDefaultPen : 0);
    if (r == INSERT_DAMAGED && m_pDlg)
        m_pDlg->MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_IMGLIB_BADDATA"), QStringLiteral("The image data cannot be read.")));
    if (r != INSERT_OK)
        return 0;
    dc->Invalidate();
    view->setFocus();
    return 1;
}

void CImgPrev::OnMouseWheel(int delta)
{
    QScrollBar* bar = m_pDlg ? m_pDlg->GetScrollBar() : nullptr;
    if (!bar)
        return;
    int pos = bar->value();
    if (delta < 0) {
        SetFirstImage(m_nFirst + 3);
        pos = std::min(bar->maximum(), pos + 1);
    } else {
        if (m_nFirst == 1)
            return;
        SetFirstImage(m_nFirst - 3);
        pos = std::max(bar->minimum(), pos - 1);
    }
    const QSignalBlocker block(bar);
    bar->setValue(pos);
    Invalidate();
}

void CImgPrev::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
}

void CImgPrev::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons(), event->position().toPoint());
}

void CImgPrev::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void CImgPrev::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

bool CImgPrev::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = CellAt(help->pos());
        const QString tip = GetCellTip(cell);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, CellRect(cell));
        return true;
    }
    return QWidget::event(event);
}
