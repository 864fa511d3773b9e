#include "platform/gometa/SectChain.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/TagPoint.h"

#include <algorithm>
#include <cmath>

namespace {

// Links c after the run first..last (an empty run when first is null).
void AppendToRun(CSectObject*& first, CSectObject*& last, CSectObject* c)
{
    if (!first)
        first = c;
    else {
        last->SetNext(c);
        c->SetPrev(last);
    }
    last = c;
}

bool MultiNode(const CSectObject* s)
{
    const int t = s->GetType();
    return t == SECT_ARC || t == SECT_POLYLINE || t == SECT_BEZIER;
}

bool Same(const Pt2d& a, const Pt2d& b)
{
    return a.Distance(b) <= 1e-9 * (1.0 + a.Length());
}

} // namespace

CSectChain::~CSectChain()
{
    DestroyAll();
}

CSectChain::CSectChain(const CSectChain& other)
{
    *this = other;
}

CSectChain& CSectChain::operator=(const CSectChain& other)
{
    if (this == &other)
        return *this;
    DestroyAll();
    CopyAddChainToTail(&other, 0);
    m_nClosed = other.m_nClosed;
    m_box = other.m_box;
    return *this;
}

void CSectChain::FixEnds()
{
    if (!m_pHead) {
        m_pTail = nullptr;
        return;
    }
    m_pHead = m_pHead->GetHead();
    if (!m_pTail)
        m_pTail = m_pHead;
    m_pTail = m_pTail->GetTail();
}

int CSectChain::GetSectCount() const
{
    int n = 0;
    for (const CSectObject* s = m_pHead; s; s = s->GetNext())
        ++n;
    return n;
}

bool CSectChain::Contains(const CSectObject* s) const
{
    if (!s)
        return false;
    for (const CSectObject* c = m_pHead; c; c = c->GetNext())
        if (c == s)
            return true;
    return false;
}

Pt2d CSectChain::GetStart() const
{
    return m_pHead ? m_pHead->GetStart() : Pt2d();
}

Pt2d CSectChain::GetEnd() const
{
    return m_pTail ? m_pTail->GetEnd() : Pt2d();
}

int CSectChain::IsCanClose(double tol) const
{
    if (!m_pHead)
        return 0;
    const double len = GetLength();
    if (!(len > 2.0 * tol))
        return 0;
    return GetStart().Distance(GetEnd()) <= tol ? 1 : 0;
}

void CSectChain::UpdateBox()
{
    m_box.EmptyBox();
    for (const CSectObject* s = m_pHead; s; s = s->GetNext())
        m_box += s->GetBox();
}

double CSectChain::GetLength() const
{
    double len = 0.0;
    for (const CSectObject* s = m_pHead; s; s = s->GetNext())
        len += s->GetLength();
    return len;
}

int CSectChain::GetNodeCount() const
{
    int n = 0;
    for (const CSectObject* s = m_pHead; s; s = s->GetNext()) {
        if (MultiNode(s))
            n += std::max(0, s->GetNodeCount() - 1);
        else
            n += s->GetNodeCount();
    }
    if (!m_nClosed && m_pTail && MultiNode(m_pTail) && m_pTail->GetNodeCount() > 0)
        ++n;
    return n;
}

int CSectChain::GetNodePickCount() const
{
    int n = 0;
    for (const CSectObject* s = m_pHead; s; s = s->GetNext()) {
        const int type = s->GetType();
        if (type == SECT_POINT) {
            if (s->GetNodeFlag(0) & NODE_PICKED)
                ++n;
        } else if (MultiNode(s)) {
            for (int k = 0; k + 1 < s->GetNodeCount(); ++k)
                if (s->GetNodeFlag(k) & NODE_PICKED)
                    ++n;
        }
    }
    if (!m_nClosed && m_pTail && MultiNode(m_pTail) && m_pTail->GetNodeCount() > 0
        && (m_pTail->GetNodeFlag(m_pTail->GetNodeCount() - 1) & NODE_PICKED))
        ++n;
    return n;
}

void CSectChain::InitAllNodeFlag(unsigned char flag)
{
    for (CSectObject* s = m_pHead; s; s = s->GetNext())
        s->InitAllNodeFlag(flag);
}

