#pragma once

// The view's drawing context. Maps document units (Y up) to device pixels (Y down) and offers the
// primitives every entity and command draws with. This base draws nothing; the window's
// context derives from it and paints into its buffers.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <QPointF>
#include <QRgb>

class CDrawDC
{
public:
    virtual ~CDrawDC() = default;

    // Scale: the length of one pixel in document units (> 0).
    void SetScale(double unitsPerPixel);
    double GetScale() const { return m_dScale; }
    // The document point shown at the centre of the window, and the window size in pixels.
    void SetCenter(const Pt2d& center) { m_center = center; }
    Pt2d GetCenter() const { return m_center; }
    void SetWndSize(int width, int height);
    int GetWndWidth() const { return m_nWidth; }
    int GetWndHeight() const { return m_nHeight; }

    Pt2d DPtoLP(const QPointF& device) const;
    QPointF LPtoDP(const Pt2d& logical) const;
    double DevLenToLogLen(double pixels) const { return pixels * m_dScale; }
    double LogLenToDevLen(double length) const { return length / m_dScale; }
    // The document box the window shows.
    Box2d GetLogWndBox() const;

    // Primitives in document units, drawn with the current colour.
    virtual void SetColor(QRgb color) { m_color = color; }
    QRgb GetColor() const { return m_color; }
    virtual void DrawLine(const Pt2d& a, const Pt2d& b) { (void)a; (void)b; }
    virtual void DrawPolyline(const Pt2d* pts, int count, bool closed = false)
    {
        (void)pts; (void)count; (void)closed;
    }
    // A point mark of a fixed size in pixels.
    virtual void DrawPoint(const Pt2d& p) { (void)p; }

private:
    double m_dScale = 0.1;
    Pt2d m_center;
    int m_nWidth = 0;
    int m_nHeight = 0;
    QRgb m_color = 0xff000000;
};
