#pragma once

#include "platform/fennix/Command.h"

// Holds the place of a registered command whose own class is not part of the program yet: the
// name is known to the command manager (menus and update handlers find it), but the command is
// never enabled, and a run ends at once.
class CCmdUnavailable : public CCommand
{
public:
    // category: the category the real command will have (CMDCAT_*).
    CCmdUnavailable(const QString& name, CCmdMgr* mgr, int category = 0);

    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
