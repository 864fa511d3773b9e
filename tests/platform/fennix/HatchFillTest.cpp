// The hatch and spiral fill engines: exact answers on small shapes, guards, and random shapes.

#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/fill/SpiralFill.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Paint.h"

#include "tests/support/SlantedBands.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

std::vector<Pt2d> Square(double x0, double y0, double side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

std::vector<Pt2d> Circle(Pt2d c, double r, int n = 180)
{
    std::vector<Pt2d> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return pts;
}

// An enabled block: type 0, distance 1, angle 0, no board step, the given flags.
CHatchParam Block(int flags)
{
    CHatchParam b;
    b.m_bEnable = 1;
    b.m_nFlags = flags;
    b.m_dBoardStep = 0.0;
    return b;
}

std::vector<FillPath> Hatch(const std::vector<std::vector<Pt2d>>& shapes, const CHatchParam& b,
                            bool eachOwnTag = false)
{
    CHatchFill engine;
    int tag = 0;
    for (const auto& s : shapes)
        engine.AddOutline(s, eachOwnTag ? tag++ : 0);
    std::vector<FillPath> out;
    engine.Fill(&b, 1, out);
    return out;
}

constexpr double EPS = 1e-4;

} // namespace

// ---------------------------------------------------------------- lines on a 10 x 10 square

struct SquareCase
{
    const char* name;
    int flags;
    double dist, start, end, reduction, boardStep, edge;
    int lines;
    double firstY, lastY, x0, x1;
};

TEST(HatchFill, SquareLinesAtDistanceOne)
{
    const SquareCase cases[] = {
        {"average", 0x81, 1, 0, 0, 0, 0, 0, 10, 0.5, 9.5, 0, 10},
        {"average ignores offsets", 0x81, 1, 2, 3, 0, 0, 0, 10, 0.5, 9.5, 0, 10},
        {"from the edge", 0x01, 1, 0, 0, 0, 0, 0, 10, 0, 9, 0, 10},
        {"half offsets", 0x01, 1, 0.5, 0.5, 0, 0, 0, 10, 0.5, 9.5, 0, 10},
        {"start and end offsets", 0x01, 1, 2, 3, 0, 0, 0, 6, 2, 7, 0, 10},
        {"offsets leave nothing", 0x01, 1, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0},
        {"reduction", 0x81, 1, 0, 0, 1, 0, 0, 10, 0.5, 9.5, 1, 9},
        {"reduction eats the lines", 0x81, 1, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
        {"average rounds the count", 0x81, 3, 0, 0, 0, 0, 0, 3, 5.0 / 3, 25.0 / 3, 0, 10},
        {"board steps: the count follows the rounded spacing", 0x81, 1, 0, 0, 0, 0.3, 0, 11, 0.5, 9.5, 0, 10},
        {"edge offset", 0x81, 1, 0, 0, 0, 0, 1, 8, 1.5, 8.5, 1, 9},
        {"negative edge offset", 0x81, 1, 0, 0, 0, 0, -1, 12, -0.5, 10.5, -1, 11},
    };
    for (const SquareCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHatchParam b = Block(c.flags);
        b.m_dLineDist = c.dist;
        b.m_dStartOffset = c.start;
        b.m_dEndOffset = c.end;
        b.m_dLineReduction = c.reduction;
        b.m_dBoardStep = c.boardStep;
        b.m_dEdgeOffset = c.edge;
        b.m_nPen = 7;
        const auto out = Hatch({Square(0, 0, 10)}, b);
        ASSERT_EQ(int(out.size()), c.lines);
        if (!c.lines)
            continue;
        EXPECT_NEAR(out.front().m_pts[0].y, c.firstY, EPS);
        EXPECT_NEAR(out.back().m_pts[0].y, c.lastY, EPS);
        for (const FillPath& p : out) {
            ASSERT_EQ(p.m_pts.size(), 2u);
            EXPECT_EQ(p.m_nPen, 7);
            EXPECT_NEAR(p.m_pts[0].x, c.x0, EPS);   // type 0: every line left to right
            EXPECT_NEAR(p.m_pts[1].x, c.x1, EPS);
            EXPECT_DOUBLE_EQ(p.m_pts[0].y, p.m_pts[1].y);
        }
    }
}

TEST(HatchFill, AngleTurnsTheLines)
{
    CHatchParam b = Block(0x81);
    b.m_dAngle = 90;
    const auto out = Hatch({Square(0, 0, 10)}, b);
    ASSERT_EQ(out.size(), 10u);
    for (const FillPath& p : out) {
        EXPECT_NEAR(p.m_pts[0].x, p.m_pts[1].x, EPS);
        EXPECT_NEAR(std::fabs(p.m_pts[1].y - p.m_pts[0].y), 10, EPS);
    }
    // Lines at 45 degrees through a square: the longest is the diagonal.
    b.m_dAngle = 45;
    double longest = 0;
    for (const FillPath& p : Hatch({Square(0, 0, 10)}, b))
        longest = std::max(longest, p.m_pts[0].Distance(p.m_pts[1]));
    EXPECT_GT(longest, 13);
    EXPECT_LT(longest, 10 * std::sqrt(2.0) + EPS);
}

TEST(HatchFill, TypesOnTheSquare)
{
    struct TypeCase
    {
        int type;
        bool reverse;
        int paths;
        size_t pointsOfFirst;
    };
    const TypeCase cases[] = {
        {HATCHTYPE_ONEWAY, false, 10, 2},
        {HATCHTYPE_BIDIR, false, 10, 2},
        {HATCHTYPE_RING, false, 5, 5},
        {HATCHTYPE_RING, true, 5, 5},
        {HATCHTYPE_JOINED, false, 1, 20},
        {HATCHTYPE_PIECES, false, 1, 20},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.reverse);
        const auto out = Hatch({Square(0, 0, 10)}, Block(0x81 | CHatchFill::GetTypeBits(c.type) | (c.reverse ? HATCHF_REVERSE : 0)));
        ASSERT_EQ(int(out.size()), c.paths);
        EXPECT_EQ(out[0].m_pts.size(), c.pointsOfFirst);
        if (c.type == HATCHTYPE_BIDIR || c.type == HATCHTYPE_JOINED) {
            // The second line runs back.
            const std::vector<Pt2d> pts = c.type == HATCHTYPE_BIDIR ? out[1].m_pts
                                                                    : std::vector<Pt2d>(out[0].m_pts.begin() + 2, out[0].m_pts.end());
            EXPECT_NEAR(pts[0].x, 10, EPS);
            EXPECT_NEAR(pts[1].x, 0, EPS);
        }
        if (c.type == HATCHTYPE_RING) {
            // Rings 10, 8, 6, 4, 2 wide; Reverse runs them from the centre out.
            const Box2d first = [&] { Box2d bb; for (const Pt2d& p : out.front().m_pts) bb += p; return bb; }();
            EXPECT_NEAR(first.Width(), c.reverse ? 2 : 10, EPS);
            EXPECT_EQ(out[0].m_pts.front(), out[0].m_pts.back());
        }
    }
}

