#pragma once

// DRAWSPIRAL: asks for the spiral parameters (the configuration's spiral defaults first) and
// wraps every picked entity, in pick order, in one new spiral group appended at the end of the
// document and picked alone, as one undo step. Without a pick it says so after the dialog (whose
// OK has already made its values the defaults). Enabled by the draw-entity right alone.

#include "commands/DrawCmd.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"

class CCmdDrawSpiral : public CDrawCmd
{
public:
    CCmdDrawSpiral();

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void ShowPromptMsg() override;

    void CreateSpiral();

    CSpiralHatchParam m_spiralParam;
};
