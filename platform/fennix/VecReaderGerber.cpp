#include "platform/fennix/VecReaderGerber.h"

#include "platform/fennix/VecBuilder.h"

#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>

namespace {

constexpr int MAX_APERTURES = 100'000;

struct Aperture
{
    char kind = 'C';
    double w = 0.0;   // diameter for C and P
    double h = 0.0;
};

class CGerberParser
{
public:
    explicit CGerberParser(CVecBuilder& out) : m_b(out) {}
    bool Run(std::string_view s);

private:
    bool Extended(std::string_view cmd);
    bool Word(std::string_view cmd);
    bool Coord(std::string_view text, bool isX, double& v) const;
    bool Flash(const Pt2d& p);
    bool Draw(const Pt2d& to, double i, double j);
    bool EndContour();

    CVecBuilder& m_b;
    std::map<int, Aperture> m_apertures;
    const Aperture* m_pAperture = nullptr;
    int m_nDecX = 4, m_nDecY = 4;
    double m_dUnit = 25.4;   // inches until MO says otherwise
    int m_nMotion = 1;       // 1 linear, 2 clockwise, 3 counter-clockwise
    bool m_bRegion = false;
    bool m_bOpen = false;    // a chain runs to m_pos
    Pt2d m_pos;
};

bool CGerberParser::Coord(std::string_view text, bool isX, double& v) const
{
    double raw = 0;
    if (!CVecBuilder::ToNumber(text, raw))
        return false;
    if (text.find('.') == std::string_view::npos)
        raw /= std::pow(10.0, isX ? m_nDecX : m_nDecY);
    v = raw * m_dUnit;
    return true;
}

bool CGerberParser::Extended(std::string_view cmd)
{
    if (cmd.substr(0, 2) == "FS") {
        const size_t x = cmd.find('X');
        const size_t y = cmd.find('Y');
        if (x == std::string_view::npos || y == std::string_view::npos || x + 2 >= cmd.size() || y + 2 >= cmd.size())
            return false;
        m_nDecX = cmd[x + 2] - '0';
        m_nDecY = cmd[y + 2] - '0';
        return m_nDecX >= 0 && m_nDecX <= 9 && m_nDecY >= 0 && m_nDecY <= 9;
    }
    if (cmd == "MOMM") {
        m_dUnit = 1.0;
        return true;
    }
    if (cmd == "MOIN") {
        m_dUnit = 25.4;
        return true;
    }
    if (cmd.substr(0, 3) == "ADD") {
        size_t k = 3;
        while (k < cmd.size() && std::isdigit(static_cast<unsigned char>(cmd[k])))
            ++k;
        double code = 0;
        if (k == 3 || k - 3 > 7 || !CVecBuilder::ToNumber(cmd.substr(3, k - 3), code) || k >= cmd.size())
            return false;
        Aperture a;
        a.kind = cmd[k];
        const size_t comma = cmd.find(',', k);
        if (comma != std::string_view::npos) {
            std::string_view rest = cmd.substr(comma + 1);
            const size_t xs = rest.find('X');
            if (!CVecBuilder::ToNumber(rest.substr(0, xs), a.w))
                return false;
            if (xs != std::string_view::npos) {
                std::string_view second = rest.substr(xs + 1);
                second = second.substr(0, second.find('X'));
                if (!CVecBuilder::ToNumber(second, a.h))
                    return false;
            }
        }
        a.w *= m_dUnit;
        a.h *= m_dUnit;
        if (std::fabs(a.w) > VEC_MAX_COORD || std::fabs(a.h) > VEC_MAX_COORD)
            return false;
        if (m_apertures.size() >= size_t(MAX_APERTURES))
            return false;
        m_apertures[int(code)] = a;
        return true;
    }
    return true;   // macros, polarity, attributes
}

bool CGerberParser::EndContour()
{
    if (!m_bOpen)
        return true;
    m_bOpen = false;
    return m_bRegion ? m_b.Close() : m_b.EndChain();
}

bool CGerberParser::Flash(const Pt2d& p)
{
    if (!EndContour())
        return false;
    const Aperture* a = m_pAperture;
    if (!a)
        return true;
    if (a->kind == 'C' || a->kind == 'P')
        return m_b.AddCircle(p, a->w / 2);
    const double w = a->w / 2, h = a->h / 2;
    if (!(w > 0) || !(h > 0))
        return true;
    if (a->kind == 'R' || w == h)
        return a->kind == 'O' ? m_b.AddCircle(p, w)
                              : m_b.MoveTo(p + Pt2d(-w, -h)) && m_b.LineTo(p + Pt2d(w, -h))
                                    && m_b.LineTo(p + Pt2d(w, h)) && m_b.LineTo(p + Pt2d(-w, h)) && m_b.Close();
    if (a->kind != 'O')
        return true;
    // Obround: two half circles joined by straight sides.
    const double pi = std::numbers::pi;
    if (w > h) {
        const double d = w - h;
        return m_b.MoveTo(p + Pt2d(-d, -h)) && m_b.LineTo(p + Pt2d(d, -h))
               && m_b.ArcTo(p + Pt2d(d, 0), h, -pi / 2, pi / 2) && m_b.LineTo(p + Pt2d(-d, h))
               && m_b.ArcTo(p + Pt2d(-d, 0), h, pi / 2, 3 * pi / 2) && m_b.Close();
    }
    const double d = h - w;
    return m_b.MoveTo(p + Pt2d(w, -d)) && m_b.LineTo(p + Pt2d(w, d)) && m_b.ArcTo(p + Pt2d(0, d), w, 0, pi)
           && m_b.LineTo(p + Pt2d(-w, -d)) && m_b.ArcTo(p + Pt2d(0, -d), w, pi, 2 * pi) && m_b.Close();
}

bool CGerberParser::Draw(const Pt2d& to, double i, double j)
{
    if (!m_bOpen) {
        if (!m_b.MoveTo(m_pos))
            return false;
        m_bOpen = true;
    }
    if (m_nMotion == 1)
        return m_b.LineTo(to);
    const Pt2d c = m_pos + Pt2d(i, j);
    const double r = (m_pos - c).Length();
    const double a0 = std::atan2(m_pos.y - c.y, m_pos.x - c.x);
    double a1 = std::atan2(to.y - c.y, to.x - c.x);
    const double twoPi = 2 * std::numbers::pi;
    if (m_nMotion == 2) {
        while (a1 >= a0 - 1e-12)
            a1 -= twoPi;
    } else {
        while (a1 <= a0 + 1e-12)
            a1 += twoPi;
    }
    return m_b.ArcTo(c, r, a0, a1) && (m_b.GetCurrent().Distance(to) < 1e-6 || m_b.LineTo(to));
}

bool CGerberParser::Word(std::string_view cmd)
{
    if (cmd.empty())
        return true;
    if (cmd.substr(0, 3) == "G04")
        return true;   // comment
    // Leading G codes (G01X..., G54D10 ...).
    while (cmd.size() >= 3 && cmd[0] == 'G') {
        size_t k = 1;
        while (k < cmd.size() && std::isdigit(static_cast<unsigned char>(cmd[k])))
            ++k;
        double g = 0;
        if (k == 1 || k > 4 || !CVecBuilder::ToNumber(cmd.substr(1, k - 1), g))
            return false;
        switch (int(g)) {
        case 1: case 2: case 3: m_nMotion = int(g); break;
        case 36:
            if (!EndContour())
                return false;
            m_bRegion = true;
            break;
        case 37:
            if (!EndContour())
                return false;
            m_bRegion = false;
            break;
        default: break;
        }
        cmd.remove_prefix(k);
    }
    if (cmd.empty() || cmd[0] == 'M')
        return cmd.empty() || EndContour();
    Pt2d to = m_pos;
    double i = 0, j = 0;
    int d = -1;
    for (size_t k = 0; k < cmd.size();) {
        const char c = cmd[k];
        size_t e = k + 1;
        while (e < cmd.size() && (std::isdigit(static_cast<unsigned char>(cmd[e])) || cmd[e] == '-'
                                  || cmd[e] == '+' || cmd[e] == '.'))
            ++e;
        const std::string_view num = cmd.substr(k + 1, e - k - 1);
        double v = 0;
        switch (c) {
        case 'X': if (!Coord(num, true, to.x)) return false; break;
        case 'Y': if (!Coord(num, false, to.y)) return false; break;
        case 'I': if (!Coord(num, true, i)) return false; break;
        case 'J': if (!Coord(num, false, j)) return false; break;
        case 'D':
            if (!CVecBuilder::ToNumber(num, v) || v < 0 || v > 1e8)
                return false;
            d = int(v);
            break;
        default: return false;
        }
        k = e;
    }
    if (d >= 10) {
        if (!EndContour())
            return false;
        const auto it = m_apertures.find(d);
        m_pAperture = it == m_apertures.end() ? nullptr : &it->second;
        return true;
    }
    bool ok = true;
    if (d == 1)
        ok = Draw(to, i, j);
    else if (d == 2)
        ok = EndContour();
    else if (d == 3)
        ok = Flash(to);
    m_pos = to;
    return ok;
}

bool CGerberParser::Run(std::string_view s)
{
    std::string cmd;
    bool extended = false;
    for (char c : s) {
        if (c == '%') {
            extended = !extended;
            continue;
        }
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c != '*') {
            cmd.push_back(c);
            if (cmd.size() > 4096)
                return false;
            continue;
        }
        if (!(extended ? Extended(cmd) : Word(cmd)))
            return false;
        cmd.clear();
    }
    return EndContour() && m_b.EndChain();
}

} // namespace

int CVecReaderGerber::Read(const QByteArray& data, CVecBuilder& out, int& error)
{
    CGerberParser parser(out);
    if (!parser.Run(std::string_view(data.constData(), size_t(data.size())))) {
        error = VECERR_DAMAGED;
        out.Fail();
        return 0;
    }
    return 1;
}