TEST(HatchFill, JoinedLinesJumpWhereTheLinkLeavesTheRegion)
{
    // A U: two arms joined at the bottom. Type 3 jumps between the arms; type 4 fills each piece
    // as one path.
    const std::vector<Pt2d> u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    const auto joined = Hatch({u}, Block(0x81 | CHatchFill::GetTypeBits(HATCHTYPE_JOINED)));
    const auto pieces = Hatch({u}, Block(0x81 | CHatchFill::GetTypeBits(HATCHTYPE_PIECES)));
    // Lines 0.5 .. 2.5 span the base; 3.5 .. 9.5 cross both arms.
    size_t segments = 0;
    for (const FillPath& p : joined)
        segments += p.m_pts.size() / 2;
    EXPECT_EQ(segments, 3u + 2 * 7);
    EXPECT_GT(joined.size(), 3u);
    // Base (one piece) and the two arms.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].m_pts.size(), 6u);
    EXPECT_EQ(pieces[1].m_pts.size(), 14u);
    EXPECT_EQ(pieces[2].m_pts.size(), 14u);
    // Every link of a piece stays in its arm.
    for (size_t k = 1; k < 3; ++k) {
        const bool left = pieces[k].m_pts[0].x < 5;
        for (const Pt2d& p : pieces[k].m_pts)
            EXPECT_TRUE(left ? p.x <= 3 + EPS : p.x >= 7 - EPS);
    }
}

TEST(HatchFill, CrossPassesLoopsAndEdge)
{
    {
        SCOPED_TRACE("cross");
        const auto out = Hatch({Square(0, 0, 10)}, Block(0x81 | HATCHF_CROSS));
        ASSERT_EQ(out.size(), 20u);
        EXPECT_NEAR(out[10].m_pts[0].x, out[10].m_pts[1].x, EPS);
    }
    {
        SCOPED_TRACE("passes turn by the auto-rotate angle");
        CHatchParam b = Block(0x81 | HATCHF_AUTOROTATE);
        b.m_nCount = 3;
        b.m_dAutoRotateAngle = 90;
        const auto out = Hatch({Square(0, 0, 10)}, b);
        ASSERT_EQ(out.size(), 30u);
        EXPECT_NEAR(out[0].m_pts[0].y, out[0].m_pts[1].y, EPS);
        EXPECT_NEAR(out[10].m_pts[0].x, out[10].m_pts[1].x, EPS);
        EXPECT_NEAR(out[20].m_pts[0].y, out[20].m_pts[1].y, EPS);
        b.m_nFlags &= ~HATCHF_AUTOROTATE;
        EXPECT_EQ(Hatch({Square(0, 0, 10)}, b).size(), 30u);
    }
    {
        SCOPED_TRACE("incremental distances per pass");
        CHatchParam b = Block(0x81);
        b.m_nCount = 2;
        b.m_bIncFill = 1;
        b.m_dIncLineDist = 1;   // 1, then 2
        EXPECT_EQ(Hatch({Square(0, 0, 10)}, b).size(), 15u);
        b.m_dIncLineDist = -1;   // 1, then 0: the second pass gives nothing
        EXPECT_EQ(Hatch({Square(0, 0, 10)}, b).size(), 10u);
    }
    {
        SCOPED_TRACE("border loops first, lines inside the innermost");
        CHatchParam b = Block(0x81);
        b.m_nLoopNum = 2;
        b.m_dLoopDist = 1;
        const auto out = Hatch({Square(0, 0, 10)}, b);
        ASSERT_EQ(out.size(), 2u + 6u);
        EXPECT_EQ(out[0].m_pts.size(), 5u);
        EXPECT_NEAR(out[1].m_pts[0].Distance(out[1].m_pts[2]), 8 * std::sqrt(2.0), EPS);
        EXPECT_NEAR(out[2].m_pts[0].y, 2.5, EPS);
        EXPECT_NEAR(out[2].m_pts[0].x, 2, EPS);
        b.m_dLoopDist = 0;   // no loops, lines everywhere
        EXPECT_EQ(Hatch({Square(0, 0, 10)}, b).size(), 10u);
    }
    {
        SCOPED_TRACE("follow edge once");
        const auto out = Hatch({Square(0, 0, 10)}, Block(0x81 | HATCHF_EDGEONCE));
        ASSERT_EQ(out.size(), 11u);
        EXPECT_EQ(out.back().m_pts.size(), 5u);
        EXPECT_EQ(out.back().m_pts.front(), out.back().m_pts.back());
    }
}

TEST(HatchFill, RingAndOverlappingCircles)
{
    // A ring: lines through the hole are cut in two.
    const auto ring = Hatch({Circle({0, 0}, 5), Circle({0, 0}, 2)}, Block(0x81));
    ASSERT_EQ(ring.size(), 14u);
    for (const FillPath& p : ring)
        for (const Pt2d& q : p.m_pts) {
            const double r = q.Length();
            EXPECT_TRUE(std::fabs(r - 5) < 0.01 || std::fabs(r - 2) < 0.01) << r;
        }
    // Two overlapping circles: merged with "All calc", each filled on its own without.
    const std::vector<std::vector<Pt2d>> two = {Circle({0, 0}, 5), Circle({6, 0}, 5)};
    const auto merged = Hatch(two, Block(0x81), true);
    const auto each = Hatch(two, Block(0x80), true);
    EXPECT_EQ(merged.size(), 12u);
    EXPECT_EQ(each.size(), 20u);
    double widest = 0;
    for (const FillPath& p : merged)
        widest = std::max(widest, p.m_pts[1].x - p.m_pts[0].x);
    EXPECT_GT(widest, 15.9);
    for (const FillPath& p : each)
        EXPECT_LE(p.m_pts[1].x - p.m_pts[0].x, 10 + EPS);
}

TEST(HatchFill, BadInputGivesNoFill)
{
    // An open outline cannot be filled; distances that are no positive number fill nothing.
    CHatchFill open;
    CSectChain chain;
    chain.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(10, 0)));
    open.AddChain(chain, 0);
    std::vector<FillPath> out;
    CHatchParam b = Block(0x81);
    EXPECT_EQ(open.Fill(&b, 1, out), 0);

    const double bad[] = {0.0, -1.0, NAN, INFINITY, 1e-300};
    for (double d : bad) {
        for (int type : {HATCHTYPE_ONEWAY, HATCHTYPE_RING, HATCHTYPE_JOINED}) {
            SCOPED_TRACE(d);
            CHatchParam x = Block(0x81 | CHatchFill::GetTypeBits(type));
            x.m_dLineDist = d;
            EXPECT_TRUE(Hatch({Square(0, 0, 10)}, x).empty());
            x.m_nFlags &= ~HATCHF_AVERAGE;
            EXPECT_TRUE(Hatch({Square(0, 0, 10)}, x).empty());
        }
    }
    CHatchParam nanAngle = Block(0x81);
    nanAngle.m_dAngle = NAN;
    EXPECT_TRUE(Hatch({Square(0, 0, 10)}, nanAngle).empty());
    CHatchParam disabled = Block(0x81);
    disabled.m_bEnable = 0;
    CHatchFill engine;
    engine.AddOutline(Square(0, 0, 10), 0);
    EXPECT_EQ(engine.Fill(&disabled, 1, out), 0);
}

