#include "settings/PrintLayout.h"

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/UnitScale.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PREVIEW_WIDTH = 300;
constexpr int PREVIEW_MIN_HEIGHT = 2;
constexpr double MM_PER_INCH = 25.4;
// The drawing context keeps picture buffers of its pixel size; above this resolution it draws
// at this one and the painter scales up, so a fine printer does not cost gigabytes.
constexpr double MAX_DC_DPI = 300.0;
// mm: the thinnest outline a page gets. One printer dot where that is wider; never a strip a
// printer or a page's raster processor thins to grey or drops.
constexpr double HAIRLINE_MM = 0.1;

// Draws the range through a private drawing context mapped onto a w x h pixel area.
void DrawRange(CFennix* dm, QPainter* painter, const Box2d& extent, int w, int h, bool all, int flags)
{
    CDrawDC dc;
    dc.SetWndSize(w, h);
    dc.SetScale(CPrintLayout::FitScale(extent, w, h));
    dc.SetLogWndCenter(extent.GetCenterPt());
    dc.SetWndDC(painter);
    // Straight onto the device: a page keeps vectors and stays blank outside the picture.
    dc.SetCurBuffer(0);
    const CMatrix2d identity;
    if (all)
        dm->DrawAllEnt(&dc, flags, &identity, 0);
    else
        dm->DrawPickEnt(&dc, flags, &identity, 0);
    dc.SetWndDC(nullptr);
}

// Device dots per pixel of the drawing context at that resolution.
double DrawFactor(double dpi)
{
    return std::max(1.0, dpi / MAX_DC_DPI);
}

} // namespace

CPrintLayout::CPrintLayout()
{
    m_extent.EmptyBox();
    m_placedBox.EmptyBox();
}

CPrintLayout::~CPrintLayout() = default;

int CPrintLayout::UpdateExtent()
{
    m_extent.EmptyBox();
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return 0;
    if (IsPrintAll()) {
        dm->UpdataBoundBox(0);
        m_extent = dm->GetBox();
    } else {
        if (dm->GetPickCount() < 1)
            return 0;
        m_extent = dm->GetPickBox();
    }
    return 1;
}

Box2d CPrintLayout::GetExtentMm() const
{
    if (m_extent.IsEmpty())
        return m_extent;
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg || cfg->m_nUnitType == 0)
        return m_extent;
    const double k = gb_UnitFactor(0);
    return Box2d(gb_ScaleLength(m_extent.x1, k), gb_ScaleLength(m_extent.y1, k), gb_ScaleLength(m_extent.x2, k),
                 gb_ScaleLength(m_extent.y2, k));
}

double CPrintLayout::FitScale(const Box2d& extent, double w, double h)
{
    if (w <= 0 || h <= 0)
        return 1.0;
    return std::max(extent.Width() / w, extent.Height() / h);
}

Box2d CPrintLayout::DeviceBox(const Box2d& placed, double dpiX, double dpiY)
{
    const double px = dpiX / MM_PER_INCH;
    const double py = dpiY / MM_PER_INCH;
    return Box2d(placed.x1 * px, placed.y1 * py, placed.x2 * px, placed.y2 * py);
}

QImage CPrintLayout::RenderPreview() const
{
    CFennix* dm = gf_GetFennix();
    if (!dm || m_extent.IsEmpty())
        return QImage();
    const double ew = m_extent.Width();
    const int h = ew > 0 ? std::max(PREVIEW_MIN_HEIGHT, int(PREVIEW_WIDTH * m_extent.Height() / ew))
                         : PREVIEW_MIN_HEIGHT;
    QImage img(PREVIEW_WIDTH, h, QImage::Format_RGB32);
    img.fill(gf_GetColor(0));
    QPainter p(&img);
    DrawRange(dm, &p, m_extent, PREVIEW_WIDTH, h, IsPrintAll(), 0);
    return img;
}

int CPrintLayout::Print(QPainter* painter, double dpiX, double dpiY) const
{
    CFennix* dm = gf_GetFennix();
    if (!painter || !dm || m_extent.IsEmpty() || m_placedBox.IsEmpty())
        return 0;
    const Box2d dev = DeviceBox(m_placedBox, dpiX, dpiY);
    const double fx = DrawFactor(dpiX), fy = DrawFactor(dpiY);
    const int w = int(dev.Width() / fx);
    const int h = int(dev.Height() / fy);
    if (w < 1 || h < 1)
        return 0;
    painter->save();
    painter->translate(std::trunc(dev.x1), std::trunc(dev.y1));
    painter->scale(fx, fy);
    // Outlines stroke a line in device dots whatever the scale (cosmetic), at least one dot and
    // a hairline wide; a plain pen one unit wide is what a PDF page turned into a faint strip.
    QPen outline(Qt::black, std::max(1.0, HAIRLINE_MM * std::min(dpiX, dpiY) / MM_PER_INCH));
    outline.setCosmetic(true);
    outline.setCapStyle(Qt::RoundCap);
    outline.setJoinStyle(Qt::RoundJoin);
    painter->setPen(outline);
    painter->setBrush(Qt::black);
    // In black, barcodes with their dark areas filled (a printed code is to be scanned), and
    // bitmaps as their pictures, as the view shows them.
    DrawRange(dm, painter, m_extent, w, h, IsPrintAll(),
              ENTDRAW_CALLERCOLOR | ENTDRAW_FILLBARCODE | ENTDRAW_PICTURE);
    painter->restore();
    return 1;
}

CPrintLayout::PrintResult CPrintLayout::PrintTo(QPrinter* printer) const
{
    if (!printer || !gf_GetFennix() || !HasSomethingToPrint())
        return PRINT_NOTHING;
    // A picture too small to draw prints nothing either: no blank page is sent.
    const double dpi = printer->resolution();
    const Box2d dev = DeviceBox(m_placedBox, dpi, dpi);
    if (dev.Width() < DrawFactor(dpi) || dev.Height() < DrawFactor(dpi))
        return PRINT_NOTHING;
    QPainter painter;
    if (!painter.begin(printer))
        return PRINT_FAILED;
    // The page is measured from the paper's corner, not from the printable area.
    painter.translate(-printer->pageRect(QPrinter::DevicePixel).topLeft() +
                      printer->paperRect(QPrinter::DevicePixel).topLeft());
    Print(&painter, dpi, dpi);
    return painter.end() ? PRINT_DONE : PRINT_FAILED;
}
