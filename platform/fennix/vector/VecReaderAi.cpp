#include "platform/fennix/vector/VecReaderAi.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double MM_PER_POINT = 25.4 / 72.0;
constexpr size_t MAX_STACK = 64;
// Graphics states saved at once, and words a file defines, at most.
constexpr size_t MAX_SAVED = 256;
constexpr size_t MAX_DEFINED = 4096;
// Placed documents named in the notes of what was left out, at most.
constexpr size_t MAX_NAMED_OMISSIONS = 32;

// One operation of the path being built; it reaches the builder only when the path is painted.
struct PathOp
{
    char op;   // 'm', 'l', 'c', 'h'
    Pt2d p[3];
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// How a painting operator ends the path.
enum Paint {
    PAINT_STROKE,   // S: as drawn
    PAINT_CLOSE,    // s: the last subpath closed
    PAINT_FILL,     // f F b B: a fill closes every subpath
};

Paint PaintOf(std::string_view word)
{
    if (word == "S")
        return PAINT_STROKE;
    return word == "s" ? PAINT_CLOSE : PAINT_FILL;
}

bool IsPaintOperator(std::string_view w)
{
    for (const char* op : {"f", "F", "f*", "F*", "b", "B", "b*", "B*", "s", "S"})
        if (w == op)
            return true;
    return false;
}

struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

Rgb FromCmyk(double c, double m, double y, double k)
{
    return {(1.0 - c) * (1.0 - k), (1.0 - m) * (1.0 - k), (1.0 - y) * (1.0 - k)};
}

// The comment line at i names a section that defines procedures or resources rather than
// drawing: the line that ends it, else empty.
std::string_view SectionEnd(std::string_view s, size_t i)
{
    if (s.substr(i, 13) == "%%BeginProlog")
        return "%%EndProlog";
    if (s.substr(i, 15) == "%%BeginResource")
        return "%%EndResource";
    if (s.substr(i, 11) == "%%BeginData")
        return "%%EndData";
    if (s.substr(i, 13) == "%%BeginBinary")
        return "%%EndBinary";
    return {};
}

// Where the line ending a section lies, found once: a file of sections that never end would
// otherwise search the rest of it again for each.
class SectionEnds
{
public:
    explicit SectionEnds(std::string_view s) : m_s(s) {}
    // The first place of end at or after from (which never goes back), npos when none.
    size_t Find(std::string_view end, size_t from)
    {
        auto [kept, added] = m_next.try_emplace(end, 0);
        if (added || (kept->second != std::string_view::npos && kept->second < from))
            kept->second = m_s.find(end, from);
        return kept->second;
    }

private:
    std::string_view m_s;
    std::map<std::string_view, size_t> m_next;
};

// A gradient defined in the file's setup, by name.
struct AiGradient
{
    std::string name;
    bool radial = false;
    std::vector<VecStop> stops;   // as written; in order once the ramp is made
    std::shared_ptr<const VecRamp> ramp;   // made at the first instance, for every instance
};

// A stop's colour kinds: grey, CMYK, a custom CMYK colour, RGB, a custom RGB colour.
constexpr double MAX_STOP_KIND = 4;

// A stop of a gradient being defined: colour, colour kind, midpoint and place (both percent)
// on the stack, a custom colour's values before its name. False for a stop that cannot be read
// (too few values, a kind that is none of the above): it is left out.
bool AddStop(const std::vector<double>& stack, const std::vector<double>& beforeString, AiGradient& g)
{
    const size_t n = stack.size();
    if (n < 4 || !(stack[n - 3] >= 0.0 && stack[n - 3] <= MAX_STOP_KIND && stack[n - 3] == std::floor(stack[n - 3])))
        return false;
    const int style = int(stack[n - 3]);
    const double mid = std::clamp(stack[n - 2] / 100.0, 0.0, 1.0), at = std::clamp(stack[n - 1] / 100.0, 0.0, 1.0);
    const size_t c = n - 3;   // the colour's values end here
    const size_t m = beforeString.size();
    Rgb rgb;
    if (style == 0) {
        rgb = {stack[c - 1], stack[c - 1], stack[c - 1]};
    } else if (style == 1 && c >= 4) {
        rgb = FromCmyk(stack[c - 4], stack[c - 3], stack[c - 2], stack[c - 1]);
    } else if (style == 3 && c >= 3) {
        rgb = {stack[c - 3], stack[c - 2], stack[c - 1]};
    } else if ((style == 2 || style == 4) && c >= 1) {
        // A custom colour at a tint (0 the full colour, 1 none).
        const double tint = 1.0 - std::clamp(stack[c - 1], 0.0, 1.0);
        const auto tinted = [tint](double v) { return 1.0 - tint * (1.0 - v); };
        if (style == 4 && m >= 3)
            rgb = {tinted(beforeString[m - 3]), tinted(beforeString[m - 2]), tinted(beforeString[m - 1])};
        else if (style == 2 && m >= 4)
            rgb = FromCmyk(tint * beforeString[m - 4], tint * beforeString[m - 3], tint * beforeString[m - 2],
                           tint * beforeString[m - 1]);
    } else {
        return false;
    }
    VecStop stop;
    stop.offset = at;
    stop.r = rgb.r;
    stop.g = rgb.g;
    stop.b = rgb.b;
    stop.mid = mid;
    g.stops.push_back(stop);
    g.ramp.reset();
    return true;
}

// The definition's ramp, its stops in order of their places (those at one place as written).
std::shared_ptr<const VecRamp> RampOf(AiGradient& def)
{
    if (!def.ramp) {
        std::stable_sort(def.stops.begin(), def.stops.end(),
                         [](const VecStop& a, const VecStop& b) { return a.offset < b.offset; });
        def.ramp = std::make_shared<const VecRamp>(def.stops, 1.0);
    }
    return def.ramp;
}

// A gradient instance: origin, angle (degrees), length and matrix on the stack.
VecGradient InstanceOf(AiGradient& def, const std::vector<double>& stack, const CMatrix2d& unit)
{
    const size_t n = stack.size();
    VecGradient g;
    g.radial = def.radial;
    g.ramp = RampOf(def);
    const double angle = stack[n - 8] * std::numbers::pi / 180.0, length = stack[n - 7];
    g.from = Pt2d(stack[n - 10], stack[n - 9]);
    if (g.radial) {
        g.to = g.from;
        g.radius = std::fabs(length);
    } else {
        g.to = g.from + Pt2d(std::cos(angle), std::sin(angle)) * length;
    }
    g.inner.m[0][0] = stack[n - 6];
    g.inner.m[0][1] = stack[n - 5];
    g.inner.m[1][0] = stack[n - 4];
    g.inner.m[1][1] = stack[n - 3];
    g.inner.m[2][0] = stack[n - 2];
    g.inner.m[2][1] = stack[n - 1];
    g.outer = unit;
    return g;
}

bool Replay(const std::vector<PathOp>& ops, Paint paint, CVecBuilder& b)
{
    for (const PathOp& o : ops) {
        bool ok = true;
        switch (o.op) {
        case 'm': ok = (paint != PAINT_FILL || b.Close()) && b.MoveTo(o.p[0]); break;
        case 'l': ok = b.LineTo(o.p[0]); break;
        case 'c': ok = b.CubicTo(o.p[0], o.p[1], o.p[2]); break;
        case 'h': ok = b.Close(); break;
        default: break;
        }
        if (!ok)
            return false;
    }
    return paint != PAINT_STROKE ? b.Close() : b.EndChain();
}

// What the reader leaves out, told once per file, or once per placed document by its name.
enum Omission {
    OMIT_TEXT,        // text objects, PostScript's show words
    OMIT_PICTURE,     // raster images
    OMIT_SHADING,     // smooth shadings (shfill)
    OMIT_PROCEDURE,   // words the file defines itself: what they draw is unknown
    OMIT_LINKED,      // a placed document the file only names
    OMIT_CLIP,        // clipping masks, not applied
};

struct OmissionText
{
    const char* key;
    const char* english;
    const char* placedKey;
    const char* placedEnglish;   // %1 the placed document's name
};

const OmissionText OMISSIONS[] = {
    {"VEC_AI_TEXT", "Texts were left out: convert them to outlines.", "VEC_AI_PLACEDTEXT",
     "Texts of the placed document \"%1\" were left out."},
    {"VEC_AI_PICTURE", "Pictures (raster images) were left out.", "VEC_AI_PLACEDPICTURE",
     "Pictures of the placed document \"%1\" were left out."},
    {"VEC_AI_SHADING", "Smooth shadings were left out.", "VEC_AI_PLACEDSHADING",
     "Smooth shadings of the placed document \"%1\" were left out."},
    {"VEC_AI_PROCEDURE", "What the file draws by procedures of its own was left out.", "VEC_AI_PLACEDPROCEDURE",
     "What the placed document \"%1\" draws by procedures of its own was left out."},
    {"VEC_AI_LINKED", "A placed document that is not in the file was left out.", "VEC_AI_PLACEDLINKED",
     "The placed document \"%1\" is not in the file (only linked) and was left out."},
    {"VEC_AI_CLIP", "Clipping masks were not applied.", "VEC_AI_PLACEDCLIP",
     "Clipping of the placed document \"%1\" was not applied."},
};

// Words that paint what the reader does not draw, or clip what it draws.
Omission PaintLeftOut(std::string_view w, bool& leftOut)
{
    leftOut = true;
    for (const char* text : {"show", "ashow", "widthshow", "awidthshow", "kshow", "xshow", "yshow", "xyshow",
                             "glyphshow", "cshow", "charpath", "To"})
        if (w == text)
            return OMIT_TEXT;
    for (const char* picture : {"image", "imagemask", "colorimage", "XI"})
        if (w == picture)
            return OMIT_PICTURE;
    if (w == "shfill")
        return OMIT_SHADING;
    if (w == "W" || w == "clip" || w == "eoclip")
        return OMIT_CLIP;
    leftOut = false;
    return OMIT_TEXT;
}

// Every word the reader reads, and the drawing's words of state that paint nothing (style, lock,
// groups, layers, clipping). A document that defines one of them as a procedure is taken to
// mean it as the drawing does (a drawing program's EPS defines them so in its prolog).
bool IsKnownWord(std::string_view w)
{
    // One text, split once: paths and paint; colours, gradients and compound paths; the matrix
    // and the graphics state; state that paints nothing.
    static const std::set<std::string_view, std::less<>> WORDS = [] {
        static const std::string_view ALL =
            "m l L c C v V y Y h H re n N f F f* F* b B b* B* s S moveto lineto curveto rmoveto rlineto rcurveto "
            "closepath newpath fill eofill stroke arc arcn rectfill rectstroke "
            "g k Xa x Xx setgray setrgbcolor setcmykcolor Bd Bs BD Bg BB Bb Bm Bc Bh *u *U "
            "concat translate scale rotate gsave grestore save restore "
            "A O R w j J M d D i u U q Q W XR Xw XW Np Ln LB Lb Lg LG Xy XT setlinewidth setlinejoin setlinecap "
            "setmiterlimit setdash setflat clip eoclip showpage";
        std::set<std::string_view, std::less<>> words;
        for (size_t i = 0; i < ALL.size();) {
            const size_t e = std::min(ALL.find(' ', i), ALL.size());
            words.insert(ALL.substr(i, e - i));
            i = e + 1;
        }
        return words;
    }();
    return WORDS.count(w) != 0;
}

// A word the reader draws by, or says it leaves out.
bool IsMeaningful(std::string_view w)
{
    bool leftOut = false;
    PaintLeftOut(w, leftOut);
    return leftOut || IsKnownWord(w);
}

// The index after the procedure whose '{' is at i (nested procedures, strings and comments
// passed over), npos when it never ends.
size_t ProcedureEnd(std::string_view s, size_t i)
{
    int depth = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r')
                ++i;
            continue;
        }
        if (c == '(') {
            int strDepth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '(')
                    ++strDepth;
                else if (s[i] == ')' && --strDepth == 0)
                    break;
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

// The single word a procedure holds ("{moveto}", "{ fill }"), else empty.
std::string_view SingleWord(std::string_view body)
{
    body = body.substr(1, body.size() - 2);
    while (!body.empty() && IsSpace(body.front()))
        body.remove_prefix(1);
    while (!body.empty() && IsSpace(body.back()))
        body.remove_suffix(1);
    for (const char c : body)
        if (IsSpace(c) || c == '{' || c == '}' || c == '(' || c == '%' || c == '/' || c == '[')
            return {};
    return body;
}

bool IsDelimiter(char c)
{
    return c == '[' || c == ']' || c == '{' || c == '}';
}

// What painting a path leaves in place: the matrix and the fill colour (gsave and grestore,
// save and restore).
struct GState
{
    CMatrix2d ctm;   // the user space in the page's points
    Rgb fill;
};

// A document placed in the drawing: its name and the states saved when it began.
struct PlacedDoc
{
    QString name;
    size_t depth;
};

// Reads the text of an AI file: paths in the page's points as the matrix of the moment puts them,
// painted by the operators, placed documents inside it in turn.
class CAiParser
{
public:
    CAiParser(std::string_view s, CVecBuilder& b, int& error) : m_s(s), m_b(b), m_error(error), m_ends(s) {}
    int Run();

private:
    int Fail()
    {
        m_error = VECERR_DAMAGED;
        m_b.Fail();
        return 0;
    }
    // The comment at m_i; false when it ends the file.
    bool Comment();
    void String();
    void Procedure();
    // name means the word single when that is one the reader knows (IsMeaningful), else a
    // procedure of more.
    void Define(std::string_view name, std::string_view single);
    bool Rect(std::string_view word);
    bool Word(std::string_view word);
    bool PathWord(std::string_view word);
    bool PaintWord(std::string_view word);
    void ColourWord(std::string_view word);
    void StateWord(std::string_view word);
    void Arc(Pt2d centre, double r, double a1, double a2, bool clockwise);
    void Add(char op, std::initializer_list<Pt2d> user);
    void Omit(Omission what);

