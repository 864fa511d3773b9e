#include "platform/fennix/fill/FillRegion.h"
#include "platform/fennix/fill/OffsetChain.h"
#include "platform/gometa/Gometa.h"
#include "platform/tresk/Tresk.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr double PI = std::numbers::pi;

std::unique_ptr<CSectChain> Poly(std::vector<Pt2d> pts, bool closed)
{
    auto c = std::make_unique<CSectChain>();
    if (closed)
        pts.push_back(pts.front());
    c->AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    c->SetCloseFlag(closed);
    c->UpdateBox();
    return c;
}

std::unique_ptr<CSectChain> One(CSectObject* s, bool closed)
{
    auto c = std::make_unique<CSectChain>();
    c->AddSectToTail(s);
    c->SetCloseFlag(closed);
    c->UpdateBox();
    return c;
}

std::unique_ptr<CSectChain> Square() { return Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true); }

// A 20 x 20 square with a notch 2 wide and 10 deep in its top edge, counter-clockwise.
std::unique_ptr<CSectChain> Notched()
{
    return Poly({{0, 0}, {20, 0}, {20, 20}, {11, 20}, {11, 10}, {9, 10}, {9, 20}, {0, 20}}, true);
}

std::unique_ptr<CSectChain> SCurve()
{
    return One(new CSectBezier2d(Pt2d(0, 0), Pt2d(5, 8), Pt2d(10, -8), Pt2d(15, 0)), false);
}

// A circle of radius 5 about the origin as four beziers.
std::unique_ptr<CSectChain> BezierCircle()
{
    CSectCircle2d circle(Pt2d(0, 0), 5.0);
    return One(circle.ConvertToBezier(), true);
}

struct OffsetCase
{
    const char* name;
    std::function<std::unique_ptr<CSectChain>()> source;
    double dist;
    int chains;             // 0: nothing comes back
    int closed;             // of the first chain
    int firstType;          // section type of the first chain's head, 0: not checked
    double length;          // of the first chain, NAN: not checked
    Box2d box;              // of the first chain, empty: not checked
    // Every point of the result lies at the distance from the source (no sharp corners).
    bool exact;
};

const Box2d ANY;

const OffsetCase CASES[] = {
    {"line to its left", [] { return Poly({{0, 0}, {10, 0}}, false); }, 1.0, 1, 0, SECT_POLYLINE, 10.0,
     Box2d(0, 1, 10, 1), true},
    {"line to its right", [] { return Poly({{0, 0}, {10, 0}}, false); }, -1.0, 1, 0, SECT_POLYLINE, 10.0,
     Box2d(0, -1, 10, -1), true},
    {"arc towards its centre", [] { return One(new CSectArc2d(Pt2d(0, 0), 5, 0, PI / 2), false); }, 1.0, 1, 0,
     SECT_ARC, 4 * PI / 2, Box2d(0, 0, 4, 4), true},
    {"arc away from its centre", [] { return One(new CSectArc2d(Pt2d(0, 0), 5, 0, PI / 2), false); }, -1.0, 1,
     0, SECT_ARC, 6 * PI / 2, Box2d(0, 0, 6, 6), true},
    {"arc past its centre is dropped", [] { return One(new CSectArc2d(Pt2d(0, 0), 5, 0, PI / 2), false); }, 6.0,
     0, 0, 0, NAN, ANY, false},
    {"circle inward stays a circle", [] { return One(new CSectCircle2d(Pt2d(0, 0), 5), true); }, 2.0, 1, 1,
     SECT_CIRCLE, 2 * PI * 3, Box2d(-3, -3, 3, 3), true},
    {"circle inward past its radius", [] { return One(new CSectCircle2d(Pt2d(0, 0), 5), true); }, 6.0, 0, 0, 0,
     NAN, ANY, false},
    {"rectangle outward keeps sharp corners", Square, -1.0, 1, 1, 0, 48.0, Box2d(-1, -1, 11, 11), false},
    {"rectangle inward", Square, 1.0, 1, 1, 0, 32.0, Box2d(1, 1, 9, 9), false},
    {"rectangle inward past its middle", Square, 6.0, 0, 0, 0, NAN, ANY, false},
    {"narrow notch closes over", Notched, -1.5, 1, 1, 0, 4 * 23.0, Box2d(-1.5, -1.5, 21.5, 21.5), false},
    {"open bezier within tolerance", SCurve, 0.5, 1, 0, 0, NAN, ANY, true},
    {"closed bezier within tolerance", BezierCircle, -1.0, 1, 1, 0, 2 * PI * 6, Box2d(-6, -6, 6, 6), true},
};

