#pragma once

// PDF read by MuPDF's drawing interface: every path the first page paints reaches the builder
// with its matrix, fill rule (a fill by its own, a stroke as drawn), colour converted to RGB and
// opacity; transparency groups as the builder's groups; axial and radial shadings as gradients
// over the clip they fill; texts as the outlines of their glyphs (each text one element, by
// non-zero winding). What is not drawn is told back (VecOmitBit): pictures, other shadings,
// clipping that cuts what is painted (clips are not applied), soft masks, further pages, and
// glyphs that have no outline.
//
// The library runs in this process on the bytes given, in a context of its own bounded in
// memory (PDF_MAX_MEMORY); the builder's time budget, Cancel and limits end the run.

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
};