int CSectChain::AddSectToHead(CSectObject* s)
{
    if (!m_pHead)
        return AddSectToTail(s);
    if (!s || s == m_pHead || s->GetPrev())
        return 0;
    CSectObject* last = s->GetTail();
    last->SetNext(m_pHead);
    m_pHead->SetPrev(last);
    m_pHead = s;
    return 1;
}

int CSectChain::AddSectToTail(CSectObject* s)
{
    if (!s || s == m_pHead || s->GetPrev())
        return 0;
    CSectObject* last = s->GetTail();
    if (!m_pHead) {
        m_pHead = s;
        m_pTail = last;
        return 1;
    }
    FixEnds();
    m_pTail->SetNext(s);
    s->SetPrev(m_pTail);
    m_pTail = last;
    return 1;
}

namespace {

CSectObject* CopyRun(const CSectChain* src, int reverse)
{
    CSectObject* first = nullptr;
    CSectObject* last = nullptr;
    for (const CSectObject* s = reverse ? src->GetSectTail() : src->GetSectHead(); s;
         s = reverse ? s->GetPrev() : s->GetNext()) {
        CSectObject* c = s->GetSelfCopy();
        if (reverse)
            c->Reverse();
        AppendToRun(first, last, c);
    }
    return first;
}

} // namespace

int CSectChain::CopyAddChainToHead(const CSectChain* src, int reverse)
{
    if (!src || !src->GetSectHead())
        return 0;
    return AddSectToHead(CopyRun(src, reverse));
}

int CSectChain::CopyAddChainToTail(const CSectChain* src, int reverse)
{
    if (!src || !src->GetSectHead())
        return 0;
    return AddSectToTail(CopyRun(src, reverse));
}

int CSectChain::InsertBefore(CSectObject* newSect, CSectObject* existing)
{
    if (!existing || existing == m_pHead)
        return AddSectToHead(newSect);
    if (!Contains(existing))
        return 0;
    return InsertAfter(newSect, existing->GetPrev());
}

int CSectChain::InsertAfter(CSectObject* newSect, CSectObject* existing)
{
    if (!existing)
        return AddSectToTail(newSect);
    if (!newSect || newSect->GetPrev() || Contains(newSect) || !Contains(existing))
        return 0;
    if (existing == m_pTail)
        return AddSectToTail(newSect);
    CSectObject* last = newSect->GetTail();
    CSectObject* next = existing->GetNext();
    existing->SetNext(newSect);
    newSect->SetPrev(existing);
    last->SetNext(next);
    next->SetPrev(last);
    return 1;
}

int CSectChain::RemoveSect(CSectObject* s)
{
    if (!Contains(s))
        return 0;
    Unlink(s);
    return 1;
}

void CSectChain::Unlink(CSectObject* s)
{
    CSectObject* prev = s->GetPrev();
    CSectObject* next = s->GetNext();
    if (prev)
        prev->SetNext(next);
    if (next)
        next->SetPrev(prev);
    if (m_pHead == s)
        m_pHead = next;
    if (m_pTail == s)
        m_pTail = prev;
    s->SetPrev(nullptr);
    s->SetNext(nullptr);
}

void CSectChain::DestroyAll()
{
    gb_DeleteSectChain(m_pHead);
    m_pHead = m_pTail = nullptr;
    m_box.EmptyBox();
}

CSectObject* CSectChain::DetachAll()
{
    CSectObject* first = m_pHead;
    m_pHead = m_pTail = nullptr;
    m_box.EmptyBox();
    return first;
}

CSectChain* CSectChain::GetChainCopy() const
{
    return new CSectChain(*this);
}

void CSectChain::Reverse()
{
    CSectObject* s = m_pHead;
    while (s) {
        CSectObject* next = s->GetNext();
        s->SetNext(s->GetPrev());
        s->SetPrev(next);
        s->Reverse();
        s = next;
    }
    std::swap(m_pHead, m_pTail);
}

