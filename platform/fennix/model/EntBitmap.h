#pragma once

// A picture to mark as lines of pixels (type 64).
//
// Images: the source as loaded (a file or a picture in memory) and the processed image made from
// it by FilterBitmap, which is what is drawn and marked. The processed image is rebuilt lazily:
// a change that needs it again (a scale of a fixed-DPI bitmap) only marks it stale, so a drag
// does not reprocess at every step.
//
// Placement: m_matrix maps the unit square (0,0)-(1,1) onto the document; the image's top row
// lies along y = 1, its left column along x = 0. The size is pixels / resolution: a loaded
// picture takes the resolution stored with it (10 .. 2000 dots per inch), else the bitmap's X
// and Y resolution. With fixed DPI the processed image is resampled to the box at the X/Y
// resolution; without it the source's pixels are the grid, whatever the size.
//
// Processing (ProcessImage, shared with the adjust dialog's preview), each step when its switch
// is set, in this order: mirror X, mirror Y, invert, grey, lighten (brightness and contrast,
// CDIB::ToLighten), dither (CDIB::JarvisDither).
//
// Marking (GetPixelLines): lines along the bitmap's X axis (with Y scan: along its Y axis, from
// the bottom) at the pitch of one pixel, top line first (Y scan: left column first). A pixel's
// darkness is 255 - its grey level; its level is the grey-to-power table at that darkness with
// pixel power, else 255 for darkness 128 and above and 0 below. Level 0 is off.
// - line increment n: only every n-th line (the first, the n+1-th ...);
// - low-grey skip: pixels whose darkness is below the threshold are off;
// - optimize: white pixels at both ends are left out and lines without a lit pixel skipped;
// - bidirectional: every other marked line runs backwards, moved by the bidirectional offset
//   along the forward direction;
// - all offset moves every line along its forward direction;
// - line-feed malposition shifts every other line of the grid by half a pixel forward;
// - acceleration and deceleration distances are run-in and run-out lengths before the first and
//   after the last pixel;
// - drill mode: a dot of the drill time at every lit pixel instead of a continuous line.
// The light forms trace the outline box only (GetOutline); GetMarkCurves gives nothing.
//
// A dynamic file is read again before each part (ReloadFile): with fixed width or height the
// new picture takes that size, and the datum point (one of nine box points) stays in place.

#include "platform/fennix/model/Entity.h"
#include "platform/imbrel/DIB.h"

#include <QtGlobal>

#include <vector>

class QImage;

// One line of pixels as the board marks it, in document units.
struct BmpPixelLine
{
    Pt2d m_ptStart;                 // where the first pixel begins
    Pt2d m_ptDir;                   // unit direction of travel
    double m_dPitch = 0.0;          // length of one pixel along m_ptDir
    double m_dRunIn = 0.0;          // travel before the first pixel (laser off)
    double m_dRunOut = 0.0;         // travel after the last pixel (laser off)
    double m_dDotMs = 0.0;          // drill mode: the time of one dot; 0 for a continuous line
    std::vector<quint8> m_levels;   // one level per pixel, 0 = off
};

class CEntBitmap : public CEntity
{
public:
    // The switch set of the image and scan groups (one value, kept whole by the configuration).
    enum ScanFlag {
        BMP_INVERT = 0x1,
        BMP_GRAY = 0x2,
        BMP_LIGHTEN = 0x4,
        BMP_DITHER = 0x8,
        BMP_MIRRORX = 0x10,
        BMP_MIRRORY = 0x20,
        BMP_BIDIR = 0x40,
        BMP_YSCAN = 0x80,
        BMP_LINEFEEDMALP = 0x100,
        BMP_OPTIMIZE = 0x200,
        BMP_DRILL = 0x400,
        BMP_PIXELPOWER = 0x800,
    };
    // The dynamic-file and fixing switches.
    enum FixFlag {
        BMPFIX_DYNAMIC = 0x1,
        BMPFIX_WIDTH = 0x2,
        BMPFIX_HEIGHT = 0x4,
        BMPFIX_DPI = 0x8000,
    };
    static constexpr int MAX_CURVE_POINTS = 20;
    static constexpr int MIN_DPI = 10;
    static constexpr int MAX_DPI = 2000;
    // Largest source kept in a document record (PNG bytes).
    static constexpr qint64 MAX_PNG_BYTES = qint64(512) << 20;

    struct CurvePoint { int grey = 0; int power = 0; };

    CEntBitmap();

    ENTITY_COPY_IMPL(CEntBitmap)
    int GetType() const override { return ENT_BITMAP; }

