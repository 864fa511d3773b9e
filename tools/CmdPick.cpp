#include "tools/CmdPick.h"

#include "app/CommandFactory.h"
#include "app/EntityTypeName.h"
#include "app/MenuRouter.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/CmdUI.h"
#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/DrawColors.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/EntGroup.h"
#include "platform/fennix/EntGuideLine.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/QUser.h"
#include "platform/fennix/QUserMgr.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TlxFile.h"
#include "platform/fennix/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "tools/DlgPickByPen.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <cmath>
#include <vector>

REGISTER_TOLVEX_COMMAND("PICK", CCmdPick)

namespace {

constexpr int WORKMODE_NOEDIT = 2;
constexpr int MENU_REPEAT1 = 40004;
constexpr int MENU_REPEAT2 = 40005;
constexpr int MENU_CAMERA = 10026;
constexpr int MENU_SNAPGRID = 32790;
constexpr int MENU_SNAPGUIDE = 32788;
constexpr int MENU_SNAPOBJECT = 32789;
constexpr int MENU_CUT = 57635;
constexpr int MENU_COPY = 57634;
constexpr int MENU_PASTE = 57637;

// Control codes of the pick panel.
enum PickCtrl {
    PICKCTRL_DELETE = 4097,
    PICKCTRL_ALL,
    PICKCTRL_INVERT,
    PICKCTRL_LOCK,
    PICKCTRL_UNLOCK,
    PICKCTRL_UNLOCKALL,
    PICKCTRL_ORIGIN,
    PICKCTRL_BYPEN,
    PICKCTRL_MIRRORX,
    PICKCTRL_MIRRORY,
    PICKCTRL_SHOW,
    PICKCTRL_HIDE,
};

// Sub-commands.
enum PickSub {
    SUB_PICK = 0,
    SUB_DELETE = 1,
    SUB_ALL = 2,
    SUB_INVERT = 3,
    SUB_LOCK = 5,
    SUB_UNLOCK = 6,
    SUB_UNLOCKALL = 7,
    SUB_CUT = 18,
    SUB_COPY = 19,
    SUB_PASTE = 20,
    SUB_ORIGIN = 21,
    SUB_BYPEN = 22,
    SUB_MIRRORX = 23,
    SUB_MIRRORY = 24,
    SUB_SHOW = 25,
    SUB_HIDE = 26,
    SUB_SINGLE = 100,
};

// The current user's right; without a user manager nobody is restricted.
bool HasRight(int word)
{
    const QUserMgr* users = gf_GetUserMgr();
    if (!users)
        return true;
    const QUser* user = users->GetCurUser();
    return user && user->GetWord(word) != 0;
}

bool CanPickMove() { return HasRight(QUser::WORD_PICKMOVE); }
bool CanEditEntity() { return HasRight(QUser::WORD_EDITENTITY); }

bool IsNoEditMode()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == WORKMODE_NOEDIT;
}

std::vector<CEntity*> TopLevel(const CFennix* dm)
{
    std::vector<CEntity*> out;
    for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        out.push_back(e);
    return out;
}

bool IsNodeKind(const CEntity* e)
{
    const int t = e->GetType() & 0xFFFF;
    return (t >= ENT_CURVE && t <= ENT_POLYGON) || t == ENT_COMBINE;
}

bool ClipboardHasPrivate(const QMimeData* data)
{
    const QString mime = CCmdPick::GetClipboardMimeType();
    return data && !mime.isEmpty() && data->hasFormat(mime);
}

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

CCmdPick::CCmdPick(CCmdMgr* mgr) : CCommand(QStringLiteral("PICK"), mgr), m_engine(this)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_DEFAULT;
}

CCmdPick::~CCmdPick()
{
    EndNodeDrag();
    if (m_pPopup)
        delete m_pPopup.data();
}

// ---------------------------------------------------------------- sub-commands

QString CCmdPick::GetSubCmdName(int nSubCmd) const
{
    switch (nSubCmd) {
    case 0: return gf_Str("PICK", "Pick");
    case 1: return gf_Str("PICK_DEL", "Pick delete");
    case 2: return gf_Str("PICK_ALL", "Pick All");
    case 3: return gf_Str("PICK_INV", "Pick reverse");
    case 5: return gf_Str("PICK_LOCK", "Pick lock");
    case 6: return gf_Str("PICK_UNLOCK", "Pick unlock");
    case 10:
    case 11:
    case 12:
    case 13: return gf_Str("PICK_SCALE", "Pick scale");
    case 14: return gf_Str("PICK_MOVE", "Pick move");
    case 15: return gf_Str("PICK_COPY", "Pick copy");
    case 16: return gf_Str("PICK_ROTATE", "Pick rotate");
    case 18: return gf_Str("PICK_CUT", "Pick cut");
    case 19: return gf_Str("PICK_COPY", "Pick copy");
    case 20: return gf_Str("PICK_PASTE", "Pick paste");
    case 21: return gf_Str("PICK_CENTER", "Pick center");
    case 22: return gf_Str("PICK_PEN", "Pick by pen");
    case 23: return gf_Str("MIRROR", "Mirror") + QStringLiteral(" X");
    case 24: return gf_Str("MIRROR", "Mirror") + QStringLiteral(" Y");
    case 25: return gf_Str("SHOW", "Show");
    case 26: return gf_Str("HIDE", "Hide");
    default: return QString();
    }
}

