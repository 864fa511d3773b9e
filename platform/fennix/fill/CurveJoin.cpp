#include "platform/fennix/fill/CurveJoin.h"

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this the tolerance is taken as this: joining needs a cell size above zero.
constexpr double MIN_TOL = 0.0001;
// End points farther apart than this never count as near, whatever the tolerance.
constexpr double FAR_LIMIT = 1e7;
// Cell indexes beyond this are not kept in the grid (they could not be added safely).
constexpr double MAX_CELL = 4.0e18;
// A cell holding more ends than this is searched on a finer grid of its own.
constexpr size_t CROWDED = 64;

enum JoinCase { JOIN_START_START, JOIN_START_END, JOIN_END_START, JOIN_END_END };

struct Ends
{
    Pt2d s, e;
};

Ends EndsOf(const CEntity* ent)
{
    const CSectChain* c = ent->GetSectChain();
    return {c->GetStart(), c->GetEnd()};
}

// The four distances in the order of the cases.
void Distances(const Ends& a, const Ends& b, double d[4])
{
    d[JOIN_START_START] = a.s.Distance(b.s);
    d[JOIN_START_END] = a.s.Distance(b.e);
    d[JOIN_END_START] = a.e.Distance(b.s);
    d[JOIN_END_END] = a.e.Distance(b.e);
}

double Nearest(const double d[4])
{
    return std::min(std::min(d[0], d[1]), std::min(d[2], d[3]));
}

// The first case whose distance is not above any other.
JoinCase ChooseCase(const double d[4])
{
    const double m = Nearest(d);
    for (int k = 0; k < 4; ++k)
        if (d[k] <= m)
            return JoinCase(k);
    return JOIN_END_END;
}

bool IsCurve(const CEntity* e)
{
    return e && (e->GetType() & 0xFFFF) == ENT_CURVE && e->GetSectChain() && !e->GetSectChain()->IsEmpty();
}

} // namespace

CCurveJoin::CCurveJoin(std::vector<CEntity*> ents, double tol, CCurveJoinClient* client)
    : m_ents(std::move(ents)), m_present(m_ents.size(), 1), m_dTol(std::isfinite(tol) ? std::max(tol, MIN_TOL) : MIN_TOL),
      m_dCell(m_dTol), m_pClient(client), m_cells(m_ents.size()), m_changed(m_ents.size(), 0)
{
    for (int i = 0; i < GetCount(); ++i)
        if (IsCurve(m_ents[size_t(i)]))
            Index(i);
}

void CCurveJoin::Take(int i)
{
    if (m_present[size_t(i)])
        Leave(i);
    m_present[size_t(i)] = 0;
}

void CCurveJoin::Leave(int i)
{
    for (const CellKey key : m_cells[size_t(i)])
        if (const auto it = m_grid.find(key); it != m_grid.end())
            --it->second.live;
    m_cells[size_t(i)].clear();
}

bool CCurveJoin::CellOf(const Pt2d& p, std::int64_t& cx, std::int64_t& cy) const
{
    const double fx = std::floor(p.x / m_dCell), fy = std::floor(p.y / m_dCell);
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > MAX_CELL || std::fabs(fy) > MAX_CELL)
        return false;
    cx = std::int64_t(fx);
    cy = std::int64_t(fy);
    return true;
}

CCurveJoin::CellKey CCurveJoin::Key(std::int64_t cx, std::int64_t cy)
{
    // Cells that share a key share a bucket; the distance test sorts them out.
    return (std::uint64_t(cx) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(cy) + 0x632BE59BD9B4E019ull);
}

void CCurveJoin::Index(int i)
{
    // A curve grown in place leaves its old ends where they lie: they no longer count.
    Leave(i);
    const Ends ends = EndsOf(m_ents[size_t(i)]);
    for (const Pt2d& p : {ends.s, ends.e}) {
        std::int64_t cx, cy;
        if (!CellOf(p, cx, cy))
            continue;
        const CellKey key = Key(cx, cy);
        Cell& cell = m_grid[key];
        Insert(cell, {i, p});
        ++cell.live;
        m_cells[size_t(i)].push_back(key);
        // Off the finer grid: it is made again over the ends as they are when next searched.
        if (cell.fine && !AddFine(*cell.fine, {i, p}))
            cell.fine.reset();
    }
}

