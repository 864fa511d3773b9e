#include "platform/fennix/model/EntBitmap.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

REGISTER_ENTITY_KIND(CEntBitmap, ENT_BITMAP)

namespace {

constexpr double DOTS_PER_METER_PER_DPI = 1.0 / 0.0254;

// The unit square's point of each datum index.
const Pt2d DATUM_UV[9] = {{0.0, 0.0}, {0.5, 0.0}, {1.0, 0.0}, {1.0, 0.5}, {1.0, 1.0},
                          {0.5, 1.0}, {0.0, 1.0}, {0.0, 0.5}, {0.5, 0.5}};

bool Finite(double v)
{
    return std::isfinite(v);
}

// The resolution stored with a picture, when it is one a person would set.
double PictureDpi(int dotsPerMeter, int fallback)
{
    const double dpi = dotsPerMeter / DOTS_PER_METER_PER_DPI;
    if (dpi >= CEntBitmap::MIN_DPI && dpi <= CEntBitmap::MAX_DPI)
        return dpi;
    return std::clamp(fallback, CEntBitmap::MIN_DPI, CEntBitmap::MAX_DPI);
}

// Whether the segment a-b comes into the box (Liang-Barsky clipping).
bool SegmentInBox(const Pt2d& a, const Pt2d& b, const Box2d& box)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool InQuad(const Pt2d corners[4], const Pt2d& p)
{
    // Inside a convex quadrilateral: the same side of every edge (either winding).
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const Pt2d& a = corners[i];
        const Pt2d& b = corners[(i + 1) % 4];
        const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        pos += c > 0.0;
        neg += c < 0.0;
    }
    return pos == 0 || neg == 0;
}

} // namespace

CEntBitmap::CEntBitmap()
{
    for (int i = 0; i < 256; ++i)
        m_greyTable[i] = quint8(i);
    m_curvePoints[0] = {0, 0};
    m_curvePoints[1] = {255, 255};
    if (const CTolvexCfg* cfg = gf_GetCfg())
        m_nDpiX = m_nDpiY = std::clamp(cfg->m_nBmpDpi, MIN_DPI, MAX_DPI);
}

double CEntBitmap::UnitsPerInch()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType != 0 ? 1.0 : 25.4;
}

// ---------------------------------------------------------------- images

int CEntBitmap::LoadImageFile(const QString& path, const Pt2d& pos, int* result)
{
    CDIB pic;
    if (result)
        *result = CDIB::READ_FAILED;
    if (path.isEmpty() || !pic.LoadImageFile(path, result))
        return 0;
    if (!TakeSource(pic, pos))
        return 0;
    m_strFileName = path;
    return 1;
}

QString CEntBitmap::TooLargeMessage(const QString& path)
{
    return gf_Str(QStringLiteral("PICTURE_TOOLARGE"),
                  QStringLiteral("The picture %1 is larger than %2 pixels, or %3 pixels a side, the most a bitmap may have."))
        .arg(path)
        .arg(CDIB::kMaxPixels)
        .arg(CDIB::kMaxSide);
}

int CEntBitmap::Create(const QImage& image, const Pt2d& pos)
{
    CDIB pic;
    if (!pic.Create(image) || !pic.IsValid())
        return 0;
    if (!TakeSource(pic, pos))
        return 0;
    m_strFileName.clear();
    return 1;
}