// Distance of p from the source curve.
double DistFrom(const CSectChain& src, const Pt2d& p)
{
    CSectObject* sect = nullptr;
    int seg = 0;
    double t = 0, d = 0;
    Pt2d near;
    src.GetNearPt(p, sect, seg, t, near, d);
    return d;
}

} // namespace

TEST(OffsetChain, Table)
{
    const double tol = 0.001;
    for (const OffsetCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const auto src = c.source();
        auto list = gf_GetOffsetChain(src.get(), tol, c.dist, 3);
        if (c.chains == 0) {
            EXPECT_TRUE(!list || list->IsEmpty());
            continue;
        }
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetCount(), c.chains);
        const CSectChain* first = list->GetAt(0);
        EXPECT_EQ(first->IsClosed(), c.closed);
        if (c.firstType) {
            EXPECT_EQ(first->GetSectHead()->GetType(), c.firstType);
        }
        if (!std::isnan(c.length)) {
            EXPECT_NEAR(first->GetLength(), c.length, 0.01);
        }
        if (!c.box.IsEmpty()) {
            EXPECT_NEAR(first->GetBox().GetMinPt().x, c.box.GetMinPt().x, 0.005);
            EXPECT_NEAR(first->GetBox().GetMinPt().y, c.box.GetMinPt().y, 0.005);
            EXPECT_NEAR(first->GetBox().GetMaxPt().x, c.box.GetMaxPt().x, 0.005);
            EXPECT_NEAR(first->GetBox().GetMaxPt().y, c.box.GetMaxPt().y, 0.005);
        }
        // No loop survives: nothing comes nearer to the source than the distance.
        for (int i = 0; i < list->GetCount(); ++i) {
            for (const CSectObject* s = list->GetAt(i)->GetSectHead(); s; s = s->GetNext()) {
                std::vector<Pt2d> pts;
                s->GetPolyline(0.01, pts);
                for (const Pt2d& p : pts) {
                    const double d = DistFrom(*src, p);
                    EXPECT_GE(d, std::fabs(c.dist) - 3 * tol) << p.x << "," << p.y;
                    if (c.exact) {
                        EXPECT_LE(d, std::fabs(c.dist) + 3 * tol) << p.x << "," << p.y;
                    }
                }
            }
        }
    }
}

TEST(OffsetChain, CornersTurnBevelledBeyondTwiceTheDistance)
{
    // A spike of 20 degrees: its outer corner's point would lie about 5.8 d away. It runs
    // clockwise, so its outside is on the left.
    const double a = 10.0 * PI / 180.0;
    const auto src = Poly({{0, 0}, {10 * std::cos(a), 10 * std::sin(a)}, {10 * std::cos(a), -10 * std::sin(a)}},
                          true);
    auto list = gf_GetOffsetChain(src.get(), 0.001, 1.0, 3);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    // The corner at the origin is cut square where it touches the circle of the distance.
    EXPECT_NEAR(list->GetAt(0)->GetBox().GetMinPt().x, -1.0, 1e-9);
    EXPECT_TRUE(list->GetAt(0)->IsClosed());
}

TEST(OffsetChain, NothingForEmptyOrZeroDistance)
{
    CSectChain empty;
    EXPECT_FALSE(gf_GetOffsetChain(&empty, 0.001, 1.0, 3));
    EXPECT_FALSE(gf_GetOffsetChain(nullptr, 0.001, 1.0, 3));
    const auto sq = Square();
    EXPECT_FALSE(gf_GetOffsetChain(sq.get(), 0.001, 0.0, 3));
    EXPECT_FALSE(gf_GetOffsetChain(sq.get(), 0.001, NAN, 3));
}

