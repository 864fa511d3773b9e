#include "platform/fennix/text/ShxFont.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// The sixteen directions of a one-byte vector.
const double DIR[16][2] = {{1, 0},   {1, 0.5},  {1, 1},   {0.5, 1},  {0, 1},  {-0.5, 1},  {-1, 1}, {-1, 0.5},
                           {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};
constexpr int ARC_STEPS_PER_OCTANT = 4;
constexpr int HEADER_SEARCH = 64;

quint16 U16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// Position after a zero-terminated name starting at pos, or -1 when none ends before end.
qint64 SkipName(const QByteArray& d, qint64 pos, qint64 end)
{
    for (qint64 i = pos; i < end; ++i)
        if (d[i] == '\0')
            return i + 1;
    return -1;
}

} // namespace

struct CShxFont::Pen
{
    Pt2d pt;
    double scale = 1.0;
    bool down = true;
    std::vector<Pt2d> stack;
    std::vector<std::vector<Pt2d>>* strokes = nullptr;
    int points = 0;
    bool stroking = false;

    void MoveTo(const Pt2d& to)
    {
        if (down && points < SHX_MAX_POINTS) {
            if (!stroking) {
                strokes->push_back({pt});
                stroking = true;
                ++points;
            }
            strokes->back().push_back(to);
            ++points;
        }
        pt = to;
    }
    void Up()
    {
        down = false;
        stroking = false;
    }
    void Down()
    {
        down = true;
    }
    // An arc about centre from angle a0 turning by sweep (radians), radius r.
    void Arc(const Pt2d& centre, double r, double a0, double sweep)
    {
        const int steps = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 4) * ARC_STEPS_PER_OCTANT)));
        for (int k = 1; k <= steps; ++k) {
            const double a = a0 + sweep * k / steps;
            MoveTo(Pt2d(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
        }
    }
};

bool CShxFont::Load(const QByteArray& data)
{
    m_data.clear();
    m_index.clear();
    m_nForm = SHX_NONE;
    m_strName.clear();
    m_dAbove = 1.0;
    const qint64 eol = data.left(HEADER_SEARCH).indexOf("\r\n\x1a");
    if (eol < 0)
        return false;
    const QByteArray line = data.left(eol).trimmed();
    int form = SHX_NONE;
    if (line.endsWith("shapes 1.0") || line.endsWith("shapes 1.1"))
        form = SHX_SHAPES;
    else if (line.endsWith("unifont 1.0"))
        form = SHX_UNIFONT;
    else if (line.endsWith("bigfont 1.0"))
        form = SHX_BIGFONT;
    if (form == SHX_NONE)
        return false;
    const char* p = data.constData();
    const qint64 size = data.size();
    qint64 pos = eol + 3;
    std::map<quint32, Span> index;
    if (form == SHX_SHAPES) {
        if (pos + 6 > size)
            return false;
        const int count = U16(p + pos + 4);
        pos += 6;
        if (pos + qint64(count) * 4 > size)
            return false;
        qint64 dataPos = pos + qint64(count) * 4;
        for (int i = 0; i < count; ++i) {
            const quint32 number = U16(p + pos + i * 4);
            const qint64 len = U16(p + pos + i * 4 + 2);
            if (dataPos + len > size)
                break;
            index[number] = Span{dataPos, dataPos + len};
            dataPos += len;
        }
    } else if (form == SHX_UNIFONT) {
        if (pos + 6 > size)
            return false;
        const quint32 count = U32(p + pos);
        const qint64 infoLen = U16(p + pos + 4);
        pos += 6;
        if (pos + infoLen > size)
            return false;
        index[0] = Span{pos, pos + infoLen};
        pos += infoLen;
        // Each entry needs at least its four bytes of head, so the file bounds the count.
        for (quint32 i = 1; i < count && pos + 4 <= size; ++i) {
            const quint32 number = U16(p + pos);
            const qint64 len = U16(p + pos + 2);
            pos += 4;
            if (pos + len > size)
                break;
            index[number] = Span{pos, pos + len};
            pos += len;
        }
    } else {
        if (pos + 4 > size)
            return false;
        const int entries = U16(p + pos);
        const int ranges = U16(p + pos + 2);
        pos += 4 + qint64(ranges) * 4;
        if (pos > size)
            return false;
        for (int i = 0; i < entries && pos + 8 <= size; ++i, pos += 8) {
            const quint32 number = U16(p + pos);
            const qint64 len = U16(p + pos + 2);
            const qint64 at = U32(p + pos + 4);
            if (number == 0 && len == 0)
                continue;
            if (at < eol + 3 || at + len > size)
                continue;
            index[number] = Span{at, at + len};
        }
    }
    // Shape 0 is the font's description: its name, then the height above the baseline.
    if (auto it = index.find(0); it != index.end()) {
        const qint64 after = SkipName(data, it->second.pos, it->second.end);
        if (after > 0) {
            m_strName = QString::fromLatin1(p + it->second.pos, int(after - it->second.pos - 1));
            if (after < it->second.end && quint8(p[after]) > 0)
                m_dAbove = quint8(p[after]);
        }
        index.erase(it);
    }
    // Each program starts after its name.
    for (auto it = index.begin(); it != index.end();) {
        const qint64 after = SkipName(data, it->second.pos, it->second.end);
        if (after < 0) {
            it = index.erase(it);
            continue;
        }
        it->second.pos = after;
        ++it;
    }
    m_data = data;
    m_nForm = form;
    m_index = std::move(index);
    return true;
}

