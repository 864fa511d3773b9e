#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Paint.h"
#include "platform/tresk/Tresk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

nc_Loop* Square(double x, double y, double s, int tag = 0)
{
    return nc_Loop::Create({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, tag);
}

nc_Loop* Circle(double cx, double cy, double r, int tag = 0, double tol = TRESK_TOLERANCE)
{
    CSectChain c;
    c.AddSectToTail(new CSectCircle2d(Pt2d(cx, cy), r));
    c.SetCloseFlag(1);
    return gf_ChainToLoop(c, tag, tol);
}

CSectChain Polyline(std::vector<Pt2d> pts, int closed)
{
    CSectChain c;
    c.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    c.SetCloseFlag(closed);
    return c;
}

struct Summary
{
    int loops = 0;
    int holes = 0;
    double area = 0.0;   // the signed areas add up to the region's area
};

// Takes the list over.
Summary Sum(nc_Loop* list)
{
    Summary s;
    for (const nc_Loop* l = list; l; l = l->GetNext()) {
        ++s.loops;
        s.holes += l->IsHole();
        s.area += l->GetArea();
        for (const Pt2d& p : l->GetPoints())
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    nc_DeleteContours(list);
    return s;
}

enum Op { Weld, Subtract, Intersect };

nc_Loop* Apply(Op op, nc_Loop* a, nc_Loop* b)
{
    switch (op) {
    case Weld:
        return nc_Loop::WeldContours(nc_AddContoursToTail(a, b));
    case Subtract:
        return nc_Loop::SubtractContours(a, b);
    case Intersect:
        return nc_Loop::InterSectContours(nc_AddContoursToTail(a, b));
    }
    return nullptr;
}

} // namespace

// Two shapes A (tag 0) and B (tag 1), each operation: loops, holes and area of the result.
TEST(TreskBoolean, SquaresTable)
{
    struct Case
    {
        const char* name;
        double bx, by, bs;
        Op op;
        int loops, holes;
        double area;
    } cases[] = {
        {"overlap weld", 5, 5, 10, Weld, 1, 0, 175},
        {"overlap subtract", 5, 5, 10, Subtract, 1, 0, 75},
        {"overlap intersect", 5, 5, 10, Intersect, 1, 0, 25},
        {"disjoint weld", 20, 0, 10, Weld, 2, 0, 200},
        {"disjoint subtract", 20, 0, 10, Subtract, 1, 0, 100},
        {"disjoint intersect", 20, 0, 10, Intersect, 0, 0, 0},
        {"contained weld", 2, 2, 4, Weld, 1, 0, 100},
        {"contained subtract", 2, 2, 4, Subtract, 2, 1, 84},
        {"contained intersect", 2, 2, 4, Intersect, 1, 0, 16},
        {"container subtract", -5, -5, 30, Subtract, 0, 0, 0},
        {"edge touching weld", 10, 0, 10, Weld, 1, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Sum(Apply(c.op, Square(0, 0, 10, 0), Square(c.bx, c.by, c.bs, 1)));
        EXPECT_EQ(s.loops, c.loops);
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_NEAR(s.area, c.area, 1e-6);
    }
}

// Circle minus circle: one outer loop and one hole, the ring's area within what flattening
// can lose (perimeter times tolerance); the result reads back as chains.
TEST(TreskBoolean, RingFromCircles)
{
    const double R = 10, r = 4, tol = TRESK_TOLERANCE;
    nc_Loop* ring = nc_Loop::SubtractContours(Circle(0, 0, R, 0), Circle(0, 0, r, 1));
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->GetNext(), nullptr);
    EXPECT_FALSE(ring->IsHole());
    EXPECT_TRUE(ring->GetNext()->IsHole());
    EXPECT_EQ(ring->GetNext()->GetNext(), nullptr);

    nc_Curve* curves = nullptr;
    for (const nc_Loop* l = ring; l; l = l->GetNext())
        curves = nc_ExtractCurveFromLoop(curves, l);
    const Summary s = Sum(ring);
    EXPECT_NEAR(s.area, kPi * (R * R - r * r), 2 * kPi * (R + r) * tol);

    int n = 0;
    for (const nc_Curve* c = curves; c; c = c->GetNext(), ++n) {
        EXPECT_TRUE(c->GetChain().IsClosed());
        EXPECT_EQ(c->GetChain().GetSectCount(), 1);
        EXPECT_LT(c->GetChain().GetStart().Distance(c->GetChain().GetEnd()), 1e-9);
    }
    EXPECT_EQ(n, 2);
    nc_DeleteCurves(curves);
    EXPECT_EQ(curves, nullptr);
}

// Loops sharing a tag are one shape (a nested loop is a hole, overlapping ones add up);
// loops of different tags are separate shapes.
TEST(TreskBoolean, TagsMakeShapes)
{
    struct Case
    {
        const char* name;
        int innerTag;
        double ix, iy, is;
        int loops, holes;
        double area;
    } cases[] = {
        {"nested, one shape: hole", 0, 2, 2, 4, 2, 1, 84},
        {"nested, two shapes: filled", 1, 2, 2, 4, 1, 0, 100},
        {"overlapping, one shape: union", 0, 5, 5, 10, 1, 0, 175},
        {"drawn twice, one shape: filled", 0, 0, 0, 10, 1, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Sum(nc_Loop::WeldContours(nc_AddContoursToTail(Square(0, 0, 10, 0), Square(c.ix, c.iy, c.is, c.innerTag))));
        EXPECT_EQ(s.loops, c.loops);
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_NEAR(s.area, c.area, 1e-6);
    }
    // Trimming by a ring (one shape of two loops) leaves the square's hole and an island.
    const Summary t = Sum(nc_Loop::SubtractContours(Square(-10, -10, 20, 0),
                                                    nc_AddContoursToTail(Square(-6, -6, 12, 1), Square(-3, -3, 6, 1))));
    EXPECT_EQ(t.loops, 3);
    EXPECT_EQ(t.holes, 1);
    EXPECT_NEAR(t.area, 400 - 144 + 36, 1e-6);
    // Intersection is common to every shape of the list.
    const Summary i = Sum(nc_Loop::InterSectContours(
        nc_AddContoursToTail(Square(0, 0, 10, 0), nc_AddContoursToTail(Square(5, 0, 10, 1), Square(0, 5, 10, 2)))));
    EXPECT_EQ(i.loops, 1);
    EXPECT_NEAR(i.area, 25, 1e-6);
}

// A figure-eight (one closed loop crossing itself) becomes its two lobes, both outer loops,
// whether rebuilt as a loop or built from a curve; an open curve gives the area its own
// crossing closes off, and none without one.
TEST(TreskRebuild, SelfCrossing)
{
    const std::vector<Pt2d> eight{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const Summary r = Sum(nc_Loop::RebuildContour(nc_Loop::Create(eight, 7), 0));
    EXPECT_EQ(r.loops, 2);
    EXPECT_EQ(r.holes, 0);
    EXPECT_NEAR(r.area, 50, 1e-6);

    nc_Curve closed(Polyline(eight, 1));
    EXPECT_EQ(closed.SelfIntersection(), 1);
    closed.BreakByIntersection();
    const Summary c = Sum(closed.BulidLoop());
    EXPECT_EQ(c.loops, 2);
    EXPECT_NEAR(c.area, 50, 1e-6);

    nc_Curve open(Polyline({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}, 0));
    EXPECT_FALSE(open.IsClosed());
    const Summary o = Sum(open.BulidLoop());
    EXPECT_EQ(o.loops, 1);
    EXPECT_NEAR(o.area, 50, 1e-6);

    nc_Curve plain(Polyline({{0, 0}, {10, 0}, {10, 10}}, 0));
    EXPECT_EQ(plain.BulidLoop(), nullptr);
    // Closed with a line from its end to its start, it encloses its triangle.
    EXPECT_EQ(plain.AddSect(new nc_Line(plain.GetPoint(1.0), plain.GetPoint(0.0))), 1);
    EXPECT_TRUE(plain.IsClosed());
    EXPECT_NEAR(Sum(plain.BulidLoop()).area, 50, 1e-6);
}

// Rebuild keeps shapes apart by tag, merges the loops within one, and keeps holes.
TEST(TreskRebuild, ShapesByTag)
{
    nc_Loop* list = nc_AddContoursToTail(Square(0, 0, 10, 3), Square(5, 5, 10, 4));
    nc_Loop* r = nc_Loop::RebuildContour(list, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->GetNext(), nullptr);
    EXPECT_EQ(r->GetTag(), 3);
    EXPECT_EQ(r->GetNext()->GetTag(), 4);
    EXPECT_NEAR(Sum(r).area, 200, 1e-6);

    const Summary o = Sum(nc_Loop::RebuildContour(nc_AddContoursToTail(Circle(0, 0, 10), Circle(0, 0, 5)), 0));
    EXPECT_EQ(o.loops, 2);
    EXPECT_EQ(o.holes, 1);
}

TEST(TreskOffset, Table)
{
    struct Case
    {
        const char* name;
        bool hole;
        int direction, corner;
        double distance;
        int loops;
        double area;   // signed
        double tol;
    } cases[] = {
        {"outward sharp", false, -1, 3, 1, 1, 144, 1e-6},
        {"inward sharp", false, 1, 3, 1, 1, 64, 1e-6},
        {"outward round", false, -1, 1, 1, 1, 140 + kPi, 0.05},
        {"inward to nothing", false, 1, 3, 6, 0, 0, 0},
        {"hole towards the area grows", true, 1, 3, 1, 1, -144, 1e-6},
        {"hole away from the area shrinks", true, -1, 3, 1, 1, -64, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc_Loop* loop = c.hole ? nc_Loop::Create({{0, 0}, {0, 10}, {10, 10}, {10, 0}}) : Square(0, 0, 10);
        ASSERT_EQ(loop->IsHole(), c.hole ? 1 : 0);
        const Summary s = Sum(loop->OffsetContour(c.direction, c.distance, c.corner));
        EXPECT_EQ(s.loops, c.loops);
        EXPECT_NEAR(s.area, c.area, c.tol);
        nc_DeleteContours(loop);
    }
}

// Chords of flattened arcs and circles stay within the tolerance of the true curve.
TEST(TreskFlatten, ArcDeviationWithinTolerance)
{
    struct Case
    {
        double radius, tol;
    } cases[] = {{50, 0.01}, {0.5, 0.01}, {200, 0.001}, {10, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        CSectChain chain;
        chain.AddSectToTail(new CSectArc2d(Pt2d(0, 0), c.radius, 0.0, kPi));
        chain.AddSectToTail(new CSectLine2d(Pt2d(-c.radius, 0), Pt2d(c.radius, 0)));
        nc_Loop* loop = gf_ChainToLoop(chain, 0, c.tol);
        ASSERT_NE(loop, nullptr);
        const std::vector<Pt2d>& p = loop->GetPoints();
        double worst = 0.0;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            if (p[i].y < 1e-9 && p[i + 1].y < 1e-9)
                continue;   // the straight closing edge
            for (double t : {0.25, 0.5, 0.75})
                worst = std::max(worst, c.radius - (p[i] * (1 - t) + p[i + 1] * t).Length());
            worst = std::max(worst, std::fabs(p[i].Length() - c.radius));
        }
        EXPECT_LE(worst, c.tol);
        EXPECT_GT(loop->GetPtCount(), 3);
        nc_DeleteContours(loop);
    }
}

// Input the scale cannot hold, or that encloses nothing, gives no loop; operations on nothing
// give nothing; no result carries NaN; equal input gives equal output.
TEST(TreskDegenerate, RefusedInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(gf_ChainToLoop(CSectChain(), 0), nullptr);
    EXPECT_EQ(gf_ChainToLoop(Polyline({{0, 0}, {10, 0}, {10, 10}}, 0), 0), nullptr);
    EXPECT_EQ(gf_ChainToLoop(Polyline({{0, 0}, {10, 0}, {20, 0}}, 1), 0), nullptr);
    EXPECT_EQ(gf_ChainToLoop(Polyline({{0, 0}, {nan, 0}, {10, 10}}, 1), 0), nullptr);
    EXPECT_EQ(gf_ChainToLoop(Polyline({{0, 0}, {1e9, 0}, {10, 10}}, 1), 0), nullptr);
    EXPECT_EQ(nc_Loop::Create({{0, 0}, {1e-7, 0}, {0, 1e-7}}), nullptr);
    EXPECT_EQ(Circle(0, 0, 1e9), nullptr);
    // Ends meeting within the tolerance close the chain.
    EXPECT_NE(Sum(gf_ChainToLoop(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0.005}}, 0), 0)).loops, 0);
    // A tolerance that is no number is replaced by the default.
    EXPECT_NEAR(Sum(Circle(0, 0, 10, 0, nan)).area, 100 * kPi, 2 * kPi * 10 * TRESK_TOLERANCE);

    EXPECT_EQ(nc_Loop::WeldContours(nullptr), nullptr);
    EXPECT_EQ(nc_Loop::InterSectContours(nullptr), nullptr);
    EXPECT_EQ(nc_Loop::RebuildContour(nullptr, 0), nullptr);
    EXPECT_EQ(nc_Loop::SubtractContours(nullptr, Square(0, 0, 1)), nullptr);
    EXPECT_NEAR(Sum(nc_Loop::SubtractContours(Square(0, 0, 1), nullptr)).area, 1, 1e-9);

    nc_Loop* sq = Square(0, 0, 10);
    EXPECT_EQ(sq->OffsetContour(-1, nan, 1), nullptr);
    EXPECT_EQ(sq->OffsetContour(-1, 1e12, 1), nullptr);
    nc_DeleteContours(sq);
    EXPECT_EQ(sq, nullptr);

    // Work at the edge of the range stays exact.
    const double far = TRESK_MAX_COORD - 20;
    EXPECT_NEAR(Sum(nc_Loop::WeldContours(nc_AddContoursToTail(Square(far, far, 10, 0), Square(far + 5, far, 10, 1)))).area,
                150, 1e-6);

    auto weld = []() {
        nc_Loop* l = nullptr;
        for (int i = 0; i < 5; ++i)
            l = nc_AddContoursToTail(l, Circle(i * 3.0, 0, 2, i));
        return nc_Loop::WeldContours(l);
    };
    nc_Loop* a = weld();
    nc_Loop* b = weld();
    const nc_Loop* la = a;
    const nc_Loop* lb = b;
    for (; la && lb; la = la->GetNext(), lb = lb->GetNext())
        EXPECT_EQ(la->GetPoints(), lb->GetPoints());
    EXPECT_EQ(la, lb);
    nc_DeleteContours(a);
    nc_DeleteContours(b);
}

namespace {

// Centred squares of the given sides, one layer each; clear[k] says whether layer k clears.
std::vector<nc_Layer> CentredSquares(const std::vector<double>& sides, const std::vector<bool>& clear)
{
    std::vector<nc_Layer> layers;
    for (size_t k = 0; k < sides.size(); ++k)
        layers.push_back({Square(-sides[k] / 2, -sides[k] / 2, sides[k]), clear[k]});
    return layers;
}

} // namespace

// In list order a layer adds or removes what it covers; the last layer over a point decides.
TEST(TreskLayer, LaterLayersWinInOrder)
{
    const struct {
        const char* name;
        std::vector<double> sides;
        std::vector<bool> clear;
        int loops, holes;
        double area;
    } cases[] = {
        {"a clear cuts a hole", {10, 6}, {false, true}, 2, 1, 64},
        {"an exposure inside the hole counts again", {10, 6, 2}, {false, true, false}, 3, 1, 68},
        {"a clear below everything clears nothing", {10, 2}, {true, false}, 1, 0, 4},
        {"a later exposure covers an earlier clear", {2, 6, 10}, {false, true, false}, 1, 0, 100},
        {"a later clear takes everything", {2, 6, 10}, {false, false, true}, 0, 0, 0},
        {"a clear over a run of exposures takes them all", {4, 6, 2, 8}, {false, false, false, true}, 0, 0, 0},
        {"only clears", {4, 6}, {true, true}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<nc_Layer> layers = CentredSquares(c.sides, c.clear);
        const Summary s = Sum(nc_Loop::LayerContours(layers));
        EXPECT_EQ(s.loops, c.loops);
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_NEAR(s.area, c.area, 1e-6);
    }
    // A layer of two loops is one shape: its inner loop is a hole that later layers see open.
    std::vector<nc_Layer> ring = {{Square(-1, -1, 2), false},
                                  {nc_AddContoursToTail(Square(-5, -5, 10, 1), Square(-3, -3, 6, 1)), false}};
    EXPECT_NEAR(Sum(nc_Loop::LayerContours(ring)).area, 64 + 4, 1e-6);
    // Rings around the centre apart from each other, and crossing layers within one: a square,
    // a cleared cross inside it, a small square exposed again in the cross's middle.
    std::vector<nc_Layer> target = {{Square(-5, -5, 10), false},
                                    {nc_Loop::Create({{-4, -1}, {4, -1}, {4, 1}, {-4, 1}}), true},
                                    {nc_Loop::Create({{-1, -4}, {1, -4}, {1, 4}, {-1, 4}}), true},
                                    {Square(-0.5, -0.5, 1), false}};
    const Summary t = Sum(nc_Loop::LayerContours(target));
    EXPECT_EQ(t.loops, 3);
    EXPECT_EQ(t.holes, 1);
    EXPECT_NEAR(t.area, 100 - 28 + 1, 1e-6);
}

// Many alternating layers go through every level of the halves: each square of side s_k, laid
// smallest last, leaves the band down to the next one as its kind says.
TEST(TreskLayer, ManyAlternatingLayersKeepTheirOrder)
{
    std::vector<double> sides;
    std::vector<bool> clear;
    double area = 0;
    const int n = 1001;
    for (int k = 0; k < n; ++k) {
        sides.push_back(2.0 * (n - k));
        clear.push_back(k % 2 == 1);
    }
    for (int k = 0; k < n; ++k) {
        const double inner = k + 1 < n ? sides[size_t(k) + 1] : 0.0;
        if (!clear[size_t(k)])
            area += sides[size_t(k)] * sides[size_t(k)] - inner * inner;
    }
    std::vector<nc_Layer> layers = CentredSquares(sides, clear);
    std::vector<double> shares;
    const Summary s = Sum(nc_Loop::LayerContours(layers, [&](double share) {
        shares.push_back(share);
        return true;
    }));
    EXPECT_EQ(s.loops, n);
    EXPECT_NEAR(s.area, area, 1e-3);
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.front(), 0.0);
    EXPECT_LE(shares.back(), 1.0);
}

TEST(TreskLayer, ProgressThatSaysStopGivesNothing)
{
    std::vector<nc_Layer> layers = CentredSquares({10, 6, 2, 1}, {false, true, false, true});
    int calls = 0;
    EXPECT_EQ(nc_Loop::LayerContours(layers, [&](double) { return ++calls < 2; }), nullptr);
    EXPECT_EQ(calls, 2);
}

// The work is bounded by the crossings the steps build: bars exposed across and cleared down
// cross at four points a pair, counted before the cut; one crossing less than they need stops
// the work with nothing. Layers that only nest or lie apart cross nowhere.
TEST(TreskLayer, CrossingsTheStepsBuildAreCountedAndBounded)
{
    const auto grid = [](int n, bool inTurn) {
        std::vector<nc_Layer> across, down;
        for (int k = 0; k < n; ++k) {
            across.push_back({nc_Loop::Create({{-1, k + 0.1}, {n + 1.0, k + 0.1}, {n + 1.0, k + 0.5}, {-1, k + 0.5}}), false});
            down.push_back({nc_Loop::Create({{k + 0.1, -1}, {k + 0.5, -1}, {k + 0.5, n + 1.0}, {k + 0.1, n + 1.0}}), true});
        }
        std::vector<nc_Layer> layers;
        for (int k = 0; k < n; ++k) {
            layers.push_back(across[size_t(k)]);
            if (inTurn)
                layers.push_back(down[size_t(k)]);
        }
        if (!inTurn)
            layers.insert(layers.end(), down.begin(), down.end());
        return layers;
    };
    {
        SCOPED_TRACE("ten bars across, then ten down");
        std::vector<nc_Layer> layers = grid(10, false);
        nc_LayerWork work;
        const Summary s = Sum(nc_Loop::LayerContours(layers, {}, Pt2d(), &work));
        EXPECT_EQ(s.loops, 110);
        EXPECT_NEAR(s.area, 10 * (12 * 0.4 - 10 * 0.16), 1e-6);
        EXPECT_EQ(work.crossings, 400u);
        EXPECT_FALSE(work.over);
        std::vector<nc_Layer> again = grid(10, false);
        nc_LayerWork tight;
        tight.maxCrossings = 399;
        EXPECT_EQ(nc_Loop::LayerContours(again, {}, Pt2d(), &tight), nullptr);
        EXPECT_TRUE(tight.over);
    }
    {
        SCOPED_TRACE("1,200 of each kind in turn stop early");
        std::vector<nc_Layer> layers = grid(1200, true);
        nc_LayerWork work;
        work.maxCrossings = 100'000;
        EXPECT_EQ(nc_Loop::LayerContours(layers, {}, Pt2d(), &work), nullptr);
        EXPECT_TRUE(work.over);
        EXPECT_GT(work.crossings, work.maxCrossings);
    }
    {
        SCOPED_TRACE("nested and separate squares");
        std::vector<nc_Layer> layers = CentredSquares({10, 6, 2, 1}, {false, true, false, true});
        layers.push_back({Square(20, 20, 3), false});
        nc_LayerWork work;
        work.maxCrossings = 0;
        EXPECT_NEAR(Sum(nc_Loop::LayerContours(layers, {}, Pt2d(), &work)).area, 64 + 3 + 9, 1e-6);
        EXPECT_EQ(work.crossings, 0u);
        EXPECT_FALSE(work.over);
    }
}

namespace {

bool InPolygon(const std::vector<Pt2d>& pts, const Pt2d& p)
{
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        if ((pts[i].y > p.y) != (pts[j].y > p.y)
            && p.x < pts[j].x + (p.y - pts[j].y) * (pts[i].x - pts[j].x) / (pts[i].y - pts[j].y))
            in = !in;
    return in;
}

struct Bounds
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    explicit Bounds(const std::vector<Pt2d>& pts)
    {
        for (const Pt2d& q : pts) {
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    }
    bool Near(const Pt2d& p, double d) const { return p.x >= x0 - d && p.x <= x1 + d && p.y >= y0 - d && p.y <= y1 + d; }
};

int Winding(const std::vector<std::vector<Pt2d>>& loops, const std::vector<Bounds>& bounds, const Pt2d& p)
{
    int w = 0;
    for (size_t k = 0; k < loops.size(); ++k) {
        if (!bounds[k].Near(p, 0.0))
            continue;
        const auto& l = loops[k];
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
            const double cross = (l[i].x - l[j].x) * (p.y - l[j].y) - (p.x - l[j].x) * (l[i].y - l[j].y);
            if (l[j].y <= p.y && l[i].y > p.y && cross > 0)
                ++w;
            else if (l[j].y > p.y && l[i].y <= p.y && cross < 0)
                --w;
        }
    }
    return w;
}

double SegmentDistance(const Pt2d& p, const Pt2d& a, const Pt2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

} // namespace

// Holes that touch their plate's outline at corners, with islands in them:
// the rebuilt loops come as a result lists them, each outer loop followed by the holes it holds.
TEST(TreskRebuild, TouchingHolesFollowTheLoopThatHoldsThem)
{
    nc_Loop* list = nullptr;
    const auto add = [&](std::vector<Pt2d> pts) { list = nc_AddContoursToTail(list, nc_Loop::Create(pts, 0)); };
    add({{0, 0}, {25, 0}, {25, 25}, {0, 25}});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = 2 + 5 * i, y = 2 + 5 * j;
            add({{x - 2, y}, {x, y - 2}, {x + 2, y}, {x, y + 2}});
            add({{x - 0.5, y - 0.5}, {x + 0.5, y - 0.5}, {x + 0.5, y + 0.5}, {x - 0.5, y + 0.5}});
        }
    add({{30, 1}, {40, 1}, {40, 11}, {30, 11}});
    add({{33, 4}, {37, 4}, {37, 8}, {33, 8}});
    add({{34, 5}, {36, 5}, {36, 7}, {34, 7}});
    nc_Loop* r = nc_Loop::RebuildContour(list, 0);
    double area = 0;
    int outers = 0, holes = 0, astray = 0;
    const nc_Loop* outer = nullptr;
    for (const nc_Loop* l = r; l; l = l->GetNext()) {
        area += l->GetArea();
        if (!l->IsHole()) {
            ++outers;
            outer = l;
            continue;
        }
        ++holes;
        Pt2d mid(0, 0);
        for (const Pt2d& p : l->GetPoints())
            mid = Pt2d(mid.x + p.x / double(l->GetPoints().size()), mid.y + p.y / double(l->GetPoints().size()));
        astray += !outer || !InPolygon(outer->GetPoints(), mid);
    }
    nc_DeleteContours(r);
    EXPECT_NEAR(area, 625 - 25 * 8 + 25 + 100 - 16 + 4, 1e-6);
    EXPECT_GT(outers, 25 + 2);
    EXPECT_GT(holes, 1);
    EXPECT_EQ(astray, 0);
}