bool CCmdPick::IsEnable(int nSubCmd) const
{
    if (!IsCmdEnable())
        return false;
    const CFennix* dm = GetDM();
    const int picks = dm ? dm->GetPickCount() : 0;
    switch (nSubCmd) {
    case SUB_PICK:
    case SUB_ALL:
    case SUB_INVERT: return true;
    case SUB_DELETE:
    case SUB_CUT:
    case SUB_COPY:
    case SUB_MIRRORX:
    case SUB_MIRRORY:
    case SUB_SHOW:
    case SUB_HIDE: return CanEditEntity() && picks > 0;
    case SUB_LOCK:
    case SUB_ORIGIN: return CanPickMove() && picks > 0;
    case SUB_UNLOCK:
        return CanPickMove() && dm && dm->GetPickLockCount() > 0 && m_engine.GetState() == PDS_LOCKED;
    case SUB_UNLOCKALL: return CanPickMove() && dm && dm->GetLockCount() > 0;
    case SUB_PASTE: {
        if (!CanEditEntity())
            return false;
        const QClipboard* cb = Clipboard();
        const QMimeData* data = cb ? cb->mimeData() : nullptr;
        return data && (ClipboardHasPrivate(data) || data->hasImage());
    }
    case SUB_BYPEN: return dm && dm->GetChildHead();
    case SUB_SINGLE: return picks == 1;
    default: return false;
    }
}

void CCmdPick::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    m_nCurSubCmd = nSubCmd;
    ShowPromptMsg();
    switch (nSubCmd) {
    case SUB_PICK: {
        CFennix* dm = GetDM();
        CDrawDC* dc = gf_GetDrawDC();
        if (dm && dm->GetPickCount() > 0 && dc && dc->GetDC(2)) {
            m_engine.SetState(PDS_SCALE);
            RedrawPick(0);
        }
        break;
    }
    case SUB_DELETE: DeletePicked(); break;
    case SUB_ALL: PickAll(); break;
    case SUB_INVERT: InvertPick(); break;
    case SUB_LOCK: LockPicked(); break;
    case SUB_UNLOCK: UnlockPicked(); break;
    case SUB_UNLOCKALL: UnlockAll(); break;
    case SUB_CUT:
        // Deleting after a failed copy would lose the entities.
        if (CopyToClipboard())
            DeletePicked();
        break;
    case SUB_COPY: CopyToClipboard(); break;
    case SUB_PASTE: PasteFromClipboard(); break;
    case SUB_ORIGIN: MoveToOrigin(); break;
    case SUB_BYPEN: PickByPen(); break;
    case SUB_MIRRORX: Mirror(true); break;
    case SUB_MIRRORY: Mirror(false); break;
    case SUB_SHOW: ShowHidePicked(false); break;
    case SUB_HIDE: ShowHidePicked(true); break;
    default: break;
    }
}

void CCmdPick::StopBySelf()
{
    // The default tool never ends itself.
}

void CCmdPick::BreakByOther()
{
    // A drag in progress is dropped without a transform.
    EndNodeDrag();
    const CFennix* dm = GetDM();
    m_engine.Reset(dm && dm->GetPickCount() > 0 ? PDS_SCALE : PDS_IDLE);
    RedrawPick(0);
    CCommand::BreakByOther();
}

void CCmdPick::Continue()
{
    CCommand::Continue();
    RedrawPick(0);
}

int CCmdPick::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    if (nMsg != CMD_DOCUMENT_OPENED)
        return 0;
    // The entities the tool pointed at are gone.
    EndNodeDrag();
    m_engine.Reset(PDS_IDLE);
    m_engine.SetRotateFrameEnt(nullptr);
    return 0;
}

// ---------------------------------------------------------------- mouse

int CCmdPick::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    return m_engine.OnLButtonDown(nFlags, point);
}

int CCmdPick::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    return m_engine.OnMouseMove(nFlags, point);
}

int CCmdPick::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    return m_engine.OnLButtonUp(nFlags, point);
}

int CCmdPick::OnLButtonDblClk(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CEntGuideLine* line = HitTestGuideLine(point);
    if (!line)
        return 0;
    QString text = QString::asprintf("%.3f", line->GetCoor());
    if (gf_DlgInputOne(text, gf_Str("GUIDELINE", "Guildline"), QString(), gf_GetUnitStr()) != IDOK)
        return 1;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A typing slip must not move the line to 0.
    if (!ok || !std::isfinite(value)) {
        MessageBox(GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr,
                   gf_Str("INPUTNUMBER", "Please input a number!"));
        return 1;
    }
    if (CFennix* dm = GetDM(); dm && dm->MoveGuildLine(line, value))
        RedrawPick(0);
    return 1;
}

// ---------------------------------------------------------------- hit tests

CEntity* CCmdPick::HitTestEntity(const Pt2d& p) const
{
    CFennix* dm = GetDM();
    if (!dm || !CanPickMove())
        return nullptr;
    CPickParam param(dm->GetPickTol(), 3);
    if (!dm->GetPickParam(p, param) || !param.GetHead() || !param.GetHead()->m_pEnt)
        return nullptr;
    return param.GetHead()->m_pEnt->GetTopEntity();
}

CEntGuideLine* CCmdPick::HitTestGuideLine(const Pt2d& p) const
{
    return m_engine.HitTestGuideLine(p);
}

bool CCmdPick::HitTestNode(const Pt2d& p, CEntity* ent, NodePosParam& node) const
{
    if (!ent || !CanPickMove() || !IsNodeKind(ent))
        return false;
    CFennix* dm = GetDM();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc)
        return false;
    NodePickParam param;
    param.m_dTol = dc->DevLenToLogLen(PICK_HANDLE_PIXELS);
    if (!dm->GetPickNodeParam(p, param, 1, ent))
        return false;
    node = param.m_result;
    return node.m_pEnt != nullptr;
}

