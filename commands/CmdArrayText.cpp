#include "commands/CmdArrayText.h"

#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoScope.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <cmath>
#include <memory>

REGISTER_TOLVEX_COMMAND("ARRAYTEXT", CCmdArrayText)

namespace {

constexpr int WORKMODE_NOEDIT = 2;
constexpr QRgb COPY_COLOUR = 0xFFFF0000;   // the copies being edited stand out in red

bool EditingLocked()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == WORKMODE_NOEDIT;
}

// The holder of the copies: the hatch when the text has one, else the text.
CEntity* CopyHolder(const CEntSuperText* text)
{
    if (!text)
        return nullptr;
    if (CEntity* hatch = text->GetHatch())
        return hatch;
    return const_cast<CEntSuperText*>(text);
}

// Shift adds, Ctrl (without Shift) removes, neither makes the band's choice the pick.
bool NewPickState(bool picked, bool meets, unsigned flags)
{
    if (flags & MK_SHIFT)
        return picked || meets;
    if (flags & MK_CONTROL)
        return picked && !meets;
    return meets;
}

} // namespace

CCmdArrayText::CCmdArrayText(CCmdMgr* mgr) : CCommand(QStringLiteral("ARRAYTEXT"), mgr), m_engine(this)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdArrayText::~CCmdArrayText()
{
    if (m_bListening)
        gf_RemoveEntityWnd(this);
}

// ---------------------------------------------------------------- the edited text

bool CCmdArrayText::IsArrayedText(const CEntity* e)
{
    if (!e || (e->GetType() & 0xFFFF) != ENT_SUPERTEXT)
        return false;
    const auto* t = static_cast<const CEntSuperText*>(e);
    return (t->m_nTextArray & TEXTARRAY_ON) && (long long)t->m_nArrayCntX * t->m_nArrayCntY > 1;
}

CEntSuperText* CCmdArrayText::FindArrayedText(const CFennix* dm)
{
    const int n = dm ? dm->GetPickCount() : 0;
    if (n < 1)
        return nullptr;
    std::vector<tagPickItem> items(static_cast<size_t>(n));
    const int got = dm->CopyPickList(items.data(), n);
    for (int i = 0; i < got; ++i)
        if (IsArrayedText(items[size_t(i)].m_pEnt))
            return static_cast<CEntSuperText*>(items[size_t(i)].m_pEnt);
    return nullptr;
}

void CCmdArrayText::Attach(CEntSuperText* text)
{
    m_pText = text;
    if (!m_bListening)
        m_bListening = gf_AddEntityWnd(this) != 0;
}

void CCmdArrayText::Detach()
{
    m_pText = nullptr;
    if (m_bListening)
        gf_RemoveEntityWnd(this);
    m_bListening = false;
}

void CCmdArrayText::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    if (!m_pText)
        return;
    bool gone = false;
    switch (msg) {
    case WM_ENT_REPLACED:
        if (reinterpret_cast<CEntity*>(wParam) != m_pText)
            return;
        if (auto* e = reinterpret_cast<CEntity*>(lParam); IsArrayedText(e)) {
            m_pText = static_cast<CEntSuperText*>(e);
            return;
        }
        gone = true;
        break;
    case WM_ENT_REMOVED:
        gone = reinterpret_cast<CEntity*>(wParam) == m_pText;
        break;
    case WM_ENT_LISTRESET: {
        // Undo, redo and a new document: the text may have left without a word about it.
        gone = true;
        if (const CFennix* dm = GetDM())
            for (const CEntity* e = dm->GetChildHead(); e && gone; e = e->GetNext())
                gone = e != m_pText;
        break;
    }
    default: return;
    }
    if (!gone)
        return;
    // The pointer may be dangling from here on: forget it before anything else runs.
    m_pText = nullptr;
    m_engine.Reset(PDS_IDLE);
    if (GetCmdMgr() && GetCmdMgr()->GetCurCmd() == this)
        StopBySelf();
    else
        Detach();
}

