#include "plugins/halotype/CmdHalotype.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/ZelDriver.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/ui/MessageBox.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/RingAxes.h"
#include "plugins/halotype/RingParam.h"

#include <memory>

CCmdHalotype::CCmdHalotype()
    : CCommand(QStringLiteral("Halotype"), gf_GetCmdMgr())
{
    m_nCategory = 4;
    m_nClassValue = 5;
}

bool CCmdHalotype::IsEnable(int nSubCmd) const
{
    if (!gf_GetZelDev() || nSubCmd >= 1)
        return false;
    return IsCmdEnable();
}

void CCmdHalotype::Run(int nSubCmd, quintptr /*dwParam*/)
{
    if (nSubCmd == 0) {
        CCmdMgr* mgr = GetCmdMgr();
        auto dlg = std::make_unique<CDlgHalotype>(mgr ? mgr->GetParantWnd() : nullptr);
        dlg->m_pDev = gf_GetZelDev();
        QWidget* previous = gf_GetMarkWnd();
        gf_SetMarkWnd(dlg.get());
        dlg->DoModal();
        dlg.reset();
        // Whatever the dialog did, the previous owner of marking comes back.
        gf_SetMarkWnd(previous);
    }
    StopBySelf();
}

int CCmdHalotype::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    if (nMsg == CMD_UNIT_CHANGED && (wParam != 0) != (lParam != 0)) {
        const QString path = CRingParam::FileName();
        if (!CRingParam::ConvertFile(path, int(wParam), int(lParam)))
            AfxMessageBox(gf_RingStr("RINGPAR_WRITEFAIL", "Cannot write the ring parameters to %1").arg(path));
    }
    return CCommand::OnMessage(nMsg, wParam, lParam);
}
