#include "platform/fennix/command/CmdMgr.h"

#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/command/NavCmdDlg.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/command/StatusWnd.h"

#include <algorithm>

CCmdMgr::CCmdMgr(QWidget* pParent) : m_pParent(pParent)
{
}

CCmdMgr::~CCmdMgr()
{
    m_pCurCmd = nullptr;
    m_pCaptureCmd = nullptr;
    m_interrupted.clear();
    std::vector<CCommand*> cmds;
    cmds.swap(m_cmds);
    for (auto it = cmds.rbegin(); it != cmds.rend(); ++it)
    {
        (*it)->m_pMgr = nullptr;
        delete *it;
    }
}

// ---------------------------------------------------------------- commands

int CCmdMgr::RegisterCmd(CCommand* pCmd)
{
    if (!pCmd || IsRegistered(pCmd))
        return 0;
    // Ownership passes in any case, so a refused command must not outlive the call.
    if (pCmd->GetCmdName().isEmpty() || GetCmd(pCmd->GetCmdName()))
    {
        delete pCmd;
        return 0;
    }
    pCmd->m_pMgr = this;
    m_cmds.push_back(pCmd);
    return 1;
}

CCommand* CCmdMgr::GetCmd(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (CCommand* cmd : m_cmds)
    {
        if (cmd->GetCmdName().compare(name, Qt::CaseInsensitive) == 0)
            return cmd;
    }
    return nullptr;
}

bool CCmdMgr::IsRegistered(const CCommand* pCmd) const
{
    return pCmd && std::find(m_cmds.begin(), m_cmds.end(), pCmd) != m_cmds.end();
}

CCommand* CCmdMgr::GetDefaultCmd() const
{
    return GetCmd(QString::fromLatin1(CMD_DEFAULT_NAME));
}

int CCmdMgr::Run(const QString& name, int nSubCmd, quintptr dwValue)
{
    return Run(GetCmd(name), nSubCmd, dwValue);
}

int CCmdMgr::Run(CCommand* pCmd, int nSubCmd, quintptr dwValue)
{
    return RunAs(pCmd, nSubCmd, dwValue, dwValue == 1);
}

int CCmdMgr::RunTemporary(const QString& name, int nSubCmd, quintptr dwValue)
{
    return RunAs(GetCmd(name), nSubCmd, dwValue, true);
}

int CCmdMgr::RunAs(CCommand* pCmd, int nSubCmd, quintptr dwValue, bool temporary)
{
    if (!IsRegistered(pCmd))
        return 0;
    Remember(pCmd, nSubCmd);
    if (temporary)
        SwitchTemporary(pCmd);
    else
        SwitchNormal(pCmd);
    StartCmd(pCmd, nSubCmd, dwValue);
    return 1;
}

void CCmdMgr::StartCmd(CCommand* pCmd, int nSubCmd, quintptr dwValue)
{
    pCmd->m_nCurSubCmd = nSubCmd;
    pCmd->m_dwRunValue = dwValue;
    pCmd->Run(nSubCmd, dwValue);
}

void CCmdMgr::SetCurrent(CCommand* pCmd)
{
    if (pCmd == m_pCurCmd)
        return;
    m_pCurCmd = pCmd;
    m_pCaptureCmd = nullptr;
    SetPane(STATUS_PANE_TIP, GetTip());
}

// The manager's state is changed before any command is told, so a command that reacts by running
// or stopping commands sees where things stand.
void CCmdMgr::SwitchNormal(CCommand* pCmd)
{
    CCommand* def = GetDefaultCmd();
    const bool wasInterrupted = pCmd && std::find(m_interrupted.begin(), m_interrupted.end(), pCmd) != m_interrupted.end();
    bool breakDefault = false;
    std::vector<CCommand*> stop;
    if (m_pCurCmd && m_pCurCmd != pCmd)
    {
        if (m_pCurCmd == def)
            breakDefault = true;
        else
            stop.push_back(m_pCurCmd);
    }
    bool defInterrupted = breakDefault;
    for (auto it = m_interrupted.rbegin(); it != m_interrupted.rend(); ++it)
    {
        if (*it == def)
            defInterrupted = true;
        else if (*it != pCmd)
            stop.push_back(*it);
    }
    m_interrupted.clear();
    if (def && def != pCmd && defInterrupted)
        m_interrupted.push_back(def);
    SetCurrent(pCmd);

    for (CCommand* cmd : stop)
        cmd->StopByOther();
    if (breakDefault)
        def->BreakByOther();
    if (wasInterrupted)
        pCmd->Continue();
}