// ---------------------------------------------------------------- engine client

Box2d CCmdPick::DragPickBox() const
{
    const CFennix* dm = GetDM();
    return dm ? dm->GetPickBox() : Box2d();
}

Box2d CCmdPick::DragPickArrayBox() const
{
    const CFennix* dm = GetDM();
    return dm ? dm->GetPickArrayBox() : Box2d();
}

int CCmdPick::DragPickCount() const
{
    const CFennix* dm = GetDM();
    return dm ? dm->GetPickCount() : 0;
}

CEntity* CCmdPick::DragPickHead() const
{
    const CFennix* dm = GetDM();
    return dm ? dm->GetPickHead() : nullptr;
}

bool CCmdPick::DragCanPickMove() const
{
    return CanPickMove();
}

CEntity* CCmdPick::DragHitPicked(const Pt2d& p)
{
    CEntity* e = HitTestEntity(p);
    return e && e->IsPicked() ? e : nullptr;
}

CEntity* CCmdPick::DragHitAny(const Pt2d& p)
{
    return HitTestEntity(p);
}

int CCmdPick::DragPressExtra(unsigned flags, const Pt2d& p)
{
    Q_UNUSED(flags);
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() != 1)
        return 0;
    NodePosParam node;
    if (!HitTestNode(p, dm->GetPickHead(), node))
        return 0;
    m_engine.SetCursor(CUR_NODE);
    m_pNodeEnt = node.m_pEnt;
    m_pWorkCopy = m_pNodeEnt->GetTreeCopy();
    if (!m_pWorkCopy || !HitTestNode(p, m_pWorkCopy, m_dragNode)) {
        EndNodeDrag();
        return 0;
    }
    m_nStateBeforeNode = m_engine.GetState();
    m_engine.SetState(PDS_NODEDRAG);
    if (CCmdMgr* mgr = GetCmdMgr())
        mgr->SetCaptureCmd(this);
    return 1;
}

int CCmdPick::DragHoverExtra(int state, unsigned flags, const Pt2d& p)
{
    Q_UNUSED(flags);
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() != 1)
        return 0;
    NodePosParam node;
    if (HitTestNode(p, dm->GetPickHead(), node)) {
        m_engine.SetCursor(state == PDS_ROTATE ? CUR_ROTATENODE : CUR_NODE);
        return 1;
    }
    if (state != PDS_SCALE || (dm->GetPickHead()->GetType() & 0xFFFF) != ENT_SUPERTEXT)
        return 0;
    // The two resize marks beside a text with elements.
    CDrawDC* dc = gf_GetDrawDC();
    const Box2d box = dm->GetPickBox();
    if (!dc || box.IsEmpty())
        return 0;
    const QPointF q = dc->LPtoDP(p);
    const QPointF a = dc->LPtoDP(Pt2d(box.x2, box.y1)) + QPointF(19, 6);
    const QPointF b = dc->LPtoDP(Pt2d(box.x1, box.y1)) + QPointF(6, 19);
    if (std::fabs(q.x() - a.x()) <= 6 && std::fabs(q.y() - a.y()) <= 6) {
        m_engine.SetCursor(CUR_HORZ);
        return 1;
    }
    if (std::fabs(q.x() - b.x()) <= 6 && std::fabs(q.y() - b.y()) <= 6) {
        m_engine.SetCursor(CUR_VERT);
        return 1;
    }
    return 0;
}

int CCmdPick::DragMoveExtra(unsigned flags, const Pt2d& p)
{
    Q_UNUSED(flags);
    if (m_engine.GetState() != PDS_NODEDRAG)
        return 0;
    m_engine.SetCursor(CUR_NODE);
    const Pt2d q = m_engine.SnapPoint(p, PICK_SNAPMASK);
    CDrawDC* dc = gf_GetDrawDC();
    if (dc) {
        const QPointF a = dc->LPtoDP(p), b = dc->LPtoDP(m_engine.GetLastPoint());
        if (std::fabs(a.x() - b.x()) > 1 || std::fabs(a.y() - b.y()) > 1) {
            m_engine.SetLastPoint(q);
            DrawNodeDragPreview();
        }
    }
    return 1;
}

int CCmdPick::DragUpExtra(unsigned flags, const Pt2d& p, bool moved)
{
    Q_UNUSED(flags);
    Q_UNUSED(p);
    if (m_engine.GetState() != PDS_NODEDRAG)
        return 0;
    CFennix* dm = GetDM();
    if (!moved || !dm || !m_pNodeEnt || !m_pWorkCopy) {
        EndNodeDrag();
        m_engine.SetState(m_nStateBeforeNode);
        RedrawPick(0);
    } else {
        Box2d box = m_pNodeEnt->GetArrayBox();
        box += m_pWorkCopy->GetArrayBox();
        dm->ResetPickParam();
        dm->BeginUndo(GetSubCmdName(m_nCurSubCmd));
        dm->BeginPick();
        CEntity* copy = m_pWorkCopy;
        if (m_pNodeEnt->UD_Replace(copy)) {
            m_pWorkCopy = nullptr;   // the document holds it now
            copy->UpdateBox(UPDATEBOX_UP);
            if (CEntity* top = copy->GetTopEntity()) {
                top->Pick(0);
                dm->PickEntity(top, 1);
            }
        }
        dm->EndPick();
        dm->EndUndo();
        dm->UpdataBoundBox(0);
        EndNodeDrag();
        m_engine.SetState(m_nStateBeforeNode);
        box += dm->GetPickArrayBox();
        RedrawPick(0);
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->InvalidateRect(box);
    }
    if (CCmdMgr* mgr = GetCmdMgr())
        mgr->SetCaptureCmd(nullptr);
    ShowPromptMsg();
    return 1;
}

