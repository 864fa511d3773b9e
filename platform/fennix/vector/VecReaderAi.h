#pragma once

// AI of the text kind: the PostScript path operators m, l, c, v, y, h and re, painted with f, F,
// s, S, b or B or dropped with n; coordinates in points (Y up). A fill (f, F, b, B) closes every
// subpath, s closes the last one, S leaves them as drawn. A file cut inside a path gives that
// path as drawn so far, and the remark that it is incomplete.
// Documents placed in the file (EPS between %%BeginDocument and %%EndDocument) are read where
// the matrix puts them ([a b c d e f] concat, translate, scale, rotate; gsave and grestore, save
// and restore keep the matrix and the colour), in the drawing's words or PostScript's (moveto,
// lineto, curveto, their relative forms, arc, arcn, closepath, fill, eofill, stroke, rectfill,
// setgray, setrgbcolor, setcmykcolor), and in words a document defines as one of those
// (/m /moveto load def, /f {fill} def). What is not drawn is said, once per placed document by
// its name: texts, raster images, smooth shadings, what procedures of the file's own draw, a
// placed document only linked, clipping (not applied).
// Other operators, comments and strings are passed over; procedures are not run. A PDF-based AI
// is refused (VECERR_PDFAI): it holds its paths in PDF objects, not in this text.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderAi
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
