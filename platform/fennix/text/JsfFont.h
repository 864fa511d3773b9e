#pragma once

// JSF stroke and dot-matrix fonts: single-line glyphs for engraving.
//
// File, all numbers little-endian:
//   header (64 bytes): "TJSF", u32 version (1), u32 kind (1 stroke font, 4 dot-matrix font),
//     f32 design height (the capital height), f32 wide advance, f32 narrow advance (the
//     advance of a space), u32 highest character code, u32 file position of the glyph offset
//     table, u32 file position of the advance table (0: none), 28 bytes of name (UTF-8,
//     zero-padded);
//   glyph offset table: one u32 file position per code 0..highest, 0 for no glyph;
//   advance table: one f32 per code 0..highest;
//   glyph: u16 stroke count, then per stroke a u8 kind (1 points, 2 or 3 line strip) and a u16
//     point count, then that many points of two f32 (x, y) in design units, y up.
// Every count and position is bounded by the file: a table that does not fit refuses the
// header; a glyph ends at the first stroke that does not fit, keeping the strokes before it;
// strokes of an unknown kind are skipped.

#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

enum JsfStrokeKind { JSF_POINTS = 1, JSF_LINESTRIP = 2, JSF_LINESTRIP2 = 3 };
enum JsfFontKind { JSF_KIND_STROKE = 1, JSF_KIND_DOTMATRIX = 4 };

struct JSF_FontHeader
{
    quint32 m_nVersion = 1;
    quint32 m_nKind = JSF_KIND_STROKE;
    float m_fDesignHeight = 21.0f;
    float m_fWideAdvance = 20.0f;
    float m_fNarrowAdvance = 10.0f;
    quint32 m_nMaxCode = 0;
    quint32 m_nTablePos = 0;
    quint32 m_nAdvancePos = 0;
    QString m_strName;
};

struct JsfStroke
{
    int m_nKind = JSF_LINESTRIP;
    std::vector<Pt2d> m_pts;
};

struct JsfGlyph
{
    std::vector<JsfStroke> m_strokes;
    double m_dAdvance = 0.0;
};

constexpr int JSF_HEADER_SIZE = 64;

// Non-zero when data starts with a valid header whose tables lie within it.
int IsJsfFont(const QByteArray& data, JSF_FontHeader& header);
// The glyph of code; false when the code has none (beyond the highest code, offset 0 or past
// the end). Strokes as far as the file holds them; headCut, when given, tells whether the glyph
// ended at a stroke header the file cuts short (a preview stops drawing there).
bool ReadJsfGlyph(const QByteArray& data, const JSF_FontHeader& header, quint32 code, JsfGlyph& out,
                  bool* headCut = nullptr);
// A whole file from the header's values (tables placed by the writer) and the glyphs by code.
QByteArray WriteJsfFont(const JSF_FontHeader& header, const std::map<quint32, JsfGlyph>& glyphs);
