#include "tests/platform/fennix/ModelTestUtil.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectCircle2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

namespace {

constexpr double PI = std::numbers::pi;

std::vector<CEntity*> Children(const CEntity* p)
{
    std::vector<CEntity*> v;
    for (CEntity* c = p->GetChildHead(); c; c = c->GetNext())
        v.push_back(c);
    return v;
}

// Backward walk must mirror the forward one.
std::vector<CEntity*> ChildrenBackward(const CEntity* p)
{
    std::vector<CEntity*> v;
    for (CEntity* c = p->GetChildTail(); c; c = c->GetPrev())
        v.insert(v.begin(), c);
    return v;
}

} // namespace

TEST(EntityTree, LinksStayConsistentThroughInsertsAndRemoves)
{
    CEntGroup g;
    CEntity* a = MakeRect(0, 0, 1, 1);
    CEntity* b = MakeRect(1, 1, 2, 2);
    CEntity* c = MakeRect(2, 2, 3, 3);
    CEntity* d = MakeRect(3, 3, 4, 4);
    ASSERT_TRUE(b->InsertToChildTail(&g));
    ASSERT_TRUE(a->InsertToChildHead(&g));
    ASSERT_TRUE(d->InsertAfter(b));
    ASSERT_TRUE(c->InsertBefore(d));
    EXPECT_EQ(Children(&g), (std::vector<CEntity*>{a, b, c, d}));
    EXPECT_EQ(ChildrenBackward(&g), Children(&g));
    EXPECT_EQ(g.GetChildCnt(), 4);

    // Already linked, self as parent: refused.
    EXPECT_FALSE(a->InsertToChildTail(&g));
    CEntGroup* inner = new CEntGroup;
    ASSERT_TRUE(inner->InsertToChildTail(&g));
    EXPECT_FALSE(g.InsertToChildTail(inner)) << "a cycle must be refused";

    b->Remove();
    EXPECT_EQ(Children(&g), (std::vector<CEntity*>{a, c, d, inner}));
    EXPECT_EQ(ChildrenBackward(&g), Children(&g));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetNext(), nullptr);
    delete b;
    a->Remove();
    inner->Remove();
    EXPECT_EQ(Children(&g), (std::vector<CEntity*>{c, d}));
    EXPECT_EQ(ChildrenBackward(&g), Children(&g));
    delete a;
    delete inner;
    g.DestroyAllChild();
    EXPECT_EQ(g.GetChildCnt(), 0);
    EXPECT_EQ(g.GetChildHead(), nullptr);
}

TEST(EntityTree, TreeCopyIsDeepAndIndependent)
{
    CEntGroup g("outer");
    g.SetPen(7);
    g.m_nArrayCntX = 3;
    g.m_dArrayDistX = 5;
    CEntity* r = MakeRect(0, 0, 2, 1, 3);
    r->InsertToChildTail(&g);
    g.UpdateBox(UPDATEBOX_TREE);

    std::unique_ptr<CEntity> copy(g.GetTreeCopy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), ENT_GROUP);
    EXPECT_EQ(copy->GetName(), "outer");
    EXPECT_EQ(copy->GetPen(), 7);
    EXPECT_EQ(copy->m_nArrayCntX, 3);
    EXPECT_EQ(copy->GetParent(), nullptr);
    ASSERT_EQ(copy->GetChildCnt(), 1);
    CEntity* rc = copy->GetChildHead();
    EXPECT_NE(rc, r);
    EXPECT_EQ(rc->GetParent(), copy.get());
    EXPECT_EQ(rc->GetPen(), 3);
    EXPECT_TRUE(SameBox(copy->GetBox(), g.GetBox()));

    CMatrix2d mv;
    mv.Move(10, 0);
    copy->Transform(mv, TRANS_MOVE);
    EXPECT_DOUBLE_EQ(r->GetBox().x1, 0.0) << "the original must not move with its copy";
    EXPECT_DOUBLE_EQ(rc->GetBox().x1, 10.0);
}