void CCmdMgr::SwitchTemporary(CCommand* pCmd)
{
    if (pCmd == m_pCurCmd)
        return;
    auto found = std::find(m_interrupted.begin(), m_interrupted.end(), pCmd);
    if (found != m_interrupted.end())
    {
        // An interrupted command asked for again: what interrupted it ends, and it resumes.
        std::vector<CCommand*> stop;
        if (m_pCurCmd)
            stop.push_back(m_pCurCmd);
        for (auto it = m_interrupted.end() - 1; it != found; --it)
            stop.push_back(*it);
        m_interrupted.erase(found, m_interrupted.end());
        SetCurrent(pCmd);
        for (CCommand* cmd : stop)
            cmd->StopByOther();
        pCmd->Continue();
        return;
    }
    CCommand* prev = m_pCurCmd;
    if (prev)
        m_interrupted.push_back(prev);
    SetCurrent(pCmd);
    if (prev)
        prev->BreakByOther();
}

void CCmdMgr::CmdStopBySelf(CCommand* pCmd)
{
    if (pCmd != m_pCurCmd)
    {
        // An interrupted command that ends itself just leaves the queue; the default one cannot.
        if (pCmd != GetDefaultCmd())
            m_interrupted.erase(std::remove(m_interrupted.begin(), m_interrupted.end(), pCmd), m_interrupted.end());
        return;
    }
    CCommand* def = GetDefaultCmd();
    if (pCmd == def)
        return;
    HideNavFor(pCmd);
    if (!m_interrupted.empty())
    {
        CCommand* next = m_interrupted.back();
        m_interrupted.pop_back();
        SetCurrent(next);
        next->Continue();
        return;
    }
    SetCurrent(def);
    if (def)
        StartCmd(def, 0, 0);
}

void CCmdMgr::Reset()
{
    CCommand* def = GetDefaultCmd();
    SwitchNormal(def);
    if (def)
        StartCmd(def, 0, 0);
}

bool CCmdMgr::IsEnable(const QString& name, int nSubCmd) const
{
    return IsEnable(GetCmd(name), nSubCmd);
}

bool CCmdMgr::IsEnable(const CCommand* pCmd, int nSubCmd) const
{
    return pCmd && pCmd->IsEnable(nSubCmd);
}

QString CCmdMgr::GetCurCmdName() const
{
    return m_pCurCmd ? m_pCurCmd->GetCmdName() : QString();
}

void CCmdMgr::Remember(CCommand* pCmd, int nSubCmd)
{
    if (pCmd->GetClassValue() != CMDCLASS_REPEAT)
        return;
    if (m_lastRun[0].pCmd != pCmd)
        m_lastRun[1] = m_lastRun[0];
    m_lastRun[0].pCmd = pCmd;
    m_lastRun[0].nSubCmd = nSubCmd;
}

int CCmdMgr::GetLastRunCommand(CCommand* pCmds[2], int nSubCmds[2]) const
{
    int count = 0;
    for (int i = 0; i < 2; ++i)
    {
        pCmds[i] = m_lastRun[i].pCmd;
        nSubCmds[i] = m_lastRun[i].pCmd ? m_lastRun[i].nSubCmd : 0;
        if (pCmds[i])
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------- input

bool CCmdMgr::SetCaptureCmd(CCommand* pCmd)
{
    if (pCmd && !IsRegistered(pCmd))
        return false;
    m_pCaptureCmd = pCmd;
    return true;
}

CCommand* CCmdMgr::GetInputCmd() const
{
    return m_pCaptureCmd ? m_pCaptureCmd : m_pCurCmd;
}

int CCmdMgr::ForwardMouse(int (CCommand::*handler)(unsigned, const Pt2d&), unsigned nFlags, const QPoint& point)
{
    CDrawDC* dc = gf_GetDrawDC();
    CCommand* cmd = GetInputCmd();
    if (!dc || !cmd)
        return 0;
    m_ptMouseDev = point;
    return (cmd->*handler)(nFlags, dc->DPtoLP(QPointF(point)));
}

int CCmdMgr::OnLButtonDown(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnLButtonDown, nFlags, point);
}

int CCmdMgr::OnLButtonUp(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnLButtonUp, nFlags, point);
}

