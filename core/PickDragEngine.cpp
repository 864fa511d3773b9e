#include "core/PickDragEngine.h"

#include "core/CursorImage.h"
#include "core/GuideLineXor.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Angle.h"
#include "platform/ui/MessageBox.h"

#include <QCursor>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <cmath>

#include "res/PickCursor141.xpm"
#include "res/PickCursor142.xpm"
#include "res/PickCursor145.xpm"
#include "res/PickCursor146.xpm"
#include "res/PickCursor147.xpm"
#include "res/PickCursor148.xpm"
#include "res/PickCursor149.xpm"
#include "res/PickCursor150.xpm"
#include "res/PickCursor151.xpm"
#include "res/PickCursor160.xpm"
#include "res/PickCursor161.xpm"
#include "res/PickCursor162.xpm"
#include "res/PickCursor163.xpm"
#include "res/PickCursor166.xpm"

namespace {

constexpr double RAD_TO_DEG = 57.2957795130823;
// Handle squares and markers, half sizes in pixels.
constexpr int HANDLE_HALF = 3;
constexpr int CENTRE_HALF = 5;

struct CursorRes
{
    int id;
    const char* const* xpm;
    int hotX, hotY;
    Qt::CursorShape fallback;
};

const CursorRes CURSORS[] = {
    {CUR_SCALECENTRE, pick_cursor_166_xpm, 15, 15, Qt::SizeAllCursor},
    {CUR_DIAG_A, pick_cursor_147_xpm, 15, 15, Qt::SizeBDiagCursor},
    {CUR_DIAG_B, pick_cursor_148_xpm, 15, 15, Qt::SizeFDiagCursor},
    {CUR_VERT, pick_cursor_141_xpm, 15, 15, Qt::SizeVerCursor},
    {CUR_HORZ, pick_cursor_145_xpm, 15, 15, Qt::SizeHorCursor},
    {CUR_ENTITY, pick_cursor_163_xpm, 1, 1, Qt::ArrowCursor},
    {CUR_MOVE, pick_cursor_142_xpm, 15, 15, Qt::SizeAllCursor},
    {CUR_COPYMOVE, pick_cursor_162_xpm, 13, 13, Qt::DragCopyCursor},
    {CUR_ROTATE, pick_cursor_146_xpm, 15, 15, Qt::CrossCursor},
    {CUR_CENTRE, pick_cursor_151_xpm, 15, 15, Qt::CrossCursor},
    {CUR_SKEWX, pick_cursor_149_xpm, 15, 15, Qt::SplitHCursor},
    {CUR_SKEWY, pick_cursor_150_xpm, 15, 15, Qt::SplitVCursor},
    {CUR_ROTATENODE, pick_cursor_160_xpm, 1, 1, Qt::ArrowCursor},
    {CUR_NODE, pick_cursor_161_xpm, 1, 1, Qt::PointingHandCursor},
};

bool Within(const QPointF& a, const QPointF& b, int pixels)
{
    return std::fabs(a.x() - b.x()) <= pixels && std::fabs(a.y() - b.y()) <= pixels;
}

QPoint Pixel(const QPointF& p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

bool IsFiniteMatrix(const CMatrix2d& m)
{
    return CEntity::IsTransformable(m) && CEntity::IsMatrixInRange(m);
}

// The factor of a drag along one axis: how far the dragged point went from the anchor compared
// with where it started. A press right on the anchor's line falls back to the handle itself.
double AxisFactor(double last, double start, double handle, double anchor)
{
    double den = start - anchor;
    if (std::fabs(den) < PICK_FLAT_SIZE)
        den = handle - anchor;
    if (std::fabs(den) < PICK_FLAT_SIZE)
        return 1.0;
    return (last - anchor) / den;
}

} // namespace

CPickDragEngine::CPickDragEngine(CPickDragClient* client) : m_pClient(client) {}

// ---------------------------------------------------------------- cursors

QCursor CPickDragEngine::LoadCursor(int id)
{
    for (const CursorRes& c : CURSORS) {
        if (c.id != id)
            continue;
        return gf_MakeCursor(c.xpm, c.hotX, c.hotY, c.fallback);
    }
    return QCursor(Qt::ArrowCursor);
}

void CPickDragEngine::SetCursor(int id)
{
    m_nCursor = id;
    const CDrawDC* dc = gf_GetDrawDC();
    if (QWidget* wnd = dc ? dc->GetWnd() : nullptr)
        wnd->setCursor(LoadCursor(id));
}

int CPickDragEngine::ScaleHandleCursor(int handle, bool shift)
{
    switch (handle) {
    case 0:
    case 4: return CUR_DIAG_A;
    case 2:
    case 6: return CUR_DIAG_B;
    case 1:
    case 5: return CUR_VERT;
    case 3:
    case 7: return CUR_HORZ;
    default: return shift ? CUR_COPYMOVE : CUR_MOVE;
    }
}

int CPickDragEngine::RotateHandleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 5: return CUR_SKEWX;
    case 3:
    case 7: return CUR_SKEWY;
    case 8: return CUR_CENTRE;
    default: return CUR_ROTATE;
    }
}

