#include "platform/tresk/Tresk.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/TreskClip.h"

#include <memory>

nc_Loop* nc_AddContoursToTail(nc_Loop* list, nc_Loop* tail)
{
    if (!list)
        return tail;
    nc_Loop* last = list;
    while (last->GetNext())
        last = last->GetNext();
    last->SetNext(tail);
    return list;
}

nc_Curve* gf_AddCurvesToTail(nc_Curve* list, nc_Curve* tail)
{
    if (!list)
        return tail;
    nc_Curve* last = list;
    while (last->GetNext())
        last = last->GetNext();
    last->SetNext(tail);
    return list;
}

nc_Curve* nc_ExtractCurveFromLoop(nc_Curve* curves, const nc_Loop* loop)
{
    if (!loop)
        return curves;
    std::unique_ptr<CSectChain> chain(loop->GetChain());
    return gf_AddCurvesToTail(curves, new nc_Curve(*chain, loop->GetTolerance()));
}

void nc_DeleteContours(nc_Loop*& list)
{
    while (list) {
        nc_Loop* next = list->GetNext();
        delete list;
        list = next;
    }
}

void nc_DeleteCurves(nc_Curve*& list)
{
    while (list) {
        nc_Curve* next = list->GetNext();
        delete list;
        list = next;
    }
}

nc_Loop* gf_ChainToLoop(const CSectChain& chain, int tag, double tol)
{
    std::vector<Pt2d> pts;
    if (!tresk::FlattenChain(chain, tol, pts))
        return nullptr;
    return nc_Loop::Create(pts, tag, tol);
}
