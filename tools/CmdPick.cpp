#include "tools/CmdPick.h"

#include "core/CommandFactory.h"
#include "core/EntityTypeName.h"
#include "core/ShellLink.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Angle.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <cmath>
#include <vector>

REGISTER_TOLVEX_COMMAND("PICK", CCmdPick)

namespace {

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
    SUB_SCALE = 10,        // 10 to 13, like the three after it: names of drag steps, never run
    SUB_MOVE = 14,
    SUB_DRAGCOPY = 15,
    SUB_ROTATE = 16,
    SUB_CUT = 18,
    SUB_COPY = 19,
    SUB_PASTE = 20,
    SUB_ORIGIN = 21,
    SUB_BYPEN = 22,
    SUB_MIRRORX = 23,
    SUB_MIRRORY = 24,
    SUB_SHOW = 25,
    SUB_HIDE = 26,
    SUB_SINGLE = 100,      // an enable test only: exactly one pick
};

// What enables a sub-command, besides the command itself being enabled.
enum class Need {
    Always,
    Never,
    EditAndPicks,          // the edit right and a pick
    MoveAndPicks,          // the pick-and-move right and a pick
    MoveAndLockedPicks,    // the pick-and-move right and locked picks shown
    MoveAndLocks,          // the pick-and-move right and a locked entity
    EditAndPaste,          // the edit right and something on the clipboard
    Entities,              // an entity in the document
    OnePick,
};

// One row per sub-command: its name (the steps it makes take it), what enables it, the control
// code that runs it too, and what it runs. SUB_PICK runs in CCmdPick::Run itself.
struct PickOp
{
    int sub;
    int ctrl;              // 0: none
    const char* key;       // language key; null: no name
    const char* text;
    const char* suffix;    // appended untranslated
    Need need;
    void (*run)(CPickOps&);
};

const PickOp OPS[] = {
    {SUB_PICK, 0, "PICK", "Pick", "", Need::Always, nullptr},
    {SUB_DELETE, PICKCTRL_DELETE, "PICK_DEL", "Pick delete", "", Need::EditAndPicks,
     [](CPickOps& o) { o.DeletePicked(); }},
    {SUB_ALL, PICKCTRL_ALL, "PICK_ALL", "Pick All", "", Need::Always, [](CPickOps& o) { o.PickAll(); }},
    {SUB_INVERT, PICKCTRL_INVERT, "PICK_INV", "Pick reverse", "", Need::Always, [](CPickOps& o) { o.InvertPick(); }},
    {SUB_LOCK, PICKCTRL_LOCK, "PICK_LOCK", "Pick lock", "", Need::MoveAndPicks, [](CPickOps& o) { o.LockPicked(); }},
    {SUB_UNLOCK, PICKCTRL_UNLOCK, "PICK_UNLOCK", "Pick unlock", "", Need::MoveAndLockedPicks,
     [](CPickOps& o) { o.UnlockPicked(); }},
    {SUB_UNLOCKALL, PICKCTRL_UNLOCKALL, nullptr, nullptr, "", Need::MoveAndLocks, [](CPickOps& o) { o.UnlockAll(); }},
    {SUB_SCALE, 0, "PICK_SCALE", "Pick scale", "", Need::Never, nullptr},
    {SUB_SCALE + 1, 0, "PICK_SCALE", "Pick scale", "", Need::Never, nullptr},
    {SUB_SCALE + 2, 0, "PICK_SCALE", "Pick scale", "", Need::Never, nullptr},
    {SUB_SCALE + 3, 0, "PICK_SCALE", "Pick scale", "", Need::Never, nullptr},
    {SUB_MOVE, 0, "PICK_MOVE", "Pick move", "", Need::Never, nullptr},
    {SUB_DRAGCOPY, 0, "PICK_COPY", "Pick copy", "", Need::Never, nullptr},
    {SUB_ROTATE, 0, "PICK_ROTATE", "Pick rotate", "", Need::Never, nullptr},
    {SUB_CUT, CTRLMSG_CUT, "PICK_CUT", "Pick cut", "", Need::EditAndPicks, [](CPickOps& o) { o.CutToClipboard(); }},
    {SUB_COPY, CTRLMSG_COPY, "PICK_COPY", "Pick copy", "", Need::EditAndPicks,
     [](CPickOps& o) { o.CopyToClipboard(); }},
    {SUB_PASTE, CTRLMSG_PASTE, "PICK_PASTE", "Pick paste", "", Need::EditAndPaste,
     [](CPickOps& o) { o.PasteFromClipboard(); }},
    {SUB_ORIGIN, PICKCTRL_ORIGIN, "PICK_CENTER", "Pick center", "", Need::MoveAndPicks,
     [](CPickOps& o) { o.MoveToOrigin(); }},
    {SUB_BYPEN, PICKCTRL_BYPEN, "PICK_PEN", "Pick by pen", "", Need::Entities, [](CPickOps& o) { o.PickByPen(); }},
    {SUB_MIRRORX, PICKCTRL_MIRRORX, "MIRROR", "Mirror", " X", Need::EditAndPicks, [](CPickOps& o) { o.Mirror(true); }},
    {SUB_MIRRORY, PICKCTRL_MIRRORY, "MIRROR", "Mirror", " Y", Need::EditAndPicks, [](CPickOps& o) { o.Mirror(false); }},
    {SUB_SHOW, PICKCTRL_SHOW, "SHOW", "Show", "", Need::EditAndPicks, [](CPickOps& o) { o.ShowHidePicked(false); }},
    {SUB_HIDE, PICKCTRL_HIDE, "HIDE", "Hide", "", Need::EditAndPicks, [](CPickOps& o) { o.ShowHidePicked(true); }},
    {SUB_SINGLE, 0, nullptr, nullptr, "", Need::OnePick, nullptr},
};