    std::string_view m_s;
    CVecBuilder& m_b;
    int& m_error;
    SectionEnds m_ends;
    size_t m_i = 0;
    CMatrix2d m_unit;
    std::vector<double> m_stack;
    std::vector<double> m_array;   // the numbers of the last array ([a b c d e f])
    bool m_arrayOpen = false;      // only numbers since '['
    std::vector<PathOp> m_path;    // in the page's points
    Pt2d m_cur, m_start;           // in the page's points
    bool m_hasCur = false;
    GState m_state;
    std::vector<GState> m_saved;
    long m_savedLost = 0;          // saves past the nesting limit, restored as nothing
    // The numbers before the last string: a custom colour names itself between its values and
    // its tint ("c m y k (name) tint x").
    std::vector<double> m_beforeString;
    std::string_view m_lastString;
    std::string_view m_literal;      // the name just before, as /name
    std::string_view m_prevLiteral;  // the name before that (/m /moveto load)
    // Gradients: those defined, the one being defined, and the builder's gradient filling the
    // paths painted inside a gradient instance.
    std::vector<AiGradient> m_gradients;
    bool m_defining = false;
    int m_instance = -1;
    bool m_complete = false;       // the file's end mark was read
    // Documents placed in the drawing (EPS files) are written whole, end mark and all, between
    // %%BeginDocument and %%EndDocument: their end marks are not the file's.
    std::vector<PlacedDoc> m_placed;
    // Words the file defines: as another word (/m {moveto} def), or as procedures of more.
    std::map<std::string, std::string, std::less<>> m_alias;
    std::set<std::string, std::less<>> m_procedures;
    std::set<std::pair<int, QString>> m_omitted;
    // Inside *u ... *U: the subpaths, each with its paint operator, are one element (outlined
    // type, a shape with a window), filled together.
    bool m_compound = false, m_compoundStarted = false;
};

void CAiParser::Omit(Omission what)
{
    const OmissionText& t = OMISSIONS[what];
    // Past a few named documents the texts no longer name them: a file of thousands would
    // otherwise fill the message.
    const QString doc = m_placed.empty() || m_omitted.size() >= MAX_NAMED_OMISSIONS ? QString() : m_placed.back().name;
    if (!m_omitted.insert({int(what), doc}).second)
        return;
    m_b.AddNote(doc.isEmpty() ? gf_Str(t.key, t.english) : gf_Str(t.placedKey, t.placedEnglish).arg(doc));
}

bool CAiParser::Comment()
{
    const std::string_view s = m_s;
    size_t& i = m_i;
    const auto rest = [&](size_t from) {
        size_t e = from;
        while (e < s.size() && s[e] != '\n' && s[e] != '\r')
            ++e;
        return QString::fromUtf8(s.substr(from, e - from)).trimmed();
    };
    if (s.substr(i, 15) == "%%BeginDocument") {
        size_t from = i + 15;
        if (from < s.size() && s[from] == ':')
            ++from;
        QString name = rest(from);
        if (name.isEmpty())
            name = gf_Str("VEC_AI_UNNAMED", "without a name");
        m_placed.push_back({name, m_saved.size()});
    } else if (s.substr(i, 13) == "%%EndDocument" && !m_placed.empty()) {
        // What the document saved and left unrestored ends with it.
        if (m_saved.size() > m_placed.back().depth) {
            m_state = m_saved[m_placed.back().depth];
            m_saved.resize(m_placed.back().depth);
        }
        m_placed.pop_back();
    } else if (s.substr(i, 5) == "%%EOF" && m_placed.empty()) {
        m_complete = true;
        return false;
    } else if (s.substr(i, 18) == "%%IncludeDocument:" || s.substr(i, 14) == "%%IncludeFile:") {
        m_placed.push_back({rest(i + (s[i + 9] == 'D' ? 18 : 14)), m_saved.size()});
        Omit(OMIT_LINKED);
        m_placed.pop_back();
    } else if (s.substr(i, 16) == "%AI5_BeginRaster") {
        Omit(OMIT_PICTURE);
    }
    // Procedure definitions are no drawing, though their words are the drawing's. A placed
    // document's own are read for what its words mean.
    std::string_view end = SectionEnd(s, i);
    if (!m_placed.empty() && end != "%%EndData" && end != "%%EndBinary")
        end = {};
    const size_t endAt = end.empty() ? std::string_view::npos : m_ends.Find(end, i);
    if (endAt != std::string_view::npos)
        i = endAt;
    while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    return true;
}

void CAiParser::String()
{
    // A string, brackets nested, backslash escapes.
    const size_t open = m_i;
    int depth = 0;
    size_t& i = m_i;
    for (; i < m_s.size(); ++i) {
        if (m_s[i] == '\\') {
            ++i;
            continue;
        }
        if (m_s[i] == '(')
            ++depth;
        else if (m_s[i] == ')' && --depth == 0)
            break;
    }
    m_lastString = m_s.substr(open + 1, std::min(i, m_s.size()) - open - 1);
    ++i;
    m_beforeString = m_stack;
    m_stack.clear();
    m_arrayOpen = false;
    m_literal = m_prevLiteral = {};
}

void CAiParser::Procedure()
{
    const size_t open = m_i;
    const size_t end = ProcedureEnd(m_s, open);
    m_i = end == std::string_view::npos ? m_s.size() : end;
    // /name {...}: a procedure defined; a known word keeps its meaning.
    if (end != std::string_view::npos)
        Define(m_literal, SingleWord(m_s.substr(open, end - open)));
    else
        m_b.NoteIncomplete();
    m_literal = m_prevLiteral = {};
    m_stack.clear();
}

void CAiParser::Define(std::string_view name, std::string_view single)
{
    const bool meaningful = IsMeaningful(single);
    // A word of the drawing's own defined as more than one word keeps the drawing's meaning;
    // defined as another word it means that one (/S {show} def: S shows a text).
    if (name.empty() || name == single || (IsKnownWord(name) && !meaningful))
        return;
    if (const auto kept = m_alias.find(name); kept != m_alias.end())
        m_alias.erase(kept);
    if (const auto kept = m_procedures.find(name); kept != m_procedures.end())
        m_procedures.erase(kept);
    if (m_alias.size() + m_procedures.size() >= MAX_DEFINED)
        return;
    if (meaningful)
        m_alias.emplace(name, single);
    else
        m_procedures.emplace(name);
}

void CAiParser::Add(char op, std::initializer_list<Pt2d> user)
{
    PathOp o{op, {}};
    int k = 0;
    for (const Pt2d& p : user)
        o.p[k++] = m_state.ctm.TransformPt(p);
    m_path.push_back(o);
}

// The arc in user space as cubic pieces of at most a quarter turn, from a line to its start.
void CAiParser::Arc(Pt2d centre, double r, double a1, double a2, bool clockwise)
{
    constexpr double DEG = std::numbers::pi / 180.0;
    // The end angle goes round by whole turns until it lies past the start, as PostScript's does.
    double sweep = clockwise ? a1 - a2 : a2 - a1;
    if (sweep < 0)
        sweep -= 360.0 * std::floor(sweep / 360.0);
    sweep = std::min(sweep, 360.0);
    if (clockwise)
        sweep = -sweep;
    const auto at = [&](double deg) { return centre + Pt2d(std::cos(deg * DEG), std::sin(deg * DEG)) * r; };
    const Pt2d first = at(a1);
    Add(m_hasCur ? 'l' : 'm', {first});
    if (!m_hasCur)
        m_start = m_path.back().p[0];
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = sweep / pieces, handle = 4.0 / 3.0 * std::tan(step * DEG / 4.0) * r;
    for (int k = 0; k < pieces; ++k) {
        const double t0 = a1 + step * k, t1 = t0 + step;
        const Pt2d p0 = at(t0), p1 = at(t1);
        const Pt2d d0(-std::sin(t0 * DEG), std::cos(t0 * DEG)), d1(-std::sin(t1 * DEG), std::cos(t1 * DEG));
        Add('c', {p0 + d0 * handle, p1 - d1 * handle, p1});
    }
    m_cur = m_path.back().p[2];
    m_hasCur = true;
}

bool CAiParser::PathWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const auto arg = [&](size_t k, size_t count) { return Pt2d(m_stack[n - count + k], m_stack[n - count + k + 1]); };
    // The current point in user space, for the relative words.
    const auto here = [&] { return m_state.ctm.GetInverse().TransformPt(m_cur); };
    if ((word == "m" || word == "moveto" || word == "rmoveto") && n >= 2) {
        Add('m', {word == "rmoveto" ? here() + arg(0, 2) : arg(0, 2)});
        m_cur = m_start = m_path.back().p[0];
    } else if ((word == "l" || word == "L" || word == "lineto" || word == "rlineto") && n >= 2) {
        Add('l', {word == "rlineto" ? here() + arg(0, 2) : arg(0, 2)});
        m_cur = m_path.back().p[0];
    } else if ((word == "c" || word == "C" || word == "curveto") && n >= 6) {
        Add('c', {arg(0, 6), arg(2, 6), arg(4, 6)});
        m_cur = m_path.back().p[2];
    } else if (word == "rcurveto" && n >= 6) {
        const Pt2d from = here();
        Add('c', {from + arg(0, 6), from + arg(2, 6), from + arg(4, 6)});
        m_cur = m_path.back().p[2];
    } else if ((word == "v" || word == "V") && n >= 4) {
        Add('c', {here(), arg(0, 4), arg(2, 4)});
        m_cur = m_path.back().p[2];
    } else if ((word == "y" || word == "Y") && n >= 4) {
        Add('c', {arg(0, 4), arg(2, 4), arg(2, 4)});
        m_cur = m_path.back().p[2];
    } else if (word == "h" || word == "H" || word == "closepath") {
        m_path.push_back({'h', {}});
        m_cur = m_start;
    } else if (word == "re" && n >= 4) {
        const Pt2d o = arg(0, 4), d = arg(2, 4);
        Add('m', {o});
        Add('l', {o + Pt2d(d.x, 0)});
        Add('l', {o + d});
        Add('l', {o + Pt2d(0, d.y)});
        m_path.push_back({'h', {}});
        m_cur = m_start = m_path[m_path.size() - 5].p[0];
    } else if ((word == "arc" || word == "arcn") && n >= 5) {
        Arc(arg(0, 5), m_stack[n - 3], m_stack[n - 2], m_stack[n - 1], word == "arcn");
        return true;
    } else if (word == "n" || word == "N" || word == "newpath") {
        m_path.clear();   // a path that is not painted (clipping, guides)
        m_hasCur = false;
        return true;
    } else {
        return false;
    }
    m_hasCur = true;
    return true;
}

