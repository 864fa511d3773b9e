// The object list bar on a plain frame beside a created view: rows follow the document, the
// selection and the pick follow each other, band selection, drag and drop reordering, Delete,
// rename and the order menu.

#include "app/ObjectListBar.h"
#include "app/ObjectListCtrl.h"
#include "app/ObjectListModel.h"
#include "core/BarStyles.h"
#include "core/ShellLink.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/ViewHarness.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

class RecordingLink : public CShellLink
{
public:
    void PostCommand(int id) override { posted.push_back(id); }
    void SetDocumentModified() override {}
    void SetPaneText(int, const QString&) override {}
    std::vector<int> posted;
};

// Counts the pick notifications, to see that the two directions do not feed each other.
class PickCounter : public CEntityWnd
{
public:
    void OnEntityMessage(int msg, quintptr, quintptr) override { picks += msg == WM_ENT_PICKCHANGED; }
    int picks = 0;
};

class ObjectListBarTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        gf_SetShellLink(&link);
        bar = new CObjectListBar;
        ASSERT_TRUE(bar->CreateBar("Object list", &frame, 135, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
        frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
        frame.resize(400, 500);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        gf_AddEntityWnd(bar);
        list = bar->GetListCtrl();
        vp = list->viewport();
    }

    void TearDown() override
    {
        gf_RemoveEntityWnd(&counter);
        delete bar;
        gf_SetShellLink(nullptr);
        ViewHarness::TearDown();
    }

    CEntity* Rect(double x, const char* name)
    {
        auto* e = new CEntRect2d(Pt2d(x, 0), Pt2d(x + 5, 5));
        e->SetName(name);
        return Add(e);
    }
    // Four named rectangles A, B, C, D.
    void AddFour()
    {
        for (const char* n : {"A", "B", "C", "D"})
            ents.push_back(Rect(ents.size() * 10.0, n));
    }

    std::vector<CEntity*> Rows() const
    {
        std::vector<CEntity*> out;
        for (int r = 0; r < list->GetRowCount(); ++r)
            out.push_back(list->GetEntity(r));
        return out;
    }
    std::vector<char> Selected() const { return list->GetSelectedRows(); }
    std::vector<char> Picked() const
    {
        std::vector<char> out;
        for (CEntity* e : TopLevel())
            out.push_back(e->IsPicked());
        return out;
    }
    void PickOnly(std::initializer_list<CEntity*> picks)
    {
        dm->BeginPick();
        dm->ResetPickParam();
        for (CEntity* e : picks)
            dm->PickEntity(e, 1);
        dm->EndPick();
    }

    QPoint RowPt(int row, int dx = 40) const { return QPoint(list->GetRowBounds(row).left() + dx, list->GetRowBounds(row).center().y()); }
    void Mouse(QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m = {})
    {
        // Moves are made with the left button held (Qt drops button-less moves).
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : t == QEvent::MouseMove   ? Qt::LeftButton
                                                                 : Qt::MouseButtons(b);
        QMouseEvent e(t, QPointF(p), QPointF(vp->mapToGlobal(p)), b, held, m);
        QApplication::sendEvent(vp, &e);
    }
    // Press, two moves and release with the left button.
    void Band(QPoint a, QPoint b, Qt::KeyboardModifiers m = {})
    {
        Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, m);
        Mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, m);
        Mouse(QEvent::MouseMove, b, Qt::NoButton, m);
        Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, m);
    }
    void Key(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(list, &e);
    }

    QMainWindow frame;
    RecordingLink link;
    PickCounter counter;
    CObjectListBar* bar = nullptr;
    CObjectListCtrl* list = nullptr;
    QWidget* vp = nullptr;
    std::vector<CEntity*> ents;
};

TEST_F(ObjectListBarTest, RowsFollowTheNotifications)
{
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(gf_GetEntityListWnd(), list);

    CEntity* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)));
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetEntity(0), rect);
    EXPECT_EQ(CObjectListBar::GetEntityIconIndex(rect->GetType()), 2);
    EXPECT_EQ(list->GetModel()->index(0, 1).data().toString(), "Rectangle");
    EXPECT_EQ(list->GetModel()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(list->GetModel()->headerData(1, Qt::Horizontal).toString(), "Type");

    // After a sibling: the row behind the sibling's.
    CEntity* last = Rect(10, "last");
    auto* mid = new CEntCircle2d(Pt2d(0, 0), Pt2d(1, 0));
    dm->BeginUndo("add");
    mid->UD_AddAfter(rect);
    dm->EndUndo();
    EXPECT_EQ(Rows(), (std::vector<CEntity*>{rect, mid, last}));
    EXPECT_EQ(list->GetModel()->index(1, 1).data().toString(), "Circle");

    // Replace: same row, the new entity.
    CEntity* copy = mid->GetTreeCopy();
    copy->SetName("copy");
    dm->BeginUndo("replace");
    mid->UD_Replace(copy);
    dm->EndUndo();
    EXPECT_EQ(Rows(), (std::vector<CEntity*>{rect, copy, last}));
    EXPECT_EQ(list->GetModel()->index(1, 0).data().toString(), "copy");

    dm->BeginUndo("delete");
    rect->UD_Delete();
    dm->EndUndo();
    EXPECT_EQ(Rows(), (std::vector<CEntity*>{copy, last}));

    // Undo resets the list from the document.
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(Rows(), TopLevel());
    EXPECT_EQ(list->GetRowCount(), 3);
    // A NULL entity changes nothing.
    gf_SendEntityMessage(WM_ENT_ADDED, 0, 0);
    gf_SendEntityMessage(WM_ENT_REMOVED, 0, 0);
    gf_SendEntityMessage(WM_ENT_REPLACED, quintptr(TopLevel()[0]), 0);
    EXPECT_EQ(Rows(), TopLevel());
}

