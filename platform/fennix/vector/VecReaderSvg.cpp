#include "platform/fennix/vector/VecReaderSvg.h"

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/vector/CssColour.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Matrix2d.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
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

std::string_view View(const QByteArray& b)
{
    return std::string_view(b.constData(), size_t(b.size()));
}

// Elements kept of one file, and elements drawn (copies by <use> included): a file of empty
// elements, or copies of copies, stops at these instead of running out of memory or time.
constexpr int MAX_ELEMENTS = 2'000'000;
constexpr long long MAX_DRAWN = 2'000'000;
// The rules matched and the declarations applied in resolving a style sheet, and its rules: a
// sheet past either is left out.
constexpr long long MAX_SHEET_WORK = 50'000'000;
constexpr size_t MAX_SHEET_RULES = 200'000;
// The most of a colour not understood that the note quotes.
constexpr qsizetype MAX_SAID_COLOUR = 64;

// The presentation properties this reader uses: style attributes and style sheets are
// resolved for these only.
const char* const PROPS[] = {"fill", "stroke", "color", "fill-rule", "fill-opacity", "stroke-opacity", "opacity",
                             "stroke-width", "display", "visibility", "font-family", "font-size", "text-anchor",
                             "font-weight", "font-style", "clip-path", "mask", "filter", "stop-color", "stop-opacity"};
constexpr int PROP_COUNT = int(std::size(PROPS));

int PropIndex(std::string_view name)
{
    for (int k = 0; k < PROP_COUNT; ++k)
        if (name == PROPS[k])
            return k;
    return -1;
}

// A property's value as the cascade left it, from a style attribute or a style sheet.
struct Declaration
{
    int prop;
    QByteArray value;
    bool important;

    bool operator==(const Declaration&) const = default;
};
using Declarations = std::vector<Declaration>;

// One element of the file, kept so that <use> can draw any element by its id.
struct SvgNode
{
    QByteArray name;                                       // local name; "#" for character data
    std::vector<std::pair<QByteArray, QByteArray>> attrs;  // qualified name, value (UTF-8)
    std::vector<int> kids;
    int parent = -1;                                       // always before it in the file
    QString text;                                          // character data
    // The values its style attribute and the style sheet give it, shared by elements alike.
    std::shared_ptr<const Declarations> css;
};

QByteArray Get(const SvgNode& n, std::string_view key)
{
    for (const auto& [k, v] : n.attrs)
        if (std::string_view(k.constData(), size_t(k.size())) == key)
            return v;
    return QByteArray();
}

// A list of declarations ("a: 1; b: 2 !important") of the properties used, each property once
// for each importance: the last declaration of it wins.
Declarations ParseDeclarations(const QByteArray& text)
{
    Declarations out;
    for (const QByteArray& decl : text.split(';')) {
        const qsizetype colon = decl.indexOf(':');
        if (colon <= 0)
            continue;
        const int prop = PropIndex(View(decl.left(colon).trimmed()));
        if (prop < 0)
            continue;
        QByteArray value = decl.mid(colon + 1).trimmed();
        const qsizetype bang = value.lastIndexOf('!');
        const bool important = bang >= 0 && value.mid(bang + 1).trimmed() == "important";
        if (important)
            value = value.left(bang).trimmed();
        std::erase_if(out, [&](const Declaration& d) { return d.prop == prop && d.important == important; });
        out.push_back({prop, value, important});
    }
    return out;
}

// A presentation property: an important declaration of the style attribute, then one of the
// style sheet, then the style attribute's, then the sheet's, then the attribute (css holds
// what won of the first four).
QByteArray Prop(const SvgNode& n, std::string_view key)
{
    Q_ASSERT(PropIndex(key) >= 0);
    if (n.css) {
        const int prop = PropIndex(key);
        for (const Declaration& d : *n.css)
            if (d.prop == prop)
                return d.value;
    }
    return Get(n, key).trimmed();
}

// A rule of a style sheet whose selector names an element, classes and an id, as exporters write
// them (".cls-1", "#a", "path", "rect.b"). A block of declarations is shared by the selectors
// before it.
struct SheetRule
{
    QByteArray type, id;
    QList<QByteArray> classes;
    quint64 specificity = 0;
    size_t block = 0;
};

// A sheet's declaration blocks and their rules. Blocks inside @media are kept apart: whether a
// medium applies is not known, so they are left out, and said to be only where they would
// change a property of an element.
struct Sheet
{
    std::vector<Declarations> blocks;
    std::vector<char> media;   // for each block
    std::vector<SheetRule> rules;
};

// Removes the comments of a sheet.
QByteArray WithoutComments(const QByteArray& sheet)
{
    QByteArray plain;
    for (qsizetype at = 0; at < sheet.size();) {
        const qsizetype c = sheet.indexOf("/*", at);
        plain += sheet.mid(at, c < 0 ? -1 : c - at);
        if (c < 0)
            break;
        const qsizetype end = sheet.indexOf("*/", c + 2);
        at = end < 0 ? sheet.size() : end + 2;
    }
    return plain;
}

// The rules of sheet text in their order; false when it holds what they cannot say (other
// selectors, at-rules other than @media and @charset), which is left out. pulse is called now
// and then; false from it ends the parse.
bool ParseRules(const QByteArray& sheet, bool media, Sheet& out, const std::function<bool()>& pulse, bool& stopped)
{
    bool whole = true;
    qsizetype pos = 0;
    while (pos < sheet.size() && !stopped && out.rules.size() <= MAX_SHEET_RULES) {
        if (!pulse()) {
            stopped = true;
            break;
        }
        // The head goes to its block, or an at-rule's to its ';' when that comes first: a sheet of
        // many at-rules without blocks is not searched or copied to its end for each.
        qsizetype open = pos;
        while (open < sheet.size() && sheet[open] != '{' && sheet[open] != ';')
            ++open;
        const QByteArray lead = sheet.mid(pos, open - pos).trimmed();
        if (open < sheet.size() && sheet[open] == ';') {
            if (lead.startsWith('@')) {
                // An at-rule without a block: @charset changes nothing here, @import would.
                whole = whole && lead.startsWith("@charset");
                pos = open + 1;
                continue;
            }
            open = sheet.indexOf('{', open);
        }
        if (open >= sheet.size())
            open = -1;
        const qsizetype headEnd = open < 0 ? sheet.size() : open;
        const QByteArray head = sheet.mid(pos, headEnd - pos).trimmed();
        if (open < 0) {
            whole = whole && head.isEmpty();
            break;
        }
        // The block's end, blocks inside it (an at-rule's) included.
        qsizetype close = open + 1;
        for (int depth = 1; close < sheet.size() && depth > 0; ++close)
            depth += sheet[close] == '{' ? 1 : sheet[close] == '}' ? -1 : 0;
        const QByteArray body = sheet.mid(open + 1, close - open - 2);
        pos = close;
        if (head.startsWith("@media") && !media) {
            whole = ParseRules(body, true, out, pulse, stopped) && whole;
            continue;
        }
        if (head.startsWith('@') || body.contains('{')) {
            whole = false;
            continue;
        }
        const size_t block = out.blocks.size();
        out.blocks.push_back(ParseDeclarations(body));
        out.media.push_back(media);
        // A selector said twice for a block is one rule.
        QSet<QByteArray> said;
        const bool several = head.contains(',');
        for (qsizetype from = 0; from <= head.size() && out.rules.size() <= MAX_SHEET_RULES;) {
            const qsizetype comma = head.indexOf(',', from) < 0 ? head.size() : head.indexOf(',', from);
            const QByteArray one = head.mid(from, comma - from).trimmed();
            from = comma + 1;
            if (!pulse()) {
                stopped = true;
                break;
            }
            if (several && said.contains(one))
                continue;
            if (several)
                said.insert(one);
            SheetRule r;
            r.block = block;
            qsizetype k = 0;
            const auto word = [&one, &k] {
                const qsizetype from = k;
                while (k < one.size() && (std::isalnum(uchar(one[k])) || one[k] == '-' || one[k] == '_'))
                    ++k;
                return one.mid(from, k - from);
            };
            r.type = one.startsWith('*') ? (++k, QByteArray()) : word();
            bool ok = !one.isEmpty();
            while (ok && k < one.size()) {
                const char mark = one[k++];
                const QByteArray name = word();
                ok = !name.isEmpty() && (mark == '.' || (mark == '#' && r.id.isEmpty()));
                if (mark == '.')
                    r.classes.push_back(name);
                else
                    r.id = name;
            }
            if (!ok) {
                whole = false;
                continue;
            }
            // Ids, then classes, then the element's name.
            r.specificity = (r.id.isEmpty() ? 0 : 1ULL << 42) + (quint64(std::min<qsizetype>(r.classes.size(), 0xfffff)) << 21)
                            + (r.type.isEmpty() ? 0 : 1);
            out.rules.push_back(std::move(r));
        }
    }
    return whole;
}

