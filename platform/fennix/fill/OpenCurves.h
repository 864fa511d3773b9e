#pragma once

// Curves a fill leaves out because their ends do not meet, and which of them the operator is to
// hear of. Leaving out a curve changes the fill only when it does not lie along the outlines
// filled (within twice the tolerance: both are flattened within it) and, joined end to end with
// the others within the tolerance as Auto Connect joins them, it would enclose an area. Of those
// curves, some close when joined (connecting them helps) and the others stay open even then
// (pieces that overlap, cross or end apart): these are named by the ends of their runs.
// The cost grows about as the curves' and the outlines' points, however long and slanted
// the outlines' edges are.

#include "platform/fennix/fill/FillRegion.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectChain.h"

#include <memory>
#include <utility>
#include <vector>

class COpenCurves
{
public:
    // Runs named at most; the others are counted.
    static constexpr int MAX_NAMED = 8;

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
        long long looks = 0;   // outline edges measured against points of the curves (the work)
    };
    // The curves against the closed outlines filled.
    Verdict Judge(const std::vector<FillOutline>& outlines) const;

private:
    double m_dTol;
    std::vector<std::unique_ptr<CSectChain>> m_chains;
};
