#include "platform/fennix/VecReaderHpgl.h"

#include "platform/fennix/VecBuilder.h"
#include "platform/gometa/Angle.h"

#include <cctype>
#include <cmath>
#include <string_view>

namespace {

constexpr double UNITS_PER_MM = 40.0;

bool IsSep(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int CVecReaderHpgl::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    const std::string_view s(data.constData(), size_t(data.size()));
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, 1.0 / UNITS_PER_MM, 1.0 / UNITS_PER_MM);
    b.SetMatrix(unit);
    bool penDown = false, relative = false;
    Pt2d pos(0, 0);
    size_t i = 0;
    std::vector<double> args;
    const auto fail = [&] {
        error = VECERR_DAMAGED;
        b.Fail();
        return 0;
    };
    while (i < s.size()) {
        while (i < s.size() && (IsSep(s[i]) || s[i] == ';'))
            ++i;
        if (i + 1 >= s.size())
            break;
        if (!std::isalpha(static_cast<unsigned char>(s[i])) || !std::isalpha(static_cast<unsigned char>(s[i + 1])))
            return fail();
        const char op[2] = {char(std::toupper(static_cast<unsigned char>(s[i]))),
                            char(std::toupper(static_cast<unsigned char>(s[i + 1])))};
        i += 2;
        const std::string_view name(op, 2);
        if (name == "LB") {
            // A label runs to the end-of-text character.
            while (i < s.size() && s[i] != '\x03')
                ++i;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && s[end] != ';' && !std::isalpha(static_cast<unsigned char>(s[end])))
            ++end;
        args.clear();
        for (size_t k = i; k < end;) {
            while (k < end && IsSep(s[k]))
                ++k;
            size_t e = k;
            while (e < end && !IsSep(s[e]))
                ++e;
            if (e > k) {
                double v = 0;
                if (!CVecBuilder::ToNumber(s.substr(k, e - k), v))
                    return fail();
                args.push_back(v);
            }
            k = e;
        }
        i = end;
        const auto moveTo = [&](const Pt2d& p) {
            const bool ok = penDown ? (b.HasCurrent() && b.GetCurrent() == pos ? b.LineTo(p)
                                                                               : b.MoveTo(pos) && b.LineTo(p))
                                    : b.EndChain();
            pos = p;
            return ok;
        };
        const auto coords = [&]() {
            if (args.size() % 2)
                return false;
            for (size_t k = 0; k + 1 < args.size(); k += 2) {
                const Pt2d p = relative ? pos + Pt2d(args[k], args[k + 1]) : Pt2d(args[k], args[k + 1]);
                if (!moveTo(p))
                    return false;
            }
            return true;
        };
        bool ok = true;
        if (name == "IN") {
            ok = b.EndChain();
            penDown = relative = false;
            pos = Pt2d(0, 0);
        } else if (name == "SP") {
            ok = b.EndChain();
        } else if (name == "PU") {
            penDown = false;
            ok = b.EndChain() && coords();
        } else if (name == "PD") {
            penDown = true;
            ok = coords();
        } else if (name == "PA") {
            relative = false;
            ok = coords();
        } else if (name == "PR") {
            relative = true;
            ok = coords();
        } else if (name == "CI") {
            ok = !args.empty() && b.AddCircle(pos, std::fabs(args[0]));
        } else if (name == "AA" || name == "AR") {
            if (args.size() < 3)
                return fail();
            const Pt2d c = name == "AR" ? pos + Pt2d(args[0], args[1]) : Pt2d(args[0], args[1]);
            const double sweep = args[2];
            if (std::fabs(sweep) > 360.0)
                return fail();
            const Pt2d d = pos - c;
            const double r = d.Length();
            const double a0 = std::atan2(d.y, d.x), a1 = a0 + sweep * GM_DEG_TO_RAD;
            const Pt2d end2 = c + Pt2d(r * std::cos(a1), r * std::sin(a1));
            if (penDown) {
                if (!(b.HasCurrent() && b.GetCurrent() == pos))
                    ok = b.MoveTo(pos);
                ok = ok && b.ArcTo(c, r, a0, a1);
            }
            pos = end2;
        }
        if (!ok)
            return fail();
    }
    if (!b.EndChain())
        return fail();
    return 1;
}