// A length: user units after its unit, or a percentage of base.
bool ScanLength(CNumScanner& sc, double base, double& v)
{
    if (!sc.Number(v))
        return false;
    if (sc.Peek() == '%') {
        sc.Take();
        v *= base / 100.0;
        return true;
    }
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
    return true;
}

enum LengthKind { LEN_ABSENT = 0, LEN_USER, LEN_PERCENT, LEN_BAD };

// An attribute's length; a percentage comes back in percent.
LengthKind Length(const SvgNode& n, std::string_view key, double& v)
{
    const QByteArray text = Get(n, key).trimmed();
    if (text.isEmpty())
        return LEN_ABSENT;
    CNumScanner sc(View(text));
    const bool percent = text.endsWith('%');
    if (!ScanLength(sc, 100.0, v) || !sc.AtEnd())
        return LEN_BAD;
    return percent ? LEN_PERCENT : LEN_USER;
}

// A length attribute in user units; a percentage is one of base.
double Attr(const SvgNode& n, const char* key, double def, bool& ok, double base = 100.0)
{
    double v = def;
    switch (Length(n, key, v)) {
    case LEN_ABSENT: return def;
    case LEN_BAD: ok = false; return def;
    case LEN_PERCENT: return v * base / 100.0;
    default: return v;
    }
}

// A list of lengths (text positions).
std::vector<double> LengthList(const SvgNode& n, std::string_view key, double base, bool& ok)
{
    const QByteArray text = Get(n, key);
    std::vector<double> out;
    CNumScanner sc(View(text));
    while (!sc.AtEnd()) {
        double v = 0;
        if (!ScanLength(sc, base, v)) {
            ok = false;
            break;
        }
        out.push_back(v);
    }
    return out;
}

bool IsHidden(const SvgNode& n)
{
    return Prop(n, "display") == "none";
}

// Visibility is inherited, and a child may show itself again inside a hidden parent.
void InheritVisibility(const SvgNode& n, bool& hidden)
{
    const QByteArray v = Prop(n, "visibility");
    if (v == "hidden" || v == "collapse")
        hidden = true;
    else if (v == "visible")
        hidden = false;
}

// The conditions a child of <switch> is chosen by: no extension is supported, every feature
// string holds (as browsers now take it), and a language list matches when one of its entries
// is one of the operator's languages or their prefix ("en" matches "en-GB").
bool ConditionsHold(const SvgNode& n)
{
    for (const auto& [k, v] : n.attrs) {
        if (k == "requiredExtensions")
            return false;
        if (k != "systemLanguage")
            continue;
        const QStringList mine = QLocale::system().uiLanguages();
        bool match = false;
        for (const QByteArray& entry : v.split(',')) {
            const QString lang = QString::fromUtf8(entry.trimmed()).toLower();
            for (const QString& m : mine) {
                const QString own = m.toLower();
                match = match || (!lang.isEmpty() && (own == lang || own.startsWith(lang + QLatin1Char('-'))));
            }
        }
        if (!match)
            return false;
    }
    return true;
}

bool ParseViewBox(const SvgNode& n, double vb[4], bool& ok)
{
    const QByteArray text = Get(n, "viewBox");
    if (text.trimmed().isEmpty())
        return false;
    CNumScanner sc(View(text));
    for (int i = 0; i < 4; ++i)
        if (!sc.Number(vb[i]))
            ok = false;
    if (!(vb[2] > 0.0) || !(vb[3] > 0.0))
        ok = false;
    return ok;
}

// The matrix taking the viewBox into the viewport (x, y, w, h) as preserveAspectRatio says:
// "none" stretches, else one scale (meet: the smaller, slice: the larger) and the alignment.
CMatrix2d ViewBoxMatrix(const SvgNode& n, const double vb[4], double x, double y, double w, double h)
{
    const QList<QByteArray> words = Get(n, "preserveAspectRatio").simplified().split(' ');
    int i = !words.isEmpty() && words[0] == "defer" ? 1 : 0;
    const QByteArray align = i < words.size() && !words[i].isEmpty() ? words[i] : QByteArray("xMidYMid");
    const bool slice = i + 1 < words.size() && words[i + 1] == "slice";
    double sx = w / vb[2], sy = h / vb[3];
    double tx = 0.0, ty = 0.0;
    if (align != "none") {
        const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
        const auto share = [](const QByteArray& a) { return a == "Min" ? 0.0 : a == "Max" ? 1.0 : 0.5; };
        tx = (w - vb[2] * s) * share(align.mid(1, 3));
        ty = (h - vb[3] * s) * share(align.mid(5, 3));
        sx = sy = s;
    }
    return FromSvg(sx, 0, 0, sy, x + tx - vb[0] * sx, y + ty - vb[1] * sy);
}

struct TextStyle
{
    QByteArray family;
    double size = 16.0;   // user units
    double anchor = 0.0;  // share of the advance left of the text position: 0, 0.5, 1
    bool bold = false;
    bool italic = false;
};

// How an element paints, as inherited; the opacity is that of the element and its groups.
struct PaintStyle
{
    QByteArray fill = "black";
    QByteArray stroke = "none";
    QByteArray color = "black";
    double fillOpacity = 1.0, strokeOpacity = 1.0, strokeWidth = 1.0;
    double opacity = 1.0;
    // The opacity the groups around the element lay their picture at: its colours are told
    // apart as they are laid.
    double groups = 1.0;
    bool evenOdd = false;
};

// What an element hands its children: the matrix to the file's user units in millimetres, the
// viewport size that percentages refer to, the inherited font and paint.
struct Ctx
{
    CMatrix2d m;
    double vw = 100.0, vh = 100.0;
    TextStyle font;
    PaintStyle paint;
    bool hidden = false;   // visibility: drawn nowhere, but texts keep the place of hidden characters

    double Diag() const { return std::sqrt((vw * vw + vh * vh) / 2.0); }
};

void InheritFont(const SvgNode& n, TextStyle& f)
{
    const QByteArray family = Prop(n, "font-family");
    if (!family.isEmpty() && family != "inherit")
        f.family = family;
    // A size in em or % is one of the parent's.
    const QByteArray size = Prop(n, "font-size");
    CNumScanner sc(View(size));
    double v = 0;
    if (size.endsWith("em") ? sc.Number(v) && (v *= f.size, true) : ScanLength(sc, f.size, v)) {
        if (v > 0.0 && v < 1e9)
            f.size = v;
    }
    const QByteArray anchor = Prop(n, "text-anchor");
    if (!anchor.isEmpty())
        f.anchor = anchor == "middle" ? 0.5 : anchor == "end" ? 1.0 : 0.0;
    const QByteArray weight = Prop(n, "font-weight");
    if (!weight.isEmpty())
        f.bold = weight == "bold" || weight == "bolder" || weight.toInt() >= 600;
    const QByteArray style = Prop(n, "font-style");
    if (!style.isEmpty())
        f.italic = style == "italic" || style == "oblique";
}

