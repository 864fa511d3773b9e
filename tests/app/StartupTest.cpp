#include "app/DlgLogin.h"
#include "app/DlgOpenFile.h"
#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/RecentFileList.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/fennix/text/EntText.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "settings/DlgPassword.h"
#include "tests/support/AppTest.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/OtherProgramLock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The kernel's flock where the file system keeps no lock at all.
int NoFlock(int, int)
{
    errno = ENOLCK;
    return -1;
}

class StartupTest : public AppTest
{
protected:
    // A serial text "SN" at 1108 in app's document, saved as job (null: not saved).
    static CEntText* SavedSerial(CTolvexApp* app, const QString& job)
    {
        auto* text = new CEntText;
        text->m_bVarText = 1;
        text->m_nVarKind = VARTEXT_SERIAL;
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1108");
        text->SetName(QStringLiteral("SN"));
        text->UpdateValue();
        AddPicked(text);
        return app->GetDocument()->DoSave(job) ? text : nullptr;
    }
    // A run on job whose program dies once its first part, LOT "1108", is sent: its text was
    // renamed LOT and not saved, so the record keeps the document as the run had it.
    void LeaveUnsavedRun(const QString& job)
    {
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        CEntText* text = SavedSerial(app, job);
        ASSERT_NE(text, nullptr);
        text->SetName(QStringLiteral("LOT"));
        gf_GetFennix()->SetModifyFlag(1);
        CRunRecord record;
        record.SettleAndBegin(gf_GetFennix(), job, false);
        CPartTexts part;
        part.Add(text);
        ASSERT_TRUE(record.Sent(part, QStringLiteral("LOT \"1108\"")));
        // The program dies: the record stays as it is on disk.
        gf_GetFennix()->SetModifyFlag(0);
        app->GetDocument()->SetModifiedFlag(false);
        app->ExitInstance();
    }
    // Writes the configuration file under its default name with the given keys changed.
    void WriteCfg(void (*change)(CTolvexCfg&))
    {
        CTolvexCfg cfg;
        change(cfg);
        ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &cfg));
    }
    // Makes a document file with the program itself, which ends again.
    void MakeDocument(const QString& path)
    {
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->GetDocument()->DoSave(path));
        app->ExitInstance();
    }
};

TEST_F(StartupTest, FreshWorkDirWritesDefaultsAndReachesPick)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());

    EXPECT_FALSE(workDir.readFile(gf_GetCfgFileName()).isEmpty());
    EXPECT_FALSE(workDir.readFile("user.dat").isEmpty());
    EXPECT_EQ(gf_GetCfg(), CTolvexApp::GetCfgRecord());
    ASSERT_NE(gf_GetUserMgr(), nullptr);
    EXPECT_EQ(CTolvexApp::GetFaceType(), 0);   // no res/param.ini in the test directory

    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(gf_GetMainFrame(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(frame->GetActiveView(), nullptr);
    ASSERT_NE(gf_GetCmdMgr(), nullptr);
    EXPECT_EQ(gf_GetCmdMgr()->GetCurCmdName(), "PICK");
    EXPECT_EQ(gf_GetCmdMgr()->GetDefaultNavDlg(), frame->GetNavDefault());
    EXPECT_TRUE(frame->IsAutoSaveTimerActive());
    EXPECT_EQ(CTolvexApp::GetVersionString(), "2.14.10");
    EXPECT_EQ(frame->windowTitle(), "2.14.10 - No title");
    ASSERT_TRUE(app->GetDocument()->DoSave(workDir.filePath("part.tlx")));
    EXPECT_EQ(frame->windowTitle(), "2.14.10 - part.tlx");

    // The command manager writes its panes into the frame's status bar.
    gf_GetCmdMgr()->ShowTip("hello", 1);
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_TIP), "hello");
    // The snap panes show the configuration from the start.
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPOBJECT), "Object:Off");
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPGUILDLINE), "Guildline:Off");
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPGRID), "Snap Grid:Off");

    // The association is written into the redirected data folder.
    const QString desktop = workDir.filePath("xdg-data/applications/Tolvex2.Document.desktop");
    const QString mime = workDir.filePath("xdg-data/mime/packages/Tolvex2.Document.xml");
    EXPECT_TRUE(QFile::exists(desktop));
    QFile m(mime);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    EXPECT_TRUE(m.readAll().contains("*.tlx"));
}