void CCurveJoin::Insert(Slot& slot, const EndPt& ep)
{
    auto& v = slot.ends;
    // Kept in list order: a curve grown in place may come before the others.
    const auto at = std::upper_bound(v.begin() + std::ptrdiff_t(slot.head), v.end(), ep.ent,
                                     [](int k, const EndPt& x) { return k < x.ent; });
    if (at == v.begin() + std::ptrdiff_t(slot.head) && slot.head > 0)
        v[--slot.head] = ep;
    else
        v.insert(at, ep);
}

void CCurveJoin::MakeFine(Cell& cell)
{
    // Over the box of the ends present, whatever part of the cell they crowd into (and ends of
    // another cell that shares the key): about one end to a square.
    cell.ends.erase(cell.ends.begin(), cell.ends.begin() + std::ptrdiff_t(cell.head));
    cell.head = 0;
    std::erase_if(cell.ends, [this](const EndPt& ep) { return !m_present[size_t(ep.ent)]; });
    if (cell.ends.size() <= CROWDED)
        return;
    Pt2d lo = cell.ends.front().pt, hi = lo;
    for (const EndPt& ep : cell.ends) {
        lo = Pt2d(std::min(lo.x, ep.pt.x), std::min(lo.y, ep.pt.y));
        hi = Pt2d(std::max(hi.x, ep.pt.x), std::max(hi.y, ep.pt.y));
    }
    auto f = std::make_unique<Fine>();
    f->x0 = lo.x;
    f->y0 = lo.y;
    f->side = std::max(2, int(std::ceil(std::sqrt(double(cell.ends.size())))));
    // Ends all at one point still need squares of some size.
    f->sub = std::max({hi.x - lo.x, hi.y - lo.y, m_dCell * 1e-6}) / f->side;
    f->made = cell.ends.size();
    f->squares.resize(size_t(f->side) * size_t(f->side));
    for (const EndPt& ep : cell.ends)
        if (!AddFine(*f, ep))
            return;
    cell.fine = std::move(f);
}

bool CCurveJoin::AddFine(Fine& f, const EndPt& ep)
{
    const double fx = std::floor((ep.pt.x - f.x0) / f.sub), fy = std::floor((ep.pt.y - f.y0) / f.sub);
    // Cells that share a key share a bucket: their ends are not this cell's squares'.
    if (!(fx >= -1 && fx <= f.side && fy >= -1 && fy <= f.side))
        return false;
    const int sx = std::clamp(int(fx), 0, f.side - 1), sy = std::clamp(int(fy), 0, f.side - 1);
    Insert(f.squares[size_t(sy) * size_t(f.side) + size_t(sx)], ep);
    return true;
}

bool CCurveJoin::IsCandidate(int j) const
{
    return m_present[size_t(j)] && IsCurve(m_ents[size_t(j)]);
}

void CCurveJoin::ScanSlot(Slot& slot, int i, const Pt2d& s, const Pt2d& e, int& best, double& bestDist)
{
    const CEntity* a = m_ents[size_t(i)];
    const Ends ea{s, e};
    auto& v = slot.ends;
    // Curves taken or joined away never come back.
    while (slot.head < v.size() && !m_present[size_t(v[slot.head].ent)])
        ++slot.head;
    size_t gone = 0;
    for (size_t k = slot.head; k < v.size(); ++k) {
        const int j = v[k].ent;
        // In list order: past an end that meets exactly, none can come nearer.
        if (best >= 0 && bestDist == 0.0 && j > best)
            break;
        if (!m_present[size_t(j)]) {
            ++gone;
            continue;
        }
        // This end lies too far from both (the curve's other end is judged where it lies; an
        // end a curve grown in place left behind is none of its ends): its curve is not read.
        if (j <= i || !(std::min(s.Distance(v[k].pt), e.Distance(v[k].pt)) <= (best >= 0 ? bestDist : m_dTol)))
            continue;
        if (!IsCandidate(j) || m_ents[size_t(j)]->GetPen() != a->GetPen())
            continue;
        ++m_nLooks;
        double d[4];
        Distances(ea, EndsOf(m_ents[size_t(j)]), d);
        const double n = Nearest(d);
        if (!(n < FAR_LIMIT) || n > m_dTol)
            continue;
        if (best < 0 || n < bestDist || (n == bestDist && j < best)) {
            best = j;
            bestDist = n;
        }
    }
    // Passed over more often than not: the ends of curves gone leave the list.
    if (gone > 16 && 2 * gone > v.size() - slot.head) {
        v.erase(v.begin(), v.begin() + std::ptrdiff_t(slot.head));
        slot.head = 0;
        std::erase_if(v, [this](const EndPt& ep) { return !m_present[size_t(ep.ent)]; });
    }
}