int CEntBitmap::TakeSource(const CDIB& pic, const Pt2d& pos)
{
    if (!pic.IsValid() || !Finite(pos.x) || !Finite(pos.y))
        return 0;
    const QImage& img = pic.GetImage();
    const double unit = UnitsPerInch();
    double w = pic.GetWidth() / PictureDpi(img.dotsPerMeterX(), m_nDpiX) * unit;
    double h = pic.GetHeight() / PictureDpi(img.dotsPerMeterY(), m_nDpiY) * unit;
    if (IsDynamic() && (m_nFlags & BMPFIX_WIDTH) && Finite(m_dFixedWidth) && m_dFixedWidth > 0.0)
        w = m_dFixedWidth;
    if (IsDynamic() && (m_nFlags & BMPFIX_HEIGHT) && Finite(m_dFixedHeight) && m_dFixedHeight > 0.0)
        h = m_dFixedHeight;
    // The orientation stays (a rotated or mirrored bitmap keeps turning the same way).
    Pt2d ax = m_matrix.TransformVec(Pt2d(1.0, 0.0));
    Pt2d ay = m_matrix.TransformVec(Pt2d(0.0, 1.0));
    const double lx = ax.Length(), ly = ay.Length();
    ax = lx > 0.0 && Finite(lx) ? ax / lx : Pt2d(1.0, 0.0);
    ay = ly > 0.0 && Finite(ly) ? ay / ly : Pt2d(0.0, 1.0);
    CMatrix2d m;
    m.m[0][0] = ax.x * w;
    m.m[0][1] = ax.y * w;
    m.m[1][0] = ay.x * h;
    m.m[1][1] = ay.y * h;
    m.m[2][0] = pos.x;
    m.m[2][1] = pos.y;
    if (!IsTransformable(m))
        return 0;
    m_src = pic;
    m_matrix = m;
    FilterBitmap();
    UpdateBox(UPDATEBOX_SELF);
    return 1;
}

int CEntBitmap::ProcessImage(CDIB& img, int scanFlags, double bright, double contrast)
{
    if (!img.IsValid())
        return 0;
    if (scanFlags & BMP_MIRRORX)
        img.MirrorX();
    if (scanFlags & BMP_MIRRORY)
        img.MirrorY();
    if (scanFlags & BMP_INVERT)
        img.Invert();
    if (scanFlags & BMP_GRAY)
        img.ToGreyScale();
    if (scanFlags & BMP_LIGHTEN)
        img.ToLighten(bright, contrast);
    if (scanFlags & BMP_DITHER)
        img.JarvisDither();
    return 1;
}

int CEntBitmap::FilterBitmap()
{
    Rebuild();
    return m_proc.IsValid() ? 1 : 0;
}

CEntBitmap::BuildKey CEntBitmap::CurrentKey() const
{
    BuildKey k;
    k.flags = m_nFlags & BMPFIX_DPI;
    k.scanFlags = m_nScanFlags & (BMP_MIRRORX | BMP_MIRRORY | BMP_INVERT | BMP_GRAY | BMP_LIGHTEN | BMP_DITHER);
    k.bright = m_dBright;
    k.contrast = m_dContrast;
    // The grid follows the size only with fixed DPI.
    if (k.flags) {
        k.dpiX = m_nDpiX;
        k.dpiY = m_nDpiY;
        k.width = GetWidth();
        k.height = GetHeight();
    }
    return k;
}

void CEntBitmap::Rebuild() const
{
    m_bStale = false;
    m_built = CurrentKey();
    m_proc = m_src;
    if (!m_proc.IsValid())
        return;
    if (m_nFlags & BMPFIX_DPI) {
        const double inchW = GetWidth() / UnitsPerInch();
        const double inchH = GetHeight() / UnitsPerInch();
        const double dpiX = std::clamp(m_nDpiX, MIN_DPI, MAX_DPI);
        const double dpiY = std::clamp(m_nDpiY, MIN_DPI, MAX_DPI);
        double pw = std::clamp(std::round(inchW * dpiX), 1.0, double(CDIB::kMaxSide));
        double ph = std::clamp(std::round(inchH * dpiY), 1.0, double(CDIB::kMaxSide));
        // Past the pixel limit the grid gets coarser, as it does past the longest side.
        if (const double over = pw * ph / double(CDIB::kMaxPixels); Finite(over) && over > 1.0) {
            pw = std::max(1.0, std::floor(pw / std::sqrt(over)));
            ph = std::max(1.0, std::floor(ph / std::sqrt(over)));
        }
        if (Finite(pw) && Finite(ph))
            m_proc.Resample(int(pw), int(ph));
    }
    ProcessImage(m_proc, m_nScanFlags, m_dBright, m_dContrast);
}

