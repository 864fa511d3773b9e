#include "tests/commands/DrawViewTest.h"

#include "commands/DrawBoxCmd.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"

#include <functional>

namespace {

constexpr double EPS = 1e-9;

struct ShapeCase
{
    const char* cmd;
    int type;
    const char* stepName;
    // Checks the entity made by a drag from a to b.
    std::function<void(CEntity*, const Pt2d&, const Pt2d&)> check;
};

void ExpectPt(const Pt2d& got, const Pt2d& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, EPS) << what;
    EXPECT_NEAR(got.y, want.y, EPS) << what;
}

// The corners of the box between a and b: lower left and upper right.
Pt2d Lo(const Pt2d& a, const Pt2d& b) { return Pt2d(std::min(a.x, b.x), std::min(a.y, b.y)); }
Pt2d Hi(const Pt2d& a, const Pt2d& b) { return Pt2d(std::max(a.x, b.x), std::max(a.y, b.y)); }

// The two corners of a box-drawn shape's rectangle.
bool Corners(CEntity* e, Pt2d& lo, Pt2d& hi)
{
    if (auto* r = dynamic_cast<CEntRect2d*>(e)) {
        lo = r->m_ptMin;
        hi = r->m_ptMax;
    } else if (auto* el = dynamic_cast<CEntEllpise2d*>(e)) {
        lo = el->m_ptMin;
        hi = el->m_ptMax;
    } else if (auto* p = dynamic_cast<CEntPolygon2d*>(e)) {
        lo = p->m_ptMin;
        hi = p->m_ptMax;
    } else {
        return false;
    }
    return true;
}

const ShapeCase SHAPES[] = {
    {"DRAWRECT", ENT_RECT, "Rectange",
     [](CEntity* e, const Pt2d& a, const Pt2d& b) {
         auto* r = dynamic_cast<CEntRect2d*>(e);
         ASSERT_TRUE(r);
         ExpectPt(r->m_ptMin, Lo(a, b), "rect min");
         ExpectPt(r->m_ptMax, Hi(a, b), "rect max");
         ExpectPt(e->GetBox().GetMinPt(), Lo(a, b), "box min");
         ExpectPt(e->GetBox().GetMaxPt(), Hi(a, b), "box max");
     }},
    {"DRAWCIRCLE", ENT_CIRCLE, "Circle",
     [](CEntity* e, const Pt2d& a, const Pt2d& b) {
         auto* c = dynamic_cast<CEntCircle2d*>(e);
         ASSERT_TRUE(c);
         const double r = a.Distance(b);
         ExpectPt(c->m_ptCenter, a, "centre");
         EXPECT_NEAR(c->m_dRadius, r, EPS);
         // The outline starts straight above the centre whatever the drag's direction.
         EXPECT_NEAR(c->m_dStartAngle, 1.5707963268, 1e-9);
         ExpectPt(e->GetBox().GetMinPt(), a - Pt2d(r, r), "box min");
         ExpectPt(e->GetBox().GetMaxPt(), a + Pt2d(r, r), "box max");
     }},
    {"DRAWELLPISE", ENT_ELLIPSE, "Ellipse",
     [](CEntity* e, const Pt2d& a, const Pt2d& b) {
         auto* el = dynamic_cast<CEntEllpise2d*>(e);
         ASSERT_TRUE(el);
         ExpectPt(el->m_ptMin, Lo(a, b), "ellipse min");
         ExpectPt(el->m_ptMax, Hi(a, b), "ellipse max");
         EXPECT_NEAR(e->GetBox().Width(), std::fabs(b.x - a.x), 1e-6);
         EXPECT_NEAR(e->GetBox().Height(), std::fabs(b.y - a.y), 1e-6);
     }},
    {"DRAWPOLYGON", ENT_POLYGON, "Polygon",
     [](CEntity* e, const Pt2d& a, const Pt2d& b) {
         auto* p = dynamic_cast<CEntPolygon2d*>(e);
         ASSERT_TRUE(p);
         ExpectPt(p->m_ptMin, Lo(a, b), "polygon min");
         ExpectPt(p->m_ptMax, Hi(a, b), "polygon max");
         // Its vertices lie on the inscribed ellipse: the first at the top of the box.
         EXPECT_NEAR(e->GetBox().GetMaxPt().y, Hi(a, b).y, 1e-6);
         EXPECT_GE(e->GetBox().GetMinPt().x, Lo(a, b).x - 1e-6);
         EXPECT_LE(e->GetBox().GetMaxPt().x, Hi(a, b).x + 1e-6);
     }},
};

} // namespace