// Transform of every kind by every transform kind: box after = box of the transformed
// corners (all shapes here are polygons); the rotation centre and the children's array
// spacings follow; the entity's own array spacing (where its copies are marked) stays.
TEST(EntityTransform, EveryKindByEveryTransformKind)
{
    struct Kind
    {
        const char* name;
        std::function<CEntity*()> make;
    };
    const std::vector<Kind> kinds = {
        {"curve", [] { return MakeRect(1, 2, 4, 3); }},
        {"group", [] {
             auto* g = new CEntGroup;
             MakeRect(1, 2, 2, 3)->InsertToChildTail(g);
             MakeRect(3, 2, 4, 3)->InsertToChildTail(g);
             g->UpdateBox();
             return g;
         }},
        {"combine", [] {
             auto* c = new CEntCombine;
             MakeRect(1, 2, 4, 3)->InsertToChildTail(c);
             MakeRect(2, 2.25, 3, 2.75)->InsertToChildTail(c);
             c->UpdateBox();
             return c;
         }},
    };
    struct Trans
    {
        const char* name;
        int kind;
        CMatrix2d m;
    };
    CMatrix2d mv, sc, ro, sh, mi;
    mv.Move(10, -5);
    sc.Scale(0, 0, 2, 3);
    ro.Rotate(0, 0, M_PI / 2);
    sh.ShearX(0, 0, M_PI / 4);
    mi = CMatrix2d().Mirror(0, 0, 0, 1) * CMatrix2d().Scale(0, 0, 0.5, 0.5);
    const std::vector<Trans> transforms = {
        {"move", TRANS_MOVE, mv}, {"scale", TRANS_SCALE, sc}, {"rotate", TRANS_ROTATE, ro},
        {"shear", TRANS_SHEAR, sh}, {"general", TRANS_GENERAL, mi}};

    for (const Kind& k : kinds) {
        for (const Trans& t : transforms) {
            SCOPED_TRACE(std::string(k.name) + " / " + t.name);
            std::unique_ptr<CEntity> e(k.make());
            e->m_dArrayDistX = 2.0;
            e->m_dArrayDistY = 4.0;
            e->m_ptRotCen = Pt2d(1, 1);
            CEntity* child = e->GetChildHead();
            if (child) {
                child->m_dArrayDistX = 3.0;
                child->m_dArrayDistY = 5.0;
            }
            const Box2d b = e->GetBox();
            Box2d expect;
            for (const Pt2d& c : {Pt2d(b.x1, b.y1), Pt2d(b.x2, b.y1), Pt2d(b.x2, b.y2), Pt2d(b.x1, b.y2)})
                expect += c * t.m;
            ASSERT_TRUE(e->Transform(t.m, t.kind));
            EXPECT_TRUE(SameBox(e->GetBox(), expect, 1e-9))
                << e->GetBox().x1 << " " << e->GetBox().y1 << " " << e->GetBox().x2 << " " << e->GetBox().y2;
            const Pt2d rc = Pt2d(1, 1) * t.m;
            EXPECT_NEAR(e->m_ptRotCen.x, rc.x, 1e-12);
            EXPECT_NEAR(e->m_ptRotCen.y, rc.y, 1e-12);
            EXPECT_EQ(e->m_dArrayDistX, 2.0);
            EXPECT_EQ(e->m_dArrayDistY, 4.0);
            if (child) {
                const double sx = t.m.TransformVec(Pt2d(1, 0)).Length() * (t.m.m[0][0] < 0 ? -1 : 1);
                const double sy = t.m.TransformVec(Pt2d(0, 1)).Length() * (t.m.m[1][1] < 0 ? -1 : 1);
                EXPECT_NEAR(child->m_dArrayDistX, 3.0 * sx, 1e-12);
                EXPECT_NEAR(child->m_dArrayDistY, 5.0 * sy, 1e-12);
            }
        }
    }
}

namespace {

// Points of every marked curve, array copies placed, in marking order: the nodes of the
// polylines the fixture is made of.
std::vector<Pt2d> MarkedPoints(const CEntity& e)
{
    std::vector<MarkCurve> curves;
    e.GetMarkCurves(curves);
    std::vector<Pt2d> pts;
    for (const MarkCurve& mc : curves)
        for (const CSectObject* s = mc.m_pChain->GetSectHead(); s; s = s->GetNext())
            for (int k = 0; k < s->GetNodeCount(); ++k)
                pts.push_back(s->GetNode(k));
    return pts;
}

// A group of arrayed children: a rectangle in a zigzag grid, and a group arrayed by columns
// holding an arrayed rectangle.
std::unique_ptr<CEntGroup> ArrayedChildren()
{
    auto g = std::make_unique<CEntGroup>();
    CEntity* a = MakeRect(1, 2, 4, 3);
    a->m_nArrayCntX = 3;
    a->m_nArrayCntY = 2;
    a->m_dArrayDistX = 10;
    a->m_dArrayDistY = -4;
    a->m_nArrayFlag = ARRAYF_ZIGZAG;
    a->InsertToChildTail(g.get());
    auto* inner = new CEntGroup;
    CEntity* b = MakeRect(-5, 0, -3, 1);
    b->m_nArrayCntX = 2;
    b->m_dArrayDistX = 7;
    b->InsertToChildTail(inner);
    inner->m_nArrayCntY = 3;
    inner->m_dArrayDistY = 6;
    inner->m_nArrayFlag = ARRAYF_COLUMNFIRST;
    inner->InsertToChildTail(g.get());
    g->UpdateBox(UPDATEBOX_TREE);
    return g;
}

void ExpectSamePoints(const std::vector<Pt2d>& got, const std::vector<Pt2d>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, got[i].Distance(want[i]));
    EXPECT_LE(worst, tol);
}

} // namespace

