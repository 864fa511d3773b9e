// The area of outlines taken as one shape: an outline lying wholly within an odd number of the
// others cuts a hole from those that hold it, any other adds, whatever their sizes; held against
// drawings with known areas and against the rule worked out point by point on random nestings
// and crossing sets of circles, and of rectangles that share edges.

#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

nc_Loop* Rect(double x0, double y0, double x1, double y1, int tag = 0)
{
    return nc_Loop::Create({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, tag);
}

nc_Loop* Circle(double cx, double cy, double r, int tag = 0, bool clockwise = false)
{
    CSectChain c;
    c.AddSectToTail(new CSectCircle2d(Pt2d(cx, cy), r));
    c.SetCloseFlag(1);
    nc_Loop* l = gf_ChainToLoop(c, tag);
    if (!clockwise || !l)
        return l;
    std::vector<Pt2d> pts = l->GetPoints();
    std::reverse(pts.begin(), pts.end());
    nc_DeleteContours(l);
    return nc_Loop::Create(pts, tag);
}

nc_Loop* List(std::vector<nc_Loop*> loops)
{
    nc_Loop* list = nullptr;
    for (nc_Loop* l : loops)
        list = nc_AddContoursToTail(list, l);
    return list;
}

double Area(const nc_Loop* list)
{
    double a = 0;
    for (const nc_Loop* l = list; l; l = l->GetNext())
        a += l->GetArea();
    return a;
}

// Takes the list over.
double AreaOf(nc_Loop* list)
{
    const double a = Area(list);
    nc_DeleteContours(list);
    return a;
}

// The lens two discs share.
double Lens(double r1, double r2, double d)
{
    const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
    const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
    return r1 * r1 * (a1 - std::sin(2 * a1) / 2) + r2 * r2 * (a2 - std::sin(2 * a2) / 2);
}

// The part of a disc of radius r between two lines h from its centre on either side.
double Band(double r, double h)
{
    return 2 * (h * std::sqrt(r * r - h * h) + r * r * std::asin(h / r));
}

// A circle flattened within the tolerance loses at most its length times the tolerance.
double FlatLoss(double r)
{
    return 2 * kPi * r * TRESK_TOLERANCE;
}

// The point lies in a result (clean loops: outer ones and holes) by the count of its edges to
// the right.
bool Inside(const nc_Loop* list, const Pt2d& p)
{
    bool in = false;
    for (const nc_Loop* l = list; l; l = l->GetNext()) {
        const std::vector<Pt2d>& pts = l->GetPoints();
        for (size_t k = 0, j = pts.size() - 1; k < pts.size(); j = k++)
            if ((pts[j].y > p.y) != (pts[k].y > p.y)
                && p.x < pts[j].x + (p.y - pts[j].y) * (pts[k].x - pts[j].x) / (pts[k].y - pts[j].y))
                in = !in;
    }
    return in;
}

} // namespace

