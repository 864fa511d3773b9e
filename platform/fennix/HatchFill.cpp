#include "platform/fennix/HatchFill.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG = 0.017453292519943295;
// A link's midpoint this close to the edge counts as inside (links along straight edges).
constexpr double ON_EDGE = 1.0e-7;

bool Finite(double v)
{
    return std::isfinite(v);
}

// One edge of the region in the frame of the lines (v across the lines), v1 < v2.
struct Edge
{
    double u1, v1, u2, v2;
    double dudv;
    double UAt(double v) const { return u1 + (v - v1) * dudv; }
};

struct Frame
{
    double c = 1.0, s = 0.0;
    Pt2d ToLines(const Pt2d& p) const { return Pt2d(p.x * c + p.y * s, -p.x * s + p.y * c); }
    Pt2d ToDoc(double u, double v) const { return Pt2d(u * c - v * s, u * s + v * c); }
};

double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double DistToEdge(const Edge& e, double u, double v)
{
    const double du = e.u2 - e.u1, dv = e.v2 - e.v1;
    const double len2 = du * du + dv * dv;
    double t = len2 > 0.0 ? ((u - e.u1) * du + (v - e.v1) * dv) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(e.u1 + t * du - u, e.v1 + t * dv - v);
}

// True when the straight link from (pu, pv) to (qu, qv) stays inside the region: it crosses no
// edge and its middle lies inside or on the edge. edges: every edge that reaches the link's band.
bool LinkInside(const std::vector<const Edge*>& edges, double pu, double pv, double qu, double qv)
{
    const double lo = std::min(pv, qv), hi = std::max(pv, qv);
    const double mu = (pu + qu) / 2, mv = (pv + qv) / 2;
    int crossings = 0;
    for (const Edge* e : edges) {
        if (e->v2 < lo || e->v1 > hi)
            continue;
        const double o1 = Orient(pu, pv, qu, qv, e->u1, e->v1);
        const double o2 = Orient(pu, pv, qu, qv, e->u2, e->v2);
        const double o3 = Orient(e->u1, e->v1, e->u2, e->v2, pu, pv);
        const double o4 = Orient(e->u1, e->v1, e->u2, e->v2, qu, qv);
        if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
            return false;
        if (DistToEdge(*e, mu, mv) <= ON_EDGE)
            return true;
        if (e->v1 <= mv && mv < e->v2 && e->UAt(mv) > mu)
            ++crossings;
    }
    return (crossings & 1) != 0;
}

struct Seg
{
    double a, b;   // reduced ends, a < b
    double ra, rb; // ends on the region's edges (overlap tests)
};

struct Piece
{
    int lines = 0;          // lines taken so far: the direction of the next one
    int lastLine = -1;
    size_t openPath = SIZE_MAX;
    std::vector<size_t> paths;
};

} // namespace

int CHatchFill::GetHatchType(int flags)
{
    if (flags & HATCHF_RING)
        return HATCHTYPE_RING;
    if (flags & HATCHF_BIDIR) {
        if (flags & HATCHF_JOINED)
            return HATCHTYPE_JOINED;
        if (flags & HATCHF_TYPE4)
            return HATCHTYPE_PIECES;
        return HATCHTYPE_BIDIR;
    }
    return HATCHTYPE_ONEWAY;
}

int CHatchFill::GetTypeBits(int type)
{
    switch (type) {
    case HATCHTYPE_BIDIR: return HATCHF_BIDIR;
    case HATCHTYPE_RING: return HATCHF_RING;
    case HATCHTYPE_JOINED: return HATCHF_BIDIR | HATCHF_JOINED;
    case HATCHTYPE_PIECES: return HATCHF_BIDIR | HATCHF_TYPE4;
    default: return 0;
    }
}

void CHatchFill::AddOutline(const std::vector<Pt2d>& pts, int tag)
{
    if (pts.size() < 3)
        return;
    m_outlines.push_back(FillOutline{pts, tag});
    m_bShapesAll = m_bShapesEach = false;
}

void CHatchFill::AddChain(const CSectChain& chain, int tag)
{
    std::vector<Pt2d> pts;
    if (CFillRegion::ChainOutline(chain, m_dTol, pts))
        AddOutline(pts, tag);
}

