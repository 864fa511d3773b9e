#include "platform/fennix/fill/OffsetChain.h"

#include "platform/gometa/Gometa.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double EPS = 1e-9;
// Ends closer than this are one point when pieces of the result are joined.
constexpr double JOIN_EPS = 1e-6;
constexpr double DEFAULT_TOL = 0.001;

// One piece of the source: a straight segment or an arc from a0 to a1 (a1 > a0 counter-clockwise).
struct Piece
{
    bool arc = false;
    Pt2d p0, p1;
    Pt2d c;
    double r = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
};

Pt2d ArcPt(const Pt2d& c, double r, double a)
{
    return c + Pt2d(std::cos(a), std::sin(a)) * r;
}

void AddLine(std::vector<Piece>& out, const Pt2d& a, const Pt2d& b)
{
    if (a.Distance(b) <= EPS)
        return;
    Piece p;
    p.p0 = a;
    p.p1 = b;
    out.push_back(p);
}

void AddArc(std::vector<Piece>& out, const Pt2d& c, double r, double a0, double a1)
{
    if (!(r > EPS) || std::fabs(a1 - a0) <= 1e-12)
        return;
    Piece p;
    p.arc = true;
    p.c = c;
    p.r = r;
    p.a0 = a0;
    p.a1 = a1;
    p.p0 = ArcPt(c, r, a0);
    p.p1 = ArcPt(c, r, a1);
    out.push_back(p);
}

std::vector<Piece> Flatten(const CSectChain& chain, double tol)
{
    std::vector<Piece> out;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        switch (s->GetType()) {
        case SECT_POINT:
            break;
        case SECT_POLYLINE:
            for (int k = 0; k + 1 < s->GetNodeCount(); ++k)
                AddLine(out, s->GetNode(k), s->GetNode(k + 1));
            break;
        case SECT_ARC: {
            const auto* a = static_cast<const CSectArc2d*>(s);
            AddArc(out, a->GetCentre(), a->GetRadius(), a->GetStartAngle(), a->GetEndAngle());
            break;
        }
        case SECT_CIRCLE: {
            const auto* c = static_cast<const CSectCircle2d*>(s);
            AddArc(out, c->GetCentre(), c->GetRadius(), c->GetStartAngle(), c->GetEndAngle());
            break;
        }
        default: {
            std::vector<Pt2d> pts;
            s->GetPolyline(tol, pts);
            for (size_t k = 0; k + 1 < pts.size(); ++k)
                AddLine(out, pts[k], pts[k + 1]);
            break;
        }
        }
    }
    return out;
}

double Sweep(const Piece& p) { return p.a1 - p.a0; }

Pt2d Unit(Pt2d v)
{
    v.Normalize();
    return v;
}

Pt2d StartDir(const Piece& p)
{
    if (!p.arc)
        return Unit(p.p1 - p.p0);
    const double s = Sweep(p) > 0 ? 1.0 : -1.0;
    return Pt2d(-std::sin(p.a0), std::cos(p.a0)) * s;
}

Pt2d EndDir(const Piece& p)
{
    if (!p.arc)
        return Unit(p.p1 - p.p0);
    const double s = Sweep(p) > 0 ? 1.0 : -1.0;
    return Pt2d(-std::sin(p.a1), std::cos(p.a1)) * s;
}

// The piece moved by d to the left of its direction; false when an arc's radius would not stay
// positive.
bool OffsetPiece(const Piece& p, double d, Piece& out)
{
    out = p;
    if (!p.arc) {
        const Pt2d u = Unit(p.p1 - p.p0);
        const Pt2d n(-u.y, u.x);
        out.p0 = p.p0 + n * d;
        out.p1 = p.p1 + n * d;
        return true;
    }
    // Counter-clockwise, the left side is the centre's.
    const double s = Sweep(p) > 0 ? 1.0 : -1.0;
    out.r = p.r - d * s;
    if (!(out.r > EPS * std::max(1.0, p.r)))
        return false;
    out.p0 = ArcPt(p.c, out.r, p.a0);
    out.p1 = ArcPt(p.c, out.r, p.a1);
    return true;
}

