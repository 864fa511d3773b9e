// The ring operations in the ring dialog: its buttons and keys reach them, the marking lock's
// wait can be given up, and keys during the ring's own event pumping abort instead of acting.

#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/ZelCfg.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingDlgUi.h"
#include "tests/plugins/halotype/RingFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>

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
