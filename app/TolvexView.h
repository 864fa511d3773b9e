#pragma once

#include "platform/plarn/QDrawView.h"

#include <QString>

class CCmdMgr;
class CCmdUI;
class CCommand;
class CDrawDC;
class CFennix;
class CFontMgr;
class CUndoMgr;

// The one view of the document. It owns the per-view services (drawing context, data manager,
// command manager, undo manager), registers them in the registry where every other part of the
// program finds them, registers the command objects by name and hands the view's input and
// painting to the command manager.
//
// Life: the owner constructs the view, then calls OnCreate once; a result of -1 means the view
// cannot work and is to be deleted. OnDestroy deletes the services and clears their
// registrations; the destructor calls it when the owner did not.
class CTolvexView : public CQDrawView
{
public:
    explicit CTolvexView(QWidget* parent = nullptr);
    ~CTolvexView() override;

    // Builds and registers the services and commands and starts "PICK". 0, or -1 on failure.
    int OnCreate();
    // Deletes the services in their fixed order, clearing each registration.
    void OnDestroy();

    // --- command routing: the menu items, toolbar buttons, accelerators and context-menu entries
    // that reach the view. Each command id has a command handler and most an update handler.
    // OnCmdMsg: runs the command handler of id; false when the view has none for it.
    bool OnCmdMsg(int id);
    // OnUpdateCmdUI: runs the update handler of pCmdUI->m_nID; false when the view has none.
    bool OnUpdateCmdUI(CCmdUI* pCmdUI);

    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnViewIoState();
    void OnUpdateViewIoState(CCmdUI* pCmdUI);
    // The two repeat entries of the pick tool's context menu.
    void OnRepeatCommand1();
    void OnRepeatCommand2();
    void OnUpdateRepeatCommand1(CCmdUI* pCmdUI);
    void OnUpdateRepeatCommand2(CCmdUI* pCmdUI);
    // Plug-in commands, ids PLUG_CMD_FIRST to PLUG_CMD_LAST.
    void OnPlugCommand(int id);
    void OnUpdatePlugCommand(CCmdUI* pCmdUI);
    // Writes the three snap states into the status bar.
    void UpdateSnapStatus();

    static constexpr int PLUG_CMD_FIRST = 41000;
    static constexpr int PLUG_CMD_LAST = 41199;

    // Camera offsets from "res\param.ini", document units.
    double GetCameraOffsetX() const { return m_dCamOffsetX; }
    double GetCameraOffsetY() const { return m_dCamOffsetY; }

protected:
    // Makes the command registered under a name of the command table (category: the command's
    // CMDCAT_*). Called once per name, in table order, while the services are registered.
    virtual CCommand* NewCommand(const QString& name, int category);

    int OnViewMessage(int msg, quintptr wParam, quintptr lParam) override;
    void OnDraw(QPainter* painter) override;

    void OnLButtonDown(unsigned flags, const QPoint& point) override;
    void OnLButtonUp(unsigned flags, const QPoint& point) override;
    void OnLButtonDblClk(unsigned flags, const QPoint& point) override;
    void OnRButtonDown(unsigned flags, const QPoint& point) override;
    void OnRButtonUp(unsigned flags, const QPoint& point) override;
    void OnMButtonDown(unsigned flags, const QPoint& point) override;
    void OnMButtonUp(unsigned flags, const QPoint& point) override;
    void OnMouseMove(unsigned flags, const QPoint& point) override;
    bool OnMouseWheel(unsigned flags, short delta, const QPoint& point) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;

    int OnMsgViewChanged(quintptr wParam, quintptr lParam);
    int OnMsgRulerGuideLine(quintptr wParam, quintptr lParam);

private:
    // The document picture, set on the command manager: the cached picture (buffer 2) redrawn
    // when full is set or it is stale, copied into the shown buffer, guide lines on top.
    int DrawDocument(CDrawDC* pDC, int full);
    // Under the entities of the document picture, in the cached picture (buffer 2).
    static void DrawGridAndWorkSpace(CDrawDC* pDC);
    void ReadParamIni();
    // The view toggles: flip the configuration flag, then show its effect.
    bool OnViewToggle(int id);
    bool OnUpdateViewToggle(CCmdUI* pCmdUI);
    void RepeatCommand(int which);
    void UpdateRepeatCommand(int which, CCmdUI* pCmdUI);

    CFennix* m_pFennix = nullptr;
    CCmdMgr* m_pCmdMgr = nullptr;
    CUndoMgr* m_pUndoMgr = nullptr;
    CFontMgr* m_pFontMgr = nullptr;
    CDrawDC* m_pDrawDC = nullptr;
    double m_dCamOffsetX = 0.0;
    double m_dCamOffsetY = 0.0;
    bool m_bCreated = false;   // OnCreate ran and OnDestroy did not yet

    // Process-wide: 1 while a paint draws, so that a second one does not draw into the context
    // at the same time.
    static int s_bDrawing;
};