// A picture of many overlapping elements (discs and squares, every fourth in the material's
// colour, a few plates across many others) holds, at every point of a grid away from its
// outlines, what the last element over the point paints; large pictures are painted in parts.
TEST(TreskPaint, ManyOverlappingElementsPaintInOrderEverywhere)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.0, 40.0), size(0.3, 1.4), plate(3.0, 9.0);
    std::vector<std::vector<Pt2d>> shapes;
    std::vector<nc_PaintItem> items;
    std::vector<CSectChain> chains;
    chains.reserve(1200);
    for (int k = 0; k < 1200; ++k) {
        const double cx = at(rng), cy = at(rng), r = k % 100 == 5 ? plate(rng) : size(rng);
        std::vector<Pt2d> pts;
        if (k % 3 == 0)
            pts = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
        else
            for (int i = 0; i < 20; ++i)
                pts.emplace_back(cx + r * std::cos(i * kPi / 10), cy + r * std::sin(i * kPi / 10));
        std::vector<Pt2d> closed = pts;
        closed.push_back(pts.front());
        chains.push_back(Polyline(closed, 1));
        shapes.push_back(pts);
    }
    for (int k = 0; k < 1200; ++k)
        items.push_back({{&chains[size_t(k)]}, NC_PAINT_NONZERO, k % 4 == 3, {}});
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(nc_PaintArea(items, 0.001, area));
    std::vector<Bounds> shapeBounds, areaBounds;
    for (const auto& s : shapes)
        shapeBounds.emplace_back(s);
    for (const auto& l : area)
        areaBounds.emplace_back(l);
    // What the last element over p paints, and how many outlines pass within 1 um of it.
    const auto paint = [&](const Pt2d& p, int& near) {
        bool dark = false;
        near = 0;
        for (size_t k = 0; k < shapes.size(); ++k) {
            if (!shapeBounds[k].Near(p, 1e-3))
                continue;
            const auto& s = shapes[k];
            bool on = false;
            for (size_t i = 0, j = s.size() - 1; i < s.size() && !on; j = i++)
                on = SegmentDistance(p, s[j], s[i]) < 1e-3;
            near += on;
            if (InPolygon(s, p))
                dark = !items[k].fill.IsWhite();
        }
        return dark;
    };
    int checked = 0, wrong = 0;
    for (double y = -1.0; y <= 41.0; y += 0.113)
        for (double x = -1.0; x <= 41.0; x += 0.113) {
            const Pt2d p(x, y);
            int near = 0;
            const bool dark = paint(p, near);
            if (near)
                continue;
            ++checked;
            wrong += (Winding(area, areaBounds, p) != 0) != dark;
        }
    // Every edge of the area runs along an element's outline: none where the picture was cut up.
    int edges = 0, astray = 0;
    for (const auto& l : area)
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
            int near = 0;
            paint(Pt2d((l[i].x + l[j].x) / 2, (l[i].y + l[j].y) / 2), near);
            ++edges;
            astray += near == 0;
        }
    EXPECT_GT(edges, 3000);
    EXPECT_EQ(astray, 0);
    EXPECT_GT(checked, 100000);
    EXPECT_EQ(wrong, 0);
}