TEST_F(DrawViewTest, EachShapeIsMadeByADragAtTwoZoomScalesAsOneUndoStep)
{
    for (const double zoom : {0.1, 0.02}) {
        for (const ShapeCase& s : SHAPES) {
            SCOPED_TRACE(testing::Message() << s.cmd << " at " << zoom);
            SetZoom(zoom);
            ASSERT_TRUE(mgr->IsEnable(s.cmd, 0));
            ASSERT_EQ(mgr->Run(s.cmd, 0), 1);
            ASSERT_EQ(mgr->GetCurCmdName(), s.cmd);
            const size_t before = TopLevel().size();
            // Dragged toward the lower left: the shape does not depend on the direction.
            const Pt2d a = At(Pt2d(3, 2));
            const Pt2d b = At(Pt2d(-2, -1.5));
            Drag(Pt2d(3, 2), Pt2d(-2, -1.5));

            const auto ents = TopLevel();
            ASSERT_EQ(ents.size(), before + 1);
            CEntity* e = ents.back();
            EXPECT_EQ(e->GetType(), s.type);
            s.check(e, a, b);
            EXPECT_EQ(e->GetPen(), 7) << "the default pen";
            ExpectPt(e->m_ptRotCen, e->GetBox().GetCenterPt(), "turns about its own centre");
            EXPECT_EQ(dm->GetPickCount(), 1);
            EXPECT_EQ(dm->GetPickHead(), e) << "the new entity alone is picked";
            EXPECT_EQ(undo->GetLastUndoName(), s.stepName);
            EXPECT_EQ(mgr->GetCurCmdName(), s.cmd) << "the command stays for the next shape";
            // The command's own cursor: the cross hair's centre is the point taken.
            const QCursor cursor = mgr->GetParantWnd()->cursor();
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
            EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8));

            ASSERT_EQ(undo->Undo(1), 1);
            EXPECT_EQ(TopLevel().size(), before);
            ASSERT_EQ(undo->Redo(1), 1);
            ASSERT_EQ(TopLevel().size(), before + 1);
            EXPECT_EQ(TopLevel().back(), e);
        }
    }
}

