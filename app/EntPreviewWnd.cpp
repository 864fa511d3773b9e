#include "app/EntPreviewWnd.h"

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/gometa/Matrix2d.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

CEntPreviewWnd::CEntPreviewWnd(QWidget* parent) : QWidget(parent), m_pDC(std::make_unique<CDrawDC>())
{
    m_pDC->SetWnd(this);
}

CEntPreviewWnd::~CEntPreviewWnd()
{
    if (m_pEnt)
        m_pEnt->DestroyAllChild();
}

void CEntPreviewWnd::SetEntity(const CEntity* ent)
{
    if (m_pEnt)
        m_pEnt->DestroyAllChild();
    m_pEnt.reset();
    if (ent) {
        m_pEnt.reset(ent->GetTreeCopy());
        if (m_pEnt) {
            CMatrix2d m;
            m.Move(-m_pEnt->GetBox().GetCenterPt().x, 0.0);
            m_pEnt->Transform(m, TRANS_MOVE);
            m_pEnt->UpdateBox(UPDATEBOX_TREE);
        }
    }
    update();
}

void CEntPreviewWnd::DrawPicture()
{
    if (!m_pDC->SetCurBuffer(2) || !m_pDC->GetCurDC())
        return;
    m_pDC->ClearBuffer(2, gf_GetColor(0));
    m_pDC->SetColor(qRgb(0, 0, 0));
    m_pDC->Draw_Line(nullptr, Pt2d(-10000, 0), Pt2d(10000, 0), nullptr, 1);
    m_pDC->Draw_Line(nullptr, Pt2d(0, -10000), Pt2d(0, 10000), nullptr, 1);
    if (m_pEnt) {
        m_pDC->SetColor(qRgb(255, 0, 0));
        m_pEnt->Draw(m_pDC.get(), ENTDRAW_CALLERCOLOR, nullptr, 0);
    }
    m_pDC->SetCurBuffer(1);
    m_pDC->CopyBuffer(4, 0, 0, SRCCOPY);
}

void CEntPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_pDC->SetWndDC(&p);
    // During a pan the shifted copy in buffer 1 is what shows.
    if (!m_bPanning)
        DrawPicture();
    m_pDC->Show(1);
    m_pDC->SetWndDC(nullptr);
}

void CEntPreviewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pDC->OnSize(width(), height());
}

void CEntPreviewWnd::OnMouseWheel(int delta)
{
    if (m_pDC->IsCaptureCursor())
        return;
    const Pt2d c = m_pDC->GetLogWndCenter();
    m_pDC->SetScale(m_pDC->GetScale() * (delta < 0 ? 0.9 : 1.1));
    m_pDC->SetLogWndCenter(c);
    update();
}

void CEntPreviewWnd::OnMButtonDown(const QPoint& point)
{
    if (m_pDC->IsCaptureCursor())
        return;
    m_bPanning = true;
    m_ptPanStart = point;
    m_pDC->CaptureCursor();
}

void CEntPreviewWnd::OnMouseMove(const QPoint& point)
{
    const QPoint d = point - m_ptPanStart;
    if (!m_bPanning || (std::abs(d.x()) <= 2 && std::abs(d.y()) <= 2))
        return;
    m_pDC->SetCurBuffer(1);
    m_pDC->ClearBuffer(1, gf_GetColor(0));
    m_pDC->CopyBuffer(4, d.x(), d.y(), SRCCOPY);
    m_pDC->Show(1);
}

void CEntPreviewWnd::OnMButtonUp(const QPoint& point)
{
    if (!m_bPanning)
        return;
    m_bPanning = false;
    m_pDC->ReleaseCursor();
    const Pt2d c = m_pDC->GetLogWndCenter();
    const Pt2d a = m_pDC->DPtoLP(QPointF(m_ptPanStart));
    const Pt2d b = m_pDC->DPtoLP(QPointF(point));
    m_pDC->SetLogWndCenter(Pt2d(c.x + a.x - b.x, c.y + a.y - b.y));
    update();
}

void CEntPreviewWnd::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

void CEntPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        OnMButtonDown(event->position().toPoint());
}

void CEntPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CEntPreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        OnMButtonUp(event->position().toPoint());
}
