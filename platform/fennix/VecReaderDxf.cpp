#include "platform/fennix/VecReaderDxf.h"

#include "platform/fennix/VecBuilder.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Matrix2d.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace {

struct Pair
{
    int code;
    std::string_view value;
};

// One entity: its pairs [begin, end); a POLYLINE also holds its VERTEX records up to SEQEND.
struct Record
{
    std::string_view type;
    size_t begin = 0;
    size_t end = 0;
};

struct Block
{
    Pt2d base;
    std::vector<Record> ents;
};

// Expanded block inserts per file (column and row copies counted): enough for any real
// drawing, small enough that nested copies cannot run for hours.
constexpr long long MAX_INSERTS = 200'000;
constexpr long long MAX_ARRAY = 10'000;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Millimetres per drawing unit for $INSUNITS; 0 for a code without a length.
double UnitScale(int code, bool inchDefault)
{
    switch (code) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 4: return 1.0;
    case 5: return 10.0;
    case 6: return 1000.0;
    case 8: return 25.4e-6;
    case 9: return 25.4e-3;
    case 10: return 914.4;
    case 13: return 1e-3;
    case 14: return 100.0;
    default: return inchDefault ? 25.4 : 1.0;
    }
}

// A control point with its weight, multiplied in.
struct Homog
{
    double x, y, w;
};

// Knot insertion (Boehm) until every knot of the domain up to hi has multiplicity p: each span
// is then a Bezier of the p + 1 control points before its end knot. false past the limits.
bool RaiseKnots(int p, double hi, std::vector<double>& U, std::vector<Homog>& P)
{
    for (size_t s = size_t(p); s < U.size() && U[s] <= hi;) {
        const double u = U[s];
        size_t last = s;
        while (last + 1 < U.size() && U[last + 1] == u)
            ++last;
        size_t first = last;
        while (first > 0 && U[first - 1] == u)
            --first;
        for (int mult = int(last - first + 1); mult < p; ++mult) {
            if (P.size() > size_t(VEC_MAX_SECTS))
                return false;
            // u lies in the span [U[last], U[last + 1]).
            const size_t k = last;
            std::vector<Homog> Q(P.size() + 1);
            for (size_t i = 0; i < Q.size(); ++i) {
                if (i + size_t(p) <= k) {
                    Q[i] = P[i];
                } else if (i > k) {
                    Q[i] = P[i - 1];
                } else {
                    const double den = U[i + size_t(p)] - U[i];
                    const double a = den > 0.0 ? (u - U[i]) / den : 0.0;
                    Q[i] = {(1 - a) * P[i - 1].x + a * P[i].x, (1 - a) * P[i - 1].y + a * P[i].y,
                            (1 - a) * P[i - 1].w + a * P[i].w};
                }
            }
            P.swap(Q);
            U.insert(U.begin() + std::ptrdiff_t(last) + 1, u);
            ++last;
        }
        if (u >= hi)
            break;
        s = last + 1;
    }
    return true;
}

class CDxfParser
{
public:
    CDxfParser(const VecReadOptions& opt, CVecBuilder& out) : m_opt(opt), m_out(out) {}

    int Run(const QByteArray& data, int& error);

private:
    bool Tokenize(const QByteArray& data);
    bool ReadStructure();
    size_t ReadEntities(size_t i, std::vector<Record>& into);
    bool EmitList(const std::vector<Record>& ents, const CMatrix2d& m, int depth);
    bool Emit(const Record& r, const CMatrix2d& m, int depth);
    bool EmitPolyline(const Record& r, bool lw);
    bool EmitSpline(const Record& r);
    bool EmitInsert(const Record& r, const CMatrix2d& m, int depth);

    double Num(const Record& r, int code, double def) const;
    int Int(const Record& r, int code, int def) const;
    std::string_view Str(const Record& r, int code) const;

    const VecReadOptions& m_opt;
    CVecBuilder& m_out;
    std::vector<Pair> m_pairs;
    std::vector<Record> m_ents;
    std::unordered_map<std::string_view, Block> m_blocks;
    int m_nInsUnits = 0;
    long long m_nInserts = 0;
};

