#pragma once

// PDF read by MuPDF's drawing interface: every path the first page paints reaches the builder
// with its matrix, fill rule (a fill by its own, a stroke as drawn), colour converted to RGB and
// opacity; transparency groups as the builder's groups; axial and radial shadings as gradients
// over the clip they fill; texts as the outlines of their glyphs (each text one element, by
// non-zero winding). The page is read as it shows: turned by its /Rotate (Y up, its lower left
// corner where its box's is), cut at its crop box. What is not drawn is told back (VecOmitBit):
// pictures, other shadings, clipping that cuts what is painted (clips are not applied), soft
// masks, further pages that paint, art outside the crop box, and glyphs that have no outline.
//
// The library runs in this process on the bytes given, in a context of its own bounded in
// memory (PDF_MAX_MEMORY), in a thread of its own watched from the caller's: the builder's time
// budget and Cancel abort it whatever the page does, and progress is reported meanwhile; the
// builder's limits end it too. They hold while the file opens as well (a damaged file is read
// whole to be repaired): the reading ends there, and a thread still opening is left to end on its
// own, within about a second; the program's exit waits for the threads so left. A fill reaching past the crop box is cut into the pieces it falls into there.
//
// What the read tells: a page whose art may be missing (a stream cut with the file or unreadable,
// a syntax error in its content, a page that failed part way) gives what was read, named
// incomplete (CVecBuilder::NoteIncomplete), or is damaged when nothing was painted before;
// a file whose cross-reference table was rebuilt but whose page read whole, that it was
// repaired (OMIT_REPAIRED); a page of text only over an AI file's private data, that its art
// is in that data (OMIT_PRIVATE). Words of no meaning and Lengths put right lose nothing.

#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/gometa/Matrix2d.h"

#include <QByteArray>

class CVecBuilder;

inline constexpr size_t PDF_MAX_MEMORY = size_t(1) << 30;

class CVecReaderPdf
{
public:
    // Reads the first page of pdf: its user space (points, Y up) goes through toPage into the
    // builder, whose own matrix then takes it on. 1 when the page was read (whatever it held),
    // else 0 with error set (VECERR_DAMAGED for a file the library cannot open).
    static int Read(const QByteArray& pdf, CVecBuilder& b, const CMatrix2d& toPage, unsigned& leftOut, int& error);
    // Reads left opening at the budget or Cancel whose threads still run.
    static size_t ReadsLeftRunning();
};
