#pragma once

// Curves of a part for a moving line: gathered into one combine and ordered along the line's
// direction (all curves the same way along x, objects from one end to the other, objects above
// one another marked as columns, alternately top-down and bottom-up).

#include "platform/fennix/model/EntCombine.h"
#include "platform/gometa/Box2d.h"

// A combine whose children keep their own pens when marked (a part holds curves of several pens).
class CPartCombine : public CEntCombine
{
public:
    int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const override
    {
        return CEntity::GetMarkCurves(out, m);
    }
};

struct CombineItem
{
    int flag = 0;
    CEntity* ent = nullptr;
    Box2d box;
    double key = 0.0;
};

// Appends the curves of ent at all its array positions (children at theirs, within the
// parent's) to comb; groups are expanded too.
void ExplodeArrayCurves(const CEntity* ent, CEntity* comb);
// For first and its later siblings: direction 1 makes every curve run left to right, 0 right
// to left (equal x: as it is); groups and combines pass it to their children.
void OrientCurves(CEntity* first, int direction);
void OrderCombineRightToLeft(CEntity* comb);
void OrderCombineLeftToRight(CEntity* comb);
// Items sorted along x: those standing above one another form columns, sorted by their bottom
// edge, the first column top first, the next bottom first, and so on.
void OrderColumns(CombineItem* items, int count);
// Left to right when the fly-direction flag is set, else right to left.
inline void OrderCombine(CEntity* comb, int leftToRight)
{
    if (leftToRight)
        OrderCombineLeftToRight(comb);
    else
        OrderCombineRightToLeft(comb);
}
