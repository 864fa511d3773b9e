#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "platform/plarn/QDrawView.h"
#include "platform/plarn/Ruler.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Msg
{
    int msg;
    quintptr wParam;
};

// A view as the program's view uses the base: it answers WM_VIEW_CHANGED by resetting the scroll
// bars, and records what reaches it.
class TestView : public CQDrawView
{
public:
    std::vector<Msg> msgs;
    std::vector<QPoint> moves;
    std::vector<QPoint> ups;
    unsigned downFlags = 0;
    std::vector<unsigned> keys;
    std::vector<unsigned> chars;

    int ViewChanges() const
    {
        int n = 0;
        for (const Msg& m : msgs)
            n += m.msg == WM_VIEW_CHANGED;
        return n;
    }

protected:
    int OnViewMessage(int msg, quintptr wParam, quintptr) override
    {
        msgs.push_back({msg, wParam});
        if (msg == WM_VIEW_CHANGED && gf_GetDrawDC()) {
            SetScrollBarRange();
            SetScrollBarPos(gf_GetDrawDC()->GetLogWndOrigin());
        }
        return 1;
    }
    void OnMouseMove(unsigned, const QPoint& p) override { moves.push_back(p); }
    void OnLButtonUp(unsigned, const QPoint& p) override { ups.push_back(p); }
    void OnLButtonDown(unsigned flags, const QPoint&) override { downFlags = flags; }
    void OnKeyDown(unsigned key, unsigned, unsigned) override { keys.push_back(key); }
    void OnChar(unsigned ch, unsigned, unsigned) override { chars.push_back(ch); }
};

class QDrawViewTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        dc.SetLogMinX(-500);
        dc.SetLogMaxX(500);
        dc.SetLogMinY(-500);
        dc.SetLogMaxY(500);
        dc.SetScale(1.0);
        gf_SetDrawDC(&dc);
        view = std::make_unique<TestView>();
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        dc.SetWnd(view->GetDrawWnd());
        Settle();
        view->msgs.clear();
    }
    void TearDown() override
    {
        view.reset();
        gf_SetDrawDC(nullptr);
        TolvexTest::TearDown();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    CDrawDC dc;
    std::unique_ptr<TestView> view;
};

TEST_F(QDrawViewTest, RulerColourIsSetAndPainted)
{
    EXPECT_EQ(view->GetHorzRuler()->GetColor(), CQRuler::DEFAULT_COLOR);
    view->GetHorzRuler()->SetColor(qRgb(16, 32, 48));
    view->GetVertRuler()->SetColor(qRgb(16, 32, 48));
    EXPECT_EQ(view->GetHorzRuler()->GetColor(), qRgb(16, 32, 48));
    EXPECT_EQ(view->GetVertRuler()->GetColor(), qRgb(16, 32, 48));
    // The corner where the rulers meet shows the colour too.
    EXPECT_EQ(view->grab().toImage().pixel(1, 1), qRgb(16, 32, 48));
}

TEST_F(QDrawViewTest, HidingTheRulersGivesTheAreaTheirRoomAndTheDrawingContextFollows)
{
    QWidget* area = view->GetDrawWnd();
    const QSize withRulers = area->size();
    EXPECT_EQ(area->geometry().topLeft(), QPoint(CQRuler::THICKNESS, CQRuler::THICKNESS));
    EXPECT_EQ(dc.GetDevWndWidth(), withRulers.width());
    EXPECT_EQ(dc.GetDevWndHeight(), withRulers.height());

    view->HideRuler();
    Settle();
    EXPECT_FALSE(view->IsRulerShown());
    EXPECT_EQ(area->size(), withRulers + QSize(CQRuler::THICKNESS, CQRuler::THICKNESS));
    EXPECT_EQ(dc.GetDevWndWidth(), area->width());
    EXPECT_EQ(dc.GetDevWndHeight(), area->height());

    view->ShowRuler();
    Settle();
    EXPECT_EQ(area->size(), withRulers);
    EXPECT_EQ(dc.GetDevWndWidth(), withRulers.width());
}

