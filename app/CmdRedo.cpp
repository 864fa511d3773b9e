#include "app/CmdRedo.h"
#include "core/CommandFactory.h"

#include "app/CmdUndo.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"

REGISTER_TOLVEX_COMMAND("REDO", CCmdRedo)

CCmdRedo::CCmdRedo(CCmdMgr* mgr) : CCommand(QStringLiteral("REDO"), mgr)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_NONE;
}

CCmdRedo::~CCmdRedo() = default;

QString CCmdRedo::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return QString();
}

bool CCmdRedo::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    const CUndoMgr* undo = gf_GetUndoMgr();
    return IsCmdEnable() && undo && undo->CanRedo();
}

void CCmdRedo::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    CUndoMgr* undo = gf_GetUndoMgr();
    if (undo && undo->CanRedo()) {
        undo->Redo(1);
        RefreshAfterUndoStep(GetDM());
    }
    StopBySelf();
}
