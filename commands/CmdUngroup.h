#pragma once

// "UNGROUP": picked groups, hatch groups and imported vector files are dissolved: their
// children move out into the container's place, picked, and the container is deleted; one undo
// step. A group holding a single group is unwrapped down to the first one with other content;
// a vector file whose children use several pens becomes one group per pen; a container of more
// than 1000 children becomes about ten groups. Comparing a painted file's picture with its curves
// filled as drawn (to tell what is dropped) shows its progress; Cancel there changes nothing.

#include "commands/EditCmd.h"

#include <functional>

class CCmdUngroup : public CEditCmd
{
public:
    // A vector file whose children, filled as drawn once it is gone, would not mark what its
    // picture marks: what the operator is told (its colours are dropped, and how much more and
    // less is marked); empty for any other entity, and when progress cancels (then cancelled,
    // when given, says so).
    static QString GetColoursDroppedText(const CEntity* e, const std::function<bool(double)>& progress = {},
                                         bool* cancelled = nullptr);
    // More children than this are regrouped instead of flooding the top level.
    static constexpr int MAX_LOOSE_CHILDREN = 1000;

    CCmdUngroup();

    QString GetSubCmdName(int nSubCmd) const override;
    // At least one picked group, hatch group or vector file.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // The children of container c end up before anchor a in a's parent (rules above).
    void UngroupEntity(CEntity* c, CEntity* a);

    // Moves child out before anchor and picks it.
    static void MoveOut(CFennix* dm, CEntity* child, CEntity* anchor);
    // MoveOut for every child of c, in order.
    static void MoveChildrenOut(CFennix* dm, CEntity* c, CEntity* anchor);

private:
    // A vector file of groups gives its groups; one of several pens one group per pen. False
    // when neither applies.
    bool UngroupVectorFile(CEntity* c, CEntity* a);
    // About ten groups of c's children before a, each of a tenth of them plus one.
    void SplitIntoGroups(CEntity* c, CEntity* a);
};
