#include "platform/fennix/vector/VecReaderDxf.h"

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Angle.h"
#include "platform/gometa/Matrix2d.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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

constexpr int MAX_DEGREE = 10;
// Sampled steps per span of a curve a cubic cannot hold (rational, or degree above 3).
constexpr int SPAN_STEPS = 16;

Homog Lerp(const Homog& a, const Homog& b, double t)
{
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.w + t * b.w};
}

// The blossom of span s ([U[s], U[s + 1]) not empty, p <= s < P.size()) at args[0 .. p - 1]:
// de Boor's triangle with a free argument per level. Every denominator spans U[s]..U[s + 1].
Homog Blossom(int p, size_t s, const std::vector<double>& U, const std::vector<Homog>& P, const double* args)
{
    Homog d[MAX_DEGREE + 1];
    for (int j = 0; j <= p; ++j)
        d[j] = P[s - size_t(p) + size_t(j)];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const size_t i = s - size_t(p) + size_t(j);
            const double a = (args[r - 1] - U[i]) / (U[i + size_t(p + 1 - r)] - U[i]);
            d[j] = Lerp(d[j - 1], d[j], a);
        }
    return d[p];
}

// The Bezier points of span s: blossoms at U[s] taken p - j times and U[s + 1] j times. Each span
// costs the same whatever the knot vector (clamped or not), so a spline costs linear time.
void SpanBezier(int p, size_t s, const std::vector<double>& U, const std::vector<Homog>& P, Homog* out)
{
    double args[MAX_DEGREE];
    for (int j = 0; j <= p; ++j) {
        for (int k = 0; k < p; ++k)
            args[k] = k < p - j ? U[s] : U[s + 1];
        out[j] = Blossom(p, s, U, P, args);
    }
}

struct Vertex
{
    Pt2d p;
    double bulge;
};

// A text style: its font file, the family it names, its width factor.
struct TextStyle
{
    QString file;
    QString family;
    double width = 1.0;
};

// A spline as the file gives it (an entity or a hatch boundary edge).
struct SplineData
{
    int degree = 3;
    bool closed = false;
    std::vector<double> knots, weights;
    std::vector<Pt2d> ctrl, fit;
    Pt2d startTan, endTan;   // zero when not given
};

struct PairCursor;

struct GlyphRun
{
    const FontGlyph* glyph;
    double x;   // pen position, font units
};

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
    bool AddVertices(const std::vector<Vertex>& vs, bool closed, bool join);
    bool EmitCorners(const Record& r);
    bool EmitHatch(const Record& r);
    bool EmitText(const Record& r);
    bool EmitMText(const Record& r);
    static QString ToText(std::string_view v);
    static std::u32string DecodeText(const QString& in, bool mtext);
    int FontFor(std::string_view styleName);
    double LayoutLine(int font, const std::u32string& text, std::vector<GlyphRun>& runs);
    bool AddGlyphs(const std::vector<GlyphRun>& runs, const CMatrix2d& m);
    bool AddHatchEdge(PairCursor& in, int type, bool join);
    bool StartAt(const Pt2d& p, bool join);
    bool AddPolyline(const std::vector<Pt2d>& pts, bool join);
    bool AddSpline(const SplineData& sp, bool join);
    bool AddFitSpline(const SplineData& sp, bool join);
    bool EmitInsert(const Record& r, const CMatrix2d& m, int depth);

    void ReadTableEntry(const Record& e);
    static std::string Key(std::string_view name);
    double Num(const Record& r, int code, double def) const;
    int Int(const Record& r, int code, int def) const;
    bool FindCode(const Record& r, int code) const;
    std::string_view Str(const Record& r, int code) const;

    const VecReadOptions& m_opt;
    CVecBuilder& m_out;
    std::vector<Pair> m_pairs;
    std::vector<Record> m_ents;
    std::unordered_map<std::string_view, Block> m_blocks;
    std::unordered_set<std::string> m_hiddenLayers;   // lower case
    std::unordered_map<std::string, TextStyle> m_styles;
    std::unordered_map<std::string, int> m_styleFont;   // style -> font id, -1 for none
    CFontMgr* m_fm = gf_GetFontMgr();
    int m_nInsUnits = 0;
    long long m_nInserts = 0;
    bool m_bComplete = false;   // the file's EOF was read
    bool m_bCutPair = false;    // the file ends between a code and its value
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
        if (!nextLine(value)) {
            m_bCutPair = true;   // cut between a code and its value: the pair is lost
            break;
        }
        double code = 0.0;
        if (!CVecBuilder::ToNumber(codeLine, code) || code < 0 || code > 1071 || code != std::floor(code))
            return false;
        m_pairs.push_back({int(code), Trim(value)});
        m_bComplete = m_bComplete || (code == 0 && Trim(value) == "EOF");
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

