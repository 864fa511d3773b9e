#pragma once

// "ZOOM": changes what the view shows, never the document (no undo step).
//   0 zoom in, 1 zoom out (about the window centre), 3 fit the picked entities, 4 fit the
//   document, 10 fit the work area: act at once and end the tool;
//   2 zoom window (box or click, right button zooms out) and 5 pan (drag, right button ends):
//   stay armed.

#include "platform/fennix/command/Command.h"
#include "platform/gometa/Box2d.h"

#include <QCursor>
#include <QPoint>

class CCmdZoom : public CCommand
{
public:
    enum SubCmd
    {
        SUB_ZOOM_IN = 0,
        SUB_ZOOM_OUT = 1,
        SUB_ZOOM_WINDOW = 2,
        SUB_FIT_PICK = 3,
        SUB_FIT_DOCUMENT = 4,
        SUB_PAN = 5,
        SUB_FIT_WORKAREA = 10,
    };

    // The scale (document units per pixel) is kept within these bounds, so that no zoom reaches
    // a scale of zero or maps the drawing beyond what the screen coordinates can hold.
    static constexpr double MIN_SCALE = 1.0e-5;
    static constexpr double MAX_SCALE = 1.0e5;
    // A fit leaves this much room around the box.
    static constexpr double FIT_MARGIN = 1.15;
    // Mouse moves up to this many pixels do not count as a drag.
    static constexpr int DRAG_SLOP = 2;

    explicit CCmdZoom(CCmdMgr* mgr = nullptr);
    ~CCmdZoom() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopBySelf() override;
    void StopByOther() override;
    void BreakByOther() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int Draw(CDrawDC* pDC, int full) override;

    // The work area of the configuration, normalised; empty without a configuration.
    static Box2d GetWorkAreaBox();
    // Shows box in the window with FIT_MARGIN around it (shifted for the rulers when they are
    // shown). Nothing for an empty box or a window without size.
    static void FitBox(CDrawDC* dc, const Box2d& box);
    // Sets the scale within MIN_SCALE and MAX_SCALE; a scale that is not a positive number is
    // ignored.
    static void SetBoundedScale(CDrawDC* dc, double scale);

    bool IsBoxDragging() const { return m_bBoxDrag != 0; }

private:
    // Multiplies the scale by factor (within its bounds) and shows centre in the window's middle.
    static void ZoomAbout(CDrawDC* dc, const Pt2d& centre, double factor);
    QPoint DevPoint(const CDrawDC* dc, const Pt2d& point) const;
    void XorBox(CDrawDC* dc, const QPoint& a, const QPoint& b) const;
    void ShowPanPreview(CDrawDC* dc, const QPoint& point);
    void SetToolCursor(const QCursor& cursor);
    void RestoreCursor();
    // Ends an open drag without applying it: erases the box, gives the mouse back.
    void CancelDrag();

    int m_bBoxDrag = 0;
    int m_bPanDrag = 0;
    QPoint m_ptStart;
    QPoint m_ptLast;
    QCursor m_hZoomCursor;
    QCursor m_hPanCursor;
    bool m_bCursorSet = false;
};
