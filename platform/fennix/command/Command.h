#pragma once

// The base of every tool and operation. A command is registered once with the command manager
// under its name (upper-case by convention) and run by that name with a sub-command number; while
// it runs it receives the view's mouse, keys and control codes through the manager.
//
// The manager's side of a run, which every command can rely on:
// - Before Run is called the manager stores the sub-command as the current one and the run value
//   (GetCurSubCmd, GetRunValue); a command may change both afterwards (tools keep a drag state in
//   the current sub-command).
// - A command replaced by a normal run of another gets StopByOther; one interrupted by a
//   temporary run (value 1), and the default command "PICK" whenever another command runs, gets
//   BreakByOther and later exactly one Continue (or StopByOther when a normal run ends it).
// - StopBySelf ends the command: the interrupted command resumes (Continue), else the default.
//
// Mouse handlers get the mouse flags (MK_* in CmdDefs.h) and the point in document units,
// converted from view pixels through the registered drawing context; the pixel point itself is
// CCmdMgr::GetMouseDevPoint.
// Handlers answer non-zero when they consumed the event.

#include "platform/fennix/command/CmdDefs.h"
#include "platform/gometa/Pt2d.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

class CCmdMgr;
class CCmdUI;
class CDrawDC;
class CFennix;
class CNavCmdDlg;

class CCommand
{
public:
    // mgr may be null: CCmdMgr::RegisterCmd binds the command.
    CCommand(const QString& name, CCmdMgr* mgr);
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // --- virtual operations, in this order
    virtual ~CCommand();
    // The display name of a sub-command (also the name of its undo step); empty by default.
    virtual QString GetSubCmdName(int nSubCmd) const;
    // Whether the command may run with the sub-command; the base answers IsCmdEnable().
    // Overrides AND their own tests with IsCmdEnable().
    virtual bool IsEnable(int nSubCmd) const;
    // The base shows the navigation panel.
    virtual void Run(int nSubCmd, quintptr dwValue);
    // Ends the command: the base tells the manager, which hides its panel and resumes the next.
    virtual void StopBySelf();
    // Another command replaces this one; the base hides the panel.
    virtual void StopByOther();
    // Another command interrupts this one, which resumes later with Continue; the base hides the panel.
    virtual void BreakByOther();
    // Resumes after an interruption; the base shows the panel and the prompt again.
    virtual void Continue();
    virtual int OnLButtonDown(unsigned nFlags, const Pt2d& point);
    virtual int OnLButtonUp(unsigned nFlags, const Pt2d& point);
    virtual int OnLButtonDblClk(unsigned nFlags, const Pt2d& point);
    virtual int OnRButtonDown(unsigned nFlags, const Pt2d& point);
    virtual int OnRButtonUp(unsigned nFlags, const Pt2d& point);
    virtual int OnRButtonDblClk(unsigned nFlags, const Pt2d& point);
    virtual int OnMouseMove(unsigned nFlags, const Pt2d& point);
    virtual int OnMButtonDown(unsigned nFlags, const Pt2d& point);
    virtual int OnMButtonUp(unsigned nFlags, const Pt2d& point);
    // zDelta: the wheel's turn, 120 a notch, positive away from the operator.
    virtual int OnMouseWheel(unsigned nFlags, short zDelta, const Pt2d& point);
    virtual int OnChar(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    virtual int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    virtual int OnKeyUp(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    // A broadcast of the manager (CMD_DOCUMENT_OPENED, CMD_UNIT_CHANGED ...).
    virtual int OnMessage(int nMsg, quintptr wParam, quintptr lParam);
    // A control code (CTRLMSG_*, panel buttons) and the update of its item.
    virtual int OnCtrlMessage(quint16 nCode, void* pData);
    virtual int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI);
    // The status prompt of a control code's item; non-zero when text was set.
    virtual int OnGetCtrlMessageString(quint16 nCode, QString& text);
    // Shows the command's prompt; the base shows its kept tip again.
    virtual void ShowPromptMsg();
    // Draws the view picture: the base draws the document (CCmdMgr::DrawDocument); a command with
    // an overlay calls the base first (or rebuilds the picture itself) and draws the overlay on top.
    // full: redraw the cached document picture too. Returns non-zero when it drew.
    virtual int Draw(CDrawDC* pDC, int full);
    // Shows this command's panel, or the manager's default panel for a command without one, and
    // hides every other panel; HideNavWindow hides the panel ShowNavWindow shows.
    virtual void ShowNavWindow();
    virtual void HideNavWindow();
    virtual void AttachNavWindow(CNavCmdDlg* pNav);
    virtual void DetachNavWindow();

    // --- plain operations
    QString GetCmdName() const { return m_strName; }
    CCmdMgr* GetCmdMgr() const { return m_pMgr; }
    // The registered data manager.
    CFennix* GetDM() const;
    // The framework's gate: bound to a manager, the command's own enable flag set, and no other
    // command holding the mouse capture (no command starts in the middle of another's drag).
    bool IsCmdEnable() const;
    void EnableCmd(bool bEnable) { m_bEnable = bEnable; }
    int GetCategory() const { return m_nCategory; }
    int GetClassValue() const { return m_nClassValue; }
    int GetCurSubCmd() const { return m_nCurSubCmd; }
    quintptr GetRunValue() const { return m_dwRunValue; }
    // The panel attached to this command, null when none.
    CNavCmdDlg* GetNavWindow() const;
    // Keeps text as the command's tip and shows it in the status bar while the command runs.
    void ShowTip(const QString& text);
    QString GetTip() const { return m_strTip; }

protected:
    int m_nCategory = 0;        // CMDCAT_*
    int m_nClassValue = 0;      // CMDCLASS_*
    bool m_bEnable = true;      // the command's own enable flag
    int m_nCurSubCmd = 0;       // the sub-command of the last run (or the tool's state)
    quintptr m_dwRunValue = 0;  // the value of the last run

private:
    friend class CCmdMgr;

    QString m_strName;
    CCmdMgr* m_pMgr;
    QPointer<CNavCmdDlg> m_pNavWnd;
    QString m_strTip;
};
