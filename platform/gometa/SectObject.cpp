#include "platform/gometa/SectObject.h"
#include "platform/gometa/SegCurve.h"

#include <algorithm>
#include <cmath>

CSectObject::~CSectObject()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
}

int CSectObject::SetNode(int, const Pt2d&)
{
    return 0;
}

namespace {

bool Finite(double v)
{
    return std::isfinite(v);
}

} // namespace

CSectObject* CSectObject::GetSubSegCopy(int seg0, double t0, int seg1, double t1) const
{
    const int n = GetSegCount();
    if (n <= 0 || !Finite(t0) || !Finite(t1))
        return nullptr;
    seg0 = std::clamp(seg0, 0, n - 1);
    seg1 = std::clamp(seg1, 0, n - 1);
    const double p0 = seg0 + std::clamp(t0, 0.0, 1.0), p1 = seg1 + std::clamp(t1, 0.0, 1.0);
    if (!(p1 - p0 > 1e-12))
        return nullptr;
    return SubCopy(p0, p1);
}

CSectObject* CSectObject::GetSubSegCopy(int node0, int node1) const
{
    const int n = GetSegCount();
    if (n <= 0)
        return nullptr;
    node0 = std::clamp(node0, 0, n);
    node1 = std::clamp(node1, 0, n);
    if (node1 <= node0)
        return nullptr;
    return SubCopy(double(node0), double(node1));
}

unsigned char CSectObject::FlagAtPos(double p) const
{
    const double k = std::round(p);
    if (std::fabs(p - k) > 1e-12)
        return 0;
    return GetNodeFlag(int(k));
}

void CSectObject::ResizeFlags()
{
    m_flags.resize(size_t(std::max(0, GetNodeCount())), 0);
}

Pt2d CSectObject::GetStart() const
{
    if (GetSegCount() <= 0)
        return GetNodeCount() > 0 ? GetNode(0) : Pt2d();
    return GetPoint(0, 0.0);
}

Pt2d CSectObject::GetEnd() const
{
    const int n = GetSegCount();
    if (n <= 0)
        return GetNodeCount() > 0 ? GetNode(GetNodeCount() - 1) : Pt2d();
    return GetPoint(n - 1, 1.0);
}

Pt2d CSectObject::GetPoint(int seg, double t) const
{
    Pt2d pt;
    GetPoint(t, pt, seg);
    return pt;
}

int CSectObject::GetPoint(double t, Pt2d& pt, int seg) const
{
    const int n = GetSegCount();
    if (n <= 0) {
        pt = GetStart();
        return 0;
    }
    const bool ok = seg >= 0 && seg < n && Finite(t);
    seg = std::clamp(seg, 0, n - 1);
    t = Finite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    SegCurve c;
    GetSegCurve(seg, c);
    pt = c.Point(t);
    return ok ? 1 : 0;
}

Pt2d CSectObject::GetPoint(double t) const
{
    const int n = GetSegCount();
    if (n <= 0)
        return GetStart();
    const double p = (Finite(t) ? std::clamp(t, 0.0, 1.0) : 0.0) * n;
    const int seg = std::min(int(p), n - 1);
    return GetPoint(seg, p - seg);
}

Pt2d CSectObject::GetTangent(int seg, double t) const
{
    const int n = GetSegCount();
    if (n <= 0)
        return Pt2d();
    seg = std::clamp(seg, 0, n - 1);
    t = Finite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    SegCurve c;
    GetSegCurve(seg, c);
    return c.Deriv(t);
}

int CSectObject::GetNormal(int seg, double t, Pt2d& normal) const
{
    normal = Pt2d();
    const int n = GetSegCount();
    if (n <= 0 || seg < 0 || seg >= n || !Finite(t))
        return 0;
    t = std::clamp(t, 0.0, 1.0);
    SegCurve c;
    GetSegCurve(seg, c);
    Pt2d d = c.Deriv(t);
    const Box2d box = c.Box();
    const double size = std::max(box.Width(), box.Height());
    if (!(d.Length() > 1e-12 * size)) {
        // A handle lying on its node: take the direction just beside the end.
        const double h = 1e-6;
        d = (t < 0.5) ? c.Point(std::min(1.0, t + h)) - c.Point(t) : c.Point(t) - c.Point(std::max(0.0, t - h));
    }
    if (!d.Normalize())
        return 0;
    normal = Pt2d(-d.y, d.x);
    return 1;
}

Box2d CSectObject::GetBox() const
{
    Box2d box;
    const int n = GetSegCount();
    if (n <= 0) {
        for (int k = 0; k < GetNodeCount(); ++k)
            box += GetNode(k);
        return box;
    }
    // Straight segments lie within their ends: a polyline's box is that of its points.
    if (GetType() == SECT_POLYLINE) {
        for (int k = 0; k < GetNodeCount(); ++k)
            box += GetNode(k);
        return box;
    }
    SegCurve c;
    for (int s = 0; s < n; ++s)
        if (GetSegCurve(s, c))
            box += c.Box();
    return box;
}

Box2d CSectObject::CalcSegBox2d(int seg) const
{
    SegCurve c;
    if (!GetSegCurve(seg, c))
        return Box2d();
    return c.Box();
}

double CSectObject::GetLength() const
{
    double len = 0.0;
    SegCurve c;
    for (int s = 0, n = GetSegCount(); s < n; ++s)
        if (GetSegCurve(s, c))
            len += c.Length();
    return len;
}

