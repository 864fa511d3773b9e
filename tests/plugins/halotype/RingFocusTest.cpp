// The ring run on the board the focus dialog used just before: the circle that dialog marked
// must not come first.

#include "marking/DlgFindFocus.h"
#include "tests/plugins/halotype/RingFixture.h"
#include "tests/support/UiScripts.h"

#include <cmath>

namespace {

TEST_F(RingTest, FirstLetterAfterTheFocusDialogIsTheLetterAlone)
{
    AddCircle(12.5, 3);
    ring->BuildLetterList(0);
    ring->m_dLetterOffset = -4;
    ring->m_nTotalPart = 1;
    {
        CDlgFindFocus dlg(nullptr);
        dlg.m_pZelDev = dev;
        dlg.m_nZAxis = 1;
        ExpectModal<CDlgFindFocus>([this](CDlgFindFocus& d) {
            d.PressButton(CDlgFindFocus::IDC_LASER);
            ASSERT_TRUE(WaitForQueued(*sim, 1000));
            d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    sim->ClearTrace();
    ring->OnMark();
    EXPECT_TRUE(ui.boxes.empty());
    const auto marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_FALSE(marks.empty());
    for (const SimTraceRec& m : marks)
        ASSERT_NEAR(std::hypot(m.m_dX, m.m_dY + 1), 1.0, 1e-6) << "on the letter, a circle around (0, -1)";
    EXPECT_EQ(ring->m_nPart, 1);
}

} // namespace