int CCmdArrayText::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    if (nMsg == CMD_DOCUMENT_OPENED && m_pText) {
        m_pText = nullptr;
        m_engine.Reset(PDS_IDLE);
        if (GetCmdMgr() && GetCmdMgr()->GetCurCmd() == this)
            StopBySelf();
        else
            Detach();
    }
    return 0;
}

// ---------------------------------------------------------------- command

QString CCmdArrayText::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("ARRAYTEXT"), QStringLiteral("Array Text"));
}

bool CCmdArrayText::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    if (!gf_HasRight(QUser::WORD_EDITENTITY) || !IsCmdEnable())
        return false;
    return FindArrayedText(GetDM()) != nullptr;
}

void CCmdArrayText::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    ShowNavWindow();
    Detach();
    CFennix* dm = GetDM();
    CEntSuperText* text = nullptr;
    if (dm && dm->GetPickCount() >= 1) {
        text = FindArrayedText(dm);
        // The copies carry the pick from now on; the document's own pick stays empty.
        dm->BeginPick();
        dm->ResetPickParam();
        dm->EndPick();
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->Invalidate();
    }
    if (!text) {
        StopBySelf();
        return;
    }
    Attach(text);
    UnpickAllChildren();
    m_engine.SetCursor(CUR_SCALECENTRE);
    ShowPromptMsg();
}

void CCmdArrayText::StopBySelf()
{
    UnpickAllChildren();
    Detach();
    m_engine.Reset(m_engine.GetState());
    RestoreCursor();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    CCommand::StopBySelf();
}

void CCmdArrayText::StopByOther()
{
    UnpickAllChildren();
    Detach();
    m_engine.Reset(m_engine.GetState());
    RestoreCursor();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    CCommand::StopByOther();
}

// ---------------------------------------------------------------- copies

std::vector<CEntity*> CCmdArrayText::Copies() const
{
    std::vector<CEntity*> out;
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

CEntity* CCmdArrayText::GetFirstChild() const
{
    const CEntity* holder = CopyHolder(m_pText);
    return holder ? holder->GetChildHead() : nullptr;
}

int CCmdArrayText::GetPickChildCount() const
{
    int n = 0;
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        n += c->IsPicked() ? 1 : 0;
    return n;
}

Box2d CCmdArrayText::GetPickChildBox() const
{
    Box2d box;
    bool first = true;
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext()) {
        if (!c->IsPicked())
            continue;
        if (first)
            box = c->GetBox();
        else
            box += c->GetBox();
        first = false;
    }
    return box;
}

CEntity* CCmdArrayText::GetFirstPickChild() const
{
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        if (c->IsPicked())
            return c;
    return nullptr;
}

std::vector<int> CCmdArrayText::GetPickChildIndices() const
{
    std::vector<int> out;
    int j = 0;
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext(), ++j)
        if (c->IsPicked())
            out.push_back(j);
    return out;
}

void CCmdArrayText::UnpickAllChildren()
{
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        c->Pick(0);
}

CEntity* CCmdArrayText::HitTestChild(const Pt2d& p) const
{
    CFennix* dm = GetDM();
    const CEntity* holder = CopyHolder(m_pText);
    if (!dm || !holder)
        return nullptr;
    CPickParam param(dm->GetPickTol(), 3);
    if (!dm->GetPickParam(p, param, m_pText))
        return nullptr;
    // The topmost hit that lies inside a copy (a hatch's own lines belong to none).
    for (int i = 0; i < param.m_nHitCount; ++i) {
        CEntity* e = param.m_hit[i].m_pEnt;
        while (e && e->GetParent() != holder)
            e = e->GetParent();
        if (e)
            return e;
    }
    return nullptr;
}

CEntity* CCmdArrayText::DragHitPicked(const Pt2d& p)
{
    CEntity* c = HitTestChild(p);
    return c && c->IsPicked() ? c : nullptr;
}

