#pragma once

// What the readers of PostScript, AI and PDF leave out, in one vocabulary: each kind has one text
// for the file and one that names the placed document it came from. Told once per file, or once
// per placed document; past MAX_NAMED placed documents the texts no longer name them, so that a
// file of thousands keeps its message short.

#include <QString>

#include <set>
#include <utility>

class CVecBuilder;

enum VecOmission {
    OMIT_TEXT,        // text objects, PostScript's show words, glyphs without outlines
    OMIT_PICTURE,     // raster images
    OMIT_SHADING,     // smooth shadings the reader cannot fill
    OMIT_PROCEDURE,   // words the file defines itself: what they draw is unknown
    OMIT_LINKED,      // a placed document the file only names
    OMIT_CLIP,        // clipping masks, not applied
    OMIT_COLOURSPACE, // colours of spaces other than grey, RGB and CMYK, and patterns: black
    OMIT_STATE,       // a matrix or graphics state that cannot be followed: left as it was
    OMIT_PLACEMENT,   // a placed document's end that cannot be followed: its matrix undone
    OMIT_ARC,         // arcs of angles that cannot be drawn
    OMIT_TRANSFER,    // transfer functions, not applied
    OMIT_MASK,        // soft masks, not applied
    OMIT_PAGES,       // pages after the first
    OMIT_DEFINED,     // words past the most a file may define
    OMIT_OWNREAD,     // PostScript read without the interpreter
    OMIT_STOPPED,     // PostScript the interpreter stopped in (told by Stopped)
    OMIT_OUTSIDE,     // art outside a PDF page's crop box: left out (what reaches past it is cut there)
    OMIT_REPAIRED,    // a damaged PDF the library repaired: nothing known to be left out, but it is told
    OMIT_PRIVATE,     // a PDF page showing only text over an AI file's private data, which is not read
    OMIT_UNRUN,       // placed programs past those the interpreter runs: read word by word
    OMIT_STOPS,       // gradient stops of no colour kind the reader knows
    OMIT_COUNT
};

// A set of omissions, one bit each (1u << VecOmission).
inline constexpr unsigned VecOmitBit(VecOmission what)
{
    return 1u << unsigned(what);
}

class CVecLeftOut
{
public:
    static constexpr size_t MAX_NAMED = 32;

    explicit CVecLeftOut(CVecBuilder& b) : m_b(b) {}
    // doc: the placed document it came from, empty for the file's own.
    void Tell(VecOmission what, const QString& doc = QString());
    // Each omission of a set (VecOmitBit).
    void TellAll(unsigned bits, const QString& doc = QString());
    // The interpreter stopped at word with error: what it draws after it was left out.
    void Stopped(const QString& word, const QString& error, const QString& doc = QString());

private:
    // The document to name, empty past MAX_NAMED; false when this was told already.
    bool First(VecOmission what, QString& doc);

    CVecBuilder& m_b;
    std::set<std::pair<int, QString>> m_told;
};
