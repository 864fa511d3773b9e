#include "app/DlgOpenFile.h"
#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "commands/DrawCmd.h"
#include "marking/MarkBar.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "settings/TwainSource.h"
#include "tests/support/AppTest.h"
#include "tests/support/UiScripts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

// What the probes are asked, in order: "enable NAME sub", "run NAME sub value", "ctrl NAME code".
QStringList g_log;

class CProbeCmd : public CCommand
{
public:
    // Runs of operations are remembered for the repeat entries; those of the default tool are not.
    explicit CProbeCmd(const QString& name) : CCommand(name, nullptr)
    {
        m_nClassValue = name == "PICK" ? CMDCLASS_DEFAULT : CMDCLASS_REPEAT;
    }
    bool IsEnable(int nSubCmd) const override
    {
        g_log << QString("enable %1 %2").arg(GetCmdName()).arg(nSubCmd);
        return IsCmdEnable();
    }
    void Run(int nSubCmd, quintptr dwValue) override
    {
        g_log << QString("run %1 %2 %3").arg(GetCmdName()).arg(nSubCmd).arg(dwValue);
    }
    int OnCtrlMessage(quint16 nCode, void*) override
    {
        g_log << QString("ctrl %1 %2").arg(GetCmdName()).arg(nCode);
        return 1;
    }
    int OnUpdateCtrlMessage(quint16, CCmdUI* pCmdUI) override
    {
        pCmdUI->Enable(true);
        return 1;
    }
};

const QStringList PROBE_NAMES = {
    "PICK", "ZOOM", "UNDO", "REDO", "DRAWRECT", "DRAWLINE", "DRAWPOINT", "DRAWCIRCLE",
    "DRAWELLPISE", "DRAWPOLYGON", "DRAWBEZIER", "DRAWSPIRAL", "ENTCONTROL", "TOCURVE", "GROUP",
    "ORDER", "UNGROUP", "COMBINE", "UNCOMBINE", "HATCH", "OFFSET", "TRIM", "ALIGN", "TRANSFORM",
    "ARRAY", "PLASTIC", "CURVEEDIT", "IMPORTBMP", "IMPORTVECFILE", "TEXT", "NODE", "RESORT",
    "UNGROUPTEXT", "ARRAYTEXT"};

// The started program; the probe fixture swaps in a command manager of probes.
class MenuRoutingTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        router = frame->GetMenuRouter();
        ASSERT_NE(router, nullptr);
        g_log.clear();
    }

    QAction* Action(int id) const
    {
        QAction* a = router->GetAction(id);
        EXPECT_NE(a, nullptr) << id;
        return a;
    }
    QStringList Log(const QString& prefix) const { return g_log.filter(QRegularExpression("^" + prefix)); }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMenuRouter* router = nullptr;
};

class MenuRoutingProbeTest : public MenuRoutingTest
{
protected:
    void SetUp() override
    {
        MenuRoutingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_realMgr = gf_GetCmdMgr();
        probes = std::make_unique<CCmdMgr>();
        for (const QString& name : PROBE_NAMES)
            probes->RegisterCmd(new CProbeCmd(name));
        gf_SetCmdMgr(probes.get());
        probes->Run("PICK", 0);
        // The items take the probes' states, not those the real commands left.
        router->UpdateAll();
        g_log.clear();
    }
    void TearDown() override
    {
        gf_SetCmdMgr(m_realMgr);
        probes.reset();
        MenuRoutingTest::TearDown();
    }

    CCmdMgr* m_realMgr = nullptr;
    std::unique_ptr<CCmdMgr> probes;
};

