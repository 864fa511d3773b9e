#pragma once

#include "platform/gometa/SectObject.h"

// Polyline: n points, each a node; n - 1 straight segments.
class CSectLine2d : public CSectObject
{
public:
    CSectLine2d() = default;
    CSectLine2d(const Pt2d& p1, const Pt2d& p2);
    // Copies count points; flags all 0.
    CSectLine2d(int count, const Pt2d* pts);

    int GetType() const override { return SECT_POLYLINE; }
    int GetSegCount() const override;
    int GetNodeCount() const override { return int(m_pts.size()); }
    Pt2d GetNode(int k) const override;
    int SetNode(int k, const Pt2d& p) override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override;
    int Transform(const CMatrix2d& m) override;
    void Destroy() override;
    int GetSegCurve(int seg, SegCurve& c) const override;

    int GetPtCount() const { return int(m_pts.size()); }
    // The point array (GetPtCount points), changed in place by callers; null when empty.
    Pt2d* GetPtArray() { return m_pts.empty() ? nullptr : m_pts.data(); }
    const Pt2d* GetPtArray() const { return m_pts.empty() ? nullptr : m_pts.data(); }
    // Replaces points and flags (flags 0 when none are given). 0 for a negative count.
    int SetPtArray(int count, const Pt2d* pts, const unsigned char* flags = nullptr);
    // Inserts a point before index (index = count appends). 0 when index is out of range.
    int InsertPt(int index, const Pt2d& p, unsigned char flag = 0);

protected:
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    std::vector<Pt2d> m_pts;
};
