#include "platform/fennix/fill/CurveComb.h"

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/gometa/Matrix2d.h"

#include <memory>

namespace {

int AddCurve(const CEntity* ent, CEntity* comb, double sx, double sy)
{
    const CSectChain* chain = ent->GetSectChain();
    if (!chain || chain->IsEmpty())
        return 0;
    auto curve = std::make_unique<CEntCurve2d>();
    curve->CopyEntComParam(ent);
    // The copy is placed at one position: it must not array again.
    curve->m_nArrayCntX = 1;
    curve->m_nArrayCntY = 1;
    curve->m_nArrayFlag = 0;
    curve->m_chain = *chain;
    curve->m_chain.UpdateBox();
    if (sx != 0.0 || sy != 0.0) {
        CMatrix2d m;
        m.Move(sx, sy);
        curve->Transform(m, TRANS_MOVE);
    }
    curve->UpdateBox(UPDATEBOX_SELF);
    curve.release()->InsertToChildTail(comb);
    return 1;
}

int AddAt(const CEntity* ent, CEntity* comb, double sx, double sy);

int AddChildren(const CEntity* ent, CEntity* comb, double sx, double sy)
{
    int n = 0;
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        n += gf_GetCurveCombFromEnt(c, comb, sx, sy);
    return n;
}

// One array position of ent.
int AddAt(const CEntity* ent, CEntity* comb, double sx, double sy)
{
    const int type = ent->GetType() & 0xffff;
    if (type >= ENT_CURVE && type <= ENT_POLYGON)
        return AddCurve(ent, comb, sx, sy);
    if (type == ENT_HATCH) {
        const auto* hatch = static_cast<const CEntHatchGroup*>(ent);
        int n = 0;
        if (hatch->m_nMarkContour && hatch->m_nToggleFlag)
            n += AddChildren(ent, comb, sx, sy);
        if (const CEntity* fill = hatch->GetFillEntity())
            n += gf_GetCurveCombFromEnt(fill, comb, sx, sy);
        if (hatch->m_nMarkContour && !hatch->m_nToggleFlag)
            n += AddChildren(ent, comb, sx, sy);
        return n;
    }
    if (type == ENT_SPIRAL) {
        const CEntity* fill = static_cast<const CEntFillGroup*>(ent)->GetFillEntity();
        return fill ? gf_GetCurveCombFromEnt(fill, comb, sx, sy) : 0;
    }
    if (type == ENT_GROUP && !ent->GetName().isEmpty()) {
        // A named group stays one object; each array position gets its own copy there.
        std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
        copy->m_nArrayCntX = 1;
        copy->m_nArrayCntY = 1;
        if (sx != 0.0 || sy != 0.0) {
            CMatrix2d m;
            m.Move(sx, sy);
            copy->Transform(m, TRANS_MOVE);
        }
        copy->UpdateBox(UPDATEBOX_TREE);
        copy.release()->InsertToChildTail(comb);
        return 1;
    }
    return AddChildren(ent, comb, sx, sy);
}

}

int gf_GetCurveCombFromEnt(const CEntity* ent, CEntity* comb, double dx, double dy)
{
    if (!ent || !comb || ent->IsHide() || !ent->MarksItself())
        return 0;
    int n = 0;
    std::vector<Pt2d> storage;
    for (const Pt2d& off : ent->GetCopyOffsets(storage))
        n += AddAt(ent, comb, off.x + dx, off.y + dy);
    return n;
}