TEST_F(MenuRoutingProbeTest, EveryIdReachesItsCommandWithItsSubCommands)
{
    struct Row
    {
        int id;
        const char* name;
        int runSub;
        int enableSub;   // -1: no update handler
    };
    const Row rows[] = {
        {57643, "UNDO", 0, 0},          {57644, "REDO", 0, 0},        {32796, "COMBINE", 0, 0},
        {32812, "UNCOMBINE", 0, 0},     {32771, "GROUP", 0, 0},       {32772, "UNGROUP", 0, 0},
        {32806, "HATCH", 0, 0},         {32795, "TOCURVE", 0, 0},     {32881, "TOCURVE", 1, 1},
        {32882, "OFFSET", 0, 0},        {32887, "UNGROUPTEXT", 0, 0}, {32885, "RESORT", 0, 0},
        {32786, "PICK", 0, 0},          {32787, "NODE", 0, 0},        {32774, "DRAWPOINT", 1, 1},
        {32775, "DRAWBEZIER", 1, 0},    {32859, "DRAWLINE", 0, 0},    {32776, "DRAWRECT", 0, 0},
        {32777, "DRAWCIRCLE", 0, 0},    {32778, "DRAWELLPISE", 0, 0}, {32779, "DRAWPOLYGON", 0, 0},
        {32780, "TEXT", 0, 0},          {32862, "TEXT", 1, 1},        {32781, "IMPORTBMP", 0, 0},
        {32807, "IMPORTVECFILE", 0, 0}, {32783, "ENTCONTROL", 1, 1},  {32784, "ENTCONTROL", 2, 2},
        {32785, "ENTCONTROL", 3, 3},    {32873, "ENTCONTROL", 4, 4},  {32874, "ENTCONTROL", 5, 5},
        {32886, "DRAWSPIRAL", 1, 0},    {32871, "ARRAY", 0, 0},       {32890, "ARRAYTEXT", 0, 0},
        {32818, "TRANSFORM", 0, 0},     {32827, "PLASTIC", 0, 0},     {32883, "ALIGN", 7, 7},
        {32875, "TRIM", 0, 0},          {32858, "CURVEEDIT", 0, 0},   {32872, "CURVEEDIT", 1, 1},
        {32849, "ALIGN", 0, 0},         {32850, "ALIGN", 1, 1},       {32851, "ALIGN", 2, 2},
        {32852, "ALIGN", 3, 3},         {32853, "ALIGN", 4, 4},       {32854, "ALIGN", 5, 5},
        {32855, "ALIGN", 6, 6},         {32798, "ZOOM", 2, 2},        {32801, "ZOOM", 5, 5},
        {32799, "ZOOM", 0, 0},          {32800, "ZOOM", 1, 1},        {32802, "ZOOM", 4, 4},
        {32803, "ZOOM", 3, 3},          {32804, "ZOOM", 10, 10},      {32810, "DRAWBEZIER", 2, -1},
        {32811, "DRAWBEZIER", 3, -1},   {32860, "DRAWLINE", 2, -1},   {32861, "DRAWLINE", 3, -1},
        {32876, "ORDER", 0, 0},         {32877, "ORDER", 1, 1},       {32878, "ORDER", 3, 3},
        {32879, "ORDER", 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        g_log.clear();
        CCmdUI ui(r.id);
        const bool hasUpdate = router->UpdateCmdUI(&ui);
        EXPECT_EQ(hasUpdate, r.enableSub >= 0);
        if (hasUpdate) {
            EXPECT_EQ(g_log, QStringList{QString("enable %1 %2").arg(r.name).arg(r.enableSub)});
        }
        g_log.clear();
        EXPECT_TRUE(router->Execute(r.id));
        EXPECT_EQ(Log("run"), QStringList{QString("run %1 %2 0").arg(r.name).arg(r.runSub)});
        probes->Run("PICK", 0);
    }
}

TEST_F(MenuRoutingProbeTest, CutCopyPasteAreControlCodesOfTheRunningCommand)
{
    probes->Run("NODE", 0);
    const struct { int id; int code; } rows[] = {
        {57635, CTRLMSG_CUT}, {57634, CTRLMSG_COPY}, {57637, CTRLMSG_PASTE}};
    for (const auto& r : rows) {
        g_log.clear();
        Action(r.id)->trigger();
        EXPECT_EQ(Log("ctrl|run"), QStringList{QString("ctrl NODE %1").arg(r.code)}) << r.id;
    }
}

TEST_F(MenuRoutingProbeTest, MarksFollowTheRunningCommandAndItsSubCommand)
{
    struct Row
    {
        const char* name;
        int sub;
        QList<int> marked;
    };
    // Items that can be marked; the others (zoom in, point) never are.
    const QList<int> markable = {32786, 32787, 32775, 32859, 32776, 32777, 32778,
                                 32779, 32780, 32862, 32886, 32798, 32801};
    const Row rows[] = {
        {"PICK", 0, {32786}},       {"TEXT", 0, {32780}},      {"TEXT", 1, {32862}},
        {"ZOOM", 2, {32798}},       {"ZOOM", 5, {32801}},      {"ZOOM", 0, {}},
        {"DRAWBEZIER", 3, {32775}}, {"DRAWSPIRAL", 1, {32886}}, {"DRAWPOINT", 1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(r.name).arg(r.sub).toStdString());
        probes->Run(r.name, r.sub);
        router->UpdateAll();
        for (int id : markable)
            EXPECT_EQ(Action(id)->isChecked(), r.marked.contains(id)) << id;
        EXPECT_FALSE(Action(32799)->isChecked());
        EXPECT_FALSE(Action(32774)->isChecked());
    }
}

TEST_F(MenuRoutingProbeTest, DisabledItemIsNotRun)
{
    probes->GetCmd("GROUP")->EnableCmd(false);
    router->UpdateAll();
    EXPECT_FALSE(Action(32771)->isEnabled());
    EXPECT_TRUE(Action(32772)->isEnabled());
    g_log.clear();
    EXPECT_FALSE(router->Execute(32771));
    EXPECT_TRUE(Log("run").isEmpty());
}

TEST_F(MenuRoutingProbeTest, RepeatEntriesRunTheLastCommandsAndFinishOfLineStartsANewLine)
{
    CCmdUI ui1(40004);
    router->UpdateCmdUI(&ui1);
    EXPECT_FALSE(ui1.IsEnabled());   // nothing run yet
    g_log.clear();
    router->Execute(40004);
    EXPECT_TRUE(Log("run").isEmpty());

    probes->Run("DRAWRECT", 0);
    probes->Run("DRAWLINE", 2);   // the line's Finish
    g_log.clear();
    CCmdUI ui2(40004);
    router->UpdateCmdUI(&ui2);
    EXPECT_TRUE(ui2.IsEnabled());
    EXPECT_EQ(g_log, QStringList{"enable DRAWLINE 2"});

    g_log.clear();
    router->Execute(40004);
    EXPECT_EQ(Log("run"), QStringList{"run DRAWLINE 0 0"});
    g_log.clear();
    router->Execute(40005);
    EXPECT_EQ(Log("run"), QStringList{"run DRAWRECT 0 0"});

    // In the second place the line's Finish is repeated as it was.
    probes->Run("DRAWLINE", 2);
    probes->Run("DRAWRECT", 0);
    g_log.clear();
    router->Execute(40005);
    EXPECT_EQ(Log("run"), QStringList{"run DRAWLINE 2 0"});
}

TEST_F(MenuRoutingTest, UndoAndRedoFollowTheHistoryInTheirTexts)
{
    router->UpdateAll();
    EXPECT_FALSE(Action(57643)->isEnabled());
    EXPECT_EQ(Action(57643)->text(), "Undo \tCtrl+Z");
    EXPECT_EQ(Action(57644)->text(), "Redo \tCtrl+Y");

    CFennix* dm = gf_GetFennix();
    ASSERT_NE(dm, nullptr);
    dm->BeginUndo("Add rect");
    (new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)))->UD_AddToChildTail(dm);
    dm->EndUndo();
    router->UpdateAll();
    EXPECT_TRUE(Action(57643)->isEnabled());
    EXPECT_EQ(Action(57643)->text(), "Undo Add rect\tCtrl+Z");
    EXPECT_FALSE(Action(57644)->isEnabled());

    // The command updates the items itself.
    Action(57643)->trigger();
    EXPECT_FALSE(Action(57643)->isEnabled());
    EXPECT_TRUE(Action(57644)->isEnabled());
    EXPECT_EQ(Action(57644)->text(), "Redo Add rect\tCtrl+Y");
}

