// Drawing context: mapping, buffers, XOR overlays, primitives and the colour tables.

#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/TolvexTest.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

class DrawDCTest : public TolvexTest
{
protected:
    // 200 x 100 pixels, 0.1 unit per pixel, centred on the origin.
    void SetUp() override
    {
        TolvexTest::SetUp();
        dc.SetWndSize(200, 100);
        dc.SetScale(0.1);
    }

    QRgb Px(int buffer, int x, int y) const { return dc.GetBuffer(buffer)->pixel(x, y) & 0xffffffu; }

    // Buffer 1 with something other than plain background under the overlays.
    void PaintBackdrop()
    {
        dc.SetCurBuffer(1);
        ASSERT_TRUE(dc.ClearBuffer(1, qRgb(20, 40, 60)));
        QPainter* p = dc.GetCurDC();
        ASSERT_NE(p, nullptr);
        for (int x = 0; x < 200; x += 7) {
            p->setPen(QPen(QColor(x, 255 - x, 128), 0));
            p->drawLine(x, 0, 199 - x, 99);
        }
    }

    CDrawDC dc;
};

struct MapCase
{
    double scale;
    Pt2d centre;
    Pt2d logical;
    QPointF device;
    Box2d wnd;
};

TEST_F(DrawDCTest, ConversionsAtTwoScalesAndAScrolledCentre)
{
    const MapCase cases[] = {
        {0.1, Pt2d(0, 0), Pt2d(5, 2), QPointF(150, 30), Box2d(-10, -5, 10, 5)},
        {0.5, Pt2d(0, 0), Pt2d(5, 2), QPointF(110, 46), Box2d(-50, -25, 50, 25)},
        {0.1, Pt2d(30, -20), Pt2d(35, -18), QPointF(150, 30), Box2d(20, -25, 40, -15)},
        {0.5, Pt2d(30, -20), Pt2d(30, -20), QPointF(100, 50), Box2d(-20, -45, 80, 5)},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " centre " << c.centre.x << "," << c.centre.y);
        dc.SetScale(c.scale);
        dc.SetLogWndCenter(c.centre);
        const QPointF d = dc.LPtoDP(c.logical);
        EXPECT_NEAR(d.x(), c.device.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.device.y(), 1e-9);
        const Pt2d back = dc.DPtoLP(c.device);
        EXPECT_NEAR(back.x, c.logical.x, 1e-9);
        EXPECT_NEAR(back.y, c.logical.y, 1e-9);
        EXPECT_DOUBLE_EQ(dc.DevLenToLogLen(10), 10 * c.scale);
        EXPECT_DOUBLE_EQ(dc.LogLenToDevLen(10 * c.scale), 10);
        const Box2d b = dc.GetLogWndBox();
        EXPECT_NEAR(b.x1, c.wnd.x1, 1e-9);
        EXPECT_NEAR(b.y1, c.wnd.y1, 1e-9);
        EXPECT_NEAR(b.x2, c.wnd.x2, 1e-9);
        EXPECT_NEAR(b.y2, c.wnd.y2, 1e-9);
        const Pt2d origin = dc.GetLogWndOrigin();
        EXPECT_NEAR(origin.x, c.wnd.x1, 1e-9) << "origin is the top-left corner";
        EXPECT_NEAR(origin.y, c.wnd.y2, 1e-9);
    }

    // Values that would make every mapping NaN are refused.
    dc.SetScale(0.0);
    dc.SetScale(-1.0);
    dc.SetScale(std::nan(""));
    dc.SetLogWndCenter(Pt2d(std::nan(""), 0));
    EXPECT_DOUBLE_EQ(dc.GetScale(), 0.5);
    EXPECT_EQ(dc.GetLogWndCenter(), Pt2d(30, -20));
}

