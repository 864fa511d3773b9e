// What a hatch fills, held against what an SVG renderer fills: imported drawings of pieces that
// touch, cross and nest, and the same pieces drawn as objects.

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"

#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The renderer's picture: black where it fills.
QImage Render(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QImage img(int(30 * PX), int(30 * PX), QImage::Format_Grayscale8);
    img.fill(255);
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

// Pixels within r of both a filled and an empty one: where a line's end and the edge may
// disagree by half a spacing.
std::vector<char> EdgeBand(const QImage& img, int r)
{
    const int w = img.width(), h = img.height();
    std::vector<char> dark(size_t(w * h)), rowAny, rowAll, any, all, band(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark[size_t(y * w + x)] = qGray(img.pixel(x, y)) < 128;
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

// The hatch's lines drawn as strips one spacing wide, in the picture's pixels; the drawing's
// user unit (u, v) lies at document (u * scale, (30 - v) * scale).
QImage Strips(const CEntHatchGroup& hatch)
{
    QImage img(int(30 * PX), int(30 * PX), QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    const double px = PX * 30 / SIZE_MM;   // pixels per millimetre
    p.setPen(QPen(Qt::black, SPACING_MM * px, Qt::SolidLine, Qt::FlatCap));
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
            const bool want = qGray(rendered.pixel(x, y)) < 128, got = qGray(strips.pixel(x, y)) < 128;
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
    CEntVectorFile* Import(const QString& name, const QByteArray& svg)
    {
        EXPECT_TRUE(m_dir.writeFile(name, svg));
        auto* file = new CEntVectorFile;
        EXPECT_EQ(file->ImportFile(m_dir.filePath(name)), 1);
        // Imported at 1 mm a unit with Y up: user unit (u, v) at (u, -v).
        CMatrix2d scale, move;
        scale.Scale(0.0, 0.0, SIZE_MM / 30, SIZE_MM / 30);
        move.Move(0.0, SIZE_MM);
        file->Transform(scale * move);
        return file;
    }

    CTolvexCfg m_cfg;
    TestWorkDir m_dir;
};

} // namespace

TEST_F(HatchSvgTest, ImportedLogosFillWhatTheRendererFills)
{
    for (const Logo& logo : LOGOS) {
        SCOPED_TRACE(logo.name);
        auto hatch = Hatch({Import("logo.svg", logo.svg)});
        ExpectSameFill(Render(logo.svg), *hatch);
    }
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
