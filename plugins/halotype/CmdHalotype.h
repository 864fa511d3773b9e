#pragma once

// The plug-in's one command: runs the ring dialog as the window that owns marking.

#include "platform/fennix/command/Command.h"

class CCmdHalotype : public CCommand
{
public:
    CCmdHalotype();
    // False without a current board or for a sub-command other than 0 (or below).
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwParam) override;
    // A change of the program's unit (CMD_UNIT_CHANGED) converts "ring.par" at once, whether or
    // not the dialog was opened in this run.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
};
