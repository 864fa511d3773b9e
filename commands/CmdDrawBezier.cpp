#include "commands/CmdDrawBezier.h"

#include "commands/CurveSections.h"
#include "core/CommandFactory.h"
#include "core/ShellLink.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectBezier2d.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <cmath>
#include <memory>

REGISTER_TOLVEX_COMMAND("DRAWBEZIER", CCmdDrawBezier)

using namespace CurveSections;

namespace {

// A section whose control polygon is shorter than this is dropped.
constexpr double MIN_SECTION = 1e-6;
// Points closer than this are the same point for the pending section.
constexpr double SAME_POINT = 1e-5;
// A node is under the mouse within this many pixels in x and in y.
constexpr double NEAR_PIXELS = 4.0;

// A curve the command may continue: open, made only of single-segment Bezier sections.
bool IsContinuable(const CEntity* e)
{
    const auto* c = dynamic_cast<const CEntCurve2d*>(e);
    if (!c || c->GetType() != ENT_CURVE || c->IsHide() || c->IsLock() || c->m_chain.IsEmpty()
        || c->m_chain.IsClosed())
        return false;
    for (const CSectObject* s = c->m_chain.GetSectHead(); s; s = s->GetNext())
        if (s->GetType() != SECT_BEZIER || s->GetSegCount() != 1)
            return false;
    return true;
}

} // namespace

CCmdDrawBezier::CCmdDrawBezier() : CDrawCmd(QStringLiteral("DRAWBEZIER"), CURSOR_CURVE), m_ctrl(this)
{
}

CCmdDrawBezier::~CCmdDrawBezier()
{
    delete m_pMenu.data();
}

QString CCmdDrawBezier::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("CURVE"), QStringLiteral("Curve"));
}

void CCmdDrawBezier::ShowPromptMsg()
{
    ShowTip(QString());
}

// ---------------------------------------------------------------- run and end

void CCmdDrawBezier::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    if (CFennix* dm = GetDM(); dm && dm->GetPickCount() > 0)
        UnpickAll();
    SetCmdCursor();
    m_nCurSubCmd = nSubCmd;
    ForgetLostCurve();
    switch (nSubCmd) {
    case SUB_DRAW: ResetDrawing(); break;
    case SUB_FINISH: FinishCurve(false); return;
    case SUB_CLOSEFINISH: FinishCurve(true); return;
    default: break;
    }
    Redraw();
    ShowPromptMsg();
}

void CCmdDrawBezier::ResetDrawing()
{
    m_nState = STATE_EMPTY;
    m_gesture = G_NONE;
    m_bReleased = true;
    m_bCtrlDisplay = false;
    m_bDragged = false;
    m_ctrl.Clear();
    m_pSplit = nullptr;
    m_pend.Set(m_ptLast, m_ptLast, m_ptLast, m_ptLast);
    m_pCurve = nullptr;
}

void CCmdDrawBezier::StopBySelf()
{
    EndDrawing();
    CDrawCmd::StopBySelf();
}

void CCmdDrawBezier::StopByOther()
{
    EndDrawing();
    Redraw();
    CDrawCmd::StopByOther();
}

void CCmdDrawBezier::EndDrawing()
{
    m_nState = STATE_STOPPED;
    m_gesture = G_NONE;
    m_bReleased = true;
    CFennix* dm = GetDM();
    if (dm && IsCurveInDocument()) {
        m_pCurve->InitAllNodeFlag(0);
        dm->BeginPick();
        dm->PickEntity(m_pCurve, 1);
        dm->EndPick();
    }
    m_pCurve = nullptr;
}

void CCmdDrawBezier::Continue()
{
    // An interrupting command may have taken the curve out of the document.
    ForgetLostCurve();
    CDrawCmd::Continue();
}

bool CCmdDrawBezier::IsCurveInDocument() const
{
    const CFennix* dm = GetDM();
    if (!dm || !m_pCurve)
        return false;
    // From the end: the curve being drawn is usually the last entity.
    for (const CEntity* e = dm->GetChildTail(); e; e = e->GetPrev())
        if (e == m_pCurve)
            return true;
    return false;
}

void CCmdDrawBezier::ForgetLostCurve()
{
    // Another window (the object list, the property panel) may have deleted the curve: the
    // drawing goes on as a new curve from the pending section.
    if (m_pCurve && !IsCurveInDocument()) {
        m_pCurve = nullptr;
        m_gesture = G_NONE;
        m_ctrl.Clear();
        m_pSplit = nullptr;
    }
}

