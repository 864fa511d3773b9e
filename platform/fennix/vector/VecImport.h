#pragma once

// Reading vector files into curves: the format of a file, the reader for it and what it gave.
// Every reader is our own bounded parser of outside input: the file size, the counts and the
// nesting are limited (VecBuilder.h), only finite numbers within the contour range are taken,
// and a count read from a file is checked against what is left before anything is allocated.
// A file cut short (it ends inside a record or before its end mark) gives what was read before
// the cut, with the remark CVecBuilder::IncompleteText() among the notes. A file damaged beyond
// reading (a malformed instruction, a header that is not the format's) or one that breaks a
// limit is refused and gives no curves at all; a valid file past a limit the builder was told
// of gives VECERR_LIMIT with the limit named.

#include "platform/tresk/Paint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class CMatrix2d;
class CSectChain;
class CVecBuilder;
class CVecLeftOut;

// File formats, by extension and, where that is not enough, by content.
enum VecFormat {
    VECFMT_UNKNOWN = 0,
    VECFMT_AI,        // AI, EPS and PostScript: CVecImport::SniffPostScript picks the reader
    VECFMT_HPGL,
    VECFMT_DXF,       // text group codes
    VECFMT_SVG,
    VECFMT_GCODE,
    VECFMT_GERBER,    // RS-274X
    VECFMT_DST,       // stitch file
    VECFMT_QPC,       // our point cloud: "x y" per line
    VECFMT_PDF,       // PDF, a PDF-based AI among them
};

// Why a read gave nothing.
enum VecReadError {
    VECERR_OK = 0,
    VECERR_OPEN,       // the file cannot be read or is too large
    VECERR_FORMAT,     // no reader takes it
    VECERR_DAMAGED,    // damaged, or a limit broken
    VECERR_EMPTY,      // read, but nothing to draw
    // 5 was given to PDF-based AI, which is read now.
    VECERR_BINARYDXF = 6,  // binary DXF: refused
    VECERR_BUDGET,     // the caller's size or time budget ran out (previews)
    VECERR_CANCELLED,  // the caller's progress function asked to stop
    VECERR_LIMIT,      // a valid file that passes an import limit (VecReadResult::m_strLimit says which)
};

// How a chain is painted: the fill rule of its element, and whether the fill is in the material's
// colour. Chains of one element share an element number (CVecBuilder::NextElement).
enum VecPaintKind {
    VECPAINT_DRAWN = 0,   // an outline (stroked, or a format without fills): the drawn outlines' rule
    VECPAINT_NONZERO,     // filled, non-zero winding
    VECPAINT_EVENODD,     // filled, even-odd
    VECPAINT_NONE,        // marked as drawn, but its fill neither adds nor cuts
};

// What a fill does over the bare white page (nc_Fill, Paint.h: over paint the picture decides):
// at opacity 0 nothing; white there cuts; any other colour marks.
enum VecFillEffect { VECFILL_NOTHING = 0, VECFILL_CUTS, VECFILL_MARKS };

// A fill of sRGB channels 0..1 at an opacity 0..1, each clamped to that range.
inline nc_Fill VecFill(double r, double g, double b, double alpha)
{
    const auto part = [](double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; };
    return {part(r), part(g), part(b), part(alpha)};
}

// The effect of such a fill over the bare page.
inline int VecFillOf(double r, double g, double b, double alpha)
{
    const nc_Fill f = VecFill(r, g, b, alpha);
    if (!(f.a > 0.0))
        return VECFILL_NOTHING;
    return f.Over(nc_Fill(true)).IsWhite() ? VECFILL_CUTS : VECFILL_MARKS;
}

// Where a fill of changing colour (a gradient) has one effect over its element: within the
// even-odd area of these outlines; fill is its colour there, as laid over what lies beneath.
struct VecBand
{
    int effect = VECFILL_MARKS;
    std::vector<std::unique_ptr<CSectChain>> area;
    nc_Fill fill;
};

struct VecPaint
{
    int kind = VECPAINT_DRAWN;
    nc_Fill fill;   // the fill's colour at its opacity (opaque white cuts what lies beneath)
    int element = 0;
    // VecReadResult::m_bands: the fill band by band (fill then says nothing); -1: none.
    int bands = -1;
};

