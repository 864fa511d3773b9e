#include "app/CmdUndo.h"
#include "core/CommandFactory.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"

REGISTER_TOLVEX_COMMAND("UNDO", CCmdUndo)

CCmdUndo::CCmdUndo(CCmdMgr* mgr) : CCommand(QStringLiteral("UNDO"), mgr)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdUndo::~CCmdUndo() = default;

QString CCmdUndo::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return QString();
}

bool CCmdUndo::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    const CUndoMgr* undo = gf_GetUndoMgr();
    return IsCmdEnable() && undo && undo->CanUndo();
}

void CCmdUndo::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    CUndoMgr* undo = gf_GetUndoMgr();
    if (undo && undo->CanUndo()) {
        undo->Undo(1);
        RefreshAfterUndoStep(GetDM());
    }
    StopBySelf();
}

void RefreshAfterUndoStep(CFennix* dm)
{
    if (dm) {
        dm->UpdataBoundBox(1);
        dm->UpdatePickParam();
        if (dm->GetPickCount() > 0)
            dm->UpdatePickBox();
    }
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
}
