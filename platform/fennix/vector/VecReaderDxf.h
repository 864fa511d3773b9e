#pragma once

// DXF in text group codes: LINE, LWPOLYLINE and POLYLINE (bulges included), ARC, CIRCLE,
// ELLIPSE, SPLINE (control points as Beziers, rational or above cubic as polylines; fit points
// as the cubic interpolation through them on the file's knots and end tangents), POINT, INSERT of blocks (scale, rotation, column and row copies)
// to a nesting limit, the outlines of HATCH boundaries, SOLID, TRACE and 3DFACE, and TEXT and
// MTEXT as glyph outlines of the style's font (another font, named in the notes, when it is not
// installed). Left out, and said in the notes: paper space, layers that are off or frozen,
// dimensions, attributes, images. The unit comes from $INSUNITS; without one the file is in
// millimetres, or in inches when the caller says so. Binary DXF is refused. A file without its
// EOF is incomplete; an entity cut between a code and its value is left out.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderDxf
{
public:
    static int Read(const QByteArray& data, const VecReadOptions& opt, CVecBuilder& out, int& error);
};
