#include "platform/fennix/vector/VecPsInterp.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

using namespace VecPs;

namespace {


constexpr double MM_PER_POINT = 25.4 / 72.0;
constexpr size_t MAX_STACK = 64;
// Graphics states saved at once, and words a file defines, at most.
constexpr size_t MAX_SAVED = 256;
constexpr size_t MAX_DEFINED = 4096;
// Placed documents run by the PostScript interpreter in one file, at most (each run starts a
// process); those after them are read by this reader's own words (OMIT_UNRUN names the count).
constexpr int MAX_INTERPRETED = 8;
// Procedures of the file's own run inside each other, at most; and the words they run in all,
// past the file's own words (a procedure that calls itself twice would double at each call).
constexpr size_t MAX_CALL_DEPTH = 32;
constexpr size_t PROCEDURE_WORDS_PER_BYTE = 16;
constexpr size_t PROCEDURE_WORDS_MIN = 4096;
// Arc angles past this many degrees no longer tell a degree apart well enough to draw by.
constexpr double MAX_ARC_ANGLE = 1e9;


Rgb FromHsb(double h, double s, double v)
{
    h = std::clamp(h, 0.0, 1.0) * 6.0;
    s = std::clamp(s, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    const double f = h - std::floor(h);
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    switch (int(h) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Hue, saturation and brightness of a colour, each 0 to 1.
std::array<double, 3> HsbOf(const Rgb& c)
{
    const double v = std::max({c.r, c.g, c.b}), range = v - std::min({c.r, c.g, c.b});
    double h = 0.0;
    if (range > 0.0) {
        h = v == c.r ? (c.g - c.b) / range : v == c.g ? 2.0 + (c.b - c.r) / range : 4.0 + (c.r - c.g) / range;
        h = h / 6.0 + (h < 0.0 ? 1.0 : 0.0);
    }
    return {h, v > 0.0 ? range / v : 0.0, v};
}

ColourSpace SpaceOf(std::string_view family)
{
    if (family == "DeviceGray")
        return SPACE_GRAY;
    if (family == "DeviceRGB")
        return SPACE_RGB;
    return family == "DeviceCMYK" ? SPACE_CMYK : SPACE_OTHER;
}

// The names that begin a colour space's array, or are one.
bool IsSpaceFamily(std::string_view name)
{
    for (const char* family : {"DeviceGray", "DeviceRGB", "DeviceCMYK", "CIEBasedA", "CIEBasedABC", "CIEBasedDEF",
                               "CIEBasedDEFG", "Pattern", "Indexed", "Separation", "DeviceN", "ICCBased", "Lab",
                               "CalGray", "CalRGB"})
        if (name == family)
            return true;
    return false;
}

// The comment line at i names a section that defines procedures or resources rather than
// drawing: the line that ends it, else empty.
std::string_view SectionEnd(std::string_view s, size_t i)
{
    if (s.substr(i, 13) == "%%BeginProlog")
        return "%%EndProlog";
    if (s.substr(i, 15) == "%%BeginResource")
        return "%%EndResource";
    return DataSectionEnd(s, i);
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


bool SameMatrix(const CMatrix2d& a, const CMatrix2d& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-9 * (1.0 + std::fabs(b.m[i][j])))
                return false;
    return true;
}

} // namespace

namespace VecPs {

Rgb FromCmyk(double c, double m, double y, double k)
{
    return {(1.0 - c) * (1.0 - k), (1.0 - m) * (1.0 - k), (1.0 - y) * (1.0 - k)};
}

size_t SectionEnds::Find(std::string_view end, size_t from)
{
    auto [kept, added] = m_next.try_emplace(end, 0);
    if (added || (kept->second != std::string_view::npos && kept->second < from))
        kept->second = m_s.find(end, from);
    return kept->second;
}

size_t DocumentEnds::Find(size_t begin)
{
    if (!AtLineStart(m_s, begin))
        return DocumentEnd(m_s, LineEnd(m_s, begin));
    if (!m_scanned)
        Scan();
    const auto it = m_ends.find(begin);
    return it == m_ends.end() ? std::string_view::npos : it->second;
}

void DocumentEnds::Scan()
{
    m_scanned = true;
    std::vector<size_t> open;
    for (size_t i = m_s.find("%%"); i != std::string_view::npos; i = m_s.find("%%", i + 2)) {
        if (!AtLineStart(m_s, i))
            continue;
        if (m_s.substr(i, 15) == "%%BeginDocument") {
            open.push_back(i);
        } else if (m_s.substr(i, 13) == "%%EndDocument" && !open.empty()) {
            m_ends.emplace(open.back(), i);
            open.pop_back();
        }
    }
}

} // namespace VecPs

CPsInterpreter::CPsInterpreter(std::string_view s, const PsVocabulary& words, CVecBuilder& b, CVecLeftOut& told,
                               int& error, bool interpret)
    : m_s(s), m_b(b), m_words(words), m_told(told), m_error(error), m_ends(s), m_documentEnds(s),
      m_procedureWords(s.size() * PROCEDURE_WORDS_PER_BYTE + PROCEDURE_WORDS_MIN), m_interpret(interpret)
{
    m_unit.Scale(0.0, 0.0, MM_PER_POINT, MM_PER_POINT);
}

int CPsInterpreter::Fail()
{
    m_error = VECERR_DAMAGED;
    m_b.Fail();
    return 0;
}

size_t CPsInterpreter::Components() const
{
    return m_state.space == SPACE_GRAY ? 1 : m_state.space == SPACE_RGB ? 3 : m_state.space == SPACE_CMYK ? 4 : 0;
}

Pt2d CPsInterpreter::Here() const
{
    return m_state.ctm.GetInverse().TransformPt(m_cur);
}

void CPsInterpreter::Rectangle(Pt2d o, Pt2d d)
{
    Add('m', {o});
    Add('l', {o + Pt2d(d.x, 0)});
    Add('l', {o + d});
    Add('l', {o + Pt2d(0, d.y)});
    m_path.push_back({'h', {}});
    m_cur = m_start = m_path[m_path.size() - 5].p[0];
    m_hasCur = true;
}

bool CPsInterpreter::Comment()
{
    const std::string_view s = m_s;
    size_t& i = m_i;
    const auto rest = [&](size_t from) {
        size_t e = from;
        while (e < s.size() && s[e] != '\n' && s[e] != '\r')
            ++e;
        return QString::fromUtf8(s.substr(from, e - from)).trimmed();
    };
    if (DefiningOnly()) {
        // Inside the file's own prolog: its resources' marks are not the drawing's.
    } else if (s.substr(i, 15) == "%%BeginDocument") {
        size_t from = i + 15;
        if (from < s.size() && s[from] == ':')
            ++from;
        QString name = rest(from);
        if (name.isEmpty())
            name = gf_Str("VEC_AI_UNNAMED", "without a name");
        if (InterpretPlaced(name, i))
            return !m_ended;
        m_placed.push_back({name, m_saved.size(), m_redefined.size()});
    } else if (s.substr(i, 13) == "%%EndDocument" && !m_placed.empty()) {
        // What the document saved and left unrestored ends with it.
        const PlacedDoc doc = m_placed.back();
        if (m_saved.size() > doc.depth) {
            m_state = m_saved[doc.depth].state;
            m_saved.resize(doc.depth);
        }
        m_placed.pop_back();
        for (; m_redefined.size() > doc.redefined; m_redefined.pop_back()) {
            Redefined& word = m_redefined.back();
            m_alias.erase(word.name);
            m_procedures.erase(word.name);
            if (word.alias)
                m_alias.emplace(word.name, std::move(*word.alias));
            if (word.procedure)
                m_procedures.emplace(std::move(word.name), *word.procedure);
        }
        m_placementEnd = PlacementEnd{doc.name, doc.depth, doc.depth > 0 ? m_saved[doc.depth - 1].state.ctm : CMatrix2d()};
    } else if (s.substr(i, 5) == "%%EOF" && m_placed.empty()) {
        m_complete = true;
        return false;
    } else if (s.substr(i, 18) == "%%IncludeDocument:" || s.substr(i, 14) == "%%IncludeFile:") {
        m_placed.push_back({rest(i + (s[i + 9] == 'D' ? 18 : 14)), m_saved.size()});
        Omit(OMIT_LINKED);
        m_placed.pop_back();
    } else {
        OwnComment(i);
    }
    // Procedure definitions are no drawing, though their words are the drawing's: the file's own
    // are passed over but for those that place art (PlacesArt). A placed document's own are read
    // for what its words mean.
    const std::string_view end = SectionEnd(s, i);
    const size_t endAt = end.empty() ? std::string_view::npos : m_ends.Find(end, i);
    if (endAt != std::string_view::npos) {
        if (end == "%%EndData" || end == "%%EndBinary")
            i = endAt;
        else if (m_placed.empty())
            m_defineUntil = std::max(m_defineUntil, endAt);
    }
    while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    return true;
}

void CPsInterpreter::String(std::string_view text, size_t& i)
{
    const size_t open = i;
    // A string of the file's own prolog that does not end inside it: the prolog is passed.
    const bool defining = DefiningOnly();
    i = StringEnd(defining ? text.substr(0, m_defineUntil) : text, open);
    if (defining && i >= m_defineUntil)
        i = m_defineUntil - 1;
    m_lastString = text.substr(open + 1, std::max(std::min(i, text.size()), open + 1) - open - 1);
    ++i;
    m_beforeString = m_stack;
    m_stack.clear();
    m_arrayOpen = false;
    m_literal = m_prevLiteral = {};
}

void CPsInterpreter::Procedure(std::string_view text, size_t& i)
{
    const size_t open = i;
    // A procedure of the file's own prolog that does not end inside it: the prolog is passed.
    const bool defining = DefiningOnly();
    const size_t end = ProcedureEnd(defining ? text.substr(0, m_defineUntil) : text, open);
    i = end != std::string_view::npos ? end : defining ? m_defineUntil : text.size();
    if (end == std::string_view::npos) {
        if (!defining)
            m_b.NoteIncomplete();
    } else {
        const std::string_view proc = text.substr(open, end - open);
        // /name {...}: a procedure defined. One given to a loop or a condition is not run: what
        // it would draw is named.
        if (!m_literal.empty()) {
            if (!defining || m_words.PlacesArt(proc))
                Define(m_literal, SingleWord(proc), proc);
            else if (!m_words.IsKnown(m_literal) && m_words.Paints(proc))
                m_passedOver.insert(m_literal);
        } else if (!defining && ChangesArt(proc)) {
            Omit(OMIT_PROCEDURE);
            if (m_placementEnd)
                m_placementEnd->unfollowed = true;
        } else {
            m_procedureGiven = m_procedureGiven || proc.find_first_not_of(" \t\r\n\f", 1) + 1 < proc.size();
        }
    }
    m_literal = m_prevLiteral = {};
    m_stack.clear();
}

bool CPsInterpreter::Followable(std::string_view proc) const
{
    bool all = true;
    ForEachWord(proc, [&](std::string_view w) {
        double v = 0;
        all = CVecBuilder::ToNumber(w, v) || w == "[" || w == "]" || m_words.IsMeaningful(w) || CPsWords::IsStack(w)
              || m_alias.count(w) != 0 || m_procedures.count(w) != 0;
        return all;
    });
    return all;
}

bool CPsInterpreter::ChangesArt(std::string_view proc) const
{
    bool changes = false;
    ForEachWord(proc, [&](std::string_view w) {
        if (const auto alias = m_alias.find(w); alias != m_alias.end())
            w = alias->second;
        changes = (m_words.IsPath(w) || m_words.IsPaint(w) || m_words.IsState(w) || m_words.IsColour(w) || m_procedures.count(w) != 0);
        return !changes;
    });
    return changes;
}

void CPsInterpreter::Define(std::string_view name, std::string_view single, std::string_view proc)
{
    const bool meaningful = m_words.IsMeaningful(single);
    if (name.empty() || name == single)
        return;
    // A word loaded by the name of a procedure is that procedure; a number given a name is a
    // procedure of it.
    const bool value = !proc.empty() && proc.front() != '{';
    std::string_view body = proc.empty() || value ? proc : proc.substr(1, proc.size() - 2);
    if (proc.empty() && !meaningful) {
        const auto loaded = m_procedures.find(single);
        if (loaded == m_procedures.end())
            return;
        body = loaded->second;
    }
    // A word of the drawing's own defined by words the reader does not follow keeps the
    // drawing's meaning; defined as another word it means that one (/S {show} def: S shows a
    // text).
    if (m_words.IsKnown(name) && !meaningful && !value && !proc.empty() && !Followable(proc))
        return;
    if (m_alias.size() + m_procedures.size() + m_redefined.size() >= MAX_DEFINED) {
        Omit(OMIT_DEFINED);
        return;
    }
    Redefined before{std::string(name), std::nullopt, std::nullopt};
    if (const auto kept = m_alias.find(name); kept != m_alias.end()) {
        before.alias = std::move(kept->second);
        m_alias.erase(kept);
    }
    if (const auto kept = m_procedures.find(name); kept != m_procedures.end()) {
        before.procedure = kept->second;
        m_procedures.erase(kept);
    }
    if (!m_placed.empty())
        m_redefined.push_back(std::move(before));
    if (meaningful)
        m_alias.emplace(name, single);
    else
        m_procedures.emplace(name, body);
}

void CPsInterpreter::Add(char op, std::initializer_list<Pt2d> user)
{
    PathOp o{op, {}};
    int k = 0;
    for (const Pt2d& p : user)
        o.p[k++] = m_state.ctm.TransformPt(p);
    m_path.push_back(o);
}

// The arc in user space as cubic pieces of at most a quarter turn, from a line to its start.
// Angles too large to tell a degree apart are named and the arc left out.
void CPsInterpreter::Arc(Pt2d centre, double r, double a1, double a2, bool clockwise)
{
    constexpr double DEG = std::numbers::pi / 180.0;
    if (!(std::fabs(a1) <= MAX_ARC_ANGLE && std::fabs(a2) <= MAX_ARC_ANGLE)) {
        Omit(OMIT_ARC);
        return;
    }
    // The end angle goes round by whole turns until it lies past the start, as PostScript's does.
    double sweep = clockwise ? a1 - a2 : a2 - a1;
    if (sweep < 0) {
        sweep = std::fmod(sweep, 360.0);
        if (sweep < 0)
            sweep += 360.0;
    }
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

// The first path after a placed document, while the states saved before it are still in place
// and the matrix is not the one it was placed from: the placement was ended by words the reader
// could not follow. The art is drawn by the matrix before the placement, and that is named.
void CPsInterpreter::PlacementEnded()
{
    if (!m_placementEnd)
        return;
    const PlacementEnd end = *m_placementEnd;
    m_placementEnd.reset();
    if (!end.unfollowed || m_saved.size() < end.depth || SameMatrix(m_state.ctm, end.ctm))
        return;
    m_state.ctm = end.ctm;
    m_placed.push_back({end.name, m_saved.size()});
    Omit(OMIT_PLACEMENT);
    m_placed.pop_back();
}

bool CPsInterpreter::PathWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const auto arg = [&](size_t k, size_t count) { return Pt2d(m_stack[n - count + k], m_stack[n - count + k + 1]); };
    if (m_placementEnd && m_path.empty() && m_words.IsPath(word))
        PlacementEnded();
    if (OwnPathWord(word))
        return true;
    if ((word == "moveto" || word == "rmoveto") && n >= 2) {
        Add('m', {word == "rmoveto" ? Here() + arg(0, 2) : arg(0, 2)});
        m_cur = m_start = m_path.back().p[0];
    } else if ((word == "lineto" || word == "rlineto") && n >= 2) {
        Add('l', {word == "rlineto" ? Here() + arg(0, 2) : arg(0, 2)});
        m_cur = m_path.back().p[0];
    } else if (word == "curveto" && n >= 6) {
        Add('c', {arg(0, 6), arg(2, 6), arg(4, 6)});
        m_cur = m_path.back().p[2];
    } else if (word == "rcurveto" && n >= 6) {
        const Pt2d from = Here();
        Add('c', {from + arg(0, 6), from + arg(2, 6), from + arg(4, 6)});
        m_cur = m_path.back().p[2];
    } else if (word == "closepath") {
        m_path.push_back({'h', {}});
        m_cur = m_start;
    } else if ((word == "arc" || word == "arcn") && n >= 5) {
        Arc(arg(0, 5), m_stack[n - 3], m_stack[n - 2], m_stack[n - 1], word == "arcn");
        return true;
    } else if (word == "newpath") {
        m_path.clear();   // a path that is not painted (clipping, guides)
        m_hasCur = false;
        return true;
    } else {
        return false;
    }
    m_hasCur = true;
    return true;
}

bool CPsInterpreter::PaintWord(std::string_view word)
{
    if (const PaintAs* own = m_words.PaintOf(word))
        return PaintPath(own->paint, own->kind);
    if (word == "fill" || word == "eofill" || word == "rectfill")
        return PaintPath(PAINT_FILL, word == "eofill" ? VECPAINT_EVENODD : VECPAINT_NONZERO);
    if (word == "stroke" || word == "rectstroke")
        return PaintPath(PAINT_STROKE, VECPAINT_DRAWN);
    return true;
}

void CPsInterpreter::BeginPainted(Paint paint, int kind)
{
    m_b.NextElement();
    m_b.SetPaint(kind, SolidPaint(paint));
}

nc_Fill CPsInterpreter::SolidPaint(Paint paint) const
{
    return paint == PAINT_FILL ? VecFill(m_state.fill.r, m_state.fill.g, m_state.fill.b, 1.0) : nc_Fill();
}

bool CPsInterpreter::PaintPath(Paint paint, int kind)
{
    BeginPainted(paint, kind);
    if (!Replay(m_path, paint, m_b))
        return false;
    m_path.clear();
    m_hasCur = false;
    return true;
}

void CPsInterpreter::ColourWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const std::vector<double>& st = m_stack;
    Rgb& fill = m_state.fill;
    ColourSpace& space = m_state.space;
    if (word == "setgray" && n >= 1) {
        fill = {st[n - 1], st[n - 1], st[n - 1]};
        space = SPACE_GRAY;
    } else if (word == "setcmykcolor" && n >= 4) {
        fill = FromCmyk(st[n - 4], st[n - 3], st[n - 2], st[n - 1]);
        space = SPACE_CMYK;
    } else if (word == "setrgbcolor" && n >= 3) {
        fill = {st[n - 3], st[n - 2], st[n - 1]};
        space = SPACE_RGB;
    } else if (word == "sethsbcolor" && n >= 3) {
        fill = FromHsb(st[n - 3], st[n - 2], st[n - 1]);
        space = SPACE_RGB;
    } else if (word == "setcolorspace") {
        // A space begins at black; one the reader does not read paints black, named.
        space = SpaceOf(m_spaceFamily);
        fill = {};
        if (space == SPACE_OTHER)
            Omit(OMIT_COLOURSPACE);
    } else if (word == "setcolor") {
        if (space == SPACE_GRAY && n >= 1)
            fill = {st[n - 1], st[n - 1], st[n - 1]};
        else if (space == SPACE_RGB && n >= 3)
            fill = {st[n - 3], st[n - 2], st[n - 1]};
        else if (space == SPACE_CMYK && n >= 4)
            fill = FromCmyk(st[n - 4], st[n - 3], st[n - 2], st[n - 1]);
    } else if (word == "setpattern") {
        space = SPACE_OTHER;
        fill = {};
        Omit(OMIT_COLOURSPACE);
    } else {
        OwnColourWord(word);
    }
}

void CPsInterpreter::StateWord(std::string_view word)
{
    const size_t n = m_stack.size();
    const auto arrayMatrix = [this] {
        CMatrix2d m;
        m.m[0][0] = m_array[0];
        m.m[0][1] = m_array[1];
        m.m[1][0] = m_array[2];
        m.m[1][1] = m_array[3];
        m.m[2][0] = m_array[4];
        m.m[2][1] = m_array[5];
        return m;
    };
    CMatrix2d m;
    if (word == "concat" && m_array.size() == 6) {
        m = arrayMatrix();
    } else if (word == "translate" && n >= 2) {
        m.Move(m_stack[n - 2], m_stack[n - 1]);
    } else if (word == "scale" && n >= 2) {
        m.Scale(0.0, 0.0, m_stack[n - 2], m_stack[n - 1]);
    } else if (word == "rotate" && n >= 1) {
        m.Rotate(0.0, 0.0, m_stack[n - 1] * std::numbers::pi / 180.0);
    } else if (word == "gsave" || word == "save") {
        // q begins a clip group, which keeps the state as gsave does.
        if (m_saved.size() < size_t(MAX_SAVED))
            m_saved.push_back({m_state, word == "save"});
        else
            ++m_savedLost;
        return;
    } else if (word == "grestore" || word == "restore" || word == "grestoreall") {
        Restore(word);
        return;
    } else if (word == "currentmatrix" || word == "defaultmatrix") {
        // The matrix is kept for the setmatrix that sets it back, as the stack would keep it.
        if (m_matrices.size() >= MAX_SAVED)
            m_matrices.erase(m_matrices.begin());
        m_matrices.push_back(word == "currentmatrix" ? m_state.ctm : CMatrix2d());
        return;
    } else if (word == "setmatrix") {
        if (m_array.size() == 6) {
            m_state.ctm = arrayMatrix();
        } else if (!m_matrices.empty()) {
            m_state.ctm = m_matrices.back();
            m_matrices.pop_back();
        } else {
            Omit(OMIT_STATE);
        }
        return;
    } else if (word == "initmatrix") {
        m_state.ctm = CMatrix2d();
        return;
    } else if (word == "setgstate") {
        Omit(OMIT_STATE);
        return;
    } else {
        OwnStateWord(word);
        return;
    }
    m_state.ctm = m * m_state.ctm;
}

// grestore (and Q, which ends a clip group) goes back to the last state saved, which a gsave
// saved unless a save did; restore goes back to the last save, past the gsaves after it;
// grestoreall to the first gsave after it. Never past the states a placed document began with.
void CPsInterpreter::Restore(std::string_view word)
{
    if (m_savedLost > 0) {
        --m_savedLost;
        return;
    }
    const size_t floor = m_placed.empty() ? 0 : m_placed.back().depth;
    if (m_saved.size() <= floor)
        return;
    if (word == "restore") {
        while (m_saved.size() > floor) {
            const SavedState top = m_saved.back();
            m_saved.pop_back();
            m_state = top.state;
            if (top.save)
                break;
        }
    } else {
        const bool all = word == "grestoreall";
        do {
            m_state = m_saved.back().state;
            if (m_saved.back().save)
                break;
            m_saved.pop_back();
        } while (all && m_saved.size() > floor);
    }
    if (m_placementEnd && m_saved.size() < m_placementEnd->depth)
        m_placementEnd.reset();
}

// A rectangle painted at once, the path being built left as it was.
bool CPsInterpreter::Rect(std::string_view word)
{
    if (m_stack.size() < 4)
        return true;
    std::vector<PathOp> kept = std::exchange(m_path, {});
    const Pt2d cur = m_cur, start = m_start;
    const bool hasCur = m_hasCur;
    if (m_placementEnd)
        PlacementEnded();
    const size_t n = m_stack.size();
    Rectangle(Pt2d(m_stack[n - 4], m_stack[n - 3]), Pt2d(m_stack[n - 2], m_stack[n - 1]));
    if (!PaintWord(word))
        return false;
    m_path = std::move(kept);
    m_cur = cur;
    m_start = start;
    m_hasCur = hasCur;
    return true;
}

void CPsInterpreter::Push(double v)
{
    if (m_stack.size() >= MAX_STACK)
        m_stack.erase(m_stack.begin());
    m_stack.push_back(v);
}

// PostScript's words that work the stack, on numbers; a count or place that is not one on the
// stack empties it, as does a result that is no number.
bool CPsInterpreter::StackWord(std::string_view word)
{
    if (!CPsWords::IsStack(word))
        return false;
    std::vector<double>& st = m_stack;
    const size_t n = st.size();
    // The number on top as a count of at most limit, when it is one.
    const auto count = [&](size_t limit, size_t& k) {
        if (n == 0 || !(st[n - 1] >= 0.0 && st[n - 1] <= double(limit) && st[n - 1] == std::floor(st[n - 1])))
            return false;
        k = size_t(st[n - 1]);
        st.pop_back();
        return true;
    };
    size_t k = 0;
    bool ok = true;
    if (word == "pop") {
        ok = n >= 1;
        if (ok)
            st.pop_back();
    } else if (word == "exch") {
        ok = n >= 2;
        if (ok)
            std::swap(st[n - 1], st[n - 2]);
    } else if (word == "dup") {
        ok = n >= 1;
        if (ok)
            Push(st[n - 1]);
    } else if (word == "copy") {
        ok = count(n - (n > 0), k);
        for (size_t j = 0; ok && j < k; ++j)
            Push(st[st.size() - k]);
    } else if (word == "index") {
        ok = count(n >= 2 ? n - 2 : 0, k) && n >= 2;
        if (ok)
            Push(st[st.size() - 1 - k]);
    } else if (word == "roll") {
        ok = n >= 2 && st[n - 1] == std::floor(st[n - 1]) && std::fabs(st[n - 1]) <= double(MAX_STACK)
             && st[n - 2] >= 0 && st[n - 2] <= double(n - 2) && st[n - 2] == std::floor(st[n - 2]);
        if (ok) {
            const long j = long(st[n - 1]);
            const size_t len = size_t(st[n - 2]);
            st.resize(n - 2);
            if (len > 0) {
                const long shift = ((j % long(len)) + long(len)) % long(len);
                std::rotate(st.end() - long(len), st.end() - shift, st.end());
            }
        }
    } else if (word == "neg") {
        ok = n >= 1;
        if (ok)
            st[n - 1] = -st[n - 1];
    } else if (word.substr(0, 7) == "current") {
        // The fill colour, in the space asked or its own (currentcolor).
        const Rgb& c = m_state.fill;
        const double k = 1.0 - std::max({c.r, c.g, c.b});
        const auto ink = [k](double v) { return k < 1.0 ? (1.0 - v - k) / (1.0 - k) : 0.0; };
        std::vector<double> values;
        if (word == "currentgray" || (word == "currentcolor" && m_state.space == SPACE_GRAY))
            values = {0.3 * c.r + 0.59 * c.g + 0.11 * c.b};
        else if (word == "currentrgbcolor" || (word == "currentcolor" && m_state.space == SPACE_RGB))
            values = {c.r, c.g, c.b};
        else if (word == "currenthsbcolor")
            values = {HsbOf(c)[0], HsbOf(c)[1], HsbOf(c)[2]};
        else if (word == "currentcmykcolor" || m_state.space == SPACE_CMYK)
            values = {ink(c.r), ink(c.g), ink(c.b), k};
        for (const double v : values)
            Push(v);
    } else if (word == "array") {
        ok = count(MAX_STACK, m_arrayLength);
    } else if (word == "astore") {
        ok = n >= m_arrayLength;
        if (ok) {
            m_array.assign(st.end() - long(m_arrayLength), st.end());
            st.resize(n - m_arrayLength);
        }
    } else {
        ok = n >= 2;
        if (ok) {
            const double a = st[n - 2], b = st[n - 1];
            const double r = word == "add" ? a + b : word == "sub" ? a - b : word == "mul" ? a * b : a / b;
            st.pop_back();
            st.back() = r;
            ok = std::isfinite(r);
        }
    }
    if (!ok)
        st.clear();
    return true;
}

WordDone CPsInterpreter::Call(std::string_view body)
{
    if (m_depth >= MAX_CALL_DEPTH || m_procedureWords == 0) {
        Omit(OMIT_PROCEDURE);
        return WORD_UNKNOWN;
    }
    ++m_depth;
    size_t at = 0;
    const bool ok = Exec(body, at, false);
    --m_depth;
    m_literal = m_prevLiteral = {};
    return ok ? WORD_STACK : WORD_FAILED;
}

WordDone CPsInterpreter::Word(std::string_view word)
{
    if (const auto alias = m_alias.find(word); alias != m_alias.end())
        word = alias->second;
    if (const auto proc = m_procedures.find(word); proc != m_procedures.end())
        return Call(proc->second);
    // The body's words that are PostScript's by another name run as those.
    word = m_words.PostScriptWordOf(word);
    if (StackWord(word))
        return WORD_STACK;
    if (const std::optional<VecOmission> omission = m_words.LeftOut(word))
        Omit(*omission);
    // A transfer function changes every colour after it; one that does nothing ({}) is no change.
    if ((word == "settransfer" || word == "setcolortransfer") && m_procedureGiven)
        Omit(OMIT_TRANSFER);
    // /name number def: the name stands for the number, as a procedure of it would.
    if (word == "def" && !m_number.empty() && !m_literal.empty())
        Define(m_literal, {}, m_number);
    if (word == "load" && (m_words.IsMeaningful(m_literal) || m_procedures.count(m_literal) != 0))
        Define(m_prevLiteral, m_literal, {});
    if (word == "rectfill" || word == "rectstroke") {
        if (!Rect(word))
            return WORD_FAILED;
    } else if (!PathWord(word)) {
        if (!PaintWord(word))
            return WORD_FAILED;
        ColourWord(word);
        StateWord(word);
    }
    if (!m_words.IsKnown(word)) {
        // A procedure of the prolog that paints, met in the drawing: its art is not drawn.
        if (m_passedOver.count(word) != 0 && !DefiningOnly())
            Omit(OMIT_PROCEDURE);
        return WORD_UNKNOWN;
    }
    // Inside a procedure the word takes its numbers and leaves the rest to the words after it.
    if (m_depth > 0) {
        const size_t taken = word == "setcolor" ? Components() : m_words.OperandsOf(word);
        m_stack.resize(m_stack.size() - std::min(taken, m_stack.size()));
    }
    return WORD_TAKEN;
}

bool CPsInterpreter::Exec(std::string_view text, size_t& i, bool main)
{
    while (i < text.size()) {
        // Progress, Cancel and the time budget are looked at every thousand steps.
        if ((++m_beats & 1023) == 0) {
            m_b.SetShare(double(m_i) / double(m_s.size()));
            if (!m_b.Pulse())
                return false;
        }
        if (!main && m_procedureWords-- == 0) {
            m_procedureWords = 0;
            Omit(OMIT_PROCEDURE);
            return true;
        }
        const char c = text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        const size_t commentWord = main && c == '%' ? CommentWordAt(text, i) : 0;
        i += commentWord;
        if (c == '%' && commentWord == 0) {
            if (main && !Comment())
                break;
            while (!main && i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
            continue;
        }
        if (c == '(' || c == '{') {
            m_number = {};
            const size_t from = i;
            if (c == '(')
                String(text, i);
            else
                Procedure(text, i);
            // A procedure's strings and procedures cost what they span each time it runs.
            if (!main)
                m_procedureWords -= std::min(m_procedureWords, i - from);
            continue;
        }
        const size_t e = TokenEnd(text, i);
        const std::string_view word = text.substr(i, e - i);
        i = e;
        double v = 0;
        if (CVecBuilder::ToNumber(word, v)) {
            Push(v);
            m_number = word;
            continue;
        }
        WordDone done = WORD_UNKNOWN;
        // The file's own arrays take only their numbers; a procedure's stack goes on beneath them.
        if (word == "[") {
            if (main)
                m_stack.clear();
            m_arrayOpen = true;
            m_arrayFrom = m_stack.size();
            m_spaceFamily = {};
        } else if (word == "]") {
            m_array.clear();
            if (m_arrayOpen && m_arrayFrom <= m_stack.size()) {
                m_array.assign(m_stack.begin() + long(m_arrayFrom), m_stack.end());
                m_stack.resize(m_arrayFrom);
            }
            if (main)
                m_stack.clear();
            m_arrayOpen = false;
            done = WORD_STACK;
        } else if (!DefiningOnly()) {
            done = Word(word);
            if (done == WORD_FAILED)
                return false;
        }
        m_number = {};
        m_procedureGiven = false;
        const std::string_view literal = word.size() > 1 && word.front() == '/' ? word.substr(1) : std::string_view();
        m_prevLiteral = literal.empty() ? std::string_view() : m_literal;
        m_literal = literal;
        if (IsSpaceFamily(literal) && m_spaceFamily.empty())
            m_spaceFamily = literal;
        else if (done == WORD_TAKEN)
            m_spaceFamily = {};
        if (m_path.size() > size_t(VEC_MAX_SECTS))
            return false;
        if (word == "[" || done == WORD_STACK)
            continue;
        m_arrayOpen = false;
        m_array.clear();
        m_beforeString.clear();
        // The file's own words each take the numbers before them; inside a procedure a word the
        // reader does not know leaves the stack unknown.
        if (main || done == WORD_UNKNOWN)
            m_stack.clear();
    }
    return true;
}

bool CPsInterpreter::InterpretPlaced(const QString& name, size_t begin)
{
    if (!m_interpret)
        return false;
    // Looking through a part may take long: Cancel and the budget are looked at before.
    if (!m_b.Pulse()) {
        m_ended = true;
        return true;
    }
    const size_t from = LineEnd(m_s, begin), end = m_documentEnds.Find(begin);
    if (end == std::string_view::npos)
        return false;
    const QByteArray doc(m_s.data() + from, qsizetype(end - from));
    if (CVecImport::SniffPostScript(doc).kind != VECPS_PROGRAM)
        return false;
    if (m_interpreted >= MAX_INTERPRETED) {
        m_told.Tell(OMIT_UNRUN);
        return false;
    }
    ++m_interpreted;
    m_placed.push_back({name, m_saved.size(), m_redefined.size()});
    const int drawn = CVecImport::RunPostScript(doc, m_state.ctm, m_b, m_told, name, m_error);
    if (drawn < 0)
        Omit(OMIT_OWNREAD);
    m_placed.pop_back();
    if (drawn < 0)
        return false;
    m_ended = drawn == 0;
    // The art after it is drawn by the file's own state, which the document never touched; a
    // procedure passed over before the next path may still have been meant to end its placement.
    m_placementEnd = PlacementEnd{name, m_saved.size(), m_saved.empty() ? CMatrix2d() : m_saved.back().state.ctm};
    m_i = LineEnd(m_s, end);
    return true;
}

int CPsInterpreter::Run()
{
    m_b.SetMatrix(m_unit);
    if (!Exec(m_s, m_i, true) || m_ended)
        return Fail();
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

