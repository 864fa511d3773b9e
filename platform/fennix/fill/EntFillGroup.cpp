#include "platform/fennix/fill/EntFillGroup.h"

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/fill/FillRegion.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/fill/SpiralFill.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/TagPtList.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

CMatrix2d MoveThen(const Pt2d& o, const CMatrix2d* m)
{
    CMatrix2d mm;
    if (o.x != 0.0 || o.y != 0.0)
        mm.Move(o.x, o.y);
    return m ? mm * *m : mm;
}

bool IsTranslation(const CMatrix2d& m)
{
    return m.m[0][0] == 1.0 && m.m[1][1] == 1.0 && m.m[0][1] == 0.0 && m.m[1][0] == 0.0;
}

// A painted area's loops, placed by m, of the shape tag.
template <class Engine>
void AddPainted(const std::vector<std::vector<Pt2d>>& loops, const CMatrix2d& m, int tag, Engine& engine)
{
    std::vector<std::vector<Pt2d>> placed;
    placed.reserve(loops.size());
    for (const auto& loop : loops) {
        std::vector<Pt2d>& pts = placed.emplace_back();
        pts.reserve(loop.size());
        for (const Pt2d& p : loop) {
            const Pt2d q = m.TransformPt(p);
            if (pts.empty() || !(q == pts.back()))
                pts.push_back(q);
        }
        while (pts.size() > 1 && pts.back() == pts.front())
            pts.pop_back();
    }
    engine.AddPaintedArea(placed, tag);
}

template <class Engine>
void Collect(const CEntity* ent, const CMatrix2d& m, int tag, Engine& engine)
{
    if (ent->IsHide())
        return;
    // An entity that says how it is painted hands over its area; its outlines stay for marking.
    std::vector<std::vector<Pt2d>> painted;
    const bool paints = ent->GetPaintedArea(painted);
    std::vector<Pt2d> storage;
    for (const Pt2d& o : ent->GetCopyOffsets(storage)) {
        const CMatrix2d mm = MoveThen(o, &m);
        if (paints) {
            AddPainted(painted, mm, tag, engine);
            continue;
        }
        if (const CSectChain* chain = ent->GetSectChain()) {
            if (mm.IsIdentity()) {
                engine.AddChain(*chain, tag);
            } else {
                CSectChain moved(*chain);
                moved.Transform(mm);
                engine.AddChain(moved, tag);
            }
        }
        for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
            Collect(c, mm, tag, engine);
    }
}

} // namespace

double CEntFillGroup::FillTol()
{
    return gf_MmToCfgUnit(FILL_TOL_MM);
}

CEntFillGroup::CEntFillGroup(const CEntFillGroup& other)
    : CEntity(other), m_dFillDashLen(other.m_dFillDashLen), m_dFillGapLen(other.m_dFillGapLen),
      m_bStale(other.m_bStale)
{
    if (other.m_pFill)
        m_pFill.reset(static_cast<CEntGroup*>(other.m_pFill->GetTreeCopy()));
}

CEntFillGroup& CEntFillGroup::operator=(const CEntFillGroup& other)
{
    if (this == &other)
        return *this;
    CEntity::operator=(other);
    m_pFill.reset(other.m_pFill ? static_cast<CEntGroup*>(other.m_pFill->GetTreeCopy()) : nullptr);
    m_dFillDashLen = other.m_dFillDashLen;
    m_dFillGapLen = other.m_dFillGapLen;
    m_bStale = other.m_bStale;
    return *this;
}

CEntFillGroup::~CEntFillGroup() = default;

template <class Engine>
void CEntFillGroup::CollectOutlines(Engine& engine) const
{
    // A hatch inside a text holds the text's characters: the text says what they paint.
    const CEntity* owner = GetParent();
    std::vector<std::vector<Pt2d>> painted;
    int tag = 0;
    for (const CEntity* c = GetChildHead(); c; c = c->GetNext(), ++tag) {
        if (owner && !c->IsHide() && owner->GetPaintedArea(painted, c))
            AddPainted(painted, CMatrix2d(), tag, engine);
        else
            Collect(c, CMatrix2d(), tag, engine);
    }
}

template <class Engine>
void CEntFillGroup::CollectEntity(const CEntity* ent, int tag, Engine& engine)
{
    Collect(ent, CMatrix2d(), tag, engine);
}

