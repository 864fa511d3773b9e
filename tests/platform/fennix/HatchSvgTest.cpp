// What a hatch fills, held against what an SVG renderer fills: imported drawings of pieces that
// touch, cross and nest, files that say how they are painted (fill rules, colours, paint order,
// elements that paint nothing), and the same pieces drawn as objects; a text's glyphs against
// the same glyphs painted by their font's rule.

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntContour.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Paint.h"

#include "tests/platform/fennix/ModelTestUtil.h"
#include "tests/support/CraftedVectorFiles.h"
#include "tests/support/OlderVectorFile.h"
#include "tests/support/PostScriptPicture.h"
#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <set>

namespace {

// Pixels per SVG user unit in the comparison.
constexpr double PX = 24.0;
// Every drawing below is 30 x 30 user units, imported or drawn at 18 mm.
constexpr double SIZE_MM = 18.0;
constexpr double SPACING_MM = 0.1;

// The drawing of the issue: an even-odd ring, a T and a dot inside its hole, and a triangle
// that crosses from the hole into the ring.
const char* const RING_T_TRIANGLE = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path fill-rule="evenodd" fill="black" d="M15,1 A14,14 0 1 1 14.99,1 Z M15,4 A11,11 0 1 0 15.01,4 Z"/>
  <path fill="black" d="M8,8 L22,8 L22,11 L16.5,11 L16.5,23 L13.5,23 L13.5,11 L8,11 Z"/>
  <path fill="black" d="M19,16 L24,23 L19,23 Z"/>
  <circle cx="10" cy="19" r="2.2" fill="black"/>
</svg>)";

struct Logo
{
    const char* name;
    const char* svg;
};

// Logos as designers draw them: letters with counters (one path each), pieces laid over each
// other, pieces that only touch, a bar across a ring, a dot in a counter.
const Logo LOGOS[] = {
    {"ring, T, triangle and dot", RING_T_TRIANGLE},
    {"overlapping discs and a bar across a ring",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="8" cy="8" r="6"/><circle cx="15" cy="8" r="6"/><circle cx="22" cy="8" r="6"/>
  <path d="M15,16 A7,7 0 1 1 14.99,16 Z M15,18.5 A4.5,4.5 0 1 0 15.01,18.5 Z"/>
  <path d="M4,22 L26,22 L26,24 L4,24 Z"/>
</svg>)"},
    {"letters with counters, a dot in one, a swash through them",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path d="M2,4 L12,4 L12,18 L2,18 Z M5,7 L5,15 L9,15 L9,7 Z"/>
  <path d="M14,4 L28,4 L28,18 L14,18 Z M17,7 L17,15 L25,15 L25,7 Z"/>
  <circle cx="21" cy="11" r="2"/>
  <path d="M1,25 C8,19 16,29 29,21 L29,24 C16,31 8,22 1,28 Z"/>
  <path d="M6,10 L24,9 L24,12 L6,13 Z"/>
</svg>)"},
    {"pieces that touch, and a badge with an island",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path d="M2,2 L10,2 L10,10 L2,10 Z"/><path d="M10,2 L18,2 L18,10 L10,10 Z"/>
  <path d="M18,10 L26,2 L28,10 Z"/>
  <path fill-rule="evenodd" d="M15,13 A8,8 0 1 1 14.99,13 Z M15,15 A6,6 0 1 1 14.99,15 Z M15,17 A4,4 0 1 1 14.99,17 Z"/>
  <circle cx="15" cy="16" r="0.8"/><path d="M20,21 L21.8,20 L21.8,22 Z"/>
</svg>)"},
};

const char* const HEAD = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">)";

// Files that say how they are painted, each as a program writes it.
const Logo PAINTED[] = {
    {"an invisible page-sized frame before the shapes",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <rect x="0" y="0" width="30" height="30" style="fill:none;opacity:0"/>
  <circle cx="10" cy="10" r="6" style="fill:#000000"/><path style="fill:#1a1a1a" d="M16,16 H27 V27 H16 Z"/>
</svg>)svg"},
    {"a white bar over a black disc",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="15" cy="15" r="12" fill="black"/><rect x="2" y="13" width="26" height="4" fill="#fff"/>
</svg>)svg"},
    {"a black disc on a black disc",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="15" cy="15" r="12"/><circle cx="15" cy="15" r="6"/>
</svg>)svg"},
    {"a filled path without Z",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path d="M3,3 L27,3 L15,27"/>
</svg>)svg"},
    {"one non-zero path of two circles drawn the same way",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path d="M15,3 A12,12 0 1 1 14.99,3 Z M15,9 A6,6 0 1 1 14.99,9 Z"/>
</svg>)svg"},
    {"one even-odd path of two crossing squares",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path fill-rule="evenodd" d="M3,3 H19 V19 H3 Z M11,11 H27 V27 H11 Z"/>
</svg>)svg"},
    {"a drawing with white highlights in its eyes, a hidden layer and an empty guide",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 300 300">
  <g id="layer1" transform="translate(10,10)">
    <path style="fill:#000000;fill-opacity:1;stroke:none" d="M140,10 C215,10 270,65 270,140 C270,215 215,270 140,270 C65,270 10,215 10,140 C10,65 65,10 140,10 Z"/>
    <g style="fill:#ffffff"><ellipse cx="95" cy="110" rx="30" ry="40"/><ellipse cx="185" cy="110" rx="30" ry="40"/></g>
    <circle cx="100" cy="120" r="14" style="fill:#222222"/><circle cx="190" cy="120" r="14" fill="rgb(20,20,20)"/>
    <circle cx="104" cy="114" r="4" fill="white"/><circle cx="194" cy="114" r="4" fill="white"/>
    <path d="M80,190 Q140,240 200,190 L200,205 Q140,255 80,205 Z" fill="#ffffff"/>
  </g>
  <g style="display:none"><rect x="0" y="0" width="300" height="300"/></g>
  <rect x="0" y="0" width="300" height="300" fill="none"/>
  <rect x="0" y="280" width="300" height="20" visibility="hidden"/>
</svg>)svg"},
    {"art placed in placed art: nested groups moved, scaled, turned, mirrored and skewed, and a reused shape",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="30mm" height="30mm" viewBox="0 0 30 30">
  <defs><path id="badge" d="M0,0 H8 V8 H0 Z M2,2 V6 H6 V2 Z"/></defs>
  <g transform="translate(2,2) scale(0.5)">
    <use xlink:href="#badge" transform="scale(2)"/>
    <g transform="translate(40,0) rotate(30)"><use xlink:href="#badge" x="2"/><path d="M0,12 H6 V16 H0 Z" fill="#fff"/></g>
    <g transform="matrix(-1 0 0 1 30 36)"><path d="M0,0 L10,0 L0,10 Z"/><g transform="skewX(20)"><rect x="2" y="12" width="6" height="4"/></g></g>
  </g>
  <rect x="20" y="20" width="6" height="6" fill="#202020"/>
</svg>)svg"},
    {"an icon in a light and a dark colour, one shape half transparent",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 24 24">
  <path fill="#1565c0" d="M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2z"/>
  <path fill="#ffeb3b" d="M10 17l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z"/>
  <path fill="#000" fill-opacity="0.9" d="M2 20h20v2H2z"/>
</svg>)svg"},
    {"a faint black and greys mark, a nearly white grey cuts",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="15" cy="15" r="10"/>
  <rect x="2" y="4" width="26" height="3" fill="black" fill-opacity="0.3"/>
  <rect x="2" y="9" width="26" height="3" fill="#f4f4f4"/>
  <rect x="2" y="14" width="26" height="3" fill="#c0c0c0"/>
  <rect x="2" y="19" width="26" height="3" fill="#404040"/>
</svg>)svg"},
    {"squares of colours over a black disc and alone on the page",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="10" cy="15" r="8"/>
  <rect x="5" y="9" width="3" height="3" fill="#87ceeb"/><rect x="9" y="9" width="3" height="3" fill="#ffa500"/>
  <rect x="13" y="9" width="3" height="3" fill="#ffff00"/><rect x="5" y="13" width="3" height="3" fill="#aaaaaa"/>
  <rect x="9" y="13" width="3" height="3" fill="#ff8080"/><rect x="9" y="17" width="3" height="3" fill="#fff"/>
  <rect x="22" y="2" width="3" height="3" fill="#87ceeb"/><rect x="22" y="8" width="3" height="3" fill="#ffa500"/>
  <rect x="22" y="14" width="3" height="3" fill="#ffff00"/><rect x="22" y="20" width="3" height="3" fill="#aaaaaa"/>
  <rect x="22" y="26" width="3" height="3" fill="#ff8080"/>
</svg>)svg"},
    {"a transparent gradient behind, a nearly white one over a disc, a blue one",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <defs><radialGradient id="t"><stop offset="0" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-opacity="0"/></radialGradient>
    <linearGradient id="w"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#f6f6f6"/></linearGradient>
    <linearGradient id="b" x1="0" x2="1"><stop offset="0" stop-color="#87ceeb"/><stop offset="1" stop-color="#1565c0"/></linearGradient></defs>
  <rect x="0" y="0" width="30" height="30" fill="url(#t)"/>
  <circle cx="15" cy="10" r="8"/><rect x="5" y="8" width="20" height="4" fill="url(#w)"/>
  <rect x="4" y="21" width="22" height="6" fill="url(#b)"/>
</svg>)svg"},
    {"a ring with a 50 mm2 hole and a 66 mm2 bar across it",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path fill-rule="evenodd" d="M15,5 A10,10 0 1 1 14.99,5 Z M15,11.01 A3.99,3.99 0 1 0 15.01,11.01 Z"/>
  <rect x="4" y="13.5" width="22" height="3"/>
</svg>)svg"},
    {"a 30 x 16 tag with a keyring hole r 2.5 and a 20 x 3 ribbon across it",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <path d="M0,7 H30 V23 H0 Z M5,12.5 A2.5,2.5 0 1 0 5.01,12.5 Z"/>
  <rect x="2" y="13.5" width="20" height="3" fill="#000"/>
</svg>)svg"},
    {"colours from a style sheet as exporters write it: classes, an id, element names, grouped selectors",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <defs><style><![CDATA[/* exported */ .cls-1{fill:#1d1d1b;} .cls-2,.cls-4{fill:#fff} rect{fill:#fff}
    .cls-3 { fill : #000 } #gap{fill:#ffffff} @media print { .cls-1 { fill: #fff } } svg g rect{fill:#000}]]></style></defs>
  <circle class="cls-1" cx="15" cy="15" r="12"/><rect class="cls-2" x="2" y="13" width="26" height="4"/>
  <rect class="cls-3 other" x="13" y="5" width="4" height="20"/>
  <circle id="gap" cx="15" cy="9" r="1.5"/><circle class="cls-4" cx="15" cy="21" r="1.5" style="fill:#000"/>
</svg>)svg"},
    // Translucent fills laid over paint: grey over black is marked.
    {"a 40% white band over a black plate",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <rect x="3" y="3" width="24" height="24"/><rect x="1" y="12" width="28" height="6" fill="#fff" fill-opacity="0.4"/>
</svg>)svg"},
    {"a white 85% to 5% gloss over a dark ball",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <defs><linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="0.85"/>
    <stop offset="1" stop-color="#fff" stop-opacity="0.05"/></linearGradient></defs>
  <circle cx="15" cy="15" r="12" fill="#1a1a2a"/><ellipse cx="15" cy="10" rx="9" ry="6" fill="url(#gloss)"/>
</svg>)svg"},
    {"a 60% white group over black, and alone on the page",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="12" cy="15" r="10"/><g opacity="0.6"><rect x="8" y="5" width="20" height="8" fill="#fff"/>
  <rect x="24" y="16" width="4" height="10" fill="#888"/></g>
</svg>)svg"},
    {"a 5% black tint and a 30% white highlight over a black disc, a 50% white over a pale grey",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="10" cy="10" r="7.2"/><ellipse cx="10" cy="6.5" rx="5.5" ry="3.345" fill="#000" fill-opacity="0.05"/>
  <circle cx="20" cy="20" r="7.2"/><ellipse cx="20" cy="16.5" rx="5.5" ry="3.345" fill="#fff" opacity="0.3"/>
  <rect x="1" y="22" width="8" height="6" fill="#e0e0e0"/><rect x="3" y="24" width="8" height="5" fill="#fff" fill-opacity="0.5"/>
</svg>)svg"},
    {"a glyph as a font exporter writes it: counters wound the other way, one path",
     R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 1000 1000">
  <path transform="matrix(1 0 0 -1 100 900)" d="M0 0V800H400Q600 800 600 600Q600 450 480 420Q650 390 650 220Q650 0 420 0ZM120 460H390Q480 460 480 560Q480 690 390 690H120ZM120 110H400Q520 110 520 230Q520 350 400 350H120Z"/>
</svg>)svg"},
};

// The renderer's picture, on white.
QImage Render(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QImage img(int(30 * PX), int(30 * PX), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderer.render(&p, QRectF(0, 0, img.width(), img.height()));
    return img;
}

// Along rows (or columns, down): whether any and whether all of the pixels within r are set.
void Spread(const std::vector<char>& any, const std::vector<char>& all, int w, int h, int r, bool down,
            std::vector<char>& anyOut, std::vector<char>& allOut)
{
    anyOut.assign(size_t(w * h), 0);
    allOut.assign(size_t(w * h), 0);
    const int n = down ? h : w, step = down ? w : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int at = down ? y : x;
            bool a = false, l = true;
            for (int k = std::max(0, at - r); k <= std::min(n - 1, at + r); ++k) {
                const size_t i = size_t(y * w + x + (k - at) * step);
                a = a || any[i];
                l = l && all[i];
            }
            anyOut[size_t(y * w + x)] = a;
            allOut[size_t(y * w + x)] = l;
        }
}

// A pixel the material shows marked: any channel below 0.94 of full.
bool Marked(QRgb c)
{
    return std::min({qRed(c), qGreen(c), qBlue(c)}) < 240;
}

// Pixels within r of both a filled and an empty one: where a line's end and the edge may
// disagree by half a spacing.
std::vector<char> EdgeBand(const QImage& img, int r)
{
    const int w = img.width(), h = img.height();
    std::vector<char> dark(size_t(w * h)), rowAny, rowAll, any, all, band(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark[size_t(y * w + x)] = Marked(img.pixel(x, y));
    Spread(dark, dark, w, h, r, false, rowAny, rowAll);
    Spread(rowAny, rowAll, w, h, r, true, any, all);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = any[i] && !all[i];
    return band;
}

CHatchParam Lines45()
{
    CHatchParam b;
    b.m_bEnable = 1;
    b.m_dAngle = 45;
    b.m_dLineDist = SPACING_MM;
    b.m_dBoardStep = 0.0;
    return b;
}

// The hatch's lines drawn as strips about one spacing wide, in the picture's pixels; the drawing's
// user unit (u, v) lies at document (u * scale, (30 - v) * scale).
QImage Strips(const CEntHatchGroup& hatch)
{
    QImage img(int(30 * PX), int(30 * PX), QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    const double px = PX * 30 / SIZE_MM;   // pixels per millimetre
    // A little wider than the spacing: strips exactly as wide as the spacing leave a row of
    // pixels between two of them now and then where they are rasterised.
    p.setPen(QPen(Qt::black, 1.2 * SPACING_MM * px, Qt::SolidLine, Qt::FlatCap));
    const CEntity* fill = hatch.GetFillEntity();
    EXPECT_TRUE(fill);
    for (const CEntity* c = fill ? fill->GetChildHead() : nullptr; c; c = c->GetNext()) {
        std::vector<Pt2d> pts;
        for (const CSectObject* s = c->GetSectChain()->GetSectHead(); s; s = s->GetNext())
            s->GetPolyline(0.001, pts);
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            p.drawLine(QPointF(pts[k].x * px, (SIZE_MM - pts[k].y) * px),
                       QPointF(pts[k + 1].x * px, (SIZE_MM - pts[k + 1].y) * px));
    }
    return img;
}

// Away from the edges, the hatch covers what the renderer fills and nothing else (within a
// share of the filled area).
void ExpectSameFill(const QImage& rendered, const CEntHatchGroup& hatch)
{
    const QImage strips = Strips(hatch);
    const std::vector<char> band = EdgeBand(rendered, int(std::ceil(SPACING_MM * PX * 30 / SIZE_MM)) + 1);
    long dark = 0, missed = 0, extra = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const bool want = Marked(rendered.pixel(x, y)), got = Marked(strips.pixel(x, y));
            dark += want;
            if (band[size_t(y * rendered.width() + x)])
                continue;
            missed += want && !got;
            extra += got && !want;
        }
    ASSERT_GT(dark, 0);
    EXPECT_LT(double(missed) / double(dark), 0.005) << missed << " of " << dark << " filled pixels not hatched";
    EXPECT_LT(double(extra) / double(dark), 0.005) << extra << " hatched pixels the renderer leaves empty";
}

class HatchSvgTest : public ::testing::Test
{
protected:
    void SetUp() override { gf_SetCfg(&m_cfg); }
    void TearDown() override { gf_SetCfg(nullptr); }

    // The hatch of the children, 45 degree lines 0.1 mm apart, the outlines taken as one.
    static std::unique_ptr<CEntHatchGroup> Hatch(std::vector<CEntity*> children)
    {
        auto hatch = std::make_unique<CEntHatchGroup>();
        hatch->m_hatchParam[0] = Lines45();
        for (CEntity* c : children)
            c->InsertToChildTail(hatch.get());
        hatch->ReHatchFill();
        return hatch;
    }

    // The file imported and put at 18 mm, its drawing's corner at the origin.
    CEntVectorFile* Import(const QString& name, const QByteArray& svg, unsigned flag = 0)
    {
        EXPECT_TRUE(m_dir.writeFile(name, svg));
        auto* file = new CEntVectorFile;
        file->SetFlag(flag);
        EXPECT_EQ(file->ImportFile(m_dir.filePath(name)), 1);
        // Imported at 1 mm a unit with Y up: user unit (u, v) at (u, -v).
        CMatrix2d scale, move;
        scale.Scale(0.0, 0.0, SIZE_MM / 30, SIZE_MM / 30);
        move.Move(0.0, SIZE_MM);
        file->Transform(scale * move);
        return file;
    }

    // An AI file whose points are the drawings' user units in millimetres (AiPolygon), imported
    // at 18 mm: its hatch against the renderer's picture of the same drawing as SVG.
    void ExpectAiFillsAsSvg(const QByteArray& ai, const QByteArray& svg)
    {
        ASSERT_TRUE(m_dir.writeFile("drawing.ai", ai));
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath("drawing.ai")), 1);
        CMatrix2d scale;
        scale.Scale(0.0, 0.0, SIZE_MM / 30, SIZE_MM / 30);
        file->Transform(scale);
        ExpectSameFill(Render(svg), *Hatch({file}));
    }

    // The file of the work folder, its points the drawing's 30 mm, imported whole without a note at
    // 18 mm: its hatch against the picture.
    void ExpectFileFillsAsPicture(const QString& name, const QImage& picture)
    {
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath(name)), 1);
        EXPECT_TRUE(file->GetLastNotes().isEmpty()) << file->GetLastNotes().join('|').toStdString();
        CMatrix2d scale;
        scale.Scale(0.0, 0.0, SIZE_MM / 30, SIZE_MM / 30);
        file->Transform(scale);
        ExpectSameFill(picture, *Hatch({file}));
    }

    // The hatch of a DXF file imported with "Auto connect curve" on or off.
    std::unique_ptr<CEntHatchGroup> HatchDxf(const QByteArray& dxf, bool join)
    {
        EXPECT_TRUE(m_dir.writeFile("part.dxf", dxf));
        auto* file = new CEntVectorFile;
        file->SetFlagBit(VF_AUTOCONNECT, join);
        EXPECT_EQ(file->ImportFile(m_dir.filePath("part.dxf")), 1);
        return Hatch({file});
    }

    // The entity as a document keeps it: written into a record and read back (null when that
    // fails).
    static std::unique_ptr<CEntity> Reread(const CEntity& e)
    {
        CRecordWriter w;
        if (e.Write(w) != 1)
            return nullptr;
        const QByteArray data = w.GetData();
        CRecordReader r(data);
        int res = -1;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
        return res == READENT_OK ? std::move(back) : nullptr;
    }

    // Undo brings back the painted area the file had before an edit, redo the edited one, and
    // the edited one is written.
    static void ExpectUndoAndRedo(CUndoMgr& undo, const CEntity& file, const std::vector<std::vector<Pt2d>>& before)
    {
        std::vector<std::vector<Pt2d>> edited, again;
        ASSERT_TRUE(file.GetPaintedArea(edited));
        ASSERT_TRUE(undo.Undo());
        ASSERT_TRUE(file.GetPaintedArea(again));
        EXPECT_EQ(again, before);
        ASSERT_TRUE(undo.Redo());
        ASSERT_TRUE(file.GetPaintedArea(again));
        EXPECT_EQ(again, edited);
        std::unique_ptr<CEntity> back = Reread(file);
        ASSERT_TRUE(back && back->GetPaintedArea(again));
        EXPECT_EQ(again, edited);
    }

    CTolvexCfg m_cfg;
    TestWorkDir m_dir;
};

} // namespace

