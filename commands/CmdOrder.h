#pragma once

// "ORDER": moves the picked entities, kept together in pick-list order, one place back or
// forward in the document order (the marking order) or to its start or end; one undo step.
// The first pick never moves beside itself or beside another pick: a neighbour that is picked
// gives way to the nearest one that is not. Picks of different parents are not moved.

#include "commands/EditCmd.h"

class CCmdOrder : public CEditCmd
{
public:
    enum SubCmd {
        ORDER_PREV = 0,     // one place towards the start
        ORDER_NEXT = 1,     // one place towards the end
        ORDER_TOP = 3,      // to the start
        ORDER_BOTTOM = 4,   // to the end
    };

    CCmdOrder();

    QString GetSubCmdName(int nSubCmd) const override;
    // Not in the working mode without editing; at least one entity picked.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