bool CDxfParser::FindCode(const Record& r, int code) const
{
    for (size_t i = r.begin + 1; i < r.end; ++i)
        if (m_pairs[i].code == code)
            return true;
    return false;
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
        // The record the file was cut in is not drawn from half its values.
        if (r.end >= n && m_bCutPair)
            return n;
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
        } else if (name == "TABLES") {
            for (; i < n && !(m_pairs[i].code == 0 && m_pairs[i].value == "ENDSEC"); ++i) {
                if (m_pairs[i].code != 0 || (m_pairs[i].value != "LAYER" && m_pairs[i].value != "STYLE"))
                    continue;
                Record entry{m_pairs[i].value, i, i + 1};
                while (entry.end < n && m_pairs[entry.end].code != 0)
                    ++entry.end;
                ReadTableEntry(entry);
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

std::string CDxfParser::Key(std::string_view name)
{
    std::string k(name);
    for (char& c : k)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// A layer that is off (negative colour) or frozen (flag 1) hides what lies on it.
void CDxfParser::ReadTableEntry(const Record& e)
{
    const std::string name = Key(Str(e, 2));
    if (e.type == "LAYER") {
        if (Int(e, 62, 7) < 0 || (Int(e, 70, 0) & 1))
            m_hiddenLayers.insert(name);
        return;
    }
    TextStyle st;
    st.file = QString::fromUtf8(Str(e, 3).data(), qsizetype(Str(e, 3).size()));
    const double width = Num(e, 41, 1.0);
    st.width = std::isfinite(width) && width > 0.0 ? width : 1.0;
    // The family name rides in the extended data of the application "ACAD".
    for (size_t i = e.begin + 1; i + 1 < e.end; ++i)
        if (m_pairs[i].code == 1001 && m_pairs[i].value == "ACAD" && m_pairs[i + 1].code == 1000) {
            st.family = QString::fromUtf8(m_pairs[i + 1].value.data(), qsizetype(m_pairs[i + 1].value.size()));
            break;
        }
    m_styles[name] = st;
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
    // Paper space, and layers switched off or frozen, are not part of the drawing to mark.
    if (Int(r, 67, 0) == 1 && r.type != "VIEWPORT") {
        b.AddNote(gf_Str("VECNOTE_DXFPAPER", "Paper space is left out."));
        return true;
    }
    if (m_hiddenLayers.count(Key(Str(r, 8)))) {
        b.AddNote(gf_Str("VECNOTE_DXFLAYER", "Layers that are off or frozen are left out."));
        return true;
    }
    if (r.type == "INSERT")
        return EmitInsert(r, m, depth);
    // A planar entity seen from below (extrusion Z negative) has its X axis mirrored.
    const bool below = Num(r, 230, 1.0) < 0.0;
    // Kinds given in world coordinates are not mirrored.
    const bool world = r.type == "ELLIPSE" || r.type == "LINE" || r.type == "POINT" || r.type == "SPLINE"
                       || r.type == "3DFACE" || r.type == "MTEXT";
    if (below && !world) {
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
    if (r.type == "SOLID" || r.type == "TRACE" || r.type == "3DFACE")
        return EmitCorners(r);
    if (r.type == "HATCH")
        return EmitHatch(r);
    if (r.type == "TEXT")
        return EmitText(r);
    if (r.type == "MTEXT")
        return EmitMText(r);
    if (r.type == "DIMENSION")
        b.AddNote(gf_Str("VECNOTE_DXFDIM", "Dimensions are left out."));
    if (r.type == "ATTRIB" || r.type == "ATTDEF")
        b.AddNote(gf_Str("VECNOTE_DXFATTRIB", "Attributes are left out."));
    if (r.type == "IMAGE")
        b.AddNote(gf_Str("VECNOTE_DXFIMAGE", "Images are left out."));
    return true;   // other kinds hold nothing to mark
}

bool CDxfParser::EmitPolyline(const Record& r, bool lw)
{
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
    if (!AddVertices(vs, closed, false))
        return false;
    return closed ? m_out.Close() : m_out.EndChain();
}

// Vertices with bulges (the tangent of a quarter of the arc's sweep) into the current chain.
bool CDxfParser::AddVertices(const std::vector<Vertex>& vs, bool closed, bool join)
{
    if (vs.empty())
        return true;
    CVecBuilder& b = m_out;
    if (!StartAt(vs[0].p, join))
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
    return true;
}

// SOLID and TRACE give their corners in the order 1, 2, 4, 3; 3DFACE in order, with a flag bit
// per invisible edge. A triangle repeats its third corner.
bool CDxfParser::EmitCorners(const Record& r)
{
    const bool face = r.type == "3DFACE";
    Pt2d c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = Pt2d(Num(r, 10 + k, 0.0), Num(r, 20 + k, 0.0));
    if (!FindCode(r, 13))
        c[3] = c[2];
    if (!face)
        std::swap(c[2], c[3]);
    const int hidden = face ? Int(r, 70, 0) : 0;
    CVecBuilder& b = m_out;
    if ((hidden & 15) == 0) {
        std::vector<Vertex> vs;
        for (const Pt2d& p : c)
            if (vs.empty() || vs.back().p != p)
                vs.push_back({p, 0.0});
        if (vs.size() > 1 && vs.back().p == vs.front().p)
            vs.pop_back();
        return AddVertices(vs, true, false) && b.Close();
    }
    bool open = false;
    for (int k = 0; k < 4; ++k) {
        const Pt2d from = c[k], to = c[(k + 1) % 4];
        if (from == to)
            continue;
        if (hidden & (1 << k)) {
            if (!b.EndChain())
                return false;
            open = false;
            continue;
        }
        if (!open && !b.MoveTo(from))
            return false;
        open = true;
        if (!b.LineTo(to))
            return false;
    }
    return b.EndChain();
}

// Reads a run of pairs in the order the file must give them: Take succeeds on the expected
// code, Bad says a number did not read.
struct PairCursor
{
    const std::vector<Pair>& pairs;
    size_t i;
    size_t end;
    bool bad = false;

    bool Take(int code, double& v)
    {
        if (bad || i >= end || pairs[i].code != code)
            return false;
        bad = !CVecBuilder::ToNumber(pairs[i++].value, v);
        return !bad;
    }
    bool TakePt(int code, Pt2d& p) { return Take(code, p.x) && Take(code + 10, p.y); }
    int TakeInt(int code, int def)
    {
        double v = def;
        return Take(code, v) && std::fabs(v) < 1e9 ? int(v) : def;
    }
};

// The boundary paths of a hatch, each a closed outline; the fill itself is left to the
// operator's own hatching.
bool CDxfParser::EmitHatch(const Record& r)
{
    size_t start = r.begin + 1;
    while (start < r.end && m_pairs[start].code != 91)
        ++start;
    PairCursor in{m_pairs, start, r.end};
    CVecBuilder& b = m_out;
    const int paths = in.TakeInt(91, 0);
    for (int k = 0; k < paths && in.i < r.end && !in.bad; ++k) {
        const int kind = in.TakeInt(92, -1);
        if (kind < 0)
            break;
        if (kind & 2) {
            const bool bulges = in.TakeInt(72, 0) != 0;
            in.TakeInt(73, 1);
            const int count = in.TakeInt(93, 0);
            std::vector<Vertex> vs;
            for (int v = 0; v < count; ++v) {
                Vertex vx{Pt2d(), 0.0};
                if (!in.TakePt(10, vx.p))
                    break;
                if (bulges)
                    in.Take(42, vx.bulge);
                vs.push_back(vx);
            }
            if (!AddVertices(vs, true, false) || !b.Close())
                return false;
        } else {
            const int edges = in.TakeInt(93, 0);
            bool join = false;
            for (int e = 0; e < edges && !in.bad; ++e, join = true) {
                const int type = in.TakeInt(72, 0);
                if (!AddHatchEdge(in, type, join))
                    return false;
                if (in.bad || type < 1 || type > 4)
                    break;
            }
            if (!b.Close())
                return false;
        }
        // The objects the path was made from.
        const int sources = in.TakeInt(97, 0);
        for (int s = 0; s < sources && in.i < r.end && m_pairs[in.i].code == 330; ++s)
            ++in.i;
    }
    return in.bad ? b.Fail() : true;
}

// One edge of a hatch boundary: 1 line, 2 circular arc, 3 elliptic arc, 4 spline. Arcs drawn
// clockwise give their angles as seen from below, so they are mirrored.
bool CDxfParser::AddHatchEdge(PairCursor& in, int type, bool join)
{
    CVecBuilder& b = m_out;
    Pt2d c, u;
    double radius = 0.0, ratio = 1.0, a0 = 0.0, a1 = 360.0;
    switch (type) {
    case 1: {
        Pt2d to;
        if (!in.TakePt(10, c) || !in.TakePt(11, to))
            return !in.bad || b.Fail();
        return StartAt(c, join) && b.LineTo(to);
    }
    case 2:
    case 3: {
        if (!in.TakePt(10, c))
            return !in.bad || b.Fail();
        if (type == 3)
            in.TakePt(11, u);
        in.Take(40, type == 2 ? radius : ratio);
        in.Take(50, a0);
        in.Take(51, a1);
        const bool ccw = in.TakeInt(73, 1) != 0;
        if (in.bad || std::fabs(a0) > 1e6 || std::fabs(a1) > 1e6)
            return b.Fail();
        double sweep = std::fmod(std::fmod(a1 - a0, 360.0) + 360.0, 360.0);
        if (sweep == 0.0)
            sweep = 360.0;
        if (type == 2) {
            const double s = (ccw ? a0 : -a0) * GM_DEG_TO_RAD;
            return b.ArcTo(c, radius, s, s + (ccw ? sweep : -sweep) * GM_DEG_TO_RAD);
        }
        const Pt2d v = Pt2d(-u.y, u.x) * (ccw ? ratio : -ratio);
        return b.EllipseTo(c, u, v, a0 * GM_DEG_TO_RAD, (a0 + sweep) * GM_DEG_TO_RAD);
    }
    case 4: {
        SplineData sp;
        sp.degree = in.TakeInt(94, 3);
        const bool rational = in.TakeInt(73, 0) != 0;
        in.TakeInt(74, 0);
        const int nk = in.TakeInt(95, 0), nc = in.TakeInt(96, 0);
        double v = 0.0;
        for (int k = 0; k < nk && in.Take(40, v); ++k)
            sp.knots.push_back(v);
        Pt2d p;
        for (int k = 0; k < nc && in.TakePt(10, p); ++k) {
            sp.ctrl.push_back(p);
            if (rational && in.Take(42, v))
                sp.weights.push_back(v);
        }
        const int nf = in.TakeInt(97, 0);
        for (int k = 0; k < nf && in.TakePt(11, p); ++k)
            sp.fit.push_back(p);
        in.TakePt(12, sp.startTan);
        in.TakePt(13, sp.endTan);
        return in.bad ? b.Fail() : AddSpline(sp, join);
    }
    default:
        return true;
    }
}

bool CDxfParser::EmitSpline(const Record& r)
{
    SplineData sp;
    sp.degree = Int(r, 71, 3);
    sp.closed = (Int(r, 70, 0) & 1) != 0;
    for (size_t i = r.begin + 1; i < r.end; ++i) {
        const Pair& pr = m_pairs[i];
        const int code = pr.code;
        if (code != 40 && code != 41 && (code < 10 || code > 13) && (code < 20 || code > 23))
            continue;
        double v = 0.0;
        if (!CVecBuilder::ToNumber(pr.value, v))
            return m_out.Fail();
        switch (code) {
        case 40: sp.knots.push_back(v); break;
        case 41: sp.weights.push_back(v); break;
        case 10: sp.ctrl.emplace_back(v, 0.0); break;
        case 20: if (!sp.ctrl.empty()) sp.ctrl.back().y = v; break;
        case 11: sp.fit.emplace_back(v, 0.0); break;
        case 21: if (!sp.fit.empty()) sp.fit.back().y = v; break;
        case 12: sp.startTan.x = v; break;
        case 22: sp.startTan.y = v; break;
        case 13: sp.endTan.x = v; break;
        case 23: sp.endTan.y = v; break;
        default: break;
        }
    }
    if (!AddSpline(sp, false))
        return false;
    return sp.closed ? m_out.Close() : m_out.EndChain();
}

bool CDxfParser::StartAt(const Pt2d& p, bool join)
{
    CVecBuilder& b = m_out;
    if (!join)
        return b.MoveTo(p);
    return b.GetCurrent().Distance(p) <= 1e-9 * (1.0 + p.Length()) || b.LineTo(p);
}

bool CDxfParser::AddPolyline(const std::vector<Pt2d>& pts, bool join)
{
    if (pts.empty())
        return true;
    if (!StartAt(pts[0], join))
        return false;
    for (size_t k = 1; k < pts.size(); ++k)
        if (!m_out.LineTo(pts[k]))
            return false;
    return true;
}

// The curve of a spline: its control points when it has them, else the interpolation of its
// fit points. join continues the current chain (hatch boundaries); the chain is left open.
bool CDxfParser::AddSpline(const SplineData& sp, bool join)
{
    CVecBuilder& b = m_out;
    const size_t n = sp.ctrl.size();
    const int p = sp.degree;
    if (n == 0)
        return AddFitSpline(sp, join);
    if (p < 1 || p > MAX_DEGREE || n < size_t(p) + 1 || sp.knots.size() != n + size_t(p) + 1)
        return AddPolyline(sp.ctrl, join);
    const std::vector<double>& U = sp.knots;
    for (size_t k = 1; k < U.size(); ++k)
        if (!(U[k] >= U[k - 1]) || !std::isfinite(U[k]))
            return b.Fail();
    bool rational = false;
    if (sp.weights.size() == n) {
        for (double w : sp.weights) {
            if (!(w > 0.0))
                return b.Fail();
            rational = rational || std::fabs(w - sp.weights[0]) > 1e-12;
        }
    }
    std::vector<Homog> P(n);
    for (size_t k = 0; k < n; ++k) {
        const double w = rational ? sp.weights[k] : 1.0;
        P[k] = {sp.ctrl[k].x * w, sp.ctrl[k].y * w, w};
    }
    if (!(U[n] > U[size_t(p)]))
        return AddPolyline(sp.ctrl, join);
    const auto pt = [](const Homog& h) { return Pt2d(h.x / h.w, h.y / h.w); };
    bool started = false;
    Homog q[MAX_DEGREE + 1];
    for (size_t s = size_t(p); s < n; ++s) {
        if (!(U[s + 1] > U[s]))
            continue;
        SpanBezier(p, s, U, P, q);
        // A knot of full multiplicity breaks the curve: the next span starts a new chain.
        if (!started || b.GetCurrent().Distance(pt(q[0])) > 1e-9 * (1.0 + pt(q[0]).Length())) {
            if (!StartAt(pt(q[0]), join && !started))
                return false;
            started = true;
        }
        if (rational || p > 3) {
            for (int k = 1; k <= SPAN_STEPS; ++k) {
                const double t = double(k) / SPAN_STEPS;
                Homog tmp[MAX_DEGREE + 1];
                std::copy(q, q + p + 1, tmp);
                for (int lvl = 1; lvl <= p; ++lvl)
                    for (int j = 0; j <= p - lvl; ++j)
                        tmp[j] = Lerp(tmp[j], tmp[j + 1], t);
                if (!b.LineTo(pt(tmp[0])))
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
    return true;
}

// The C2 cubic through the fit points, as one Bezier per gap: the global interpolation CAD
// programs compute. The parameter of each point is its knot when the file gives the knots of
// that interpolation (clamped, one inner knot per inner point), else its chord length. The end
// tangents come from the file when it gives them, as long as the chords over the knot span;
// free ends have no curvature. Solving for the tangents at the points is one tridiagonal
// system, so this is linear too.
bool CDxfParser::AddFitSpline(const SplineData& sp, bool join)
{
    std::vector<Pt2d> pts;
    pts.reserve(sp.fit.size() + 1);
    for (const Pt2d& f : sp.fit)
        if (pts.empty() || pts.back().Distance(f) > 1e-12 * (1.0 + f.Length()))
            pts.push_back(f);
    if (sp.closed && pts.size() > 2 && pts.front().Distance(pts.back()) > 1e-12 * (1.0 + pts[0].Length()))
        pts.push_back(pts.front());
    if (pts.size() < 2)
        return AddPolyline(pts, join);
    const size_t m = pts.size() - 1;
    std::vector<double> h(m);
    double chords = 0.0;
    for (size_t i = 0; i < m; ++i)
        chords += h[i] = pts[i + 1].Distance(pts[i]);
    const std::vector<double>& U = sp.knots;
    const auto fitKnots = [&]() {
        if (pts.size() != sp.fit.size() || U.size() != pts.size() + 6)
            return false;
        for (size_t k = 1; k < U.size(); ++k) {
            const bool inner = k >= 4 && k <= m + 3;
            if (!std::isfinite(U[k]) || (inner ? !(U[k] > U[k - 1]) : U[k] != U[k - 1]))
                return false;
        }
        return true;
    };
    double span = chords;
    if (fitKnots()) {
        for (size_t i = 0; i < m; ++i)
            h[i] = U[i + 4] - U[i + 3];
        span = U[m + 3] - U[3];
    }
    const double speed = chords / span;
    const auto unit = [&](const Pt2d& t) {
        const double l = t.Length();
        return l > 0.0 && std::isfinite(l) ? t * (speed / l) : Pt2d();
    };
    const Pt2d t0 = unit(sp.startTan), t1 = unit(sp.endTan);
    const bool fix0 = t0 != Pt2d(), fix1 = t1 != Pt2d();
    // Rows a D[i-1] + d D[i] + c D[i+1] = rhs, solved by elimination (the matrix is diagonally
    // dominant).
    std::vector<double> a(m + 1, 0.0), d(m + 1, 0.0), c(m + 1, 0.0);
    std::vector<Pt2d> rhs(m + 1);
    if (fix0) {
        d[0] = 1.0;
        rhs[0] = t0;
    } else {
        d[0] = 2.0;
        c[0] = 1.0;
        rhs[0] = (pts[1] - pts[0]) * (3.0 / h[0]);
    }
    for (size_t i = 1; i < m; ++i) {
        a[i] = h[i];
        d[i] = 2.0 * (h[i - 1] + h[i]);
        c[i] = h[i - 1];
        rhs[i] = ((pts[i] - pts[i - 1]) * (h[i] / h[i - 1]) + (pts[i + 1] - pts[i]) * (h[i - 1] / h[i])) * 3.0;
    }
    if (fix1) {
        d[m] = 1.0;
        rhs[m] = t1;
    } else {
        a[m] = 1.0;
        d[m] = 2.0;
        rhs[m] = (pts[m] - pts[m - 1]) * (3.0 / h[m - 1]);
    }
    for (size_t i = 1; i <= m; ++i) {
        const double f = a[i] / d[i - 1];
        d[i] -= f * c[i - 1];
        rhs[i] -= rhs[i - 1] * f;
    }
    std::vector<Pt2d> D(m + 1);
    D[m] = rhs[m] / d[m];
    for (size_t i = m; i-- > 0;)
        D[i] = (rhs[i] - D[i + 1] * c[i]) / d[i];
    if (!StartAt(pts[0], join))
        return false;
    for (size_t i = 0; i < m; ++i)
        if (!m_out.CubicTo(pts[i] + D[i] * (h[i] / 3.0), pts[i + 1] - D[i + 1] * (h[i] / 3.0), pts[i + 1]))
            return false;
    return true;
}

// Field bytes as text: UTF-8 when they are (newer files), else the single-byte page.
QString CDxfParser::ToText(std::string_view v)
{
    const QByteArray bytes(v.data(), qsizetype(v.size()));
    QStringDecoder dec(QStringDecoder::Utf8);
    QString s = dec(bytes);
    return dec.hasError() ? QString::fromLatin1(bytes) : s;
}

// The special codes both text kinds share: %%d, %%p, %%c, %%nnn and \U+XXXX; the underline and
// overline switches draw nothing. With mtext also the format codes: \P breaks the line, stacked
// fractions read a/b, and codes that set fonts, sizes, colours ... up to their ';' are dropped.
std::u32string CDxfParser::DecodeText(const QString& in, bool mtext)
{
    const std::u32string s = in.toStdU32String();
    std::u32string out;
    const auto hex = [&](size_t at, size_t len, char32_t& c) {
        if (at + len > s.size())
            return false;
        c = 0;
        for (size_t k = at; k < at + len; ++k) {
            const char32_t d = s[k];
            const int v = d >= U'0' && d <= U'9' ? int(d - U'0') : d >= U'a' && d <= U'f' ? int(d - U'a') + 10
                          : d >= U'A' && d <= U'F' ? int(d - U'A') + 10 : -1;
            if (v < 0)
                return false;
            c = c * 16 + char32_t(v);
        }
        return true;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'%' && i + 2 < s.size() && s[i + 1] == U'%') {
            const char32_t k = s[i + 2] | 0x20;
            i += 2;
            if (k == U'd') out += U'\u00B0';
            else if (k == U'p') out += U'\u00B1';
            else if (k == U'c') out += U'\u2300';
            else if (s[i] == U'%') out += U'%';
            else if (s[i] >= U'0' && s[i] <= U'9') {
                char32_t n = 0;
                for (int d = 0; d < 3 && i < s.size() && s[i] >= U'0' && s[i] <= U'9'; ++d, ++i)
                    n = n * 10 + (s[i] - U'0');
                --i;
                out += n;
            }
            continue;
        }
        char32_t u = 0;
        if (c == U'\\' && i + 2 < s.size() && (s[i + 1] | 0x20) == U'u' && s[i + 2] == U'+' && hex(i + 3, 4, u)) {
            out += u;
            i += 6;
            continue;
        }
        if (!mtext) {
            out += c;
            continue;
        }
        if (c == U'{' || c == U'}')
            continue;
        if (c == U'^' && i + 1 < s.size()) {
            out += s[i + 1] == U'J' ? U'\n' : U' ';
            ++i;
            continue;
        }
        if (c != U'\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char32_t code = s[++i];
        switch (code) {
        case U'P': case U'N': out += U'\n'; break;
        case U'~': out += U' '; break;
        case U'\\': case U'{': case U'}': out += code; break;
        case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': break;
        case U'M': i += 6; break;   // \M+nXXXX: a double-byte code of a big font
        case U'S': {
            for (++i; i < s.size() && s[i] != U';'; ++i)
                out += s[i] == U'^' || s[i] == U'#' ? U'/' : s[i];
            break;
        }
        default:
            // \f, \H, \W, \Q, \T, \A, \C, \c, \p ... up to their ';'.
            while (i < s.size() && s[i] != U';')
                ++i;
            break;
        }
    }
    return out;
}

// The font of a text style: the family it names, its file's name, or the file itself; else a
// default of the same kind (an outline font for a TrueType file, a stroke font for the others),
// which the import's notes name.
int CDxfParser::FontFor(std::string_view styleName)
{
    const std::string key = Key(styleName.empty() ? std::string_view("standard") : styleName);
    const auto known = m_styleFont.find(key);
    if (known != m_styleFont.end())
        return known->second;
    int& id = m_styleFont[key];
    id = -1;
    if (!m_fm)
        return id;
    const auto st = m_styles.find(key);
    const TextStyle style = st != m_styles.end() ? st->second : TextStyle();
    const QFileInfo file(style.file);
    for (const QString& name : {style.family, file.completeBaseName(), style.file}) {
        const int f = name.isEmpty() ? -1 : m_fm->GetFontID(name);
        if (f >= 0 && !(m_fm->GetFontAttrib(f) & (FONTATTR_BARCODE | FONTATTR_DOTMATRIX)))
            return id = f;
    }
    const bool outline = QStringList{"ttf", "otf", "ttc"}.contains(file.suffix().toLower());
    const int want = outline ? FONTATTR_TRUETYPE : FONTATTR_SHX | FONTATTR_JSF;
    int fallback = -1;
    for (int f = 0; f < m_fm->GetFontNumber(); ++f) {
        const int attrib = m_fm->GetFontAttrib(f);
        if (attrib & (FONTATTR_BARCODE | FONTATTR_DOTMATRIX))
            continue;
        if (!file.fileName().isEmpty()) {
            for (const QString& path : m_fm->GetFontRecord(f)->m_strFile)
                if (QFileInfo(path).fileName().compare(file.fileName(), Qt::CaseInsensitive) == 0)
                    return id = f;
        }
        if (id < 0 && (attrib & want))
            id = f;
        if (fallback < 0)
            fallback = f;
    }
    // An outline font that is not installed: fontconfig's own choice keeps the widths where it can.
    if (outline || !style.family.isEmpty()) {
        const int matched = m_fm->MatchFont(!style.family.isEmpty() ? style.family : file.completeBaseName());
        if (matched >= 0)
            id = matched;
    }
    if (id < 0)
        id = fallback;
    const QString named = !style.family.isEmpty() ? style.family : style.file;
    if (id < 0)
        m_out.AddNote(gf_Str("VECNOTE_NOFONT", "Texts are left out: no font is installed."));
    else if (!named.isEmpty())
        m_out.AddNote(gf_Str("VECNOTE_FONT", "Font %1 is not installed; %2 is used.").arg(named, m_fm->GetFontName(id)));
    return id;
}

// Pen positions along one line in font units; returns the line's advance.
double CDxfParser::LayoutLine(int font, const std::u32string& text, std::vector<GlyphRun>& runs)
{
    runs.clear();
    double pen = 0.0;
    for (char32_t c : text) {
        const FontGlyph* g = m_fm->GetGlyph(font, c, false, false);
        if (!g)
            break;
        runs.push_back({g, pen});
        pen += g->m_dAdvance;
    }
    return pen;
}

// The outlines of a laid-out line; m takes font units to the entity's coordinates.
bool CDxfParser::AddGlyphs(const std::vector<GlyphRun>& runs, const CMatrix2d& m)
{
    CVecBuilder& b = m_out;
    for (const GlyphRun& run : runs) {
        const CMatrix2d at = CMatrix2d().Move(run.x, 0.0) * m;
        const FontGlyph& g = *run.glyph;
        for (const std::vector<Pt2d>& c : g.m_contours) {
            if (c.size() < 4 || !b.MoveTo(at.TransformPt(c[0])))
                continue;
            for (size_t k = 1; k + 2 < c.size(); k += 3)
                if (!b.CubicTo(at.TransformPt(c[k]), at.TransformPt(c[k + 1]), at.TransformPt(c[k + 2])))
                    return false;
            if (!b.Close())
                return false;
        }
        for (const std::vector<Pt2d>& line : g.m_strokes) {
            std::vector<Pt2d> pts;
            for (const Pt2d& p : line)
                pts.push_back(at.TransformPt(p));
            if (!AddPolyline(pts, false) || !b.EndChain())
                return false;
        }
        for (const Pt2d& p : g.m_dots)
            if (!b.AddPoint(at.TransformPt(p)))
                return false;
    }
    return true;
}

// TEXT: one line at its first point, or at its second for any other justification; "aligned"
// (3) and "fit" (5) stretch it between the two, aligned keeping its proportions.
bool CDxfParser::EmitText(const Record& r)
{
    const int font = FontFor(Str(r, 7));
    FontMetrics met;
    if (font < 0 || !m_fm->GetMetrics(font, met) || !(met.m_dCapHeight > 0.0))
        return true;
    const auto st = m_styles.find(Key(Str(r, 7)));
    const double height = Num(r, 40, 1.0), widthFactor = Num(r, 41, st != m_styles.end() ? st->second.width : 1.0);
    const double angle = Num(r, 50, 0.0), oblique = Num(r, 51, 0.0);
    const int flags = Int(r, 71, 0), hj = Int(r, 72, 0);
    int vj = Int(r, 73, 0);
    const Pt2d p1(Num(r, 10, 0.0), Num(r, 20, 0.0)), p2(Num(r, 11, 0.0), Num(r, 21, 0.0));
    for (double v : {height, widthFactor, angle, oblique})
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return m_out.Fail();
    if (!(height > 0.0) || !CVecBuilder::IsFinite(p1) || !CVecBuilder::IsFinite(p2))
        return true;
    std::vector<GlyphRun> runs;
    const double advance = LayoutLine(font, DecodeText(ToText(Str(r, 1)), false), runs);
    double sy = height / met.m_dCapHeight;
    double sx = sy * (widthFactor > 0.0 ? widthFactor : 1.0);
    double w = advance * sx, rot = angle * GM_DEG_TO_RAD;
    Pt2d at = p1;
    if ((hj == 3 || hj == 5) && w > 0.0 && p2.Distance(p1) > 0.0) {
        const double f = p2.Distance(p1) / w;
        sx *= f;
        if (hj == 3)
            sy *= f;
        w *= f;
        rot = std::atan2(p2.y - p1.y, p2.x - p1.x);
        vj = 0;
    } else if ((hj != 0 || vj != 0) && FindCode(r, 11)) {
        at = p2;
    }
    const double h = met.m_dCapHeight * sy;
    const double dx = hj == 1 || hj == 4 ? -w / 2.0 : hj == 2 ? -w : 0.0;
    const double dy = hj == 4 ? -h / 2.0 : vj == 1 ? met.m_dDescent * sy : vj == 2 ? -h / 2.0 : vj == 3 ? -h : 0.0;
    CMatrix2d m;
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[1][0] = sy * std::tan(oblique * GM_DEG_TO_RAD);
    m = m * CMatrix2d().Move(dx, dy) * CMatrix2d().Scale(0.0, 0.0, (flags & 2) ? -1.0 : 1.0, (flags & 4) ? -1.0 : 1.0)
        * CMatrix2d().Rotate(0.0, 0.0, rot) * CMatrix2d().Move(at.x, at.y);
    return AddGlyphs(runs, m);
}

// MTEXT: lines broken at \P and wrapped at the reference width, 5/3 of the height apart times
// the spacing factor, placed by the attachment point (1 top left ... 9 bottom right).
bool CDxfParser::EmitMText(const Record& r)
{
    const int font = FontFor(Str(r, 7));
    FontMetrics met;
    if (font < 0 || !m_fm->GetMetrics(font, met) || !(met.m_dCapHeight > 0.0))
        return true;
    QString raw;
    for (size_t i = r.begin + 1; i < r.end; ++i)
        if (m_pairs[i].code == 3 || m_pairs[i].code == 1)
            raw += ToText(m_pairs[i].value);
    const double height = Num(r, 40, 1.0), refWidth = Num(r, 41, 0.0), spacing = Num(r, 44, 1.0);
    const int attach = std::clamp(Int(r, 71, 1), 1, 9);
    const Pt2d at(Num(r, 10, 0.0), Num(r, 20, 0.0));
    Pt2d dir(Num(r, 11, 1.0), Num(r, 21, 0.0));
    if (!FindCode(r, 11)) {
        const double a = Num(r, 50, 0.0) * GM_DEG_TO_RAD;
        dir = Pt2d(std::cos(a), std::sin(a));
    }
    for (double v : {height, refWidth, spacing})
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return m_out.Fail();
    if (!(height > 0.0) || !CVecBuilder::IsFinite(at) || !CVecBuilder::IsFinite(dir) || !(dir.Length() > 0.0))
        return true;
    const double s = height / met.m_dCapHeight;
    // Paragraphs, each wrapped at its last space before it passes the reference width.
    std::vector<std::u32string> lines;
    const std::u32string text = DecodeText(raw, true);
    size_t from = 0;
    while (from <= text.size()) {
        size_t to = text.find(U'\n', from);
        if (to == std::u32string::npos)
            to = text.size();
        const std::u32string para = text.substr(from, to - from);
        size_t start = 0, space = std::u32string::npos;
        double pen = 0.0, penAtSpace = 0.0;
        for (size_t k = 0; refWidth > 0.0 && k < para.size(); ++k) {
            const FontGlyph* g = m_fm->GetGlyph(font, para[k], false, false);
            const double adv = g ? g->m_dAdvance * s : 0.0;
            if (para[k] == U' ') {
                space = k;
                penAtSpace = pen + adv;
            }
            pen += adv;
            if (pen > refWidth && space != std::u32string::npos && para[k] != U' ') {
                lines.push_back(para.substr(start, space - start));
                start = space + 1;
                pen -= penAtSpace;
                space = std::u32string::npos;
            }
        }
        lines.push_back(para.substr(start));
        from = to + 1;
    }
    std::vector<GlyphRun> runs;
    const double step = height * 5.0 / 3.0 * (spacing > 0.0 ? spacing : 1.0);
    const double block = height + double(lines.size() - 1) * step;
    const int row = (attach - 1) / 3, col = (attach - 1) % 3;
    const double top = row == 0 ? 0.0 : row == 1 ? block / 2.0 : block;
    const CMatrix2d place = CMatrix2d().Rotate(0.0, 0.0, std::atan2(dir.y, dir.x)) * CMatrix2d().Move(at.x, at.y);
    for (size_t k = 0; k < lines.size(); ++k) {
        const double w = LayoutLine(font, lines[k], runs) * s;
        const double dx = col == 0 ? 0.0 : col == 1 ? -w / 2.0 : -w;
        const CMatrix2d m = CMatrix2d().Scale(0.0, 0.0, s, s) * CMatrix2d().Move(dx, top - height - double(k) * step) * place;
        if (!AddGlyphs(runs, m))
            return false;
    }
    return true;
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
    if (!m_bComplete)
        m_out.NoteIncomplete();
    return 1;
}

} // namespace

int CVecReaderDxf::Read(const QByteArray& data, const VecReadOptions& opt, CVecBuilder& out, int& error)
{
    CDxfParser parser(opt, out);
    return parser.Run(data, error);
}