TEST_F(HatchSvgTest, ImportedFilesFillWhatTheRendererFills)
{
    std::vector<Logo> files(std::begin(LOGOS), std::end(LOGOS));
    files.insert(files.end(), std::begin(PAINTED), std::end(PAINTED));
    for (const Logo& logo : files) {
        SCOPED_TRACE(logo.name);
        auto hatch = Hatch({Import("logo.svg", logo.svg)});
        ExpectSameFill(Render(logo.svg), *hatch);
    }
}

namespace {

// The summed length of a hatch's lines times their spacing: the area they fill.
double HatchedArea(const CEntHatchGroup& hatch);

} // namespace

// A translucent fill over a black disc of 162.9 mm2 (a tint, a highlight, one of a group) leaves
// the disc marked: grey over black is not white. Saved and read back, it stays so.
TEST_F(HatchSvgTest, TranslucentFillsOverPaintKeepThePaint)
{
    const char* const over[] = {
        R"(fill="#000" fill-opacity="0.05")",
        R"(fill="#fff" opacity="0.3")",
        R"(fill="#fff" fill-opacity="0.5" opacity="0.6")",
    };
    for (const char* paint : over) {
        SCOPED_TRACE(paint);
        const QByteArray svg = QByteArray(HEAD) + R"(<circle cx="15" cy="15" r="7.2"/><ellipse cx="15" cy="11.5" rx="5.5" ry="3.345" )"
                               + paint + "/></svg>";
        ASSERT_TRUE(m_dir.writeFile("disc.svg", svg));
        auto file = std::make_unique<CEntVectorFile>();
        ASSERT_EQ(file->ImportFile(m_dir.filePath("disc.svg")), 1);
        std::unique_ptr<CEntity> back = Reread(*file);
        ASSERT_TRUE(back);
        EXPECT_NEAR(HatchedArea(*Hatch({file.release()})), 162.9, 1.0);
        EXPECT_NEAR(HatchedArea(*Hatch({back.release()})), 162.9, 1.0);
    }
    // Alone on the page the same fills cut nothing and mark nothing.
    const QByteArray alone = QByteArray(HEAD) + R"(<rect x="1" y="1" width="10" height="10"/><ellipse cx="15" cy="11.5" rx="5.5" ry="3.345" )"
                             + over[1] + "/></svg>";
    EXPECT_NEAR(HatchedArea(*Hatch({Import("alone.svg", alone)})), 100 * 0.36, 0.5);
}

// A colour in hsl() is the colour it names: a 10 mm square of 97% lightness over a black 20 mm
// square leaves its place white.
TEST_F(HatchSvgTest, HslColoursPaintTheirColour)
{
    for (const char* light : {"hsl(0, 0%, 97%)", "hsla(200, 50%, 99%, 1)"}) {
        SCOPED_TRACE(light);
        const QByteArray svg = QByteArray(HEAD) + R"(<rect x="5" y="5" width="20" height="20"/><rect x="10" y="10" width="10" height="10" fill=")"
                               + light + "\"/></svg>";
        ASSERT_TRUE(m_dir.writeFile("hsl.svg", svg));
        auto file = std::make_unique<CEntVectorFile>();
        ASSERT_EQ(file->ImportFile(m_dir.filePath("hsl.svg")), 1);
        EXPECT_NEAR(HatchedArea(*Hatch({file.release()})), 300, 1.5);
    }
}

