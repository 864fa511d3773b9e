#include "app/MainFrame.h"

#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QAction>

#include "core/CmdPrompts.h"

// The frame shows the prompts of the shared table in its status bar and tooltips.

QString CMainFrame::GetCommandPrompt(unsigned id)
{
    return CCmdPrompts::GetCommandPrompt(id);
}

bool CMainFrame::GetPanelPrompt(unsigned id, QString& text)
{
    return CCmdPrompts::GetPanelPrompt(id, text);
}

QString CMainFrame::GetPromptPart(const QString& text)
{
    return CCmdPrompts::GetPromptPart(text);
}

QString CMainFrame::GetToolTipPart(const QString& text)
{
    return CCmdPrompts::GetToolTipPart(text);
}

bool CMainFrame::OnToolTipText(unsigned id, QString& text)
{
    const QString prompt = GetCommandPrompt(id);
    if (prompt.isEmpty()) {
        text.clear();
        return false;
    }
    text = GetToolTipPart(prompt);
    return true;
}

int CMainFrame::OnSetMessageString(unsigned id, const QString* text)
{
    if (id == ID_IDLE_MESSAGE) {
        if (CCmdMgr* cmds = gf_GetCmdMgr())
            cmds->ShowTip();
        return 0;
    }
    if (text)
        SetPaneText(STATUS_PANE_TIP, *text);
    else if (id != 0)
        SetPaneText(STATUS_PANE_TIP, GetPromptPart(GetCommandPrompt(id)));
    return 0;
}

void CMainFrame::OnMenuHighlight(QAction* action)
{
    if (!action)
        return;
    m_nHighlightId = unsigned(action->data().toInt());
    m_strHighlightTip = action->statusTip();
    m_bHighlightPending = true;
}

void CMainFrame::OnStatusTip(const QString& tip)
{
    // A menu reports its highlighted item first and then sends that item's status tip; the
    // prompt is read afresh by id, so an item without a prompt empties the pane.
    if (m_bHighlightPending) {
        m_bHighlightPending = false;
        if (tip == m_strHighlightTip) {
            OnSetMessageString(m_nHighlightId);
            return;
        }
    }
    // An empty tip means the highlight was left.
    if (tip.isEmpty())
        OnSetMessageString(ID_IDLE_MESSAGE);
    else
        OnSetMessageString(0, &tip);
}