// ---------------------------------------------------------------- state helpers

void CPickDragEngine::Capture()
{
    if (CCommand* cmd = m_pClient->DragCommand())
        if (CCmdMgr* mgr = cmd->GetCmdMgr())
            mgr->SetCaptureCmd(cmd);
}

void CPickDragEngine::ReleaseCapture()
{
    if (CCommand* cmd = m_pClient->DragCommand())
        if (CCmdMgr* mgr = cmd->GetCmdMgr())
            if (mgr->GetCaptureCmd() == cmd)
                mgr->SetCaptureCmd(nullptr);
}

void CPickDragEngine::SetRotateCentreFromPick()
{
    if (m_pClient->DragPickCount() == 1 && m_pClient->DragPickHead())
        m_ptRotCen = m_pClient->DragPickHead()->m_ptRotCen;
    else
        m_ptRotCen = m_pClient->DragPickBox().GetCenterPt();
}

void CPickDragEngine::EnterRotateMode()
{
    m_nState = PDS_ROTATE;
    m_pRotFrameEnt = m_pClient->DragPickHead();
}

void CPickDragEngine::Reset(int state)
{
    CDrawDC* dc = gf_GetDrawDC();
    if (dc)
        dc->ReleaseCursor();
    ReleaseCapture();
    m_pDragGuide = nullptr;
    m_snap.Clear();
    m_nHitHandle = -1;
    m_nState = state;
}

bool CPickDragEngine::IsMoved(const Pt2d& p) const
{
    const CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return !(p == m_ptStart);
    return Pixel(dc->LPtoDP(p)) != Pixel(dc->LPtoDP(m_ptStart));
}

void CPickDragEngine::InvalidateUnion(const Box2d& before)
{
    Box2d box = before;
    box += m_pClient->DragPickArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
}

// ---------------------------------------------------------------- hit tests

bool CPickDragEngine::HitTestHandle(const Pt2d& p, int& handle) const
{
    handle = -1;
    const CFennix* dm = gf_GetFennix();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc || m_pClient->DragPickCount() <= 0)
        return false;
    Pt2d pts[9];
    QPointF dev[9];
    if (dm->GetPickFrame(m_pClient->DragPickBox(), pts, dev, 8, dc) != 9)
        return false;
    const QPointF q = dc->LPtoDP(p);
    if (m_nState == PDS_ROTATE || m_nState == PDS_MOVECENTRE) {
        for (int h : {0, 2, 4, 6})
            if (Within(q, dev[h], PICK_ROTATE_HANDLE_PIXELS))
                return (handle = h), true;
        for (int h : {1, 3, 5, 7})
            if (Within(q, dev[h], PICK_HANDLE_PIXELS))
                return (handle = h), true;
        if (Within(q, dc->LPtoDP(m_ptRotCen), PICK_ROTATE_HANDLE_PIXELS))
            return (handle = 8), true;
        return false;
    }
    for (int h = 0; h <= 8; ++h)
        if (Within(q, dev[h], PICK_HANDLE_PIXELS))
            return (handle = h), true;
    return false;
}

CEntGuideLine* CPickDragEngine::HitTestGuideLine(const Pt2d& p) const
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return nullptr;
    CPickParam param(dm->GetPickTol(), 3);
    if (!dm->GetPickParamGuildLine(p, param) || !param.GetHead())
        return nullptr;
    return dynamic_cast<CEntGuideLine*>(param.GetHead()->m_pEnt);
}

