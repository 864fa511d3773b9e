#include "platform/plarn/QDrawView.h"

#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "platform/plarn/Ruler.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Scroll bars count pixels; the count stays far inside int at any scale.
constexpr double MAX_BAR_STEPS = 1 << 30;

int BarSteps(double length, double scale)
{
    const double v = length / scale;
    if (!(v > 0.0))   // also NaN
        return 0;
    return static_cast<int>(std::lround(std::min(v, MAX_BAR_STEPS)));
}

unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    unsigned f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// The square where the rulers meet, in the horizontal ruler's colour.
class CRulerCorner : public QWidget
{
public:
    CRulerCorner(QWidget* parent, const CQRuler* ruler) : QWidget(parent), m_pRuler(ruler)
    {
        setFixedSize(CQRuler::THICKNESS, CQRuler::THICKNESS);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(m_pRuler->GetColor()));
    }

private:
    const CQRuler* m_pRuler;
};

} // namespace

// ---------------------------------------------------------------- drawing area

class CQDrawView::CDrawArea : public QWidget
{
public:
    explicit CDrawArea(CQDrawView* view) : QWidget(view), m_pView(view)
    {
        // The whole area is painted every time: no background erase.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Commands follow the mouse without a button too.
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_pView->TakeViewChange()) {
            m_pView->UpdateRulers();
            m_pView->SendMessage(WM_VIEW_CHANGED, 0, 0);
        }
        QPainter p(this);
        m_pView->OnDraw(&p);
    }

    void resizeEvent(QResizeEvent* e) override
    {
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->OnSize(e->size().width(), e->size().height());
        QWidget::resizeEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        setFocus(Qt::MouseFocusReason);
        const unsigned f = MouseFlags(e->buttons(), e->modifiers());
        const QPoint pt = e->position().toPoint();
        switch (e->button()) {
        case Qt::LeftButton: m_pView->OnLButtonDown(f, pt); break;
        case Qt::RightButton: m_pView->OnRButtonDown(f, pt); break;
        case Qt::MiddleButton: m_pView->OnMButtonDown(f, pt); break;
        default: break;
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const unsigned f = MouseFlags(e->buttons(), e->modifiers());
        const QPoint pt = e->position().toPoint();
        switch (e->button()) {
        case Qt::LeftButton: m_pView->OnLButtonUp(f, pt); break;
        case Qt::RightButton: m_pView->OnRButtonUp(f, pt); break;
        case Qt::MiddleButton: m_pView->OnMButtonUp(f, pt); break;
        default: break;
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const unsigned f = MouseFlags(e->buttons(), e->modifiers());
        const QPoint pt = e->position().toPoint();
        switch (e->button()) {
        case Qt::LeftButton: m_pView->OnLButtonDblClk(f, pt); break;
        case Qt::RightButton: m_pView->OnRButtonDblClk(f, pt); break;
        // The middle button has no double click: the second press stays a press.
        case Qt::MiddleButton: m_pView->OnMButtonDown(f, pt); break;
        default: break;
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_pView->OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), e->position().toPoint());
    }

    void wheelEvent(QWheelEvent* e) override
    {
        const int d = std::clamp(e->angleDelta().y(), -32768, 32767);
        if (!m_pView->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()),
                                   static_cast<short>(d), e->position().toPoint()))
            e->ignore();
    }

    static bool IsAltKey(const QKeyEvent* e)
    {
        return (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_Alt;
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Alt combinations belong to the menu and the bars, never to the running command.
        if (IsAltKey(e)) {
            e->ignore();
            return;
        }
        if (const unsigned vk = VirtualKey(e->key()))
            m_pView->OnKeyDown(vk, 1, 0);
        const QString text = e->text();
        for (const QChar c : text)
            m_pView->OnChar(c.unicode(), 1, 0);
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        // A held key repeats its key-down only.
        if (e->isAutoRepeat())
            return;
        if (IsAltKey(e)) {
            e->ignore();
            return;
        }
        if (const unsigned vk = VirtualKey(e->key()))
            m_pView->OnKeyUp(vk, 1, 0);
    }

    // Tab is a key for the running command, not a focus move.
    bool focusNextPrevChild(bool) override { return false; }

private:
    CQDrawView* m_pView;
};

// ---------------------------------------------------------------- view

CQDrawView::CQDrawView(QWidget* parent) : QWidget(parent)
{
    m_pArea = new CDrawArea(this);
    m_pHRuler = new CQRuler(this, false);
    m_pVRuler = new CQRuler(this, true);
    m_pCorner = new CRulerCorner(this, m_pHRuler);
    m_pHBar = new QScrollBar(Qt::Horizontal, this);
    m_pVBar = new QScrollBar(Qt::Vertical, this);
    m_pHBar->setRange(0, 0);
    m_pVBar->setRange(0, 0);

    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSpacing(0);
    m_pGrid->addWidget(m_pCorner, 0, 0);
    m_pGrid->addWidget(m_pHRuler, 0, 1);
    m_pGrid->addWidget(m_pVRuler, 1, 0);
    m_pGrid->addWidget(m_pArea, 1, 1);
    m_pGrid->addWidget(m_pVBar, 1, 2);
    m_pGrid->addWidget(m_pHBar, 2, 1);
    m_pGrid->setRowStretch(1, 1);
    m_pGrid->setColumnStretch(1, 1);

    QObject::connect(m_pHBar, &QScrollBar::valueChanged, this,
                     [this](int v) { OnScroll(true, v); });
    QObject::connect(m_pVBar, &QScrollBar::valueChanged, this,
                     [this](int v) { OnScroll(false, v); });
    setFocusProxy(m_pArea);
}

