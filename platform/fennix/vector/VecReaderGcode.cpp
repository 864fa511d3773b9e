#include "platform/fennix/vector/VecReaderGcode.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The modal state a program sets and the words of one line.
struct GState
{
    bool absolute = true;
    bool absoluteCentres = false;   // G90.1: I and J are a point, not an offset from the start
    double unit = 1.0;   // millimetres per program unit
    int motion = -1;     // 0 rapid, 1 line, 2 clockwise, 3 counter-clockwise
};

// G words are compared with their decimal part: G91.1 is the arc centre mode, not G91.
struct GCode
{
    double number;
    void (*apply)(GState& st);
};

const GCode G_CODES[] = {
    {0, [](GState& st) { st.motion = 0; }},
    {1, [](GState& st) { st.motion = 1; }},
    {2, [](GState& st) { st.motion = 2; }},
    {3, [](GState& st) { st.motion = 3; }},
    {20, [](GState& st) { st.unit = 25.4; }},
    {21, [](GState& st) { st.unit = 1.0; }},
    {90, [](GState& st) { st.absolute = true; }},
    {91, [](GState& st) { st.absolute = false; }},
    {90.1, [](GState& st) { st.absoluteCentres = true; }},
    {91.1, [](GState& st) { st.absoluteCentres = false; }},
};

struct GWords
{
    bool offset = false;   // G92 and its kin: the X and Y set the coordinates, they move nothing
    int plane = 0;         // 18 or 19: a plane other than XY chosen
    bool hasX = false, hasY = false, hasI = false, hasJ = false, hasR = false;
    double x = 0, y = 0, i = 0, j = 0, r = 0;
};

// Numbered parameters a program sets (#1 = 2) and reads (#1, ##1, #[...]); an unset one reads 0.
using Parameters = std::map<long, double>;
// The numbers a parameter may have, and brackets inside each other, at most.
constexpr long MAX_PARAMETER_NUMBER = 99999;
constexpr int MAX_BRACKETS = 64;

// Reads the values of a line: numbers, parameters and bracketed expressions of + - * / with
// their signs; false for one it cannot work out (a function, an unknown word, no end).
class ValueReader
{
public:
    ValueReader(std::string_view line, const Parameters& p) : m_s(line), m_p(p) {}

    // The value at k (spaces before it passed over); k past it.
    bool Value(size_t& k, double& v, int depth = 0)
    {
        if (depth > MAX_BRACKETS)
            return false;
        Skip(k);
        if (k < m_s.size() && (m_s[k] == '-' || m_s[k] == '+')) {
            const bool negative = m_s[k++] == '-';
            if (!Value(k, v, depth + 1))
                return false;
            v = negative ? -v : v;
            return true;
        }
        if (k < m_s.size() && m_s[k] == '#') {
            long n = 0;
            ++k;
            if (!Number(k, n, depth))
                return false;
            const auto found = m_p.find(n);
            v = found == m_p.end() ? 0.0 : found->second;
            return std::isfinite(v);
        }
        if (k < m_s.size() && m_s[k] == '[') {
            ++k;
            if (!Sum(k, v, depth + 1))
                return false;
            Skip(k);
            if (k >= m_s.size() || m_s[k] != ']')
                return false;
            ++k;
            return std::isfinite(v);
        }
        const size_t from = k;
        while (k < m_s.size() && (std::isdigit(static_cast<unsigned char>(m_s[k])) || m_s[k] == '.'))
            ++k;
        return k > from && CVecBuilder::ToNumber(m_s.substr(from, k - from), v);
    }

    // A parameter's number at k: a whole value within the parameters' range.
    bool Number(size_t& k, long& n, int depth = 0)
    {
        double v = 0;
        if (!Value(k, v, depth + 1) || v != std::floor(v) || v < 0 || v > double(MAX_PARAMETER_NUMBER))
            return false;
        n = long(v);
        return true;
    }