// The first row whose field (&PickOp::sub or &PickOp::ctrl) holds the value.
const PickOp* FindOp(int PickOp::*field, int value)
{
    for (const PickOp& op : OPS)
        if (op.*field == value)
            return &op;
    return nullptr;
}

bool CanPickMove() { return gf_HasRight(QUser::WORD_PICKMOVE); }
bool CanEditEntity() { return gf_HasRight(QUser::WORD_EDITENTITY); }

bool IsNodeKind(const CEntity* e)
{
    const int t = e->GetType() & 0xFFFF;
    return (t >= ENT_CURVE && t <= ENT_POLYGON) || t == ENT_COMBINE;
}

} // namespace

CCmdPick::CCmdPick(CCmdMgr* mgr) : CCommand(QStringLiteral("PICK"), mgr), m_engine(this), m_ops(this, &m_engine)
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
    const PickOp* op = FindOp(&PickOp::sub, nSubCmd);
    if (!op || !op->key)
        return QString();
    return gf_Str(op->key, op->text) + QLatin1String(op->suffix);
}

bool CCmdPick::IsEnable(int nSubCmd) const
{
    if (!IsCmdEnable())
        return false;
    const PickOp* op = FindOp(&PickOp::sub, nSubCmd);
    if (!op)
        return false;
    const CFennix* dm = GetDM();
    const int picks = dm ? dm->GetPickCount() : 0;
    switch (op->need) {
    case Need::Always: return true;
    case Need::Never: return false;
    case Need::EditAndPicks: return CanEditEntity() && picks > 0;
    case Need::MoveAndPicks: return CanPickMove() && picks > 0;
    case Need::MoveAndLockedPicks:
        return CanPickMove() && dm && dm->GetPickLockCount() > 0 && m_engine.GetState() == PDS_LOCKED;
    case Need::MoveAndLocks: return CanPickMove() && dm && dm->GetLockCount() > 0;
    case Need::EditAndPaste: return CanEditEntity() && CPickOps::ClipboardHasPaste();
    case Need::Entities: return dm && dm->GetChildHead();
    case Need::OnePick: return picks == 1;
    }
    return false;
}

