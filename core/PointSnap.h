#pragma once

// The snap search of the interactive tools: the nearest snap point of the document within
// 10 pixels for a mask (CFennix::GetAllSnapPoint), remembered with its kind so that the view can
// mark it, and the catch of a moved box by the guide lines.

#include "platform/fennix/model/PickParam.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

class CDrawDC;

class CPointSnap
{
public:
    static constexpr int SNAP_PIXELS = 10;

    // The snapped point, or p when nothing lies within 10 pixels (the kind is then 0).
    Pt2d Snap(const Pt2d& p, int mask);
    const SnapPointParam& GetParam() const { return m_param; }
    bool IsSnapped() const { return m_param.m_nKind != 0; }
    Pt2d GetResult() const { return m_param.m_ptResult; }
    // Forgets the last snap point (no marker any more).
    void Clear() { m_param.m_nKind = 0; }
    // Marks the last snap point in the current buffer; nothing when there is none.
    void DrawMark(CDrawDC* dc) const;

    // box is where a drag would put the moved box; p is moved by the correction that puts the
    // nearer box edge on the nearest guide line closer than twice the pick tolerance,
    // independently in X and Y (the upper or right edge on a tie). Only with the configuration's
    // snap-to-guide-line on. True when a line caught the box.
    static bool SnapBoxToGuideLines(const Box2d& box, Pt2d& p);

private:
    SnapPointParam m_param;
};
