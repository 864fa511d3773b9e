#include "platform/fennix/vector/VecReaderGerber.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int MAX_APERTURES = 100'000;
constexpr size_t MAX_COMMAND = 1 << 20;        // one data block; a macro outline can be long
constexpr size_t MAX_SHAPE_STEPS = 1'000'000;  // outline steps of all apertures together
constexpr double MAX_REPEATED = 5e8;           // bytes replayed by step and repeat (a block counts 16)
constexpr size_t MAX_MACRO_WORK = 50'000'000;  // macro statement bytes run by all definitions
// Points the pieces of all macro flashes may flatten to before they are united, counted
// before any of them is built.
constexpr double MAX_MERGE_POINTS = 1'000'000;
// Points where the pieces of all macro flashes may cross while they are united, counted before
// each step builds them.
constexpr size_t MAX_MERGE_CROSSINGS = 500'000;
constexpr int MAX_NESTING = 64;                // brackets and signs in a macro expression
constexpr int MAX_VARIABLE = 10'000;
constexpr double MAX_MOIRE_RINGS = 10'000;    // far beyond any drawn target; the count is from the file
// Statements of one macro: pads are drawn with a few; a file with more is refused while the
// macro is read, before any aperture is built from it.
constexpr size_t MAX_MACRO_STATEMENTS = 10'000;
// mm: arcs of a macro flash become lines this close to them, well below any spot.
constexpr double FLASH_TOL = 0.001;
constexpr double PI = std::numbers::pi;
// The work of a read beyond reading its text, in bytes' worth: a statement of a macro aperture
// merged with the others when the aperture is defined, and drawn again at each flash.
constexpr double MERGE_UNITS = 150;
constexpr double FLASH_UNITS = 11;

// One step of an aperture's outline, in mm relative to the flash point.
struct ShapeStep
{
    enum Kind { MOVE, LINE, ARC, CLOSE, CIRCLE };
    Kind kind = MOVE;
    Pt2d p;             // MOVE, LINE: the point; ARC, CIRCLE: the centre
    double r = 0.0;
    double a0 = 0.0;    // ARC: radians, a1 < a0 turns clockwise
    double a1 = 0.0;
};

using Shape = std::vector<ShapeStep>;

// The steps one macro primitive added, and whether it clears (exposure off).
struct MacroPiece
{
    size_t first = 0, end = 0;
    bool clear = false;
};

// Draws the steps [first, last) of an aperture's outline at the flash point at.
bool EmitSteps(CVecBuilder& b, const ShapeStep* first, const ShapeStep* last, const Pt2d& at)
{
    for (const ShapeStep* s = first; s != last; ++s) {
        bool ok = true;
        switch (s->kind) {
        case ShapeStep::MOVE: ok = b.MoveTo(at + s->p); break;
        case ShapeStep::LINE: ok = b.LineTo(at + s->p); break;
        case ShapeStep::ARC: ok = b.ArcTo(at + s->p, s->r, s->a0, s->a1); break;
        case ShapeStep::CLOSE: ok = b.Close(); break;
        case ShapeStep::CIRCLE: ok = b.AddCircle(at + s->p, s->r); break;
        }
        if (!ok)
            return false;
    }
    return b.EndChain();
}

// The loops of one primitive's outlines, all with the tag (one shape: a ring's inner circle is
// its hole).
nc_Loop* PieceLoops(const Shape& shape, const MacroPiece& piece, int tag)
{
    CVecBuilder b;
    if (!EmitSteps(b, shape.data() + piece.first, shape.data() + piece.end, Pt2d()))
        return nullptr;
    nc_Loop* list = nullptr;
    for (const auto& chain : b.TakeChains())
        list = nc_AddContoursToTail(list, gf_ChainToLoop(*chain, tag, FLASH_TOL));
    return list;
}