void CCmdPick::EndNodeDrag()
{
    delete m_pWorkCopy;
    m_pWorkCopy = nullptr;
    m_pNodeEnt = nullptr;
    m_dragNode = NodePosParam();
}

void CCmdPick::DrawNodeDragPreview()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc || !m_pWorkCopy)
        return;
    m_pWorkCopy->MoveNode(m_dragNode, m_engine.GetLastPoint());
    m_pWorkCopy->UpdateBox(UPDATEBOX_SELF);
    m_pWorkCopy->UpdateBox(UPDATEBOX_UP);
    NodePosParam node;
    if (HitTestNode(m_engine.GetLastPoint(), m_pWorkCopy, node))
        m_dragNode = node;
    dc->SetCurBuffer(1);
    if (!dc->CopyBuffer(4, 0, 0, SRCCOPY))
        return;
    if (QPainter* p = dc->GetCurDC()) {
        p->save();
        const QRgb old = dc->GetColor();
        p->setPen(QPen(QColor::fromRgb(gf_GetColor(8)), 0));
        dc->SetColor(gf_GetColor(8));
        m_pWorkCopy->Draw(dc, ENTDRAW_CALLERCOLOR, nullptr, 0);
        p->setPen(QPen(QColor::fromRgb(gf_GetColor(6)), 0));
        dc->SetColor(gf_GetColor(6));
        m_pWorkCopy->DrawNode(dc, 0, nullptr, 0);
        dc->SetColor(old);
        p->restore();
    }
    const CTolvexCfg* cfg = gf_GetCfg();
    if (CFennix* dm = GetDM(); dm && (!cfg || cfg->m_bShowGuideLine))
        dm->DrawAllGuildLine(dc);
    dc->Show(1);
}

void CCmdPick::DragApply(const CMatrix2d& m, int kind, bool copy)
{
    TransformPicked(m, kind, copy);
}

void CCmdPick::DragPickByBand(unsigned flags, const Pt2d& a, const Pt2d& b)
{
    PickByClickOrBox(flags, a, b);
}

void CCmdPick::DragDrawPicked(CDrawDC* dc, const CMatrix2d& m, int kind)
{
    if (CFennix* dm = GetDM())
        dm->DrawPickEnt(dc, ENTDRAW_CALLERCOLOR, &m, kind);
}

// ---------------------------------------------------------------- picking

void CCmdPick::PickByClickOrBox(unsigned flags, const Pt2d& start, const Pt2d& end)
{
    CFennix* dm = GetDM();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc)
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = !shift && (flags & MK_CONTROL) != 0;
    const QPointF ds = dc->LPtoDP(start), de = dc->LPtoDP(end);
    const bool click = std::fabs(ds.x() - de.x()) <= PICK_CLICK_PIXELS && std::fabs(ds.y() - de.y()) <= PICK_CLICK_PIXELS;
    const std::vector<CEntity*> tops = TopLevel(dm);

    if (click) {
        if (!shift && !ctrl) {
            const std::vector<CEntity*> picked = dm->GetPickList();
            dm->BeginPick();
            for (CEntity* e : picked)
                dm->PickEntity(e, 0);
            dm->EndPick();
            if (dm->GetPickLockCount())
                dm->ResetPickLockParam();
        }
        CPickParam param(dm->GetPickTol(), 3);
        if (dm->GetPickParam(end, param) && param.GetHead() && param.GetHead()->m_pEnt) {
            CEntity* t = param.GetHead()->m_pEnt->GetTopEntity();
            dm->BeginPick();
            for (CEntity* e : tops) {
                if (e->IsHide() || e->IsLock())
                    continue;
                if (shift) {
                    if (e == t && !e->IsPicked())
                        dm->PickEntity(e, 1);
                } else if (ctrl) {
                    if (e == t)
                        dm->PickEntity(e, e->IsPicked() ? 0 : 1);
                } else if (e->IsPicked() && e != t) {
                    dm->PickEntity(e, 0);
                } else if (e == t && !e->IsPicked()) {
                    dm->PickEntity(e, 1);
                }
            }
            dm->EndPick();
            m_engine.SetState(PDS_SCALE);
        } else {
            if (!shift && dm->GetPickLockCount())
                dm->ResetPickLockParam();
            CPickParam lockParam(dm->GetPickTol(), 3);
            if (dm->GetLockPickParam(end, lockParam) && lockParam.GetHead() && lockParam.GetHead()->m_pEnt) {
                CEntity* t = lockParam.GetHead()->m_pEnt->GetTopEntity();
                dm->BeginPick();
                dm->BeginLock();
                for (CEntity* e : tops) {
                    if (e->IsHide())
                        continue;
                    if (e->IsPicked())
                        dm->PickEntity(e, 0);
                    if (e->IsLock() && e == t)
                        dm->AddToPickLockArray(e);
                }
                dm->EndPick();
                dm->EndLock();
                m_engine.SetState(PDS_LOCKED);
                RedrawPick(0);
                return;
            }
            m_engine.SetState(PDS_SCALE);
        }
    } else {
        // Dragged from right to left: entities that merely cross the band count too.
        const bool crossing = ds.x() > de.x();
        Box2d band(start, end);
        band.Adjust();
        const double tol = dm->GetPickTol();
        bool open = false;
        const auto change = [&](CEntity* e, int pick) {
            if (!open) {
                dm->BeginPick();
                open = true;
            }
            dm->PickEntity(e, pick);
        };
        for (CEntity* e : tops) {
            if (e->IsHide() || e->IsLock())
                continue;
            const Box2d eb = e->GetBox();
            const bool empty = eb.IsEmpty();
            const bool inside = !empty && band.IsInclude(eb);
            const bool crosses = crossing && !empty && e->IntersectWithBox(band, tol);
            const bool match = inside || crosses;
            if (shift) {
                if (!e->IsPicked() && !empty && match)
                    change(e, 1);
            } else if (ctrl) {
                if (e->IsPicked() && !empty && match)
                    change(e, 0);
            } else if (e->IsPicked()) {
                if (empty || !match)
                    change(e, 0);
            } else if (!empty && match) {
                change(e, 1);
            }
        }
        if (open)
            dm->EndPick();
        m_engine.SetState(PDS_SCALE);
    }
    RedrawPick(0);
}

