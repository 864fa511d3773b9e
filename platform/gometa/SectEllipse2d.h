#pragma once

#include "platform/gometa/SectObject.h"

class CSectBezier2d;

// Ellipse or elliptic arc: centre + u cos th + v sin th for th from the start to the end
// parameter angle (u and v are conjugate half-diameters, so any affine image of an ellipse
// is held exactly). One segment, one node at the start.
class CSectEllipse2d : public CSectObject
{
public:
    CSectEllipse2d() { ResizeFlags(); }
    CSectEllipse2d(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double startParam, double endParam);

    int GetType() const override { return SECT_ELLIPSE; }
    int GetSegCount() const override { return 1; }
    int GetNodeCount() const override { return 1; }
    Pt2d GetNode(int k) const override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override;
    int Transform(const CMatrix2d& m) override;
    void Destroy() override {}
    int GetSegCurve(int seg, SegCurve& c) const override;

    // 0 (unchanged) when u and v are parallel or the parameter range is empty or goes round
    // more than once (GM_MAX_SWEEP).
    int Create(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double startParam, double endParam);
    // Semi-axes rx, ry, the x axis turned by rotation (radians).
    int Create(const Pt2d& centre, double rx, double ry, double rotation, double startParam, double endParam);
    CSectBezier2d* ConvertToBezier() const;

    Pt2d GetCentre() const { return m_centre; }
    Pt2d GetAxisU() const { return m_u; }
    Pt2d GetAxisV() const { return m_v; }
    double GetStartParam() const { return m_startParam; }
    double GetEndParam() const { return m_endParam; }

protected:
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    Pt2d m_centre;
    Pt2d m_u{1.0, 0.0};
    Pt2d m_v{0.0, 1.0};
    double m_startParam = 0.0;
    double m_endParam = 6.283185307179586;
};
