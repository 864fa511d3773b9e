#pragma once

#include "core/CmdPrompts.h"
#include "platform/fennix/command/StatusWnd.h"

#include <QBasicTimer>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class CCmdUI;
class CMarkBar;
class CMenuRouter;
class CTolvexDoc;
class CMyDocManager;
class CRecentFileList;
class CNavCmdDlg;
class CNavPickDlg;
class CNavNodeDlg;
class CNavPointDlg;
class CNavOffsetDlg;
class CNavResortDlg;
class CTwainSource;
class CTolvexView;
class CDlgSplash;
class CImageToolBar;
class CObjectListBar;
class CObjectPropertyBar;
class CPenParamBar;
class QToolBar;

// The program's one main window: it holds the view, the status bar the command manager writes
// to, and the autosave timer. The application creates it, calls OnCreate once (0 ok, -1 failure)
// and deletes it at shut-down; the destructor removes the view (its services first) and then
// starts the configured exit program.
class CMainFrame : public QMainWindow, public CStatusWnd
{
    Q_OBJECT
public:
    // Timer 0: one tick a minute drives the autosave.
    static constexpr int AUTOSAVE_TIMER = 0;
    static constexpr int AUTOSAVE_PERIOD_MS = 60000;
    static constexpr int STATUS_PANE_COUNT = 5;
    // Fixed widths of panes 1 to 4 in pixels; pane 0 takes the rest.
    static constexpr int STATUS_PANE_WIDTHS[STATUS_PANE_COUNT - 1] = {100, 50, 50, 50};
    // Commands of the mark bar's function keys.
    static constexpr int ID_LIGHT_KEY = 32826;   // F1
    static constexpr int ID_MARK_KEY = 32824;    // F2
    static constexpr int ID_PARAM_KEY = 32825;   // F3

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The document the view shows and the manager that asks to save it (neither owned).
    void SetDocument(CTolvexDoc* doc) { m_pDoc = doc; }
    CTolvexDoc* GetDocument() const { return m_pDoc; }
    void SetDocManager(CMyDocManager* mgr) { m_pDocMgr = mgr; }
    // The application's recent-file list behind the File menu's entries (not owned).
    void SetRecentFileList(CRecentFileList* list) { m_pRecentFiles = list; }
    // Opens the entry of the recent-file list; an entry whose file is gone is removed.
    void OnOpenRecentFile(int index);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // The recent-file entries of the File menu: the first, and the last of the list.
    static constexpr int ID_FILE_MRU_FIRST = 57616;
    static constexpr int ID_FILE_MRU_LAST = 57621;

    // Registers the frame, creates the view with its services, the status bar and the timer.
    int OnCreate();
    CTolvexView* GetActiveView() const { return m_pView; }
    // The mark bar, docked at the bottom; it owns the marking board (null before OnCreate).
    CMarkBar* GetMarkBar() const { return m_pMarkBar; }
    // The start-up picture, shown by OnCreate; start-up asks it to close at its end.
    CDlgSplash* GetSplash() const { return m_pSplash.get(); }

    // The menu bar's actions and the update pass.
    CMenuRouter* GetMenuRouter() const { return m_pMenuRouter; }
    // The command and update handlers of the frame's items, and of the document's and the
    // application's, which the frame hands on. False when the frame has none for the id.
    bool OnCmdMsg(int id);
    bool OnUpdateCmdUI(CCmdUI* pCmdUI);

    // CStatusWnd
    void SetPaneText(int pane, const QString& text) override;
    QString GetPaneText(int pane) const;