// Points the steps of a piece become when flattened within FLASH_TOL, counted from the steps
// alone (an upper estimate, as the contour library flattens arcs).
double FlatPoints(const Shape& shape, const MacroPiece& piece)
{
    const auto arc = [](double sweep, double r) {
        const double tol = FLASH_TOL * 0.99;
        const double step = r > tol ? std::min(PI / 2, 2 * std::acos(1 - tol / r)) : PI / 2;
        return std::clamp(std::ceil(std::fabs(sweep) / std::max(step, 1e-6)), 1.0, 100'000.0);
    };
    double n = 0;
    for (size_t k = piece.first; k < piece.end; ++k) {
        const ShapeStep& s = shape[k];
        switch (s.kind) {
        case ShapeStep::MOVE:
        case ShapeStep::LINE: n += 1; break;
        case ShapeStep::ARC: n += arc(s.a1 - s.a0, s.r) + 1; break;
        case ShapeStep::CIRCLE: n += arc(2 * PI, s.r) + 1; break;
        case ShapeStep::CLOSE: break;
        }
    }
    return n;
}

// What the macro flashes of a file have asked for so far, against the limits.
struct MergeUse
{
    double points = 0;      // flattened points of the pieces
    size_t crossings = 0;   // where the pieces crossed while they were united
};

QString MergePointsText()
{
    return gf_Str(QStringLiteral("GERBER_LIMIT_MERGEPOINTS"), QStringLiteral("Points of the pieces of pad macros"));
}

QString MergeCrossingsText()
{
    return gf_Str(QStringLiteral("GERBER_LIMIT_CROSSINGS"), QStringLiteral("Points where the pieces of pad macros cross"));
}

QString ShapeStepsText()
{
    return gf_Str(QStringLiteral("GERBER_LIMIT_STEPS"), QStringLiteral("Outline steps of all apertures"));
}

// A macro flash is what its primitives expose together: laid one over the other in the
// macro's order, exposing ones add, clearing ones cut out. The outline of the result replaces
// the primitives' own. Past a limit the builder is told (PassLimit): when the pieces would
// flatten to more points than MAX_MERGE_POINTS (counted before anything is built; the read
// goes on counting them), when they cross at more points than MAX_MERGE_CROSSINGS, or when the
// outline would take the apertures past maxSteps steps. False when the read is to end.
// share maps the part of the merge done (0 to 1) to the share of the read done.
bool MergePieces(Shape& shape, const std::vector<MacroPiece>& pieces, size_t usedSteps, MergeUse& use, CVecBuilder& b,
                 const std::function<double(double)>& share)
{
    const bool needed = pieces.size() > 1 || std::any_of(pieces.begin(), pieces.end(), [](const MacroPiece& p) {
        return p.clear;
    });
    if (!needed)
        return true;
    double points = 0;
    for (const MacroPiece& p : pieces)
        points += FlatPoints(shape, p);
    use.points += points;
    if (use.points > MAX_MERGE_POINTS)
        return b.PassLimit(MergePointsText(), use.points, MAX_MERGE_POINTS);
    // Nothing is kept past a limit: the outline is not needed.
    if (b.IsOverLimit())
        return true;
    std::vector<nc_Layer> layers;
    layers.reserve(pieces.size());
    // Building the pieces' loops takes about a tenth of the merge.
    for (const MacroPiece& p : pieces) {
        layers.push_back({PieceLoops(shape, p, 1), p.clear});
        b.SetShare(share(0.1 * double(layers.size()) / double(pieces.size())));
        if (!b.Pulse()) {
            for (nc_Layer& l : layers)
                nc_DeleteContours(l.loops);
            return false;
        }
    }
    nc_LayerWork work;
    work.maxCrossings = MAX_MERGE_CROSSINGS - std::min(use.crossings, MAX_MERGE_CROSSINGS);
    nc_Loop* area = nc_Loop::LayerContours(
        layers,
        [&b, &share](double part) {
            b.SetShare(share(0.1 + 0.9 * part));
            return b.Pulse();
        },
        Pt2d(), &work);
    use.crossings += work.crossings;
    if (b.IsFailed()) {
        nc_DeleteContours(area);
        return false;
    }
    if (work.over)
        return b.PassLimit(MergeCrossingsText(), double(MAX_MERGE_CROSSINGS), double(MAX_MERGE_CROSSINGS), true);
    Shape merged;
    size_t steps = 0;
    for (const nc_Loop* l = area; l; l = l->GetNext())
        steps += l->GetPoints().size() + 1;
    if (usedSteps + steps > MAX_SHAPE_STEPS) {
        nc_DeleteContours(area);
        return b.PassLimit(ShapeStepsText(), double(usedSteps + steps), double(MAX_SHAPE_STEPS), true);
    }
    merged.reserve(steps);
    for (const nc_Loop* l = area; l; l = l->GetNext()) {
        const std::vector<Pt2d>& pts = l->GetPoints();
        merged.push_back({ShapeStep::MOVE, pts.front()});
        for (size_t k = 1; k < pts.size(); ++k)
            merged.push_back({ShapeStep::LINE, pts[k]});
        merged.push_back({ShapeStep::CLOSE, Pt2d()});
        if (!b.Pulse())
            break;
    }
    nc_DeleteContours(area);
    if (b.IsFailed())
        return false;
    shape = std::move(merged);
    return true;
}

// Records outlines in macro coordinates, turned by the primitive's rotation about the macro
// origin and scaled to mm.
class CShapePen
{
public:
    CShapePen(Shape& shape, double scale, size_t maxSteps) : m_shape(shape), m_dScale(scale), m_nMax(maxSteps) {}

    void SetRotation(double degrees)
    {
        m_dRot = degrees * PI / 180.0;
        m_dCos = std::cos(m_dRot);
        m_dSin = std::sin(m_dRot);
    }
    void Move(const Pt2d& p) { Add({ShapeStep::MOVE, Map(p)}); }
    void Line(const Pt2d& p) { Add({ShapeStep::LINE, Map(p)}); }
    void Close() { Add({ShapeStep::CLOSE, Pt2d()}); }
    void Arc(const Pt2d& c, double r, double a0, double a1)
    {
        Add({ShapeStep::ARC, Map(c), Size(r), a0 + m_dRot, a1 + m_dRot});
    }
    void Circle(const Pt2d& c, double r)
    {
        if (r > 0)
            Add({ShapeStep::CIRCLE, Map(c), Size(r)});
    }
    void Polygon(const std::vector<Pt2d>& pts)
    {
        Move(pts.front());
        for (size_t k = 1; k < pts.size(); ++k)
            Line(pts[k]);
        Close();
    }
    // The rectangle of the given size around c.
    void Rect(const Pt2d& c, double w, double h)
    {
        if (w > 0 && h > 0)
            Polygon({c + Pt2d(-w / 2, -h / 2), c + Pt2d(w / 2, -h / 2), c + Pt2d(w / 2, h / 2), c + Pt2d(-w / 2, h / 2)});
    }
    // A regular polygon of n corners on the circle of diameter d, the first at the angle rot.
    void RegularPolygon(const Pt2d& c, int n, double d, double rotDegrees)
    {
        if (!(d > 0))
            return;
        std::vector<Pt2d> pts;
        for (int k = 0; k < n; ++k) {
            const double a = rotDegrees * PI / 180.0 + 2 * PI * k / n;
            pts.push_back(c + Pt2d(std::cos(a), std::sin(a)) * (d / 2));
        }
        Polygon(pts);
    }

    bool IsFull() const { return m_bFull; }
    size_t GetCount() const { return m_shape.size(); }
    // Ends a piece of a primitive that may overlap the next piece (a moire's rings and cross hair).
    void Cut() { m_cuts.push_back(m_shape.size()); }
    std::vector<size_t> TakeCuts() { return std::exchange(m_cuts, {}); }
    // A size or a point out of range: the aperture cannot be drawn.
    bool IsBad() const { return m_bBad; }

private:
    Pt2d Map(const Pt2d& p) const
    {
        return Pt2d(p.x * m_dCos - p.y * m_dSin, p.x * m_dSin + p.y * m_dCos) * m_dScale;
    }
    double Size(double r) const { return r * m_dScale; }
    void Add(const ShapeStep& s)
    {
        if (m_bFull || m_bBad)
            return;
        if (!std::isfinite(s.p.x) || !std::isfinite(s.p.y) || std::fabs(s.p.x) > VEC_MAX_COORD
            || std::fabs(s.p.y) > VEC_MAX_COORD || !std::isfinite(s.r) || s.r > VEC_MAX_COORD) {
            m_bBad = true;
            return;
        }
        if (m_shape.size() >= m_nMax) {
            m_bFull = true;
            return;
        }
        m_shape.push_back(s);
    }

    Shape& m_shape;
    double m_dScale;
    size_t m_nMax;
    double m_dRot = 0.0, m_dCos = 1.0, m_dSin = 0.0;
    std::vector<size_t> m_cuts;
    bool m_bFull = false;
    bool m_bBad = false;
};

// A macro expression: numbers, $n, + - x / and brackets, with the usual precedence.
class CMacroExpr
{
public:
    CMacroExpr(std::string_view text, const std::map<int, double>& vars) : m_s(text), m_vars(vars) {}

    bool Eval(double& v)
    {
        m_k = 0;
        return Sum(v, 0) && m_k == m_s.size() && std::isfinite(v);
    }

    // "$n" at the start of text: n, or 0 when text holds no valid variable.
    static int Variable(std::string_view text, size_t& end)
    {
        if (text.empty() || text[0] != '$')
            return 0;
        end = 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end < 7)
            ++end;
        double n = 0;
        if (end == 1 || !CVecBuilder::ToNumber(text.substr(1, end - 1), n) || n < 1 || n > MAX_VARIABLE)
            return 0;
        return int(n);
    }

private:
    char Peek() const { return m_k < m_s.size() ? m_s[m_k] : '\0'; }

    bool Sum(double& v, int depth)
    {
        if (!Product(v, depth))
            return false;
        while (Peek() == '+' || Peek() == '-') {
            const char op = m_s[m_k++];
            double r = 0;
            if (!Product(r, depth))
                return false;
            v = op == '+' ? v + r : v - r;
        }
        return true;
    }

    bool Product(double& v, int depth)
    {
        if (!Factor(v, depth))
            return false;
        while (Peek() == 'x' || Peek() == 'X' || Peek() == '/') {
            const char op = m_s[m_k++];
            double r = 0;
            if (!Factor(r, depth))
                return false;
            v = op == '/' ? v / r : v * r;
        }
        return true;
    }

    bool Factor(double& v, int depth)
    {
        if (depth > MAX_NESTING)
            return false;
        const char c = Peek();
        if (c == '+' || c == '-') {
            ++m_k;
            if (!Factor(v, depth + 1))
                return false;
            v = c == '-' ? -v : v;
            return true;
        }
        if (c == '(') {
            ++m_k;
            if (!Sum(v, depth + 1) || Peek() != ')')
                return false;
            ++m_k;
            return true;
        }
        if (c == '$') {
            size_t end = 0;
            const int n = Variable(m_s.substr(m_k), end);
            if (n == 0)
                return false;
            m_k += end;
            const auto it = m_vars.find(n);
            v = it == m_vars.end() ? 0.0 : it->second;   // a parameter not given is 0
            return true;
        }
        const size_t start = m_k;
        while (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.')
            ++m_k;
        return m_k > start && CVecBuilder::ToNumber(m_s.substr(start, m_k - start), v);
    }

    std::string_view m_s;
    const std::map<int, double>& m_vars;
    size_t m_k = 0;
};

// A thermal: the ring between the two diameters less a cross of the gap's width, as four pieces.
void AddThermal(CShapePen& pen, const Pt2d& c, double outerD, double innerD, double gap)
{
    const double ro = outerD / 2, ri = innerD / 2, h = gap / 2;
    if (h <= 0) {
        pen.Circle(c, ro);
        pen.Circle(c, ri);
        return;
    }
    const double ao = std::asin(h / ro);
    // Where the gap is wider than the inner circle at 45 degrees, its sides meet in a corner.
    const bool innerArc = ri > h * std::numbers::sqrt2;
    const double ai = innerArc ? std::asin(h / ri) : 0.0;
    for (int k = 0; k < 4; ++k) {
        const double q = k * PI / 2;
        pen.Move(c + Pt2d(std::cos(q + ao), std::sin(q + ao)) * ro);
        pen.Arc(c, ro, q + ao, q + PI / 2 - ao);
        if (innerArc) {
            pen.Line(c + Pt2d(std::cos(q + PI / 2 - ai), std::sin(q + PI / 2 - ai)) * ri);
            pen.Arc(c, ri, q + PI / 2 - ai, q + ai);
        } else {
            pen.Line(c + Pt2d(h * (std::cos(q) - std::sin(q)), h * (std::sin(q) + std::cos(q))));
        }
        pen.Close();
    }
}

// A moire: rings shrinking inwards and a cross hair.
void AddMoire(CShapePen& pen, const std::vector<double>& v)
{
    const Pt2d c(v[0], v[1]);
    // Rings without width expose nothing, however many the file asks for.
    const double rings = v[3] > 0 ? std::min(std::floor(v[5]), MAX_MOIRE_RINGS) : 0.0;
    for (double i = 0; i < rings && !pen.IsFull(); ++i) {
        const double outer = v[2] - 2 * i * (v[3] + v[4]);
        if (outer <= 0)
            break;
        pen.Circle(c, outer / 2);
        pen.Circle(c, outer / 2 - v[3]);
        pen.Cut();
    }
    pen.Rect(c, v[7], v[6]);
    pen.Cut();
    pen.Rect(c, v[6], v[7]);
}

bool IsWhole(double v, double lo, double hi)
{
    return v == std::floor(v) && v >= lo && v <= hi;
}

// One macro primitive (code and its evaluated fields); false when the fields do not fit it.
bool AddPrimitive(CShapePen& pen, int code, const std::vector<double>& v)
{
    const size_t n = v.size();
    const auto rotation = [&](size_t k) { return n > k ? v[k] : 0.0; };
    switch (code) {
    case 1:   // exposure, diameter, centre [, rotation]
        if (n < 4 || n > 5 || v[1] < 0)
            return false;
        pen.SetRotation(rotation(4));
        pen.Circle(Pt2d(v[2], v[3]), v[1] / 2);
        return true;
    case 2:
    case 20: {   // exposure, width, start, end, rotation
        if (n < 6 || n > 7 || v[1] < 0)
            return false;
        pen.SetRotation(rotation(6));
        const Pt2d s(v[2], v[3]), e(v[4], v[5]);
        const double len = (e - s).Length();
        if (len > 0 && v[1] > 0) {
            const Pt2d side = Pt2d(-(e - s).y, (e - s).x) * (v[1] / 2 / len);
            pen.Polygon({s - side, e - side, e + side, s + side});
        }
        return true;
    }
    case 21:     // exposure, width, height, centre, rotation
    case 22: {   // exposure, width, height, lower left corner, rotation
        if (n < 5 || n > 6 || v[1] < 0 || v[2] < 0)
            return false;
        pen.SetRotation(rotation(5));
        const Pt2d at(v[3], v[4]);
        pen.Rect(code == 21 ? at : at + Pt2d(v[1] / 2, v[2] / 2), v[1], v[2]);
        return true;
    }
    case 4: {    // exposure, vertex count, the vertices with the start repeated at the end, rotation
        if (n < 2 || !IsWhole(v[1], 1, double(n)))
            return false;
        const size_t points = size_t(v[1]) + 1;
        if (n != 2 + 2 * points && n != 3 + 2 * points)
            return false;
        pen.SetRotation(rotation(2 + 2 * points));
        std::vector<Pt2d> pts;
        for (size_t k = 0; k + 1 < points; ++k)
            pts.emplace_back(v[2 + 2 * k], v[3 + 2 * k]);
        pen.Polygon(pts);
        return true;
    }
    case 5:      // exposure, vertex count, centre, diameter, rotation
        if (n < 5 || n > 6 || !IsWhole(v[1], 3, 12) || v[4] < 0)
            return false;
        pen.SetRotation(rotation(5));
        pen.RegularPolygon(Pt2d(v[2], v[3]), int(v[1]), v[4], 0.0);
        return true;
    case 6:      // centre, outer diameter, ring width, gap, ring count, cross width and length, rotation
        if (n < 8 || n > 9 || std::any_of(v.begin() + 2, v.begin() + 8, [](double x) { return x < 0; }))
            return false;
        pen.SetRotation(rotation(8));
        AddMoire(pen, v);
        return true;
    case 7:      // centre, outer and inner diameter, gap, rotation
        if (n < 5 || n > 6 || !(v[2] > v[3]) || v[3] < 0 || v[4] < 0 || !(v[4] < v[2] / std::numbers::sqrt2))
            return false;
        pen.SetRotation(rotation(5));
        AddThermal(pen, Pt2d(v[0], v[1]), v[2], v[3], v[4]);
        return true;
    default: return false;
    }
}

// A macro's statements with the aperture's parameters; false when one cannot be read.
// work counts the bytes run, for the caller's limit; pieces gets the steps of each primitive.
bool RunMacro(CShapePen& pen, const std::vector<std::string>& body, const std::vector<double>& params, size_t& work,
              std::vector<MacroPiece>& pieces)
{
    std::map<int, double> vars;
    for (size_t k = 0; k < params.size() && k < size_t(MAX_VARIABLE); ++k)
        vars[int(k) + 1] = params[k];
    for (const std::string& st : body) {
        const std::string_view s(st);
        work += s.size() + 16;
        if (work > MAX_MACRO_WORK)
            return false;
        if (s.empty() || s[0] == '0')
            continue;   // comment
        if (s[0] == '$') {
            size_t end = 0;
            const int n = CMacroExpr::Variable(s, end);
            double v = 0;
            if (n == 0 || end >= s.size() || s[end] != '=' || !CMacroExpr(s.substr(end + 1), vars).Eval(v))
                return false;
            vars[n] = v;
            continue;
        }
        std::vector<double> fields;
        double code = 0;
        const size_t comma = s.find(',');
        if (!CVecBuilder::ToNumber(s.substr(0, comma), code) || !IsWhole(code, 1, 99))
            return false;
        for (size_t k = comma; k != std::string_view::npos;) {
            const size_t next = s.find(',', k + 1);
            double v = 0;
            if (!CMacroExpr(s.substr(k + 1, next == std::string_view::npos ? next : next - k - 1), vars).Eval(v))
                return false;
            fields.push_back(v);
            k = next;
        }
        const size_t first = pen.GetCount();
        if (!AddPrimitive(pen, int(code), fields) || pen.IsBad() || pen.IsFull())
            return false;
        // Moire and thermal have no exposure; the others give it first.
        const bool clear = code != 6 && code != 7 && fields[0] == 0.0;
        std::vector<size_t> cuts = pen.TakeCuts();
        cuts.push_back(pen.GetCount());
        for (size_t from = first; size_t cut : cuts) {
            if (cut > from)
                pieces.push_back({from, cut, clear});
            from = std::max(from, cut);
        }
    }
    return true;
}

// The work a read will do beyond reading the text, in bytes' worth (MERGE_UNITS, FLASH_UNITS),
// counted on the text alone: each macro aperture defined and each flash of one, by the
// statements of its macro (a block replayed by step and repeat counts once).
double ApertureWork(std::string_view s)
{
    std::map<std::string, double, std::less<>> statements;   // of each macro
    std::map<long long, double> size;                        // statements of each aperture
    std::string cmd, macro;
    bool extended = false, inMacro = false;
    double work = 0, selected = 0;
    for (const char c : s) {
        if (c == '%') {
            inMacro = inMacro && !extended;
            extended = !extended;
            continue;
        }
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c != '*') {
            if (cmd.size() < 256)
                cmd.push_back(c);
            continue;
        }
        const std::string_view text(cmd);
        if (extended && inMacro) {
            statements[macro] += 1;
        } else if (extended && text.substr(0, 2) == "AM") {
            macro = std::string(text.substr(2));
            statements[macro] = 0;
            inMacro = true;
        } else if (extended && text.substr(0, 3) == "ADD") {
            size_t k = 3;
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                ++k;
            const size_t comma = text.find(',');
            const auto it = statements.find(text.substr(k, comma == std::string_view::npos ? text.npos : comma - k));
            const double n = it == statements.end() ? 0 : it->second;
            if (k > 3 && k - 3 <= 9)
                size[std::stoll(std::string(text.substr(3, k - 3)))] = n;
            work += n * MERGE_UNITS;
        } else if (!extended && text.substr(0, 3) != "G04") {
            const size_t d = text.rfind('D');
            if (d != text.npos && d + 1 < text.size() && d + 10 > text.size()
                && std::all_of(text.begin() + long(d) + 1, text.end(), [](char x) { return std::isdigit(static_cast<unsigned char>(x)); })) {
                const long long code = std::stoll(std::string(text.substr(d + 1)));
                if (code >= 10)
                    selected = size.count(code) ? size[code] : 0;
                else if (code == 3)
                    work += selected * FLASH_UNITS;
            }
        }
        cmd.clear();
    }
    return work;
}