TEST(OffsetChain, NoLoopSurvivesOnRandomStars)
{
    // Star-shaped closed polygons with deep concave notches, offset both ways by distances
    // around the notches' size.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int shape = 0; shape < 20; ++shape) {
        SCOPED_TRACE(shape);
        const int n = 5 + shape % 7;
        std::vector<Pt2d> pts;
        for (int i = 0; i < 2 * n; ++i) {
            const double a = PI * i / n;
            const double r = (i % 2 ? 3.0 : 10.0) * (0.8 + 0.4 * next());
            pts.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        const auto src = Poly(pts, true);
        for (double d : {-2.5, -0.7, 0.7, 1.5}) {
            SCOPED_TRACE(d);
            auto list = gf_GetOffsetChain(src.get(), 0.001, d, 3);
            ASSERT_TRUE(list);
            for (int i = 0; i < list->GetCount(); ++i) {
                std::vector<Pt2d> out;
                for (const CSectObject* s = list->GetAt(i)->GetSectHead(); s; s = s->GetNext())
                    s->GetPolyline(0.01, out);
                // Bevelled corners keep the distance too.
                for (const Pt2d& p : out) {
                    EXPECT_GE(DistFrom(*src, p), std::fabs(d) - 0.003) << p.x << "," << p.y;
                }
            }
            // Outward the offset is one closed outline round the whole star.
            if (d < 0) {
                ASSERT_EQ(list->GetCount(), 1);
                EXPECT_TRUE(list->GetAt(0)->IsClosed());
                EXPECT_TRUE(list->GetAt(0)->GetBox().IsInclude(src->GetBox()));
            }
        }
    }
}

namespace {

// Every point of the offset's sections, sampled finely.
std::vector<Pt2d> Samples(const CSectChain& c)
{
    std::vector<Pt2d> out;
    for (const CSectObject* s = c.GetSectHead(); s; s = s->GetNext()) {
        std::vector<Pt2d> pts;
        s->GetPolyline(0.001, pts);
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            for (int j = 0; j < 8; ++j)
                out.push_back(pts[k] + (pts[k + 1] - pts[k]) * (j / 8.0));
        if (!pts.empty())
            out.push_back(pts.back());
    }
    return out;
}

double SignedArea(const std::vector<Pt2d>& pts)
{
    double a = 0.0;
    for (size_t i = 0; i < pts.size(); ++i)
        a += pts[i].Cross(pts[(i + 1) % pts.size()]);
    return a / 2.0;
}

double SignedArea(const CSectChain& c)
{
    std::vector<Pt2d> pts;
    for (const CSectObject* s = c.GetSectHead(); s; s = s->GetNext())
        s->GetPolyline(0.0005, pts);
    return SignedArea(pts);
}

// The reference: Clipper's mitred offset (limit 2, squared beyond it) on the integer scale of
// the contour library. d follows our sign (left of the direction of travel).
ClipperLib::Paths ClipperReference(const std::vector<Pt2d>& pts, double d)
{
    ClipperLib::Path path;
    for (const Pt2d& p : pts)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * TRESK_SCALE)),
                          ClipperLib::cInt(std::llround(p.y * TRESK_SCALE)));
    // Left of a counter-clockwise outline is inside; Clipper grows for a positive delta.
    const bool outward = (SignedArea(pts) > 0) == (d < 0);
    ClipperLib::ClipperOffset off(2.0);
    off.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    off.Execute(out, (outward ? 1.0 : -1.0) * std::fabs(d) * TRESK_SCALE);
    return out;
}

double ClipperArea(const ClipperLib::Paths& paths)
{
    double a = 0.0;
    for (const ClipperLib::Path& p : paths)
        a += ClipperLib::Area(p);
    return a / (TRESK_SCALE * TRESK_SCALE);
}

// Checks one closed polygon's offset against Clipper's: the same number of outlines, all
// closed, the same area, nothing nearer to the source than the distance. Returns the message
// of the first difference, empty when none.
std::string CompareWithClipper(const std::vector<Pt2d>& pts, double d)
{
    const double tol = 0.001;
    const auto src = Poly(pts, true);
    const auto list = gf_GetOffsetChain(src.get(), tol, d, 3);
    const ClipperLib::Paths ref = ClipperReference(pts, d);
    const int count = list ? list->GetCount() : 0;
    if (count != int(ref.size()))
        return "outlines: " + std::to_string(count) + " against " + std::to_string(ref.size());
    double area = 0.0;
    for (int i = 0; i < count; ++i) {
        const CSectChain& c = *list->GetAt(i);
        if (!c.IsClosed())
            return "outline " + std::to_string(i) + " is open";
        area += SignedArea(c);
        for (const Pt2d& p : Samples(c)) {
            const double dist = DistFrom(*src, p);
            if (dist < std::fabs(d) - 3 * tol)
                return "point " + std::to_string(p.x) + "," + std::to_string(p.y) + " at " + std::to_string(dist);
        }
    }
    // Our outlines keep the source's direction, Clipper's are counter-clockwise.
    const double refArea = std::fabs(ClipperArea(ref));
    if (std::fabs(std::fabs(area) - refArea) > 1e-4 * std::max(1.0, refArea))
        return "area " + std::to_string(std::fabs(area)) + " against " + std::to_string(refArea);
    return {};
}