    // ---- images ----
    // Reads the file; on success it is the source, the file name, and the bitmap is sized by
    // the picture's resolution (fixed width and height of a dynamic file win) with its lower
    // left corner at pos, keeping its orientation, and processed again. 0 leaves everything;
    // result, when given, is the picture's CDIB::ReadResult.
    int LoadImageFile(const QString& path, const Pt2d& pos, int* result = nullptr);
    // The operator's message for a picture refused as too large (CDIB::READ_TOOLARGE): names
    // the file and the limits.
    static QString TooLargeMessage(const QString& path);
    // The same for a picture in memory (a pasted one); the file name becomes empty.
    int Create(const QImage& image, const Pt2d& pos);
    // Rebuilds the processed image from the source with the current switches.
    int FilterBitmap();
    // The processing steps on img (see the header), the one routine of entity and preview.
    static int ProcessImage(CDIB& img, int scanFlags, double bright, double contrast);
    const CDIB& GetSourceImage() const { return m_src; }
    // The processed image, rebuilt first when stale; null without a source.
    const CDIB* GetProcessedImage() const;
    QString GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& path) { m_strFileName = path; }

    // ---- dynamic file ----
    bool IsDynamic() const { return (m_nFlags & BMPFIX_DYNAMIC) != 0; }
    // Reads the file again keeping the datum point; 0 (nothing changed) when it cannot be read.
    int ReloadFile();

    // ---- placement ----
    const CMatrix2d& GetMatrix() const { return m_matrix; }
    // Lengths of the bitmap's sides in document units.
    double GetWidth() const;
    double GetHeight() const;
    // The lower left corner (the position point of LoadImageFile).
    Pt2d GetPosPoint() const { return m_matrix.TransformPt(Pt2d(0.0, 0.0)); }
    // The box point of a datum index (0 lower left, counter-clockwise to 7 middle left, 8 centre).
    Pt2d GetDatumPoint(int datum) const;
    // The four corners (lower left, lower right, upper right, upper left) under m.
    void GetOutline(Pt2d corners[4], const CMatrix2d* m = nullptr) const;
    // The resolution the bitmap marks at, for the status line: the fixed pair with fixed DPI,
    // else the shown image's pixels per inch of its size. 0 without a picture or a size.
    void GetShownDpi(double& dpiX, double& dpiY) const;
    // Document units per inch now.
    static double UnitsPerInch();
    // Multiplies the lengths kept outside the placement (fixed size, offsets, distances), for a
    // change of unit; the placement itself follows Transform.
    void ScaleLengths(double factor);

    // ---- the grey-to-power file "defaultparambmp.ini" in the work directory ----
    // [PARAM] NAME=DEFAULT, [VALUE] G0 .. G255 with the levels. Read takes the low 8 bits of each
    // value, and only from a file whose NAME is exactly "DEFAULT"; 0 leaves table as it was.
    static int ReadDefaultGreyTable(quint8 table[256]);
    static int WriteDefaultGreyTable(const quint8 table[256]);

    // ---- marking ----
    // The lines to mark under m (array copies not included); the number appended.
    int GetPixelLines(std::vector<BmpPixelLine>& out, const CMatrix2d* m = nullptr) const;
    // The level of a pixel of the given grey level under the bitmap's switches.
    int PixelLevel(int grey) const;

    // ---- entity ----
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    int HitTest(const Pt2d& p, CPickParam& param) override;
    bool IntersectWithBox(const Box2d& box, double tol = 0.0) const override;
    int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const override;
    int WriteOwn(CRecordWriter& w) const override;
    // Telling a change apart would encode the picture twice per undo step: records are kept.
    bool WritesAllOwnData() const override { return false; }
    int ReadOwn(CRecordReader& r) override;

public:
    int m_nFlags = 0;                   // FixFlag
    int m_nScanFlags = 0;               // ScanFlag
    int m_nDpiX = 300;                  // 10 .. 2000
    int m_nDpiY = 300;
    double m_dFixedWidth = 0.0;         // length
    double m_dFixedHeight = 0.0;
    int m_nDatum = 0;                   // 0 .. 8
    double m_dDrillTime = 0.1;          // ms, 0 .. 100000
    double m_dBright = 0.0;             // -1 .. 1
    double m_dContrast = 0.0;           // -1 .. 1
    int m_bLineInc = 0;
    int m_nLineInc = 1;                 // 1 .. 100
    int m_bSkipLowGrey = 0;
    int m_nLowGrey = 1;                 // 0 .. 255
    double m_dBiDirOffset = 0.0;        // lengths
    double m_dAllOffset = 0.0;
    double m_dAccDist = 0.0;
    double m_dDecDist = 0.0;
    int m_nCurvePoints = 2;             // 2 .. 20
    CurvePoint m_curvePoints[MAX_CURVE_POINTS];
    quint8 m_greyTable[256];            // index darkness 0 .. 255, value level 0 .. 255

protected:
    Box2d CalcOwnBox() const override;

private:
    // Takes pic as the source and places it; shared by LoadImageFile and Create.
    int TakeSource(const CDIB& pic, const Pt2d& pos);
    // The processed image from the source (fixed-DPI resampling, then ProcessImage).
    void Rebuild() const;

    // What the processed image was made with; any other value makes it stale.
    struct BuildKey
    {
        int flags = 0, scanFlags = 0, dpiX = 0, dpiY = 0;
        double bright = 0.0, contrast = 0.0, width = 0.0, height = 0.0;
        bool operator==(const BuildKey&) const = default;
    };
    BuildKey CurrentKey() const;

    CMatrix2d m_matrix;
    QString m_strFileName;
    CDIB m_src;
    mutable CDIB m_proc;
    mutable bool m_bStale = false;
    mutable BuildKey m_built;
};
