#pragma once

// The barcode types, their coder and the builder of a barcode's marking geometry.
//
// Geometry (lengths in the document unit, origin at the lower left of the quiet zone):
// - linear: a run of k modules is a bar (or space) of bar scale k (space scale k) times the
//   narrow width; a scale of 0 or a run longer than 4 takes k times the narrow width. The
//   bars start after the left quiet zone and stand on the bottom one, bar height high. The
//   middle quiet zone, when set, is the width of the gap before an EAN or UPC add-on.
// - 2-D: each module is a square of the narrow width (or a circle of the module diameter,
//   a rectangle of the module height, or the module's centre points), row 0 at the top. The
//   rows of a stacked code (PDF417) share the bar height, each at least three modules high.
// - black/white reverse marks the light modules within the quiet zone; reverse mirrors
//   left to right; fixed size scales the whole to the fixed width and height.
// - the marked path keeps half the beam diameter inside each dark area (outline and fill), so
//   the spot's edge lies on the area's edge; the compensation narrows each dark area as a
//   whole by its value more, half on each side: across a bar, all round the modules of a 2-D
//   code where they border light ones (the fill of two dark modules one above the other meets
//   without a seam). An area narrower than that is marked as one line through its middle.
// - with a hatch line distance, dark areas are filled by lines that distance apart, starting
//   on the inset edge: along the bars of a linear code, along the rows of a 2-D one (chords of
//   a circle module). Each module is filled on its own, its lines meeting those of the next
//   module of its run; inter-hatch lines run across the whole run instead.
// - beam, compensation and line distance apply after reverse and fixed size: they are the
//   laser's lengths, whatever the symbol's scale.
// - the inter-character space (Code 39 and CodaBar, whose characters stand apart) is the
//   scale of the narrow space between two characters; 0 takes the space scale.
// - the readable text (show text) is a row of equal cells, one per character, text width
//   wide and text height high, text space apart; the row stands centred under the bars (the
//   modules of a 2-D code), its top at their foot, moved by the text x and y offsets. A fixed
//   text size stretches the row to the fixed width and height. Reverse and fixed size of the
//   barcode move the row with the bars but never mirror or stretch it.
// - the readable string: the text as typed, or with show check character zint's readable
//   form (check characters, add-on, GS1 brackets; no Code 39 asterisks). A define-text
//   pattern then rewrites it: '#' takes the next character, '?' drops it, any other
//   character stands as it is; what the pattern does not reach is not shown.

#include "platform/fennix/text/BarCodeFont.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <QStringList>

#include <array>
#include <vector>

struct BarCodeType
{
    const char* name;
    bool matrix;          // group M: matrix and stacked codes
    const char* helpKey;
    int picture;
    int symbology;        // zint's; 0 for our own coder
};

// The 34 types in the dialog's order.
const std::vector<BarCodeType>& BarCodeTypes();
const BarCodeType* FindBarCodeType(const QString& name);
// Level entries of a type and its size entries after "SMALLEST" (version texts with vword).
QStringList BarCodeLevels(const QString& type);
QStringList BarCodeSizes(const QString& type, const QString& vword = QStringLiteral("Version"));

// Encoded symbol: rows x cols modules, row 0 at the top.
struct BarCodeSymbol
{
    int rows = 0, cols = 0;
    bool linear = true;
    std::vector<unsigned char> dark;
    QString text;   // zint's readable text (check characters included); empty for our coders
    // Stacked codes (PDF417): the rows share the bar height, each at least this many modules
    // high. 0: square modules.
    int minRowHeight = 0;
    bool At(int r, int c) const { return dark[size_t(r) * size_t(cols) + size_t(c)] != 0; }
};

// Encodes text (trimmed by the caller) with the record's type and values; false when the type
// refuses it. Tilde escapes when the record asks: ~dNNN a byte, ~~ a tilde.
bool EncodeBarCode(const CBarCodeFont& f, const QString& text, BarCodeSymbol& out);

struct BarCodeGeometry
{
    std::vector<std::vector<Pt2d>> outlines;   // closed dark areas
    std::vector<std::array<Pt2d, 2>> lines;    // fill lines (straight: no allocation each)
    std::vector<Pt2d> points;                  // point-mode modules
    double width = 0.0, height = 0.0;
    // The box of the dark areas as the spot marks them (each bar's or module's whole area, not
    // the path inset by the beam; a point module's cell), the readable text not included:
    // the barcode's size and place. Empty when nothing is dark.
    Box2d frame;
    // The narrowest dark area's width (a bar's; a module's smaller side), before the beam's
    // inset; 0 when nothing but points is dark.
    double narrowest = 0.0;
    // Readable text: the string, the lower left of its first cell, the cell size and the step
    // from one cell to the next. Empty when the record shows no text.
    QString text;
    Pt2d textOrigin;
    double cellWidth = 0.0, cellHeight = 0.0, cellStep = 0.0;
};

// The readable string of a text the record encodes (see above).
QString BarCodeReadableText(const CBarCodeFont& f, const QString& text, const BarCodeSymbol& s);

// placedX and placedY: the scale the symbol is placed at (a barcode scaled by hand after it was
// placed). It scales the symbol and its readable text as fixed size scales the symbol, so the
// geometry is that of the scaled symbol with the beam's inset and the fill's line distance as
// asked; a value that is not a positive number counts as 1.
bool BuildBarCode(const CBarCodeFont& f, const QString& text, BarCodeGeometry& out, double placedX = 1.0,
                  double placedY = 1.0);

// A change of unit by k: the lengths the laser draws with, which a placement does not scale
// (beam, compensation, fill line distance, the readable text's hatch), multiplied by k. The
// symbol's own lengths follow the placement, which the change of unit scales.
void ScaleBarCodeLaserLengths(CBarCodeFont& f, double k);

// The record as one line of text (the text entity keeps it) and back. FromText starts from
// the record as it is and takes every value the line gives, normalised as NormaliseBarCode.
QString BarCodeToText(const CBarCodeFont& f);
void BarCodeFromText(const QString& s, CBarCodeFont& f);
// Rows 3 to 90, columns at most 90, point count 1 to 5, a code page outside the list 65001,
// one module shape (rectangle over circle over point).
void NormaliseBarCode(CBarCodeFont& f);

// The coder of a type: the record with the type's validity test.
class CBarCodeCoder : public CBarCodeFont
{
public:
    int IsValid(const QString& text) const override;
    std::unique_ptr<CBarCodeFont> Copy() const override { return std::make_unique<CBarCodeCoder>(*this); }
};
