#include "platform/fennix/vector/VecReaderPdf.h"

#include "platform/fennix/vector/VecBuilder.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Stops a shading's sampled colours are taken at: enough for a fade, few enough to split.
constexpr int SHADE_STOPS = 32;
// The widest area a shading is filled over, in points: a clip past it is a page's, not the art's.
constexpr float MAX_SHADED = 5000;
// Callbacks between two looks at the builder's time budget and Cancel.
constexpr unsigned PULSE_EVERY = 256;
// Clips kept in force at once; deeper ones are known only to be there (each cuts, for all the
// reader knows), so that millions of nested clips cost no memory of ours.
constexpr size_t MAX_CLIPS = 4096;
// The longest the watch sleeps between two looks at the budget and Cancel, in ms.
constexpr int WATCH_MS = 20;

// The library's memory, counted: every block carries its size before it. The blocks still held
// when the read ends (the library loses a few on some damaged files) are freed then.
struct Memory
{
    size_t used = 0;
    std::unordered_set<unsigned char*> blocks;
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory()
    {
        for (unsigned char* p : blocks)
            std::free(p);
    }
};

constexpr size_t HEAD = 16;

void* Alloc(void* user, size_t n)
{
    auto* m = static_cast<Memory*>(user);
    if (n > PDF_MAX_MEMORY - m->used)
        return nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(n + HEAD));
    if (!p)
        return nullptr;
    std::memcpy(p, &n, sizeof n);
    m->used += n;
    m->blocks.insert(p);
    return p + HEAD;
}

void Free(void* user, void* ptr)
{
    if (!ptr)
        return;
    auto* p = static_cast<unsigned char*>(ptr) - HEAD;
    size_t n = 0;
    std::memcpy(&n, p, sizeof n);
    static_cast<Memory*>(user)->used -= n;
    static_cast<Memory*>(user)->blocks.erase(p);
    std::free(p);
}

void* Realloc(void* user, void* ptr, size_t n)
{
    if (!ptr)
        return Alloc(user, n);
    if (n == 0) {
        Free(user, ptr);
        return nullptr;
    }
    auto* m = static_cast<Memory*>(user);
    auto* p = static_cast<unsigned char*>(ptr) - HEAD;
    size_t old = 0;
    std::memcpy(&old, p, sizeof old);
    if (n > old && n - old > PDF_MAX_MEMORY - m->used)
        return nullptr;
    auto* q = static_cast<unsigned char*>(std::realloc(p, n + HEAD));
    if (!q)
        return nullptr;
    m->blocks.erase(p);
    m->blocks.insert(q);
    std::memcpy(q, &n, sizeof n);
    m->used = m->used - old + n;
    return q + HEAD;
}

CMatrix2d ToMatrix(fz_matrix m)
{
    CMatrix2d r;
    r.m[0][0] = m.a;
    r.m[0][1] = m.b;
    r.m[1][0] = m.c;
    r.m[1][1] = m.d;
    r.m[2][0] = m.e;
    r.m[2][1] = m.f;
    return r;
}

constexpr float SLACK = 0.01f;

bool Contains(fz_rect outer, fz_rect inner)
{
    return inner.x0 >= outer.x0 - SLACK && inner.y0 >= outer.y0 - SLACK && inner.x1 <= outer.x1 + SLACK
           && inner.y1 <= outer.y1 + SLACK;
}

// The two meet (a line of no width on the edge included).
bool Meets(fz_rect a, fz_rect b)
{
    return a.x1 >= b.x0 - SLACK && a.x0 <= b.x1 + SLACK && a.y1 >= b.y0 - SLACK && a.y0 <= b.y1 + SLACK;
}

// A clip in force: a path or a text whose area a shading or a pattern fills, or one the reader
// only knows the bounds of (a stroke, an image mask, a soft mask).
struct Clip
{
    const fz_path* path = nullptr;
    const fz_text* text = nullptr;
    fz_matrix ctm = fz_identity;
    bool evenOdd = false;
    bool rect = false;   // an upright rectangle: it cuts nothing that lies inside its bounds
    fz_rect bounds = fz_infinite_rect;
};

