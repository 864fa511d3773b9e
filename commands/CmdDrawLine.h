#pragma once

#include "commands/DrawCmd.h"

#include <QPointer>

class CEntCurve2d;
class QMenu;

// DRAWLINE: a polyline of straight sections. Every click (on release) or typed point adds a
// point; from the second point on each point is one undo step that creates or extends one curve
// of the document. A right click offers Finish and Input coordinate.
class CCmdDrawLine : public CDrawCmd
{
public:
    // Sub-commands of Run.
    enum { SUB_START = 0, SUB_FINISH = 2, SUB_INPUT = 3 };
    // Items of the right-click menu; the view runs them as SUB_FINISH and SUB_INPUT.
    enum { ID_MENU_FINISH = 32860, ID_MENU_COOR = 32861 };

    CCmdDrawLine();
    ~CCmdDrawLine() override;

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopByOther() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    void ShowPromptMsg() override;

    // Reads a typed point: "x,y" absolute, "@dx,dy" from base, "d<a" (a in degrees) from base;
    // blanks are ignored anywhere. 1 with pt set, or 0 with pt untouched for anything else.
    static int ParseCoordinate(const QString& text, Pt2d& pt, const Pt2d& base);

    // The right-click menu while it is open.
    QMenu* GetPopupMenu() const { return m_pMenu.data(); }

protected:
    bool HasPreview() const override { return m_bHasMouse; }
    void DrawPreview(CDrawDC* dc, QPainter* p) override;

private:
    void AddSegment();
    void Finish();
    void InputCoordinate();
    // True while the curve is a visible, unlocked top-level entity of the document.
    bool IsCurveInDocument() const;

    Pt2d m_ptSegStart;   // start of the next section
    Pt2d m_ptNew;        // the point just given; the rubber band starts here
    Pt2d m_ptLast;       // last accepted point: base of relative and polar input
    Pt2d m_ptMouse;      // the snapped point under the cursor
    bool m_bHasMouse = false;
    CEntCurve2d* m_pCurve = nullptr;   // owned by the document
};