// A group with an opacity is painted first as one picture and laid over what lies beneath at its
// opacity, as the renderer does: white inside a translucent group stays white, nested groups
// and copies by <use> alike. Saved and read back, the area stays.
TEST_F(HatchSvgTest, TranslucentGroupsPaintAsOnePicture)
{
    const QByteArray squares = R"(<rect x="0" y="0" width="20" height="20"/><rect x="5" y="5" width="10" height="10" fill="#fff"/>)";
    const struct
    {
        const char* name;
        QByteArray body;
        double area;   // mm2 at 1 mm a unit
    } cases[] = {
        {"a 50% group of a black 20 mm square and a white 10 mm square on it", R"(<g opacity="0.5">)" + squares + "</g>", 300},
        {"the same squares copied by a 50% use",
         R"(<defs><g id="s">)" + squares + R"(</g></defs><use href="#s" opacity="0.5"/>)", 300},
        {"the same squares in a 40% symbol", R"(<defs><symbol id="s" opacity="0.4">)" + squares + R"(</symbol></defs><use href="#s"/>)", 300},
        {"a 60% group of a black disc under a white disc of the same size",
         R"(<g opacity="0.6"><circle cx="10" cy="10" r="8"/><circle cx="10" cy="10" r="8" fill="#fff"/></g>)", 0},
        {"the squares in a 50% group inside a 50% group", R"(<g opacity="0.5"><g opacity="0.5">)" + squares + "</g></g>", 300},
        // The inner group's white at half over the outer one's black is grey: marked.
        {"a 50% group of a black square and a 50% group of a white square on it",
         R"(<g opacity="0.5"><rect x="0" y="0" width="20" height="20"/><g opacity="0.5">)"
             R"(<rect x="5" y="5" width="10" height="10" fill="#fff"/></g></g>)",
         400},
        // A white square at 97% over the black one leaves it white; at 90% it is grey.
        {"a black square under a 97% group of a white square and a 90% group of a white square",
         R"(<rect x="0" y="0" width="20" height="20"/><g opacity="0.97"><rect x="0" y="0" width="10" height="20" fill="#fff"/></g>)"
             R"(<g opacity="0.9"><rect x="10" y="0" width="10" height="20" fill="#fff"/></g>)",
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="20mm" viewBox="0 0 20 20">)" + c.body
                               + "</svg>";
        ASSERT_TRUE(m_dir.writeFile("group.svg", svg));
        CEntVectorFile file;
        ASSERT_EQ(file.ImportFile(m_dir.filePath("group.svg")), 1);
        std::vector<std::vector<Pt2d>> loops;
        ASSERT_TRUE(file.GetPaintedArea(loops));
        EXPECT_NEAR(LoopsArea(loops), c.area, 1.0);
        std::unique_ptr<CEntity> back = Reread(file);
        ASSERT_TRUE(back && back->GetPaintedArea(loops));
        EXPECT_NEAR(LoopsArea(loops), c.area, 1.0);
    }
    // Over paint, against the renderer's picture of the group drawn on a layer of its own and
    // laid at its opacity (the renderer itself lays a group's opacity on each element).
    const struct
    {
        const char *under, *group;
        double opacity;
    } layered[] = {
        {R"(<rect x="2" y="2" width="12" height="26"/>)",
         R"(<circle cx="15" cy="15" r="9"/><circle cx="15" cy="15" r="9" fill="#fff"/><rect x="20" y="3" width="8" height="8"/>)", 0.6},
        {R"(<rect x="2" y="2" width="26" height="10"/><circle cx="20" cy="20" r="6" fill="#888"/>)",
         R"(<rect x="4" y="4" width="20" height="20" fill="#fff"/><circle cx="14" cy="14" r="6"/><circle cx="16" cy="16" r="4" fill="#fff"/>)",
         0.97},
    };
    for (const auto& c : layered) {
        SCOPED_TRACE(c.group);
        QImage picture = Render(QByteArray(HEAD) + c.under + "</svg>");
        QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QSvgRenderer renderer(QByteArray(HEAD) + c.group + "</svg>");
            QPainter p(&layer);
            renderer.render(&p, QRectF(0, 0, layer.width(), layer.height()));
        }
        {
            QPainter p(&picture);
            p.setOpacity(c.opacity);
            p.drawImage(0, 0, layer);
        }
        const QByteArray svg = QByteArray(HEAD) + c.under + R"(<g opacity=")" + QByteArray::number(c.opacity) + R"(">)" + c.group
                               + "</g></svg>";
        ExpectSameFill(picture, *Hatch({Import("group.svg", svg)}));
    }
}

// A translucent gradient over paint is laid step by step, each by its own colour and opacity:
// the white end of a fade over black is left white. Fades of the same colours in one file are
// each laid once, and a fade in a translucent group is split as the group lays it.
TEST_F(HatchSvgTest, TranslucentGradientsOverPaintLayEachStepByItsColour)
{
    // White from 90% to 50% every 8 mm, twice over black and once more 3 mm on.
    const QByteArray fades =
        R"svg(<defs><linearGradient id="a" gradientUnits="userSpaceOnUse" x2="8" spreadMethod="repeat"><stop offset="0" stop-color="#fff" stop-opacity="0.9"/>)svg"
        R"svg(<stop offset="1" stop-color="#fff" stop-opacity="0.5"/></linearGradient><linearGradient id="b" xlink:href="#a" x1="3" x2="11"/>)svg"
        R"svg(<linearGradient id="c" gradientUnits="userSpaceOnUse" x2="8" spreadMethod="repeat"><stop offset="0" stop-color="#fff" stop-opacity="0.9"/>)svg"
        R"svg(<stop offset="1" stop-color="#fff" stop-opacity="0.5"/></linearGradient></defs><rect x="0" y="0" width="30" height="30"/>)svg";
    // A highlight at 90% white over dark blue (0.91 as laid) on two balls.
    const QByteArray glosses =
        R"svg(<defs><linearGradient id="g" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="0.9"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient></defs>)svg"
        R"svg(<circle cx="8" cy="15" r="7" fill="#0a1a50"/><ellipse cx="8" cy="12" rx="5" ry="4" fill="url(#g)"/>)svg"
        R"svg(<circle cx="22" cy="15" r="7" fill="#0a1a50"/><ellipse cx="22" cy="12" rx="5" ry="4" fill="url(#g)"/>)svg";
    const QByteArray opaque = R"svg(<defs><linearGradient id="o"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>)svg";
    const QByteArray bodies[] = {
        R"svg(<defs><linearGradient id="f"><stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="1" stop-color="#fff"/>)svg"
        R"svg(</linearGradient></defs><rect x="2" y="2" width="26" height="26"/><rect x="1" y="8" width="28" height="14" fill="url(#f)"/>)svg",
        R"svg(<defs><linearGradient id="g" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="1"/>)svg"
        R"svg(<stop offset="0.45" stop-color="#fff" stop-opacity="0.3"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient></defs>)svg"
        R"svg(<rect x="2" y="6" width="26" height="18" rx="6" fill="#203040"/><rect x="4" y="7" width="22" height="8" rx="4" fill="url(#g)"/>)svg",
        R"svg(<defs><radialGradient id="r" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#000" stop-opacity="0.02"/><stop offset="1" stop-color="#000"/>)svg"
        R"svg(</radialGradient></defs><rect x="2" y="2" width="26" height="26" fill="#f4f4f4"/><circle cx="15" cy="15" r="11" fill="url(#r)"/>)svg",
        fades + R"svg(<rect x="1" y="2" width="28" height="12" fill="url(#a)"/><rect x="1" y="16" width="28" height="12" fill="url(#c)"/>)svg",
        fades + R"svg(<rect x="1" y="2" width="28" height="12" fill="url(#b)"/><rect x="1" y="16" width="28" height="12" fill="url(#a)"/>)svg",
        glosses,
        opaque + R"svg(<g opacity="0.5"><rect x="2" y="2" width="26" height="26" fill="url(#o)"/></g>)svg",
        opaque + R"svg(<g opacity="0.7"><g opacity="0.7"><rect x="2" y="2" width="26" height="20" fill="url(#o)"/></g><rect x="2" y="24" width="10" height="4"/></g>)svg",
        // An opaque fade under a veil, and under a 40% group of white.
        opaque + R"svg(<rect x="2" y="2" width="26" height="26" fill="url(#o)"/><rect x="1" y="8" width="28" height="8" fill="#fff" fill-opacity="0.5"/>)svg"
                 R"svg(<g opacity="0.4"><rect x="1" y="20" width="28" height="6" fill="#fff"/></g>)svg",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.constData());
        const QByteArray svg = QByteArray(HEAD).replace("<svg ", "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" ") + body + "</svg>";
        std::unique_ptr<CEntVectorFile> file(Import("fade.svg", svg));
        ExpectSameFill(Render(svg), *Hatch({file->GetTreeCopy()}));
    }
    // Black to white across 80 x 12 mm in a 50% group: white from 88% of the way on, 844.8 mm2
    // marked (not 902.4, as the fade alone would be).
    const QByteArray wide = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="80mm" height="12mm" viewBox="0 0 80 12">)svg" + opaque
                            + R"svg(<g opacity="0.5"><rect width="80" height="12" fill="url(#o)"/></g></svg>)svg";
    ASSERT_TRUE(m_dir.writeFile("wide.svg", wide));
    CEntVectorFile file;
    ASSERT_EQ(file.ImportFile(m_dir.filePath("wide.svg")), 1);
    std::vector<std::vector<Pt2d>> loops;
    ASSERT_TRUE(file.GetPaintedArea(loops));
    EXPECT_NEAR(LoopsArea(loops), 844.8, 2.0);
}

// Two fades side by side, a white one over a black disc and a black one beside it, cost what
// each costs alone (the work handed to the contour library), and mark what each marks alone;
// the second at the first one's corner, within its box's reach, costs about as much.
TEST_F(HatchSvgTest, FadesApartCostWhatEachCostsAlone)
{
    const QByteArray pair = RadialPairSvg(6);
    unsigned long long work[4] = {};
    double area[4] = {};
    for (int half = 0; half < 4; ++half) {
        SCOPED_TRACE(half);
        ASSERT_TRUE(m_dir.writeFile("pair.svg", half < 3 ? RadialPairHalf(pair, half) : RadialPairSvg(6, true)));
        const unsigned long long before = nc_PaintWork();
        CEntVectorFile file;
        ASSERT_EQ(file.ImportFile(m_dir.filePath("pair.svg")), 1);
        std::vector<std::vector<Pt2d>> loops;
        ASSERT_TRUE(file.GetPaintedArea(loops));
        work[half] = nc_PaintWork() - before;
        area[half] = LoopsArea(loops);
    }
    EXPECT_GT(area[1], 1.0);
    EXPECT_GT(area[2], 1.0);
    EXPECT_NEAR(area[0], area[1] + area[2], 1e-6 * area[0]);
    EXPECT_LE(work[0], work[1] + work[2]);
    EXPECT_NEAR(area[3], area[0], 1e-3 * area[0]);
    EXPECT_LE(work[3], 2 * (work[1] + work[2])) << work[3] << " " << work[1] << " " << work[2];
}

namespace {

// The document point of the drawings' user unit (u, v).
Pt2d At(double u, double v)
{
    return Pt2d(u * SIZE_MM / 30, SIZE_MM - v * SIZE_MM / 30);
}

CEntity* DrawnCircle(double u, double v, double r)
{
    return new CEntCircle2d(At(u, v), At(u + r, v));
}

CEntity* DrawnPolygon(const std::vector<Pt2d>& userPts)
{
    std::vector<Pt2d> pts;
    for (const Pt2d& q : userPts)
        pts.push_back(At(q.x, q.y));
    pts.push_back(pts.front());
    auto* curve = new CEntCurve2d(pts.data(), int(pts.size()));
    curve->m_chain.SetCloseFlag(1);
    curve->UpdateBox(UPDATEBOX_SELF);
    return curve;
}

} // namespace

TEST_F(HatchSvgTest, DrawnObjectsFillAsTheSameDrawingImported)
{
    {
        SCOPED_TRACE("a rectangle and a circle that cross");
        auto hatch = Hatch({DrawnPolygon({{4, 6}, {20, 6}, {20, 18}, {4, 18}}), DrawnCircle(20, 20, 7)});
        ExpectSameFill(Render(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <rect x="4" y="6" width="16" height="12"/><circle cx="20" cy="20" r="7"/></svg>)"),
                       *hatch);
    }
    {
        // Drawn outlines fill by how they lie: the triangle lies wholly within the ring's outer
        // circle only, so it is a hole cut from the ring, across the ring's hole too.
        SCOPED_TRACE("ring, T, triangle and dot drawn one by one");
        auto hatch = Hatch({DrawnCircle(15, 15, 14), DrawnCircle(15, 15, 11),
                            DrawnPolygon({{8, 8}, {22, 8}, {22, 11}, {16.5, 11}, {16.5, 23}, {13.5, 23}, {13.5, 11}, {8, 11}}),
                            DrawnPolygon({{19, 16}, {24, 23}, {19, 23}}), DrawnCircle(10, 19, 2.2)});
        ExpectSameFill(Render(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">
  <circle cx="15" cy="15" r="14"/><circle cx="15" cy="15" r="11" fill="white"/>
  <path fill="white" d="M19,16 L24,23 L19,23 Z"/>
  <path d="M8,8 L22,8 L22,11 L16.5,11 L16.5,23 L13.5,23 L13.5,11 L8,11 Z"/><circle cx="10" cy="19" r="2.2"/></svg>)"),
                       *hatch);
    }
}

// Every fill rule in every drawing direction: an outline inside another and two that cross,
// in one path.
TEST_F(HatchSvgTest, BothFillRulesInBothDirections)
{
    const char* const inner[] = {"M15,9 A6,6 0 1 1 14.99,9 Z", "M15,9 A6,6 0 1 0 15.01,9 Z"};
    const char* const crossing[] = {"M20,8 A7,7 0 1 1 19.99,8 Z", "M20,8 A7,7 0 1 0 20.01,8 Z"};
    for (const char* rule : {"nonzero", "evenodd"})
        for (const auto* second : {&inner, &crossing})
            for (const char* d : *second) {
                const QByteArray svg = QByteArray(HEAD) + "<path fill-rule=\"" + rule
                                       + "\" d=\"M12,3 A12,12 0 1 1 11.99,3 Z " + d + "\"/></svg>";
                SCOPED_TRACE(svg.constData());
                auto hatch = Hatch({Import("rule.svg", svg)});
                ExpectSameFill(Render(svg), *hatch);
            }
}

// Random files: elements of one to three outlines each (nested three or four deep, or crossing),
// drawn either way round, filled by either rule, black or white, laid in paint order.
TEST_F(HatchSvgTest, RandomPaintedFilesFillWhatTheRendererFills)
{
    std::mt19937 rng(74);
    const auto uniform = [&rng](double lo, double hi) { return lo + (hi - lo) * double(rng()) / 4294967296.0; };
    const auto circle = [](double cx, double cy, double r, bool ccw) {
        return QString::asprintf("M%.3f,%.3f A%.3f,%.3f 0 1 %d %.3f,%.3f Z ", cx, cy - r, r, r, ccw ? 0 : 1,
                                 cx + (ccw ? 0.01 : -0.01), cy - r)
            .toUtf8();
    };
    for (int file = 0; file < 16; ++file) {
        QByteArray svg = HEAD;
        const int elements = 2 + int(rng() % 3);
        for (int e = 0; e < elements; ++e) {
            QByteArray d;
            const double cx = uniform(9, 21), cy = uniform(9, 21);
            if (rng() % 2) {
                // Nested three or four deep.
                const int depth = 3 + int(rng() % 2);
                double r = uniform(6, 8.5);
                for (int k = 0; k < depth; ++k, r *= uniform(0.55, 0.75))
                    d += circle(cx + uniform(-0.5, 0.5), cy + uniform(-0.5, 0.5), r, rng() % 2);
            } else {
                const int n = 1 + int(rng() % 3);
                for (int k = 0; k < n; ++k)
                    d += circle(cx + uniform(-4, 4), cy + uniform(-4, 4), uniform(2.5, 6), rng() % 2);
            }
            const bool white = e > 0 && rng() % 3 == 0;
            svg += "<path fill-rule=\"" + QByteArray(rng() % 2 ? "evenodd" : "nonzero") + "\" fill=\""
                   + QByteArray(white ? "#ffffff" : "#000000") + "\" d=\"" + d.trimmed() + "\"/>";
        }
        svg += "</svg>";
        SCOPED_TRACE(svg.constData());
        auto hatch = Hatch({Import("random.svg", svg)});
        ExpectSameFill(Render(svg), *hatch);
    }
}

// What paints nothing is not imported: it is neither filled nor marked.
TEST_F(HatchSvgTest, ElementsThatPaintNothingAreNotImported)
{
    const char* const nothing[] = {
        R"(<rect x="0" y="0" width="30" height="30" style="fill:none;opacity:0"/>)",
        R"(<rect x="0" y="0" width="30" height="30" fill="none"/>)",
        R"(<rect x="0" y="0" width="30" height="30" fill="black" fill-opacity="0"/>)",
        R"(<g opacity="0"><rect x="0" y="0" width="30" height="30"/></g>)",
        R"(<rect x="0" y="0" width="30" height="30" visibility="hidden"/>)",
        R"(<rect x="0" y="0" width="30" height="30" display="none"/>)",
        R"(<rect x="0" y="0" width="30" height="30" fill="none" stroke="black" stroke-width="0"/>)",
    };
    for (const char* element : nothing) {
        SCOPED_TRACE(element);
        const QByteArray svg = QByteArray(HEAD) + element + R"(<rect x="10" y="10" width="5" height="5"/></svg>)";
        std::unique_ptr<CEntVectorFile> file(Import("nothing.svg", svg));
        EXPECT_EQ(file->GetChildCnt(), 1);
        EXPECT_NEAR(file->GetBox().Width(), 3.0, 1e-6);
    }
    // CSS colours carry their alpha last: #RRGGBBAA and #RGBA with alpha 0 paint nothing, and
    // with alpha 1 they paint.
    for (const char* fill : {"#00000000", "#0000"}) {
        const QByteArray svg = QByteArray(HEAD) + R"(<rect x="0" y="0" width="30" height="30" fill=")" + fill
                               + R"("/><rect x="10" y="10" width="5" height="5" fill="#000000ff"/></svg>)";
        std::unique_ptr<CEntVectorFile> file(Import("alpha.svg", svg));
        EXPECT_EQ(file->GetChildCnt(), 1) << fill;
    }
    // An outline drawn only as a stroke is kept, and a filled path without Z keeps its open outline.
    const QByteArray kept = QByteArray(HEAD) + R"(<rect x="0" y="0" width="30" height="30" fill="none" stroke="red"/>)"
                            + R"(<path d="M3,3 L27,3 L15,27"/></svg>)";
    std::unique_ptr<CEntVectorFile> file(Import("kept.svg", kept));
    ASSERT_EQ(file->GetChildCnt(), 2);
    EXPECT_FALSE(file->GetChildTail()->GetSectChain()->IsClosed());
}

namespace {

// The summed length of a hatch's lines times their spacing: the area they fill.
double HatchedArea(const CEntHatchGroup& hatch)
{
    double len = 0;
    const CEntity* fill = hatch.GetFillEntity();
    for (const CEntity* c = fill ? fill->GetChildHead() : nullptr; c; c = c->GetNext()) {
        std::vector<Pt2d> pts;
        for (const CSectObject* s = c->GetSectChain()->GetSectHead(); s; s = s->GetNext())
            s->GetPolyline(0.001, pts);
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            len += pts[k].Distance(pts[k + 1]);
    }
    return len * SPACING_MM;
}

} // namespace

// AI files: f and F fill by non-zero winding, f* by even-odd, S only strokes; a white fill cuts.
TEST_F(HatchSvgTest, AiFillOperatorsKeepTheirRules)
{
    // Squares of 10 mm (28.35 pt), the second drawn the same way over the first's corner.
    const QByteArray a = "0 0 m 28.35 0 l 28.35 28.35 l 0 28.35 l h\n";
    const QByteArray b = "14.17 14.17 m 42.52 14.17 l 42.52 42.52 l 14.17 42.52 l h\n";
    const QByteArray inner = "7.09 7.09 m 21.26 7.09 l 21.26 21.26 l 7.09 21.26 l h\n";
    // A 20 mm square and a 10 mm window in its middle drawn the other way round.
    const QByteArray plate = "0 0 m 56.69 0 l 56.69 56.69 l 0 56.69 l h\n";
    const QByteArray window = "14.17 14.17 m 14.17 42.52 l 42.52 42.52 l 42.52 14.17 l h\n";
    const struct
    {
        const char* name;
        QByteArray ai;
        double area;   // mm2
    } cases[] = {
        {"f: crossing squares unite", a + b + "f\n", 175},
        {"F: a square inside another drawn the same way fills it", a + inner + "F\n", 100},
        {"f*: crossing squares leave their overlap", a + b + "f*\n", 150},
        {"f*: a square inside another is a hole", a + inner + "f*\n", 75},
        {"a white fill over a black one cuts it", "0 g\n" + a + "f\n1 g\n" + inner + "f\n", 75},
        {"a stroked outline inside a filled square adds nothing", "0 g\n" + a + "f\n" + inner + "S\n", 100},
        // A compound path's subpaths are one element, each written with its own operator.
        {"a compound path's reversed window stays open", "*u\n" + plate + "f\n" + window + "f\n*U\n", 300},
        {"a compound path by even-odd", "*u\n" + plate + "f*\n" + inner + "f*\n*U\n", 375},
        {"white outlined type on a black plate keeps its counter",
         "0 g\n" + plate + "f\n1 g\n*u\n" + a + "f\n" + "7.09 7.09 m 7.09 21.26 l 21.26 21.26 l 21.26 7.09 l h\nf\n*U\n",
         400 - 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_dir.writeFile("paint.ai", "%!PS\n" + c.ai));
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath("paint.ai")), 1);
        auto hatch = Hatch({file});
        EXPECT_NEAR(HatchedArea(*hatch), c.area, c.area * 0.01);
    }
}

namespace {

// A polygon of the drawings' user units as an AI path: 1 unit = 1 mm, Y up from the drawing's
// foot, so that the import placed as Import places an SVG lies where the SVG's picture does.
QByteArray AiPolygon(const std::vector<Pt2d>& pts)
{
    const double pt = 72 / 25.4;
    QByteArray out;
    for (size_t k = 0; k < pts.size(); ++k)
        out += QByteArray::number(pts[k].x * pt) + ' ' + QByteArray::number((30 - pts[k].y) * pt) + (k ? " l\n" : " m\n");
    return out + "h\n";
}

QByteArray SvgPolygon(const std::vector<Pt2d>& pts)
{
    QByteArray out;
    for (size_t k = 0; k < pts.size(); ++k)
        out += (k ? " L" : "M") + QByteArray::number(pts[k].x) + ',' + QByteArray::number(pts[k].y);
    return out + " Z ";
}

} // namespace

// Outlined type as an AI compound path against the same outlines as one SVG path: counters
// stay open, black on the page and white on a black bar.
TEST_F(HatchSvgTest, AiCompoundPathsFillWhatTheRendererFills)
{
    // An O and a B-like letter whose counters are wound the other way.
    const std::vector<std::vector<Pt2d>> letters = {
        {{3, 5}, {13, 5}, {13, 19}, {3, 19}}, {{6, 8}, {6, 16}, {10, 16}, {10, 8}},
        {{16, 5}, {27, 5}, {27, 19}, {16, 19}}, {{19, 7}, {19, 11}, {24, 11}, {24, 7}}, {{19, 13}, {19, 17}, {24, 17}, {24, 13}}};
    const std::vector<Pt2d> bar = {{1, 3}, {29, 3}, {29, 21}, {1, 21}};
    for (const bool white : {false, true}) {
        SCOPED_TRACE(white ? "white type on a black bar" : "black type");
        QByteArray ai = white ? "0 g\n" + AiPolygon(bar) + "f\n1 g\n" : QByteArray("0 g\n");
        QByteArray svg = QByteArray(HEAD) + (white ? "<path d=\"" + SvgPolygon(bar) + "\"/><path fill=\"#fff\" d=\"" : QByteArray("<path d=\""));
        ai += "*u\n";
        for (const auto& l : letters) {
            ai += AiPolygon(l) + "f\n";
            svg += SvgPolygon(l);
        }
        ai += "*U\n";
        svg += "\"/></svg>";
        ExpectAiFillsAsSvg("%!PS-Adobe-3.0\n" + ai + "%%EOF\n", svg);
    }
}

namespace {

constexpr double PT_PER_MM = 72 / 25.4;

QByteArray Num(double v)
{
    return QByteArray::number(v, 'g', 10);
}

// A square of side mm with its corner at (x, y) mm, in points, moved and drawn by the words given
// (the drawing's own, PostScript's or a document's own).
QByteArray PsSquare(double x, double y, double side, const char* move = "m", const char* line = "l", const char* close = "h")
{
    QByteArray out;
    const double pts[][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (const auto& p : pts)
        out += Num(p[0] * PT_PER_MM) + ' ' + Num(p[1] * PT_PER_MM) + ' ' + (&p == &pts[0] ? move : line) + '\n';
    return out + close + '\n';
}

// A document placed in the drawing by the matrix [s 0 0 s dx dy], dx and dy in mm.
QByteArray Placed(double s, double dx, double dy, const QByteArray& inside)
{
    return "gsave\n[" + Num(s) + " 0 0 " + Num(s) + ' ' + Num(dx * PT_PER_MM) + ' ' + Num(dy * PT_PER_MM)
           + "] concat\n%%BeginDocument: logo.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 114 114\n" + inside
           + "%%EOF\n%%EndDocument\ngrestore\n";
}

// The procedures a layout program writes into its prolog to place an EPS.
QByteArray LayoutProlog()
{
    return "%%BeginProlog\n/BeginEPSF {/b4_Inc_state save def /dict_count countdictstack def /op_count count 1 sub def "
           "userdict begin /showpage {} def 0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash "
           "newpath /languagelevel where {pop languagelevel 1 ne {false setstrokeadjust false setoverprint} if} if} bind def\n"
           "/EndEPSF {count op_count sub {pop} repeat countdictstack dict_count sub {end} repeat b4_Inc_state restore} bind def\n"
           "%%EndProlog\n";
}

// A badge to place: a 40 mm square, with a white 20 mm window when asked.
QByteArray Badge(bool window = false)
{
    return "%%BeginDocument: badge.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 114 114\n0 0 0 1 k\n" + PsSquare(0, 0, 40)
           + "f\n" + (window ? "1 g\n" + PsSquare(10, 10, 20) + "f\n" : QByteArray()) + "%%EOF\n%%EndDocument\n";
}

} // namespace

// Art placed in an AI file (an EPS between its marks, placed by a matrix) is marked where the
// matrix puts it and as it paints, written in the drawing's own words, in PostScript's or in
// words its prolog defines; beside it a 10 mm square of the designer's own.
TEST_F(HatchSvgTest, AiPlacedArtIsMarkedWhereItsMatrixPutsIt)
{
    const QByteArray own = "0 g\n" + PsSquare(0, 0, 10) + "f\n";
    const QByteArray epsf = LayoutProlog(), badge = Badge();
    const QByteArray after = PsSquare(20, 20, 10) + "f\n";
    // A document converted from another format, whose prolog defines the words it draws by.
    const QByteArray converted =
        "%%BeginProlog\n/cm {6 array astore concat} bind def\n"
        "/q {gsave} bind def\n/Q {grestore} bind def\n"
        "/re {4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def\n"
        "/f {fill} bind def\n/g {setgray} bind def\n/rg {setrgbcolor} bind def\n/mm {2.83464567 mul} bind def\n%%EndProlog\n"
        "q 0.5 0 0 0.5 0 0 cm 0 g 0 0 113.385827 113.385827 re f 1 1 1 rg 28.3464567 28.3464567 56.6929134 56.6929134 re f Q\n"
        "0 g 30 mm 0 10 mm dup re f\n";
    const QByteArray ellipse = "newpath\n" + Num(20 * PT_PER_MM) + ' ' + Num(20 * PT_PER_MM) + " translate\n2 1 scale\n0 0 "
                               + Num(5 * PT_PER_MM) + " 0 360 arc\n";
    const QByteArray prolog = "%%BeginProlog\n/mt /moveto load def\n/lt {lineto} bind def\n/fl { fill } def\n"
                              "/sq {0 0 moveto 9 0 lineto 9 9 lineto fill} bind def\n%%EndProlog\n";
    const struct
    {
        const char* name;
        QByteArray ai;
        double area;             // mm2
        const char* said = "";   // in a note, when there is one
    } cases[] = {
        {"a 40 mm square at a quarter, 50 mm to the right",
         own + Placed(0.25, 50, 0, "0 0 0 1 k\n" + PsSquare(0, 0, 40) + "f\n"), 200},
        {"a 40 mm square with a white window at 0.4, 26 mm to the right",
         own + Placed(0.4, 26, 0, "0 0 0 1 k\n" + PsSquare(0, 0, 40) + "f\n0 0 0 0 k\n" + PsSquare(10, 10, 20) + "f\n"),
         100 + 16 * 16 - 8 * 8},
        {"in plain PostScript", own + Placed(1, 20, 0, "0 setgray newpath\n" + PsSquare(0, 0, 10, "moveto", "lineto", "closepath") + "fill\n"),
         200},
        {"in words its prolog defines", own + Placed(1, 20, 0, prolog + PsSquare(0, 0, 10, "mt", "lt", "") + "fl\n"), 200},
        {"moved and scaled by its own words",
         own + Placed(0.5, 20, 0, "28.3464567 0 translate 2 2 scale\n" + PsSquare(0, 0, 10) + "f\n"), 200},
        {"moved and scaled by numbers it names, its names ending with it",
         own + Placed(1, 20, 0, "/f 0.5 def\n/d 28.3464567 def\nd 0 translate f f scale\n" + PsSquare(0, 0, 20) + "fill\n")
             + after,
         300},
        {"a disc drawn by arc", own + Placed(1, 20, 0, "newpath 14.17322835 14.17322835 14.17322835 0 360 arc fill\n"),
         100 + std::numbers::pi * 25},
        {"placed in a placed document", own + Placed(0.5, 20, 0, Placed(0.5, 0, 0, PsSquare(0, 0, 40) + "f\n")), 200},
        {"in the wrapper a layout program writes around it",
         own + "/b4_Inc_state save def\n/dict_count countdictstack def\n/op_count count 1 sub def\nuserdict begin\n"
               "/showpage {} def\n0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\n"
               "/languagelevel where {pop languagelevel 1 ne {false setstrokeadjust false setoverprint} if} if\n"
               "56.6929134 0 translate 0.25 0.25 scale\n%%BeginDocument: logo.eps\n%%BeginProlog\n"
               "/Np {newpath} bind def /m {moveto} def /f {fill} def /A {pop} def\n%%EndProlog\n0 A\nNp\n"
               + PsSquare(0, 0, 40) + "f\nshowpage\n%%EOF\n%%EndDocument\n"
               "count op_count sub {pop} repeat\ncountdictstack dict_count sub {end} repeat\nb4_Inc_state restore\n"
               + PsSquare(20, 20, 10) + "f\n",
         300},
        // The art after a placed document is drawn as if it had not been placed.
        {"placed by the layout program's procedures",
         epsf + own + "{} settransfer\nBeginEPSF\n56.6929134 0 translate 0.25 0.25 scale\n" + badge + "EndEPSF\n" + after, 300},
        {"placed by them in a placed document, in a gsave",
         epsf + own + "gsave\nBeginEPSF\n56.6929134 0 translate 0.5 0.5 scale\n%%BeginDocument: outer.eps\nBeginEPSF\n"
             "0.5 0.5 scale\n" + badge + "EndEPSF\n" + PsSquare(40, 0, 20) + "f\n%%EOF\n%%EndDocument\nEndEPSF\ngrestore\n"
             + after,
         400},
        {"placed turned, a gsave left open inside the layout program's procedures",
         epsf + own + "BeginEPSF\ngsave\n85.0393701 0 translate 90 rotate 0.25 0.25 scale\n" + badge + "EndEPSF\n" + after, 300},
        {"placed by setmatrix of an array", own + "gsave\n[0.25 0 0 0.25 56.6929134 0] setmatrix\n" + badge + "grestore\n" + after,
         300},
        {"a procedure of the prolog that never ends", "%%BeginProlog\n/broken {0 0 moveto\n%%EndProlog\n" + own, 100},
        {"placed in a clip group", own + "q\n" + PsSquare(0, 0, 60) + "W n\n[0.25 0 0 0.25 56.6929134 0] concat\n" + badge
                                       + "Q\n" + after,
         300, "Clipping masks"},
        {"an ellipse drawn by a scaled matrix set back", own + "matrix currentmatrix\n" + ellipse + "setmatrix\nfill\n"
                                                             + PsSquare(32, 0, 10) + "f\n",
         200 + std::numbers::pi * 50},
        {"the matrix set back by a name",
         own + "/m0 matrix currentmatrix def\n" + ellipse + "m0 setmatrix\nfill\n" + PsSquare(32, 0, 10) + "f\n",
         200 + std::numbers::pi * 50},
        {"a placement ended by a restore the reader cannot follow",
         own + "gsave\n[0.25 0 0 0.25 56.6929134 0] concat\n" + badge + "true {grestore} if\n" + after, 300,
         "drawn without its matrix"},
        {"converted art in words its prolog defines", own + Placed(1, 20, 0, converted),
         500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_dir.writeFile("placed.ai", "%!PS-Adobe-3.0\n" + c.ai + "%%EOF\n"));
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath("placed.ai")), 1);
        const QString notes = file->GetLastNotes().join('|');
        if (*c.said)
            EXPECT_TRUE(notes.contains(QLatin1String(c.said))) << notes.toStdString();
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.toStdString();
        auto hatch = Hatch({file});
        EXPECT_NEAR(HatchedArea(*hatch), c.area, c.area * 0.01);
        // Nothing is hatched left of or below the designer's square (the page's corner).
        const Box2d box = hatch->GetFillEntity()->GetBox();
        EXPECT_GT(box.x1, -0.1);
        EXPECT_GT(box.y1, -0.1);
    }
}

// The placed square with its white window against the same picture drawn by the renderer: the
// window leaves its own square white, and the designer's square whole.
TEST_F(HatchSvgTest, AiPlacedArtFillsWhatTheRendererFills)
{
    const QByteArray svg = QByteArray(HEAD) + R"(<rect x="2" y="2" width="10" height="10"/>)"
                           + R"(<rect x="14" y="12" width="16" height="16"/><rect x="18" y="16" width="8" height="8" fill="#fff"/></svg>)";
    const QByteArray ai = "%!PS-Adobe-3.0\n0 g\n" + AiPolygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}}) + "f\n"
                          + Placed(0.4, 14, 2, "0 0 0 1 k\n" + PsSquare(0, 0, 40) + "f\n1 g\n" + PsSquare(10, 10, 20) + "f\n")
                          + "%%EOF\n";
    ExpectAiFillsAsSvg(ai, svg);
    // Placed by a layout program's procedures, the designer's square after it black as before.
    const QByteArray afterSvg = QByteArray(HEAD) + R"(<rect x="2" y="18" width="10" height="10"/>)"
                                + R"(<rect x="14" y="4" width="16" height="16"/><rect x="18" y="8" width="8" height="8" fill="#fff"/>)"
                                + R"(<rect x="2" y="2" width="10" height="10"/></svg>)";
    const QByteArray afterAi = "%!PS-Adobe-3.0\n" + LayoutProlog() + "0 g\n" + PsSquare(2, 2, 10) + "f\nBeginEPSF\n"
                               + Num(14 * PT_PER_MM) + ' ' + Num(10 * PT_PER_MM) + " translate 0.4 0.4 scale\n" + Badge(true)
                               + "EndEPSF\n" + PsSquare(2, 18, 10) + "f\n%%EOF\n";
    ExpectAiFillsAsSvg(afterAi, afterSvg);
}

// A sheet of white on black: each colour word of PostScript paints its colour, white cutting a
// window from the black sheet and a dark colour marking a square beside it.
TEST_F(HatchSvgTest, AiColourWordsPaintTheirColours)
{
    const std::vector<Pt2d> sheet = {{2, 2}, {22, 2}, {22, 22}, {2, 22}}, window = {{7, 7}, {17, 7}, {17, 17}, {7, 17}},
                            beside = {{24, 2}, {29, 2}, {29, 7}, {24, 7}};
    const QByteArray svg = QByteArray(HEAD) + R"(<rect x="2" y="2" width="20" height="20"/>)"
                           + R"(<rect x="7" y="7" width="10" height="10" fill="#fff"/><rect x="24" y="2" width="5" height="5"/></svg>)";
    const struct
    {
        const char* name;
        const char* white;
        const char* dark;
    } cases[] = {
        {"hue, saturation and brightness", "0.3 0 1 sethsbcolor", "0.6667 1 1 sethsbcolor"},
        {"setcolor in DeviceRGB", "/DeviceRGB setcolorspace 1 1 1 setcolor", "0 0 0.5 setcolor"},
        {"setcolor in DeviceGray", "/DeviceGray setcolorspace 1 setcolor", "0.2 setcolor"},
        {"setcolor in DeviceCMYK given as an array", "[/DeviceCMYK] setcolorspace 0 0 0 0 setcolor", "0 0 0 1 setcolor"},
        {"setcolor in the space setrgbcolor chose", "0 0 0 setrgbcolor 1 1 1 setcolor", "0 0 0 setcolor"},
        {"a colour space begins black", "/DeviceRGB setcolorspace 1 1 1 setcolor", "/DeviceCMYK setcolorspace"},
        {"the colour taken back in another space", "1 1 1 setrgbcolor currenthsbcolor sethsbcolor",
         "0 0 0.5 setrgbcolor currentcmykcolor setcmykcolor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray ai = "%!PS-Adobe-3.0\n0 g\n" + AiPolygon(sheet) + "f\n" + c.white + '\n' + AiPolygon(window) + "f\n"
                              + c.dark + '\n' + AiPolygon(beside) + "f\n%%EOF\n";
        ExpectAiFillsAsSvg(ai, svg);
    }
}

namespace {

// A PostScript page of the drawing's 30 mm, lengths in mm (the word mm), ending with showpage.
QByteArray Eps(const QByteArray& body)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 86 86\n/mm {2.834645669 mul} def\n" + body + "\nshowpage\n%%EOF\n";
}

constexpr double PAGE_PT = 30 * PT_PER_MM;

} // namespace

// PostScript programs as a PostScript interpreter runs them: words the file defines in its
// prolog, procedures with dictionaries of their own, matrices kept by name, drawing words of
// every kind, loops and conditions. Each is filled where Ghostscript's picture of it is painted.
TEST_F(HatchSvgTest, EpsProgramsFillWhatTheInterpreterPaints)
{
    const QByteArray ellipse =
        "/ellipsedict 8 dict def ellipsedict /mtrx matrix put\n"
        "/ellipse {ellipsedict begin /endangle exch def /startangle exch def /yrad exch def /xrad exch def /y exch def "
        "/x exch def /savematrix mtrx currentmatrix def x y translate xrad yrad scale 0 0 1 startangle endangle arc "
        "savematrix setmatrix end} def\n";
    const auto corner = [](const char* word, const char* x1, const char* y1, const char* x2, const char* y2) {
        return QByteArray(x1) + " mm " + y1 + " mm " + x2 + " mm " + y2 + " mm 4 mm " + word
               + (QByteArray(word) == "arcto" ? " 4 {pop} repeat\n" : "\n");
    };
    const auto rounded = [&](const char* word) {
        return "newpath 6 mm 2 mm moveto\n" + corner(word, "28", "2", "28", "28") + corner(word, "28", "28", "2", "28")
               + corner(word, "2", "28", "2", "2") + corner(word, "2", "2", "28", "2") + "closepath fill\n"
               + "1 setgray 10 mm 10 mm 10 mm 10 mm rectfill\n";
    };
    const struct
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"a colour word of its prolog makes a window white",
         "%%BeginProlog\n/rgb {setrgbcolor} bind def\n%%EndProlog\n0 0 0 rgb 2 mm 2 mm 20 mm 20 mm rectfill\n1 1 1 rgb 7 mm 7 mm 10 mm 10 mm rectfill\n"},
        {"a path procedure of its prolog draws a disc",
         "%%BeginProlog\n/dsc {0 360 arc closepath} bind def\n%%EndProlog\nnewpath 15 mm 15 mm 10 mm dsc fill\n"},
        {"a prolog of short words",
         "%%BeginProlog\n/bd {bind def} bind def /mo {moveto} bd /mt /moveto load def /li {lineto} bd /cp {closepath} bd "
         "/fi {fill} bd\n%%EndProlog\nnewpath 2 mm 2 mm mo 12 mm 2 mm li 12 mm 12 mm li cp fi\nnewpath 15 mm 15 mm mt 28 mm 15 mm li 15 mm 28 mm li cp fi\n"},
        {"a procedure with a dictionary and names of its own",
         "/sq {4 dict begin /s exch def /y exch def /x exch def newpath x y moveto s 0 rlineto 0 s rlineto s neg 0 rlineto "
         "closepath fill end} def\n3 mm 3 mm 12 mm sq 16 mm 16 mm 10 mm sq\n"},
        {"the ellipse procedure of a dictionary", ellipse + "newpath 15 mm 15 mm 12 mm 6 mm 0 360 ellipse fill\n"
                                                            "newpath 8 mm 25 mm 4 mm 3 mm 0 360 ellipse fill\n"},
        {"matrices kept by name",
         "/A matrix currentmatrix def 0.5 0.5 scale /B matrix currentmatrix def\nA setmatrix 2 mm 2 mm 10 mm 10 mm rectfill\n"
         "B setmatrix 30 mm 30 mm 20 mm 20 mm rectfill\n"},
        {"a matrix array by name", "/Mx [0.5 0 0 0.5 14.17 14.17] def\nMx concat 0 0 20 mm 20 mm rectfill\n"},
        {"a page matrix set back twice",
         "/pm matrix currentmatrix def\n2 2 scale 1 mm 1 mm 5 mm 5 mm rectfill pm setmatrix\n"
         "0.5 0.5 scale 30 mm 30 mm 10 mm 10 mm rectfill pm setmatrix\n20 mm 2 mm 6 mm 6 mm rectfill\n"},
        {"a rounded rectangle by arcto", rounded("arcto")},
        {"a rounded rectangle by arct", rounded("arct")},
        {"a form painted twice",
         "<< /FormType 1 /BBox [0 0 100 100] /Matrix [1 0 0 1 0 0] /PaintProc {pop 0 0 10 mm 10 mm rectfill} >> /F exch def\n"
         "3 mm 3 mm translate F execform 12 mm 12 mm translate F execform\n"},
        {"a word defined in both branches of a language-level condition",
         "/languagelevel where {pop languagelevel 2 ge} {false} ifelse\n{/box {rectfill} bind def}\n"
         "{/box {4 -2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath fill} bind def} ifelse\n"
         "1 setgray 0 setgray 3 mm 3 mm 20 mm 20 mm box\n"},
        {"loops and conditions",
         "0 1 3 {/i exch def i 7 mm mul 2 mm add 2 mm 5 mm 5 mm rectfill} for\n2 {newpath} repeat\n"
         "[1 2 3] {7 mm mul 10 mm 5 mm 5 mm rectfill} forall\ntrue {2 mm 20 mm 5 mm 5 mm rectfill} if\n"
         "false {} {12 mm 20 mm 5 mm 5 mm rectfill} ifelse\n"},
    };
    // Ghostscript's pictures, one page each, made at once.
    QByteArray pages;
    for (const auto& c : cases)
        pages += "save\n" + Eps(c.body) + "restore\n";
    ASSERT_TRUE(m_dir.writeFile("pages.ps", pages));
    const std::vector<QImage> pictures = GsPictures(m_dir.filePath("pages.ps"), m_dir.filePath("page"), int(30 * PX), PAGE_PT);
    ASSERT_EQ(pictures.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& picture = pictures[size_t(&c - cases)];
        ASSERT_TRUE(m_dir.writeFile("program.eps", Eps(c.body)));
        ExpectFileFillsAsPicture("program.eps", picture);
    }
}

