#include "platform/fennix/VecReaderSvg.h"

#include "platform/fennix/VecBuilder.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Matrix2d.h"

#include <QXmlStreamReader>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double MM_PER_PX = 25.4 / 96.0;

// Numbers and flags of path data, points lists and transforms.
class CNumScanner
{
public:
    explicit CNumScanner(std::string_view s) : m_s(s) {}

    void SkipSep()
    {
        while (m_i < m_s.size() && (IsSpace(m_s[m_i]) || m_s[m_i] == ','))
            ++m_i;
    }
    bool AtEnd()
    {
        SkipSep();
        return m_i >= m_s.size();
    }
    char Peek()
    {
        SkipSep();
        return m_i < m_s.size() ? m_s[m_i] : '\0';
    }
    char Take() { return m_i < m_s.size() ? m_s[m_i++] : '\0'; }
    bool StartsNumber()
    {
        const char c = Peek();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    bool Number(double& v)
    {
        SkipSep();
        const size_t start = m_i;
        if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-'))
            ++m_i;
        bool digits = false;
        while (m_i < m_s.size() && IsDigit(m_s[m_i])) {
            ++m_i;
            digits = true;
        }
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            while (m_i < m_s.size() && IsDigit(m_s[m_i])) {
                ++m_i;
                digits = true;
            }
        }
        if (!digits)
            return false;
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            size_t j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == '+' || m_s[j] == '-'))
                ++j;
            if (j < m_s.size() && IsDigit(m_s[j])) {
                while (j < m_s.size() && IsDigit(m_s[j]))
                    ++j;
                m_i = j;
            }
        }
        return CVecBuilder::ToNumber(m_s.substr(start, m_i - start), v);
    }
    // An arc flag: one digit 0 or 1, with or without separators around it.
    bool Flag(bool& f)
    {
        SkipSep();
        if (m_i >= m_s.size() || (m_s[m_i] != '0' && m_s[m_i] != '1'))
            return false;
        f = m_s[m_i++] == '1';
        return true;
    }
    std::string_view Word()
    {
        SkipSep();
        const size_t start = m_i;
        while (m_i < m_s.size() && ((m_s[m_i] >= 'a' && m_s[m_i] <= 'z') || (m_s[m_i] >= 'A' && m_s[m_i] <= 'Z')))
            ++m_i;
        return m_s.substr(start, m_i - start);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_s;
    size_t m_i = 0;
};

CMatrix2d FromSvg(double a, double b, double c, double d, double e, double f)
{
    CMatrix2d m;
    m.m[0][0] = a;
    m.m[0][1] = b;
    m.m[1][0] = c;
    m.m[1][1] = d;
    m.m[2][0] = e;
    m.m[2][1] = f;
    return m;
}

// The SVG arc from the current point, as the centre form of an elliptic section.
bool SvgArc(CVecBuilder& b, double rx, double ry, double phiDeg, bool large, bool sweep, const Pt2d& to)
{
    const Pt2d from = b.GetCurrent();
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (from == to)
        return true;
    if (rx < 1e-12 || ry < 1e-12)
        return b.LineTo(to);
    const double phi = std::fmod(phiDeg, 360.0) * GM_DEG_TO_RAD;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const Pt2d centre(cs * cxp - sn * cyp + (from.x + to.x) / 2, sn * cxp + cs * cyp + (from.y + to.y) / 2);
    const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    const double t0 = std::atan2(uy, ux);
    double dt = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && dt > 0)
        dt -= 2 * std::numbers::pi;
    else if (sweep && dt < 0)
        dt += 2 * std::numbers::pi;
    const Pt2d u(rx * cs, rx * sn), v(-ry * sn, ry * cs);
    return b.EllipseTo(centre, u, v, t0, t0 + dt);
}

class CSvgParser
{
public:
    explicit CSvgParser(CVecBuilder& out) : m_out(out) {}
    int Run(const QByteArray& data, int& error);

private:
    bool Element(QXmlStreamReader& xml, const CMatrix2d& parent, int depth);
    bool Shape(std::string_view name, const QXmlStreamAttributes& a, const CMatrix2d& m);
    CMatrix2d RootMatrix(const QXmlStreamAttributes& a, bool& ok);

    CVecBuilder& m_out;
};