// A share 0..1 from a number or a percentage; the value as it was for anything else.
double Share(const QByteArray& text, double value)
{
    CNumScanner sc(View(text));
    double v = 0;
    if (!sc.Number(v))
        return value;
    if (sc.Peek() == '%') {
        sc.Take();
        v /= 100.0;
    }
    return std::clamp(v, 0.0, 1.0);
}

void InheritPaint(const SvgNode& n, PaintStyle& p)
{
    for (const auto& [key, field] : {std::pair{"fill", &p.fill}, {"stroke", &p.stroke}, {"color", &p.color}}) {
        const QByteArray v = Prop(n, key);
        if (!v.isEmpty() && v != "inherit")
            *field = v;
    }
    const QByteArray rule = Prop(n, "fill-rule");
    if (rule == "evenodd" || rule == "nonzero")
        p.evenOdd = rule == "evenodd";
    p.fillOpacity = Share(Prop(n, "fill-opacity"), p.fillOpacity);
    p.strokeOpacity = Share(Prop(n, "stroke-opacity"), p.strokeOpacity);
    p.opacity *= Share(Prop(n, "opacity"), 1.0);
    const QByteArray width = Prop(n, "stroke-width");
    CNumScanner sc(View(width));
    double w = 0;
    if (!width.isEmpty() && ScanLength(sc, 100.0, w))
        p.strokeWidth = w;
}

// A container's own opacity is laid on its picture as a whole, as a group's: it is taken off
// what the elements inside inherit (inherited: the opacity before it) and given back; 1 for a
// container without one and for a single element, whose opacity stays with its paint.
double GroupOpacity(const SvgNode& n, PaintStyle& p, double inherited)
{
    static const char* const CONTAINERS[] = {"g", "svg", "a", "switch", "use", "symbol", "text"};
    const double own = Share(Prop(n, "opacity"), 1.0);
    if (!(own < 1.0) || std::none_of(std::begin(CONTAINERS), std::end(CONTAINERS), [&](const char* c) { return n.name == c; }))
        return 1.0;
    p.opacity = inherited;
    p.groups *= own;
    return own;
}

class CSvgParser
{
public:
    explicit CSvgParser(CVecBuilder& out) : m_out(out) {}
    int Run(const QByteArray& data, int& error);

private:
    int Load(QXmlStreamReader& xml, qint64 size);
    // The values of the style attributes and the style sheet's rules to the elements they match;
    // false when the read is to end.
    bool ResolveStyles();
    bool ResolveTrefs();
    void CollectText(int idx, QString& text, int depth) const;
    bool Walk(int idx, const Ctx& parent, int depth);
    // The element drawn in c, its paint inherited (parent: what it inherits from).
    bool Draw(int idx, const Ctx& parent, Ctx& c, int depth);
    bool Kids(int idx, const Ctx& c, int depth);
    bool Use(const SvgNode& n, const Ctx& c, int depth);
    bool Shape(const SvgNode& n, const Ctx& c);
    // How an element with this style paints (VecPaintKind, and its fill's colour at its
    // opacity); false when it paints nothing at all.
    // A fill by a gradient gives its element through gradient (else -1).
    bool DecidePaint(const PaintStyle& s, int& kind, nc_Fill& fill, int* gradient = nullptr) const;
    // What a paint (none, a colour, a gradient, url() with a fallback) does as a fill over the
    // bare page (VecFillOf), and its colour at the opacity when asked; a gradient's element is
    // given through gradient.
    int PaintEffect(QByteArray paint, const QByteArray& current, double opacity, double groups, int* gradient = nullptr,
                    nc_Fill* fill = nullptr) const;
    // A colour (CssColour.h; currentColor as current); false for none. A colour not understood
    // is the initial black, and the import names it.
    bool Colour(QByteArray paint, const QByteArray& current, QColor& colour) const;
    // A gradient and the gradients it refers to, nearest first.
    std::vector<int> GradientChain(int idx) const;
    // The gradient's stops (its own, else those of the gradient it refers to) at an opacity,
    // in groups laid at groups (VecRamp); read once for every element it fills.
    std::shared_ptr<const VecRamp> GradientRamp(int idx, double opacity, double groups) const;
    // The colour currentColor names at an element: its own 'color', else the nearest one its
    // ancestors in the file give it (a gradient's stops inherit from the gradient, not from
    // what it fills); black when none does.
    QByteArray ColourInFile(int idx) const;
    // The whole gradient, for an element drawn in c.
    VecGradient GradientOf(int idx, double opacity, const Ctx& c) const;
    // The chains ended after the call are painted so (a fill by a gradient when given).
    void ApplyPaint(int kind, const nc_Fill& fill, int gradient);
    bool Root(const SvgNode& n, Ctx& c);
    bool Nested(const SvgNode& n, Ctx& c, double w, double h);

    // Texts: characters are placed in chunks (each starts at an absolute position, the anchor
    // moves a whole chunk), then drawn as their glyphs' outlines.
    struct Placed
    {
        const FontGlyph* glyph;
        double x, y, scale;
        CMatrix2d m;
        int kind;
        nc_Fill fill;
        int gradient;   // the builder's, else -1
    };
    bool Text(int idx, const Ctx& c, int depth);
    bool TextRun(int idx, const Ctx& c, int depth, bool preserve);
    bool FlushChunk();
    int FontFor(const TextStyle& f, double& scale);

    CVecBuilder& m_out;
    std::vector<SvgNode> m_nodes;
    QByteArray m_sheet;   // the text of every <style> element
    QHash<QByteArray, int> m_ids;
    mutable bool m_bColourSaid = false;   // a colour not understood was named
    mutable std::map<std::tuple<int, double, double>, std::shared_ptr<const VecRamp>> m_ramps;   // GradientRamp's
    std::vector<int> m_stack;   // the elements being drawn, <use> copies included
    long long m_nDrawn = 0;

    CFontMgr* m_pFonts = nullptr;
    QHash<QByteArray, int> m_fontIds;
    std::vector<Placed> m_chunk;
    double m_dChunkX = 0.0, m_dChunkEnd = 0.0, m_dAnchor = 0.0;
    Pt2d m_pen;
    bool m_bSpace = true;   // the last character placed was a blank (or none was)
};