// The path is one upright rectangle after ctm.
bool IsUprightRect(fz_context* ctx, const fz_path* path, fz_matrix ctm)
{
    struct Walk
    {
        std::vector<fz_point> pts;
        int moves = 0;
        bool curved = false;
    } w;
    fz_path_walker walker = {};
    walker.moveto = [](fz_context*, void* a, float x, float y) {
        auto* s = static_cast<Walk*>(a);
        ++s->moves;
        s->pts.push_back({x, y});
    };
    walker.lineto = [](fz_context*, void* a, float x, float y) { static_cast<Walk*>(a)->pts.push_back({x, y}); };
    walker.curveto = [](fz_context*, void* a, float, float, float, float, float, float) { static_cast<Walk*>(a)->curved = true; };
    walker.closepath = [](fz_context*, void*) {};
    walker.quadto = [](fz_context*, void* a, float, float, float, float) { static_cast<Walk*>(a)->curved = true; };
    walker.curvetov = [](fz_context*, void* a, float, float, float, float) { static_cast<Walk*>(a)->curved = true; };
    walker.curvetoy = [](fz_context*, void* a, float, float, float, float) { static_cast<Walk*>(a)->curved = true; };
    walker.rectto = [](fz_context*, void* a, float x0, float y0, float x1, float y1) {
        auto* s = static_cast<Walk*>(a);
        ++s->moves;
        s->pts.insert(s->pts.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    fz_walk_path(ctx, path, &walker, &w);
    if (w.curved || w.moves != 1 || w.pts.size() < 4 || w.pts.size() > 5)
        return false;
    const fz_rect box = fz_bound_path(ctx, path, nullptr, ctm);
    for (const fz_point& p : w.pts) {
        const fz_point q = fz_transform_point(p, ctm);
        constexpr float SLACK = 0.01f;
        const bool onX = std::abs(q.x - box.x0) < SLACK || std::abs(q.x - box.x1) < SLACK;
        const bool onY = std::abs(q.y - box.y0) < SLACK || std::abs(q.y - box.y1) < SLACK;
        if (!onX || !onY)
            return false;
    }
    return true;
}

// A subpath flattened into lines, in the device's space.
struct Polyline
{
    std::vector<fz_point> pts;
    bool closed = false;
};

// Finer than marking tells apart, in points.
constexpr float FLAT = 0.01f;
constexpr int MAX_PIECES = 1000;

// The path through ctm as polylines, each curve in pieces no farther than FLAT from it.
std::vector<Polyline> Flatten(fz_context* ctx, const fz_path* path, fz_matrix ctm)
{
    struct Walk
    {
        std::vector<Polyline> lines;
        fz_matrix ctm;
        fz_point cur{0, 0}, start{0, 0};
        void To(fz_point p)
        {
            if (lines.empty())
                lines.push_back({{fz_transform_point(cur, ctm)}, false});
            lines.back().pts.push_back(fz_transform_point(p, ctm));
            cur = p;
        }
        void Cubic(fz_point c1, fz_point c2, fz_point p)
        {
            const fz_point a = fz_transform_point(cur, ctm), b = fz_transform_point(c1, ctm), c = fz_transform_point(c2, ctm),
                           d = fz_transform_point(p, ctm);
            const float dd = std::max(std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y),
                                      std::hypot(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
            const int n = std::clamp(int(std::ceil(std::sqrt(0.75f * dd / FLAT))), 1, MAX_PIECES);
            if (lines.empty())
                lines.push_back({{a}, false});
            for (int k = 1; k <= n; ++k) {
                const float t = float(k) / float(n), u = 1 - t;
                lines.back().pts.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                                            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
            }
            cur = p;
        }
    } w;
    w.ctm = ctm;
    fz_path_walker walker = {};
    walker.moveto = [](fz_context*, void* arg, float x, float y) {
        auto* s = static_cast<Walk*>(arg);
        s->cur = s->start = {x, y};
        s->lines.push_back({{fz_transform_point(s->cur, s->ctm)}, false});
    };
    walker.lineto = [](fz_context*, void* arg, float x, float y) { static_cast<Walk*>(arg)->To({x, y}); };
    walker.curveto = [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        static_cast<Walk*>(arg)->Cubic({x1, y1}, {x2, y2}, {x3, y3});
    };
    walker.quadto = [](fz_context*, void* arg, float x1, float y1, float x2, float y2) {
        auto* s = static_cast<Walk*>(arg);
        const fz_point c{x1, y1}, p{x2, y2}, a = s->cur;
        s->Cubic({a.x + 2 * (c.x - a.x) / 3, a.y + 2 * (c.y - a.y) / 3}, {p.x + 2 * (c.x - p.x) / 3, p.y + 2 * (c.y - p.y) / 3}, p);
    };
    walker.curvetov = [](fz_context*, void* arg, float x2, float y2, float x3, float y3) {
        auto* s = static_cast<Walk*>(arg);
        s->Cubic(s->cur, {x2, y2}, {x3, y3});
    };
    walker.curvetoy = [](fz_context*, void* arg, float x1, float y1, float x3, float y3) {
        static_cast<Walk*>(arg)->Cubic({x1, y1}, {x3, y3}, {x3, y3});
    };
    walker.closepath = [](fz_context*, void* arg) {
        auto* s = static_cast<Walk*>(arg);
        if (!s->lines.empty())
            s->lines.back().closed = true;
        s->cur = s->start;
    };
    walker.rectto = [](fz_context*, void* arg, float x0, float y0, float x1, float y1) {
        auto* s = static_cast<Walk*>(arg);
        s->lines.push_back({{}, true});
        for (const fz_point p : {fz_point{x0, y0}, fz_point{x1, y0}, fz_point{x1, y1}, fz_point{x0, y1}})
            s->lines.back().pts.push_back(fz_transform_point(p, s->ctm));
        s->cur = s->start = {x0, y0};
    };
    fz_walk_path(ctx, path, &walker, &w);
    return w.lines;
}

// The polygon cut to the box, one side at a time (Sutherland and Hodgman).
std::vector<fz_point> CutPolygon(std::vector<fz_point> poly, fz_rect box)
{
    const auto cutBy = [&poly](auto inside, auto cross) {
        std::vector<fz_point> out;
        for (size_t k = 0; k < poly.size(); ++k) {
            const fz_point a = poly[k], b = poly[(k + 1) % poly.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    const auto atX = [](fz_point a, fz_point b, float x) { return fz_point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    const auto atY = [](fz_point a, fz_point b, float y) { return fz_point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    cutBy([&](fz_point p) { return p.x >= box.x0; }, [&](fz_point a, fz_point b) { return atX(a, b, box.x0); });
    cutBy([&](fz_point p) { return p.x <= box.x1; }, [&](fz_point a, fz_point b) { return atX(a, b, box.x1); });
    cutBy([&](fz_point p) { return p.y >= box.y0; }, [&](fz_point a, fz_point b) { return atY(a, b, box.y0); });
    cutBy([&](fz_point p) { return p.y <= box.y1; }, [&](fz_point a, fz_point b) { return atY(a, b, box.y1); });
    return poly;
}

// The side of the box both ends lie on (left, right, bottom, top), -1 for none; its points are
// told apart by the coordinate along it.
int SideOf(fz_point a, fz_point b, fz_rect box)
{
    if (a.x == box.x0 && b.x == box.x0)
        return 0;
    if (a.x == box.x1 && b.x == box.x1)
        return 1;
    if (a.y == box.y0 && b.y == box.y0)
        return 2;
    if (a.y == box.y1 && b.y == box.y1)
        return 3;
    return -1;
}

// The polygons cut to the box as the closed pieces they fall into. A cut polygon runs along the
// box's sides where its parts lie outside, there and back between the pieces inside: each
// side's runs are summed, the way there cancelling the way back, so that no line is left across
// a gap (the winding of every point is kept), and the lines left are joined into loops.
std::vector<std::vector<fz_point>> CutPieces(const std::vector<std::vector<fz_point>>& polygons, fz_rect box, bool evenOdd)
{
    struct Edge
    {
        fz_point a, b;
    };
    std::vector<Edge> edges;
    struct Run
    {
        float from, to;
    };
    std::vector<Run> along[4];
    for (const std::vector<fz_point>& polygon : polygons) {
        const std::vector<fz_point> cut = CutPolygon(polygon, box);
        if (cut.size() < 3)
            continue;
        for (size_t k = 0; k < cut.size(); ++k) {
            const fz_point a = cut[k], b = cut[(k + 1) % cut.size()];
            if (a.x == b.x && a.y == b.y)
                continue;
            const int side = SideOf(a, b, box);
            if (side < 0)
                edges.push_back({a, b});
            else
                along[side].push_back(side < 2 ? Run{a.y, b.y} : Run{a.x, b.x});
        }
    }
    for (int side = 0; side < 4; ++side) {
        std::vector<float> at;
        for (const Run& r : along[side])
            at.insert(at.end(), {r.from, r.to});
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        // How many times each span between two stops is run upwards, less downwards.
        std::vector<int> net(at.size() + 1, 0);
        const auto index = [&at](float t) { return size_t(std::lower_bound(at.begin(), at.end(), t) - at.begin()); };
        for (const Run& r : along[side]) {
            const int up = r.from < r.to ? 1 : -1;
            net[index(std::min(r.from, r.to))] += up;
            net[index(std::max(r.from, r.to))] -= up;
        }
        const auto point = [&](float t) {
            const float fixed = side == 0 ? box.x0 : side == 1 ? box.x1 : side == 2 ? box.y0 : box.y1;
            return side < 2 ? fz_point{fixed, t} : fz_point{t, fixed};
        };
        int times = 0;
        for (size_t k = 0; k + 1 < at.size(); ++k) {
            times += net[k];
            // By even-odd, lines run twice bound nothing.
            for (int n = 0; n < (evenOdd ? std::abs(times) % 2 : std::abs(times)); ++n)
                edges.push_back(times > 0 ? Edge{point(at[k]), point(at[k + 1])} : Edge{point(at[k + 1]), point(at[k])});
        }
    }
    // Every point has as many lines leaving as reaching it (by even-odd, an even number of
    // lines, each walked either way): a walk from a line comes back to where it began.
    struct End
    {
        fz_point at;
        size_t edge;
        bool back;   // the edge walked from its end to its start
    };
    std::vector<End> ends;
    for (size_t k = 0; k < edges.size(); ++k) {
        ends.push_back({edges[k].a, k, false});
        if (evenOdd)
            ends.push_back({edges[k].b, k, true});
    }
    const auto before = [](fz_point p, fz_point q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    std::sort(ends.begin(), ends.end(), [&](const End& i, const End& j) { return before(i.at, j.at); });
    std::vector<bool> used(edges.size(), false);
    const auto leaving = [&](fz_point p) -> const End* {
        auto it = std::lower_bound(ends.begin(), ends.end(), p, [&](const End& e, fz_point q) { return before(e.at, q); });
        for (; it != ends.end() && !before(p, it->at); ++it)
            if (!used[it->edge])
                return &*it;
        return nullptr;
    };
    std::vector<std::vector<fz_point>> pieces;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        std::vector<fz_point> piece;
        const fz_point start = edges[first].a;
        const End firstEnd{start, first, false};
        for (const End* e = &firstEnd; e;) {
            used[e->edge] = true;
            piece.push_back(e->at);
            const fz_point to = e->back ? edges[e->edge].a : edges[e->edge].b;
            e = to.x == start.x && to.y == start.y ? nullptr : leaving(to);
        }
        if (piece.size() >= 3)
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The part of the segment inside the box (Liang and Barsky); false when none is.
bool CutSegment(fz_point& a, fz_point& b, fz_rect box)
{
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const float r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const fz_point from = a;
    a = {from.x + t0 * dx, from.y + t0 * dy};
    b = {from.x + t1 * dx, from.y + t1 * dy};
    return true;
}

class PdfDraw;

struct Device
{
    fz_device super;
    PdfDraw* self;
};

// Hands what the page paints to the builder.
class PdfDraw
{
public:
    PdfDraw(CVecBuilder& b, const CMatrix2d& toPage, fz_cookie& cookie) : m_b(b), m_toPage(toPage), m_cookie(cookie) {}
    ~PdfDraw() = default;

    void Release(fz_context* ctx)
    {
        for (Clip& c : m_clips)
            Drop(ctx, c);
        m_clips.clear();
    }

    unsigned m_left = 0;
    bool m_failed = false;
    bool m_painted = false;      // the page painted anything
    bool m_paintedArt = false;   // anything but text
    // The page's crop box in the space the device is given: paint wholly outside it is left out.
    fz_rect m_crop = fz_infinite_rect;

    static fz_device* NewDevice(fz_context* ctx, PdfDraw* self);

private:
    static PdfDraw& Of(fz_device* dev) { return *reinterpret_cast<Device*>(dev)->self; }

    // False once the read is to end; looks at the budget and Cancel now and then.
    bool Going()
    {
        if (m_failed)
            return false;
        if (++m_calls % PULSE_EVERY == 0 && !m_b.Pulse())
            return Stop();
        return !m_b.IsFailed() || Stop();
    }
    bool Stop()
    {
        m_failed = true;
        m_cookie.abort = 1;
        return false;
    }
    bool Painting() const { return m_maskDefining == 0 && m_tiles == 0; }
    void Paints(bool art)
    {
        m_painted = true;
        m_paintedArt = m_paintedArt || art;
    }

    static void Drop(fz_context* ctx, Clip& c)
    {
        fz_drop_path(ctx, c.path);
        fz_drop_text(ctx, c.text);
        c.path = nullptr;
        c.text = nullptr;
    }

    // Paint that reaches outside a clip in force: the clip is not applied, and that is told.
    void CheckClips(fz_rect painted, size_t below)
    {
        if (fz_is_empty_rect(painted))
            return;
        for (size_t k = 0; k < below && k < m_clips.size(); ++k)
            if (!(m_clips[k].rect && Contains(m_clips[k].bounds, painted)))
                m_left |= VecOmitBit(OMIT_CLIP);
        if (m_deepClips > 0)
            m_left |= VecOmitBit(OMIT_CLIP);
    }

    // Paint whose outlines lie within these bounds is on the page; what lies wholly off it is
    // left out, and that and what reaches past its edge (cut there, by Walk) are told.
    bool OnPage(fz_rect outlines)
    {
        if (fz_is_empty_rect(outlines) || Contains(m_crop, outlines))
            return true;
        m_left |= VecOmitBit(OMIT_OUTSIDE);
        return Meets(outlines, m_crop);
    }

    // The path through matrix into the builder, painted as fill says (a fill closes every
    // subpath).
    struct Replay
    {
        PdfDraw* self = nullptr;
        CMatrix2d m;
        bool fill = false;
        bool open = false;   // a subpath is being drawn
        bool ok = true;
        Pt2d start, cur;
        Pt2d At(float x, float y) const { return m.TransformPt(Pt2d(x, y)); }
    };

    static bool Begin(Replay& r)
    {
        if (!r.open) {
            r.ok = r.ok && r.self->m_b.MoveTo(r.start);
            r.open = true;
        }
        return r.ok;
    }

    // The path through ctm (then toPage) into the builder, cut at the crop box where it reaches
    // past it.
    bool Walk(fz_context* ctx, const fz_path* path, fz_matrix ctm, bool fill, bool evenOdd = false)
    {
        const fz_rect bounds = fz_bound_path(ctx, path, nullptr, ctm);
        if (fz_is_infinite_rect(m_crop) || Contains(m_crop, bounds))
            return WalkWhole(ctx, path, Through(ctm), fill);
        return WalkCut(ctx, path, ctm, fill, evenOdd);
    }

    bool WalkWhole(fz_context* ctx, const fz_path* path, const CMatrix2d& m, bool fill)
    {
        Replay r;
        r.self = this;
        r.m = m;
        r.fill = fill;
        fz_path_walker w = {};
        w.moveto = [](fz_context*, void* a, float x, float y) {
            auto& r = *static_cast<Replay*>(a);
            if (r.open)
                r.ok = r.ok && (r.fill ? r.self->m_b.Close() : r.self->m_b.EndChain());
            r.start = r.cur = r.At(x, y);
            r.open = false;
            Begin(r);
        };
        w.lineto = [](fz_context*, void* a, float x, float y) {
            auto& r = *static_cast<Replay*>(a);
            r.cur = r.At(x, y);
            r.ok = Begin(r) && r.self->m_b.LineTo(r.cur);
        };
        w.curveto = [](fz_context*, void* a, float x1, float y1, float x2, float y2, float x3, float y3) {
            auto& r = *static_cast<Replay*>(a);
            r.cur = r.At(x3, y3);
            r.ok = Begin(r) && r.self->m_b.CubicTo(r.At(x1, y1), r.At(x2, y2), r.cur);
        };
        w.quadto = [](fz_context*, void* a, float x1, float y1, float x2, float y2) {
            auto& r = *static_cast<Replay*>(a);
            r.cur = r.At(x2, y2);
            r.ok = Begin(r) && r.self->m_b.QuadTo(r.At(x1, y1), r.cur);
        };
        w.curvetov = [](fz_context*, void* a, float x2, float y2, float x3, float y3) {
            auto& r = *static_cast<Replay*>(a);
            const Pt2d from = r.cur;
            r.cur = r.At(x3, y3);
            r.ok = Begin(r) && r.self->m_b.CubicTo(from, r.At(x2, y2), r.cur);
        };
        w.curvetoy = [](fz_context*, void* a, float x1, float y1, float x3, float y3) {
            auto& r = *static_cast<Replay*>(a);
            r.cur = r.At(x3, y3);
            r.ok = Begin(r) && r.self->m_b.CubicTo(r.At(x1, y1), r.cur, r.cur);
        };
        w.closepath = [](fz_context*, void* a) {
            auto& r = *static_cast<Replay*>(a);
            if (r.open)
                r.ok = r.ok && r.self->m_b.Close();
            r.open = false;
            r.cur = r.start;
        };
        w.rectto = [](fz_context*, void* a, float x0, float y0, float x1, float y1) {
            auto& r = *static_cast<Replay*>(a);
            if (r.open)
                r.ok = r.ok && (r.fill ? r.self->m_b.Close() : r.self->m_b.EndChain());
            r.ok = r.ok && r.self->m_b.MoveTo(r.At(x0, y0)) && r.self->m_b.LineTo(r.At(x1, y0))
                   && r.self->m_b.LineTo(r.At(x1, y1)) && r.self->m_b.LineTo(r.At(x0, y1)) && r.self->m_b.Close();
            r.open = false;
            r.start = r.cur = r.At(x0, y0);
        };
        fz_walk_path(ctx, path, &w, &r);
        if (r.open)
            r.ok = r.ok && (fill ? m_b.Close() : m_b.EndChain());
        return r.ok || Stop();
    }

    CMatrix2d Through(fz_matrix ctm) const { return ToMatrix(ctm) * m_toPage; }

    // A path that reaches past the crop box, as lines cut at it: a fill's subpaths cut to the
    // box as the pieces they fall into (which keeps every point's winding inside it), a
    // stroke's lines cut into the pieces that lie inside.
    bool WalkCut(fz_context* ctx, const fz_path* path, fz_matrix ctm, bool fill, bool evenOdd)
    {
        const std::vector<Polyline> lines = Flatten(ctx, path, ctm);
        bool ok = true;
        const auto to = [this](fz_point p) { return m_toPage.TransformPt(Pt2d(p.x, p.y)); };
        if (fill) {
            std::vector<std::vector<fz_point>> polygons;
            for (const Polyline& line : lines)
                polygons.push_back(line.pts);
            for (const std::vector<fz_point>& piece : CutPieces(polygons, m_crop, evenOdd)) {
                ok = ok && m_b.MoveTo(to(piece[0]));
                for (size_t k = 1; k < piece.size() && ok; ++k)
                    ok = m_b.LineTo(to(piece[k]));
                ok = ok && m_b.Close();
            }
            return ok || Stop();
        }
        for (const Polyline& line : lines) {
            std::vector<fz_point> pts = line.pts;
            if (line.closed && !pts.empty())
                pts.push_back(pts.front());
            bool open = false;
            for (size_t k = 1; k < pts.size() && ok; ++k) {
                fz_point a = pts[k - 1], b = pts[k];
                if (!CutSegment(a, b, m_crop)) {
                    ok = !open || m_b.EndChain();
                    open = false;
                    continue;
                }
                if (!open || !(a.x == pts[k - 1].x && a.y == pts[k - 1].y)) {
                    ok = (!open || m_b.EndChain()) && m_b.MoveTo(to(a));
                    open = true;
                }
                ok = ok && m_b.LineTo(to(b));
                // A piece that leaves the box ends there.
                if (!(b.x == pts[k].x && b.y == pts[k].y)) {
                    ok = ok && m_b.EndChain();
                    open = false;
                }
            }
            if (open)
                ok = ok && m_b.EndChain();
        }
        return ok || Stop();
    }

    static nc_Fill Colour(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
    {
        float rgb[3] = {0, 0, 0};
        if (cs && color) {
            fz_try(ctx) { fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params); }
            fz_catch(ctx) { rgb[0] = rgb[1] = rgb[2] = 0; }
        }
        return VecFill(rgb[0], rgb[1], rgb[2], alpha);
    }

    // Each glyph of the text as its outline through ctm; false when the builder failed.
    bool Glyphs(fz_context* ctx, const fz_text* text, fz_matrix ctm, bool fill)
    {
        for (const fz_text_span* span = text->head; span; span = span->next)
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                if (item.gid < 0)
                    continue;
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                fz_path* outline = nullptr;
                fz_var(outline);
                fz_try(ctx) { outline = fz_outline_glyph(ctx, span->font, item.gid, fz_concat(trm, ctm)); }
                fz_catch(ctx) { outline = nullptr; }
                if (!outline) {
                    m_left |= VecOmitBit(OMIT_TEXT);
                    continue;
                }
                const bool ok = Walk(ctx, outline, fz_identity, fill);
                fz_drop_path(ctx, outline);
                if (!ok || !Going())
                    return false;
            }
        return true;
    }

    // A clip's area, filled by a shading or a pattern: false when it has none the reader knows.
    bool FillClipArea(fz_context* ctx, const Clip& c)
    {
        if (c.path)
            return Walk(ctx, c.path, c.ctm, true, c.evenOdd);
        if (c.text)
            return Glyphs(ctx, c.text, c.ctm, true);
        return false;
    }

    static void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                         fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
    {
        PdfDraw& d = Of(dev);
        if (!d.Going() || !d.Painting())
            return;
        d.Paints(true);
        const fz_rect painted = fz_bound_path(ctx, path, nullptr, ctm);
        if (!d.OnPage(painted))
            return;
        d.CheckClips(painted, d.m_clips.size());
        d.m_b.NextElement();
        d.m_b.SetPaint(evenOdd ? VECPAINT_EVENODD : VECPAINT_NONZERO, Colour(ctx, cs, color, alpha, params));
        d.Walk(ctx, path, ctm, true, evenOdd != 0);
    }

    static void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params)
    {
        PdfDraw& d = Of(dev);
        if (!d.Going() || !d.Painting())
            return;
        d.Paints(true);
        if (!d.OnPage(fz_bound_path(ctx, path, nullptr, ctm)))
            return;
        d.CheckClips(fz_bound_path(ctx, path, stroke, ctm), d.m_clips.size());
        d.m_b.NextElement();
        d.m_b.SetPaint(VECPAINT_DRAWN, nc_Fill());
        d.Walk(ctx, path, ctm, false);
    }

    static void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                         const float* color, float alpha, fz_color_params params)
    {
        PdfDraw& d = Of(dev);
        if (!d.Going() || !d.Painting())
            return;
        d.Paints(false);
        const fz_rect painted = fz_bound_text(ctx, text, nullptr, ctm);
        if (!d.OnPage(painted))
            return;
        d.CheckClips(painted, d.m_clips.size());
        d.m_b.NextElement();
        d.m_b.SetPaint(VECPAINT_NONZERO, Colour(ctx, cs, color, alpha, params));
        d.Glyphs(ctx, text, ctm, true);
    }

    static void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                           fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params)
    {
        PdfDraw& d = Of(dev);
        if (!d.Going() || !d.Painting())
            return;
        d.Paints(false);
        if (!d.OnPage(fz_bound_text(ctx, text, nullptr, ctm)))
            return;
        d.CheckClips(fz_bound_text(ctx, text, stroke, ctm), d.m_clips.size());
        d.m_b.NextElement();
        d.m_b.SetPaint(VECPAINT_DRAWN, nc_Fill());
        d.Glyphs(ctx, text, ctm, false);
    }

    void Push(fz_context* ctx, Clip c)
    {
        if (m_clips.size() < MAX_CLIPS && m_deepClips == 0) {
            m_clips.push_back(c);
            return;
        }
        Drop(ctx, c);
        ++m_deepClips;
    }

    static void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect)
    {
        Clip c;
        c.path = fz_keep_path(ctx, path);
        c.ctm = ctm;
        c.evenOdd = evenOdd != 0;
        c.bounds = fz_bound_path(ctx, path, nullptr, ctm);
        c.rect = IsUprightRect(ctx, path, ctm);
        Of(dev).Push(ctx, c);
    }

    static void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                               fz_matrix ctm, fz_rect)
    {
        Clip c;
        c.bounds = fz_bound_path(ctx, path, stroke, ctm);
        Of(dev).Push(ctx, c);
    }

    static void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect)
    {
        Clip c;
        c.text = fz_keep_text(ctx, text);
        c.ctm = ctm;
        c.bounds = fz_bound_text(ctx, text, nullptr, ctm);
        Of(dev).Push(ctx, c);
    }

    static void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                               fz_matrix ctm, fz_rect)
    {
        Clip c;
        c.bounds = fz_bound_text(ctx, text, stroke, ctm);
        Of(dev).Push(ctx, c);
    }

    static void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect)
    {
        Clip c;
        c.bounds = fz_transform_rect(fz_unit_rect, ctm);
        Of(dev).Push(ctx, c);
    }

    static void PopClip(fz_context* ctx, fz_device* dev)
    {
        PdfDraw& d = Of(dev);
        if (d.m_deepClips > 0) {
            --d.m_deepClips;
            return;
        }
        if (d.m_clips.empty())
            return;
        Drop(ctx, d.m_clips.back());
        d.m_clips.pop_back();
    }

    static void IgnoreText(fz_context*, fz_device*, const fz_text*, fz_matrix) {}

    // Axial and radial shadings become the builder's gradients over the clip they fill; the
    // others are told.
    static void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                          fz_color_params params)
    {
        PdfDraw& d = Of(dev);
        if (!d.Going() || !d.Painting())
            return;
        d.Paints(true);
        // A clip as large as a whole page of the interpreter's is no area the art gave the shading.
        const auto pageSized = [](const Clip& c) { return c.bounds.x1 - c.bounds.x0 >= MAX_SHADED || c.bounds.y1 - c.bounds.y0 >= MAX_SHADED; };
        if ((shade->type != FZ_LINEAR && shade->type != FZ_RADIAL) || !shade->use_function || d.m_clips.empty() || d.m_deepClips > 0
            || (!d.m_clips.back().path && !d.m_clips.back().text) || pageSized(d.m_clips.back())) {
            d.m_left |= VecOmitBit(OMIT_SHADING);
            return;
        }
        const Clip& area = d.m_clips.back();
        if (!d.OnPage(area.bounds))
            return;
        d.CheckClips(area.bounds, d.m_clips.size() - 1);
        const int n = fz_colorspace_n(ctx, shade->colorspace);
        const float(*coords)[3] = shade->u.l_or_r.coords;
        VecGradient g;
        g.radial = shade->type == FZ_RADIAL;
        g.from = Pt2d(coords[0][0], coords[0][1]);
        g.to = Pt2d(coords[1][0], coords[1][1]);
        // A radial shading's inner circle, taken as its centre: its colours start at that radius.
        double inner = 0.0;
        if (g.radial) {
            g.from = Pt2d(coords[1][0], coords[1][1]);
            g.to = Pt2d(coords[0][0], coords[0][1]);
            g.radius = coords[1][2];
            inner = g.radius > 0 ? std::clamp(double(coords[0][2]) / g.radius, 0.0, 1.0) : 0.0;
        }
        std::vector<VecStop> stops;
        for (int k = 0; k < SHADE_STOPS; ++k) {
            const int i = k * 255 / (SHADE_STOPS - 1);
            float rgb[3] = {0, 0, 0};
            if (n > 0 && n <= FZ_MAX_COLORS) {
                fz_try(ctx) { fz_convert_color(ctx, shade->colorspace, shade->function[i], fz_device_rgb(ctx), rgb, nullptr, params); }
                fz_catch(ctx) { rgb[0] = rgb[1] = rgb[2] = 0; }
            }
            VecStop s;
            s.offset = inner + (1.0 - inner) * double(k) / (SHADE_STOPS - 1);
            s.r = rgb[0];
            s.g = rgb[1];
            s.b = rgb[2];
            stops.push_back(s);
        }
        g.ramp = std::make_shared<const VecRamp>(std::move(stops), std::clamp(double(alpha), 0.0, 1.0));
        g.inner = ToMatrix(fz_concat(shade->matrix, ctm)) * d.m_toPage;
        g.outer = d.m_b.GetMatrix();
        d.m_b.NextElement();
        d.m_b.SetGradientPaint(area.evenOdd ? VECPAINT_EVENODD : VECPAINT_NONZERO, d.m_b.AddGradient(std::move(g)));
        if (!d.FillClipArea(ctx, area))
            d.m_left |= VecOmitBit(OMIT_SHADING);
    }

    static void FillImage(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params)
    {
        if (Of(dev).Painting()) {
            Of(dev).Paints(true);
            Of(dev).m_left |= VecOmitBit(OMIT_PICTURE);
        }
    }

    static void FillImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*, const float*, float,
                              fz_color_params)
    {
        if (Of(dev).Painting()) {
            Of(dev).Paints(true);
            Of(dev).m_left |= VecOmitBit(OMIT_PICTURE);
        }
    }

    // A soft mask: what defines it paints nothing; it stands as a clip until its pop.
    static void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int, fz_colorspace*, const float*, fz_color_params)
    {
        PdfDraw& d = Of(dev);
        ++d.m_maskDefining;
        Clip c;
        c.bounds = area;
        d.Push(ctx, c);
        d.m_left |= VecOmitBit(OMIT_MASK);
    }

    static void EndMask(fz_context*, fz_device* dev)
    {
        PdfDraw& d = Of(dev);
        if (d.m_maskDefining > 0)
            --d.m_maskDefining;
    }

    // Groups nest as deep as the other readers' (VEC_MAX_NESTING): a file past that is refused.
    static void BeginGroup(fz_context*, fz_device* dev, fz_rect, fz_colorspace*, int, int, int, float alpha)
    {
        PdfDraw& d = Of(dev);
        if (d.Painting() && d.m_groups < VEC_MAX_NESTING) {
            d.m_b.BeginGroup(std::clamp(double(alpha), 0.0, 1.0));
            ++d.m_groups;
            return;
        }
        ++d.m_hiddenGroups;
        if (d.Painting() && !d.m_failed) {
            d.m_b.Fail();
            d.Stop();
        }
    }

    static void EndGroup(fz_context*, fz_device* dev)
    {
        PdfDraw& d = Of(dev);
        if (d.m_hiddenGroups > 0) {
            --d.m_hiddenGroups;
        } else if (d.m_groups > 0) {
            --d.m_groups;
            d.m_b.EndGroup();
        }
    }

    // A pattern: its cell is not repeated; the area it fills is painted black, and that is told.
    static int BeginTile(fz_context* ctx, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int)
    {
        PdfDraw& d = Of(dev);
        if (d.Painting())
            d.Paints(true);
        if (d.Going() && d.Painting() && !d.m_clips.empty() && d.m_deepClips == 0) {
            d.m_b.NextElement();
            d.m_b.SetPaint(VECPAINT_NONZERO, VecFill(0, 0, 0, 1));
            d.FillClipArea(ctx, d.m_clips.back());
        }
        ++d.m_tiles;
        d.m_left |= VecOmitBit(OMIT_COLOURSPACE);
        return 0;
    }

    static void EndTile(fz_context*, fz_device* dev)
    {
        PdfDraw& d = Of(dev);
        if (d.m_tiles > 0)
            --d.m_tiles;
    }

    CVecBuilder& m_b;
    CMatrix2d m_toPage;
    fz_cookie& m_cookie;
    std::vector<Clip> m_clips;
    size_t m_deepClips = 0;   // clips past MAX_CLIPS, in force above m_clips
    unsigned m_calls = 0;
    int m_maskDefining = 0;
    int m_tiles = 0;
    int m_hiddenGroups = 0;
    int m_groups = 0;   // the builder's groups open
};