// Whether the angle a lies within the arc's sweep.
bool InSweep(const Piece& p, double a)
{
    const double sweep = Sweep(p);
    if (std::fabs(sweep) >= TWO_PI - 1e-12)
        return true;
    double phi = std::fmod(sweep > 0 ? a - p.a0 : p.a0 - a, TWO_PI);
    if (phi < 0.0)
        phi += TWO_PI;
    return phi <= std::fabs(sweep);
}

double DistanceTo(const Piece& p, const Pt2d& q)
{
    if (p.arc) {
        if (InSweep(p, std::atan2(q.y - p.c.y, q.x - p.c.x)))
            return std::fabs(q.Distance(p.c) - p.r);
        return std::min(q.Distance(p.p0), q.Distance(p.p1));
    }
    const Pt2d u = p.p1 - p.p0;
    const double t = std::clamp((q - p.p0).Dot(u) / u.Dot(u), 0.0, 1.0);
    return q.Distance(p.p0 + u * t);
}

// The pieces as a polygon whose arcs stray less than dev from the pieces.
std::vector<Pt2d> Outline(const std::vector<Piece>& src, double dev)
{
    std::vector<Pt2d> out;
    for (const Piece& p : src) {
        out.push_back(p.p0);
        if (!p.arc)
            continue;
        const double step = 2.0 * std::acos(std::clamp(1.0 - dev / p.r, -1.0, 1.0));
        const int n = std::clamp(int(std::ceil(std::fabs(Sweep(p)) / std::max(step, 1e-6))), 1, 4096);
        for (int k = 1; k < n; ++k)
            out.push_back(ArcPt(p.c, p.r, p.a0 + Sweep(p) * k / n));
    }
    return out;
}

double SignedArea(const std::vector<Pt2d>& poly)
{
    double area = 0.0;
    for (size_t i = 0; i < poly.size(); ++i)
        area += poly[i].Cross(poly[(i + 1) % poly.size()]);
    return area / 2.0;
}

// Whether the polygon winds round q (non-zero rule).
bool Encloses(const std::vector<Pt2d>& poly, const Pt2d& q)
{
    int wind = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt2d& a = poly[i];
        const Pt2d& b = poly[(i + 1) % poly.size()];
        const double side = (b - a).Cross(q - a);
        if (a.y <= q.y && b.y > q.y && side > 0)
            ++wind;
        else if (a.y > q.y && b.y <= q.y && side < 0)
            --wind;
    }
    return wind != 0;
}

// Whether q lies strictly inside the convex polygon.
bool InConvex(const std::vector<Pt2d>& poly, const Pt2d& q, double eps)
{
    double area = 0.0;
    for (size_t i = 0; i < poly.size(); ++i)
        area += poly[i].Cross(poly[(i + 1) % poly.size()]);
    if (std::fabs(area) <= eps * eps)
        return false;
    const double sign = area > 0 ? 1.0 : -1.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt2d& a = poly[i];
        const Pt2d edge = poly[(i + 1) % poly.size()] - a;
        const double len = edge.Length();
        if (len <= 0.0)
            continue;
        if (sign * edge.Cross(q - a) / len <= eps)
            return false;
    }
    return true;
}

CSectObject* MakeSect(const Piece& p)
{
    if (p.arc)
        return new CSectArc2d(p.c, p.r, p.a0, p.a1);
    return new CSectLine2d(p.p0, p.p1);
}

// The raw offset: the offset pieces and the joins between them, as one chain of one-segment
// sections, with the areas its sharp and bevelled corners add to the offset region.
struct Raw
{
    CSectChain chain;
    std::vector<CSectObject*> sects;
    std::vector<std::vector<Pt2d>> corners;

    void Add(CSectObject* s)
    {
        chain.AddSectToTail(s);
        sects.push_back(s);
    }
    void AddLine(const Pt2d& a, const Pt2d& b)
    {
        if (a.Distance(b) > EPS)
            Add(new CSectLine2d(a, b));
    }
};