int CSvgParser::Load(QXmlStreamReader& xml, qint64 size)
{
    // Never drawn and never named by <use>: not kept. SVG 1.2 flowed text (its frame is no
    // shape) is left out, said in a note.
    static const char* const DROPPED[] = {"metadata", "title", "desc", "style", "script", "foreignObject",
                                          "namedview", "flowRoot", "flowRegion", "font"};
    std::vector<int> open;
    bool seenRoot = false;
    qint64 tokens = 0;
    while (!xml.atEnd()) {
        // The elements are read in the first three tenths of the time.
        if ((++tokens & 1023) == 0) {
            m_out.SetShare(0.3 * double(xml.characterOffset()) / double(std::max<qint64>(size, 1)));
            if (!m_out.Pulse())
                return VECERR_DAMAGED;
        }
        const QXmlStreamReader::TokenType tok = xml.readNext();
        if (tok == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty())
            return VECERR_DAMAGED;
        if (tok == QXmlStreamReader::StartElement) {
            const QByteArray name = xml.name().toUtf8();
            if (!seenRoot && name != "svg")
                return VECERR_FORMAT;
            seenRoot = true;
            bool dropped = false;
            for (const char* d : DROPPED)
                dropped = dropped || name == d;
            if (dropped) {
                if (name == "flowRoot")
                    m_out.AddNote(gf_Str("VEC_SVG_FLOWTEXT", "Flowed texts were left out: convert them to texts."));
                if (name == "font")
                    m_out.AddNote(gf_Str("VEC_SVG_SVGFONT", "SVG fonts were left out."));
                if (name == "style") {
                    m_sheet += xml.readElementText(QXmlStreamReader::SkipChildElements).toUtf8() + '\n';
                    continue;
                }
                xml.skipCurrentElement();
                continue;
            }
            if (int(open.size()) > VEC_MAX_NESTING || m_nodes.size() >= size_t(MAX_ELEMENTS))
                return VECERR_DAMAGED;
            SvgNode node;
            node.name = name;
            node.parent = open.empty() ? -1 : open.back();
            for (const QXmlStreamAttribute& a : xml.attributes())
                node.attrs.emplace_back(a.qualifiedName().toUtf8(), a.value().toUtf8());
            const int idx = int(m_nodes.size());
            const QByteArray id = Get(node, "id");
            if (!id.isEmpty() && !m_ids.contains(id))
                m_ids.insert(id, idx);
            m_nodes.push_back(std::move(node));
            if (!open.empty())
                m_nodes[size_t(open.back())].kids.push_back(idx);
            open.push_back(idx);
        } else if (tok == QXmlStreamReader::EndElement) {
            if (open.empty())
                break;
            open.pop_back();
            if (open.empty())
                break;
        } else if (tok == QXmlStreamReader::Characters && !open.empty()) {
            const QByteArray& parent = m_nodes[size_t(open.back())].name;
            if (parent != "text" && parent != "tspan")
                continue;
            if (m_nodes.size() >= size_t(MAX_ELEMENTS))
                return VECERR_DAMAGED;
            SvgNode chars;
            chars.name = "#";
            chars.text = xml.text().toString();
            m_nodes[size_t(open.back())].kids.push_back(int(m_nodes.size()));
            m_nodes.push_back(std::move(chars));
        }
    }
    // A file that ends too soon keeps the elements it gave; any other fault is damage.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && seenRoot) {
        m_out.NoteIncomplete();
        return VECERR_OK;
    }
    if (xml.hasError() || !open.empty())
        return VECERR_DAMAGED;
    return VECERR_OK;
}

// The value of each property that wins among a style attribute's declarations and the sheet's
// (already in cascade order): important ones over others, the style attribute over the sheet.
Declarations Cascade(const Declarations& sheet, const Declarations& style)
{
    std::array<const QByteArray*, PROP_COUNT> won{};
    std::array<int, PROP_COUNT> rank{};
    const auto offer = [&](const Declarations& list, int normalRank, int importantRank) {
        for (const Declaration& d : list) {
            const int r = d.important ? importantRank : normalRank;
            if (r >= rank[size_t(d.prop)]) {
                won[size_t(d.prop)] = &d.value;
                rank[size_t(d.prop)] = r;
            }
        }
    };
    offer(sheet, 1, 3);
    offer(style, 2, 4);
    Declarations out;
    for (int prop = 0; prop < PROP_COUNT; ++prop)
        if (won[size_t(prop)])
            out.push_back({prop, *won[size_t(prop)], false});
    return out;
}

bool CSvgParser::ResolveStyles()
{
    int beats = 0;
    // Progress and Cancel are looked at every thousand steps.
    const auto pulse = [this, &beats] { return (++beats & 1023) != 0 || m_out.Pulse(); };
    Sheet sheet;
    bool stopped = false;
    const bool whole = ParseRules(WithoutComments(m_sheet), false, sheet, pulse, stopped);
    m_sheet.clear();
    if (stopped)
        return false;
    const QString leftOut = gf_Str("VEC_SVG_CSS", "Style sheets were left out.");
    if (!whole || sheet.rules.size() > MAX_SHEET_RULES)
        m_out.AddNote(leftOut);
    if (sheet.rules.size() > MAX_SHEET_RULES)
        sheet = Sheet();
    // The rules that may match an element, by the class, id or name they ask for first.
    QHash<QByteArray, std::vector<size_t>> byClass, byId, byType;
    QSet<QByteArray> namedIds;
    std::vector<size_t> any;
    for (size_t r = 0; r < sheet.rules.size(); ++r) {
        const SheetRule& rule = sheet.rules[r];
        if (!rule.id.isEmpty())
            namedIds.insert(rule.id);
        if (!rule.classes.isEmpty())
            byClass[rule.classes.front()].push_back(r);
        else if (!rule.id.isEmpty())
            byId[rule.id].push_back(r);
        else if (!rule.type.isEmpty())
            byType[rule.type].push_back(r);
        else
            any.push_back(r);
    }
    // The sheet's declarations for elements of one name, classes and id (in cascade order), with
    // or without the @media blocks; each block once, at the most specific of its selectors.
    long long work = 0;
    const auto sheetFor = [&](const SvgNode& n, const QSet<QByteArray>& classes, const QByteArray& id, bool media,
                              bool& usesMedia) {
        std::vector<std::pair<quint64, size_t>> found;   // specificity, block
        const auto offer = [&](const std::vector<size_t>& candidates) {
            for (const size_t r : candidates) {
                const SheetRule& rule = sheet.rules[r];
                bool match = (rule.type.isEmpty() || rule.type == n.name) && (rule.id.isEmpty() || rule.id == id);
                work += 1 + rule.classes.size();
                for (qsizetype k = 1; match && k < rule.classes.size(); ++k)
                    match = classes.contains(rule.classes[k]);
                if (!match)
                    continue;
                usesMedia = usesMedia || sheet.media[rule.block];
                if (media || !sheet.media[rule.block])
                    found.emplace_back(rule.specificity, rule.block);
            }
        };
        offer(any);
        for (const QByteArray& c : classes)
            if (const auto it = byClass.constFind(c); it != byClass.constEnd())
                offer(*it);
        if (const auto it = byId.constFind(id); !id.isEmpty() && it != byId.constEnd())
            offer(*it);
        if (const auto it = byType.constFind(n.name); it != byType.constEnd())
            offer(*it);
        // A block matched by several selectors applies once, at its most specific.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first > b.first;
        });
        found.erase(std::unique(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
                    found.end());
        // Less specific first, then in the sheet's order: the last declaration applies.
        std::sort(found.begin(), found.end());
        Declarations out;
        for (const auto& [weight, block] : found) {
            work += qsizetype(sheet.blocks[block].size());
            out.insert(out.end(), sheet.blocks[block].begin(), sheet.blocks[block].end());
        }
        return out;
    };
    // Elements alike share their values.
    QHash<QByteArray, std::shared_ptr<const Declarations>> done;
    bool mediaSaid = false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        SvgNode& n = m_nodes[i];
        m_out.SetShare(0.3 + 0.1 * double(i) / double(m_nodes.size()));
        if (!pulse())
            return false;
        const QByteArray style = Get(n, "style");
        if (n.name == "#" || (sheet.rules.empty() && style.isEmpty()))
            continue;
        const QByteArray classText = Get(n, "class").simplified();
        QByteArray id = Get(n, "id");
        if (!namedIds.contains(id))
            id.clear();
        const QByteArray key = n.name + '\0' + classText + '\0' + id + '\0' + style;
        if (const auto it = done.constFind(key); it != done.constEnd()) {
            n.css = *it;
            continue;
        }
        QSet<QByteArray> classes;
        for (const QByteArray& c : classText.split(' '))
            if (!c.isEmpty())
                classes.insert(c);
        const Declarations own = ParseDeclarations(style);
        bool usesMedia = false;
        auto values = std::make_shared<const Declarations>(Cascade(sheetFor(n, classes, id, false, usesMedia), own));
        if (usesMedia && !mediaSaid) {
            bool ignored = false;
            mediaSaid = Cascade(sheetFor(n, classes, id, true, ignored), own) != *values;
            if (mediaSaid)
                m_out.AddNote(leftOut);
        }
        // A sheet that asks more work than the file's size can justify is left out.
        if (work > MAX_SHEET_WORK) {
            m_out.AddNote(leftOut);
            for (SvgNode& each : m_nodes)
                each.css = nullptr;
            sheet.rules.clear();
            any.clear();
            byClass.clear();
            byId.clear();
            byType.clear();
            done.clear();
            work = 0;
            i = size_t(-1);
            continue;
        }
        n.css = values->empty() ? nullptr : values;
        done.insert(key, n.css);
    }
    return true;
}