template void CEntFillGroup::CollectOutlines<CHatchFill>(CHatchFill&) const;
template void CEntFillGroup::CollectOutlines<CSpiralFill>(CSpiralFill&) const;
template void CEntFillGroup::CollectEntity<CEntFillGroup::CUntilOutline>(const CEntity*, int, CUntilOutline&);

void CEntFillGroup::CUntilOutline::AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag)
{
    if (!engine.HasOutlines())
        engine.AddPaintedArea(loops, tag);
}

void CEntFillGroup::CUntilOutline::AddChain(const CSectChain& chain, int tag)
{
    if (!engine.HasOutlines())
        engine.AddChain(chain, tag);
}

bool CEntFillGroup::SetFillPaths(std::vector<FillPath>& paths, const std::function<bool(double)>& tell)
{
    std::unique_ptr<CEntGroup> fill;
    if (!MakeFill(paths, fill, tell))
        return false;
    SetFill(std::move(fill));
    return true;
}

void CEntFillGroup::SetFill(std::unique_ptr<CEntGroup> fill)
{
    m_bStale = false;
    m_pFill = std::move(fill);
}

bool CEntFillGroup::MakeFill(std::vector<FillPath>& paths, std::unique_ptr<CEntGroup>& out,
                             const std::function<bool(double)>& tell) const
{
    int told = -1;
    // Told once per thousandth: the curves of a fine hatch cost more than its lines.
    const auto goOn = [&](size_t done) {
        const int now = paths.empty() ? 1000 : int(double(done) * 1000.0 / double(paths.size()));
        if (!tell || now == told)
            return true;
        told = now;
        return tell(now / 1000.0);
    };
    std::unique_ptr<CEntGroup> fill;
    if (!paths.empty()) {
        fill = std::make_unique<CEntGroup>();
        fill->SetZ(GetZ());
    }
    for (size_t k = 0; k < paths.size(); ++k) {
        if (!goOn(k))
            return false;
        FillPath& p = paths[k];
        if (p.m_pts.size() < 2)
            continue;
        auto* curve = new CEntCurve2d(p.m_pts.data(), int(p.m_pts.size()));
        curve->SetPen(p.m_nPen);
        curve->SetZ(GetZ());
        if (p.m_pts.size() > 2 && p.m_pts.front() == p.m_pts.back())
            curve->m_chain.SetCloseFlag(1);
        curve->UpdateBox(UPDATEBOX_SELF);
        curve->InsertToChildTail(fill.get());
    }
    if (!goOn(paths.size()))
        return false;
    if (fill)
        fill->UpdateBox(UPDATEBOX_SELF);
    out = std::move(fill);
    return true;
}

bool CEntFillGroup::DashFill(double dash, double gap, long long maxDashes, const std::vector<MarkCurve>& outlines,
                             bool outlinesFirst)
{
    std::unique_ptr<CEntGroup> fill = std::move(m_pFill);
    const bool whole = Dashed(fill, dash, gap, maxDashes, outlines, outlinesFirst);
    m_pFill = std::move(fill);
    return whole;
}

bool CEntFillGroup::Dashed(std::unique_ptr<CEntGroup>& fill, double dash, double gap, long long maxDashes,
                           const std::vector<MarkCurve>& outlines, bool outlinesFirst,
                           const std::function<bool(double)>& tell, bool* stopped) const
{
    if (stopped)
        *stopped = false;
    if (!fill && outlines.empty())
        return true;
    // Told once per thousandth of the curves dashed.
    const double curves = double(outlines.size()) + (fill ? double(fill->GetChildCnt()) : 0.0);
    double done = 0.0;
    int told = -1;
    bool stop = false;
    const auto goOn = [&] {
        const int now = int(done * 1000.0 / std::max(curves, 1.0));
        done += 1.0;
        if (tell && !stop && now != told) {
            told = now;
            stop = !tell(now / 1000.0);
        }
        return !stop;
    };
    auto dashed = std::make_unique<CEntGroup>();
    if (fill)
        dashed->CopyEntComParam(fill.get());
    else
        dashed->SetZ(GetZ());
    long long left = std::max(0LL, maxDashes);
    // The dashes of one chain with the pen and Z; false once the limit is reached.
    auto add = [&](const CSectChain& chain, int pen, double z) {
        const auto spans = gb_DashSpans(chain, dash, gap, size_t(left) + 1);
        for (const auto& [a, b] : spans) {
            if (left == 0)
                return false;
            CSectObject* part = chain.GetSubSectChainCopy(&a, &b);
            if (!part)
                continue;
            auto* piece = new CEntCurve2d;
            piece->SetPen(pen);
            piece->SetZ(z);
            piece->m_chain.AddChainToHead(part);
            piece->m_chain.SetCloseFlag(0);
            piece->m_chain.UpdateBox();
            piece->UpdateBox(UPDATEBOX_SELF);
            piece->InsertToChildTail(dashed.get());
            --left;
        }
        return true;
    };
    auto addOutlines = [&] {
        for (const MarkCurve& c : outlines)
            if (!goOn() || !add(*c.m_pChain, c.m_nPen, c.m_dZ))
                return false;
        return true;
    };
    bool whole = !outlinesFirst || addOutlines();
    for (const CEntity* line = fill ? fill->GetChildHead() : nullptr; whole && line; line = line->GetNext())
        if (const CSectChain* chain = line->GetSectChain(); goOn() && chain)
            whole = add(*chain, line->GetPen(), line->GetZ());
        else if (stop)
            whole = false;
    if (whole && !outlinesFirst)
        whole = addOutlines();
    if (!stop && tell)
        stop = !tell(1.0);
    if (stop) {
        if (stopped)
            *stopped = true;
        return true;
    }
    dashed->UpdateBox(UPDATEBOX_SELF);
    if (dashed->GetChildHead())
        fill = std::move(dashed);
    else
        fill.reset();
    return whole;
}

