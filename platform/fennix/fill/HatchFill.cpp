#include "platform/fennix/fill/HatchFill.h"

#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG = 0.017453292519943295;
// A link's midpoint this close to the edge counts as inside (links along straight edges).
constexpr double ON_EDGE = 1.0e-7;
// Ring hatch: a piece of a ring whose area is less than this share of its length times the
// spacing (half as wide on average) is a sliver: marked, it would burn one line twice.
constexpr double SLIVER_SHARE = 0.01;
// Ring hatch: the thin parts of a sliver are those narrower than twice this share of the
// spacing (the cut across a hair then lies within 1% of the ring's place).
constexpr double THIN_SHARE = 0.009;
// Ring hatch: a part may go whole when no point of it lies farther than this share of the
// spacing from its edge.
constexpr double REACH_SHARE = 0.02;
// Ring hatch: round corners follow their arcs within this share of the spacing.
constexpr double ARC_SHARE = 0.0005;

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

// The region seen along the lines: its edges in the lines' frame, and a sweep that gives the
// segments of each line in turn and tells whether a link between two lines stays inside.
class LineScanner
{
public:
    LineScanner(const CFillRegion& region, double angle)
    {
        m_frame.c = std::cos(angle * DEG);
        m_frame.s = std::sin(angle * DEG);
        for (const FillPoly& poly : region.m_polys) {
            const size_t n = poly.m_pts.size();
            Pt2d prev = m_frame.ToLines(poly.m_pts[n - 1]);
            for (size_t k = 0; k < n; ++k) {
                const Pt2d cur = m_frame.ToLines(poly.m_pts[k]);
                m_vmin = std::min(m_vmin, cur.y);
                m_vmax = std::max(m_vmax, cur.y);
                if (cur.y != prev.y) {
                    const Pt2d& lo = cur.y < prev.y ? cur : prev;
                    const Pt2d& hi = cur.y < prev.y ? prev : cur;
                    m_edges.push_back(Edge{lo.x, lo.y, hi.x, hi.y, (hi.x - lo.x) / (hi.y - lo.y)});
                }
                prev = cur;
            }
        }
        std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.v1 < b.v1; });
    }

    bool IsEmpty() const { return m_edges.empty(); }
    const Frame& GetFrame() const { return m_frame; }

    // Where the lines lie across (first, spacing, count); false for none or more than left
    // (overLimit then set).
    bool Place(const CHatchFill::LineSet& set, double left, double& v0, double& step, long long& lines,
               bool& overLimit) const
    {
        double nb = 0.0;
        step = set.dist;
        overLimit = false;
        if (set.average) {
            const double h = m_vmax - m_vmin;
            nb = std::max(1.0, std::round(h / set.dist));
            step = h / nb;
            if (Finite(set.boardStep) && set.boardStep > 0.0) {
                step = std::max(1.0, std::round(step / set.boardStep)) * set.boardStep;
                // The count follows the rounded spacing, or the lines would cover only part of
                // the extent (or run past it).
                nb = std::max(1.0, std::round(h / step));
            }
            v0 = (m_vmin + m_vmax) / 2.0 - (nb - 1.0) / 2.0 * step;
        } else {
            v0 = m_vmin + set.startOffset;
            const double vend = m_vmax - set.endOffset;
            if (!(v0 <= vend))
                return false;
            nb = std::floor((vend - v0) / set.dist + 1e-9) + 1.0;
        }
        if (!(nb <= left)) {
            overLimit = true;
            return false;
        }
        lines = (long long)nb;
        return true;
    }

    // The segments of the line at v (lines in ascending order), ends moved in by r.
    void Segments(double v, double r, std::vector<Seg>& segs)
    {
        while (m_next < m_edges.size() && m_edges[m_next].v1 <= v)
            m_active.push_back(&m_edges[m_next++]);
        // Keep the edges that reach back to the previous line: the links between the two lie there.
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                      [this](const Edge* e) { return e->v2 < m_vPrev; }),
                       m_active.end());
        m_vPrev = v;
        m_xs.clear();
        for (const Edge* e : m_active)
            if (e->v1 <= v && v < e->v2)
                m_xs.push_back(e->UAt(v));
        std::sort(m_xs.begin(), m_xs.end());
        segs.clear();
        for (size_t i = 0; i + 1 < m_xs.size(); i += 2) {
            const double a = m_xs[i] + r, b = m_xs[i + 1] - r;
            if (b > a)
                segs.push_back(Seg{a, b, m_xs[i], m_xs[i + 1]});
        }
    }

    // A link from a point of the previous line to one of the current line (lines' frame).
    bool LinkInside(const Pt2d& p, const Pt2d& q) const { return ::LinkInside(m_active, p.x, p.y, q.x, q.y); }

