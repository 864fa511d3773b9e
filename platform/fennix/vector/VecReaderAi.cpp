#include "platform/fennix/vector/VecReaderAi.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double MM_PER_POINT = 25.4 / 72.0;
constexpr size_t MAX_STACK = 64;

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

} // namespace

int CVecReaderAi::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    if (data.startsWith("%PDF")) {
        error = VECERR_PDFAI;
        return 0;
    }
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, MM_PER_POINT, MM_PER_POINT);
    b.SetMatrix(unit);
    const std::string_view s(data.constData(), size_t(data.size()));
    std::vector<double> stack;
    std::vector<PathOp> path;
    Pt2d cur(0, 0), start(0, 0);
    // The fill colour; a fill in the material's colour cuts what lies beneath.
    Rgb fill;
    // The numbers before the last string: a custom colour names itself between its values and
    // its tint ("c m y k (name) tint x").
    std::vector<double> beforeString;
    std::string_view lastString;
    // Gradients: those defined, the one being defined, and the builder's gradient filling the
    // paths painted inside a gradient instance.
    std::vector<AiGradient> gradients;
    bool defining = false;
    int instance = -1;
    bool complete = false;   // the file's end mark was read
    // Documents placed in the drawing (EPS files) are written whole, end mark and all, between
    // %%BeginDocument and %%EndDocument: their end marks are not the file's.
    long placed = 0;
    SectionEnds ends(s);
    unsigned beats = 0;
    // Inside *u ... *U: the subpaths, each with its paint operator, are one element (outlined
    // type, a shape with a window), filled together.
    bool compound = false, compoundStarted = false;
    const auto fail = [&] {
        error = VECERR_DAMAGED;
        b.Fail();
        return 0;
    };
    size_t i = 0;
    while (i < s.size()) {
        // Progress, Cancel and the time budget are looked at every thousand steps.
        if ((++beats & 1023) == 0) {
            b.SetShare(double(i) / double(s.size()));
            if (!b.Pulse())
                return fail();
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
            if (s.substr(i, 15) == "%%BeginDocument")
                ++placed;
            else if (s.substr(i, 13) == "%%EndDocument" && placed > 0)
                --placed;
            else if (s.substr(i, 5) == "%%EOF" && placed == 0) {
                complete = true;
                break;
            }
            // Procedure definitions are no drawing, though their words are the drawing's.
            const std::string_view end = SectionEnd(s, i);
            const size_t endAt = end.empty() ? std::string_view::npos : ends.Find(end, i);
            if (endAt != std::string_view::npos)
                i = endAt;
            while (i < s.size() && s[i] != '\n' && s[i] != '\r')
                ++i;
            continue;
        }
        if (c == '(') {
            // A string, brackets nested, backslash escapes.
            const size_t open = i;
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\') {
                    ++i;
                    continue;
                }
                if (s[i] == '(')
                    ++depth;
                else if (s[i] == ')' && --depth == 0)
                    break;
            }
            lastString = s.substr(open + 1, std::min(i, s.size()) - open - 1);
            ++i;
            beforeString = stack;
            stack.clear();
            continue;
        }
        size_t e = i;
        while (e < s.size() && !IsSpace(s[e]) && s[e] != '%' && s[e] != '(')
            ++e;
        const std::string_view word = s.substr(i, e - i);
        i = e;
        double v = 0;
        if (CVecBuilder::ToNumber(word, v)) {
            if (stack.size() >= MAX_STACK)
                stack.erase(stack.begin());
            stack.push_back(v);
            continue;
        }
        const size_t n = stack.size();
        const auto arg = [&](size_t k, size_t count) { return Pt2d(stack[n - count + k], stack[n - count + k + 1]); };
        if ((word == "m") && n >= 2) {
            cur = start = arg(0, 2);
            path.push_back({'m', {cur}});
        } else if ((word == "l" || word == "L") && n >= 2) {
            cur = arg(0, 2);
            path.push_back({'l', {cur}});
        } else if ((word == "c" || word == "C") && n >= 6) {
            path.push_back({'c', {arg(0, 6), arg(2, 6), arg(4, 6)}});
            cur = arg(4, 6);
        } else if ((word == "v" || word == "V") && n >= 4) {
            path.push_back({'c', {cur, arg(0, 4), arg(2, 4)}});
            cur = arg(2, 4);
        } else if ((word == "y" || word == "Y") && n >= 4) {
            path.push_back({'c', {arg(0, 4), arg(2, 4), arg(2, 4)}});
            cur = arg(2, 4);
        } else if (word == "h" || word == "H") {
            path.push_back({'h', {}});
            cur = start;
        } else if (word == "re" && n >= 4) {
            const Pt2d o = arg(0, 4), d = arg(2, 4);
            path.push_back({'m', {o}});
            path.push_back({'l', {o + Pt2d(d.x, 0)}});
            path.push_back({'l', {o + d}});
            path.push_back({'l', {o + Pt2d(0, d.y)}});
            path.push_back({'h', {}});
            cur = start = o;
        } else if (word == "g" && n >= 1) {
            fill = {stack[n - 1], stack[n - 1], stack[n - 1]};
        } else if (word == "k" && n >= 4) {
            fill = FromCmyk(stack[n - 4], stack[n - 3], stack[n - 2], stack[n - 1]);
        } else if (word == "Xa" && n >= 3) {
            fill = {stack[n - 3], stack[n - 2], stack[n - 1]};
        } else if ((word == "x" && n >= 1) || (word == "Xx" && n >= 2)) {
            // A custom colour at a tint given as grey is (0 the full colour, 1 none): CMYK, or RGB
            // when Xx says type 1.
            const size_t m = beforeString.size();
            const double tint = 1.0 - std::clamp(stack[word == "x" ? n - 1 : n - 2], 0.0, 1.0);
            if (word == "Xx" && stack[n - 1] == 1.0 && m >= 3) {
                const auto tinted = [tint](double v) { return 1.0 - tint * (1.0 - v); };
                fill = {tinted(beforeString[m - 3]), tinted(beforeString[m - 2]), tinted(beforeString[m - 1])};
            } else if (m >= 4) {
                fill = FromCmyk(tint * beforeString[m - 4], tint * beforeString[m - 3], tint * beforeString[m - 2],
                                tint * beforeString[m - 1]);
            }
        } else if (word == "Bd" && n >= 2) {
            gradients.push_back({std::string(lastString), stack[n - 2] == 1.0, {}, nullptr});
            defining = true;
        } else if (word == "Bs" && defining) {
            if (!AddStop(stack, beforeString, gradients.back()))
                b.AddNote(gf_Str("VEC_AI_STOP", "Gradient stops that could not be read were left out."));
        } else if (word == "BD") {
            defining = false;
        } else if (word == "Bg" && n >= 10) {
            const auto def = std::find_if(gradients.rbegin(), gradients.rend(),
                                          [&](const AiGradient& g) { return g.name == lastString; });
            if (def != gradients.rend() && !def->stops.empty())
                instance = b.AddGradient(InstanceOf(*def, stack, unit));
        } else if (word == "BB") {
            instance = -1;
        } else if (IsPaintOperator(word)) {
            // f F b B fill by non-zero winding, their starred forms even-odd; s S only stroke.
            const Paint paint = PaintOf(word.substr(0, 1));
            const int kind = paint != PAINT_FILL ? VECPAINT_DRAWN : word.size() == 2 ? VECPAINT_EVENODD : VECPAINT_NONZERO;
            if (!compound || !compoundStarted)
                b.NextElement();
            compoundStarted = compound;
            if (paint == PAINT_FILL && instance >= 0)
                b.SetGradientPaint(kind, instance);
            else
                b.SetPaint(kind, paint == PAINT_FILL ? VecFill(fill.r, fill.g, fill.b, 1.0) : nc_Fill());
            if (!Replay(path, paint, b))
                return fail();
            path.clear();
        } else if (word == "*u" || word == "*U") {
            compound = word == "*u";
            compoundStarted = false;
        } else if (word == "n" || word == "N") {
            path.clear();   // a path that is not painted (clipping, guides)
        }
        if (path.size() > size_t(VEC_MAX_SECTS))
            return fail();
        stack.clear();
        beforeString.clear();
    }
    // A file cut inside a path: what the path drew so far, as lines. A whole file's path left
    // unpainted at its end paints nothing.
    // A file that ends inside a placed document is cut short.
    if (placed > 0)
        b.NoteIncomplete();
    if (!path.empty() && !complete) {
        b.NoteIncomplete();
        b.NextElement();
        b.SetPaint(VECPAINT_DRAWN, false);
        if (!Replay(path, PAINT_STROKE, b))
            return fail();
    }
    if (!b.EndChain())
        return fail();
    return 1;
}
