#include "platform/fennix/FillRegion.h"

#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <cmath>
#include <memory>

namespace {

struct LoopListDeleter
{
    void operator()(nc_Loop* list) const { nc_DeleteContours(list); }
};
using LoopPtr = std::unique_ptr<nc_Loop, LoopListDeleter>;

// A list built by appending at its end without walking it each time (the caller owns it).
class ListBuilder
{
public:
    void Append(nc_Loop* list)
    {
        if (!list)
            return;
        if (m_pTail)
            m_pTail->SetNext(list);
        else
            m_pHead = list;
        m_pTail = list;
        while (m_pTail->GetNext())
            m_pTail = m_pTail->GetNext();
    }
    nc_Loop* Head() const { return m_pHead; }

private:
    nc_Loop* m_pHead = nullptr;
    nc_Loop* m_pTail = nullptr;
};

// The loops of a region's polygons, one tag (a list the caller owns).
nc_Loop* ToLoops(const std::vector<FillPoly>& polys, size_t from, size_t to, int tag, double tol)
{
    ListBuilder list;
    for (size_t k = from; k < to; ++k)
        list.Append(nc_Loop::Create(polys[k].m_pts, tag, tol));
    return list.Head();
}

void AppendPolys(const nc_Loop* list, std::vector<FillPoly>& out)
{
    for (const nc_Loop* l = list; l; l = l->GetNext())
        out.push_back(FillPoly{l->GetPoints(), l->IsHole() != 0});
}

} // namespace

Box2d CFillRegion::GetBox() const
{
    Box2d b;
    for (const FillPoly& p : m_polys)
        for (const Pt2d& q : p.m_pts)
            b += q;
    return b;
}

bool CFillRegion::ChainOutline(const CSectChain& chain, double tol, std::vector<Pt2d>& pts)
{
    LoopPtr loop(gf_ChainToLoop(chain, 0, tol));
    if (!loop)
        return false;
    pts = loop->GetPoints();
    return true;
}

std::vector<CFillRegion> CFillRegion::FromOutlines(const std::vector<FillOutline>& outlines, double tol)
{
    std::vector<CFillRegion> regions;
    ListBuilder list;
    for (const FillOutline& o : outlines)
        list.Append(nc_Loop::Create(o.m_pts, o.m_nTag, tol));
    LoopPtr clean(nc_Loop::RebuildContour(list.Head(), 0));
    // The result keeps each shape's loops together under its tag.
    int tag = 0;
    for (const nc_Loop* l = clean.get(); l; l = l->GetNext()) {
        if (regions.empty() || l->GetTag() != tag) {
            regions.emplace_back();
            tag = l->GetTag();
        }
        regions.back().m_polys.push_back(FillPoly{l->GetPoints(), l->IsHole() != 0});
    }
    return regions;
}

CFillRegion CFillRegion::OneShape(const std::vector<FillOutline>& outlines, double tol)
{
    std::vector<FillOutline> one = outlines;
    for (FillOutline& o : one)
        o.m_nTag = 0;
    std::vector<CFillRegion> r = FromOutlines(one, tol);
    return r.empty() ? CFillRegion() : std::move(r.front());
}

CFillRegion CFillRegion::Offset(double dOuter, double dHole, double tol) const
{
    CFillRegion result;
    if (!std::isfinite(dOuter) || !std::isfinite(dHole))
        return result;
    if (dOuter == 0.0 && dHole == 0.0)
        return *this;
    // Each outer polygon with the holes that follow it is one piece; pieces do not overlap, so
    // each is offset on its own.
    ListBuilder pieces;
    for (size_t k = 0; k < m_polys.size();) {
        size_t end = k + 1;
        while (end < m_polys.size() && m_polys[end].m_bHole)
            ++end;
        LoopPtr outer(ToLoops(m_polys, k, k + 1, 0, tol));
        nc_Loop* shrunk = outer ? outer->OffsetContour(1, dOuter, 3) : nullptr;
        ListBuilder grown;
        for (size_t h = k + 1; h < end && shrunk; ++h) {
            LoopPtr hole(ToLoops(m_polys, h, h + 1, 0, tol));
            if (hole)
                grown.Append(hole->OffsetContour(1, dHole, 3));
        }
        nc_Loop* holes = grown.Head();
        if (shrunk && holes)
            shrunk = nc_Loop::SubtractContours(shrunk, nc_Loop::WeldContours(holes));
        else
            nc_DeleteContours(holes);
        pieces.Append(shrunk);
        k = end;
    }
    if (!pieces.Head())
        return result;
    for (nc_Loop* l = pieces.Head(); l; l = l->GetNext())
        l->SetTag(0);
    // Grown pieces may overlap: one clean shape again.
    LoopPtr clean(dOuter < 0.0 || dHole < 0.0 ? nc_Loop::RebuildContour(pieces.Head(), 0) : pieces.Head());
    AppendPolys(clean.get(), result.m_polys);
    return result;
}

void CFillRegion::AppendLoops(int pen, std::vector<FillPath>& out) const
{
    for (const FillPoly& p : m_polys) {
        if (p.m_pts.size() < 3)
            continue;
        FillPath path;
        path.m_nPen = pen;
        path.m_pts = p.m_pts;
        path.m_pts.push_back(p.m_pts.front());
        out.push_back(std::move(path));
    }
}
