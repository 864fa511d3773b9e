// The program's own event loop run to its end. A test program of its own: nothing modal may run
// in the process after the application's loop has ended.

#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "marking/PenParamBar.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QDockWidget>
#include <QTimer>

namespace {

constexpr int ID_APP_EXIT = 57665;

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
    QTimer::singleShot(0, frame, [frame] { frame->GetMenuRouter()->Execute(ID_APP_EXIT); });
    // Past this the loop is taken as one that would never end.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(frame->isVisible());

    // What the program does next: its instance lock is free for the next start.
    app->ExitInstance();
    CTolvexApp* next = NewApp();
    EXPECT_TRUE(next->InitInstance());
    EXPECT_TRUE(BoxTexts().isEmpty());
}

} // namespace