// Chains [first, last) painted as one picture and laid at an opacity (an SVG group's), listed
// by where they start, a group before those it holds.
struct VecGroup
{
    size_t first = 0, last = 0;
    double opacity = 1.0;
};

inline constexpr qint64 VEC_MAX_FILE_SIZE = 64LL << 20;

struct VecReadOptions
{
    bool m_bDxfUnitInch = false;   // a DXF without a unit of its own is in inches
    qint64 m_nMaxBytes = VEC_MAX_FILE_SIZE;   // larger files are not read (VECERR_OPEN)
    int m_nTimeBudgetMs = 0;       // > 0: a read running longer gives up (VECERR_BUDGET)
    // PostScript programs in AI and EPS files run by the PostScript interpreter (a process each);
    // off, this program's own reader reads them (the fuzz targets).
    bool m_bRunPostScript = true;
    // Called now and then during a long read with the share done (0 to 1, -1 when the reader
    // cannot tell); returning false ends the read with VECERR_CANCELLED.
    std::function<bool(double)> m_progress;
};

struct VecReadResult
{
    std::vector<std::unique_ptr<CSectChain>> m_chains;   // in millimetres, file order
    std::vector<VecPaint> m_paints;                       // how each chain is painted
    std::vector<std::vector<VecBand>> m_bands;            // VecPaint::bands
    std::vector<VecGroup> m_groups;                       // over m_chains
    bool m_bPoints = false;                               // a point cloud: every chain is one point
    int m_nError = VECERR_OK;
    QStringList m_notes;   // a successful read's texts for the operator (CVecBuilder::AddNote)
    QString m_strLimit;    // VECERR_LIMIT: the limit passed and by how much (CVecBuilder::LimitText)
};

// What a file of the PostScript family holds, on one sniff (CVecImport::SniffPostScript).
enum VecPsKind {
    VECPS_AI = 0,     // the AI body's words (or no PostScript at all): CVecReaderAi
    VECPS_PROGRAM,    // a PostScript program (EPS, PS) painting by PostScript's own words: Ghostscript
    VECPS_PDF,        // PDF, a PDF-based AI among them: CVecReaderPdf
};

// The kind and where its body lies in the bytes sniffed: past a DOS EPS binary header (its
// PostScript section) and past leading bytes (what a driver puts before "%!", anything before
// "%PDF-" within the first kilobyte). damaged: a DOS header whose section lies outside the file.
struct VecPsSniff
{
    int kind = VECPS_AI;
    qsizetype from = 0;
    qsizetype size = 0;
    bool damaged = false;
};

class CVecImport
{
public:
    // The format of a file: its extension, or its first bytes where the extension is shared or
    // unknown (".gbr", ".g", ".nc", ".bot" hold G code or Gerber).
    static VecFormat DetectFormat(const QString& path, const QByteArray& head);
    // The format the first bytes show, VECFMT_UNKNOWN when none.
    static VecFormat SniffFormat(const QByteArray& head);
    // Reads a file; 1 with at least one chain, else 0 with the reason in result.m_nError.
    static int ReadFile(const QString& path, const VecReadOptions& opt, VecReadResult& result);
    // Reads bytes of a known format (the fuzz targets and the benchmarks start here).
    static int ReadData(VecFormat format, const QByteArray& data, const VecReadOptions& opt,
                        VecReadResult& result);
    // The one choice of reader for AI, EPS, PostScript and PDF, by what the file is: its AI marks,
    // and whether it defines every word of the AI body that runs from its top level
    // (VecPs::IsProgram); the data it reads from the file itself are never words.
    static VecPsSniff SniffPostScript(const QByteArray& data);
    // ps run by the PostScript interpreter, what it painted drawn through ctm (the PostScript's
    // points to the drawing's points): 1 when drawn, 0 when the read is to end (the drawing
    // failed, the budget or Cancel), -1 when it could not be run (the caller reads it word by
    // word and says so). What was left out and where it stopped are told naming doc (empty for
    // the file's own).
    static int RunPostScript(const QByteArray& ps, const CMatrix2d& ctm, CVecBuilder& b, CVecLeftOut& told,
                             const QString& doc, int& error);
    // The operator's text for an error code (language lookup).
    static QString ErrorText(int error);
    // The text for a failed read: its error code's, then the limit it passed, if any, or what was
    // left out of a file that gave nothing to draw.
    static QString ErrorText(const VecReadResult& result);
};
