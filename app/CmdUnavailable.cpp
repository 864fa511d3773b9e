#include "app/CmdUnavailable.h"

CCmdUnavailable::CCmdUnavailable(const QString& name, CCmdMgr* mgr, int category)
    : CCommand(name, mgr)
{
    m_nCategory = category;
}

bool CCmdUnavailable::IsEnable(int) const
{
    return false;
}

void CCmdUnavailable::Run(int, quintptr)
{
    // No panel to show and nothing to do; the default command cannot end itself and stays.
    StopBySelf();
}