void CCmdDrawBezier::FinishCurve(bool close)
{
    if (close && m_nState > STATE_EMPTY && m_pCurve && !m_pCurve->m_chain.IsEmpty()) {
        const CBezier tail = Bezier(m_pCurve->m_chain.GetSectTail());
        const CBezier head = Bezier(m_pCurve->m_chain.GetSectHead());
        // Both joints stay smooth.
        CreateCurveEntity(CBezier(tail.P[3], Mirror(tail.P[2], tail.P[3]), Mirror(head.P[1], head.P[0]), head.P[0]));
    }
    StopBySelf();
}

// ---------------------------------------------------------------- keys, menu and codes

int CCmdDrawBezier::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    ForgetLostCurve();
    if (nChar == VK_ESCAPE) {
        StopBySelf();
        return 1;
    }
    if (nChar == VK_CONTROL) {
        if (m_bCtrlDisplay)
            return 0;
        m_bCtrlDisplay = true;
        Redraw();
        return 1;
    }
    if (nChar == 'Z' && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        && m_nCurSubCmd == SUB_DRAW && m_pCurve && !m_pCurve->m_chain.IsEmpty()) {
        RemoveLastSection();
        return 1;
    }
    if (nChar == 'U') {
        OnCtrlMessage(CODE_UNDO_SECTION, nullptr);
        return 1;
    }
    return 0;
}

int CCmdDrawBezier::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    ForgetLostCurve();
    if (nCode == CODE_UNDO_SECTION) {
        RemoveLastSection();
        return 1;
    }
    return nCode == CODE_NOTHING ? 1 : 0;
}

int CCmdDrawBezier::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    Q_UNUSED(nCode);
    Q_UNUSED(pCmdUI);
    return 0;
}

int CCmdDrawBezier::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (m_nState <= STATE_EMPTY) {
        StopBySelf();
        return 1;
    }
    PopupMenu({{ID_MENU_FINISH, gf_Str(QStringLiteral("MENU_FINISH"), QStringLiteral("&Finish"))},
               {ID_MENU_CLOSEFINISH, gf_Str(QStringLiteral("MENU_CLOSEFINISH"), QStringLiteral("&Close and Finish"))}});
    return 1;
}

// ---------------------------------------------------------------- mouse

int CCmdDrawBezier::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    ForgetLostCurve();
    if (m_nCurSubCmd != SUB_DRAW || m_nState == STATE_STOPPED)
        return 1;
    CaptureCursor();
    if (m_nState == STATE_EMPTY) {
        if (TryContinue(point))
            return 1;
        // The first node is taken as pressed, without snapping.
        m_ptLast = point;
        m_pend.Set(point, point, point, point);
        m_nState = STATE_FIRSTNODE;
        m_bReleased = false;
        m_gesture = G_PLAIN;
        Redraw();
        return 1;
    }
    m_gesture = G_NONE;
    if (m_pCurve && (nFlags & MK_CONTROL)) {
        PressCtrl(point);
        return 1;
    }
    if (m_pCurve && PressSpecialSpot(point))
        return 1;
    if (m_pCurve)
        Realign();
    if (m_nState == STATE_FIRSTNODE)
        m_nState = STATE_DRAWING;
    const Pt2d q = SnapPoint(point);
    m_pend.P[2] = m_pend.P[3] = m_ptLast = q;
    ClearSnap();
    m_bReleased = false;
    m_gesture = G_PLAIN;
    Redraw();
    return 1;
}

int CCmdDrawBezier::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    ForgetLostCurve();
    m_ptPointer = SnapPoint(point);
    if (m_nCurSubCmd != SUB_DRAW || m_nState == STATE_STOPPED)
        return 1;
    const bool ctrl = (nFlags & MK_CONTROL) != 0;
    if (!ctrl)
        m_bCtrlDisplay = false;
    // A Ctrl gesture goes on whatever the key does meanwhile.
    if (m_ctrl.GetKind() != CCurveCtrlEdit::NONE) {
        m_ctrl.Move(m_ptPointer);
        Redraw();
        return 1;
    }
    if (ctrl) {
        if (m_pCurve) {
            if (m_gesture == G_INSERT)
                m_gesture = G_NONE;
            m_pSplit = nullptr;
            double t = 0.0;
            SetCmdCursor();
            if (SectionAt(m_ptPointer, LogLen(3), t))
                SetCursorId(CURSOR_ARROW);
        }
        Redraw();
        return 1;
    }
    if (m_gesture == G_NONE)
        Hover(m_ptPointer);
    else
        MoveHeld(m_ptPointer);
    Redraw();
    return 1;
}