    // Prompt texts: the status prompt, a line feed and the tooltip, in the current language;
    // empty when the id has none. GetPanelPrompt knows the panels' controls, the align
    // commands and Offset; false (text emptied) for any other id.
    static QString GetCommandPrompt(unsigned id);
    static bool GetPanelPrompt(unsigned id, QString& text);
    // The part before the first line feed, and the part after it up to a second one (empty
    // without a line feed), cut to TOOLTIP_MAX_CHARS.
    static QString GetPromptPart(const QString& text);
    static QString GetToolTipPart(const QString& text);
    static constexpr int TOOLTIP_MAX_CHARS = CCmdPrompts::TOOLTIP_MAX_CHARS;
    // The tooltip of an id; false when the id has no prompt text (the default tooltip applies).
    static bool OnToolTipText(unsigned id, QString& text);
    // Shows the status prompt of id in the first pane, or text when given; ID_IDLE_MESSAGE
    // shows the running command's tip again. Returns 0.
    static constexpr unsigned ID_IDLE_MESSAGE = 57345;
    int OnSetMessageString(unsigned id, const QString* text = nullptr);
    // A menu's item was highlighted; its status tip follows.
    void OnMenuHighlight(QAction* action);

    // One timer tick (public so that a test can drive the minutes itself).
    void OnTimer(int id);
    int GetAutoSaveTicks() const { return m_nAutoSaveTicks; }
    bool IsAutoSaveTimerActive() const { return m_autoSaveTimer.isActive(); }
    // Where the last autosave went (empty before the first).
    QString GetLastAutoSavePath() const { return m_strLastAutoSave; }
    // Where autosave writes when the work folder takes no file (tests point it elsewhere).
    void SetAutoSaveFallbackDir(const QString& dir) { m_strFallbackDir = dir; }

    // The frame's close: marks a changed drawing modified so that the save question is asked.
    // False when the operator cancelled.
    bool OnClose();

    // Whether the window can take a command from outside now, as it would from the operator: no
    // modal window or menu is open and no marking run is on (a run serves window messages while
    // it waits for the board).
    bool CanTakeCommand() const;

    // The mark bar's function keys.
    void OnLightKey();
    void OnMarkKey();
    void OnParamKey();

    // File > ScanImage: opens the scanner source on first use, then acquires from it.
    void OnScanImage();
    CTwainSource* GetTwainSource() const { return m_pTwainSource.get(); }

    // The title: "TITLE", else "TOLVEX" and the version; then " - " and the document's name.
    void UpdateTitle();

    // The navigation panels: the strip under the menu that shows the running command's panel.
    CNavCmdDlg* GetNavDefault() const { return m_pNavDefault; }
    // Bar ids of the navigation panels.
    static constexpr int ID_NAV_DEFAULT = 40100;
    static constexpr int ID_NAV_PICK = 40101;
    CNavPickDlg* GetNavPick() const { return m_pNavPick; }
    static constexpr int ID_NAV_NODE = 40113;
    CNavNodeDlg* GetNavNode() const { return m_pNavNode; }
    static constexpr int ID_NAV_POINT = 40119;
    CNavPointDlg* GetNavPoint() const { return m_pNavPoint; }
    // The offset and resort panels share one bar id.
    static constexpr int ID_NAV_OFFSETRESORT = 40117;
    CNavOffsetDlg* GetNavOffset() const { return m_pNavOffset; }
    CNavResortDlg* GetNavResort() const { return m_pNavResort; }
    // The update pass of the bars' and panels' buttons.
    void UpdateBars();

