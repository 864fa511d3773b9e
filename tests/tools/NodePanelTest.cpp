#include "tools/NavNodeDlg.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The node tool's stand-in: records the codes it gets and enables by its mask, as the tool does.
class CNodeProbe : public CCommand
{
public:
    CNodeProbe() : CCommand(QStringLiteral("NODE"), nullptr) {}
    int m_nMask = 0;
    QList<int> m_codes;
    int OnCtrlMessage(quint16 nCode, void*) override
    {
        m_codes << nCode;
        return 1;
    }
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override
    {
        pCmdUI->Enable((m_nMask & (1 << (nCode - 4097))) != 0);
        return 1;
    }
};

class NodePanelTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetFennix(&dm);
        gf_SetCmdMgr(&mgr);
        probe = new CNodeProbe;
        mgr.RegisterCmd(probe);
        mgr.Run(QStringLiteral("NODE"), 0);
        auto* layout = new QVBoxLayout(&frame);
        view = new QLineEdit(&frame);
        layout->addWidget(view);
        panel = new CNavNodeDlg(&frame);
        ASSERT_TRUE(panel->Create(&frame, CNavNodeDlg::IDD, 0, 40113));
        layout->addWidget(panel);
        gf_SetActiveWnd(view);
        frame.show();
    }
    void TearDown() override
    {
        gf_SetActiveWnd(nullptr);
        gf_SetCmdMgr(nullptr);
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }

    CFennix dm;
    CCmdMgr mgr;
    CNodeProbe* probe = nullptr;
    QWidget frame;
    QLineEdit* view = nullptr;   // stands for the drawing view
    CNavNodeDlg* panel = nullptr;
};

struct ButtonCase { int id; int code; };
const ButtonCase BUTTON_CASES[] = {
    {1174, 4097}, {1176, 4098}, {1179, 4099}, {1182, 4100}, {1185, 4101}, {1188, 4102}, {1190, 4103},
    {1193, 4104}, {1196, 4105}, {1197, 4106}, {1199, 4107}, {1236, 4108}, {1237, 4109}, {1244, 4110},
};

} // namespace

TEST_F(NodePanelTest, ButtonsSendTheirCodesAndGiveTheKeysBackToTheView)
{
    for (const ButtonCase& c : BUTTON_CASES) {
        if (c.id == CNavNodeDlg::ID_HIDDEN)
            continue;
        panel->EnableDlgItem(c.id, true);
        frame.setFocus();
        probe->m_codes.clear();
        ASSERT_TRUE(panel->PressButton(c.id)) << c.id;
        EXPECT_EQ(probe->m_codes, QList<int>{c.code}) << c.id;
        EXPECT_EQ(frame.focusWidget(), view) << c.id;
        EXPECT_FALSE(panel->GetDlgItem<QPushButton>(c.id)->icon().isNull()) << c.id;
    }
    EXPECT_FALSE(panel->IsDlgItemVisible(CNavNodeDlg::ID_HIDDEN));
    EXPECT_FALSE(panel->PressButton(CNavNodeDlg::ID_HIDDEN)) << "the hidden button cannot be pressed";
    EXPECT_TRUE(panel->IsDlgItemVisible(1237));
}

TEST_F(NodePanelTest, ButtonsFollowTheRunningCommandsMask)
{
    probe->m_nMask = (1 << 0) | (1 << 6) | (1 << 11) | (1 << 13);
    panel->UpdateDialogControls();
    for (const ButtonCase& c : BUTTON_CASES)
        EXPECT_EQ(panel->IsDlgItemEnabled(c.id), (probe->m_nMask & (1 << (c.code - 4097))) != 0) << c.id;
    probe->m_codes.clear();
    EXPECT_FALSE(panel->PressButton(1176)) << "a disabled button sends nothing";
    EXPECT_TRUE(probe->m_codes.isEmpty());
    CCmdUI other(1);
    EXPECT_FALSE(panel->OnUpdateNodeButton(&other));

    // Without a command manager: nothing is sent, the state stays, the view gets the keys.
    gf_SetCmdMgr(nullptr);
    probe->m_nMask = 0;
    panel->UpdateDialogControls();
    EXPECT_TRUE(panel->IsDlgItemEnabled(1174));
    frame.setFocus();
    EXPECT_TRUE(panel->PressButton(1174));
    EXPECT_TRUE(probe->m_codes.isEmpty());
    EXPECT_EQ(frame.focusWidget(), view);
}