const CDIB* CEntBitmap::GetProcessedImage() const
{
    if (!m_src.IsValid())
        return nullptr;
    // Values set directly (the page, a file) are seen here as well as through FilterBitmap.
    if (m_bStale || !m_proc.IsValid() || !(m_built == CurrentKey()))
        Rebuild();
    return m_proc.IsValid() ? &m_proc : nullptr;
}

int CEntBitmap::ReloadFile()
{
    const Pt2d keep = GetDatumPoint(m_nDatum);
    CEntBitmap loaded(*this);
    if (!loaded.LoadImageFile(m_strFileName, GetPosPoint()))
        return 0;
    const Pt2d moved = loaded.GetDatumPoint(m_nDatum);
    CMatrix2d shift;
    shift.Move(keep.x - moved.x, keep.y - moved.y);
    loaded.m_matrix = loaded.m_matrix * shift;
    m_src = loaded.m_src;
    m_matrix = loaded.m_matrix;
    m_bStale = true;
    UpdateBox(UPDATEBOX_SELF);
    return 1;
}

// ---------------------------------------------------------------- placement

double CEntBitmap::GetWidth() const
{
    return m_matrix.TransformVec(Pt2d(1.0, 0.0)).Length();
}

double CEntBitmap::GetHeight() const
{
    return m_matrix.TransformVec(Pt2d(0.0, 1.0)).Length();
}

Pt2d CEntBitmap::GetDatumPoint(int datum) const
{
    return m_matrix.TransformPt(DATUM_UV[std::clamp(datum, 0, 8)]);
}

void CEntBitmap::GetOutline(Pt2d corners[4], const CMatrix2d* m) const
{
    const CMatrix2d mm = m ? m_matrix * *m : m_matrix;
    const Pt2d uv[4] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    for (int i = 0; i < 4; ++i)
        corners[i] = mm.TransformPt(uv[i]);
}

void CEntBitmap::GetShownDpi(double& dpiX, double& dpiY) const
{
    dpiX = dpiY = 0.0;
    if (m_nFlags & BMPFIX_DPI) {
        dpiX = m_nDpiX;
        dpiY = m_nDpiY;
        return;
    }
    const CDIB* img = GetProcessedImage();
    const double w = GetWidth(), h = GetHeight();
    if (!img || !(w > 0.0) || !(h > 0.0))
        return;
    dpiX = img->GetWidth() / w * UnitsPerInch();
    dpiY = img->GetHeight() / h * UnitsPerInch();
}

void CEntBitmap::ScaleLengths(double factor)
{
    if (!Finite(factor) || factor <= 0.0)
        return;
    for (double* v : {&m_dFixedWidth, &m_dFixedHeight, &m_dBiDirOffset, &m_dAllOffset, &m_dAccDist, &m_dDecDist})
        *v = gb_ScaleLength(*v, factor);
}

Box2d CEntBitmap::CalcOwnBox() const
{
    if (!m_src.IsValid())
        return Box2d();
    Pt2d c[4];
    GetOutline(c);
    Box2d b;
    for (const Pt2d& p : c)
        b += p;
    return b;
}

int CEntBitmap::Transform(const CMatrix2d& m, int kind)
{
    if (!IsTransformable(m) || !IsTransformable(m_matrix * m))
        return 0;
    const double w = GetWidth(), h = GetHeight();
    m_matrix = m_matrix * m;
    // A fixed-DPI grid follows the new size; the image is made again when it is next needed.
    if ((m_nFlags & BMPFIX_DPI) && (std::fabs(GetWidth() - w) > 1e-9 || std::fabs(GetHeight() - h) > 1e-9))
        m_bStale = true;
    return CEntity::Transform(m, kind);
}

// ---------------------------------------------------------------- hit tests and drawing

