#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SegCurve.h"

#include <algorithm>
#include <cmath>

CSectLine2d::CSectLine2d(const Pt2d& p1, const Pt2d& p2) : m_pts{p1, p2}
{
    ResizeFlags();
}

CSectLine2d::CSectLine2d(int count, const Pt2d* pts)
{
    SetPtArray(count, pts);
}

int CSectLine2d::GetSegCount() const
{
    return m_pts.size() > 1 ? int(m_pts.size()) - 1 : 0;
}

Pt2d CSectLine2d::GetNode(int k) const
{
    if (m_pts.empty())
        return Pt2d();
    return m_pts[size_t(std::clamp(k, 0, int(m_pts.size()) - 1))];
}

int CSectLine2d::SetNode(int k, const Pt2d& p)
{
    if (k < 0 || size_t(k) >= m_pts.size())
        return 0;
    m_pts[size_t(k)] = p;
    return 1;
}

CSectObject* CSectLine2d::GetSelfCopy() const
{
    CSectLine2d* c = new CSectLine2d;
    c->m_pts = m_pts;
    c->m_flags = m_flags;
    return c;
}

void CSectLine2d::Reverse()
{
    std::reverse(m_pts.begin(), m_pts.end());
    std::reverse(m_flags.begin(), m_flags.end());
}

int CSectLine2d::Transform(const CMatrix2d& m)
{
    for (Pt2d& p : m_pts)
        p = m.TransformPt(p);
    return 1;
}

void CSectLine2d::Destroy()
{
    m_pts.clear();
    m_flags.clear();
}

int CSectLine2d::GetSegCurve(int seg, SegCurve& c) const
{
    if (seg < 0 || seg >= GetSegCount())
        return 0;
    c = SegCurve::MakeLine(m_pts[size_t(seg)], m_pts[size_t(seg) + 1]);
    return 1;
}

int CSectLine2d::SetPtArray(int count, const Pt2d* pts, const unsigned char* flags)
{
    if (count < 0 || (count > 0 && !pts))
        return 0;
    m_pts.assign(pts, pts + count);
    if (flags)
        m_flags.assign(flags, flags + count);
    else
        m_flags.assign(size_t(count), 0);
    return 1;
}

int CSectLine2d::InsertPt(int index, const Pt2d& p, unsigned char flag)
{
    if (index < 0 || size_t(index) > m_pts.size())
        return 0;
    m_pts.insert(m_pts.begin() + index, p);
    m_flags.insert(m_flags.begin() + index, flag);
    return 1;
}

CSectObject* CSectLine2d::SubCopy(double p0, double p1) const
{
    CSectLine2d* c = new CSectLine2d;
    auto at = [this](double p) {
        const int n = GetSegCount();
        const int s = std::min(int(p), n - 1);
        return SegCurve::MakeLine(m_pts[size_t(s)], m_pts[size_t(s) + 1]).Point(p - s);
    };
    c->m_pts.push_back(at(p0));
    c->m_flags.push_back(FlagAtPos(p0));
    for (int k = int(std::floor(p0)) + 1; k < p1 - 1e-12; ++k) {
        if (k <= p0 + 1e-12)
            continue;
        c->m_pts.push_back(m_pts[size_t(k)]);
        c->m_flags.push_back(m_flags[size_t(k)]);
    }
    c->m_pts.push_back(at(p1));
    c->m_flags.push_back(FlagAtPos(p1));
    return c;
}