namespace {

bool InPolygon(const std::vector<Pt2d>& poly, const Pt2d& p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

double DistToPolygon(const std::vector<Pt2d>& poly, const Pt2d& p)
{
    double best = HUGE_VAL;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt2d a = poly[j], d = poly[i] - poly[j];
        const double len2 = d.x * d.x + d.y * d.y;
        const double t = std::clamp(((p - a).x * d.x + (p - a).y * d.y) / len2, 0.0, 1.0);
        best = std::min(best, p.Distance(a + d * t));
    }
    return best;
}

std::vector<Pt2d> Star(std::mt19937& rng, Pt2d c, double rmin, double rmax, double turn)
{
    std::uniform_real_distribution<double> r(rmin, rmax);
    std::vector<Pt2d> pts;
    const int n = 7 + int(rng() % 20);
    for (int k = 0; k < n; ++k) {
        const double a = turn + 2 * M_PI * k / n;
        const double rr = r(rng);
        pts.emplace_back(c.x + rr * std::cos(a), c.y + rr * std::sin(a));
    }
    return pts;
}

} // namespace

TEST(HatchFill, RandomPolygonsWithHolesKeepEveryLineInside)
{
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> angle(-180, 180), turn(0, 2 * M_PI);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const Pt2d c(std::uniform_real_distribution<double>(-50, 50)(rng), 3.0);
        const auto outer = Star(rng, c, 3, 6, turn(rng));
        const auto hole = Star(rng, c, 0.5, 2.5, turn(rng));
        CHatchParam b = Block(0x01 | (CHatchFill::GetTypeBits(int(rng() % 5)) & ~HATCHF_RING));
        b.m_dAngle = angle(rng);
        b.m_dLineDist = 0.17;
        const auto out = Hatch({outer, hole}, b);
        ASSERT_FALSE(out.empty());
        for (const FillPath& p : out)
            for (size_t k = 0; k + 1 < p.m_pts.size(); ++k)
                for (double t : {0.1, 0.5, 0.9}) {
                    const Pt2d q = p.m_pts[k] + (p.m_pts[k + 1] - p.m_pts[k]) * t;
                    const bool inside = InPolygon(outer, q) && !InPolygon(hole, q);
                    EXPECT_TRUE(inside || std::min(DistToPolygon(outer, q), DistToPolygon(hole, q)) < 1e-4)
                        << q.x << "," << q.y;
                }
    }
}

// ---------------------------------------------------------------- spiral

namespace {

std::vector<FillPath> Spiral(const std::vector<std::vector<Pt2d>>& shapes, const CSpiralHatchParam& p)
{
    CSpiralFill engine;
    for (const auto& s : shapes)
        engine.AddOutline(s, 0);
    std::vector<FillPath> out;
    engine.Fill(p, out);
    return out;
}

// The distinct distances from the centre of a path's points, rounded to 0.05.
std::set<int> Radii(const FillPath& p)
{
    std::set<int> r;
    for (const Pt2d& q : p.m_pts)
        r.insert(int(std::lround(q.Length() / 0.05)));
    return r;
}

CSpiralHatchParam SpiralParam(int type, double minPitch, double maxPitch, double inc, double minRadius)
{
    CSpiralHatchParam p;
    p.m_nPen = 3;
    p.m_nSpiralType = type;
    p.m_dMinPitch = minPitch;
    p.m_dMaxPitch = maxPitch;
    p.m_dPitchInc = inc;
    p.m_dMinRadius = minRadius;
    return p;
}

} // namespace

TEST(SpiralFill, RingsByTypeAndMinimumRadius)
{
    struct Case
    {
        const char* name;
        CSpiralHatchParam p;
        std::set<int> radii;   // in 0.05 steps
    };
    const Case cases[] = {
        {"even", SpiralParam(0, 1, 9, 9, 0), {100, 80, 60, 40, 20}},
        {"minimum radius", SpiralParam(0, 1, 9, 9, 2.5), {100, 80, 60}},
        {"dense at the centre", SpiralParam(1, 0.5, 2, 0.5, 0), {100, 60, 30, 10}},
        {"dense at the edge", SpiralParam(2, 0.5, 2, 0.5, 0), {100, 90, 70, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Spiral({Circle({0, 0}, 5)}, c.p);
        ASSERT_EQ(out.size(), 1u);   // one joined path
        EXPECT_EQ(out[0].m_nPen, 3);
        // Ring radii, and the links between them (points on no ring) at most one per ring.
        std::set<int> radii = Radii(out[0]);
        for (int r : c.radii)
            EXPECT_TRUE(radii.count(r)) << r;
        EXPECT_EQ(radii.size(), c.radii.size());
        EXPECT_NEAR(out[0].m_pts.front().Length(), 5, 0.01);
    }
}

TEST(SpiralFill, EdgeLoopsDirectionAndBadPitch)
{
    // A square with a square hole: two loops along the outline, one round the hole, then the
    // rings in between.
    const std::vector<Pt2d> hole = {{4, 4}, {4, 6}, {6, 6}, {6, 4}};
    CSpiralHatchParam p = SpiralParam(0, 1, 1, 0, 0);
    p.m_nOutEdgeLoops = 2;
    p.m_nInEdgeLoops = 1;
    const auto out = Spiral({Square(0, 0, 10), hole}, p);
    ASSERT_GE(out.size(), 4u);
    auto width = [](const FillPath& f) { Box2d b; for (const Pt2d& q : f.m_pts) b += q; return b.Width(); };
    EXPECT_NEAR(width(out[0]), 10, EPS);
    EXPECT_NEAR(width(out[1]), 8, EPS);
    EXPECT_NEAR(width(out[2]), 2, EPS);   // round the hole
    // The rings start 2 in from the outline and 1 out from the hole.
    Box2d rest;
    for (size_t k = 3; k < out.size(); ++k)
        for (const Pt2d& q : out[k].m_pts)
            rest += q;
    EXPECT_NEAR(rest.Width(), 6, EPS);

    // The direction flag runs the spiral outward: it ends on the edge.
    CSpiralHatchParam in = SpiralParam(0, 1, 1, 0, 0);
    CSpiralHatchParam outward = in;
    outward.m_nDirection = 1;
    const auto a = Spiral({Circle({0, 0}, 5)}, in);
    const auto b = Spiral({Circle({0, 0}, 5)}, outward);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].m_pts.front(), a[0].m_pts.back());
    EXPECT_NEAR(b[0].m_pts.back().Length(), 5, 0.01);

    for (double bad : {0.0, -1.0, double(NAN), 1e-300}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Spiral({Circle({0, 0}, 5)}, SpiralParam(0, bad, 1, 0.1, 0)).empty());
    }
    EXPECT_TRUE(Spiral({Circle({0, 0}, 5)}, SpiralParam(1, 0.5, NAN, 0.1, 0)).empty());
}