int CEntBitmap::HitTest(const Pt2d& p, CPickParam& param)
{
    if (IsHide() || param.IsDone() || !m_src.IsValid())
        return 0;
    const double tol = Finite(param.m_dTol) && param.m_dTol > 0.0 ? param.m_dTol : 0.0;
    if (!m_arrayBox.IsContains(p, tol))
        return 0;
    std::vector<Pt2d> arrayOffsets;
    for (const Pt2d& o : GetCopyOffsets(arrayOffsets)) {
        Box2d near(p.x - o.x - tol, p.y - o.y - tol, p.x - o.x + tol, p.y - o.y + tol);
        Pt2d c[4];
        GetOutline(c);
        bool hit = InQuad(c, p - o);
        for (int i = 0; i < 4 && !hit; ++i)
            hit = SegmentInBox(c[i], c[(i + 1) % 4], near);
        if (hit) {
            CPickPoint h;
            h.m_pEnt = this;
            h.m_pt = p;
            param.AddHit(h);
            return 1;
        }
    }
    return 0;
}

bool CEntBitmap::IntersectWithBox(const Box2d& box, double tol) const
{
    if (box.IsEmpty() || IsHide() || !m_src.IsValid())
        return false;
    if (!Finite(tol) || tol < 0.0)
        tol = 0.0;
    if (!m_arrayBox.IsIntersect(box, tol))
        return false;
    std::vector<Pt2d> arrayOffsets;
    for (const Pt2d& o : GetCopyOffsets(arrayOffsets)) {
        Box2d q(box.x1 - tol - o.x, box.y1 - tol - o.y, box.x2 + tol - o.x, box.y2 + tol - o.y);
        Pt2d c[4];
        GetOutline(c);
        if (InQuad(c, q.GetCenterPt()))
            return true;
        for (int i = 0; i < 4; ++i)
            if (SegmentInBox(c[i], c[(i + 1) % 4], q))
                return true;
    }
    return false;
}

int CEntBitmap::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    (void)kind;
    if (!dc || IsHide())
        return 0;
    // Without a picture the bitmap has no place to show.
    if (!m_src.IsValid())
        return 1;
    const CDIB* img = GetProcessedImage();
    std::vector<Pt2d> arrayOffsets;
    for (const Pt2d& o : GetCopyOffsets(arrayOffsets)) {
        CMatrix2d at;
        at.Move(o.x, o.y);
        const CMatrix2d mm = m ? at * *m : at;
        Pt2d c[4];
        GetOutline(c, &mm);
        QPainter* p = dc->GetCurDC();
        // Dragged copies and previews in the caller's colour show the outline only.
        const bool outline = (flags & ENTDRAW_CALLERCOLOR) && !(flags & ENTDRAW_PICTURE);
        if (outline || !img || !p) {
            if (!(flags & ENTDRAW_CALLERCOLOR))
                dc->SetColor(GetPenColor(m_nPen));
            dc->DrawPolyline(c, 4, true);
            continue;
        }
        const QPointF d0 = dc->LPtoDP(c[0]);
        const QPointF dx = dc->LPtoDP(c[1]) - d0;
        const QPointF dy = dc->LPtoDP(c[3]) - d0;
        const double w = img->GetWidth(), h = img->GetHeight();
        // Image pixel (i, j), top row first, to the device: the top row lies along the unit
        // square's y = 1.
        const QTransform t(dx.x() / w, dx.y() / w, -dy.x() / h, -dy.y() / h, d0.x() + dy.x(), d0.y() + dy.y());
        if (!t.isInvertible())
            continue;
        p->save();
        p->setTransform(t, true);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->drawImage(QPointF(0.0, 0.0), img->GetImage());
        p->restore();
    }
    return 1;
}

int CEntBitmap::GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m) const
{
    (void)out;
    (void)m;
    return 0;
}

// ---------------------------------------------------------------- marking