bool CDxfParser::Tokenize(const QByteArray& data)
{
    const char* p = data.constData();
    const char* end = p + data.size();
    const auto nextLine = [&](std::string_view& line) {
        if (p >= end)
            return false;
        const char* e = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!e)
            e = end;
        line = std::string_view(p, size_t(e - p));
        p = e < end ? e + 1 : end;
        return true;
    };
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        codeLine = Trim(codeLine);
        if (codeLine.empty() && p >= end)
            break;
        if (!nextLine(value))
            return false;
        double code = 0.0;
        if (!CVecBuilder::ToNumber(codeLine, code) || code < 0 || code > 1071 || code != std::floor(code))
            return false;
        m_pairs.push_back({int(code), Trim(value)});
    }
    return true;
}

double CDxfParser::Num(const Record& r, int code, double def) const
{
    for (size_t i = r.begin + 1; i < r.end; ++i)
        if (m_pairs[i].code == code) {
            double v = def;
            if (!CVecBuilder::ToNumber(m_pairs[i].value, v))
                return std::nan("");
            return v;
        }
    return def;
}

int CDxfParser::Int(const Record& r, int code, int def) const
{
    const double v = Num(r, code, def);
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : def;
}

std::string_view CDxfParser::Str(const Record& r, int code) const
{
    for (size_t i = r.begin + 1; i < r.end; ++i)
        if (m_pairs[i].code == code)
            return m_pairs[i].value;
    return {};
}

// Entities from pair i up to ENDSEC or ENDBLK; returns the index of that end marker.
size_t CDxfParser::ReadEntities(size_t i, std::vector<Record>& into)
{
    const size_t n = m_pairs.size();
    while (i < n) {
        if (m_pairs[i].code != 0) {
            ++i;
            continue;
        }
        const std::string_view type = m_pairs[i].value;
        if (type == "ENDSEC" || type == "ENDBLK" || type == "EOF")
            return i;
        Record r{type, i, i + 1};
        while (r.end < n && m_pairs[r.end].code != 0)
            ++r.end;
        if (type == "POLYLINE") {
            // The vertices belong to the polyline up to its SEQEND.
            while (r.end < n && m_pairs[r.end].value == "VERTEX" && m_pairs[r.end].code == 0) {
                ++r.end;
                while (r.end < n && m_pairs[r.end].code != 0)
                    ++r.end;
            }
            if (r.end < n && m_pairs[r.end].code == 0 && m_pairs[r.end].value == "SEQEND")
                ++r.end;
        }
        into.push_back(r);
        i = r.end;
    }
    return i;
}

bool CDxfParser::ReadStructure()
{
    const size_t n = m_pairs.size();
    size_t i = 0;
    while (i + 1 < n) {
        if (!(m_pairs[i].code == 0 && m_pairs[i].value == "SECTION")) {
            ++i;
            continue;
        }
        const std::string_view name = m_pairs[i + 1].code == 2 ? m_pairs[i + 1].value : std::string_view();
        i += 2;
        if (name == "ENTITIES") {
            i = ReadEntities(i, m_ents);
        } else if (name == "BLOCKS") {
            while (i < n && !(m_pairs[i].code == 0 && m_pairs[i].value == "ENDSEC")) {
                if (!(m_pairs[i].code == 0 && m_pairs[i].value == "BLOCK")) {
                    ++i;
                    continue;
                }
                Record head{"BLOCK", i, i + 1};
                while (head.end < n && m_pairs[head.end].code != 0)
                    ++head.end;
                Block block;
                block.base = Pt2d(Num(head, 10, 0.0), Num(head, 20, 0.0));
                const std::string_view blockName = Str(head, 2);
                i = ReadEntities(head.end, block.ents);
                if (!blockName.empty())
                    m_blocks[blockName] = std::move(block);
                if (i < n)
                    ++i;
            }
        } else if (name == "HEADER") {
            for (; i + 1 < n && !(m_pairs[i].code == 0 && m_pairs[i].value == "ENDSEC"); ++i)
                if (m_pairs[i].code == 9 && m_pairs[i].value == "$INSUNITS" && m_pairs[i + 1].code == 70) {
                    double v = 0;
                    if (CVecBuilder::ToNumber(m_pairs[i + 1].value, v) && std::fabs(v) < 100)
                        m_nInsUnits = int(v);
                }
        }
    }
    return true;
}

