#include "platform/gometa/TagPtList.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"

#include <algorithm>
#include <unordered_map>

CTagPtList::CTagPtList(const CTagPtList& other)
{
    *this = other;
}

CTagPtList& CTagPtList::operator=(const CTagPtList& other)
{
    if (this == &other)
        return *this;
    m_pts.clear();
    m_pts.reserve(other.m_pts.size());
    for (const auto& p : other.m_pts)
        m_pts.push_back(std::make_unique<CTagPoint>(*p));
    return *this;
}

int CTagPtList::AddPt(CSectObject* sect, int seg, double t, const Pt2d& pt)
{
    m_pts.push_back(std::make_unique<CTagPoint>(sect, seg, t, pt));
    return 1;
}

int CTagPtList::AddPt(const CTagPoint& p)
{
    m_pts.push_back(std::make_unique<CTagPoint>(p));
    return 1;
}

CTagPoint* CTagPtList::GetPoint(int i) const
{
    if (i < 0 || size_t(i) >= m_pts.size())
        return nullptr;
    return m_pts[size_t(i)].get();
}

int CTagPtList::Remove(CTagPoint* p)
{
    for (auto it = m_pts.begin(); it != m_pts.end(); ++it)
        if (it->get() == p) {
            m_pts.erase(it);
            return 1;
        }
    return 0;
}

namespace {

struct SectPos
{
    const CSectObject* head;
    long index;
};

// Position of a section in its list, remembered so that a list is walked about once.
SectPos Locate(const CSectObject* s, std::unordered_map<const CSectObject*, SectPos>& memo)
{
    if (!s)
        return {nullptr, 0};
    std::vector<const CSectObject*> path;
    const CSectObject* cur = s;
    SectPos base{nullptr, -1};
    while (cur) {
        auto it = memo.find(cur);
        if (it != memo.end()) {
            base = it->second;
            break;
        }
        path.push_back(cur);
        cur = cur->GetPrev();
    }
    if (!cur)
        base = {path.back(), -1};
    // path holds s .. (first unknown ancestor); number them from the known base.
    long idx = base.index;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        ++idx;
        memo[*it] = {base.head, idx};
    }
    return memo[s];
}

} // namespace

void CTagPtList::Sort()
{
    std::unordered_map<const CSectObject*, SectPos> memo;
    std::unordered_map<const CSectObject*, long> listOrder;
    struct Key
    {
        long list;
        long index;
        int seg;
        double t;
    };
    std::vector<std::pair<Key, std::unique_ptr<CTagPoint>>> items;
    items.reserve(m_pts.size());
    for (auto& p : m_pts) {
        const SectPos pos = Locate(p->m_pSect, memo);
        auto lo = listOrder.find(pos.head);
        long list;
        if (lo == listOrder.end()) {
            list = long(listOrder.size());
            listOrder[pos.head] = list;
        } else {
            list = lo->second;
        }
        items.push_back({Key{list, pos.index, p->m_nSeg, p->m_t}, std::move(p)});
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.first.list != b.first.list)
            return a.first.list < b.first.list;
        if (a.first.index != b.first.index)
            return a.first.index < b.first.index;
        if (a.first.seg != b.first.seg)
            return a.first.seg < b.first.seg;
        return a.first.t < b.first.t;
    });
    m_pts.clear();
    for (auto& it : items)
        m_pts.push_back(std::move(it.second));
}

int CTagPtList::IsPtABeforePtB(const CTagPoint* a, const CTagPoint* b)
{
    if (!a || !b || !a->m_pSect || !b->m_pSect)
        return 0;
    if (a->m_pSect == b->m_pSect) {
        if (a->m_nSeg != b->m_nSeg)
            return a->m_nSeg < b->m_nSeg ? 1 : 0;
        return a->m_t < b->m_t - 1e-12 ? 1 : 0;
    }
    for (const CSectObject* s = a->m_pSect->GetNext(); s; s = s->GetNext())
        if (s == b->m_pSect)
            return 1;
    return 0;
}

std::vector<std::pair<CTagPoint, CTagPoint>> gb_DashSpans(const CSectChain& chain, double dash, double gap, size_t maxSpans)
{
    std::vector<std::pair<CTagPoint, CTagPoint>> spans;
    CSectObject* head = chain.GetSectHead();
    if (!head || !(dash > 0.0) || !(gap > 0.0) || maxSpans == 0)
        return spans;
    CTagPoint a(head, 0, 0.0, head->GetStart());
    bool inDash = true;
    double remaining = dash;
    for (CSectObject* s = head; s; s = s->GetNext()) {
        const double len = s->GetLength();
        double pos = 0.0;
        while (pos < len) {
            // The dash or gap runs on along the next section.
            if (pos + remaining > len) {
                remaining -= len - pos;
                break;
            }
            double t = 0.0;
            int seg = 0;
            if (s->GetLenPtParam(pos + remaining, t, seg)) {
                pos += remaining;
            } else {
                pos = len + 0.001;
                t = 1.0;
                seg = s->GetSegCount() - 1;
            }
            const CTagPoint b(s, seg, t, s->GetPoint(seg, t));
            if (inDash) {
                spans.emplace_back(a, b);
                if (spans.size() >= maxSpans)
                    return spans;
            }
            remaining = inDash ? gap : dash;
            inDash = !inDash;
            a = b;
        }
    }
    return spans;
}