// An AI file as design programs write it today, PDF inside: a disc with a window, a fade and a
// text whose glyphs are the font's, marked where Ghostscript paints the PDF.
TEST_F(HatchSvgTest, PdfBasedAiFillsWhatTheInterpreterPaints)
{
    const QByteArray eps = Eps(
        "newpath 15 mm 18 mm 10 mm 0 360 arc fill\n1 setgray 12 mm 15 mm 6 mm 6 mm rectfill\n0 setgray\n"
        "/Helvetica-Bold findfont 9 mm scalefont setfont 3 mm 2 mm moveto (TLX) show\n"
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 8 mm 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [0] /C1 [1] /N 1 >> >> /sh exch def\ngsave newpath 22 mm 2 mm moveto 6 mm 0 rlineto 0 12 mm rlineto -6 mm 0 "
        "rlineto closepath clip 22 mm 0 translate sh shfill grestore\n");
    ASSERT_TRUE(m_dir.writeFile("logo.eps", eps));
    ASSERT_TRUE(GsPdf(m_dir.filePath("logo.eps"), m_dir.filePath("logo.ai"), PAGE_PT));
    QFile pdf(m_dir.filePath("logo.ai"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    ASSERT_TRUE(bytes.contains("/FontFile")) << "the text is to reach the reader as a font";
    const std::vector<QImage> picture = GsPictures(m_dir.filePath("logo.ai"), m_dir.filePath("logo"), int(30 * PX), PAGE_PT);
    ASSERT_EQ(picture.size(), 1u);
    ExpectFileFillsAsPicture("logo.ai", picture[0]);
}

// A part drawn with LINE entities around round holes, as older CAD programs write it: the hatch
// fills only the holes and says it left the lines out, where, and how to join them; joined on
// import, the part fills.
TEST_F(HatchSvgTest, ADxfPartOfLinesSaysItsLinesWereLeftOut)
{
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    const double c[][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    for (int k = 0; k < 4; ++k)
        dxf += "0\nLINE\n8\n0\n10\n" + QByteArray::number(c[k][0]) + "\n20\n" + QByteArray::number(c[k][1]) + "\n11\n"
               + QByteArray::number(c[(k + 1) % 4][0]) + "\n21\n" + QByteArray::number(c[(k + 1) % 4][1]) + "\n";
    dxf += "0\nCIRCLE\n8\n0\n10\n8\n20\n10\n40\n3\n0\nCIRCLE\n8\n0\n10\n22\n20\n10\n40\n3\n0\nENDSEC\n0\nEOF\n";
    const double holes = 2 * std::numbers::pi * 9;
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "joined on import" : "as written");
        auto hatch = HatchDxf(dxf, join);
        EXPECT_NEAR(HatchedArea(*hatch), join ? 600 - holes : holes, 2.0);
        EXPECT_EQ(hatch->IsOpenLeftOut(), !join);
        const QString said = hatch->GetOpenCurvesText();
        if (!join)
            EXPECT_TRUE(said.contains("4 curves") && said.contains("(0.00, 0.00) and (30.00, 20.00)")
                        && said.contains("Auto connect curve"))
                << said.toStdString();
        else
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    }
}

namespace {

// DXF entities written as CAD programs write them, in millimetres.
QByteArray DxfNum(double v)
{
    return QByteArray::number(v, 'f', 6);
}

QByteArray DxfLine(Pt2d a, Pt2d b)
{
    return "0\nLINE\n8\n0\n10\n" + DxfNum(a.x) + "\n20\n" + DxfNum(a.y) + "\n11\n" + DxfNum(b.x) + "\n21\n" + DxfNum(b.y) + "\n";
}

QByteArray DxfClosedPolyline(const std::vector<Pt2d>& pts)
{
    QByteArray d = "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(qsizetype(pts.size())) + "\n70\n1\n";
    for (const Pt2d& p : pts)
        d += "10\n" + DxfNum(p.x) + "\n20\n" + DxfNum(p.y) + "\n";
    return d;
}

QByteArray DxfArc(Pt2d c, double r, double from, double to)
{
    return "0\nARC\n8\n0\n10\n" + DxfNum(c.x) + "\n20\n" + DxfNum(c.y) + "\n40\n" + DxfNum(r) + "\n50\n" + DxfNum(from) + "\n51\n"
           + DxfNum(to) + "\n";
}

QByteArray DxfFile(const QByteArray& entities)
{
    return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The sides of a polygon as LINEs, each cut into two overlapping pieces when overlap is given
// (the first 60% of the side and the last 60%), else with gap left at each corner.
QByteArray DxfSides(const std::vector<Pt2d>& pts, double gap, bool overlap)
{
    QByteArray d;
    for (size_t k = 0; k < pts.size(); ++k) {
        const Pt2d a = pts[k], b = pts[(k + 1) % pts.size()];
        const Pt2d ab = b - a;
        if (overlap) {
            d += DxfLine(a, a + ab * 0.6) + DxfLine(a + ab * 0.4, b);
        } else {
            const double len = ab.Length();
            d += DxfLine(a, a + ab * ((len - gap) / len));
        }
    }
    return d;
}

} // namespace

// CAD pieces that nearly meet: a square of LINEs with 0.005 mm gaps at its corners fills with
// "Auto connect curve" on, as the fill itself takes ends 0.01 mm apart as meeting; without it
// the hatch says that connecting them helps. An L-plate whose edges are each two overlapping
// LINEs cannot be joined end to end: the hatch names the pieces that stay open instead of
// advising a switch that cannot help.
TEST_F(HatchSvgTest, CadPiecesThatNearlyMeetFillOrAreNamed)
{
    const std::vector<Pt2d> square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const std::vector<Pt2d> plate = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {0, 20}};
    const struct
    {
        const char* name;
        QByteArray dxf;
        bool join;
        double area;
        bool advised;
        std::vector<const char*> named;
    } cases[] = {
        {"square with gaps, joined on import", DxfSides(square, 0.005, false), true, 400, false, {}},
        {"square with gaps, as written", DxfSides(square, 0.005, false), false, 0, true, {}},
        {"L-plate of overlapping pieces, joined on import", DxfSides(plate, 0, true), true, 0, false,
         {"6 curves", "(12.00, 0.00)", "(30.00, 6.00)"}},
        {"L-plate of overlapping pieces, as written", DxfSides(plate, 0, true), false, 0, false, {"12 curves"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hatch = HatchDxf(DxfFile(c.dxf), c.join);
        EXPECT_NEAR(HatchedArea(*hatch), c.area, 2.0);
        const QString said = hatch->GetOpenCurvesText();
        EXPECT_EQ(said.isEmpty(), c.area > 0) << said.toStdString();
        EXPECT_EQ(said.contains("Auto connect curve"), c.advised) << said.toStdString();
        for (const char* part : c.named)
            EXPECT_TRUE(said.contains(part)) << part << ": " << said.toStdString();
    }
}

// A plate of LINEs whose corners are all open wider than pieces that nearly meet (0.12, 0.5
// and 3 mm on sides of 20) is left out of the fill beside a plate that fills, and is named by
// its sides, with "Auto connect curve" on or off; three such sides, the fourth missing, make
// no plate and are not told of.
TEST_F(HatchSvgTest, APlateLeftOutIsNamedHoweverWideItsGaps)
{
    const std::vector<Pt2d> square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const QByteArray filled = DxfClosedPolyline({{30, 0}, {40, 0}, {40, 10}, {30, 10}});
    const struct
    {
        const char* name;
        QByteArray dxf;
        const char* side;   // the first side as named; none when not told
    } cases[] = {
        {"corners open 0.12", DxfSides(square, 0.12, false), "from (0.00, 0.00) to (19.88, 0.00)"},
        {"corners open 0.5", DxfSides(square, 0.5, false), "from (0.00, 0.00) to (19.50, 0.00)"},
        {"corners open 3", DxfSides(square, 3, false), "from (0.00, 0.00) to (17.00, 0.00)"},
        {"three sides open 0.12", DxfLine({0, 0}, {19.88, 0}) + DxfLine({20, 0}, {20, 19.88}) + DxfLine({20, 20}, {0.12, 20}), nullptr},
    };
    for (const auto& c : cases)
        for (const bool join : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (join ? ", joined on import" : ", as written"));
            auto hatch = HatchDxf(DxfFile(c.dxf + filled), join);
            EXPECT_NEAR(HatchedArea(*hatch), 100, 2.0);
            const QString said = hatch->GetOpenCurvesText();
            EXPECT_EQ(hatch->IsOpenLeftOut(), c.side != nullptr) << said.toStdString();
            if (!c.side)
                continue;
            EXPECT_TRUE(said.contains("left out 4 curves") && said.contains("4 curves stay open") && said.contains(c.side))
                << said.toStdString();
            EXPECT_FALSE(said.contains("nearly meet")) << said.toStdString();
        }
}

// Curves whose leaving out changes nothing of the fill are not told of: a plate written both as
// a closed polyline and as LINEs, its hole both as a CIRCLE and as two ARCs, and centre lines
// across the hole, with and without "Auto connect curve".
TEST_F(HatchSvgTest, OpenCurvesOnTheFilledOutlinesAreNotToldOf)
{
    const std::vector<Pt2d> plate = {{0, 0}, {40, 0}, {40, 25}, {0, 25}};
    const QByteArray dxf = DxfClosedPolyline(plate) + DxfSides(plate, 0, false) + "0\nCIRCLE\n8\n0\n10\n20\n20\n12.5\n40\n5\n"
                           + DxfArc({20, 12.5}, 5, 0, 180) + DxfArc({20, 12.5}, 5, 180, 360) + DxfLine({13, 12.5}, {27, 12.5})
                           + DxfLine({20, 5.5}, {20, 19.5});
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "joined on import" : "as written");
        auto hatch = HatchDxf(DxfFile(dxf), join);
        EXPECT_NEAR(HatchedArea(*hatch), 1000 - std::numbers::pi * 25, 2.0);
        EXPECT_FALSE(hatch->IsOpenLeftOut());
        EXPECT_TRUE(hatch->GetOpenCurvesText().isEmpty()) << hatch->GetOpenCurvesText().toStdString();
    }
}