TEST_F(DrawDCTest, XorBoxDrawnTwiceLeavesTheBufferUnchanged)
{
    struct Band { Pt2d a, b; int style, width; bool visible; };
    const Band bands[] = {
        {Pt2d(-5, -2), Pt2d(6, 3), 2, 0, true},      // dotted, thinnest: the rubber band
        {Pt2d(-5, -2), Pt2d(6, 3), 0, 3, true},      // solid and wide
        {Pt2d(-5, -2), Pt2d(-5, 3), 0, 0, true},     // flat: a line
        {Pt2d(1, 1), Pt2d(1, 1), 2, 0, false},       // collapsed (the band at the press)
        {Pt2d(-50, -1), Pt2d(3, 80), 0, 0, true},    // mostly outside the window
    };
    PaintBackdrop();
    const QImage before = dc.GetBuffer(1)->copy();
    const QImage cached = dc.GetBuffer(2)->copy();
    for (const Band& band : bands) {
        SCOPED_TRACE(testing::Message() << "style " << band.style << " width " << band.width);
        ASSERT_TRUE(dc.XOR_DrawBox(nullptr, band.a, band.b, 0xFFFF, band.style, band.width, 1));
        int changed = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                changed += dc.GetBuffer(1)->pixel(x, y) != before.pixel(x, y);
        EXPECT_EQ(changed > 0, band.visible);
        ASSERT_TRUE(dc.XOR_DrawBox(nullptr, band.a, band.b, 0xFFFF, band.style, band.width, 1));
        EXPECT_EQ(*dc.GetBuffer(1), before);
    }
    EXPECT_EQ(*dc.GetBuffer(2), cached) << "overlays never touch the cached picture";
}

TEST_F(DrawDCTest, XorOverlayShowsItsColourOverTheBackground)
{
    CTolvexCfg cfg;
    cfg.m_crBackground = qRgb(255, 255, 255);
    gf_SetCfg(&cfg);
    dc.ClearBuffer(1, gf_GetColor(0));
    const QRgb shown = qRgb(0, 0, 255);
    dc.XOR_DrawBox(nullptr, Pt2d(-5, -2), Pt2d(6, 3), shown, 0, 0, 1);
    // Corners included: a pixel hit twice would stay background.
    for (const Pt2d& q : {Pt2d(-5, -2), Pt2d(6, -2), Pt2d(6, 3), Pt2d(-5, 3), Pt2d(0, -2)}) {
        const QPointF d = dc.LPtoDP(q);
        EXPECT_EQ(Px(1, int(std::lround(d.x())), int(std::lround(d.y()))), shown & 0xffffffu)
            << q.x << "," << q.y;
    }

    // The XOR table is the colour table's entries XORed with the background.
    cfg.m_crBackground = qRgb(0, 0, 0);
    for (int i : {6, 7, 8})
        EXPECT_EQ(gf_GetXORColor(i), gf_GetColor(i) | 0xff000000u) << i;
    EXPECT_EQ(gf_GetColor(0), qRgb(0, 0, 0)) << "background follows the configuration";
    gf_SetCfg(nullptr);
}

TEST_F(DrawDCTest, BuffersCopyShowAndClear)
{
    dc.SetCurBuffer(2);
    ASSERT_TRUE(dc.ClearBuffer(2, qRgb(255, 255, 255)));
    dc.GetCurDC()->fillRect(QRect(10, 10, 5, 5), QColor(255, 0, 0));

    // Pan: buffer 1 cleared, the cached picture copied in shifted by (20, -5).
    dc.SetCurBuffer(1);
    ASSERT_TRUE(dc.ClearBuffer(1, qRgb(0, 0, 0)));
    ASSERT_TRUE(dc.CopyBuffer(4, 20, -5, SRCCOPY));
    EXPECT_EQ(Px(1, 30, 5), 0xff0000u);
    EXPECT_EQ(Px(1, 25, 5), 0xffffffu);
    EXPECT_EQ(Px(1, 5, 97), 0x000000u) << "the strip the shift uncovers keeps the cleared colour";

    // Show(2) puts the plain cached picture up: buffer 1 becomes buffer 2.
    ASSERT_TRUE(dc.Show(2));
    EXPECT_EQ(*dc.GetBuffer(1), *dc.GetBuffer(2));

    // Show onto a device context given with SetWndDC draws buffer 1 there.
    QImage screen(200, 100, QImage::Format_RGB32);
    screen.fill(Qt::green);
    {
        QPainter wnd(&screen);
        dc.SetWndDC(&wnd);
        ASSERT_TRUE(dc.Show(1));
        dc.SetWndDC(nullptr);
    }
    EXPECT_EQ(screen.pixel(12, 12) & 0xffffffu, 0xff0000u);

    // A shifted copy of the current buffer onto itself.
    dc.SetCurBuffer(2);
    ASSERT_TRUE(dc.CopyBuffer(2, 1, 0, SRCCOPY));
    EXPECT_EQ(Px(2, 15, 12), 0xff0000u);

    EXPECT_FALSE(dc.CopyBuffer(3, 0, 0, SRCCOPY));
    EXPECT_FALSE(dc.CopyBuffer(4, 0, 0, 0x00EE0086));
    EXPECT_FALSE(dc.Show(0));
    EXPECT_FALSE(dc.SetCurBuffer(3));
    EXPECT_EQ(dc.GetCurBuffer(), 2);
}

