#include "tools/CmdZoom.h"

#include "core/CommandFactory.h"
#include "core/CursorImage.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Matrix2d.h"
#include "core/PickDragEngine.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

REGISTER_TOLVEX_COMMAND("ZOOM", CCmdZoom)

namespace {

#include "res/ZoomCursor.xpm"
#include "res/PanCursor.xpm"

// Rulers cover the top and left edges; a fit moves the picture off them by this much.
constexpr double RULER_PIXELS = 10.0;

} // namespace

CCmdZoom::CCmdZoom(CCmdMgr* mgr)
    : CCommand(QStringLiteral("ZOOM"), mgr),
      m_hZoomCursor(gf_MakeCursor(zoom_cursor_xpm, 12, 12, Qt::CrossCursor)),
      m_hPanCursor(gf_MakeCursor(pan_cursor_xpm, 15, 15, Qt::OpenHandCursor))
{
    m_nCategory = CMDCAT_ZOOM;
    m_nClassValue = CMDCLASS_NONE;
}

CCmdZoom::~CCmdZoom()
{
    CancelDrag();
}

QString CCmdZoom::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("TOLVEXSTR_CMD_ZOOM"), QStringLiteral("Zoom"));
}

bool CCmdZoom::IsEnable(int nSubCmd) const
{
    if (!IsCmdEnable())
        return false;
    const CFennix* dm = GetDM();
    switch (nSubCmd) {
    case SUB_FIT_PICK:
        return dm && dm->GetPickCount() > 0 && !dm->GetPickBox().IsEmpty();
    case SUB_FIT_DOCUMENT:
        return dm && dm->GetChildCnt() > 0 && !dm->GetBox().IsEmpty();
    default:
        return true;
    }
}

void CCmdZoom::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    // A run in the middle of a drag (the pan shortcut) starts afresh.
    CancelDrag();
    m_nCurSubCmd = nSubCmd;
    m_dwRunValue = 0;

    CDrawDC* dc = gf_GetDrawDC();
    switch (nSubCmd) {
    case SUB_ZOOM_IN:
    case SUB_ZOOM_OUT:
        if (dc) {
            ZoomAbout(dc, dc->GetLogWndCenter(), nSubCmd == SUB_ZOOM_IN ? 0.5 : 2.0);
            dc->Invalidate();
        }
        StopBySelf();
        break;
    case SUB_FIT_PICK:
        if (const CFennix* dm = GetDM(); dm && dc && dm->GetPickCount() > 0)
            FitBox(dc, dm->GetPickBox());
        StopBySelf();
        break;
    case SUB_FIT_DOCUMENT:
        if (const CFennix* dm = GetDM(); dm && dc && dm->GetChildCnt() > 0)
            FitBox(dc, dm->GetBox());
        StopBySelf();
        break;
    case SUB_FIT_WORKAREA:
        if (dc)
            FitBox(dc, GetWorkAreaBox());
        StopBySelf();
        break;
    default:
        // Zoom window and pan wait for the mouse; other numbers leave the tool as it is.
        break;
    }
}

void CCmdZoom::StopBySelf()
{
    CancelDrag();
    RestoreCursor();
    CCommand::StopBySelf();
}

void CCmdZoom::StopByOther()
{
    CancelDrag();
    RestoreCursor();
    CCommand::StopByOther();
}

void CCmdZoom::BreakByOther()
{
    CancelDrag();
    RestoreCursor();
    CCommand::BreakByOther();
}

Box2d CCmdZoom::GetWorkAreaBox()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return Box2d();
    Box2d box(cfg->m_dWorkAreaLeft, cfg->m_dWorkAreaBottom,
              cfg->m_dWorkAreaLeft + cfg->m_dWorkAreaWidth,
              cfg->m_dWorkAreaBottom + cfg->m_dWorkAreaHeight);
    box.Adjust();
    return box;
}

void CCmdZoom::SetBoundedScale(CDrawDC* dc, double scale)
{
    if (!dc || !std::isfinite(scale) || scale <= 0.0)
        return;
    dc->SetScale(std::clamp(scale, MIN_SCALE, MAX_SCALE));
}

void CCmdZoom::ZoomAbout(CDrawDC* dc, const Pt2d& centre, double factor)
{
    SetBoundedScale(dc, dc->GetScale() * factor);
    dc->SetLogWndCenter(centre);
}

void CCmdZoom::FitBox(CDrawDC* dc, const Box2d& box)
{
    const int w = dc ? dc->GetDevWndWidth() : 0;
    const int h = dc ? dc->GetDevWndHeight() : 0;
    if (w <= 0 || h <= 0 || box.IsEmpty())
        return;
    const double rw = (box.x2 - box.x1) / w;
    const double rh = (box.y2 - box.y1) / h;
    // A box without extent (a single point) keeps the scale and is only centred.
    SetBoundedScale(dc, std::max(rw, rh) * FIT_MARGIN);
    Pt2d centre = box.GetCenterPt();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_bShowRuler) {
        const double d = dc->DevLenToLogLen(RULER_PIXELS);
        centre.x -= d;
        centre.y += d;
    }
    dc->SetLogWndCenter(centre);
    dc->Invalidate();
}

QPoint CCmdZoom::DevPoint(const CDrawDC* dc, const Pt2d& point) const
{
    // The manager gives document units; the tool measures its drags in whole pixels.
    const QPointF p = dc->LPtoDP(point);
    const auto px = [](double v) { return int(std::lround(std::clamp(v, -1.0e9, 1.0e9))); };
    return QPoint(px(p.x()), px(p.y()));
}

void CCmdZoom::XorBox(CDrawDC* dc, const QPoint& a, const QPoint& b) const
{
    CPickDragEngine::XorBand(dc, dc->DPtoLP(QPointF(a)), dc->DPtoLP(QPointF(b)));
}