// A gradient marks where its colours mark and cuts where they are white or nearly so, split
// along its own geometry: linear and radial, a focal point, the spread methods, its transform,
// both units and the stops of a gradient referred to; written into a document and read back, the
// split stays.
TEST_F(HatchSvgTest, GradientsSplitWhereTheirColoursCut)
{
    const char* const defs = R"svg(<defs>
  <linearGradient id="wb"><stop offset="0" stop-color="#fff"/><stop offset="0.4" stop-color="#fff"/><stop offset="0.6" stop-color="#000"/></linearGradient>
  <radialGradient id="r" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#fff"/><stop offset="0.4" stop-color="#fff"/><stop offset="0.6" stop-color="#000"/></radialGradient>
  <radialGradient id="f" xlink:href="#r" fx="0.3" fy="0.35" r="0.6"/>
  <linearGradient id="rep" xlink:href="#wb" x2="0.25" spreadMethod="repeat"/>
  <linearGradient id="ref" xlink:href="#wb" x2="0.3" y2="0.2" spreadMethod="reflect"/>
  <linearGradient id="u" xlink:href="#wb" gradientUnits="userSpaceOnUse" x1="5" y1="0" x2="25" y2="0" gradientTransform="rotate(30 15 15)"/>
  <linearGradient id="a"><stop offset="0" stop-color="#000" stop-opacity="0.6"/><stop offset="1" stop-color="#000" stop-opacity="0"/></linearGradient>
</defs>)svg";
    const char* const bodies[] = {
        R"svg(<circle cx="15" cy="15" r="12"/><rect x="2" y="8" width="26" height="14" fill="url(#wb)"/>)svg",
        R"svg(<rect x="1" y="1" width="28" height="28"/><circle cx="15" cy="15" r="12" fill="url(#r)"/>)svg",
        R"svg(<rect x="1" y="1" width="28" height="28"/><rect x="3" y="5" width="24" height="20" fill="url(#f)"/>)svg",
        R"svg(<circle cx="15" cy="15" r="13"/><rect x="2" y="10" width="26" height="10" fill="url(#rep)"/>)svg",
        R"svg(<rect x="1" y="1" width="28" height="28" fill="url(#ref)"/>)svg",
        R"svg(<circle cx="15" cy="15" r="13"/><rect x="2" y="2" width="26" height="26" fill="url(#u)"/>)svg",
        R"svg(<rect x="2" y="2" width="26" height="12" fill="url(#a)"/>
           <rect x="4" y="18" width="22" height="8" fill="url(#a)" transform="rotate(180 15 22)"/>)svg",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const QByteArray svg = QByteArray(HEAD).replace("<svg ", "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
                               + defs + body + "</svg>";
        std::unique_ptr<CEntVectorFile> file(Import("gradient.svg", svg));
        ExpectSameFill(Render(svg), *Hatch({file->GetTreeCopy()}));
        std::unique_ptr<CEntity> back = Reread(*file);
        ASSERT_TRUE(back);
        ExpectSameFill(Render(svg), *Hatch({back.release()}));
    }
}

// A gradient repeated over any number of periods paints its stripes and rings as the picture
// shows them; stripes narrower than the fill follows merge, each stretch painted as most of its
// colours are, and the import says so.
TEST_F(HatchSvgTest, GradientStripesPaintAtAnyNumberOfPeriods)
{
    const QByteArray halves = "<stop offset='0.5' stop-color='#000'/><stop offset='0.5' stop-color='#fff'/>";
    const QByteArray plate = "<rect width='35' height='5' fill='url(#g)'/>";
    // The plate drawn with 400 nodes along one side: cutting each stripe from it costs them all.
    QByteArray nodes = "<path fill='url(#g)' d='M0 0 L35 0 L35 5";
    for (int k = 1; k < 400; ++k)
        nodes += " L" + QByteArray::number(35.0 - k * 35.0 / 400, 'g', 12) + " 5";
    nodes += " L0 5 Z'/>";
    const struct
    {
        const char* name;
        QByteArray gradient, shape;
        double area;   // mm2
        bool said;   // merged, or not split (the work it would take has a bound)
    } cases[] = {
        {"a 35 x 5 mm plate striped every 0.2 mm",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.2' spreadMethod='repeat'>" + halves, plate, 87.5, false},
        // 1167 black stripes, turned so that each crosses the plate's long side.
        {"a 35 x 5 mm plate striped every 0.03 mm, turned 30 degrees",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.03' spreadMethod='repeat' gradientTransform='rotate(30)'>"
             + halves,
         plate, 87.5, false},
        // Black rings from 0.1 k to 0.1 k + 0.05 mm, 100 of them.
        {"a disc of 10 mm ringed every 0.1 mm",
         "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='10' cy='2.5' r='0.1' spreadMethod='repeat'>" + halves,
         "<circle cx='10' cy='2.5' r='10' fill='url(#g)'/>", std::numbers::pi * 49.75, false},
        {"stripes reflected every 0.2 mm",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.1' spreadMethod='reflect'>" + halves, plate, 87.5, false},
        // Black rings from 0.025 k to 0.025 k + 0.0125 mm, 40 of them.
        {"a disc of 1 mm ringed every 0.025 mm",
         "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='10' cy='2.5' r='0.025' spreadMethod='repeat'>" + halves,
         "<circle cx='10' cy='2.5' r='1' fill='url(#g)'/>", std::numbers::pi * 0.49375, false},
        {"stripes every 0.004 mm, three quarters black",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.004' spreadMethod='repeat'>"
         "<stop offset='0.75' stop-color='#000'/><stop offset='0.75' stop-color='#fff'/>", plate, 175, true},
        {"a white line of 0.002 mm across a black plate",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='17' x2='18'><stop offset='0.5' stop-color='#000'/>"
         "<stop offset='0.5' stop-color='#fff'/><stop offset='0.502' stop-color='#fff'/><stop offset='0.502' stop-color='#000'/>",
         plate, 175, true},
        {"stripes every 0.025 mm over a plate of many nodes",
         "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.025' spreadMethod='repeat'>" + halves, nodes, 175, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='35mm' height='5mm' viewBox='0 0 35 5'><defs>"
                               + c.gradient + "</" + c.gradient.mid(1, c.gradient.indexOf(' ') - 1) + "></defs>" + c.shape
                               + "</svg>";
        ASSERT_TRUE(m_dir.writeFile("stripes.svg", svg));
        CEntVectorFile file;
        ASSERT_EQ(file.ImportFile(m_dir.filePath("stripes.svg")), 1);
        std::vector<std::vector<Pt2d>> loops;
        ASSERT_TRUE(file.GetPaintedArea(loops));
        EXPECT_NEAR(LoopsArea(loops), c.area, 0.02 * c.area);
        EXPECT_EQ(file.GetLastNotes().size(), c.said ? 1 : 0) << file.GetLastNotes().join('|').toStdString();
    }
}

// AI gradients: the definition's stops (grey, CMYK, in any order, each with its midpoint) and
// an instance's origin, angle, length and matrix; the part of a gradient that is white or
// nearly so cuts, the rest marks.
TEST_F(HatchSvgTest, AiGradientsMarkWhereTheirColoursMark)
{
    // A 10 mm square, black, and the same square filled by the gradient over it.
    const QByteArray square = "0 0 m 28.3465 0 l 28.3465 28.3465 l 0 28.3465 l h\n";
    const QByteArray setup = "%%BeginSetup\n%AI5_BeginGradient: (Half)\n(Half) 0 3 Bd\n[\n<\nFFFFFF00\n>\n0 %_Br\n"
                             "0 0 0 1 1 50 100 %_Bs\n1\n0 50 50 %_Bs\n1\n0 50 0 %_Bs\nBD\n%AI5_EndGradient\n"
                             "%AI5_BeginGradient: (Ring)\n(Ring) 1 3 Bd\n[\n0\n0 50 100 %_Bs\n1\n0 50 0 %_Bs\n1\n0 50 50 %_Bs\n"
                             "BD\n%AI5_EndGradient\n%%EndSetup\n";
    const auto instance = [&](const char* geometry) {
        return "Bb\n2 " + QByteArray(geometry) + " Bg\n" + square + "f\n0 BB\n";
    };
    const struct
    {
        const char* name;
        QByteArray ai;
        double area;   // mm2
    } cases[] = {
        // White to the middle, then on to black: cut while at least 0.94 white, up to 0.53.
        {"linear, left to right", instance("(Half) 0 0 0 28.3465 1 0 0 1 0 0"), 100 * 0.47},
        {"linear, over a black square", "0 g\n" + square + "f\n" + instance("(Half) 0 0 0 28.3465 1 0 0 1 0 0"), 100 * 0.47},
        {"linear, downwards", instance("(Half) 0 28.3465 -90 28.3465 1 0 0 1 0 0"), 100 * 0.47},
        {"linear, by its matrix", instance("(Half) 0 0 0 14.17325 2 0 0 1 0 0"), 100 * 0.47},
        // A white disc of radius 0.53 x 5 mm cut from the black square beneath.
        {"radial", "0 g\n" + square + "f\n" + instance("(Ring) 14.17325 14.17325 0 14.17325 1 0 0 1 0 0"),
         100 - std::numbers::pi * 2.65 * 2.65},
        {"a name not defined: the plain colour", "0 g\n" + instance("(None) 0 0 0 28.3465 1 0 0 1 0 0"), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_dir.writeFile("gradient.ai", "%!PS-Adobe-3.0\n" + setup + c.ai + "%%EOF\n"));
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath("gradient.ai")), 1);
        auto hatch = Hatch({file});
        EXPECT_NEAR(HatchedArea(*hatch), c.area, 1.0);
    }
}

// A style sheet's rule wins over an element's own colour attribute, as browsers paint it: the
// square said black but white by the sheet cuts the disc.
TEST_F(HatchSvgTest, StyleSheetRulesWinOverColourAttributes)
{
    const QByteArray svg = QByteArray(HEAD) + R"(<style>rect{fill:#fff}</style>
  <circle cx="15" cy="15" r="12" fill="#000"/><rect x="10" y="10" width="10" height="10" fill="#000"/></svg>)";
    const double s = SIZE_MM / 30;
    EXPECT_NEAR(HatchedArea(*Hatch({Import("sheet.svg", svg)})), (std::numbers::pi * 144 - 100) * s * s, 1.0);
}

// The painted area goes with the entity: moved, copied and written into a document.
TEST_F(HatchSvgTest, PaintedAreaTravelsWithTheEntity)
{
    const char* svg = PAINTED[1].svg;   // the white bar over the black disc
    std::unique_ptr<CEntity> back = Reread(*std::unique_ptr<CEntVectorFile>(Import("bar.svg", QByteArray(svg))));
    ASSERT_TRUE(back);
    // The file is gone: the area comes from the record.
    ASSERT_TRUE(QFile::remove(m_dir.filePath("bar.svg")));
    auto hatch = Hatch({back.release()});
    ExpectSameFill(Render(svg), *hatch);
}

// Outlines drawn only as strokes, in a file that also fills: they fill as drawn outlines (a ring
// of two circles), over the white page below them and beside a filled square.
TEST_F(HatchSvgTest, StrokedOutlinesInAPaintedFileFillAsDrawn)
{
    const QByteArray svg = QByteArray(HEAD) + R"(<rect x="0" y="0" width="30" height="30" fill="#fff"/>
  <g fill="none" stroke="#000" stroke-width="0.2"><circle cx="12" cy="12" r="10"/><circle cx="12" cy="12" r="5"/></g>
  <rect x="24" y="24" width="4" height="4"/></svg>)";
    const double s = SIZE_MM / 30;
    EXPECT_NEAR(HatchedArea(*Hatch({Import("outlines.svg", svg)})), (std::numbers::pi * 75 + 16) * s * s, 2.0);
}

// A spiral fills the painted area as well: a black disc on a black disc is solid, so its rings
// run on to the centre.
TEST_F(HatchSvgTest, SpiralFillsThePaintedArea)
{
    auto spiral = std::make_unique<CEntSpiralHatchGroup>();
    spiral->m_spiralParam.m_dMinPitch = 0.3;
    Import("discs.svg", QByteArray(PAINTED[2].svg))->InsertToChildTail(spiral.get());
    spiral->ReSpiralHatchFill(0.01);
    const CEntity* fill = spiral->GetFillEntity();
    ASSERT_TRUE(fill);
    double nearest = 1e9;
    for (const CEntity* c = fill->GetChildHead(); c; c = c->GetNext()) {
        std::vector<Pt2d> pts;
        for (const CSectObject* s = c->GetSectChain()->GetSectHead(); s; s = s->GetNext())
            s->GetPolyline(0.01, pts);
        for (const Pt2d& p : pts)
            nearest = std::min(nearest, p.Distance(At(15, 15)));
    }
    // The inner disc's edge is 3.6 mm from the centre.
    EXPECT_LT(nearest, 1.0);
}

// An edited file fills the same once moved, turned or written out after the edit.
TEST_F(HatchSvgTest, AnEditedFileFillsTheSameMovedTurnedAndReread)
{
    CEntVectorFile* file = Import("bar.svg", QByteArray(PAINTED[1].svg));   // a white bar over a black disc
    std::unique_ptr<CEntity> edited(file->GetTreeCopy());
    const double painted = HatchedArea(*Hatch({file}));
    NodePosParam bar;
    bar.m_pEnt = edited->GetChildTail();
    bar.m_pSect = bar.m_pEnt->GetSectChain()->GetSectHead();
    bar.m_nNode = 1;
    ASSERT_EQ(bar.m_pSect->GetType(), SECT_POLYLINE);
    ASSERT_TRUE(edited->MoveNode(bar, bar.m_pSect->GetNode(1) + Pt2d(0, 10)));
    edited->UpdateBox(UPDATEBOX_TREE);
    // Moved, turned or written out after the edit, the file still fills its curves as they lie.
    CMatrix2d move, turn;
    move.Move(3.0, -2.0);
    turn.Rotate(9.0, 9.0, 90.0);
    std::unique_ptr<CEntity> moved(edited->GetTreeCopy()), turned(edited->GetTreeCopy());
    moved->Transform(move);
    turned->Transform(turn);
    std::unique_ptr<CEntity> back = Reread(*moved);
    ASSERT_TRUE(back);
    const double drawn = HatchedArea(*Hatch({edited.release()}));
    EXPECT_GT(std::fabs(drawn - painted), 5.0);
    for (auto* e : {&moved, &turned, &back})
        EXPECT_NEAR(HatchedArea(*Hatch({e->release()})), drawn, 0.5);
}

// One node of a square moved 2 mm right and another 2 mm left: the hatch fills the square as
// edited, not as imported.
TEST_F(HatchSvgTest, ANodeEditFillsTheSquareAsEdited)
{
    ASSERT_TRUE(m_dir.writeFile("square.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">
  <path d="M0,0 H10 V10 H0 Z"/></svg>)"));
    auto* file = new CEntVectorFile;
    ASSERT_EQ(file->ImportFile(m_dir.filePath("square.svg")), 1);
    // Imported with Y up: the corners at (0, 0), (10, 0), (10, -10), (0, -10).
    CEntity* square = file->GetChildHead();
    NodePosParam node;
    node.m_pEnt = square;
    node.m_pSect = square->GetSectChain()->GetSectHead();
    ASSERT_LT(node.m_pSect->GetNode(2).Distance(Pt2d(10, -10)), 1e-6);
    node.m_nNode = 0;
    ASSERT_TRUE(file->MoveNode(node, node.m_pSect->GetNode(0) + Pt2d(2, 0)));
    node.m_nNode = 2;
    ASSERT_TRUE(file->MoveNode(node, node.m_pSect->GetNode(2) - Pt2d(2, 0)));
    EXPECT_NEAR(HatchedArea(*Hatch({file})), 80, 0.8);
}

namespace {

// The painted area of the file, or none.
bool Painted(const CEntity* file, std::vector<std::vector<Pt2d>>* loops = nullptr)
{
    std::vector<std::vector<Pt2d>> area;
    const bool paints = file->GetPaintedArea(area);
    if (loops)
        *loops = std::move(area);
    return paints;
}

} // namespace

// A black 20 mm square with a white bar across it, and the same picture after each edit.
const char* const SQUARE_BAR = R"(<path d="M5,5 H25 V25 H5 Z"/><rect x="3" y="13" width="24" height="4" fill="#fff"/>)";
const char* const MOVED_SQUARE_BAR = R"(<path d="M5,5 H25 L26,25 H5 Z"/><rect x="3" y="13" width="24" height="4" fill="#fff"/>)";

namespace {

// The square's corner at (25, 25) moved 1 mm right.
bool MoveCorner(CEntity* square)
{
    for (CSectObject* s = square->GetSectChain()->GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k < s->GetNodeCount(); ++k)
            if (s->GetNode(k).Distance(At(25, 25)) < 1e-6)
                return s->SetNode(k, At(26, 25)), true;
    return false;
}

} // namespace

// Each edit of the file's curves changes the edited element's outline and keeps its paint and
// every other element's (a curve that goes leaves the picture, one that comes is drawn): the
// hatch fills what the renderer paints of the same edit. Undo brings the picture back, redo the
// edit.
TEST_F(HatchSvgTest, EditsOfTheCurvesKeepEveryElementsPaint)
{
    CFennix doc;
    CUndoMgr undo{&doc};
    gf_SetFennix(&doc);
    const auto load = [&] {
        doc.DestoryAll();
        CEntVectorFile* file = Import("squarebar.svg", QByteArray(HEAD) + SQUARE_BAR + "</svg>");
        doc.BeginUndo("import");
        EXPECT_TRUE(file->UD_AddToChildTail(&doc));
        doc.EndUndo();
        return file;
    };
    const auto barOf = [](CEntity* file) { return file->GetChildTail(); };
    const double s2 = (SIZE_MM / 30) * (SIZE_MM / 30);
    const struct
    {
        const char* name;
        std::function<void(CEntVectorFile*)> edit;
        const char* picture;
        double area;   // at 30 mm
    } edits[] = {
        {"a corner moved 1 mm, recorded for undo",
         [&](CEntVectorFile* f) {
             f->GetChildHead()->UD_Modify(0);
             EXPECT_TRUE(MoveCorner(f->GetChildHead()));
         },
         MOVED_SQUARE_BAR, 328},
        {"the corner dragged on a copy that takes the square's place",
         [&](CEntVectorFile* f) {
             CEntity* copy = f->GetChildHead()->GetTreeCopy();
             EXPECT_TRUE(MoveCorner(copy));
             EXPECT_TRUE(f->GetChildHead()->UD_Replace(copy));
         },
         MOVED_SQUARE_BAR, 328},
        {"the bar deleted", [&](CEntVectorFile* f) { EXPECT_TRUE(barOf(f)->UD_Delete()); }, R"(<path d="M5,5 H25 V25 H5 Z"/>)", 400},
        {"the square deleted after its corner moved",
         [&](CEntVectorFile* f) {
             f->GetChildHead()->UD_Modify(0);
             EXPECT_TRUE(MoveCorner(f->GetChildHead()));
             EXPECT_TRUE(f->GetChildHead()->UD_Delete());
         },
         "", 0},
        {"the bar moved out of the file", [&](CEntVectorFile* f) { EXPECT_TRUE(barOf(f)->UD_MoveToChildTail(&doc)); },
         R"(<path d="M5,5 H25 V25 H5 Z"/>)", 400},
        {"a drawn curve put before the bar, the square's corner moved",
         [&](CEntVectorFile* f) {
             EXPECT_TRUE(barOf(f)->GetTreeCopy()->UD_AddBefore(barOf(f)));
             f->GetChildHead()->UD_Modify(0);
             EXPECT_TRUE(MoveCorner(f->GetChildHead()));
         },
         R"(<path d="M5,5 H25 L26,25 H5 Z"/><rect x="3" y="13" width="24" height="4" fill="#fff"/><rect x="3" y="13" width="24" height="4"/>)",
         0},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        CEntVectorFile* file = load();
        std::vector<std::vector<Pt2d>> before;
        ASSERT_TRUE(Painted(file, &before));
        doc.BeginUndo("edit");
        e.edit(file);
        doc.EndUndo();
        auto hatch = Hatch({file->GetTreeCopy()});
        if (*e.picture)
            ExpectSameFill(Render(QByteArray(HEAD) + e.picture + "</svg>"), *hatch);
        else
            EXPECT_NEAR(HatchedArea(*hatch), 0.0, 0.01);
        if (e.area > 0)
            EXPECT_NEAR(HatchedArea(*hatch) / s2, e.area, 2.0);
        ExpectUndoAndRedo(undo, *file, before);
    }
    doc.DestoryAll();
    gf_SetFennix(nullptr);
}

// Outlines of two elements joined into one curve at the import, or opened from a document
// written before the outlines knew their curves: a corner moved keeps every element's paint as
// the renderer paints the same edit; undo and redo as ever.
TEST_F(HatchSvgTest, EditsKeepThePaintOfJoinedCurvesAndOfOlderDocuments)
{
    CFennix doc;
    CUndoMgr undo{&doc};
    gf_SetFennix(&doc);
    // The square open, closed by a white triangle that lies outside it and paints nothing.
    const QByteArray split = QByteArray(HEAD) + R"(<path d="M5,5 H25 V25 H5"/><path d="M5,25 L1,15 L5,5" fill="#fff"/>)"
                             + R"(<rect x="3" y="13" width="24" height="4" fill="#fff"/></svg>)";
    const struct
    {
        const char* name;
        unsigned flag;
        bool older;
    } cases[] = {
        {"an older document", 0, true},
        {"joined at the import", VF_AUTOCONNECT, false},
        {"joined at the import, in an older document", VF_AUTOCONNECT, true},
        {"joined and cleaned at the import", VF_AUTOCONNECT | VF_OPTIMIZE, false},
        {"joined and cleaned at the import, in an older document", VF_AUTOCONNECT | VF_OPTIMIZE, true},
    };
    const double s2 = (SIZE_MM / 30) * (SIZE_MM / 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DestoryAll();
        std::unique_ptr<CEntity> file(Import("split.svg", split, c.flag));
        if (c.older)
            file = Reread(OutlinesOfUnknownCurves(static_cast<const CEntVectorFile&>(*file)));
        ASSERT_TRUE(file && file->GetType() == ENT_VECTORFILE);
        CEntity* square = file->GetChildHead();
        doc.BeginUndo("import");
        ASSERT_TRUE(file->UD_AddToChildTail(&doc));
        doc.EndUndo();
        CEntity* placed = file.release();
        std::vector<std::vector<Pt2d>> before;
        ASSERT_TRUE(Painted(placed, &before));
        doc.BeginUndo("edit");
        square->UD_Modify(0);
        EXPECT_TRUE(MoveCorner(square));
        doc.EndUndo();
        auto hatch = Hatch({placed->GetTreeCopy()});
        ExpectSameFill(Render(QByteArray(HEAD) + MOVED_SQUARE_BAR + "</svg>"), *hatch);
        EXPECT_NEAR(HatchedArea(*hatch) / s2, 328, 2.0);
        ExpectUndoAndRedo(undo, *placed, before);
    }
    doc.DestoryAll();
    gf_SetFennix(nullptr);
}

// Moving, scaling and turning the file, undoing that, a pen, a hatch put round it and saving
// and opening the document keep its painted area.
TEST_F(HatchSvgTest, ChangesOfTheWholeFileKeepItsPaintedArea)
{
    CFennix doc;
    CUndoMgr undo{&doc};
    gf_SetFennix(&doc);
    const auto load = [&] {
        doc.DestoryAll();
        CEntVectorFile* file = Import("bar.svg", QByteArray(PAINTED[1].svg));   // a white bar over a black disc
        doc.BeginUndo("import");
        EXPECT_TRUE(file->UD_AddToChildTail(&doc));
        doc.EndUndo();
        return file;
    };
    CMatrix2d m = CMatrix2d().Scale(0, 0, 3, 2) * CMatrix2d().Rotate(0, 0, 0.7) * CMatrix2d().Move(5, -4);
    const struct
    {
        const char* name;
        std::function<void(CEntVectorFile*)> change;
    } keeps[] = {
        {"moved, scaled and turned",
         [&](CEntVectorFile* f) {
             doc.PickEntity(f, 1);
             EXPECT_EQ(doc.TransformPickEnt("transform", m, TRANS_GENERAL), 1);
         }},
        {"moved and the move undone",
         [&](CEntVectorFile* f) {
             doc.PickEntity(f, 1);
             EXPECT_EQ(doc.TransformPickEnt("move", CMatrix2d().Move(4, 4), TRANS_MOVE), 1);
             EXPECT_TRUE(undo.Undo());
         }},
        {"a pen for the file and each of its curves",
         [&](CEntVectorFile* f) {
             doc.BeginUndo("pen");
             f->UD_Modify(1);
             f->SetPen(3);
             for (CEntity* c = f->GetChildHead(); c; c = c->GetNext()) {
                 c->UD_Modify(1);
                 c->SetPen(3);
             }
             doc.EndUndo();
         }},
        {"put into a hatch",
         [&](CEntVectorFile* f) {
             doc.BeginUndo("hatch");
             auto* hatch = new CEntHatchGroup;
             EXPECT_TRUE(hatch->UD_AddToChildTail(&doc));
             EXPECT_TRUE(f->UD_MoveToChildTail(hatch));
             doc.EndUndo();
         }},
    };
    for (const auto& k : keeps) {
        SCOPED_TRACE(k.name);
        CEntVectorFile* file = load();
        k.change(file);
        EXPECT_TRUE(Painted(file));
    }

    // Saved and opened after a transform: the same area at the same place.
    CEntVectorFile* file = load();
    doc.PickEntity(file, 1);
    ASSERT_EQ(doc.TransformPickEnt("transform", m, TRANS_GENERAL), 1);
    std::vector<std::vector<Pt2d>> saved, opened;
    ASSERT_TRUE(Painted(file, &saved));
    const QString tlx = m_dir.filePath("doc.tlx");
    ASSERT_EQ(SaveTlxFile(tlx, "a", "d", "c", 0), TLXF_OK);
    ASSERT_TRUE(QFile::remove(m_dir.filePath("bar.svg")));
    doc.DestoryAll();
    QString a, d, c;
    ASSERT_EQ(OpenTlxFile(tlx, a, d, c), TLXF_OK);
    ASSERT_EQ(doc.GetChildCnt(), 1);
    ASSERT_TRUE(Painted(doc.GetChildHead(), &opened));
    ASSERT_EQ(opened.size(), saved.size());
    for (size_t k = 0; k < saved.size(); ++k) {
        ASSERT_EQ(opened[k].size(), saved[k].size());
        for (size_t i = 0; i < saved[k].size(); ++i)
            EXPECT_LT(opened[k][i].Distance(saved[k][i]), 1e-9);
    }
    doc.DestoryAll();
    gf_SetFennix(nullptr);
}

namespace {

// A vector file as documents kept it before its painted elements were: the painted area as loops
// in place, after the count and sums of the distinct nodes and handles of the curves it was made
// from.
class OlderVectorFile : public CEntVectorFile
{
public:
    std::vector<std::vector<Pt2d>> loops;
    double key[3] = {0, 0, 0};

    int WriteOwn(CRecordWriter& w) const override
    {
        WriteOlderVectorFile(w, GetFileName(), GetFlag(), GetPlacement(), key, loops);
        return 1;
    }
};

void AddPoint(std::set<std::pair<double, double>>& seen, double key[3], const Pt2d& p)
{
    if (!seen.insert({p.x, p.y}).second)
        return;
    key[0] += 1;
    key[1] += p.x;
    key[2] += p.y;
}

} // namespace

// A document saved before the painted elements were kept: its area is used while the curves are
// those it was made from; once they were edited before that save (the white bar deleted) it goes,
// the curves fill as drawn and opening says so.
TEST_F(HatchSvgTest, AnOlderDocumentsAreaOfEditedCurvesGoes)
{
    CFennix doc;
    gf_SetFennix(&doc);
    const double s2 = (SIZE_MM / 30) * (SIZE_MM / 30);
    const double disc = std::numbers::pi * 144 * s2;
    std::unique_ptr<CEntVectorFile> imported(Import("bar.svg", QByteArray(PAINTED[1].svg)));   // a white bar over a black disc
    const struct
    {
        const char* name;
        bool barDeleted;
        double area;
        int notes;
    } cases[] = {
        {"the curves as the area was made", false, disc - 34.5, 0},
        {"the bar deleted before the save", true, disc, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* older = new OlderVectorFile;
        older->SetFileName(imported->GetFileName());
        ASSERT_TRUE(imported->GetPaintedArea(older->loops));
        std::set<std::pair<double, double>> seen;
        for (const CEntity* k = imported->GetChildHead(); k; k = k->GetNext()) {
            for (const CSectObject* s = k->GetSectChain()->GetSectHead(); s; s = s->GetNext()) {
                for (int n = 0; n < s->GetNodeCount(); ++n)
                    AddPoint(seen, older->key, s->GetNode(n));
                if (s->GetType() == SECT_BEZIER)
                    for (int n = 0; n < static_cast<const CSectBezier2d*>(s)->GetPtCount(); ++n)
                        AddPoint(seen, older->key, static_cast<const CSectBezier2d*>(s)->GetPtArray()[n]);
            }
            if (!(c.barDeleted && k == imported->GetChildTail()))
                k->GetTreeCopy()->InsertToChildTail(older);
        }
        doc.DestoryAll();
        older->InsertToChildTail(&doc);
        QStringList notes;
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(doc, m_dir.filePath("older.tlx"), &notes));
        EXPECT_EQ(notes.size(), c.notes);
        if (c.notes && !notes.empty())
            EXPECT_TRUE(notes[0].contains("bar.svg")) << notes[0].toStdString();
        CEntity* opened = doc.GetChildHead();
        opened->Remove();
        EXPECT_NEAR(HatchedArea(*Hatch({opened})), c.area, 1.0);
    }
    doc.DestoryAll();
    gf_SetFennix(nullptr);
}

// A DXF outline written twice is imported once, and the import says so: moving a corner of it
// then fills the moved square, not the sliver between two copies.
TEST_F(HatchSvgTest, OutlinesThatRepeatEachOtherAreImportedOnce)
{
    const QByteArray square = "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n20\n10\n0\n20\n20\n";
    // The copy runs the other way round, from another corner, 0.004 mm off.
    const QByteArray copy = "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n20.004\n20\n20\n10\n20.004\n20\n0\n10\n0\n20\n0\n10\n0\n20\n20\n";
    ASSERT_TRUE(m_dir.writeFile("twice.dxf", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + square + copy
                                                 + "0\nENDSEC\n0\nEOF\n"));
    auto file = std::make_unique<CEntVectorFile>();
    ASSERT_EQ(file->ImportFile(m_dir.filePath("twice.dxf")), 1);
    EXPECT_EQ(file->GetChildCnt(), 1);
    EXPECT_EQ(file->GetLastNotes().size(), 1);
    EXPECT_TRUE(file->GetLastNotes().join(' ').contains('1')) << file->GetLastNotes().join(' ').toStdString();
    EXPECT_NEAR(HatchedArea(*Hatch({file->GetTreeCopy()})), 400, 2.0);
    CEntity* outline = file->GetChildHead();
    NodePosParam node;
    node.m_pEnt = outline;
    node.m_pSect = outline->GetSectChain()->GetSectHead();
    node.m_nNode = 2;
    ASSERT_LT(node.m_pSect->GetNode(2).Distance(Pt2d(20, 20)), 1e-6);
    ASSERT_TRUE(file->MoveNode(node, Pt2d(21, 21)));
    EXPECT_NEAR(HatchedArea(*Hatch({file.release()})), 420, 2.0);
}

namespace {

// How far each of the points lies from the entity's curves as they now lie.
std::vector<double> DistancesToCurves(const CEntity& ent, const std::vector<Pt2d>& pts)
{
    std::vector<std::pair<Pt2d, Pt2d>> segs;
    for (const CEntity* c = ent.GetChildHead(); c; c = c->GetNext()) {
        std::vector<Pt2d> line;
        for (const CSectObject* s = c->GetSectChain() ? c->GetSectChain()->GetSectHead() : nullptr; s; s = s->GetNext())
            s->GetPolyline(1e-4, line);
        for (size_t k = 0; k + 1 < line.size(); ++k)
            segs.emplace_back(line[k], line[k + 1]);
    }
    std::vector<double> out;
    for (const Pt2d& p : pts) {
        double nearest = 1e300;
        for (const auto& [a, b] : segs) {
            const Pt2d ab = b - a;
            const double len2 = ab.x * ab.x + ab.y * ab.y;
            const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, p.Distance(a + ab * t));
        }
        out.push_back(nearest);
    }
    return out;
}

double FarthestFromCurves(const CEntity& ent, const std::vector<Pt2d>& pts)
{
    const std::vector<double> d = DistancesToCurves(ent, pts);
    return d.empty() ? 0.0 : *std::max_element(d.begin(), d.end());
}

// Every point of the fill's paths (a hatch's line ends).
std::vector<Pt2d> FillPoints(const CEntity* fill)
{
    std::vector<Pt2d> pts;
    for (const CEntity* c = fill ? fill->GetChildHead() : nullptr; c; c = c->GetNext())
        for (const CSectObject* s = c->GetSectChain()->GetSectHead(); s; s = s->GetNext())
            s->GetPolyline(0.001, pts);
    return pts;
}

} // namespace

// The painted area follows the file's curves within the fill's tolerance at the size and shape
// the entity has when it is filled, however it was scaled, stretched, skewed or turned after it
// was filled at its imported size: a hatch's line ends, the outlines weld, trim and intersect
// take, and a spiral's outer ring.
TEST_F(HatchSvgTest, PaintedAreaFollowsTheCurvesAtTheSizeItIsFilledAt)
{
    const QByteArray head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="3mm" height="3mm" viewBox="0 0 3 3">)";
    const QByteArray circle = head + R"(<circle cx="1.5" cy="1.5" r="1.5"/></svg>)";
    const QByteArray ellipse = head + R"(<ellipse cx="1.5" cy="1.5" rx="1.5" ry="0.7"/></svg>)";
    const QByteArray beziers = head + R"(<path d="M0,1.5 C0,-0.5 3,-0.5 3,1.5 C3,2.5 1.5,3 1.5,2 C1.5,3 0,2.5 0,1.5 Z"/></svg>)";
    // A 3 mm circle of four beziers (8.504 pt across), filled.
    const QByteArray ai = "%!PS\n8.504 4.252 m 8.504 6.6004 6.6004 8.504 4.252 8.504 c 1.9036 8.504 0 6.6004 0 4.252 c\n"
                          "0 1.9036 1.9036 0 4.252 0 c 6.6004 0 8.504 1.9036 8.504 4.252 c f\n";
    const struct
    {
        const char* name;
        const char* file;
        QByteArray data;
        CMatrix2d m;
    } cases[] = {
        {"a 3 mm circle scaled up 10 times", "circle.svg", circle, CMatrix2d().Scale(0, 0, 10, 10)},
        {"a 3 mm circle scaled up 25 times", "circle.svg", circle, CMatrix2d().Scale(0, 0, 25, 25)},
        {"an ellipse stretched and skewed", "ellipse.svg", ellipse,
         CMatrix2d().Scale(0, 0, 12, 4) * CMatrix2d().ShearX(0, 0, 0.6)},
        {"beziers turned and scaled up", "beziers.svg", beziers,
         CMatrix2d().Rotate(0, 0, 0.5) * CMatrix2d().Scale(0, 0, 15, 15)},
        {"an Illustrator circle of beziers scaled up 10 times", "circle.ai", ai, CMatrix2d().Scale(0, 0, 10, 10)},
    };
    // The fill's tolerance, and what measuring against the curves flattened at 0.0001 mm adds.
    const double within = CEntFillGroup::FILL_TOL_MM + 2e-4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_dir.writeFile(c.file, c.data));
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(m_dir.filePath(c.file)), 1);
        // Filled at the imported size first, then transformed with its hatch, which fills again.
        auto hatch = Hatch({file});
        ASSERT_TRUE(hatch->Transform(c.m));
        hatch->UpdateBox(UPDATEBOX_TREE);
        const std::vector<Pt2d> ends = FillPoints(hatch->GetFillEntity());
        ASSERT_GT(ends.size(), 100u);
        EXPECT_LT(FarthestFromCurves(*file, ends), within) << "hatch line ends";

        std::vector<Pt2d> outline;
        nc_Loop* loops = gf_ConvertEntToLoop(file, 0, 0.001);
        ASSERT_TRUE(loops);
        for (const nc_Loop* l = loops; l; l = l->GetNext()) {
            const std::vector<Pt2d>& pts = l->GetPoints();
            for (size_t k = 0; k < pts.size(); ++k) {
                outline.push_back(pts[k]);
                outline.push_back((pts[k] + pts[(k + 1) % pts.size()]) / 2.0);
            }
        }
        nc_DeleteContours(loops);
        EXPECT_LT(FarthestFromCurves(*file, outline), within) << "outlines of weld, trim and intersect";

        file->Remove();
        auto spiral = std::make_unique<CEntSpiralHatchGroup>();
        spiral->m_spiralParam.m_dMinPitch = 1.0;
        file->InsertToChildTail(spiral.get());
        spiral->ReSpiralHatchFill(0.01);
        // The outer ring runs on the outline: its points and the middles of its steps.
        std::vector<Pt2d> ring;
        const std::vector<Pt2d> path = FillPoints(spiral->GetFillEntity());
        const std::vector<double> away = DistancesToCurves(*file, path);
        for (size_t k = 0; k + 1 < path.size(); ++k)
            if (away[k] < 0.5 && away[k + 1] < 0.5) {
                ring.push_back(path[k]);
                ring.push_back((path[k] + path[k + 1]) / 2.0);
            }
        ASSERT_GT(ring.size(), 40u);
        EXPECT_LT(FarthestFromCurves(*file, ring), within) << "the spiral's outer ring";
    }
}

