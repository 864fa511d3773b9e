#pragma once

// Parallel curves of one chain of sections.
//
// gf_GetOffsetChain moves a chain sideways by a signed distance: positive to the left of the
// direction of travel (the side of CSectObject::GetNormal), negative to the right.
// - Straight segments and arcs are offset exactly: an arc keeps its centre and angles and
//   changes its radius; an arc whose radius would not stay positive is dropped. A chain that is
//   one full circle gives one circle (none when its radius would not stay positive).
// - Ellipses and beziers are flattened within the tolerance first.
// - Where the offsets of two neighbouring pieces part, they are joined with a sharp corner when
//   its point lies within twice the distance of the original corner, else with a straight bevel
//   that touches the circle of the distance round the corner (the mitre limit of 2 of the
//   contour library's offset).
// - Every part that comes closer to the chain than the distance (the loops that a concave
//   corner, a radius smaller than the distance or a curve that curls back leaves; past the
//   ends of an open chain too) is cut away, and so is whatever of a closed chain's offset lies
//   on its other side; several chains may come back.
// The chains are new (the list owns them). The offset of a closed chain is closed outlines.

#include <deque>
#include <memory>

class CSectChain;

// A list of chains taken out from the front; it owns those still in it.
class Chain
{
public:
    int GetCount() const { return int(m_chains.size()); }
    bool IsEmpty() const { return m_chains.empty(); }
    // The first chain, now the caller's; null when the list is empty.
    std::unique_ptr<CSectChain> RemoveHead();
    // Read access for callers that only look.
    const CSectChain* GetAt(int i) const;
    void AddTail(std::unique_ptr<CSectChain> chain);

private:
    std::deque<std::unique_ptr<CSectChain>> m_chains;
};

// tol: flattening tolerance of ellipses and beziers (a small default when not positive).
// mode: 3, the only mode (sharp corners, bevelled beyond twice the distance, loops cut); other
// values act as 3. Null for a null or empty chain, a distance that is zero or not finite, or
// when nothing of the offset remains.
std::unique_ptr<Chain> gf_GetOffsetChain(const CSectChain* chain, double tol, double dist, int mode = 3);
