#pragma once

// What a file of the PostScript family is, read from its text (CVecImport::SniffPostScript puts
// it together): where its program or its PDF begins, and whether it is a program that paints by
// PostScript's own words or the AI body's words.

#include <string_view>

namespace VecPs {

// Where the "%!" of a PostScript program begins past what a printer driver or a download put
// before it (blanks, NULs, a byte-order mark, ^D, a printer job header of @PJL lines); npos when
// the text begins otherwise.
size_t ProgramStart(std::string_view s);
// Where "%PDF-" begins within the first kilobyte of a text that is no PostScript program, npos
// when it does not.
size_t PdfStart(std::string_view s);
// A PostScript program (Ghostscript draws it) rather than the AI body: no AI marks in its
// comments, every word of the AI body that runs (at its top level, or in a procedure run from
// there) is one it defines itself, and it paints. Documents placed in it are passed over, and so
// is the data a word reads from the file itself (a picture's, a font's): data are never words.
// Data whose end cannot be told (raw binary) end the reading: the words before them decide.
bool IsProgram(std::string_view s);

} // namespace VecPs