void CCmdZoom::ShowPanPreview(CDrawDC* dc, const QPoint& point)
{
    const Pt2d offset = dc->DPtoLP(QPointF(point)) - dc->DPtoLP(QPointF(m_ptStart));
    CMatrix2d move;
    move.Move(offset.x, offset.y);
    dc->SetCurBuffer(1);
    dc->ClearBuffer(1, gf_GetColor(0));
    dc->CopyBuffer(4, point.x() - m_ptStart.x(), point.y() - m_ptStart.y(), SRCCOPY);
    if (CFennix* dm = GetDM())
        dm->DrawAllGuildLine(dc, &move, 1);
    dc->Show(1);
}

void CCmdZoom::SetToolCursor(const QCursor& cursor)
{
    const CDrawDC* dc = gf_GetDrawDC();
    if (QWidget* wnd = dc ? dc->GetWnd() : nullptr) {
        wnd->setCursor(cursor);
        m_bCursorSet = true;
    }
}

void CCmdZoom::RestoreCursor()
{
    if (!m_bCursorSet)
        return;
    m_bCursorSet = false;
    const CDrawDC* dc = gf_GetDrawDC();
    if (QWidget* wnd = dc ? dc->GetWnd() : nullptr)
        wnd->unsetCursor();
}

void CCmdZoom::CancelDrag()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (m_bBoxDrag && dc) {
        XorBox(dc, m_ptStart, m_ptLast);
        dc->ReleaseCursor();
    }
    if (m_bPanDrag && dc) {
        // The shifted preview is not the document's picture.
        dc->ReleaseCursor();
        dc->Invalidate();
    }
    m_bBoxDrag = 0;
    m_bPanDrag = 0;
}

int CCmdZoom::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return 0;
    const QPoint dev = DevPoint(dc, point);
    switch (m_nCurSubCmd) {
    case SUB_ZOOM_WINDOW:
        dc->CaptureCursor();
        m_ptStart = m_ptLast = dev;
        XorBox(dc, m_ptStart, m_ptLast);
        m_bBoxDrag = 1;
        return 1;
    case SUB_PAN:
        m_bPanDrag = 1;
        m_ptStart = m_ptLast = dev;
        return 1;
    default:
        return 0;
    }
}

int CCmdZoom::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return 0;
    const QPoint dev = DevPoint(dc, point);
    switch (m_nCurSubCmd) {
    case SUB_ZOOM_WINDOW:
        SetToolCursor(m_hZoomCursor);
        if (m_bBoxDrag && (std::abs(dev.x() - m_ptLast.x()) > DRAG_SLOP
                           || std::abs(dev.y() - m_ptLast.y()) > DRAG_SLOP)) {
            XorBox(dc, m_ptStart, m_ptLast);
            XorBox(dc, m_ptStart, dev);
            m_ptLast = dev;
        }
        return 1;
    case SUB_PAN:
        SetToolCursor(m_hPanCursor);
        if (m_bPanDrag && (std::abs(dev.x() - m_ptStart.x()) > DRAG_SLOP
                           || std::abs(dev.y() - m_ptStart.y()) > DRAG_SLOP)) {
            m_ptLast = dev;
            ShowPanPreview(dc, dev);
        }
        return 1;
    default:
        return 0;
    }
}

int CCmdZoom::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return 1;
    const QPoint dev = DevPoint(dc, point);
    // An up without its own down (the press came before the tool was armed) does nothing.
    if (m_nCurSubCmd == SUB_ZOOM_WINDOW && m_bBoxDrag) {
        dc->ReleaseCursor();
        XorBox(dc, m_ptStart, m_ptLast);
        m_bBoxDrag = 0;
        const int dx = std::abs(m_ptStart.x() - m_ptLast.x());
        const int dy = std::abs(m_ptStart.y() - m_ptLast.y());
        const int w = dc->GetDevWndWidth();
        const int h = dc->GetDevWndHeight();
        if (dx > DRAG_SLOP && dy > DRAG_SLOP && w > 0 && h > 0) {
            const double ratio = std::max(double(dx) / w, double(dy) / h);
            const QPoint mid((m_ptStart.x() + m_ptLast.x()) / 2, (m_ptStart.y() + m_ptLast.y()) / 2);
            ZoomAbout(dc, dc->DPtoLP(QPointF(mid)), ratio);
        } else {
            // A click or a thin box zooms in about the release point.
            ZoomAbout(dc, dc->DPtoLP(QPointF(dev)), 0.5);
        }
        dc->Invalidate();
    } else if (m_nCurSubCmd == SUB_PAN && m_bPanDrag) {
        dc->ReleaseCursor();
        m_bPanDrag = 0;
        const Pt2d centre = dc->GetLogWndCenter() + dc->DPtoLP(QPointF(m_ptStart))
                            - dc->DPtoLP(QPointF(dev));
        dc->SetLogWndCenter(centre);
        dc->Invalidate();
    }
    return 1;
}

int CCmdZoom::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    if (m_nCurSubCmd != SUB_ZOOM_WINDOW) {
        StopBySelf();
        return 1;
    }
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return 1;
    const QPoint dev = DevPoint(dc, point);
    CancelDrag();
    ZoomAbout(dc, dc->DPtoLP(QPointF(dev)), 2.0);
    dc->Invalidate();
    return 1;
}

int CCmdZoom::OnRButtonUp(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    return 1;
}

int CCmdZoom::Draw(CDrawDC* pDC, int full)
{
    const int drawn = CCommand::Draw(pDC, full);
    // A repaint rebuilt the picture: the open zoom box goes back on top.
    if (pDC && m_bBoxDrag)
        XorBox(pDC, m_ptStart, m_ptLast);
    return drawn;
}