// ---------------------------------------------------------------- drawing

int CCmdPick::Draw(CDrawDC* pDC, int full)
{
    CFennix* dm = GetDM();
    if (!pDC || !dm)
        return 1;
    // The document picture (cached picture, then guide lines in the shown one).
    CCommand::Draw(pDC, full);
    const int oldBuffer = pDC->GetCurBuffer();
    pDC->SetCurBuffer(1);
    QPainter* p = pDC->GetCurDC();
    if (!p) {
        pDC->SetCurBuffer(oldBuffer);
        return 1;
    }
    // Nodes of a single picked entity: the ones a press can drag.
    if (dm->GetPickCount() == 1) {
        p->save();
        const QRgb old = pDC->GetColor();
        p->setPen(QPen(QColor::fromRgb(gf_GetColor(6)), 0));
        pDC->SetColor(gf_GetColor(6));
        dm->GetPickHead()->DrawNode(pDC, 0, nullptr, 0);
        pDC->SetColor(old);
        p->restore();
    }
    m_engine.DrawSnapMark(pDC);
    if (m_engine.GetState() == PDS_LOCKED)
        DrawPickLock(pDC);
    else
        m_engine.DrawPickFrame(pDC);
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    ShowPromptMsg();
    return 1;
}

void CCmdPick::DrawPickLock(CDrawDC* dc) const
{
    const CFennix* dm = GetDM();
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!dm || !p || dm->GetPickLockCount() == 0)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(7)), 0));
    for (CEntity* e : dm->GetLockPickList()) {
        Pt2d pts[9];
        QPointF dev[9];
        if (dm->GetPickFrame(e->GetBox(), pts, dev, 8, dc) != 9)
            continue;
        // A small cross on each corner: locked, not draggable.
        for (int h : {0, 2, 4, 6}) {
            p->drawLine(dev[h] + QPointF(-3, -3), dev[h] + QPointF(3, 3));
            p->drawLine(dev[h] + QPointF(-3, 3), dev[h] + QPointF(3, -3));
        }
    }
    p->restore();
}

void CCmdPick::RedrawPick(int full)
{
    if (CDrawDC* dc = gf_GetDrawDC())
        Draw(dc, full);
}

void CCmdPick::Repaint(const Box2d& before)
{
    Box2d box = before;
    if (const CFennix* dm = GetDM())
        box += dm->GetPickArrayBox();
    RedrawPick(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
}

// ---------------------------------------------------------------- transform

void CCmdPick::TransformPicked(const CMatrix2d& m, int kind, bool copy)
{
    CFennix* dm = GetDM();
    if (IsNoEditMode() || !dm || kind == PICKTRANS_NONE || dm->GetPickCount() == 0)
        return;
    const std::vector<CEntity*> picked = dm->GetPickList();
    // Every copy is made and checked first: a matrix one entity refuses changes nothing at all.
    std::vector<CEntity*> copies;
    bool ok = true;
    for (CEntity* e : picked) {
        CEntity* t = e->CanTransform(m) ? e->GetTreeCopy() : nullptr;
        if (t && t->Transform(m, kind)) {
            t->UpdateBox(UPDATEBOX_SELF);
            if (!CEntity::IsBoxInRange(t->GetArrayBox()) && !t->GetArrayBox().IsEmpty())
                ok = false;
        } else {
            ok = false;
        }
        copies.push_back(t);
        if (!ok)
            break;
    }
    if (!ok) {
        for (CEntity* t : copies)
            delete t;
        return;
    }
    dm->ResetPickParam();
    dm->BeginPick();
    dm->BeginUndo(GetSubCmdName(m_nCurSubCmd));
    for (size_t i = 0; i < picked.size(); ++i) {
        CEntity* e = picked[i];
        CEntity* t = copies[i];
        e->Pick(0);
        const int linked = copy ? t->UD_AddAfter(e) : e->UD_Replace(t);
        if (!linked) {
            delete t;
            continue;
        }
        t->Pick(0);
        dm->PickEntity(t, 1);
    }
    dm->UpdataBoundBox(0);
    dm->UpdatePickBox();
    dm->EndUndo();
    dm->EndPick();
    m_engine.SetRotateCentreFromPick();
}

// ---------------------------------------------------------------- pick operations

void CCmdPick::PickAll()
{
    CFennix* dm = GetDM();
    if (!dm || !gf_GetDrawDC())
        return;
    dm->BeginPick();
    for (CEntity* e : TopLevel(dm))
        if (!e->IsHide() && !e->IsLock() && !e->IsPicked())
            dm->PickEntity(e, 1);
    dm->EndPick();
    RedrawPick(0);
    ShowPromptMsg();
}

void CCmdPick::UnpickAll()
{
    CFennix* dm = GetDM();
    if (!dm || !gf_GetDrawDC())
        return;
    dm->BeginPick();
    for (CEntity* e : TopLevel(dm))
        if (!e->IsHide() && !e->IsLock() && e->IsPicked())
            dm->PickEntity(e, 0);
    dm->EndPick();
    RedrawPick(0);
    dm->ResetPickParam();
    ShowPromptMsg();
}

void CCmdPick::InvertPick()
{
    CFennix* dm = GetDM();
    if (!dm || !gf_GetDrawDC())
        return;
    dm->BeginPick();
    for (CEntity* e : TopLevel(dm))
        if (!e->IsHide() && !e->IsLock())
            dm->PickEntity(e, e->IsPicked() ? 0 : 1);
    dm->EndPick();
    RedrawPick(0);
    ShowPromptMsg();
}

void CCmdPick::PickByPen()
{
    CFennix* dm = GetDM();
    if (!dm)
        return;
    CDlgPickByPen dlg(GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const int pen = dlg.m_nChosenPen;
    dm->BeginPick();
    for (CEntity* e : TopLevel(dm)) {
        if (e->IsHide() || e->IsLock())
            continue;
        const bool want = e->GetPen() == pen;
        if (want != e->IsPicked())
            dm->PickEntity(e, want ? 1 : 0);
    }
    dm->EndPick();
    RedrawPick(0);
    ShowPromptMsg();
}

void CCmdPick::LockPicked()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0)
        return;
    dm->ResetPickLockParam();
    const std::vector<CEntity*> picked = dm->GetPickList();
    dm->BeginPick();
    dm->BeginLock();
    for (CEntity* e : picked) {
        dm->PickEntity(e, 0);
        dm->LockEntity(e, 1);
        dm->AddToPickLockArray(e);
    }
    dm->EndLock();
    dm->EndPick();
    m_engine.SetState(PDS_LOCKED);
    RedrawPick(0);
}

