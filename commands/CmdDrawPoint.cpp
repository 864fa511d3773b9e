#include "commands/CmdDrawPoint.h"

#include "commands/EditNumbers.h"
#include "platform/gometa/UnitScale.h"
#include "commands/NavPointDlg.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectChain.h"

#include <QWidget>

#include <cmath>
#include <cstdlib>

REGISTER_TOLVEX_COMMAND("DRAWPOINT", CCmdDrawPoint)

namespace {

// The section walk's margin, as the stored single-precision value.
const double LEN_MARGIN = static_cast<double>(0.001f);
constexpr double MIN_STEP = 0.001;

bool IsPickableCurve(const CEntity* e)
{
    const int type = e ? (e->GetType() & 0xffff) : 0;
    return type == ENT_CURVE || (type >= ENT_RECT && type <= ENT_POLYGON);
}

Pt2d EndOf(const CSectObject* s)
{
    Pt2d pt;
    s->GetPoint(1.0, pt, s->GetSegCount() - 1);
    return pt;
}

} // namespace

CCmdDrawPoint::CCmdDrawPoint() : CDrawCmd(QStringLiteral("DRAWPOINT"), CURSOR_POINT)
{
}

QString CCmdDrawPoint::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("POINT"), QStringLiteral("Point"));
}

CNavPointDlg* CCmdDrawPoint::GetPanel() const
{
    return qobject_cast<CNavPointDlg*>(GetNavWindow());
}

bool CCmdDrawPoint::ReadPanel()
{
    CNavPointDlg* panel = GetPanel();
    if (!panel)
        return true;
    if (!panel->UpdateData(true))
        return false;
    m_dPointDist = panel->m_dPointDist;
    m_nPointCount = panel->m_nPointCount;
    m_dStartOffset = panel->m_dStartOffset;
    return true;
}

void CCmdDrawPoint::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    SetCmdCursor();
    if (CFennix* dm = GetDM(); dm && dm->GetPickCount() > 0) {
        UnpickAll();
        RedrawView();
    }
    m_nCurSubCmd = nSubCmd;
    ReadPanel();
    const CNavPointDlg* panel = GetPanel();
    const int mode = panel ? panel->m_nMode : CNavPointDlg::MODE_SINGLE;
    if (mode == CNavPointDlg::MODE_COUNT)
        SetCountMode();
    else if (mode == CNavPointDlg::MODE_DISTANCE)
        SetDistanceMode();
    else
        SetSinglePointMode();
}

void CCmdDrawPoint::SetSinglePointMode()
{
    m_nCurSubCmd = SUB_SINGLE;
    ShowPromptMsg();
}

void CCmdDrawPoint::SetCountMode()
{
    m_nCurSubCmd = SUB_COUNT;
    ClearSnap();
    ShowPromptMsg();
}

void CCmdDrawPoint::SetDistanceMode()
{
    m_nCurSubCmd = SUB_DISTANCE;
    ClearSnap();
    ShowPromptMsg();
}

void CCmdDrawPoint::ShowPromptMsg()
{
    const QString name = GetSubCmdName(0);
    switch (m_nCurSubCmd) {
    case SUB_SINGLE:
        ShowTip(QStringLiteral("%1:%2").arg(name, gf_Str(QStringLiteral("INPUTPT"), QStringLiteral("Input point"))));
        break;
    case SUB_COUNT:
    case SUB_DISTANCE:
        ShowTip(QStringLiteral("%1:%2").arg(name, gf_Str(QStringLiteral("PICKCURVE"), QStringLiteral("Pick a curve"))));
        break;
    default: ShowTip(QString()); break;
    }
}

int CCmdDrawPoint::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    switch (nCode) {
    case CNavPointDlg::CODE_SINGLE: SetSinglePointMode(); break;
    case CNavPointDlg::CODE_COUNT: SetCountMode(); break;
    case CNavPointDlg::CODE_DISTANCE: SetDistanceMode(); break;
    default: return 0;
    }
    RedrawView();
    return 1;
}

int CCmdDrawPoint::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    Q_UNUSED(nCode);
    Q_UNUSED(pCmdUI);
    return 0;
}

int CCmdDrawPoint::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    if (!gf_GetDrawDC())
        return 0;
    if (m_nCurSubCmd == SUB_COUNT || m_nCurSubCmd == SUB_DISTANCE) {
        if (HitTestCurve(point)) {
            QWidget* wnd = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
            if (wnd)
                wnd->setCursor(GetCommandCursor(CURSOR_ARROW_CURVE));
        }
        return 1;
    }
    SetCmdCursor();
    m_ptSnapped = SnapPoint(point);
    RedrawView();
    return 1;
}