namespace {

// The colour at p of items [k, end) laid from base: a group's items painted first on nothing,
// the group laid at its opacity (source over).
nc_Fill ColourAt(const std::vector<nc_PaintItem>& items, const std::vector<std::vector<Pt2d>>& shapes, size_t& k, size_t end,
                 nc_Fill base, const Pt2d& p)
{
    const auto over = [](const nc_Fill& t, const nc_Fill& l) {
        const double a = t.a + l.a * (1 - t.a);
        if (!(a > 0))
            return nc_Fill(0, 0, 0, 0);
        const auto mix = [&](double x, double y) { return (t.a * x + l.a * (1 - t.a) * y) / a; };
        return nc_Fill(mix(t.r, l.r), mix(t.g, l.g), mix(t.b, l.b), a);
    };
    for (; k < end; ++k) {
        const nc_PaintItem& item = items[k];
        if (item.rule == NC_PAINT_GROUP_END)
            return base;
        if (item.rule == NC_PAINT_GROUP) {
            nc_Fill g = ColourAt(items, shapes, ++k, end, nc_Fill(0, 0, 0, 0), p);
            g.a *= item.fill.a;
            base = over(g, base);
            continue;
        }
        if (InPolygon(shapes[k], p))
            base = over(item.fill, base);
    }
    return base;
}

// Points of a grid over [lo, hi] both ways, away from every outline (1 um), where the area and
// the composited picture disagree; checked counts the points held against it.
int WrongPoints(const std::vector<nc_PaintItem>& items, const std::vector<std::vector<Pt2d>>& shapes,
                const std::vector<std::vector<Pt2d>>& area, double lo, double hi, double step, int& checked)
{
    std::vector<Bounds> areaBounds, shapeBounds;
    for (const auto& l : area)
        areaBounds.emplace_back(l);
    for (const auto& s : shapes)
        shapeBounds.emplace_back(s.empty() ? std::vector<Pt2d>{{-99, -99}} : s);
    int wrong = 0;
    for (double y = lo; y <= hi; y += step)
        for (double x = lo; x <= hi; x += step) {
            const Pt2d p(x, y);
            bool near = false;
            for (size_t n = 0; n < shapes.size() && !near; ++n) {
                const auto& s = shapes[n];
                if (shapeBounds[n].Near(p, 1e-3))
                    for (size_t i = 0, j = s.size() - 1; i < s.size() && !near; j = i++)
                        near = SegmentDistance(p, s[j], s[i]) < 1e-3;
            }
            if (near)
                continue;
            size_t k = 0;
            const nc_Fill c = ColourAt(items, shapes, k, items.size(), nc_Fill(true), p);
            // Right at the threshold either answer is fair (colours are told apart to 1/4096).
            if (std::fabs(std::min({c.r, c.g, c.b}) - NC_WHITE_SHARE) < 2e-3)
                continue;
            ++checked;
            wrong += (Winding(area, areaBounds, p) != 0) != !c.IsWhite();
        }
    return wrong;
}

} // namespace