// A <tref> is given the characters of the element it names, as if written inside it; one that
// names nothing in the file stays empty.
bool CSvgParser::ResolveTrefs()
{
    qsizetype total = 0;
    const size_t count = m_nodes.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_nodes[i].name != "tref")
            continue;
        QByteArray href = Get(m_nodes[i], "xlink:href").trimmed();
        if (href.isEmpty())
            href = Get(m_nodes[i], "href").trimmed();
        const int target = href.startsWith('#') ? m_ids.value(href.mid(1), -1) : -1;
        if (target < 0)
            continue;
        SvgNode chars;
        chars.name = "#";
        CollectText(target, chars.text, 0);
        total += chars.text.size();
        if (total > MAX_DRAWN || m_nodes.size() >= size_t(MAX_ELEMENTS))
            return false;
        m_nodes[i].kids.push_back(int(m_nodes.size()));
        m_nodes.push_back(std::move(chars));
    }
    return true;
}

void CSvgParser::CollectText(int idx, QString& text, int depth) const
{
    if (depth > VEC_MAX_NESTING || text.size() > MAX_DRAWN)
        return;
    const SvgNode& n = m_nodes[size_t(idx)];
    if (n.name == "#")
        text += n.text;
    for (int kid : n.kids)
        CollectText(kid, text, depth + 1);
}

bool CSvgParser::Root(const SvgNode& n, Ctx& c)
{
    CMatrix2d toMm;
    toMm.Scale(0.0, 0.0, MM_PER_PX, -MM_PER_PX);   // pixels to millimetres, Y up
    double w = 0, h = 0;
    const LengthKind wk = Length(n, "width", w), hk = Length(n, "height", h);
    if (wk == LEN_BAD || hk == LEN_BAD)
        return false;
    double vb[4] = {0, 0, 0, 0};
    bool ok = true;
    if (!ParseViewBox(n, vb, ok)) {
        c.m = toMm;
        c.vw = wk == LEN_USER ? w : 100.0;
        c.vh = hk == LEN_USER ? h : 100.0;
        return ok;
    }
    // The viewport is unknown: a percentage is one of the viewBox, and a size not given
    // follows the viewBox's aspect from the other.
    if (wk == LEN_PERCENT)
        w *= vb[2] / 100.0;
    if (hk == LEN_PERCENT)
        h *= vb[3] / 100.0;
    if (wk == LEN_ABSENT)
        w = hk == LEN_ABSENT ? vb[2] : h * vb[2] / vb[3];
    if (hk == LEN_ABSENT)
        h = wk == LEN_ABSENT ? vb[3] : w * vb[3] / vb[2];
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    c.m = ViewBoxMatrix(n, vb, 0, 0, w, h) * toMm;
    c.vw = vb[2];
    c.vh = vb[3];
    return true;
}

// A nested <svg> or a <symbol> drawn by <use>: a new viewport of w x h at its x, y.
bool CSvgParser::Nested(const SvgNode& n, Ctx& c, double w, double h)
{
    bool ok = true;
    const double x = Attr(n, "x", 0.0, ok, c.vw), y = Attr(n, "y", 0.0, ok, c.vh);
    double vb[4];
    if (ParseViewBox(n, vb, ok)) {
        if (!(w > 0.0) || !(h > 0.0))
            return ok;
        c.m = ViewBoxMatrix(n, vb, x, y, w, h) * c.m;
        c.vw = vb[2];
        c.vh = vb[3];
    } else {
        c.m = FromSvg(1, 0, 0, 1, x, y) * c.m;
        c.vw = w;
        c.vh = h;
    }
    return ok;
}

int CSvgParser::PaintEffect(QByteArray paint, const QByteArray& current, double opacity, double groups, int* gradient,
                            nc_Fill* fill) const
{
    paint = paint.trimmed();
    if (paint.startsWith("url(")) {
        const qsizetype close = paint.indexOf(')');
        QByteArray ref = paint.mid(4, close - 4).trimmed();
        if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
            ref = ref.mid(1, ref.size() - 2);
        const int target = ref.startsWith('#') ? m_ids.value(ref.mid(1), -1) : -1;
        if (target >= 0 && m_nodes[size_t(target)].name.endsWith("Gradient")) {
            if (gradient)
                *gradient = target;
            return GradientRamp(target, opacity, groups)->AnyEffect();
        }
        // A pattern or a name not in the file: the fallback colour, else black.
        paint = close > 0 ? paint.mid(close + 1).trimmed() : QByteArray();
        if (paint.isEmpty())
            paint = "black";
    }
    QColor colour;
    if (!Colour(paint, current, colour))
        return VECFILL_NOTHING;
    if (fill)
        *fill = VecFill(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF() * opacity);
    return VecFillOf(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF() * opacity);
}

bool CSvgParser::Colour(QByteArray paint, const QByteArray& current, QColor& colour) const
{
    paint = paint.trimmed();
    if (paint.compare("currentColor", Qt::CaseInsensitive) == 0)
        paint = current.trimmed();
    if (paint.isEmpty() || paint.compare("none", Qt::CaseInsensitive) == 0)
        return false;
    // SVG 1.1 lets a colour name an ICC colour after it; the colour before is the one painted.
    if (const qsizetype icc = paint.indexOf("icc-color("); icc > 0)
        paint = paint.left(icc).trimmed();
    if (!ParseCssColour(View(paint), colour)) {
        colour = Qt::black;
        // One note: a file of many such colours would otherwise fill the message.
        if (!m_bColourSaid)
            m_out.AddNote(gf_Str("VEC_SVG_COLOUR", "The colour \"%1\" was not understood and was painted black.")
                              .arg(QString::fromUtf8(paint.left(MAX_SAID_COLOUR))));
        m_bColourSaid = true;
    }
    return true;
}

std::vector<int> CSvgParser::GradientChain(int idx) const
{
    std::vector<int> chain{idx};
    for (;;) {
        const SvgNode& g = m_nodes[size_t(chain.back())];
        QByteArray href = Get(g, "href").trimmed();
        if (href.isEmpty())
            href = Get(g, "xlink:href").trimmed();
        const int next = href.startsWith('#') ? m_ids.value(href.mid(1), -1) : -1;
        if (next < 0 || !m_nodes[size_t(next)].name.endsWith("Gradient") || chain.size() > size_t(VEC_MAX_NESTING)
            || std::find(chain.begin(), chain.end(), next) != chain.end())
            return chain;
        chain.push_back(next);
    }
}

std::shared_ptr<const VecRamp> CSvgParser::GradientRamp(int idx, double opacity, double groups) const
{
    std::shared_ptr<const VecRamp>& kept = m_ramps[{idx, opacity, groups}];
    if (kept)
        return kept;
    std::vector<VecStop> stops;
    for (const int from : GradientChain(idx)) {
        for (const int k : m_nodes[size_t(from)].kids) {
            const SvgNode& stop = m_nodes[size_t(k)];
            if (stop.name != "stop")
                continue;
            QColor colour;
            QByteArray stopColour = Prop(stop, "stop-color").trimmed();
            // inherit takes the gradient's own (stop-color is not inherited otherwise).
            if (stopColour == "inherit")
                stopColour = Prop(m_nodes[size_t(from)], "stop-color").trimmed();
            if (stopColour.isEmpty() || stopColour == "inherit")
                stopColour = "black";
            if (!Colour(stopColour, ColourInFile(k), colour))
                colour = QColor(0, 0, 0, 0);
            // Offsets never go back.
            const double offset = std::max(stops.empty() ? 0.0 : stops.back().offset, Share(Get(stop, "offset"), 0.0));
            stops.push_back({offset, colour.redF(), colour.greenF(), colour.blueF(),
                             colour.alphaF() * Share(Prop(stop, "stop-opacity"), 1.0)});
        }
        if (!stops.empty())
            break;
    }
    return kept = std::make_shared<const VecRamp>(std::move(stops), opacity, groups);
}