int CCmdArrayText::PickChildren(unsigned flags, const Pt2d& press, const Pt2d& release)
{
    CFennix* dm = GetDM();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !m_pText || !dc)
        return 0;
    const QPointF a = dc->LPtoDP(press), b = dc->LPtoDP(release);
    if (std::fabs(a.x() - b.x()) <= PICK_CLICK_PIXELS && std::fabs(a.y() - b.y()) <= PICK_CLICK_PIXELS) {
        if (!(flags & (MK_SHIFT | MK_CONTROL)))
            UnpickAllChildren();
        // Shift adds, Ctrl toggles (Shift wins over Ctrl), a plain click picks this one only.
        if (CEntity* hit = HitTestChild(release))
            hit->Pick((flags & MK_SHIFT) || !(flags & MK_CONTROL) || !hit->IsPicked() ? 1 : 0);
    } else {
        Box2d band(press, release);
        band.Adjust();
        // Dragged leftwards: copies the band touches; rightwards: copies it encloses.
        const bool crossing = a.x() > b.x();
        const double tol = dm->GetPickTol();
        for (CEntity* c = GetFirstChild(); c; c = c->GetNext()) {
            if (c->IsHide() || c->IsLock())
                continue;
            const Box2d box = c->GetBox();
            if (box.IsEmpty()) {
                if (!(flags & (MK_SHIFT | MK_CONTROL)))
                    c->Pick(0);
                continue;
            }
            const bool meets = band.IsInclude(box) || (crossing && c->IntersectWithBox(band, tol));
            c->Pick(NewPickState(c->IsPicked(), meets, flags));
        }
    }
    NotifyChildPick();
    m_engine.SetState(PDS_SCALE);
    Redraw(0);
    return 1;
}

bool CCmdArrayText::CopiesMatchCounts(const CEntSuperText* text) const
{
    if (!text)
        return false;
    const size_t n = size_t(text->GetArrayCount());
    if (!text->m_arrayCopyMats.empty() && text->m_arrayCopyMats.size() != n)
        return false;
    const CEntity* holder = CopyHolder(text);
    return holder && size_t(holder->GetChildCnt()) == n;
}

int CCmdArrayText::TransformPickChildren(const CMatrix2d& m, int kind, int shift)
{
    Q_UNUSED(shift);
    CFennix* dm = GetDM();
    if (EditingLocked() || !dm || !m_pText || kind == 0 || GetPickChildCount() == 0)
        return 0;
    if (!CEntity::IsTransformable(m) || !CEntity::IsMatrixInRange(m) || !CopiesMatchCounts(m_pText))
        return 0;
    const Box2d before = GetPickChildBox();
    const std::vector<int> picked = GetPickChildIndices();
    std::unique_ptr<CEntity> own(m_pText->GetTreeCopy());
    auto* text = dynamic_cast<CEntSuperText*>(own.get());
    if (!text)
        return 0;
    if (text->m_arrayCopyMats.empty()) {
        text->m_arrayCopyMats.assign(size_t(text->GetArrayCount()), text->m_matArrayCommon);
        text->m_matArrayCommon.Identity();
    }
    for (int j : picked)
        if (size_t(j) < text->m_arrayCopyMats.size())
            text->m_arrayCopyMats[size_t(j)] = text->m_arrayCopyMats[size_t(j)] * m;
    text->RebuildAllStrCurve(0, 0);
    // The text that goes into the undo step keeps no picked copies.
    UnpickAllChildren();
    {
        CUndoScope step(dm, GetSubCmdName(m_nCurSubCmd));
        if (!m_pText->UD_Replace(text)) {
            const std::vector<CEntity*> copies = Copies();
            for (int j : picked)
                copies[size_t(j)]->Pick(1);
            return 0;
        }
        own.release();
    }
    m_pText = text;
    const std::vector<CEntity*> copies = Copies();
    for (int j : picked)
        if (size_t(j) < copies.size())
            copies[size_t(j)]->Pick(1);
    Box2d box = before;
    box += GetPickChildBox();
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->Show(2);
        dc->InvalidateRect(box);
    }
    NotifyChildPick();
    return 1;
}

void CCmdArrayText::NotifyChildPick() const
{
    if (CCmdMgr* mgr = GetCmdMgr())
        mgr->OnMessage(CMD_CHILD_PICK_CHANGED, 0, 0);
}

// ---------------------------------------------------------------- mouse and keys

int CCmdArrayText::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    return m_engine.OnLButtonDown(nFlags, point);
}