// Translucent elements over paint and groups painted as one picture, nested, with white inside
// them, or veils over most of the picture: at every point of a grid away from the outlines the area holds exactly where the
// composited picture is not white.
TEST(TreskPaint, TranslucentElementsAndGroupsPaintAsComposited)
{
    // Seed 4 paints no groups: veils over most of the picture, laid from the top down.
    for (const int seed : {1, 2, 4}) {
        SCOPED_TRACE(seed);
        const bool groups = seed < 4;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> at(0.0, 20.0), size(0.8, 4.0), any(0.0, 1.0);
        std::vector<nc_PaintItem> items;
        std::vector<std::vector<Pt2d>> shapes;
        std::vector<CSectChain> chains;
        chains.reserve(400);
        int depth = 0;
        for (int k = 0; k < 300; ++k) {
            const double u = any(rng);
            if (groups && u < 0.06 && depth < 3) {
                items.push_back({{}, NC_PAINT_GROUP, nc_Fill(0, 0, 0, 0.2 + 0.75 * any(rng)), {}});
                shapes.emplace_back();
                ++depth;
                continue;
            }
            if (u < 0.1 && depth > 0) {
                items.push_back({{}, NC_PAINT_GROUP_END, false, {}});
                shapes.emplace_back();
                --depth;
                continue;
            }
            const double cx = at(rng), cy = at(rng), r = k % 40 == 0 ? 3 * size(rng) : size(rng);
            std::vector<Pt2d> pts;
            for (int i = 0; i < 12; ++i)
                pts.emplace_back(cx + r * std::cos(i * kPi / 6 + k), cy + r * std::sin(i * kPi / 6 + k));
            std::vector<Pt2d> closed = pts;
            closed.push_back(pts.front());
            chains.push_back(Polyline(closed, 1));
            // Black, white, greys and a tint; opaque or translucent.
            const double grey = std::array{0.0, 1.0, 0.5, 0.97}[size_t(k % 4)];
            const double alpha = any(rng) < 0.4 ? 1.0 : 0.05 + 0.9 * any(rng);
            items.push_back({{&chains.back()}, NC_PAINT_NONZERO, nc_Fill(grey, grey, k % 7 == 0 ? 0.6 : grey, alpha), {}});
            shapes.push_back(pts);
        }
        std::vector<std::vector<Pt2d>> area;
        ASSERT_TRUE(nc_PaintArea(items, 0.001, area));
        int checked = 0;
        EXPECT_EQ(WrongPoints(items, shapes, area, -1.0, 21.0, 0.157, checked), 0);
        EXPECT_GT(checked, 15000);
    }
}

