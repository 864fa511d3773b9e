#pragma once

// Small vector files crafted to make a reader or the painting work far beyond their size; the
// tests, the benchmarks and the fuzz smoke run share them.

#include <QByteArray>
#include <QList>
#include <QtEndian>

// A reflected linear gradient scaled by 1e-16 over a path of no extent along it: its periods
// lie past where the numbers tell them apart.
inline QByteArray FineReflectedSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>\n"
           "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='1' y2='0' spreadMethod='reflect'"
           " gradientTransform='scale(1e-16)'>\n<stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>"
           "</linearGradient></defs>\n<path d='M50 10 L50 90 L50 10 Z' fill='url(#g)'/>\n</svg>\n";
}

// A reflected radial gradient, black and white both at its start, under skewX(89): a ring of
// no width at every second period, each a long thin ellipse.
inline QByteArray SkewedRingsSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>\n"
           "<defs><radialGradient id='g' spreadMethod='reflect' r='0.0065'><stop offset='0' stop-color='#000'/>"
           "<stop offset='0' stop-color='#fff'/></radialGradient></defs>\n"
           "<rect x='1' y='1' width='2' height='90' fill='url(#g)' transform='skewX(89)'/>\n</svg>\n";
}

// n groups at 50% opacity on a square grid, each a black 3 mm square and a white disc in it,
// 2.5 mm apart: every group crosses its neighbours.
inline QByteArray TranslucentGroupsSvg(int n)
{
    int side = 1;
    while (side * side < n)
        ++side;
    const QByteArray size = QByteArray::number(side * 2.5 + 1);
    QByteArray d = "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "mm' height='" + size + "mm' viewBox='0 0 " + size
                   + " " + size + "'>\n";
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) * 2.5, y = (i / side) * 2.5;
        d += "<g opacity='0.5'><rect x='" + QByteArray::number(x) + "' y='" + QByteArray::number(y)
             + "' width='3' height='3'/><circle cx='" + QByteArray::number(x + 1.5) + "' cy='" + QByteArray::number(y + 1.5)
             + "' r='1' fill='#fff'/></g>\n";
    }
    return d + "</svg>\n";
}

// A black disc under a white radial fade from opaque to clear, reflected, beside a black one
// from 90% to clear, repeated, both discs of radius r (mm): each ring of each step is its own
// piece. At the corner, the second disc lies apart from the first but within its box's reach.
inline QByteArray RadialPairSvg(int r = 12, bool corner = false)
{
    const QByteArray d = QByteArray::number(4 * r + 12), c = QByteArray::number(r + 3),
                     x2 = QByteArray::number(corner ? 2.6 * r + 3 : 3 * r + 9), y2 = corner ? QByteArray::number(2.6 * r + 3) : c,
                     rad = QByteArray::number(r);
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + d + "mm' height='" + d + "mm' viewBox='0 0 " + d + " " + d
           + "'>\n<defs><radialGradient id='w' r='0.2' spreadMethod='reflect'><stop offset='0' stop-color='#fff'/>"
             "<stop offset='1' stop-color='#fff' stop-opacity='0'/></radialGradient>\n"
             "<radialGradient id='b' r='0.2' spreadMethod='repeat'><stop offset='0' stop-color='#000' stop-opacity='0.9'/>"
             "<stop offset='1' stop-color='#000' stop-opacity='0'/></radialGradient></defs>\n"
             "<circle cx='" + c + "' cy='" + c + "' r='" + rad + "'/><circle cx='" + c + "' cy='" + c + "' r='" + rad
           + "' fill='url(#w)'/>\n<circle cx='" + x2 + "' cy='" + y2 + "' r='" + rad + "' fill='url(#b)'/>\n</svg>\n";
}

// RadialPairSvg whole (0), its left half alone (1: the disc under the white fade) or its right
// half (2: the black fade).
inline QByteArray RadialPairHalf(const QByteArray& pair, int half)
{
    QByteArray d = pair;
    const qsizetype left = d.indexOf("<circle "), right = d.lastIndexOf("<circle ");
    if (half == 1)
        d.remove(right, d.indexOf("/>", right) + 2 - right);
    else if (half == 2)
        d.remove(left, right - left);
    return d;
}

// A stream object of the given dictionary entries and data, its length told.
inline QByteArray PdfStream(const QByteArray& dict, const QByteArray& data)
{
    return "<<" + dict + "/Length " + QByteArray::number(data.size()) + ">> stream\n" + data + "\nendstream";
}

