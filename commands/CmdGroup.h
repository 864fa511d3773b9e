#pragma once

// "GROUP": the picked top-level entities, in document order, go under a new group that stands
// where the first of them stood; one undo step, then the command ends.

#include "commands/EditCmd.h"

class CCmdGroup : public CEditCmd
{
public:
    CCmdGroup();

    QString GetSubCmdName(int nSubCmd) const override;
    // More than one entity picked.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