// ---------------------------------------------------------------- fills that stay on the part

namespace {

// Even-odd over nested outlines (outer, hole, island ...): the reference region.
bool InNested(const std::vector<std::vector<Pt2d>>& loops, const Pt2d& q)
{
    bool in = false;
    double edge = HUGE_VAL;
    for (const auto& l : loops) {
        in ^= InPolygon(l, q);
        edge = std::min(edge, DistToPolygon(l, q));
    }
    return in || edge < 1e-4;
}

// Every point of every segment of the paths lies on the region (samples along each segment).
void ExpectPathsInside(const std::vector<FillPath>& paths, const std::vector<std::vector<Pt2d>>& loops)
{
    for (const FillPath& p : paths)
        for (size_t k = 0; k + 1 < p.m_pts.size(); ++k)
            for (int s = 0; s <= 20; ++s) {
                const Pt2d q = p.m_pts[k] + (p.m_pts[k + 1] - p.m_pts[k]) * (s / 20.0);
                ASSERT_TRUE(InNested(loops, q)) << "segment " << p.m_pts[k].x << "," << p.m_pts[k].y << " -> "
                                                << p.m_pts[k + 1].x << "," << p.m_pts[k + 1].y;
            }
}

double LineLength(const std::vector<FillPath>& paths)
{
    double len = 0;
    for (const FillPath& p : paths)
        for (size_t k = 0; k + 1 < p.m_pts.size(); ++k)
            len += p.m_pts[k].Distance(p.m_pts[k + 1]);
    return len;
}

} // namespace

TEST(SpiralFill, LinksNeverCrossAHole)
{
    // A square with a hole and an island in it: the link from the hole's ring to the island
    // would run through the hole.
    const std::vector<std::vector<Pt2d>> fixture = {Square(0, 0, 30), Square(5, 5, 20), Square(12, 12, 6)};
    ExpectPathsInside(Spiral(fixture, SpiralParam(0, 5, 5, 0, 0)), fixture);

    // Random stars with a star-shaped hole and an island inside it, pitch and type at random.
    std::mt19937 rng(4911);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI), pitch(0.8, 3.0);
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE(trial);
        const Pt2d c(0, 0);
        const std::vector<std::vector<Pt2d>> loops = {Star(rng, c, 20, 30, turn(rng)), Star(rng, c, 10, 16, turn(rng)),
                                                      Star(rng, c, 3, 7, turn(rng))};
        const double pmin = pitch(rng);
        const auto out = Spiral(loops, SpiralParam(int(rng() % 3), pmin, pmin * 2, 0.3, 0));
        ASSERT_FALSE(out.empty());
        ExpectPathsInside(out, loops);
    }
}

TEST(HatchFill, LoopPokingOutByASpikeAddsUpWithAllCalc)
{
    // A square inside a circle leaves it by a thin spike along the diagonal (about 0.03 of its
    // 400 outside, within the circle's box): the loops overlap, so the shape is their union
    // and not a circle with a square hole.
    const std::vector<Pt2d> circle = Circle({0, 0}, 20, 360);
    const std::vector<Pt2d> spiky = {{-10, -10}, {10, -10}, {10, 9.99}, {19, 19}, {9.99, 10}, {-10, 10}};
    CHatchParam b = Block(0x81);
    b.m_dLineDist = 0.1;
    const auto out = Hatch({circle, spiky}, b);
    // Lines 0.1 apart: their length times the distance is the area covered, the circle's.
    const double circleArea = 0.5 * 360 * 400 * std::sin(2 * M_PI / 360);
    EXPECT_NEAR(LineLength(out) * 0.1, circleArea, 1.5);
    // The square is covered: the line through its middle runs across the circle in one piece.
    bool middle = false;
    for (const FillPath& p : out)
        middle = middle || (std::fabs(p.m_pts[0].y) < 0.051 && p.m_pts[0].x < -19.9 && p.m_pts[1].x > 19.9);
    EXPECT_TRUE(middle);
}

// A tag with a keyring hole and a ribbon drawn across both: the ribbon lies wholly within the
// tag only, so with "All calc" it is a hole like the keyring's, for every line type, cross
// hatch, border loops, rings and the spiral; without it each outline is filled by itself.
TEST(HatchFill, ARibbonAcrossAHoleIsAHoleForEveryFill)
{
    const std::vector<std::vector<Pt2d>> tag = {
        {{0, 0}, {30, 0}, {30, 16}, {0, 16}}, Circle({4, 8}, 2.5, 360), {{1, 6.5}, {21, 6.5}, {21, 9.5}, {1, 9.5}}};
    // Points of the paths, every 0.05 along them, deeper than 0.05 within the ribbon or the hole.
    const auto inHoles = [](const std::vector<FillPath>& out) {
        int n = 0;
        for (const FillPath& p : out)
            for (size_t k = 0; k + 1 < p.m_pts.size(); ++k) {
                const int steps = 1 + int(p.m_pts[k].Distance(p.m_pts[k + 1]) / 0.05);
                for (int i = 0; i <= steps; ++i) {
                    const Pt2d q = p.m_pts[k] + (p.m_pts[k + 1] - p.m_pts[k]) * (double(i) / steps);
                    n += (q.x > 1.05 && q.x < 20.95 && q.y > 6.55 && q.y < 9.45) || q.Distance(Pt2d(4, 8)) < 2.45;
                }
            }
        return n;
    };
    const auto lines = [](int flags) {
        CHatchParam b = Block(HATCHF_ALLCALC | flags);
        b.m_dLineDist = 0.1;
        b.m_dAngle = 30;
        return b;
    };
    CHatchParam loops = lines(0);
    loops.m_nLoopNum = 3;
    loops.m_dLoopDist = 0.2;
    const struct
    {
        const char* name;
        CHatchParam block;
    } cases[] = {
        {"one way", lines(0)},
        {"back and forth", lines(HATCHF_BIDIR)},
        {"joined", lines(HATCHF_JOINED)},
        {"joined piece by piece", lines(HATCHF_JOINED | HATCHF_TYPE4)},
        {"rings", lines(HATCHF_RING)},
        {"cross", lines(HATCHF_CROSS)},
        {"border loops and edge", loops},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Hatch(tag, c.block);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(inHoles(out), 0);
    }
    // One way lines 0.1 apart cover the tag less the ribbon and the hole they share.
    const double area = 480 - (60 + M_PI * 2.5 * 2.5 - 2 * (1.5 * 2 + 6.25 * std::asin(0.6)));
    EXPECT_NEAR(LineLength(Hatch(tag, lines(0))) * 0.1, area, 1.5);
    const auto spiral = Spiral(tag, SpiralParam(0, 0.2, 0.2, 0, 0));
    ASSERT_FALSE(spiral.empty());
    EXPECT_EQ(inHoles(spiral), 0);
    // Without "All calc" each outline is filled by itself.
    EXPECT_GT(inHoles(Hatch(tag, Block(0), true)), 0);
}