bool CAiParser::PaintWord(std::string_view word)
{
    Paint paint;
    int kind;
    if (IsPaintOperator(word)) {
        // f F b B fill by non-zero winding, their starred forms even-odd; s S only stroke.
        paint = PaintOf(word.substr(0, 1));
        kind = paint != PAINT_FILL ? VECPAINT_DRAWN : word.size() == 2 ? VECPAINT_EVENODD : VECPAINT_NONZERO;
    } else if (word == "fill" || word == "eofill" || word == "rectfill") {
        paint = PAINT_FILL;
        kind = word == "eofill" ? VECPAINT_EVENODD : VECPAINT_NONZERO;
    } else if (word == "stroke" || word == "rectstroke") {
        paint = PAINT_STROKE;
        kind = VECPAINT_DRAWN;
    } else {
        return true;
    }
    if (!m_compound || !m_compoundStarted)
        m_b.NextElement();
    m_compoundStarted = m_compound;
    if (paint == PAINT_FILL && m_instance >= 0)
        m_b.SetGradientPaint(kind, m_instance);
    else
        m_b.SetPaint(kind, paint == PAINT_FILL ? VecFill(m_state.fill.r, m_state.fill.g, m_state.fill.b, 1.0) : nc_Fill());
    if (!Replay(m_path, paint, m_b))
        return false;
    m_path.clear();
    m_hasCur = false;
    return true;
}