bool CDxfParser::EmitList(const std::vector<Record>& ents, const CMatrix2d& m, int depth)
{
    for (const Record& r : ents)
        if (!Emit(r, m, depth))
            return false;
    return true;
}

bool CDxfParser::Emit(const Record& r, const CMatrix2d& m, int depth)
{
    CVecBuilder& b = m_out;
    if (!b.EndChain())
        return false;
    if (r.type == "INSERT")
        return EmitInsert(r, m, depth);
    // A planar entity seen from below (extrusion Z negative) has its X axis mirrored.
    const bool below = Num(r, 230, 1.0) < 0.0;
    if (below && r.type != "ELLIPSE" && r.type != "LINE" && r.type != "POINT" && r.type != "SPLINE") {
        CMatrix2d flip;
        flip.Scale(0.0, 0.0, -1.0, 1.0);
        b.SetMatrix(flip * m);
    } else {
        b.SetMatrix(m);
    }
    const Pt2d c(Num(r, 10, 0.0), Num(r, 20, 0.0));
    if (r.type == "LINE")
        return b.MoveTo(c) && b.LineTo(Pt2d(Num(r, 11, 0.0), Num(r, 21, 0.0))) && b.EndChain();
    if (r.type == "POINT")
        return b.AddPoint(c);
    if (r.type == "CIRCLE")
        return b.AddCircle(c, Num(r, 40, 0.0));
    if (r.type == "ARC") {
        const double a0 = Num(r, 50, 0.0);
        double a1 = Num(r, 51, 360.0);
        if (!std::isfinite(a0) || !std::isfinite(a1) || std::fabs(a0) > 1e6 || std::fabs(a1) > 1e6)
            return b.Fail();
        // Arcs turn counter-clockwise from start to end.
        a1 = a0 + std::fmod(std::fmod(a1 - a0, 360.0) + 360.0, 360.0);
        if (a1 == a0)
            a1 += 360.0;
        return b.ArcTo(c, Num(r, 40, 0.0), a0 * GM_DEG_TO_RAD, a1 * GM_DEG_TO_RAD) && b.EndChain();
    }
    if (r.type == "ELLIPSE") {
        const Pt2d u(Num(r, 11, 0.0), Num(r, 21, 0.0));
        const double ratio = Num(r, 40, 1.0);
        const double t0 = Num(r, 41, 0.0);
        double t1 = Num(r, 42, 2.0 * std::numbers::pi);
        if (!std::isfinite(t0) || !std::isfinite(t1) || !std::isfinite(ratio) || std::fabs(t0) > 1e6
            || std::fabs(t1) > 1e6)
            return b.Fail();
        // The minor axis is the extrusion turned onto the major one.
        const Pt2d v = Pt2d(-u.y, u.x) * (below ? -ratio : ratio);
        const double twoPi = 2.0 * std::numbers::pi;
        t1 = t0 + std::fmod(std::fmod(t1 - t0, twoPi) + twoPi, twoPi);
        if (std::fabs(t1 - t0) < 1e-12)
            return b.AddEllipse(c, u, v);
        return b.EllipseTo(c, u, v, t0, t1) && b.EndChain();
    }
    if (r.type == "LWPOLYLINE")
        return EmitPolyline(r, true);
    if (r.type == "POLYLINE")
        return EmitPolyline(r, false);
    if (r.type == "SPLINE")
        return EmitSpline(r);
    return true;   // kinds without curves to mark (texts, dimensions ...) are left out
}