TEST_F(QDrawViewTest, ScrollBarsMapTheExtentAndMoveTheCentreWithOneMessage)
{
    QScrollBar* h = view->GetHorzScrollBar();
    QScrollBar* v = view->GetVertScrollBar();
    const int w = dc.GetDevWndWidth();
    const int ht = dc.GetDevWndHeight();
    view->SetScrollBarRange();
    view->SetScrollBarPos(dc.GetLogWndOrigin());
    // One step is a pixel at scale 1: the extent less the window, positions from left and top.
    EXPECT_EQ(h->maximum(), 1000 - w);
    EXPECT_EQ(v->maximum(), 1000 - ht);
    EXPECT_EQ(h->value(), qRound(500 - w / 2.0));
    EXPECT_EQ(v->value(), qRound(500 - ht / 2.0));
    EXPECT_EQ(h->pageStep(), w);
    // Setting range and positions is no scroll.
    EXPECT_EQ(dc.GetCenter(), Pt2d(0, 0));
    EXPECT_TRUE(view->msgs.empty());

    const Pt2d before = dc.GetCenter();
    h->setValue(h->value() + 100);
    EXPECT_NEAR(dc.GetCenter().x, before.x + 100, 0.51);
    EXPECT_EQ(dc.GetCenter().y, before.y);
    ASSERT_EQ(view->msgs.size(), 1u);
    EXPECT_EQ(view->msgs[0].msg, WM_VIEW_CHANGED);
    Settle();   // the repaint that follows reports nothing new
    EXPECT_EQ(view->ViewChanges(), 1);

    // The vertical bar counts downwards: Y goes down.
    const Pt2d mid = dc.GetCenter();
    v->setValue(v->value() + 50);
    EXPECT_NEAR(dc.GetCenter().y, mid.y - 50, 0.51);
    EXPECT_EQ(dc.GetCenter().x, mid.x);
    Settle();
    EXPECT_EQ(view->ViewChanges(), 2);
}

TEST_F(QDrawViewTest, ZoomIsReportedOnceAtTheNextPaint)
{
    dc.SetScale(0.5);
    dc.Invalidate();
    Settle();
    EXPECT_EQ(view->ViewChanges(), 1);
    // The reply reset the bars to the new scale: twice the pixels over the same extent.
    EXPECT_EQ(view->GetHorzScrollBar()->maximum(), 2000 - dc.GetDevWndWidth());
    view->GetDrawWnd()->update();
    Settle();
    EXPECT_EQ(view->ViewChanges(), 1);
}

TEST_F(QDrawViewTest, DraggingOutOfARulerStartsAGuideLine)
{
    const int t = CQRuler::THICKNESS;
    struct Case
    {
        bool vertical;
        QPoint press, inside, out;
        quintptr wParam;
        QPoint areaPoint;
    };
    const Case cases[] = {
        {false, {50, 10}, {60, 5}, {50, t + 30}, 0, {50, 30}},
        {true, {10, 50}, {5, 60}, {t + 30, 50}, 1, {30, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        CQRuler* ruler = c.vertical ? view->GetVertRuler() : view->GetHorzRuler();
        view->msgs.clear();
        view->moves.clear();
        view->ups.clear();

        // A drag that stays on the ruler is nothing.
        QTest::mousePress(ruler, Qt::LeftButton, {}, c.press);
        QTest::mouseMove(ruler, c.inside);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, c.inside);
        EXPECT_TRUE(view->msgs.empty());

        QTest::mousePress(ruler, Qt::LeftButton, {}, c.press);
        QTest::mouseMove(ruler, c.out);
        QTest::mouseMove(ruler, c.out + QPoint(1, 1));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, c.out + QPoint(1, 1));
        ASSERT_EQ(view->msgs.size(), 1u);
        EXPECT_EQ(view->msgs[0].msg, WM_RULER_GUIDELINE);
        EXPECT_EQ(view->msgs[0].wParam, c.wParam);
        // The rest of the drag reaches the area in its own pixels.
        ASSERT_EQ(view->moves.size(), 2u);
        EXPECT_EQ(view->moves[0], c.areaPoint);
        ASSERT_EQ(view->ups.size(), 1u);
        EXPECT_EQ(view->ups[0], c.areaPoint + QPoint(1, 1));
    }
}