// Leads from e (end of an offset piece, direction t1) to s (start of the next, direction t2)
// around the original corner v.
void Join(Raw& raw, const Pt2d& e, const Pt2d& t1, const Pt2d& s, const Pt2d& t2, const Pt2d& v, double d)
{
    if (e.Distance(s) <= EPS)
        return;
    const double turn = t1.Cross(t2);
    // The offsets part on the outside of a turn away from the offset side, and at a U-turn.
    const bool parting = d * turn < 0.0 || (std::fabs(turn) <= 1e-12 && t1.Dot(t2) < 0.0);
    if (!parting) {
        // They overlap: the link lies nearer to the corner than the distance, so the loop it
        // closes is cut away.
        raw.AddLine(e, s);
        return;
    }
    if (std::fabs(turn) > 1e-12) {
        const Pt2d w = s - e;
        const double a = w.Cross(t2) / turn;
        const double b = t1.Cross(w) / turn;
        const Pt2d m = e + t1 * a;
        if (a >= -EPS && b >= -EPS && m.Distance(v) <= 2.0 * std::fabs(d) + EPS) {
            raw.AddLine(e, m);
            raw.AddLine(m, s);
            raw.corners.push_back({v, e, m, s});
            return;
        }
    }
    // The bevel touches the circle of the distance round the corner, so that it keeps the
    // distance too.
    Pt2d b = Unit(e - v) + Unit(s - v);
    b = b.Length() <= 1e-9 ? t1 : Unit(b);
    const double ad = std::fabs(d);
    const double along1 = t1.Dot(b);
    const double along2 = -t2.Dot(b);
    if (along1 <= 1e-9 || along2 <= 1e-9) {
        raw.AddLine(e, s);
        raw.corners.push_back({v, e, s});
        return;
    }
    const Pt2d e2 = e + t1 * ((ad - (e - v).Dot(b)) / along1);
    const Pt2d s2 = s - t2 * ((ad - (s - v).Dot(b)) / along2);
    raw.AddLine(e, e2);
    raw.AddLine(e2, s2);
    raw.AddLine(s2, s);
    raw.corners.push_back({v, e, e2, s2, s});
}

std::unique_ptr<Chain> OffsetCircle(const CSectCircle2d* c, double d)
{
    const double s = c->GetEndAngle() > c->GetStartAngle() ? 1.0 : -1.0;
    const double r = c->GetRadius() - d * s;
    if (!(r > EPS * std::max(1.0, c->GetRadius())))
        return nullptr;
    auto* circle = new CSectCircle2d(c->GetCentre(), r);
    circle->SetStartAngle(c->GetStartAngle());
    circle->SetEndAngle(c->GetEndAngle());
    auto out = std::make_unique<CSectChain>();
    out->AddSectToTail(circle);
    out->SetCloseFlag(1);
    out->UpdateBox();
    auto list = std::make_unique<Chain>();
    list->AddTail(std::move(out));
    return list;
}

} // namespace

std::unique_ptr<CSectChain> Chain::RemoveHead()
{
    if (m_chains.empty())
        return nullptr;
    std::unique_ptr<CSectChain> head = std::move(m_chains.front());
    m_chains.pop_front();
    return head;
}

const CSectChain* Chain::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_chains[size_t(i)].get() : nullptr;
}

void Chain::AddTail(std::unique_ptr<CSectChain> chain)
{
    if (chain)
        m_chains.push_back(std::move(chain));
}

namespace {

// The offset of flattened source pieces, in three steps: the raw offset with its joins, the
// pieces between the places where it crosses itself or the edge of the region nearer to the
// source than the distance, and the pieces that keep the distance, strung into chains.
class COffsetBuilder
{
public:
    COffsetBuilder(std::vector<Piece> src, bool closed, double dist)
        : m_src(std::move(src)), m_bClosed(closed), m_dDist(dist), m_dStitch(1e-5 * std::max(1.0, std::fabs(dist)))
    {
    }