namespace {

// n groups at 50% on a square grid 2.5 apart, each a black square of 3 and a white disc of 1 in
// it, so that each group crosses its neighbours; with a gap, the grid's second half lies
// apart from the first (from 1000 on).
void GroupGrid(int n, bool gap, std::vector<CSectChain>& chains, std::vector<nc_PaintItem>& items,
               std::vector<std::vector<Pt2d>>& shapes)
{
    int side = 1;
    while (side * side < n)
        side *= 2;
    chains.reserve(size_t(2 * n));
    for (int g = 0; g < n; ++g) {
        const double x = (g % side) * 2.5 + (gap && g % side >= side / 2 ? 1000.0 : 0.0), y = (g / side) * 2.5;
        std::vector<Pt2d> disc;
        for (int i = 0; i < 24; ++i)
            disc.emplace_back(x + 1.5 + std::cos(i * kPi / 12), y + 1.5 + std::sin(i * kPi / 12));
        std::vector<Pt2d> square{{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
        items.push_back({{}, NC_PAINT_GROUP, nc_Fill(0, 0, 0, 0.5), {}});
        shapes.emplace_back();
        for (const std::vector<Pt2d>* pts : {&square, &disc}) {
            std::vector<Pt2d> closed = *pts;
            closed.push_back(pts->front());
            chains.push_back(Polyline(closed, 1));
            items.push_back({{&chains.back()}, NC_PAINT_NONZERO, pts == &disc, {}});
            shapes.push_back(*pts);
        }
        items.push_back({{}, NC_PAINT_GROUP_END, false, {}});
        shapes.emplace_back();
    }
}

// The work of painting items (nc_PaintWork), their area in area.
unsigned long long PaintWork(const std::vector<nc_PaintItem>& items, std::vector<std::vector<Pt2d>>& area)
{
    const unsigned long long before = nc_PaintWork();
    EXPECT_TRUE(nc_PaintArea(items, 0.001, area));
    return nc_PaintWork() - before;
}

using Picture = std::function<void(int, std::vector<CSectChain>&, std::vector<nc_PaintItem>&, std::vector<std::vector<Pt2d>>&)>;

// The work of painting the picture of n and of 4n, the first one's area held against the
// composited picture at the points of a grid over [lo, hi] in both axes.
std::array<unsigned long long, 2> WorkAtFourTimes(int n, const Picture& make, double lo, double hi, double step)
{
    std::array<unsigned long long, 2> work{};
    std::vector<std::vector<Pt2d>> area;
    for (const int size : {n, 4 * n}) {
        std::vector<CSectChain> chains;
        std::vector<nc_PaintItem> items;
        std::vector<std::vector<Pt2d>> shapes;
        make(size, chains, items, shapes);
        work[size != n] = PaintWork(items, area);
        if (size == n) {
            int checked = 0;
            EXPECT_EQ(WrongPoints(items, shapes, area, lo, hi, step, checked), 0);
            EXPECT_GT(checked, 10000);
        }
    }
    return work;
}

} // namespace

// Translucent groups meet only the groups their boxes meet: four times the groups cost about
// four times the work, and parts of the picture that lie apart cost what each costs alone.
// The picture stays as composited.
TEST(TreskPaint, TranslucentGroupsCostAsTheyMeet)
{
    const auto grid = [](int n, auto& chains, auto& items, auto& shapes) { GroupGrid(n, false, chains, items, shapes); };
    const auto work = WorkAtFourTimes(64, grid, -0.5, 20.5, 0.157);
    EXPECT_LT(work[1], 6 * work[0]);
    std::vector<std::vector<Pt2d>> area;
    // The grid of 256 in two halves apart, and each half alone.
    std::vector<CSectChain> chains;
    std::vector<nc_PaintItem> items, leftItems, rightItems;
    std::vector<std::vector<Pt2d>> shapes;
    GroupGrid(256, true, chains, items, shapes);
    for (size_t k = 0; k < items.size(); k += 4) {
        const bool far = shapes[k + 1].front().x > 500.0;
        auto& to = far ? rightItems : leftItems;
        to.insert(to.end(), items.begin() + long(k), items.begin() + long(k) + 4);
    }
    std::vector<std::vector<Pt2d>> leftArea, rightArea;
    const unsigned long long apart = PaintWork(items, area);
    EXPECT_LE(apart, PaintWork(leftItems, leftArea) + PaintWork(rightItems, rightArea));
    EXPECT_EQ(area.size(), leftArea.size() + rightArea.size());
}

namespace {

// n discs on a grid 6 apart, each moved a little so it crosses its neighbours: a shadow fading
// out (40 concentric black discs at 2%), a grey disc and a highlight fading out (40 concentric
// white discs at 3%), as a file's radial fades are laid band by band.
void FadeGrid(int n, std::vector<CSectChain>& chains, std::vector<nc_PaintItem>& items, std::vector<std::vector<Pt2d>>& shapes)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    chains.reserve(size_t(81 * n));
    for (int g = 0; g < n; ++g) {
        const double x = (g % side) * 6.0 + std::sin(g * 1.7), y = (g / side) * 6.0 + std::cos(g * 2.3);
        const auto disc = [&](double r, const nc_Fill& fill) {
            std::vector<Pt2d> pts;
            for (int i = 0; i < 24; ++i)
                pts.emplace_back(x + r * std::cos(i * kPi / 12), y + r * std::sin(i * kPi / 12));
            std::vector<Pt2d> closed = pts;
            closed.push_back(pts.front());
            chains.push_back(Polyline(closed, 1));
            items.push_back({{&chains.back()}, NC_PAINT_NONZERO, fill, {}});
            shapes.push_back(pts);
        };
        for (int k = 0; k < 40; ++k)
            disc(5.0 - 0.06 * k, nc_Fill(0, 0, 0, 0.02));
        disc(2.5, nc_Fill(0.6, 0.6, 0.6, 1.0));
        for (int k = 0; k < 40; ++k)
            disc(2.4 - 0.05 * k, nc_Fill(1, 1, 1, 0.03));
    }
}

} // namespace

// Fades laid band by band over each other, each crossing its neighbours' (many translucent
// elements, each wide for the tiles a picture of their number is painted in): four times the
// fades cost about four times the work, and the picture stays as composited.
TEST(TreskPaint, FadesOverEachOtherCostAsTheirNumber)
{
    const auto work = WorkAtFourTimes(16, FadeGrid, -5.0, 25.0, 0.2);
    EXPECT_LT(work[1], 6 * work[0]);
}

// Groups nested far beyond any file's depth (a damaged document) paint without exhausting the
// stack: those past the bound belong to the group holding them.
TEST(TreskPaint, GroupsNestedWithoutBoundPaint)
{
    const CSectChain square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1);
    std::vector<nc_PaintItem> items(100000, {{}, NC_PAINT_GROUP, nc_Fill(0, 0, 0, 0.999), {}});
    items.push_back({{&square}, NC_PAINT_NONZERO, false, {}});
    items.resize(200001, {{}, NC_PAINT_GROUP_END, false, {}});
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(nc_PaintArea(items, 0.001, area));
    ASSERT_EQ(area.size(), 1u);
    const Bounds b(area[0]);
    EXPECT_NEAR(b.x0, 0.0, 1e-6);
    EXPECT_NEAR(b.y1, 1.0, 1e-6);
    EXPECT_TRUE(InPolygon(area[0], {0.5, 0.5}));
}