int CCmdMgr::OnLButtonDblClk(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnLButtonDblClk, nFlags, point);
}

int CCmdMgr::OnRButtonDown(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnRButtonDown, nFlags, point);
}

int CCmdMgr::OnRButtonUp(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnRButtonUp, nFlags, point);
}

int CCmdMgr::OnRButtonDblClk(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnRButtonDblClk, nFlags, point);
}

int CCmdMgr::OnMButtonDown(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnMButtonDown, nFlags, point);
}

int CCmdMgr::OnMButtonUp(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnMButtonUp, nFlags, point);
}

int CCmdMgr::OnMouseMove(unsigned nFlags, const QPoint& point)
{
    return ForwardMouse(&CCommand::OnMouseMove, nFlags, point);
}

int CCmdMgr::OnMouseWheel(unsigned nFlags, short zDelta, const QPoint& point)
{
    CDrawDC* dc = gf_GetDrawDC();
    CCommand* cmd = GetInputCmd();
    if (!dc || !cmd)
        return 0;
    m_ptMouseDev = point;
    return cmd->OnMouseWheel(nFlags, zDelta, dc->DPtoLP(QPointF(point)));
}

int CCmdMgr::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    CCommand* cmd = GetInputCmd();
    return cmd ? cmd->OnKeyDown(nChar, nRepCnt, nFlags) : 0;
}

int CCmdMgr::OnKeyUp(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    CCommand* cmd = GetInputCmd();
    return cmd ? cmd->OnKeyUp(nChar, nRepCnt, nFlags) : 0;
}

int CCmdMgr::OnChar(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    CCommand* cmd = GetInputCmd();
    return cmd ? cmd->OnChar(nChar, nRepCnt, nFlags) : 0;
}

// ---------------------------------------------------------------- control codes and messages

int CCmdMgr::OnCtrlMessage(quint16 nCode, void* pData)
{
    return m_pCurCmd ? m_pCurCmd->OnCtrlMessage(nCode, pData) : 0;
}

int CCmdMgr::OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI)
{
    return m_pCurCmd && pCmdUI ? m_pCurCmd->OnUpdateCtrlMessage(nCode, pCmdUI) : 0;
}

int CCmdMgr::OnGetCtrlMessageString(quint16 nCode, QString& text)
{
    return m_pCurCmd ? m_pCurCmd->OnGetCtrlMessageString(nCode, text) : 0;
}

int CCmdMgr::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    int answered = 0;
    if (nMsg == CMD_CHILD_PICK_CHANGED)
        gf_SendEntityMessage(nMsg, wParam, lParam);
    // By index: a command may register another while handling the message.
    for (size_t i = 0; i < m_cmds.size(); ++i)
    {
        if (m_cmds[i]->OnMessage(nMsg, wParam, lParam))
            ++answered;
    }
    return answered;
}

// ---------------------------------------------------------------- entity windows

// One process-wide list, so the data manager reaches the same windows.
int CCmdMgr::AddEntityWnd(CEntityWnd* pWnd)
{
    return gf_AddEntityWnd(pWnd);
}

void CCmdMgr::RemoveEntityWnd(CEntityWnd* pWnd)
{
    gf_RemoveEntityWnd(pWnd);
}

int CCmdMgr::GetEntityWndCount() const
{
    return gf_GetEntityWndCount();
}

CEntityWnd* CCmdMgr::GetEntityWnd(int i) const
{
    return gf_GetEntityWnd(i);
}

void CCmdMgr::SendEntityMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    gf_SendEntityMessage(nMsg, wParam, lParam);
}

