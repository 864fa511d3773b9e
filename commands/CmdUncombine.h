#pragma once

// "UNCOMBINE": picked combines are dissolved: their curves move out into the combine's place,
// picked, and the combine is deleted; one undo step. Other picks are left alone.

#include "commands/EditCmd.h"

class CCmdUncombine : public CEditCmd
{
public:
    CCmdUncombine();

    QString GetSubCmdName(int nSubCmd) const override;
    // At least one picked combine.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
