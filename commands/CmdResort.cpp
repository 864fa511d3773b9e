#include "commands/CmdResort.h"

#include "commands/EditCmd.h"
#include "commands/NavResortDlg.h"
#include "commands/ResortList.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/SectChain.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

REGISTER_TOLVEX_COMMAND("RESORT", CCmdResort)

namespace {

// The arrowheads' sides turn 135 degrees back from the path.
constexpr double ARROW_ANGLE = 3.0 * std::numbers::pi / 4.0;
constexpr double ARROW_PIXELS = 10.0;
constexpr double FLAT_BAND = 0.0001;

} // namespace

CCmdResort::CCmdResort() : CDrawCmd(QStringLiteral("RESORT"), 0)
{
    m_nCategory = CMDCAT_CHANGE;
}

QString CCmdResort::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("RESORT"), QStringLiteral("Resort"));
}

bool CCmdResort::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    const CFennix* dm = GetDM();
    return CEditCmd::HasEditRight() && IsCmdEnable() && !CEditCmd::IsNoEditMode() && dm && dm->GetPickCount() > 1;
}

void CCmdResort::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    ShowNavWindow();
    RedrawView();
}

int CCmdResort::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    StopBySelf();
    return 1;
}

int CCmdResort::OnCtrlMessage(quint16 nCode, void* pData)
{
    Q_UNUSED(pData);
    auto* panel = qobject_cast<CNavResortDlg*>(GetNavWindow());
    if (!panel)
        return 0;
    if (nCode == CNavResortDlg::CODE_BYROW)
        SortPass(SORT_ROWS, panel->m_bReverseOrder);
    else if (nCode == CNavResortDlg::CODE_BYCOLUMN)
        SortPass(SORT_COLUMNS, panel->m_bReverseOrder);
    else
        return 0;
    return 1;
}

int CCmdResort::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    if (!GetNavWindow() || (nCode != CNavResortDlg::CODE_BYROW && nCode != CNavResortDlg::CODE_BYCOLUMN))
        return 0;
    pCmdUI->Enable(true);
    return 1;
}

bool CCmdResort::GetEntityStartPoint(const CEntity* e, Pt2d& point)
{
    const int type = e->GetType();
    switch (type) {
    case ENT_TIMER:
    case ENT_INPUT:
    case ENT_OUTPUT:
    case ENT_EXTAXIS:
    case ENT_FLYMOVEDIST:
        point = Pt2d(0, 0);
        return true;
    case ENT_CURVE:
    case ENT_POINT:
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON: {
        const CSectChain* chain = e->GetSectChain();
        if (!chain || chain->IsEmpty()) {
            point = Pt2d(0, 0);
            return false;
        }
        point = chain->GetSectHead()->GetStartPt();
        return true;
    }
    case ENT_BITMAP:
        point = e->GetBox().GetMinPt();
        return true;
    case ENT_SPIRAL: {
        // A spiral starts where its generated fill starts; without a fill the point stays.
        const CEntity* fill = CEntFillGroup::GetFillOf(e);
        if (!fill)
            return false;
        for (const CEntity* c = fill->GetChildHead(); c; c = c->GetNext())
            if (GetEntityStartPoint(c, point))
                return true;
        point = Pt2d(0, 0);
        return false;
    }
    case ENT_GROUP:
    case ENT_HATCH:
    case ENT_COMBINE:
    case ENT_VECTORFILE:
    case ENT_TEXT:
    case ENT_CIRCLETEXT:
    case ENT_PATHTEXT:
    case ENT_SUPERTEXT:
        for (const CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            if (GetEntityStartPoint(c, point))
                return true;
        point = Pt2d(0, 0);
        return false;
    default:
        point = Pt2d(0, 0);
        return false;
    }
}

void CCmdResort::GetOrderPath(const std::vector<Pt2d>& pts, double arrowLen, std::vector<std::vector<Pt2d>>& arrows)
{
    arrows.clear();
    for (size_t i = 1; i < pts.size(); ++i) {
        const Pt2d mid = (pts[i] + pts[i - 1]) / 2.0;
        Pt2d u = pts[i] - pts[i - 1];
        if (!u.Normalize())
            continue;
        Pt2d a = u * arrowLen;
        Pt2d b = u * arrowLen;
        a.Rotate(ARROW_ANGLE);
        b.Rotate(-ARROW_ANGLE);
        arrows.push_back({mid + a, mid, mid + b});
    }
}

void CCmdResort::DrawOrderPath(CDrawDC* dc)
{
    const CFennix* dm = GetDM();
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!p || !dm || dm->GetPickCount() < 2)
        return;
    std::vector<Pt2d> pts;
    for (CEntity* e : dm->GetPickList()) {
        Pt2d pt;
        GetEntityStartPoint(e, pt);
        pts.push_back(pt);
    }
    std::vector<std::vector<Pt2d>> arrows;
    GetOrderPath(pts, dc->DevLenToLogLen(ARROW_PIXELS), arrows);
    p->save();
    // XOR over the document: the path shows over every colour and a second drawing takes it off.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setBrush(Qt::NoBrush);
    const QColor pen = QColor::fromRgb(gf_GetXORColor(7));
    p->setPen(QPen(pen, 0, Qt::DashLine));
    dc->Draw_PLine(p, pts.data(), int(pts.size()), nullptr, 1);
    p->setPen(QPen(pen, 0));
    for (const auto& a : arrows)
        dc->Draw_PLine(p, a.data(), int(a.size()), nullptr, 1);
    p->restore();
}