fz_device* PdfDraw::NewDevice(fz_context* ctx, PdfDraw* self)
{
    Device* dev = fz_new_derived_device(ctx, Device);
    dev->self = self;
    fz_device& f = dev->super;
    f.fill_path = FillPath;
    f.stroke_path = StrokePath;
    f.clip_path = ClipPath;
    f.clip_stroke_path = ClipStrokePath;
    f.fill_text = FillText;
    f.stroke_text = StrokeText;
    f.clip_text = ClipText;
    f.clip_stroke_text = ClipStrokeText;
    f.ignore_text = IgnoreText;
    f.fill_shade = FillShade;
    f.fill_image = FillImage;
    f.fill_image_mask = FillImageMask;
    f.clip_image_mask = ClipImageMask;
    f.pop_clip = PopClip;
    f.begin_mask = BeginMask;
    f.end_mask = EndMask;
    f.begin_group = BeginGroup;
    f.end_group = EndGroup;
    f.begin_tile = BeginTile;
    f.end_tile = EndTile;
    return &f;
}

// A device that only sees whether a page paints: at its first paint it ends the page's run.
struct PaintSeen
{
    fz_device super;
    fz_cookie* cookie;
    bool painted;
};

void Seen(fz_device* dev)
{
    auto* d = reinterpret_cast<PaintSeen*>(dev);
    d->painted = true;
    std::atomic_ref<int>(d->cookie->abort).store(1);
}