int CCmdDrawBezier::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    ForgetLostCurve();
    ReleaseCursor();
    ClearSnap();
    if (m_nCurSubCmd != SUB_DRAW)
        return 1;
    const Gesture g = m_gesture;
    m_gesture = G_NONE;
    switch (g) {
    case G_BOX:
    case G_HANDLE:
    case G_NODE:
    case G_SHAPE: ReleaseCtrl(); break;
    case G_CONTINUE: ReleaseContinue(); break;
    case G_CLOSE: ReleaseClose(); break;
    case G_INSERT: ReleaseInsert(); break;
    case G_PLAIN: ReleasePlain(point); break;
    case G_NONE: return 1;
    }
    Redraw();
    return 1;
}

void CCmdDrawBezier::Hover(const Pt2d& p)
{
    SetCmdCursor();
    if (m_nState == STATE_EMPTY) {
        bool atStart = false;
        if (ContinuationAt(p, atStart))
            SetCursorId(CURSOR_CURVE_CONTINUE);
        return;
    }
    if (m_pCurve && m_bReleased && !m_pCurve->m_chain.IsEmpty()) {
        const CSectObject* head = m_pCurve->m_chain.GetSectHead();
        if (IsNearPixels(head->GetStart(), p)) {
            SetCursorId(CURSOR_CURVE_START);
        } else if (IsNearPixels(m_pCurve->m_chain.GetSectTail()->GetEnd(), p)) {
            SetCursorId(CURSOR_CURVE_END);
        } else {
            for (const CSectObject* s = head->GetNext(); s; s = s->GetNext()) {
                if (IsNearPixels(s->GetStart(), p)) {
                    SetCursorId(CURSOR_CURVE_INNER);
                    return;
                }
            }
            double t = 0.0;
            if (SectionAt(p, LogLen(2), t)) {
                SetCursorId(CURSOR_CURVE_SECTION);
                return;
            }
        }
    }
    if (m_nState >= STATE_FIRSTNODE)
        m_pend.P[2] = m_pend.P[3] = p;
}