// The association's MIME package is compiled into the database desktops read, by the system's
// tool found on the PATH; a tool that fails or is missing does not hold up start-up.
TEST_F(StartupTest, MimePackageIsCompiledForTheDesktop)
{
    const QByteArray oldPath = qgetenv("PATH");
    const QString tools = workDir.filePath("tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    const QString tool = tools + "/update-mime-database";
    const QString called = tools + "/called";
    const struct
    {
        const char* name;
        const char* script;   // null: no such program
        bool runs;
    } cases[] = {
        // Builtins only: the PATH holds nothing else.
        {"compiles", "printf '%s\\n' \"$@\" > \"${0%/*}/called\"", true},
        {"tool fails", "exit 3", false},
        {"tool missing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tool);
        QFile::remove(called);
        QDir(workDir.filePath("xdg-data/mime")).removeRecursively();
        if (c.script) {
            ASSERT_TRUE(workDir.writeFile("tools/update-mime-database", QByteArray("#!/bin/sh\n") + c.script + "\n"));
            QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", tools.toUtf8());
        CTolvexApp* app = NewApp();
        const bool started = app->InitInstance();
        qputenv("PATH", oldPath);
        EXPECT_TRUE(started);
        EXPECT_EQ(QString::fromUtf8(workDir.readFile("tools/called")),
                  c.runs ? workDir.filePath("xdg-data/mime") + "\n" : QString());
        app->ExitInstance();
    }

    const struct
    {
        const char* path;
        const char* exec;
    } quotes[] = {
        {"/opt/Tolvex2/Tolvex2", "\"/opt/Tolvex2/Tolvex2\""},
        {"/opt/100%/a b/Tolvex2", "\"/opt/100%%/a b/Tolvex2\""},
        {"/o$t/\"q\"/`x`/b\\s", "\"/o\\\\$t/\\\\\"q\\\\\"/\\\\`x\\\\`/b\\\\\\\\s\""},
    };
    for (const auto& q : quotes)
        EXPECT_EQ(CTolvexApp::DesktopExecQuote(q.path), q.exec) << q.path;
}

TEST_F(StartupTest, ReadsFaceTypeAndConfigurationName)
{
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nFACETYPE=2\n"));
    ASSERT_TRUE(workDir.writeFile("custom.ini", "[CFG]\nNAME=mine.cfg\n"));
    ASSERT_TRUE(NewApp()->InitInstance());
    EXPECT_EQ(CTolvexApp::GetFaceType(), 2);
    EXPECT_TRUE(QFile::exists(workDir.filePath("mine.cfg")));
}

TEST_F(StartupTest, DamagedConfigurationAndUserFileAreKeptAside)
{
    ASSERT_TRUE(workDir.writeFile(gf_GetCfgFileName(), "not a configuration"));
    ASSERT_TRUE(workDir.writeFile("user.dat", "not a user file"));
    ASSERT_TRUE(NewApp()->InitInstance());
    EXPECT_EQ(workDir.readFile(gf_GetCfgFileName() + ".bad"), "not a configuration");
    EXPECT_EQ(workDir.readFile("user.dat.bad"), "not a user file");
    CTolvexCfg reread;
    EXPECT_NE(ReadTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &reread), 0);
}

TEST_F(StartupTest, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    CTolvexApp* first = NewApp();
    ASSERT_TRUE(first->InitInstance());

    AnswerBoxes({IDOK});
    CTolvexApp* second = NewApp();
    EXPECT_FALSE(second->InitInstance());
    EXPECT_EQ(BoxTexts(), QStringList{"Software is open !"});
    EXPECT_EQ(second->GetMainFrame(), nullptr);
    EXPECT_EQ(gf_GetMainFrame(), first->GetMainFrame());   // the first copy is untouched

    first->ExitInstance();
    second->ExitInstance();
    EXPECT_TRUE(NewApp()->InitInstance());
}

// The run folder an import left when its program died, holding a copy of the file it read,
// goes as the program starts again; one of a program that runs stays.
TEST_F(StartupTest, ARunFolderLeftByADeadProgramGoesAtStart)
{
    QTemporaryDir room;
    ASSERT_TRUE(room.isValid());
    const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", room.path().toUtf8());
    // A process that has ended: its id names no process any more.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const QString left = QStringLiteral("tolvex-ps-%1-aBc123").arg(dead), live = QStringLiteral("tolvex-ps-%1-dEf456").arg(getpid());
    QDir r(room.path());
    ASSERT_TRUE(r.mkdir(left) && r.mkdir(live));
    QFile copy(r.filePath(left + QStringLiteral("/document.ps")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("%!PS\n") == 5);
    copy.close();
    const bool started = NewApp()->InitInstance();
    hadTmpDir ? qputenv("TMPDIR", tmpDir) : qunsetenv("TMPDIR");
    ASSERT_TRUE(started);
    EXPECT_EQ(r.entryList({QStringLiteral("tolvex-ps-*")}, QDir::Dirs), QStringList{live});
}

TEST_F(StartupTest, OnlyAMissingCommandLineFileEndsStartUp)
{
    ASSERT_TRUE(workDir.writeFile("damaged.tlx", "not a document at all"));
    const struct
    {
        const char* file;
        bool starts;
        const char* message;   // contained in the one message shown
    } cases[] = {
        {"nothere.tlx", false, "nothere.tlx"},
        {"damaged.tlx", true, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        AnswerBoxes({IDOK});
        CTolvexApp* app = NewApp({workDir.filePath(c.file)});
        EXPECT_EQ(app->InitInstance(), c.starts);
        ASSERT_EQ(BoxTexts().size(), 1);
        EXPECT_TRUE(BoxTexts()[0].contains(c.message)) << BoxTexts()[0].toStdString();
        if (c.starts) {
            EXPECT_TRUE(app->GetMainFrame()->isVisible());
            EXPECT_EQ(app->GetDocument()->GetPathName(), QString());
            EXPECT_EQ(app->GetDocument()->GetTitle(), "No title");
            EXPECT_EQ(gf_GetFennix()->GetChildHead(), nullptr);
            EXPECT_FALSE(app->GetDocument()->IsModified());
        } else {
            EXPECT_FALSE(app->GetMainFrame() && app->GetMainFrame()->isVisible());
        }
        app->ExitInstance();
        ExpectUiScriptsUsed();
    }
}

TEST_F(StartupTest, CommandLineFileIsOpened)
{
    const QString path = workDir.filePath("part.tlx");
    ASSERT_NO_FATAL_FAILURE(MakeDocument(path));
    CTolvexApp* app = NewApp({"-style", path});   // options are not file names
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->GetDocument()->GetPathName(), path);
}

TEST_F(StartupTest, LastFileIsReopenedOnlyWhenEnabled)
{
    const QString path = workDir.filePath("last.tlx");
    ASSERT_NO_FATAL_FAILURE(MakeDocument(path));
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        ASSERT_TRUE(workDir.writeFile("custom.ini", QByteArray("[LOADTLXFILE]\nENABLE=")
                                                        + (enabled ? "1" : "0") + "\nFILE="
                                                        + path.toUtf8() + "\n"));
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->GetDocument()->GetPathName(), enabled ? path : QString());
        app->ExitInstance();
    }
}

TEST_F(StartupTest, RecentFilesFollowTheDocumentsAndSurviveARestart)
{
    const QString a = workDir.filePath("a.tlx");
    const QString b = workDir.filePath("b & c.tlx");
    const auto entries = [](CTolvexApp* app) {
        CMenuRouter* router = app->GetMainFrame()->GetMenuRouter();
        router->UpdateAll();
        QStringList shown;
        for (int id = CMainFrame::ID_FILE_MRU_FIRST; id <= CMainFrame::ID_FILE_MRU_LAST; ++id) {
            QAction* action = router->GetAction(id);
            if (action->isVisible())
                shown << action->text() + (action->isEnabled() ? "" : " (disabled)");
        }
        return shown;
    };
    {
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(entries(app), QStringList{"Recent File (disabled)"});
        ASSERT_TRUE(app->GetDocument()->DoSave(a));
        ASSERT_TRUE(app->GetDocument()->DoSave(b));
        // The menu shows the list's own texts, which shorten a long path (the test's folder may be
        // deep): their rule has its own test below.
        const CRecentFileList* recent = app->GetRecentFileList();
        EXPECT_EQ(recent->GetAt(0), b);
        EXPECT_EQ(recent->GetAt(1), a);
        EXPECT_EQ(entries(app), (QStringList{recent->GetMenuText(0), recent->GetMenuText(1)}));
        app->ExitInstance();
    }
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 2);

    // The second entry opens its document, which moves to the head.
    EXPECT_TRUE(app->GetMainFrame()->GetMenuRouter()->Execute(CMainFrame::ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(app->GetDocument()->GetPathName(), a);
    EXPECT_EQ(app->GetRecentFileList()->GetAt(0), a);

    // A document that is gone is reported and leaves the list.
    ASSERT_TRUE(QFile::remove(b));
    AnswerBoxes({IDOK});
    app->GetMainFrame()->GetMenuRouter()->Execute(CMainFrame::ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ(app->GetDocument()->GetPathName(), a);
    ExpectUiScriptsUsed();

    // The save asked for before the open puts a new name at the head: the gone document still
    // is the entry that leaves.
    const QString c = workDir.filePath("c.tlx");
    ASSERT_TRUE(app->GetDocument()->DoSave(b));
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(app->GetDocument()->OnNewDocument());
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("Add rect");
    (new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)))->UD_AddToChildTail(dm);
    dm->EndUndo();
    AnswerBoxes({IDYES, IDOK});
    ExpectModal<CDlgOpenFile>([c](CDlgOpenFile& d) {
        d.SetFileName(c);
        d.accept();
    });
    app->GetMainFrame()->GetMenuRouter()->Execute(CMainFrame::ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(BoxTexts().size(), 2);
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 2);
    EXPECT_EQ(app->GetRecentFileList()->GetAt(0), c);
    EXPECT_EQ(app->GetRecentFileList()->GetAt(1), b);
}

// A recent file's menu text is "&n " and its path; a path longer than the menu's room keeps its
// start and its whole file name, "..." between them, and an '&' in it is no mnemonic.
TEST(RecentFileMenuText, ALongPathKeepsItsStartAndItsFileName)
{
    constexpr int ROOM = 60;
    const struct
    {
        const char* name;
        QString path;
        bool shortened;
    } cases[] = {
        {"a short path, whole", "/jobs/part.tlx", false},
        {"a path of the menu's room, whole", "/" + QString(ROOM - 10, 'd') + "/part.tlx", false},
        {"one character more, shortened", "/" + QString(ROOM - 9, 'd') + "/part.tlx", true},
        {"a deep folder", "/" + QString(200, 'd') + "/b & c.tlx", true},
        {"an '&' in the kept start", "/a&b/" + QString(200, 'd') + "/part.tlx", true},
        {"a file name longer than the room", "/d/" + QString(ROOM + 20, 'n') + ".tlx", true},
        // The cut falls between the two code units of a character outside the basic plane.
        {"a character of two code units at the cut", "/" + QString(ROOM - 14, 'd') + QString::fromUtf8("\xF0\x9F\x94\xA7") + QString(200, 'd') + "/part.tlx", true},
    };
    TestWorkDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecentFileList list(4, dir.filePath("profile.ini"));
        list.Add(c.path);
        list.Add("/other.tlx");
        const QString text = list.GetMenuText(1);
        ASSERT_TRUE(text.startsWith("&2 ")) << text.toStdString();
        const QString shown = text.mid(3).replace("&&", "&");
        const QString name = QFileInfo(c.path).fileName();
        if (!c.shortened) {
            EXPECT_EQ(shown, c.path);
            continue;
        }
        const qsizetype cut = shown.indexOf("...");
        ASSERT_GE(cut, 0) << shown.toStdString();
        EXPECT_TRUE(c.path.startsWith(shown.left(cut)));
        EXPECT_EQ(shown.mid(cut + 3), "/" + name);
        EXPECT_LE(shown.size(), std::max<qsizetype>(ROOM, name.size() + 4));
        EXPECT_EQ(text.count("&") - 1, 2 * shown.count("&")) << "every '&' doubled";
        EXPECT_EQ(QString::fromUtf8(text.toUtf8()), text) << "no character cut in two";
    }
}