private:
    Frame m_frame;
    std::vector<Edge> m_edges;
    double m_vmin = HUGE_VAL, m_vmax = -HUGE_VAL;
    std::vector<const Edge*> m_active;
    std::vector<double> m_xs;
    size_t m_next = 0;
    double m_vPrev = -HUGE_VAL;
};

// Appends each segment as a path, or to an open path when joined.
class PathSink
{
public:
    PathSink(std::vector<FillPath>& out, int pen, const Frame& f) : m_out(out), m_nPen(pen), m_frame(f) {}
    // The segment (a..b on the line at v, drawn forward or back) as a new path, or on the end of
    // path when join; path becomes the path it went to.
    void Add(const Seg& s, double v, bool forward, size_t& path, bool join)
    {
        const Pt2d p = m_frame.ToDoc(forward ? s.a : s.b, v);
        const Pt2d q = m_frame.ToDoc(forward ? s.b : s.a, v);
        if (join && path != SIZE_MAX) {
            m_out[path].m_pts.push_back(p);
            m_out[path].m_pts.push_back(q);
            return;
        }
        FillPath fp;
        fp.m_nPen = m_nPen;
        fp.m_pts = {p, q};
        m_out.push_back(std::move(fp));
        path = m_out.size() - 1;
    }
    Pt2d EndInLines(size_t path) const { return m_frame.ToLines(m_out[path].m_pts.back()); }

private:
    std::vector<FillPath>& m_out;
    int m_nPen;
    const Frame& m_frame;
};

// One piece of a type 4 fill: lines that follow on from each other one to one.
struct Piece
{
    int lines = 0;            // lines taken so far: the direction of the next one
    size_t openPath = SIZE_MAX;
    std::vector<size_t> paths;
};

// Types 0, 1 and 3: line after line; back and forth for 1 and 3; 3 joins a line's first segment
// to the previous line's last where the link stays inside.
void ScanLines(LineScanner& scan, const CHatchFill::LineSet& set, double v0, double step, long long lines,
               PathSink& sink, const CHatchFill::Tell& tell)
{
    const bool bidir = set.type != HATCHTYPE_ONEWAY;
    const bool joined = set.type == HATCHTYPE_JOINED;
    std::vector<Seg> segs;
    size_t openPath = SIZE_MAX;
    long long openLine = -2;
    Pt2d openEnd;
    for (long long k = 0; k < lines; ++k) {
        if (tell && !tell(double(k) / double(lines)))
            return;
        const double v = v0 + double(k) * step;
        scan.Segments(v, set.reduction, segs);
        const bool forward = !bidir || (k % 2) == 0;
        for (size_t n = 0; n < segs.size(); ++n) {
            const Seg& s = forward ? segs[n] : segs[segs.size() - 1 - n];
            const bool join = joined && n == 0 && openLine == k - 1
                              && scan.LinkInside(openEnd, Pt2d(forward ? s.a : s.b, v));
            size_t path = join ? openPath : SIZE_MAX;
            sink.Add(s, v, forward, path, join);
            openPath = path;
            openEnd = Pt2d(forward ? s.b : s.a, v);
            openLine = k;
        }
    }
}