// The share of a read done: the bytes read and the apertures merged and flashed, against the
// whole work the text announces; never going back.
class CReadShare
{
public:
    explicit CReadShare(std::string_view s) : m_dTotal(std::max(1.0, double(s.size()) + ApertureWork(s))) {}

    // The read has reached byte at, with units of the step under way done.
    double At(size_t at, double units = 0)
    {
        m_dShown = std::max(m_dShown, std::min(1.0, (double(at) + m_dDone + units) / m_dTotal));
        return m_dShown;
    }
    void Done(double units) { m_dDone += units; }

private:
    double m_dTotal;
    double m_dDone = 0;
    double m_dShown = 0;
};

// The plotting state; step and repeat replays its block from a copy of it.
struct GraphicsState
{
    Pt2d pos;
    int aperture = -1;
    int motion = 1;          // 1 linear, 2 clockwise, 3 counter-clockwise
    int lastOp = 0;          // the last D01, D02 or D03
    bool singleQuadrant = true;   // the format's mode until G75; older files name none
    bool region = false;
    bool open = false;       // a chain runs to pos
    double unit = 25.4;      // inches until MO, G70 or G71 says otherwise
    int intX = 2, intY = 2;  // digits before and after the point
    int decX = 4, decY = 4;
    bool trailing = false;   // trailing zeros are left out, not leading ones
};