// ---------------------------------------------------------------- drawing

int CCmdMgr::Draw(CDrawDC* pDC, int full)
{
    if (!pDC)
        return 0;
    if (m_pCurCmd)
        return m_pCurCmd->Draw(pDC, full);
    return DrawDocument(pDC, full);
}

int CCmdMgr::DrawDocument(CDrawDC* pDC, int full)
{
    if (!pDC || !m_drawDoc)
        return 0;
    return m_drawDoc(pDC, full);
}

// ---------------------------------------------------------------- status bar

void CCmdMgr::SetPane(int pane, const QString& text)
{
    if (m_pStatus)
        m_pStatus->SetPaneText(pane, text);
}

void CCmdMgr::ShowCoor(double x, double y)
{
    SetPane(STATUS_PANE_COOR, QString::asprintf("%.3f,%.3f", x, y));
}

void CCmdMgr::ShowSnapObject(const QString& text)
{
    SetPane(STATUS_PANE_SNAPOBJECT, text);
}

void CCmdMgr::ShowSnapGuildLine(const QString& text)
{
    SetPane(STATUS_PANE_SNAPGUILDLINE, text);
}

void CCmdMgr::ShowSnapGrid(const QString& text)
{
    SetPane(STATUS_PANE_SNAPGRID, text);
}

void CCmdMgr::ShowTip(const QString& text, int bKeep)
{
    if (bKeep)
    {
        if (m_pCurCmd)
            m_pCurCmd->m_strTip = text;
        else
            m_strTip = text;
    }
    SetPane(STATUS_PANE_TIP, text);
}

void CCmdMgr::ShowTip()
{
    SetPane(STATUS_PANE_TIP, GetTip());
}

QString CCmdMgr::GetTip() const
{
    return m_pCurCmd ? m_pCurCmd->m_strTip : m_strTip;
}

void CCmdMgr::CmdShowTip(CCommand* pCmd, const QString& text)
{
    // An interrupted command keeps its tip for when it resumes.
    if (pCmd == m_pCurCmd)
        SetPane(STATUS_PANE_TIP, text);
}

// ---------------------------------------------------------------- navigation panels

void CCmdMgr::SetDefaultNavDlg(CNavCmdDlg* pNav)
{
    m_pDefaultNav = pNav;
}

CNavCmdDlg* CCmdMgr::GetDefaultNavDlg() const
{
    return m_pDefaultNav.data();
}

int CCmdMgr::CmdAttachNavWindow(const QString& name, CNavCmdDlg* pNav)
{
    CCommand* cmd = GetCmd(name);
    if (!cmd)
        return 0;
    cmd->AttachNavWindow(pNav);
    return 1;
}

CNavCmdDlg* CCmdMgr::NavFor(const CCommand* pCmd) const
{
    CNavCmdDlg* own = pCmd ? pCmd->GetNavWindow() : nullptr;
    return own ? own : m_pDefaultNav.data();
}

void CCmdMgr::ShowNavFor(CCommand* pCmd)
{
    // Only the running command decides which panel shows.
    if (pCmd != m_pCurCmd)
        return;
    CNavCmdDlg* show = NavFor(pCmd);
    std::vector<CNavCmdDlg*> others;
    if (m_pDefaultNav)
        others.push_back(m_pDefaultNav.data());
    for (CCommand* cmd : m_cmds)
    {
        if (CNavCmdDlg* nav = cmd->GetNavWindow())
            others.push_back(nav);
    }
    for (CNavCmdDlg* nav : others)
    {
        if (nav != show)
            nav->ShowWindow(SW_HIDE);
    }
    if (show)
        show->ShowWindow(SW_SHOW);
}

void CCmdMgr::HideNavFor(CCommand* pCmd)
{
    CNavCmdDlg* nav = NavFor(pCmd);
    // The running command's panel stays, also when a leaving command shares it.
    if (nav && (pCmd == m_pCurCmd || nav != NavFor(m_pCurCmd)))
        nav->ShowWindow(SW_HIDE);
}

QWidget* CCmdMgr::GetParantWnd() const
{
    return m_pParent.data();
}
