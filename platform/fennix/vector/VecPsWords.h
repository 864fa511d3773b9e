#pragma once

// The words of a PostScript body by what they do: PostScript's own and those a body speaks on
// top of them (PsVocabulary, the AI body's for one), for the word interpreter (CPsInterpreter).

#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/fennix/vector/VecPsLexer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace VecPs {

// How a painting word ends the path.
enum Paint {
    PAINT_STROKE,   // as drawn
    PAINT_CLOSE,    // the last subpath closed
    PAINT_FILL,     // a fill closes every subpath
};

// How a painting word paints: how it ends the path, and the fill's rule (VECPAINT_*).
struct PaintAs
{
    Paint paint;
    int kind;
};

// The words a body speaks beyond PostScript's, by what they do; the interpreter reads a word as
// PostScript's or as the body's class of it.
struct PsVocabulary
{
    WordSet path;     // build paths
    std::map<std::string_view, PaintAs, std::less<>> paint;   // paint them
    WordSet state;    // set the matrix or save and restore the graphics state
    WordSet colour;   // set the fill colour
    WordSet known;    // the body's other words, state that paints nothing
    // The numbers a word takes from the stack.
    std::map<std::string_view, size_t, std::less<>> operands;
    // A word that is PostScript's by another name (m moveto).
    std::map<std::string_view, std::string_view, std::less<>> same;
    // A word that paints what is not drawn.
    std::map<std::string_view, VecOmission, std::less<>> leftOut;
};

// PostScript's words and a body's, by class.
class CPsWords
{
public:
    explicit CPsWords(const PsVocabulary& body) : m_body(body) {}

    // Words that build paths, that paint them, that set the matrix or save and restore the
    // graphics state, and that set the fill colour.
    bool IsPath(std::string_view w) const;
    bool IsPaint(std::string_view w) const;
    bool IsState(std::string_view w) const;
    bool IsColour(std::string_view w) const;
    // Words that only work the stack of numbers, by which procedures pass their numbers on.
    static bool IsStack(std::string_view w);
    // Every word the reader reads, and the body's words of state that paint nothing. A document
    // that defines one of them as a procedure of words the reader does not follow is taken to
    // mean it as the body does (a drawing program's EPS defines them so in its prolog).
    bool IsKnown(std::string_view w) const;
    // The numbers a word takes from the stack (setcolor's, which depend on the colour space,
    // not given).
    size_t OperandsOf(std::string_view w) const;
    // A word that paints what the reader does not draw, or clips what it draws.
    std::optional<VecOmission> LeftOut(std::string_view w) const;
    // A word the reader draws by, or says it leaves out.
    bool IsMeaningful(std::string_view w) const { return LeftOut(w) || IsKnown(w); }
    // The PostScript word a body's word stands for, else the word itself.
    std::string_view PostScriptWordOf(std::string_view w) const;
    // A body's painting word, null for any other.
    const PaintAs* PaintOf(std::string_view w) const;

    // The procedure ("{...}") saves, restores or sets the matrix and draws nothing (as placing
    // does).
    bool PlacesArt(std::string_view proc) const;
    // The procedure paints by its own words.
    bool Paints(std::string_view proc) const;

private:
    const PsVocabulary& m_body;
};

// Gives fn each word of a procedure ("{...}") as it runs it: a procedure inside it as "{", a
// string as "(", comments passed over; fn returns false to stop.
template <class Fn>
void ForEachWord(std::string_view proc, Fn fn)
{
    const std::string_view body = proc.substr(1, proc.size() - 2);
    size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '%') {
            while (i < body.size() && body[i] != '\n' && body[i] != '\r')
                ++i;
        } else if (c == '{' || c == '(') {
            const size_t end = c == '{' ? ProcedureEnd(body, i) : StringEnd(body, i) + 1;
            if (!fn(body.substr(i, 1)))
                return;
            i = std::min(end, body.size());
        } else {
            const size_t e = TokenEnd(body, i);
            if (!fn(body.substr(i, e - i)))
                return;
            i = e;
        }
    }
}

} // namespace VecPs