    void Skip(size_t& k) const
    {
        while (k < m_s.size() && (m_s[k] == ' ' || m_s[k] == '\t'))
            ++k;
    }

private:
    // Terms joined by + and - (sum), or factors joined by * and /.
    bool Sum(size_t& k, double& v, int depth, bool sum = true)
    {
        const auto operand = [&](double& x) { return sum ? Sum(k, x, depth, false) : Value(k, x, depth); };
        const char plus = sum ? '+' : '*', minus = sum ? '-' : '/';
        if (!operand(v))
            return false;
        for (Skip(k); k < m_s.size() && (m_s[k] == plus || m_s[k] == minus); Skip(k)) {
            const char op = m_s[k++];
            double b = 0;
            if (!operand(b))
                return false;
            v = op == '+' ? v + b : op == '-' ? v - b : op == '*' ? v * b : v / b;
            if (!std::isfinite(v))
                return false;
        }
        return true;
    }

    std::string_view m_s;
    const Parameters& m_p;
};

using Settings = std::vector<std::pair<long, double>>;

// The setting "#n = value" at k (its '#') into settings: where reading goes on. A value that
// cannot be worked out leaves the parameter unknown, so that only a value read from it fails,
// and the rest of the line is passed over; a setting not numbered, or no setting, is passed
// over as ever.
size_t Setting(std::string_view line, size_t k, ValueReader& values, Settings& settings)
{
    long n = 0;
    double v = 0;
    size_t at = k + 1;
    if (!values.Number(at, n))
        return k + 1;
    values.Skip(at);
    if (at >= line.size() || line[at] != '=')
        return k + 1;
    if (!values.Value(++at, v))
        v = std::numeric_limits<double>::quiet_NaN();
    settings.emplace_back(n, v);
    return std::isfinite(v) ? at : line.size();
}

// The words of one line (comments left out); G words change the state at once, parameters the
// line sets after it. false for a word of ours without a number, or whose value cannot be
// worked out.
bool ParseLine(std::string_view line, GState& st, GWords& w, Parameters& params)
{
    if (const size_t sc = line.find(';'); sc != std::string_view::npos)
        line = line.substr(0, sc);
    int paren = 0;
    ValueReader values(line, params);
    Settings settings;
    for (size_t k = 0; k < line.size();) {
        const char c = char(std::toupper(static_cast<unsigned char>(line[k])));
        if (c == '(' || c == ')') {
            paren = c == '(' ? paren + 1 : std::max(0, paren - 1);
            ++k;
            continue;
        }
        if (!paren && c == '#') {
            k = Setting(line, k, values, settings);
            continue;
        }
        if (paren || !std::isalpha(static_cast<unsigned char>(c))) {
            ++k;
            continue;
        }
        size_t n = k + 1;
        values.Skip(n);
        double v = 0;
        bool num = false;
        const size_t start = n;
        if (n < line.size() && (line[n] == '#' || line[n] == '[' || line.substr(n, 2) == "-[" || line.substr(n, 2) == "-#")) {
            // A value that cannot be worked out is no number: of a word that draws nothing it is
            // passed over as before.
            num = values.Value(n, v);
            if (!num)
                n = start;
        } else {
            while (n < line.size() && (std::isdigit(static_cast<unsigned char>(line[n])) || line[n] == '.'
                                       || line[n] == '-' || line[n] == '+'))
                ++n;
            num = n > start && CVecBuilder::ToNumber(line.substr(start, n - start), v);
        }
        k = n;
        if (!num) {
            if (c == 'G' || c == 'X' || c == 'Y' || c == 'I' || c == 'J' || c == 'R')
                return false;
            continue;   // words that draw nothing (N, F, S, M, T, ...)
        }
        switch (c) {
        case 'G':
            for (const GCode& g : G_CODES)
                if (v == g.number)
                    g.apply(st);
            w.offset = w.offset || std::floor(v) == 92;
            if (v == 18 || v == 19)
                w.plane = int(v);
            break;
        case 'X': w.x = v; w.hasX = true; break;
        case 'Y': w.y = v; w.hasY = true; break;
        case 'I': w.i = v; w.hasI = true; break;
        case 'J': w.j = v; w.hasJ = true; break;
        case 'R': w.r = v; w.hasR = true; break;
        default: break;
        }
    }
    for (const auto& [n, v] : settings)
        params[n] = v;
    return true;
}