void CAiParser::ColourWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const std::vector<double>& st = m_stack;
    Rgb& fill = m_state.fill;
    if ((word == "g" || word == "setgray") && n >= 1) {
        fill = {st[n - 1], st[n - 1], st[n - 1]};
    } else if ((word == "k" || word == "setcmykcolor") && n >= 4) {
        fill = FromCmyk(st[n - 4], st[n - 3], st[n - 2], st[n - 1]);
    } else if ((word == "Xa" || word == "setrgbcolor") && n >= 3) {
        fill = {st[n - 3], st[n - 2], st[n - 1]};
    } else if ((word == "x" && n >= 1) || (word == "Xx" && n >= 2)) {
        // A custom colour at a tint given as grey is (0 the full colour, 1 none): CMYK, or RGB
        // when Xx says type 1.
        const size_t m = m_beforeString.size();
        const std::vector<double>& bs = m_beforeString;
        const double tint = 1.0 - std::clamp(st[word == "x" ? n - 1 : n - 2], 0.0, 1.0);
        if (word == "Xx" && st[n - 1] == 1.0 && m >= 3) {
            const auto tinted = [tint](double v) { return 1.0 - tint * (1.0 - v); };
            fill = {tinted(bs[m - 3]), tinted(bs[m - 2]), tinted(bs[m - 1])};
        } else if (m >= 4) {
            fill = FromCmyk(tint * bs[m - 4], tint * bs[m - 3], tint * bs[m - 2], tint * bs[m - 1]);
        }
    } else if (word == "Bd" && n >= 2) {
        m_gradients.push_back({std::string(m_lastString), st[n - 2] == 1.0, {}, nullptr});
        m_defining = true;
    } else if (word == "Bs" && m_defining) {
        if (!AddStop(st, m_beforeString, m_gradients.back()))
            m_b.AddNote(gf_Str("VEC_AI_STOP", "Gradient stops that could not be read were left out."));
    } else if (word == "BD") {
        m_defining = false;
    } else if (word == "Bg" && n >= 10) {
        const auto def = std::find_if(m_gradients.rbegin(), m_gradients.rend(),
                                      [&](const AiGradient& g) { return g.name == m_lastString; });
        if (def != m_gradients.rend() && !def->stops.empty())
            m_instance = m_b.AddGradient(InstanceOf(*def, st, m_state.ctm * m_unit));
    } else if (word == "BB") {
        m_instance = -1;
    }
}

