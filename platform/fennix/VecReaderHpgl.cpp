#include "platform/fennix/VecReaderHpgl.h"

#include "platform/fennix/VecBuilder.h"
#include "platform/gometa/Angle.h"

#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr double UNITS_PER_MM = 40.0;

bool IsSep(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The pen's state and the instructions that move it.
class CHpglPlotter
{
public:
    explicit CHpglPlotter(CVecBuilder& b) : m_b(b) {}

    // One instruction with its numbers; false on a malformed one or a broken limit.
    bool Run(std::string_view name, const std::vector<double>& args)
    {
        if (name == "IN") {
            m_bDown = m_bRelative = false;
            m_pos = Pt2d(0, 0);
            return m_b.EndChain();
        }
        if (name == "SP")
            return m_b.EndChain();
        if (name == "PU") {
            m_bDown = false;
            return m_b.EndChain() && Coords(args);
        }
        if (name == "PD") {
            m_bDown = true;
            return Coords(args);
        }
        if (name == "PA" || name == "PR") {
            m_bRelative = name == "PR";
            return Coords(args);
        }
        if (name == "CI")
            return !args.empty() && m_b.AddCircle(m_pos, std::fabs(args[0]));
        if (name == "AA" || name == "AR")
            return Arc(args, name == "AR");
        return true;   // instructions that draw nothing here
    }

private:
    bool MoveTo(const Pt2d& p)
    {
        bool ok = true;
        if (!m_bDown)
            ok = m_b.EndChain();
        else if (m_b.HasCurrent() && m_b.GetCurrent() == m_pos)
            ok = m_b.LineTo(p);
        else
            ok = m_b.MoveTo(m_pos) && m_b.LineTo(p);
        m_pos = p;
        return ok;
    }
    bool Coords(const std::vector<double>& args)
    {
        if (args.size() % 2)
            return false;
        for (size_t k = 0; k + 1 < args.size(); k += 2) {
            const Pt2d p(args[k], args[k + 1]);
            if (!MoveTo(m_bRelative ? m_pos + p : p))
                return false;
        }
        return true;
    }
    // AA x, y, sweep (absolute centre) or AR dx, dy, sweep (centre from the pen), degrees.
    bool Arc(const std::vector<double>& args, bool relative)
    {
        if (args.size() < 3 || std::fabs(args[2]) > 360.0)
            return false;
        const Pt2d c = relative ? m_pos + Pt2d(args[0], args[1]) : Pt2d(args[0], args[1]);
        const Pt2d d = m_pos - c;
        const double r = d.Length();
        const double a0 = std::atan2(d.y, d.x), a1 = a0 + args[2] * GM_DEG_TO_RAD;
        bool ok = true;
        if (m_bDown) {
            if (!(m_b.HasCurrent() && m_b.GetCurrent() == m_pos))
                ok = m_b.MoveTo(m_pos);
            ok = ok && m_b.ArcTo(c, r, a0, a1);
        }
        m_pos = c + Pt2d(r * std::cos(a1), r * std::sin(a1));
        return ok;
    }

    CVecBuilder& m_b;
    bool m_bDown = false;
    bool m_bRelative = false;
    Pt2d m_pos;
};

} // namespace

int CVecReaderHpgl::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    const std::string_view s(data.constData(), size_t(data.size()));
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, 1.0 / UNITS_PER_MM, 1.0 / UNITS_PER_MM);
    b.SetMatrix(unit);
    CHpglPlotter plotter(b);
    std::vector<double> args;
    const auto fail = [&] {
        error = VECERR_DAMAGED;
        b.Fail();
        return 0;
    };
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && (IsSep(s[i]) || s[i] == ';'))
            ++i;
        if (i + 1 >= s.size())
            break;
        if (!IsAlpha(s[i]) || !IsAlpha(s[i + 1]))
            return fail();
        const char op[2] = {char(std::toupper(static_cast<unsigned char>(s[i]))),
                            char(std::toupper(static_cast<unsigned char>(s[i + 1])))};
        const std::string_view name(op, 2);
        i += 2;
        if (name == "LB") {
            // A label runs to the end-of-text character.
            while (i < s.size() && s[i] != '\x03')
                ++i;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && s[end] != ';' && !IsAlpha(s[end]))
            ++end;
        args.clear();
        for (size_t k = i; k < end;) {
            while (k < end && IsSep(s[k]))
                ++k;
            size_t e = k;
            while (e < end && !IsSep(s[e]))
                ++e;
            double v = 0;
            if (e > k && !CVecBuilder::ToNumber(s.substr(k, e - k), v))
                return fail();
            if (e > k)
                args.push_back(v);
            k = e;
        }
        i = end;
        if (!plotter.Run(name, args))
            return fail();
    }
    if (!b.EndChain())
        return fail();
    return 1;
}