    // The bars. Toolbars: system, draw, zoom, align, modify; docking bars: object list, object
    // property, mark parameter (null before OnCreate).
    CImageToolBar* GetSysBar() const { return m_pSysBar; }
    CImageToolBar* GetDrawBar() const { return m_pDrawBar; }
    CImageToolBar* GetZoomBar() const { return m_pZoomBar; }
    CImageToolBar* GetAlignBar() const { return m_pAlignBar; }
    CImageToolBar* GetModifyBar() const { return m_pModifyBar; }
    CObjectListBar* GetObjectListBar() const { return m_pObjectListBar; }
    CObjectPropertyBar* GetObjectPropertyBar() const { return m_pObjectPropertyBar; }
    CPenParamBar* GetPenParamBar() const { return m_pPenParamBar; }
    // The window around the view: a toolbar docked beside a docking bar stands in it, between
    // that bar's column and the view.
    QMainWindow* GetViewHost() const { return m_pViewHost; }
    // Bar ids of the docking bars, the mark bar, the toolbars and the status bar.
    static constexpr unsigned ID_OBJECTLIST_BAR = 135;
    static constexpr unsigned ID_OBJECTPROPERTY_BAR = 2051;
    static constexpr unsigned ID_PENPARAM_BAR = 2056;
    static constexpr unsigned ID_MARK_BAR = 40007;
    static constexpr unsigned AFX_IDW_TOOLBAR = 59392;
    static constexpr unsigned AFX_IDW_STATUS_BAR = 59393;
    // The first bar of the frame with the id (all five toolbars share AFX_IDW_TOOLBAR: the
    // system toolbar comes first); null when the frame has none.
    QWidget* GetControlBar(unsigned id) const;
    // Docks bar on the side of ref, after it: a toolbar in ref's toolbar area, a docking bar
    // in its dock area.
    void DockBarBeside(QWidget* bar, QWidget* ref);
    // True when the bar ids stored under the profile section name all belong to the frame (or
    // nothing is stored): only then may the stored sizes be restored.
    bool VerifyBarState(const QString& profile) const;
    // Stores the ids of the frame's bars under the profile section name.
    void SaveBarState(const QString& profile) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void CreateStatusBar();
    void OnStatusTip(const QString& tip);
    // Creates the navigation panels in the strip and binds them to their commands.
    bool CreateNavPanels();
    // The five toolbars, the docking bars and their layout by the docking-layout code.
    bool CreateToolBars();
    bool CreateDockingBars();
    void LayoutBars(int faceType);
    void AddControlBar(unsigned id, QWidget* bar);
    // The View items' bars: the bar a toggle shows and hides, null for another id.
    QWidget* ViewItemBar(int id) const;
    void SetTimer(int ms);
    void KillTimer();
    bool AutoSave();
    QString AutoSaveFileName() const;

    int m_nAutoSaveTicks = 0;
    std::unique_ptr<CDlgSplash> m_pSplash;
    CTolvexView* m_pView = nullptr;
    QMainWindow* m_pViewHost = nullptr;
    CMarkBar* m_pMarkBar = nullptr;
    CMenuRouter* m_pMenuRouter = nullptr;
    CTolvexDoc* m_pDoc = nullptr;
    CMyDocManager* m_pDocMgr = nullptr;
    CRecentFileList* m_pRecentFiles = nullptr;
    CNavCmdDlg* m_pNavDefault = nullptr;       // panel of commands without their own
    CNavPickDlg* m_pNavPick = nullptr;
    CNavNodeDlg* m_pNavNode = nullptr;
    CNavPointDlg* m_pNavPoint = nullptr;
    CNavOffsetDlg* m_pNavOffset = nullptr;
    CNavResortDlg* m_pNavResort = nullptr;
    CImageToolBar* m_pSysBar = nullptr;
    CImageToolBar* m_pDrawBar = nullptr;
    CImageToolBar* m_pZoomBar = nullptr;
    CImageToolBar* m_pAlignBar = nullptr;
    CImageToolBar* m_pModifyBar = nullptr;
    CObjectListBar* m_pObjectListBar = nullptr;
    CObjectPropertyBar* m_pObjectPropertyBar = nullptr;
    CPenParamBar* m_pPenParamBar = nullptr;
    // Every bar with its id, in the order of creation.
    std::vector<std::pair<unsigned, QWidget*>> m_controlBars;
    bool m_bBarsCreated = false;
    std::unique_ptr<CTwainSource> m_pTwainSource;   // made by the first scan
    QLabel* m_panes[STATUS_PANE_COUNT] = {};
    QBasicTimer m_autoSaveTimer;
    QString m_strFrameTitle;
    QString m_strLastAutoSave;
    QString m_strFallbackDir;
    bool m_bAutoSaveFailReported = false;
    // The menu item just highlighted, until its status tip arrives.
    unsigned m_nHighlightId = 0;
    QString m_strHighlightTip;
    bool m_bHighlightPending = false;

    // True while an autosave runs, so that a tick dispatched meanwhile does nothing.
    static bool s_bAutoSaving;
};
