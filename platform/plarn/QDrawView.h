#pragma once

// The base of the drawing view: a drawing area with a ruler above and left of it and a scroll bar
// below and right of it.
//
//   +--------+---------------------------+---+
//   | corner | horizontal ruler          |   |
//   +--------+---------------------------+---+
//   | vert.  | drawing area              | v |
//   | ruler  | (GetDrawWnd)              |bar|
//   +--------+---------------------------+---+
//   |        | horizontal scroll bar     |   |
//   +--------+---------------------------+---+
//
// Drawing context: the view works with the registered one (gf_GetDrawDC). The derived view binds
// it to the drawing area (CDrawDC::SetWnd(GetDrawWnd())), so device pixels are pixels of the
// area; every point handed to the input handlers below is in those pixels. The area's resize
// gives the drawing context its new size, and its paint calls OnDraw.
//
// Messages: the view "sends" its messages by calling OnViewMessage synchronously.
// - WM_VIEW_CHANGED (wParam 0, lParam 0) after a scroll-bar move, and after any other change of
//   the drawing context's scale, centre or size (a zoom, a fit, a resize), noticed when the area
//   next paints. Once per change.
// - WM_RULER_GUIDELINE when a guide line is dragged out of a ruler (CQRuler): wParam 0 from the
//   horizontal ruler (a horizontal line), 1 from the vertical ruler (a vertical line).
//
// Scroll bars: they range over a box of document units set by SetScrollBarRange: the drawing
// context's logical extent (SetLogMinX ...), grown by the window box it shows and by an optional
// box (the document's), so the bars never hide what is on screen. One bar step is one pixel at
// the scale of SetScrollBarRange; the positions are the window's top-left corner
// (CDrawDC::GetLogWndOrigin): 0 on the horizontal bar is the box's left edge, 0 on the vertical
// bar its top edge. Moving a bar moves the drawing context's centre along that axis, invalidates
// it and sends WM_VIEW_CHANGED; the derived view recomputes range and positions in reply.

#include "platform/fennix/command/CmdDefs.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <QPoint>
#include <QRgb>
#include <QWidget>

#include <limits>

class CDrawDC;
class CQRuler;
class QScrollBar;
class QGridLayout;

// Sent after a zoom or a scroll.
constexpr int WM_VIEW_CHANGED = 0x401;
// Sent by a ruler when a guide line is dragged out of it; wParam 0 horizontal, else vertical.
constexpr int WM_RULER_GUIDELINE = 0x40a;

class CQDrawView : public QWidget
{
public:
    explicit CQDrawView(QWidget* parent = nullptr);
    ~CQDrawView() override;

    // The drawing area: the window to bind the drawing context to.
    QWidget* GetDrawWnd() const { return m_pArea; }
    CQRuler* GetHorzRuler() const { return m_pHRuler; }
    CQRuler* GetVertRuler() const { return m_pVRuler; }
    QScrollBar* GetHorzScrollBar() const { return m_pHBar; }
    QScrollBar* GetVertScrollBar() const { return m_pVBar; }

    // Both rulers and their corner; hidden rulers leave their room to the drawing area.
    void ShowRuler();
    void HideRuler();
    bool IsRulerShown() const { return m_bRulerShown; }

    // See the scroll bars above. Nothing without a registered drawing context.
    void SetScrollBarRange(const Box2d& extra = Box2d());
    void SetScrollBarPos(const Pt2d& origin);

    // Calls OnViewMessage.
    int SendMessage(int msg, quintptr wParam, quintptr lParam);

    // Maps Qt key codes to the codes of OnKeyDown; 0 for keys without one.
    static unsigned VirtualKey(int qtKey);

protected:
    // Messages of the view (WM_VIEW_CHANGED, WM_RULER_GUIDELINE). Returns the handler's answer;
    // the base handles none (0).
    virtual int OnViewMessage(int msg, quintptr wParam, quintptr lParam);

    // Paints the drawing area. The base puts buffer 1 of the registered drawing context on it, or
    // white where there is none.
    virtual void OnDraw(QPainter* painter);

    // Input of the drawing area; flags are MK_* (CmdDefs.h), points area pixels. The base does
    // nothing. OnMouseWheel: delta in eighths of a degree (120 a notch); true when handled.
    virtual void OnLButtonDown(unsigned flags, const QPoint& point);
    virtual void OnLButtonUp(unsigned flags, const QPoint& point);
    virtual void OnLButtonDblClk(unsigned flags, const QPoint& point);
    virtual void OnRButtonDown(unsigned flags, const QPoint& point);
    virtual void OnRButtonUp(unsigned flags, const QPoint& point);
    virtual void OnRButtonDblClk(unsigned flags, const QPoint& point);
    virtual void OnMButtonDown(unsigned flags, const QPoint& point);
    virtual void OnMButtonUp(unsigned flags, const QPoint& point);
    virtual void OnMouseMove(unsigned flags, const QPoint& point);
    virtual bool OnMouseWheel(unsigned flags, short delta, const QPoint& point);
    // key: VirtualKey of the key; repeat: the repeat count; flags: 0. Keys held with Alt (the
    // menu's and the bars' keys) reach neither these nor OnChar.
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    // ch: a character the key typed (control characters included: 13 Enter, 27 Escape, ...).
    virtual void OnChar(unsigned ch, unsigned repeat, unsigned flags);

private:
    class CDrawArea;
    friend class CDrawArea;

    // True once per change of the drawing context's scale, centre or size.
    bool TakeViewChange();
    void OnScroll(bool horizontal, int value);
    void UpdateRulers();

    QGridLayout* m_pGrid = nullptr;
    QWidget* m_pArea = nullptr;   // a CDrawArea
    CQRuler* m_pHRuler = nullptr;
    CQRuler* m_pVRuler = nullptr;
    QWidget* m_pCorner = nullptr;
    QScrollBar* m_pHBar = nullptr;
    QScrollBar* m_pVBar = nullptr;
    bool m_bRulerShown = true;

    // The scroll bars' box and the scale of their steps.
    Box2d m_scrollBox;
    double m_dScrollScale = 1.0;
    bool m_bSettingBars = false;   // our own range / position changes are no scroll

    // The mapping last reported with WM_VIEW_CHANGED.
    double m_dSeenScale = std::numeric_limits<double>::quiet_NaN();
    Pt2d m_seenCenter;
    int m_nSeenWidth = -1;
    int m_nSeenHeight = -1;
};