std::string Describe(const std::vector<Pt2d>& pts, double d)
{
    std::string s = "d=" + std::to_string(d) + " :";
    for (const Pt2d& p : pts)
        s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

} // namespace

TEST(OffsetChain, ClosedOutlinesMatchClipper)
{
    struct Fixture
    {
        const char* name;
        std::vector<Pt2d> pts;
        double d;
        int outlines;
        double area;
    };
    const Fixture fixtures[] = {
        // Grown outward past a deep notch: one closed outline, nothing cut into the part.
        {"concave hexagon outward", {{-1, 28}, {8, 23}, {5, 18}, {21, 37}, {14, 35}, {8, 40}}, -7.0, 1, 866.6},
        // Shrunk inward past its width: nothing is left, no stray piece.
        {"thin quadrilateral inward", {{0, 0}, {0, 9}, {-8, 29}, {-109, 42}}, 22.0, 0, 0.0},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Both run counter-clockwise: a positive distance shrinks them.
        const std::vector<Pt2d>& pts = f.pts;
        ASSERT_GT(SignedArea(pts), 0.0);
        EXPECT_EQ(CompareWithClipper(pts, f.d), "");
        const ClipperLib::Paths ref = ClipperReference(pts, f.d);
        ASSERT_EQ(int(ref.size()), f.outlines);
        if (f.outlines) {
            EXPECT_NEAR(std::fabs(ClipperArea(ref)), f.area, 0.05);
        }
    }

    // Random simple polygons, star-shaped about a point (convex when the radius is constant),
    // in both directions, offset both ways by distances from a sliver to past their size.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failures = 0;
    for (int shape = 0; shape < 300 && failures < 5; ++shape) {
        const int n = 3 + int(unit(rng) * 18);
        const bool convex = shape % 4 == 0;
        // Drawn one by one, so the sequence does not hang on the order of arguments.
        const double cx = unit(rng) * 40 - 20;
        const Pt2d centre(cx, unit(rng) * 40 - 20);
        std::vector<Pt2d> pts;
        for (int i = 0; i < n; ++i) {
            // Neighbours less than half a turn apart about the centre keep the polygon simple.
            const double a = (i + 0.45 * unit(rng)) * 2 * PI / n;
            const double r = convex ? 10.0 : 2.0 + unit(rng) * 18.0;
            pts.push_back(centre + Pt2d(std::cos(a), std::sin(a)) * r);
        }
        if (std::fabs(SignedArea(pts)) < 1.0)
            continue;
        if (shape % 2)
            std::reverse(pts.begin(), pts.end());
        const double d = (unit(rng) < 0.5 ? -1 : 1) * (0.1 + unit(rng) * 12.0);
        const std::string diff = CompareWithClipper(pts, d);
        if (!diff.empty()) {
            ADD_FAILURE() << diff << " for " << Describe(pts, d);
            ++failures;
        }
    }
}