void CSectChain::Replace(CSectObject* oldSect, CSectObject* newSect)
{
    CSectObject* prev = oldSect->GetPrev();
    CSectObject* next = oldSect->GetNext();
    oldSect->SetPrev(nullptr);
    oldSect->SetNext(nullptr);
    newSect->SetPrev(prev);
    newSect->SetNext(next);
    if (prev)
        prev->SetNext(newSect);
    if (next)
        next->SetPrev(newSect);
    if (m_pHead == oldSect)
        m_pHead = newSect;
    if (m_pTail == oldSect)
        m_pTail = newSect;
    delete oldSect;
}

namespace {

// Joins b onto a when they can be one section; true when b is now to be dropped. Arcs are never
// joined: the node between two arcs of one circle is the operator's and must stay.
bool MergeInto(CSectObject* a, const CSectObject* b)
{
    if (a->GetType() != b->GetType() || a->GetSegCount() <= 0 || b->GetSegCount() <= 0)
        return false;
    if (!Same(a->GetEnd(), b->GetStart()))
        return false;
    const int type = a->GetType();
    if (type == SECT_POLYLINE || type == SECT_BEZIER) {
        const bool poly = type == SECT_POLYLINE;
        const Pt2d* pa = poly ? static_cast<const CSectLine2d*>(a)->GetPtArray() : static_cast<const CSectBezier2d*>(a)->GetPtArray();
        const Pt2d* pb = poly ? static_cast<const CSectLine2d*>(b)->GetPtArray() : static_cast<const CSectBezier2d*>(b)->GetPtArray();
        const int na = poly ? static_cast<const CSectLine2d*>(a)->GetPtCount() : static_cast<const CSectBezier2d*>(a)->GetPtCount();
        const int nb = poly ? static_cast<const CSectLine2d*>(b)->GetPtCount() : static_cast<const CSectBezier2d*>(b)->GetPtCount();
        std::vector<Pt2d> pts(pa, pa + na);
        pts.insert(pts.end(), pb + 1, pb + nb);
        std::vector<unsigned char> flags;
        for (int k = 0; k < a->GetNodeCount(); ++k)
            flags.push_back(a->GetNodeFlag(k));
        flags.back() = static_cast<unsigned char>(flags.back() | (b->GetNodeFlag(0) & NODE_PICKED));
        for (int k = 1; k < b->GetNodeCount(); ++k)
            flags.push_back(b->GetNodeFlag(k));
        if (poly)
            static_cast<CSectLine2d*>(a)->SetPtArray(int(pts.size()), pts.data(), flags.data());
        else
            static_cast<CSectBezier2d*>(a)->SetPtArray(int(pts.size()), pts.data(), flags.data());
        return true;
    }
    return false;
}

} // namespace

int CSectChain::MergeSection()
{
    int joins = 0;
    CSectObject* s = m_pHead;
    while (s && s->GetNext()) {
        CSectObject* next = s->GetNext();
        if (MergeInto(s, next)) {
            Unlink(next);
            delete next;
            ++joins;
        } else {
            s = next;
        }
    }
    return joins;
}

int CSectChain::MoveHeadTo(const Pt2d& p)
{
    return MoveEndTo(true, p);
}

int CSectChain::MoveTailTo(const Pt2d& p)
{
    return MoveEndTo(false, p);
}

// Moves the chain's first (head) or last point, adapting only the end section.
int CSectChain::MoveEndTo(bool head, const Pt2d& p)
{
    CSectObject* s = head ? m_pHead : m_pTail;
    if (!s)
        return 0;
    switch (s->GetType()) {
    case SECT_POINT:
    case SECT_POLYLINE:
        // An empty polyline has no end to move.
        return s->SetNode(head ? 0 : s->GetNodeCount() - 1, p);
    case SECT_BEZIER:
        // The node moves together with its handle.
        return s->SetNode(head ? 0 : s->GetNodeCount() - 1, p);
    case SECT_ARC: {
        const Pt2d mid = s->GetPoint(0, 0.5);
        const Pt2d start = head ? p : s->GetStart();
        const Pt2d end = head ? s->GetEnd() : p;
        if (p == (head ? s->GetStart() : s->GetEnd()))
            return 1;
        CSectArc2d* copy = static_cast<CSectArc2d*>(s->GetSelfCopy());
        if (copy->Create(start, mid, end)) {
            Replace(s, copy);
            return 1;
        }
        // The arc cannot pass through its old middle: it becomes straight.
        delete copy;
        CSectLine2d* line = new CSectLine2d(start, end);
        line->SetNodeFlag(0, s->GetNodeFlag(0));
        line->SetNodeFlag(1, s->GetNodeFlag(1));
        Replace(s, line);
        return 1;
    }
    default: {
        // Circles and ellipses keep their shape: a straight section joins them to the point.
        const Pt2d at = head ? s->GetStart() : s->GetEnd();
        if (p.Distance(at) <= 1e-12 * (1.0 + p.Length()))
            return 1;
        return head ? AddSectToHead(new CSectLine2d(p, at)) : AddSectToTail(new CSectLine2d(at, p));
    }
    }
}