void CAiParser::StateWord(std::string_view word)
{
    const size_t n = m_stack.size();
    CMatrix2d m;
    if (word == "concat" && m_array.size() == 6) {
        m.m[0][0] = m_array[0];
        m.m[0][1] = m_array[1];
        m.m[1][0] = m_array[2];
        m.m[1][1] = m_array[3];
        m.m[2][0] = m_array[4];
        m.m[2][1] = m_array[5];
    } else if (word == "translate" && n >= 2) {
        m.Move(m_stack[n - 2], m_stack[n - 1]);
    } else if (word == "scale" && n >= 2) {
        m.Scale(0.0, 0.0, m_stack[n - 2], m_stack[n - 1]);
    } else if (word == "rotate" && n >= 1) {
        m.Rotate(0.0, 0.0, m_stack[n - 1] * std::numbers::pi / 180.0);
    } else if (word == "gsave" || word == "save") {
        if (m_saved.size() < size_t(MAX_SAVED))
            m_saved.push_back(m_state);
        else
            ++m_savedLost;
        return;
    } else if (word == "grestore" || word == "restore") {
        if (m_savedLost > 0) {
            --m_savedLost;
        } else if (m_saved.size() > (m_placed.empty() ? 0 : m_placed.back().depth)) {
            m_state = m_saved.back();
            m_saved.pop_back();
        }
        return;
    } else if (word == "*u" || word == "*U") {
        m_compound = word == "*u";
        m_compoundStarted = false;
        return;
    } else {
        return;
    }
    m_state.ctm = m * m_state.ctm;
}