void CCmdPick::UnlockPicked()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickLockCount() == 0)
        return;
    const std::vector<CEntity*> locked = dm->GetLockPickList();
    dm->BeginPick();
    dm->BeginLock();
    for (CEntity* e : locked) {
        dm->PickEntity(e, 1);
        dm->LockEntity(e, 0);
        e->Lock(0);
    }
    dm->EndLock();
    dm->EndPick();
    dm->ResetPickLockParam();
    m_engine.SetState(PDS_SCALE);
    RedrawPick(0);
}

void CCmdPick::UnlockAll()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetLockCount() == 0)
        return;
    dm->ResetPickLockParam();
    dm->ResetLockParam();
    m_engine.SetState(PDS_IDLE);
    RedrawPick(0);
}

// ---------------------------------------------------------------- document operations

void CCmdPick::DeletePicked()
{
    CFennix* dm = GetDM();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc || dm->GetPickCount() == 0)
        return;
    const Box2d before = dm->GetPickArrayBox();
    const std::vector<CEntity*> picked = dm->GetPickList();
    dm->ResetPickParam();
    RedrawPick(0);
    dm->BeginUndo(gf_Str("DELETE", "Delete"));
    for (CEntity* e : picked)
        e->UD_Delete();
    dm->UpdataBoundBox(0);
    dm->EndUndo();
    dc->InvalidateRect(before);
}

void CCmdPick::MoveToOrigin()
{
    CFennix* dm = GetDM();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!dm || dm->GetPickCount() == 0)
        return;
    const Box2d b = dm->GetPickBox();
    if (b.IsEmpty())
        return;
    const Box2d before = dm->GetPickArrayBox();
    const Pt2d c = b.GetCenterPt();
    Pt2d r;
    switch (cfg ? cfg->m_nOriginPtNum : 0) {
    case 1: r = Pt2d(b.x1, b.y1); break;
    case 2: r = Pt2d(c.x, b.y1); break;
    case 3: r = Pt2d(b.x2, b.y1); break;
    case 4: r = Pt2d(b.x2, c.y); break;
    case 5: r = Pt2d(b.x2, b.y2); break;
    case 6: r = Pt2d(c.x, b.y2); break;
    case 7: r = Pt2d(b.x1, b.y2); break;
    case 8: r = Pt2d(b.x1, c.y); break;
    default: r = c; break;
    }
    CMatrix2d toZero, toTarget;
    toZero.Move(-r.x, -r.y);
    toTarget.Move(cfg ? cfg->m_dToOriginX : 0.0, cfg ? cfg->m_dToOriginY : 0.0);
    TransformPicked(toZero * toTarget, TRANS_MOVE, false);
    Repaint(before);
}

void CCmdPick::Mirror(bool acrossVertical)
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0 || dm->GetPickBox().IsEmpty())
        return;
    const Pt2d c = dm->GetPickBox().GetCenterPt();
    const Box2d before = dm->GetPickArrayBox();
    CMatrix2d m;
    if (acrossVertical)
        m.Mirror(c.x, c.y, c.x, c.y + 100);
    else
        m.Mirror(c.x, c.y, c.x + 100, c.y);
    // A mirror is no move: entities that keep parameters must see the general matrix.
    TransformPicked(m, TRANS_GENERAL, false);
    Repaint(before);
}

void CCmdPick::ShowHidePicked(bool hide)
{
    CFennix* dm = GetDM();
    if (!dm)
        return;
    const Box2d before = dm->GetPickArrayBox();
    if (dm->GetPickCount() > 0) {
        const std::vector<CEntity*> picked = dm->GetPickList();
        dm->ResetPickParam();
        dm->BeginPick();
        dm->BeginUndo(GetSubCmdName(m_nCurSubCmd));
        for (CEntity* e : picked) {
            e->Pick(0);
            e->UD_Modify(1);
            e->Hide(hide ? 1 : 0);
            e->UpdateBox(UPDATEBOX_SELF);
            e->Pick(0);
            dm->PickEntity(e, 1);
        }
        dm->UpdataBoundBox(0);
        dm->UpdatePickBox();
        dm->EndUndo();
        dm->EndPick();
        m_engine.SetRotateCentreFromPick();
    }
    Repaint(before);
    // Hidden entities leave the cached picture.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(before);
}