fz_device* NewPaintSeen(fz_context* ctx, fz_cookie* cookie)
{
    auto* d = fz_new_derived_device(ctx, PaintSeen);
    d->cookie = cookie;
    d->painted = false;
    d->super.fill_path = [](fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_colorspace*, const float*,
                            float, fz_color_params) { Seen(dev); };
    d->super.stroke_path = [](fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*, fz_matrix,
                              fz_colorspace*, const float*, float, fz_color_params) { Seen(dev); };
    d->super.fill_text = [](fz_context*, fz_device* dev, const fz_text*, fz_matrix, fz_colorspace*, const float*, float,
                            fz_color_params) { Seen(dev); };
    d->super.stroke_text = [](fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix,
                              fz_colorspace*, const float*, float, fz_color_params) { Seen(dev); };
    d->super.fill_shade = [](fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) { Seen(dev); };
    d->super.fill_image = [](fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) { Seen(dev); };
    d->super.fill_image_mask = [](fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*, const float*,
                                  float, fz_color_params) { Seen(dev); };
    return &d->super;
}

// The file's bytes as the library reads them, a slice at a time: the budget and Cancel (the
// cookie's abort) end the read there, however long the library reads on its own (a repair of a
// large damaged file, done in the open before any cookie is looked at, reads it whole), the
// file then seeming to end. Whether a read reached the end of the file is noted: a page whose
// reading does was cut with the file.
struct Source
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    int* abort = nullptr;
    bool ended = false;   // a read past the last byte, not one the abort ended
};

