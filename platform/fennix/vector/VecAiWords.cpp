#include "platform/fennix/vector/VecAiWords.h"

#include "platform/fennix/vector/VecImport.h"
#include "platform/fennix/vector/VecPsLexer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace VecAi {

using VecPs::FromCmyk;

namespace {

// A stop's colour kinds: grey, CMYK, a custom CMYK colour, RGB, a custom RGB colour.
constexpr double MAX_STOP_KIND = 4;

} // namespace

bool IsAiOnlyWord(std::string_view w)
{
    static const VecPs::WordSet WORDS = VecPs::WordsOf(
        "m l L c C v V y Y h H re n N f F f* F* b B b* B* s S g G k K x X Xa XA Xx XX u U *u *U q Q A O R w j J M d D i W "
        "Xy XR Xw XW Np Ln LB Lb Lg LG XT To TO Tp TP Tx TX Bd Bs BD Bg BB Bb Bm Bc Bh");
    return WORDS.count(w) != 0;
}

const VecPs::PsVocabulary& Vocabulary()
{
    static const VecPs::PsVocabulary WORDS = [] {
        using VecPs::PAINT_CLOSE, VecPs::PAINT_FILL, VecPs::PAINT_STROKE;
        VecPs::PsVocabulary v;
        v.path = VecPs::WordsOf("m l L c C v V y Y h H re");
        v.paint = {
            {"f", {PAINT_FILL, VECPAINT_NONZERO}},   {"F", {PAINT_FILL, VECPAINT_NONZERO}},
            {"b", {PAINT_FILL, VECPAINT_NONZERO}},   {"B", {PAINT_FILL, VECPAINT_NONZERO}},
            {"f*", {PAINT_FILL, VECPAINT_EVENODD}},  {"F*", {PAINT_FILL, VECPAINT_EVENODD}},
            {"b*", {PAINT_FILL, VECPAINT_EVENODD}},  {"B*", {PAINT_FILL, VECPAINT_EVENODD}},
            {"s", {PAINT_CLOSE, VECPAINT_DRAWN}},    {"S", {PAINT_STROKE, VECPAINT_DRAWN}},
        };
        v.state = VecPs::WordsOf("q Q");
        v.colour = VecPs::WordsOf("g k x Xx Xa");
        v.known = VecPs::WordsOf("n N Bd Bs BD Bg BB Bb Bm Bc Bh *u *U A O R w j J M d D i u U W XR Xw XW Np Ln LB "
                                 "Lb Lg LG Xy XT");
        const std::pair<size_t, std::string_view> BY_COUNT[] = {
            {1, "w j J M i A O R D d XR"},
            {4, "re v V y Y"},
        };
        for (const auto& [count, words] : BY_COUNT)
            for (const std::string_view w : VecPs::WordsOf(words))
                v.operands.emplace(w, count);
        v.same = {
            {"m", "moveto"}, {"l", "lineto"}, {"L", "lineto"}, {"c", "curveto"}, {"C", "curveto"},
            {"h", "closepath"}, {"H", "closepath"}, {"n", "newpath"}, {"N", "newpath"}, {"g", "setgray"},
            {"k", "setcmykcolor"}, {"Xa", "setrgbcolor"}, {"q", "gsave"}, {"Q", "grestore"}, {"W", "clip"},
        };
        v.leftOut = {{"To", OMIT_TEXT}, {"XI", OMIT_PICTURE}};
        return v;
    }();
    return WORDS;
}

bool CustomColour(std::string_view word, const std::vector<double>& st, const std::vector<double>& bs, Rgb& fill)
{
    const size_t n = st.size(), m = bs.size();
    if (!((word == "x" && n >= 1) || (word == "Xx" && n >= 2)))
        return false;
    const double tint = 1.0 - std::clamp(st[word == "x" ? n - 1 : n - 2], 0.0, 1.0);
    if (word == "Xx" && st[n - 1] == 1.0 && m >= 3) {
        const auto tinted = [tint](double v) { return 1.0 - tint * (1.0 - v); };
        fill = {tinted(bs[m - 3]), tinted(bs[m - 2]), tinted(bs[m - 1])};
    } else if (m >= 4) {
        fill = FromCmyk(tint * bs[m - 4], tint * bs[m - 3], tint * bs[m - 2], tint * bs[m - 1]);
    }
    return true;
}

void CAiGradients::Begin(std::string_view name, bool radial)
{
    m_defined.push_back({std::string(name), radial, {}, nullptr});
    m_defining = true;
}

bool CAiGradients::AddStop(const std::vector<double>& stack, const std::vector<double>& beforeString)
{
    const size_t n = stack.size();
    if (m_defined.empty() || n < 4
        || !(stack[n - 3] >= 0.0 && stack[n - 3] <= MAX_STOP_KIND && stack[n - 3] == std::floor(stack[n - 3])))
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
    Definition& g = m_defined.back();
    g.stops.push_back(stop);
    g.ramp.reset();
    return true;
}

std::optional<VecGradient> CAiGradients::Instance(std::string_view name, const std::vector<double>& stack,
                                                  const CMatrix2d& unit)
{
    const size_t n = stack.size();
    const auto def = std::find_if(m_defined.rbegin(), m_defined.rend(), [&](const Definition& g) { return g.name == name; });
    if (n < 10 || def == m_defined.rend() || def->stops.empty())
        return std::nullopt;
    // The ramp's stops in order of their places (those at one place as written).
    if (!def->ramp) {
        std::stable_sort(def->stops.begin(), def->stops.end(),
                         [](const VecStop& a, const VecStop& b) { return a.offset < b.offset; });
        def->ramp = std::make_shared<const VecRamp>(def->stops, 1.0);
    }
    VecGradient g;
    g.radial = def->radial;
    g.ramp = def->ramp;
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

} // namespace VecAi
