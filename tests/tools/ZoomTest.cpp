#include "tools/CmdZoom.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/ViewHarness.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The default tool's stand-in: records that it runs again when the zoom tool ends.
class CDefaultProbe : public CCommand
{
public:
    CDefaultProbe() : CCommand(QStringLiteral("PICK"), nullptr) {}
    int m_nContinued = 0;
    int m_nRuns = 0;
    void Run(int, quintptr) override { ++m_nRuns; }
    void Continue() override { ++m_nContinued; }
};

// Another tool that replaces the zoom tool in the middle of a drag.
class COtherCmd : public CCommand
{
public:
    COtherCmd() : CCommand(QStringLiteral("OTHER"), nullptr) {}
};

constexpr int W = 400;
constexpr int H = 300;
constexpr double SCALE = 0.1;

class ZoomTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        cfg.m_bShowRuler = 0;
        gf_SetCfg(&cfg);
        dc.SetWndSize(W, H);
        dc.SetScale(SCALE);
        dc.SetCenter(Pt2d(5, 7));
        gf_SetDrawDC(&dc);
        gf_SetFennix(&dm);
        gf_SetCmdMgr(&mgr);
        probe = new CDefaultProbe;
        mgr.RegisterCmd(probe);
        zoom = new CCmdZoom;
        mgr.RegisterCmd(zoom);
        mgr.RegisterCmd(new COtherCmd);
        mgr.Run(QStringLiteral("PICK"), 0);
        // A cached picture with something in it, shown as the view would.
        dc.SetCurBuffer(2);
        dc.ClearBuffer(2, qRgb(255, 255, 255));
        dc.GetDC(2)->fillRect(QRect(100, 100, 10, 10), QColor(255, 0, 0));
        dc.SetCurBuffer(1);
        dc.CopyBuffer(2, 0, 0);
    }
    void TearDown() override
    {
        gf_SetCmdMgr(nullptr);
        gf_SetFennix(nullptr);
        gf_SetDrawDC(nullptr);
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }

    CEntity* AddRect(const Pt2d& a, const Pt2d& b, bool pick = false)
    {
        auto* rect = new CEntRect2d(a, b);
        return Add(rect, pick);
    }
    CEntity* Add(CEntity* e, bool pick)
    {
        e->UpdateBox();
        dm.BeginUndo(QStringLiteral("add"));
        e->UD_AddToChildTail(&dm);
        if (pick) {
            dm.BeginPick();
            dm.PickEntity(e, 1);
            dm.EndPick();
        }
        dm.EndUndo();
        dm.UpdataBoundBox(0);
        dm.UpdatePickBox();
        return e;
    }
    void Down(int x, int y) { mgr.OnLButtonDown(MK_LBUTTON, QPoint(x, y)); }
    void Move(int x, int y) { mgr.OnMouseMove(MK_LBUTTON, QPoint(x, y)); }
    void Up(int x, int y) { mgr.OnLButtonUp(0, QPoint(x, y)); }
    QImage Shown() const { return *dc.GetBuffer(1); }
    void ExpectPt(const Pt2d& got, const Pt2d& want) const
    {
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
    }

    CTolvexCfg cfg;
    CDrawDC dc;
    CFennix dm;
    CCmdMgr mgr;
    CDefaultProbe* probe = nullptr;
    CCmdZoom* zoom = nullptr;
};

TEST_F(ZoomTest, ZoomInAndOutKeepTheCentreAndEndTheTool)
{
    struct Case { int sub; double scale; };
    for (const Case c : {Case{0, SCALE * 0.5}, Case{1, SCALE * 2}}) {
        dc.SetScale(SCALE);
        ASSERT_EQ(mgr.Run(QStringLiteral("ZOOM"), c.sub), 1);
        EXPECT_DOUBLE_EQ(dc.GetScale(), c.scale) << c.sub;
        ExpectPt(dc.GetCenter(), Pt2d(5, 7));
        EXPECT_EQ(mgr.GetCurCmdName(), "PICK") << c.sub;
    }
    CCommand* cmds[2] = {};
    int subs[2] = {};
    EXPECT_EQ(mgr.GetLastRunCommand(cmds, subs), 0) << "view changes are not remembered";
}