enum BlockKind { BLOCK_WORD, BLOCK_EXTENDED, BLOCK_SECTION_END };

struct Block
{
    BlockKind kind;
    std::string text;
};

struct RepeatBlock
{
    bool open = false;
    double nx = 1, ny = 1;
    Pt2d step;               // mm
    GraphicsState start;
    std::vector<Block> blocks;
};

class CGerberParser
{
public:
    CGerberParser(CVecBuilder& out, std::string_view s) : m_b(out), m_share(s) {}
    bool Run(std::string_view s);

private:
    bool Handle(BlockKind kind, std::string_view text);
    bool Extended(std::string_view cmd);
    bool DefineAperture(std::string_view cmd);
    bool MakeShape(std::string_view name, std::string_view params, CShapePen& pen, std::vector<MacroPiece>& pieces);
    bool StartRepeat(std::string_view cmd);
    bool EndRepeat();
    bool Word(std::string_view cmd);
    bool Coord(std::string_view text, bool isX, double& v) const;
    bool Flash(const Pt2d& p);
    bool Draw(const Pt2d& to, double i, double j);
    bool QuadrantArc(const Pt2d& to, double i, double j);
    bool EndContour();

    CVecBuilder& m_b;
    CReadShare m_share;
    size_t m_nAt = 0;        // the byte the read has reached
    GraphicsState m_gs;
    std::map<int, Shape> m_apertures;
    std::map<int, double> m_apertureWork;   // flashing each aperture, in bytes' worth
    size_t m_nShapeSteps = 0;
    size_t m_nMacroWork = 0;
    MergeUse m_mergeUse;
    std::map<std::string, std::vector<std::string>, std::less<>> m_macros;
    std::string m_macro;     // the macro being defined
    bool m_bInMacro = false;
    RepeatBlock m_repeat;
    bool m_bReplaying = false;
    bool m_bEnded = false;   // M02 seen
};

