#include "platform/fennix/command/CmdMgr.h"

#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/fennix/command/NavCmdDlg.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/command/StatusWnd.h"
#include "tests/support/TolvexTest.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

namespace {

// A command that writes every call it gets into a shared log as "NAME:Call".
class CLogCmd : public CCommand
{
public:
    CLogCmd(const QString& name, QStringList* log, int classValue, int* deaths = nullptr)
        : CCommand(name, nullptr), m_log(log), m_deaths(deaths)
    {
        m_nClassValue = classValue;
    }
    ~CLogCmd() override
    {
        if (m_deaths)
            ++*m_deaths;
    }

    bool m_bOneShot = false; // ends itself inside Run
    int m_nAnswer = 1;       // what the input handlers answer
    Pt2d m_lastPoint;
    short m_lastDelta = 0;

    bool IsEnable(int nSubCmd) const override { return IsCmdEnable() && nSubCmd != 99; }
    void Run(int nSubCmd, quintptr dwValue) override
    {
        Log(QString("Run(%1,%2)").arg(nSubCmd).arg(dwValue));
        CCommand::Run(nSubCmd, dwValue);
        if (m_bOneShot)
            StopBySelf();
    }
    void StopBySelf() override
    {
        Log("StopBySelf");
        CCommand::StopBySelf();
    }
    void StopByOther() override
    {
        Log("StopByOther");
        CCommand::StopByOther();
    }
    void BreakByOther() override
    {
        Log("BreakByOther");
        CCommand::BreakByOther();
    }
    void Continue() override
    {
        Log("Continue");
        CCommand::Continue();
    }
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override
    {
        m_lastPoint = point;
        Log(QString("LDown(%1)").arg(nFlags));
        return m_nAnswer;
    }
    int OnMouseMove(unsigned, const Pt2d& point) override
    {
        m_lastPoint = point;
        Log("Move");
        return m_nAnswer;
    }
    int OnMouseWheel(unsigned, short zDelta, const Pt2d& point) override
    {
        m_lastPoint = point;
        m_lastDelta = zDelta;
        Log("Wheel");
        return m_nAnswer;
    }
    int OnKeyDown(unsigned nChar, unsigned, unsigned) override
    {
        Log(QString("Key(%1)").arg(nChar));
        return m_nAnswer;
    }
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override
    {
        Log(QString("Msg(%1,%2,%3)").arg(nMsg).arg(wParam).arg(lParam));
        return GetCmdName() == "NODE" ? 1 : 0;
    }
    int OnCtrlMessage(quint16 nCode, void*) override
    {
        Log(QString("Ctrl(%1)").arg(nCode));
        return m_nAnswer;
    }
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override
    {
        if (nCode != CTRLMSG_COPY)
            return 0;
        pCmdUI->Enable(false);
        return 1;
    }
    int Draw(CDrawDC* pDC, int full) override
    {
        CCommand::Draw(pDC, full);
        Log("Overlay");
        return 1;
    }

private:
    void Log(const QString& what) { m_log->append(GetCmdName() + ":" + what); }

    QStringList* m_log;
    int* m_deaths;
};

class CPaneRecorder : public CStatusWnd
{
public:
    void SetPaneText(int pane, const QString& text) override { panes[pane] = text; }
    std::map<int, QString> panes;
};

class CmdMgrTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_ResetRegistry();
        mgr = std::make_unique<CCmdMgr>();
        pick = Add("PICK", CMDCLASS_DEFAULT);
        node = Add("NODE", CMDCLASS_REPEAT);
        zoom = Add("ZOOM", CMDCLASS_NONE);
        file = Add("FILE", CMDCLASS_REPEAT);
        file->m_bOneShot = true;
        line = Add("DRAWLINE", CMDCLASS_REPEAT);
    }
    void TearDown() override
    {
        mgr.reset();
        gf_ResetRegistry();
        TolvexTest::TearDown();
    }
    CLogCmd* Add(const QString& name, int classValue)
    {
        auto* cmd = new CLogCmd(name, &log, classValue, &deaths);
        EXPECT_EQ(mgr->RegisterCmd(cmd), 1);
        return cmd;
    }
    // The log since the last call.
    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    QStringList log;
    int deaths = 0;
    std::unique_ptr<CCmdMgr> mgr;
    CLogCmd* pick = nullptr;
    CLogCmd* node = nullptr;
    CLogCmd* zoom = nullptr;
    CLogCmd* file = nullptr;
    CLogCmd* line = nullptr;
};