TEST(HatchFill, NegativeEdgeOffsetGrowsToTheUnionOfThePieces)
{
    // A frame with an island in its hole, grown by 4: the hole shrinks to 14..26 and the island
    // grows to 13..27, so the grown pieces cover the whole 48 x 48 square.
    const std::vector<std::vector<Pt2d>> frame = {Square(0, 0, 40), Square(10, 10, 20), Square(17, 17, 6)};
    CHatchParam b = Block(0x81);
    b.m_dEdgeOffset = -4;
    const auto out = Hatch(frame, b);
    ASSERT_EQ(out.size(), 48u);
    for (const FillPath& p : out) {
        EXPECT_NEAR(p.m_pts[0].x, -4, EPS);
        EXPECT_NEAR(p.m_pts[1].x, 44, EPS);
    }
    // Random stars with a hole and an island, grown: the fill covers the union of the grown
    // pieces, so its line length matches the area of the grown outer star alone once the
    // island's growth closes the hole.
    std::mt19937 rng(4904);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<std::vector<Pt2d>> loops = {Star(rng, {0, 0}, 20, 30, turn(rng)), Star(rng, {0, 0}, 8, 9, turn(rng)),
                                                      Star(rng, {0, 0}, 6, 7, turn(rng))};
        CHatchParam grown = Block(0x01);
        grown.m_dEdgeOffset = -3;   // the hole (>= 8) shrinks past the grown island (<= 10)
        grown.m_dLineDist = 0.1;
        CHatchParam plain = Block(0x01);
        plain.m_dEdgeOffset = -3;
        plain.m_dLineDist = 0.1;
        const double filled = LineLength(Hatch(loops, grown));
        const double outerOnly = LineLength(Hatch({loops[0]}, plain));
        EXPECT_NEAR(filled, outerOnly, outerOnly * 1e-3);
    }
}

TEST(HatchFill, FineDistanceOnBoardStepsCoversTheWholePart)
{
    // 0.002 apart on board steps of 100/65535: the spacing rounds to one step and the lines
    // still run from one side to the other, in both directions.
    const std::vector<Pt2d> rect = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    for (double angle : {0.0, 90.0}) {
        SCOPED_TRACE(angle);
        CHatchParam b = Block(0x81);
        b.m_dLineDist = 0.002;
        b.m_dBoardStep = 100.0 / 65535.0;
        b.m_dAngle = angle;
        CHatchFill engine;
        engine.AddOutline(rect, 0);
        std::vector<FillPath> out;
        engine.Fill(&b, 1, out);
        EXPECT_FALSE(engine.IsCut());
        ASSERT_FALSE(out.empty());
        Box2d covered;
        for (const FillPath& p : out)
            for (const Pt2d& q : p.m_pts)
                covered += q;
        EXPECT_NEAR(covered.Width(), 40, 0.002);
        EXPECT_NEAR(covered.Height(), 20, 0.002);
    }
}

TEST(HatchFill, AFillCutShortByTheLimitsSaysSo)
{
    struct Case
    {
        const char* name;
        int flags;
        double dist;
        int loops;
        bool cut;
    };
    const Case cases[] = {
        {"lines within the limit", 0x01, 0.01, 0, false},
        {"more lines than the limit", 0x01, 1e-5, 0, true},
        {"rings within the limit", 0x01 | HATCHF_RING, 0.1, 0, false},
        {"more rings than the limit", 0x01 | HATCHF_RING, 1e-4, 0, true},
        {"more border loops than taken", 0x01, 0.5, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHatchParam b = Block(c.flags);
        b.m_dLineDist = c.dist;
        b.m_nLoopNum = c.loops;
        b.m_dLoopDist = 0.001;
        CHatchFill engine;
        engine.AddOutline({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 0);
        std::vector<FillPath> out;
        engine.Fill(&b, 1, out);
        EXPECT_EQ(engine.IsCut(), c.cut);
    }
}

namespace {

// Inside a shape of outlines filled as one (non-zero within an outline, holes where outlines nest).
bool InShape(const std::vector<std::vector<Pt2d>>& outlines, const Pt2d& p)
{
    int count = 0;
    for (const auto& o : outlines) {
        int winding = 0;
        for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
            const double cross = (o[i].x - o[j].x) * (p.y - o[j].y) - (p.x - o[j].x) * (o[i].y - o[j].y);
            if (o[j].y <= p.y && o[i].y > p.y && cross > 0)
                ++winding;
            else if (o[j].y > p.y && o[i].y <= p.y && cross < 0)
                --winding;
        }
        count += winding != 0;
    }
    return count % 2 == 1;
}

// Ring hatch of one shape, checked for what the laser burns: every outline gets a ring; every
// point lies within the spacing of a ring (the engine allows itself 2% more); no loop but the
// shape's own edge is a sliver (area under 1% of its length times the spacing, one line burned
// twice); and every other ring lies a whole number of spacings in from the edge (within 1%).
void ExpectSoundRings(const std::vector<std::vector<Pt2d>>& outlines, double dist)
{
    CHatchParam b = Block(0x01 | HATCHF_RING);
    b.m_dLineDist = dist;
    const auto out = Hatch(outlines, b);
    const auto onEdge = [&](const Pt2d& q) {
        for (const auto& o : outlines)
            if (DistToPolygon(o, q) < 1e-4)
                return true;
        return false;
    };
    std::vector<Box2d> boxes;
    std::vector<size_t> edges;
    for (size_t i = 0; i < out.size(); ++i) {
        boxes.emplace_back();
        for (const Pt2d& q : out[i].m_pts)
            boxes.back() += q;
        if (std::all_of(out[i].m_pts.begin(), out[i].m_pts.end(), onEdge))
            edges.push_back(i);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const std::vector<Pt2d>& loop = out[i].m_pts;
        if (std::find(edges.begin(), edges.end(), i) != edges.end())
            continue;
        double area = 0, length = 0;
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            area += (loop[k].x * loop[k + 1].y - loop[k + 1].x * loop[k].y) / 2;
            length += loop[k].Distance(loop[k + 1]);
        }
        EXPECT_GE(std::fabs(area), 0.01 * length * dist) << "a sliver loop at " << loop[0].x << "," << loop[0].y;
        // Each ring lies whole spacings in from the edge, so it keeps the spacing from the ring before.
        for (size_t k = 0; k + 1 < loop.size(); ++k) {
            const Pt2d q = (loop[k] + loop[k + 1]) * 0.5;
            double fromEdge = HUGE_VAL;
            for (size_t j : edges)
                fromEdge = std::min(fromEdge, DistToPolygon(out[j].m_pts, q));
            const double rings = fromEdge / dist;
            if (std::fabs(rings - std::round(rings)) > 0.01 || rings < 0.99) {
                ADD_FAILURE() << "a ring " << rings << " spacings from the edge at " << q.x << "," << q.y;
                break;
            }
        }
    }
    Box2d box;
    for (const auto& o : outlines) {
        bool ringed = false;
        for (const FillPath& p : out)
            ringed = ringed || InPolygon(o, p.m_pts[0]) || DistToPolygon(o, p.m_pts[0]) < 1e-4;
        EXPECT_TRUE(ringed) << "an outline without a ring at " << o[0].x << "," << o[0].y;
        for (const Pt2d& q : o)
            box += q;
    }
    const double reach = dist * 1.02 + 1e-4;
    const auto nearRing = [&](const Pt2d& q) {
        for (size_t j = 0; j < out.size(); ++j) {
            const Box2d& bj = boxes[j];
            if (q.x >= bj.x1 - reach && q.x <= bj.x2 + reach && q.y >= bj.y1 - reach && q.y <= bj.y2 + reach
                && DistToPolygon(out[j].m_pts, q) <= reach)
                return true;
        }
        return false;
    };
    double step = dist / 3;
    for (const auto& o : outlines) {
        Box2d ob;
        for (const Pt2d& q : o)
            ob += q;
        step = std::min(step, std::min(ob.Width(), ob.Height()) / 4);
    }
    int far = 0;
    for (double x = box.x1 + step / 2; x < box.x2; x += step)
        for (double y = box.y1 + step / 2; y < box.y2; y += step)
            if (InShape(outlines, {x, y}) && !nearRing({x, y}) && far++ < 3)
                ADD_FAILURE() << x << "," << y << " lies farther than the spacing " << dist << " from every ring";
}

} // namespace

