#pragma once

// The per-cell bilinear model between the ideal, evenly spaced grid of the corrected picture
// (X, Y) and the measured camera image (x, y), and the per-pixel sampling table built from it.
//
// Node (c, r), column c along x and row r along y, is entry c x row + r of a node table of
// (x, y) pairs; cell (c, r) is entry c x (row - 1) + r of the cell table.

#include "platform/gometa/Pt2d.h"

#include <vector>

struct CalibCell
{
    int left = 0, right = 0, top = 0, bottom = 0;   // corrected-pixel range, inclusive
    double a[4] = {};                               // x = a0 + a1 X + a2 Y + a3 X Y
    double b[4] = {};                               // y = b0 + b1 X + b2 Y + b3 X Y
    double imgMinX = 0, imgMaxX = 0, imgMinY = 0, imgMaxY = 0;   // box in the camera image
};

// The exact source point of one corrected pixel; its four neighbours follow from it (floor
// and ceiling clamped into the image), which keeps the table at 16 bytes a pixel.
struct CalibPixel
{
    double x = 0;
    double y = 0;
};

class CCalibMap
{
public:
    CCalibMap() = default;
    virtual ~CCalibMap() = default;

    // Sets the sizes and frees both tables.
    void Init(int imageHeight, int imageWidth, int rows, int cols, int horDist, int verDist);
    // Fits every cell to the node table (cols x rows (x, y) pairs). False when a cell's
    // system is singular.
    bool Build(const double* nodes);
    // The pixel table, image width x height entries. Pixels of cells that reach beyond the
    // picture are skipped; pixels no cell covers sample the image's pixel (0, 0).
    void BuildPixelMap();
    // The corrected point of an image point, through the first cell whose image box holds it
    // (cell (0, 0) when none does); (0, 0) when no solution lies inside the picture.
    Pt2d ImageToGrid(double x, double y) const;

    // One corrected pixel of an 8-bit or 24-bit (channel ch) frame: truncating bilinear
    // sampling of src (rows of stride bytes).
    unsigned char Sample8(const CalibPixel& p, const unsigned char* src, int stride) const;
    unsigned char Sample24(const CalibPixel& p, const unsigned char* src, int stride, int ch) const;

    // Writes every pixel of dst (width x height, rows of stride bytes, 8 or 24 bits): strictly
    // inside the window (left < j < right, top < i < bottom) the sample of src, elsewhere 255.
    void Remap(const unsigned char* src, unsigned char* dst, int stride, int bits, int left,
               int top, int right, int bottom) const;

    const std::vector<CalibCell>& Cells() const { return m_cells; }
    const std::vector<CalibPixel>& Pixels() const { return m_pixels; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nHorDist = 10;
    int m_nVerDist = 10;
    std::vector<CalibCell> m_cells;
    std::vector<CalibPixel> m_pixels;
};