// A document whose file was renamed while it was open takes the new name, in the title and in
// the recent list, where the old name no longer stands; a Save As leaves the file it came from.
TEST_F(StartupTest, ARenamedDocumentTakesItsNewNameInTheRecentList)
{
    const QString a = workDir.filePath("a.tlx"), renamed = workDir.filePath("renamed.tlx"), as = workDir.filePath("as.tlx");
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->GetDocument()->DoSave(a));
    ASSERT_TRUE(QFile::rename(a, renamed));
    app->GetDocument()->SyncPathName();
    EXPECT_EQ(app->GetDocument()->GetPathName(), renamed);
    const CRecentFileList* recent = app->GetRecentFileList();
    ASSERT_EQ(recent->GetCount(), 1);
    EXPECT_EQ(recent->GetAt(0), renamed);
    ASSERT_TRUE(app->GetDocument()->DoSave(as));
    ASSERT_EQ(recent->GetCount(), 2);
    EXPECT_EQ(recent->GetAt(0), as);
    EXPECT_EQ(recent->GetAt(1), renamed);
}

// Login: the default user file gets its administrator password from custom.ini.
class LoginTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        CDlgLogin::ResetTries();
        ASSERT_TRUE(workDir.writeFile("custom.ini", "[USER]\nDEFAULTPASSWORD=Secret\n"));
        WriteCfg([](CTolvexCfg& c) { c.m_bUserLogin = 1; });
    }

    static void Type(const QString& password)
    {
        ExpectModal<CDlgLogin>([password](CDlgLogin& d) {
            EXPECT_EQ(d.GetCurSel(CDlgLogin::IDC_USER), 0);
            d.SetDlgItemText(CDlgLogin::IDC_PASSWORD, password);
            d.PressButton(IDOK);
        });
    }

    CTolvexApp* NewLoginApp()
    {
        CTolvexApp* app = NewApp();
        app->SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); });
        return app;
    }
};