constexpr size_t SLICE = size_t(64) << 10;

int NextSlice(fz_context*, fz_stream* stm, size_t)
{
    auto* s = static_cast<Source*>(stm->state);
    if (std::atomic_ref<int>(*s->abort).load(std::memory_order_relaxed))
        return EOF;
    if (s->pos >= s->size) {
        s->ended = true;
        return EOF;
    }
    const size_t n = std::min(SLICE, s->size - s->pos);
    stm->rp = const_cast<unsigned char*>(s->data + s->pos);
    stm->wp = stm->rp + n;
    s->pos += n;
    stm->pos = int64_t(s->pos);
    return *stm->rp++;
}

void SeekSlice(fz_context*, fz_stream* stm, int64_t offset, int whence)
{
    auto* s = static_cast<Source*>(stm->state);
    const int64_t here = stm->pos - (stm->wp - stm->rp);
    const int64_t to = whence == SEEK_END ? int64_t(s->size) + offset : whence == SEEK_CUR ? here + offset : offset;
    s->pos = size_t(std::clamp<int64_t>(to, 0, int64_t(s->size)));
    stm->rp = stm->wp = const_cast<unsigned char*>(s->data + s->pos);
    stm->pos = int64_t(s->pos);
}

// The file ends inside a stream's data: the last of its "stream" words opens one, not ends it.
bool EndsInStream(const Source& source)
{
    const std::string_view file(reinterpret_cast<const char*>(source.data), source.size);
    const size_t at = file.rfind("stream");
    return at != std::string_view::npos && (at < 3 || file.substr(at - 3, 3) != "end");
}

