#include "platform/fennix/command/Command.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/NavCmdDlg.h"
#include "platform/fennix/config/Registry.h"

CCommand::CCommand(const QString& name, CCmdMgr* mgr) : m_strName(name), m_pMgr(mgr)
{
}

CCommand::~CCommand() = default;

QString CCommand::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return QString();
}

bool CCommand::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return IsCmdEnable();
}

void CCommand::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    ShowNavWindow();
}

void CCommand::StopBySelf()
{
    if (m_pMgr)
        m_pMgr->CmdStopBySelf(this);
}

void CCommand::StopByOther()
{
    HideNavWindow();
}

void CCommand::BreakByOther()
{
    HideNavWindow();
}

void CCommand::Continue()
{
    ShowNavWindow();
    ShowPromptMsg();
}

int CCommand::OnLButtonDown(unsigned, const Pt2d&) { return 0; }
int CCommand::OnLButtonUp(unsigned, const Pt2d&) { return 0; }
int CCommand::OnLButtonDblClk(unsigned, const Pt2d&) { return 0; }
int CCommand::OnRButtonDown(unsigned, const Pt2d&) { return 0; }
int CCommand::OnRButtonUp(unsigned, const Pt2d&) { return 0; }
int CCommand::OnRButtonDblClk(unsigned, const Pt2d&) { return 0; }
int CCommand::OnMouseMove(unsigned, const Pt2d&) { return 0; }
int CCommand::OnMButtonDown(unsigned, const Pt2d&) { return 0; }
int CCommand::OnMButtonUp(unsigned, const Pt2d&) { return 0; }
int CCommand::OnMouseWheel(unsigned, short, const Pt2d&) { return 0; }
int CCommand::OnChar(unsigned, unsigned, unsigned) { return 0; }
int CCommand::OnKeyDown(unsigned, unsigned, unsigned) { return 0; }
int CCommand::OnKeyUp(unsigned, unsigned, unsigned) { return 0; }
int CCommand::OnMessage(int, quintptr, quintptr) { return 0; }
int CCommand::OnCtrlMessage(quint16, void*) { return 0; }
int CCommand::OnUpdateCtrlMessage(quint16, CCmdUI*) { return 0; }
int CCommand::OnGetCtrlMessageString(quint16, QString&) { return 0; }

void CCommand::ShowPromptMsg()
{
    ShowTip(m_strTip);
}

int CCommand::Draw(CDrawDC* pDC, int full)
{
    return m_pMgr ? m_pMgr->DrawDocument(pDC, full) : 0;
}

void CCommand::ShowNavWindow()
{
    if (m_pMgr)
        m_pMgr->ShowNavFor(this);
}

void CCommand::HideNavWindow()
{
    if (m_pMgr)
        m_pMgr->HideNavFor(this);
}

void CCommand::AttachNavWindow(CNavCmdDlg* pNav)
{
    m_pNavWnd = pNav;
}

void CCommand::DetachNavWindow()
{
    m_pNavWnd = nullptr;
}

CFennix* CCommand::GetDM() const
{
    return gf_GetFennix();
}

bool CCommand::IsCmdEnable() const
{
    if (!m_pMgr || !m_bEnable)
        return false;
    const CCommand* capture = m_pMgr->GetCaptureCmd();
    return !capture || capture == this;
}

CNavCmdDlg* CCommand::GetNavWindow() const
{
    return m_pNavWnd.data();
}

void CCommand::ShowTip(const QString& text)
{
    m_strTip = text;
    if (m_pMgr)
        m_pMgr->CmdShowTip(this, text);
}