TEST_F(DrawDCTest, DeviceContextsFollowWindowAndSize)
{
    EXPECT_EQ(dc.GetDC(1), nullptr) << "no window: it cannot draw on screen";
    EXPECT_NE(dc.GetDC(2), nullptr);
    dc.SetCurBuffer(0);
    EXPECT_EQ(dc.GetCurDC(), nullptr) << "buffer 0 without a device context";

    QWidget wnd;
    wnd.resize(320, 240);
    dc.SetWnd(&wnd);
    EXPECT_NE(dc.GetDC(1), nullptr);
    EXPECT_EQ(dc.GetDevWndWidth(), 320);
    EXPECT_EQ(dc.GetBuffer(1)->size(), QSize(320, 240));

    dc.OnSize(0, 240);
    EXPECT_EQ(dc.GetDC(1), nullptr);
    EXPECT_EQ(dc.GetDC(2), nullptr);
    dc.SetCurBuffer(1);
    EXPECT_FALSE(dc.ClearBuffer(1, 0));
    EXPECT_FALSE(dc.Show(1));
    EXPECT_FALSE(dc.XOR_DrawBox(nullptr, Pt2d(0, 0), Pt2d(1, 1), 0xFFFF, 2, 0, 1));
    dc.DrawLine(Pt2d(0, 0), Pt2d(1, 1));   // nothing to draw on: no crash

    dc.CaptureCursor();
    EXPECT_TRUE(dc.IsCaptureCursor());
    dc.ReleaseCursor();
    EXPECT_FALSE(dc.IsCaptureCursor());
}

TEST_F(DrawDCTest, RedrawNeededUntilTheCachedPictureIsRedrawn)
{
    EXPECT_TRUE(dc.IsRedrawNeeded()) << "new buffers";
    dc.ClearBuffer(2, 0);
    EXPECT_FALSE(dc.IsRedrawNeeded());

    dc.ClearBuffer(1, 0);
    dc.Show(1);
    dc.XOR_DrawBox(nullptr, Pt2d(0, 0), Pt2d(1, 1), 0xFFFF, 2, 0, 1);
    dc.InvalidateRect(Box2d());
    dc.SetScale(0.1);
    EXPECT_FALSE(dc.IsRedrawNeeded()) << "overlays and no-op changes keep the picture";

    const auto changes = {
        +[](CDrawDC& d) { d.Invalidate(); },
        +[](CDrawDC& d) { d.InvalidateRect(Box2d(0, 0, 1, 1)); },
        +[](CDrawDC& d) { d.SetScale(0.2); },
        +[](CDrawDC& d) { d.SetLogWndCenter(Pt2d(3, 4)); },
        +[](CDrawDC& d) { d.SetWndSize(50, 50); },
    };
    int i = 0;
    for (auto change : changes) {
        change(dc);
        EXPECT_TRUE(dc.IsRedrawNeeded()) << i++;
        dc.ClearBuffer(2, 0);
    }
}