fz_stream* OpenSource(fz_context* ctx, Source& source)
{
    fz_stream* stm = fz_new_stream(ctx, &source, NextSlice, [](fz_context*, void*) {});
    stm->seek = SeekSlice;
    return stm;
}

// A page after the first paints something (a blank one, as an interpreter ends a program with,
// is no page left out). Ends the run as soon as one does.
bool LaterPagePaints(fz_context* ctx, pdf_document* doc, int pages, fz_cookie& cookie)
{
    bool painted = false;
    for (int k = 1; k < pages && !painted && !cookie.abort; ++k) {
        pdf_page* page = nullptr;
        fz_device* dev = nullptr;
        fz_var(page);
        fz_var(dev);
        fz_try(ctx)
        {
            page = pdf_load_page(ctx, doc, k);
            dev = NewPaintSeen(ctx, &cookie);
            pdf_run_page(ctx, page, dev, fz_identity, &cookie);
            painted = reinterpret_cast<PaintSeen*>(dev)->painted;
        }
        fz_always(ctx)
        {
            fz_drop_device(ctx, dev);
            fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
        }
        fz_catch(ctx)
        {
            // A later page that cannot be read is no less a page left out.
            painted = true;
        }
    }
    return painted;
}

// What running the first page found besides its paint.
struct PageRun
{
    int pages = 0;
    bool laterPaints = false;   // a page after the first paints
    bool opened = false;    // the document and its first page opened (whatever the page held)
    bool repaired = false;  // the library rebuilt the file's cross-reference table
    bool running = false;   // the page's content is being run
    bool lost = false;      // what the page draws may be missing: a stream cut or unreadable, a
                            // syntax error, the page ended early
    bool aiPrivate = false; // the page carries the private data an AI file keeps its art in
};