TEST_F(DrawViewTest, TheDragStartsWherePressedAndShowsItsSizeAndAPreview)
{
    mgr->Run("DRAWRECT", 0);
    EXPECT_EQ(mgr->GetTip(), "Rectange:Input start point");
    const Pt2d a(-4, -3);
    const Pt2d b(6, 2);
    mgr->OnLButtonDown(MK_LBUTTON, Dev(a));
    // The first move comes far from the press: the corner is the press point all the same.
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(1, 1)));
    mgr->OnMouseMove(MK_LBUTTON, Dev(b));
    auto* cmd = dynamic_cast<CDrawBoxCmd*>(mgr->GetCurCmd());
    ASSERT_TRUE(cmd);
    ExpectPt(cmd->GetFirstPoint(), At(a), "first point");
    const Pt2d ab = At(b) - At(a);
    EXPECT_EQ(mgr->GetTip(), QString::asprintf("Rectange:Width %.3f Height %.3f", ab.x, ab.y));

    // The preview is in the shown picture, over the document's picture.
    const QPoint edge = Dev(Pt2d(1, 2));
    ASSERT_TRUE(dc->GetBuffer(1));
    EXPECT_EQ(dc->GetBuffer(1)->pixel(edge) & 0xffffff, gf_GetColor(7) & 0xffffff);
    EXPECT_EQ(dc->GetBuffer(2)->pixel(edge) & 0xffffff, gf_GetColor(0) & 0xffffff);

    mgr->OnLButtonUp(0, Dev(b));
    EXPECT_EQ(mgr->GetTip(), "Rectange:Input start point");
    EXPECT_FALSE(dc->IsCaptureCursor());
    // After the release the rectangle itself is drawn, in its pen's colour, in both pictures.
    const QRgb pen = dm->GetPenBox()->GetColor(7) & 0xffffff;
    EXPECT_EQ(dc->GetBuffer(2)->pixel(edge) & 0xffffff, pen);
    EXPECT_EQ(dc->GetBuffer(1)->pixel(edge) & 0xffffff, pen);

    mgr->Run("DRAWCIRCLE", 0);
    EXPECT_EQ(mgr->GetTip(), "Circle:Input center");
    mgr->OnLButtonDown(MK_LBUTTON, Dev(Pt2d(0, 0)));
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(3, 4)));
    const double r = At(Pt2d(0, 0)).Distance(At(Pt2d(3, 4)));
    EXPECT_EQ(mgr->GetTip(), QString::asprintf("Clicle:Diameter %.3f ( Radius %.3f )", 2 * r, r));
    mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(3, 4)));
}

TEST_F(DrawViewTest, CtrlSquaresTheBoxInTheQuadrantOfTheDrag)
{
    struct Case { const char* cmd; Pt2d to; unsigned keysAtRelease; Pt2d want; };
    const Case cases[] = {
        {"DRAWRECT", Pt2d(-30, -10), MK_CONTROL, Pt2d(-10, -10)},
        {"DRAWELLPISE", Pt2d(10, -30), MK_CONTROL, Pt2d(10, -10)},
        {"DRAWPOLYGON", Pt2d(-30, 10), MK_CONTROL, Pt2d(-10, 10)},
        // Ctrl let go before the button: the box as dragged.
        {"DRAWRECT", Pt2d(30, 10), 0, Pt2d(30, 10)},
    };
    SetZoom(0.125);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        mgr->Run(c.cmd, 0);
        mgr->OnLButtonDown(MK_LBUTTON | MK_CONTROL, Dev(Pt2d(0, 0)));
        mgr->OnMouseMove(MK_LBUTTON | MK_CONTROL, Dev(c.to));
        if (c.keysAtRelease) {
            EXPECT_TRUE(mgr->GetTip().endsWith("Width 10.000 Height 10.000")) << mgr->GetTip().toStdString();
        }
        mgr->OnLButtonUp(c.keysAtRelease, Dev(c.to));
        Pt2d lo, hi;
        ASSERT_TRUE(Corners(TopLevel().back(), lo, hi));
        const Pt2d origin = At(Pt2d(0, 0));
        ExpectPt(lo, Lo(origin, origin + c.want), "lower left");
        ExpectPt(hi, Hi(origin, origin + c.want), "upper right");
    }
    // The circle has no modifier: Ctrl changes nothing.
    mgr->Run("DRAWCIRCLE", 0);
    Drag(Pt2d(0, 0), Pt2d(30, 10), MK_CONTROL);
    EXPECT_NEAR(dynamic_cast<CEntCircle2d*>(TopLevel().back())->m_dRadius, std::hypot(30, 10), 1e-9);
}

