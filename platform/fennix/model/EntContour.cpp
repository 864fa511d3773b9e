#include "platform/fennix/model/EntContour.h"

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Entity.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <vector>

namespace {

std::vector<MarkCurve> CurvesOf(const CEntity* ent)
{
    std::vector<MarkCurve> curves;
    if (ent)
        ent->GetMarkCurves(curves);
    return curves;
}

bool ChildHoldsPaintedArea(const CEntity* ent)
{
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (gf_HoldsPaintedArea(c))
            return true;
    return false;
}

void AddChainLoop(const CSectChain& chain, int tag, double tol, nc_Loop*& list)
{
    list = nc_AddContoursToTail(list, gf_ChainToLoop(chain, tag, tol));
}

// The entity's closed outlines placed by m; an entity that says how it is painted (an imported
// file, a text's glyphs) gives the area it paints instead, as the fills take it.
void AddLoops(const CEntity* ent, const CMatrix2d* m, int tag, double tol, nc_Loop*& list)
{
    if (ent->IsHide())
        return;
    std::vector<std::vector<Pt2d>> painted;
    const bool paints = ent->GetPaintedArea(painted);
    if (!paints && !ChildHoldsPaintedArea(ent)) {
        std::vector<MarkCurve> curves;
        ent->GetMarkCurves(curves, m);
        for (const MarkCurve& mc : curves)
            if (mc.m_pChain)
                AddChainLoop(*mc.m_pChain, tag, tol, list);
        return;
    }
    std::vector<Pt2d> storage;
    for (const Pt2d& o : ent->GetCopyOffsets(storage)) {
        CMatrix2d mm;
        if (o.x != 0.0 || o.y != 0.0)
            mm.Move(o.x, o.y);
        if (m)
            mm = mm * *m;
        if (paints) {
            for (const auto& loop : painted) {
                std::vector<Pt2d> pts;
                for (const Pt2d& p : loop)
                    pts.push_back(mm.TransformPt(p));
                if (pts.size() > 2)
                    list = nc_AddContoursToTail(list, nc_Loop::Create(pts, tag, tol));
            }
            continue;
        }
        if (const CSectChain* chain = ent->GetSectChain(); chain && !chain->IsEmpty()) {
            CSectChain moved(*chain);
            moved.Transform(mm, TRANS_GENERAL);
            AddChainLoop(moved, tag, tol, list);
        }
        for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
            AddLoops(c, &mm, tag, tol, list);
    }
}

} // namespace

bool gf_HoldsPaintedArea(const CEntity* ent)
{
    if (!ent || ent->IsHide())
        return false;
    std::vector<std::vector<Pt2d>> painted;
    return ent->GetPaintedArea(painted) || ChildHoldsPaintedArea(ent);
}

nc_Loop* gf_ConvertEntToLoop(const CEntity* ent, int tag, double tol)
{
    nc_Loop* list = nullptr;
    if (ent)
        AddLoops(ent, nullptr, tag, tol, list);
    return list;
}

nc_Curve* gf_GetEntityCurve(const CEntity* ent, double tol)
{
    nc_Curve* list = nullptr;
    for (const MarkCurve& mc : CurvesOf(ent))
        if (mc.m_pChain && !mc.m_pChain->IsEmpty())
            list = gf_AddCurvesToTail(list, new nc_Curve(*mc.m_pChain, tol));
    return list;
}

CEntity* gf_CurveToEntity(const nc_Curve* curve)
{
    if (!curve || curve->GetChain().IsEmpty())
        return nullptr;
    auto* ent = new CEntCurve2d();
    CSectChain* chain = ent->GetSectChain();
    chain->CopyAddChainToTail(&curve->GetChain());
    chain->SetCloseFlag(curve->GetChain().IsClosed());
    ent->UpdateBox(UPDATEBOX_SELF);
    return ent;
}