TEST_F(ObjectListBarTest, IconsByType)
{
    const std::pair<int, int> cases[] = {{1, 0}, {3, 2}, {10, 20}, {16, 12}, {48, 6}, {96, 19},
                                         {512, 10}, {2048, 10}, {1280, 16}, {0x6000, 18},
                                         {0x10020, 7}, {7, 0}, {0, 0}};
    for (auto [type, image] : cases)
        EXPECT_EQ(CObjectListBar::GetEntityIconIndex(type), image) << type;
}

TEST_F(ObjectListBarTest, RemovedRowGoesAlsoWithoutEditing)
{
    AddFour();
    cfg.m_nWorkMode = 2;
    dm->BeginUndo("delete");
    ents[1]->UD_Delete();
    dm->EndUndo();
    // A kept row would name an entity the history may free.
    EXPECT_EQ(Rows(), TopLevel());
    ASSERT_EQ(list->GetRowCount(), 3);
    list->grab(); // paints every row from live entities
}

TEST_F(ObjectListBarTest, PickAndSelectionFollowEachOtherOnce)
{
    AddFour();
    gf_AddEntityWnd(&counter);

    PickOnly({ents[2]});
    EXPECT_EQ(Selected(), (std::vector<char>{0, 0, 1, 0}));
    EXPECT_EQ(counter.picks, 1); // the list's change did not feed back

    counter.picks = 0;
    Band(RowPt(0), RowPt(0)); // a click on row 0
    EXPECT_EQ(Picked(), (std::vector<char>{1, 0, 0, 0}));
    EXPECT_EQ(Selected(), (std::vector<char>{1, 0, 0, 0}));
    EXPECT_EQ(counter.picks, 1);

    // Locked entities are skipped: clicking B's row leaves B unpicked and A unpicked.
    dm->BeginLock();
    dm->LockEntity(ents[1], 1);
    dm->EndLock();
    Band(RowPt(1), RowPt(1));
    EXPECT_EQ(Picked(), (std::vector<char>{0, 0, 0, 0}));
    EXPECT_FALSE(ents[1]->IsPicked());
    list->grab();
}

TEST_F(ObjectListBarTest, LockChangeSelectsTheLockedPicks)
{
    AddFour();
    PickOnly({ents[0]});
    dm->BeginLock();
    dm->LockEntity(ents[1], 1);
    dm->LockEntity(ents[2], 1);
    dm->AddToPickLockArray(ents[2]);
    dm->EndLock();
    EXPECT_EQ(Selected(), (std::vector<char>{0, 0, 1, 0}));
}

TEST_F(ObjectListBarTest, BandSelection)
{
    AddFour();
    // From row 0 to row 1: both, and the pick follows.
    Band(RowPt(0), RowPt(1));
    EXPECT_EQ(Selected(), (std::vector<char>{1, 1, 0, 0}));
    EXPECT_EQ(Picked(), (std::vector<char>{1, 1, 0, 0}));

    // Shift adds the band's rows, also from a press on a selected row.
    Band(RowPt(1), RowPt(3), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<char>{1, 0, 1, 1})) << "Shift toggles the rows hit at release";

    // Ctrl on a selected row takes it out; on an unselected one adds it.
    Band(RowPt(2), RowPt(2), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<char>{1, 0, 0, 1}));
    Band(RowPt(1), RowPt(1), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<char>{1, 1, 0, 1}));
    EXPECT_EQ(Picked(), Selected());

    // Without a key, a band below the rows clears the selection.
    const QPoint below(40, list->GetRowBounds(3).bottom() + 30);
    Band(below, below + QPoint(10, 5));
    EXPECT_EQ(Selected(), (std::vector<char>{0, 0, 0, 0}));
    EXPECT_EQ(Picked(), Selected());
}