// ---------------------------------------------------------------- snapping

Pt2d CPickDragEngine::SnapPoint(const Pt2d& p, int mask)
{
    return m_snap.Snap(p, mask);
}

bool CPickDragEngine::SnapBoxToGuideLines(Pt2d& p) const
{
    // The drag moves the box by the mouse displacement from the press point, which lies on the
    // box centre only for the centre handle.
    Box2d moved = m_pClient->DragPickBox();
    moved.Move(p - m_ptStart);
    return CPointSnap::SnapBoxToGuideLines(moved, p);
}

// ---------------------------------------------------------------- transforms

void CPickDragEngine::DragTransform(CMatrix2d& m, int& kind, QString* tip)
{
    m.Identity();
    kind = PICKTRANS_NONE;
    const Box2d box = m_pClient->DragPickBox();
    const Pt2d s = m_ptStart, l = m_ptLast;
    const double W = box.Width(), H = box.Height();
    const Pt2d c = box.GetCenterPt();
    QString text;

    if (m_nState == PDS_ROTATEDRAG) {
        const double a = l.GetAngle(m_ptRotCen) - s.GetAngle(m_ptRotCen);
        m.Rotate(m_ptRotCen.x, m_ptRotCen.y, a);
        kind = TRANS_ROTATE;
        text = QString::asprintf("%s : %.3f", qUtf8Printable(gf_Str("ROTATEANG", "Rotate angle")), a * RAD_TO_DEG);
    } else if (m_nState == PDS_SKEWX) {
        if (box.IsEmpty() || H < PICK_FLAT_SIZE)
            return;
        const double a = std::atan2(l.x - c.x, H);
        if (m_nHitHandle == 1)
            m.ShearX(c.x, box.y2, -a);
        else
            m.ShearX(c.x, box.y1, a);
        kind = TRANS_SHEAR;
    } else if (m_nState == PDS_SKEWY) {
        if (box.IsEmpty() || W < PICK_FLAT_SIZE)
            return;
        const double a = std::atan2(l.y - c.y, W);
        if (m_nHitHandle == 7)
            m.ShearY(box.x2, c.y, -a);
        else
            m.ShearY(box.x1, c.y, a);
        kind = TRANS_SHEAR;
    } else {
        if (box.IsEmpty())
            return;
        const bool shift = (m_nFlags & MK_SHIFT) != 0;
        const bool ctrl = (m_nFlags & MK_CONTROL) != 0;
        const int h = m_nHitHandle;
        double sx = 1.0, sy = 1.0;
        Pt2d A;
        bool scale = false;
        if (h == 0 || h == 2 || h == 4 || h == 6) {
            A = h == 0 ? Pt2d(box.x2, box.y2) : h == 2 ? Pt2d(box.x1, box.y2)
                : h == 4 ? Pt2d(box.x1, box.y1) : Pt2d(box.x2, box.y1);
            const Pt2d handle = h == 0 ? Pt2d(box.x1, box.y1) : h == 2 ? Pt2d(box.x2, box.y1)
                                : h == 4 ? Pt2d(box.x2, box.y2) : Pt2d(box.x1, box.y2);
            const bool flatX = W < PICK_FLAT_SIZE, flatY = H < PICK_FLAT_SIZE;
            if (flatX && flatY) {
                // A box without size cannot be scaled: its corners all sit on one point.
                m.Move(l.x - s.x, l.y - s.y);
                kind = TRANS_MOVE;
                return;
            }
            const double qx = flatX ? 0.0 : AxisFactor(l.x, s.x, handle.x, A.x);
            const double qy = flatY ? 0.0 : AxisFactor(l.y, s.y, handle.y, A.y);
            // A flat side takes the factor of the other one, so no axis collapses.
            double f;
            if (flatX)
                f = std::fabs(qy);
            else if (flatY)
                f = std::fabs(qx);
            else
                f = std::fabs(qx) < std::fabs(qy) ? std::fabs(qx) : std::fabs(qy);
            sx = (!flatX && qx < 0) ? -f : f;
            sy = (!flatY && qy < 0) ? -f : f;
            scale = true;
        } else if (h == 1 || h == 5) {
            if (H < PICK_FLAT_SIZE) {
                m.Move(0, l.y - s.y);
                kind = TRANS_MOVE;
                return;
            }
            if (h == 1) {
                A = Pt2d(c.x, box.y2);
                sy = m_bSnapY ? (box.y2 - m_snap.GetResult().y) / H : AxisFactor(l.y, s.y, box.y1, box.y2);
            } else {
                A = Pt2d(c.x, box.y1);
                sy = m_bSnapY ? (m_snap.GetResult().y - box.y1) / H : AxisFactor(l.y, s.y, box.y2, box.y1);
            }
            scale = true;
        } else if (h == 3 || h == 7) {
            if (W < PICK_FLAT_SIZE) {
                m.Move(l.x - s.x, 0);
                kind = TRANS_MOVE;
                return;
            }
            if (h == 3) {
                A = Pt2d(box.x1, c.y);
                sx = m_bSnapX ? (m_snap.GetResult().x - box.x1) / W : AxisFactor(l.x, s.x, box.x2, box.x1);
            } else {
                A = Pt2d(box.x2, c.y);
                sx = m_bSnapX ? (box.x2 - m_snap.GetResult().x) / W : AxisFactor(l.x, s.x, box.x1, box.x2);
            }
            scale = true;
        } else if (h == 8) {
            double dx = l.x - s.x, dy = l.y - s.y;
            if (ctrl) {
                if (std::fabs(dx) < std::fabs(dy))
                    dx = 0.0;
                else
                    dy = 0.0;
            }
            m.Move(dx, dy);
            kind = TRANS_MOVE;
            text = QString::asprintf("%s : X = %.3f  Y = %.3f", qUtf8Printable(gf_Str("MOVEDIST", "Move distance")), dx, dy);
        } else {
            return;
        }
        if (scale) {
            if (shift) {
                SetCursor(CUR_SCALECENTRE);
                m.Scale(c.x, c.y, 2 * sx - 1, 2 * sy - 1);
            } else {
                m.Scale(A.x, A.y, sx, sy);
            }
            kind = TRANS_SCALE;
            text = QString::asprintf("%s : X = %.3f (%.2f%%) Y = %.3f (%.2f%%)",
                                     qUtf8Printable(gf_Str("ZOOMSCALE", "Zoom scale")), W * sx, sx * 100,
                                     H * sy, sy * 100);
        }
    }

    if (!text.isEmpty()) {
        if (CCommand* cmd = m_pClient->DragCommand())
            cmd->ShowTip(text);
        if (tip)
            *tip = text;
    }
    // A factor of zero or beyond any sensible size makes no entity: the drag gives nothing.
    if (kind != PICKTRANS_NONE && !IsFiniteMatrix(m)) {
        m.Identity();
        kind = PICKTRANS_NONE;
    }
}