double Attr(const QXmlStreamAttributes& a, const char* name, double def, bool& ok)
{
    const QStringView s = a.value(QLatin1String(name));
    if (s.isEmpty())
        return def;
    const QByteArray text = s.trimmed().toLatin1();
    CNumScanner sc(std::string_view(text.constData(), size_t(text.size())));
    double v = def;
    if (!sc.Number(v)) {
        ok = false;
        return def;
    }
    // A unit after the number (user units are pixels).
    const std::string_view unit = sc.Word();
    if (unit == "mm")
        v /= MM_PER_PX;
    else if (unit == "cm")
        v /= MM_PER_PX / 10.0;
    else if (unit == "in")
        v *= 96.0;
    else if (unit == "pt")
        v *= 96.0 / 72.0;
    else if (unit == "pc")
        v *= 16.0;
    return v;
}

bool IsHidden(const QXmlStreamAttributes& a)
{
    if (a.value(QLatin1String("display")) == QLatin1String("none"))
        return true;
    const QStringView styleView = a.value(QLatin1String("style"));
    if (!styleView.contains(QLatin1String("display")))
        return false;
    QString style = styleView.toString();
    style.remove(QLatin1Char(' '));
    return style.contains(QLatin1String("display:none"));
}

CMatrix2d CSvgParser::RootMatrix(const QXmlStreamAttributes& a, bool& ok)
{
    CMatrix2d toMm;
    toMm.Scale(0.0, 0.0, MM_PER_PX, -MM_PER_PX);   // pixels to millimetres, Y up
    const QStringView vbText = a.value(QLatin1String("viewBox"));
    if (vbText.isEmpty())
        return toMm;
    const std::string text = vbText.toString().toStdString();
    CNumScanner sc(text);
    double vb[4];
    for (double& v : vb)
        if (!sc.Number(v)) {
            ok = false;
            return toMm;
        }
    if (!(vb[2] > 0.0) || !(vb[3] > 0.0)) {
        ok = false;
        return toMm;
    }
    bool attrOk = true;
    const double w = Attr(a, "width", vb[2], attrOk);
    const double h = Attr(a, "height", vb[3], attrOk);
    if (!attrOk || !(w > 0.0) || !(h > 0.0)) {
        ok = false;
        return toMm;
    }
    double sx = w / vb[2], sy = h / vb[3];
    double tx = 0.0, ty = 0.0;
    if (!a.value(QLatin1String("preserveAspectRatio")).startsWith(QLatin1String("none"))) {
        const double s = std::min(sx, sy);
        tx = (w - vb[2] * s) / 2;
        ty = (h - vb[3] * s) / 2;
        sx = sy = s;
    }
    return FromSvg(sx, 0, 0, sy, tx - vb[0] * sx, ty - vb[1] * sy) * toMm;
}

bool CSvgParser::Shape(std::string_view name, const QXmlStreamAttributes& a, const CMatrix2d& m)
{
    CVecBuilder& b = m_out;
    if (!b.EndChain())
        return false;
    b.SetMatrix(m);
    bool ok = true;
    const auto num = [&](const char* key) { return Attr(a, key, 0.0, ok); };
    if (name == "path") {
        const QByteArray d = a.value(QLatin1String("d")).toLatin1();
        return CVecReaderSvg::ParsePathData(std::string_view(d.constData(), size_t(d.size())), b) != 0;
    }
    if (name == "line") {
        const Pt2d p1(num("x1"), num("y1")), p2(num("x2"), num("y2"));
        return ok ? b.MoveTo(p1) && b.LineTo(p2) && b.EndChain() : b.Fail();
    }
    if (name == "circle") {
        const Pt2d c(num("cx"), num("cy"));
        const double r = num("r");
        return ok ? b.AddCircle(c, r) : b.Fail();
    }
    if (name == "ellipse") {
        const Pt2d c(num("cx"), num("cy"));
        const double rx = num("rx"), ry = num("ry");
        if (!ok)
            return b.Fail();
        return rx > 0 && ry > 0 ? b.AddEllipse(c, Pt2d(rx, 0), Pt2d(0, ry)) : true;
    }
    if (name == "rect") {
        const double x = num("x"), y = num("y"), w = num("width"), h = num("height");
        double rx = Attr(a, "rx", -1.0, ok), ry = Attr(a, "ry", -1.0, ok);
        if (!ok)
            return b.Fail();
        if (!(w > 0) || !(h > 0))
            return true;
        if (rx < 0)
            rx = ry;
        if (ry < 0)
            ry = rx;
        rx = std::clamp(rx, 0.0, w / 2);
        ry = std::clamp(ry, 0.0, h / 2);
        if (rx <= 0 || ry <= 0) {
            return b.MoveTo(Pt2d(x, y)) && b.LineTo(Pt2d(x + w, y)) && b.LineTo(Pt2d(x + w, y + h))
                   && b.LineTo(Pt2d(x, y + h)) && b.Close();
        }
        // Quarter ellipses at the corners, clockwise on the screen.
        const double half = std::numbers::pi / 2;
        const Pt2d u(rx, 0), v(0, ry);
        return b.MoveTo(Pt2d(x + rx, y)) && b.LineTo(Pt2d(x + w - rx, y))
               && b.EllipseTo(Pt2d(x + w - rx, y + ry), u, v, -half, 0) && b.LineTo(Pt2d(x + w, y + h - ry))
               && b.EllipseTo(Pt2d(x + w - rx, y + h - ry), u, v, 0, half) && b.LineTo(Pt2d(x + rx, y + h))
               && b.EllipseTo(Pt2d(x + rx, y + h - ry), u, v, half, 2 * half)
               && b.LineTo(Pt2d(x, y + ry)) && b.EllipseTo(Pt2d(x + rx, y + ry), u, v, 2 * half, 3 * half)
               && b.Close();
    }
    if (name == "polyline" || name == "polygon") {
        const QByteArray text = a.value(QLatin1String("points")).toLatin1();
        CNumScanner sc(std::string_view(text.constData(), size_t(text.size())));
        bool first = true;
        while (!sc.AtEnd()) {
            double px = 0, py = 0;
            if (!sc.Number(px) || !sc.Number(py))
                return b.Fail();
            if (!(first ? b.MoveTo(Pt2d(px, py)) : b.LineTo(Pt2d(px, py))))
                return false;
            first = false;
        }
        return name == "polygon" ? b.Close() : b.EndChain();
    }
    return true;
}