// A rectangle painted at once, the path being built left as it was.
bool CAiParser::Rect(std::string_view word)
{
    if (m_stack.size() < 4)
        return true;
    std::vector<PathOp> kept = std::exchange(m_path, {});
    const Pt2d cur = m_cur, start = m_start;
    const bool hasCur = m_hasCur;
    PathWord("re");
    if (!PaintWord(word))
        return false;
    m_path = std::move(kept);
    m_cur = cur;
    m_start = start;
    m_hasCur = hasCur;
    return true;
}

bool CAiParser::Word(std::string_view word)
{
    if (const auto alias = m_alias.find(word); alias != m_alias.end())
        word = alias->second;
    bool leftOut = false;
    const Omission omission = PaintLeftOut(word, leftOut);
    if (leftOut)
        Omit(omission);
    else if (!m_procedures.empty() && m_procedures.find(word) != m_procedures.end())
        Omit(OMIT_PROCEDURE);
    if (word == "load" && IsMeaningful(m_literal))
        Define(m_prevLiteral, m_literal);
    if (word == "rectfill" || word == "rectstroke")
        return Rect(word);
    if (PathWord(word))
        return true;
    if (!PaintWord(word))
        return false;
    ColourWord(word);
    StateWord(word);
    return true;
}

int CAiParser::Run()
{
    m_unit.Scale(0.0, 0.0, MM_PER_POINT, MM_PER_POINT);
    m_b.SetMatrix(m_unit);
    const std::string_view s = m_s;
    size_t& i = m_i;
    unsigned beats = 0;
    while (i < s.size()) {
        // Progress, Cancel and the time budget are looked at every thousand steps.
        if ((++beats & 1023) == 0) {
            m_b.SetShare(double(i) / double(s.size()));
            if (!m_b.Pulse())
                return Fail();
        }
        const char c = s[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        // A gradient's stops and ramp are written as comments to older readers.
        const bool gradientWord = s.substr(i, 4) == "%_Bs" || s.substr(i, 4) == "%_Br";
        if (gradientWord)
            i += 2;
        if (c == '%' && !gradientWord) {
            if (!Comment())
                break;
            continue;
        }
        if (c == '(') {
            String();
            continue;
        }
        if (c == '{') {
            Procedure();
            continue;
        }
        size_t e = i + 1;
        if (!IsDelimiter(c))
            while (e < s.size() && !IsSpace(s[e]) && s[e] != '%' && s[e] != '(' && !IsDelimiter(s[e]))
                ++e;
        const std::string_view word = s.substr(i, e - i);
        i = e;
        double v = 0;
        if (CVecBuilder::ToNumber(word, v)) {
            if (m_stack.size() >= MAX_STACK)
                m_stack.erase(m_stack.begin());
            m_stack.push_back(v);
            continue;
        }
        if (word == "[") {
            m_arrayOpen = true;
        } else if (word == "]") {
            m_array = m_arrayOpen ? m_stack : std::vector<double>();
            m_arrayOpen = false;
        } else {
            if (!Word(word))
                return Fail();
            m_arrayOpen = false;
            m_array.clear();
        }
        const std::string_view literal = word.size() > 1 && word.front() == '/' ? word.substr(1) : std::string_view();
        m_prevLiteral = literal.empty() ? std::string_view() : m_literal;
        m_literal = literal;
        if (m_path.size() > size_t(VEC_MAX_SECTS))
            return Fail();
        m_stack.clear();
        m_beforeString.clear();
    }
    // A file cut inside a path: what the path drew so far, as lines. A whole file's path left
    // unpainted at its end paints nothing.
    // A file that ends inside a placed document is cut short.
    if (!m_placed.empty())
        m_b.NoteIncomplete();
    if (!m_path.empty() && !m_complete) {
        m_b.NoteIncomplete();
        m_b.NextElement();
        m_b.SetPaint(VECPAINT_DRAWN, false);
        if (!Replay(m_path, PAINT_STROKE, m_b))
            return Fail();
    }
    if (!m_b.EndChain())
        return Fail();
    return 1;
}

} // namespace

int CVecReaderAi::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    if (data.startsWith("%PDF")) {
        error = VECERR_PDFAI;
        return 0;
    }
    CAiParser parser(std::string_view(data.constData(), size_t(data.size())), b, error);
    return parser.Run();
}
