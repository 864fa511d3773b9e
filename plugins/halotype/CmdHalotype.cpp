#include "plugins/halotype/CmdHalotype.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/ZelDriver.h"
#include "plugins/halotype/DlgHalotype.h"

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