TEST(OffsetChain, OpenCurveThatCurlsBackKeepsTheDistance)
{
    // A hairpin: along the x axis, half a turn of radius 2, and back above itself for 8.
    auto hairpin = [] {
        auto c = std::make_unique<CSectChain>();
        c->AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(20, 0)));
        c->AddSectToTail(new CSectArc2d(Pt2d(20, 2), 2.0, -PI / 2, PI / 2));
        c->AddSectToTail(new CSectLine2d(Pt2d(20, 4), Pt2d(12, 4)));
        c->UpdateBox();
        return c;
    };
    struct Case
    {
        const char* name;
        double d;
        double length;  // of the one open chain that comes back
        bool arc;       // the turn survives as an arc
    };
    const Case cases[] = {
        // Inside the turn only the start stays 3 from everything: up to where the return leg's
        // end comes within 3.
        {"into the hairpin", 3.0, 12.0 - std::sqrt(8.0), false},
        {"round the outside", -1.0, 20.0 + 3.0 * PI + 8.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto src = hairpin();
        auto list = gf_GetOffsetChain(src.get(), 0.001, c.d, 3);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetCount(), 1);
        const CSectChain& out = *list->GetAt(0);
        EXPECT_FALSE(out.IsClosed());
        EXPECT_NEAR(out.GetLength(), c.length, 1e-6);
        bool arc = false;
        for (const CSectObject* s = out.GetSectHead(); s; s = s->GetNext())
            arc = arc || s->GetType() == SECT_ARC;
        EXPECT_EQ(arc, c.arc);
        for (const Pt2d& p : Samples(out))
            EXPECT_GE(DistFrom(*src, p), std::fabs(c.d) - 0.003) << p.x << "," << p.y;
    }

    // Random open polylines that wind about and cross themselves.
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failures = 0;
    for (int shape = 0; shape < 200 && failures < 5; ++shape) {
        std::vector<Pt2d> pts{Pt2d(0, 0)};
        double heading = unit(rng) * 2 * PI;
        for (int i = 0; i < 3 + shape % 6; ++i) {
            heading += (unit(rng) - 0.3) * 2.5;
            pts.push_back(pts.back() + Pt2d(std::cos(heading), std::sin(heading)) * (2.0 + unit(rng) * 10.0));
        }
        const double d = (unit(rng) < 0.5 ? -1 : 1) * (0.2 + unit(rng) * 5.0);
        const auto src = Poly(pts, false);
        auto list = gf_GetOffsetChain(src.get(), 0.001, d, 3);
        for (int i = 0; list && i < list->GetCount() && failures < 5; ++i) {
            for (const Pt2d& p : Samples(*list->GetAt(i))) {
                const double dist = DistFrom(*src, p);
                if (dist < std::fabs(d) - 0.003) {
                    ADD_FAILURE() << "point " << p.x << "," << p.y << " at " << dist << " for " << Describe(pts, d);
                    ++failures;
                    break;
                }
            }
        }
    }
}

// A grown fill region of two crossing convex outlines is the mitred offset of the shape's
// outline, as Clipper grows the union of the two. (Uniting the two outlines grown one by one is
// another shape: a corner of one outline inside the other is no corner of the shape, yet its
// mitre would stick out past the other's grown edge.)
TEST(OffsetChain, GrownRegionOfCrossingOutlinesIsClippersOffsetOfTheirUnion)
{
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> turn(0, 2 * PI), at(-3, 3), radius(2, 6), grow(0.2, 3);
    auto convex = [&](Pt2d c, double r) {
        std::vector<double> angles(3 + rng() % 8);
        for (double& a : angles)
            a = turn(rng);
        std::sort(angles.begin(), angles.end());
        std::vector<Pt2d> pts;
        for (double a : angles)
            pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
        return pts;
    };
    auto path = [](const std::vector<Pt2d>& pts) {
        ClipperLib::Path p;
        for (const Pt2d& q : pts)
            p.emplace_back(ClipperLib::cInt(std::llround(q.x * TRESK_SCALE)), ClipperLib::cInt(std::llround(q.y * TRESK_SCALE)));
        return p;
    };
    int crossing = 0;
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        const auto a = convex({at(rng), at(rng)}, radius(rng)), b = convex({at(rng), at(rng)}, radius(rng));
        const double d = grow(rng);
        ClipperLib::Clipper both;
        both.AddPath(path(a), ClipperLib::ptSubject, true);
        both.AddPath(path(b), ClipperLib::ptClip, true);
        ClipperLib::Paths common, united;
        both.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        both.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Outlines that cross: neither holds the other (that one would be a hole in the shape).
        const double overlap = std::fabs(ClipperArea(common));
        if (overlap <= 0 || overlap >= std::min(ClipperArea({path(a)}), ClipperArea({path(b)})) * (1 - 1e-9))
            continue;
        ++crossing;
        ClipperLib::ClipperOffset off(2.0);
        off.AddPaths(united, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        off.Execute(grown, d * TRESK_SCALE);
        const CFillRegion ours = CFillRegion::OneShape({{a, 0}, {b, 0}}, 0.01).Offset(-d, -d, 0.01);
        double area = 0;
        for (const FillPoly& p : ours.m_polys)
            area += SignedArea(p.m_pts);
        EXPECT_NEAR(area, ClipperArea(grown), ClipperArea(grown) * 1e-6);
    }
    EXPECT_GT(crossing, 100);
}