TEST_F(CmdMgrTest, RegistrationOwnsCommandsAndRefusesBadOnes)
{
    EXPECT_EQ(mgr->GetCmd("pick"), pick);
    EXPECT_EQ(pick->GetCmdMgr(), mgr.get());
    EXPECT_EQ(mgr->RegisterCmd(nullptr), 0);

    // A refused command is deleted: the caller has handed it over.
    EXPECT_EQ(mgr->RegisterCmd(new CLogCmd("Pick", &log, 0, &deaths)), 0);
    EXPECT_EQ(mgr->RegisterCmd(new CLogCmd("", &log, 0, &deaths)), 0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(mgr->GetCmd("PICK"), pick);

    // Registering an owned command again must not delete it.
    EXPECT_EQ(mgr->RegisterCmd(node), 0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(mgr->GetCmd("NODE"), node);

    mgr.reset();
    EXPECT_EQ(deaths, 7);
}

TEST_F(CmdMgrTest, UnknownNamesAndForeignCommandsDoNotRun)
{
    ASSERT_EQ(mgr->Run("PICK", 0), 1);
    Take();
    EXPECT_EQ(mgr->Run("NOPE", 0), 0);
    CLogCmd stranger("STRANGER", &log, CMDCLASS_REPEAT);
    EXPECT_EQ(mgr->Run(&stranger, 0), 0);
    EXPECT_EQ(mgr->Run(static_cast<CCommand*>(nullptr), 0), 0);
    EXPECT_EQ(mgr->GetCurCmd(), pick);
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_FALSE(mgr->IsEnable("NOPE", 0));
    EXPECT_FALSE(mgr->IsEnable(static_cast<CCommand*>(nullptr), 0));
}

TEST_F(CmdMgrTest, TemporaryRunResumesTheInterruptedCommand)
{
    mgr->Run("PICK", 0);
    mgr->Run("NODE", 0);
    EXPECT_EQ(Take(), QStringList({"PICK:Run(0,0)", "PICK:BreakByOther", "NODE:Run(0,0)"}));

    mgr->Run("ZOOM", 5, 1);
    EXPECT_EQ(mgr->GetCurCmd(), zoom);
    EXPECT_EQ(Take(), QStringList({"NODE:BreakByOther", "ZOOM:Run(5,1)"}));

    // Running the running command again only re-runs it.
    mgr->Run("ZOOM", 2, 1);
    EXPECT_EQ(Take(), QStringList({"ZOOM:Run(2,1)"}));

    zoom->StopBySelf();
    EXPECT_EQ(mgr->GetCurCmd(), node);
    EXPECT_EQ(Take(), QStringList({"ZOOM:StopBySelf", "NODE:Continue"}));

    node->StopBySelf();
    EXPECT_EQ(mgr->GetCurCmd(), pick);
    EXPECT_EQ(Take(), QStringList({"NODE:StopBySelf", "PICK:Continue"}));
}

TEST_F(CmdMgrTest, TemporaryRunsNestAndUnwindInOrder)
{
    mgr->Run("PICK", 0);
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 5, 1);
    mgr->Run("DRAWLINE", 0, 1);
    Take();

    line->StopBySelf();
    zoom->StopBySelf();
    EXPECT_EQ(Take(), QStringList({"DRAWLINE:StopBySelf", "ZOOM:Continue", "ZOOM:StopBySelf", "NODE:Continue"}));

    // Asking for an interrupted command again ends what interrupted it.
    mgr->Run("ZOOM", 5, 1);
    mgr->Run("DRAWLINE", 0, 1);
    Take();
    mgr->Run("NODE", 3, 1);
    EXPECT_EQ(mgr->GetCurCmd(), node);
    EXPECT_EQ(Take(), QStringList({"DRAWLINE:StopByOther", "ZOOM:StopByOther", "NODE:Continue", "NODE:Run(3,1)"}));
    node->StopBySelf();
    EXPECT_EQ(mgr->GetCurCmd(), pick);
}

TEST_F(CmdMgrTest, NormalRunEndsEveryInterruptedCommand)
{
    mgr->Run("PICK", 0);
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 5, 1);
    Take();

    mgr->Run("DRAWLINE", 0);
    EXPECT_EQ(Take(), QStringList({"ZOOM:StopByOther", "NODE:StopByOther", "DRAWLINE:Run(0,0)"}));
    line->StopBySelf();
    EXPECT_EQ(Take(), QStringList({"DRAWLINE:StopBySelf", "PICK:Continue"}));

    // Choosing the default tool ends the running command and resumes the default one.
    mgr->Run("NODE", 0);
    Take();
    mgr->Run("PICK", 3);
    EXPECT_EQ(Take(), QStringList({"NODE:StopByOther", "PICK:Continue", "PICK:Run(3,0)"}));
    EXPECT_EQ(pick->GetCurSubCmd(), 3);
}