namespace {

// A manager over the work folder's font folder (DejaVu Sans alone), registered.
class HatchTextTest : public HatchSvgTest
{
protected:
    void SetUp() override
    {
        HatchSvgTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(m_fm.Create(m_dir.filePath(QStringLiteral("FONT")), false), 1);
        gf_SetFontMgr(&m_fm);
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        HatchSvgTest::TearDown();
    }

    CFontMgr m_fm;
};

// The glyphs of a text painted as their font paints them: each glyph's closed outlines by
// non-zero winding, in black over the others.
QImage PaintGlyphs(const CEntSuperText& text)
{
    QImage img(int(30 * PX), int(30 * PX), QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double px = PX * 30 / SIZE_MM;
    for (const CEntity* ch = text.GetFirstCopyGroup()->GetChildHead(); ch; ch = ch->GetNext()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const CEntity* c = ch->GetChildHead(); c; c = c->GetNext()) {
            const CSectChain* chain = c->GetSectChain();
            if (!chain || !chain->IsClosed())
                continue;
            std::vector<Pt2d> pts;
            for (const CSectObject* s = chain->GetSectHead(); s; s = s->GetNext())
                s->GetPolyline(0.001, pts);
            QPolygonF poly;
            for (const Pt2d& q : pts)
                poly << QPointF(q.x * px, (SIZE_MM - q.y) * px);
            path.addPolygon(poly);
            path.closeSubpath();
        }
        p.fillPath(path, Qt::black);
    }
    return img;
}

} // namespace