int CCmdDrawPoint::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    CFennix* dm = GetDM();
    if (!dm)
        return 1;
    if (m_nCurSubCmd == SUB_SINGLE) {
        m_ptSnapped = SnapPoint(point);
        UnpickAll();
        CommitEntity(new CEntPoint2d(m_ptSnapped), m_nCurSubCmd, false);
        ShowPromptMsg();
        return 1;
    }
    if (m_nCurSubCmd != SUB_COUNT && m_nCurSubCmd != SUB_DISTANCE)
        return 1;
    const CEntity* curve = HitTestCurve(point);
    if (!curve)
        return 1;
    // The earlier picks go whether or not points come of the press.
    UnpickAll();
    CEntity* made = ReadPanel() ? MakePoints(curve) : nullptr;
    if (made)
        CommitEntity(made, m_nCurSubCmd, false);
    else
        RedrawView();
    ShowPromptMsg();
    if (dm->GetPickCount() > 0)
        StopBySelf();
    return 1;
}

int CCmdDrawPoint::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    return 1;
}

int CCmdDrawPoint::OnRButtonUp(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    StopBySelf();
    return 1;
}

CEntity* CCmdDrawPoint::HitTestCurve(const Pt2d& p) const
{
    CFennix* dm = GetDM();
    if (!dm)
        return nullptr;
    CPickParam param(dm->GetPickTol(), PICKMODE_CURVE | PICKMODE_ALL);
    param.m_nHitCount = 0;
    param.m_nFlag = 0;
    if (!dm->GetPickParam(p, param))
        return nullptr;
    for (int i = 0; i < param.m_nHitCount; ++i)
        if (IsPickableCurve(param.m_hit[i].m_pEnt))
            return param.m_hit[i].m_pEnt;
    return nullptr;
}

CEntity* CCmdDrawPoint::MakePoints(const CEntity* curve) const
{
    const CSectChain* chain = curve ? curve->GetSectChain() : nullptr;
    if (!IsPickableCurve(curve) || !chain || chain->IsEmpty())
        return nullptr;
    std::vector<Pt2d> pts;
    if (m_nCurSubCmd == SUB_COUNT)
        pts = PointsByCount(*chain, m_nPointCount, m_dStartOffset, m_dPointDist);
    else if (m_nCurSubCmd == SUB_DISTANCE)
        pts = PointsAlongCurve(*chain, m_dStartOffset, m_dPointDist);
    if (pts.empty())
        return nullptr;
    return new CEntPoint2d(pts.data(), int(pts.size()));
}

Pt2d CCmdDrawPoint::PointAtDistance(const CSectChain& chain, double d)
{
    const CSectObject* head = chain.GetSectHead();
    if (!head)
        return Pt2d();
    const double length = chain.GetLength();
    // A chain without length (a lone point) has only its start to give.
    if (!(length > 0.0) || !std::isfinite(d))
        return head->GetStart();
    d = std::fmod(d, length);
    if (d < 0.0)
        d += length;
    for (const CSectObject* s = head; s; s = s->GetNext()) {
        const double len = s->GetLength();
        if (len + LEN_MARGIN > d) {
            double t = 0.0;
            int seg = 0;
            if (!s->GetLenPtParam(d, t, seg))
                return EndOf(s);
            Pt2d pt;
            s->GetPoint(t, pt, seg);
            return pt;
        }
        d -= len;
    }
    return EndOf(chain.GetSectTail());
}

std::vector<Pt2d> CCmdDrawPoint::PointsByCount(const CSectChain& chain, int count, double offset, double dist)
{
    std::vector<Pt2d> pts;
    if (count < 1)
        return pts;
    const int n = count > MAX_COUNT_POINTS ? MAX_COUNT_POINTS : count;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        pts.push_back(PointAtDistance(chain, offset + i * dist));
    return pts;
}

std::vector<Pt2d> CCmdDrawPoint::PointsAlongCurve(const CSectChain& chain, double offset, double dist)
{
    std::vector<Pt2d> pts;
    double step = std::fabs(dist);
    if (!(step >= MIN_STEP))
        step = MIN_STEP;
    const double length = chain.GetLength();
    for (double d = offset; d < length; d += step) {
        pts.push_back(PointAtDistance(chain, d));
        if (int(pts.size()) > MAX_DISTANCE_POINTS)
            break;
    }
    return pts;
}

int CCmdDrawPoint::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    if (const double f = gf_UnitNoticeFactor(nMsg, wParam, lParam)) {
        m_dPointDist = gb_ScaleLength(m_dPointDist, f);
        m_dStartOffset = gb_ScaleLength(m_dStartOffset, f);
        if (CNavPointDlg* panel = GetPanel())
            panel->ScaleLengths(f);
    }
    return CDrawCmd::OnMessage(nMsg, wParam, lParam);
}
