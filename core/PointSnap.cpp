#include "core/PointSnap.h"

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
constexpr double FAR_DIST = 1e120;
constexpr int MARK_HALF = 5;
} // namespace

Pt2d CPointSnap::Snap(const Pt2d& p, int mask)
{
    CFennix* dm = gf_GetFennix();
    const CDrawDC* dc = gf_GetDrawDC();
    m_param.m_dTol = dc ? dc->DevLenToLogLen(SNAP_PIXELS) : 0.0;
    m_param.m_nMask = mask;
    m_param.m_pt = p;
    m_param.m_ptRef = p;
    if (dm && dm->GetAllSnapPoint(m_param))
        return m_param.m_ptResult;
    m_param.m_nKind = 0;
    return p;
}

void CPointSnap::DrawMark(CDrawDC* dc) const
{
    QPainter* p = dc ? dc->GetCurDC() : nullptr;
    if (!p || m_param.m_nKind == 0)
        return;
    const QPointF q = dc->LPtoDP(m_param.m_ptResult);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(QColor::fromRgb(gf_GetColor(5)), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(q.x() - MARK_HALF, q.y() - MARK_HALF, 2 * MARK_HALF, 2 * MARK_HALF));
    p->restore();
}

bool CPointSnap::SnapBoxToGuideLines(const Box2d& box, Pt2d& p)
{
    const CFennix* dm = gf_GetFennix();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!dm || !cfg || !cfg->m_bSnapGuideLine || box.IsEmpty())
        return false;
    double ex = 0.0, ey = 0.0;
    double bestH = FAR_DIST, bestV = FAR_DIST;
    bool caughtH = false, caughtV = false;
    const double limit = 2.0 * dm->GetPickTol();
    for (const CEntity* e = dm->GetGuildLineHead(); e; e = e->GetNext()) {
        const auto* line = dynamic_cast<const CEntGuideLine*>(e);
        if (!line)
            continue;
        const bool horz = line->IsHorizontal();
        const double g = line->GetCoor();
        const double lo = horz ? box.y1 : box.x1;
        const double hi = horz ? box.y2 : box.x2;
        const double d1 = std::fabs(lo - g), d2 = std::fabs(hi - g);
        const double d = d1 < d2 ? d1 : d2;
        double& best = horz ? bestH : bestV;
        if (d < limit && d < best) {
            best = d;
            (horz ? ey : ex) = (d1 < d2 ? lo : hi) - g;
            (horz ? caughtH : caughtV) = true;
        }
    }
    p.x -= ex;
    p.y -= ey;
    return caughtH || caughtV;
}
