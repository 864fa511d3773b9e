#include "platform/gometa/SectPoint2d.h"
#include "platform/gometa/Matrix2d.h"

Pt2d CSectPoint2d::GetNode(int) const
{
    return m_pt;
}

int CSectPoint2d::SetNode(int k, const Pt2d& p)
{
    if (k != 0)
        return 0;
    m_pt = p;
    return 1;
}

CSectObject* CSectPoint2d::GetSelfCopy() const
{
    CSectPoint2d* c = new CSectPoint2d(m_pt);
    c->m_flags = m_flags;
    return c;
}

int CSectPoint2d::Transform(const CMatrix2d& m)
{
    m_pt = m.TransformPt(m_pt);
    return 1;
}

int CSectPoint2d::GetSegCurve(int, SegCurve&) const
{
    return 0;
}

CSectObject* CSectPoint2d::SubCopy(double, double) const
{
    return nullptr;
}
