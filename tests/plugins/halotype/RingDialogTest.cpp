// The ring operations in the ring dialog: its buttons and keys reach them, the marking lock's
// wait can be given up, and keys during the ring's own event pumping abort instead of acting.

#include "platform/fennix/text/DlgInputText.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/ZelCfg.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingDlgUi.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingMark.h"
#include "tests/plugins/halotype/RingDialogRun.h"
#include "tests/plugins/halotype/RingFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include <deque>
#include <functional>

namespace {

using RingDialogTest = RingTest;

void SendKey(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(RingDialogTest, ButtonsAndKeysMarkAndLightLetterByLetter)
{
    gf_SetPlugPath(workDir.filePath("PLUG/"));
    dev->m_cfg.nRedOutBit = 4;
    dev->m_cfg.nLaserType = 0;
    AddCircle(2);
    AddCircle(8);
    sim->SetAxisPos(0, 20, 0);
    // The dialog reads the board's configuration from its file.
    ASSERT_TRUE(gf_SaveZelCfg(dev->m_cfg, CRingBoard::GetZelCfgPath(dev)));
    CDlgHalotype dlg;
    dlg.m_pDev = dev;
    ExpectModal<CDlgHalotype>([&](CDlgHalotype& d) {
        EXPECT_EQ(d.m_pRing->m_listLetters.size(), 2u);
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_XPOS), "20.000");
        d.SetDlgItemText(IDC_RING_TOTAL, "2");
        sim->ClearTrace();
        EXPECT_TRUE(d.PressButton(IDC_RING_MARK));
        EXPECT_EQ(AxisMoves(0), (std::vector<double>{18, 12, 18, 12, 20}));
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "2");
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_STATUS), "Ready");

        SendKey(&d, Qt::Key_F2);   // past the total: one more part
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "3");

        // The light runs the letter light dialog over the ring's letters: the first letter, Next
        // turns the ring to the second, Cancel ends the light and the ring turns back.
        sim->ClearTrace();
        // The operator acts once the ring stands at the letter being lit (the move has ended).
        std::deque<std::pair<double, std::function<void()>>> actions;
        ExpectModal<CDlgLetterLight>([&](CDlgLetterLight& l) {
            actions = {{18, [&] { l.PressButton(CDlgLetterLight::IDC_NEXT); }},
                       {12, [&] { l.PressButton(IDCANCEL); }}};
            step = [&] {
                if (!actions.empty() && dev->m_dCurCoor[0] == actions.front().first) {
                    auto a = actions.front().second;
                    actions.pop_front();
                    a();
                }
            };
            l.LightCurrentLetter();
        });
        SendKey(&d, Qt::Key_F1);
        step = nullptr;
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(TraceOutputs(*sim), (std::vector<unsigned>{0x10, 0}));
        EXPECT_EQ(AxisMoves(0), (std::vector<double>{18, 12, 20}));
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_STATUS), "Ready");
        EXPECT_EQ(d.m_pRing->m_bBusy, 0);

        // Another program marks: the operator gives up waiting.
        cfg.m_bMarkMutex = 1;
        CMarkMutex other;
        ASSERT_TRUE(other.TryLock());
        ExpectModal<CDialog>([](CDialog& wait) { wait.PressButton(IDCANCEL); });
        sim->ClearTrace();
        EXPECT_TRUE(d.PressButton(IDC_RING_MARK));
        EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "3");
        EXPECT_EQ(d.m_pRing->m_bBusy, 0);
        d.PressButton(IDOK);
    });
    dlg.DoModal();
}

// The ring dialog as the mark window on the fixture's board, its configuration in the board's file.
void RunRingDialog(CZelDev* dev, const std::function<void(CDlgHalotype&)>& script)
{
    ASSERT_TRUE(gf_SaveZelCfg(dev->m_cfg, CRingBoard::GetZelCfgPath(dev)));
    RunRingDialogScript(dev, script);
}

TEST_F(RingDialogTest, PolledInputsMarkAndLightThroughTheRingUnlessItIsBusy)
{
    gf_SetPlugPath(workDir.filePath("PLUG/"));
    dev->m_cfg.nStartInBit = 2;
    dev->m_cfg.nLightInBit = 3;
    AddCircle(2);
    RunRingDialog(dev, [&](CDlgHalotype& d) {
        d.SetDlgItemText(IDC_RING_TOTAL, "1");
        sim->SetInput(2, 1);
        d.m_pRing->m_bBusy = 1;   // a run under way: the poll starts nothing
        d.Poll();
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "0");
        d.m_pRing->m_bBusy = 0;
        sim->ClearTrace();
        d.Poll();
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_PART), "1");
        EXPECT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());

        sim->SetInput(2, 0);
        sim->SetInput(3, 1);
        bool lit = false;
        ExpectModal<CDlgLetterLight>([&](CDlgLetterLight& l) {
            lit = l.m_pHost == &d && d.m_pRing->m_bBusy;
            l.PressButton(IDCANCEL);
        });
        d.Poll();
        EXPECT_TRUE(lit);
        EXPECT_EQ(d.m_pRing->m_bBusy, 0);
    });
}

