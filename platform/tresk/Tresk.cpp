#include "platform/tresk/Tresk.h"

#include "platform/gometa/SectChain.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/TreskClip.h"

#include <memory>

namespace {

// Loops and curves are linked the same way.
template <class T>
T* AddToTail(T* list, T* tail)
{
    if (!list)
        return tail;
    T* last = list;
    while (last->GetNext())
        last = last->GetNext();
    last->SetNext(tail);
    return list;
}

template <class T>
void DeleteList(T*& list)
{
    while (list) {
        T* next = list->GetNext();
        delete list;
        list = next;
    }
}

} // namespace

nc_Loop* nc_AddContoursToTail(nc_Loop* list, nc_Loop* tail)
{
    return AddToTail(list, tail);
}

nc_Curve* gf_AddCurvesToTail(nc_Curve* list, nc_Curve* tail)
{
    return AddToTail(list, tail);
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
    DeleteList(list);
}

void nc_DeleteCurves(nc_Curve*& list)
{
    DeleteList(list);
}

nc_Loop* gf_ChainToLoop(const CSectChain& chain, int tag, double tol)
{
    std::vector<Pt2d> pts;
    if (!tresk::FlattenChain(chain, tol, pts))
        return nullptr;
    return nc_Loop::Create(pts, tag, tol);
}