int CEntBitmap::PixelLevel(int grey) const
{
    const int dark = 255 - std::clamp(grey, 0, 255);
    if (m_bSkipLowGrey && dark < m_nLowGrey)
        return 0;
    if (m_nScanFlags & BMP_PIXELPOWER)
        return m_greyTable[dark];
    return dark >= 128 ? 255 : 0;
}

int CEntBitmap::GetPixelLines(std::vector<BmpPixelLine>& out, const CMatrix2d* m) const
{
    const CDIB* img = GetProcessedImage();
    if (!img || IsHide())
        return 0;
    const CMatrix2d mm = m ? m_matrix * *m : m_matrix;
    const Pt2d o = mm.TransformPt(Pt2d(0.0, 0.0));
    const Pt2d ax = mm.TransformVec(Pt2d(1.0, 0.0));
    const Pt2d ay = mm.TransformVec(Pt2d(0.0, 1.0));
    const bool yScan = (m_nScanFlags & BMP_YSCAN) != 0;
    const int w = img->GetWidth(), h = img->GetHeight();
    const int lines = yScan ? w : h;
    const int count = yScan ? h : w;
    const Pt2d along = yScan ? ay : ax;         // whole length of a line
    const Pt2d across = yScan ? ax : ay;
    const double len = along.Length();
    if (!(len > 0.0) || !Finite(len))
        return 0;
    const Pt2d dir = along / len;
    const double pitch = len / count;
    const int step = m_bLineInc ? std::clamp(m_nLineInc, 1, 100) : 1;
    const bool optimize = (m_nScanFlags & BMP_OPTIMIZE) != 0;
    const bool bidir = (m_nScanFlags & BMP_BIDIR) != 0;
    const bool malp = (m_nScanFlags & BMP_LINEFEEDMALP) != 0;
    const double dotMs = (m_nScanFlags & BMP_DRILL) ? std::clamp(m_dDrillTime, 0.0, 100000.0) : 0.0;
    const int before = int(out.size());
    quint8 lut[256];
    for (int g = 0; g < 256; ++g)
        lut[g] = quint8(PixelLevel(g));
    std::vector<quint8> levels(size_t(count), 0);
    int marked = 0;
    for (int l = 0, grid = 0; l < lines; l += step, ++grid) {
        // X scan: row l from the top, pixels left to right; Y scan: column l, bottom up.
        const uchar* bits = img->GetBits();
        const qsizetype stride = img->GetBytesPerLine();
        const bool grey8 = img->GetBitCount() == 8;
        for (int k = 0; k < count; ++k) {
            const int x = yScan ? l : k;
            const int y = yScan ? h - 1 - k : l;
            const uchar* px = bits + y * stride;
            const int g = grey8 ? px[x] : CDIB::GreyLevel(reinterpret_cast<const QRgb*>(px)[x]);
            levels[size_t(k)] = lut[g];
        }
        int first = 0, last = count - 1;
        if (optimize) {
            while (first <= last && levels[size_t(first)] == 0)
                ++first;
            while (last >= first && levels[size_t(last)] == 0)
                --last;
            if (first > last)
                continue;
        }
        // The line's centre across; X lines run from the top down.
        const double v = yScan ? (l + 0.5) / lines : 1.0 - (l + 0.5) / lines;
        Pt2d start = o + across * v + dir * (pitch * first + m_dAllOffset);
        if (malp && grid % 2 == 1)
            start += dir * (pitch * 0.5);
        BmpPixelLine pl;
        pl.m_dPitch = pitch;
        pl.m_dRunIn = std::max(0.0, m_dAccDist);
        pl.m_dRunOut = std::max(0.0, m_dDecDist);
        pl.m_dDotMs = dotMs;
        pl.m_levels.assign(levels.begin() + first, levels.begin() + last + 1);
        if (bidir && marked % 2 == 1) {
            pl.m_ptStart = start + dir * (pitch * pl.m_levels.size() + m_dBiDirOffset);
            pl.m_ptDir = -dir;
            std::reverse(pl.m_levels.begin(), pl.m_levels.end());
        } else {
            pl.m_ptStart = start;
            pl.m_ptDir = dir;
        }
        out.push_back(std::move(pl));
        ++marked;
    }
    return int(out.size()) - before;
}

