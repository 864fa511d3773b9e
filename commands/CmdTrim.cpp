#include "commands/CmdTrim.h"

#include "commands/EditCmd.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntSectOps.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/model/PickParam.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectChain.h"

#include <QPainter>

#include <cmath>
#include <vector>

REGISTER_TOLVEX_COMMAND("TRIM", CCmdTrim)

namespace {

// Crossings nearer than this in parameter on one segment are one crossing.
constexpr double SAME_CROSSING = 0.0010000000474974513;
constexpr double END_EPS = 1e-9;

bool IsAtStart(const CSectChain* chain, const CTagPoint* p)
{
    return p->GetSect() == chain->GetSectHead() && p->GetSeg() == 0 && p->GetParam() <= END_EPS;
}

bool IsAtEnd(const CSectChain* chain, const CTagPoint* p)
{
    return p->GetSect() == chain->GetSectTail() && p->GetSeg() >= p->GetSect()->GetSegCount() - 1
           && p->GetParam() >= 1.0 - END_EPS;
}

std::unique_ptr<CEntCurve2d> CurveOf(CSectObject* sects, int pen)
{
    auto curve = std::make_unique<CEntCurve2d>();
    curve->m_chain.AddChainToTail(sects);
    curve->m_chain.SetCloseFlag(0);
    curve->m_chain.UpdateBox();
    curve->SetPen(pen);
    return curve;
}

} // namespace

CCmdTrim::CCmdTrim() : CDrawCmd(QStringLiteral("TRIM"), 0)
{
    m_nCategory = CMDCAT_CHANGE;
}

CCmdTrim::~CCmdTrim()
{
    Listen(false);
    ClearPiece();
}

QString CCmdTrim::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("TRIM"), QStringLiteral("Trim"));
}

bool CCmdTrim::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return CEditCmd::HasEditRight() && IsCmdEnable();
}

void CCmdTrim::Listen(bool on)
{
    if (on == m_bListening)
        return;
    m_bListening = on;
    if (on)
        gf_AddEntityWnd(this);
    else
        gf_RemoveEntityWnd(this);
    m_pCacheEnt = nullptr;
    m_cuts.RemoveAll();
}

void CCmdTrim::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    switch (msg) {
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
    case WM_ENT_LISTRESET:
    case WM_ENT_UNITCHANGED:
        // The kept crossings and piece point into entities that may be gone.
        m_pCacheEnt = nullptr;
        m_cuts.RemoveAll();
        ClearPiece();
        break;
    default:
        break;
    }
}

void CCmdTrim::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    ShowNavWindow();
    UnpickAll();
    ClearPiece();
    Listen(true);
    m_nState = 1;
    RedrawView();
    ShowPromptMsg();
}

void CCmdTrim::StopBySelf()
{
    Listen(false);
    ClearPiece();
    CDrawCmd::StopBySelf();
}

void CCmdTrim::StopByOther()
{
    Listen(false);
    ClearPiece();
    CDrawCmd::StopByOther();
}

void CCmdTrim::BreakByOther()
{
    Listen(false);
    ClearPiece();
    CDrawCmd::BreakByOther();
}

void CCmdTrim::Continue()
{
    Listen(true);
    CDrawCmd::Continue();
}

void CCmdTrim::ShowPromptMsg()
{
    ShowTip(QStringLiteral("%1: %2").arg(
        gf_Str(QStringLiteral("TRIM"), QStringLiteral("Trim")),
        gf_Str(QStringLiteral("TRIM_PICK"), QStringLiteral("Please select the section of curve that you want trims."))));
}

void CCmdTrim::ClearPiece()
{
    m_pEnt = nullptr;
    gb_DeleteSectChain(m_pPiece);
    m_pPiece = nullptr;
    m_pA.reset();
    m_pB.reset();
}

bool CCmdTrim::HitTestCurve(const Pt2d& p, CPickPoint& hit) const
{
    CFennix* dm = GetDM();
    if (!dm)
        return false;
    CPickParam param(dm->GetPickTol(), PICKMODE_CURVE | PICKMODE_ALL);
    dm->GetPickParam(p, param);
    for (int i = 0; i < param.m_nHitCount; ++i) {
        const CPickPoint& h = param.m_hit[i];
        // Entities inside groups are never hovered.
        if (h.m_pEnt && h.m_pSect && h.m_pEnt->GetParent() == dm && gf_IsCurveLikeEntity(h.m_pEnt)) {
            hit = h;
            return true;
        }
    }
    return false;
}

void CCmdTrim::CollectCuts(CEntity* hovered, CEntity* other, CTagPtList& list) const
{
    if (other == hovered || !gf_IsCurveLikeEntity(other))
        return;
    CTagPtList scratch;
    GetEntEntAllInterPts(hovered, other, list, scratch);
}

