// Keys in the main window and beside it: the function keys belong to whichever window holds the
// mark window, and the Edit menu's Ctrl+Z and Ctrl+Y work wherever the focus is in the main
// window, except in a text field.

#include "app/MainFrame.h"
#include "app/ObjectListBar.h"
#include "app/ObjectListCtrl.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/Dialog.h"
#include "tests/support/AppTest.h"
#include "tests/support/UiScripts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

class FrameKeysTest : public AppTest
{
protected:
    CMainFrame* Start()
    {
        workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n");
        CTolvexApp* app = StartWithBoard();
        if (!app)
            return nullptr;
        app->GetMainFrame()->show();
        QApplication::setActiveWindow(app->GetMainFrame());
        return app->GetMainFrame();
    }
    static int Count() { return gf_GetFennix()->GetChildCnt(); }
};

// A window that takes the mark window as the plug-in's dialog does, and records its keys.
class MarkWindow : public CDialog
{
public:
    explicit MarkWindow(QWidget* parent) : CDialog(0, parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddButton(IDOK, QStringLiteral("Quit")));
    }
    bool PreTranslateMessage(int, QKeyEvent* key) override
    {
        keys << key->key();
        return true;
    }
    QList<int> keys;
};

TEST_F(FrameKeysTest, AnotherMarkWindowGetsTheFunctionKeys)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    for (const bool frameStaysActive : {false, true}) {
        SCOPED_TRACE(frameStaysActive ? "the frame stays the active window" : "the window is active");
        MarkWindow window(frame->GetActiveView());
        QWidget* const before = gf_GetMarkWnd();
        gf_SetMarkWnd(&window);
        window.show();
        QApplication::setActiveWindow(frameStaysActive ? static_cast<QWidget*>(frame) : &window);
        QWidget* button = window.GetDlgItem(IDOK);
        button->setFocus();
        for (const int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F5})
            QTest::keyClick(button, Qt::Key(key));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.keys, (QList<int>{Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F5}));
        EXPECT_TRUE(CUiScript::Modals().isEmpty()) << "no run and no board parameters from the bar";
        gf_SetMarkWnd(before);
    }
}

TEST_F(FrameKeysTest, EditMenuUndoAndRedoKeysWorkOutsideTheViewButNotInATextField)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("Add rect");
    (new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)))->UD_AddToChildTail(dm);
    dm->EndUndo();
    ASSERT_EQ(Count(), 1);

    QWidget* list = frame->GetObjectListBar()->GetListCtrl();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(), 0) << "Ctrl+Z in the object list";
    QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Count(), 1) << "Ctrl+Y in the object list";

    // A text field keeps its own undo.
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : frame->findChildren<QLineEdit*>())
        if (!edit && e->isVisible() && e->isEnabled() && !e->isReadOnly())
            edit = e;
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(), 1) << "Ctrl+Z in a text field";

    // In the view the keys are the view's, once each.
    QWidget* view = frame->GetActiveView();
    view->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(), 0) << "Ctrl+Z in the view";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Count(), 1) << "Ctrl+Y in the view";
}

} // namespace