bool CGerberParser::Coord(std::string_view text, bool isX, double& v) const
{
    double raw = 0;
    if (!CVecBuilder::ToNumber(text, raw))
        return false;
    if (text.find('.') == std::string_view::npos) {
        const int dec = isX ? m_gs.decX : m_gs.decY;
        int shift = -dec;
        if (m_gs.trailing) {
            const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            shift += (isX ? m_gs.intX : m_gs.intY) + dec - int(digits);
        }
        raw *= std::pow(10.0, shift);
    }
    v = raw * m_gs.unit;
    return true;
}

bool CGerberParser::Handle(BlockKind kind, std::string_view text)
{
    if (kind == BLOCK_EXTENDED && !m_bInMacro && text.substr(0, 2) == "SR")
        return StartRepeat(text);
    if (m_repeat.open && !m_bReplaying)
        m_repeat.blocks.push_back({kind, std::string(text)});
    switch (kind) {
    case BLOCK_WORD: return Word(text);
    case BLOCK_EXTENDED: return Extended(text);
    default: m_bInMacro = false; return true;
    }
}

bool CGerberParser::Extended(std::string_view cmd)
{
    if (m_bInMacro) {
        std::vector<std::string>& body = m_macros[m_macro];
        if (body.size() >= MAX_MACRO_STATEMENTS)
            return m_b.PassLimit(gf_Str(QStringLiteral("GERBER_LIMIT_STATEMENTS"), QStringLiteral("Statements of one aperture macro")),
                                 double(MAX_MACRO_STATEMENTS) + 1, double(MAX_MACRO_STATEMENTS), true);
        body.emplace_back(cmd);
        return true;
    }
    if (cmd.substr(0, 2) == "AM") {
        m_macro = std::string(cmd.substr(2));
        m_macros[m_macro].clear();
        m_bInMacro = true;
        return true;
    }
    if (cmd.substr(0, 2) == "FS") {
        const size_t x = cmd.find('X');
        const size_t y = cmd.find('Y');
        if (x == std::string_view::npos || y == std::string_view::npos || x + 2 >= cmd.size() || y + 2 >= cmd.size())
            return false;
        const int digits[4] = {cmd[x + 1] - '0', cmd[x + 2] - '0', cmd[y + 1] - '0', cmd[y + 2] - '0'};
        if (std::any_of(std::begin(digits), std::end(digits), [](int d) { return d < 0 || d > 9; }))
            return false;
        m_gs.intX = digits[0];
        m_gs.decX = digits[1];
        m_gs.intY = digits[2];
        m_gs.decY = digits[3];
        m_gs.trailing = cmd.size() > 2 && cmd[2] == 'T';
        if (cmd.size() > 3 && cmd[3] == 'I')
            m_b.AddNote(gf_Str(QStringLiteral("GERBER_INCREMENTAL"),
                               QStringLiteral("The file gives incremental coordinates; they were read as absolute.")));
        return true;
    }
    if (cmd == "MOMM") {
        m_gs.unit = 1.0;
        return true;
    }
    if (cmd == "MOIN") {
        m_gs.unit = 25.4;
        return true;
    }
    if (cmd.substr(0, 3) == "ADD")
        return DefineAperture(cmd);
    // Passed over: said when they change the picture, their neutral values are not.
    static const char* const NEUTRAL[] = {"LPD", "IPPOS", "MIA0B0", "MIA0", "MIB0", "OFA0B0", "SFA1B1", "LMN", "LR0", "LS1"};
    static const char* const PASSED[] = {"LP", "IP", "MI", "OF", "SF", "LM", "LR", "LS", "AB"};
    if (std::find(std::begin(NEUTRAL), std::end(NEUTRAL), cmd) == std::end(NEUTRAL)
        && std::find(std::begin(PASSED), std::end(PASSED), cmd.substr(0, 2)) != std::end(PASSED))
        m_b.AddNote(gf_Str(QStringLiteral("GERBER_PASSED"), QStringLiteral("The command %1 is left out."))
                        .arg(QString::fromLatin1(cmd.substr(0, 2).data(), 2)));
    return true;   // attributes
}