// Every entity draws through the context: a document rectangle lands on the right pixels.
TEST_F(DrawDCTest, DocumentDrawsIntoTheCachedPicture)
{
    CFennix doc;
    auto* rect = new CEntRect2d(Pt2d(-5, -2), Pt2d(5, 3));
    rect->UpdateBox();
    doc.BeginUndo("add");
    ASSERT_TRUE(rect->UD_AddToChildTail(&doc));
    doc.EndUndo();

    dc.SetCurBuffer(2);
    dc.ClearBuffer(2, qRgb(255, 255, 255));
    ASSERT_TRUE(doc.DrawAllEnt(&dc, 0, nullptr, 0));
    // Left edge x = -5 -> 50 px, bottom y = -2 -> 70 px, top y = 3 -> 20 px.
    EXPECT_NE(Px(2, 50, 45), 0xffffffu);
    EXPECT_NE(Px(2, 100, 70), 0xffffffu);
    EXPECT_NE(Px(2, 100, 20), 0xffffffu);
    EXPECT_EQ(Px(2, 100, 45), 0xffffffu) << "outline only";

    // Through a matrix, and past the window: nothing outside is drawn, nothing breaks.
    CMatrix2d m;
    m.Move(1000, 0);
    dc.ClearBuffer(2, qRgb(255, 255, 255));
    doc.DrawPickEnt(&dc, 0, &m, 0);
    rect->Draw(&dc, 0, &m, 0);
    for (int x = 0; x < 200; x += 10)
        for (int y = 0; y < 100; y += 10)
            ASSERT_EQ(Px(2, x, y), 0xffffffu);
}

TEST_F(DrawDCTest, PrimitivesHitTheirPixels)
{
    dc.SetCurBuffer(1);
    dc.ClearBuffer(1, qRgb(255, 255, 255));
    QPainter* p = dc.GetCurDC();
    p->setPen(QPen(Qt::black, 0));

    CMatrix2d m;
    m.Move(2, 1);
    ASSERT_TRUE(dc.Draw_Line(nullptr, Pt2d(-3, 0), Pt2d(-1, 0), &m, 1));
    EXPECT_EQ(Px(1, 100, 40), 0u) << "(-1, 0) moved by (2, 1) is pixel (100, 40)";

    const CBezier bez(Pt2d(-8, -4), Pt2d(-8, 4), Pt2d(8, 4), Pt2d(8, -4));
    ASSERT_TRUE(dc.Draw_Bezier(nullptr, bez, 1));
    EXPECT_EQ(Px(1, 20, 90), 0u);
    EXPECT_EQ(Px(1, 180, 90), 0u);
    const QPointF mid = dc.LPtoDP(bez.GetPoint(0.5));
    EXPECT_EQ(Px(1, int(std::lround(mid.x())), int(std::lround(mid.y()))), 0u);

    // Nodes: a picked one is filled, an unpicked one is an outline.
    ASSERT_TRUE(dc.Draw_Node(nullptr, Pt2d(-6, 3), NODE_PICKED, 2));
    ASSERT_TRUE(dc.Draw_Node(nullptr, Pt2d(6, 3), 0, 2));
    EXPECT_EQ(Px(1, 40, 20), 0u);
    EXPECT_EQ(Px(1, 160, 20), 0xffffffu);
    EXPECT_EQ(Px(1, 162, 22), 0u);

    // Draw_BezCtrl refuses what is not a bezier segment.
    EXPECT_FALSE(dc.Draw_BezCtrl(nullptr, nullptr, 0));
}


TEST_F(DrawDCTest, EntityNodeMarksShowPicksTheChainStartAndEachSharedNodeOnce)
{
    dc.SetCurBuffer(1);
    dc.ClearBuffer(1, qRgb(0, 0, 0));
    QPainter* p = dc.GetCurDC();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setPen(QPen(QColor(255, 255, 255), 0));
    // (-6,0)-(0,0) and (0,0)-(6,0): the node at (0,0) belongs to both sections.
    CEntCurve2d curve(Pt2d(-6, 0), Pt2d(0, 0));
    curve.m_chain.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(6, 0)));
    curve.m_chain.GetSectTail()->SetNodePickFlag(1, 1);
    ASSERT_TRUE(curve.DrawNode(&dc));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(Px(1, 160, 50), 0xffffffu) << "the picked node is filled";
    EXPECT_EQ(Px(1, 100, 50), 0u) << "an unpicked node is an outline";
    EXPECT_EQ(Px(1, 102, 52), 0xffffffu) << "drawn once: a second XOR mark would erase it";
    EXPECT_EQ(Px(1, 44, 54), 0xffffffu) << "the chain's start has the head mark";
    EXPECT_EQ(Px(1, 104, 54), 0u);
}