    std::unique_ptr<Chain> Build()
    {
        if (!BuildRaw())
            return nullptr;
        if (m_bClosed) {
            m_outline = Outline(m_src, std::fabs(m_dDist) / 16.0);
            // Left of a counter-clockwise outline is its inside.
            m_bKeepInside = (SignedArea(m_outline) > 0.0) == (m_dDist > 0.0);
        }
        FindCuts();
        return JoinKept();
    }

private:
    // A stretch of kept pieces, as positions on the raw offset.
    struct Run
    {
        std::vector<std::pair<double, double>> spans;
        Pt2d start, end;
        double length = 0.0;
    };

    bool BuildRaw();
    void BuildEdge(CSectChain& edge) const;
    void FindCuts();
    bool IsOutside(const Pt2d& q) const;
    bool IsKept(double a, double b) const;
    std::vector<Run> KeptRuns() const;
    std::unique_ptr<CSectChain> MakeChain(const std::vector<const Run*>& runs) const;
    std::unique_ptr<Chain> JoinKept();
    CTagPoint TagAt(double pos) const;
    double LengthOf(double a, double b) const;

    std::vector<Piece> m_src;
    bool m_bClosed;
    double m_dDist;
    Raw m_raw;
    int m_nCount = 0;
    // A closed source as a polygon, and on which side of it the offset lies.
    std::vector<Pt2d> m_outline;
    bool m_bKeepInside = false;
    // Ends of runs closer than this meet.
    double m_dStitch = 0.0;
    // Positions (section index plus parameter) of the raw offset's ends and cuts, ascending.
    std::vector<double> m_bounds;
};

bool COffsetBuilder::BuildRaw()
{
    const int n = int(m_src.size());
    std::vector<Piece> off(static_cast<size_t>(n));
    int first = -1;
    int prev = -1;
    auto link = [&](int from, int to) {
        // Across a dropped arc the ends are joined straight.
        if (from == to - 1 || (from == n - 1 && to == 0))
            Join(m_raw, off[size_t(from)].p1, EndDir(m_src[size_t(from)]), off[size_t(to)].p0,
                 StartDir(m_src[size_t(to)]), m_src[size_t(from)].p1, m_dDist);
        else
            m_raw.AddLine(off[size_t(from)].p1, off[size_t(to)].p0);
    };
    for (int i = 0; i < n; ++i) {
        if (!OffsetPiece(m_src[size_t(i)], m_dDist, off[size_t(i)]))
            continue;
        if (prev >= 0)
            link(prev, i);
        else
            first = i;
        m_raw.Add(MakeSect(off[size_t(i)]));
        prev = i;
    }
    if (prev < 0)
        return false;
    if (m_bClosed)
        link(prev, first);
    m_raw.chain.SetCloseFlag(m_bClosed ? 1 : 0);
    m_nCount = int(m_raw.sects.size());
    return true;
}

// What bounds the region nearer to the source than the distance, beyond the raw offset
// itself: the pieces moved to the other side and the circles round the pieces' ends (the
// ends of an open source and the outsides of its corners on the other side).
void COffsetBuilder::BuildEdge(CSectChain& edge) const
{
    const double r = std::fabs(m_dDist);
    for (const Piece& p : m_src) {
        Piece other;
        if (OffsetPiece(p, -m_dDist, other))
            edge.AddSectToTail(MakeSect(other));
        edge.AddSectToTail(new CSectCircle2d(p.p0, r));
    }
    if (!m_bClosed)
        edge.AddSectToTail(new CSectCircle2d(m_src.back().p1, r));
}

void COffsetBuilder::FindCuts()
{
    std::unordered_map<const CSectObject*, int> index;
    for (int i = 0; i < m_nCount; ++i)
        index[m_raw.sects[size_t(i)]] = i;
    m_bounds = {0.0};
    auto add = [&](const CTagPtList& on) {
        for (int k = 0; k < on.GetCount(); ++k) {
            const CTagPoint* tp = on.GetPoint(k);
            const auto it = index.find(tp->GetSect());
            if (it == index.end())
                continue;
            double pos = it->second + std::clamp(tp->GetParam(), 0.0, 1.0);
            // A circle touches the raw offset where a piece's offset ends: no cut there.
            if (std::fabs(pos - std::round(pos)) <= 1e-7)
                pos = std::round(pos);
            if (pos > EPS && pos < m_nCount - EPS)
                m_bounds.push_back(pos);
        }
    };
    {
        CTagPtList onA, onB;
        GetSectChainSectChainAllInterPts(&m_raw.chain, &m_raw.chain, onA, onB);
        add(onA);
    }
    {
        CSectChain edge;
        BuildEdge(edge);
        CTagPtList onRaw, onEdge;
        GetSectChainSectChainAllInterPts(&m_raw.chain, &edge, onRaw, onEdge);
        add(onRaw);
    }
    m_bounds.push_back(double(m_nCount));
    std::sort(m_bounds.begin(), m_bounds.end());
    m_bounds.erase(std::unique(m_bounds.begin(), m_bounds.end(), [](double a, double b) { return b - a <= EPS; }),
                   m_bounds.end());
    m_bounds.back() = m_nCount;
}

// Whether q lies on the side of a closed source that the offset leaves.
bool COffsetBuilder::IsOutside(const Pt2d& q) const
{
    return m_bClosed && Encloses(m_outline, q) != m_bKeepInside;
}

// A piece between two cuts belongs to the offset when it keeps the distance from the source,
// stays out of the corners' joins and, for a closed source, on the offset's side of it; the
// pieces of loops fail one of these.
bool COffsetBuilder::IsKept(double a, double b) const
{
    const double eps = 1e-7 * std::max(1.0, std::fabs(m_dDist));
    for (int i = int(std::floor(a)); i < m_nCount && i < b; ++i) {
        const double lo = std::max(a, double(i));
        const double hi = std::min(b, double(i + 1));
        if (hi - lo <= EPS)
            continue;
        const Pt2d q = m_raw.sects[size_t(i)]->GetPoint(0, (lo + hi) / 2.0 - i);
        for (const Piece& p : m_src)
            if (DistanceTo(p, q) < std::fabs(m_dDist) - eps)
                return false;
        for (const auto& corner : m_raw.corners)
            if (InConvex(corner, q, eps))
                return false;
        if (IsOutside(q))
            return false;
    }
    return true;
}

CTagPoint COffsetBuilder::TagAt(double pos) const
{
    const int i = std::clamp(int(std::floor(pos)), 0, m_nCount - 1);
    const double t = std::clamp(pos - i, 0.0, 1.0);
    return CTagPoint(m_raw.sects[size_t(i)], 0, t, m_raw.sects[size_t(i)]->GetPoint(0, t));
}

// Length of the raw offset between two positions.
double COffsetBuilder::LengthOf(double a, double b) const
{
    double len = 0.0;
    for (int i = int(std::floor(a)); i < m_nCount && i < b; ++i)
        len += (std::min(b, double(i + 1)) - std::max(a, double(i))) * m_raw.sects[size_t(i)]->GetLength();
    return len;
}

// The kept pieces, those that follow each other on the raw offset as one run.
std::vector<COffsetBuilder::Run> COffsetBuilder::KeptRuns() const
{
    const int pieces = int(m_bounds.size()) - 1;
    std::vector<bool> keep(static_cast<size_t>(pieces));
    for (int k = 0; k < pieces; ++k)
        keep[size_t(k)] = IsKept(m_bounds[size_t(k)], m_bounds[size_t(k) + 1]);
    // Where the raw offset runs twice over one stretch (the sharp corners over a narrow notch),
    // the stretch is kept once.
    struct Span
    {
        Pt2d a, m, b;
        bool Same(const Span& o) const
        {
            return a.Distance(o.a) <= JOIN_EPS && m.Distance(o.m) <= JOIN_EPS && b.Distance(o.b) <= JOIN_EPS;
        }
    };
    std::vector<Span> seen;
    std::vector<Run> runs;
    bool open = false;
    for (int k = 0; k < pieces; ++k) {
        const double a = m_bounds[size_t(k)];
        const double b = m_bounds[size_t(k) + 1];
        if (keep[size_t(k)]) {
            const Span span{TagAt(a).GetPt(), TagAt((a + b) / 2.0).GetPt(), TagAt(b).GetPt()};
            if (std::any_of(seen.begin(), seen.end(), [&](const Span& s) { return s.Same(span); }))
                keep[size_t(k)] = false;
            else
                seen.push_back(span);
        }
        if (!keep[size_t(k)]) {
            open = false;
            continue;
        }
        if (!open)
            runs.push_back(Run{{}, TagAt(a).GetPt(), {}});
        runs.back().spans.emplace_back(a, b);
        runs.back().end = TagAt(b).GetPt();
        runs.back().length += LengthOf(a, b);
        open = true;
    }
    // On a closed offset the last piece runs on into the first.
    if (m_bClosed && runs.size() > 1 && keep.front() && keep.back()) {
        Run& last = runs.back();
        last.spans.insert(last.spans.end(), runs.front().spans.begin(), runs.front().spans.end());
        last.end = runs.front().end;
        last.length += runs.front().length;
        runs.front() = std::move(last);
        runs.pop_back();
    }
    // Where the raw offset crosses itself several times at nearly one point, the crossings
    // leave slivers too short to tell in from out; the runs round them meet across the gap.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [&](const Run& r) { return r.length <= m_dStitch; }),
               runs.end());
    return runs;
}