int CPickDragEngine::KeyTransform(unsigned key, Qt::KeyboardModifiers mods, const Pt2d& centre, CMatrix2d& m)
{
    m.Identity();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (mods & Qt::ControlModifier) {
        const double angle = (cfg ? cfg->m_dRotateAngle : 90.0) * GM_DEG_TO_RAD;
        switch (key) {
        case VK_LEFT:
        case VK_UP: m.Rotate(centre.x, centre.y, angle); return TRANS_ROTATE;
        case VK_RIGHT:
        case VK_DOWN: m.Rotate(centre.x, centre.y, -angle); return TRANS_ROTATE;
        default: return PICKTRANS_NONE;
        }
    }
    double d = cfg ? cfg->m_dNudgeDist : 1.0;
    if (mods & Qt::ShiftModifier)
        d *= cfg ? cfg->m_dBigNudgeScale : 1.0;
    switch (key) {
    case VK_LEFT: m.Move(-d, 0); return TRANS_MOVE;
    case VK_UP: m.Move(0, d); return TRANS_MOVE;
    case VK_RIGHT: m.Move(d, 0); return TRANS_MOVE;
    case VK_DOWN: m.Move(0, -d); return TRANS_MOVE;
    default: return PICKTRANS_NONE;
    }
}

void CPickDragEngine::DrawDragPreview()
{
    CDrawDC* dc = gf_GetDrawDC();
    CFennix* dm = gf_GetFennix();
    if (!dc)
        return;
    CMatrix2d m;
    int kind = PICKTRANS_NONE;
    DragTransform(m, kind);
    dc->SetCurBuffer(1);
    if (!dc->CopyBuffer(4, 0, 0, SRCCOPY))
        return;
    if (QPainter* painter = dc->GetCurDC()) {
        painter->save();
        painter->setPen(QPen(QColor::fromRgb(gf_GetColor(8)), 0, Qt::SolidLine));
        const QRgb oldColor = dc->GetColor();
        dc->SetColor(gf_GetColor(8));
        m_pClient->DragDrawPicked(dc, m, kind);
        dc->SetColor(oldColor);
        painter->restore();
    }
    if (m_nState == PDS_ROTATEDRAG)
        DrawRotateCentre(dc, m_ptRotCen);
    const CTolvexCfg* cfg = gf_GetCfg();
    if (dm && (!cfg || cfg->m_bShowGuideLine))
        dm->DrawAllGuildLine(dc);
    DrawSnapMark(dc);
    dc->Show(1);
}

