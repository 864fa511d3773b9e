#pragma once

#include "platform/fennix/command/Command.h"

// "REDO": repeats the last undo step that was taken back and ends at once.
class CCmdRedo : public CCommand
{
public:
    explicit CCmdRedo(CCmdMgr* mgr = nullptr);
    ~CCmdRedo() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