const std::vector<CFillRegion>& CHatchFill::Shapes(bool allCalc)
{
    if (allCalc) {
        if (!m_bShapesAll) {
            m_all.clear();
            CFillRegion r = CFillRegion::OneShape(m_outlines, m_dTol);
            if (!r.IsEmpty())
                m_all.push_back(std::move(r));
            m_bShapesAll = true;
        }
        return m_all;
    }
    if (!m_bShapesEach) {
        m_each = CFillRegion::FromOutlines(m_outlines, m_dTol);
        m_bShapesEach = true;
    }
    return m_each;
}

int CHatchFill::Fill(const CHatchParam* blocks, int count, std::vector<FillPath>& out)
{
    int n = 0;
    for (int k = 0; blocks && k < count; ++k)
        if (blocks[k].m_bEnable)
            n += FillBlock(blocks[k], out);
    return n;
}

int CHatchFill::FillBlock(const CHatchParam& b, std::vector<FillPath>& out)
{
    if (m_outlines.empty() || m_outlines.size() > MAX_OUTLINES)
        return 0;
    int n = 0;
    for (const CFillRegion& shape : Shapes((b.m_nFlags & HATCHF_ALLCALC) != 0))
        n += FillShape(shape, b, out);
    return n;
}

bool CHatchFill::TakeOffsets(long long n)
{
    if (n > m_budget.offsets)
        return false;
    m_budget.offsets -= n;
    return true;
}

int CHatchFill::FillShape(const CFillRegion& base, const CHatchParam& b, std::vector<FillPath>& out)
{
    if (!Finite(b.m_dLineDist) || b.m_dLineDist <= 0.0 || !Finite(b.m_dAngle) || !Finite(b.m_dEdgeOffset) ||
        !Finite(b.m_dStartOffset) || !Finite(b.m_dEndOffset) || !Finite(b.m_dLineReduction))
        return 0;
    const size_t before = out.size();
    if (b.m_dEdgeOffset != 0.0 && !TakeOffsets(1))
        return 0;
    const CFillRegion region = base.Erode(b.m_dEdgeOffset, m_dTol);
    if (region.IsEmpty())
        return 0;
    const int type = GetHatchType(b.m_nFlags);
    const bool autoRotate = (b.m_nFlags & HATCHF_AUTOROTATE) && Finite(b.m_dAutoRotateAngle);
    const bool inc = b.m_bIncFill != 0;
    const int passes = std::clamp(b.m_nCount, 1, MAX_PASSES);
    CFillRegion edgeRegion;
    for (int i = 0; i < passes; ++i) {
        const double d = b.m_dLineDist + (inc && Finite(b.m_dIncLineDist) ? i * b.m_dIncLineDist : 0.0);
        const double ld = b.m_dLoopDist + (inc && Finite(b.m_dIncLoopDist) ? i * b.m_dIncLoopDist : 0.0);
        if (!Finite(d) || d <= 0.0)
            continue;
        if (type == HATCHTYPE_RING) {
            FillRings(region, d, (b.m_nFlags & HATCHF_REVERSE) != 0, b.m_nPen, m_dTol, out, &m_budget);
            continue;
        }
        const CFillRegion* lineRegion = &region;
        CFillRegion inner;
        const int loops = std::min(b.m_nLoopNum, 1000);
        if (loops > 0 && Finite(ld) && ld > 0.0 && TakeOffsets(loops)) {
            // Step by step: one deep offset of a finely flattened outline costs far more.
            inner = region;
            for (int j = 0; j < loops && !inner.IsEmpty(); ++j) {
                inner.AppendLoops(b.m_nPen, out);
                inner = inner.Erode(ld, m_dTol);
            }
            lineRegion = &inner;
        }
        LineSet set;
        set.angle = b.m_dAngle + (autoRotate ? i * b.m_dAutoRotateAngle : 0.0);
        set.dist = d;
        set.startOffset = b.m_dStartOffset;
        set.endOffset = b.m_dEndOffset;
        set.reduction = std::max(0.0, b.m_dLineReduction);
        set.boardStep = b.m_dBoardStep;
        set.average = (b.m_nFlags & HATCHF_AVERAGE) != 0;
        set.type = type;
        FillLines(*lineRegion, set, b.m_nPen, out, &m_budget);
        if (b.m_nFlags & HATCHF_CROSS) {
            set.angle += 90.0;
            FillLines(*lineRegion, set, b.m_nPen, out, &m_budget);
        }
        if (i == 0)
            edgeRegion = *lineRegion;
    }
    if ((b.m_nFlags & HATCHF_EDGEONCE) && type != HATCHTYPE_RING)
        edgeRegion.AppendLoops(b.m_nPen, out);
    return int(out.size() - before);
}