// Lines a plain pen draws in device pixels: one pixel for every column (or row) of the longer
// direction that the segment spans on the picture, none outside the pixels of its ends.
TEST_F(DrawDCTest, PlainLinesLightOnePixelPerStepWithinTheirEnds)
{
    struct LineCase
    {
        const char* name;
        QPointF a, b;
    };
    const LineCase cases[] = {
        {"horizontal", {10.2, 20.7}, {50.6, 20.7}},
        {"vertical, drawn upwards", {30.5, 80.9}, {30.5, 5.1}},
        {"diagonal", {0.5, 0.5}, {99.5, 99.5}},
        {"steep", {100.3, 10.2}, {110.8, 90.6}},
        {"shallow, right to left", {190.4, 60.2}, {120.9, 52.7}},
        {"a single point", {5.5, 5.5}, {5.5, 5.5}},
        {"ends far off both sides", {-1e9, 50.5}, {1e9, 50.5}},
        {"ends far off, steep", {77.7, -1e12}, {77.2, 1e12}},
        {"off the picture", {-50, -50}, {-10, -10}},
    };
    dc.SetCurBuffer(1);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        dc.ClearBuffer(1, qRgb(255, 255, 255));
        dc.GetCurDC()->setPen(QPen(Qt::black, 0));
        ASSERT_TRUE(dc.Draw_Line(nullptr, Pt2d(c.a.x(), c.a.y()), Pt2d(c.b.x(), c.b.y()), nullptr, 0));

        const bool steep = std::fabs(c.b.y() - c.a.y()) > std::fabs(c.b.x() - c.a.x());
        const int size = steep ? 100 : 200;
        const double u0 = std::min(steep ? c.a.y() : c.a.x(), steep ? c.b.y() : c.b.x());
        const double u1 = std::max(steep ? c.a.y() : c.a.x(), steep ? c.b.y() : c.b.x());
        const double first = std::max(std::floor(u0), 0.0);
        const double last = std::min(std::floor(u1), size - 1.0);
        const QRectF ends = QRectF(c.a, c.b).normalized();
        std::vector<int> perStep(size, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (Px(1, x, y) == 0xffffffu)
                    continue;
                ASSERT_EQ(Px(1, x, y), 0u);
                EXPECT_TRUE(x >= std::floor(ends.left()) && x <= std::floor(ends.right())
                            && y >= std::floor(ends.top()) && y <= std::floor(ends.bottom()))
                    << "pixel " << x << ", " << y << " outside the segment";
                ++perStep[steep ? y : x];
            }
        for (int u = 0; u < size; ++u)
            EXPECT_EQ(perStep[u], u >= first && u <= last ? 1 : 0) << "step " << u;
        for (const QPointF& end : {c.a, c.b}) {
            if (end.x() >= 0 && end.x() < 200 && end.y() >= 0 && end.y() < 100) {
                EXPECT_EQ(Px(1, int(end.x()), int(end.y())), 0u) << "end pixel";
            }
        }
    }
}

// A painter set to XOR, moved or clipped keeps drawing through the painter, also inside an
// entity walk once the painter has been taken: an XOR line still erases itself.
TEST_F(DrawDCTest, PainterStatesOtherThanPlainStillApplyToLines)
{
    PaintBackdrop();
    const QImage before = dc.GetBuffer(1)->copy();
    {
        CEntityDrawScope walk(&dc);
        dc.SetColor(qRgb(255, 0, 0));
        QPainter* p = dc.GetCurDC();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pen().color().rgb(), qRgb(255, 0, 0)) << "the colour reached the pen";
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        dc.DrawLine(Pt2d(-6, -2), Pt2d(7, 3));
        EXPECT_NE(*dc.GetBuffer(1), before);
        dc.DrawLine(Pt2d(-6, -2), Pt2d(7, 3));
        EXPECT_EQ(*dc.GetBuffer(1), before) << "drawn twice in XOR: erased";
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    dc.ClearBuffer(1, qRgb(255, 255, 255));
    QPainter* p = dc.GetCurDC();
    p->setPen(QPen(Qt::black, 0));
    p->translate(10, 0);
    dc.Draw_Line(nullptr, Pt2d(20.5, 30.5), Pt2d(40.5, 30.5), nullptr, 0);
    p->resetTransform();
    EXPECT_EQ(Px(1, 35, 30), 0u);
    EXPECT_EQ(Px(1, 25, 30), 0xffffffu) << "the painter's translation applies";

    dc.ClearBuffer(1, qRgb(255, 255, 255));
    p->setClipRect(QRect(0, 0, 50, 100));
    dc.Draw_Line(nullptr, Pt2d(20.5, 30.5), Pt2d(80.5, 30.5), nullptr, 0);
    p->setClipping(false);
    EXPECT_EQ(Px(1, 40, 30), 0u);
    EXPECT_EQ(Px(1, 60, 30), 0xffffffu) << "the painter's clip applies";
}

