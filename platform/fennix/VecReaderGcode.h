#pragma once

// G code: G0 rapid moves (they break the curve), G1 lines, G2 and G3 arcs with I/J centre
// offsets or radius R (negative R: the arc over half a turn), G90/G91 absolute and relative,
// G20/G21 inches and millimetres. Comments in brackets and after ';' are passed over.

#include "platform/fennix/VecImport.h"

class CVecBuilder;

class CVecReaderGcode
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
