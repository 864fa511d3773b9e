#pragma once

// DXF in text group codes: LINE, LWPOLYLINE and POLYLINE (bulges included), ARC, CIRCLE,
// ELLIPSE, SPLINE (as Beziers; rational ones as polylines), POINT and INSERT of blocks (scale,
// rotation, column and row copies) to a nesting limit. The unit comes from $INSUNITS; without
// one the file is in millimetres, or in inches when the caller says so. Binary DXF is refused.

#include "platform/fennix/VecImport.h"

class CVecBuilder;

class CVecReaderDxf
{
public:
    static int Read(const QByteArray& data, const VecReadOptions& opt, CVecBuilder& out, int& error);
};