TEST_F(QDrawViewTest, AreaInputReachesTheHandlersWithFlagsAndKeyCodes)
{
    QWidget* area = view->GetDrawWnd();
    QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, {10, 10});
    EXPECT_EQ(view->downFlags, MK_LBUTTON | MK_CONTROL);
    QTest::mouseRelease(area, Qt::LeftButton, {}, {12, 11});
    ASSERT_EQ(view->ups.size(), 1u);
    EXPECT_EQ(view->ups[0], QPoint(12, 11));

    QTest::keyClick(area, Qt::Key_Z);
    QTest::keyClick(area, Qt::Key_Escape);
    QTest::keyClick(area, Qt::Key_Tab);
    EXPECT_EQ(view->keys, (std::vector<unsigned>{'Z', VK_ESCAPE, VK_TAB}));
    EXPECT_EQ(view->chars, (std::vector<unsigned>{'z', 27, 9}));

    // Alt combinations are the menu's: neither keys nor characters, the Alt key itself included.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Delete, Qt::Key_C, Qt::Key_Alt})
        QTest::keyClick(area, key, Qt::AltModifier);
    EXPECT_EQ(view->keys.size(), 3u);
    EXPECT_EQ(view->chars.size(), 3u);
}

TEST(CQRulerTicks, PatternsInMillimetresAndInches)
{
    struct Case
    {
        double scale;
        bool inch;
        double major;
        int minor;
        int decimals;
    };
    const Case cases[] = {
        {0.1, false, 5, 5, 0},       {1.0, false, 50, 5, 0},   {0.3, false, 20, 4, 0},
        {0.001, false, 0.05, 5, 2},  {0.01, true, 0.5, 8, 1},  {0.002, true, 0.125, 8, 3},
        {0.02, true, 1, 8, 0},       {0.05, true, 5, 5, 0},    {0.0001, true, 0.005, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << (c.inch ? " in" : " mm"));
        const CQRuler::Ticks t = CQRuler::CalcTicks(c.scale, c.inch);
        EXPECT_DOUBLE_EQ(t.dMajor, c.major);
        EXPECT_EQ(t.nMinor, c.minor);
        EXPECT_EQ(t.nDecimals, c.decimals);
    }
}

TEST(CQRulerTicks, ReadableAtEveryScale)
{
    for (const bool inch : {false, true}) {
        for (double s = 1e-6; s < 1e4; s *= 1.37) {
            SCOPED_TRACE(testing::Message() << s << (inch ? " in" : " mm"));
            const CQRuler::Ticks t = CQRuler::CalcTicks(s, inch);
            const double majorPx = t.dMajor / s;
            EXPECT_GE(majorPx, CQRuler::MIN_MAJOR_PIXELS * (1 - 1e-9));
            EXPECT_LE(majorPx, 2.5 * CQRuler::MIN_MAJOR_PIXELS);
            EXPECT_GE(majorPx / t.nMinor, CQRuler::MIN_MINOR_PIXELS * (1 - 1e-9));
            // Every multiple of the step is labelled exactly.
            EXPECT_DOUBLE_EQ(CQRuler::FormatLabel(3 * t.dMajor, t).toDouble(), 3 * t.dMajor);
        }
    }
}

TEST(CQRulerTicks, Labels)
{
    const CQRuler::Ticks eighths = CQRuler::CalcTicks(0.002, true);
    EXPECT_EQ(CQRuler::FormatLabel(0.375, eighths), "0.375");
    EXPECT_EQ(CQRuler::FormatLabel(0.5, eighths), "0.5");
    EXPECT_EQ(CQRuler::FormatLabel(-1e-17, eighths), "0");
    const CQRuler::Ticks fives = CQRuler::CalcTicks(0.1, false);
    EXPECT_EQ(CQRuler::FormatLabel(-1e-13, fives), "0");
    EXPECT_EQ(CQRuler::FormatLabel(-15, fives), "-15");
}

} // namespace