TEST_F(ZoomTest, ScaleStaysWithinItsLimits)
{
    // Neither end reaches zero or a scale whose mapping overflows, however often it is asked.
    for (int i = 0; i < 200; ++i)
        mgr.Run(QStringLiteral("ZOOM"), 0);
    EXPECT_DOUBLE_EQ(dc.GetScale(), CCmdZoom::MIN_SCALE);
    mgr.Run(QStringLiteral("ZOOM"), 2);
    for (int i = 0; i < 50; ++i) {
        Down(200, 150);
        Up(200, 150);
    }
    EXPECT_DOUBLE_EQ(dc.GetScale(), CCmdZoom::MIN_SCALE);
    for (int i = 0; i < 200; ++i)
        mgr.OnRButtonDown(MK_RBUTTON, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(dc.GetScale(), CCmdZoom::MAX_SCALE);
    EXPECT_TRUE(std::isfinite(dc.GetCenter().x) && std::isfinite(dc.GetCenter().y));

    // A fit of a huge box is bounded too.
    cfg.m_dWorkAreaWidth = 1e300;
    mgr.Run(QStringLiteral("ZOOM"), 10);
    EXPECT_DOUBLE_EQ(dc.GetScale(), CCmdZoom::MAX_SCALE);
}

TEST_F(ZoomTest, FitsShowTheBoxWithAMargin)
{
    cfg.m_dWorkAreaLeft = -50;
    cfg.m_dWorkAreaBottom = 20;
    cfg.m_dWorkAreaWidth = 100;
    cfg.m_dWorkAreaHeight = -60;   // normalised: 20 down to -40
    AddRect(Pt2d(0, 0), Pt2d(40, 10));
    AddRect(Pt2d(100, 100), Pt2d(130, 190), true);

    struct Case { int sub; int rulers; double scale; Pt2d centre; };
    const double ruler = 10.0;   // pixels, taken at the new scale
    const Case cases[] = {
        // work area 100 x 60: 0.25 and 0.2 per pixel, the larger wins
        {10, 0, 0.25 * 1.15, Pt2d(0, -10)},
        {10, 1, 0.25 * 1.15, Pt2d(-ruler * 0.25 * 1.15, -10 + ruler * 0.25 * 1.15)},
        // document 130 x 190: the height decides
        {4, 0, 190.0 / H * 1.15, Pt2d(65, 95)},
        // picked rectangle 30 x 90
        {3, 0, 90.0 / H * 1.15, Pt2d(115, 145)},
        {3, 1, 90.0 / H * 1.15, Pt2d(115 - ruler * 0.3 * 1.15, 145 + ruler * 0.3 * 1.15)},
    };
    for (const Case& c : cases) {
        cfg.m_bShowRuler = c.rulers;
        dc.SetScale(SCALE);
        EXPECT_TRUE(zoom->IsEnable(c.sub));
        mgr.Run(QStringLiteral("ZOOM"), c.sub);
        EXPECT_NEAR(dc.GetScale(), c.scale, 1e-12) << c.sub << " rulers " << c.rulers;
        ExpectPt(dc.GetCenter(), c.centre);
        EXPECT_EQ(mgr.GetCurCmdName(), "PICK");
    }

    // A box of exactly the window's shape fills 1/1.15 of it both ways.
    cfg.m_bShowRuler = 0;
    cfg.m_dWorkAreaLeft = 0;
    cfg.m_dWorkAreaBottom = 0;
    cfg.m_dWorkAreaWidth = 40;
    cfg.m_dWorkAreaHeight = 30;
    mgr.Run(QStringLiteral("ZOOM"), 10);
    const QPointF ll = dc.LPtoDP(Pt2d(0, 0));
    const QPointF ur = dc.LPtoDP(Pt2d(40, 30));
    EXPECT_NEAR(ur.x() - ll.x(), W / 1.15, 1e-6);
    EXPECT_NEAR(ll.y() - ur.y(), H / 1.15, 1e-6);
}

TEST_F(ZoomTest, FitsWithNothingToFitChangeNothing)
{
    EXPECT_FALSE(zoom->IsEnable(3));
    EXPECT_FALSE(zoom->IsEnable(4));
    EXPECT_TRUE(zoom->IsEnable(2));
    for (int sub : {3, 4}) {
        mgr.Run(QStringLiteral("ZOOM"), sub);
        EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
        ExpectPt(dc.GetCenter(), Pt2d(5, 7));
        EXPECT_EQ(mgr.GetCurCmdName(), "PICK") << "ends also when there is nothing to fit";
    }

    // A lone point has no extent: it is centred, the scale stays.
    Add(new CEntPoint2d(Pt2d(30, -4)), true);
    EXPECT_TRUE(zoom->IsEnable(3));
    mgr.Run(QStringLiteral("ZOOM"), 3);
    EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
    ExpectPt(dc.GetCenter(), Pt2d(30, -4));

    // A window without size cannot be fitted into.
    dc.SetWndSize(0, 0);
    mgr.Run(QStringLiteral("ZOOM"), 10);
    EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
}

TEST_F(ZoomTest, ZoomWindowAppliesBoxOrClick)
{
    struct Case
    {
        const char* what;
        std::vector<QPoint> path;   // down, moves ..., up
        double scale;
        QPoint centreDev;           // device point (old mapping) that becomes the centre
    };
    const Case cases[] = {
        {"box", {{100, 100}, {200, 160}, {200, 160}}, SCALE * 0.25, {150, 130}},
        {"box dragged up and left", {{201, 161}, {100, 100}, {100, 100}}, SCALE * 101 / W, {150, 130}},
        {"3 by 3 pixels is a box", {{100, 100}, {103, 103}, {103, 103}}, SCALE * 3.0 / H, {101, 101}},
        {"2 pixels wide is a click", {{100, 100}, {102, 200}, {102, 200}}, SCALE * 0.5, {102, 200}},
        {"click", {{50, 60}, {50, 60}}, SCALE * 0.5, {50, 60}},
        // the last move is within 2 pixels of the drawn corner: the box ends at (200, 200)
        {"small moves do not count", {{100, 100}, {200, 200}, {202, 201}, {202, 201}}, SCALE / 3, {150, 150}},
    };
    for (const Case& c : cases) {
        dc.SetScale(SCALE);
        dc.SetCenter(Pt2d(5, 7));
        mgr.Run(QStringLiteral("ZOOM"), 2);
        const Pt2d want = dc.DPtoLP(QPointF(c.centreDev));
        const QImage before = Shown();
        Down(c.path.front().x(), c.path.front().y());
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            Move(c.path[i].x(), c.path[i].y());
        EXPECT_TRUE(dc.IsCaptureCursor()) << c.what;
        Up(c.path.back().x(), c.path.back().y());
        EXPECT_EQ(Shown(), before) << c.what << ": the rubber band is erased";
        EXPECT_FALSE(dc.IsCaptureCursor()) << c.what;
        EXPECT_NEAR(dc.GetScale(), c.scale, 1e-12) << c.what;
        ExpectPt(dc.GetCenter(), want);
        EXPECT_EQ(mgr.GetCurCmdName(), "ZOOM") << c.what << ": the tool stays armed";
        EXPECT_FALSE(zoom->IsBoxDragging());
    }
}

TEST_F(ZoomTest, ZoomWindowRightClickZoomsOutAboutThePoint)
{
    mgr.Run(QStringLiteral("ZOOM"), 2);
    const Pt2d p = dc.DPtoLP(QPointF(40, 250));
    EXPECT_EQ(mgr.OnRButtonDown(MK_RBUTTON, QPoint(40, 250)), 1);
    EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE * 2);
    ExpectPt(dc.GetCenter(), p);
    EXPECT_EQ(mgr.OnRButtonUp(0, QPoint(40, 250)), 1);
    EXPECT_EQ(mgr.GetCurCmdName(), "ZOOM");
}

