#include "platform/fennix/OffsetChain.h"
#include "platform/gometa/Gometa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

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
    // A spike of 20 degrees: its outer corner's point would lie about 5.8 d away.
    const double a = 10.0 * PI / 180.0;
    const auto src = Poly({{0, 0}, {10 * std::cos(a), 10 * std::sin(a)}, {10 * std::cos(a), -10 * std::sin(a)}},
                          true);
    auto list = gf_GetOffsetChain(src.get(), 0.001, -1.0, 3);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    // The corner at the origin is cut: nothing reaches beyond twice the distance left of it.
    EXPECT_GE(list->GetAt(0)->GetBox().GetMinPt().x, -2.0 - 1e-9);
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
            // Corners whose sharp point would lie beyond twice the distance are bevelled: near
            // them the offset may come closer.
            std::vector<Pt2d> bevels;
            for (size_t i = 0; i < pts.size(); ++i) {
                const Pt2d& a = pts[(i + pts.size() - 1) % pts.size()];
                const Pt2d& v = pts[i];
                const Pt2d& b = pts[(i + 1) % pts.size()];
                Pt2d u1 = v - a, u2 = b - v;
                u1.Normalize();
                u2.Normalize();
                const double half = std::acos(std::clamp(u1.Dot(u2), -1.0, 1.0)) / 2;
                if (d * u1.Cross(u2) < 0 && std::cos(half) < 0.5)
                    bevels.push_back(v);
            }
            auto list = gf_GetOffsetChain(src.get(), 0.001, d, 3);
            ASSERT_TRUE(list);
            for (int i = 0; i < list->GetCount(); ++i) {
                std::vector<Pt2d> out;
                for (const CSectObject* s = list->GetAt(i)->GetSectHead(); s; s = s->GetNext())
                    s->GetPolyline(0.01, out);
                for (const Pt2d& p : out) {
                    const bool nearBevel = std::any_of(bevels.begin(), bevels.end(),
                                                       [&](const Pt2d& v) { return p.Distance(v) <= std::fabs(d) + 1e-9; });
                    if (!nearBevel) {
                        EXPECT_GE(DistFrom(*src, p), std::fabs(d) - 0.003) << p.x << "," << p.y;
                    }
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
