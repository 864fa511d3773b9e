// The entity preview window: its picture, zoom and pan.

#include "app/EntPreviewWnd.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "tests/support/TolvexTest.h"

class EntPreviewWndTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        wnd.resize(100, 80);
        wnd.show();
        dc = wnd.GetDrawDC();
        dc->SetScale(0.5);
        dc->SetLogWndCenter(Pt2d(0, 0));
        wnd.DrawPicture();
    }
    QRgb Px(int x, int y) const { return dc->GetBuffer(1)->pixel(x, y) & 0xffffffu; }

    CEntPreviewWnd wnd;
    CDrawDC* dc = nullptr;
};

TEST_F(EntPreviewWndTest, ShowsTheAxesAndTheEntityCentredOnTheVerticalAxis)
{
    const QRgb bg = gf_GetColor(0) & 0xffffffu;
    EXPECT_EQ(Px(10, 10), bg);
    EXPECT_NE(Px(50, 10), bg) << "the vertical axis";
    EXPECT_NE(Px(10, 40), bg) << "the horizontal axis";

    CEntCurve2d line(Pt2d(20, 10), Pt2d(30, 10));
    line.UpdateBox();
    wnd.SetEntity(&line);
    ASSERT_NE(wnd.GetEntity(), nullptr);
    EXPECT_DOUBLE_EQ(wnd.GetEntity()->GetBox().GetCenterPt().x, 0.0);
    EXPECT_DOUBLE_EQ(wnd.GetEntity()->GetBox().GetCenterPt().y, 10.0) << "the height is kept";
    EXPECT_EQ(line.GetBox().x1, 20.0) << "the window keeps a copy";
    wnd.DrawPicture();
    EXPECT_EQ(Px(45, 20), 0xff0000u);
    wnd.SetEntity(nullptr);
    EXPECT_EQ(wnd.GetEntity(), nullptr);
}

TEST_F(EntPreviewWndTest, WheelZoomsAboutTheCentreAndPanMovesIt)
{
    dc->SetLogWndCenter(Pt2d(3, 4));
    wnd.OnMouseWheel(-120);
    EXPECT_DOUBLE_EQ(dc->GetScale(), 0.45);
    wnd.OnMouseWheel(120);
    EXPECT_DOUBLE_EQ(dc->GetScale(), 0.45 * 1.1);
    EXPECT_EQ(dc->GetLogWndCenter().x, 3.0);
    EXPECT_EQ(dc->GetLogWndCenter().y, 4.0);

    dc->SetScale(0.5);
    dc->SetLogWndCenter(Pt2d(0, 0));
    wnd.DrawPicture();
    const QImage before = *dc->GetBuffer(1);
    wnd.OnMButtonDown(QPoint(50, 40));
    wnd.OnMouseMove(QPoint(52, 38));
    EXPECT_EQ(*dc->GetBuffer(1), before) << "2 pixels: no move";
    wnd.OnMouseWheel(-120);
    EXPECT_DOUBLE_EQ(dc->GetScale(), 0.5) << "no zoom during a pan";
    wnd.OnMouseMove(QPoint(60, 40));
    EXPECT_NE(Px(60, 10), gf_GetColor(0) & 0xffffffu) << "the axis follows the pointer";
    wnd.OnMButtonUp(QPoint(60, 40));
    EXPECT_FALSE(wnd.IsPanning());
    EXPECT_DOUBLE_EQ(dc->GetLogWndCenter().x, -5.0);
    EXPECT_DOUBLE_EQ(dc->GetLogWndCenter().y, 0.0);
}