// Type 4: a segment continues the piece of the one segment of the previous line it overlaps,
// when that one overlaps it alone; each piece runs back and forth, joined where the link stays
// inside. Paths go to sink's list in scan order; pieces lists them piece by piece.
void ScanPieces(LineScanner& scan, const CHatchFill::LineSet& set, double v0, double step, long long lines,
                PathSink& sink, std::vector<Piece>& pieces, const CHatchFill::Tell& tell)
{
    std::vector<Seg> segs, prevSegs;
    std::vector<int> pieceOf, prevPieceOf;
    for (long long k = 0; k < lines; ++k) {
        if (tell && !tell(double(k) / double(lines)))
            return;
        const double v = v0 + double(k) * step;
        scan.Segments(v, set.reduction, segs);
        // Overlaps between the two lines' segments, both sorted along the line.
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
        pieceOf.assign(segs.size(), -1);
        for (size_t j = 0; j < segs.size(); ++j) {
            const int i = with[j];
            int piece = (cntCur[j] == 1 && i >= 0 && cntPrev[size_t(i)] == 1) ? prevPieceOf[size_t(i)] : -1;
            if (piece < 0) {
                pieces.emplace_back();
                piece = int(pieces.size()) - 1;
            }
            Piece& pc = pieces[size_t(piece)];
            const bool fw = (pc.lines % 2) == 0;
            const Seg& s = segs[j];
            const bool join = pc.openPath != SIZE_MAX
                              && scan.LinkInside(sink.EndInLines(pc.openPath), Pt2d(fw ? s.a : s.b, v));
            size_t path = join ? pc.openPath : SIZE_MAX;
            sink.Add(s, v, fw, path, join);
            if (!join)
                pc.paths.push_back(path);
            pc.openPath = path;
            pc.lines++;
            pieceOf[j] = piece;
        }
        prevSegs.swap(segs);
        prevPieceOf.swap(pieceOf);
    }
}

// The pieces of a region: each outer polygon with the holes that follow it.
std::vector<CFillRegion> Pieces(const CFillRegion& region)
{
    std::vector<CFillRegion> pieces;
    for (size_t k = 0; k < region.m_polys.size();) {
        size_t end = k + 1;
        while (end < region.m_polys.size() && region.m_polys[end].m_bHole)
            ++end;
        pieces.emplace_back();
        pieces.back().m_polys.assign(region.m_polys.begin() + long(k), region.m_polys.begin() + long(end));
        k = end;
    }
    return pieces;
}

void AddPiece(CFillRegion& to, const CFillRegion& piece)
{
    to.m_polys.insert(to.m_polys.end(), piece.m_polys.begin(), piece.m_polys.end());
}

double Area(const std::vector<Pt2d>& pts)
{
    double a = 0.0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        a += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
    return std::fabs(a) / 2.0;
}

double Perimeter(const std::vector<Pt2d>& pts)
{
    double len = 0.0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        len += pts[j].Distance(pts[i]);
    return len;
}

bool IsSliver(const CFillRegion& piece, double dist)
{
    double area = 0.0, length = 0.0;
    for (const FillPoly& p : piece.m_polys) {
        area += p.m_bHole ? -Area(p.m_pts) : Area(p.m_pts);
        length += Perimeter(p.m_pts);
    }
    return area < SLIVER_SHARE * length * dist;
}

// The region less its slivers (pieces counted with their holes). Of a sliver only its thin
// parts go (a hair ending in a knob keeps the knob), and what is left of it goes too when it is
// still a sliver and no wider than REACH_SHARE spacings anywhere: every point that goes lies
// within REACH_SHARE spacings of the ring's place, so the ring before comes within about 1.02
// spacings of it.
CFillRegion WithoutSlivers(const CFillRegion& region, double dist, double tol)
{
    CFillRegion kept;
    for (const CFillRegion& piece : Pieces(region)) {
        if (!IsSliver(piece, dist)) {
            AddPiece(kept, piece);
            continue;
        }
        const double thin = THIN_SHARE * dist;
        const CFillRegion wide = piece.ErodeRound(thin, tol).Offset(-thin, -thin, tol, true);
        for (const CFillRegion& part : Pieces(wide))
            if (!IsSliver(part, dist) || !part.ErodeRound(REACH_SHARE * dist, tol).IsEmpty())
                AddPiece(kept, part);
    }
    return kept;
}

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
    else if (!chain.IsEmpty() && !chain.IsClosed() && !chain.IsCanClose(m_dTol))
        m_open.Add(chain);
}

void CHatchFill::AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag)
{
    ++m_nAreas;
    for (const std::vector<Pt2d>& pts : loops)
        if (pts.size() >= 3)
            m_outlines.push_back(FillOutline{pts, tag, m_nAreas});
    m_bShapesAll = m_bShapesEach = false;
}

