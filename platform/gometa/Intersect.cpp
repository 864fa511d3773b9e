#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/gometa/SegCurve.h"
#include "platform/gometa/TagPtList.h"

#include <algorithm>
#include <cmath>

int GetInt_TwoLineSeg_2D(const Pt2d& a0, const Pt2d& a1, const Pt2d& b0, const Pt2d& b1, double& t, double& u, Pt2d& pt)
{
    return SegLineLine(a0, a1, b0, b1, t, u, pt);
}

namespace {

const double kEndEps = 1e-9;

struct Item
{
    CSectObject* sect;
    int seg;
    SegCurve curve;
    Box2d box;
    int next;   // index of the item that continues this one (shares its end), or -1
};

struct Place
{
    int item;
    double t;
};

struct Crossing
{
    Place a, b;
    Pt2d pt;
};

bool Same(const Pt2d& p, const Pt2d& q, double tol)
{
    return p.Distance(q) <= tol;
}

// Items of a section list in order; sections joined end to start continue each other.
void CollectItems(CSectObject* first, bool oneSection, std::vector<Item>& items, double& extent)
{
    Box2d all;
    for (CSectObject* s = first; s; s = oneSection ? nullptr : s->GetNext()) {
        for (int k = 0, n = s->GetSegCount(); k < n; ++k) {
            Item it;
            it.sect = s;
            it.seg = k;
            if (!s->GetSegCurve(k, it.curve))
                continue;
            it.box = it.curve.Box();
            it.next = -1;
            all += it.box;
            items.push_back(it);
        }
    }
    extent = std::max(all.Width(), all.Height());
    const double tol = 1e-9 * (1.0 + extent);
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (Same(items[i].curve.Point(1.0), items[i + 1].curve.Point(0.0), tol))
            items[i].next = int(i + 1);
}

// Moves a place at the very end of an item to the start of the item that continues it.
Place Normalise(const std::vector<Item>& items, Place p)
{
    if (p.t >= 1.0 - kEndEps && items[size_t(p.item)].next >= 0)
        return {items[size_t(p.item)].next, 0.0};
    return p;
}

bool Before(const Place& x, const Place& y)
{
    return x.item != y.item ? x.item < y.item : x.t < y.t;
}

void AddCrossing(std::vector<Crossing>& out, const std::vector<Item>& ia, const std::vector<Item>& ib, Place a, Place b,
                 const Pt2d& pt, bool self)
{
    a = Normalise(ia, a);
    b = Normalise(ib, b);
    if (self && Before(b, a))
        std::swap(a, b);
    out.push_back({a, b, pt});
}

// Drops crossings found twice (at a shared end of two items, or by two item pairs).
void Dedupe(std::vector<Crossing>& out)
{
    std::sort(out.begin(), out.end(), [](const Crossing& x, const Crossing& y) {
        if (x.a.item != y.a.item)
            return x.a.item < y.a.item;
        if (x.b.item != y.b.item)
            return x.b.item < y.b.item;
        return x.a.t < y.a.t;
    });
    std::vector<Crossing> kept;
    kept.reserve(out.size());
    for (const Crossing& c : out) {
        bool dup = false;
        for (size_t k = kept.size(); k-- > 0;) {
            const Crossing& o = kept[k];
            if (o.a.item != c.a.item || o.b.item != c.b.item || c.a.t - o.a.t >= 1e-7)
                break;
            if (std::fabs(o.b.t - c.b.t) < 1e-7) {
                dup = true;
                break;
            }
        }
        if (!dup)
            kept.push_back(c);
    }
    out.swap(kept);
}

// Calls fn(i, j) for every pair of items (i from a, j from b) whose boxes overlap; with a
// single set (b null) every pair i < j.
template <class F>
void Sweep(const std::vector<Item>& a, const std::vector<Item>* b, double tol, F fn)
{
    struct Ev
    {
        double x;
        int set;
        int idx;
    };
    std::vector<Ev> evs;
    evs.reserve(a.size() + (b ? b->size() : 0));
    for (size_t i = 0; i < a.size(); ++i)
        evs.push_back({a[i].box.x1, 0, int(i)});
    if (b)
        for (size_t i = 0; i < b->size(); ++i)
            evs.push_back({(*b)[i].box.x1, 1, int(i)});
    std::sort(evs.begin(), evs.end(), [](const Ev& x, const Ev& y) { return x.x < y.x; });
    std::vector<int> active[2];
    for (const Ev& e : evs) {
        const std::vector<Item>& own = e.set == 0 ? a : *b;
        const Item& it = own[size_t(e.idx)];
        const int other = b ? 1 - e.set : 0;
        const std::vector<Item>& otherItems = other == 0 ? a : *b;
        std::vector<int>& act = active[other];
        size_t keep = 0;
        for (size_t k = 0; k < act.size(); ++k) {
            const Item& o = otherItems[size_t(act[k])];
            if (o.box.x2 < it.box.x1 - tol)
                continue;   // finished: it lies left of everything still to come
            act[keep++] = act[k];
            if (o.box.y1 > it.box.y2 + tol || o.box.y2 < it.box.y1 - tol)
                continue;
            if (!b)
                fn(std::min(act[k], e.idx), std::max(act[k], e.idx));
            else if (e.set == 0)
                fn(e.idx, act[k]);
            else
                fn(act[k], e.idx);
        }
        act.resize(keep);
        active[b ? e.set : 0].push_back(e.idx);
    }
}

void FindCrossings(const std::vector<Item>& ia, const std::vector<Item>& ib, double tol, std::vector<Crossing>& out)
{
    std::vector<SegHit> hits;
    Sweep(ia, &ib, tol, [&](int i, int j) {
        SegCurveCross(ia[size_t(i)].curve, ib[size_t(j)].curve, hits);
        for (const SegHit& h : hits)
            AddCrossing(out, ia, ib, {i, h.t}, {j, h.u}, h.pt, false);
    });
    Dedupe(out);
}

// Crossings of one list of items with itself; wrap: the last item ends where the first starts.
void FindSelfCrossings(const std::vector<Item>& items, double tol, bool wrap, std::vector<Crossing>& out)
{
    std::vector<SegHit> hits;
    const int last = int(items.size()) - 1;
    auto isJoint = [&](int i, double ti, int j, double tj) {
        // i < j
        if (items[size_t(i)].next == j && ti >= 1.0 - kEndEps && tj <= kEndEps)
            return true;
        if (wrap && i == 0 && j == last && ti <= kEndEps && tj >= 1.0 - kEndEps)
            return true;
        return false;
    };
    Sweep(items, nullptr, tol, [&](int i, int j) {
        SegCurveCross(items[size_t(i)].curve, items[size_t(j)].curve, hits);
        for (const SegHit& h : hits) {
            if (isJoint(i, h.t, j, h.u))
                continue;
            AddCrossing(out, items, items, {i, h.t}, {j, h.u}, h.pt, true);
        }
    });
    for (int i = 0; i <= last; ++i) {
        SegCurveSelfCross(items[size_t(i)].curve, hits);
        for (const SegHit& h : hits)
            AddCrossing(out, items, items, {i, h.t}, {i, h.u}, h.pt, true);
    }
    Dedupe(out);
    // A crossing normalised onto the same place on both sides is a joint, not a crossing.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Crossing& c) { return c.a.item == c.b.item && std::fabs(c.a.t - c.b.t) < 1e-7; }),
              out.end());
}

