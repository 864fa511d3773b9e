#pragma once

#include "platform/fennix/command/Command.h"

// "UNDO": takes back the last undo step of the document and ends at once.
class CFennix;

// After a step was taken back or repeated: the document box, the pick and the picture follow.
void RefreshAfterUndoStep(CFennix* dm);

class CCmdUndo : public CCommand
{
public:
    explicit CCmdUndo(CCmdMgr* mgr = nullptr);
    ~CCmdUndo() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