TEST_F(CmdMgrTest, StopBySelfReturnsToPick)
{
    // Before the default command ever ran, ending a command starts it.
    QString path = "/tmp/a.tlx";
    const auto value = reinterpret_cast<quintptr>(&path);
    mgr->Run("FILE", 0, value);
    EXPECT_EQ(file->GetRunValue(), value);
    EXPECT_EQ(mgr->GetCurCmd(), pick);
    EXPECT_EQ(Take(), QStringList({QString("FILE:Run(0,%1)").arg(value), "FILE:StopBySelf", "PICK:Run(0,0)"}));

    // Once it runs, it is interrupted and resumed.
    mgr->Run("FILE", 0);
    EXPECT_EQ(Take(), QStringList({"PICK:BreakByOther", "FILE:Run(0,0)", "FILE:StopBySelf", "PICK:Continue"}));

    // The default command cannot end itself.
    pick->StopBySelf();
    EXPECT_EQ(mgr->GetCurCmd(), pick);
    EXPECT_EQ(Take(), QStringList({"PICK:StopBySelf"}));

    // An interrupted command that ends itself is not resumed later.
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 5, 1);
    node->StopBySelf();
    zoom->StopBySelf();
    EXPECT_EQ(mgr->GetCurCmd(), pick);
}

TEST_F(CmdMgrTest, ResetStopsEverythingAndRunsPick)
{
    mgr->Run("PICK", 2);
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 5, 1);
    Take();
    mgr->Reset();
    EXPECT_EQ(mgr->GetCurCmd(), pick);
    EXPECT_EQ(pick->GetCurSubCmd(), 0);
    EXPECT_EQ(Take(), QStringList({"ZOOM:StopByOther", "NODE:StopByOther", "PICK:Continue", "PICK:Run(0,0)"}));
}

TEST_F(CmdMgrTest, IsEnableIsGatedByIsCmdEnable)
{
    mgr->Run("PICK", 0);
    EXPECT_TRUE(mgr->IsEnable("NODE", 0));
    EXPECT_FALSE(mgr->IsEnable("NODE", 99));

    node->EnableCmd(false);
    EXPECT_FALSE(mgr->IsEnable("NODE", 0));
    EXPECT_FALSE(mgr->IsEnable(node, 0));
    node->EnableCmd(true);

    // No command starts while another holds the mouse for a drag.
    mgr->SetCaptureCmd(pick);
    EXPECT_FALSE(mgr->IsEnable("NODE", 0));
    EXPECT_TRUE(mgr->IsEnable("PICK", 0));
    mgr->SetCaptureCmd(nullptr);
    EXPECT_TRUE(mgr->IsEnable("NODE", 0));

    CLogCmd unbound("LOOSE", &log, CMDCLASS_REPEAT);
    EXPECT_FALSE(unbound.IsCmdEnable());
}

