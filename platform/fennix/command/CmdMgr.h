#pragma once

// The command manager of a view: owns the registered commands, keeps the running one, and hands
// it the view's input, control codes and repaints.
//
// Running (see also Command.h):
// - Run makes a command the running one: a normal run replaces the running command (StopByOther)
//   and ends every interrupted one; a temporary run (value 1) interrupts the running command
//   (BreakByOther), which resumes (Continue) when the temporary one ends itself. Temporary runs
//   nest. Running the running command again only calls its Run with the new sub-command.
// - The default command "PICK" runs whenever no other does: it is interrupted by every other
//   command and resumes when they end; it never ends itself.
// - Run does not ask IsEnable: callers (update handlers) do.
// - The mouse capture (SetCaptureCmd) ends when the running command changes.
//
// Remembered runs (GetLastRunCommand): the runs of commands of class CMDCLASS_REPEAT, two distinct
// commands, entry 0 the most recent; running a remembered command again moves it to entry 0 with
// its new sub-command.

#include "platform/fennix/command/CmdDefs.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class QWidget;
class CCmdUI;
class CCommand;
class CDrawDC;
class CEntityWnd;
class CNavCmdDlg;
class CStatusWnd;
class Pt2d;

class CCmdMgr
{
public:
    // pParent: the view, owner of the commands' message boxes and menus.
    explicit CCmdMgr(QWidget* pParent = nullptr);
    CCmdMgr(const CCmdMgr&) = delete;
    CCmdMgr& operator=(const CCmdMgr&) = delete;

    // Draws the view picture: the running command's Draw (the document, then its overlay), or
    // the document alone when no command runs. full: redraw the cached document picture too
    // (1 at paint time). Nothing without a drawing context; returns non-zero when it drew.
    virtual int Draw(CDrawDC* pDC, int full);
    // Deletes every registered command.
    virtual ~CCmdMgr();

    // --- commands
    // Takes ownership in every case and binds the command to this manager. Fails (0) for a null
    // command, an empty name, or a name already registered (compared without case): the refused
    // command is deleted. A command registered already is left alone.
    int RegisterCmd(CCommand* pCmd);
    // The registered command of that name (without case), null when none.
    CCommand* GetCmd(const QString& name) const;

    // 1 when the command was started; 0 for an unknown name or a command not registered here.
    int Run(const QString& name, int nSubCmd, quintptr dwValue = 0);
    int Run(CCommand* pCmd, int nSubCmd, quintptr dwValue = 0);
    // Runs the command as a temporary one whatever the value (which then carries the command's
    // own meaning only). Results as Run.
    int RunTemporary(const QString& name, int nSubCmd, quintptr dwValue);
    // The command's IsEnable; false for an unknown name.
    bool IsEnable(const QString& name, int nSubCmd) const;
    bool IsEnable(const CCommand* pCmd, int nSubCmd) const;
    CCommand* GetCurCmd() const { return m_pCurCmd; }
    // Empty when no command runs.
    QString GetCurCmdName() const;
    // Fills two entries (null command when none); returns how many are set.
    int GetLastRunCommand(CCommand* pCmds[2], int nSubCmds[2]) const;
    // Brings the commands to the state of a new document: every command but the default one is
    // stopped (StopByOther) and the default command runs with sub-command 0.
    void Reset();