bool CDxfParser::EmitPolyline(const Record& r, bool lw)
{
    struct Vertex { Pt2d p; double bulge; };
    std::vector<Vertex> vs;
    const bool closed = (Int(r, 70, 0) & 1) != 0;
    size_t i = r.begin + 1;
    if (!lw) {
        // POLYLINE: the vertices are the VERTEX records after the head.
        while (i < r.end && m_pairs[i].code != 0)
            ++i;
    }
    Vertex cur{Pt2d(0, 0), 0.0};
    bool have = false;
    for (; i < r.end; ++i) {
        const Pair& pr = m_pairs[i];
        if (!lw && pr.code == 0) {
            if (have)
                vs.push_back(cur);
            have = pr.value == "VERTEX";
            cur = Vertex{Pt2d(0, 0), 0.0};
            continue;
        }
        double v = 0.0;
        if (pr.code != 10 && pr.code != 20 && pr.code != 42)
            continue;
        if (!CVecBuilder::ToNumber(pr.value, v))
            return m_out.Fail();
        if (pr.code == 10) {
            if (lw && have)
                vs.push_back(cur);
            if (lw) {
                cur = Vertex{Pt2d(v, 0.0), 0.0};
                have = true;
            } else {
                cur.p.x = v;
            }
        } else if (pr.code == 20) {
            cur.p.y = v;
        } else {
            cur.bulge = v;
        }
    }
    if (have)
        vs.push_back(cur);
    if (vs.empty())
        return true;
    CVecBuilder& b = m_out;
    if (!b.MoveTo(vs[0].p))
        return false;
    const size_t segs = closed ? vs.size() : vs.size() - 1;
    for (size_t k = 0; k < segs; ++k) {
        const Vertex& a = vs[k];
        const Pt2d to = vs[(k + 1) % vs.size()].p;
        if (std::fabs(a.bulge) > 1e-12 && std::fabs(a.bulge) < 1e6) {
            if (!b.ArcSweepTo(to, 4.0 * std::atan(a.bulge)))
                return false;
        } else if (!b.LineTo(to)) {
            return false;
        }
    }
    return closed ? b.Close() : b.EndChain();
}

// B-spline to Bezier spans by knot insertion (homogeneous points, so rational splines come out
// right; those are then drawn as polylines since a cubic cannot hold them).
bool CDxfParser::EmitSpline(const Record& r)
{
    const int degree = Int(r, 71, 3);
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Pt2d> ctrl;
    std::vector<Pt2d> fit;
    for (size_t i = r.begin + 1; i < r.end; ++i) {
        const Pair& pr = m_pairs[i];
        if (pr.code != 40 && pr.code != 41 && pr.code != 10 && pr.code != 20 && pr.code != 11 && pr.code != 21)
            continue;
        double v = 0.0;
        if (!CVecBuilder::ToNumber(pr.value, v))
            return m_out.Fail();
        switch (pr.code) {
        case 40: knots.push_back(v); break;
        case 41: weights.push_back(v); break;
        case 10: ctrl.emplace_back(v, 0.0); break;
        case 20: if (!ctrl.empty()) ctrl.back().y = v; break;
        case 11: fit.emplace_back(v, 0.0); break;
        case 21: if (!fit.empty()) fit.back().y = v; break;
        }
    }
    CVecBuilder& b = m_out;
    const auto polyline = [&](const std::vector<Pt2d>& pts) {
        if (pts.empty())
            return true;
        if (!b.MoveTo(pts[0]))
            return false;
        for (size_t k = 1; k < pts.size(); ++k)
            if (!b.LineTo(pts[k]))
                return false;
        return b.EndChain();
    };
    const size_t n = ctrl.size();
    const int p = degree;
    if (n == 0)
        return polyline(fit);
    if (p < 1 || p > 3 || n < size_t(p) + 1 || knots.size() != n + size_t(p) + 1)
        return polyline(ctrl);
    for (size_t k = 1; k < knots.size(); ++k)
        if (knots[k] < knots[k - 1])
            return b.Fail();
    bool rational = false;
    if (weights.size() == n) {
        for (double w : weights) {
            if (!(w > 0.0))
                return b.Fail();
            rational = rational || std::fabs(w - weights[0]) > 1e-12;
        }
    }
    std::vector<Homog> P(n);
    for (size_t k = 0; k < n; ++k) {
        const double w = rational ? weights[k] : 1.0;
        P[k] = {ctrl[k].x * w, ctrl[k].y * w, w};
    }
    std::vector<double> U = knots;
    const double lo = U[size_t(p)], hi = U[n];
    if (!(hi > lo))
        return polyline(ctrl);
    if (!RaiseKnots(p, hi, U, P))
        return b.Fail();
    // Spans: from each distinct knot of [lo, hi) to the next; control points P[s - p .. s].
    bool started = false;
    for (size_t s = 0; s + 1 < U.size(); ++s) {
        if (!(U[s] >= lo && U[s] < hi && U[s + 1] > U[s]) || s < size_t(p) || s >= P.size())
            continue;
        const Homog* q = &P[s - size_t(p)];
        const auto pt = [](const Homog& h) { return Pt2d(h.x / h.w, h.y / h.w); };
        if (!started) {
            if (!b.MoveTo(pt(q[0])))
                return false;
            started = true;
        }
        if (rational) {
            constexpr int STEPS = 16;
            for (int k = 1; k <= STEPS; ++k) {
                const double t = double(k) / STEPS;
                Homog acc{0, 0, 0};
                // de Casteljau on the homogeneous points.
                Homog tmp[4];
                for (int j = 0; j <= p; ++j)
                    tmp[j] = q[j];
                for (int lvl = 1; lvl <= p; ++lvl)
                    for (int j = 0; j <= p - lvl; ++j)
                        tmp[j] = {(1 - t) * tmp[j].x + t * tmp[j + 1].x, (1 - t) * tmp[j].y + t * tmp[j + 1].y,
                                  (1 - t) * tmp[j].w + t * tmp[j + 1].w};
                acc = tmp[0];
                if (!b.LineTo(pt(acc)))
                    return false;
            }
        } else if (p == 1) {
            if (!b.LineTo(pt(q[1])))
                return false;
        } else if (p == 2) {
            if (!b.QuadTo(pt(q[1]), pt(q[2])))
                return false;
        } else if (!b.CubicTo(pt(q[1]), pt(q[2]), pt(q[3]))) {
            return false;
        }
    }
    return (Int(r, 70, 0) & 1) && started ? b.Close() : b.EndChain();
}

