#pragma once

// G code: G0 rapid moves (they break the curve), G1 lines, G2 and G3 arcs with I/J centre
// offsets or radius R (negative R: the arc over half a turn), G90/G91 absolute and relative,
// G90.1/G91.1 absolute and relative arc centres, G20/G21 inches and millimetres. G numbers are
// compared with their decimal part (G91.1 is not G91); other G words draw nothing. A G92 line
// (coordinate offset) moves nothing, and it and a plane choice G18/G19 are named in a note. An
// arc with I/J and no end point is a whole circle. Comments in brackets and after ';' are passed over.
// Numbered parameters (#1 = ..., read as #1, ##1 or #[...]) and bracketed expressions of + - * /
// give values, a line's settings taking effect after it; a value that needs what is not read (a
// function, a named parameter) fails the file rather than draw elsewhere.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderGcode
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