TEST(HatchFill, RingsReachEveryPointOfEveryPartWithinTheSpacing)
{
    // Parts narrower than the spacing (their edge is their one ring), stars with long thin
    // spikes and random stars.
    struct Case { std::vector<std::vector<Pt2d>> parts; double dist; };
    std::vector<Case> cases = {
        {{{{0, 0}, {62, 0}, {62, 0.3}, {0, 0.3}}}, 1.0},
        {{Square(0, 0, 10), {{12, 0}, {20, 0}, {20, 0.2}, {12, 0.2}}}, 0.5},
    };
    std::mt19937 rng(4905);
    for (int trial = 0; trial < 12; ++trial) {
        const int n = 5 + int(rng() % 12);
        std::uniform_real_distribution<double> inner(1, 4), outer(10, 20);
        std::vector<Pt2d> star;
        for (int k = 0; k < 2 * n; ++k) {
            const double a = M_PI * k / n, r = (k % 2) ? inner(rng) : outer(rng);
            star.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        cases.push_back({{star}, std::uniform_real_distribution<double>(0.3, 1.0)(rng)});
    }
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    for (int trial = 0; trial < 16; ++trial) {
        const auto star = Star(rng, {0, 0}, 0.5, 8, turn(rng));
        cases.push_back({{star}, std::uniform_real_distribution<double>(0.2, 3.0)(rng)});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSoundRings(cases[i].parts, cases[i].dist);
    }
}

TEST(HatchFill, RingsKeepTheirSpacingOnASelfCrossingStar)
{
    // A nine-pointed star drawn in one crossing line, filled whole: where its lines cross the
    // edge turns inward sharply, and a ring there once came to lie almost on the ring before it.
    for (double r : {10.5, 14.25, 26.25, 43.0}) {
        for (double turn : {0.3, M_PI / 2}) {
            SCOPED_TRACE(testing::Message() << "radius " << r << ", turn " << turn);
            std::vector<Pt2d> star;
            for (int k = 0; k < 9; ++k) {
                const double a = turn + 2 * M_PI * ((k * 4) % 9) / 9;
                star.emplace_back(r * std::cos(a), r * std::sin(a));
            }
            ExpectSoundRings({star}, 2.49);
            // Its rings are one inside the other: any two lie a spacing apart.
            CHatchParam b = Block(0x01 | HATCHF_RING);
            b.m_dLineDist = 2.49;
            const auto out = Hatch({star}, b);
            for (size_t i = 0; i < out.size(); ++i)
                for (size_t j = 0; j < out.size(); ++j)
                    for (size_t k = 0; i != j && k < out[i].m_pts.size(); ++k)
                        ASSERT_GE(DistToPolygon(out[j].m_pts, out[i].m_pts[k]), 2.49 * 0.99) << "rings " << i << " and " << j;
        }
    }
}

TEST(HatchFill, RingsOfPartsWithAHoleLeaveNoSlivers)
{
    // Random stars with a star-shaped hole: where a part is barely deep enough for a ring, the
    // ring's pieces were once left as slivers.
    std::mt19937 rng(605);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI), dist(0.25, 1.5);
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(trial);
        const auto outer = Star(rng, {0, 0}, 3, 6, turn(rng));
        const auto hole = Star(rng, {0, 0}, 0.5, 2.5, turn(rng));
        ExpectSoundRings({outer, hole}, dist(rng));
    }
}

namespace {

// A stroke of the width, len long, ending in a round knob of the radius (wider than the stroke).
std::vector<Pt2d> StrokeWithKnob(double width, double knob, double len, double scale)
{
    const double half = width / 2;
    const double start = -M_PI + std::asin(half / knob), end = M_PI - std::asin(half / knob);
    std::vector<Pt2d> stroke = {{0, -half * scale}};
    for (int k = 0; k <= 120; ++k) {
        const double a = start + (end - start) * k / 120;
        stroke.emplace_back((len + knob * std::cos(a)) * scale, knob * std::sin(a) * scale);
    }
    stroke.emplace_back(0, half * scale);
    return stroke;
}

// A letter H of strokes the width, 12 wide and 20 high.
std::vector<Pt2d> LetterH(double w, double scale)
{
    std::vector<Pt2d> h = {{0, 0}, {w, 0}, {w, 9}, {12 - w, 9}, {12 - w, 0}, {12, 0},
                           {12, 20}, {12 - w, 20}, {12 - w, 9 + w}, {w, 9 + w}, {w, 20}, {0, 20}};
    for (Pt2d& p : h)
        p = p * scale;
    return h;
}

} // namespace