TEST_F(LoginTest, CancelEndsStartUpBeforeAnyWindow)
{
    ExpectModal<CDlgLogin>([](CDlgLogin& d) { d.PressButton(IDCANCEL); });
    EXPECT_FALSE(NewLoginApp()->InitInstance());
    EXPECT_EQ(gf_GetMainFrame(), nullptr);
    EXPECT_FALSE(QFile::exists(workDir.filePath("login.txt")));
}

TEST_F(LoginTest, EachLoginAppendsOneLine)
{
    for (int i = 0; i < 2; ++i) {
        Type("Secret");
        CTolvexApp* app = NewLoginApp();
        ASSERT_TRUE(app->InitInstance());
        app->ExitInstance();
    }
    const QString line = "(2024/3/5 9:7:2) " + QString::fromLatin1(TOLVEX_ADMIN_USER_NAME) + " Login\n";
    EXPECT_EQ(QString::fromUtf8(workDir.readFile("login.txt")), line + line);
    EXPECT_EQ(CTolvexApp::FormatLoginLine(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), "Ö"),
              "(2024/12/31 23:59:0) Ö Login");
}

TEST_F(LoginTest, ThreeWrongPasswordsEndStartUp)
{
    // Case and blanks count; the allowance is the program run's, not the dialog's.
    ExpectModal<CDlgLogin>([](CDlgLogin& d) {
        for (const char* pwd : {"secret", "Secret "}) {
            d.SetDlgItemText(CDlgLogin::IDC_PASSWORD, pwd);
            d.PressButton(IDOK);
        }
        d.SetDlgItemText(CDlgLogin::IDC_PASSWORD, "Secret");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK, IDOK});
    ASSERT_TRUE(NewLoginApp()->InitInstance());
    EXPECT_EQ(BoxTexts(), (QStringList{"The password is incorrect!", "The password is incorrect!"}));
    EXPECT_EQ(CDlgLogin::GetTriesLeft(), 1);
    m_apps.back()->ExitInstance();

    Type("wrong");
    AnswerBoxes({IDOK});
    EXPECT_FALSE(NewLoginApp()->InitInstance());
    EXPECT_EQ(gf_GetMainFrame(), nullptr);
}

