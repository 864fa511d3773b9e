#include "commands/CmdOffset.h"

#include "commands/EditNumbers.h"
#include "commands/DlgOffset.h"
#include "commands/EditCmd.h"
#include "commands/NavOffsetDlg.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntContour.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntSectOps.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/fill/OffsetChain.h"
#include "platform/fennix/model/PickParam.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Gometa.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"

#include <QApplication>

#include <cmath>
#include <numbers>

REGISTER_TOLVEX_COMMAND("OFFSET", CCmdOffset)

namespace {

constexpr int CURSOR_OFFSET = 323;
// A closed copy starts this far along itself, in either unit.
constexpr double START_ALONG_MM = 1.0;
constexpr int OFFSET_MODE = 3;
// Corner modes of the contour offset: rounded, sharp.
constexpr int CORNER_ROUND = 1;
constexpr int CORNER_SHARP = 3;

// Moves the start of a closed chain s along it (s within its length).
void MoveStartAlong(CSectChain& chain, double s)
{
    double sum = 0.0;
    CSectObject* newHead = nullptr;
    for (CSectObject* sect = chain.GetSectHead(); sect; sect = sect->GetNext()) {
        const double len = sect->GetLength();
        if (sum + len < s) {
            sum += len;
            continue;
        }
        double t = 0.0;
        int seg = 0;
        sect->GetLenPtParam(s - sum, t, seg);
        const int last = sect->GetSegCount() - 1;
        if (seg == 0 && t < 0.01) {
            newHead = sect;
        } else if (seg == last && t > 0.99) {
            newHead = sect->GetNext() ? sect->GetNext() : chain.GetSectHead();
        } else {
            std::unique_ptr<CSectObject> a(sect->GetSubSegCopy(0, 0.0, seg, t));
            std::unique_ptr<CSectObject> b(sect->GetSubSegCopy(seg, t, last, 1.0));
            if (!a || !b)
                return;
            chain.InsertBefore(a.release(), sect);
            newHead = b.get();
            chain.InsertBefore(b.release(), sect);
            chain.RemoveSect(sect);
            delete sect;
        }
        break;
    }
    if (!newHead)
        return;
    while (chain.GetSectHead() != newHead) {
        CSectObject* head = chain.GetSectHead();
        chain.RemoveSect(head);
        chain.AddSectToTail(head);
    }
}

} // namespace

CCmdOffset::CCmdOffset() : CDrawCmd(QStringLiteral("OFFSET"), CURSOR_OFFSET) {}

QString CCmdOffset::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("OFFSET"), QStringLiteral("Offset"));
}

bool CCmdOffset::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return CEditCmd::HasEditRight() && IsCmdEnable();
}

CNavOffsetDlg* CCmdOffset::GetPanel() const
{
    return qobject_cast<CNavOffsetDlg*>(GetNavWindow());
}

namespace {
int s_nBeeps = 0;
} // namespace

void CCmdOffset::BeepTimes(int n)
{
    for (int i = 0; i < n && i < 3; ++i) {
        QApplication::beep();
        ++s_nBeeps;
    }
}

int CCmdOffset::GetBeepCount()
{
    return s_nBeeps;
}

void CCmdOffset::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    ShowNavWindow();
    SetCmdCursor();
    m_nState = STATE_PICKCURVE;
    CFennix* dm = GetDM();
    if (dm && dm->GetPickCount() > 0) {
        CDlgOffset dlg;
        if (dlg.DoModal() == IDOK)
            OffsetByContour(dlg.m_bDeleteOld, dlg.m_bOffsetInside, dlg.m_bArcCorner, dlg.m_dDistance);
        StopBySelf();
        return;
    }
    m_nCurSubCmd = nSubCmd;
    ShowPromptMsg();
}

void CCmdOffset::ShowPromptMsg()
{
    const QString what = m_nState == STATE_PICKCURVE
                             ? gf_Str(QStringLiteral("PICKOFFSETCURVE"), QStringLiteral("Pick a curve"))
                             : gf_Str(QStringLiteral("PICKOFFSETDIR"), QStringLiteral("Pick the curve offset direction"));
    ShowTip(QStringLiteral("%1:%2").arg(gf_Str(QStringLiteral("OFFSET"), QStringLiteral("Offset")), what));
}

int CCmdOffset::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    const double f = gf_UnitNoticeFactor(nMsg, wParam, lParam);
    if (f)
        CDlgOffset::ScaleStatics(f);
    if (nMsg == CMD_UNIT_CHANGED)
        if (CNavOffsetDlg* panel = GetPanel()) {
            if (f)
                panel->ScaleLengths(f);
            else
                panel->UpdateUnitText();
        }
    return CDrawCmd::OnMessage(nMsg, wParam, lParam);
}

