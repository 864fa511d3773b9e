#pragma once

#include "platform/gometa/SectObject.h"

class CBezier;

// Chain of cubic segments: 3k + 1 points, k segments, k + 1 nodes; node i is point 3i,
// segment s runs from point 3s through handles 3s + 1 and 3s + 2 to point 3s + 3.
class CSectBezier2d : public CSectObject
{
public:
    CSectBezier2d() = default;
    // A count that is not 3k + 1 is cut down to the nearest 3k + 1 below it.
    CSectBezier2d(int count, const Pt2d* pts);
    CSectBezier2d(const Pt2d& p0, const Pt2d& p1, const Pt2d& p2, const Pt2d& p3);

    int GetType() const override { return SECT_BEZIER; }
    int GetSegCount() const override;
    int GetNodeCount() const override;
    Pt2d GetNode(int k) const override;
    // Moves node k with its handles.
    int SetNode(int k, const Pt2d& p) override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override;
    int Transform(const CMatrix2d& m) override;
    void Destroy() override;
    int GetSegCurve(int seg, SegCurve& c) const override;

    int GetPtCount() const { return int(m_pts.size()); }
    Pt2d* GetPtArray() { return m_pts.empty() ? nullptr : m_pts.data(); }
    const Pt2d* GetPtArray() const { return m_pts.empty() ? nullptr : m_pts.data(); }
    // Replaces points and node flags (count / 3 + 1 of them; 0 when none are given).
    // Returns 0 when count is not 3k + 1 (the points are then cut down as in the constructor).
    int SetPtArray(int count, const Pt2d* pts, const unsigned char* flags = nullptr);
    // Segment seg as a CBezier; 0 when out of range.
    int GetBezier(int seg, CBezier& bez) const;

protected:
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    std::vector<Pt2d> m_pts;
};