int CHatchFill::FillRings(const CFillRegion& region, double dist, bool reverse, int pen, double tol,
                          std::vector<FillPath>& out, Budget* budget)
{
    if (region.IsEmpty() || !Finite(dist) || dist <= 0.0)
        return 0;
    // At most one ring per distance from the edge to the middle.
    const Box2d box = region.GetBox();
    const double ringCount = std::floor(std::min(box.Width(), box.Height()) / 2.0 / dist) + 2.0;
    const double left = budget ? double(budget->offsets) : double(MAX_OFFSETS);
    if (ringCount > left)
        return 0;
    if (budget)
        budget->offsets -= (long long)ringCount;
    std::vector<FillPath> rings;
    for (CFillRegion ring = region; !ring.IsEmpty(); ring = ring.Erode(dist, tol))
        ring.AppendLoops(pen, rings);
    if (reverse)
        std::reverse(rings.begin(), rings.end());
    const int n = int(rings.size());
    for (FillPath& p : rings)
        out.push_back(std::move(p));
    return n;
}

int CHatchFill::FillLines(const CFillRegion& region, const LineSet& set, int pen, std::vector<FillPath>& out,
                          Budget* budget)
{
    const double left = budget ? double(budget->lines) : double(MAX_LINES);
    if (region.IsEmpty() || !Finite(set.dist) || set.dist <= 0.0 || !Finite(set.angle))
        return 0;
    Frame f;
    f.c = std::cos(set.angle * DEG);
    f.s = std::sin(set.angle * DEG);
    std::vector<Edge> edges;
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const FillPoly& poly : region.m_polys) {
        const size_t n = poly.m_pts.size();
        Pt2d prev = f.ToLines(poly.m_pts[n - 1]);
        for (size_t k = 0; k < n; ++k) {
            const Pt2d cur = f.ToLines(poly.m_pts[k]);
            vmin = std::min(vmin, cur.y);
            vmax = std::max(vmax, cur.y);
            if (cur.y != prev.y) {
                const Pt2d& lo = cur.y < prev.y ? cur : prev;
                const Pt2d& hi = cur.y < prev.y ? prev : cur;
                edges.push_back(Edge{lo.x, lo.y, hi.x, hi.y, (hi.x - lo.x) / (hi.y - lo.y)});
            }
            prev = cur;
        }
    }
    if (edges.empty())
        return 0;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.v1 < b.v1; });

    // Where the lines lie across.
    double v0 = 0.0, step = set.dist;
    long long lines = 0;
    if (set.average) {
        const double h = vmax - vmin;
        const double nb = std::max(1.0, std::round(h / set.dist));
        if (nb > left)
            return 0;
        lines = (long long)nb;
        step = h / nb;
        if (Finite(set.boardStep) && set.boardStep > 0.0)
            step = std::max(1.0, std::round(step / set.boardStep)) * set.boardStep;
        v0 = (vmin + vmax) / 2.0 - (nb - 1.0) / 2.0 * step;
    } else {
        v0 = vmin + set.startOffset;
        const double vend = vmax - set.endOffset;
        if (v0 > vend)
            return 0;
        const double nb = std::floor((vend - v0) / set.dist + 1e-9) + 1.0;
        if (nb > left)
            return 0;
        lines = (long long)nb;
    }

    if (budget)
        budget->lines -= lines;
    const size_t before = out.size();
    const bool bidir = set.type != HATCHTYPE_ONEWAY;
    const bool joined = set.type == HATCHTYPE_JOINED || set.type == HATCHTYPE_PIECES;
    const double r = set.reduction;
    std::vector<const Edge*> active;
    std::vector<double> xs;
    std::vector<Seg> segs, prevSegs;
    std::vector<int> pieceOf, prevPieceOf;
    std::vector<Piece> pieces;
    std::vector<FillPath> pieceOut;   // type 4 collects by piece, then emits piece after piece
    std::vector<FillPath>& target = set.type == HATCHTYPE_PIECES ? pieceOut : out;
    size_t next = 0;
    double vPrev = -HUGE_VAL;
    size_t openPath = SIZE_MAX;   // type 3: the path the next line may join
    long long openLine = -2;
    Pt2d openEnd;

    auto addLine = [&](double a, double b, double v, bool forward, size_t& path, bool join) {
        const Pt2d p = forward ? f.ToDoc(a, v) : f.ToDoc(b, v);
        const Pt2d q = forward ? f.ToDoc(b, v) : f.ToDoc(a, v);
        if (join && path != SIZE_MAX) {
            target[path].m_pts.push_back(p);
            target[path].m_pts.push_back(q);
            return;
        }
        FillPath fp;
        fp.m_nPen = pen;
        fp.m_pts = {p, q};
        target.push_back(std::move(fp));
        path = target.size() - 1;
    };

    for (long long k = 0; k < lines; ++k) {
        const double v = v0 + double(k) * step;
        while (next < edges.size() && edges[next].v1 <= v)
            active.push_back(&edges[next++]);
        // Keep the edges that reach back to the previous line: the links between the two lie there.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->v2 < vPrev; }),
                     active.end());
        xs.clear();
        for (const Edge* e : active)
            if (e->v1 <= v && v < e->v2)
                xs.push_back(e->UAt(v));
        std::sort(xs.begin(), xs.end());
        segs.clear();
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double a = xs[i] + r, b = xs[i + 1] - r;
            if (b > a)
                segs.push_back(Seg{a, b, xs[i], xs[i + 1]});
        }
        const bool forward = !bidir || (k % 2) == 0;
        if (set.type == HATCHTYPE_PIECES) {
            // Which segment of the previous line each segment follows on from, one to one.
            pieceOf.assign(segs.size(), -1);
            std::vector<int> cntCur(segs.size(), 0), cntPrev(prevSegs.size(), 0), with(segs.size(), -1);
            for (size_t i = 0, j = 0; i < prevSegs.size() && j < segs.size();) {
                if (prevSegs[i].rb >= segs[j].ra && segs[j].rb >= prevSegs[i].ra) {
                    ++cntPrev[i];
                    ++cntCur[j];
                    with[j] = int(i);
                }
                if (prevSegs[i].rb < segs[j].rb)
                    ++i;
                else
                    ++j;
            }
            for (size_t j = 0; j < segs.size(); ++j) {
                const int i = with[j];
                int piece = -1;
                if (cntCur[j] == 1 && i >= 0 && cntPrev[size_t(i)] == 1 && prevPieceOf[size_t(i)] >= 0
                    && pieces[size_t(prevPieceOf[size_t(i)])].lastLine == k - 1)
                    piece = prevPieceOf[size_t(i)];
                if (piece < 0) {
                    pieces.emplace_back();
                    piece = int(pieces.size()) - 1;
                }
                Piece& pc = pieces[size_t(piece)];
                const bool fw = (pc.lines % 2) == 0;
                const Seg& s = segs[j];
                bool join = false;
                if (pc.openPath != SIZE_MAX) {
                    const Pt2d end = f.ToLines(target[pc.openPath].m_pts.back());
                    join = LinkInside(active, end.x, end.y, fw ? s.a : s.b, v);
                }
                size_t path = join ? pc.openPath : SIZE_MAX;
                addLine(s.a, s.b, v, fw, path, join);
                if (!join)
                    pc.paths.push_back(path);
                pc.openPath = path;
                pc.lines++;
                pc.lastLine = int(k);
                pieceOf[j] = piece;
            }
            prevSegs.swap(segs);
            prevPieceOf.swap(pieceOf);
            vPrev = v;
            continue;
        }
        for (size_t n = 0; n < segs.size(); ++n) {
            const Seg& s = forward ? segs[n] : segs[segs.size() - 1 - n];
            bool join = false;
            if (joined && n == 0 && openLine == k - 1)
                join = LinkInside(active, openEnd.x, openEnd.y, forward ? s.a : s.b, v);
            size_t path = join ? openPath : SIZE_MAX;
            addLine(s.a, s.b, v, forward, path, join);
            openPath = path;
            openEnd = Pt2d(forward ? s.b : s.a, v);
            openLine = k;
        }
        vPrev = v;
    }
    if (set.type == HATCHTYPE_PIECES)
        for (const Piece& pc : pieces)
            for (size_t p : pc.paths)
                out.push_back(std::move(pieceOut[p]));
    return int(out.size() - before);
}
