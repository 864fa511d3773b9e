#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/Matrix2d.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>

namespace {

// True when the outline has a node at p.
bool HasNodeAt(CEntity* e, const Pt2d& p)
{
    for (const CSectObject* s = e->GetSectChain()->GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k < s->GetNodeCount(); ++k)
            if (s->GetNode(k).Distance(p) < 1e-9)
                return true;
    return false;
}

QByteArray OwnBytes(const CEntity* e)
{
    CRecordWriter w;
    e->WriteOwn(w);
    return w.GetData();
}

CEntity* Rotated(CEntity* e, double angle)
{
    CMatrix2d m;
    m.Rotate(0, 0, angle);
    e->Transform(m);
    return e;
}

} // namespace

// Dragging a node of a shape changes its parameters; the shape stays its own kind.
TEST(ShapeNode, DragChangesTheParametersOrNothing)
{
    constexpr double quarter = std::numbers::pi / 2;
    struct Case
    {
        const char* name;
        std::function<CEntity*()> make;
        Pt2d from, to;
        int result;
        std::function<void(CEntity*)> check;   // for a result of 1; 0 leaves the shape as it was
    };
    const auto rect = [] {
        auto* r = new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2));
        r->m_dRound[CEntRect2d::CORNER_LL] = 50;
        r->ReCalcCurve();
        return r;
    };
    const Case cases[] = {
        {"rectangle: the nearest corner follows, the opposite stays, roundings kept", rect, {3.9, 2}, {6, 3}, 1,
         [](CEntity* e) {
             auto* r = static_cast<CEntRect2d*>(e);
             EXPECT_EQ(r->m_ptMin, Pt2d(0, 0));
             EXPECT_EQ(r->m_ptMax, Pt2d(6, 3));
             EXPECT_EQ(r->m_dRound[CEntRect2d::CORNER_LL], 50);
             EXPECT_TRUE(HasNodeAt(e, Pt2d(6, 3)));
         }},
        {"rectangle dragged over its opposite corner", rect, {4, 2}, {-2, -1}, 1,
         [](CEntity* e) {
             EXPECT_EQ(static_cast<CEntRect2d*>(e)->m_ptMin, Pt2d(-2, -1));
             EXPECT_EQ(static_cast<CEntRect2d*>(e)->m_ptMax, Pt2d(0, 0));
         }},
        {"turned rectangle: in its own frame", [&] { return Rotated(rect(), quarter); }, {-2, 4}, {-3, 6}, 1,
         [](CEntity* e) {
             auto* r = static_cast<CEntRect2d*>(e);
             EXPECT_NEAR(r->m_ptMax.x, 6, 1e-12);
             EXPECT_NEAR(r->m_ptMax.y, 3, 1e-12);
             EXPECT_TRUE(r->m_bUseMatrix);
         }},
        {"rectangle without height", rect, {4, 2}, {6, 0.0005}, 0, nullptr},
        {"circle: the radius reaches the point", [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(2, 0)); }, {2, 0},
         {0, 3}, 1, [](CEntity* e) { EXPECT_DOUBLE_EQ(static_cast<CEntCircle2d*>(e)->m_dRadius, 3); }},
        {"circle onto its centre", [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(2, 0)); }, {2, 0}, {0.0005, 0}, 0,
         nullptr},
        {"ellipse: the horizontal semi-axis", [] { return new CEntEllpise2d(Pt2d(-4, -2), Pt2d(4, 2)); }, {4, 0},
         {0, 5}, 1,
         [](CEntity* e) {
             auto* el = static_cast<CEntEllpise2d*>(e);
             EXPECT_EQ(el->m_ptMin, Pt2d(-5, -2));
             EXPECT_EQ(el->m_ptMax, Pt2d(5, 2));
         }},
        {"ellipse: the vertical semi-axis", [] { return new CEntEllpise2d(Pt2d(-4, -2), Pt2d(4, 2)); }, {0, 2},
         {3, 0}, 1,
         [](CEntity* e) {
             auto* el = static_cast<CEntEllpise2d*>(e);
             EXPECT_EQ(el->m_ptMin, Pt2d(-4, -3));
             EXPECT_EQ(el->m_ptMax, Pt2d(4, 3));
         }},
        {"polygon: radius and start angle bring the vertex to the point",
         [] { return new CEntPolygon2d(Pt2d(-2, -2), Pt2d(2, 2)); }, {0, 2}, {-3, 0}, 1,
         [](CEntity* e) {
             EXPECT_EQ(e->GetType(), ENT_POLYGON);
             EXPECT_TRUE(HasNodeAt(e, Pt2d(-3, 0)));
             EXPECT_NEAR(static_cast<CEntPolygon2d*>(e)->m_ptMax.x, 3, 1e-12);
         }},
        {"polygon onto its centre", [] { return new CEntPolygon2d(Pt2d(-2, -2), Pt2d(2, 2)); }, {0, 2}, {0, 0}, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEntity> e(c.make());
        const QByteArray before = OwnBytes(e.get());
        const Box2d box = e->GetBox();
        EXPECT_EQ(e->MoveNode({e.get(), nullptr, 0, 0, c.from}, c.to), c.result);
        if (c.result == 0) {
            EXPECT_EQ(OwnBytes(e.get()), before) << "nothing changed";
            EXPECT_EQ(e->GetBox().x1, box.x1);
            continue;
        }
        c.check(e.get());
    }
}

TEST(ShapeNode, StarInnerRatioIsKeptInTheFile)
{
    CEntPolygon2d star(Pt2d(-2, -2), Pt2d(2, 2));
    star.m_nFlag = CEntPolygon2d::POLYF_STAR;
    star.ReCalcCurve();
    const Pt2d inner = star.GetSectChain()->GetSectHead()->GetNode(1);
    ASSERT_EQ(star.MoveNode({&star, nullptr, 0, 0, inner}, inner * 1.5), 1);
    EXPECT_NEAR(star.GetInnerRatio(), 1.5 * CEntPolygon2d::GetStarRatio(5), 1e-12);
    EXPECT_TRUE(HasNodeAt(&star, inner * 1.5));

    CRecordWriter w;
    star.WriteOwn(w);
    CRecordReader r(w.GetData());
    CEntPolygon2d read;
    ASSERT_EQ(read.ReadOwn(r), 1);
    EXPECT_EQ(read.m_dInnerRatio, star.m_dInnerRatio);

    // Data written before the ratio existed ends after the matrix: the default ratio.
    QByteArray old = w.GetData();
    old.chop(sizeof(double));
    CRecordReader r2(old);
    CEntPolygon2d older;
    ASSERT_EQ(older.ReadOwn(r2), 1);
    EXPECT_EQ(older.m_dInnerRatio, 0.0);
    EXPECT_EQ(older.GetInnerRatio(), CEntPolygon2d::GetStarRatio(5));
}
