#include "platform/fennix/vector/VecReaderHpgl.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Angle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr double UNITS_PER_MM = 40.0;
// P1 and P2 after IN: the span a pen plotter gives on A4 and letter paper, P1 at the origin.
constexpr double DEFAULT_P2_X = 10000.0;
constexpr double DEFAULT_P2_Y = 7200.0;
constexpr char ESC = '\x1b';

bool IsSep(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Past the closing quote of the text that opens at s[q] (the end when it is not closed).
size_t QuoteEnd(std::string_view s, size_t q)
{
    const size_t e = s.find('"', q + 1);
    return e == std::string_view::npos ? s.size() : e + 1;
}

bool Between(char c, char lo, char hi)
{
    return c >= lo && c <= hi;
}

// A print job around HP-GL/2: PJL lines after the universal exit (ESC%-12345X), PCL escapes,
// and HP-GL/2 between ESC%#B and ESC%#A. Unwrap() keeps only the HP-GL/2, each part ended by
// ';' and each PCL reset (ESC E) read as IN, as the printer's HP-GL/2 state is reset with it.
class CPclUnwrapper
{
public:
    explicit CPclUnwrapper(std::string_view s) : m_s(s) {}

    // cut: the file ends inside an escape or inside the data bytes one announces.
    QByteArray Unwrap(bool& cut)
    {
        size_t i = 0;
        while (i < m_s.size() && IsSep(m_s[i]))
            ++i;
        m_mode = i < m_s.size() && m_s[i] == ESC ? MODE_PCL : MODE_HPGL;
        while (i < m_s.size() && !m_bCut) {
            if (m_mode == MODE_PJL)
                i = Pjl(i);
            else if (m_s[i] == ESC)
                i = Escape(i);
            else if (m_mode == MODE_HPGL)
                m_out += m_s[i++];
            else
                ++i;   // PCL text: nothing to draw
        }
        cut = m_bCut;
        return m_out;
    }

private:
    enum Mode { MODE_PCL, MODE_HPGL, MODE_PJL };

    void SetMode(Mode mode)
    {
        if (m_mode == MODE_HPGL && mode != MODE_HPGL)
            m_out += ';';
        m_mode = mode;
    }
    size_t Cut()
    {
        m_bCut = true;
        return m_s.size();
    }
    // A number after an escape's letters; false when none is there.
    bool Number(size_t& i, double& v) const
    {
        size_t e = i;
        if (e < m_s.size() && (m_s[e] == '+' || m_s[e] == '-'))
            ++e;
        while (e < m_s.size() && (std::isdigit(static_cast<unsigned char>(m_s[e])) || m_s[e] == '.'))
            ++e;
        if (e == i)
            return false;
        const bool ok = CVecBuilder::ToNumber(m_s.substr(i, e - i), v);
        i = e;
        return ok;
    }
    // One escape sequence from s[i] == ESC; returns where the next byte starts.
    size_t Escape(size_t i)
    {
        if (i + 1 >= m_s.size())
            return Cut();
        const char c = m_s[i + 1];
        if (m_mode == MODE_HPGL && c != '%' && c != 'E') {
            m_out += ESC;   // not one that leaves HP-GL/2: the HP-GL reader judges it
            return i + 1;
        }
        if (Between(c, '0', '~')) {
            // Two characters; ESC E resets the printer.
            if (c == 'E') {
                SetMode(MODE_PCL);
                m_out += "IN;";
            }
            return i + 2;
        }
        if (!Between(c, '!', '/'))
            return i + 1;
        if (c == '%')
            return Language(i + 2);
        // ESC, parameter character, group character, then value and letter, repeated while the
        // letter is lower case; W (and X in the &p group) carries that many data bytes.
        size_t k = i + 2;
        char group = 0;
        if (k < m_s.size() && Between(m_s[k], '`', '~'))
            group = m_s[k++];
        for (;;) {
            double v = 0;
            Number(k, v);
            if (k >= m_s.size())
                return Cut();
            const char letter = m_s[k++];
            const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
            if (upper == 'W' || (c == '&' && group == 'p' && upper == 'X')) {
                if (!(v >= 0) || v > double(m_s.size() - k))
                    return Cut();
                k += size_t(v);
            }
            if (!Between(letter, '`', '~'))
                return k;   // upper case (or malformed): the sequence ends
        }
    }
    // ESC % value letter: -12345X the universal exit to PJL, #B HP-GL/2, #A PCL.
    size_t Language(size_t k)
    {
        double v = 0;
        Number(k, v);
        if (k >= m_s.size())
            return Cut();
        const char letter = m_s[k++];
        if (letter == 'X' && v == -12345.0) {
            SetMode(MODE_PJL);
            m_afterPjl = MODE_PCL;
        } else if (letter == 'B') {
            SetMode(MODE_HPGL);
        } else if (letter == 'A') {
            SetMode(MODE_PCL);
        }
        return k;
    }
    // PJL lines; the job goes on in the language the last ENTER LANGUAGE names.
    size_t Pjl(size_t i)
    {
        while (i < m_s.size() && IsSep(m_s[i]))
            ++i;
        if (i >= m_s.size())
            return i;
        if (m_s.substr(i, 4) != "@PJL") {
            SetMode(m_afterPjl);
            return i;
        }
        size_t e = m_s.find('\n', i);
        if (e == std::string_view::npos)
            e = m_s.size();
        QByteArray line = QByteArray(m_s.data() + i, qsizetype(e - i)).toUpper();
        line.replace(' ', "").replace('\t', "").replace('\r', "");
        if (line.startsWith("@PJLENTERLANGUAGE="))
            m_afterPjl = line.endsWith("=HPGL2") || line.endsWith("=HPGL") ? MODE_HPGL : MODE_PCL;
        return e;
    }

    std::string_view m_s;
    QByteArray m_out;
    Mode m_mode = MODE_HPGL;
    Mode m_afterPjl = MODE_PCL;
    bool m_bCut = false;
};

// The pen's state and the instructions that move it.
class CHpglPlotter
{
public:
    explicit CHpglPlotter(CVecBuilder& b) : m_b(b) { SetScaling(); }

    // One instruction with its numbers; false on a malformed one or a broken limit.
    bool Run(std::string_view name, const std::vector<double>& args)
    {
        if (name == "IN") {
            m_bDown = m_bRelative = false;
            m_p1 = Pt2d(0, 0);
            m_p2 = m_defaultP2;
            m_scale.clear();
            m_pos = Pt2d(0, 0);
            m_user = CMatrix2d();
            return SetScaling();
        }
        if (name == "DF") {
            m_bRelative = false;
            m_scale.clear();
            return SetScaling();
        }
        if (name == "IP")
            return SetCorners(args);
        if (name == "SC") {
            m_scale = args;
            return SetScaling();
        }
        if (name == "PS") {
            // The plot size: the default corners follow it, and the corners go there.
            if (args.empty() || args.size() > 2 || !(args[0] > 0) || (args.size() == 2 && !(args[1] > 0)))
                return false;
            m_defaultP2 = Pt2d(args[0], args.size() == 2 ? args[1] : m_defaultP2.y);
            return SetCorners({});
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
    // The pairs are drawn before an odd number is refused, so a file cut inside a pair keeps them.
    bool Coords(const std::vector<double>& args)
    {
        for (size_t k = 0; k + 1 < args.size(); k += 2) {
            const Pt2d p(args[k], args[k + 1]);
            if (!MoveTo(m_bRelative ? m_pos + p : p))
                return false;
        }
        return args.size() % 2 == 0;
    }
    // IP: both corners, P1 alone (P2 keeps its offset from P1) or none (the defaults).
    bool SetCorners(const std::vector<double>& a)
    {
        if (a.empty()) {
            m_p1 = Pt2d(0, 0);
            m_p2 = m_defaultP2;
        } else if (a.size() == 2) {
            const Pt2d span = m_p2 - m_p1;
            m_p1 = Pt2d(a[0], a[1]);
            m_p2 = m_p1 + span;
        } else if (a.size() == 4) {
            m_p1 = Pt2d(a[0], a[1]);
            m_p2 = Pt2d(a[2], a[3]);
        } else {
            return false;
        }
        // Corners that coincide in one axis are a unit apart, as a plotter sets them.
        if (m_p2.x == m_p1.x)
            m_p2.x += 1;
        if (m_p2.y == m_p1.y)
            m_p2.y += 1;
        return SetScaling();
    }
    // One axis of SC: user range lo..hi onto p1..p2, or the factor per user unit from p1.
    struct Axis
    {
        double scale = 1.0;
        double offset = 0.0;
    };
    // The user-unit matrix from the SC numbers and the corners; the pen stays where it is on the
    // paper, and the next curve starts under the new matrix.
    bool SetScaling()
    {
        CMatrix2d user;
        const std::vector<double>& a = m_scale;
        if (!a.empty()) {
            const double type = a.size() >= 5 ? a[4] : 0.0;
            const bool typeOk = (a.size() == 4 || a.size() == 5) && (type == 0 || type == 1 || type == 2);
            if (!typeOk && !(a.size() == 7 && type == 1))
                return false;
            Axis x, y;
            if (type == 2) {
                x = {a[1], m_p1.x - a[0] * a[1]};
                y = {a[3], m_p1.y - a[2] * a[3]};
            } else {
                x.scale = (m_p2.x - m_p1.x) / (a[1] - a[0]);
                y.scale = (m_p2.y - m_p1.y) / (a[3] - a[2]);
                if (type == 1) {
                    // The same scale on both axes; the leftover placed by the left and bottom
                    // percentages (centred by default).
                    const double left = a.size() == 7 ? a[5] : 50.0, bottom = a.size() == 7 ? a[6] : 50.0;
                    if (!(left >= 0 && left <= 100 && bottom >= 0 && bottom <= 100))
                        return false;
                    const double k = std::min(std::fabs(x.scale), std::fabs(y.scale));
                    x.scale = std::copysign(k, x.scale);
                    y.scale = std::copysign(k, y.scale);
                    x.offset = (m_p2.x - m_p1.x - x.scale * (a[1] - a[0])) * left / 100.0;
                    y.offset = (m_p2.y - m_p1.y - y.scale * (a[3] - a[2])) * bottom / 100.0;
                }
                x.offset += m_p1.x - a[0] * x.scale;
                y.offset += m_p1.y - a[2] * y.scale;
            }
            if (!std::isfinite(x.scale) || !std::isfinite(y.scale) || x.scale == 0 || y.scale == 0
                || !std::isfinite(x.offset) || !std::isfinite(y.offset))
                return false;
            user.m[0][0] = x.scale;
            user.m[1][1] = y.scale;
            user.m[2][0] = x.offset;
            user.m[2][1] = y.offset;
        }
        m_pos = user.GetInverse().TransformPt(m_user.TransformPt(m_pos));
        m_user = user;
        CMatrix2d mm;
        mm.Scale(0.0, 0.0, 1.0 / UNITS_PER_MM, 1.0 / UNITS_PER_MM);
        m_b.SetMatrix(m_user * mm);
        return m_b.EndChain();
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
    Pt2d m_pos;   // in user units
    Pt2d m_p1;    // the corners IP sets, in plotter units
    Pt2d m_p2{DEFAULT_P2_X, DEFAULT_P2_Y};
    Pt2d m_defaultP2{DEFAULT_P2_X, DEFAULT_P2_Y};
    std::vector<double> m_scale;   // the SC numbers; none: plotter units
    CMatrix2d m_user;              // user units to plotter units
};

} // namespace

int CVecReaderHpgl::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    bool cut = false;
    const QByteArray text = data.contains(ESC)
                                ? CPclUnwrapper(std::string_view(data.constData(), size_t(data.size()))).Unwrap(cut)
                                : data;
    const std::string_view s(text.constData(), size_t(text.size()));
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
            const size_t start = i;
            while (i < s.size() && s[i] != '\x03')
                ++i;
            if (i > start)
                b.AddNote(gf_Str("VECNOTE_HPGLLABEL", "Text labels (LB) are left out."));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && s[end] != ';' && !IsAlpha(s[end]))
            end = s[end] == '"' ? QuoteEnd(s, end) : end + 1;
        args.clear();
        for (size_t k = i; k < end;) {
            while (k < end && IsSep(s[k]))
                ++k;
            if (k < end && s[k] == '"') {
                k = QuoteEnd(s, k);   // a text (BP, CO): nothing to draw
                continue;
            }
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
        if (!plotter.Run(name, args)) {
            // The last instruction, cut off by the end of the file: what it drew stays.
            if (end < s.size() || b.IsFailed())
                return fail();
            cut = true;
            break;
        }
    }
    if (!b.EndChain())
        return fail();
    if (cut)
        b.NoteIncomplete();
    return 1;
}