// ---------------------------------------------------------------- clipboard

QString CCmdPick::GetClipboardMimeType()
{
    const QString name = gf_GetClipboardFormat();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return name;
    // "Tolvex Clipboard Format 2x" -> "application/x-tolvex-clipboard-format-2x"
    QString mime = name.trimmed().toLower();
    mime.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("application/x-") + mime;
}

bool CCmdPick::CopyToClipboard()
{
    CFennix* dm = GetDM();
    QClipboard* cb = Clipboard();
    const QString mime = GetClipboardMimeType();
    if (!dm || !cb || mime.isEmpty() || dm->GetPickCount() == 0)
        return false;
    std::vector<CEntity*> ents;
    for (int i = 0; i < dm->GetPickCount(); ++i)
        ents.push_back(dm->GetPickEntity(i));
    // A copy that fails leaves the clipboard empty, so no stale content is pasted afterwards.
    cb->clear();
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ExportTlxFile(&file, ents.data(), int(ents.size())) != TLXF_OK || bytes.isEmpty())
        return false;
    // The block carries one spare byte after the entities.
    bytes.append('\0');
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    cb->setMimeData(data);
    return true;
}

void CCmdPick::PasteFromClipboard()
{
    CFennix* dm = GetDM();
    const QClipboard* cb = Clipboard();
    if (!dm || !cb)
        return;
    const QMimeData* data = cb->mimeData();
    if (!data)
        return;
    CDrawDC* dc = gf_GetDrawDC();
    const CTolvexCfg* cfg = gf_GetCfg();
    bool pasted = false;
    if (ClipboardHasPrivate(data)) {
        QByteArray bytes = data->data(GetClipboardMimeType());
        QBuffer file(&bytes);
        auto* group = new CEntGroup;
        if (file.open(QIODevice::ReadOnly) && ImportTlxFile(&file, group) == TLXF_OK) {
            if (dc)
                dc->SetCurBuffer(2);
            dm->ResetPickParam();
            dm->BeginUndo(gf_Str("PICK_PASTE", "Paste"));
            dm->BeginPick();
            CMatrix2d m;
            m.Move(cfg ? cfg->m_dPasteOffsetX : 0.0, cfg ? cfg->m_dPasteOffsetY : 0.0);
            for (CEntity* child : group->DetachAllChild()) {
                child->Transform(m, TRANS_MOVE);
                child->UpdateBox(UPDATEBOX_SELF);
                if (!child->UD_AddToChildTail(dm)) {
                    delete child;
                    continue;
                }
                child->Pick(0);
                dm->PickEntity(child, 1);
                if (dc && dc->GetCurDC())
                    child->Draw(dc, 0, nullptr, 0);
            }
            // The rubber band and handles are drawn where the operator sees them.
            if (dc)
                dc->SetCurBuffer(1);
            dm->UpdataBoundBox(0);
            dm->EndPick();
            dm->EndUndo();
            pasted = true;
        }
        delete group;
        if (pasted) {
            m_engine.SetState(PDS_SCALE);
            if (dc)
                Draw(dc, 0);
        } else {
            MessageBox(GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr,
                       gf_Str("PASTEFAIL", "The clipboard data is damaged and cannot be pasted!"));
        }
    }
    if (data->hasImage()) {
        // Bitmap entities do not exist yet: say so rather than drop the picture silently.
        MessageBox(GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr,
                   gf_Str("PASTE_NOBITMAP", "A picture on the clipboard cannot be pasted: this version has no bitmap objects."));
    }
    ShowPromptMsg();
}

// ---------------------------------------------------------------- control codes and keys

int CCmdPick::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    switch (nCode) {
    case CTRLMSG_COPY: CopyToClipboard(); return 1;
    case CTRLMSG_PASTE: PasteFromClipboard(); return 1;
    case CTRLMSG_CUT:
        if (CopyToClipboard())
            DeletePicked();
        return 1;
    case PICKCTRL_DELETE: DeletePicked(); return 1;
    case PICKCTRL_ALL: PickAll(); return 1;
    case PICKCTRL_INVERT: InvertPick(); return 1;
    case PICKCTRL_LOCK: LockPicked(); return 1;
    case PICKCTRL_UNLOCK: UnlockPicked(); return 1;
    case PICKCTRL_UNLOCKALL: UnlockAll(); return 1;
    case PICKCTRL_ORIGIN: MoveToOrigin(); return 1;
    case PICKCTRL_BYPEN: PickByPen(); return 1;
    case PICKCTRL_MIRRORX: Mirror(true); return 1;
    case PICKCTRL_MIRRORY: Mirror(false); return 1;
    case PICKCTRL_SHOW: ShowHidePicked(false); return 1;
    case PICKCTRL_HIDE: ShowHidePicked(true); return 1;
    default: return 0;
    }
}

int CCmdPick::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return 0;
    switch (nCode) {
    case CTRLMSG_COPY:
    case CTRLMSG_CUT: pCmdUI->Enable(IsEnable(SUB_COPY)); return 1;
    case CTRLMSG_PASTE: pCmdUI->Enable(IsEnable(SUB_PASTE)); return 1;
    default: return 0;
    }
}

