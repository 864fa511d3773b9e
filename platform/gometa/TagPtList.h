#pragma once

#include "platform/gometa/TagPoint.h"

#include <memory>
#include <utility>
#include <vector>

class CSectChain;

// An owned list of tag points. Sort puts them in chain order: by the position of their
// section in its list of sections, then segment index, then parameter; points on different
// section lists stay grouped in the order their lists first appear.
class CTagPtList
{
public:
    CTagPtList() = default;
    CTagPtList(const CTagPtList& other);
    CTagPtList& operator=(const CTagPtList& other);
    CTagPtList(CTagPtList&&) = default;
    CTagPtList& operator=(CTagPtList&&) = default;

    int AddPt(CSectObject* sect, int seg, double t, const Pt2d& pt);
    int AddPt(const CTagPoint& p);
    int GetCount() const { return int(m_pts.size()); }
    // The point at index i, or null when out of range. It stays valid until removed.
    CTagPoint* GetPoint(int i) const;
    // Removes and frees the point; 0 when it is not in the list.
    int Remove(CTagPoint* p);
    void RemoveAll() { m_pts.clear(); }
    void Sort();
    // 1 when a lies strictly before b along the same list of sections; 0 otherwise, also
    // when they lie on different lists.
    static int IsPtABeforePtB(const CTagPoint* a, const CTagPoint* b);

private:
    std::vector<std::unique_ptr<CTagPoint>> m_pts;
};

// The ends of the dashes along a chain: from its start a dash of length dash, then a gap of
// length gap, and so on; a dash or gap runs on across section joints, and a dash cut short by
// the chain's end is left out. None unless both lengths are above 0; at most maxSpans.
std::vector<std::pair<CTagPoint, CTagPoint>> gb_DashSpans(const CSectChain& chain, double dash, double gap,
                                                          size_t maxSpans = size_t(-1));
