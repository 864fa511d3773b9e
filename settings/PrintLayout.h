#pragma once

// What is printed and where: all entities or the picked ones (the extent, in the document's unit)
// drawn as one picture, scaled uniformly to fit the placed box on the paper (millimetres from
// the paper's top-left corner, y downwards: (x1, y1) is the left-top corner, (x2, y2) the
// right-bottom one). The view owns one layout, so range and placed box carry over from one
// print to the next.

#include "platform/gometa/Box2d.h"

#include <QImage>

class QPainter;
class QPrinter;

class CPrintLayout
{
public:
    enum Flags { PRINT_ALL = 1 };   // bit 0: every entity; clear: the picked ones

    CPrintLayout();
    ~CPrintLayout();

    // Measures what is printed. 0 (extent empty) without a document or, for the picked range,
    // with nothing picked.
    int UpdateExtent();
    void SetPlacedBox(const Box2d& box) { m_placedBox = box; }
    Box2d GetPlacedBox() const { return m_placedBox; }
    Box2d GetExtent() const { return m_extent; }
    // The extent in millimetres, what the paper is measured in, whatever the document's unit.
    Box2d GetExtentMm() const;
    void SetPrintAll(bool all) { m_nFlags = all ? (m_nFlags | PRINT_ALL) : (m_nFlags & ~PRINT_ALL); }
    bool IsPrintAll() const { return (m_nFlags & PRINT_ALL) != 0; }

    // The picture of the extent for the page preview: 300 pixels wide, at least 2 high. Null
    // without a document or with an empty extent.
    QImage RenderPreview() const;

    // Draws the picture into the placed box on a page painted by painter, whose device has
    // dpiX x dpiY dots per inch. 1 when something was drawn; 0 (nothing drawn) without a
    // painter or document, or with an empty extent or placed box.
    int Print(QPainter* painter, double dpiX, double dpiY) const;
    // One page on a printer (or PDF file). No page is begun when there is nothing to print.
    enum PrintResult { PRINT_FAILED = -1, PRINT_NOTHING = 0, PRINT_DONE = 1 };
    PrintResult PrintTo(QPrinter* printer) const;
    // A placed box without area (a scale of 0) prints nothing.
    bool HasSomethingToPrint() const
    {
        return !m_extent.IsEmpty() && m_placedBox.Width() > 0 && m_placedBox.Height() > 0;
    }
    // The placed box in device pixels for that resolution.
    static Box2d DeviceBox(const Box2d& placed, double dpiX, double dpiY);
    // The document units per device pixel that fit the extent into a device box of w x h.
    static double FitScale(const Box2d& extent, double w, double h);

    int m_nFlags = PRINT_ALL;

private:
    Box2d m_extent;
    Box2d m_placedBox;
};