void CCurveJoin::ScanFine(Fine& f, const Pt2d& p, int i, const Pt2d& s, const Pt2d& e, int& best, double& bestDist)
{
    // Every end of the grid lies farther than the nearest found (or the tolerance).
    const double span = (f.side + 2) * f.sub;
    const double gapX = std::max({f.x0 - f.sub - p.x, p.x - (f.x0 - f.sub + span), 0.0});
    const double gapY = std::max({f.y0 - f.sub - p.y, p.y - (f.y0 - f.sub + span), 0.0});
    if (std::hypot(gapX, gapY) > (best >= 0 ? bestDist : m_dTol) + 1e-9 * m_dCell)
        return;
    // p's square on the finer grid (outside it when p lies in a neighbouring cell).
    const double fx = std::floor((p.x - f.x0) / f.sub), fy = std::floor((p.y - f.y0) / f.sub);
    const double lim = 2.0 * f.side;
    const int qx = int(std::clamp(fx, -lim, lim)), qy = int(std::clamp(fy, -lim, lim));
    const auto outside = [&f](int q) { return q < 0 ? -q : q >= f.side ? q - f.side + 1 : 0; };
    const auto scan = [&](int x, int y) { ScanSlot(f.squares[size_t(y) * size_t(f.side) + size_t(x)], i, s, e, best, bestDist); };
    // Ring r holds the squares r steps from p's: none of their ends lies nearer than (r - 1)
    // squares (r - 2, for an end the rounding put in the square beside its own), so the rings
    // end once that passes the nearest found (or the tolerance).
    for (int r = std::max(outside(qx), outside(qy));; ++r) {
        if ((r - 2) * f.sub > (best >= 0 ? bestDist : m_dTol))
            break;
        const int x0 = std::max(qx - r, 0), x1 = std::min(qx + r, f.side - 1);
        const int y0 = std::max(qy - r + 1, 0), y1 = std::min(qy + r - 1, f.side - 1);
        for (const int y : {qy - r, qy + r}) {
            if (y >= 0 && y < f.side)
                for (int x = x0; x <= x1; ++x)
                    scan(x, y);
            if (r == 0)
                break;
        }
        for (const int x : {qx - r, qx + r}) {
            if (r > 0 && x >= 0 && x < f.side)
                for (int y = y0; y <= y1; ++y)
                    scan(x, y);
        }
        // The rings so far hold every square.
        if (qx - r <= 0 && qx + r >= f.side - 1 && qy - r <= 0 && qy + r >= f.side - 1)
            break;
    }
}