TEST_F(CmdMgrTest, CaptureRoutesMouseAndKeys)
{
    CDrawDC dc;
    gf_SetDrawDC(&dc);
    mgr->Run("PICK", 0);
    Take();

    CLogCmd stranger("STRANGER", &log, CMDCLASS_REPEAT);
    EXPECT_FALSE(mgr->SetCaptureCmd(&stranger));
    ASSERT_TRUE(mgr->SetCaptureCmd(node));
    node->m_nAnswer = 7;
    EXPECT_EQ(mgr->OnLButtonDown(MK_SHIFT, QPoint(1, 2)), 7);
    EXPECT_EQ(mgr->OnKeyDown(46, 1, 0), 7);
    // Control codes belong to the running command, not to the capture.
    EXPECT_EQ(mgr->OnCtrlMessage(CTRLMSG_CUT, nullptr), 1);
    EXPECT_EQ(Take(), QStringList({"NODE:LDown(4)", "NODE:Key(46)", "PICK:Ctrl(261)"}));

    mgr->SetCaptureCmd(nullptr);
    mgr->OnMouseMove(0, QPoint(3, 4));
    EXPECT_EQ(Take(), QStringList({"PICK:Move"}));

    // The capture ends with the gesture's command: a temporary run gets the mouse.
    mgr->SetCaptureCmd(pick);
    mgr->Run("ZOOM", 5, 1);
    EXPECT_EQ(mgr->GetCaptureCmd(), nullptr);
    Take();
    mgr->OnMouseMove(0, QPoint(3, 4));
    EXPECT_EQ(Take(), QStringList({"ZOOM:Move"}));
}

TEST_F(CmdMgrTest, BroadcastReachesEveryCommand)
{
    mgr->Run("PICK", 0);
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 5, 1);
    Take();
    EXPECT_EQ(mgr->OnMessage(CMD_DOCUMENT_OPENED, 0, 0), 1);
    EXPECT_EQ(Take(), QStringList({"PICK:Msg(12,0,0)", "NODE:Msg(12,0,0)", "ZOOM:Msg(12,0,0)", "FILE:Msg(12,0,0)",
                                   "DRAWLINE:Msg(12,0,0)"}));
}

TEST_F(CmdMgrTest, MousePositionsArriveInDocumentUnits)
{
    mgr->Run("NODE", 0);
    // Without a drawing context nothing is forwarded.
    EXPECT_EQ(mgr->OnLButtonDown(0, QPoint(150, 30)), 0);
    EXPECT_EQ(mgr->OnMouseWheel(0, 120, QPoint(150, 30)), 0);
    Take();
    EXPECT_TRUE(log.isEmpty());

    CDrawDC dc;
    dc.SetWndSize(200, 100);
    dc.SetCenter(Pt2d(10, 20));
    gf_SetDrawDC(&dc);
    for (double scale : {0.1, 2.5})
    {
        SCOPED_TRACE(scale);
        dc.SetScale(scale);
        EXPECT_EQ(mgr->OnLButtonDown(MK_CONTROL, QPoint(150, 30)), 1);
        EXPECT_DOUBLE_EQ(node->m_lastPoint.x, 10 + 50 * scale);
        EXPECT_DOUBLE_EQ(node->m_lastPoint.y, 20 + 20 * scale);
        EXPECT_EQ(mgr->GetMouseDevPoint(), QPoint(150, 30));

        EXPECT_EQ(mgr->OnMouseWheel(0, -120, QPoint(0, 100)), 1);
        EXPECT_EQ(node->m_lastDelta, -120);
        EXPECT_DOUBLE_EQ(node->m_lastPoint.x, 10 - 100 * scale);
        EXPECT_DOUBLE_EQ(node->m_lastPoint.y, 20 - 50 * scale);
    }
}

TEST_F(CmdMgrTest, ControlCodesAndUpdatesGoToTheRunningCommand)
{
    CCmdUI ui(57634);
    EXPECT_EQ(mgr->OnCtrlMessage(CTRLMSG_COPY, nullptr), 0);
    EXPECT_EQ(mgr->OnUpdateCtrlMessage(CTRLMSG_COPY, &ui), 0);
    EXPECT_FALSE(ui.IsEnableSet());

    mgr->Run("PICK", 0);
    pick->m_nAnswer = 5;
    EXPECT_EQ(mgr->OnCtrlMessage(CTRLMSG_NAV_FIRST, nullptr), 5);
    EXPECT_EQ(mgr->OnUpdateCtrlMessage(CTRLMSG_COPY, &ui), 1);
    EXPECT_TRUE(ui.IsEnableSet());
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ(mgr->OnUpdateCtrlMessage(CTRLMSG_COPY, nullptr), 0);
}