// Drawings whose outlines cross, with the areas the rule gives: a piece across a hole is a hole
// too, crossing holes stay holes whatever their sizes, and an island fills whatever crosses
// elsewhere.
TEST(ShapeRule, CrossingOutlinesByHowTheyLie)
{
    const double hole = kPi * 2.5 * 2.5;
    const double r1 = 6, r2 = 6 * 1.003;
    struct Case
    {
        const char* name;
        std::vector<nc_Loop*> loops;
        double area, within;
    } cases[] = {
        {"a tag with a keyring hole and a ribbon across both",
         {Rect(0, 0, 30, 16), Circle(4, 8, 2.5), Rect(1, 6.5, 21, 9.5)},
         480 - (60 + hole - Band(2.5, 1.5)), FlatLoss(2.5)},
        {"a plate with two crossing round holes, one 0.3% larger",
         {Rect(0, 0, 30, 20), Circle(10, 10, r1), Circle(19, 10, r2)},
         600 - (kPi * r1 * r1 + kPi * r2 * r2 - Lens(r1, r2, 9)), FlatLoss(r1) + FlatLoss(r2)},
        {"the same holes, the larger drawn first", {Rect(0, 0, 30, 20), Circle(19, 10, r2), Circle(10, 10, r1)},
         600 - (kPi * r1 * r1 + kPi * r2 * r2 - Lens(r1, r2, 9)), FlatLoss(r1) + FlatLoss(r2)},
        {"a plate with crossing square holes of 20 and 20", {Rect(0, 0, 100, 100), Rect(30, 30, 50, 50), Rect(35, 40, 55, 60)},
         9350, 1e-6},
        {"a plate with crossing square holes of 20 and 20.001",
         {Rect(0, 0, 100, 100), Rect(30, 30, 50, 50), Rect(35, 40, 55.001, 60.001)}, 10000 - 400 - 20.001 * 20.001 + 150,
         1e-6},
        {"an island in a disc's hole, poking 0.2 out of the disc",
         {Circle(0, 0, 20), Circle(8, 0, 11), Circle(17, 0, 3.2)},
         kPi * 400 - kPi * 121 + kPi * 3.2 * 3.2 - Lens(20, 3.2, 17) + Lens(11, 3.2, 9),
         FlatLoss(20) + FlatLoss(11) + FlatLoss(3.2)},
        {"the same with two small holes crossing 1 mm away in the disc",
         {Circle(0, 0, 20), Circle(8, 0, 11), Circle(17, 0, 3.2), Circle(-12, 0, 2), Circle(-9.5, 0, 2)},
         kPi * 400 - kPi * 121 + kPi * 3.2 * 3.2 - Lens(20, 3.2, 17) + Lens(11, 3.2, 9) - (8 * kPi - Lens(2, 2, 2.5)),
         FlatLoss(20) + FlatLoss(11) + FlatLoss(3.2) + 2 * FlatLoss(2)},
        {"an island wholly in the hole, crossing holes elsewhere",
         {Circle(0, 0, 20), Circle(8, 0, 11), Circle(10, 0, 4), Circle(-12, 0, 2), Circle(-9.5, 0, 2)},
         kPi * 400 - kPi * 121 + kPi * 16 - (8 * kPi - Lens(2, 2, 2.5)), FlatLoss(20) + FlatLoss(11) + FlatLoss(4) + 2 * FlatLoss(2)},
        {"clean loops as a union gives them: holes meeting at a corner, an island on its hole's corner",
         {Rect(0, 0, 10, 10), Rect(1, 1, 5, 5), Rect(5, 5, 9, 9), Rect(1, 1, 3, 3)}, 100 - 16 - 16 + 4, 1e-6},
        {"a star drawn in one stroke encloses its middle",
         {nc_Loop::Create({{0, 10}, {5.878, -8.09}, {-9.511, 3.09}, {9.511, 3.09}, {-5.878, -8.09}})}, -1, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc_Loop* list = List(c.loops);
        if (c.area < 0) {
            // The star's area: its outline as ten points around it, middle included.
            nc_Loop* r = nc_Loop::RebuildContour(list, 0);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->GetNext(), nullptr);
            EXPECT_TRUE(Inside(r, Pt2d(0, 0)));
            nc_DeleteContours(r);
            continue;
        }
        EXPECT_NEAR(AreaOf(nc_Loop::RebuildContour(list, 0)), c.area, c.within);
    }
}

// Weld, trim and intersect take the same areas: the tag's shape (tag 0) with a square that
// holds it (tag 1).
TEST(ShapeRule, WeldTrimAndIntersectTakeTheSameArea)
{
    const double tag = 480 - (60 + kPi * 2.5 * 2.5 - Band(2.5, 1.5));
    const auto shape = [] { return List({Rect(0, 0, 30, 16), Circle(4, 8, 2.5), Rect(1, 6.5, 21, 9.5)}); };
    const double within = FlatLoss(2.5);
    EXPECT_NEAR(AreaOf(nc_Loop::WeldContours(shape())), tag, within);
    EXPECT_NEAR(AreaOf(nc_Loop::InterSectContours(nc_AddContoursToTail(shape(), Rect(-1, -1, 31, 17, 1)))), tag, within);
    EXPECT_NEAR(AreaOf(nc_Loop::SubtractContours(Rect(-1, -1, 31, 17, 1), shape())), 32 * 18 - tag, within);
    // Welded with the square over its hole and ribbon, only the square's part is filled again.
    EXPECT_NEAR(AreaOf(nc_Loop::WeldContours(nc_AddContoursToTail(shape(), Rect(0, 0, 10, 16, 1)))),
                tag + 9 * 3 + kPi * 2.5 * 2.5 - Band(2.5, 1.5), within);
}

