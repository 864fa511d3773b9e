#include "app/ObjectPropertyBar.h"
#include "core/BarStyles.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgEntProp.h"
#include "tests/support/RecordingPanel.h"
#include "tests/support/ViewHarness.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

namespace {

constexpr unsigned BAR_ID = 2051;

// The bar docked in a main window as the frame docks it, registered as an entity window, beside
// a view with its data manager.
class ObjectPropertyBarTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        auto made = std::make_unique<RecordingPanel>(CDlgEntProp::IDD);
        panel = made.get();
        Make(std::move(made));
    }
    void TearDown() override
    {
        bar.reset();
        frame.reset();
        ViewHarness::TearDown();
    }

    void Make(std::unique_ptr<CDockPanel> p)
    {
        bar.reset();
        frame = std::make_unique<QMainWindow>();
        bar = std::make_unique<CObjectPropertyBar>(std::move(p));
        ASSERT_TRUE(bar->CreateBar("Object property", frame.get(), BAR_ID,
                                   WS_CHILD | WS_VISIBLE | CBRS_ALIGN_ANY));
        frame->addDockWidget(Qt::LeftDockWidgetArea, bar.get());
        gf_AddEntityWnd(bar.get());
    }

    void Unpick()
    {
        dm->BeginPick();
        dm->ResetPickParam();
        dm->EndPick();
    }

    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<CObjectPropertyBar> bar;
    RecordingPanel* panel = nullptr;
};

TEST_F(ObjectPropertyBarTest, CaptionNamesTheOneEntityPickedAndOtherwiseTheBar)
{
    bar->setWindowTitle("stale");
    Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)), true);
    EXPECT_EQ(bar->windowTitle(), "Circle");

    Add(new CEntRect2d(Pt2d(10, 0), Pt2d(14, 2)), true);
    EXPECT_EQ(dm->GetPickCount(), 2);
    EXPECT_EQ(bar->windowTitle(), "Object property");

    Unpick();
    bar->setWindowTitle("stale");
    Unpick();
    EXPECT_EQ(dm->GetPickCount(), 0);
    EXPECT_EQ(bar->windowTitle(), "Object property");
}

TEST_F(ObjectPropertyBarTest, PanelSeesThePickChangeBeforeTheCaptionChanges)
{
    bar->setWindowTitle("before");
    Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)), true);
    ASSERT_FALSE(panel->notes.empty());
    EXPECT_EQ(panel->notes.back().msg, WM_ENT_PICKCHANGED);
    EXPECT_EQ(panel->notes.back().barCaption, "before");
    EXPECT_EQ(bar->windowTitle(), "Circle");
}

TEST_F(ObjectPropertyBarTest, EveryNotificationReachesThePanelUnchanged)
{
    const int msgs[] = {WM_ENT_PICKCHANGED, WM_ENT_LOCKCHANGED, WM_ENT_ADDED, WM_ENT_REMOVED,
                        WM_ENT_REPLACED, WM_ENT_LISTRESET, WM_ENT_UNITCHANGED};
    panel->notes.clear();
    quintptr w = 0x1000;
    for (int msg : msgs) {
        gf_SendEntityMessage(msg, w, w + 1);
        w += 0x10;
    }
    ASSERT_EQ(panel->notes.size(), std::size(msgs));
    w = 0x1000;
    for (size_t i = 0; i < std::size(msgs); ++i, w += 0x10) {
        SCOPED_TRACE(msgs[i]);
        EXPECT_EQ(panel->notes[i].msg, msgs[i]);
        EXPECT_EQ(panel->notes[i].wParam, w);
        EXPECT_EQ(panel->notes[i].lParam, w + 1);
    }
}

TEST_F(ObjectPropertyBarTest, WithoutDataManagerPickChangeLeavesTheCaption)
{
    gf_SetFennix(nullptr);
    bar->setWindowTitle("kept");
    panel->notes.clear();
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    gf_SetFennix(dm);
    ASSERT_EQ(panel->notes.size(), 1u);
    EXPECT_EQ(bar->windowTitle(), "kept");
}

TEST_F(ObjectPropertyBarTest, PanelFillsTheBarAndStaysThroughEnterAndEscape)
{
    const unsigned added = CSizingControlBar::SIZING_SHOW_EDGES | CSizingControlBar::SIZING_FIT_CHILD;
    EXPECT_EQ(bar->GetSizingStyle() & added, added);
    EXPECT_EQ(bar->widget(), panel);
    EXPECT_TRUE(panel->IsCreated());

    frame->resize(800, 600);
    frame->show();
    bar->setFloating(true);
    // The panel takes whatever the bar's frame leaves: the same margin at every size.
    std::vector<QSize> margins;
    for (QSize size : {QSize(260, 340), QSize(400, 180)}) {
        bar->resize(size);
        QApplication::processEvents();
        margins.push_back(bar->size() - panel->size());
    }
    EXPECT_EQ(margins[0], margins[1]);
    EXPECT_LT(margins[0].width(), 20);
    EXPECT_LT(margins[0].height(), 60);

    QTest::keyClick(panel, Qt::Key_Return);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ObjectPropertyBarTest, BarHoldsTheEntityPropertyPanelAndLeavesTheWindowListWhenDeleted)
{
    Make(nullptr);
    panel = nullptr;
    EXPECT_NE(dynamic_cast<CDlgEntProp*>(bar->GetPanel()), nullptr);
    EXPECT_EQ(bar->GetPanel()->GetDlgId(), 2052);
    EXPECT_EQ(gf_GetEntityWndCount(), 1);
    bar.reset();
    EXPECT_EQ(gf_GetEntityWndCount(), 0);
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
}

} // namespace