// ---------------------------------------------------------------- drawing

void CPickDragEngine::DrawRotateCentre(CDrawDC* dc, const Pt2d& centre)
{
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!p)
        return;
    const QPointF q = dc->LPtoDP(centre);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(7)), 0));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(q, CENTRE_HALF, CENTRE_HALF);
    p->drawLine(q + QPointF(-CENTRE_HALF - 3, 0), q + QPointF(CENTRE_HALF + 3, 0));
    p->drawLine(q + QPointF(0, -CENTRE_HALF - 3), q + QPointF(0, CENTRE_HALF + 3));
    p->restore();
}

void CPickDragEngine::DrawSnapMark(CDrawDC* dc) const
{
    m_snap.DrawMark(dc);
}

void CPickDragEngine::DrawPickFrame(CDrawDC* dc)
{
    CFennix* dm = gf_GetFennix();
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!dm || !p || m_pClient->DragPickCount() <= 0)
        return;
    // Rotate mode belongs to the object it was opened for.
    if ((m_nState == PDS_ROTATE || m_nState == PDS_MOVECENTRE) && m_pClient->DragPickCount() == 1
        && m_pClient->DragPickHead() != m_pRotFrameEnt) {
        m_pRotFrameEnt = nullptr;
        m_nState = PDS_SCALE;
    }
    const bool rotate = m_nState == PDS_ROTATE || m_nState == PDS_MOVECENTRE;
    if (!rotate && m_nState > PDS_SCALE)
        return;
    Pt2d pts[9];
    QPointF dev[9];
    if (dm->GetPickFrame(m_pClient->DragPickBox(), pts, dev, 8, dc) != 9)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(4)), 0));
    if (rotate) {
        // Corners: quarter arcs turning about the corner; sides: short skew bars.
        p->setBrush(Qt::NoBrush);
        for (int h : {0, 2, 4, 6}) {
            const QPointF d = dev[h];
            p->drawArc(QRectF(d.x() - 6, d.y() - 6, 12, 12), 0, 360 * 16);
        }
        for (int h : {1, 5})
            p->drawLine(dev[h] + QPointF(-6, 0), dev[h] + QPointF(6, 0));
        for (int h : {3, 7})
            p->drawLine(dev[h] + QPointF(0, -6), dev[h] + QPointF(0, 6));
        p->restore();
        DrawRotateCentre(dc, m_ptRotCen);
        return;
    }
    p->setBrush(QColor::fromRgb(gf_GetColor(4)));
    for (int h = 0; h < 8; ++h)
        p->drawRect(QRectF(dev[h].x() - HANDLE_HALF, dev[h].y() - HANDLE_HALF, 2 * HANDLE_HALF, 2 * HANDLE_HALF));
    p->drawLine(dev[8] + QPointF(-HANDLE_HALF, -HANDLE_HALF), dev[8] + QPointF(HANDLE_HALF, HANDLE_HALF));
    p->drawLine(dev[8] + QPointF(-HANDLE_HALF, HANDLE_HALF), dev[8] + QPointF(HANDLE_HALF, -HANDLE_HALF));
    p->restore();
}

