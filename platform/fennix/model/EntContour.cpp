#include "platform/fennix/model/EntContour.h"

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Entity.h"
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

} // namespace

nc_Loop* gf_ConvertEntToLoop(const CEntity* ent, int tag, double tol)
{
    nc_Loop* list = nullptr;
    for (const MarkCurve& mc : CurvesOf(ent))
        if (mc.m_pChain)
            list = nc_AddContoursToTail(list, gf_ChainToLoop(*mc.m_pChain, tag, tol));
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