namespace {

struct Disc
{
    double x, y, r;
};

// The rule worked out on the discs themselves: j lies in i, and p is filled when some adding
// disc holds it and no hole that disc holds does.
bool Holds(const Disc& i, const Disc& j)
{
    return std::hypot(i.x - j.x, i.y - j.y) + j.r < i.r;
}

bool In(const Disc& d, const Pt2d& p)
{
    return std::hypot(p.x - d.x, p.y - d.y) < d.r;
}

// Rectangles on a whole-number grid: outlines that share edges and corners.
struct Box
{
    int x0, y0, x1, y1;
};

bool Holds(const Box& a, const Box& b)
{
    const bool same = a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    return !same && b.x0 >= a.x0 && b.x1 <= a.x1 && b.y0 >= a.y0 && b.y1 <= a.y1;
}

bool In(const Box& b, const Pt2d& p)
{
    return p.x > b.x0 && p.x < b.x1 && p.y > b.y0 && p.y < b.y1;
}

template <typename Shape>
bool Filled(const std::vector<Shape>& shapes, const std::vector<bool>& hole, const Pt2d& p)
{
    for (size_t a = 0; a < shapes.size(); ++a) {
        if (hole[a] || !In(shapes[a], p))
            continue;
        bool cut = false;
        for (size_t h = 0; h < shapes.size() && !cut; ++h)
            cut = hole[h] && Holds(shapes[a], shapes[h]) && In(shapes[h], p);
        if (!cut)
            return true;
    }
    return false;
}

// Discs two of which are nested, apart or crossing by more than a margin, so that flattening
// cannot change how they lie.
std::vector<Disc> RandomDiscs(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> at(-25, 25), logR(std::log(1.5), std::log(40));
    std::vector<Disc> discs;
    while (int(discs.size()) < n) {
        const Disc d{at(rng), at(rng), std::exp(logR(rng))};
        bool clear = true;
        for (const Disc& e : discs) {
            const double dist = std::hypot(d.x - e.x, d.y - e.y);
            clear = clear && std::fabs(dist - std::fabs(d.r - e.r)) > 0.3 && std::fabs(dist - (d.r + e.r)) > 0.3;
        }
        if (clear)
            discs.push_back(d);
    }
    return discs;
}

} // namespace

TEST(ShapeRule, RandomNestingsAndCrossingsFollowTheRule)
{
    std::mt19937 rng(74);
    int deepest = 0, crossing = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<Disc> discs = RandomDiscs(rng, 4 + trial % 7);
        std::vector<bool> hole(discs.size());
        nc_Loop* list = nullptr;
        for (size_t i = 0; i < discs.size(); ++i) {
            int depth = 0;
            for (size_t j = 0; j < discs.size(); ++j) {
                depth += j != i && Holds(discs[j], discs[i]);
                const double d = std::hypot(discs[i].x - discs[j].x, discs[i].y - discs[j].y);
                crossing += j > i && d > std::fabs(discs[i].r - discs[j].r) && d < discs[i].r + discs[j].r;
            }
            deepest = std::max(deepest, depth);
            hole[i] = depth % 2;
            // Drawn either way round.
            list = nc_AddContoursToTail(list, Circle(discs[i].x, discs[i].y, discs[i].r, 0, (trial + i) % 2));
        }
        nc_Loop* shape = nc_Loop::RebuildContour(list, 0);
        int wrong = 0, tried = 0;
        for (double y = -65; y <= 65; y += 1.1)
            for (double x = -65; x <= 65; x += 1.1) {
                const Pt2d p(x, y);
                bool nearEdge = false;
                for (const Disc& d : discs)
                    nearEdge = nearEdge || std::fabs(std::hypot(x - d.x, y - d.y) - d.r) < 0.05;
                if (nearEdge)
                    continue;
                ++tried;
                wrong += Inside(shape, p) != Filled(discs, hole, p);
            }
        EXPECT_EQ(wrong, 0) << "of " << tried << " points";
        nc_DeleteContours(shape);
    }
    // The sets hold nestings four levels deep and crossings.
    EXPECT_GE(deepest, 3);
    EXPECT_GT(crossing, 100);
}

TEST(ShapeRule, RectanglesSharingEdgesFollowTheRule)
{
    std::mt19937 rng(74);
    std::uniform_int_distribution<int> at(0, 16), size(1, 10), count(2, 9);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Box> boxes(size_t(count(rng)));
        nc_Loop* list = nullptr;
        for (Box& b : boxes) {
            b.x0 = at(rng);
            b.y0 = at(rng);
            b.x1 = b.x0 + size(rng);
            b.y1 = b.y0 + size(rng);
            list = nc_AddContoursToTail(list, Rect(b.x0, b.y0, b.x1, b.y1));
        }
        std::vector<bool> hole(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            int depth = 0;
            for (size_t j = 0; j < boxes.size(); ++j)
                depth += j != i && Holds(boxes[j], boxes[i]);
            hole[i] = depth % 2;
        }
        nc_Loop* shape = nc_Loop::RebuildContour(list, 0);
        int wrong = 0;
        // Points off every grid line.
        for (double y = 0.25; y < 27; y += 0.5)
            for (double x = 0.25; x < 27; x += 0.5)
                wrong += Inside(shape, Pt2d(x, y)) != Filled(boxes, hole, Pt2d(x, y));
        EXPECT_EQ(wrong, 0);
        nc_DeleteContours(shape);
    }
}