void CPickDragEngine::XorBand(const Pt2d& a, const Pt2d& b) const
{
    XorBand(gf_GetDrawDC(), a, b);
}

void CPickDragEngine::XorBand(CDrawDC* dc, const Pt2d& a, const Pt2d& b)
{
    // Colour 0xFFFF, dotted, the thinnest pen.
    if (dc)
        dc->XOR_DrawBox(nullptr, a, b, 0xFFFF, 2, 0, 1);
}

void CPickDragEngine::XorGuideLine(CEntGuideLine* line) const
{
    if (line)
        gf_XorGuideLine(gf_GetDrawDC(), line->IsHorizontal(), line->GetCoor());
}

// ---------------------------------------------------------------- mouse

int CPickDragEngine::OnLButtonDown(unsigned flags, const Pt2d& p)
{
    m_nFlags = flags;
    CDrawDC* dc = gf_GetDrawDC();
    if (dc)
        dc->CaptureCursor();
    m_ptStart = m_ptLast = p;
    // A side snap belongs to the drag that found it.
    m_bSnapX = m_bSnapY = false;
    int handle = -1;

    if (m_nState == PDS_ROTATE && HitTestHandle(p, handle)) {
        m_nHitHandle = handle;
        if (handle == 8)
            m_nState = PDS_MOVECENTRE;
        else if (handle % 2 == 0)
            m_nState = PDS_ROTATEDRAG;
        else if (handle == 1 || handle == 5)
            m_nState = PDS_SKEWX;
        else
            m_nState = PDS_SKEWY;
        Capture();
        return 1;
    }

    if (gf_GetFennix() && m_pClient->DragPickCount() > 0) {
        if (m_pClient->DragCanPickMove() && HitTestHandle(p, handle)) {
            m_nHitHandle = handle;
            SetCursor(ScaleHandleCursor(handle, false));
            if (handle == 8) {
                m_ptStart = m_ptLast = m_pClient->DragPickBox().GetCenterPt();
                if (flags & MK_SHIFT) {
                    SetCursor(CUR_COPYMOVE);
                    m_nState = PDS_COPYDRAG;
                    Capture();
                    return 1;
                }
            }
            m_nStateBeforeDrag = m_nState;
            m_nState = PDS_DRAG;
            Capture();
            return 1;
        }
        if (m_pClient->DragPressExtra(flags, p))
            return 1;
        if (m_pClient->DragHitPicked(p)) {
            SetCursor(CUR_MOVE);
            m_nHitHandle = 8;
            m_nStateBeforeDrag = m_nState;
            m_nState = PDS_DRAG;
            Capture();
            return 1;
        }
    }

    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg || cfg->m_bShowGuideLine) {
        if (CEntGuideLine* line = HitTestGuideLine(p)) {
            m_pDragGuide = line;
            m_nStateBeforeGuide = m_nState;
            m_nState = PDS_GUIDEDRAG;
            SetCursor(line->IsHorizontal() ? CUR_VERT : CUR_HORZ);
            XorGuideLine(line);
            Capture();
            return 1;
        }
    }

    CCommand* cmd = m_pClient->DragCommand();
    if (cmd && cmd->GetCmdMgr() && cmd->GetCmdMgr()->GetCurCmd() == cmd) {
        m_nState = PDS_BAND;
        m_pClient->DragRedraw(0);
        // The band starts empty; the first move draws it.
        XorBand(m_ptStart, m_ptLast);
    }
    return 1;
}