TEST(HatchFill, RingsDropOnlyTheThinPartsOfAPiece)
{
    // A stroke 2.006 spacings wide and 400 long ending in a knob of radius 1.9: one spacing in,
    // the stroke is a hair 0.006 wide and the knob a disc of radius 0.9. The hair goes, the
    // disc stays, so the knob's middle keeps a ring within the spacing. The same at a tenth,
    // with hairs a little wider, two spacings in, and on a letter whose strokes are a little
    // wider than two spacings (blobs where its strokes meet).
    struct Case { const char* name; std::vector<Pt2d> part; double dist; };
    const Case cases[] = {
        {"hair 0.006 with a knob", StrokeWithKnob(2.006, 1.9, 400, 1), 1},
        {"the same at a tenth", StrokeWithKnob(2.006, 1.9, 400, 0.1), 0.1},
        {"hair 0.018 with a knob", StrokeWithKnob(2.018, 1.9, 400, 1), 1},
        {"hair two spacings in", StrokeWithKnob(4.012, 2.9, 200, 1), 1},
        {"letter H", LetterH(2.006, 1), 1},
        {"small letter H", LetterH(2.006, 0.1), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSoundRings({c.part}, c.dist);
    }
}

TEST(HatchFill, RingsReachEveryPointOfSmallTextWithStrokesJustOverTwoSpacings)
{
    // DejaVu Sans (by path, whatever fonts the machine has) 4 mm high, ring-hatched at a spacing
    // that makes its stems 2.003 and 2.006 spacings wide: one spacing in, strokes are hairs with
    // blobs where they meet or bend.
    const QRawFont font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 4.0);
    ASSERT_TRUE(font.isValid());
    const auto outlines = [&](const QString& text) {
        std::vector<std::vector<Pt2d>> out;
        double x = 0;
        for (const QChar ch : text) {
            const QList<quint32> glyphs = font.glyphIndexesForString(QString(ch));
            const QPainterPath path = font.pathForGlyph(glyphs.front());
            for (const QPolygonF& poly : path.toSubpathPolygons()) {
                std::vector<Pt2d> pts;
                for (const QPointF& q : poly)
                    if (pts.empty() || pts.back() != Pt2d(x + q.x(), -q.y()))
                        pts.emplace_back(x + q.x(), -q.y());
                while (pts.size() > 1 && pts.back() == pts.front())
                    pts.pop_back();
                if (pts.size() >= 3)
                    out.push_back(pts);
            }
            x += font.advancesForGlyphIndexes(glyphs).front().x();
        }
        return out;
    };
    // The stem of an l is the width of its box.
    double stem = 0;
    {
        Box2d box;
        for (const auto& o : outlines(QStringLiteral("l")))
            for (const Pt2d& q : o)
                box += q;
        stem = box.Width();
    }
    ASSERT_GT(stem, 0.2);
    for (double share : {2.003, 2.006}) {
        SCOPED_TRACE(share);
        ExpectSoundRings(outlines(QStringLiteral("abcdefghijklmno")), stem / share);
    }
}

