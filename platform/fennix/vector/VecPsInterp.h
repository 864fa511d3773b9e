#pragma once

// The PostScript word interpreter the body readers stand on: the stack of numbers, arrays,
// procedures and the names a file defines, the graphics state (matrix, colour, gsave and save),
// paths, paint and colours in PostScript's words, and the documents placed between
// %%BeginDocument and %%EndDocument. A body's own words (the AI body's m, re, f, *u ...) come on
// top: a table of their classes (PsVocabulary, read through CPsWords) and the hooks of a reader
// derived from this.
// Words are cut by VecPsLexer, as the sniff cuts them.

#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/fennix/vector/VecPsLexer.h"
#include "platform/fennix/vector/VecPsWords.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"
#include "platform/tresk/Paint.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CVecBuilder;

namespace VecPs {

struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

Rgb FromCmyk(double c, double m, double y, double k);

// The colour spaces colours are read in; the others are named and painted black.
enum ColourSpace { SPACE_GRAY, SPACE_RGB, SPACE_CMYK, SPACE_OTHER };

// What painting a path leaves in place: the matrix, the fill colour and its colour space
// (gsave and grestore, save and restore).
struct GState
{
    CMatrix2d ctm;   // the user space in the page's points
    Rgb fill;
    ColourSpace space = SPACE_GRAY;
};

// One operation of the path being built; it reaches the builder only when the path is painted.
struct PathOp
{
    char op;   // 'm', 'l', 'c', 'h'
    Pt2d p[3];
};

// What a word did to the stack of numbers.
enum WordDone {
    WORD_FAILED,    // the drawing could not take what it painted
    WORD_STACK,     // worked the stack, or ran a procedure: the numbers left as they are
    WORD_TAKEN,     // a word the reader knows: its numbers taken
    WORD_UNKNOWN,   // a word the reader does not know: what it takes is unknown
};

// Where the line ending a section lies, found once: a file of sections that never end would
// otherwise search the rest of it again for each.
class SectionEnds
{
public:
    explicit SectionEnds(std::string_view s) : m_s(s) {}
    // The first place of end at or after from (which never goes back), npos when none.
    size_t Find(std::string_view end, size_t from);

private:
    std::string_view m_s;
    std::map<std::string_view, size_t> m_next;
};

// Where each placed document ends, found in one pass: a file of documents that never end would
// otherwise search the rest of it again for each.
class DocumentEnds
{
public:
    explicit DocumentEnds(std::string_view s) : m_s(s) {}
    // DocumentEnd of the document whose %%BeginDocument mark lies at begin.
    size_t Find(size_t begin);

private:
    void Scan();

    std::string_view m_s;
    bool m_scanned = false;
    std::unordered_map<size_t, size_t> m_ends;
};

} // namespace VecPs

// Runs the words of a body: paths in the page's points as the matrix of the moment puts them,
// painted by the painting words, placed documents inside it in turn. Procedures the file defines
// are run as PostScript runs them, the words the reader knows taking their numbers from the stack.
class CPsInterpreter
{
public:
    CPsInterpreter(std::string_view s, const VecPs::PsVocabulary& words, CVecBuilder& b, CVecLeftOut& told, int& error,
                   bool interpret);
    virtual ~CPsInterpreter() = default;
    CPsInterpreter(const CPsInterpreter&) = delete;
    CPsInterpreter& operator=(const CPsInterpreter&) = delete;

    // 1 drawn, 0 failed (error set).
    int Run();

protected:
    // The body's own words, each with its numbers on the stack (its paint words are a table,
    // PsVocabulary::paint): a path word returns true when it was the body's.
    virtual bool OwnPathWord(std::string_view) { return false; }
    virtual void OwnColourWord(std::string_view) {}
    virtual void OwnStateWord(std::string_view) {}
    // A comment of the body's own at i (a line start or not).
    virtual void OwnComment(size_t) {}
    // The comment at i of the file's own words is a word written as a comment to older readers:
    // how many characters come before the word, else 0.
    virtual size_t CommentWordAt(std::string_view, size_t) const { return 0; }
    // A path is painted (kind: VECPAINT_*): the element it goes to and its paint.
    virtual void BeginPainted(VecPs::Paint paint, int kind);

    // The fill colour of the moment for a fill, none for a stroke.
    nc_Fill SolidPaint(VecPs::Paint paint) const;
    // Paints the path being built; false when the drawing cannot take it.
    bool PaintPath(VecPs::Paint paint, int kind);
    // The path operation op of points in user space.
    void Add(char op, std::initializer_list<Pt2d> user);
    // The rectangle at o of size d in user space, a closed subpath.
    void Rectangle(Pt2d o, Pt2d d);
    // The current point in user space.
    Pt2d Here() const;
    void Omit(VecOmission what) { m_told.Tell(what, m_placed.empty() ? QString() : m_placed.back().name); }