TEST_F(CmdMgrTest, DrawPaintsTheDocumentThenTheOverlay)
{
    CDrawDC dc;
    mgr->SetDrawDocFunc([this](CDrawDC*, int full) {
        log.append(QString("doc(%1)").arg(full));
        return 1;
    });
    EXPECT_EQ(mgr->Draw(&dc, 1), 1);
    EXPECT_EQ(Take(), QStringList({"doc(1)"}));

    mgr->Run("NODE", 0);
    Take();
    EXPECT_EQ(mgr->Draw(&dc, 0), 1);
    EXPECT_EQ(Take(), QStringList({"doc(0)", "NODE:Overlay"}));
    EXPECT_EQ(mgr->Draw(nullptr, 1), 0);
    EXPECT_TRUE(Take().isEmpty());
}

class CCountingNav : public CNavCmdDlg
{
public:
    using CNavCmdDlg::CNavCmdDlg;
    int inits = 0;

protected:
    void InitNavCtrls() override { ++inits; }
};

TEST_F(CmdMgrTest, TheRunningCommandsPanelShowsElseTheDefault)
{
    QWidget frame;
    CNavCmdDlg defPanel(172);
    CCountingNav pickPanel(171);
    auto* nodePanel = new CNavCmdDlg(2031);
    ASSERT_TRUE(defPanel.Create(&frame));
    ASSERT_TRUE(pickPanel.Create(&frame, 171, 0, 40101));
    ASSERT_TRUE(nodePanel->Create(&frame, 2031, 0, 40113));
    EXPECT_FALSE(pickPanel.Create(&frame, 171, 0, 40101));
    EXPECT_EQ(pickPanel.inits, 1);
    EXPECT_EQ(pickPanel.GetBarId(), 40101);

    mgr->SetDefaultNavDlg(&defPanel);
    EXPECT_EQ(mgr->CmdAttachNavWindow("PICK", &pickPanel), 1);
    EXPECT_EQ(mgr->CmdAttachNavWindow("NODE", nodePanel), 1);
    EXPECT_EQ(mgr->CmdAttachNavWindow("NOPE", nodePanel), 0);
    EXPECT_EQ(zoom->GetNavWindow(), nullptr);

    auto shown = [&]() {
        QStringList out;
        if (defPanel.IsWindowVisible())
            out << "default";
        if (pickPanel.IsWindowVisible())
            out << "pick";
        if (nodePanel && nodePanel->IsWindowVisible())
            out << "node";
        return out;
    };
    mgr->Run("PICK", 0);
    EXPECT_EQ(shown(), QStringList({"pick"}));
    pick->StopBySelf();
    EXPECT_EQ(shown(), QStringList({"pick"}));
    mgr->Run("ZOOM", 5, 1);
    EXPECT_EQ(shown(), QStringList({"default"}));
    zoom->StopBySelf();
    EXPECT_EQ(shown(), QStringList({"pick"}));
    mgr->Run("NODE", 0);
    EXPECT_EQ(shown(), QStringList({"node"}));
    // A command sharing the default panel leaves it shown for the next one.
    mgr->Run("DRAWLINE", 0);
    mgr->Run("ZOOM", 2);
    EXPECT_EQ(shown(), QStringList({"default"}));

    // A panel deleted by its owner is forgotten.
    delete nodePanel;
    nodePanel = nullptr;
    mgr->Run("NODE", 0);
    EXPECT_EQ(shown(), QStringList({"default"}));
}