Box2d CEntFillGroup::CalcOwnBox() const
{
    return m_pFill ? m_pFill->GetBox() : Box2d();
}

void CEntFillGroup::UpdateBox(int mode)
{
    // An entity read only to check it is never shown or marked: its fill stays unmade.
    if (m_bStale && !CReadCheckScope::IsActive()) {
        // The children first: the fill is made from their outlines.
        if (mode == UPDATEBOX_TREE)
            for (CEntity* c = GetChildHead(); c; c = c->GetNext())
                c->UpdateBox(UPDATEBOX_TREE);
        ReFill();
    }
    CEntity::UpdateBox(mode);
}

int CEntFillGroup::Transform(const CMatrix2d& m, int kind)
{
    const bool move = IsTranslation(m);
    if (!move)
        SetFillStale();
    const int ok = CEntity::Transform(m, kind);
    if (ok && move && m_pFill) {
        m_pFill->Transform(m, TRANS_MOVE);
        CEntity::UpdateBox(UPDATEBOX_SELF);
    }
    return ok;
}

int CEntFillGroup::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc || IsHide())
        return 0;
    if (DrawsChildren())
        CEntity::Draw(dc, flags, m, kind);
    if (m_pFill) {
        std::vector<Pt2d> storage;
        for (const Pt2d& o : GetCopyOffsets(storage)) {
            const CMatrix2d mm = MoveThen(o, m);
            m_pFill->Draw(dc, flags, &mm, kind);
        }
    }
    return 1;
}

int CEntFillGroup::GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m) const
{
    if (IsHide())
        return 0;
    const size_t before = out.size();
    const int contours = MarksContours();
    std::vector<Pt2d> storage;
    for (const Pt2d& o : GetCopyOffsets(storage)) {
        const CMatrix2d mm = MoveThen(o, m);
        auto children = [&] {
            for (const CEntity* c = GetChildHead(); c; c = c->GetNext())
                c->GetMarkCurves(out, &mm);
        };
        if (contours == 1)
            children();
        if (m_pFill)
            m_pFill->GetMarkCurves(out, &mm);
        if (contours == 2)
            children();
    }
    return int(out.size() - before);
}

bool CEntFillGroup::WriteFillDash(CRecordWriter& w) const
{
    if (!IsFillDashed())
        return true;
    if (!std::isfinite(m_dFillDashLen) || !std::isfinite(m_dFillGapLen))
        return false;
    w.WriteDouble(m_dFillDashLen);
    w.WriteDouble(m_dFillGapLen);
    return true;
}

bool CEntFillGroup::ReadFillDash(CRecordReader& r)
{
    double dash = 0.0, gap = 0.0;
    if (!r.IsAtEnd()
        && (!r.ReadDouble(dash) || !r.ReadDouble(gap) || !std::isfinite(dash) || !std::isfinite(gap) || dash < 0.0
            || gap < 0.0))
        return false;
    m_dFillDashLen = dash;
    m_dFillGapLen = gap;
    return true;
}