QByteArray CSvgParser::ColourInFile(int idx) const
{
    for (; idx >= 0; idx = m_nodes[size_t(idx)].parent) {
        const QByteArray v = Prop(m_nodes[size_t(idx)], "color");
        if (!v.isEmpty() && v != "inherit" && v.compare("currentColor", Qt::CaseInsensitive) != 0)
            return v;
    }
    return "black";
}

// A gradient's geometry: its attributes or those of the gradients it refers to, lengths in
// shares of the element's box (objectBoundingBox, the default) or in user units.
VecGradient CSvgParser::GradientOf(int idx, double opacity, const Ctx& c) const
{
    VecGradient g;
    g.radial = m_nodes[size_t(idx)].name == "radialGradient";
    g.ramp = GradientRamp(idx, opacity, c.paint.groups);
    const std::vector<int> chain = GradientChain(idx);
    const auto holder = [&](const char* key) {
        for (const int k : chain)
            if (!Get(m_nodes[size_t(k)], key).trimmed().isEmpty())
                return k;
        return -1;
    };
    const auto text = [&](const char* key) {
        const int k = holder(key);
        return k < 0 ? QByteArray() : Get(m_nodes[size_t(k)], key).trimmed();
    };
    g.boxUnits = text("gradientUnits") != "userSpaceOnUse";
    const QByteArray spread = text("spreadMethod");
    g.spread = spread == "reflect" ? VECSPREAD_REFLECT : spread == "repeat" ? VECSPREAD_REPEAT : VECSPREAD_PAD;
    const QByteArray transform = text("gradientTransform");
    CMatrix2d inner;
    if (!transform.isEmpty() && CVecReaderSvg::ParseTransform(View(transform), inner))
        g.inner = inner;
    g.outer = c.m;
    // A length given as a share of base (1 in the box's units) when it ends in %.
    const auto length = [&](const char* key, double share, double base) {
        const double unit = g.boxUnits ? 1.0 : base;
        const int k = holder(key);
        bool ok = true;
        const double v = k < 0 ? share * unit : Attr(m_nodes[size_t(k)], key, share * unit, ok, unit);
        return ok ? v : share * unit;
    };
    if (g.radial) {
        g.from = Pt2d(length("cx", 0.5, c.vw), length("cy", 0.5, c.vh));
        g.radius = length("r", 0.5, c.Diag());
        g.to = Pt2d(holder("fx") < 0 ? g.from.x : length("fx", 0.5, c.vw), holder("fy") < 0 ? g.from.y : length("fy", 0.5, c.vh));
    } else {
        g.from = Pt2d(length("x1", 0.0, c.vw), length("y1", 0.0, c.vh));
        g.to = Pt2d(length("x2", 1.0, c.vw), length("y2", 0.0, c.vh));
    }
    return g;
}

void CSvgParser::ApplyPaint(int kind, const nc_Fill& fill, int gradient)
{
    if (gradient >= 0)
        m_out.SetGradientPaint(kind, gradient);
    else
        m_out.SetPaint(kind, fill);
}

// The material is white: a fill cuts what lies beneath it when it is white or nearly so, and
// marks in any other colour; a stroke only draws its outline.
bool CSvgParser::DecidePaint(const PaintStyle& s, int& kind, nc_Fill& fill, int* gradient) const
{
    fill = nc_Fill();
    if (gradient)
        *gradient = -1;
    if (!(s.opacity > 0.0))
        return false;
    const int effect = PaintEffect(s.fill, s.color, s.fillOpacity * s.opacity, s.groups, gradient, &fill);
    const bool stroke = s.strokeWidth > 0.0
                        && PaintEffect(s.stroke, s.color, s.strokeOpacity * s.opacity, s.groups) != VECFILL_NOTHING;
    if (effect == VECFILL_NOTHING) {
        if (gradient)
            *gradient = -1;
        kind = VECPAINT_DRAWN;
        return stroke;
    }
    kind = s.evenOdd ? VECPAINT_EVENODD : VECPAINT_NONZERO;
    return true;
}

