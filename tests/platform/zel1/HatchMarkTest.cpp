// A hatch on the simulated board: its contours and lines in the order its flags say, each with
// its own pen.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/SimBoards.h"

#include <memory>
#include <vector>

namespace {

class HatchMarkTest : public OneBoardTest
{
protected:
    void SetUp() override
    {
        OneBoardTest::SetUp();
        // Pen 1 marks at 100, pen 5 at 500: the trace's speeds tell the pens apart.
        for (int pen : {1, 5}) {
            CMarkPen* p = fennix->GetPenBox()->GetPen(pen);
            p->SetUseDefault(0);
            p->GetParam().m_dMarkSpeed = pen * 100.0;
        }
    }
    // The mark speeds of the trace, each change once.
    std::vector<double> Speeds(CEntity& e)
    {
        // A curve of pen 0 first, so the board's speed changes at the hatch's first curve.
        const Pt2d line[2] = {{20, 0}, {30, 0}};
        CEntCurve2d reset(line, 2);
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->MarkEnt(&reset, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        dev->GetSimBoard()->ClearTrace();
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->MarkEnt(&e, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<double> speeds;
        for (const SimTraceRec& r : TraceOf(*dev->GetSimBoard(), SIMTR_MARKSPEED))
            if (speeds.empty() || speeds.back() != r.m_dValue)
                speeds.push_back(r.m_dValue);
        return speeds;
    }
};

} // namespace

TEST_F(HatchMarkTest, ContoursAndLinesInTheFlagsOrderWithTheirPens)
{
    CEntHatchGroup hatch;
    hatch.m_hatchParam[0].m_bEnable = 1;
    hatch.m_hatchParam[0].m_nPen = 5;
    const Pt2d pts[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    auto* square = new CEntCurve2d(pts, 5);
    square->SetPen(1);
    square->InsertToChildTail(&hatch);
    hatch.ReHatchFill();
    hatch.UpdateBox(UPDATEBOX_TREE);

    hatch.m_nMarkContour = 1;
    hatch.m_nToggleFlag = 1;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{100, 500}));
    hatch.m_nToggleFlag = 0;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{500, 100}));
    hatch.m_nMarkContour = 0;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{500}));
    // Ten lines of the block were marked.
    EXPECT_EQ(TraceOf(*dev->GetSimBoard(), SIMTR_LASERON).size(), 10u);
}