    std::string_view m_s;
    CVecBuilder& m_b;
    CMatrix2d m_unit;   // the page's points in the drawing's millimetres
    std::vector<double> m_stack;
    // The numbers before the last string, and the string: a body may name a colour between its
    // values and its tint ("c m y k (name) tint x").
    std::vector<double> m_beforeString;
    std::string_view m_lastString;
    std::vector<VecPs::PathOp> m_path;   // in the page's points
    Pt2d m_cur, m_start;                 // in the page's points
    bool m_hasCur = false;
    VecPs::GState m_state;

private:
    // A graphics state saved: by save (restore goes back to it, past the gsaves after it) or gsave.
    struct SavedState
    {
        VecPs::GState state;
        bool save;
    };
    // A document placed in the drawing: its name, the states saved when it began and the words
    // redefined before it (its own words end with it, as the restore around it ends them).
    struct PlacedDoc
    {
        QString name;
        size_t depth;
        size_t redefined = 0;
    };
    // A word as it was before a placed document defined it.
    struct Redefined
    {
        std::string name;
        std::optional<std::string> alias;
        std::optional<std::string_view> procedure;
    };
    // A placed document just ended: its name, the states saved when it began, and the matrix in
    // force at the last of them (what the art after it is drawn by once the placement is undone).
    struct PlacementEnd
    {
        QString name;
        size_t depth;
        CMatrix2d ctm;
        // A procedure that changes the state was passed over since: the placement may have ended
        // in it. Without one, a matrix of the file's own after the document is the file's.
        bool unfollowed = false;
    };

    // The placed document whose %%BeginDocument mark lies at begin, run by the interpreter:
    // false when this reader is to read it.
    bool InterpretPlaced(const QString& name, size_t begin);
    int Fail();
    // Runs the words of text from i on: the file's own (main) or a procedure's; false when the
    // drawing fails or the user cancels.
    bool Exec(std::string_view text, size_t& i, bool main);
    // The comment at m_i; false when it ends the file.
    bool Comment();
    void String(std::string_view text, size_t& i);
    void Procedure(std::string_view text, size_t& i);
    // name means the word single when that is one the reader knows (IsMeaningful), else the
    // procedure proc ("{...}"; empty for a word loaded by name).
    void Define(std::string_view name, std::string_view single, std::string_view proc);
    // Every word of the procedure is one the reader follows.
    bool Followable(std::string_view proc) const;
    // The procedure paints, builds a path or sets the matrix, the state or the colour.
    bool ChangesArt(std::string_view proc) const;
    // The file's own prolog, passed over but for the procedures that place art.
    bool DefiningOnly() const { return m_depth == 0 && m_i < m_defineUntil; }
    VecPs::WordDone Call(std::string_view body);
    bool Rect(std::string_view word);
    VecPs::WordDone Word(std::string_view word);
    bool StackWord(std::string_view word);
    void Push(double v);
    bool PathWord(std::string_view word);
    bool PaintWord(std::string_view word);
    void ColourWord(std::string_view word);
    void StateWord(std::string_view word);
    void Restore(std::string_view word);
    void PlacementEnded();
    void Arc(Pt2d centre, double r, double a1, double a2, bool clockwise);
    size_t Components() const;

    const VecPs::CPsWords m_words;
    CVecLeftOut& m_told;
    int& m_error;
    VecPs::SectionEnds m_ends;
    VecPs::DocumentEnds m_documentEnds;
    size_t m_i = 0;
    unsigned m_beats = 0;
    std::vector<double> m_array;   // the numbers of the last array ([a b c d e f], n array astore)
    bool m_arrayOpen = false;      // only numbers since '['
    size_t m_arrayFrom = 0;        // where the numbers since '[' begin on the stack
    size_t m_arrayLength = 0;      // of the array made last (n array), for astore
    std::string_view m_spaceFamily;  // the colour space named last (/DeviceRGB, [/Indexed ...])
    std::vector<SavedState> m_saved;
    long m_savedLost = 0;          // saves past the nesting limit, restored as nothing
    // Matrices taken by currentmatrix, for the setmatrix that sets them back.
    std::vector<CMatrix2d> m_matrices;
    std::optional<PlacementEnd> m_placementEnd;
    std::string_view m_literal;      // the name just before, as /name
    std::string_view m_prevLiteral;  // the name before that (/m /moveto load)
    std::string_view m_number;       // the number just before
    bool m_procedureGiven = false;   // a procedure of words given since the last word
    bool m_complete = false;       // the file's end mark was read
    // Documents placed in the drawing (EPS files) are written whole, end mark and all, between
    // %%BeginDocument and %%EndDocument: their end marks are not the file's.
    std::vector<PlacedDoc> m_placed;
    // Words the file defines: as another word (/m {moveto} def), or as procedures of more (their
    // words, without the braces).
    std::map<std::string, std::string, std::less<>> m_alias;
    std::map<std::string, std::string_view, std::less<>> m_procedures;
    std::vector<Redefined> m_redefined;   // by the placed documents open
    size_t m_depth = 0;            // procedures running inside each other
    size_t m_procedureWords;       // words procedures may still run
    size_t m_defineUntil = 0;      // the end of the file's own prolog being read
    // Procedures of the file's own prolog that paint, passed over: what they draw is named.
    std::set<std::string_view, std::less<>> m_passedOver;
    bool m_interpret;              // PostScript is run by the interpreter
    int m_interpreted = 0;         // placed documents run so far
    bool m_ended = false;          // the drawing failed or Cancel came while a document ran
};