bool CShxFont::DecodeShape(quint32 code, std::vector<std::vector<Pt2d>>& strokes, double& advance) const
{
    strokes.clear();
    advance = 0.0;
    auto it = m_index.find(code);
    if (it == m_index.end())
        return false;
    Pen pen;
    pen.strokes = &strokes;
    Run(it->second, pen, 0);
    advance = pen.pt.x;
    return true;
}

void CShxFont::Run(const Span& s, Pen& pen, int depth) const
{
    if (depth > SHX_MAX_DEPTH)
        return;
    const char* p = m_data.constData();
    qint64 i = s.pos;
    auto byte = [&](quint8& out) {
        if (i >= s.end)
            return false;
        out = quint8(p[i++]);
        return true;
    };
    auto sbyte = [&](double& out) {
        quint8 b;
        if (!byte(b))
            return false;
        out = double(qint8(b));
        return true;
    };
    bool skipNext = false;   // vertical-only: the next command is not for horizontal text
    while (i < s.end && pen.points < SHX_MAX_POINTS) {
        const bool skip = skipNext;
        skipNext = false;
        const Pen saved = pen;
        const size_t savedStrokes = pen.strokes->size();
        const size_t savedLast = savedStrokes ? pen.strokes->back().size() : 0;
        quint8 c;
        if (!byte(c))
            return;
        if (c > 0x0F) {
            const double len = (c >> 4) * pen.scale;
            pen.MoveTo(pen.pt + Pt2d(DIR[c & 0xF][0], DIR[c & 0xF][1]) * len);
        } else {
            switch (c) {
            case 0: return;
            case 1: pen.Down(); break;
            case 2: pen.Up(); break;
            case 3: {
                quint8 n;
                if (!byte(n))
                    return;
                if (n)
                    pen.scale /= n;
                break;
            }
            case 4: {
                quint8 n;
                if (!byte(n))
                    return;
                // Bounded so that a run of multiplications cannot overflow.
                if (n && pen.scale * n < 1e6)
                    pen.scale *= n;
                break;
            }
            case 5:
                if (pen.stack.size() < 4)
                    pen.stack.push_back(pen.pt);
                break;
            case 6:
                if (!pen.stack.empty()) {
                    const bool down = pen.down;
                    pen.Up();
                    pen.pt = pen.stack.back();
                    pen.stack.pop_back();
                    pen.down = down;
                }
                break;
            case 7: {
                quint32 number = 0;
                quint8 a, b;
                if (!byte(a))
                    return;
                number = a;
                if (m_nForm == SHX_UNIFONT) {
                    if (!byte(b))
                        return;
                    number = (quint32(a) << 8) | b;
                } else if (m_nForm == SHX_BIGFONT && a == 0) {
                    // Extended: a 16-bit number, origin and size of the sub-shape.
                    quint8 hi, lo, x, y, w, h;
                    if (!byte(hi) || !byte(lo) || !byte(x) || !byte(y) || !byte(w) || !byte(h))
                        return;
                    number = (quint32(hi) << 8) | lo;
                }
                if (auto it = m_index.find(number); it != m_index.end() && !skip)
                    Run(it->second, pen, depth + 1);
                break;
            }
            case 8: {
                double dx, dy;
                if (!sbyte(dx) || !sbyte(dy))
                    return;
                pen.MoveTo(pen.pt + Pt2d(dx, dy) * pen.scale);
                break;
            }
            case 9:
                while (true) {
                    double dx, dy;
                    if (!sbyte(dx) || !sbyte(dy))
                        return;
                    if (dx == 0 && dy == 0)
                        break;
                    pen.MoveTo(pen.pt + Pt2d(dx, dy) * pen.scale);
                }
                break;
            case 10:
            case 11: {
                quint8 startOff = 0, endOff = 0, rHigh = 0, rLow, octSpec;
                if (c == 11 && (!byte(startOff) || !byte(endOff) || !byte(rHigh)))
                    return;
                if (!byte(rLow) || !byte(octSpec))
                    return;
                const double r = (rHigh * 256.0 + rLow) * pen.scale;
                const double dirSign = (octSpec & 0x80) ? -1.0 : 1.0;
                const int startOct = (octSpec >> 4) & 7;
                int octs = octSpec & 7;
                if (octs == 0)
                    octs = 8;
                const double oct = std::numbers::pi / 4;
                const double a0 = startOct * oct + dirSign * (startOff / 256.0) * oct;
                double sweep = dirSign * octs * oct;
                if (c == 11)
                    sweep -= dirSign * ((startOff + (endOff ? 256.0 - endOff : 0.0)) / 256.0) * oct;
                const Pt2d centre = pen.pt - Pt2d(std::cos(a0), std::sin(a0)) * r;
                pen.Arc(centre, r, a0, sweep);
                break;
            }
            case 12:
            case 13:
                while (true) {
                    double dx, dy, bulge;
                    if (!sbyte(dx) || !sbyte(dy))
                        return;
                    if (c == 13 && dx == 0 && dy == 0)
                        break;
                    if (!sbyte(bulge))
                        return;
                    const Pt2d to = pen.pt + Pt2d(dx, dy) * pen.scale;
                    const double chord = pen.pt.Distance(to);
                    if (bulge == 0 || chord == 0) {
                        pen.MoveTo(to);
                    } else {
                        // The bulge is the sagitta as a share of half the chord, in 127ths.
                        const double h = bulge / 127.0 * chord / 2.0;
                        const double r = (chord * chord / 4.0 + h * h) / (2.0 * std::abs(h));
                        const Pt2d mid = (pen.pt + to) * 0.5;
                        const Pt2d n = Pt2d(-(to.y - pen.pt.y), to.x - pen.pt.x) / chord;
                        const Pt2d centre = mid + n * ((r - std::abs(h)) * (h > 0 ? 1.0 : -1.0));
                        const double a0 = std::atan2(pen.pt.y - centre.y, pen.pt.x - centre.x);
                        const double sweep = 4.0 * std::atan(h / (chord / 2.0));
                        pen.Arc(centre, r, a0, sweep);
                        pen.pt = to;
                    }
                    if (c == 12)
                        break;
                }
                break;
            case 14: skipNext = true; break;
            default: break;
            }
        }
        // A command for vertical text only moves nothing in horizontal text.
        if (skip) {
            pen = saved;
            pen.strokes->resize(savedStrokes);
            if (savedStrokes)
                pen.strokes->back().resize(savedLast);
        }
    }
}
