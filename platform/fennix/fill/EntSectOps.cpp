#include "platform/fennix/fill/EntSectOps.h"

#include "platform/fennix/model/Entity.h"
#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/TagPtList.h"

bool gf_IsCurveLikeEntity(const CEntity* ent)
{
    if (!ent)
        return false;
    switch (ent->GetType() & 0xFFFF) {
    case ENT_CURVE:
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON:
        return ent->GetSectChain() != nullptr;
    default:
        return false;
    }
}

int GetEntEntAllInterPts(CEntity* a, CEntity* b, CTagPtList& onA, CTagPtList& onB)
{
    CSectChain* ca = a ? a->GetSectChain() : nullptr;
    CSectChain* cb = b ? b->GetSectChain() : nullptr;
    if (!ca || !cb || ca->IsEmpty() || cb->IsEmpty())
        return 0;
    // Touching boxes still count: a crossing may lie on the edge of both.
    const Box2d ba = a->GetBox();
    const Box2d bb = b->GetBox();
    if (!ba.IsEmpty() && !bb.IsEmpty() && !ba.IsIntersect(bb, 1e-9))
        return 0;
    return GetSectChainSectChainAllInterPts(ca, cb, onA, onB);
}

CSectObject* GetEntSectCopyFromAToB(CEntity* ent, const CTagPoint* from, const CTagPoint* to)
{
    const CSectChain* chain = ent ? ent->GetSectChain() : nullptr;
    if (!chain || chain->IsEmpty())
        return nullptr;
    return chain->GetSubSectChainCopy(from, to);
}
