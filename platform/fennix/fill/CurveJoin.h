#pragma once

// Joins curve entities whose end points lie within a tolerance into longer curves: the routine
// of the curve edit command's auto connect, shared with every other place that connects
// imported outlines.
//
// The joiner works on a list of entities in a fixed order. Only curves (ENT_CURVE) take part;
// other entries are left to the caller. Join(i) grows curve i:
// - the candidate is, among the curves still present after position i with the same pen, the
//   one with the smallest of the four end-point distances (start-start, start-end, end-start,
//   end-end); equally near candidates go to the earliest in the list;
// - when that distance exceeds the tolerance, joining stops and the candidate stays present;
// - otherwise the candidate's sections are added at the matching end of curve i, in that order
//   of the four cases on ties (start-start, start-end, end-start, end-end), and the candidate
//   leaves the list (the client removes it); the search starts again from the grown ends.
// The search uses a grid of the end points, so it costs the same whether the list holds ten
// curves or a hundred thousand, and returns the curve a scan of the whole list would; ends
// that all meet at one point (a star of lines) cost no more, as a cell keeps its ends in list
// order and drops the curves gone from it, and ends crowded within the tolerance of each other
// are looked for on a finer grid over the crowded ends, nearest first, made again as they
// thin out; a cell whose curves are all gone is passed over. An end is judged by its own point
// before its curve is read. A join
// costs the joined curve's sections, not the growing curve's: its box is made once when its
// joining ends, and a reversal of it is carried as a flag until then, so a curve grown from N
// pieces costs about N, in whatever order or direction they come.

#include "platform/gometa/Pt2d.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CEntity;

// What the joiner asks of its owner.
class CCurveJoinClient
{
public:
    virtual ~CCurveJoinClient() = default;
    // Curve a is about to change for the first time (record it for undo).
    virtual void BeforeChange(CEntity* a) = 0;
    // Curve b was joined into another and must leave the document.
    virtual void Remove(CEntity* b) = 0;
};

class CCurveJoin
{
public:
    // tol: the join tolerance (kept at 0.0001 or more). The list is the caller's.
    CCurveJoin(std::vector<CEntity*> ents, double tol, CCurveJoinClient* client);

    int GetCount() const { return int(m_ents.size()); }
    CEntity* GetEnt(int i) const { return m_ents[size_t(i)]; }
    // Still in the list: not taken and not joined into another curve.
    bool IsPresent(int i) const { return m_present[size_t(i)] != 0; }
    // Takes entry i out of the list, so no later join finds it.
    void Take(int i);
    // Joins entry i (a curve, taken or not) with the nearest present curves after it; the number
    // of curves joined into it. goOn, when given, is asked once every GOON_EVERY joins or
    // entries; false there stops the joining (IsStopped), leaving what was joined joined.
    int Join(int i);
    static constexpr int GOON_EVERY = 1024;
    void SetGoOn(std::function<bool()> goOn) { m_goOn = std::move(goOn); }
    bool IsStopped() const { return m_bStopped; }
    // The curves whose ends the searches have read so far: their costly work.
    long long GetLooks() const { return m_nLooks; }
    // Joins the open curves of the list in its order, each with the nearest present curves after
    // it, and closes a curve whose ends come to meet; closed curves are left as they are. For
    // each entry, the entry that holds it now (its own place when it was not joined into
    // another); the joined-away curves are the caller's to remove. goOn, when given, is asked
    // now and then; false there stops the joining (stopped, when given, says so; what was
    // joined stays joined).
    static std::vector<int> JoinAll(const std::vector<CEntity*>& ents, double tol, const std::function<bool()>& goOn = {},
                                    bool* stopped = nullptr);

private:
    using CellKey = std::uint64_t;
    struct EndPt
    {
        int ent;
        Pt2d pt;
    };
    // Ends by their curve's place in the list; those before head belong to curves no longer
    // present.
    struct Slot
    {
        std::vector<EndPt> ends;
        size_t head = 0;
    };
    // A crowded cell's ends again, on a finer grid of side x side squares from (x0, y0) over the
    // box of its ends when made: the nearest end is then looked for ring by ring around the
    // point, not among all of the cell's.
    struct Fine
    {
        double x0 = 0, y0 = 0, sub = 0;
        int side = 0;
        size_t made = 0;   // the ends present when it was made
        std::vector<Slot> squares;
    };
    struct Cell : Slot
    {
        std::unique_ptr<Fine> fine;
        size_t live = 0;   // ends of present curves at their present place
    };
    // Looks at the ends of one list for the nearest candidate (best, bestDist), stopping where
    // none later can be nearer; drops the ends of curves gone now and then.
    void ScanSlot(Slot& slot, int i, const Pt2d& s, const Pt2d& e, int& best, double& bestDist);
    // The same over a crowded cell's finer grid, nearest squares to p first.
    void ScanFine(Fine& fine, const Pt2d& p, int i, const Pt2d& s, const Pt2d& e, int& best, double& bestDist);
    void MakeFine(Cell& cell);
    // Adds the end to its square; false when it lies off the finer grid.
    static bool AddFine(Fine& f, const EndPt& ep);
    // Into the list in list order.
    static void Insert(Slot& slot, const EndPt& ep);

    bool IsCandidate(int j) const;
    // One more step of work: asks goOn every GOON_EVERY steps; false once stopped.
    bool Step();
    bool CellOf(const Pt2d& p, std::int64_t& cx, std::int64_t& cy) const;
    static CellKey Key(std::int64_t cx, std::int64_t cy);
    void Index(int i);
    // Curve i leaves the list: its ends no longer count in their cells.
    void Leave(int i);
    // The present candidate after i whose nearest end lies within the tolerance of s or e, the
    // nearest such, ties to the lower index; -1 when none. Drops the ends of curves gone.
    int SearchGrid(int i, const Pt2d& s, const Pt2d& e);

    std::vector<CEntity*> m_ents;
    std::vector<char> m_present;
    double m_dTol;
    double m_dCell;
    CCurveJoinClient* m_pClient;
    std::unordered_map<CellKey, Cell> m_grid;
    // The cells each curve's present ends lie in (a curve grown in place moves them).
    std::vector<std::vector<CellKey>> m_cells;
    std::vector<char> m_changed;
    std::function<bool()> m_goOn;
    long long m_nSteps = 0;
    long long m_nLooks = 0;
    bool m_bStopped = false;
};
