#include "commands/CmdEntControl.h"

#include "core/CommandFactory.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

REGISTER_TOLVEX_COMMAND("ENTCONTROL", CCmdEntControl)

CCmdEntControl::CCmdEntControl() : CDrawCmd(QStringLiteral("ENTCONTROL"), 0)
{
}

QString CCmdEntControl::GetSubCmdName(int nSubCmd) const
{
    switch (nSubCmd) {
    case SUB_TIMER: return gf_Str(QStringLiteral("TIMER"), QStringLiteral("Timer"));
    case SUB_INPUT: return gf_Str(QStringLiteral("IOINPUT"), QStringLiteral("IO Input"));
    case SUB_OUTPUT: return gf_Str(QStringLiteral("IOOUTPUT"), QStringLiteral("IO Output"));
    case SUB_EXTAXIS: return gf_Str(QStringLiteral("EXTAXIS"), QStringLiteral("Extend axis"));
    case SUB_ENCODER: return gf_Str(QStringLiteral("ENCODEDIST"), QStringLiteral("Encoder distance"));
    default: return QStringLiteral("NULL");
    }
}

CEntity* CCmdEntControl::NewControlEntity(int nSubCmd)
{
    switch (nSubCmd) {
    case SUB_TIMER: return new CEntTimer;
    case SUB_INPUT: return new CEntInput;
    case SUB_OUTPUT: return new CEntOutput;
    case SUB_EXTAXIS: {
        auto* axis = new CEntExtAxis;
        // The values last applied on an extended-axis page.
        if (const CTolvexCfg* cfg = gf_GetCfg())
            axis->CopyFromCfg(*cfg);
        return axis;
    }
    case SUB_ENCODER: return new CEntFlyMoveDist;
    default: return nullptr;
    }
}

void CCmdEntControl::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    if (CEntity* ent = NewControlEntity(nSubCmd)) {
        UnpickAll();
        CommitEntity(ent, nSubCmd, false);
    }
    StopBySelf();
}
