#pragma once

// A 256-value table edited with the mouse: value v at index i lies at (W * i / 255, H - H * v / 255)
// with W and H the full client width and height (each at least 1). A press away from the
// selected points drags a selection rectangle; on release exactly the points inside it (edges
// included, either corner order) are selected. A press within 2 pixels of a selected point
// moves the selection instead: on release every selected value grows by the vertical drag,
// (down.y - release.y) * 255 / H, with no limit to 0 .. 255.
//
// Kept whole although no window of the program shows it.

#include <QPoint>
#include <QWidget>

#include <array>

class CGreyMapWnd : public QWidget
{
    Q_OBJECT

public:
    explicit CGreyMapWnd(QWidget* parent = nullptr);

    std::array<int, 256> m_nValue{};     // index i holds i after construction
    std::array<int, 256> m_bSelected{};  // 0 or 1

    QPoint ToPixel(int index) const;

    // The mouse, in client pixels.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    bool IsSelecting() const { return m_bSelecting; }
    bool IsMoving() const { return m_bMoving; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int W() const;
    int H() const;
    // The selection rectangle from the press to the mouse, edges included.
    QRect Band() const;

    QPoint m_ptDown;
    QPoint m_ptMouse;
    bool m_bSelecting = false;
    bool m_bMoving = false;
};