int CPickDragEngine::OnMouseMove(unsigned flags, const Pt2d& p)
{
    m_nFlags = flags;
    CDrawDC* dc = gf_GetDrawDC();
    if (!gf_GetFennix())
        return 0;
    int handle = -1;
    switch (m_nState) {
    case PDS_SCALE:
        if (m_pClient->DragPickCount() > 0 && HitTestHandle(p, handle)) {
            SetCursor(ScaleHandleCursor(handle, (flags & MK_SHIFT) != 0));
            return 1;
        }
        if (m_pClient->DragHoverExtra(m_nState, flags, p))
            return 1;
        if (m_pClient->DragHitAny(p)) {
            SetCursor(CUR_ENTITY);
            return 1;
        }
        break;
    case PDS_ROTATE:
        if (m_pClient->DragPickCount() > 0 && HitTestHandle(p, handle)) {
            SetCursor(RotateHandleCursor(handle));
            return 1;
        }
        if (m_pClient->DragHoverExtra(m_nState, flags, p))
            return 1;
        break;
    case PDS_BAND: {
        XorBand(m_ptStart, m_ptLast);
        const Pt2d q = SnapPoint(p, PICK_SNAPMASK);
        XorBand(m_ptStart, q);
        m_ptLast = q;
        return 1;
    }
    case PDS_MOVECENTRE: {
        SetCursor(CUR_CENTRE);
        const Pt2d q = SnapPoint(p, PICK_SNAPMASK);
        if (dc && Pixel(dc->LPtoDP(p)) != Pixel(dc->LPtoDP(m_ptLast))) {
            m_ptRotCen = m_ptLast = q;
            m_pClient->DragRedraw(0);
        }
        return 1;
    }
    case PDS_COPYDRAG:
        SetCursor(CUR_COPYMOVE);
        m_ptLast = SnapPoint(p, PICK_SNAPMASK);
        DrawDragPreview();
        return 1;
    case PDS_DRAG:
        switch (m_nHitHandle) {
        case 0:
        case 4:
        case 2:
        case 6:
            SetCursor(ScaleHandleCursor(m_nHitHandle, false));
            m_ptLast = p;
            break;
        case 1:
        case 5:
            m_ptLast = SnapPoint(p, PICK_SNAPMASK);
            m_bSnapY = m_snap.IsSnapped();
            SetCursor(CUR_VERT);
            break;
        case 3:
        case 7:
            m_ptLast = SnapPoint(p, PICK_SNAPMASK);
            m_bSnapX = m_snap.IsSnapped();
            SetCursor(CUR_HORZ);
            break;
        case 8: {
            SetCursor(CUR_MOVE);
            const Pt2d q = SnapPoint(p, PICK_SNAPMASK);
            Pt2d r = p;
            m_ptLast = SnapBoxToGuideLines(r) ? r : q;
            break;
        }
        default: break;
        }
        DrawDragPreview();
        return 1;
    case PDS_ROTATEDRAG:
        SetCursor(CUR_ROTATE);
        m_ptLast = SnapPoint(p, PICK_SNAPMASK);
        DrawDragPreview();
        return 1;
    case PDS_SKEWX:
    case PDS_SKEWY:
        SetCursor(m_nState == PDS_SKEWX ? CUR_SKEWX : CUR_SKEWY);
        m_ptLast = SnapPoint(p, PICK_SNAPMASK);
        DrawDragPreview();
        return 1;
    case PDS_GUIDEDRAG:
        XorGuideLine(m_pDragGuide);
        SetCursor(CUR_MOVE);
        // Through the data manager, which marks the document changed.
        if (CFennix* dm = gf_GetFennix(); dm && m_pDragGuide)
            dm->MoveGuildLine(m_pDragGuide, SnapPoint(p, PICK_SNAPMASK_GUIDE));
        XorGuideLine(m_pDragGuide);
        return 1;
    case PDS_IDLE:
    case PDS_LOCKED: break;
    default:
        return m_pClient->DragMoveExtra(flags, p);
    }

    // Guide-line hover.
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg || cfg->m_bShowGuideLine) {
        if (const CEntGuideLine* line = HitTestGuideLine(p)) {
            SetCursor(line->IsHorizontal() ? CUR_VERT : CUR_HORZ);
            return 1;
        }
    }
    return 0;
}

