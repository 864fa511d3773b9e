#pragma once

#include "commands/DrawCmd.h"

// ENTCONTROL: adds one control entity at the end of the document and ends at once. The
// sub-command chooses the kind: 1 wait time, 2 input condition, 3 outputs, 4 extended axis (from
// the configuration's extended-axis values), 5 encoder distance.
class CCmdEntControl : public CDrawCmd
{
public:
    enum { SUB_TIMER = 1, SUB_INPUT = 2, SUB_OUTPUT = 3, SUB_EXTAXIS = 4, SUB_ENCODER = 5 };

    CCmdEntControl();

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

private:
    // The new entity of the sub-command, null for any other number.
    static CEntity* NewControlEntity(int nSubCmd);
};