// Glyphs that overlap (a negative character spacing) unite rather than cancel, hatched as a
// text's own hatch and as a text inside a hatch with other things.
TEST_F(HatchTextTest, OverlappingGlyphsUnite)
{
    // Letters that touch and overlap, and a dash laid wholly over a square's ink.
    const struct
    {
        const char16_t* text;
        double space;
    } cases[] = {{u"oOB8", 0.0}, {u"oOB8", -2.5}, {u"oOB8", -4.0}, {u"\u25A0-", -4.5}, {u"\u25A0-", -5.5}};
    for (const auto& c : cases) {
        const double space = c.space;
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " spaced " + std::to_string(space));
        auto text = std::make_unique<CEntSuperText>();
        text->m_strText = QString::fromUtf16(c.text);
        text->m_font.m_nFontID = m_fm.GetFontID(QStringLiteral("DejaVu Sans"));
        text->m_font.m_dHeight = 6.0;
        text->m_font.m_dWidth = 3.0;
        text->m_font.m_dCharSpace = space;
        text->m_ptPos = Pt2d(1.0, 6.0);
        ASSERT_GT(text->RebuildAllStrCurve(), 0);
        const QImage painted = PaintGlyphs(*text);
        {
            auto copy = std::unique_ptr<CEntSuperText>(static_cast<CEntSuperText*>(text->GetTreeCopy()));
            auto own = std::make_unique<CEntHatchGroup>();
            own->m_hatchParam[0] = Lines45();
            CEntHatchGroup* h = copy->AttachHatch(std::move(own));
            ASSERT_TRUE(h);
            SCOPED_TRACE("the text's own hatch");
            ExpectSameFill(painted, *h);
        }
        SCOPED_TRACE("the text inside a hatch");
        auto hatch = Hatch({text.release()});
        ExpectSameFill(painted, *hatch);
    }
}