const CTagPtList& CCmdTrim::CrossingsOf(CEntity* ent)
{
    if (ent == m_pCacheEnt)
        return m_cuts;
    CTagPtList all;
    for (CEntity* e = GetDM()->GetChildHead(); e; e = e->GetNext())
        CollectCuts(ent, e, all);
    all.Sort();
    m_cuts.RemoveAll();
    const CTagPoint* ref = nullptr;
    for (int i = 0; i < all.GetCount(); ++i) {
        const CTagPoint* q = all.GetPoint(i);
        if (ref && q->GetSect() == ref->GetSect() && q->GetSeg() == ref->GetSeg()
            && std::fabs(q->GetParam() - ref->GetParam()) < SAME_CROSSING)
            continue;
        m_cuts.AddPt(*q);
        ref = q;
    }
    // Only a listening command learns of changes; otherwise nothing is kept.
    m_pCacheEnt = m_bListening ? ent : nullptr;
    return m_cuts;
}

bool CCmdTrim::FindPiece(const Pt2d& p)
{
    ClearPiece();
    CPickPoint hit;
    if (!HitTestCurve(p, hit)) {
        m_pCacheEnt = nullptr;
        return false;
    }
    CEntity* ent = hit.m_pEnt;
    const CTagPtList& cuts = CrossingsOf(ent);
    const CTagPoint probe(hit.m_pSect, hit.m_nSeg, hit.m_t, hit.m_pt);
    const CTagPoint* prev = nullptr;
    const CTagPoint* next = nullptr;
    for (int i = 0; i < cuts.GetCount(); ++i) {
        const CTagPoint* q = cuts.GetPoint(i);
        if (CTagPtList::IsPtABeforePtB(&probe, q)) {
            next = q;
            break;
        }
        prev = q;
    }
    m_pPiece = GetEntSectCopyFromAToB(ent, prev, next);
    if (!m_pPiece)
        return false;
    m_pEnt = ent;
    if (prev)
        m_pA = std::make_unique<CTagPoint>(*prev);
    if (next)
        m_pB = std::make_unique<CTagPoint>(*next);
    return true;
}

int CCmdTrim::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    // The piece cursor over a piece; elsewhere the view's own.
    if (FindPiece(point))
        SetCmdCursor(CURSOR_TRIM_PIECE);
    else
        RestoreCursor();
    RedrawView();
    return 1;
}

bool CCmdTrim::CutPiece()
{
    CFennix* dm = GetDM();
    if (!m_pPiece || !m_pEnt || !dm)
        return false;
    CEntity* ent = m_pEnt;
    const CSectChain* chain = ent->GetSectChain();
    std::unique_ptr<CEntCurve2d> parts[2];
    // The part before the piece, then the part after it.
    const CTagPoint* from[2] = {nullptr, m_pB.get()};
    const CTagPoint* to[2] = {m_pA.get(), nullptr};
    const bool wanted[2] = {m_pA && !IsAtStart(chain, m_pA.get()), m_pB && !IsAtEnd(chain, m_pB.get())};
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i])
            continue;
        CSectObject* sects = GetEntSectCopyFromAToB(ent, from[i], to[i]);
        // Deleting the entity without the part would lose it.
        if (!sects)
            return false;
        parts[i] = CurveOf(sects, ent->GetPen());
    }
    const Box2d box = ent->GetBox();
    {
        CUndoScope step(dm, GetSubCmdName(0));
        for (auto& part : parts) {
            if (!part || !part->UD_AddAfter(ent))
                continue;
            part.release()->UpdateBox(UPDATEBOX_SELF);
        }
        ent->UD_Delete();
    }
    ClearPiece();
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
    return true;
}

int CCmdTrim::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (m_pPiece)
        SetCmdCursor(CURSOR_TRIM_CUT);
    if (CutPiece())
        RedrawView();
    ShowPromptMsg();
    return 1;
}

int CCmdTrim::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    StopBySelf();
    return 1;
}

int CCmdTrim::Draw(CDrawDC* pDC, int full)
{
    // The piece goes on the fresh copy of the document's picture, so nothing is drawn twice.
    const int drawn = CCommand::Draw(pDC, full);
    if (!drawn || !pDC || !m_pPiece)
        return drawn;
    const int oldBuffer = pDC->GetCurBuffer();
    pDC->SetCurBuffer(1);
    if (QPainter* p = pDC->GetCurDC()) {
        CSectChain chain;
        for (const CSectObject* s = m_pPiece; s; s = s->GetNext())
            chain.AddSectToTail(s->GetSelfCopy());
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(QColor(0, 0, 255), 2, Qt::DotLine));
        pDC->Draw_Chain(p, &chain, nullptr, 1);
        p->restore();
    }
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    return 1;
}