// Outlines within the tolerance of each other: one drawn again, a little larger or moved, is
// one outline with it; one poking out of another by less lies inside it. Weld, trim and
// intersect take the same areas.
TEST(ShapeRule, OutlinesWithinTheToleranceCoincideOrLieInside)
{
    const double disc = kPi * 25;
    struct Case
    {
        const char* name;
        std::vector<nc_Loop*> loops;
        double area, within;
    } cases[] = {
        {"a circle drawn twice", {Circle(0, 0, 5), Circle(0, 0, 5)}, disc, FlatLoss(5)},
        {"the copy 20 nm larger", {Circle(0, 0, 5), Circle(0, 0, 5.00002)}, disc, FlatLoss(5)},
        {"the copy 1 um larger", {Circle(0, 0, 5), Circle(0, 0, 5.001)}, disc, FlatLoss(5)},
        {"the copy 1 um smaller, drawn first, the other way round", {Circle(0, 0, 4.999, 0, true), Circle(0, 0, 5)}, disc,
         FlatLoss(5)},
        {"the copy moved 5 um", {Circle(0, 0, 5), Circle(0.005, 0, 5)}, disc, FlatLoss(5)},
        {"the copy 9 um larger", {Circle(0, 0, 5), Circle(0, 0, 5.009)}, disc, FlatLoss(5)},
        // Farther apart than the tolerance: a ring, however thin.
        {"the copy 15 um larger", {Circle(0, 0, 5), Circle(0, 0, 5.015)}, kPi * (5.015 * 5.015 - 25), 0.05},
        {"the copy 20 um larger", {Circle(0, 0, 5), Circle(0, 0, 5.02)}, kPi * (5.02 * 5.02 - 25), 0.05},
        {"a square drawn three times, 2 um apart", {Rect(0, 0, 10, 10), Rect(0, 0, 10.002, 10), Rect(-0.002, 0, 10, 10.002)},
         100, 0.05},
        // Each side of the copy within the tolerance of the first's, its corners a little farther.
        {"a square hole drawn twice, the copy 8 um larger", {Rect(0, 0, 20, 20), Rect(5, 5, 11, 15), Rect(4.992, 4.992, 11.008, 15.008)},
         340, 1e-6},
        {"the copy 9.5 um larger, drawn first (and kept)",
         {Rect(0, 0, 20, 20), Rect(4.9905, 4.9905, 11.0095, 15.0095), Rect(5, 5, 11, 15)}, 400 - 6.019 * 10.019, 1e-6},
        {"the copy 15 um larger: a frame", {Rect(0, 0, 20, 20), Rect(5, 5, 11, 15), Rect(4.985, 4.985, 11.015, 15.015)},
         400 - 6.03 * 10.03 + 60, 1e-6},
        {"a hole touching the plate's edge", {Rect(0, 0, 30, 20), Rect(0, 5, 5, 10)}, 575, 1e-6},
        {"the hole poking 0.001 out", {Rect(0, 0, 30, 20), Rect(-0.001, 5, 5, 10)}, 575, 0.01},
        {"a slot poking 0.001 out at the plate's corner", {Rect(0, 0, 30, 20), Rect(-0.001, -0.001, 10, 2)}, 580, 0.02},
        {"a round hole touching the round plate's edge from inside", {Circle(0, 0, 10), Circle(6, 0, 4)},
         kPi * 84, FlatLoss(10) + FlatLoss(4)},
        {"the same hole poking 0.001 out", {Circle(0, 0, 10), Circle(6.001, 0, 4)}, kPi * 84,
         FlatLoss(10) + FlatLoss(4)},
        {"a hole drawn twice, the copy 1 um smaller", {Rect(0, 0, 30, 20), Circle(15, 10, 5), Circle(15, 10, 4.999)},
         600 - disc, FlatLoss(5)},
        {"an island in a hole poking 0.001 out of it", {Rect(0, 0, 30, 20), Circle(15, 10, 6), Circle(18.001, 10, 3)},
         600 - kPi * 27, FlatLoss(6) + FlatLoss(3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AreaOf(nc_Loop::RebuildContour(List(c.loops), 0)), c.area, c.within);
    }
    // A part drawn twice welds, trims and intersects as the part.
    const auto twice = [] { return List({Circle(0, 0, 5), Circle(0, 0, 5.001)}); };
    EXPECT_NEAR(AreaOf(nc_Loop::WeldContours(twice())), disc, FlatLoss(5));
    EXPECT_NEAR(AreaOf(nc_Loop::SubtractContours(Rect(-10, -10, 10, 10, 1), twice())), 400 - disc, FlatLoss(5));
    EXPECT_NEAR(AreaOf(nc_Loop::InterSectContours(nc_AddContoursToTail(twice(), Rect(-10, -10, 10, 10, 1)))), disc,
                FlatLoss(5));
}

namespace {

struct Moved
{
    std::vector<Disc> discs;
    size_t moved = 0;
    Disc to{};
};

// Random discs as RandomDiscs lays them, with copies drawn again a little larger, smaller or
// moved, and discs touching others from inside or poking out of them by 1 um; then one disc
// moved or scaled by at most 1 um.
Moved RandomNearSet(std::mt19937& rng, int n)
{
    Moved m;
    m.discs = RandomDiscs(rng, n);
    std::uniform_int_distribution<size_t> pick(0, m.discs.size() - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    const double offsets[] = {0, 0.00002, 0.001, 0.004};
    const auto clear = [&m](const Disc& n, const Disc& of) {
        // Away from tangency with every disc but the one it was made from and its copies.
        for (const Disc& e : m.discs) {
            if (std::hypot(e.x - of.x, e.y - of.y) < 0.01 && std::fabs(e.r - of.r) < 0.01)
                continue;
            const double dist = std::hypot(n.x - e.x, n.y - e.y);
            if (std::fabs(dist - std::fabs(n.r - e.r)) < 0.1 || std::fabs(dist - (n.r + e.r)) < 0.1)
                return false;
        }
        return true;
    };
    for (int k = 0; k < 3; ++k) {
        const Disc d = m.discs[pick(rng)];
        const double off = offsets[size_t(unit(rng) * 4) % 4];
        const double a = unit(rng) * 2 * kPi;
        Disc n = d;
        if (k == 0) {
            n.r += unit(rng) < 0.5 ? off : -off;
        } else if (k == 1) {
            n.x += off * std::cos(a);
            n.y += off * std::sin(a);
        } else {
            // Inside, touching d's edge or poking out by 1 um.
            const double poke = unit(rng) < 0.5 ? 0 : 0.001;
            n.r = d.r * 0.3;
            n.x += (d.r - n.r + poke) * std::cos(a);
            n.y += (d.r - n.r + poke) * std::sin(a);
        }
        if (clear(n, d))
            m.discs.push_back(n);
    }
    std::shuffle(m.discs.begin(), m.discs.end(), rng);
    m.moved = pick(rng) % m.discs.size();
    m.to = m.discs[m.moved];
    const double a = unit(rng) * 2 * kPi, by = 0.001 * unit(rng);
    if (unit(rng) < 0.5) {
        m.to.x += by * std::cos(a);
        m.to.y += by * std::sin(a);
    } else {
        m.to.r += unit(rng) < 0.5 ? by : -by;
    }
    return m;
}

nc_Loop* DiscLoops(const std::vector<Disc>& discs, int trial)
{
    nc_Loop* list = nullptr;
    for (size_t i = 0; i < discs.size(); ++i)
        list = nc_AddContoursToTail(list, Circle(discs[i].x, discs[i].y, discs[i].r, 0, (trial + i) % 2));
    return list;
}

} // namespace

TEST(ShapeRule, AMoveWithinTheToleranceChangesNothingAwayFromTheMovedOutline)
{
    std::mt19937 rng(79);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        Moved m = RandomNearSet(rng, 3 + trial % 5);
        nc_Loop* before = nc_Loop::RebuildContour(DiscLoops(m.discs, trial), 0);
        const Disc from = m.discs[m.moved];
        m.discs[m.moved] = m.to;
        nc_Loop* after = nc_Loop::RebuildContour(DiscLoops(m.discs, trial), 0);
        // Away from both places of the moved outline by more than the move and the flattening.
        const double margin = 0.001 + 2 * TRESK_TOLERANCE;
        int changed = 0, tried = 0;
        for (double y = -65; y <= 65; y += 0.9)
            for (double x = -65; x <= 65; x += 0.9) {
                if (std::fabs(std::hypot(x - from.x, y - from.y) - from.r) < margin
                    || std::fabs(std::hypot(x - m.to.x, y - m.to.y) - m.to.r) < margin)
                    continue;
                ++tried;
                changed += Inside(before, Pt2d(x, y)) != Inside(after, Pt2d(x, y));
            }
        EXPECT_EQ(changed, 0) << "of " << tried << " points";
        nc_DeleteContours(before);
        nc_DeleteContours(after);
    }
}
