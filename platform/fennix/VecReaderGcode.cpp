#include "platform/fennix/VecReaderGcode.h"

#include "platform/fennix/VecBuilder.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

int CVecReaderGcode::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    const std::string_view s(data.constData(), size_t(data.size()));
    bool absolute = true;
    double unit = 1.0;
    int motion = -1;
    Pt2d pos(0, 0);
    bool drawing = false;   // the builder's chain ends at pos
    const auto fail = [&] {
        error = VECERR_DAMAGED;
        b.Fail();
        return 0;
    };
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string_view::npos)
            e = s.size();
        std::string_view line = s.substr(i, e - i);
        i = e + 1;
        if (const size_t sc = line.find(';'); sc != std::string_view::npos)
            line = line.substr(0, sc);
        // Words of the line; a G word may come more than once (G90 G1 ...).
        bool hasX = false, hasY = false, hasI = false, hasJ = false, hasR = false;
        double x = 0, y = 0, ci = 0, cj = 0, r = 0;
        int paren = 0;
        for (size_t k = 0; k < line.size();) {
            const char c = char(std::toupper(static_cast<unsigned char>(line[k])));
            if (c == '(') {
                ++paren;
                ++k;
                continue;
            }
            if (c == ')') {
                paren = std::max(0, paren - 1);
                ++k;
                continue;
            }
            if (paren || !std::isalpha(static_cast<unsigned char>(c))) {
                ++k;
                continue;
            }
            size_t n = k + 1;
            while (n < line.size() && line[n] == ' ')
                ++n;
            const size_t start = n;
            while (n < line.size() && (std::isdigit(static_cast<unsigned char>(line[n])) || line[n] == '.'
                                       || line[n] == '-' || line[n] == '+'))
                ++n;
            double v = 0;
            const bool num = n > start && CVecBuilder::ToNumber(line.substr(start, n - start), v);
            k = n;
            if (!num) {
                if (c == 'G' || c == 'X' || c == 'Y' || c == 'I' || c == 'J' || c == 'R')
                    return fail();
                continue;
            }
            switch (c) {
            case 'G': {
                const int g = std::fabs(v) < 1000 ? int(v) : -1;
                if (g >= 0 && g <= 3)
                    motion = g;
                else if (g == 90)
                    absolute = true;
                else if (g == 91)
                    absolute = false;
                else if (g == 20)
                    unit = 25.4;
                else if (g == 21)
                    unit = 1.0;
                break;
            }
            case 'X': x = v; hasX = true; break;
            case 'Y': y = v; hasY = true; break;
            case 'I': ci = v; hasI = true; break;
            case 'J': cj = v; hasJ = true; break;
            case 'R': r = v; hasR = true; break;
            default: break;
            }
        }
        if (!hasX && !hasY)
            continue;
        Pt2d to = pos;
        if (absolute) {
            if (hasX)
                to.x = x * unit;
            if (hasY)
                to.y = y * unit;
        } else {
            to += Pt2d(hasX ? x * unit : 0.0, hasY ? y * unit : 0.0);
        }
        if (!CVecBuilder::IsFinite(to))
            return fail();
        if (motion <= 0) {
            if (!b.EndChain())
                return fail();
            drawing = false;
            pos = to;
            continue;
        }
        if (!drawing && !b.MoveTo(pos))
            return fail();
        drawing = true;
        bool ok = true;
        if (motion == 1) {
            ok = b.LineTo(to);
        } else {
            const bool cw = motion == 2;
            if (hasI || hasJ) {
                const Pt2d c = pos + Pt2d(ci * unit, cj * unit);
                const double rad = (pos - c).Length();
                const double a0 = std::atan2(pos.y - c.y, pos.x - c.x);
                double a1 = std::atan2(to.y - c.y, to.x - c.x);
                const double twoPi = 2 * std::numbers::pi;
                // Same start and end: a whole turn.
                if (cw) {
                    while (a1 >= a0 - 1e-12)
                        a1 -= twoPi;
                } else {
                    while (a1 <= a0 + 1e-12)
                        a1 += twoPi;
                }
                ok = b.ArcTo(c, rad, a0, a1) && (b.GetCurrent().Distance(to) < 1e-6 || b.LineTo(to));
            } else if (hasR) {
                const double rad = std::fabs(r * unit);
                const double chord = (to - pos).Length();
                if (chord < 1e-12 || rad < chord / 2 - 1e-9) {
                    ok = b.LineTo(to);
                } else {
                    double half = std::asin(std::min(1.0, chord / (2 * rad)));
                    double sweep = 2 * half;
                    if (r < 0)
                        sweep = 2 * std::numbers::pi - sweep;
                    ok = b.ArcSweepTo(to, cw ? -sweep : sweep);
                }
            } else {
                ok = b.LineTo(to);
            }
        }
        if (!ok)
            return fail();
        pos = to;
    }
    if (!b.EndChain())
        return fail();
    return 1;
}