int CCurveJoin::SearchGrid(int i, const Pt2d& s, const Pt2d& e)
{
    int best = -1;
    double bestDist = 0.0;
    for (const Pt2d& p : {s, e}) {
        std::int64_t cx, cy;
        if (!CellOf(p, cx, cy))
            continue;
        // p's own cell first: what it finds keeps the others' search short, or spares it.
        static constexpr int AROUND[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        for (const auto& [dx, dy] : AROUND) {
            const auto it = m_grid.find(Key(cx + dx, cy + dy));
            if (it == m_grid.end())
                continue;
            // Every end of the cell lies farther from p than the nearest found so far (a margin
            // for the rounding of the cell's sides).
            const double gapX = std::max({double(cx + dx) * m_dCell - p.x, p.x - double(cx + dx + 1) * m_dCell, 0.0});
            const double gapY = std::max({double(cy + dy) * m_dCell - p.y, p.y - double(cy + dy + 1) * m_dCell, 0.0});
            if (best >= 0 && std::hypot(gapX, gapY) > bestDist + 1e-9 * m_dCell)
                continue;
            Cell& cell = it->second;
            if (cell.live == 0)
                continue;
            // Thinned out: made again over the ends left.
            if (cell.fine && 4 * cell.live < cell.fine->made)
                cell.fine.reset();
            if (!cell.fine && cell.ends.size() - cell.head > CROWDED)
                MakeFine(cell);
            if (cell.fine)
                ScanFine(*cell.fine, p, i, s, e, best, bestDist);
            else
                ScanSlot(cell, i, s, e, best, bestDist);
        }
    }
    return best;
}

bool CCurveJoin::Step()
{
    if (m_goOn && !m_bStopped && m_nSteps++ % GOON_EVERY == 0 && !m_goOn())
        m_bStopped = true;
    return !m_bStopped;
}

int CCurveJoin::Join(int i)
{
    CEntity* a = m_ents[size_t(i)];
    if (!IsCurve(a) || m_bStopped)
        return 0;
    CSectChain* ca = a->GetSectChain();
    // The curve as joined is ca reversed while flipped: reversing it at every join that asks for
    // it would cost its length each time.
    bool flipped = false;
    const auto ends = [&] {
        const Ends e = EndsOf(a);
        return flipped ? Ends{e.e, e.s} : e;
    };
    // b's sections at the curve's start (head) or end, in b's order or reversed.
    const auto add = [&](bool head, const CSectChain* cb, bool reversed) {
        if (head != flipped)
            ca->CopyAddChainToHead(cb, reversed != flipped ? 1 : 0);
        else
            ca->CopyAddChainToTail(cb, reversed != flipped ? 1 : 0);
    };
    const auto moveEnd = [&](bool head, const Pt2d& p) {
        if (head != flipped)
            ca->MoveHeadTo(p);
        else
            ca->MoveTailTo(p);
    };
    int joined = 0;
    while (Step()) {
        const Ends ea = ends();
        const int j = SearchGrid(i, ea.s, ea.e);
        if (j < 0)
            break;
        CEntity* b = m_ents[size_t(j)];
        const CSectChain* cb = b->GetSectChain();
        double d[4];
        Distances(ea, EndsOf(b), d);
        if (Nearest(d) > m_dTol)
            break;
        Take(j);
        if (!m_changed[size_t(i)]) {
            m_changed[size_t(i)] = 1;
            if (m_pClient)
                m_pClient->BeforeChange(a);
        }
        switch (ChooseCase(d)) {
        case JOIN_START_START:
            moveEnd(true, cb->GetStart());
            flipped = !flipped;
            add(false, cb, false);
            break;
        case JOIN_START_END:
            moveEnd(true, cb->GetEnd());
            add(true, cb, false);
            break;
        case JOIN_END_START:
            moveEnd(false, cb->GetStart());
            add(false, cb, false);
            break;
        case JOIN_END_END:
            moveEnd(false, cb->GetEnd());
            add(false, cb, true);
            break;
        }
        if (m_pClient)
            m_pClient->Remove(b);
        ++joined;
        // The grown ends go into the grid, so later curves of the list find this one.
        if (m_present[size_t(i)])
            Index(i);
    }
    if (flipped)
        ca->Reverse();
    if (joined)
        a->UpdateBox(UPDATEBOX_SELF);
    return joined;
}

namespace {

// Notes which curve each joined-away curve went into.
class JoinAllClient : public CCurveJoinClient
{
public:
    void BeforeChange(CEntity*) override {}
    void Remove(CEntity* b) override { m_into.emplace(b, m_growing); }
    int m_growing = -1;
    std::unordered_map<const CEntity*, int> m_into;
};

} // namespace

std::vector<int> CCurveJoin::JoinAll(const std::vector<CEntity*>& ents, double tol, const std::function<bool()>& goOn, bool* stopped)
{
    JoinAllClient client;
    CCurveJoin join(ents, tol, &client);
    for (int i = 0; i < join.GetCount(); ++i) {
        const CSectChain* c = IsCurve(join.GetEnt(i)) ? join.GetEnt(i)->GetSectChain() : nullptr;
        if (!c || c->IsClosed())
            join.Take(i);
    }
    join.SetGoOn(goOn);
    for (int i = 0; i < join.GetCount() && join.Step(); ++i) {
        if (!join.IsPresent(i))
            continue;
        join.Take(i);
        client.m_growing = i;
        // A curve whose joining was stopped is not closed: its ends may meet only further on.
        if (!join.Join(i) || join.IsStopped())
            continue;
        CSectChain* c = join.GetEnt(i)->GetSectChain();
        if (c->GetSectCount() > 0 && c->GetStart().Distance(c->GetEnd()) <= join.m_dTol) {
            c->MoveTailTo(c->GetStart());
            c->SetCloseFlag(1);
        }
    }
    if (stopped)
        *stopped = join.IsStopped();
    std::vector<int> at(ents.size());
    for (size_t k = 0; k < ents.size(); ++k) {
        int into = int(k);
        // A growing curve is taken before it joins, so it is never joined into another.
        if (const auto it = client.m_into.find(ents[k]); it != client.m_into.end())
            into = it->second;
        at[k] = into;
    }
    return at;
}