TEST_F(LoginTest, UserWithoutPasswordIsRefusedAndToldHowToGetOne)
{
    {
        QUserMgr users;
        users.SetDefault("Secret");
        auto* op = new QUser;
        op->SetName("op");
        op->SetPassword("");
        users.AddUser(op);
        ASSERT_EQ(users.SaveFile(gf_GetUserParamFileName()), 1);
    }
    ExpectModal<CDlgLogin>([](CDlgLogin& d) {
        d.SetCurSel(CDlgLogin::IDC_USER, 1);
        d.PressButton(IDOK);
        d.SetCurSel(CDlgLogin::IDC_USER, 0);
        d.SetDlgItemText(CDlgLogin::IDC_PASSWORD, "Secret");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    ASSERT_TRUE(NewLoginApp()->InitInstance());
    EXPECT_EQ(BoxTexts(), QStringList{"op has no password and cannot log in. An administrator sets one "
                                      "in File > System parameter > User manager > Modify."});
    EXPECT_EQ(gf_GetCurUserName(), TOLVEX_ADMIN_USER_NAME);
    EXPECT_EQ(CDlgLogin::GetTriesLeft(), CDlgLogin::MAX_TRIES) << "no try is used up";
}

TEST_F(LoginTest, FirstStartAsksTheAdministratorToSetAPassword)
{
    ASSERT_TRUE(workDir.writeFile("custom.ini", ""));   // no default password
    const QString ask = "Login is on, but Administrator has no password. Set the password now; "
                        "it is asked for at every start.";

    // Cancelling ends start-up, and the next start asks again.
    ExpectModal<CDlgPassword>([](CDlgPassword& d) { d.PressButton(IDCANCEL); });
    AnswerBoxes({IDOK});
    EXPECT_FALSE(NewLoginApp()->InitInstance());
    EXPECT_EQ(gf_GetMainFrame(), nullptr);
    EXPECT_EQ(BoxTexts(), QStringList{ask});
    m_apps.back()->ExitInstance();

    ExpectModal<CDlgPassword>([](CDlgPassword& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgPassword::IDC_NAME), TOLVEX_ADMIN_USER_NAME);
        d.PressButton(IDOK);
        d.SetDlgItemText(CDlgPassword::IDC_PWD, "N3w pass");
        d.SetDlgItemText(CDlgPassword::IDC_CONFIRM, "N3w pass");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK, IDOK});
    ASSERT_TRUE(NewLoginApp()->InitInstance());
    EXPECT_EQ(BoxTexts(), (QStringList{ask, ask, "Password is null!"}));
    EXPECT_EQ(gf_GetCurUserName(), TOLVEX_ADMIN_USER_NAME);
    EXPECT_EQ(QString::fromUtf8(workDir.readFile("login.txt")),
              "(2024/3/5 9:7:2) " + QString::fromLatin1(TOLVEX_ADMIN_USER_NAME) + " Login\n");
    m_apps.back()->ExitInstance();

    // Kept hashed like every password, and asked for at the next start.
    EXPECT_FALSE(workDir.readFile("user.dat").contains("N3w pass"));
    Type("N3w pass");
    ASSERT_TRUE(NewLoginApp()->InitInstance());
    EXPECT_EQ(gf_GetCurUserName(), TOLVEX_ADMIN_USER_NAME);
}

TEST_F(StartupTest, ShutDownClearsTheRegistryAndReleasesTheLock)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    app->ExitInstance();
    EXPECT_EQ(gf_GetMainFrame(), nullptr);
    EXPECT_EQ(gf_GetCmdMgr(), nullptr);
    EXPECT_EQ(gf_GetFennix(), nullptr);
    EXPECT_EQ(gf_GetUndoMgr(), nullptr);
    EXPECT_EQ(gf_GetDrawDC(), nullptr);
    EXPECT_EQ(gf_GetActiveWnd(), nullptr);
    EXPECT_EQ(gf_GetUserMgr(), nullptr);
    EXPECT_EQ(gf_GetWinApp(), nullptr);
    EXPECT_FALSE(QFile::exists(CTolvexApp::InstanceLockPath()));
    app->ExitInstance();   // twice is harmless
}

TEST_F(StartupTest, SettingsThatCannotBeWrittenAtShutDownAreReportedOnce)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    // A folder where the settings file would go takes no file.
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("custom.ini")));
    AnswerBoxes({IDOK});
    app->ExitInstance();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains(workDir.filePath("custom.ini"), Qt::CaseInsensitive));
}