bool CSvgParser::Element(QXmlStreamReader& xml, const CMatrix2d& parent, int depth)
{
    if (depth > VEC_MAX_NESTING)
        return m_out.Fail();
    const QByteArray nameBytes = xml.name().toLatin1();
    const std::string_view name(nameBytes.constData(), size_t(nameBytes.size()));
    const QXmlStreamAttributes a = xml.attributes();
    static const char* const SKIPPED[] = {"defs", "symbol", "clipPath", "mask", "pattern", "marker",
                                          "text", "style", "metadata", "title", "desc", "use",
                                          "linearGradient", "radialGradient", "filter", "foreignObject"};
    bool skip = IsHidden(a);
    for (const char* s : SKIPPED)
        skip = skip || name == s;
    if (skip) {
        xml.skipCurrentElement();
        return true;
    }
    CMatrix2d m = parent;
    bool ok = true;
    if (name == "svg" && depth == 0)
        m = RootMatrix(a, ok);
    const QStringView t = a.value(QLatin1String("transform"));
    if (!t.isEmpty()) {
        CMatrix2d own;
        const QByteArray text = t.toLatin1();
        if (!CVecReaderSvg::ParseTransform(std::string_view(text.constData(), size_t(text.size())), own))
            return m_out.Fail();
        m = own * m;
    }
    if (!ok)
        return m_out.Fail();
    if (!Shape(name, a, m))
        return false;
    while (xml.readNextStartElement())
        if (!Element(xml, m, depth + 1))
            return false;
    return !xml.hasError() || m_out.Fail();
}

int CSvgParser::Run(const QByteArray& data, int& error)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType tok = xml.readNext();
        if (tok == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
            error = VECERR_DAMAGED;
            return 0;
        }
        if (tok == QXmlStreamReader::StartElement) {
            if (xml.name() != QLatin1String("svg")) {
                error = VECERR_FORMAT;
                return 0;
            }
            CMatrix2d none;
            if (!Element(xml, none, 0) || !m_out.EndChain()) {
                error = VECERR_DAMAGED;
                return 0;
            }
            break;
        }
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = VECERR_DAMAGED;
        return 0;
    }
    return 1;
}

} // namespace