bool CGerberParser::MakeShape(std::string_view name, std::string_view params, CShapePen& pen,
                              std::vector<MacroPiece>& pieces)
{
    std::vector<double> v;
    for (size_t k = 0; !params.empty();) {
        const size_t xs = params.find('X', k);
        double value = 0;
        if (!CVecBuilder::ToNumber(params.substr(k, xs == std::string_view::npos ? xs : xs - k), value))
            return false;
        v.push_back(value);
        if (xs == std::string_view::npos)
            break;
        k = xs + 1;
    }
    const size_t n = v.size();
    const bool hole = (name == "C" && n == 2) || ((name == "R" || name == "O") && n == 3) || (name == "P" && n == 4);
    if (hole)
        m_b.AddNote(gf_Str(QStringLiteral("GERBER_HOLE"), QStringLiteral("Holes in standard apertures are left out.")));
    if (name == "C") {   // diameter [, hole]
        if (n < 1 || n > 2 || v[0] < 0)
            return false;
        pen.Circle(Pt2d(), v[0] / 2);
    } else if (name == "R" || name == "O") {   // width, height [, hole]
        if (n < 2 || n > 3 || v[0] < 0 || v[1] < 0)
            return false;
        const double w = v[0] / 2, h = v[1] / 2;
        if (name == "R" || !(w > 0) || !(h > 0)) {
            pen.Rect(Pt2d(), v[0], v[1]);
        } else if (w == h) {
            pen.Circle(Pt2d(), w);
        } else if (w > h) {   // two half circles joined by straight sides
            const double d = w - h;
            pen.Move(Pt2d(-d, -h));
            pen.Line(Pt2d(d, -h));
            pen.Arc(Pt2d(d, 0), h, -PI / 2, PI / 2);
            pen.Line(Pt2d(-d, h));
            pen.Arc(Pt2d(-d, 0), h, PI / 2, 3 * PI / 2);
            pen.Close();
        } else {
            const double d = h - w;
            pen.Move(Pt2d(w, -d));
            pen.Line(Pt2d(w, d));
            pen.Arc(Pt2d(0, d), w, 0, PI);
            pen.Line(Pt2d(-w, -d));
            pen.Arc(Pt2d(0, -d), w, PI, 2 * PI);
            pen.Close();
        }
    } else if (name == "P") {   // diameter, vertex count [, rotation [, hole]]
        if (n < 2 || n > 4 || v[0] < 0 || !IsWhole(v[1], 3, 12))
            return false;
        pen.RegularPolygon(Pt2d(), int(v[1]), v[0], n > 2 ? v[2] : 0.0);
    } else {
        const auto it = m_macros.find(name);
        if (it == m_macros.end() || !RunMacro(pen, it->second, v, m_nMacroWork, pieces))
            return false;
    }
    return !pen.IsBad();
}