const std::vector<CFillRegion>& CHatchFill::Shapes(bool allCalc, const std::function<bool(double)>& progress)
{
    if (allCalc) {
        if (!m_bShapesAll) {
            m_all.clear();
            CFillRegion r = CFillRegion::OneShape(m_outlines, m_dTol, &m_bRefused, progress);
            if (!r.IsEmpty())
                m_all.push_back(std::move(r));
            m_bShapesAll = true;
        }
        return m_all;
    }
    if (!m_bShapesEach) {
        m_each = CFillRegion::FromOutlines(m_outlines, m_dTol, &m_bRefused, progress);
        m_bShapesEach = true;
    }
    return m_each;
}

bool CHatchFill::Report(double share)
{
    // Told once per thousandth.
    const int now = int(std::clamp(share, 0.0, 1.0) * 1000);
    if (m_progress && !m_bCancelled && now != m_nTold) {
        m_nTold = now;
        m_bCancelled = !m_progress(now / 1000.0);
    }
    return !m_bCancelled;
}

int CHatchFill::Fill(const CHatchParam* blocks, int count, std::vector<FillPath>& out)
{
    const size_t before = out.size();
    int enabled = 0;
    for (int k = 0; blocks && k < count; ++k)
        enabled += blocks[k].m_bEnable ? 1 : 0;
    // Each block's shapes (the slow part, when outlines pile up) and then its lines are told
    // as half of its share.
    m_nBlocks = std::max(enabled, 1);
    m_nBlock = 0;
    int n = 0;
    for (int k = 0; blocks && k < count && !m_bCancelled; ++k)
        if (blocks[k].m_bEnable) {
            n += FillBlock(blocks[k], out);
            ++m_nBlock;
        }
    if (m_bCancelled) {
        out.resize(before);
        return 0;
    }
    return n;
}

int CHatchFill::FillBlock(const CHatchParam& b, std::vector<FillPath>& out)
{
    if (m_outlines.empty())
        return 0;
    if (m_outlines.size() > MAX_OUTLINES) {
        m_budget.cut = true;
        return 0;
    }
    int n = 0;
    const auto share = [this](double part) { return (m_nBlock + part) / m_nBlocks; };
    const std::vector<CFillRegion>& shapes =
        Shapes((b.m_nFlags & HATCHF_ALLCALC) != 0, [&](double s) { return Report(share(s / 2)); });
    if (m_bCancelled) {
        m_bShapesAll = m_bShapesEach = false;
        return 0;
    }
    if (m_bRefused)
        m_budget.cut = true;
    // The lines of each shape are told as they are made: "All calc" makes one shape of all.
    const double width = 0.5 / double(shapes.size());
    for (size_t k = 0; k < shapes.size() && !m_bCancelled; ++k) {
        const double from = 0.5 + width * double(k);
        n += FillShape(shapes[k], b, out, [&](double part) { return Report(share(from + width * part)); });
    }
    return n;
}

bool CHatchFill::TakeOffsets(long long n)
{
    if (n > m_budget.offsets) {
        m_budget.cut = true;
        return false;
    }
    m_budget.offsets -= n;
    return true;
}