int CCmdArrayText::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    const int r = m_engine.OnMouseMove(nFlags, point);
    // Over nothing of its own the view shows the command's cursor.
    if (!r && m_pText)
        m_engine.SetCursor(CUR_SCALECENTRE);
    return r;
}

int CCmdArrayText::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    return m_engine.OnLButtonUp(nFlags, point);
}

int CCmdArrayText::OnLButtonDblClk(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    return m_engine.OnLButtonDblClk(point);
}

int CCmdArrayText::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    return 1;
}

int CCmdArrayText::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    if (EditingLocked() || GetPickChildCount() == 0)
        return 0;
    // Deleting or centring single copies has no meaning here: the keys are swallowed.
    if (nChar == VK_DELETE)
        return 1;
    if (nChar == 'C') {
        const QWidget* active = gf_GetActiveWnd();
        const QWidget* focus = QApplication::focusWidget();
        if (active && focus && (focus == active || active->isAncestorOf(focus)))
            return 1;
    }
    const Box2d before = GetPickChildBox();
    CMatrix2d m;
    const int kind = CPickDragEngine::KeyTransform(nChar, QGuiApplication::keyboardModifiers(), before.GetCenterPt(), m);
    if (kind == PICKTRANS_NONE)
        return 0;
    TransformPickChildren(m, kind, 0);
    Redraw(0);
    Box2d box = before;
    box += GetPickChildBox();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
    return 1;
}

// ---------------------------------------------------------------- status and drawing

void CCmdArrayText::ShowPromptMsg()
{
    const int n = GetPickChildCount();
    if (n == 0) {
        ShowTip(gf_Str("PICK_NOENTITY", "No object pick"));
        return;
    }
    const Box2d box = GetPickChildBox();
    ShowTip(QString::asprintf("%s: %d%s %s: X%.2f Y%.2f", qUtf8Printable(gf_Str("PICK", "Pick")), n,
                              qUtf8Printable(gf_Str("PICK_ENTITY", "Pick object")),
                              qUtf8Printable(gf_Str("SIZE", "Size")), box.Width(), box.Height()));
}

void CCmdArrayText::DrawCopies(CDrawDC* dc, QRgb colour) const
{
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!p)
        return;
    p->save();
    p->setPen(QPen(QColor::fromRgb(colour), 0, Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    const QRgb old = dc->GetColor();
    dc->SetColor(colour);
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        c->Draw(dc, ENTDRAW_CALLERCOLOR, nullptr, 0);
    dc->SetColor(old);
    p->restore();
}

void CCmdArrayText::DragDrawPicked(CDrawDC* dc, const CMatrix2d& m, int kind)
{
    for (CEntity* c = GetFirstChild(); c; c = c->GetNext())
        if (c->IsPicked() && !c->Draw(dc, ENTDRAW_CALLERCOLOR, &m, kind))
            break;
}

int CCmdArrayText::Draw(CDrawDC* pDC, int full)
{
    if (!pDC || !GetDM())
        return 1;
    const bool rebuilt = full || pDC->IsRedrawNeeded();
    CCommand::Draw(pDC, full);
    const int oldBuffer = pDC->GetCurBuffer();
    // The copies in red go into the cached picture too, so drag previews keep them.
    if (rebuilt && m_pText) {
        pDC->SetCurBuffer(2);
        DrawCopies(pDC, COPY_COLOUR);
        pDC->SetCurBuffer(1);
        DrawCopies(pDC, COPY_COLOUR);
    }
    pDC->SetCurBuffer(1);
    if (pDC->GetCurDC()) {
        m_engine.DrawSnapMark(pDC);
        m_engine.DrawPickFrame(pDC);
    }
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    ShowPromptMsg();
    return 1;
}

void CCmdArrayText::RestoreCursor()
{
    const CDrawDC* dc = gf_GetDrawDC();
    if (QWidget* wnd = dc ? dc->GetWnd() : nullptr)
        wnd->unsetCursor();
}

void CCmdArrayText::Redraw(int full)
{
    if (CDrawDC* dc = gf_GetDrawDC())
        Draw(dc, full);
}
