#pragma once

// "OFFSET": parallel copies of curves.
// - With a pick (dialog mode) the offset dialog asks for the distance and options; the picked
//   outlines are closed, rebuilt into contours and offset together, and the result becomes one
//   new group (pen 0, Z 0), picked alone. The picks are deleted (when asked) only when the
//   offset gives a result; otherwise nothing changes.
// - Without a pick (interactive mode) the operator clicks a curve-like entity, then the side to
//   offset it to; the offset panel gives the distance, the number of copies (at d, 2d, 3d ...)
//   and whether the source goes. Each side click is one undo step and picks the farthest copy,
//   so the next click offsets that one. A click that gives nothing beeps twice and changes
//   nothing.

#include "commands/DrawCmd.h"

#include <memory>
#include <vector>

class CEntity;
class CEntCurve2d;
class CNavOffsetDlg;
struct CPickPoint;

class CCmdOffset : public CDrawCmd
{
public:
    enum State {
        STATE_PICKCURVE = 1,    // waiting for the curve
        STATE_PICKSIDE = 2,     // a curve is picked, waiting for the side
    };
    // Flattening tolerance of ellipses and beziers in interactive mode.
    static constexpr double CHAIN_TOLERANCE = 0.0010000000474974513;

    CCmdOffset();

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    void ShowPromptMsg() override;
    // A change of unit shows the new unit on the panel.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;

    int GetState() const { return m_nState; }

    // The first curve-like entity of the pick list, or null.
    CEntity* FindPickedCurve() const;
    // The first hit whose top-level entity is curve-like.
    bool HitTestCurve(const Pt2d& p, CPickPoint& hit) const;
    // Whether p lies on the side of the picked curve's normal at its nearest point (a right
    // angle counts as that side); true when that cannot be told.
    bool IsOnNormalSide(const Pt2d& p) const;
    // New curves offset from ent's curve by d, with ent's pen; a closed copy starts one length
    // unit (1 mm, or 1/25.4 inch) further along itself.
    static std::vector<std::unique_ptr<CEntCurve2d>> OffsetByChain(const CEntity* ent, double d, double tol);
    // Dialog mode: offsets the picks through the contour library.
    void OffsetByContour(int deleteOld, int inside, int arcCorner, double d);

    // n system beeps (1 to 3).
    static void BeepTimes(int n);
    // Beeps sounded since the program started (they cannot be heard in a test).
    static int GetBeepCount();

private:
    CNavOffsetDlg* GetPanel() const;
    void SideClick(const Pt2d& p);
};
