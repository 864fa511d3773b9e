#pragma once

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Line.h"
#include "platform/tresk/Tresk.h"

#include <vector>

// One curve: a chain of sections with its flattening tolerance and a next link for lists.
// Loops are built from it in three steps: SelfIntersection finds where its flattened outline
// crosses itself, BreakByIntersection splits it there, BulidLoop returns the areas it closes
// off. BulidLoop runs the earlier steps itself when they were not called, and changing the
// curve (AddSect) starts over.
class nc_Curve
{
public:
    explicit nc_Curve(double tol = TRESK_TOLERANCE);
    // A copy of the chain's sections and closed flag.
    explicit nc_Curve(const CSectChain& chain, double tol = TRESK_TOLERANCE);
    // Deletes this curve only, not the curves after it.
    ~nc_Curve() = default;
    nc_Curve(const nc_Curve&) = delete;
    nc_Curve& operator=(const nc_Curve&) = delete;

    nc_Curve* GetNext() const { return m_pNext; }
    void SetNext(nc_Curve* next) { m_pNext = next; }
    double GetTolerance() const { return m_dTol; }
    const CSectChain& GetChain() const { return m_chain; }

    // Closed flag set, or the ends meet within the tolerance.
    int IsClosed() const;
    // The point at a fraction of the length: 0 the start, 1 the end.
    nc_Point2d GetPoint(const double& t) const;
    // Appends the section (and the sections linked after it); the curve owns them. 0 when
    // the section is none or already in a chain.
    int AddSect(CSectObject* sect);

    // Number of places where the flattened outline crosses itself.
    int SelfIntersection();
    // Splits the outline at those places; the number of places it was split at.
    int BreakByIntersection();
    // A closed curve gives the area it winds around; an open one the areas closed off where
    // it crosses itself. Clean loops with tag 0, or none.
    nc_Loop* BulidLoop();

private:
    struct Crossing
    {
        int i;      // first segment
        int j;      // later segment
        Pt2d pt;
    };

    void Reset();

    CSectChain m_chain;
    double m_dTol = TRESK_TOLERANCE;
    nc_Curve* m_pNext = nullptr;
    // 0 nothing done, 1 crossings found, 2 broken into pieces.
    int m_nStage = 0;
    bool m_bClosed = false;
    std::vector<Pt2d> m_poly;
    std::vector<Crossing> m_crossings;
    std::vector<std::vector<Pt2d>> m_pieces;
};