bool CSvgParser::Shape(const SvgNode& n, const Ctx& c)
{
    CVecBuilder& b = m_out;
    if (!b.EndChain())
        return false;
    // An element that paints nothing is not imported: neither filled nor marked.
    int kind = VECPAINT_DRAWN;
    nc_Fill fill;
    int gradient = -1;
    if (!DecidePaint(c.paint, kind, fill, &gradient))
        return true;
    b.NextElement();
    ApplyPaint(kind, fill, gradient < 0 ? -1 : b.AddGradient(GradientOf(gradient, c.paint.fillOpacity * c.paint.opacity, c)));
    b.SetMatrix(c.m);
    bool ok = true;
    const auto x = [&](const char* key) { return Attr(n, key, 0.0, ok, c.vw); };
    const auto y = [&](const char* key) { return Attr(n, key, 0.0, ok, c.vh); };
    const std::string_view name = View(n.name);
    if (name == "path") {
        const QByteArray d = Get(n, "d");
        return CVecReaderSvg::ParsePathData(View(d), b) != 0;
    }
    if (name == "line") {
        const Pt2d p1(x("x1"), y("y1")), p2(x("x2"), y("y2"));
        return ok ? b.MoveTo(p1) && b.LineTo(p2) && b.EndChain() : b.Fail();
    }
    if (name == "circle") {
        const Pt2d centre(x("cx"), y("cy"));
        const double r = Attr(n, "r", 0.0, ok, c.Diag());
        return ok ? b.AddCircle(centre, r) : b.Fail();
    }
    if (name == "ellipse") {
        const Pt2d centre(x("cx"), y("cy"));
        const double rx = x("rx"), ry = y("ry");
        if (!ok)
            return b.Fail();
        return rx > 0 && ry > 0 ? b.AddEllipse(centre, Pt2d(rx, 0), Pt2d(0, ry)) : true;
    }
    if (name == "rect") {
        const double x0 = x("x"), y0 = y("y"), w = x("width"), h = y("height");
        double rx = Attr(n, "rx", -1.0, ok, c.vw), ry = Attr(n, "ry", -1.0, ok, c.vh);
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
            return b.MoveTo(Pt2d(x0, y0)) && b.LineTo(Pt2d(x0 + w, y0)) && b.LineTo(Pt2d(x0 + w, y0 + h))
                   && b.LineTo(Pt2d(x0, y0 + h)) && b.Close();
        }
        // Quarter ellipses at the corners, clockwise on the screen.
        const double half = std::numbers::pi / 2;
        const Pt2d u(rx, 0), v(0, ry);
        return b.MoveTo(Pt2d(x0 + rx, y0)) && b.LineTo(Pt2d(x0 + w - rx, y0))
               && b.EllipseTo(Pt2d(x0 + w - rx, y0 + ry), u, v, -half, 0) && b.LineTo(Pt2d(x0 + w, y0 + h - ry))
               && b.EllipseTo(Pt2d(x0 + w - rx, y0 + h - ry), u, v, 0, half) && b.LineTo(Pt2d(x0 + rx, y0 + h))
               && b.EllipseTo(Pt2d(x0 + rx, y0 + h - ry), u, v, half, 2 * half)
               && b.LineTo(Pt2d(x0, y0 + ry)) && b.EllipseTo(Pt2d(x0 + rx, y0 + ry), u, v, 2 * half, 3 * half)
               && b.Close();
    }
    if (name == "polyline" || name == "polygon") {
        const QByteArray text = Get(n, "points");
        CNumScanner sc(View(text));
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

bool CSvgParser::Kids(int idx, const Ctx& c, int depth)
{
    // A switch draws only its first child element whose conditions hold.
    const bool choose = m_nodes[size_t(idx)].name == "switch";
    m_stack.push_back(idx);
    for (size_t i = 0; i < m_nodes[size_t(idx)].kids.size(); ++i) {
        const int kid = m_nodes[size_t(idx)].kids[i];
        if (choose && (m_nodes[size_t(kid)].name == "#" || !ConditionsHold(m_nodes[size_t(kid)])))
            continue;
        if (!Walk(kid, c, depth + 1))
            return false;
        if (choose)
            break;
    }
    m_stack.pop_back();
    return true;
}

bool CSvgParser::Walk(int idx, const Ctx& parent, int depth)
{
    if (depth > VEC_MAX_NESTING || ++m_nDrawn > MAX_DRAWN)
        return m_out.Fail();
    if ((m_nDrawn & 1023) == 0) {
        m_out.SetShare(0.4 + 0.6 * double(idx) / double(m_nodes.size()));
        if (!m_out.Pulse())
            return false;
    }
    const SvgNode& n = m_nodes[size_t(idx)];
    // Drawn only through a reference (symbol) or never (the rest).
    static const char* const SKIPPED[] = {"#", "defs", "symbol", "clipPath", "mask", "pattern", "marker",
                                          "linearGradient", "radialGradient", "filter"};
    for (const char* s : SKIPPED)
        if (n.name == s)
            return true;
    if (IsHidden(n))
        return true;
    if (n.name == "image") {
        m_out.AddNote(gf_Str("VEC_SVG_IMAGE", "Pictures (image) were left out."));
        return true;
    }
    for (const char* key : {"clip-path", "mask", "filter"}) {
        const QByteArray v = Prop(n, key);
        if (v.isEmpty() || v == "none")
            continue;
        if (key[0] == 'f')
            m_out.AddNote(gf_Str("VEC_SVG_FILTER", "Filters were not applied."));
        else
            m_out.AddNote(gf_Str("VEC_SVG_CLIP", "Clip paths and masks were not applied."));
    }
    Ctx c = parent;
    InheritFont(n, c.font);
    InheritVisibility(n, c.hidden);
    InheritPaint(n, c.paint);
    // An element of no opacity paints nothing, nor does anything inside it.
    if (!(c.paint.opacity > 0.0))
        return true;
    const double group = GroupOpacity(n, c.paint, parent.paint.opacity);
    if (group < 1.0)
        m_out.BeginGroup(group);
    const bool drawn = Draw(idx, parent, c, depth);
    if (group < 1.0)
        m_out.EndGroup();
    return drawn;
}

bool CSvgParser::Draw(int idx, const Ctx& parent, Ctx& c, int depth)
{
    const SvgNode& n = m_nodes[size_t(idx)];
    bool ok = true;
    if (n.name == "svg") {
        ok = depth == 0 ? Root(n, c)
                        : Nested(n, c, Attr(n, "width", parent.vw, ok, parent.vw),
                                 Attr(n, "height", parent.vh, ok, parent.vh));
    }
    const QByteArray t = Get(n, "transform");
    if (!t.isEmpty()) {
        CMatrix2d own;
        if (!CVecReaderSvg::ParseTransform(View(t), own))
            return m_out.Fail();
        c.m = own * c.m;
    }
    if (!ok)
        return m_out.Fail();
    if (n.name == "use") {
        m_stack.push_back(idx);
        if (!Use(n, c, depth))
            return false;
        m_stack.pop_back();
        return true;
    }
    if (n.name == "text")
        return Text(idx, c, depth);
    return (c.hidden || Shape(n, c)) && Kids(idx, c, depth);
}

// A copy of the element named by href, moved by x and y before the use's own transform. A
// symbol or an svg gets the use's width and height as its viewport. An element that contains
// the use (a cycle) breaks the file; a name not in the file draws nothing.
bool CSvgParser::Use(const SvgNode& n, const Ctx& parent, int depth)
{
    QByteArray href = Get(n, "href").trimmed();
    if (href.isEmpty())
        href = Get(n, "xlink:href").trimmed();
    const int target = href.startsWith('#') ? m_ids.value(href.mid(1), -1) : -1;
    if (target < 0) {
        m_out.AddNote(gf_Str("VEC_SVG_NOREF", "Copies of elements that are not in the file were left out."));
        return true;
    }
    if (std::find(m_stack.begin(), m_stack.end(), target) != m_stack.end())
        return m_out.Fail();
    Ctx c = parent;
    bool ok = true;
    const double x = Attr(n, "x", 0.0, ok, c.vw), y = Attr(n, "y", 0.0, ok, c.vh);
    if (!ok)
        return m_out.Fail();
    c.m = FromSvg(1, 0, 0, 1, x, y) * c.m;
    const SvgNode& t = m_nodes[size_t(target)];
    if (t.name != "symbol" && t.name != "svg")
        return Walk(target, c, depth + 1);
    if (IsHidden(t))
        return true;
    InheritFont(t, c.font);
    InheritVisibility(t, c.hidden);
    const double inherited = c.paint.opacity;
    InheritPaint(t, c.paint);
    if (!(c.paint.opacity > 0.0))
        return true;
    // The use's size, else the element's own, else the whole viewport.
    const double w = Attr(n, "width", Attr(t, "width", c.vw, ok, c.vw), ok, c.vw);
    const double h = Attr(n, "height", Attr(t, "height", c.vh, ok, c.vh), ok, c.vh);
    if (!Nested(t, c, w, h) || !ok)
        return m_out.Fail();
    const double group = GroupOpacity(t, c.paint, inherited);
    if (group < 1.0)
        m_out.BeginGroup(group);
    const bool drawn = Kids(target, c, depth + 1);
    if (group < 1.0)
        m_out.EndGroup();
    return drawn;
}

// The font of a style: the first of its families that is installed, else the one fontconfig
// matches to them (said in a note when the file named a family of its own), else any outline font.
int CSvgParser::FontFor(const TextStyle& f, double& scale)
{
    int id = m_fontIds.value(f.family, -2);
    if (id == -2) {
        id = -1;
        QStringList named, generic;
        for (const QByteArray& part : f.family.split(',')) {
            const QString name = QString::fromUtf8(part.trimmed()).remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            if (name == QLatin1String("serif") || name == QLatin1String("sans-serif") || name == QLatin1String("monospace")
                || name == QLatin1String("cursive") || name == QLatin1String("fantasy"))
                generic << name;
            else if (!name.isEmpty())
                named << name;
        }
        const auto usable = [&](int candidate) { return candidate >= 0 && !m_pFonts->IsBarCodeFont(candidate); };
        for (const QString& name : named)
            if (usable(m_pFonts->GetFontID(name))) {
                id = m_pFonts->GetFontID(name);
                break;
            }
        const bool own = id >= 0;
        for (const QString& name : named + generic + QStringList{QStringLiteral("sans-serif")}) {
            if (id >= 0)
                break;
            if (usable(m_pFonts->MatchFont(name)))
                id = m_pFonts->MatchFont(name);
        }
        for (int i = 0; id < 0 && i < m_pFonts->GetFontNumber(); ++i)
            if (m_pFonts->GetFontAttrib(i) & FONTATTR_TRUETYPE)
                id = i;
        if (id >= 0 && !named.isEmpty() && !own)
            m_out.AddNote(gf_Str("VEC_SVG_FONT", "The font \"%1\" is not installed; \"%2\" was used.")
                              .arg(named.front(), m_pFonts->GetFontName(id)));
        m_fontIds.insert(f.family, id);
    }
    FontMetrics met;
    if (id < 0 || !m_pFonts->GetMetrics(id, met) || !(met.m_dUnitsPerEm > 0.0))
        return -1;
    scale = f.size / met.m_dUnitsPerEm;
    return id;
}

bool CSvgParser::Text(int idx, const Ctx& c, int depth)
{
    m_pFonts = gf_GetFontMgr();
    if (!m_pFonts) {
        m_out.AddNote(gf_Str("VEC_SVG_NOFONTS", "Texts were left out: no fonts are loaded."));
        return true;
    }
    m_pen = Pt2d(0, 0);
    m_bSpace = true;
    m_chunk.clear();
    m_dChunkX = m_dChunkEnd = 0.0;
    m_dAnchor = c.font.anchor;
    const bool preserve = Get(m_nodes[size_t(idx)], "xml:space") == "preserve";
    m_stack.push_back(idx);
    const bool ok = TextRun(idx, c, depth, preserve) && FlushChunk();
    m_stack.pop_back();
    return ok;
}

bool CSvgParser::FlushChunk()
{
    const double shift = -m_dAnchor * (m_dChunkEnd - m_dChunkX);
    CVecBuilder& b = m_out;
    for (const Placed& p : m_chunk) {
        if (!b.EndChain())
            return false;
        // Each glyph is an element of its own: filled by the font's non-zero rule, united with
        // the glyphs it touches.
        b.NextElement();
        ApplyPaint(p.kind, p.fill, p.gradient);
        // Font units, Y up, to the file's units at the pen.
        b.SetMatrix(FromSvg(p.scale, 0, 0, -p.scale, p.x + shift, p.y) * p.m);
        for (const auto& contour : p.glyph->m_contours) {
            if (contour.size() < 4 || !b.MoveTo(contour[0]))
                continue;
            for (size_t k = 1; k + 2 < contour.size(); k += 3)
                if (!b.CubicTo(contour[k], contour[k + 1], contour[k + 2]))
                    return false;
            if (!b.Close())
                return false;
        }
        // The strokes of a single-line font are lines: they enclose nothing.
        if (!p.glyph->m_strokes.empty())
            b.SetPaint(VECPAINT_DRAWN, false);
        for (const auto& stroke : p.glyph->m_strokes) {
            for (size_t k = 0; k < stroke.size(); ++k)
                if (!(k == 0 ? b.MoveTo(stroke[k]) : b.LineTo(stroke[k])))
                    return false;
            if (!b.EndChain())
                return false;
        }
        for (const Pt2d& dot : p.glyph->m_dots)
            if (!b.AddPoint(dot))
                return false;
    }
    m_chunk.clear();
    m_dChunkX = m_dChunkEnd = m_pen.x;
    return !b.IsFailed();
}

bool CSvgParser::TextRun(int idx, const Ctx& c, int depth, bool preserve)
{
    if (depth > VEC_MAX_NESTING || ++m_nDrawn > MAX_DRAWN)
        return m_out.Fail();
    const SvgNode& n = m_nodes[size_t(idx)];
    bool ok = true;
    const std::vector<double> xs = LengthList(n, "x", c.vw, ok), ys = LengthList(n, "y", c.vh, ok);
    const std::vector<double> dxs = LengthList(n, "dx", c.vw, ok), dys = LengthList(n, "dy", c.vh, ok);
    if (!ok)
        return m_out.Fail();
    double scale = 0.0;
    const int font = FontFor(c.font, scale);
    // Glyph outlines are filled by non-zero whatever the text's fill-rule says of paths.
    PaintStyle glyphPaint = c.paint;
    glyphPaint.evenOdd = false;
    int kind = VECPAINT_DRAWN;
    nc_Fill fill;
    int gradient = -1;
    const bool paints = DecidePaint(glyphPaint, kind, fill, &gradient);
    // The glyphs of the element share the gradient's box.
    if (gradient >= 0)
        gradient = m_out.AddGradient(GradientOf(gradient, c.paint.fillOpacity * c.paint.opacity, c));
    size_t k = 0;   // characters of this element placed, for its position lists
    // The position of character k: an absolute one starts a new chunk. The first values
    // apply where the element starts, whoever places the next character.
    const auto position = [&]() {
        if (k < xs.size() || k < ys.size()) {
            if (!FlushChunk())
                return false;
            m_dAnchor = c.font.anchor;
            if (k < xs.size())
                m_pen.x = xs[k];
            if (k < ys.size())
                m_pen.y = ys[k];
            m_dChunkX = m_dChunkEnd = m_pen.x;
        }
        if (k < dxs.size())
            m_pen.x += dxs[k];
        if (k < dys.size())
            m_pen.y += dys[k];
        return true;
    };
    if (!position())
        return false;
    for (int kid : n.kids) {
        const SvgNode& child = m_nodes[size_t(kid)];
        if (child.name == "tspan" || child.name == "a" || child.name == "tref") {
            if (IsHidden(child))
                continue;
            Ctx cc = c;
            InheritFont(child, cc.font);
            InheritVisibility(child, cc.hidden);
            InheritPaint(child, cc.paint);
            if (!TextRun(kid, cc, depth + 1, preserve || Get(child, "xml:space") == "preserve"))
                return false;
            continue;
        }
        if (child.name == "textPath") {
            m_out.AddNote(gf_Str("VEC_SVG_TEXTPATH", "Texts on paths were left out."));
            continue;
        }
        if (child.name != "#")
            continue;
        for (char32_t ch : child.text.toStdU32String()) {
            if (ch == U'\n' || ch == U'\r') {
                if (!preserve)
                    continue;
                ch = U' ';
            }
            if (ch == U'\t')
                ch = U' ';
            if (ch == U' ' && m_bSpace && !preserve)
                continue;
            m_bSpace = ch == U' ';
            if (k > 0 && !position())
                return false;
            ++k;
            const FontGlyph* g = font >= 0 ? m_pFonts->GetGlyph(font, ch, c.font.bold, c.font.italic) : nullptr;
            if (!g)
                continue;
            if (ch != U' ' && !c.hidden && paints) {
                if (m_chunk.size() >= size_t(VEC_MAX_SECTS))
                    return m_out.Fail();
                m_chunk.push_back({g, m_pen.x, m_pen.y, scale, c.m, kind, fill, gradient});
            }
            m_pen.x += g->m_dAdvance * scale;
            if (ch != U' ')
                m_dChunkEnd = m_pen.x;   // trailing blanks do not count for the anchor
        }
    }
    return true;
}

int CSvgParser::Run(const QByteArray& data, int& error)
{
    QXmlStreamReader xml(data);
    // Room for every element the file can hold, so that they are not moved as it fills.
    m_nodes.reserve(size_t(std::min<qsizetype>(data.count('<'), MAX_ELEMENTS)));
    error = Load(xml, data.size());
    if (error == VECERR_OK && !ResolveStyles())
        error = VECERR_DAMAGED;
    if (error == VECERR_OK && !ResolveTrefs())
        error = VECERR_DAMAGED;
    if (error != VECERR_OK)
        return 0;
    if (m_nodes.empty())
        return 1;
    Ctx none;
    if (!Walk(0, none, 0) || !m_out.EndChain()) {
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
    bool first = true;
    while (!sc.AtEnd()) {
        if (!sc.StartsNumber()) {
            cmd = sc.Take();
        } else if (cmd == '\0' || cmd == 'Z' || cmd == 'z') {
            return b.Fail();
        }
        // Path data starts with a move, and a relative first move is taken from the origin:
        // where the previous element ended does not count.
        if (first && cmd != 'M' && cmd != 'm')
            return b.Fail();
        const bool rel = cmd >= 'a' && cmd <= 'z';
        const Pt2d cur = b.HasCurrent() && !first ? b.GetCurrent() : Pt2d(0, 0);
        first = false;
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