bool CCmdOffset::HitTestCurve(const Pt2d& p, CPickPoint& hit) const
{
    CFennix* dm = GetDM();
    if (!dm)
        return false;
    CPickParam param(dm->GetPickTol(), PICKMODE_CURVE | PICKMODE_ALL);
    dm->GetPickParam(p, param);
    for (int i = 0; i < param.m_nHitCount; ++i) {
        const CPickPoint& h = param.m_hit[i];
        if (h.m_pEnt && gf_IsCurveLikeEntity(h.m_pEnt->GetTopEntity())) {
            hit = h;
            return true;
        }
    }
    return false;
}

CEntity* CCmdOffset::FindPickedCurve() const
{
    const CFennix* dm = GetDM();
    if (!dm)
        return nullptr;
    for (CEntity* e : dm->GetPickList())
        if (gf_IsCurveLikeEntity(e))
            return e;
    return nullptr;
}

bool CCmdOffset::IsOnNormalSide(const Pt2d& p) const
{
    const CEntity* curve = FindPickedCurve();
    if (!curve)
        return false;
    const CSectObject* best = nullptr;
    int bestSeg = 0;
    double bestT = 0.0;
    double bestDist = 0.0;
    Pt2d bestPt;
    for (const CSectObject* s = curve->GetSectChain()->GetSectHead(); s; s = s->GetNext()) {
        for (int seg = 0; seg < s->GetSegCount(); ++seg) {
            double t = 0.0, dist = 0.0;
            Pt2d near;
            if (!s->GetNearPtAndDist(p, seg, t, near, dist))
                continue;
            if (!best || dist < bestDist) {
                best = s;
                bestSeg = seg;
                bestT = t;
                bestDist = dist;
                bestPt = near;
            }
        }
    }
    Pt2d normal;
    if (!best || !best->GetNormal(bestSeg, bestT, normal))
        return true;
    const double angle = GetVectAng_2D(normal, p - bestPt);
    return angle >= -std::numbers::pi / 2 && angle <= std::numbers::pi / 2;
}

int CCmdOffset::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CPickPoint hit;
    QWidget* wnd = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
    if (wnd && HitTestCurve(point, hit))
        wnd->setCursor(Qt::PointingHandCursor);
    else
        SetCmdCursor();
    return 1;
}

int CCmdOffset::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CFennix* dm = GetDM();
    if (!dm)
        return 1;
    if (m_nState == STATE_PICKCURVE) {
        CPickPoint hit;
        if (HitTestCurve(point, hit)) {
            {
                CPickScope picks(dm);
                dm->PickEntity(hit.m_pEnt->GetTopEntity(), 1);
            }
            RedrawView();
            m_nState = STATE_PICKSIDE;
        }
    } else {
        SideClick(point);
    }
    ShowPromptMsg();
    return 1;
}

void CCmdOffset::SideClick(const Pt2d& p)
{
    CFennix* dm = GetDM();
    CNavOffsetDlg* panel = GetPanel();
    double d = 1.0;
    int count = 1;
    int deleteOld = 0;
    if (panel) {
        // A field that is not a number has been refused with its message: nothing happens.
        if (!panel->UpdateData(true))
            return;
        d = panel->m_dOffsetDist;
        count = panel->m_nOffsetCount;
        deleteOld = panel->m_bDelOldCurve;
    }
    if (!IsOnNormalSide(p))
        d = -d;
    CEntity* curve = FindPickedCurve();
    if (!curve) {
        m_nState = STATE_PICKCURVE;
        return;
    }
    std::vector<std::unique_ptr<CEntCurve2d>> made;
    const CEntity* source = curve;
    for (int i = 0; i < count; ++i) {
        auto pass = OffsetByChain(source, d, CHAIN_TOLERANCE);
        if (pass.empty())
            break;
        source = pass.front().get();
        for (auto& c : pass)
            made.push_back(std::move(c));
    }
    if (made.empty()) {
        BeepTimes(2);
        return;
    }
    Box2d box = curve->GetArrayBox();
    {
        CUndoScope step(dm, GetSubCmdName(0));
        // Inside the bracket, so the entity windows hear of the new pick.
        CPickScope picks(dm);
        dm->ResetPickParam();
        if (deleteOld)
            curve->UD_Delete();
        CEntity* last = nullptr;
        for (auto& c : made) {
            if (!c->UD_AddToChildTail(dm))
                continue;
            last = c.release();
            last->UpdateBox(UPDATEBOX_SELF);
            last->UpdateBox(UPDATEBOX_UP);
            box += last->GetArrayBox();
        }
        if (last)
            dm->PickEntity(last, 1);
    }
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
    RedrawView();
}