int CCmdResort::Draw(CDrawDC* pDC, int full)
{
    // The path goes on the fresh copy of the document's picture, so nothing is drawn twice.
    const int drawn = CCommand::Draw(pDC, full);
    if (!drawn || !pDC)
        return drawn;
    const int oldBuffer = pDC->GetCurBuffer();
    pDC->SetCurBuffer(1);
    DrawOrderPath(pDC);
    pDC->SetCurBuffer(oldBuffer);
    if (!pDC->GetDC(0))
        pDC->Show(1);
    return 1;
}

std::vector<CEntity*> CCmdResort::SortOrder(const std::vector<CEntity*>& picks, int by, int reverse)
{
    const int n = int(picks.size());
    std::vector<Pt2d> starts(static_cast<size_t>(n), Pt2d(0, 0));
    double low = 0.0, high = 0.0;
    for (int i = 0; i < n; ++i) {
        GetEntityStartPoint(picks[size_t(i)], starts[size_t(i)]);
        const double c = by == SORT_ROWS ? starts[size_t(i)].y : starts[size_t(i)].x;
        low = i ? std::min(low, c) : c;
        high = i ? std::max(high, c) : c;
    }
    const int bandCount = std::clamp(n, 1, MAX_BANDS);
    std::vector<CResortList> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < n; ++i) {
        auto* node = new CResortNode;
        node->m_pEntity = picks[size_t(i)];
        node->m_nIndex = i;
        node->m_ptStart = starts[size_t(i)];
        node->m_dKey = by == SORT_ROWS ? node->m_ptStart.x : node->m_ptStart.y;
        const double c = by == SORT_ROWS ? node->m_ptStart.y : node->m_ptStart.x;
        int band = 0;
        if (high - low > FLAT_BAND)
            band = int(bandCount * (c - low) / (high - low));
        band = std::clamp(band, 0, bandCount - 1);
        bands[size_t(band)].InsertSorted(node);
    }
    // Each band after the first starts at the end nearer to where the previous one ended.
    Pt2d last(0, 0);
    bool first = true;
    for (CResortList& band : bands) {
        if (!band.GetCount())
            continue;
        band.Sort();
        if (!first && band.GetCount() > 1
            && last.Distance(band.GetHead()->m_ptStart) > last.Distance(band.GetTail()->m_ptStart))
            band.Reverse();
        first = false;
        last = band.GetTail()->m_ptStart;
    }
    std::vector<CEntity*> order;
    for (const CResortList& band : bands)
        for (CResortNode* node = band.GetHead(); node; node = node->m_pNext)
            order.push_back(node->m_pEntity);
    if (reverse)
        std::reverse(order.begin(), order.end());
    return order;
}

void CCmdResort::SortPass(int by, int reverse)
{
    CFennix* dm = GetDM();
    const std::vector<CEntity*> picks = CEditCmd::CopyPicks(dm);
    if (picks.size() < 2 || !CEditCmd::ShareParent(picks))
        return;
    // The picks stand behind the nearest entity before the first of them that is not picked.
    CEntity* anchor = picks.front()->GetPrev();
    while (anchor && anchor->IsPicked())
        anchor = anchor->GetPrev();
    const std::vector<CEntity*> order = SortOrder(picks, by, reverse);
    {
        CUndoScope step(dm, GetSubCmdName(0));
        CPickScope pickStep(dm);
        dm->ResetPickParam();
        for (CEntity* e : order) {
            if (anchor) {
                if (e->GetPrev() != anchor)
                    e->UD_MoveToAfter(anchor);
            } else if (e->GetPrev()) {
                e->UD_MoveToChildHead(e->GetParent());
            }
            e->Pick(0);
            dm->PickEntity(e, 1);
            anchor = e;
        }
    }
    RedrawView();
}
