// The program's own event loop run to its end. A test program of its own: nothing modal may run
// in the process after the application's loop has ended.

#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "marking/MarkBar.h"
#include "marking/PenParamBar.h"
#include "platform/fennix/config/QIniFile.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QDockWidget>
#include <QTimer>

namespace {

constexpr int ID_APP_EXIT = 57665;

// File > Exit from within the program's event loop; the loop's result (1: it did not end).
int ExitInLoop(CMainFrame* frame)
{
    QTimer::singleShot(0, frame, [frame] { frame->GetMenuRouter()->Execute(ID_APP_EXIT); });
    // Past this the loop is taken as one that would never end.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    return QApplication::exec();
}

// File > Exit ends the event loop (and so the program, which then lets go of its instance lock)
// whatever bars float beside the main window.
TEST_F(AppTest, ExitEndsTheProgramWithFloatingBars)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    for (QDockWidget* bar : {static_cast<QDockWidget*>(frame->GetObjectPropertyBar()),
                             static_cast<QDockWidget*>(frame->GetPenParamBar())}) {
        bar->setFloating(true);
        bar->show();
    }
    Pump();
    ASSERT_TRUE(frame->GetObjectPropertyBar()->isWindow());
    ASSERT_TRUE(frame->GetObjectPropertyBar()->isVisible());
    EXPECT_EQ(ExitInLoop(frame), 0);
    EXPECT_FALSE(frame->isVisible());

    // What the program does next: its instance lock is free for the next start.
    app->ExitInstance();
    CTolvexApp* next = NewApp();
    EXPECT_TRUE(next->InitInstance());
    EXPECT_TRUE(BoxTexts().isEmpty());
}

// File > Exit with a part count typed out of range: the refusal comes while the main window
// stands, which stays, and the total typed beside it is kept; with the count mended, Exit ends
// the program.
TEST_F(AppTest, ExitWithAPartCountOutOfRangeIsRefusedWhileTheWindowStands)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->GetMainFrame();
    CMarkBar* bar = frame->GetMarkBar();
    ASSERT_TRUE(bar);
    Pump();
    ASSERT_TRUE(frame->isVisible());
    bar->SetDlgItemText(CMarkBar::IDC_PARTCOUNT, "-3");
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "7");
    AnswerBoxes({IDOK});
    frame->GetMenuRouter()->Execute(ID_APP_EXIT);
    Pump();
    EXPECT_EQ(BoxTexts(), QStringList{"Please enter an integer between 0 and 2147483647."});
    EXPECT_TRUE(frame->isVisible());
    CQIniFile custom(workDir.filePath("Custom.ini"));
    custom.ReadFile();
    EXPECT_EQ(custom.GetValueI("MARK", "TOTALNUM"), 7);

    bar->SetDlgItemText(CMarkBar::IDC_PARTCOUNT, "0");
    EXPECT_EQ(ExitInLoop(frame), 0);
    EXPECT_FALSE(frame->isVisible());
    app->ExitInstance();
    EXPECT_EQ(BoxTexts().size(), 1);
}

} // namespace
