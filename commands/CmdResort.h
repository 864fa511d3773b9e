#pragma once

// "RESORT": shows the marking order of the picks as a dashed path with arrows over the drawing
// and re-sorts it from the panel: by rows (bands across Y, each band by X) or by columns (bands
// across X, each by Y), every band turned to start near where the previous one ended, and
// reversed as a whole on request. One undo step per sort; the command runs until the right
// button or another command ends it.
//
// The picks must share one parent (otherwise nothing moves). The sorted entities stand one after
// another where the first of the old pick list stood, behind the nearest entity before it that
// is not picked, so no entity is ever moved beside itself.

#include "commands/DrawCmd.h"

#include <vector>

class CEntity;

class CCmdResort : public CDrawCmd
{
public:
    static constexpr int MAX_BANDS = 100;
    enum SortBy { SORT_ROWS = 0, SORT_COLUMNS = 1 };

    CCmdResort();

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;
    int Draw(CDrawDC* pDC, int full) override;

    // Re-sorts the picks; nothing with fewer than two picks or picks of different parents.
    void SortPass(int by, int reverse);
    // The new marking order of the entities (SortBy), reversed as a whole on request.
    static std::vector<CEntity*> SortOrder(const std::vector<CEntity*>& picks, int by, int reverse);

    // The point an entity's marking starts at (by kind); false when it has none, the point then
    // (0, 0), or unchanged for a spiral without its fill.
    static bool GetEntityStartPoint(const CEntity* e, Pt2d& point);
    // The path's polyline and arrowheads (three points each) for the start points, arrows of
    // the given length; no arrow on a segment whose ends coincide.
    static void GetOrderPath(const std::vector<Pt2d>& pts, double arrowLen, std::vector<std::vector<Pt2d>>& arrows);

private:
    void DrawOrderPath(CDrawDC* dc);
};
