#include "platform/fennix/model/EntGuideLine.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntGuideLine, ENT_GUIDELINE)

CEntGuideLine::CEntGuideLine(double coord, unsigned short orient)
    : m_nOrient(orient == 'H' ? 'H' : 'V')
{
    SetCoor(coord);
}

int CEntGuideLine::SetCoor(double coord)
{
    if (!std::isfinite(coord))
        return 0;
    m_dCoor = coord;
    return 1;
}

double CEntGuideLine::GetDist(const Pt2d& p) const
{
    return std::fabs((IsHorizontal() ? p.y : p.x) - m_dCoor);
}

double CEntGuideLine::MapCoor(const CMatrix2d& m) const
{
    const Pt2d q = (IsHorizontal() ? Pt2d(0.0, m_dCoor) : Pt2d(m_dCoor, 0.0)) * m;
    return IsHorizontal() ? q.y : q.x;
}

int CEntGuideLine::Transform(const CMatrix2d& m, int kind)
{
    (void)kind;
    return SetCoor(MapCoor(m));
}

int CEntGuideLine::HitTest(const Pt2d& p, CPickParam& param)
{
    if (IsHide() || param.IsDone())
        return 0;
    const double tol = (std::isfinite(param.m_dTol) && param.m_dTol > 0.0) ? param.m_dTol : 0.0;
    const double d = GetDist(p);
    if (!(d <= tol))
        return 0;
    CPickPoint h;
    h.m_pEnt = this;
    h.m_pt = IsHorizontal() ? Pt2d(p.x, m_dCoor) : Pt2d(m_dCoor, p.y);
    h.m_dDist = d;
    return param.AddHit(h);
}

bool CEntGuideLine::IntersectWithBox(const Box2d& box, double tol) const
{
    if (box.IsEmpty() || IsHide())
        return false;
    if (!std::isfinite(tol) || tol < 0.0)
        tol = 0.0;
    return IsHorizontal() ? (m_dCoor >= box.y1 - tol && m_dCoor <= box.y2 + tol)
                          : (m_dCoor >= box.x1 - tol && m_dCoor <= box.x2 + tol);
}

int CEntGuideLine::HitTestNode(const Pt2d& p, NodePickParam& param)
{
    (void)p;
    (void)param;
    return 0;
}

int CEntGuideLine::GetSnapPoint(const Pt2d& p, int mask, double& best, Pt2d& pt, int& kind) const
{
    if (IsHide() || !(mask & SNAP_GUIDELINE))
        return 0;
    const double d = GetDist(p);
    if (!(d <= best))
        return 0;
    best = d;
    pt = IsHorizontal() ? Pt2d(p.x, m_dCoor) : Pt2d(m_dCoor, p.y);
    kind = SNAP_GUIDELINE;
    return 1;
}

int CEntGuideLine::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    (void)flags;
    (void)kind;
    if (!dc || IsHide())
        return 0;
    const Box2d wnd = dc->GetLogWndBox();
    if (wnd.IsEmpty())
        return 1;
    // Only the offset of the matrix matters for an endless axis-parallel line.
    const double c = m ? MapCoor(*m) : m_dCoor;
    if (!std::isfinite(c))
        return 0;
    const CTolvexCfg* cfg = gf_GetCfg();
    dc->SetColor(cfg ? cfg->m_crGuideLine : 0xff0000ffu);
    if (IsHorizontal())
        dc->DrawLine(Pt2d(wnd.x1, c), Pt2d(wnd.x2, c));
    else
        dc->DrawLine(Pt2d(c, wnd.y1), Pt2d(c, wnd.y2));
    return 1;
}

int CEntGuideLine::DrawNode(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    (void)dc;
    (void)flags;
    (void)m;
    (void)kind;
    return 1;
}

int CEntGuideLine::GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m) const
{
    (void)out;
    (void)m;
    return 0;
}

int CEntGuideLine::WriteOwn(CRecordWriter& w) const
{
    w.WriteDouble(m_dCoor);
    w.WriteU16(m_nOrient);
    return 1;
}

int CEntGuideLine::ReadOwn(CRecordReader& r)
{
    double c;
    quint16 o;
    if (!r.ReadDouble(c) || !r.ReadU16(o))
        return 0;
    m_dCoor = c;
    m_nOrient = (o == 'H') ? 'H' : 'V';
    return 1;
}
