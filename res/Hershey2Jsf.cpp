// Build step: turns the single-line engraving fonts of Debian's hershey-fonts-data (.jhf) into
// our JSF files. Usage: Hershey2Jsf <in.jhf> <out.jsf> <name> [dots]
// A .jhf record: 5 characters of number, 3 of vertex count, then the vertices as pairs of
// letters (value = letter - 'R'), the first pair the left and right bounds, " R" lifts the pen;
// records may run over several lines. Glyphs are the codes 32 upwards in file order. "dots"
// makes a dot-matrix font: every stroke becomes dots a seventh of the capital height apart.

#include "platform/fennix/text/JsfFont.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace {

struct RawGlyph
{
    int left = 0, right = 0;
    std::vector<std::vector<Pt2d>> strokes;   // Hershey units, y down
};

std::vector<RawGlyph> ReadJhf(const QByteArray& text)
{
    std::vector<RawGlyph> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipEol = [&] {
        while (i < n && (text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    while (true) {
        skipEol();
        if (i + 8 > n)
            break;
        const int count = text.mid(i + 5, 3).trimmed().toInt();
        i += 8;
        QByteArray pairs;
        while (pairs.size() < count * 2 && i < n) {
            if (text[i] != '\n' && text[i] != '\r')
                pairs.append(text[i]);
            ++i;
        }
        if (count < 1 || pairs.size() < count * 2)
            break;
        RawGlyph g;
        g.left = pairs[0] - 'R';
        g.right = pairs[1] - 'R';
        std::vector<Pt2d> cur;
        for (int k = 1; k < count; ++k) {
            const char a = pairs[2 * k], b = pairs[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (!cur.empty())
                    g.strokes.push_back(cur);
                cur.clear();
                continue;
            }
            cur.emplace_back(double(a - 'R'), double(b - 'R'));
        }
        if (!cur.empty())
            g.strokes.push_back(cur);
        out.push_back(g);
        // The rest of the line, if any.
        while (i < n && text[i] != '\n')
            ++i;
    }
    return out;
}

std::vector<Pt2d> Dots(const std::vector<Pt2d>& stroke, double step)
{
    std::vector<Pt2d> dots{stroke.front()};
    double carry = 0.0;
    for (size_t k = 1; k < stroke.size(); ++k) {
        const Pt2d a = stroke[k - 1], b = stroke[k];
        const double len = a.Distance(b);
        double d = step - carry;
        while (d <= len) {
            dots.push_back(a + (b - a) * (d / len));
            d += step;
        }
        carry = len - (d - step);
    }
    return dots;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: Hershey2Jsf in.jhf out.jsf name [dots]\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Hershey2Jsf: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<RawGlyph> raw = ReadJhf(in.readAll());
    const bool dots = argc > 4 && QByteArray(argv[4]) == "dots";
    // The capital H gives the baseline and the capital height.
    double top = -12.0, base = 9.0;
    if (raw.size() > size_t('H' - 32)) {
        const RawGlyph& h = raw['H' - 32];
        bool first = true;
        for (const auto& s : h.strokes)
            for (const Pt2d& p : s) {
                top = first ? p.y : std::min(top, p.y);
                base = first ? p.y : std::max(base, p.y);
                first = false;
            }
    }
    const double height = base - top > 0 ? base - top : 21.0;
    JSF_FontHeader header;
    header.m_nKind = dots ? JSF_KIND_DOTMATRIX : JSF_KIND_STROKE;
    header.m_fDesignHeight = float(height);
    header.m_strName = QString::fromLocal8Bit(argv[3]);
    std::map<quint32, JsfGlyph> glyphs;
    for (size_t k = 0; k < raw.size() && k < 95; ++k) {
        const RawGlyph& r = raw[k];
        JsfGlyph g;
        g.m_dAdvance = r.right - r.left;
        for (const auto& s : r.strokes) {
            JsfStroke st;
            st.m_nKind = dots ? JSF_POINTS : JSF_LINESTRIP;
            std::vector<Pt2d> pts;
            for (const Pt2d& p : s)
                pts.emplace_back(p.x - r.left, base - p.y);
            st.m_pts = dots ? Dots(pts, height / 7.0) : pts;
            g.m_strokes.push_back(st);
        }
        glyphs[quint32(32 + k)] = g;
    }
    if (glyphs.count(32))
        header.m_fNarrowAdvance = float(glyphs[32].m_dAdvance);
    header.m_fWideAdvance = header.m_fNarrowAdvance * 2.0f;
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteJsfFont(header, glyphs)) < 0 || !out.commit()) {
        std::fprintf(stderr, "Hershey2Jsf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
