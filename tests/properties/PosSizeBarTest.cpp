#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "properties/DlgPosDatum.h"
#include "properties/PosSizeBar.h"
#include "tests/support/ViewHarness.h"

namespace {

using F = CPosSizeFields;

class PosSizeBarTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        bar = std::make_unique<CPosSizeBar>();
        ASSERT_TRUE(bar->Create(host.get()));
        bar->InitBar();
        gf_AddEntityWnd(bar.get());
    }
    void TearDown() override
    {
        gf_RemoveEntityWnd(bar.get());
        gf_SetUserMgr(nullptr);
        bar->DestroyWindow();
        bar.reset();
        ViewHarness::TearDown();
    }
    // A current user with only the right to move picked entities, or none at all.
    void LogIn(bool mayMove)
    {
        auto* u = new QUser;
        u->SetName("op");
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            u->SetWord(w, 0);
        u->SetEnPickMove(mayMove ? 1 : 0);
        users.AddUser(u);
        users.SetCurUser(u);
        gf_SetUserMgr(&users);
    }

    QUserMgr users;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::unique_ptr<CPosSizeBar> bar;
};

TEST_F(PosSizeBarTest, NothingPickedDisablesTheFieldsButNotTheButtons)
{
    for (int id : {int(F::IDC_X), int(F::IDC_Y), int(F::IDC_Z), int(F::IDC_W), int(F::IDC_H), int(CPosSizeBar::IDC_APPLY)})
        EXPECT_FALSE(bar->IsDlgItemEnabled(id)) << id;
    EXPECT_TRUE(bar->IsDlgItemEnabled(F::IDC_DATUM));
    EXPECT_TRUE(bar->IsDlgItemEnabled(F::IDC_LOCKRATIO));
    EXPECT_EQ(bar->GetDlgItemText(F::IDC_SIZECAPTION), "Size");
}

TEST_F(PosSizeBarTest, MovingNeedsOnlyTheMoveRight)
{
    LogIn(true);
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    bar->SetDlgItemText(F::IDC_X, "10");
    bar->SetDlgItemText(F::IDC_Z, "1.5");
    bar->PressButton(CPosSizeBar::IDC_APPLY);
    EXPECT_DOUBLE_EQ(dm->GetPickHead()->GetBox().x1, 10.0);
    EXPECT_EQ(dm->GetPickHead()->m_dZ, 1.5);
    EXPECT_EQ(undo->GetLastUndoName(), "Modify");
}

TEST_F(PosSizeBarTest, WithoutTheMoveRightNothingMoves)
{
    LogIn(false);
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)));
    const int steps = undo->GetCurrUndoTimes();
    EXPECT_FALSE(bar->IsDlgItemEnabled(F::IDC_X));
    bar->SetDlgItemText(F::IDC_X, "10");
    bar->OnApply();
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_DOUBLE_EQ(dm->GetPickHead()->GetBox().x1, 0.0);
}

TEST_F(PosSizeBarTest, ADatumChangeAppliesAtOnceWithoutMoving)
{
    AddPicked(new CEntRect2d(Pt2d(0.0004, 0.0007), Pt2d(4.0001, 2.0009)));
    const Box2d before = dm->GetPickHead()->GetBox();
    const int steps = undo->GetCurrUndoTimes();
    ExpectModal<CDlgPosDatum>([](CDlgPosDatum& d) {
        d.PressButton(1134);
        d.PressButton(IDOK);
    });
    bar->PressButton(F::IDC_DATUM);
    EXPECT_EQ(bar->GetDatum(), 4);
    EXPECT_EQ(cfg.m_nPosDatum, 4);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(dm->GetPickHead()->GetBox().x2, before.x2);
    EXPECT_EQ(dm->GetPickHead()->GetBox().y1, before.y1);
    EXPECT_EQ(bar->GetDlgItemText(F::IDC_X), "4.000");
}

} // namespace