TEST_F(DrawViewTest, ShapesBelowTheirSizeThresholdAreDroppedWithoutAStep)
{
    // 0.0001 units a pixel: a drag of 5 pixels is 0.0005.
    SetZoom(0.0001);
    struct Case { const char* cmd; Pt2d to; bool made; };
    const Case cases[] = {
        {"DRAWCIRCLE", Pt2d(0.0005, 0), false},
        {"DRAWCIRCLE", Pt2d(0.0012, 0), true},
        {"DRAWELLPISE", Pt2d(0.0020, 0), false},   // flat: one extent is 0
        {"DRAWRECT", Pt2d(0.0020, 0), true},       // flat, but its diagonal is long enough
        {"DRAWPOLYGON", Pt2d(0.0020, 0), true},
        {"DRAWPOLYGON", Pt2d(0.0005, 0.0005), false},
        {"DRAWELLPISE", Pt2d(0.0012, 0.0012), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cmd << " to " << c.to.x << "," << c.to.y);
        mgr->Run(c.cmd, 0);
        const size_t before = TopLevel().size();
        const int steps = undo->GetCurrUndoTimes();
        Drag(Pt2d(0, 0), c.to);
        EXPECT_EQ(TopLevel().size(), before + (c.made ? 1 : 0));
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps + (c.made ? 1 : 0));
        EXPECT_EQ(mgr->GetCurCmdName(), c.cmd) << "the command stays armed";
    }
}

TEST_F(DrawViewTest, APressWithoutMoveChangesNothingAndADragUnpicksFirst)
{
    auto* old = AddPicked(new CEntRect2d(Pt2d(20, 20), Pt2d(25, 25)));
    mgr->Run("DRAWELLPISE", 0);
    mgr->OnLButtonDown(MK_LBUTTON, Dev(Pt2d(1, 1)));
    EXPECT_EQ(mgr->OnLButtonUp(0, Dev(Pt2d(1, 1))), 0);
    EXPECT_EQ(TopLevel().size(), 1u);
    EXPECT_TRUE(old->IsPicked()) << "picks stay when nothing was dragged";
    EXPECT_FALSE(dc->IsCaptureCursor()) << "the mouse is given back";

    mgr->OnLButtonDown(MK_LBUTTON, Dev(Pt2d(0, 0)));
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(2, 2)));
    EXPECT_FALSE(old->IsPicked()) << "the drag's first preview un-picks";
    EXPECT_EQ(dm->GetPickCount(), 0);
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(4, 3)));
    mgr->OnLButtonUp(0, Dev(Pt2d(4, 3)));
    ASSERT_EQ(dm->GetPickCount(), 1);
    EXPECT_EQ(dm->GetPickHead(), TopLevel().back());
}

TEST_F(DrawViewTest, RightPressStopsTheCommandAndDropsTheDragEscapeDoesNot)
{
    mgr->Run("DRAWPOLYGON", 0);
    mgr->OnLButtonDown(MK_LBUTTON, Dev(Pt2d(0, 0)));
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(5, 5)));
    // Escape is not one of the drawing commands' keys: the drag goes on.
    EXPECT_EQ(mgr->OnKeyDown(VK_ESCAPE, 1, 0), 0);
    EXPECT_EQ(mgr->GetCurCmdName(), "DRAWPOLYGON");
    mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(6, 6)));
    EXPECT_EQ(mgr->OnRButtonDown(MK_LBUTTON | MK_RBUTTON, Dev(Pt2d(6, 6))), 1);
    EXPECT_NE(mgr->GetCurCmdName(), "DRAWPOLYGON");
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(dc->IsCaptureCursor());
    EXPECT_FALSE(view->GetDrawWnd()->testAttribute(Qt::WA_SetCursor)) << "the cross hair goes";
    // The preview went with it.
    EXPECT_EQ(dc->GetBuffer(1)->pixel(Dev(Pt2d(6, 3))), dc->GetBuffer(2)->pixel(Dev(Pt2d(6, 3))));
}

