#pragma once

// AI of the text kind: the PostScript path operators m, l, c, v, y, h and re, painted with f, F,
// s, S, b or B or dropped with n; coordinates in points (Y up). A fill (f, F, b, B) closes every
// subpath, s closes the last one, S leaves them as drawn. A file cut inside a path gives that
// path as drawn so far, and the remark that it is incomplete.
// Documents placed in the file (EPS between %%BeginDocument and %%EndDocument) are read where
// the matrix puts them. The graphics state is kept as PostScript keeps it: [a b c d e f] concat,
// translate, scale, rotate, setmatrix (of an array or of the matrix currentmatrix took),
// initmatrix; gsave and grestore, save and restore, clip groups q ... Q keep the matrix, the
// colour and its space. Paths, paint and colours in the drawing's words or PostScript's (moveto,
// lineto, curveto, their relative forms, arc, arcn, closepath, fill, eofill, stroke, rectfill,
// setgray, setrgbcolor, sethsbcolor, setcmykcolor, setcolorspace and setcolor in grey, RGB or
// CMYK). Procedures and numbers the file names are run (bounded in depth and in words), the
// words the reader knows taking their numbers and PostScript's stack words working the rest; of
// the file's own prolog only the procedures that place art (BeginEPSF, EndEPSF); a word of the
// drawing's own defined by words the reader does not follow keeps the drawing's meaning; a
// placed document's words end with it.
// What is not drawn is said (CVecLeftOut), once per placed document by its name: texts, raster
// images, smooth shadings, what procedures draw in loops or conditions and what the prolog's
// own painting procedures draw, a placed document only linked, clipping and transfer functions
// (not applied), colours of other spaces (painted black), a matrix or state it cannot follow,
// arcs of angles it cannot draw; a placement whose end it cannot follow is undone for the art
// after it, and said.
// Other operators, comments and strings are passed over.
//
// The words are run by the PostScript word interpreter (CPsInterpreter); this reader adds the AI
// body's own (VecAi::Vocabulary, its path words, compound paths, custom colours and gradients).
// Which reader reads a file is chosen by CVecImport, not here: this reader is given the AI body.
// A placed document that is a PostScript program (CVecImport::SniffPostScript) is run by the
// interpreter (CVecImport::RunPostScript) when interpret is set; otherwise, and when it cannot
// be run, it is read word by word as above.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;
class CVecLeftOut;

class CVecReaderAi
{
public:
    static int Read(const QByteArray& data, bool interpret, CVecBuilder& out, CVecLeftOut& told, int& error);
};