bool CDxfParser::EmitInsert(const Record& r, const CMatrix2d& parent, int depth)
{
    if (depth >= VEC_MAX_NESTING)
        return m_out.Fail();
    const auto it = m_blocks.find(Str(r, 2));
    if (it == m_blocks.end())
        return true;
    const Block& block = it->second;
    const double sx = Num(r, 41, 1.0), sy = Num(r, 42, 1.0), rot = Num(r, 50, 0.0);
    const Pt2d at(Num(r, 10, 0.0), Num(r, 20, 0.0));
    const int cols = std::max(1, Int(r, 70, 1)), rows = std::max(1, Int(r, 71, 1));
    const double dc = Num(r, 44, 0.0), dr = Num(r, 45, 0.0);
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(rot) || !std::isfinite(dc)
        || !std::isfinite(dr) || !CVecBuilder::IsFinite(at) || std::fabs(rot) > 1e6
        || (long long)cols * rows > MAX_ARRAY)
        return m_out.Fail();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (++m_nInserts > MAX_INSERTS)
                return m_out.Fail();
            CMatrix2d base, scale, turn, grid, place;
            base.Move(-block.base.x, -block.base.y);
            scale.Scale(0.0, 0.0, sx, sy);
            grid.Move(col * dc, row * dr);
            turn.Rotate(0.0, 0.0, rot * GM_DEG_TO_RAD);
            place.Move(at.x, at.y);
            if (!EmitList(block.ents, base * scale * grid * turn * place * parent, depth + 1))
                return false;
        }
    return true;
}

int CDxfParser::Run(const QByteArray& data, int& error)
{
    // Binary DXF starts with a text sentinel followed by control bytes; text DXF has none.
    const QByteArray head = data.left(32);
    if (head.contains('\0') || head.contains('\x1a')) {
        error = VECERR_BINARYDXF;
        return 0;
    }
    if (!Tokenize(data) || !ReadStructure()) {
        error = VECERR_DAMAGED;
        return 0;
    }
    CMatrix2d unit;
    const double s = UnitScale(m_nInsUnits, m_opt.m_bDxfUnitInch);
    unit.Scale(0.0, 0.0, s, s);
    if (!EmitList(m_ents, unit, 0) || !m_out.EndChain()) {
        error = VECERR_DAMAGED;
        return 0;
    }
    return 1;
}

} // namespace

int CVecReaderDxf::Read(const QByteArray& data, const VecReadOptions& opt, CVecBuilder& out, int& error)
{
    CDxfParser parser(opt, out);
    return parser.Run(data, error);
}