TEST_F(DrawViewTest, PointsSnapToNodesAndTheGridWithinTenPixels)
{
    cfg.m_bSnapObject = 1;
    cfg.m_bSnapGrid = 1;
    cfg.m_dGridDist = 10.0;
    AddPicked(new CEntRect2d(Pt2d(1, 1), Pt2d(3, 2)));
    mgr->Run("DRAWRECT", 0);
    // 0.1 a pixel: 10 pixels are 1.0. The press is 0.6 from the node (1, 1), the release 0.5
    // from the grid point (20, 10).
    Drag(Pt2d(1.4, 0.6), Pt2d(19.6, 10.3));
    auto* r = dynamic_cast<CEntRect2d*>(TopLevel().back());
    ASSERT_TRUE(r);
    ExpectPt(r->m_ptMin, Pt2d(1, 1), "snapped to the node");
    ExpectPt(r->m_ptMax, Pt2d(20, 10), "snapped to the grid");

    // At a closer zoom the same distances are more than 10 pixels: no snapping.
    SetZoom(0.05);
    Drag(Pt2d(1.6, 0.4), Pt2d(19.4, 10.7));
    r = dynamic_cast<CEntRect2d*>(TopLevel().back());
    ExpectPt(r->m_ptMin, At(Pt2d(1.6, 0.4)), "left alone");
    ExpectPt(r->m_ptMax, At(Pt2d(19.4, 10.7)), "left alone");
}

TEST_F(DrawViewTest, WithoutTheDrawRightNoDrawingCommandIsEnabled)
{
    QUserMgr users;
    auto* drawer = new QUser;
    drawer->SetName("drawer");
    drawer->SetWord(QUser::WORD_DRAWENTITY, 1);
    auto* viewer = new QUser;
    viewer->SetName("viewer");
    users.AddUser(drawer);
    users.AddUser(viewer);
    gf_SetUserMgr(&users);
    const std::pair<const char*, int> items[] = {
        {"DRAWRECT", 0}, {"DRAWCIRCLE", 0}, {"DRAWELLPISE", 0}, {"DRAWPOLYGON", 0},
        {"DRAWLINE", 0}, {"ENTCONTROL", 1}, {"ENTCONTROL", 5}};
    for (QUser* user : {drawer, viewer, static_cast<QUser*>(nullptr)}) {
        users.SetCurUser(user);
        for (const auto& [name, sub] : items)
            EXPECT_EQ(mgr->IsEnable(name, sub), user == drawer) << name;
    }
    gf_SetUserMgr(nullptr);
}

TEST_F(DrawViewTest, EveryShapeIsPreviewedInTheShownPictureOnly)
{
    // A point on each outline while dragging from (0, 0) to (6, 4).
    const std::pair<const char*, Pt2d> cases[] = {
        {"DRAWRECT", Pt2d(3, 4)},
        {"DRAWCIRCLE", Pt2d(-std::hypot(6, 4), 0)},
        {"DRAWELLPISE", Pt2d(3, 4)},
        {"DRAWPOLYGON", Pt2d(3, 4)},
    };
    // The outline may fall on a neighbouring pixel.
    const auto near = [this](const QImage* img, const Pt2d& p, QRgb colour) {
        const QPoint d = Dev(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((img->pixel(d + QPoint(dx, dy)) & 0xffffff) == (colour & 0xffffff))
                    return true;
        return false;
    };
    for (const auto& [cmd, onOutline] : cases) {
        SCOPED_TRACE(cmd);
        mgr->Run(cmd, 0);
        mgr->OnLButtonDown(MK_LBUTTON, Dev(Pt2d(0, 0)));
        mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(6, 4)));
        EXPECT_TRUE(near(dc->GetBuffer(1), onOutline, gf_GetColor(7)));
        EXPECT_FALSE(near(dc->GetBuffer(2), onOutline, gf_GetColor(7)));
        mgr->OnRButtonDown(MK_LBUTTON | MK_RBUTTON, Dev(Pt2d(6, 4)));
    }
    EXPECT_TRUE(TopLevel().empty());
}
