#pragma once

// A ruler beside the drawing area of a CQDrawView.
//
// It shows the document coordinates of the registered drawing context (gf_GetDrawDC) along one
// edge of the drawing area: the horizontal ruler sits above the area and has its width, the
// vertical ruler sits left of it and has its height, so a ruler pixel and an area pixel at the
// same position along the ruler show the same coordinate. Numbers are document units, that is
// the configuration's unit (mm or inch); the vertical ruler counts upwards (Y up).
//
// Guide lines: pressing the left button on a ruler and dragging past its inner edge into the
// drawing area sends WM_RULER_GUIDELINE to the view, once per drag, with wParam 0 from the
// horizontal ruler (a horizontal line) and 1 from the vertical ruler (a vertical line). Until the
// button is released, the ruler passes the drag's moves and the release on to the drawing area
// (in area pixels), unless the area has taken the mouse itself (CDrawDC::CaptureCursor).

#include <QColor>
#include <QRgb>
#include <QWidget>

class CQDrawView;

class CQRuler : public QWidget
{
public:
    // Thickness of both rulers in pixels.
    static constexpr int THICKNESS = 20;
    // Major ticks are at least this far apart (room for a label), minor ticks at least this far.
    static constexpr int MIN_MAJOR_PIXELS = 50;
    static constexpr int MIN_MINOR_PIXELS = 5;
    // Colour of both rulers until SetColor.
    static constexpr QRgb DEFAULT_COLOR = 0xffececec;

    // The tick pattern at one scale: a labelled major tick every dMajor document units, divided
    // into nMinor parts by minor ticks (1: no minor ticks); labels need nDecimals decimals.
    struct Ticks
    {
        double dMajor = 1.0;
        int nMinor = 1;
        int nDecimals = 0;
    };
    // scale: document units per pixel (> 0). inch: the document unit is the inch, whose ticks
    // below 1 inch are halves, quarters, eighths ...; otherwise steps of 1, 2 or 5 times a power
    // of ten.
    static Ticks CalcTicks(double scale, bool inch);
    // The label of a major tick value: the pattern's decimals without trailing zeros; never "-0".
    static QString FormatLabel(double value, const Ticks& ticks);

    // vertical: the ruler left of the area; otherwise the one above it.
    CQRuler(CQDrawView* view, bool vertical);

    bool IsVertical() const { return m_bVertical; }
    void SetColor(QRgb color);
    QRgb GetColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Passes a mouse event of a drag on to the drawing area, in its pixels.
    void ForwardToArea(QMouseEvent* event);

    CQDrawView* m_pView;
    bool m_bVertical;
    QRgb m_color = DEFAULT_COLOR;
    bool m_bPressed = false;   // the left button went down on this ruler
    bool m_bDragOut = false;   // this drag has left the ruler and sent its message
};
