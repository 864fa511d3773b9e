#pragma once

// The barcode types, their coder and the builder of a barcode's marking geometry.
//
// Geometry (lengths in the document unit, origin at the lower left of the quiet zone):
// - linear: a run of k modules is a bar (or space) of bar scale k (space scale k) times the
//   narrow width; a scale of 0 or a run longer than 4 takes k times the narrow width. The
//   bars start after the left quiet zone and stand on the bottom one, bar height high.
// - 2-D: each module is a square of the narrow width (or a circle of the module diameter,
//   a rectangle of the module height, or the module's centre points), row 0 at the top.
// - black/white reverse marks the light modules within the quiet zone; reverse mirrors
//   left to right; fixed size scales the whole to the fixed width and height.
// - with a hatch line distance, dark areas are filled by horizontal lines inset half the
//   beam diameter; inter-hatch lines run across a row's neighbouring modules.

#include "platform/fennix/BarCodeFont.h"
#include "platform/gometa/Pt2d.h"

#include <QStringList>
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
    bool At(int r, int c) const { return dark[size_t(r) * size_t(cols) + size_t(c)] != 0; }
};

// Encodes text (trimmed by the caller) with the record's type and values; false when the type
// refuses it. Tilde escapes when the record asks: ~dNNN a byte, ~~ a tilde.
bool EncodeBarCode(const CBarCodeFont& f, const QString& text, BarCodeSymbol& out);

struct BarCodeGeometry
{
    std::vector<std::vector<Pt2d>> outlines;   // closed dark areas
    std::vector<std::vector<Pt2d>> lines;      // fill lines
    std::vector<Pt2d> points;                  // point-mode modules
    double width = 0.0, height = 0.0;
};

bool BuildBarCode(const CBarCodeFont& f, const QString& text, BarCodeGeometry& out);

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
