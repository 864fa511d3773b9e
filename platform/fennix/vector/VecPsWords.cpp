#include "platform/fennix/vector/VecPsWords.h"

namespace VecPs {

namespace {

// PostScript's words, by what they do.
const WordSet& PathWords()
{
    static const WordSet WORDS = WordsOf("moveto lineto curveto rmoveto rlineto rcurveto closepath arc arcn");
    return WORDS;
}

const WordSet& PaintWords()
{
    static const WordSet WORDS = WordsOf("fill eofill stroke rectfill rectstroke");
    return WORDS;
}

const WordSet& StateWords()
{
    static const WordSet WORDS =
        WordsOf("concat translate scale rotate setmatrix initmatrix gsave grestore grestoreall save restore setgstate");
    return WORDS;
}

const WordSet& ColourWords()
{
    static const WordSet WORDS =
        WordsOf("setgray setrgbcolor setcmykcolor sethsbcolor setcolor setcolorspace setpattern");
    return WORDS;
}

// PostScript's words of state that paint nothing, and those the reader reads of no class above.
const WordSet& OtherKnownWords()
{
    static const WordSet WORDS = WordsOf("newpath currentmatrix defaultmatrix setlinewidth setlinejoin setlinecap "
                                         "setmiterlimit setdash setflat clip eoclip showpage");
    return WORDS;
}

// The numbers PostScript's words take from the stack.
size_t PostScriptOperandsOf(std::string_view w)
{
    static const std::map<std::string_view, size_t, std::less<>> COUNTS = [] {
        std::map<std::string_view, size_t, std::less<>> counts;
        const std::pair<size_t, std::string_view> BY_COUNT[] = {
            {1, "setgray setlinewidth setlinejoin setlinecap setmiterlimit setflat rotate setdash"},
            {2, "moveto lineto rmoveto rlineto translate scale"},
            {3, "setrgbcolor sethsbcolor"},
            {4, "setcmykcolor rectfill rectstroke"},
            {5, "arc arcn"},
            {6, "curveto rcurveto"},
        };
        for (const auto& [count, words] : BY_COUNT)
            for (const std::string_view w : WordsOf(words))
                counts.emplace(w, count);
        return counts;
    }();
    const auto found = COUNTS.find(w);
    return found == COUNTS.end() ? 0 : found->second;
}

} // namespace

bool CPsWords::IsPath(std::string_view w) const
{
    return PathWords().count(w) != 0 || m_body.path.count(w) != 0;
}

bool CPsWords::IsPaint(std::string_view w) const
{
    return PaintWords().count(w) != 0 || m_body.paint.count(w) != 0;
}

bool CPsWords::IsState(std::string_view w) const
{
    return StateWords().count(w) != 0 || m_body.state.count(w) != 0;
}

bool CPsWords::IsColour(std::string_view w) const
{
    return ColourWords().count(w) != 0 || m_body.colour.count(w) != 0;
}

bool CPsWords::IsStack(std::string_view w)
{
    static const WordSet WORDS = WordsOf("pop exch dup copy index roll neg add sub mul div array astore currentgray "
                                         "currentrgbcolor currenthsbcolor currentcmykcolor currentcolor");
    return WORDS.count(w) != 0;
}

bool CPsWords::IsKnown(std::string_view w) const
{
    return IsPath(w) || IsPaint(w) || IsState(w) || IsColour(w) || OtherKnownWords().count(w) != 0
           || m_body.known.count(w) != 0;
}

size_t CPsWords::OperandsOf(std::string_view w) const
{
    const auto own = m_body.operands.find(w);
    return own != m_body.operands.end() ? own->second : PostScriptOperandsOf(w);
}

std::optional<VecOmission> CPsWords::LeftOut(std::string_view w) const
{
    for (const char* text : {"show", "ashow", "widthshow", "awidthshow", "kshow", "xshow", "yshow", "xyshow",
                             "glyphshow", "cshow", "charpath"})
        if (w == text)
            return OMIT_TEXT;
    for (const char* picture : {"image", "imagemask", "colorimage"})
        if (w == picture)
            return OMIT_PICTURE;
    if (w == "shfill")
        return OMIT_SHADING;
    if (w == "clip" || w == "eoclip")
        return OMIT_CLIP;
    const auto own = m_body.leftOut.find(w);
    return own != m_body.leftOut.end() ? std::optional(own->second) : std::nullopt;
}

std::string_view CPsWords::PostScriptWordOf(std::string_view w) const
{
    const auto found = m_body.same.find(w);
    return found == m_body.same.end() ? w : found->second;
}

const PaintAs* CPsWords::PaintOf(std::string_view w) const
{
    const auto found = m_body.paint.find(w);
    return found == m_body.paint.end() ? nullptr : &found->second;
}

bool CPsWords::PlacesArt(std::string_view proc) const
{
    bool places = false, draws = false;
    ForEachWord(proc, [&](std::string_view w) {
        places = places || IsState(w);
        draws = IsPath(w) || IsPaint(w);
        return !draws;
    });
    return places && !draws;
}

bool CPsWords::Paints(std::string_view proc) const
{
    bool paints = false;
    ForEachWord(proc, [&](std::string_view w) {
        const std::optional<VecOmission> leftOut = LeftOut(w);
        paints = (leftOut && *leftOut != OMIT_CLIP) || IsPaint(w);
        return !paints;
    });
    return paints;
}

} // namespace VecPs