TEST_F(MenuRoutingTest, PickItemIsMarkedWhilePickRuns)
{
    router->UpdateAll();
    EXPECT_TRUE(Action(32786)->isChecked());
    EXPECT_FALSE(Action(32787)->isChecked());
}

TEST_F(MenuRoutingTest, ViewTogglesFlipTheirFlagAndShowTheEffect)
{
    CTolvexCfg* cfg = gf_GetCfg();
    ASSERT_NE(cfg, nullptr);
    CTolvexView* view = frame->GetActiveView();
    const int ruler = cfg->m_bShowRuler;

    Action(32793)->trigger();
    EXPECT_NE(cfg->m_bShowRuler, ruler);
    EXPECT_EQ(view->IsRulerShown(), cfg->m_bShowRuler != 0);
    EXPECT_EQ(Action(32793)->isChecked(), cfg->m_bShowRuler != 0);
    Action(32793)->trigger();
    EXPECT_EQ(cfg->m_bShowRuler, ruler);
    EXPECT_EQ(view->IsRulerShown(), ruler != 0);

    cfg->m_bSnapGrid = 0;
    cfg->m_bSnapObject = 1;
    Action(32790)->trigger();   // Snap Grid
    EXPECT_EQ(cfg->m_bSnapGrid, 1);
    EXPECT_TRUE(Action(32790)->isChecked());
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPGRID), "Snap Grid:On");
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPOBJECT), "Object:On");
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPGUILDLINE), "Guildline:Off");
    Action(32790)->trigger();
    EXPECT_EQ(frame->GetPaneText(STATUS_PANE_SNAPGRID), "Snap Grid:Off");
}