TEST_F(StartupTest, ExitProgramRunsWhenTheFrameGoes)
{
    const QString marker = workDir.filePath("exited");
    ASSERT_TRUE(NewApp()->InitInstance());
    CTolvexApp::GetCfgRecord()->m_strExitProgram = "touch \"" + marker + "\"";
    m_apps.back()->ExitInstance();
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(marker); }, "the exit program's file"));
    EXPECT_FALSE(CTolvexApp::RunProgram("   "));
}

// Autosave: each row is a run of timer ticks (minutes) with the document's state.
struct AutoSaveCase
{
    const char* name;
    int enabled;
    int interval;
    bool modified;
    bool activeIsView;
    int ticks;
    bool saved;      // whether the autosave file exists afterwards
    int countAfter;  // the tick count afterwards
};

class AutoSaveTest : public StartupTest, public ::testing::WithParamInterface<AutoSaveCase>
{};

TEST_P(AutoSaveTest, Ticks)
{
    const AutoSaveCase& c = GetParam();
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CTolvexCfg* cfg = CTolvexApp::GetCfgRecord();
    cfg->m_bAutoSave = c.enabled;
    cfg->m_nAutoSaveInterval = c.interval;
    CMainFrame* frame = app->GetMainFrame();
    if (c.modified)
        gf_GetFennix()->SetModifyFlag(1);
    ASSERT_EQ(app->GetDocument()->IsModified(), c.modified);
    QWidget other;
    if (!c.activeIsView)
        gf_SetActiveWnd(&other);
    const QString file = workDir.filePath("AUTOSAVE.TLX");

    for (int i = 0; i < c.ticks; ++i)
        frame->OnTimer(CMainFrame::AUTOSAVE_TIMER);
    EXPECT_EQ(QFile::exists(file), c.saved);
    EXPECT_EQ(frame->GetAutoSaveTicks(), c.countAfter);
    EXPECT_TRUE(frame->IsAutoSaveTimerActive());
    if (c.saved) {
        // Not the document's own file: its name and modified state stay.
        EXPECT_TRUE(app->GetDocument()->IsModified());
        EXPECT_TRUE(app->GetDocument()->GetPathName().isEmpty());
    }
    gf_SetActiveWnd(frame->GetActiveView());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSaveTest,
    ::testing::Values(AutoSaveCase{"BeforeInterval", 1, 5, true, true, 4, false, 4},
                      AutoSaveCase{"AtInterval", 1, 5, true, true, 5, true, 0},
                      AutoSaveCase{"WrapsAgain", 1, 5, true, true, 7, true, 2},
                      AutoSaveCase{"NotModified", 1, 5, false, true, 5, false, 0},
                      AutoSaveCase{"Off", 0, 5, true, true, 6, false, 1},
                      AutoSaveCase{"DialogActive", 1, 2, true, false, 2, false, 0},
                      AutoSaveCase{"EveryMinute", 1, 1, true, true, 1, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AutoSaveFallsBackAndReportsAFailureOnce)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CTolvexCfg* cfg = CTolvexApp::GetCfgRecord();
    cfg->m_bAutoSave = 1;
    cfg->m_nAutoSaveInterval = 1;
    CMainFrame* frame = app->GetMainFrame();
    gf_GetFennix()->SetModifyFlag(1);

    // The work folder takes no file here: a folder stands where the file would go.
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("AUTOSAVE.TLX/x")));
    const QString fallback = workDir.filePath("data");
    frame->SetAutoSaveFallbackDir(fallback);
    frame->OnTimer(CMainFrame::AUTOSAVE_TIMER);
    EXPECT_EQ(frame->GetLastAutoSavePath(), fallback + "/AUTOSAVE.TLX");
    EXPECT_TRUE(QFile::exists(fallback + "/AUTOSAVE.TLX"));

    // Neither place takes it: one message, not one a minute.
    ASSERT_TRUE(workDir.writeFile("blocked", "file, not a folder"));
    frame->SetAutoSaveFallbackDir(workDir.filePath("blocked/sub"));
    AnswerBoxes({IDOK});
    frame->OnTimer(CMainFrame::AUTOSAVE_TIMER);
    frame->OnTimer(CMainFrame::AUTOSAVE_TIMER);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("AUTOSAVE.TLX"));
    EXPECT_TRUE(frame->IsAutoSaveTimerActive());
}

TEST_F(StartupTest, CloseAsksToSaveAChangedDrawing)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    gf_GetFennix()->SetModifyFlag(1);
    app->GetDocument()->SetModifiedFlag(false);
    AnswerBoxes({IDCANCEL});
    EXPECT_FALSE(app->GetMainFrame()->close());
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
}

