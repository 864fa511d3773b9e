#pragma once

// AI of the text kind: the PostScript path operators m, l, c, v, y, h and re, painted with f, F,
// s, S, b or B or dropped with n; coordinates in points (Y up). A fill (f, F, b, B) closes every
// subpath, s closes the last one, S leaves them as drawn. A file cut inside a path gives that
// path as drawn so far, and the remark that it is incomplete.
// Other operators, comments, strings and procedures are passed over. A PDF-based AI is refused
// (VECERR_PDFAI): it holds its paths in PDF objects, not in this text.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderAi
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