    // --- input. Mouse and keys go to the capture command while one is set, else to the running
    // command, and return its answer (0 without one). Mouse points are view pixels: they reach
    // the command in document units through the registered drawing context; without a drawing
    // context nothing is forwarded. The wheel is the command's alone: the manager adds nothing.
    // A registered command or null; false for a command not registered here.
    bool SetCaptureCmd(CCommand* pCmd);
    CCommand* GetCaptureCmd() const { return m_pCaptureCmd; }
    int OnLButtonDown(unsigned nFlags, const QPoint& point);
    int OnLButtonUp(unsigned nFlags, const QPoint& point);
    int OnLButtonDblClk(unsigned nFlags, const QPoint& point);
    int OnRButtonDown(unsigned nFlags, const QPoint& point);
    int OnRButtonUp(unsigned nFlags, const QPoint& point);
    int OnRButtonDblClk(unsigned nFlags, const QPoint& point);
    int OnMButtonDown(unsigned nFlags, const QPoint& point);
    int OnMButtonUp(unsigned nFlags, const QPoint& point);
    int OnMouseMove(unsigned nFlags, const QPoint& point);
    int OnMouseWheel(unsigned nFlags, short zDelta, const QPoint& point);
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    int OnKeyUp(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    int OnChar(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    // The view pixel of the mouse event being (or last) forwarded.
    QPoint GetMouseDevPoint() const { return m_ptMouseDev; }

    // --- control codes go to the running command; 0 without one.
    int OnCtrlMessage(quint16 nCode, void* pData);
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI);
    int OnGetCtrlMessageString(quint16 nCode, QString& text);
    // Broadcast to every registered command in the order of registration; returns how many
    // answered non-zero.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam);

    // --- entity windows: the data manager tells them of entity changes through this list.
    // 0 for null or a window added already.
    int AddEntityWnd(CEntityWnd* pWnd);
    // An owner removes its window before deleting it.
    void RemoveEntityWnd(CEntityWnd* pWnd);
    int GetEntityWndCount() const;
    CEntityWnd* GetEntityWnd(int i) const;
    // Sends the notification to every entity window, in the order they were added.
    void SendEntityMessage(int nMsg, quintptr wParam, quintptr lParam);

    // --- drawing the document. The owner of the data manager sets the function that draws the
    // document picture (cached picture redrawn when full is set, then put into the shown buffer).
    void SetDrawDocFunc(std::function<int(CDrawDC*, int)> func) { m_drawDoc = std::move(func); }
    // 0 without a drawing context or a function.
    int DrawDocument(CDrawDC* pDC, int full);

    // --- status bar (nothing while none is set; its owner clears it before deleting it)
    void SetStatusWnd(CStatusWnd* pStatus) { m_pStatus = pStatus; }
    // "x,y" with three decimals.
    void ShowCoor(double x, double y);
    void ShowSnapObject(const QString& text);
    void ShowSnapGuildLine(const QString& text);
    void ShowSnapGrid(const QString& text);
    // Shows text in the message pane; bKeep non-zero makes it the running command's tip, which
    // ShowTip() shows again (a tip shown with 0 lasts until then).
    void ShowTip(const QString& text, int bKeep);
    void ShowTip();
    QString GetTip() const;

    // --- navigation panels
    void SetDefaultNavDlg(CNavCmdDlg* pNav);
    CNavCmdDlg* GetDefaultNavDlg() const;
    // Attaches the panel to the command of that name; 0 for an unknown name.
    int CmdAttachNavWindow(const QString& name, CNavCmdDlg* pNav);

    QWidget* GetParantWnd() const;

private:
    friend class CCommand;

    bool IsRegistered(const CCommand* pCmd) const;
    CCommand* GetDefaultCmd() const;
    CCommand* GetInputCmd() const;
    int ForwardMouse(int (CCommand::*handler)(unsigned, const Pt2d&), unsigned nFlags, const QPoint& point);
    void SetCurrent(CCommand* pCmd);
    void SwitchNormal(CCommand* pCmd);
    void SwitchTemporary(CCommand* pCmd);
    void StartCmd(CCommand* pCmd, int nSubCmd, quintptr dwValue);
    int RunAs(CCommand* pCmd, int nSubCmd, quintptr dwValue, bool temporary);
    void Remember(CCommand* pCmd, int nSubCmd);
    // From CCommand.
    void CmdStopBySelf(CCommand* pCmd);
    void CmdShowTip(CCommand* pCmd, const QString& text);
    void ShowNavFor(CCommand* pCmd);
    void HideNavFor(CCommand* pCmd);
    CNavCmdDlg* NavFor(const CCommand* pCmd) const;
    void SetPane(int pane, const QString& text);

    QPointer<QWidget> m_pParent;
    std::vector<CCommand*> m_cmds;          // owned, in the order of registration
    CCommand* m_pCurCmd = nullptr;
    std::vector<CCommand*> m_interrupted;   // interrupted commands, the next to resume last
    CCommand* m_pCaptureCmd = nullptr;
    struct LastRun
    {
        CCommand* pCmd = nullptr;
        int nSubCmd = 0;
    };
    LastRun m_lastRun[2];
    QPoint m_ptMouseDev;
    std::function<int(CDrawDC*, int)> m_drawDoc;
    CStatusWnd* m_pStatus = nullptr;
    QString m_strTip;                       // the tip while no command runs
    QPointer<CNavCmdDlg> m_pDefaultNav;
};
