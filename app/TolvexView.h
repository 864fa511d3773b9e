#pragma once

#include "platform/plarn/QDrawView.h"

#include <QString>

class CCmdMgr;
class CCommand;
class CDrawDC;
class CFennix;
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
    void ReadParamIni();

    CFennix* m_pFennix = nullptr;
    CCmdMgr* m_pCmdMgr = nullptr;
    CUndoMgr* m_pUndoMgr = nullptr;
    CDrawDC* m_pDrawDC = nullptr;
    double m_dCamOffsetX = 0.0;
    double m_dCamOffsetY = 0.0;
    bool m_bCreated = false;   // OnCreate ran and OnDestroy did not yet

    // Process-wide: 1 while a paint draws, so that a second one does not draw into the context
    // at the same time.
    static int s_bDrawing;
    // Process-wide: ticks of the camera refresh timer since the last mouse move.
    static int s_nCamRefreshCount;
};