// Outlines drawn again a little larger, a DXF circle written twice, and holes or slots that
// touch the plate's edge or poke out of it by 1 um fill as the one outline or the hole they are.
TEST(HatchFill, OutlinesWithinTheToleranceFillAsOne)
{
    const auto area = [](const std::vector<std::vector<Pt2d>>& shapes) {
        CHatchParam b = Block(HATCHF_ALLCALC);
        b.m_dLineDist = 0.1;
        return LineLength(Hatch(shapes, b)) * 0.1;
    };
    const double disc = 0.5 * 180 * 25 * std::sin(2 * M_PI / 180);
    const std::vector<Pt2d> plate = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    const auto rect = [](double x0, double y0, double x1, double y1) {
        return std::vector<Pt2d>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const struct
    {
        const char* name;
        std::vector<std::vector<Pt2d>> shapes;
        double area;
    } cases[] = {
        {"a circle drawn twice", {Circle({0, 0}, 5), Circle({0, 0}, 5)}, disc},
        {"the copy 20 nm larger", {Circle({0, 0}, 5), Circle({0, 0}, 5.00002)}, disc},
        {"the copy 1 um larger", {Circle({0, 0}, 5), Circle({0, 0}, 5.001)}, disc},
        {"the copy 20 um larger: a ring", {Circle({0, 0}, 5), Circle({0, 0}, 5.02)}, M_PI * (5.02 * 5.02 - 25)},
        {"a hole touching the plate's edge", {plate, rect(0, 5, 5, 10)}, 575},
        {"the hole poking 0.001 out", {plate, rect(-0.001, 5, 5, 10)}, 575},
        {"a slot touching the plate's edge", {plate, rect(10, 18, 20, 20)}, 580},
        {"the slot poking 0.001 out", {plate, rect(10, 18, 20, 20.001)}, 580},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(area(c.shapes), c.area, 0.6) << c.name;

    // The same circle written twice by an exporter, radii 1 nm apart.
    const QByteArray circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n";
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n" + circle + "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5.000001\n"
                           + "0\nENDSEC\n0\nEOF\n";
    VecReadResult read;
    ASSERT_TRUE(CVecImport::ReadData(VECFMT_DXF, dxf, VecReadOptions(), read));
    ASSERT_EQ(read.m_chains.size(), 2u);
    CHatchFill engine;
    for (const auto& c : read.m_chains)
        engine.AddChain(*c, 0);
    CHatchParam b = Block(HATCHF_ALLCALC);
    b.m_dLineDist = 0.1;
    std::vector<FillPath> out;
    engine.Fill(&b, 1, out);
    EXPECT_NEAR(LineLength(out) * 0.1, M_PI * 25, 0.6);
    EXPECT_NEAR(double(out.size()), 100, 2);
}

namespace {

// Hatch lines as the stretches they cover along each line, pieces that meet within 1e-3 made
// one and pieces shorter than that left out: a line cut where a needle of no width (what
// clipping leaves of an outline doubling back on itself) crosses it covers what it covered
// whole, and a needle lying across a line covers nothing.
std::map<long long, std::vector<std::pair<double, double>>> Stretches(const std::vector<FillPath>& lines, double angle)
{
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    std::map<long long, std::vector<std::pair<double, double>>> out;
    for (const FillPath& l : lines) {
        const Pt2d& a = l.m_pts.front();
        const Pt2d& b = l.m_pts.back();
        const double ua = a.x * c + a.y * s, ub = b.x * c + b.y * s;
        out[std::llround((-a.x * s + a.y * c) * 1e6)].emplace_back(std::min(ua, ub), std::max(ua, ub));
    }
    for (auto& [v, st] : out) {
        std::sort(st.begin(), st.end());
        std::vector<std::pair<double, double>> joined;
        for (const auto& p : st)
            if (p.second - p.first < 1e-3)
                continue;
            else if (!joined.empty() && p.first <= joined.back().second + 1e-3)
                joined.back().second = std::max(joined.back().second, p.second);
            else
                joined.push_back(p);
        st.swap(joined);
    }
    return out;
}

} // namespace

// A painted picture (discs and squares, every fourth in the material's colour) hatched as one
// shape at several angles, alone and in a plate: the lines cover what they cover in the area one
// union of its loops gives. The shape is made cluster by cluster where its outlines come near
// each other only here and there.
TEST(HatchFill, APaintedPictureHatchesAsItsWholeUnion)
{
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> jitter(-0.6, 0.6), size(0.4, 1.1);
    std::vector<CSectChain> chains;
    chains.reserve(1600);
    for (int k = 0; k < 1600; ++k) {
        const Pt2d c((k % 40) * 1.5 + jitter(rng), (k / 40) * 1.5 + jitter(rng));
        const double r = size(rng);
        std::vector<Pt2d> pts = k % 2 ? Square(c.x - r, c.y - r, 2 * r) : Circle(c, r, 24);
        pts.push_back(pts.front());
        chains.emplace_back();
        chains.back().AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
        chains.back().SetCloseFlag(1);
    }
    std::vector<nc_PaintItem> items;
    for (size_t k = 0; k < chains.size(); ++k)
        items.push_back({{&chains[k]}, NC_PAINT_NONZERO, k % 4 == 3, {}});
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(nc_PaintArea(items, 0.01, area));
    for (const bool plate : {false, true}) {
        if (plate)
            area.push_back(Square(-5, -5, 70));
        // The whole union of the loops as the hatch's rule takes them.
        nc_Loop* list = nullptr;
        for (const auto& l : area)
            list = nc_AddContoursToTail(list, nc_Loop::Create(l, 0, 0.01));
        nc_Loop* whole = nc_Loop::WeldContours(list);
        CFillRegion region;
        for (const nc_Loop* l = whole; l; l = l->GetNext())
            region.m_polys.push_back(FillPoly{l->GetPoints(), l->IsHole() != 0});
        nc_DeleteContours(whole);
        for (const double angle : {0.0, 30.0, 90.0}) {
            SCOPED_TRACE(testing::Message() << "plate " << plate << " angle " << angle);
            CHatchParam b = Block(HATCHF_ALLCALC);
            b.m_dLineDist = 0.1;
            b.m_dAngle = angle;
            const std::vector<FillPath> lines = Hatch(area, b);
            CHatchFill::LineSet set;
            set.angle = angle;
            set.dist = 0.1;
            std::vector<FillPath> expected;
            CHatchFill::FillLines(region, set, 0, expected);
            ASSERT_GT(expected.size(), 2000u);
            const auto got = Stretches(lines, angle), want = Stretches(expected, angle);
            ASSERT_EQ(got.size(), want.size());
            int differ = 0;
            for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
                differ += g->first != w->first || g->second.size() != w->second.size();
                for (size_t k = 0; k < std::min(g->second.size(), w->second.size()); ++k)
                    differ += std::fabs(g->second[k].first - w->second[k].first) > 1e-3
                              || std::fabs(g->second[k].second - w->second[k].second) > 1e-3;
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// Judging open curves that retrace long slanted outline edges beside fine detail costs about
// as much per band whatever the number of bands: each point of a curve is measured against
// the edges near it only. A curve along three sides of a band changes nothing; moved off them
// by more than twice the tolerance, it is told.
TEST(HatchFill, JudgingOpenCurvesAlongLongSlantedEdgesGrowsWithTheBands)
{
    const auto judge = [](int bands, double off) {
        CHatchFill engine;
        AddSlantedBands(engine, bands);
        // Along the first band from its lower left corner round to its upper right one.
        const std::vector<Pt2d> sides = {{0, 0}, {50, 30}, {50, 32}};
        CSectChain chain;
        chain.AddSectToTail(new CSectLine2d(int(sides.size()), sides.data()));
        CMatrix2d move;
        move.Move(off, 0.0);
        chain.Transform(move);
        engine.AddChain(chain, 0);
        return engine.JudgeOpen();
    };
    const auto perBand = [&](int bands) {
        const COpenCurves::Verdict v = judge(bands, 0.0);
        EXPECT_EQ(v.told, 0) << bands;
        return double(v.looks) / bands;
    };
    const double few = perBand(50), many = perBand(200);
    EXPECT_GT(few, 0.0);
    EXPECT_LT(many, few * 1.3) << few << " edges measured per band at 50 bands, " << many << " at 200";
    EXPECT_EQ(judge(50, 0.015).told, 0);
    EXPECT_EQ(judge(50, -0.03).told, 1);
}

// Which gaps of curves that nearly meet are named, and in what order, where many ends share
// one x or lie equally far from others: nearly closed squares in a column (every gap at x 0)
// and plates of lines stacked so that ends at one x lie equally far from two others.
TEST(HatchFill, GapsOfCurvesThatNearlyMeetAreNamedAlikeWhereEndsShareOneX)
{
    const auto summary = [](const std::vector<std::vector<Pt2d>>& lines) {
        CHatchFill engine;
        for (const auto& pts : lines) {
            CSectChain chain;
            chain.AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
            engine.AddChain(chain, 0);
        }
        const COpenCurves::Verdict v = engine.JudgeOpen();
        std::string s = "nearly " + std::to_string(v.nearly) + " gaps " + std::to_string(v.gaps) + " widest "
                        + QString::number(v.widest, 'f', 4).toStdString() + " at";
        for (const Pt2d& p : v.gapsAt)
            s += " " + QString::number(p.x, 'f', 3).toStdString() + "," + QString::number(p.y, 'f', 3).toStdString();
        return s;
    };
    std::vector<std::vector<Pt2d>> column;
    for (int k = 0; k < 12; ++k) {
        const Pt2d at(0, 2.0 * k);
        column.push_back({at + Pt2d(0, 0.05), at + Pt2d(0, 1), at + Pt2d(1, 1), at + Pt2d(1, 0), at});
    }
    // Plates of four lines stacked 0.05 apart, their corners open 0.05: the ends at x 0 each lie
    // 0.05 from two others. Listed in order, or shuffled (then none nearly meet).
    const auto plates = [](unsigned seed) {
        std::vector<std::vector<Pt2d>> lines;
        for (int k = 0; k < 6; ++k) {
            const double y = 1.05 * k;
            lines.push_back({{0, y}, {0.95, y}});
            lines.push_back({{1, y}, {1, y + 0.95}});
            lines.push_back({{1, y + 1}, {0.05, y + 1}});
            lines.push_back({{0, y + 1}, {0, y + 0.05}});
        }
        if (seed)
            std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
        return lines;
    };
    const struct
    {
        const char* name;
        std::vector<std::vector<Pt2d>> lines;
        const char* named;
    } cases[] = {
        {"squares in a column", column,
         "nearly 12 gaps 12 widest 0.0500 at 0.000,12.025 0.000,22.025 0.000,20.025 0.000,18.025 0.000,16.025 0.000,14.025 "
         "0.000,0.025 0.000,10.025"},
        {"plates stacked", plates(0),
         "nearly 8 gaps 9 widest 0.0500 at 0.000,0.025 0.025,1.000 0.000,1.025 0.025,2.050 0.000,1.075 0.975,0.000 0.975,1.050 "
         "1.000,0.975"},
        {"plates stacked, shuffled", plates(2), "nearly 0 gaps 0 widest 0.0000 at"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.lines), c.named) << c.name;
}
