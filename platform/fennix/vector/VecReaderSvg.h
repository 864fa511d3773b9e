#pragma once

// SVG: paths (every command of the path data, arcs as exact elliptic sections), rect with
// rounded corners, circle, ellipse, line, polyline and polygon, nested transforms, <use> of any
// element, group, symbol or svg (a reference cycle breaks the file), nested svg viewports, the
// root's width, height (a percentage is one of the viewBox), viewBox and preserveAspectRatio at
// 96 user units per inch, texts (tref included) as the outlines of their font (the installed
// family, else fontconfig's match for it, said in a note), and of a switch only its first child
// whose conditions hold. What is not drawn (defs, symbols, clip paths, masks, flowed texts, texts
// on paths, pictures, SVG fonts, display:none, visibility hidden) is left out; clip paths and
// styles do not clip or fill. What a drawing loses by that is named in a note. A file cut short
// keeps the elements read before the cut.
// A document type with entity declarations is refused: nothing is expanded. The file is kept
// as a tree of at most MAX_ELEMENTS elements, and at most MAX_DRAWN are drawn, copies included.

#include "platform/fennix/vector/VecImport.h"

#include <string_view>

class CVecBuilder;
class CMatrix2d;

class CVecReaderSvg
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
    // Path data into the builder (its matrix as set); 0 on a malformed command or number.
    static int ParsePathData(std::string_view d, CVecBuilder& out);
    // A transform attribute; 0 when it is malformed.
    static int ParseTransform(std::string_view text, CMatrix2d& m);
};