// The copies of a child are part of its container's shape: under any matrix they land where
// the matrix puts the copies' own geometry, also after a save, and a matrix followed by its
// inverse puts them back.
TEST(EntityTransform, ChildCopiesFollowEveryTransformOfTheirContainer)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> angle(-PI, PI), lean(-1.2, 1.2), size(0.3, 3.0), shift(-50, 50);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        CMatrix2d rot, shear, scale, move;
        rot.Rotate(shift(rng), shift(rng), angle(rng));
        shear.ShearX(shift(rng), shift(rng), lean(rng));
        scale.Scale(shift(rng), shift(rng), size(rng) * (i % 3 == 0 ? -1 : 1), size(rng) * (i % 4 == 0 ? -1 : 1));
        move.Move(shift(rng), shift(rng));
        const CMatrix2d m = i % 2 ? rot * shear * scale * move : scale * shear * rot * move;

        std::unique_ptr<CEntGroup> g = ArrayedChildren();
        const std::vector<Pt2d> before = MarkedPoints(*g);
        std::vector<Pt2d> want;
        Box2d wantBox;
        for (const Pt2d& p : before) {
            want.push_back(p * m);
            wantBox += p * m;
        }
        ASSERT_EQ(g->Transform(m, TRANS_GENERAL), 1);
        const std::vector<Pt2d> after = MarkedPoints(*g);
        ExpectSamePoints(after, want, 1e-9);
        EXPECT_TRUE(SameBox(g->GetArrayBox(), wantBox, 1e-9));

        CRecordWriter w;
        ASSERT_EQ(g->Write(w), 1);
        const QByteArray data = w.GetData();
        CRecordReader r(data);
        std::unique_ptr<CEntity> back(gf_ReadEntity(r));
        ASSERT_TRUE(back);
        ExpectSamePoints(MarkedPoints(*back), after, 0.0);

        ASSERT_EQ(g->Transform(m.GetInverse(), TRANS_GENERAL), 1);
        ExpectSamePoints(MarkedPoints(*g), before, 1e-9);
    }
}

TEST(EntityTransform, UnusableMatrixIsRefusedAndChangesNothing)
{
    std::unique_ptr<CEntCurve2d> e(MakeRect(0, 0, 1, 1));
    const Box2d before = e->GetBox();
    CMatrix2d singular;
    singular.Scale(0, 0, 0, 1);
    CMatrix2d nan;
    nan.m[2][0] = std::nan("");
    EXPECT_EQ(e->Transform(singular, TRANS_SCALE), 0);
    EXPECT_EQ(e->Transform(nan, TRANS_MOVE), 0);
    EXPECT_TRUE(SameBox(e->GetBox(), before));
    EXPECT_DOUBLE_EQ(e->m_chain.GetSectHead()->GetNode(2).x, 1.0);
}

TEST(EntityBox, ArrayBoxCoversEveryCopyAndDegenerateBoxesStayFinite)
{
    std::unique_ptr<CEntCurve2d> e(MakeRect(0, 0, 1, 1));
    e->m_nArrayCntX = 3;
    e->m_nArrayCntY = 2;
    e->m_dArrayDistX = -2.0;
    e->m_dArrayDistY = 5.0;
    e->UpdateBox();
    EXPECT_TRUE(SameBox(e->GetBox(), Box2d(0, 0, 1, 1)));
    EXPECT_TRUE(SameBox(e->GetArrayBox(), Box2d(-4, 0, 1, 6)));
    EXPECT_EQ(e->GetArrayOffsets().size(), 6u);

    // A single point: zero-size box, scaled by zero-free factors, never NaN.
    const Pt2d p(3, 4);
    std::unique_ptr<CEntCurve2d> pt(new CEntCurve2d(&p, 1));
    EXPECT_FALSE(pt->GetBox().IsEmpty());
    EXPECT_EQ(pt->GetBox().Width(), 0.0);
    CMatrix2d sc;
    sc.Scale(3, 4, 10, 10);
    ASSERT_TRUE(pt->Transform(sc, TRANS_SCALE));
    EXPECT_TRUE(std::isfinite(pt->GetBox().x1) && std::isfinite(pt->GetBox().y2));

    // Empty group: empty box, no NaN from an array.
    CEntGroup g;
    g.m_nArrayCntX = 4;
    g.m_dArrayDistX = 1;
    g.UpdateBox();
    EXPECT_TRUE(g.GetArrayBox().IsEmpty());
}