// Guide lines are saved with the drawing but make no undo step: adding one from a ruler,
// moving it and dragging it out of the window with the pick tool each make close ask to save.
TEST_F(StartupTest, CloseAsksToSaveAfterEachGuideLineChange)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    CCmdMgr* mgr = gf_GetCmdMgr();
    CFennix* dm = gf_GetFennix();
    CDrawDC* dc = gf_GetDrawDC();
    ASSERT_TRUE(mgr && dm && dc);
    const Box2d box = dc->GetLogWndBox();
    const double x = (box.x1 + box.x2) / 2, y = (box.y1 * 3 + box.y2) / 4;
    const auto dev = [dc](double px, double py) { return dc->LPtoDP(Pt2d(px, py)).toPoint(); };
    const QString path = workDir.filePath("guides.tlx");

    const struct
    {
        const char* name;
        std::function<void()> change;
        int lines;
    } cases[] = {
        {"add from the ruler",
         [&] {
             mgr->Run("GUILDLINE", 0, 0);
             mgr->OnMouseMove(MK_LBUTTON, dev(x, y));
             mgr->OnLButtonUp(0, dev(x, y));
         },
         1},
        {"move with the pick tool",
         [&] {
             mgr->OnLButtonDown(MK_LBUTTON, dev(x, y));
             mgr->OnMouseMove(MK_LBUTTON, dev(x, y + 5));
             mgr->OnLButtonUp(0, dev(x, y + 5));
         },
         1},
        {"drag out of the window",
         [&] {
             const QPoint at = dev(x, y + 5);
             mgr->OnLButtonDown(MK_LBUTTON, at);
             mgr->OnMouseMove(MK_LBUTTON, QPoint(at.x(), -20));
             mgr->OnLButtonUp(0, QPoint(at.x(), -20));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app->GetDocument()->DoSave(path));
        ASSERT_FALSE(app->GetDocument()->IsModified());
        c.change();
        ASSERT_EQ(dm->GetGuildLineCount(), c.lines);
        const qsizetype asked = BoxTexts().size();
        AnswerBoxes({IDCANCEL});
        EXPECT_FALSE(app->GetMainFrame()->close());
        EXPECT_EQ(BoxTexts().size(), asked + 1) << "close asks to save";
        EXPECT_EQ(gf_GetUndoMgr()->GetCurrUndoTimes(), 0);
    }
}

}  // namespace

// A start that opens a document a run left unfinished settles it, and tells so over the main
// window once it stands, never over the splash before it.
TEST_F(StartupTest, ASettleAtStartIsToldOnceTheMainWindowStands)
{
    const QString job = workDir.filePath("job.tlx");
    {
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        CEntText* text = SavedSerial(app, job);
        ASSERT_NE(text, nullptr);
        // Sent, never known marked: the program died with the board going on.
        CRunRecord record;
        record.Begin(CRunRecord::PathFor(job, gf_GetFennix()), job, false);
        CPartTexts part;
        part.Add(text);
        ASSERT_TRUE(record.Sent(part, QStringLiteral("SN \"1108\"")));
        app->ExitInstance();
    }
    ASSERT_TRUE(QFile::exists(job + ".run"));
    AnswerBoxes({IDOK});
    CTolvexApp* app = NewApp({job});
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(BoxTexts(), QStringList()) << "told before the window stands";
    Pump();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("SN \"1108\": they stay used"))) << BoxTexts()[0].toStdString();
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    // Kept until the document that holds what it knew is saved.
    EXPECT_TRUE(QFile::exists(job + ".run"));
    ASSERT_TRUE(app->GetDocument()->DoSave(job));
    EXPECT_FALSE(QFile::exists(job + ".run"));
}

// A start without a document gives back the job of a run the program did not finish, as the run
// had it: an edit not saved before the run (a new name) is there, the text past the part sent,
// the document modified and named after its file.
TEST_F(StartupTest, AStartWithoutADocumentGivesBackTheJobOfARunLeftUnfinished)
{
    const QString job = workDir.filePath("job.tlx");
    ASSERT_NO_FATAL_FAILURE(LeaveUnsavedRun(job));
    ASSERT_TRUE(QFile::exists(job + ".run"));
    AnswerBoxes({IDOK});
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    Pump();
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("LOT \"1108\": they stay used"))) << BoxTexts()[0].toStdString();
    const auto* text = dynamic_cast<const CEntText*>(gf_GetFennix()->GetChildHead());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("1109"));
    EXPECT_EQ(text->GetName(), QStringLiteral("LOT"));
    EXPECT_EQ(QFileInfo(gf_GetCurFileName()).fileName(), QStringLiteral("job.tlx"));
    EXPECT_TRUE(app->GetDocument()->IsModified());
    ASSERT_TRUE(app->GetDocument()->DoSave(job));
    EXPECT_FALSE(QFile::exists(job + ".run"));
}