namespace {

// A closed curve of the sections.
CEntCurve2d* ClosedCurve(std::vector<CSectObject*> sects)
{
    auto* curve = new CEntCurve2d;
    for (CSectObject* s : sects)
        curve->m_chain.AddSectToTail(s);
    curve->m_chain.SetCloseFlag(1);
    curve->UpdateBox();
    return curve;
}

// A slot of lines and half circles, centres (8, 10) and (12, 10).
CEntCurve2d* Slot(double r)
{
    return ClosedCurve({new CSectLine2d(Pt2d(8, 10 - r), Pt2d(12, 10 - r)), new CSectArc2d(Pt2d(12, 10), r, -M_PI / 2, M_PI / 2),
                        new CSectLine2d(Pt2d(12, 10 + r), Pt2d(8, 10 + r)), new CSectArc2d(Pt2d(8, 10), r, M_PI / 2, 1.5 * M_PI)});
}

// A circle of four Bezier quarters about (10, 10).
CEntCurve2d* BezierCircle(double r)
{
    const double k = 0.5522847498 * r;
    const Pt2d c(10, 10);
    std::vector<CSectObject*> quarters;
    for (int q = 0; q < 4; ++q) {
        const double a = q * M_PI / 2, b = a + M_PI / 2;
        const Pt2d u(std::cos(a), std::sin(a)), v(std::cos(b), std::sin(b));
        quarters.push_back(new CSectBezier2d(c + u * r, c + u * r + v * k, c + v * r + u * k, c + v * r));
    }
    return ClosedCurve(quarters);
}

} // namespace

// A hole drawn twice, the copy a little larger (each side 0.008 or 0.0095 mm out, within the
// tolerance; a square corner then lies 0.011-0.013 mm off), is one hole whatever the curves are
// made of: a rectangle, a polyline, lines and arcs, Beziers, a circle. Imported, the copy is
// left out as a repeat.
TEST_F(HatchSvgTest, AHoleDrawnTwiceALittleLargerIsOneHoleWhateverItsKind)
{
    const double round = 400 - M_PI * 9;
    for (const double d : {0.008, 0.0095}) {
        SCOPED_TRACE(d);
        const struct
        {
            const char* name;
            CEntity* hole;
            CEntity* copy;
            double area;
        } cases[] = {
            {"a rectangle and a polyline", new CEntRect2d(Pt2d(5, 5), Pt2d(11, 15)), MakeRect(5 - d, 5 - d, 11 + d, 15 + d), 340},
            {"a polyline and a rectangle", MakeRect(5, 5, 11, 15), new CEntRect2d(Pt2d(5 - d, 5 - d), Pt2d(11 + d, 15 + d)), 340},
            {"a slot of lines and arcs", Slot(3), Slot(3 + d), 400 - M_PI * 9 - 24},
            {"Bezier circles", BezierCircle(3), BezierCircle(3 + d), round},
            {"circles", new CEntCircle2d(Pt2d(10, 10), Pt2d(13, 10)), new CEntCircle2d(Pt2d(10, 10), Pt2d(13 + d, 10)), round},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_NEAR(HatchedArea(*Hatch({MakeRect(0, 0, 20, 20), c.hole, c.copy})), c.area, 1.0);
        }
        const std::vector<Pt2d> hole = {{5, 5}, {11, 5}, {11, 15}, {5, 15}};
        const std::vector<Pt2d> copy = {{5 - d, 5 - d}, {11 + d, 5 - d}, {11 + d, 15 + d}, {5 - d, 15 + d}};
        const QByteArray plate = DxfClosedPolyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        const QByteArray circle = "0\nCIRCLE\n8\n0\n10\n10\n20\n10\n40\n3\n";
        const struct
        {
            const char* name;
            QByteArray dxf;
            double area;
        } files[] = {
            {"polylines", DxfFile(plate + DxfClosedPolyline(hole) + DxfClosedPolyline(copy)), 340},
            {"lines joined on import and a polyline", DxfFile(plate + DxfSides(hole, 0, false) + DxfClosedPolyline(copy)), 340},
            {"circles", DxfFile(plate + circle + "0\nCIRCLE\n8\n0\n10\n10\n20\n10\n40\n" + DxfNum(3 + d) + "\n"), round},
        };
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            for (const bool join : {false, true}) {
                if (!join && f.name[0] == 'l')
                    continue;
                auto hatch = HatchDxf(f.dxf, join);
                EXPECT_NEAR(HatchedArea(*hatch), f.area, 1.0);
                EXPECT_EQ(hatch->GetChildHead()->GetChildCnt(), 2) << join;
            }
        }
    }
    // 0.015 mm larger: two outlines, a thin frame.
    const QByteArray apart = DxfFile(DxfClosedPolyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}) + DxfClosedPolyline({{5, 5}, {11, 5}, {11, 15}, {5, 15}})
                                     + DxfClosedPolyline({{4.985, 4.985}, {11.015, 4.985}, {11.015, 15.015}, {4.985, 15.015}}));
    EXPECT_EQ(HatchDxf(apart, false)->GetChildHead()->GetChildCnt(), 3);
}

// Six plates of LINEs whose corners lie 0.002 to 0.02 apart, with and without "Auto connect
// curve": those whose ends lie within the tolerance fill when joined on import (else joining
// them is advised); the hatch tells of the others, which nearly meet, and where their gaps are.
TEST_F(HatchSvgTest, PlatesOfLinesThatNearlyMeetAreTold)
{
    const double gaps[] = {0.002, 0.005, 0.008, 0.012, 0.015, 0.02};
    QByteArray lines;
    for (int k = 0; k < 6; ++k) {
        const double x = 25.0 * k;
        lines += DxfSides({{x, 0}, {x + 20, 0}, {x + 20, 20}, {x, 20}}, gaps[k], false);
    }
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "joined on import" : "as written");
        auto hatch = HatchDxf(DxfFile(lines), join);
        EXPECT_NEAR(HatchedArea(*hatch), join ? 1200 : 0, 3.0);
        const QString said = hatch->GetOpenCurvesText();
        EXPECT_TRUE(said.contains("12 curves nearly meet") && said.contains("up to 0.020 apart")
                    && said.contains("at (75.01, 20.00)") && said.contains("and 4 more"))
            << said.toStdString();
        EXPECT_EQ(said.contains("Auto Connect"), !join) << said.toStdString();
        EXPECT_FALSE(said.contains("stay open")) << said.toStdString();
    }
}