// ---------------------------------------------------------------- grey-to-power file

namespace {

const QString GREY_FILE = QStringLiteral("defaultparambmp.ini");

} // namespace

int CEntBitmap::ReadDefaultGreyTable(quint8 table[256])
{
    CQIniFile ini(gf_GetWorkFile(GREY_FILE));
    if (!ini.ReadFile() || ini.GetValue(QStringLiteral("PARAM"), QStringLiteral("NAME")) != QStringLiteral("DEFAULT"))
        return 0;
    for (int i = 0; i < 256; ++i)
        table[i] = quint8(ini.GetValueI(QStringLiteral("VALUE"), QStringLiteral("G%1").arg(i)) & 0xff);
    return 1;
}

int CEntBitmap::WriteDefaultGreyTable(const quint8 table[256])
{
    CQIniFile ini(gf_GetWorkFile(GREY_FILE));
    ini.SetValue(QStringLiteral("PARAM"), QStringLiteral("NAME"), QStringLiteral("DEFAULT"), 1);
    for (int i = 0; i < 256; ++i)
        ini.SetValueI(QStringLiteral("VALUE"), QStringLiteral("G%1").arg(i), table[i], 1);
    return ini.WriteFile();
}

// ---------------------------------------------------------------- file

int CEntBitmap::WriteOwn(CRecordWriter& w) const
{
    w.WriteI32(m_nFlags);
    w.WriteI32(m_nScanFlags);
    w.WriteI32(m_nDpiX);
    w.WriteI32(m_nDpiY);
    w.WriteDouble(m_dFixedWidth);
    w.WriteDouble(m_dFixedHeight);
    w.WriteI32(m_nDatum);
    w.WriteDouble(m_dDrillTime);
    w.WriteDouble(m_dBright);
    w.WriteDouble(m_dContrast);
    w.WriteI32(m_bLineInc);
    w.WriteI32(m_nLineInc);
    w.WriteI32(m_bSkipLowGrey);
    w.WriteI32(m_nLowGrey);
    w.WriteDouble(m_dBiDirOffset);
    w.WriteDouble(m_dAllOffset);
    w.WriteDouble(m_dAccDist);
    w.WriteDouble(m_dDecDist);
    w.WriteI32(m_nCurvePoints);
    for (const CurvePoint& c : m_curvePoints) {
        w.WriteI32(c.grey);
        w.WriteI32(c.power);
    }
    w.WriteBytes(reinterpret_cast<const char*>(m_greyTable), 256);
    w.WriteMatrix(m_matrix);
    w.WriteString(m_strFileName);
    QByteArray png;
    if (m_src.IsValid()) {
        QBuffer buf(&png);
        if (!buf.open(QIODevice::WriteOnly) || !m_src.GetImage().save(&buf, "PNG"))
            return 0;
    }
    if (png.size() > MAX_PNG_BYTES)
        return 0;
    w.WriteU32(quint32(png.size()));
    w.WriteBytes(png.constData(), png.size());
    return 1;
}