struct WalkFixture
{
    // Overlapping entities of three pens, the last one on top.
    explicit WalkFixture()
    {
        ents.push_back(new CEntRect2d(Pt2d(-6, -3), Pt2d(5, 3)));
        const Pt2d pts[4] = {{-8, -4}, {8, 4}, {8, -4}, {-8, 4}};
        ents.push_back(new CEntCurve2d(pts, 4));
        ents.push_back(new CEntCircle2d(Pt2d(0, 0), Pt2d(3.3, 0)));
        int pen = 1;
        for (CEntity* e : ents) {
            e->SetPen(pen++);
            e->UpdateBox();
            e->InsertToChildTail(&doc);
        }
        doc.UpdataBoundBox(0);
    }
    CFennix doc;
    std::vector<CEntity*> ents;
};

// The document picture drawn in one walk is the picture of the entities drawn one by one, and
// the painter's pen ends in the colour set last, as without the walk.
TEST_F(DrawDCTest, WalkDrawsTheSamePictureAndLeavesThePenInTheLastColour)
{
    WalkFixture f;
    dc.SetCurBuffer(2);
    dc.ClearBuffer(2, qRgb(255, 255, 255));
    for (CEntity* e : f.ents)
        e->Draw(&dc, 0, nullptr, 0);
    const QImage oneByOne = dc.GetBuffer(2)->copy();
    const QRgb last = dc.GetCurDC()->pen().color().rgb();
    EXPECT_EQ(last, CEntity::GetPenColor(3) | 0xff000000u);

    dc.SetColor(qRgb(1, 2, 3));
    dc.ClearBuffer(2, qRgb(255, 255, 255));
    ASSERT_TRUE(f.doc.DrawAllEnt(&dc, 0, nullptr, 0));
    EXPECT_EQ(*dc.GetBuffer(2), oneByOne);
    EXPECT_EQ(dc.GetCurDC()->pen().color().rgb(), last);
    EXPECT_EQ(dc.GetColor() | 0xff000000u, last);
}

// Zoomed out, an entity smaller than a pixel is one pixel at its centre, in its pen's colour.
TEST_F(DrawDCTest, EntitySmallerThanAPixelIsOnePixelAtItsCentre)
{
    CFennix doc;
    auto* rect = new CEntRect2d(Pt2d(2.02, 1.02), Pt2d(2.07, 1.06));
    rect->SetPen(2);
    rect->UpdateBox();
    rect->InsertToChildTail(&doc);
    doc.UpdataBoundBox(0);
    const QPointF c = dc.LPtoDP(rect->GetBox().GetCenterPt());

    dc.SetCurBuffer(2);
    for (const double scale : {0.1, 0.002}) {
        SCOPED_TRACE(scale);
        dc.SetScale(scale);
        dc.SetCenter(scale < 0.01 ? Pt2d(2.04, 1.04) : Pt2d(0, 0));
        dc.ClearBuffer(2, qRgb(255, 255, 255));
        doc.DrawAllEnt(&dc, 0, nullptr, 0);
        int lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (Px(2, x, y) != 0xffffffu) {
                    ++lit;
                    EXPECT_EQ(Px(2, x, y), CEntity::GetPenColor(2) & 0xffffffu);
                }
        if (scale > 0.01) {
            EXPECT_EQ(lit, 1);
            EXPECT_NE(Px(2, int(c.x()), int(c.y())), 0xffffffu);
        } else {
            EXPECT_GT(lit, 50) << "large enough to show its outline";
        }
    }
}

} // namespace
