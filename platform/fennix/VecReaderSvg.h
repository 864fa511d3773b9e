#pragma once

// SVG: paths (every command of the path data, arcs as exact elliptic sections), rect with
// rounded corners, circle, ellipse, line, polyline and polygon, nested transforms, the root's
// width, height and viewBox, at 96 user units per inch. What is not drawn (defs, symbols,
// clip paths, masks, texts, display:none) is left out. A document type with entity
// declarations is refused: nothing is expanded.

#include "platform/fennix/VecImport.h"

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