int CEntBitmap::ReadOwn(CRecordReader& r)
{
    CEntBitmap t;
    qint32 v[4];
    for (qint32& x : v)
        if (!r.ReadI32(x))
            return 0;
    t.m_nFlags = v[0];
    t.m_nScanFlags = v[1];
    t.m_nDpiX = v[2];
    t.m_nDpiY = v[3];
    qint32 datum = 0, lineInc = 0, nLineInc = 0, skip = 0, low = 0, points = 0;
    if (!r.ReadDouble(t.m_dFixedWidth) || !r.ReadDouble(t.m_dFixedHeight) || !r.ReadI32(datum)
        || !r.ReadDouble(t.m_dDrillTime) || !r.ReadDouble(t.m_dBright) || !r.ReadDouble(t.m_dContrast)
        || !r.ReadI32(lineInc) || !r.ReadI32(nLineInc) || !r.ReadI32(skip) || !r.ReadI32(low)
        || !r.ReadDouble(t.m_dBiDirOffset) || !r.ReadDouble(t.m_dAllOffset) || !r.ReadDouble(t.m_dAccDist)
        || !r.ReadDouble(t.m_dDecDist) || !r.ReadI32(points))
        return 0;
    if (t.m_nDpiX < MIN_DPI || t.m_nDpiX > MAX_DPI || t.m_nDpiY < MIN_DPI || t.m_nDpiY > MAX_DPI || datum < 0
        || datum > 8 || nLineInc < 1 || nLineInc > 100 || low < 0 || low > 255 || points < 2
        || points > MAX_CURVE_POINTS)
        return 0;
    t.m_nDatum = datum;
    t.m_bLineInc = lineInc ? 1 : 0;
    t.m_nLineInc = nLineInc;
    t.m_bSkipLowGrey = skip ? 1 : 0;
    t.m_nLowGrey = low;
    t.m_nCurvePoints = points;
    for (CurvePoint& c : t.m_curvePoints) {
        qint32 g = 0, p = 0;
        if (!r.ReadI32(g) || !r.ReadI32(p) || g < 0 || g > 255 || p < 0 || p > 255)
            return 0;
        c = {g, p};
    }
    if (!r.ReadBytes(reinterpret_cast<char*>(t.m_greyTable), 256) || !r.ReadMatrix(t.m_matrix)
        || !r.ReadString(t.m_strFileName, 1 << 16))
        return 0;
    quint32 size = 0;
    if (!r.ReadU32(size) || qint64(size) > r.GetRemain() || qint64(size) > MAX_PNG_BYTES)
        return 0;
    if (size > 0) {
        QByteArray png(qsizetype(size), Qt::Uninitialized);
        if (!r.ReadBytes(png.data(), size))
            return 0;
        QBuffer buf(&png);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, "PNG");
        // The declared size is checked before the picture is decoded.
        QImage img;
        if (!reader.size().isValid() || CDIB::ReadPicture(reader, img) != CDIB::READ_OK || !t.m_src.Create(img))
            return 0;
    }
    if (!IsTransformable(t.m_matrix))
        return 0;
    // Everything but the tree's own common fields comes over.
    m_nFlags = t.m_nFlags;
    m_nScanFlags = t.m_nScanFlags;
    m_nDpiX = t.m_nDpiX;
    m_nDpiY = t.m_nDpiY;
    m_dFixedWidth = t.m_dFixedWidth;
    m_dFixedHeight = t.m_dFixedHeight;
    m_nDatum = t.m_nDatum;
    m_dDrillTime = t.m_dDrillTime;
    m_dBright = t.m_dBright;
    m_dContrast = t.m_dContrast;
    m_bLineInc = t.m_bLineInc;
    m_nLineInc = t.m_nLineInc;
    m_bSkipLowGrey = t.m_bSkipLowGrey;
    m_nLowGrey = t.m_nLowGrey;
    m_dBiDirOffset = t.m_dBiDirOffset;
    m_dAllOffset = t.m_dAllOffset;
    m_dAccDist = t.m_dAccDist;
    m_dDecDist = t.m_dDecDist;
    m_nCurvePoints = t.m_nCurvePoints;
    std::copy(std::begin(t.m_curvePoints), std::end(t.m_curvePoints), m_curvePoints);
    std::copy(std::begin(t.m_greyTable), std::end(t.m_greyTable), m_greyTable);
    m_matrix = t.m_matrix;
    m_strFileName = t.m_strFileName;
    m_src = t.m_src;
    // The processed image is made again, never stored.
    m_proc = CDIB();
    m_bStale = true;
    return 1;
}