// A whole PDF of the objects (the first is the catalogue), with its cross-reference table.
inline QByteArray PdfOf(const QList<QByteArray>& objects)
{
    QByteArray d = "%PDF-1.4\n";
    QList<qsizetype> at;
    for (qsizetype k = 0; k < objects.size(); ++k) {
        at << d.size();
        d += QByteArray::number(k + 1) + " 0 obj " + objects[k] + " endobj\n";
    }
    const QByteArray size = QByteArray::number(objects.size() + 1);
    const qsizetype xref = d.size();
    d += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype a : at)
        d += QByteArray::number(a).rightJustified(10, '0') + " 00000 n \n";
    return d + "trailer <</Size " + size + "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

// A PDF of one page: the page's own entries (its boxes, its turn, its resources), its content
// and the objects from 4 on.
inline QByteArray OnePagePdf(const QByteArray& page, const QByteArray& content, const QList<QByteArray>& more = {})
{
    return PdfOf(QList<QByteArray>{"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                   "<</Type/Page/Parent 2 0 R" + page + "/Contents 4 0 R>>", PdfStream("", content)}
                 + more);
}

// A PDF-based AI of one page, written by hand: an even-odd path, a blue square at 50% opacity, a
// fade in a clip, a red stroke and a text in a font of the standard 14.
inline QByteArray SmallPdfAi()
{
    return OnePagePdf("/MediaBox[0 0 200 200]/Resources <</Font <</F1 5 0 R>> /Shading <</S1 6 0 R>> "
                      "/ExtGState <</G1 <</ca 0.5>>>>>>",
                      "0 0 m 72 0 l 72 72 l h f* q /G1 gs 0 0 1 rg 10 10 20 20 re f Q\n"
                      "q 0 0 m 50 0 l 50 50 l W n /S1 sh Q 1 0 0 RG 2 w 0 0 m 100 100 l S\nBT /F1 12 Tf 10 150 Td (Hi) Tj ET",
                      {"<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>",
                       "<</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 50 0]/Function <</FunctionType 2/Domain[0 1]"
                       "/C0[0]/C1[1]/N 1>>>>"});
}

// ps behind a DOS EPS binary header, a preview of bytes that read as the AI body's words after it.
inline QByteArray DosEps(const QByteArray& ps)
{
    const QByteArray tiff("II*\0 m l f c S 0 0 m\n", 21);
    QByteArray d(30, '\0');
    const auto put = [&d](int at, quint32 v) { qToLittleEndian(v, d.data() + at); };
    d[0] = char(0xC5), d[1] = char(0xD0), d[2] = char(0xD3), d[3] = char(0xC6);
    put(4, 30);
    put(8, quint32(ps.size()));
    put(20, quint32(30 + ps.size()));
    put(24, quint32(tiff.size()));
    d[28] = d[29] = char(0xFF);
    return d + ps + tiff;
}

// A PDF of many small objects cut before its cross-reference table: the library repairs it as
// it opens, reading it whole, before it looks at any abort.
inline QByteArray ManyObjectsCutPdf(int objects)
{
    QByteArray d = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> "
                   "endobj\n3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>> endobj\n4 0 obj "
                   + PdfStream("", "0 0 m 100 100 l S") + " endobj\n";
    d.reserve(d.size() + qsizetype(objects) * 48);
    for (int k = 5; k < objects + 5; ++k)
        d += QByteArray::number(k) + " 0 obj <</A " + QByteArray::number(k) + "/B[1 2 3 4]/C(abcdefgh)>> endobj\n";
    return d;
}

// Forms inside forms, each drawing the next four times, painting nothing: the page would run
// for ever.
inline QByteArray EndlessFormsPdf()
{
    constexpr int DEPTH = 30;
    QList<QByteArray> forms;
    for (int k = 0; k < DEPTH; ++k) {
        const bool last = k == DEPTH - 1;
        forms << PdfStream("/Type/XObject/Subtype/Form/BBox[0 0 10 10]"
                               + (last ? QByteArray() : "/Resources<</XObject<</A " + QByteArray::number(6 + k) + " 0 R>>>>"),
                           last ? "0 0 m" : "/A Do /A Do /A Do /A Do");
    }
    return OnePagePdf("/MediaBox[0 0 200 200]/Resources<</XObject<</A 5 0 R>>>>", "/A Do", forms);
}
