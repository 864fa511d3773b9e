#include "tests/support/MarkedPicture.h"

#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"

#include <QPainter>
#include <QPainterPath>
#include <ZXing/ReadBarcode.h>

#include <cmath>

namespace {

QImage Blank(const PictureFrame& f)
{
    const int w = std::max(1, int(std::ceil(f.window.Width() * f.pxPerUnit)));
    const int h = std::max(1, int(std::ceil(f.window.Height() * f.pxPerUnit)));
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(255);
    return img;
}

QPointF ToPixel(const PictureFrame& f, double x, double y)
{
    return {(x - f.window.x1) * f.pxPerUnit, (f.window.y2 - y) * f.pxPerUnit};
}

bool IsDark(const QImage& img, int x, int y)
{
    return img.constScanLine(y)[x] < 128;
}

}  // namespace

QImage DrawTrace(const std::vector<SimTraceRec>& trace, const PictureFrame& frame, double spot)
{
    QImage img = Blank(frame);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double d = spot * frame.pxPerUnit;
    p.setPen(QPen(Qt::black, d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Runs of marks become one path each, so their joins are round as the spot's are.
    QPainterPath run;
    bool inRun = false;
    QPointF at;
    auto flush = [&] {
        if (inRun)
            p.drawPath(run);
        run = QPainterPath();
        inRun = false;
    };
    for (const SimTraceRec& r : trace) {
        const QPointF q = ToPixel(frame, r.m_dX, r.m_dY);
        switch (r.m_nKind) {
        case SIMTR_JUMP:
        case SIMTR_LASEROFF:
            flush();
            at = q;
            break;
        case SIMTR_MARK:
            if (!inRun) {
                run.moveTo(at);
                inRun = true;
            }
            // A mark of no length still burns a dot.
            run.lineTo(q == at ? q + QPointF(1e-3, 0.0) : q);
            at = q;
            break;
        case SIMTR_POINT:
            flush();
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(q, d / 2.0, d / 2.0);
            p.restore();
            at = q;
            break;
        default:
            break;
        }
    }
    flush();
    p.end();
    return img;
}

QImage DrawFilled(const std::vector<std::vector<Pt2d>>& outlines, const PictureFrame& frame)
{
    QImage img = Blank(frame);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const auto& run : outlines) {
        QPolygonF poly;
        for (const Pt2d& q : run)
            poly << ToPixel(frame, q.x, q.y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    p.fillPath(path, Qt::black);
    p.end();
    return img;
}

QImage MarkAndDraw(CZelDev& dev, const CEntity& ent, const PictureFrame& frame, double spot)
{
    dev.GetSimBoard()->ClearTrace();
    if (dev.StartList(0) != 0 || dev.MarkEnt(&ent, 0, 0.0, 0.0, nullptr) != 0 || dev.WaitForMarkFinish() != 0)
        return QImage();
    return DrawTrace(dev.GetSimBoard()->GetTrace(), frame, spot);
}

std::string DecodePicture(const QImage& picture, ZXing::BarcodeFormat fmt, int reduce)
{
    // A scanner's optics blur what the spot leaves at a pixel's scale, such as the hole where
    // four rounded corners meet, that the finder's diagonal check would trip over.
    reduce = std::max(1, reduce);
    const QImage img = picture.scaled(std::max(1, picture.width() / reduce), std::max(1, picture.height() / reduce),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ZXing::DecodeHints hints;
    hints.setFormats(fmt);
    hints.setTryHarder(true);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum,
                                int(img.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

double DarkMismatch(const QImage& img, const QImage& reference)
{
    if (img.size() != reference.size())
        return 1.0;
    long long dark = 0, differ = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool r = IsDark(reference, x, y);
            dark += r;
            differ += r != IsDark(img, x, y);
        }
    return dark ? double(differ) / double(dark) : 1.0;
}
