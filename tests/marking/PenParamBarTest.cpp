#include "core/BarStyles.h"
#include "marking/DlgPenParam.h"
#include "marking/PenParamBar.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/RecordingPanel.h"
#include "tests/support/TolvexTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>

namespace {

constexpr unsigned BAR_ID = 2056;

// The bar docked in a main window as the frame docks it, around a recording panel with one
// control, and a user list to log in from.
class PenParamBarTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        users.SetDefault(QString());
        auto* clerk = new QUser;
        clerk->SetName("clerk");
        clerk->SetEnPenParam(0);
        users.AddUser(clerk);
    }
    void TearDown() override
    {
        bar.reset();
        frame.reset();
        gf_SetUserMgr(nullptr);
        TolvexTest::TearDown();
    }

    void Make()
    {
        auto made = std::make_unique<RecordingPanel>(CDlgPenParam::IDD);
        panel = made.get();
        control = panel->AddEdit(1001);
        bar.reset();
        frame = std::make_unique<QMainWindow>();
        bar = std::make_unique<CPenParamBar>(std::move(made));
        ASSERT_TRUE(bar->CreateBar("Mark parameter", frame.get(), BAR_ID,
                                   WS_CHILD | WS_VISIBLE | CBRS_ALIGN_ANY));
        frame->addDockWidget(Qt::RightDockWidgetArea, bar.get());
        frame->show();
    }

    QUserMgr users;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<CPenParamBar> bar;
    RecordingPanel* panel = nullptr;
    QWidget* control = nullptr;
};

TEST_F(PenParamBarTest, PanelIsDisabledForAUserWithoutThePenParameterRight)
{
    struct Case
    {
        const char* name;
        bool withUsers;
        const char* login;   // null: nobody current
        bool enabled;
    };
    const Case cases[] = {
        {"no user list", false, nullptr, true},
        {"administrator", true, TOLVEX_ADMIN_USER_NAME, true},
        {"user without the right", true, "clerk", false},
        {"nobody logged in", true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gf_SetUserMgr(c.withUsers ? &users : nullptr);
        users.SetCurUser(c.login ? users.FindUser(c.login) : nullptr);
        Make();
        EXPECT_EQ(panel->isEnabled(), c.enabled);
        EXPECT_EQ(control->isEnabled(), c.enabled);
        // The bar itself stays operable: it can still be closed and floated.
        for (auto* button : bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_TRUE(bar->isEnabled());
    }
}

TEST_F(PenParamBarTest, ALoginWithTheRightEnablesThePanelAgain)
{
    gf_SetUserMgr(&users);
    users.SetCurUser(users.FindUser("clerk"));
    Make();
    ASSERT_FALSE(control->isEnabled());

    users.SetCurUser(users.FindUser(TOLVEX_ADMIN_USER_NAME));
    bar->EnableForCurrentUser();
    EXPECT_TRUE(control->isEnabled());
}

TEST_F(PenParamBarTest, EveryNotificationReachesThePanelUnchanged)
{
    Make();
    gf_AddEntityWnd(bar.get());
    const int msgs[] = {WM_ENT_PICKCHANGED, WM_ENT_LOCKCHANGED, WM_ENT_ADDED, WM_ENT_REMOVED,
                        WM_ENT_REPLACED, WM_ENT_LISTRESET, WM_ENT_UNITCHANGED};
    quintptr w = 0x2000;
    for (int msg : msgs) {
        gf_SendEntityMessage(msg, w, w + 3);
        w += 0x10;
    }
    ASSERT_EQ(panel->notes.size(), std::size(msgs));
    w = 0x2000;
    for (size_t i = 0; i < std::size(msgs); ++i, w += 0x10) {
        SCOPED_TRACE(msgs[i]);
        EXPECT_EQ(panel->notes[i].msg, msgs[i]);
        EXPECT_EQ(panel->notes[i].wParam, w);
        EXPECT_EQ(panel->notes[i].lParam, w + 3);
    }

    bar.reset();
    EXPECT_EQ(gf_GetEntityWndCount(), 0);
}

TEST_F(PenParamBarTest, PanelFollowsTheBarsSizeDockedAndFloating)
{
    Make();
    EXPECT_EQ(bar->GetSizingStyle() & 0x30u, 0x30u);
    EXPECT_EQ(bar->widget(), panel);
    frame->resize(900, 700);
    QApplication::processEvents();
    // Docked at the side, the panel runs the frame's height below the title band.
    EXPECT_GT(panel->height(), 600);
    EXPECT_LT(bar->width() - panel->width(), 20);

    // Floating, the panel takes whatever the bar's frame leaves: the same margin at every size.
    bar->setFloating(true);
    std::vector<QSize> margins;
    for (QSize size : {QSize(250, 300), QSize(420, 160)}) {
        bar->resize(size);
        QApplication::processEvents();
        margins.push_back(bar->size() - panel->size());
    }
    EXPECT_EQ(margins[0], margins[1]);
    EXPECT_LT(margins[0].width(), 20);
}

TEST_F(PenParamBarTest, BarHoldsThePenPanel)
{
    frame = std::make_unique<QMainWindow>();
    bar = std::make_unique<CPenParamBar>();
    ASSERT_TRUE(bar->CreateBar("Mark parameter", frame.get(), BAR_ID, CBRS_ALIGN_ANY));
    EXPECT_NE(dynamic_cast<CDlgPenParam*>(bar->GetPanel()), nullptr);
    EXPECT_EQ(bar->GetPanel()->GetDlgId(), 2045);
    EXPECT_TRUE(bar->GetPanel()->IsCreated());
}

} // namespace
