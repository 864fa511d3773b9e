#pragma once

#include "platform/gometa/SectObject.h"

class CSectBezier2d;
class CSectEllipse2d;

// Full circle: centre, radius, start angle and end angle (end = start + 2 pi runs
// counter-clockwise, start - 2 pi clockwise). One segment, one node at the start angle.
class CSectCircle2d : public CSectObject
{
public:
    CSectCircle2d() { ResizeFlags(); }
    CSectCircle2d(const Pt2d& centre, double radius);

    int GetType() const override { return SECT_CIRCLE; }
    int GetSegCount() const override { return 1; }
    int GetNodeCount() const override { return 1; }
    Pt2d GetNode(int k) const override;
    CSectObject* GetSelfCopy() const override;
    void Reverse() override;
    int Transform(const CMatrix2d& m) override;
    void Destroy() override {}
    int GetSegCurve(int seg, SegCurve& c) const override;

    // Counter-clockwise circle starting at angle 0; 0 (unchanged) unless radius > 0.
    int Create(const Pt2d& centre, double radius);
    CSectBezier2d* ConvertToBezier() const;
    // The same circle as an ellipse section (used when a transformation distorts it).
    CSectEllipse2d* ConvertToEllipse() const;

    Pt2d GetCentre() const { return m_centre; }
    double GetRadius() const { return m_radius; }
    double GetStartAngle() const { return m_startAngle; }
    double GetEndAngle() const { return m_endAngle; }
    void SetCentre(const Pt2d& c) { m_centre = c; }
    void SetRadius(double r) { m_radius = r; }
    void SetStartAngle(double a) { m_startAngle = a; }
    void SetEndAngle(double a) { m_endAngle = a; }

protected:
    // A part of the circle is an arc; the whole of it a circle.
    CSectObject* SubCopy(double p0, double p1) const override;

private:
    Pt2d m_centre;
    double m_radius = 0.0;
    double m_startAngle = 0.0;
    double m_endAngle = 6.283185307179586;
};
