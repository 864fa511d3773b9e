#pragma once

// Gerber RS-274X, the subset plotting needs: the coordinate format (FS, leading or trailing zeros
// left out), the unit (MO, or the older G70 inch and G71 mm), the standard apertures C, R, O and P
// and aperture macros (AM: primitives 1 circle, 2 and 20 vector line, 21 centre line, 22 lower-left
// line, 4 outline, 5 polygon, 6 moire, 7 thermal; variables $n and arithmetic), aperture selection,
// linear and circular moves (G01, G02, G03 with I and J, multi quadrant G75 or single quadrant G74
// with unsigned I and J; single quadrant until a G75 as the format has it), D01 draw (modal:
// coordinates without a D code after a D01 draw on), D02 move, D03 flash, regions (G36 and G37)
// and step and repeat (SR).
//
// A draw gives its centre line, a flash the outline of its aperture, a region its outline. A
// macro flash of more than one primitive is the outline of what they expose together (laid one
// over the other in their order, exposure off cut out), its arcs as lines within 0.001 mm. The
// points the pieces of all macro flashes flatten to are counted before any is built; a file
// that asks for more than 1,000,000 is refused. Uniting them takes time near-linear in those
// points and in the points where they cross, which are counted before each step builds them: a
// file whose pieces cross at more than 500,000 points (thin bars exposed across and cleared
// down) is refused before that work is done. Progress is reported to the builder. Every limit
// a valid file passes is named to the builder (CVecBuilder::PassLimit). Polarity, holes in
// standard apertures and incremental coordinates are passed over (the last said in a note). A
// macro of more than 10,000 statements is refused while it is read.
//
// An aperture whose definition cannot be read is left out, with a note; so is the end of a file
// that lacks its end code (M02), after what it held was read.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderGerber
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