TEST_F(RingDialogTest, GeometryInputsAreBoundedSavedAndTheBoardFollows)
{
    gf_SetPlugPath(workDir.filePath("PLUG/"));
    RunRingDialog(dev, [&](CDlgHalotype& d) {
        // Focus length and base height: never shown, their edits neither.
        for (int id : {int(CDlgHalotype::IDC_FOCUS_LENGTH_BTN), int(IDC_RING_FOCUS_EDIT), int(CDlgHalotype::IDC_BASE_HEIGHT_BTN),
                       int(IDC_RING_BASE_EDIT)})
            EXPECT_FALSE(d.IsDlgItemVisible(id)) << id;
        auto answer = [](const char* text) {
            ExpectModal<CDialog>([text](CDialog& in) {
                in.SetDlgItemText(CDlgInputText::IDC_VALUE, text);
                in.PressButton(IDOK);
            });
        };
        CRingKeys& keys = *d.m_pRing->m_pKeys;
        CRingParam saved;

        answer("-120.5");
        keys.OnEdit(CRingKeys::EDIT_FOCUS);
        EXPECT_DOUBLE_EQ(d.m_param.m_dFocusLength, 120.5);
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_FOCUS_EDIT), "120.500");
        saved.Load(CRingParam::FileName());
        EXPECT_DOUBLE_EQ(saved.m_dFocusLength, 120.5);

        // A cancelled height still writes ring.par.
        QFile::remove(CRingParam::FileName());
        ExpectModal<CDialog>([](CDialog& in) { in.PressButton(IDCANCEL); });
        keys.OnEdit(CRingKeys::EDIT_BASE);
        EXPECT_TRUE(QFile::exists(CRingParam::FileName()));

        d.m_pRing->m_bBusy = 1;   // refused during a run, nothing asked
        EXPECT_FALSE(keys.SetGeometry(CRingKeys::EDIT_BASE, 7));
        EXPECT_DOUBLE_EQ(d.m_param.m_dBaseHeight, 200);
        d.m_pRing->m_bBusy = 0;

        answer("0 mm");   // read as the C library reads a number
        d.PressButton(IDC_RING_DIAMETER_BTN);
        EXPECT_EQ(d.GetDlgItemText(IDC_RING_DIAMETER_EDIT), "0.001");
        EXPECT_DOUBLE_EQ(dev->m_cfg.axis[0].dDiameter, 0.001);
        saved.Load(CRingParam::FileName());
        EXPECT_DOUBLE_EQ(saved.m_dRingDiameter, 0.001);
    });
}

TEST_F(RingDialogTest, RingInsideWritesTheBoardFileOfThePlugInAndTheRolesFollow)
{
    gf_SetPlugPath(workDir.filePath("PLUG/"));
    RunRingDialog(dev, [&](CDlgHalotype& d) {
        ASSERT_EQ(d.GetCheck(IDC_RING_INSIDE), BST_UNCHECKED);
        d.PressButton(IDC_RING_INSIDE);
        ZelCfg read;
        ASSERT_TRUE(gf_ReadZelCfg(read, CRingBoard::GetZelCfgPath(dev)));
        EXPECT_EQ(read.axis[0].nDir, 1);
        EXPECT_EQ(d.GetCheck(IDC_RING_INSIDE), BST_CHECKED);
        EXPECT_EQ(d.m_pRing->m_axes.m_nRotaryAxis, 0);
        EXPECT_EQ(d.m_pRing->m_axes.m_nZAxis, 1);
    });
}

TEST_F(RingDialogTest, KeysWhileTheRingPumpsAbortInsteadOfActing)
{
    CDialog dlg;
    CRingDlgUi dui(&dlg);
    int pressed = 0;
    dlg.HandleClick(IDOK, [&] { ++pressed; });
    QCoreApplication::postEvent(&dlg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(dui.PumpMessages());
    EXPECT_FALSE(dui.PumpMessages());
    EXPECT_EQ(pressed, 0);
}

} // namespace
