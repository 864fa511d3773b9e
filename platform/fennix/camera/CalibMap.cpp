#include "platform/fennix/camera/CalibMap.h"

#include "platform/fennix/camera/DenseMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CCalibMap::Init(int imageHeight, int imageWidth, int rows, int cols, int horDist, int verDist)
{
    m_nHeight = imageHeight;
    m_nWidth = imageWidth;
    m_nRows = rows;
    m_nCols = cols;
    m_nHorDist = horDist;
    m_nVerDist = verDist;
    m_cells.clear();
    m_pixels.clear();
}

bool CCalibMap::Build(const double* nodes)
{
    if (!nodes || m_nRows < 2 || m_nCols < 2)
        return false;
    const int count = m_nRows * m_nCols;
    double mx = 0, my = 0;
    for (int i = 0; i < count; ++i) {
        mx = (mx * i + nodes[2 * i]) / (i + 1);
        my = (my * i + nodes[2 * i + 1]) / (i + 1);
    }
    const int cx = int(mx), cy = int(my);
    const int hc = m_nCols % 2 ? (m_nCols + 1) / 2 : m_nCols / 2;
    const int hr = m_nRows % 2 ? (m_nRows + 1) / 2 : m_nRows / 2;
    int x0 = cx - (hc - 1) * m_nHorDist;
    int y0 = cy - (hr - 1) * m_nVerDist;
    if (x0 < 0 || y0 < 0) {
        x0 = int(nodes[0]);
        y0 = int(nodes[1]);
    }
    auto node = [&](int c, int r) { return nodes + 2 * (c * m_nRows + r); };
    auto idealX = [&](int c) { return x0 + c * m_nHorDist; };
    auto idealY = [&](int r) { return y0 + r * m_nVerDist; };

    m_cells.assign(size_t(m_nCols - 1) * size_t(m_nRows - 1), CalibCell());
    for (int c = 0; c < m_nCols - 1; ++c) {
        for (int r = 0; r < m_nRows - 1; ++r) {
            const int cc[4] = {c, c + 1, c + 1, c};
            const int rr[4] = {r, r, r + 1, r + 1};
            double m[16], inv[16];
            for (int k = 0; k < 4; ++k) {
                const double X = idealX(cc[k]), Y = idealY(rr[k]);
                m[4 * k] = 1;
                m[4 * k + 1] = X;
                m[4 * k + 2] = Y;
                m[4 * k + 3] = X * Y;
            }
            CDenseMatrix src(m, 4, 4), dst(inv, 4, 4);
            if (!src.Invert(dst))
                return false;
            CalibCell& cell = m_cells[size_t(c * (m_nRows - 1) + r)];
            for (int i = 0; i < 4; ++i) {
                cell.a[i] = 0;
                cell.b[i] = 0;
                for (int k = 0; k < 4; ++k) {
                    cell.a[i] += inv[4 * i + k] * node(cc[k], rr[k])[0];
                    cell.b[i] += inv[4 * i + k] * node(cc[k], rr[k])[1];
                }
            }
            cell.left = idealX(c);
            cell.right = idealX(c + 1);
            cell.top = idealY(r);
            cell.bottom = idealY(r + 1);
            cell.imgMinX = std::min(node(c, r)[0], node(c, r + 1)[0]);
            cell.imgMaxX = std::max(node(c + 1, r)[0], node(c + 1, r + 1)[0]);
            cell.imgMinY = std::min(node(c, r)[1], node(c + 1, r)[1]);
            cell.imgMaxY = std::max(node(c, r + 1)[1], node(c + 1, r + 1)[1]);
            if (c == 0)
                cell.left = 0, cell.imgMinX = 0;
            if (c == m_nCols - 2)
                cell.right = m_nWidth - 1, cell.imgMaxX = m_nWidth - 1;
            if (r == 0)
                cell.top = 0, cell.imgMinY = 0;
            if (r == m_nRows - 2)
                cell.bottom = m_nHeight - 1, cell.imgMaxY = m_nHeight - 1;
        }
    }
    return true;
}

namespace {

// The fitted coefficients carry rounding noise; a source point a hair below a whole pixel would
// truncate to the pixel before it, so an exact calibration would darken every pixel by one.
double SnapToPixel(double v)
{
    const double n = std::round(v);
    return std::fabs(v - n) < 1e-7 ? n : v;
}

} // namespace

void CCalibMap::BuildPixelMap()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    m_pixels.assign(size_t(m_nWidth) * size_t(m_nHeight), CalibPixel());
    for (const CalibCell& cell : m_cells) {
        // Cells may reach beyond the picture; those pixels have no entry.
        const int x1 = std::max(cell.left, 0), x2 = std::min(cell.right, m_nWidth - 1);
        const int y1 = std::max(cell.top, 0), y2 = std::min(cell.bottom, m_nHeight - 1);
        for (int X = x1; X <= x2; ++X) {
            for (int Y = y1; Y <= y2; ++Y) {
                CalibPixel& p = m_pixels[size_t(Y) * size_t(m_nWidth) + size_t(X)];
                p.x = SnapToPixel(cell.a[0] + cell.a[1] * X + cell.a[2] * Y + cell.a[3] * X * Y);
                p.y = SnapToPixel(cell.b[0] + cell.b[1] * X + cell.b[2] * Y + cell.b[3] * X * Y);
            }
        }
    }
}

