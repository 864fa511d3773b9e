#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/PosFile.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/AppTest.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/UiScripts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <cmath>

namespace {

class PosFileTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        QApplication::processEvents();
        frame = app->GetMainFrame();
        router = frame->GetMenuRouter();
        dm = gf_GetFennix();
    }

    // A picked rectangle spanning (x1, y1) to (x2, y2).
    void AddPickedRect(double x1, double y1, double x2, double y2)
    {
        AddPicked(new CEntRect2d(Pt2d(x1, y1), Pt2d(x2, y2)));
    }

    void Choose(const QString& path)
    {
        ExpectModal<QFileDialog>([path](QFileDialog& d) {
            d.selectFile(path);
            static_cast<QDialog&>(d).accept();
        });
    }

    void WritePos(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static void ExpectBox(const Box2d& b, double x1, double y1, double x2, double y2)
    {
        EXPECT_NEAR(b.x1, x1, 1e-9);
        EXPECT_NEAR(b.y1, y1, 1e-9);
        EXPECT_NEAR(b.x2, x2, 1e-9);
        EXPECT_NEAR(b.y2, y2, 1e-9);
    }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMenuRouter* router = nullptr;
    CFennix* dm = nullptr;
};

TEST_F(PosFileTest, SaveWritesTheBoxAndApplyingItBackIsAZeroMoveStep)
{
    EXPECT_FALSE(router->Execute(CTolvexView::ID_SAVE_POSFILE));   // nothing picked: dropped
    AddPickedRect(10, 20, 40, 60);
    const QString path = workDir.filePath("a.pos");
    Choose(path);
    ASSERT_TRUE(router->Execute(CTolvexView::ID_SAVE_POSFILE));

    CQIniFile ini(path);
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetSectionNames(), (QStringList{"POS", "SIZE"}));
    EXPECT_DOUBLE_EQ(ini.GetValueF("POS", "X"), 10);
    EXPECT_DOUBLE_EQ(ini.GetValueF("POS", "Y"), 20);
    EXPECT_DOUBLE_EQ(ini.GetValueF("SIZE", "X"), 30);
    EXPECT_DOUBLE_EQ(ini.GetValueF("SIZE", "Y"), 40);
    EXPECT_EQ(frame->GetPaneText(0), path);

    const int steps = gf_GetUndoMgr()->GetCurrUndoTimes();
    ExpectModal<QFileDialog>([path](QFileDialog& d) {
        // The open dialog starts with the file of this run.
        EXPECT_EQ(d.selectedFiles().value(0), path);
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_TRUE(router->Execute(CTolvexView::ID_APPLY_POSFILE));
    EXPECT_EQ(gf_GetUndoMgr()->GetCurrUndoTimes(), steps + 1);
    ExpectBox(dm->GetPickBox(), 10, 20, 40, 60);
}

TEST_F(PosFileTest, ApplyMovesAndScalesOntoTheFileBox)
{
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;       // the pick
        const char* file;
        double e1, f1, e2, f2;       // expected pick box
        int mode;
    };
    const Case cases[] = {
        {"move and scale X", 10, 20, 40, 60, "[POS]\nX=0\nY=0\n[SIZE]\nX=60\nY=40\n", 0, 0, 60, 40, 255},
        {"same size elsewhere", 10, 20, 40, 60, "[POS]\nX=5\nY=-5\n[SIZE]\nX=30\nY=40\n", 5, -5, 35, 35, 1},
        {"flat pick is moved only", 10, 20, 40, 20, "[POS]\nX=0\nY=1\n[SIZE]\nX=30\nY=0\n", 0, 1, 30, 1, 1},
        {"zero width moved, height scaled", 10, 20, 10, 60, "[POS]\nX=1\nY=2\n[SIZE]\nX=7\nY=80\n", 1, 2, 1, 82, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPickedRect(c.x1, c.y1, c.x2, c.y2);
        const QString path = workDir.filePath("case.pos");
        WritePos(path, c.file);
        CPosFile::Values v;
        QString error;
        ASSERT_TRUE(CPosFile::Read(path, dm->GetPickBox(), &v, &error)) << error.toStdString();
        EXPECT_EQ(CPosFile::Place(dm->GetPickBox(), v).mode, c.mode);
        Choose(path);
        ASSERT_TRUE(router->Execute(CTolvexView::ID_APPLY_POSFILE));
        ExpectBox(dm->GetPickBox(), c.e1, c.f1, c.e2, c.f2);
        EXPECT_TRUE(BoxTexts().isEmpty());
    }
}

TEST_F(PosFileTest, BadFilesAreRefusedAndChangeNothing)
{
    const char* bad[] = {
        "[POS]\nX=1\n[SIZE]\nX=3\nY=4\n",          // a key missing
        "[POS]\nX=1\nY=abc\n[SIZE]\nX=3\nY=4\n",   // not a number
        "[POS]\nX=1\nY=2\n[SIZE]\nX=0\nY=4\n",     // would collapse the pick
        "[POS]\nX=1\nY=2\n[SIZE]\nX=-3\nY=4\n",
        "[POS]\nX=1\nY=2\n[SIZE]\nX=inf\nY=4\n",
        "[POS]\nX=nan\nY=2\n[SIZE]\nX=3\nY=4\n",
        // Finite, but beyond what the entities take.
        "[POS]\nX=1e308\nY=0\n[SIZE]\nX=1e308\nY=40\n",
        "[POS]\nX=0\nY=0\n[SIZE]\nX=1e11\nY=40\n",
    };
    AddPickedRect(10, 20, 40, 60);
    const int steps = gf_GetUndoMgr()->GetCurrUndoTimes();
    int n = 0;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const QString path = workDir.filePath("bad.pos");
        WritePos(path, text);
        Choose(path);
        router->Execute(CTolvexView::ID_APPLY_POSFILE);
        EXPECT_EQ(BoxTexts().size(), ++n);
        ExpectBox(dm->GetPickBox(), 10, 20, 40, 60);
    }
    EXPECT_EQ(gf_GetUndoMgr()->GetCurrUndoTimes(), steps);
    EXPECT_NE(frame->GetPaneText(0), workDir.filePath("bad.pos")) << "shown as applied";
    // The open dialog takes only existing files; a file gone meanwhile is refused as unreadable.
    CPosFile::Values v;
    QString error;
    EXPECT_FALSE(CPosFile::Read(workDir.filePath("missing.pos"), Box2d(0, 0, 1, 1), &v, &error));
    EXPECT_TRUE(error.contains("missing.pos"));
}