namespace {

nc_Loop* Copy(const std::vector<std::vector<Pt2d>>& loops, double tol)
{
    nc_Loop* list = nullptr;
    for (const auto& l : loops)
        list = nc_AddContoursToTail(list, nc_Loop::Create(l, 0, tol));
    return list;
}

// Painted pictures (discs and squares, every fourth in the material's colour, alone and in a
// plate) and drawings whose outlines come within the tolerance of each other: squares sharing
// edges, holes near their plate's edge, discs drawn twice a little apart, islands in holes, an
// outline poking out of another by less than the tolerance, loops held by crossing loops; in a
// frame or not.
std::vector<std::vector<std::vector<Pt2d>>> ClusteredSets()
{
    std::vector<std::vector<std::vector<Pt2d>>> sets;
    const auto square = [](double x, double y, double s) {
        return std::vector<Pt2d>{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    };
    const auto disc = [](double x, double y, double r, int n = 24) {
        std::vector<Pt2d> pts;
        for (int i = 0; i < n; ++i)
            pts.emplace_back(x + r * std::cos(i * 2 * kPi / n), y + r * std::sin(i * 2 * kPi / n));
        return pts;
    };
    for (const int seed : {3, 11}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-0.6, 0.6), size(0.4, 1.1);
        std::vector<CSectChain> chains;
        chains.reserve(900);
        std::vector<nc_PaintItem> items;
        for (int k = 0; k < 900; ++k) {
            const double cx = (k % 30) * 1.5 + jitter(rng), cy = (k / 30) * 1.5 + jitter(rng), r = size(rng);
            std::vector<Pt2d> pts = k % 2 ? square(cx - r, cy - r, 2 * r) : disc(cx, cy, r);
            pts.push_back(pts.front());
            chains.push_back(Polyline(pts, 1));
        }
        for (size_t k = 0; k < chains.size(); ++k)
            items.push_back({{&chains[k]}, NC_PAINT_NONZERO, k % 4 == 3, {}});
        std::vector<std::vector<Pt2d>> area;
        EXPECT_TRUE(nc_PaintArea(items, 0.01, area));
        sets.push_back(area);
        area.push_back(square(-5, -5, 55));
        sets.push_back(area);
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> near(0.0, 0.015);
    std::vector<std::vector<Pt2d>> drawing;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const double x = 10 * i, y = 10 * j;
            switch ((i + j) % 6) {
            case 0:   // squares sharing an edge, one with a hole near its edge
                drawing.push_back(square(x, y, 3));
                drawing.push_back(square(x + 3, y, 3));
                drawing.push_back(square(x + 0.5, y + near(rng), 1));
                break;
            case 1:   // a disc drawn twice a little apart, with a hole and an island in it
                drawing.push_back(disc(x + 3, y + 3, 3));
                drawing.push_back(disc(x + 3 + near(rng) / 2, y + 3, 3 + near(rng) / 2));
                drawing.push_back(disc(x + 3, y + 3, 2));
                drawing.push_back(disc(x + 3, y + 3, 2 - near(rng)));
                drawing.push_back(disc(x + 3, y + 3, 1));
                break;
            case 2:   // a square poking out of its plate by less than the tolerance
                drawing.push_back(square(x, y, 5));
                drawing.push_back(square(x + 1, y - near(rng) / 3, 2));
                break;
            case 3:   // two holes near each other, neither holding the other
                drawing.push_back(square(x, y, 6));
                drawing.push_back(square(x + 1, y + 1, 2));
                drawing.push_back(square(x + 3 + near(rng), y + 1, 2));
                break;
            case 4:   // crossing discs, a hole in both (held twice: it adds) with a hole and an island in it
                drawing.push_back(disc(x + 3, y + 3, 3));
                drawing.push_back(disc(x + 3.8, y + 3, 3));
                drawing.push_back(disc(x + 3, y + 3, 2));
                drawing.push_back(disc(x + 3, y + 3, 1.5 - near(rng)));
                drawing.push_back(disc(x + 3, y + 3, 1));
                break;
            default:   // alone
                drawing.push_back(disc(x + 2, y + 2, 1.5));
            }
        }
    sets.push_back(drawing);
    drawing.push_back(square(-5, -5, 130));
    sets.push_back(drawing);
    drawing.push_back(square(-4, -4, 128));
    sets.push_back(drawing);
    return sets;
}

} // namespace