// The library's word while the page runs: whether what it tells may have cost art. A Length
// put right, or a word of no meaning (skipped, as readers do), loses nothing.
void Heard(PageRun& run, const char* message, bool error)
{
    if (!run.running)
        return;
    static const char* const LOSSES[] = {"premature end", "read error", "truncat", "cannot load content stream",
                                         "ignoring rest", "too many syntax errors"};
    const std::string_view m(message);
    if (error ? m.find("unknown keyword") == std::string_view::npos
              : std::any_of(std::begin(LOSSES), std::end(LOSSES), [m](const char* w) { return m.find(w) != std::string_view::npos; }))
        run.lost = true;
}

// The page keeps an AI file's own data: a file saved without PDF content shows only a notice.
bool HasAiPrivateData(fz_context* ctx, pdf_obj* page)
{
    pdf_obj* data = pdf_dict_getp(ctx, page, "PieceInfo/Illustrator/Private");
    return pdf_dict_gets(ctx, data, "AIPrivateData1") != nullptr || pdf_dict_gets(ctx, data, "AIMetaData") != nullptr;
}

// The page is shown turned (its /Rotate).
bool Turned(fz_matrix pageCtm)
{
    return !(pageCtm.b == 0 && pageCtm.c == 0 && pageCtm.a > 0 && pageCtm.d < 0);
}

// Opens the document and, when mayDraw lets it, runs its first page into the device; the
// library's errors end here. Gives whether the page's drawing was let.
template <class MayDraw>
bool RunFirstPage(fz_context* ctx, Source& source, PdfDraw& draw, fz_cookie& cookie, PageRun& run, MayDraw mayDraw)
{
    bool drawing = false;
    fz_stream* stm = nullptr;
    pdf_document* doc = nullptr;
    pdf_page* page = nullptr;
    fz_device* dev = nullptr;
    fz_var(stm);
    fz_var(doc);
    fz_var(page);
    fz_var(dev);
    fz_try(ctx)
    {
        stm = OpenSource(ctx, source);
        doc = pdf_open_document_with_stream(ctx, stm);
        run.pages = pdf_count_pages(ctx, doc);
        run.opened = run.pages <= 0;
        if (run.pages > 0) {
            page = pdf_load_page(ctx, doc, 0);
            fz_rect media;
            fz_matrix pageCtm;
            pdf_page_transform(ctx, page, &media, &pageCtm);
            run.opened = true;
            // The page's own user space, Y up, whatever its box.
            fz_matrix base = fz_invert_matrix(pageCtm);
            fz_rect crop = media;
            if (Turned(pageCtm)) {
                // Turned as it shows, Y up, its lower left corner where its box's is.
                const fz_rect shown = fz_transform_rect(media, pageCtm);
                base = fz_make_matrix(1, 0, 0, -1, media.x0 - shown.x0, media.y0 + shown.y1);
                crop = fz_make_rect(media.x0, media.y0, media.x0 + shown.x1 - shown.x0, media.y0 + shown.y1 - shown.y0);
            }
            run.aiPrivate = HasAiPrivateData(ctx, page->obj);
            drawing = mayDraw();
            if (!drawing)
                fz_throw(ctx, FZ_ERROR_ABORT, "left");
            draw.m_crop = crop;
            dev = PdfDraw::NewDevice(ctx, &draw);
            // A stream cut or damaged is read as far as it goes, the library telling so; a
            // page read up to the file's end, when that falls inside a stream, was cut with it.
            source.ended = false;
            run.running = true;
            pdf_run_page_contents(ctx, page, dev, base, &cookie);
            fz_close_device(ctx, dev);
            run.running = false;
            run.lost = run.lost || (source.ended && EndsInStream(source));
            run.laterPaints = !cookie.abort && LaterPagePaints(ctx, doc, run.pages, cookie);
        }
        run.repaired = pdf_was_repaired(ctx, doc);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
        fz_drop_document(ctx, reinterpret_cast<fz_document*>(doc));
        fz_drop_stream(ctx, stm);
    }
    fz_catch(ctx)
    {
        // A page that failed part way keeps what it painted.
        run.running = false;
        run.lost = true;
    }
    return drawing;
}