TEST_F(PosFileTest, ConfirmedFileIsRememberedBesideOtherKeys)
{
    const QString param = QDir(gf_GetWorkPath()).filePath("NJparam.ini");
    WritePos(param, "[PARAM]\nOther=5\n[MORE]\nK=v\n");
    AddPickedRect(0, 0, 1, 1);
    const QString sub = workDir.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + "/b.pos";
    Choose(path);
    router->Execute(CTolvexView::ID_SAVE_POSFILE);
    CQIniFile ini(param);
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("PARAM", "strLastPosFolder"), sub);
    EXPECT_EQ(ini.GetValue("PARAM", "strLastPosFile"), path);
    EXPECT_EQ(ini.GetValue("PARAM", "Other"), "5");
    EXPECT_EQ(ini.GetValue("MORE", "K"), "v");

    // A cancelled dialog changes nothing.
    ExpectModal<QFileDialog>([sub](QFileDialog& d) {
        EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(sub).absolutePath());
        static_cast<QDialog&>(d).reject();
    });
    router->Execute(CTolvexView::ID_SAVE_POSFILE);
    EXPECT_EQ(CPosFile::Folder("name.pos"), "");
    EXPECT_EQ(CPosFile::Folder("/a/b/c.pos"), "/a/b");
}

TEST_F(PosFileTest, FailedWriteIsReported)
{
    AddPickedRect(0, 0, 1, 1);
    Choose(workDir.filePath("no/such/folder/c.pos"));
    router->Execute(CTolvexView::ID_SAVE_POSFILE);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("c.pos"));
}

// A second start with a command hands it to the running program, which runs it as its main
// window would: only while it is enabled, and nothing but such a command is taken.
TEST_F(PosFileTest, ASecondStartHandsItsCommandToTheRunningProgram)
{
    const QString path = workDir.filePath("handed.pos");
    const auto secondStart = [this](const QStringList& args) {
        CTolvexApp* second = NewApp(args);
        EXPECT_FALSE(second->InitInstance());
        EXPECT_EQ(second->GetMainFrame(), nullptr);
        Pump();
    };

    // Nothing picked: the command is disabled and opens nothing.
    secondStart({"--command", "3253"});
    EXPECT_TRUE(BoxTexts().isEmpty());

    AddPickedRect(10, 20, 40, 60);
    Choose(path);
    secondStart({"--command", "3253"});
    EXPECT_TRUE(BoxTexts().isEmpty()) << "no \"Software is open !\" when the command was handed";
    ASSERT_TRUE(QFileInfo::exists(path));
    CQIniFile ini(path);
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_DOUBLE_EQ(ini.GetValueF("SIZE", "X"), 30.0);

    // Without a command the second start is refused as ever.
    AnswerBoxes({IDOK});
    secondStart({});
    EXPECT_EQ(BoxTexts(), QStringList{"Software is open !"});

    // The user's alone.
    const QFileInfo socket(CTolvexApp::CommandServerName());
    ASSERT_TRUE(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socket.permissions() & others, 0);
    EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions() & others, 0);

    // Other programs' words on the socket: each connection is closed and nothing runs.
    const QByteArray refused[] = {"COMMAND 57665\n", "COMMAND 3253 3253\n", "HELLO\n",
                                  "COMMAND -3253\n", QByteArray(4096, 'C')};
    for (const QByteArray& words : refused) {
        SCOPED_TRACE(words.left(24).toStdString());
        QLocalSocket peer;
        peer.connectToServer(CTolvexApp::CommandServerName());
        ASSERT_TRUE(peer.waitForConnected(HANG_MS));
        peer.write(words);
        ASSERT_TRUE(peer.waitForBytesWritten(HANG_MS));
        EXPECT_TRUE(PumpUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }, "the program to close the connection"));
    }
    EXPECT_NE(gf_GetMainFrame(), nullptr);
}

// A command handed over while a modal window is open waits until it has closed; the window's
// own event loop never runs it.
TEST_F(PosFileTest, ACommandHandedOverDuringAModalWindowWaitsForItToClose)
{
    const QString path = workDir.filePath("moved.pos");
    WritePos(path, "[POS]\nX=0\nY=0\n[SIZE]\nX=30\nY=40\n");
    AddPickedRect(10, 20, 40, 60);
    CDialog open;
    ExpectModal([&](CDialog& d) {
        CTolvexApp* second = NewApp({"--command", "3252"});
        EXPECT_FALSE(second->InitInstance());
        for (int i = 0; i < 30; ++i) {
            QThread::msleep(10);
            Pump();
        }
        ExpectBox(dm->GetPickBox(), 10, 20, 40, 60);
        d.EndDialog(IDOK);
    });
    Choose(path);
    open.DoModal();
    ASSERT_TRUE(PumpUntil([] { return CUiScript::PendingModals() == 0; }, "the handed-over command's file dialog"));
    ExpectBox(dm->GetPickBox(), 0, 0, 30, 40);
}

} // namespace
