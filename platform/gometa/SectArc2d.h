#pragma once

#include "platform/gometa/SectObject.h"

class CSectBezier2d;

// Circular arc: centre, radius, start angle and end angle (radians). The arc runs from the
// start angle to the end angle; end > start turns counter-clockwise (Y up), end < start
// clockwise. One segment, two nodes (start and end).
class CSectArc2d : public CSectObject
{
public:
    CSectArc2d() { ResizeFlags(); }
    CSectArc2d(const Pt2d& centre, double radius, double startAngle, double endAngle);

    int GetType() const override { return SECT_ARC; }
    int GetSegCount() const override { return 1; }
    int GetNodeCount() const override { return 2; }
    Pt2d GetNode(int k) const override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override;
    int Transform(const CMatrix2d& m) override;
    void Destroy() override {}
    int GetSegCurve(int seg, SegCurve& c) const override;

    // Each Create returns 0 and leaves the arc unchanged when no arc fits.
    // Centre, radius (> 0) and the two angles (0 < |end - start| <= 2 pi).
    int Create(const Pt2d& centre, double radius, double startAngle, double endAngle);
    // The arc from p1 to p2 that sweeps the given angle: positive counter-clockwise, so a
    // small positive sweep bows to the right of the way from p1 to p2. 0 < |angle| < 2 pi.
    int Create(double angle, const Pt2d& p1, const Pt2d& p2);
    // The arc from p1 through pm to p2; 0 when the three points are collinear or coincide.
    int Create(const Pt2d& p1, const Pt2d& pm, const Pt2d& p2);
    // The arc from start to end whose direction at start is dir; 0 when dir is zero or runs
    // along the line through start and end (no arc), or start and end coincide.
    int Create2(const Pt2d& start, const Pt2d& end, const Pt2d& dir);

    // The same arc as cubic segments of at most 45 degrees (new section, the caller's); the
    // end nodes keep their flags.
    CSectBezier2d* ConvertToBezier() const;

    Pt2d GetCentre() const { return m_centre; }
    double GetRadius() const { return m_radius; }
    double GetStartAngle() const { return m_startAngle; }
    double GetEndAngle() const { return m_endAngle; }
    double GetSweep() const { return m_endAngle - m_startAngle; }
    void SetCentre(const Pt2d& c) { m_centre = c; }
    void SetRadius(double r) { m_radius = r; }
    void SetStartAngle(double a) { m_startAngle = a; }
    void SetEndAngle(double a) { m_endAngle = a; }

protected:
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    Pt2d m_centre;
    double m_radius = 0.0;
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
};

// Shared by arcs, circles and ellipses: cubic pieces of at most 45 degrees of the curve
// c + u cos th + v sin th, th from th0 to th1. Internal to the library.
CSectBezier2d* gb_EllipticToBezier(const Pt2d& c, const Pt2d& u, const Pt2d& v, double th0, double th1,
                                   unsigned char startFlag, unsigned char endFlag);
// Maps centre and sweep of a circular curve under a similarity; 0 when m is not one.
int gb_TransformCircular(const CMatrix2d& m, Pt2d& centre, double& radius, double& startAngle, double& endAngle);