// What the library's thread and the caller's share. The thread may outlive the caller's read:
// the library reads a damaged file whole as it opens it (repairing it) and may go on for long
// after it was told to end; the caller then leaves it behind, and it ends on its own, before
// it draws anything.
struct Shared
{
    QByteArray pdf;   // the file's bytes, kept while the thread reads them
    Source source;
    fz_cookie cookie = {};
    PageRun run;
    bool created = true;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool drawing = false;   // the page is drawn into the builder: the caller waits for its end
    bool left = false;      // the caller went on without the thread: it draws nothing
};

// Threads of reads left that still run: counted apart from LeftReads, so that it can be told at
// any moment of the exit.
std::atomic<size_t> leftRunning{0};

// The threads of reads the caller left while their files opened, each ending on its own soon
// after (its cookie aborted). The program's exit waits for them: none runs on while the program
// is torn down around it.
class LeftReads
{
public:
    static LeftReads& Get()
    {
        static LeftReads reads;
        return reads;
    }
    ~LeftReads()
    {
        for (Left& read : Take())
            read.thread.join();
    }

    void Add(std::thread thread, std::shared_ptr<Shared> shared)
    {
        std::vector<Left> ended;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Those ended since are joined now, so that the list stays short.
            const auto running = std::partition(m_reads.begin(), m_reads.end(), [](const Left& r) { return !Ended(r); });
            std::move(running, m_reads.end(), std::back_inserter(ended));
            m_reads.erase(running, m_reads.end());
            m_reads.push_back({std::move(thread), std::move(shared)});
        }
        for (Left& read : ended)
            read.thread.join();
    }

private:
    struct Left
    {
        std::thread thread;
        std::shared_ptr<Shared> shared;
    };

    static bool Ended(const Left& read)
    {
        const std::lock_guard<std::mutex> lock(read.shared->mutex);
        return read.shared->done;
    }

    std::vector<Left> Take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_reads, {});
    }

    std::mutex m_mutex;
    std::vector<Left> m_reads;
};

// The longest the caller waits for a file still opening once the budget or Cancel ended it.
constexpr int LEAVE_AFTER_MS = 100;

// The page run in a thread of its own, watched from the caller's: the builder's budget and the
// caller's Cancel abort the library's cookie whatever the page does (it may paint nothing for
// long), and progress is reported here, where the caller's progress function may run.
class Watch
{
public:
    explicit Watch(CVecBuilder& b) : m_b(b), m_progress(b.TakeProgress()) {}
    ~Watch() { m_b.SetProgress(std::move(m_progress)); }

    // Runs work in the other thread until it ends, or until it is left while the file opens;
    // false when the budget or Cancel ended it.
    template <class Work>
    bool Run(const std::shared_ptr<Shared>& shared, Work work)
    {
        using Clock = std::chrono::steady_clock;
        const qint64 budget = m_b.BudgetLeftMs();
        const auto start = Clock::now();
        const auto interval = std::chrono::milliseconds(CVecBuilder::ProgressInterval());
        auto reported = start - interval;
        auto endedAt = start;
        bool cancelled = false, overBudget = false;
        Shared& s = *shared;
        std::thread worker([shared, work] {
            work(*shared);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done = true;
            if (shared->left)
                --leftRunning;
            shared->ended.notify_one();
        });
        std::unique_lock<std::mutex> lock(s.mutex);
        while (!s.done) {
            s.ended.wait_for(lock, std::chrono::milliseconds(WATCH_MS), [&s] { return s.done; });
            if (s.done)
                continue;
            const auto now = Clock::now();
            if (cancelled || overBudget) {
                if (!s.drawing && now - endedAt > std::chrono::milliseconds(LEAVE_AFTER_MS)) {
                    s.left = true;
                    ++leftRunning;
                    break;
                }
                continue;
            }
            if (budget >= 0 && now - start > std::chrono::milliseconds(budget)) {
                overBudget = true;
            } else if (m_progress && now - reported >= interval) {
                reported = now;
                lock.unlock();
                cancelled = !m_progress(-1.0);
                lock.lock();
            }
            if (cancelled || overBudget) {
                endedAt = now;
                std::atomic_ref<int>(s.cookie.abort).store(1);
            }
        }
        const bool left = s.left;
        lock.unlock();
        if (left)
            LeftReads::Get().Add(std::move(worker), shared);
        else
            worker.join();
        if (cancelled || overBudget)
            return m_b.EndedBy(cancelled);
        return true;
    }

private:
    CVecBuilder& m_b;
    std::function<bool(double)> m_progress;
};

} // namespace

size_t CVecReaderPdf::ReadsLeftRunning()
{
    return leftRunning.load();
}

int CVecReaderPdf::Read(const QByteArray& pdf, CVecBuilder& b, const CMatrix2d& toPage, unsigned& leftOut, int& error)
{
    const auto shared = std::make_shared<Shared>();
    shared->pdf = pdf;
    shared->source.data = reinterpret_cast<const unsigned char*>(shared->pdf.constData());
    shared->source.size = size_t(shared->pdf.size());
    shared->source.abort = &shared->cookie.abort;
    PdfDraw draw(b, toPage, shared->cookie);
    Watch watch(b);
    const bool kept = watch.Run(shared, [&draw](Shared& s) {
        Memory memory;
        const fz_alloc_context alloc = {&memory, Alloc, Realloc, Free};
        fz_context* ctx = fz_new_context(&alloc, nullptr, FZ_STORE_DEFAULT / 4);
        if (!ctx) {
            s.created = false;
            return;
        }
        fz_set_warning_callback(ctx, [](void* user, const char* m) { Heard(*static_cast<PageRun*>(user), m, false); }, &s.run);
        fz_set_error_callback(ctx, [](void* user, const char* m) { Heard(*static_cast<PageRun*>(user), m, true); }, &s.run);
        // draw is the caller's: touched only once the caller is known to wait for the end.
        const auto mayDraw = [&s] {
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.drawing = !s.left;
            return s.drawing;
        };
        if (RunFirstPage(ctx, s.source, draw, s.cookie, s.run, mayDraw))
            draw.Release(ctx);
        fz_drop_context(ctx);
    });
    const PageRun& run = shared->run;
    if (!kept || draw.m_failed || b.IsFailed())
        return b.Fail();
    // Damaged before anything was painted: nothing of the art was read.
    if (!shared->created || !run.opened || (run.lost && !draw.m_painted)) {
        error = VECERR_DAMAGED;
        return 0;
    }
    leftOut |= draw.m_left | (run.laterPaints ? VecOmitBit(OMIT_PAGES) : 0u);
    // What a file saved without PDF content shows is a notice, in text.
    if (run.aiPrivate && draw.m_painted && !draw.m_paintedArt)
        leftOut |= VecOmitBit(OMIT_PRIVATE);
    if (run.lost)
        b.NoteIncomplete();
    else if (run.repaired)
        leftOut |= VecOmitBit(OMIT_REPAIRED);
    return 1;
}