double CSectObject::GetSegLength(int seg) const
{
    SegCurve c;
    if (!GetSegCurve(seg, c))
        return 0.0;
    return c.Length();
}

int CSectObject::GetLenPtParam(const double& len, double& t, int& seg) const
{
    t = 0.0;
    seg = 0;
    const int n = GetSegCount();
    if (n <= 0 || !Finite(len))
        return 0;
    std::vector<double> lens(size_t(n), 0.0);
    double total = 0.0;
    SegCurve c;
    for (int s = 0; s < n; ++s) {
        if (GetSegCurve(s, c))
            lens[size_t(s)] = c.Length();
        total += lens[size_t(s)];
    }
    const double margin = 1e-9 * (1.0 + total);
    if (len < -margin)
        return 0;
    if (len > total + margin) {
        seg = n - 1;
        t = 1.0;
        return 0;
    }
    double acc = 0.0;
    for (int s = 0; s < n; ++s) {
        const double l = lens[size_t(s)];
        if (len <= acc + l || s == n - 1) {
            GetSegCurve(s, c);
            seg = s;
            t = c.ParamAtLength(len - acc);
            return 1;
        }
        acc += l;
    }
    return 0;
}

int CSectObject::GetNearPtAndDist(const Pt2d& p, int seg, double& t, Pt2d& nearPt, double& dist) const
{
    SegCurve c;
    if (seg < 0 || seg >= GetSegCount() || !GetSegCurve(seg, c)) {
        t = 0.0;
        nearPt = GetStart();
        dist = p.Distance(nearPt);
        return 0;
    }
    c.Near(p, t, nearPt, dist);
    return 1;
}

int CSectObject::GetNearPt(const Pt2d& p, int& seg, double& t, Pt2d& nearPt, double& dist) const
{
    seg = 0;
    t = 0.0;
    const int n = GetSegCount();
    if (n <= 0) {
        nearPt = GetStart();
        dist = p.Distance(nearPt);
        return GetNodeCount() > 0 ? 1 : 0;
    }
    bool have = false;
    for (int s = 0; s < n; ++s) {
        double ts, ds;
        Pt2d ps;
        if (!GetNearPtAndDist(p, s, ts, ps, ds))
            continue;
        if (!have || ds < dist) {
            have = true;
            seg = s;
            t = ts;
            nearPt = ps;
            dist = ds;
        }
    }
    return have ? 1 : 0;
}

int CSectObject::IsPtOnSegBox(const Pt2d& p, int seg, double tol) const
{
    SegCurve c;
    if (!GetSegCurve(seg, c))
        return 0;
    if (!c.Box().IsContains(p, tol))
        return 0;
    if (c.kind == SegCurve::KLine) {
        double t, d;
        Pt2d q;
        c.Near(p, t, q, d);
        return d <= tol ? 1 : 0;
    }
    return 1;
}

void CSectObject::GetPolyline(double tol, std::vector<Pt2d>& pts) const
{
    pts.push_back(GetStart());
    SegCurve c;
    for (int s = 0, n = GetSegCount(); s < n; ++s)
        if (GetSegCurve(s, c))
            c.Flatten(tol, pts);
}

unsigned char CSectObject::GetNodeFlag(int k) const
{
    if (k < 0 || size_t(k) >= m_flags.size())
        return 0;
    return m_flags[size_t(k)];
}

int CSectObject::SetNodeFlag(int k, unsigned char flag)
{
    if (k < 0 || size_t(k) >= m_flags.size())
        return 0;
    m_flags[size_t(k)] = flag;
    return 1;
}

int CSectObject::SetNodePickFlag(int k, int picked)
{
    if (k < 0 || size_t(k) >= m_flags.size())
        return 0;
    if (picked)
        m_flags[size_t(k)] |= NODE_PICKED;
    else
        m_flags[size_t(k)] &= static_cast<unsigned char>(~NODE_PICKED);
    return 1;
}

int CSectObject::GetNodePickCount() const
{
    int n = 0;
    for (unsigned char f : m_flags)
        if (f & NODE_PICKED)
            ++n;
    return n;
}

void CSectObject::InitAllNodeFlag(unsigned char flag)
{
    std::fill(m_flags.begin(), m_flags.end(), flag);
}

CSectObject* CSectObject::GetHead() const
{
    const CSectObject* s = this;
    while (s->m_pPrev)
        s = s->m_pPrev;
    return const_cast<CSectObject*>(s);
}

CSectObject* CSectObject::GetTail() const
{
    const CSectObject* s = this;
    while (s->m_pNext)
        s = s->m_pNext;
    return const_cast<CSectObject*>(s);
}

int CSectObject::AddTail(CSectObject* s)
{
    if (!s || s == this)
        return 0;
    CSectObject* tail = GetTail();
    CSectObject* first = s->GetHead();
    if (first == GetHead())
        return 0;   // already in this list
    tail->m_pNext = first;
    first->m_pPrev = tail;
    return 1;
}

void gb_DeleteSectChain(CSectObject* first)
{
    if (first && first->GetPrev())
        first->GetPrev()->SetNext(nullptr);
    while (first) {
        CSectObject* next = first->GetNext();
        first->SetPrev(nullptr);
        first->SetNext(nullptr);
        delete first;
        first = next;
    }
}