// Records the colour of every polyline drawn.
class CColorLogDC : public CDrawDC
{
public:
    void DrawPolyline(const Pt2d*, int, bool) override { colors.push_back(GetColor()); }
    std::vector<QRgb> colors;
};

TEST(EntityDraw, PenColourUnlessTheCallerChoseOne)
{
    CEntGroup group;
    auto* a = new CEntCurve2d(Pt2d(0, 0), Pt2d(1, 0));
    a->SetPen(1);
    a->InsertToChildTail(&group);
    auto* combine = new CEntCombine();
    combine->SetPen(2);
    (new CEntCurve2d(Pt2d(0, 1), Pt2d(1, 1)))->InsertToChildTail(combine);
    combine->InsertToChildTail(&group);
    group.UpdateBox(UPDATEBOX_TREE);

    CColorLogDC dc;
    dc.SetWndSize(100, 100);
    group.Draw(&dc);
    EXPECT_EQ(dc.colors, (std::vector<QRgb>{CEntity::GetPenColor(1), CEntity::GetPenColor(2)}));

    const QRgb preview = 0xff123456;
    dc.colors.clear();
    dc.SetColor(preview);
    group.Draw(&dc, ENTDRAW_CALLERCOLOR);
    EXPECT_EQ(dc.colors, (std::vector<QRgb>{preview, preview}));

    // Each array copy of a combine is drawn once, in the combine's pen.
    combine->m_nArrayCntX = 2;
    combine->m_dArrayDistX = 5;
    dc.colors.clear();
    combine->Draw(&dc);
    EXPECT_EQ(dc.colors, (std::vector<QRgb>{CEntity::GetPenColor(2), CEntity::GetPenColor(2)}));
}

TEST(EntityMark, CurvesCarryPensAndArrayCopies)
{
    CEntGroup g;
    CEntCurve2d* a = MakeRect(0, 0, 1, 1, 2);
    a->m_nArrayCntX = 2;
    a->m_dArrayDistX = 10;
    a->InsertToChildTail(&g);
    CEntCurve2d* hidden = MakeRect(0, 0, 1, 1, 5);
    hidden->Hide(1);
    hidden->InsertToChildTail(&g);
    std::vector<MarkCurve> out;
    EXPECT_EQ(g.GetMarkCurves(out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].m_nPen, 2);
    EXPECT_DOUBLE_EQ(out[0].m_pChain->GetStart().x, 0.0);
    EXPECT_DOUBLE_EQ(out[1].m_pChain->GetStart().x, 10.0);

    CEntCombine comb;
    comb.SetPen(9);
    MakeRect(0, 0, 1, 1, 1)->InsertToChildTail(&comb);
    MakeRect(2, 0, 3, 1, 4)->InsertToChildTail(&comb);
    out.clear();
    EXPECT_EQ(comb.GetMarkCurves(out), 2);
    for (const MarkCurve& mc : out)
        EXPECT_EQ(mc.m_nPen, 9) << "a combine marks with its own pen";
}

