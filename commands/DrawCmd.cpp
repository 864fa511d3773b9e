#include "commands/DrawCmd.h"

#include "core/CursorImage.h"
#include "core/ShellLink.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

#include "res/CurveAddNodeCursor.xpm"
#include "res/CurveContinueCursor.xpm"
#include "res/CurveDelNodeCursor.xpm"
#include "res/CurveEndCursor.xpm"
#include "res/CurveStartCursor.xpm"
#include "res/DrawCircleCursor.xpm"
#include "res/DrawBarCodeCursor.xpm"
#include "res/DrawCurveCursor.xpm"
#include "res/DrawEllipseCursor.xpm"
#include "res/DrawLineCursor.xpm"
#include "res/DrawPointCursor.xpm"
#include "res/DrawPolygonCursor.xpm"
#include "res/DrawRectCursor.xpm"
#include "res/DrawTextCursor.xpm"
#include "res/PickCursor160.xpm"
#include "res/PickCursor163.xpm"
#include "res/TrimCutCursor.xpm"
#include "res/TrimPieceCursor.xpm"

// Half the side of the snap marker's square, in pixels.
constexpr int SNAP_MARK_HALF = 4;

} // namespace

CDrawCmd::CDrawCmd(const QString& name, int cursorId) : CCommand(name, nullptr), m_nCursorId(cursorId)
{
    m_nCategory = CMDCAT_DRAW;
    m_nClassValue = CMDCLASS_REPEAT;
}

bool CDrawCmd::HasDrawRight()
{
    return gf_HasRight(QUser::WORD_DRAWENTITY);
}

int CDrawCmd::GetDefaultPen()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nDefaultPen : 0;
}

bool CDrawCmd::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return HasDrawRight() && IsCmdEnable();
}

void CDrawCmd::StopBySelf()
{
    ReleaseCursor();
    RestoreCursor();
    m_nState = 0;
    ClearSnap();
    CCommand::StopBySelf();
    // The command that runs now draws the view without this one's preview.
    RedrawView();
}

void CDrawCmd::StopByOther()
{
    ReleaseCursor();
    RestoreCursor();
    ClearSnap();
    CCommand::StopByOther();
}

void CDrawCmd::BreakByOther()
{
    ReleaseCursor();
    RestoreCursor();
    ClearSnap();
    CCommand::BreakByOther();
}

// ---------------------------------------------------------------- snapping

Pt2d CDrawCmd::SnapPoint(const Pt2d& p, int mask)
{
    return m_snap.Snap(p, mask);
}

// ---------------------------------------------------------------- cursor and capture

void CDrawCmd::SetCmdCursor()
{
    if (!m_nCursorId)
        return;
    QWidget* wnd = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
    if (!wnd)
        return;
    // Set on every move: another tool may have changed it meanwhile.
    wnd->setCursor(GetCommandCursor(m_nCursorId));
    m_bCursorSet = true;
}

void CDrawCmd::SetCmdCursor(int cursorId)
{
    m_nCursorId = cursorId;
    SetCmdCursor();
}

QCursor CDrawCmd::GetCommandCursor(int cursorId)
{
    // A cross hair with the shape drawn beside it; the point taken is the cross hair's centre.
    static const struct
    {
        int id;
        const char* const* xpm;
    } CURSORS[] = {
        {CURSOR_LINE, draw_line_cursor_xpm},         {CURSOR_RECT, draw_rect_cursor_xpm},
        {CURSOR_CIRCLE, draw_circle_cursor_xpm},     {CURSOR_ELLIPSE, draw_ellipse_cursor_xpm},
        {CURSOR_POLYGON, draw_polygon_cursor_xpm},
        {CURSOR_POINT, draw_point_cursor_xpm},       {CURSOR_CURVE, draw_curve_cursor_xpm},
        {CURSOR_CURVE_START, curve_start_cursor_xpm}, {CURSOR_CURVE_END, curve_end_cursor_xpm},
        {CURSOR_CURVE_INNER, curve_del_node_cursor_xpm}, {CURSOR_CURVE_SECTION, curve_add_node_cursor_xpm},
        {CURSOR_CURVE_CONTINUE, curve_continue_cursor_xpm},
        {CURSOR_TEXT, draw_text_cursor_xpm},         {CURSOR_BARCODE, draw_barcode_cursor_xpm},
        {CURSOR_TRIM_CUT, trim_cut_cursor_xpm},      {CURSOR_TRIM_PIECE, trim_piece_cursor_xpm},
    };
    for (const auto& c : CURSORS)
        if (c.id == cursorId)
            return gf_MakeCursor(c.xpm, 8, 8, Qt::CrossCursor);
    // Arrows pointing with their tip: the pick tool's pictures of the same resources.
    static const struct
    {
        int id;
        const char* const* xpm;
    } ARROWS[] = {
        {CURSOR_ARROW, pick_cursor_160_xpm},
        {CURSOR_ARROW_CURVE, pick_cursor_163_xpm},
    };
    for (const auto& c : ARROWS)
        if (c.id == cursorId)
            return gf_MakeCursor(c.xpm, 1, 1, Qt::ArrowCursor);
    return QCursor(Qt::CrossCursor);
}