int CVecReaderSvg::ParseTransform(std::string_view text, CMatrix2d& m)
{
    CNumScanner sc(text);
    CMatrix2d result;
    while (!sc.AtEnd()) {
        const std::string_view word = sc.Word();
        if (word.empty() || sc.Peek() != '(')
            return 0;
        sc.Take();
        double v[6];
        int n = 0;
        while (n < 6 && sc.StartsNumber())
            if (!sc.Number(v[n++]))
                return 0;
        if (sc.Peek() != ')')
            return 0;
        sc.Take();
        CMatrix2d item;
        if (word == "matrix" && n == 6) {
            item = FromSvg(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (word == "translate" && (n == 1 || n == 2)) {
            item = FromSvg(1, 0, 0, 1, v[0], n == 2 ? v[1] : 0.0);
        } else if (word == "scale" && (n == 1 || n == 2)) {
            item = FromSvg(v[0], 0, 0, n == 2 ? v[1] : v[0], 0, 0);
        } else if (word == "rotate" && (n == 1 || n == 3)) {
            const double a = std::fmod(v[0], 360.0) * GM_DEG_TO_RAD;
            const double c = std::cos(a), s = std::sin(a);
            item = FromSvg(c, s, -s, c, 0, 0);
            if (n == 3)
                item = FromSvg(1, 0, 0, 1, -v[1], -v[2]) * item * FromSvg(1, 0, 0, 1, v[1], v[2]);
        } else if (word == "skewX" && n == 1) {
            item = FromSvg(1, 0, std::tan(std::fmod(v[0], 360.0) * GM_DEG_TO_RAD), 1, 0, 0);
        } else if (word == "skewY" && n == 1) {
            item = FromSvg(1, std::tan(std::fmod(v[0], 360.0) * GM_DEG_TO_RAD), 0, 1, 0, 0);
        } else {
            return 0;
        }
        // The rightmost transformation acts first.
        result = item * result;
    }
    for (const auto& row : result.m)
        for (double x : row)
            if (!std::isfinite(x))
                return 0;
    m = result;
    return 1;
}

int CVecReaderSvg::ParsePathData(std::string_view d, CVecBuilder& b)
{
    CNumScanner sc(d);
    char cmd = '\0';
    Pt2d lastCtrl;          // the last cubic or quadratic handle, for S and T
    char lastKind = '\0';   // 'C' after C/S, 'Q' after Q/T
    while (!sc.AtEnd()) {
        if (!sc.StartsNumber()) {
            cmd = sc.Take();
        } else if (cmd == '\0' || cmd == 'Z' || cmd == 'z') {
            return b.Fail();
        }
        const bool rel = cmd >= 'a' && cmd <= 'z';
        const Pt2d cur = b.HasCurrent() ? b.GetCurrent() : Pt2d(0, 0);
        const auto pt = [&](Pt2d& p) {
            double x = 0, y = 0;
            if (!sc.Number(x) || !sc.Number(y))
                return false;
            p = rel ? cur + Pt2d(x, y) : Pt2d(x, y);
            return true;
        };
        Pt2d p, c1, c2;
        double v = 0;
        char kind = '\0';
        bool good = true;
        switch (cmd) {
        case 'M': case 'm':
            good = pt(p) && b.MoveTo(p);
            // Further pairs after a move are lines.
            cmd = rel ? 'l' : 'L';
            break;
        case 'L': case 'l':
            good = pt(p) && b.LineTo(p);
            break;
        case 'H': case 'h':
            good = sc.Number(v) && b.LineTo(Pt2d(rel ? cur.x + v : v, cur.y));
            break;
        case 'V': case 'v':
            good = sc.Number(v) && b.LineTo(Pt2d(cur.x, rel ? cur.y + v : v));
            break;
        case 'C': case 'c':
            good = pt(c1) && pt(c2) && pt(p) && b.CubicTo(c1, c2, p);
            lastCtrl = c2;
            kind = 'C';
            break;
        case 'S': case 's':
            c1 = lastKind == 'C' ? cur * 2.0 - lastCtrl : cur;
            good = pt(c2) && pt(p) && b.CubicTo(c1, c2, p);
            lastCtrl = c2;
            kind = 'C';
            break;
        case 'Q': case 'q':
            good = pt(c1) && pt(p) && b.QuadTo(c1, p);
            lastCtrl = c1;
            kind = 'Q';
            break;
        case 'T': case 't':
            c1 = lastKind == 'Q' ? cur * 2.0 - lastCtrl : cur;
            good = pt(p) && b.QuadTo(c1, p);
            lastCtrl = c1;
            kind = 'Q';
            break;
        case 'A': case 'a': {
            double rx = 0, ry = 0, phi = 0;
            bool large = false, sweep = false;
            good = sc.Number(rx) && sc.Number(ry) && sc.Number(phi) && sc.Flag(large) && sc.Flag(sweep) && pt(p)
                   && std::fabs(phi) < 1e9 && SvgArc(b, rx, ry, phi, large, sweep, p);
            break;
        }
        case 'Z': case 'z':
            good = b.Close();
            break;
        default:
            return b.Fail();
        }
        if (!good)
            return b.Fail();
        lastKind = kind;
    }
    return b.EndChain() ? 1 : 0;
}

int CVecReaderSvg::Read(const QByteArray& data, CVecBuilder& out, int& error)
{
    CSvgParser parser(out);
    return parser.Run(data, error);
}