// A job given back without its file holds the lock of the file it came from, so that no other
// program marks that file meanwhile: the file its document held (named by the record of a run on
// it), or its own file renamed. Given back again after that run died, it holds it again.
TEST_F(StartupTest, AJobGivenBackWithoutItsFileHoldsTheFileItCameFrom)
{
    const QString job = workDir.filePath("job.tlx"), moved = workDir.filePath("mv.tlx");
    // Whether another open of path is kept out: the lock the program holds.
    const auto held = [](const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool out = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
        return out;
    };
    const struct
    {
        const char* name;
        bool backWithoutFile;   // the run's document: a job given back without a file, holding job.tlx
        bool renamed;           // job.tlx renamed after the run died
        const char* heldFile;
    } cases[] = {
        {"a run on a job given back without its file", true, false, "job.tlx"},
        {"the job's file renamed after its run died", false, true, "mv.tlx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : {"job.tlx", "mv.tlx", "out", "user-state"})
            QFile::remove(workDir.filePath(name)) || QDir(workDir.filePath(name)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(workDir.filePath("out")));
        {
            CTolvexApp* app = NewApp();
            ASSERT_TRUE(app->InitInstance());
            CEntText* text = SavedSerial(app, job);
            ASSERT_NE(text, nullptr);
            // Its values are listed: a document without a file keeps its record by that list.
            text->m_bExport = 1;
            text->m_strExportFile = workDir.filePath("out/marked.txt");
            if (c.backWithoutFile) {
                gf_SetCurFileName(QString());
                ASSERT_TRUE(gf_HoldDocumentJob(job));
            }
            gf_GetFennix()->SetModifyFlag(1);
            CRunRecord record;
            record.SettleAndBegin(gf_GetFennix(), gf_GetCurFileName(), false);
            CPartTexts part;
            part.Add(text);
            ASSERT_TRUE(record.Sent(part, QStringLiteral("SN \"1108\"")));
            // The program dies: the record stays as it is on disk, and its locks go.
            gf_GetFennix()->SetModifyFlag(0);
            app->GetDocument()->SetModifiedFlag(false);
            gf_LetGoOfDocumentJob();
            app->ExitInstance();
        }
        if (c.renamed)
            ASSERT_TRUE(QFile::rename(job, moved));
        const qsizetype told = BoxTexts().size();
        AnswerBoxes({IDOK});
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        Pump();
        ASSERT_EQ(BoxTexts().size(), told + 1);
        EXPECT_TRUE(BoxTexts().last().contains(QStringLiteral("SN \"1108\": they stay used")))
            << BoxTexts().last().toStdString();
        EXPECT_TRUE(held(workDir.filePath(c.heldFile)));
        gf_GetFennix()->SetModifyFlag(0);
        app->GetDocument()->SetModifiedFlag(false);
        gf_LetGoOfDocumentJob();
        app->ExitInstance();
    }
}

// A job moved to another folder, or renamed in its own, while another program holds it (a run's
// values its document holds, its lock following the file) stays that program's, whether the
// kernel takes locks there or only the note at the job's old place tells: a start without a
// document gives nothing of it back while that program lives, and gives it back once it is gone.
TEST_F(StartupTest, AStartWithoutADocumentLeavesAJobMovedAwayToTheProgramThatHoldsIt)
{
    const struct { const char* name; const char* movedTo; bool kernelLocks; } cases[] = {
        {"moved to another folder", "elsewhere/job.tlx", true},
        {"moved to another folder, no kernel locks", "elsewhere/job.tlx", false},
        {"renamed in its folder", "mv.tlx", true},
        {"renamed in its folder, no kernel locks", "mv.tlx", false},
    };
    const QString job = workDir.filePath("job.tlx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : {"job.tlx", "job.tlx.run", "job.tlx.lock", "mv.tlx", "elsewhere", "user-state"})
            QFile::remove(workDir.filePath(name)) || QDir(workDir.filePath(name)).removeRecursively();
        const QString moved = workDir.filePath(c.movedTo);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
        ASSERT_NO_FATAL_FAILURE(LeaveUnsavedRun(job));
        ASSERT_TRUE(QFile::exists(job + ".run"));
        // The holder: the moved file locked, its note beside the job's old place.
        ASSERT_TRUE(QFile::rename(job, moved));
        QProcess holder;
        holder.start(QStringLiteral("bash"), {QStringLiteral("-c"), LockedBy, moved});
        ASSERT_TRUE(holder.waitForStarted());
        while (!OtherProgramLock(holder.processId()).contains("\nsleep\n") && holder.state() == QProcess::Running)
            QThread::msleep(5);
        ASSERT_TRUE(workDir.writeFile("job.tlx.lock", OtherProgramLock(holder.processId()) + "holding\n"));
        const struct KernelLocks {
            FileLockCall was;
            ~KernelLocks() { gf_SetFileLockCall(was); }
        } kernel{gf_SetFileLockCall(c.kernelLocks ? nullptr : NoFlock)};
        {
            CTolvexApp* app = NewApp();
            ASSERT_TRUE(app->InitInstance());
            Pump();
            EXPECT_EQ(BoxTexts(), QStringList());
            EXPECT_EQ(gf_GetCurFileName(), QString());
            EXPECT_EQ(gf_GetFennix()->GetChildHead(), nullptr);
            app->ExitInstance();
        }
        EXPECT_TRUE(QFile::exists(job + ".run"));
        holder.kill();
        holder.waitForFinished();
        AnswerBoxes({IDOK});
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        Pump();
        ASSERT_EQ(BoxTexts().size(), 1);
        const auto* text = dynamic_cast<const CEntText*>(gf_GetFennix()->GetChildHead());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("1109"));
        gf_GetFennix()->SetModifyFlag(0);
        app->GetDocument()->SetModifiedFlag(false);
        gf_LetGoOfDocumentJob();
        app->ExitInstance();
        CUiScript::Reset();
    }
}

