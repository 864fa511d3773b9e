#pragma once

// The whole program in-process, offscreen: the fixture keeps the per-user folders (file
// association, autosave fallback, recent files) inside the test's work directory and deletes
// every program object it made, last made first, before the work directory goes.

#include "tests/support/TolvexTest.h"

#include "app/TolvexApp.h"

#include <QStringList>
#include <QTemporaryDir>

class CEntity;

#include <functional>
#include <memory>
#include <vector>

class AppTest : public TolvexTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new program object with the command-line arguments (not started: call InitInstance).
    template <class A = CTolvexApp>
    A* NewApp(const QStringList& args = {})
    {
        auto* app = new A(args);
        m_apps.emplace_back(app);
        return app;
    }

    // Runs the posted and pending events a few rounds, so that layouts and bars settle.
    static void Pump();
    // e (taken over) added to the running program's document as one step and picked alone.
    static CEntity* AddPicked(CEntity* e);
    // A new program started (InitInstance) that has waited for its mark bar to start the board
    // ("ZelSim.ini" of the work directory gives the simulated boards); null when the program or
    // its mark bar did not start. beforeBoard runs once the program is up, before the bar opens
    // the board (to set the unit, say).
    CTolvexApp* StartWithBoard(const std::function<void()>& beforeBoard = nullptr);
    // The operator's switch of the length unit (0 mm, 1 inch) in File > System parameter of the
    // last program started.
    void SwitchUnit(int unit);
    // The file association's compiled database: kept from dataHome once a program compiled it
    // there, and put into a fresh dataHome, so that a program's first start there finds it
    // current and compiles nothing (as a user's second start does). Each test starts so.
    static void KeepCompiledMime(const QString& dataHome);
    static void PutCompiledMime(const QString& dataHome);
    // $XDG_RUNTIME_DIR (the boards' lock files, the command channel) in the work directory
    // until TearDown, so that programs of other tests hold no board of this one (in a short
    // folder of the test's own when the work directory has no room for a socket).
    void KeepRuntimeInWorkDir();

    std::vector<std::unique_ptr<CTolvexApp>> m_apps;

private:
    QByteArray m_oldDataHome;
    QByteArray m_oldConfigHome;
    QByteArray m_oldRuntime;
    bool m_bRuntimeKept = false;
    std::unique_ptr<QTemporaryDir> m_pShortRuntime;
};