std::unique_ptr<CSectChain> COffsetBuilder::MakeChain(const std::vector<const Run*>& runs) const
{
    auto chain = std::make_unique<CSectChain>();
    for (const Run* run : runs) {
        for (const auto& [a, b] : run->spans) {
            const CTagPoint ta = TagAt(a);
            const CTagPoint tb = TagAt(b);
            if (CSectObject* part = m_raw.chain.GetSubSectChainCopy(a <= 0.0 ? nullptr : &ta,
                                                                     b >= m_nCount ? nullptr : &tb))
                chain->AddSectToTail(part);
        }
    }
    return chain;
}

std::unique_ptr<Chain> COffsetBuilder::JoinKept()
{
    const std::vector<Run> runs = KeptRuns();
    // Runs meet where the raw offset crosses itself: string each on to the run that starts
    // nearest to where it ends, back to its own start where that is as near.
    std::vector<bool> used(runs.size(), false);
    auto list = std::make_unique<Chain>();
    for (size_t first = 0; first < runs.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        std::vector<const Run*> chainRuns{&runs[first]};
        bool closed = false;
        for (;;) {
            const Pt2d end = chainRuns.back()->end;
            size_t best = runs.size();
            double bestGap = m_bClosed ? end.Distance(runs[first].start) : HUGE_VAL;
            for (size_t j = 0; j < runs.size(); ++j) {
                if (!used[j] && end.Distance(runs[j].start) < bestGap) {
                    best = j;
                    bestGap = end.Distance(runs[j].start);
                }
            }
            if (bestGap > m_dStitch)
                break;
            if (best == runs.size()) {
                closed = true;
                break;
            }
            used[best] = true;
            chainRuns.push_back(&runs[best]);
        }
        std::unique_ptr<CSectChain> chain = MakeChain(chainRuns);
        if (closed)
            chain->SetCloseFlag(1);
        chain->MergeSection();
        chain->UpdateBox();
        if (!chain->IsEmpty() && chain->GetLength() > EPS)
            list->AddTail(std::move(chain));
    }
    if (list->IsEmpty())
        return nullptr;
    return list;
}

} // namespace

std::unique_ptr<Chain> gf_GetOffsetChain(const CSectChain* chain, double tol, double dist, int mode)
{
    (void)mode;
    if (!chain || chain->IsEmpty() || !std::isfinite(dist) || dist == 0.0)
        return nullptr;
    if (!(tol > 0.0) || !std::isfinite(tol))
        tol = DEFAULT_TOL;
    const CSectObject* head = chain->GetSectHead();
    if (!head->GetNext() && head->GetType() == SECT_CIRCLE)
        return OffsetCircle(static_cast<const CSectCircle2d*>(head), dist);
    std::vector<Piece> src = Flatten(*chain, tol);
    if (src.empty())
        return nullptr;
    const bool closed = chain->IsClosed() || chain->IsCanClose(EPS);
    if (closed)
        AddLine(src, src.back().p1, src.front().p0);
    return COffsetBuilder(std::move(src), closed, dist).Build();
}
