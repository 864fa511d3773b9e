#pragma once

// A grey-to-power curve: 2 to 20 control points (grey, power), each 0 .. 255, in increasing grey
// order, joined by an interpolating cubic B-spline (a straight line for two points). A press on a
// point drags it, a press on the curve adds a point there and drags it, Ctrl and a click deletes
// a point; the first and the last point are never deleted. A dragged point stays strictly
// between its neighbours' grey levels. After every release the owner's callback runs.
//
// Pixels: W = width - 1 and H = height - 1 (each at least 1); (g, p) lies at x = W * g / 255,
// y = H - H * p / 255, integer arithmetic.
//
// The table (ComputeTable) is worked out in grey units, not pixels: entry g is the curve's power
// at grey g, rounded and limited to 0 .. 255; greys before the first point take its power, after
// the last point the last one's. The curve is sampled over every span, however many points.

#include <QPoint>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

// The background of the grey controls: columns 0 .. w - 1 from white at the left toward black,
// grey 255 - i * 255 / w, each from row 0 to row h.
void PaintGreyRamp(QPainter& painter, int w, int h);

class CGreyCurveWnd : public QWidget
{
    Q_OBJECT

public:
    struct GreyPt { int grey = 0; int power = 0; };
    static constexpr int MAX_POINTS = 20;

    explicit CGreyCurveWnd(QWidget* parent = nullptr);

    std::vector<GreyPt> m_points;
    // Called after every button release (the scan dialog refreshes its table list).
    std::function<void()> m_onChanged;

    void ComputeTable(unsigned char table[256]) const;
    // 256 client points along the curve (for drawing and hit tests).
    std::vector<QPoint> ComputeCurve() const;

    int HitTestPoint(int x, int y) const;
    bool HitTestCurve(int x, int y) const;
    // Adds a point under the pixel; its index, the index of a point already at that grey, or -1.
    int InsertPoint(int x, int y);
    QPoint ToPixel(const GreyPt& p) const;

    // The mouse, in client pixels.
    void OnLButtonDown(int x, int y, bool ctrl);
    void OnMouseMove(int x, int y, bool ctrl);
    void OnLButtonUp(int x, int y);
    bool IsDragging() const { return m_bDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int W() const;
    int H() const;
    QPoint GetDragPosition() const;

    int m_nDragIndex = -1;
    bool m_bDragging = false;
    QPoint m_ptDown;
    QPoint m_ptMouse;
};