// G2 / G3 from pos to to: by the centre I and J (same ends: a whole turn), or by the radius R
// (negative: the arc over half a turn); a line when neither fits.
bool Arc(CVecBuilder& b, const GState& st, const GWords& w, const Pt2d& pos, const Pt2d& to)
{
    const bool cw = st.motion == 2;
    if (w.hasI || w.hasJ) {
        const Pt2d ij(w.i * st.unit, w.j * st.unit);
        const Pt2d c = st.absoluteCentres ? ij : pos + ij;
        const double rad = (pos - c).Length();
        const double a0 = std::atan2(pos.y - c.y, pos.x - c.x);
        double a1 = std::atan2(to.y - c.y, to.x - c.x);
        const double twoPi = 2 * std::numbers::pi;
        if (cw) {
            while (a1 >= a0 - 1e-12)
                a1 -= twoPi;
        } else {
            while (a1 <= a0 + 1e-12)
                a1 += twoPi;
        }
        return b.ArcTo(c, rad, a0, a1) && (b.GetCurrent().Distance(to) < 1e-6 || b.LineTo(to));
    }
    if (w.hasR) {
        const double rad = std::fabs(w.r * st.unit);
        const double chord = (to - pos).Length();
        if (chord < 1e-12 || rad < chord / 2 - 1e-9)
            return b.LineTo(to);
        double sweep = 2 * std::asin(std::min(1.0, chord / (2 * rad)));
        if (w.r < 0)
            sweep = 2 * std::numbers::pi - sweep;
        return b.ArcSweepTo(to, cw ? -sweep : sweep);
    }
    return b.LineTo(to);
}

} // namespace

int CVecReaderGcode::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    const std::string_view s(data.constData(), size_t(data.size()));
    GState st;
    Parameters params;
    Pt2d pos(0, 0);
    bool drawing = false;   // the builder's chain ends at pos
    const auto fail = [&] {
        error = VECERR_DAMAGED;
        b.Fail();
        return 0;
    };
    for (size_t i = 0; i < s.size();) {
        size_t e = s.find('\n', i);
        if (e == std::string_view::npos)
            e = s.size();
        const std::string_view line = s.substr(i, e - i);
        i = e + 1;
        GWords w;
        if (!ParseLine(line, st, w, params))
            return fail();
        if (w.plane)
            b.AddNote(gf_Str("VECNOTE_GPLANE", "The plane choice (G%1) is left out: arcs are drawn in the XY plane.")
                          .arg(w.plane));
        if (w.offset) {
            b.AddNote(gf_Str("VECNOTE_G92", "Coordinate offsets (G92) are left out."));
            continue;
        }
        // An arc by its centre alone ends where it starts: a whole circle.
        const bool fullCircle = (st.motion == 2 || st.motion == 3) && (w.hasI || w.hasJ);
        if (!w.hasX && !w.hasY && !fullCircle)
            continue;
        Pt2d to = st.absolute ? pos : pos + Pt2d(w.hasX ? w.x * st.unit : 0.0, w.hasY ? w.y * st.unit : 0.0);
        if (st.absolute) {
            if (w.hasX)
                to.x = w.x * st.unit;
            if (w.hasY)
                to.y = w.y * st.unit;
        }
        if (!CVecBuilder::IsFinite(to))
            return fail();
        if (st.motion <= 0) {
            // A rapid move: the tool is off, the curve ends.
            if (!b.EndChain())
                return fail();
            drawing = false;
            pos = to;
            continue;
        }
        if (!drawing && !b.MoveTo(pos))
            return fail();
        drawing = true;
        if (!(st.motion == 1 ? b.LineTo(to) : Arc(b, st, w, pos, to)))
            return fail();
        pos = to;
    }
    if (!b.EndChain())
        return fail();
    return 1;
}
