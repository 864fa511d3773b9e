#pragma once

#include "platform/gometa/SectObject.h"

// A single point: one node, no segment.
class CSectPoint2d : public CSectObject
{
public:
    CSectPoint2d() { ResizeFlags(); }
    explicit CSectPoint2d(const Pt2d& p) : m_pt(p) { ResizeFlags(); }

    int GetType() const override { return SECT_POINT; }
    int GetSegCount() const override { return 0; }
    int GetNodeCount() const override { return 1; }
    Pt2d GetNode(int k) const override;
    int SetNode(int k, const Pt2d& p) override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override {}
    int Transform(const CMatrix2d& m) override;
    void Destroy() override {}
    int GetSegCurve(int seg, SegCurve& c) const override;

    Pt2d GetPt() const { return m_pt; }
    void SetPt(const Pt2d& p) { m_pt = p; }

protected:
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    Pt2d m_pt;
};