bool CGerberParser::DefineAperture(std::string_view cmd)
{
    size_t k = 3;
    while (k < cmd.size() && std::isdigit(static_cast<unsigned char>(cmd[k])))
        ++k;
    const size_t comma = cmd.find(',', k);
    const std::string_view name = cmd.substr(k, comma == std::string_view::npos ? comma : comma - k);
    const std::string_view params = comma == std::string_view::npos ? std::string_view() : cmd.substr(comma + 1);
    double code = 0;
    const bool codeOk = k > 3 && k - 3 <= 7 && CVecBuilder::ToNumber(cmd.substr(3, k - 3), code) && code >= 10;
    const auto it = codeOk ? m_apertures.find(int(code)) : m_apertures.end();
    const size_t replaced = it == m_apertures.end() ? 0 : it->second.size();
    if (it == m_apertures.end() && m_apertures.size() >= size_t(MAX_APERTURES))
        return m_b.PassLimit(gf_Str(QStringLiteral("GERBER_LIMIT_APERTURES"), QStringLiteral("Apertures")),
                             double(MAX_APERTURES) + 1, double(MAX_APERTURES), true);
    Shape shape;
    const size_t used = m_nShapeSteps - replaced;
    CShapePen pen(shape, m_gs.unit, MAX_SHAPE_STEPS - used);
    std::vector<MacroPiece> pieces;
    const bool ok = codeOk && !name.empty() && MakeShape(name, params, pen, pieces);
    if (pen.IsFull())
        return m_b.PassLimit(ShapeStepsText(), double(MAX_SHAPE_STEPS) + 1, double(MAX_SHAPE_STEPS), true);
    if (m_nMacroWork > MAX_MACRO_WORK)
        return m_b.PassLimit(gf_Str(QStringLiteral("GERBER_LIMIT_MACROWORK"), QStringLiteral("Bytes of macro statements run")),
                             double(m_nMacroWork), double(MAX_MACRO_WORK), true);
    const auto macro = m_macros.find(name);
    const double statements = macro == m_macros.end() ? 0.0 : double(macro->second.size());
    const double units = statements * MERGE_UNITS;
    if (ok && !MergePieces(shape, pieces, used, m_mergeUse, m_b, [&](double part) { return m_share.At(m_nAt, part * units); }))
        return false;
    m_share.Done(units);
    if (codeOk)
        m_apertureWork[int(code)] = statements * FLASH_UNITS;
    if (it != m_apertures.end()) {
        m_nShapeSteps -= replaced;
        m_apertures.erase(it);
    }
    if (!ok) {
        const std::string label = codeOk ? "D" + std::string(cmd.substr(3, k - 3)) : std::string(cmd.substr(0, 24));
        m_b.AddNote(gf_Str(QStringLiteral("GERBER_BADAPERTURE"), QStringLiteral("The aperture %1 cannot be read and was left out."))
                        .arg(QString::fromLatin1(label.data(), qsizetype(label.size()))));
        return true;
    }
    m_nShapeSteps += shape.size();
    m_apertures[int(code)] = std::move(shape);
    return true;
}

bool CGerberParser::StartRepeat(std::string_view cmd)
{
    if (!EndRepeat() || !EndContour())
        return false;
    double v[4] = {1, 1, 0, 0};   // X and Y counts, I and J steps
    for (size_t k = 2; k < cmd.size();) {
        const size_t slot = std::string_view("XYIJ").find(cmd[k]);
        size_t e = k + 1;
        while (e < cmd.size() && std::string_view("XYIJ").find(cmd[e]) == std::string_view::npos)
            ++e;
        if (slot == std::string_view::npos || !CVecBuilder::ToNumber(cmd.substr(k + 1, e - k - 1), v[slot]))
            return false;
        k = e;
    }
    if (!IsWhole(v[0], 1, 1e9) || !IsWhole(v[1], 1, 1e9))
        return false;
    if (v[0] * v[1] > 1) {
        m_repeat.open = true;
        m_repeat.nx = v[0];
        m_repeat.ny = v[1];
        m_repeat.step = Pt2d(v[2], v[3]) * m_gs.unit;
        m_repeat.start = m_gs;
    }
    return true;
}

// The block is drawn once as it was read; the other copies are replayed, moved by the builder.
bool CGerberParser::EndRepeat()
{
    if (!m_repeat.open)
        return true;
    const RepeatBlock r = std::move(m_repeat);
    m_repeat = RepeatBlock();
    if (!EndContour())
        return false;
    double bytes = 16;
    for (const Block& b : r.blocks)
        bytes += double(b.text.size()) + 16;
    if ((r.nx * r.ny - 1) * bytes > MAX_REPEATED) {
        // Replayed only to count: the need is known without it.
        m_b.PassLimit(gf_Str(QStringLiteral("GERBER_LIMIT_REPEATED"), QStringLiteral("Bytes replayed by step and repeat")),
                      (r.nx * r.ny - 1) * bytes, MAX_REPEATED);
        return m_b.Fail();
    }
    const GraphicsState end = m_gs;
    m_bReplaying = true;
    for (double iy = 0; iy < r.ny; ++iy) {
        for (double ix = 0; ix < r.nx; ++ix) {
            if (ix == 0 && iy == 0)
                continue;
            CMatrix2d move;
            move.Move(ix * r.step.x, iy * r.step.y);
            m_b.SetMatrix(move);
            m_gs = r.start;
            for (const Block& b : r.blocks)
                if (!Handle(b.kind, b.text))
                    return false;
            if (!EndContour())
                return false;
        }
    }
    m_b.SetMatrix(CMatrix2d());
    m_bReplaying = false;
    m_gs = end;
    return true;
}

