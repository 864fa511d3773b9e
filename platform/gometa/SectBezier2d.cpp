#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SegCurve.h"

#include <algorithm>
#include <cmath>

CSectBezier2d::CSectBezier2d(int count, const Pt2d* pts)
{
    SetPtArray(count, pts);
}

CSectBezier2d::CSectBezier2d(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3)
    : m_pts{p0, p1, p2, p3}
{
    ResizeFlags();
}

int CSectBezier2d::GetSegCount() const
{
    return m_pts.size() >= 4 ? int(m_pts.size() - 1) / 3 : 0;
}

int CSectBezier2d::GetNodeCount() const
{
    return m_pts.empty() ? 0 : GetSegCount() + 1;
}

Pt2d CSectBezier2d::GetNode(int k) const
{
    if (m_pts.empty())
        return Pt2d();
    return m_pts[size_t(std::clamp(k, 0, GetNodeCount() - 1)) * 3];
}

int CSectBezier2d::SetNode(int k, const Pt2d& p)
{
    if (k < 0 || k >= GetNodeCount())
        return 0;
    const size_t i = size_t(k) * 3;
    const Pt2d d = p - m_pts[i];
    m_pts[i] = p;
    if (i > 0)
        m_pts[i - 1] += d;
    if (i + 1 < m_pts.size())
        m_pts[i + 1] += d;
    return 1;
}

CSectObject* CSectBezier2d::GetSelfCopy() const
{
    CSectBezier2d* c = new CSectBezier2d;
    c->m_pts = m_pts;
    c->m_flags = m_flags;
    return c;
}

void CSectBezier2d::Reverse()
{
    std::reverse(m_pts.begin(), m_pts.end());
    std::reverse(m_flags.begin(), m_flags.end());
}

int CSectBezier2d::Transform(const CMatrix2d& m)
{
    for (Pt2d& p : m_pts)
        p = m.TransformPt(p);
    return 1;
}

void CSectBezier2d::Destroy()
{
    m_pts.clear();
    m_flags.clear();
}

int CSectBezier2d::GetSegCurve(int seg, SegCurve& c) const
{
    if (seg < 0 || seg >= GetSegCount())
        return 0;
    const size_t i = size_t(seg) * 3;
    c = SegCurve::MakeBezier(m_pts[i], m_pts[i + 1], m_pts[i + 2], m_pts[i + 3]);
    return 1;
}

int CSectBezier2d::SetPtArray(int count, const Pt2d* pts, const unsigned char* flags)
{
    if (count < 0 || (count > 0 && !pts)) {
        m_pts.clear();
        m_flags.clear();
        return 0;
    }
    const int usable = count > 0 ? ((count - 1) / 3) * 3 + 1 : 0;
    m_pts.assign(pts, pts + usable);
    const int nodes = GetNodeCount();
    if (flags)
        m_flags.assign(flags, flags + nodes);
    else
        m_flags.assign(size_t(nodes), 0);
    return usable == count ? 1 : 0;
}

int CSectBezier2d::GetBezier(int seg, CBezier& bez) const
{
    if (seg < 0 || seg >= GetSegCount())
        return 0;
    bez.Set(&m_pts[size_t(seg) * 3]);
    return 1;
}

CSectObject* CSectBezier2d::SubCopy(double p0, double p1) const
{
    const int n = GetSegCount();
    CSectBezier2d* c = new CSectBezier2d;
    int s0 = std::min(int(p0), n - 1);
    if (s0 < n - 1 && p0 >= s0 + 1 - 1e-12)
        ++s0;
    const int s1 = std::min(int(std::ceil(p1 - 1e-12)) - 1, n - 1);
    c->m_flags.push_back(FlagAtPos(p0));
    for (int s = s0; s <= std::max(s0, s1); ++s) {
        const double a = std::max(p0 - s, 0.0), b = std::min(p1 - s, 1.0);
        SegCurve seg;
        GetSegCurve(s, seg);
        const SegCurve part = (a <= 0.0 && b >= 1.0) ? seg : seg.Sub(a, b);
        if (c->m_pts.empty())
            c->m_pts.push_back(part.p[0]);
        c->m_pts.push_back(part.p[1]);
        c->m_pts.push_back(part.p[2]);
        c->m_pts.push_back(part.p[3]);
        c->m_flags.push_back(s == std::max(s0, s1) ? FlagAtPos(p1) : m_flags[size_t(s) + 1]);
    }
    return c;
}