int CCmdPick::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    if (nChar == VK_ESCAPE) {
        UnpickAll();
        return 1;
    }
    CFennix* dm = GetDM();
    if (!CanPickMove() || !dm || dm->GetPickCount() == 0)
        return 0;
    if (nChar == VK_DELETE) {
        // The same right as the menu's Delete.
        if (!CanEditEntity())
            return 0;
        DeletePicked();
        return 1;
    }
    if (nChar == 'C') {
        const QWidget* active = gf_GetActiveWnd();
        const QWidget* focus = QApplication::focusWidget();
        if (active && focus && (focus == active || active->isAncestorOf(focus))) {
            MoveToOrigin();
            return 1;
        }
    }
    if (dm->GetPickBox().IsEmpty())
        return 0;
    const Box2d before = dm->GetPickArrayBox();
    // The state as of the key message being handled, as the key itself saw it.
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    const Pt2d c = dm->GetPickBox().GetCenterPt();
    const CTolvexCfg* cfg = gf_GetCfg();
    const double angle = (cfg ? cfg->m_dRotateAngle : 90.0) * 3.14159265359 / 180.0;
    double d = cfg ? cfg->m_dNudgeDist : 1.0;
    CMatrix2d m;
    if (mods & Qt::ControlModifier) {
        switch (nChar) {
        case VK_LEFT:
        case VK_UP: m.Rotate(c.x, c.y, angle); break;
        case VK_RIGHT:
        case VK_DOWN: m.Rotate(c.x, c.y, -angle); break;
        default: return 0;
        }
        TransformPicked(m, TRANS_ROTATE, false);
    } else {
        if (mods & Qt::ShiftModifier)
            d *= cfg ? cfg->m_dBigNudgeScale : 1.0;
        switch (nChar) {
        case VK_LEFT: m.Move(-d, 0); break;
        case VK_UP: m.Move(0, d); break;
        case VK_RIGHT: m.Move(d, 0); break;
        case VK_DOWN: m.Move(0, -d); break;
        default: return 0;
        }
        TransformPicked(m, TRANS_MOVE, false);
    }
    Repaint(before);
    return 1;
}

// ---------------------------------------------------------------- context menu

int CCmdPick::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CCmdMgr* mgr = GetCmdMgr();
    QWidget* parent = mgr ? mgr->GetParantWnd() : nullptr;
    if (!parent)
        return 1;
    if (m_pPopup)
        m_pPopup->close();
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        QObject::connect(action, &QAction::triggered, menu, [id] { CMenuRouter::PostCommand(id); });
    };
    CDrawDC* dc = gf_GetDrawDC();
    if (dc && dc->m_pCamera && dc->m_bShowCamera)
        add(MENU_CAMERA, gf_Str("CAMERA", "Camera"));
    CCommand* cmds[2] = {nullptr, nullptr};
    int subs[2] = {0, 0};
    mgr->GetLastRunCommand(cmds, subs);
    if (cmds[0]) {
        add(MENU_REPEAT1, gf_Str("CMD_REPEAT1", "Repeat command1") + QLatin1Char(':') + cmds[0]->GetSubCmdName(subs[0]));
        if (cmds[1])
            add(MENU_REPEAT2, gf_Str("CMD_REPEAT2", "Repeat command2") + QLatin1Char(':') + cmds[1]->GetSubCmdName(subs[1]));
        menu->addSeparator();
    }
    add(MENU_SNAPGRID, gf_Str("MENU_VIEW_SNAPGRID", "Snap G&rid\tF7"));
    add(MENU_SNAPGUIDE, gf_Str("MENU_VIEW_SNAPGUILD", "Snap &Guild Line\tF8"));
    add(MENU_SNAPOBJECT, gf_Str("MENU_VIEW_SNAPOBJECT", "Snap &Entity\tF9"));
    add(MENU_CUT, gf_Str("MENU_EDIT_CUT", "Cu&t\tCtrl+X"));
    add(MENU_COPY, gf_Str("MENU_EDIT_COPY", "&Copy\tCtrl+C"));
    add(MENU_PASTE, gf_Str("MENU_EDIT_PASTE", "&Paste\tCtrl+V"));
    m_pPopup = menu;
    const QPoint dev = dc ? dc->LPtoDP(point).toPoint() : mgr->GetMouseDevPoint();
    menu->popup(parent->mapToGlobal(dev));
    return 1;
}

// ---------------------------------------------------------------- status line

void CCmdPick::ShowPromptMsg()
{
    const CFennix* dm = GetDM();
    if (!dm)
        return;
    const int n = dm->GetPickCount();
    const Box2d box = dm->GetPickBox();
    QString text;
    if (n == 0) {
        text = gf_Str("PICK_NOENTITY", "No object pick");
    } else if (n == 1) {
        text = QString::asprintf("%s: %d%s %s:%s %s: X%.3f Y%.3f", qUtf8Printable(gf_Str("PICK", "Pick")), n,
                                 qUtf8Printable(gf_Str("PICK_ENTITY", "Pick object")),
                                 qUtf8Printable(gf_Str("OBJECT", "object")),
                                 qUtf8Printable(GetEntityTypeName(dm->GetPickHead())),
                                 qUtf8Printable(gf_Str("SIZE", "Size")), box.Width(), box.Height());
    } else {
        text = QString::asprintf("%s: %d%s %s: X%.2f Y%.2f", qUtf8Printable(gf_Str("PICK", "Pick")), n,
                                 qUtf8Printable(gf_Str("PICK_ENTITY", "Pick object")),
                                 qUtf8Printable(gf_Str("SIZE", "Size")), box.Width(), box.Height());
    }
    ShowTip(text);
}