TEST_F(ZoomTest, PanMovesThePointUnderTheCursorWithIt)
{
    struct Case { QPoint start, end; bool preview; };
    const Case cases[] = {
        {{100, 100}, {130, 80}, true},
        {{200, 150}, {198, 152}, false},   // 2 pixels: no preview, yet the exact offset
        {{10, 290}, {390, 5}, true},
    };
    for (const Case& c : cases) {
        mgr.Run(QStringLiteral("ZOOM"), 5);
        const Pt2d grabbed = dc.DPtoLP(QPointF(c.start));
        const QImage before = Shown();
        Down(c.start.x(), c.start.y());
        Move(c.end.x(), c.end.y());
        EXPECT_EQ(Shown() != before, c.preview);
        EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE) << "nothing changes while dragging";
        Up(c.end.x(), c.end.y());
        const QPointF now = dc.LPtoDP(grabbed);
        EXPECT_NEAR(now.x(), c.end.x(), 1e-6);
        EXPECT_NEAR(now.y(), c.end.y(), 1e-6);
        EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
        EXPECT_EQ(mgr.GetCurCmdName(), "ZOOM");
    }
}

TEST_F(ZoomTest, PanPreviewShowsTheCachedPictureShifted)
{
    mgr.Run(QStringLiteral("ZOOM"), 5);
    Down(100, 100);
    Move(150, 80);
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(155, 85), qRgb(255, 0, 0));
    EXPECT_NE(shown.pixel(105, 105), qRgb(255, 0, 0));
}