void Emit(const std::vector<Crossing>& cs, const std::vector<Item>& ia, const std::vector<Item>& ib, bool self,
          CTagPtList& la, CTagPtList& lb)
{
    for (const Crossing& c : cs) {
        const Item& a = ia[size_t(c.a.item)];
        const Item& b = ib[size_t(c.b.item)];
        la.AddPt(a.sect, a.seg, c.a.t, c.pt);
        lb.AddPt(b.sect, b.seg, c.b.t, c.pt);
        if (self) {
            la.AddPt(b.sect, b.seg, c.b.t, c.pt);
            lb.AddPt(a.sect, a.seg, c.a.t, c.pt);
        }
    }
}

// Shared by sections and chains: a and b are the first sections, oneSection keeps each to
// that section. closed(tol) tells whether a search of a with itself wraps round its ends.
template <class Closed>
int AllInterPts(CSectObject* a, CSectObject* b, bool same, bool oneSection, Closed closed, CTagPtList& la,
                CTagPtList& lb)
{
    std::vector<Item> ia, ib;
    double ea = 0.0, eb = 0.0;
    CollectItems(a, oneSection, ia, ea);
    std::vector<Crossing> cs;
    if (same) {
        const double tol = 1e-9 * (1.0 + ea);
        FindSelfCrossings(ia, tol, ia.size() > 1 && closed(tol), cs);
        Emit(cs, ia, ia, true, la, lb);
        return int(cs.size());
    }
    CollectItems(b, oneSection, ib, eb);
    FindCrossings(ia, ib, 1e-9 * (1.0 + std::max(ea, eb)), cs);
    Emit(cs, ia, ib, false, la, lb);
    return int(cs.size());
}

} // namespace

int GetSectSectAllInterPts(CSectObject* q, CSectObject* r, CTagPtList& onQ, CTagPtList& onR)
{
    if (!q || !r)
        return 0;
    return AllInterPts(q, r, q == r, true, [q](double tol) { return Same(q->GetStart(), q->GetEnd(), tol); }, onQ,
                       onR);
}

int GetSectChainSectChainAllInterPts(CSectChain* a, CSectChain* b, CTagPtList& onA, CTagPtList& onB)
{
    if (!a || !b)
        return 0;
    return AllInterPts(a->GetSectHead(), b->GetSectHead(), a == b, false,
                       [a](double tol) { return a->IsClosed() || Same(a->GetStart(), a->GetEnd(), tol); }, onA, onB);
}
