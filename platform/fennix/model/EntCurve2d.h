#pragma once

// A free curve: one section chain (open or closed).

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/SectChain.h"

class CEntCurve2d : public CEntity
{
public:
    CEntCurve2d() = default;
    // A straight line from a to b.
    CEntCurve2d(const Pt2d& a, const Pt2d& b);
    // A polyline through count points (none for a null array or a count below 1).
    CEntCurve2d(const Pt2d* pts, int count);
    CEntCurve2d(const CEntCurve2d& other) = default;
    CEntCurve2d& operator=(const CEntCurve2d& other) = default;

    int GetType() const override { return ENT_CURVE; }
    ENTITY_COPY_IMPL(CEntCurve2d)
    bool WritesAllOwnData() const override { return true; }

    CSectChain* GetSectChain() override { return &m_chain; }
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    // The matrix is within range (IsMatrixInRange) and keeps the curve within range.
    bool CanTransform(const CMatrix2d& m) const override;
    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

    // A chain's sections with their node flags and the closed flag, for every kind that keeps
    // a chain. ReadChain replaces the chain's content; 0 for damaged data (chain then empty),
    // a section reaching beyond +-range (control points included) or an arc or elliptic arc
    // going round more than once. WriteChain holds the same range: 0, and nothing written, for
    // a chain its reader would refuse.
    static int WriteChain(CRecordWriter& w, const CSectChain& chain, double range = MAX_DOC_COORD);
    static int ReadChain(CRecordReader& r, CSectChain& chain, double range = MAX_DOC_COORD);
    // Every section within +-range, as ReadChain requires.
    static bool IsChainWithin(const CSectChain& chain, double range = MAX_DOC_COORD);

    CSectChain m_chain;
};
