#pragma once

// Curves a fill leaves out because their ends do not meet, and which of them the operator is to
// hear of. Leaving out a curve changes the fill only when it does not lie along the outlines
// filled (within twice the tolerance: both are flattened within it) and, joined end to end with
// the others within the tolerance as Auto Connect joins them, it would enclose an area. Of those
// curves, some close when joined (connecting them helps) and the others stay open even then
// (pieces that overlap, cross or end apart): these are named by the ends of their runs, but
// for those that close when ends a little farther apart than the tolerance meet (pieces that
// nearly meet): their gaps are named. Runs that stay open even then but are the sides of a
// plate whose corners are open wider (each gap narrower than PLATE_GAP of the runs it lies
// between, three runs or more round an area) are named with the runs that stay open: a plate
// left out of the fill is always told, however wide its gaps.
// The cost grows about as the curves' and the outlines' points, however long and slanted
// the outlines' edges are.

#include "platform/fennix/fill/FillRegion.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectChain.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class COpenCurves
{
public:
    // Runs and gaps named at most; the others are counted.
    static constexpr int MAX_NAMED = 8;
    // Runs that stay open whose ends come within this many tolerances of others' nearly meet.
    static constexpr double NEAR_SHARE = 10.0;
    // The widest gap between the sides of a plate, as a share of either side's length.
    static constexpr double PLATE_GAP = 0.5;

    explicit COpenCurves(double tol) : m_dTol(tol) {}

    // A chain whose ends do not meet.
    void Add(const CSectChain& chain);
    int GetCount() const { return int(m_chains.size()); }

    struct Verdict
    {
        int told = 0;       // curves whose leaving out changes the fill
        Box2d box;          // around them
        int joinable = 0;   // of them, those that joining end to end closes
        int open = 0;       // of them, those that stay open even then
        int runs = 0;       // the runs these make
        std::vector<std::pair<Pt2d, Pt2d>> named;   // the ends of the first MAX_NAMED runs
        int nearly = 0;        // of them, those that close when ends NEAR_SHARE tolerances apart meet
        int gaps = 0;          // the gaps between their ends
        double widest = 0.0;   // the widest of them
        std::vector<Pt2d> gapsAt;   // the middles of the first MAX_NAMED gaps
        long long looks = 0;   // outline edges measured against points of the curves (the work)
        bool stopped = false;  // goOn answered false: nothing judged
    };
    // The curves against the closed outlines filled. goOn, when given, is asked now and then;
    // false there stops the judging (stopped).
    Verdict Judge(const std::vector<FillOutline>& outlines, const std::function<bool()>& goOn = {}) const;

private:
    double m_dTol;
    std::vector<std::unique_ptr<CSectChain>> m_chains;
};
