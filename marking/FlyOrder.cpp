#include "marking/FlyOrder.h"

#include "platform/fennix/fill/CurveComb.h"
#include "platform/fennix/model/EntCurve2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool IsCurveLike(int type)
{
    return type >= ENT_CURVE && type <= ENT_POLYGON;
}

void Explode(const CEntity* ent, CEntity* comb, double dx, double dy)
{
    if (!ent || ent->IsHide())
        return;
    if (IsCurveLike(ent->GetType() & 0xffff)) {
        gf_GetCurveCombFromEnt(ent, comb, dx, dy);
        return;
    }
    // Children go to every array position of their parent, each at its own place there.
    std::vector<Pt2d> storage;
    for (const Pt2d& off : ent->GetCopyOffsets(storage))
        for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
            Explode(c, comb, off.x + dx, off.y + dy);
}

void OrientOne(CEntity* e, int direction)
{
    const int type = e->GetType() & 0xffff;
    if (type == ENT_CURVE) {
        CSectChain* chain = e->GetSectChain();
        if (!chain || chain->IsEmpty())
            return;
        const double sx = chain->GetSectHead()->GetStartPt().x;
        const double ex = chain->GetSectTail()->GetEndPt().x;
        if ((direction == 1 && sx > ex) || (direction == 0 && sx < ex))
            chain->Reverse();
    } else if (type == ENT_GROUP || type == ENT_COMBINE) {
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            OrientOne(c, direction);
    }
}

// Fills the items, sorts them by key (stable: equal keys keep their order), orders the columns
// and puts the children back in that order, groups expanded.
void OrderCombineBy(CEntity* comb, int direction)
{
    if (!comb || comb->GetChildCnt() < 2)
        return;
    std::vector<CombineItem> items;
    items.reserve(size_t(comb->GetChildCnt()));
    for (CEntity* c = comb->GetChildHead(); c; c = c->GetNext()) {
        OrientOne(c, direction);
        CombineItem item;
        item.ent = c;
        item.box = c->GetBox();
        item.key = direction ? item.box.x1 : item.box.x2;
        items.push_back(item);
    }
    if (direction)
        std::stable_sort(items.begin(), items.end(),
                         [](const CombineItem& a, const CombineItem& b) { return a.key < b.key; });
    else
        std::stable_sort(items.begin(), items.end(),
                         [](const CombineItem& a, const CombineItem& b) { return a.key > b.key; });
    OrderColumns(items.data(), int(items.size()));
    comb->DetachAllChild();
    for (const CombineItem& item : items) {
        if ((item.ent->GetType() & 0xffff) == ENT_GROUP) {
            std::unique_ptr<CEntity> group(item.ent);
            ExplodeArrayCurves(group.get(), comb);
        } else {
            item.ent->InsertToChildTail(comb);
        }
    }
}

}

void ExplodeArrayCurves(const CEntity* ent, CEntity* comb)
{
    Explode(ent, comb, 0.0, 0.0);
}

void OrientCurves(CEntity* first, int direction)
{
    for (CEntity* e = first; e; e = e->GetNext())
        OrientOne(e, direction);
}

void OrderCombineRightToLeft(CEntity* comb)
{
    OrderCombineBy(comb, 0);
}

void OrderCombineLeftToRight(CEntity* comb)
{
    OrderCombineBy(comb, 1);
}

void OrderColumns(CombineItem* items, int count)
{
    if (!items || count < 2)
        return;
    for (int i = 0; i < count; ++i)
        items[i].box = items[i].ent->GetBox();
    int sorted = 0;
    auto close = [&](int begin, int end) {
        if (end - begin < 2)
            return;
        const bool topFirst = (sorted % 2) == 0;
        std::stable_sort(items + begin, items + end, [topFirst](const CombineItem& a, const CombineItem& b) {
            return topFirst ? a.box.y1 > b.box.y1 : a.box.y1 < b.box.y1;
        });
        ++sorted;
    };
    int begin = 0;
    for (int p = 0; p + 1 < count; ++p) {
        const Box2d& next = items[p + 1].box;
        if (std::fabs(items[p].box.x1 - next.x1) < next.Width() / 2.0)
            continue;
        close(begin, p + 1);
        begin = p + 1;
    }
    close(begin, count);
}