bool CGerberParser::EndContour()
{
    if (!m_gs.open)
        return true;
    m_gs.open = false;
    return m_gs.region ? m_b.Close() : m_b.EndChain();
}

bool CGerberParser::Flash(const Pt2d& p)
{
    if (!EndContour())
        return false;
    const auto it = m_apertures.find(m_gs.aperture);
    if (it == m_apertures.end())
        return true;
    const Shape& shape = it->second;
    if (!EmitSteps(m_b, shape.data(), shape.data() + shape.size(), p))
        return false;
    m_share.Done(m_apertureWork[m_gs.aperture]);
    m_b.SetShare(m_share.At(m_nAt));
    return true;
}

// Single quadrant: I and J are unsigned; the centre is the one of the four candidates that gives
// an arc of at most 90 degrees in the given direction, the best fitting one where several do.
bool CGerberParser::QuadrantArc(const Pt2d& to, double i, double j)
{
    const Pt2d from = m_gs.pos;
    const bool clockwise = m_gs.motion == 2;
    Pt2d best;
    double bestSweep = 0, bestMiss = std::numeric_limits<double>::infinity();
    bool bestFits = false;
    for (const Pt2d sign : {Pt2d(1, 1), Pt2d(-1, 1), Pt2d(1, -1), Pt2d(-1, -1)}) {
        const Pt2d c = from + Pt2d(sign.x * std::fabs(i), sign.y * std::fabs(j));
        const double a0 = std::atan2(from.y - c.y, from.x - c.x);
        const double a1 = std::atan2(to.y - c.y, to.x - c.x);
        double sweep = std::remainder(clockwise ? a0 - a1 : a1 - a0, 2 * PI);
        if (sweep < 0)
            sweep += 2 * PI;
        if (sweep > 2 * PI - 1e-9)
            sweep = 0;
        const bool fits = sweep <= PI / 2 + 1e-6;
        const double miss = std::fabs((from - c).Length() - (to - c).Length());
        if ((fits && !bestFits) || (fits == bestFits && miss < bestMiss)) {
            best = c;
            bestSweep = sweep;
            bestMiss = miss;
            bestFits = fits;
        }
    }
    const double a0 = std::atan2(from.y - best.y, from.x - best.x);
    return m_b.ArcTo(best, (from - best).Length(), a0, a0 + (clockwise ? -bestSweep : bestSweep))
           && (m_b.GetCurrent().Distance(to) < 1e-6 || m_b.LineTo(to));
}

bool CGerberParser::Draw(const Pt2d& to, double i, double j)
{
    if (!m_gs.open) {
        if (!m_b.MoveTo(m_gs.pos))
            return false;
        m_gs.open = true;
    }
    if (m_gs.motion == 1)
        return m_b.LineTo(to);
    if (m_gs.singleQuadrant)
        return QuadrantArc(to, i, j);
    const Pt2d c = m_gs.pos + Pt2d(i, j);
    const double r = (m_gs.pos - c).Length();
    const double a0 = std::atan2(m_gs.pos.y - c.y, m_gs.pos.x - c.x);
    double a1 = std::atan2(to.y - c.y, to.x - c.x);
    const double twoPi = 2 * PI;
    if (m_gs.motion == 2) {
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
        case 1: case 2: case 3: m_gs.motion = int(g); break;
        case 36:
            if (!EndContour())
                return false;
            m_gs.region = true;
            break;
        case 37:
            if (!EndContour())
                return false;
            m_gs.region = false;
            break;
        case 70: m_gs.unit = 25.4; break;
        case 71: m_gs.unit = 1.0; break;
        case 74: m_gs.singleQuadrant = true; break;
        case 75: m_gs.singleQuadrant = false; break;
        default: break;
        }
        cmd.remove_prefix(k);
    }
    if (cmd.empty())
        return true;
    if (cmd[0] == 'M') {
        double m = -1;
        if (CVecBuilder::ToNumber(cmd.substr(1), m) && (m == 0 || m == 2))
            m_bEnded = true;
        return EndContour();
    }
    Pt2d to = m_gs.pos;
    double i = 0, j = 0;
    int d = -1;
    bool coords = false;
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
        coords = coords || c != 'D';
        k = e;
    }
    if (d < 0 && coords && m_gs.lastOp == 1)
        d = 1;
    if (d >= 10) {
        if (!EndContour())
            return false;
        m_gs.aperture = d;
        return true;
    }
    if (d >= 1 && d <= 3)
        m_gs.lastOp = d;
    bool ok = true;
    if (d == 1)
        ok = Draw(to, i, j);
    else if (d == 2)
        ok = EndContour();
    else if (d == 3)
        ok = Flash(to);
    m_gs.pos = to;
    return ok;
}

bool CGerberParser::Run(std::string_view s)
{
    std::string cmd;
    bool extended = false;
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '%') {
            if (extended && !Handle(BLOCK_SECTION_END, {}))
                return false;
            extended = !extended;
            continue;
        }
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c != '*') {
            cmd.push_back(c);
            if (cmd.size() > MAX_COMMAND)
                return false;
            continue;
        }
        m_nAt = k;
        m_b.SetShare(m_share.At(k));
        if (!m_b.Pulse() || !Handle(extended ? BLOCK_EXTENDED : BLOCK_WORD, cmd))
            return false;
        cmd.clear();
    }
    if (!EndRepeat() || !EndContour() || !m_b.EndChain())
        return false;
    if (!m_bEnded)
        m_b.NoteIncomplete();
    return true;
}

} // namespace

int CVecReaderGerber::Read(const QByteArray& data, CVecBuilder& out, int& error)
{
    const std::string_view text(data.constData(), size_t(data.size()));
    CGerberParser parser(out, text);
    if (!parser.Run(text)) {
        error = VECERR_DAMAGED;
        out.Fail();
        return 0;
    }
    return 1;
}
