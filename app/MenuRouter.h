#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QMenuBar;
class CCmdUI;
class CMainFrame;

// The main window's command routing: one QAction per command id (the id in its data), the main
// menu built from them, and the update pass that asks every action's update handler. Commands go
// to their owners in the order view, then frame (which hands the document's and the
// application's on); the first owner with a handler takes it.
//
// The update pass runs when a menu is about to show, after each command and after each input
// event of the frame. A command is dropped when its item's update handler disables it, as a
// disabled menu item or accelerator would be.
class CMenuRouter : public QObject
{
    Q_OBJECT
public:
    explicit CMenuRouter(CMainFrame* frame);

    // Builds the actions and the frame's menu bar (captions in the current language).
    void BuildMenus(QMenuBar* bar);

    // The plug-ins' commands (ids 41000 + index), each under the top-level menu that its parent
    // text names (compared without '&'), made before Help when missing.
    void AddPlugMenus(QMenuBar* bar);

    // The action of a command id (a menu's or a toolbar button's), null when none.
    QAction* GetAction(int id) const;
    static int GetActionId(const QAction* action);

    // Runs the item's update handler, then its command handler unless the item came out
    // disabled; then the update pass. False when the command was dropped or has no handler.
    // Context menus of the commands send their entries here too.
    bool Execute(int id);
    // Asks the owners' update handler of one id; false when no owner has one.
    bool UpdateCmdUI(CCmdUI* pCmdUI);
    // The update pass over every action.
    void UpdateAll();
    // Runs a context menu's chosen item once the menu has closed, as an item of any menu: queued,
    // through the main frame's router, else the active view's handler.
    static void PostCommand(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* NewAction(int id, const QString& text);
    void UpdateAction(QAction* action);
    bool RunCommand(int id);
    void ScheduleUpdate();

    CMainFrame* m_pFrame;
    QHash<int, QAction*> m_actions;      // the first action of each id
    std::vector<QAction*> m_allActions;  // every action, a command in two menus has two
    bool m_bUpdateQueued = false;
    QAction* m_pHelpMenuAction = nullptr;   // the plug-ins' menus go before it
};