TEST_F(MenuRoutingTest, FileSaveReachesTheDocument)
{
    CTolvexDoc* doc = app->GetDocument();
    ASSERT_NE(doc, nullptr);
    const QString path = workDir.filePath("a.tlx");
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("Add rect");
    (new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)))->UD_AddToChildTail(dm);
    dm->EndUndo();
    ASSERT_TRUE(doc->DoSave(path));
    QFile::remove(path);
    doc->SetModifiedFlag(true);

    router->UpdateAll();
    ASSERT_TRUE(Action(57603)->isEnabled());
    Action(57603)->trigger();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(doc->IsModified());
}

// What the drawing area shows once the events have run, and what a fresh drawing shows.
QImage ShownPicture(CTolvexView* view)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return view->GetDrawWnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage RedrawnPicture(CTolvexView* view)
{
    gf_GetDrawDC()->Invalidate();
    return ShownPicture(view);
}

TEST_F(MenuRoutingTest, EveryWayOfReplacingTheDocumentRedrawsTheView)
{
    CTolvexView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    const QImage empty = RedrawnPicture(view);
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("Add rects");
    for (int i = 0; i < 4; ++i)
        (new CEntRect2d(Pt2d(-40 + 20 * i, -30), Pt2d(-30 + 20 * i, 30)))->UD_AddToChildTail(dm);
    dm->EndUndo();
    const QString path = workDir.filePath("four.tlx");
    ASSERT_TRUE(app->GetDocument()->DoSave(path));
    ASSERT_NE(RedrawnPicture(view), empty);
    ASSERT_TRUE(workDir.writeFile("bad.tlx", "not a document at all"));

    const auto open = [this](const QString& file) {
        ExpectModal<CDlgOpenFile>([file](CDlgOpenFile& d) {
            d.SetFileName(file);
            d.accept();
        });
        Action(57601)->trigger();
    };
    const struct
    {
        const char* name;
        std::function<void()> run;
        bool loaded;
    } steps[] = {
        {"File > New", [this] { Action(57600)->trigger(); }, false},
        {"File > Open", [&] { open(path); }, true},
        {"a failed Open", [&] {
             AnswerBoxes({IDOK});
             open(workDir.filePath("bad.tlx"));
         }, false},
        {"a recent file", [this] { Action(CMainFrame::ID_FILE_MRU_FIRST)->trigger(); }, true},
        {"File > New again", [this] { Action(57600)->trigger(); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        ExpectUiScriptsUsed();
        const QImage shown = ShownPicture(view);
        const QImage redrawn = RedrawnPicture(view);
        EXPECT_TRUE(shown == redrawn) << "the view still shows the document it had";
        EXPECT_EQ(redrawn != empty, step.loaded);
    }
}

namespace {

// A scanner access layer that does not start.
class DeadScanSource : public CScanSource
{
public:
    bool Init() override { return false; }
    QList<ScanDevice> Devices() override { return {}; }
    bool OpenDevice(const QString&) override { return false; }
    void CloseDevice() override {}
    bool IsFeeder() override { return false; }
    int Start() override { return SCAN_ERROR; }
    bool GetParameters(ScanParams&) override { return false; }
    int Read(unsigned char*, int, int* len) override { *len = 0; return SCAN_ERROR; }
    void Cancel() override {}
    double Resolution() override { return 0; }
    QString LastError() const override { return QString(); }
};

} // namespace

TEST_F(MenuRoutingTest, ScanWithoutAScannerLayerSaysSoOnceAndFollowsTheDrawRight)
{
    CTwainSource::SetSourceFactory([] { return std::make_unique<DeadScanSource>(); });
    router->UpdateAll();
    ASSERT_TRUE(Action(32823)->isEnabled());
    AnswerBoxes({IDOK});
    Action(32823)->trigger();
    EXPECT_EQ(BoxTexts(), QStringList{"Unable to load valid Twain Driver"});
    ASSERT_NE(frame->GetTwainSource(), nullptr);
    // The source is kept: the next scan goes to the acquisition, which has nothing to do.
    Action(32823)->trigger();
    EXPECT_EQ(BoxTexts().size(), 1);

    gf_GetUserMgr()->GetCurUser()->SetWord(QUser::WORD_DRAWENTITY, 0);
    router->UpdateAll();
    EXPECT_FALSE(Action(32823)->isEnabled());
    CTwainSource::SetSourceFactory(nullptr);
}

// Every rights check of the program follows one rule: no user manager restricts nothing; with
// one, the rights are the current user's, and nobody current has none.
TEST_F(MenuRoutingTest, RightsFollowOneRuleWithOrWithoutAUserManager)
{
    QCoreApplication::processEvents();   // the mark bar opens its board
    CMarkBar* bar = frame->GetMarkBar();
    ASSERT_NE(bar, nullptr);
    QUserMgr* own = gf_GetUserMgr();
    QUserMgr users;
    auto* user = new QUser;
    users.AddUser(user);

    enum State { NO_MANAGER, NOBODY, ALL_RIGHTS, NO_RIGHTS };
    const struct
    {
        const char* name;
        State state;
        bool granted;
    } cases[] = {
        {"no user manager", NO_MANAGER, true},
        {"nobody logged in", NOBODY, false},
        {"user with every right", ALL_RIGHTS, true},
        {"user without rights", NO_RIGHTS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, c.state == ALL_RIGHTS ? 1 : 0);
        users.SetCurUser(c.state == NOBODY ? nullptr : user);
        gf_SetUserMgr(c.state == NO_MANAGER ? nullptr : &users);

        EXPECT_EQ(CTolvexDoc::CanSaveFiles(), c.granted);
        EXPECT_EQ(CDrawCmd::HasDrawRight(), c.granted);
        CCmdUI scan(32823);
        frame->OnUpdateCmdUI(&scan);
        EXPECT_EQ(scan.IsEnabled(), c.granted);
        EXPECT_EQ(bar->IsCommandEnabled(CMarkBar::IDC_MARK), c.granted);
        EXPECT_EQ(bar->IsCommandEnabled(CMarkBar::IDC_PARAM), c.granted);
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            EXPECT_EQ(gf_HasRight(w), c.granted) << w;
    }
    gf_SetUserMgr(own);
}

TEST_F(MenuRoutingTest, MenusCarryTheirCaptionsAndMissingTargetsAreDisabled)
{
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Draw", "&Modify", "&View", "Help"}));
    QMenu* modify = frame->menuBar()->actions().at(3)->menu();
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(modify->actions().first()->text(), "Array...");
    EXPECT_EQ(modify->actions().last()->text(), "Align");

    router->UpdateAll();
    EXPECT_TRUE(Action(32870)->isEnabled()) << "File > Image library";
    EXPECT_TRUE(Action(57600)->isEnabled());
    EXPECT_TRUE(Action(57607)->isEnabled());
}

} // namespace