int CPickDragEngine::OnLButtonUp(unsigned flags, const Pt2d& p)
{
    m_nFlags = flags;
    CDrawDC* dc = gf_GetDrawDC();
    if (dc)
        dc->ReleaseCursor();
    m_snap.Clear();
    const bool moved = IsMoved(p);
    CMatrix2d m;
    int kind = PICKTRANS_NONE;
    int handle = -1;

    switch (m_nState) {
    case PDS_BAND:
        XorBand(m_ptStart, m_ptLast);
        m_nState = PDS_IDLE;
        m_pClient->DragPickByBand(flags, m_ptStart, m_ptLast);
        m_pClient->DragShowPrompt();
        ReleaseCapture();
        return 1;
    case PDS_SCALE:
        if (HitTestHandle(p, handle) && handle == 8) {
            SetRotateCentreFromPick();
            EnterRotateMode();
            m_pClient->DragRedraw(0);
            ReleaseCapture();
            return 1;
        }
        return 0;
    case PDS_MOVECENTRE:
        if (!moved) {
            m_nState = PDS_SCALE;
        } else {
            EnterRotateMode();
            if (m_pClient->DragPickCount() == 1 && m_pClient->DragPickHead())
                m_pClient->DragPickHead()->m_ptRotCen = m_ptRotCen;
        }
        m_pClient->DragRedraw(0);
        ReleaseCapture();
        m_pClient->DragShowPrompt();
        return 1;
    case PDS_COPYDRAG:
        // No movement test: a Shift-click on the centre duplicates in place.
        DragTransform(m, kind);
        m_pClient->DragApply(m, kind, true);
        m_nState = PDS_SCALE;
        m_pClient->DragRedraw(1);
        ReleaseCapture();
        m_pClient->DragShowPrompt();
        return 1;
    case PDS_DRAG: {
        const Box2d before = m_pClient->DragPickArrayBox();
        if (!moved) {
            SetRotateCentreFromPick();
            if (m_nStateBeforeDrag == PDS_SCALE)
                EnterRotateMode();
            else
                m_nState = PDS_SCALE;
            m_pClient->DragRedraw(0);
        } else {
            DragTransform(m, kind);
            m_pClient->DragApply(m, kind, false);
            m_nState = PDS_SCALE;
            m_pClient->DragRedraw(0);
            InvalidateUnion(before);
        }
        ReleaseCapture();
        m_pClient->DragShowPrompt();
        return 1;
    }
    case PDS_ROTATEDRAG:
    case PDS_SKEWX:
    case PDS_SKEWY: {
        const Box2d before = m_pClient->DragPickArrayBox();
        if (!moved) {
            EnterRotateMode();
            m_pClient->DragRedraw(0);
        } else {
            DragTransform(m, kind);
            m_pClient->DragApply(m, kind, false);
            EnterRotateMode();
            m_pClient->DragRedraw(0);
            InvalidateUnion(before);
        }
        ReleaseCapture();
        m_pClient->DragShowPrompt();
        return 1;
    }
    case PDS_GUIDEDRAG: {
        XorGuideLine(m_pDragGuide);
        CFennix* dm = gf_GetFennix();
        if (dc && dm && m_pDragGuide
            && !dc->GetLogWndBox().IsContains(p, dc->DevLenToLogLen(1)))
            dm->RemoveGuildLine(m_pDragGuide);   // deletes it
        m_pDragGuide = nullptr;
        m_nState = m_nStateBeforeGuide;
        m_pClient->DragRedraw(0);
        ReleaseCapture();
        m_pClient->DragShowPrompt();
        return 1;
    }
    case PDS_IDLE:
    case PDS_ROTATE:
    case PDS_LOCKED:
        return 0;
    default:
        return m_pClient->DragUpExtra(flags, p, moved);
    }
}

int CPickDragEngine::OnLButtonDblClk(const Pt2d& p)
{
    CEntGuideLine* line = HitTestGuideLine(p);
    if (!line)
        return 0;
    double value = line->GetCoor();
    QString text = QString::asprintf("%.3f", value);
    bool ok = false;
    if (gf_DlgInputNumber(value, text, gf_Str("GUIDELINE", "Guildline"), QString(), gf_GetUnitStr(), &ok) != IDOK)
        return 1;
    // A typing slip must not move the line to 0.
    if (!ok) {
        CCommand* cmd = m_pClient->DragCommand();
        MessageBox(cmd && cmd->GetCmdMgr() ? cmd->GetCmdMgr()->GetParantWnd() : nullptr,
                   gf_Str("INPUTNUMBER", "Please input a number!"));
        return 1;
    }
    if (CFennix* dm = gf_GetFennix(); dm && dm->MoveGuildLine(line, value))
        m_pClient->DragRedraw(0);
    return 1;
}