TEST_F(ObjectListBarTest, DropPutsTheSelectionBehindTheRowInOneStep)
{
    AddFour();
    PickOnly({ents[0], ents[1]});
    ASSERT_EQ(Selected(), (std::vector<char>{1, 1, 0, 0}));
    const int steps = undo->GetCurrUndoTimes();
    auto drag = [&](int from, int to) {
        Mouse(QEvent::MouseButtonPress, RowPt(from), Qt::LeftButton);
        Mouse(QEvent::MouseMove, RowPt(from) + QPoint(0, 20), Qt::NoButton);
        EXPECT_TRUE(bar->IsRowDragging());
        Mouse(QEvent::MouseMove, RowPt(to), Qt::NoButton);
        EXPECT_EQ(list->GetDropHilite(), to);
        list->grab(); // the insertion marker
        Mouse(QEvent::MouseButtonRelease, RowPt(to), Qt::LeftButton);
        EXPECT_FALSE(bar->IsRowDragging());
        EXPECT_EQ(list->GetDropHilite(), -1);
    };

    // On one of its own rows: nothing.
    drag(0, 1);
    EXPECT_EQ(TopLevel(), ents);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);

    // Operating mode 2: nothing.
    cfg.m_nWorkMode = 2;
    drag(0, 3);
    EXPECT_EQ(TopLevel(), ents);
    cfg.m_nWorkMode = 0;

    drag(0, 3);
    const std::vector<CEntity*> want{ents[2], ents[3], ents[0], ents[1]};
    EXPECT_EQ(TopLevel(), want);
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Change Order");
    EXPECT_EQ(Selected(), (std::vector<char>{0, 0, 1, 1}));
    EXPECT_TRUE(ents[0]->IsPicked() && ents[1]->IsPicked());

    // Dropped outside the list: nothing.
    Mouse(QEvent::MouseButtonPress, RowPt(2), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPt(2) + QPoint(0, 20), Qt::NoButton);
    Mouse(QEvent::MouseMove, RowPt(0), Qt::NoButton);
    Mouse(QEvent::MouseMove, QPoint(-200, -200), Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(-200, -200), Qt::LeftButton);
    EXPECT_EQ(TopLevel(), want);
}

TEST_F(ObjectListBarTest, DeleteOnlyWhenThePickToolAllows)
{
    AddFour();
    mgr->Run("PICK", 0);
    // Nothing picked: the pick tool refuses and the key stays with the list.
    Key(Qt::Key_Delete);
    EXPECT_EQ(TopLevel().size(), 4u);

    PickOnly({ents[1], ents[3]});
    Key(Qt::Key_Delete);
    const std::vector<CEntity*> want{ents[0], ents[2]};
    EXPECT_EQ(TopLevel(), want);
    EXPECT_EQ(Rows(), want);
}

TEST_F(ObjectListBarTest, DoubleClickRenamesAsOneModifyStep)
{
    AddFour();
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgInputText::IDC_VALUE), "C");
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "Serial plate");
        d.PressButton(IDOK);
    });
    Mouse(QEvent::MouseButtonDblClick, RowPt(2), Qt::LeftButton);
    EXPECT_EQ(ents[2]->GetName(), "Serial plate");
    EXPECT_EQ(list->GetModel()->index(2, 0).data().toString(), "Serial plate");
    EXPECT_EQ(undo->GetLastUndoName(), "Modify");
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(ents[2]->GetName(), "C");

    // Cancel: no step.
    const int steps = undo->GetCurrUndoTimes();
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, "other");
        d.PressButton(IDCANCEL);
    });
    Mouse(QEvent::MouseButtonDblClick, RowPt(2), Qt::LeftButton);
    EXPECT_EQ(ents[2]->GetName(), "C");
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
}

TEST_F(ObjectListBarTest, OrderMenuPostsTheOrderCommands)
{
    AddFour();
    // Nothing or everything selected: the right button shows nothing.
    Mouse(QEvent::MouseButtonPress, RowPt(0), Qt::RightButton);
    EXPECT_EQ(bar->GetOrderMenu(), nullptr);
    PickOnly({ents[0], ents[1], ents[2], ents[3]});
    Mouse(QEvent::MouseButtonPress, RowPt(0), Qt::RightButton);
    EXPECT_EQ(bar->GetOrderMenu(), nullptr);
    EXPECT_EQ(Selected(), (std::vector<char>{1, 1, 1, 1})) << "the right button is consumed";

    PickOnly({ents[1]});
    Mouse(QEvent::MouseButtonPress, RowPt(1), Qt::RightButton);
    QMenu* menu = bar->GetOrderMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        a->trigger();
    }
    menu->close();
    EXPECT_EQ(texts, (QStringList{"Move to previous", "Move to next", "Move to top", "Move to bottom"}));
    EXPECT_EQ(link.posted, (std::vector<int>{32876, 32877, 32878, 32879}));
}

} // namespace