TEST(EntitySerialise, RoundTripKeepsEveryField)
{
    CEntGroup g("grp");
    g.SetPen(4);
    g.m_dZ = 1.5;
    g.m_nArrayCntX = 2;
    g.m_nArrayCntY = 3;
    g.m_dArrayDistX = 1.25;
    g.m_dArrayDistY = -2.5;
    g.m_nArrayFlag = 0x8003;
    g.m_nInputMustOn = 0x12;
    g.m_nInputMustOff = 0x40;
    g.m_ptRotCen = Pt2d(7, 8);
    g.Hide(1);
    g.Pick(1);
    auto* curve = new CEntCurve2d;
    curve->m_chain.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(5, 0)));
    curve->m_chain.AddSectToTail(new CSectArc2d(Pt2d(5, 1), 1.0, -M_PI / 2, M_PI / 2));
    const Pt2d bz[4] = {{5, 2}, {4, 3}, {2, 3}, {0, 2}};
    curve->m_chain.AddSectToTail(new CSectBezier2d(4, bz));
    curve->m_chain.GetSectHead()->SetNodeFlag(1, NODE_SMOOTH);
    curve->m_chain.SetCloseFlag(1);
    curve->UpdateBox();
    curve->InsertToChildTail(&g);
    auto* comb = new CEntCombine;
    auto* circ = new CEntCurve2d;
    circ->m_chain.AddSectToTail(new CSectCircle2d(Pt2d(1, 1), 0.5));
    circ->InsertToChildTail(comb);
    comb->InsertToChildTail(&g);
    g.UpdateBox(UPDATEBOX_TREE);

    CRecordWriter w;
    ASSERT_TRUE(g.Write(w));
    CRecordReader r(w.GetData());
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    ASSERT_TRUE(back);
    EXPECT_EQ(res, READENT_OK);
    EXPECT_TRUE(r.IsAtEnd());
    EXPECT_FALSE(back->IsPicked()) << "the pick mark is not part of the document";
    EXPECT_TRUE(back->IsHide());
    EXPECT_TRUE(SameBox(back->GetBox(), g.GetBox(), 1e-12));
    ASSERT_EQ(back->GetChildCnt(), 2);
    auto* c2 = dynamic_cast<CEntCurve2d*>(back->GetChildHead());
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->m_chain.IsClosed(), 1);
    EXPECT_EQ(c2->m_chain.GetSectHead()->GetNodeFlag(1), NODE_SMOOTH);

    // Writing the copy again gives the same bytes (pick mark aside, which is never written).
    CRecordWriter w2;
    ASSERT_TRUE(back->Write(w2));
    EXPECT_EQ(w2.GetData(), w.GetData());
}

TEST(EntitySerialise, UnknownKindsAreSkippedAndDamageIsBounded)
{
    CRecordWriter w;
    w.BeginRecord(0x7777);          // a kind nobody registered
    w.WriteU32(123);
    w.EndRecord();
    std::unique_ptr<CEntity> line(MakeLine(Pt2d(0, 0), Pt2d(1, 1)));
    line->Write(w);

    CRecordReader r(w.GetData());
    int res = -1;
    EXPECT_EQ(gf_ReadEntity(r, &res), nullptr);
    EXPECT_EQ(res, READENT_SKIPPED);
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetType(), ENT_CURVE);
    EXPECT_EQ(gf_ReadEntity(r, &res), nullptr);
    EXPECT_EQ(res, READENT_END);

    // Every truncation of a valid record fails cleanly.
    CRecordWriter one;
    line->Write(one);
    const QByteArray full = one.GetData();
    for (int n = 0; n < full.size(); ++n) {
        const QByteArray cut = full.left(n);
        CRecordReader rc(cut);
        int rr = -1;
        EXPECT_EQ(gf_ReadEntity(rc, &rr), nullptr) << n;
    }
    // A huge point count in an intact record is refused, not allocated.
    CRecordWriter bw;
    bw.BeginRecord(ENT_CURVE);
    bw.BeginRecord(2);             // the kind's own fields
    bw.WriteI32(0);                // open
    bw.BeginRecord(SECT_POLYLINE);
    bw.WriteU32(2);
    bw.WriteU8(0);
    bw.WriteU8(0);
    bw.WriteU32(0x7fffffff);       // point count
    bw.EndRecord();
    bw.EndRecord();
    bw.EndRecord();
    const QByteArray bad = bw.GetData();
    CRecordReader rb(bad);
    EXPECT_EQ(gf_ReadEntity(rb, &res), nullptr);
    EXPECT_EQ(res, READENT_DAMAGED);
}

TEST(EntitySerialise, AbsurdNestingIsDamageNotAStackOverflow)
{
    CRecordWriter w;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        w.BeginRecord(ENT_GROUP);
        w.BeginRecord(3);   // children
    }
    for (int i = 0; i < 2 * depth; ++i)
        w.EndRecord();
    CRecordReader r(w.GetData());
    int res = -1;
    EXPECT_EQ(gf_ReadEntity(r, &res), nullptr);
    EXPECT_EQ(res, READENT_DAMAGED);
}

TEST(EntityFactory, KindsAreRegisteredByTypeCode)
{
    for (int type : {ENT_CURVE, ENT_GROUP, ENT_COMBINE}) {
        std::unique_ptr<CEntity> e(CEntityFactory::Create(type));
        ASSERT_TRUE(e) << type;
        EXPECT_EQ(e->GetType(), type);
    }
    EXPECT_EQ(CEntityFactory::Create(0x7777), nullptr);
    EXPECT_EQ(CEntityFactory::Register(ENT_CURVE, [] () -> CEntity* { return new CEntGroup; }), 0)
        << "a taken code must not be rebound";
}