void CCmdDrawBezier::MoveHeld(const Pt2d& p)
{
    CFennix* dm = GetDM();
    switch (m_gesture) {
    case G_PLAIN:
        // The drag pulls the node's outgoing handle under the pointer, the incoming one opposite.
        m_pend.P[3] = m_ptLast;
        m_pend.P[2] = Mirror(p, m_ptLast);
        break;
    case G_CONTINUE:
        if (!m_bDragged && m_pCurve && dm) {
            // The last section comes back into the pending one, to be appended again.
            CSectObject* tail = m_pCurve->m_chain.GetSectTail();
            m_pend = Bezier(tail);
            const Box2d tailBox = tail->GetBox();
            dm->BeginUndo(GetSubCmdName(SUB_DRAW));
            if (m_pCurve->m_chain.GetSectCount() < 2) {
                m_pCurve->UD_Delete();
                m_pCurve = nullptr;
            } else {
                m_pCurve->UD_Modify(0);
                m_pCurve->m_chain.RemoveSect(tail);
                delete tail;
                m_pCurve->m_chain.UpdateBox();
            }
            dm->EndUndo();
            if (m_pCurve) {
                m_pCurve->UpdateBox(UPDATEBOX_SELF);
                m_pCurve->UpdateBox(UPDATEBOX_UP);
                m_pCurve->InitAllNodeFlag(0);
                m_pCurve->m_chain.GetSectTail()->SetNodePickFlag(1, 1);
            }
            dm->UpdataBoundBox(0);
            if (CDrawDC* dc = gf_GetDrawDC())
                dc->InvalidateRect(tailBox);
            m_bDragged = true;
            m_ptLast = m_pend.P[3];
        }
        if (m_bDragged)
            m_pend.P[2] = Mirror(p, m_pend.P[3]);
        break;
    case G_CLOSE:
        if (!m_pCurve)
            break;
        if (!m_bDragged) {
            m_bDragged = true;
            m_copy1 = Bezier(m_pCurve->m_chain.GetSectHead());
            m_copy2 = Bezier(m_pCurve->m_chain.GetSectTail());
        }
        {
            // The start node's outgoing handle stays opposite the pointer, at its length.
            m_copy2.P[2] = p;
            Pt2d u = m_copy2.P[3] - m_copy2.P[2];
            if (u.Normalize())
                m_copy1.P[1] = m_copy1.P[0] + u * m_copy1.P[1].Distance(m_copy1.P[0]);
        }
        break;
    case G_INSERT:
        m_bDragged = true;
        m_copy1.P[2] = Mirror(p, m_copy1.P[3]);
        m_copy2.P[1] = p;
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- presses

bool CCmdDrawBezier::TryContinue(const Pt2d& p)
{
    bool atStart = false;
    CEntCurve2d* curve = ContinuationAt(p, atStart);
    CFennix* dm = GetDM();
    if (!curve || !dm)
        return false;
    if (atStart) {
        // Its own undo step: the clicked end becomes the end.
        dm->BeginUndo(GetSubCmdName(SUB_DRAW));
        curve->UD_Modify(0);
        curve->m_chain.Reverse();
        curve->m_chain.UpdateBox();
        dm->EndUndo();
        curve->UpdateBox(UPDATEBOX_SELF);
        curve->UpdateBox(UPDATEBOX_UP);
    }
    m_pCurve = curve;
    m_nState = STATE_DRAWING;
    m_bReleased = false;
    m_gesture = G_CONTINUE;
    m_bDragged = false;
    curve->InitAllNodeFlag(0);
    curve->m_chain.GetSectTail()->SetNodePickFlag(1, 1);
    m_ptLast = curve->m_chain.GetEnd();
    Redraw();
    return true;
}

bool CCmdDrawBezier::PressSpecialSpot(const Pt2d& p)
{
    CSectChain& chain = m_pCurve->m_chain;
    CSectObject* head = chain.GetSectHead();
    if (!head)
        return false;
    const CBezier h = Bezier(head);
    if (IsNearPixels(h.P[0], p)) {
        m_pend.P[2] = Mirror(h.P[1], h.P[0]);
        m_pend.P[3] = h.P[0];
        CreateCurveEntity(m_pend);
        m_gesture = G_CLOSE;
        m_bDragged = false;
        Redraw();
        return true;
    }
    if (IsNearPixels(chain.GetSectTail()->GetEnd(), p)) {
        // The end node's handle is taken back; a drag pulls out a new one.
        m_pend.P[1] = m_pend.P[2] = m_pend.P[3] = m_pend.P[0];
        m_ptLast = m_pend.P[0];
        m_bReleased = false;
        m_gesture = G_PLAIN;
        Redraw();
        return true;
    }
    for (CSectObject* s = head->GetNext(); s; s = s->GetNext()) {
        if (!IsNearPixels(s->GetStart(), p))
            continue;
        Commit([&chain, s] {
            Pt2d* r = Points(s->GetPrev());
            const Pt2d* q = Points(s);
            if (r && q) {
                r[2] = q[2];
                r[3] = q[3];
            }
            chain.RemoveSect(s);
            delete s;
        });
        return true;
    }
    double t = 0.0;
    CSectObject* s = SectionAt(p, LogLen(2), t);
    if (!s)
        return false;
    CBezier first;
    CBezier second;
    Bezier(s).SplitToTwo(t, first, second);
    Commit([&chain, s, &first, &second] {
        if (Pt2d* q = Points(s))
            for (int i = 1; i < 4; ++i)
                q[i] = first.P[i];
        chain.InsertAfter(new CSectBezier2d(second.P[0], second.P[1], second.P[2], second.P[3]), s);
    });
    m_gesture = G_INSERT;
    m_bDragged = false;
    m_pSplit = s;
    m_copy1 = first;
    m_copy2 = second;
    m_copy1.P[2] = m_copy1.P[3];
    m_copy2.P[1] = m_copy2.P[0];
    m_pCurve->InitAllNodeFlag(0);
    Redraw();
    return true;
}

void CCmdDrawBezier::Realign()
{
    const Pt2d end = m_pCurve->m_chain.GetEnd();
    if (end.Distance(m_pend.P[0]) > SAME_POINT) {
        m_pend.P[1] = end + (m_pend.P[1] - m_pend.P[0]);
        m_pend.P[0] = end;
    }
}

void CCmdDrawBezier::PressCtrl(const Pt2d& p)
{
    m_gesture = GestureOf(m_ctrl.Press(m_pCurve, p));
    // A box pick leaves the released flag as it was: no drag of the curve is held.
    if (m_gesture != G_BOX)
        m_bReleased = false;
    Redraw();
}

// ---------------------------------------------------------------- releases

void CCmdDrawBezier::ReleasePlain(const Pt2d& p)
{
    m_bReleased = true;
    if (m_nState == STATE_FIRSTNODE) {
        // The first node's outgoing handle is where the button went up.
        m_pend.P[0] = m_ptLast;
        m_pend.P[1] = p;
        return;
    }
    if (m_nState != STATE_DRAWING)
        return;
    CreateCurveEntity(m_pend);
    m_pend.P[0] = m_pend.P[3];
    m_pend.P[1] = Mirror(m_pend.P[2], m_ptLast);
}

void CCmdDrawBezier::ReleaseContinue()
{
    m_bReleased = true;
    if (m_bDragged) {
        CreateCurveEntity(m_pend);
        m_pend.P[0] = m_pend.P[3];
        m_pend.P[1] = Mirror(m_pend.P[2], m_ptLast);
        return;
    }
    if (!m_pCurve)
        return;
    // The curve goes on smoothly from its end.
    const CBezier tail = Bezier(m_pCurve->m_chain.GetSectTail());
    m_ptLast = tail.P[3];
    m_pend.Set(tail.P[3], Mirror(tail.P[2], tail.P[3]), tail.P[3], tail.P[3]);
}

void CCmdDrawBezier::ReleaseClose()
{
    if (m_bDragged && m_pCurve) {
        CSectChain& chain = m_pCurve->m_chain;
        const CBezier head = m_copy1;
        const CBezier tail = m_copy2;
        Commit([&chain, &head, &tail] {
            Pt2d* h = Points(chain.GetSectHead());
            Pt2d* t = Points(chain.GetSectTail());
            if (!h || !t)
                return;
            h[1] = head.P[1];
            t[2] = tail.P[2];
            t[3] = h[0];
            chain.SetCloseFlag(1);
        });
    }
    // Ready for the next curve; the closed one stays unpicked.
    ResetDrawing();
}

void CCmdDrawBezier::ReleaseInsert()
{
    CSectObject* split = m_pSplit;
    m_pSplit = nullptr;
    if (!split || !m_pCurve)
        return;
    if (m_bDragged) {
        const CBezier first = m_copy1;
        const CBezier second = m_copy2;
        Commit([split, &first, &second] {
            Pt2d* a = Points(split);
            Pt2d* b = Points(split->GetNext());
            if (!a || !b)
                return;
            for (int i = 1; i < 4; ++i)
                a[i] = first.P[i];
            for (int i = 0; i < 3; ++i)
                b[i] = second.P[i];
        });
        // The commit's undo record copied the chain; the sections themselves stay.
    }
    PickNewNode(split);
}

void CCmdDrawBezier::PickNewNode(CSectObject* split)
{
    split->SetNodePickFlag(1, 1);
    if (CSectObject* next = split->GetNext())
        next->SetNodePickFlag(0, 1);
}

void CCmdDrawBezier::ReleaseCtrl()
{
    m_bReleased = true;
    m_ctrl.Release(m_pCurve, m_pend);
}

CCmdDrawBezier::Gesture CCmdDrawBezier::GestureOf(CCurveCtrlEdit::Kind kind)
{
    switch (kind) {
    case CCurveCtrlEdit::HANDLE: return G_HANDLE;
    case CCurveCtrlEdit::NODE: return G_NODE;
    case CCurveCtrlEdit::SHAPE: return G_SHAPE;
    case CCurveCtrlEdit::BOX: return G_BOX;
    case CCurveCtrlEdit::NONE: break;
    }
    return G_NONE;
}

double CCmdDrawBezier::CtrlLogLen(double pixels) const
{
    return LogLen(pixels);
}

Pt2d CCmdDrawBezier::CtrlSnap(const Pt2d& p)
{
    return SnapPoint(p);
}

void CCmdDrawBezier::CtrlCommit(const std::function<void()>& change)
{
    Commit(change);
}

void CCmdDrawBezier::CtrlShapeCursor()
{
    SetCursorId(CURSOR_ARROW);
}

// ---------------------------------------------------------------- changes of the curve

void CCmdDrawBezier::CreateCurveEntity(const CBezier& bez)
{
    CFennix* dm = GetDM();
    if (!dm || bez.GetContexBoxLength() < MIN_SECTION)
        return;
    auto sect = std::make_unique<CSectBezier2d>(bez.P[0], bez.P[1], bez.P[2], bez.P[3]);
    dm->BeginUndo(GetSubCmdName(SUB_DRAW));
    if (!m_pCurve) {
        auto curve = std::make_unique<CEntCurve2d>();
        curve->SetPen(GetDefaultPen());
        curve->m_chain.AddSectToTail(sect.release());
        curve->m_chain.SetCloseFlag(curve->m_chain.IsCanClose());
        curve->m_chain.UpdateBox();
        curve->UpdateBox(UPDATEBOX_SELF);
        if (!curve->UD_AddToChildTail(dm)) {
            dm->EndUndo();
            return;
        }
        m_pCurve = curve.release();
    } else {
        m_pCurve->UD_Modify(0);
        m_pCurve->m_chain.AddSectToTail(sect.release());
        m_pCurve->m_chain.SetCloseFlag(m_pCurve->m_chain.IsCanClose());
        m_pCurve->m_chain.UpdateBox();
    }
    dm->EndUndo();
    m_pCurve->UpdateBox(UPDATEBOX_SELF);
    m_pCurve->UpdateBox(UPDATEBOX_UP);
    // Turned alone by the pick tool, the curve turns about its own centre.
    m_pCurve->m_ptRotCen = m_pCurve->GetBox().GetCenterPt();
    dm->UpdataBoundBox(0);
    m_pCurve->InitAllNodeFlag(0);
    if (CDrawDC* dc = gf_GetDrawDC()) {
        // Into the cached picture: a new section needs no redraw of the whole document.
        const int old = dc->GetCurBuffer();
        dc->SetCurBuffer(2);
        m_pCurve->Draw(dc, 0, nullptr, 0);
        dc->SetCurBuffer(old);
    }
}

template <class F>
void CCmdDrawBezier::Commit(F change)
{
    CFennix* dm = GetDM();
    if (!dm || !m_pCurve)
        return;
    const Box2d before = m_pCurve->GetBox();
    dm->BeginUndo(GetSubCmdName(SUB_DRAW));
    m_pCurve->UD_Modify(0);
    change();
    m_pCurve->m_chain.UpdateBox();
    dm->EndUndo();
    m_pCurve->UpdateBox(UPDATEBOX_SELF);
    m_pCurve->UpdateBox(UPDATEBOX_UP);
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(before + m_pCurve->GetBox());
    Redraw();
}

void CCmdDrawBezier::RemoveLastSection()
{
    CFennix* dm = GetDM();
    if (m_nCurSubCmd != SUB_DRAW || !dm || !m_pCurve || m_pCurve->m_chain.IsEmpty())
        return;
    m_gesture = G_NONE;
    m_bReleased = true;
    CSectChain& chain = m_pCurve->m_chain;
    if (chain.GetSectCount() == 1) {
        // Back to the first node, with its first handle.
        const CBezier only = Bezier(chain.GetSectHead());
        const Box2d box = m_pCurve->GetBox();
        dm->BeginUndo(GetSubCmdName(SUB_DRAW));
        m_pCurve->UD_Delete();
        dm->EndUndo();
        dm->UpdataBoundBox(0);
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->InvalidateRect(box);
        m_pCurve = nullptr;
        m_nState = STATE_FIRSTNODE;
        m_pend.Set(only.P[0], only.P[1], only.P[1], only.P[1]);
        m_ptLast = only.P[0];
    } else {
        Commit([&chain] {
            CSectObject* tail = chain.GetSectTail();
            chain.RemoveSect(tail);
            delete tail;
        });
        if (m_nState > STATE_EMPTY) {
            const CBezier tail = Bezier(chain.GetSectTail());
            const Pt2d out = Mirror(tail.P[2], tail.P[3]);
            m_pend.Set(tail.P[3], out, out, out);
            m_ptLast = tail.P[3];
        }
    }
    Redraw();
    ShowPromptMsg();
}

// ---------------------------------------------------------------- geometry

bool CCmdDrawBezier::DragBezierPoint(CBezier& bez, double t, const Pt2d& f, const Pt2d& g)
{
    return CCurveCtrlEdit::DragBezierPoint(bez, t, f, g);
}

void CCmdDrawBezier::PickNodesInBox(CSectObject* head, const Box2d& box, double tol)
{
    CCurveCtrlEdit::PickNodesInBox(head, box, tol);
}

// ---------------------------------------------------------------- hit tests

double CCmdDrawBezier::LogLen(double pixels) const
{
    const CDrawDC* dc = gf_GetDrawDC();
    return dc ? dc->DevLenToLogLen(pixels) : pixels;
}

bool CCmdDrawBezier::IsNearPixels(const Pt2d& a, const Pt2d& b) const
{
    const CDrawDC* dc = gf_GetDrawDC();
    if (!dc)
        return false;
    const QPointF da = dc->LPtoDP(a);
    const QPointF db = dc->LPtoDP(b);
    return std::fabs(da.x() - db.x()) < NEAR_PIXELS && std::fabs(da.y() - db.y()) < NEAR_PIXELS;
}

CSectObject* CCmdDrawBezier::SectionAt(const Pt2d& p, double tol, double& t) const
{
    if (!m_pCurve)
        return nullptr;
    for (CSectObject* s = m_pCurve->m_chain.GetSectHead(); s; s = s->GetNext()) {
        if (!s->GetBox().IsContains(p, tol))
            continue;
        for (int seg = 0; seg < s->GetSegCount(); ++seg) {
            Pt2d nearPt;
            double dist = 0.0;
            if (s->IsPtOnSegBox(p, seg, tol) && s->GetNearPtAndDist(p, seg, t, nearPt, dist) && dist <= tol)
                return s;
        }
    }
    return nullptr;
}

CEntCurve2d* CCmdDrawBezier::ContinuationAt(const Pt2d& p, bool& atStart) const
{
    const CFennix* dm = GetDM();
    if (!dm)
        return nullptr;
    for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext()) {
        if (!IsContinuable(e))
            continue;
        auto* c = static_cast<CEntCurve2d*>(e);
        const Pt2d start = c->m_chain.GetSectHead()->GetStart();
        const Pt2d end = c->m_chain.GetSectTail()->GetEnd();
        const bool startNearer = start.Distance(p) <= end.Distance(p);
        if (IsNearPixels(startNearer ? start : end, p)) {
            atStart = startNearer;
            return c;
        }
    }
    return nullptr;
}

void CCmdDrawBezier::SetCursorId(int id)
{
    QWidget* wnd = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
    if (wnd)
        wnd->setCursor(GetCommandCursor(id));
}

// ---------------------------------------------------------------- preview

bool CCmdDrawBezier::HasPreview() const
{
    return m_nState >= STATE_FIRSTNODE;
}

CurveOverlay CCmdDrawBezier::BuildOverlay() const
{
    CurveOverlay o;
    if (m_nState < STATE_FIRSTNODE)
        return o;
    const QRgb drag = gf_GetColor(8);

    // The rubber band of the gesture in progress.
    if (m_nCurSubCmd == SUB_DRAW) {
        switch (m_gesture) {
        case G_HANDLE:
        case G_NODE:
        case G_SHAPE:
        case G_BOX: m_ctrl.AddToOverlay(m_pCurve, o); break;
        case G_CLOSE:
            // Before the first move the closing section is part of the curve already.
            if (m_bDragged) {
                o.curves.push_back({m_copy1, drag});
                o.curves.push_back({m_copy2, drag});
            }
            break;
        case G_INSERT:
            o.curves.push_back({m_copy1, drag});
            o.curves.push_back({m_copy2, drag});
            o.arms.emplace_back(m_copy1.P[2], m_copy1.P[3]);
            o.arms.emplace_back(m_copy2.P[0], m_copy2.P[1]);
            o.squares.push_back(m_copy1.P[2]);
            o.squares.push_back(m_copy2.P[1]);
            break;
        default:
            if (m_bCtrlDisplay)
                break;
            o.AddPlainBand(m_pend, m_ptLast, !m_bReleased, m_pCurve != nullptr, m_nState == STATE_DRAWING);
            break;
        }
    }

    // The nodes of the curve, and the handles of a single picked node.
    if (m_pCurve)
        o.AddNodes(m_pCurve->m_chain, m_gesture != G_HANDLE);

    return o;
}

void CCmdDrawBezier::DrawPreview(CDrawDC* dc, QPainter* p)
{
    BuildOverlay().Paint(dc, p);
}