void CCmdPick::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    m_nCurSubCmd = nSubCmd;
    ShowPromptMsg();
    if (nSubCmd == SUB_PICK) {
        CFennix* dm = GetDM();
        CDrawDC* dc = gf_GetDrawDC();
        if (dm && dm->GetPickCount() > 0 && dc && dc->GetDC(2)) {
            m_engine.SetState(PDS_SCALE);
            RedrawPick(0);
        }
    } else if (const PickOp* op = FindOp(&PickOp::sub, nSubCmd); op && op->run) {
        op->run(m_ops);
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
    return m_engine.OnLButtonDblClk(point);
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
    m_ops.PickByClickOrBox(flags, start, end);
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

// ---------------------------------------------------------------- pick operations

QString CCmdPick::OpsStepName() const
{
    return GetSubCmdName(m_nCurSubCmd);
}

QWidget* CCmdPick::OpsOwner() const
{
    return GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
}

void CCmdPick::TransformPicked(const CMatrix2d& m, int kind, bool copy) { m_ops.TransformPicked(m, kind, copy); }
void CCmdPick::DeletePicked() { m_ops.DeletePicked(); }
void CCmdPick::PickAll() { m_ops.PickAll(); }
void CCmdPick::UnpickAll() { m_ops.UnpickAll(); }
void CCmdPick::InvertPick() { m_ops.InvertPick(); }
void CCmdPick::LockPicked() { m_ops.LockPicked(); }
void CCmdPick::UnlockPicked() { m_ops.UnlockPicked(); }
void CCmdPick::UnlockAll() { m_ops.UnlockAll(); }
void CCmdPick::MoveToOrigin() { m_ops.MoveToOrigin(); }
void CCmdPick::PickByPen() { m_ops.PickByPen(); }
void CCmdPick::Mirror(bool acrossVertical) { m_ops.Mirror(acrossVertical); }
void CCmdPick::ShowHidePicked(bool hide) { m_ops.ShowHidePicked(hide); }
bool CCmdPick::CopyToClipboard() { return m_ops.CopyToClipboard(); }
void CCmdPick::PasteFromClipboard() { m_ops.PasteFromClipboard(); }
QString CCmdPick::GetClipboardMimeType() { return CPickOps::GetClipboardMimeType(); }

// ---------------------------------------------------------------- control codes and keys

int CCmdPick::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    const PickOp* op = FindOp(&PickOp::ctrl, nCode);
    if (!op || !op->run)
        return 0;
    op->run(m_ops);
    return 1;
}

int CCmdPick::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return 0;
    // Only the edit menu's items: the panel asks IsEnable for its buttons.
    if (nCode != CTRLMSG_COPY && nCode != CTRLMSG_CUT && nCode != CTRLMSG_PASTE)
        return 0;
    pCmdUI->Enable(IsEnable(FindOp(&PickOp::ctrl, nCode)->sub));
    return 1;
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
    CMatrix2d m;
    const int kind = CPickDragEngine::KeyTransform(nChar, mods, dm->GetPickBox().GetCenterPt(), m);
    if (kind == PICKTRANS_NONE)
        return 0;
    TransformPicked(m, kind, false);
    m_ops.Repaint(before);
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
        QObject::connect(action, &QAction::triggered, menu, [id] { gf_PostCommand(id); });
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

// The plain text a picked entity stands for on the status line: itself, or a hatch's first
// child.
static const CVarText* ShownText(const CEntity* e)
{
    if (e && (e->GetType() & 0xffff) == ENT_HATCH)
        e = e->GetChildHead();
    return e && (e->GetType() & 0xffff) == ENT_TEXT ? gf_GetVarText(e) : nullptr;
}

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
        if (const CEntity* head = dm->GetPickHead(); head && (head->GetType() & 0xffff) == ENT_BITMAP) {
            double dx = 0.0, dy = 0.0;
            static_cast<const CEntBitmap*>(head)->GetShownDpi(dx, dy);
            text += QString::asprintf(" DPI(%d,%d)", int(dx), int(dy));
        }
        if (const CVarText* t = ShownText(dm->GetPickHead()))
            text += gf_Str("TEXT", "Text") + QLatin1Char(':') + t->GetCurString();
    } else {
        text = QString::asprintf("%s: %d%s %s: X%.2f Y%.2f", qUtf8Printable(gf_Str("PICK", "Pick")), n,
                                 qUtf8Printable(gf_Str("PICK_ENTITY", "Pick object")),
                                 qUtf8Printable(gf_Str("SIZE", "Size")), box.Width(), box.Height());
    }
    ShowTip(text);
}