TEST_F(ZoomTest, RightButtonEndsPanAndOtherButtonsPassElsewhere)
{
    // The view's Ctrl + both buttons runs pan as a temporary command.
    mgr.Run(QStringLiteral("ZOOM"), 5, 1);
    EXPECT_EQ(mgr.OnRButtonDown(MK_RBUTTON, QPoint(5, 5)), 1);
    EXPECT_EQ(mgr.GetCurCmdName(), "PICK");
    EXPECT_EQ(probe->m_nContinued, 1);

    // Numbers without an action leave the tool running and the mouse unhandled.
    mgr.Run(QStringLiteral("ZOOM"), 7);
    EXPECT_EQ(mgr.GetCurCmdName(), "ZOOM");
    EXPECT_EQ(zoom->GetCurSubCmd(), 7);
    EXPECT_EQ(mgr.OnLButtonDown(MK_LBUTTON, QPoint(5, 5)), 0);
    EXPECT_EQ(mgr.OnMouseMove(0, QPoint(50, 5)), 0);
    EXPECT_EQ(mgr.OnLButtonUp(0, QPoint(50, 5)), 1);
    EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
}

TEST_F(ZoomTest, ReplacedInTheMiddleOfADragGivesTheMouseBack)
{
    mgr.Run(QStringLiteral("ZOOM"), 2);
    const QImage before = Shown();
    Down(100, 100);
    Move(180, 170);
    ASSERT_TRUE(dc.IsCaptureCursor());
    mgr.Run(QStringLiteral("OTHER"), 0);
    EXPECT_FALSE(dc.IsCaptureCursor());
    EXPECT_EQ(Shown(), before);
    EXPECT_FALSE(zoom->IsBoxDragging());
    // The release that follows goes to the other command and changes no view.
    Up(180, 170);
    EXPECT_DOUBLE_EQ(dc.GetScale(), SCALE);
}

// The registered tool in the real view: pixels of mouse events on the drawing area.
class ZoomViewTest : public ViewHarness
{
};

TEST_F(ZoomViewTest, ViewRunsTheToolWithItsMouse)
{
    cfg.m_bShowRuler = 0;
    CreateView(QSize(500, 400));
    CCmdMgr* vm = mgr;
    CDrawDC* vdc = dc;
    ASSERT_TRUE(dynamic_cast<CCmdZoom*>(vm->GetCmd(QStringLiteral("ZOOM"))));

    vm->Run(QStringLiteral("ZOOM"), 10);
    const int w = vdc->GetDevWndWidth();
    const int h = vdc->GetDevWndHeight();
    EXPECT_NEAR(vdc->GetScale(), std::max(100.0 / w, 100.0 / h) * 1.15, 1e-12);

    vm->Run(QStringLiteral("ZOOM"), 2);
    const double scale = vdc->GetScale();
    const QPoint click(60, 40);
    const Pt2d clicked = vdc->DPtoLP(QPointF(click));
    QTest::mouseClick(view->GetDrawWnd(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_DOUBLE_EQ(vdc->GetScale(), scale * 0.5);
    const QPointF at = vdc->LPtoDP(clicked);
    EXPECT_NEAR(at.x(), w / 2.0, 1e-6);
    EXPECT_NEAR(at.y(), h / 2.0, 1e-6);

    // The tool's cursor shows over the area while it is armed and goes with it.
    QTest::mouseMove(view->GetDrawWnd(), QPoint(80, 90));
    EXPECT_EQ(view->GetDrawWnd()->cursor().shape(), Qt::BitmapCursor);
    vm->Run(QStringLiteral("PICK"), 0);
    EXPECT_EQ(view->GetDrawWnd()->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