TEST_F(CmdMgrTest, StatusBarShowsCoordinatesSnapsAndTips)
{
    // Nothing to write to yet.
    mgr->ShowCoor(1, 2);
    mgr->ShowTip("x", 1);

    CPaneRecorder status;
    mgr->SetStatusWnd(&status);
    mgr->ShowCoor(1.5, -2);
    mgr->ShowSnapObject("Object:On");
    mgr->ShowSnapGuildLine("Guildline:Off");
    mgr->ShowSnapGrid("Snap Grid:Off");
    EXPECT_EQ(status.panes[STATUS_PANE_COOR], "1.500,-2.000");
    EXPECT_EQ(status.panes[STATUS_PANE_SNAPOBJECT], "Object:On");
    EXPECT_EQ(status.panes[STATUS_PANE_SNAPGUILDLINE], "Guildline:Off");
    EXPECT_EQ(status.panes[STATUS_PANE_SNAPGRID], "Snap Grid:Off");

    mgr->Run("NODE", 0);
    node->ShowTip("Node: pick a node");
    EXPECT_EQ(status.panes[STATUS_PANE_TIP], "Node: pick a node");

    // An interrupted command keeps its tip for when it resumes.
    mgr->Run("ZOOM", 5, 1);
    zoom->ShowTip("Pan");
    node->ShowTip("Node: later");
    EXPECT_EQ(status.panes[STATUS_PANE_TIP], "Pan");
    zoom->StopBySelf();
    EXPECT_EQ(status.panes[STATUS_PANE_TIP], "Node: later");

    // A passing message, then the running command's tip again.
    const QString kept = mgr->GetTip();
    mgr->ShowTip("Auto Saving file...", 0);
    EXPECT_EQ(status.panes[STATUS_PANE_TIP], "Auto Saving file...");
    mgr->ShowTip();
    EXPECT_EQ(status.panes[STATUS_PANE_TIP], kept);
    mgr->ShowTip("Kept", 1);
    EXPECT_EQ(node->GetTip(), "Kept");
    mgr->SetStatusWnd(nullptr);
}

TEST_F(CmdMgrTest, LastRunCommandsAreTwoDistinctRepeatableOnes)
{
    CCommand* cmds[2];
    int subs[2];
    EXPECT_EQ(mgr->GetLastRunCommand(cmds, subs), 0);
    EXPECT_EQ(cmds[0], nullptr);
    EXPECT_EQ(cmds[1], nullptr);

    mgr->Run("PICK", 0);
    mgr->Run("NODE", 0);
    mgr->Run("ZOOM", 2);
    mgr->Run("DRAWLINE", 0);
    mgr->Run("DRAWLINE", 2);
    ASSERT_EQ(mgr->GetLastRunCommand(cmds, subs), 2);
    EXPECT_EQ(cmds[0], line);
    EXPECT_EQ(subs[0], 2);
    EXPECT_EQ(cmds[1], node);
    EXPECT_EQ(subs[1], 0);

    mgr->Run("NODE", 1);
    mgr->GetLastRunCommand(cmds, subs);
    EXPECT_EQ(cmds[0], node);
    EXPECT_EQ(subs[0], 1);
    EXPECT_EQ(cmds[1], line);
    EXPECT_EQ(subs[1], 2);
}

class CRecWnd : public CEntityWnd
{
public:
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override
    {
        got.append(QString("%1,%2,%3").arg(msg).arg(wParam).arg(lParam));
        if (removeSelfFrom)
            removeSelfFrom->RemoveEntityWnd(this);
    }
    QStringList got;
    CCmdMgr* removeSelfFrom = nullptr;
};

TEST_F(CmdMgrTest, EntityWindowsGetEveryNotification)
{
    CRecWnd a, b;
    EXPECT_EQ(mgr->AddEntityWnd(&a), 1);
    EXPECT_EQ(mgr->AddEntityWnd(&b), 1);
    EXPECT_EQ(mgr->AddEntityWnd(&a), 0);
    EXPECT_EQ(mgr->AddEntityWnd(nullptr), 0);
    ASSERT_EQ(mgr->GetEntityWndCount(), 2);
    EXPECT_EQ(mgr->GetEntityWnd(1), &b);
    EXPECT_EQ(mgr->GetEntityWnd(2), nullptr);

    a.removeSelfFrom = mgr.get();
    mgr->SendEntityMessage(WM_ENT_REPLACED, 7, 8);
    mgr->SendEntityMessage(WM_ENT_LISTRESET, 0, 0);
    EXPECT_EQ(a.got, QStringList({"1030,7,8"}));
    EXPECT_EQ(b.got, QStringList({"1030,7,8", "1036,0,0"}));
}

} // namespace