int CCmdOffset::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (m_nState == STATE_PICKSIDE) {
        UnpickAll();
        RedrawView();
        m_nState = STATE_PICKCURVE;
        ShowPromptMsg();
    } else {
        StopBySelf();
    }
    return 1;
}

std::vector<std::unique_ptr<CEntCurve2d>> CCmdOffset::OffsetByChain(const CEntity* ent, double d, double tol)
{
    std::vector<std::unique_ptr<CEntCurve2d>> out;
    const CSectChain* src = ent ? ent->GetSectChain() : nullptr;
    std::unique_ptr<Chain> list = gf_GetOffsetChain(src, tol, d, OFFSET_MODE);
    if (!list)
        return out;
    const double along = gf_MmToCfgUnit(START_ALONG_MM);
    while (std::unique_ptr<CSectChain> chain = list->RemoveHead()) {
        if (chain->IsCanClose()) {
            const double len = chain->GetLength();
            double s = along;
            while (len > 0.0 && s > len)
                s -= len;
            MoveStartAlong(*chain, s);
        }
        auto curve = std::make_unique<CEntCurve2d>();
        curve->SetPen(ent->GetPen());
        curve->m_chain.AddSectToTail(chain->DetachAll());
        curve->m_chain.SetCloseFlag(chain->IsClosed());
        curve->m_chain.UpdateBox();
        curve->UpdateBox(UPDATEBOX_SELF);
        out.push_back(std::move(curve));
    }
    return out;
}

void CCmdOffset::OffsetByContour(int deleteOld, int inside, int arcCorner, double d)
{
    CFennix* dm = GetDM();
    if (!dm)
        return;
    const std::vector<CEntity*> picks = CEditCmd::CopyPicks(dm);
    CEntGroup outlines;
    for (CEntity* e : picks)
        if (CEntity* copy = e->GetTreeCopy())
            copy->InsertToChildTail(&outlines);
    const CTolvexCfg* cfg = gf_GetCfg();
    nc_Curve* curves = gf_GetEntityCurve(&outlines, cfg ? cfg->m_dContourPrecision : 0.01);
    outlines.DestroyAllChild();

    nc_Loop* loops = nullptr;
    while (curves) {
        std::unique_ptr<nc_Curve> c(curves);
        curves = c->GetNext();
        c->SetNext(nullptr);
        // An open outline is closed by a straight line back to its start.
        if (!c->IsClosed())
            c->AddSect(new nc_Line(c->GetPoint(1.0), c->GetPoint(0.0)));
        c->SelfIntersection();
        c->BreakByIntersection();
        if (nc_Loop* loop = c->BulidLoop())
            loops = nc_AddContoursToTail(loops, loop);
    }
    nc_Curve* results = nullptr;
    if (loops) {
        loops = nc_Loop::RebuildContour(loops, 0);
        nc_Loop* offsets = nullptr;
        for (nc_Loop* l = loops; l; l = l->GetNext())
            offsets = nc_AddContoursToTail(offsets, l->OffsetContour(inside ? 1 : -1, d,
                                                                        arcCorner ? CORNER_ROUND : CORNER_SHARP));
        for (nc_Loop* l = offsets; l; l = l->GetNext())
            results = nc_ExtractCurveFromLoop(results, l);
        nc_DeleteContours(loops);
        nc_DeleteContours(offsets);
    }
    auto group = std::make_unique<CEntGroup>();
    for (nc_Curve* c = results; c; c = c->GetNext()) {
        if (CEntity* e = gf_CurveToEntity(c)) {
            e->SetPen(0);
            e->SetZ(0.0);
            e->UpdateBox(UPDATEBOX_TREE);
            e->InsertToChildHead(group.get());
        }
    }
    nc_DeleteCurves(results);
    // Without a result the picks stay as they are: deleting them would lose them for nothing.
    if (!group->GetChildHead()) {
        BeepTimes(2);
        return;
    }
    {
        CUndoScope step(dm, GetSubCmdName(0));
        CPickScope pickStep(dm);
        dm->ResetPickParam();
        if (deleteOld)
            for (CEntity* e : picks)
                e->UD_Delete();
        group->UpdateBox(UPDATEBOX_TREE);
        if (group->UD_AddToChildTail(dm)) {
            CEntity* g = group.release();
            g->UpdateBox(UPDATEBOX_UP);
            g->m_ptRotCen = g->GetBox().GetCenterPt();
            dm->PickEntity(g, 1);
        }
    }
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
}