Pt2d CCalibMap::ImageToGrid(double x, double y) const
{
    if (m_cells.empty())
        return Pt2d(0, 0);
    const CalibCell* cell = &m_cells[0];
    for (const CalibCell& c : m_cells) {
        if (x >= c.imgMinX && x <= c.imgMaxX && y >= c.imgMinY && y <= c.imgMaxY) {
            cell = &c;
            break;
        }
    }
    const double* a = cell->a;
    const double* b = cell->b;
    const double A = a[3] * b[1] - a[1] * b[3];
    const double B = b[3] * (x - a[0]) - a[1] * b[2] - a[3] * (y - b[0]) + a[2] * b[1];
    const double C = b[2] * (x - a[0]) - a[2] * (y - b[0]);
    // Y from whichever of the two equations is better conditioned at X.
    auto solveY = [&](double X) {
        const double dx = a[3] * X + a[2], dy = b[3] * X + b[2];
        if (std::fabs(dx) >= std::fabs(dy))
            return (x - a[0] - a[1] * X) / dx;
        return (y - b[0] - b[1] * X) / dy;
    };
    auto inside = [&](double X, double Y) {
        return std::isfinite(X) && std::isfinite(Y) && X > 0 && X < m_nWidth && Y > 0
               && Y < m_nHeight;
    };
    if (std::fabs(A) < 1e-12) {
        // A parallelogram cell: the quadratic is linear.
        const double X = -C / B;
        const double Y = solveY(X);
        return inside(X, Y) ? Pt2d(X, Y) : Pt2d(0, 0);
    }
    const double d = std::sqrt(B * B - 4 * A * C);
    const double X1 = (-B + d) / (2 * A), Y1 = solveY(X1);
    if (inside(X1, Y1))
        return Pt2d(X1, Y1);
    const double X2 = (-B - d) / (2 * A), Y2 = solveY(X2);
    if (inside(X2, Y2))
        return Pt2d(X2, Y2);
    return Pt2d(0, 0);
}

namespace {

struct Neighbours
{
    int fx, cx, fy, cy;
    double dx, dy;
};

// Floor and ceiling clamped into [0, n - 1], without the library's rounding calls (they are
// most of the per-pixel cost): at or below 0 both are 0, at or above n - 1 both are n - 1,
// between them the truncation is the floor.
inline void FloorCeil(double v, int n, int& lo, int& hi)
{
    if (!(v > 0)) {
        lo = hi = 0;
    } else if (v >= n - 1) {
        lo = hi = n - 1;
    } else {
        lo = int(v);
        hi = lo + (v > lo ? 1 : 0);
    }
}

inline Neighbours NeighboursOf(const CalibPixel& p, int w, int h)
{
    Neighbours n;
    FloorCeil(p.x, w, n.fx, n.cx);
    FloorCeil(p.y, h, n.fy, n.cy);
    n.dx = p.x - n.fx;
    n.dy = p.y - n.fy;
    return n;
}

inline unsigned char Blend(double v00, double v10, double v11, double v01, double dx, double dy)
{
    const double left = v00 + (v01 - v00) * dy;
    const double right = v10 + (v11 - v10) * dy;
    return (unsigned char)int(left + (right - left) * dx);
}

} // namespace

unsigned char CCalibMap::Sample8(const CalibPixel& p, const unsigned char* src, int stride) const
{
    const Neighbours n = NeighboursOf(p, m_nWidth, m_nHeight);
    const unsigned char* r0 = src + size_t(n.fy) * size_t(stride);
    const unsigned char* r1 = src + size_t(n.cy) * size_t(stride);
    return Blend(r0[n.fx], r0[n.cx], r1[n.cx], r1[n.fx], n.dx, n.dy);
}

unsigned char CCalibMap::Sample24(const CalibPixel& p, const unsigned char* src, int stride,
                                  int ch) const
{
    const Neighbours n = NeighboursOf(p, m_nWidth, m_nHeight);
    const unsigned char* r0 = src + size_t(n.fy) * size_t(stride) + ch;
    const unsigned char* r1 = src + size_t(n.cy) * size_t(stride) + ch;
    return Blend(r0[3 * n.fx], r0[3 * n.cx], r1[3 * n.cx], r1[3 * n.fx], n.dx, n.dy);
}

void CCalibMap::Remap(const unsigned char* src, unsigned char* dst, int stride, int bits, int left,
                      int top, int right, int bottom) const
{
    const int bpp = bits / 8;
    const int j1 = std::max(left + 1, 0), j2 = std::min(right - 1, m_nWidth - 1);
    for (int i = 0; i < m_nHeight; ++i) {
        unsigned char* row = dst + size_t(i) * size_t(stride);
        if (i <= top || i >= bottom || j1 > j2) {
            std::memset(row, 255, size_t(m_nWidth) * size_t(bpp));
            continue;
        }
        std::memset(row, 255, size_t(j1) * size_t(bpp));
        std::memset(row + size_t(j2 + 1) * size_t(bpp), 255, size_t(m_nWidth - 1 - j2) * size_t(bpp));
        const CalibPixel* px = m_pixels.data() + size_t(i) * size_t(m_nWidth);
        if (bpp == 1) {
            for (int j = j1; j <= j2; ++j)
                row[j] = Sample8(px[j], src, stride);
        } else {
            for (int j = j1; j <= j2; ++j)
                for (int ch = 0; ch < 3; ++ch)
                    row[3 * j + ch] = Sample24(px[j], src, stride, ch);
        }
    }
}
