#pragma once

#include "platform/plarn/QDrawView.h"

#include <QString>
#include <QTimer>

#include <memory>

class CCamera;
class CCameraCalib;
class CCmdMgr;
class CCmdUI;
class CCommand;
class CDlgImgLib;
class CDrawDC;
class CFennix;
class CPrintLayout;
class QPrinter;
class CFontMgr;
class CPlugMgr;
class CTolvexCfg;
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
    // File > Image library: makes the dialog once, shows it on every use.
    void OnFileImgLib();
    CDlgImgLib* GetImgLibDlg() const { return m_pDlgImgLib; }
    // The idle update of the dialogs the view owns.
    void OnIdleUpdateCmdUI();
    // File > System parameter: the settings dialog on a copy of the configuration; OK takes the
    // copy over (converting everything on a change of unit) and saves the configuration file.
    void OnSystemParameter();
    void OnUpdateSystemParameter(CCmdUI* pCmdUI);
    // Printing: File > Print (the print dialog, then one page), print direct (the printer and
    // page setup as last chosen, no dialog) and print preview of the same page.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Prints the layout's page on a printer or preview printer; the view draws nothing
    // meanwhile. 1 printed, 0 nothing to print, -1 the printer failed.
    int OnPrint(QPrinter* printer);
    CPrintLayout* GetPrintLayout() const { return m_pPrintLayout.get(); }
    // Position files: 3253 saves the pick box's corner and size, 3252 puts the pick onto a file's
    // box as one undo step. Both need a pick; neither is on a menu.
    void OnSavePosFile();
    void OnApplyPosFile();
    void OnUpdateSavePosFile(CCmdUI* pCmdUI);
    void OnUpdateApplyPosFile(CCmdUI* pCmdUI);
    static constexpr int ID_APPLY_POSFILE = 3252;
    static constexpr int ID_SAVE_POSFILE = 3253;
    // The file last applied or saved in this run; the open dialog starts with it.
    QString GetLastPosFile() const { return m_strLastPosFile; }
    // Writes the three snap states into the status bar.
    void UpdateSnapStatus();

    static constexpr int PLUG_CMD_FIRST = 41000;
    static constexpr int PLUG_CMD_LAST = 41199;

    // Camera offsets from "res\param.ini", document units.
    double GetCameraOffsetX() const { return m_dCamOffsetX; }
    // A change of unit (f: new units per old): the camera picture keeps its place on the work
    // area (the files were converted with the other lengths).
    void ScaleCameraPlace(double f);
    // What a switch of unit came to: none tried or refused for a length file (the configuration
    // is still to be saved, in the old unit), done (the configuration is saved in the new unit
    // and the files are in), refused because the configuration could not be saved (told).
    enum UnitSwitch { SWITCH_NONE = 0, SWITCH_DONE = 1, SWITCH_REFUSED = 2 };
    // The files and the configuration (live, in its old unit, left as it is) in newUnit as one
    // (CUnitFiles); the operator is told every file that held it back.
    int CommitUnitSwitch(CTolvexCfg* live, int newUnit, const QString& cfgPath);
    double GetCameraOffsetY() const { return m_dCamOffsetY; }

    // --- the camera. When "res\param.ini" asks for one, OnCreate makes it (the drawing
    // context's current camera; the view owns it), reads the calibration and starts timer 11,
    // which refreshes the picture on every 4th tick since the last mouse move. A camera whose
    // creation failed is closed and dropped. OnDestroy closes and deletes the camera before it
    // unregisters and deletes the calibration.
    enum { CAMERA_TIMER = 11, ID_CAMERA_CORNERS = 10026, CAMERA_REFRESH_TICKS = 4 };
    void OnTimer(int id);
    bool IsCameraTimerActive() const { return m_camTimer.isActive(); }
    int GetCameraTimerPeriod() const { return m_camTimer.interval(); }
    int GetCameraRefreshCount() const { return m_nCamRefresh; }
    CCamera* GetCamera() const { return m_pCamera.get(); }
    // Command 10026: places the picture (corners and mirror, or the offset of a calibrated
    // field), stores it in "res\param.ini" and applies it.
    void OnCameraCorners();
    void OnUpdateCameraCorners(CCmdUI* pCmdUI);

protected:
    // Makes the command registered under a name of the command table, each of its own class.
    // Called once per name, in table order, while the services are registered.
    virtual CCommand* NewCommand(const QString& name);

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
    void SetupCamera();
    void ReleaseCamera();
    // The view toggles: flip the configuration flag, then show its effect.
    bool OnViewToggle(int id);
    bool OnUpdateViewToggle(CCmdUI* pCmdUI);
    void RepeatCommand(int which);
    void UpdateRepeatCommand(int which, CCmdUI* pCmdUI);
    // The position files' dialog; the chosen path, empty when not confirmed.
    QString ChoosePosFile(bool open);

    CFennix* m_pFennix = nullptr;
    CCmdMgr* m_pCmdMgr = nullptr;
    CUndoMgr* m_pUndoMgr = nullptr;
    CFontMgr* m_pFontMgr = nullptr;
    CPlugMgr* m_pPlugMgr = nullptr;
    CDrawDC* m_pDrawDC = nullptr;
    double m_dCamOffsetX = 0.0;
    double m_dCamOffsetY = 0.0;
    std::unique_ptr<CPrintLayout> m_pPrintLayout;

    // The camera keys of "res\param.ini" (and of the calibration file's [Camera] section).
    struct CameraParam
    {
        int enabled = 0;
        int calibrate = 0;
        QString type;
        double c1x = 0, c1y = 0, c2x = 0, c2y = 0;
        int mirrorX = 0, mirrorY = 0;
        int timerMs = 50;
        QString califile;
        int light = 0, contrast = 0, exposure = 0;
    };
    CameraParam m_cam;
    std::unique_ptr<CCamera> m_pCamera;
    std::unique_ptr<CCameraCalib> m_pCalib;
    QTimer m_camTimer;
    int m_nCamRefresh = 0;
    bool m_bCreated = false;   // OnCreate ran and OnDestroy did not yet
    CDlgImgLib* m_pDlgImgLib = nullptr;
    QString m_strLastPosFile;

    // Process-wide: 1 while a paint draws, so that a second one does not draw into the context
    // at the same time.
    static int s_bDrawing;
};