// A shape whose outlines come near each other only here and there is rebuilt cluster by cluster:
// the area is that of one union over the whole shape (welding the same loops), to what clipping
// leaves of outlines doubling back on themselves (needles of no width). The hatch of such a
// shape is held against the whole union's in the fill's tests.
TEST(TreskRebuild, ClustersGiveTheAreaOfTheWholeShape)
{
    for (const double tol : {0.01, 0.001}) {
        int set = 0;
        for (const auto& loops : ClusteredSets()) {
            SCOPED_TRACE(testing::Message() << "tol " << tol << " set " << set++);
            const auto rebuild = [&] { return nc_Loop::RebuildContour(Copy(loops, tol), 0); };
            const auto weld = [&] { return nc_Loop::WeldContours(Copy(loops, tol)); };
            const Summary r = Sum(rebuild());
            EXPECT_GT(r.loops, 100);
            EXPECT_NEAR(r.area, Sum(weld()).area, 1e-4);
        }
    }
}

// A painted area's loops in any order, either way round (mirrored), holes that hook into each
// other and holes touching at a point: each outer loop comes first, counter-
// clockwise, followed by exactly its own holes, clockwise.
TEST(TreskLayer, RegionOrderPutsEachHoleAfterItsOuterLoop)
{
    const auto square = [](double x, double y, double s, bool ccw) {
        std::vector<Pt2d> p{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        if (!ccw)
            std::reverse(p.begin(), p.end());
        return p;
    };
    // Two hooks in a plate: each has a tooth reaching past the other's left side.
    const std::vector<Pt2d> hookA{{2, 2}, {2, 8}, {6, 8}, {6, 7}, {3, 7}, {3, 3}, {8, 3}, {8, 2}};
    const std::vector<Pt2d> hookB{{4, 4}, {4, 6}, {9, 6}, {9, 1}, {8.5, 1}, {8.5, 5}, {5, 5}, {5, 4}};
    const std::vector<std::vector<Pt2d>> given{
        square(21, 4, 5, false),       // hole of the second plate
        hookB,                         // clockwise: holes of the first plate
        square(20, 0, 10, true),       // second plate
        hookA,
        square(0, 0, 10, true),        // first plate (hooks lie in it)
        square(22, 5, 2, true),        // island in that hole
        square(26, 9, 0.5, false),     // hole of the second plate touching that hole at (26, 9)
        square(22.5, 5.5, 1, false),   // hole of the island
    };
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "as given");
        std::vector<std::vector<Pt2d>> loops = given;
        if (mirrored)
            for (auto& l : loops)
                for (Pt2d& p : l)
                    p.x = -p.x;
        std::vector<std::vector<Pt2d>> order = loops;
        ASSERT_TRUE(nc_RegionOrder(order));
        ASSERT_EQ(order.size(), loops.size());
        // Owner of each loop by its first point's place among the given loops.
        std::vector<size_t> at;
        for (const auto& l : order) {
            size_t k = 0;
            while (k < loops.size() && !std::is_permutation(l.begin(), l.end(), loops[k].begin(), loops[k].end()))
                ++k;
            ASSERT_LT(k, loops.size());
            at.push_back(k);
        }
        const auto area = [](const std::vector<Pt2d>& p) {
            double a = 0;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                a += p[j].x * p[i].y - p[i].x * p[j].y;
            return a;
        };
        // Pieces: outer loop then its holes.
        std::vector<std::vector<size_t>> pieces;
        for (size_t k = 0; k < order.size(); ++k) {
            if (area(order[k]) > 0)
                pieces.emplace_back();
            ASSERT_FALSE(pieces.empty());
            pieces.back().push_back(at[k]);
        }
        std::vector<std::vector<size_t>> expected{{4, 3, 1}, {2, 0, 6}, {5, 7}};
        for (auto& p : pieces)
            std::sort(p.begin() + 1, p.end());
        for (auto& p : expected)
            std::sort(p.begin() + 1, p.end());
        std::sort(pieces.begin(), pieces.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pieces, expected);
    }
}