int CHatchFill::FillShape(const CFillRegion& base, const CHatchParam& b, std::vector<FillPath>& out, const Tell& tell)
{
    if (!tell(0.0))
        return 0;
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
    if (b.m_nCount > MAX_PASSES || b.m_nLoopNum > MAX_LOOPS)
        m_budget.cut = true;
    CFillRegion edgeRegion;
    for (int i = 0; i < passes && !m_bCancelled; ++i) {
        // Each pass a share of the shape's; the cross lines the second half of their pass.
        const auto passTell = [&](double from, double width) {
            return Tell([&tell, from, width, i, passes](double part) { return tell((i + from + width * part) / passes); });
        };
        const double d = b.m_dLineDist + (inc && Finite(b.m_dIncLineDist) ? i * b.m_dIncLineDist : 0.0);
        const double ld = b.m_dLoopDist + (inc && Finite(b.m_dIncLoopDist) ? i * b.m_dIncLoopDist : 0.0);
        if (!Finite(d) || d <= 0.0)
            continue;
        if (type == HATCHTYPE_RING) {
            FillRings(region, d, (b.m_nFlags & HATCHF_REVERSE) != 0, b.m_nPen, m_dTol, out, &m_budget,
                      passTell(0.0, 1.0));
            continue;
        }
        const CFillRegion* lineRegion = &region;
        CFillRegion inner;
        const int loops = std::min(b.m_nLoopNum, MAX_LOOPS);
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
        const bool cross = (b.m_nFlags & HATCHF_CROSS) != 0;
        FillLines(*lineRegion, set, b.m_nPen, out, &m_budget, passTell(0.0, cross ? 0.5 : 1.0));
        if (cross && !m_bCancelled) {
            set.angle += 90.0;
            FillLines(*lineRegion, set, b.m_nPen, out, &m_budget, passTell(0.5, 0.5));
        }
        if (i == 0)
            edgeRegion = *lineRegion;
    }
    if ((b.m_nFlags & HATCHF_EDGEONCE) && type != HATCHTYPE_RING)
        edgeRegion.AppendLoops(b.m_nPen, out);
    return int(out.size() - before);
}

int CHatchFill::FillRings(const CFillRegion& region, double dist, bool reverse, int pen, double tol,
                          std::vector<FillPath>& out, Budget* budget, const Tell& tell)
{
    if (region.IsEmpty() || !Finite(dist) || dist <= 0.0)
        return 0;
    // At most one ring per distance from the edge to the middle.
    const Box2d box = region.GetBox();
    const double ringCount = std::floor(std::min(box.Width(), box.Height()) / 2.0 / dist) + 2.0;
    const double left = budget ? double(budget->offsets) : double(MAX_OFFSETS);
    if (ringCount > left) {
        if (budget)
            budget->cut = true;
        return 0;
    }
    if (budget)
        budget->offsets -= (long long)ringCount;
    std::vector<FillPath> rings;
    // The first ring is the part's own edge: every part gets it, however narrow.
    region.AppendLoops(pen, rings);
    // Ring k bounds the points k spacings or more from the edge: round where the edge turns
    // inward, so each ring keeps the spacing from the ring before and reaches every point between
    // them. Each is taken from the edge itself: offsets of offsets would add arc points to arc
    // points, ring after ring.
    const double fine = std::min(tol, dist * ARC_SHARE);
    for (int k = 1;; ++k) {
        if (tell && !tell(std::min(1.0, double(k) / ringCount)))
            return 0;
        const CFillRegion inner = region.ErodeRound(k * dist, fine);
        if (inner.IsEmpty())
            break;
        WithoutSlivers(inner, dist, fine).AppendLoops(pen, rings);
    }
    if (reverse)
        std::reverse(rings.begin(), rings.end());
    const int n = int(rings.size());
    for (FillPath& p : rings)
        out.push_back(std::move(p));
    return n;
}

int CHatchFill::FillLines(const CFillRegion& region, const LineSet& set, int pen, std::vector<FillPath>& out,
                          Budget* budget, const Tell& tell)
{
    if (region.IsEmpty() || !Finite(set.dist) || set.dist <= 0.0 || !Finite(set.angle))
        return 0;
    LineScanner scan(region, set.angle);
    double v0 = 0.0, step = 0.0;
    long long lines = 0;
    bool overLimit = false;
    if (scan.IsEmpty()
        || !scan.Place(set, budget ? double(budget->lines) : double(MAX_LINES), v0, step, lines, overLimit)) {
        if (budget && overLimit)
            budget->cut = true;
        return 0;
    }
    if (budget)
        budget->lines -= lines;
    const size_t before = out.size();
    if (set.type != HATCHTYPE_PIECES) {
        PathSink sink(out, pen, scan.GetFrame());
        ScanLines(scan, set, v0, step, lines, sink, tell);
        return int(out.size() - before);
    }
    // Pieces are scanned together and written out one after the other.
    std::vector<FillPath> scanned;
    std::vector<Piece> pieces;
    PathSink sink(scanned, pen, scan.GetFrame());
    ScanPieces(scan, set, v0, step, lines, sink, pieces, tell);
    for (const Piece& pc : pieces)
        for (size_t p : pc.paths)
            out.push_back(std::move(scanned[p]));
    return int(out.size() - before);
}
