#pragma once

#include "platform/gometa/Pt2d.h"

class CSectObject;

// A place on a curve: a section, a segment index within it, the parameter on that segment
// (0 at its start, 1 at its end) and the point itself. The section is not owned.
class CTagPoint
{
public:
    CSectObject* m_pSect = nullptr;
    int m_nSeg = 0;
    double m_t = 0.0;
    Pt2d m_pt;

    CTagPoint() = default;
    CTagPoint(CSectObject* sect, int seg, double t, const Pt2d& pt) : m_pSect(sect), m_nSeg(seg), m_t(t), m_pt(pt) {}

    CSectObject* GetSect() const { return m_pSect; }
    int GetSeg() const { return m_nSeg; }
    double GetParam() const { return m_t; }
    Pt2d GetPt() const { return m_pt; }
};