void CDrawCmd::RestoreCursor()
{
    if (!m_bCursorSet)
        return;
    m_bCursorSet = false;
    if (QWidget* wnd = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr)
        wnd->unsetCursor();
}

void CDrawCmd::CaptureCursor()
{
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->CaptureCursor();
        m_bCaptured = true;
    }
}

bool CDrawCmd::ReleaseCursor()
{
    if (!m_bCaptured)
        return false;
    m_bCaptured = false;
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->ReleaseCursor();
    return true;
}

// ---------------------------------------------------------------- picks and drawing

void CDrawCmd::UnpickAll()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0)
        return;
    // Bracketed, so the object list and the property panel do not go on showing old picks
    // when no entity follows.
    dm->BeginPick();
    dm->ResetPickParam();
    dm->EndPick();
}

void CDrawCmd::RedrawView()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (dc && GetCmdMgr())
        GetCmdMgr()->Draw(dc, 0);
}

void CDrawCmd::DrawPreview(CDrawDC* dc, QPainter* p)
{
    Q_UNUSED(dc);
    Q_UNUSED(p);
}

int CDrawCmd::Draw(CDrawDC* pDC, int full)
{
    const int drawn = CCommand::Draw(pDC, full);
    if (!drawn || !pDC || (!HasPreview() && !m_snap.IsSnapped()))
        return drawn;
    const int oldBuffer = pDC->GetCurBuffer();
    pDC->SetCurBuffer(1);
    if (QPainter* p = pDC->GetCurDC()) {
        // Another command may have left XOR mode or a brush on the shared painter.
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(QColor::fromRgb(gf_GetColor(7)), 0));
        if (HasPreview())
            DrawPreview(pDC, p);
        if (m_snap.IsSnapped())
            DrawSnapMarker(pDC, p);
        p->restore();
    }
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    return drawn;
}

void CDrawCmd::DrawSnapMarker(CDrawDC* dc, QPainter* p) const
{
    const QPointF c = dc->LPtoDP(m_snap.GetResult());
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(5)), 0));
    const double h = SNAP_MARK_HALF;
    p->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
    p->drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
    p->drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
}

// ---------------------------------------------------------------- commit

CEntity* CDrawCmd::CommitEntity(CEntity* ent, int nSubCmd, bool recalc)
{
    std::unique_ptr<CEntity> own(ent);
    CFennix* dm = GetDM();
    if (!own || !dm)
        return nullptr;
    CDrawDC* dc = gf_GetDrawDC();
    dm->BeginUndo(GetSubCmdName(nSubCmd));
    dm->BeginPick();
    own->SetPen(GetDefaultPen());
    if (recalc)
        own->ReCalcCurve();
    own->UpdateBox(UPDATEBOX_SELF);
    // Turned alone by the pick tool, a new shape turns about its own centre, not the origin.
    if (!own->GetBox().IsEmpty())
        own->m_ptRotCen = own->GetBox().GetCenterPt();
    if (!own->UD_AddToChildTail(dm)) {
        dm->EndPick();
        dm->EndUndo();
        return nullptr;
    }
    CEntity* added = own.release();
    dm->UpdateBox(UPDATEBOX_SELF);
    dm->PickEntity(added, 1);
    if (dc) {
        // Into the cached picture, so the redraw below needs no full redraw of the document.
        dc->SetCurBuffer(2);
        added->Draw(dc, 0, nullptr, 0);
        dc->SetCurBuffer(1);
    }
    dm->EndPick();
    dm->EndUndo();
    dm->UpdataBoundBox(0);
    RedrawView();
    return added;
}

int CDrawCmd::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    return nCode == CTRLMSG_NAV_FIRST ? 1 : 0;
}

int CDrawCmd::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    Q_UNUSED(nCode);
    Q_UNUSED(pCmdUI);
    return 0;
}

void CDrawCmd::PopupMenu(std::initializer_list<MenuItem> items)
{
    CCmdMgr* mgr = GetCmdMgr();
    QWidget* parent = mgr ? mgr->GetParantWnd() : nullptr;
    if (!parent)
        return;
    if (m_pMenu)
        m_pMenu->close();
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        QAction* action = menu->addAction(item.text);
        action->setData(item.id);
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [id] { gf_PostCommand(id); });
    }
    m_pMenu = menu;
    menu->popup(parent->mapToGlobal(mgr->GetMouseDevPoint()));
}
