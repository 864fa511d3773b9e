#pragma once

// Shape fonts (.shx): the public shape-font format in its three forms, normal shapes,
// Unicode shapes and big fonts. A file starts with one text line that ends in "shapes 1.0",
// "unifont 1.0" or "bigfont 1.0", then CR LF and 0x1A; the shapes follow as that form lays
// them out, each a name and a byte program of vectors, pen moves, scale changes, arcs and
// sub-shapes.
//
// Decoding is bounded by the file and by fixed limits, whatever the bytes say: a program ends
// at its own end, sub-shapes nest at most SHX_MAX_DEPTH deep (a shape that calls itself stops
// there), a shape gives at most SHX_MAX_POINTS points, the position stack holds four entries.

#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

enum ShxForm { SHX_NONE = 0, SHX_SHAPES = 1, SHX_UNIFONT = 2, SHX_BIGFONT = 3 };

constexpr int SHX_MAX_DEPTH = 8;
constexpr int SHX_MAX_POINTS = 20000;

class CShxFont
{
public:
    // Reads the file's index; false (font empty) for a file that is not a shape font.
    bool Load(const QByteArray& data);
    int GetForm() const { return m_nForm; }
    QString GetName() const { return m_strName; }
    // Height of the capitals in shape units (the font's "above" value; 1 when it has none).
    double GetAbove() const { return m_dAbove; }
    bool HasShape(quint32 code) const { return m_index.count(code) != 0; }
    // The strokes of a character and the pen's end (its advance) in shape units, y up. False
    // when the font has no such shape.
    bool DecodeShape(quint32 code, std::vector<std::vector<Pt2d>>& strokes, double& advance) const;

private:
    struct Span
    {
        qint64 pos = 0;    // first byte of the program (after the name)
        qint64 end = 0;
    };
    struct Pen;
    void Run(const Span& s, Pen& pen, int depth) const;

    QByteArray m_data;
    int m_nForm = SHX_NONE;
    QString m_strName;
    double m_dAbove = 1.0;
    std::map<quint32, Span> m_index;
};
