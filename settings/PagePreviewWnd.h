#pragma once

// The sheet of the page setup: grey ground, the paper with a shadow, the margins as a dotted
// frame and, when a picture is set, the picture stretched into its placed rectangle (clipped to
// the paper and to the margins grown by one pixel) with a dotted blue outline. Lengths in mm;
// the rectangles are pixels of this window, set by painting. A drag of the picture is reported
// to the owner as the picture's new left-top corner in pixels.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class CPagePreviewWnd : public QWidget
{
public:
    explicit CPagePreviewWnd(QWidget* parent = nullptr);

    double m_dPaperWidth = 210.0, m_dPaperHeight = 297.0;
    double m_dPicWidth = 1.0, m_dPicHeight = 1.0;   // natural size x scale
    double m_dMarginLeft = 10.0, m_dMarginRight = 10.0, m_dMarginTop = 10.0, m_dMarginBottom = 10.0;
    double m_dPicX = 0.0, m_dPicY = 0.0;
    QImage m_picture;   // null: no picture

    // Lays out the rectangles for the current size (painting does it too).
    void Layout();
    QRect GetPaperRect() const { return m_rcPaper; }
    QRect GetMarginRect() const { return m_rcMargin; }
    QRect GetPictureRect() const { return m_rcPicture; }
    // Pixel column / row to the offset from the left / top margin in mm (both by the vertical
    // pixels per mm).
    double PixelToX(int column) const;
    double PixelToY(int row) const;

    // Called with the picture's new left-top pixel while a drag moves it; last: button up.
    std::function<void(QPoint corner, bool last)> m_onDrag;
    bool IsDragging() const { return m_bDragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect m_rcPaper, m_rcMargin, m_rcPicture;
    bool m_bDragging = false;
    QPoint m_dragStart, m_picStart, m_current;
};