int CSectChain::Transform(const CMatrix2d& m, int kind)
{
    (void)kind;
    for (CSectObject* s = m_pHead; s;) {
        CSectObject* next = s->GetNext();
        if (!s->Transform(m)) {
            CSectObject* repl = nullptr;
            if (s->GetType() == SECT_ARC)
                repl = static_cast<CSectArc2d*>(s)->ConvertToBezier();
            else if (s->GetType() == SECT_CIRCLE)
                repl = static_cast<CSectCircle2d*>(s)->ConvertToEllipse();
            if (repl) {
                repl->Transform(m);
                Replace(s, repl);
            }
        }
        s = next;
    }
    UpdateBox();
    return 1;
}

CSectObject* CSectChain::GetSubSectChainCopy(const CTagPoint* from, const CTagPoint* to) const
{
    if (!m_pHead)
        return nullptr;
    int idxFrom = from ? -1 : 0, idxTo = to ? -1 : 0, idx = 0;
    for (const CSectObject* s = m_pHead; s; s = s->GetNext(), ++idx) {
        if (from && s == from->m_pSect)
            idxFrom = idx;
        if (to && s == to->m_pSect)
            idxTo = idx;
        if (!to)
            idxTo = idx;
    }
    if (idxFrom < 0 || idxTo < 0)
        return nullptr;
    auto clampPos = [](const CSectObject* s, int seg, double t, int& outSeg, double& outT) {
        const int n = s->GetSegCount();
        outSeg = n > 0 ? std::clamp(seg, 0, n - 1) : 0;
        outT = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    };
    int segF = 0, segT = 0;
    double tF = 0.0, tT = 1.0;
    if (from)
        clampPos(from->m_pSect, from->m_nSeg, from->m_t, segF, tF);
    if (to)
        clampPos(to->m_pSect, to->m_nSeg, to->m_t, segT, tT);
    else
        segT = std::max(0, m_pTail->GetSegCount() - 1);
    if (idxFrom > idxTo || (idxFrom == idxTo && segF + tF >= segT + tT - 1e-12))
        return nullptr;

    CSectObject* first = nullptr;
    CSectObject* last = nullptr;
    idx = 0;
    for (const CSectObject* s = m_pHead; s && idx <= idxTo; s = s->GetNext(), ++idx) {
        if (idx < idxFrom)
            continue;
        const int n = s->GetSegCount();
        CSectObject* c = nullptr;
        const bool wholeStart = idx > idxFrom || !from;
        const bool wholeEnd = idx < idxTo || !to;
        if (wholeStart && wholeEnd)
            c = s->GetSelfCopy();
        else if (n > 0)
            c = s->GetSubSegCopy(wholeStart ? 0 : segF, wholeStart ? 0.0 : tF, wholeEnd ? n - 1 : segT,
                                 wholeEnd ? 1.0 : tT);
        if (!c)
            continue;
        AppendToRun(first, last, c);
    }
    return first;
}

int CSectChain::GetNearPt(const Pt2d& p, CSectObject*& sect, int& seg, double& t, Pt2d& nearPt, double& dist) const
{
    sect = nullptr;
    seg = 0;
    t = 0.0;
    bool have = false;
    for (CSectObject* s = m_pHead; s; s = s->GetNext()) {
        int ss;
        double ts, ds;
        Pt2d ps;
        if (!s->GetNearPt(p, ss, ts, ps, ds))
            continue;
        if (!have || ds < dist) {
            have = true;
            sect = s;
            seg = ss;
            t = ts;
            nearPt = ps;
            dist = ds;
        }
    }
    return have ? 1 : 0;
}