CQDrawView::~CQDrawView() = default;

void CQDrawView::ShowRuler()
{
    m_bRulerShown = true;
    m_pHRuler->show();
    m_pVRuler->show();
    m_pCorner->show();
}

void CQDrawView::HideRuler()
{
    m_bRulerShown = false;
    m_pHRuler->hide();
    m_pVRuler->hide();
    m_pCorner->hide();
}

void CQDrawView::SetScrollBarRange(const Box2d& extra)
{
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return;
    Box2d box(Pt2d(dc->GetLogMinX(), dc->GetLogMinY()), Pt2d(dc->GetLogMaxX(), dc->GetLogMaxY()));
    const Box2d win = dc->GetLogWndBox();
    box += win;
    box += extra;
    const double s = dc->GetScale();
    m_scrollBox = box;
    m_dScrollScale = s;

    const int w = std::max(1, dc->GetDevWndWidth());
    const int h = std::max(1, dc->GetDevWndHeight());
    m_bSettingBars = true;
    m_pHBar->setRange(0, BarSteps(box.Width() - win.Width(), s));
    m_pHBar->setPageStep(w);
    m_pHBar->setSingleStep(std::max(1, w / 20));
    m_pVBar->setRange(0, BarSteps(box.Height() - win.Height(), s));
    m_pVBar->setPageStep(h);
    m_pVBar->setSingleStep(std::max(1, h / 20));
    m_bSettingBars = false;
}

void CQDrawView::SetScrollBarPos(const Pt2d& origin)
{
    if (m_scrollBox.IsEmpty())
        return;
    m_bSettingBars = true;
    m_pHBar->setValue(BarSteps(origin.x - m_scrollBox.x1, m_dScrollScale));
    m_pVBar->setValue(BarSteps(m_scrollBox.y2 - origin.y, m_dScrollScale));
    m_bSettingBars = false;
}

void CQDrawView::OnScroll(bool horizontal, int value)
{
    if (m_bSettingBars)
        return;
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc || m_scrollBox.IsEmpty())
        return;
    // The bar gives the window's top-left corner; the drawing context keeps its centre.
    Pt2d c = dc->GetCenter();
    if (horizontal)
        c.x = m_scrollBox.x1 + value * m_dScrollScale + dc->DevLenToLogLen(dc->GetDevWndWidth() / 2.0);
    else
        c.y = m_scrollBox.y2 - value * m_dScrollScale - dc->DevLenToLogLen(dc->GetDevWndHeight() / 2.0);
    dc->SetCenter(c);
    dc->Invalidate();
    TakeViewChange();
    UpdateRulers();
    SendMessage(WM_VIEW_CHANGED, 0, 0);
}

bool CQDrawView::TakeViewChange()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return false;
    const double s = dc->GetScale();
    const Pt2d c = dc->GetCenter();
    const int w = dc->GetDevWndWidth();
    const int h = dc->GetDevWndHeight();
    if (s == m_dSeenScale && c == m_seenCenter && w == m_nSeenWidth && h == m_nSeenHeight)
        return false;
    m_dSeenScale = s;
    m_seenCenter = c;
    m_nSeenWidth = w;
    m_nSeenHeight = h;
    return true;
}

void CQDrawView::UpdateRulers()
{
    if (!m_bRulerShown)
        return;
    m_pHRuler->update();
    m_pVRuler->update();
    m_pCorner->update();
}

int CQDrawView::SendMessage(int msg, quintptr wParam, quintptr lParam)
{
    return OnViewMessage(msg, wParam, lParam);
}

unsigned CQDrawView::VirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        || qtKey == Qt::Key_Space)
        return static_cast<unsigned>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<unsigned>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

int CQDrawView::OnViewMessage(int, quintptr, quintptr)
{
    return 0;
}

void CQDrawView::OnDraw(QPainter* painter)
{
    CDrawDC* dc = gf_GetDrawDC();
    const QImage* img = dc ? dc->GetBuffer(1) : nullptr;
    if (!img || img->size() != m_pArea->size())
        painter->fillRect(m_pArea->rect(), Qt::white);
    if (img)
        painter->drawImage(0, 0, *img);
}

void CQDrawView::OnLButtonDown(unsigned, const QPoint&) {}
void CQDrawView::OnLButtonUp(unsigned, const QPoint&) {}
void CQDrawView::OnLButtonDblClk(unsigned, const QPoint&) {}
void CQDrawView::OnRButtonDown(unsigned, const QPoint&) {}
void CQDrawView::OnRButtonUp(unsigned, const QPoint&) {}
void CQDrawView::OnRButtonDblClk(unsigned, const QPoint&) {}
void CQDrawView::OnMButtonDown(unsigned, const QPoint&) {}
void CQDrawView::OnMButtonUp(unsigned, const QPoint&) {}
void CQDrawView::OnMouseMove(unsigned, const QPoint&) {}
bool CQDrawView::OnMouseWheel(unsigned, short, const QPoint&) { return false; }
void CQDrawView::OnKeyDown(unsigned, unsigned, unsigned) {}
void CQDrawView::OnKeyUp(unsigned, unsigned, unsigned) {}
void CQDrawView::OnChar(unsigned, unsigned, unsigned) {}
